// A text actor: a panel with text slots, each an editable field in a clip of its own
// ("mCaption" in "mBody" here). An action's text for a slot arrives as a handle under the
// field's name; a slot the action has no text for keeps what it shows.
class PlainTextActor extends PlainActor {
    var VQDisplayName:String = "Plain Text";
    var VQDescription:String = "A wide panel with one text that fades in and out.";
    var mBody:MovieClip;


    function PlainTextActor() {
        super();
        if (!PlainTextActor.kDescribed) PlainTextActor.kDescribed = PlainTextActor.DescribeActions();
        var fields:Array = Fields();
        for (var i:Number = 0; i < fields.length; ++i) {
            var field:TextField = fields[i];
            field.setNewTextFormat(PlainStyle.Format(FieldSize(i)));
            // The largest size an author may give the slot's text.
            field.VQMaximumPointSize = 96;
        }
    }

    // Whether the menu prompts and property panels are on the action functions: given
    // when the first actor is made, once every class of the theme is defined.
    static var kDescribed:Boolean = false;

    static function DescribeActions():Boolean {
        PlainPanels.Describe(PlainTextActor.prototype.VQExchange, "Change the Text", undefined);
        return true;
    }

    // The text fields of the slots, in slot order.
    function Fields():Array {
        return [mBody.mCaption];
    }

    // The default size of a slot's text, in pixels.
    function FieldSize(index:Number):Number {
        return 28;
    }

    function ShowContent(actionArguments:Object):Void {
        var fields:Array = Fields();
        for (var i:Number = 0; i < fields.length; ++i) ShowText(fields[i], actionArguments);
    }

    function ShowText(field:TextField, actionArguments:Object):Void {
        var handle = actionArguments[field._name];
        if (typeof(handle) == "number") VQSetTextProperties(field, handle);
    }

    // New text for the actor, at once.
    function VQExchange(actionArguments:Object, preview:Boolean):Void {
        ShowContent(actionArguments);
        Report(actionArguments);
    }
}
