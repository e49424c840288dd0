// A slide of a heading and a bullet list: the heading "mHeadingText" in the slot
// "mHeading", the list "mListText" in the slot "mList". The list can come and go on its
// own (VQAddContent, VQRemoveContent), the heading can be highlighted and the list dimmed
// (the custom actions), each over the seconds the author set.
class PlainBulletActor extends PlainTextActor {
    var VQDisplayName:String = "Plain Bullet Slide";
    var VQDescription:String = "A slide with a heading and a bullet list that can come and go on its own.";
    var mHeading:MovieClip;
    var mList:MovieClip;

    // The custom actions: the function that performs each, its menu prompt, short name
    // and whether it works on the content slots.
    var VQCustomActions:Array = [
        {VQActionName: "VQHighlightHeading", VQMenuPrompt: "Highlight the Heading", VQShortName: "Highlight"},
        {VQActionName: "VQDimList", VQMenuPrompt: "Dim the List", VQParseContainers: true}];

    static var kListSeconds:Number = 0.8;
    static var kHighlightSeconds:Number = 0.4;
    static var kHighlightColor:Number = 0xB03A2E;
    // The markers a highlight can put before the heading: bitmaps of the theme, and the
    // sprites that show them. Each sprite is named whole: a name put together at run time
    // is one that publishing cannot see the actor use, and a published show would lack it.
    static var kMarkers:Array = ["PlainMarkerBlue", "PlainMarkerGreen", "PlainMarkerAmber"];
    static var kMarkerSprites:Array = ["PlainMarkerBlueMark", "PlainMarkerGreenMark", "PlainMarkerAmberMark"];

    function PlainBulletActor() {
        super();
        if (!PlainBulletActor.kDescribed) PlainBulletActor.kDescribed = PlainBulletActor.DescribeActions();
    }

    // Whether the menu prompts and property panels are on the action functions: given
    // when the first actor is made, once every class of the theme is defined.
    static var kDescribed:Boolean = false;

    static function DescribeActions():Boolean {
        var actor:Object = PlainBulletActor.prototype;
        PlainPanels.Describe(actor.VQAddContent, "Show the List", PlainPanels.Properties("List",
            [PlainPanels.Panel("Fade In", [PlainPanels.Seconds(kListSeconds)])]));
        PlainPanels.Describe(actor.VQRemoveContent, "Hide the List", PlainPanels.Properties("List",
            [PlainPanels.Panel("Fade Out", [PlainPanels.Seconds(kListSeconds)])]));
        var font:TextFormat = PlainStyle.Format(36);
        var fontItem:Object = PlainPanels.Item("Font", "mHighlightFormat", font, "The heading's font when highlighted");
        fontItem.VQTextFormatMode = "VQFTMFontOnly";
        PlainPanels.Describe(actor.VQHighlightHeading, undefined, PlainPanels.Properties("Highlight", [
            PlainPanels.Panel("Look", [
                PlainPanels.Label("How the heading stands out"),
                PlainPanels.Colour("Colour", "mHighlightColor", kHighlightColor, "The heading's colour"),
                PlainPanels.Item("Bold", "mHighlightBold", true, "Bold heading"),
                fontItem,
                PlainPanels.Separator(),
                PlainPanels.Slider("Size", "mHighlightSize", 36, 20, 72, "The heading's size in pixels")]),
            PlainPanels.Panel("Marker", [
                PlainPanels.Choice("Marker", "mMarker", kMarkers, 0, "The marker before the heading"),
                PlainPanels.Choice("Underline", "mUnderline", ["None", "Underline"], 0, "Underline the heading"),
                PlainPanels.Item("Note", "mNote", "", "A note shown after the heading")]),
            PlainPanels.Panel("Timing", [PlainPanels.Seconds(kHighlightSeconds)])]));
        PlainPanels.Describe(actor.VQDimList, undefined, PlainPanels.Properties("Dim", [
            PlainPanels.Panel("Dim", [
                PlainPanels.Slider("Opacity", "mDimAlpha", 40, 0, 100, "How much of the list shows, in percent"),
                PlainPanels.Seconds(0.5)])]));
        return true;
    }

    function Fields():Array {
        return [mHeading.mHeadingText, mList.mListText];
    }

    function FieldSize(index:Number):Number {
        return index == 0 ? 36 : 24;
    }

    // The list comes in with new text.
    function VQAddContent(actionArguments:Object, preview:Boolean):Void {
        ShowText(mList.mListText, actionArguments);
        FadeClip(mList, actionArguments, preview, 0, 100, kListSeconds);
    }

    function VQRemoveContent(actionArguments:Object, preview:Boolean):Void {
        FadeClip(mList, actionArguments, preview, mList._alpha, 0, kListSeconds);
    }

    // The heading takes the highlight's look, and fades up into it.
    function VQHighlightHeading(actionArguments:Object, preview:Boolean):Void {
        var field:TextField = mHeading.mHeadingText;
        var look:TextFormat = new TextFormat();
        var font:TextFormat = actionArguments.mHighlightFormat;
        if (font.font != undefined) look.font = font.font;
        var colour = actionArguments.mHighlightColor;
        look.color = typeof(colour) == "number" ? colour : kHighlightColor;
        look.bold = actionArguments.mHighlightBold != false;
        var size = actionArguments.mHighlightSize;
        if (typeof(size) == "number" && size >= 8 && size <= 96) look.size = size;
        look.underline = actionArguments.mUnderline == 1;
        var note = actionArguments.mNote;
        if (typeof(note) == "string" && note != "") field.text = field.text + " " + note;
        field.setTextFormat(look);
        ShowMarker(actionArguments.mMarker);
        FadeClip(mHeading, actionArguments, preview, 30, 100, kHighlightSeconds);
    }

    // The list fades down to the opacity set.
    function VQDimList(actionArguments:Object, preview:Boolean):Void {
        var alpha = actionArguments.mDimAlpha;
        if (typeof(alpha) != "number" || !(alpha >= 0 && alpha <= 100)) alpha = 40;
        FadeClip(mList, actionArguments, preview, mList._alpha, alpha, 0.5);
    }

    // The marker chosen (an index into the markers) left of the heading: the sprite that
    // shows the marker's bitmap.
    function ShowMarker(index):Void {
        if (typeof(index) != "number" || !(index >= 0 && index < kMarkerSprites.length)) index = 0;
        var field:TextField = mHeading.mHeadingText;
        var marker:MovieClip = mHeading.attachMovie(kMarkerSprites[index], "mMarker", 10);
        marker._x = field._x - 36;
        marker._y = field._y + 8;
    }
}
