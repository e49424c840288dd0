// A text actor: a panel with one text slot, the editable field "mCaption" in the clip
// "mBody". An action's text arrives as a handle under the field's name.
class PlainTextActor extends PlainActor {
    var VQDisplayName:String = "Plain Text";
    var VQDescription:String = "A wide panel with one text that fades in and out.";
    var mBody:MovieClip;

    function PlainTextActor() {
        super();
        var field:TextField = mBody.mCaption;
        field.setNewTextFormat(PlainStyle.Format(28));
    }

    function ShowContent(actionArguments:Object):Void {
        var handle = actionArguments.mCaption;
        if (typeof(handle) == "number") VQSetTextProperties(mBody.mCaption, handle);
    }

    // New text for the actor, at once.
    function VQExchange(actionArguments:Object, preview:Boolean):Void {
        ShowContent(actionArguments);
        Report(actionArguments);
    }
}
