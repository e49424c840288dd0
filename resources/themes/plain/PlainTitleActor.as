// The title slide: a large title ("mTitleText" in the slot "mTitle") over a smaller
// subtitle ("mSubtitleText" in "mSubtitle"), with a rule between them. Its custom action
// puts a date in place of the subtitle.
class PlainTitleActor extends PlainTextActor {
    var VQDisplayName:String = "Plain Title";
    var VQDescription:String = "A title slide: a title, a rule and a subtitle.";
    var mTitle:MovieClip;
    var mSubtitle:MovieClip;

    var VQCustomActions:Array = [{VQActionName: "VQShowDate", VQMenuPrompt: "Show a Date"}];

    static var kMonths:Array = ["January", "February", "March", "April", "May", "June", "July", "August",
                                "September", "October", "November", "December"];

    function PlainTitleActor() {
        super();
        if (!PlainTitleActor.kDescribed) PlainTitleActor.kDescribed = PlainTitleActor.DescribeActions();
    }

    // Whether the menu prompts and property panels are on the action functions: given
    // when the first actor is made, once every class of the theme is defined.
    static var kDescribed:Boolean = false;

    static function DescribeActions():Boolean {
        var date:Object = PlainPanels.Item("Date", "mDate", new Date(2026, 0, 1), "The date the subtitle shows");
        date.VQDateTimeMode = "VQDTMDateOnly";
        PlainPanels.Describe(PlainTitleActor.prototype.VQShowDate, undefined, PlainPanels.Properties("Date",
            [PlainPanels.Panel("Date", [date, PlainPanels.Seconds(0.5)])]));
        return true;
    }

    function Fields():Array {
        return [mTitle.mTitleText, mSubtitle.mSubtitleText];
    }

    function FieldSize(index:Number):Number {
        return index == 0 ? 56 : 26;
    }

    // The subtitle fades in again showing the date ("1 January 2026").
    function VQShowDate(actionArguments:Object, preview:Boolean):Void {
        var date = actionArguments.mDate;
        if (date instanceof Date && !isNaN(date.getTime())) {
            var field:TextField = mSubtitle.mSubtitleText;
            field.text = date.getDate() + " " + kMonths[date.getMonth()] + " " + date.getFullYear();
            var format:TextFormat = PlainStyle.Format(26);
            format.align = "center";
            field.setTextFormat(format);
        }
        FadeClip(mSubtitle, actionArguments, preview, 0, 100, 0.5);
    }
}
