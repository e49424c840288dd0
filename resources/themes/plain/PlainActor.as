// An actor of the plain theme. It fades in when it enters and out when it leaves, each
// over the seconds the author set for the action (its variable "VQTransformDuration"),
// and then reports the action finished. While the stage is
// rebuilt (the preview flag) every change lands at once. The show's transform action is
// the player's own native; the actor leaves it alone (and so defines no OnTransformStop).
class PlainActor extends __VQActor {
    // Seconds of a fade when the action carries no duration of its own.
    static var kAddSeconds:Number = 1;
    static var kRemoveSeconds:Number = 1;
    // The longest fade taken from an action, in seconds.
    static var kLongestSeconds:Number = 600;

    // What the theme's asset list shows of the actor.
    var VQDisplayName:String = "Plain Panel";
    var VQDescription:String = "A light panel that fades in and out.";

    // The action whose fade runs (undefined when none), where the fade starts and ends,
    // and when it started (getTimer milliseconds).
    var mFadeArguments:Object;
    var mFadeClip:MovieClip;
    var mFadeFrom:Number;
    var mFadeTo:Number;
    var mFadeStart:Number;
    var mFadeMilliseconds:Number;

    function PlainActor() {
        super();
        if (!PlainActor.kDescribed) PlainActor.kDescribed = PlainActor.DescribeActions();
    }

    // Whether the menu prompts and property panels are on the action functions: given
    // when the first actor is made, once every class of the theme is defined.
    static var kDescribed:Boolean = false;

    static function DescribeActions():Boolean {
        var actor:Object = PlainActor.prototype;
        PlainPanels.Describe(actor.VQAddActor, "Add the Actor", PlainPanels.Properties("Entrance",
            [PlainPanels.Panel("Fade In", [PlainPanels.Seconds(kAddSeconds)])]));
        DescribeRemoval(actor.VQRemoveActor);
        return true;
    }

    // A leaving: its prompt and its fade's seconds (for the actors that leave their own way).
    static function DescribeRemoval(action:Function):Void {
        PlainPanels.Describe(action, "Remove the Actor", PlainPanels.Properties("Leaving",
            [PlainPanels.Panel("Fade Out", [PlainPanels.Seconds(kRemoveSeconds)])]));
    }

    // An actor enters: its content is shown and it fades in to the alpha it was placed with.
    function VQAddActor(actionArguments:Object, preview:Boolean):Void {
        ShowContent(actionArguments);
        var target:Number = _alpha;
        _alpha = 0;
        StartFade(actionArguments, preview, 0, target, kAddSeconds);
    }

    // An actor leaves: it fades out; the show then takes it off the stage.
    function VQRemoveActor(actionArguments:Object, preview:Boolean):Void {
        StartFade(actionArguments, preview, _alpha, 0, kRemoveSeconds);
    }

    // A still picture of the actor: its content, at once.
    function VQPreview(actionArguments:Object, preview:Boolean):Void {
        ShowContent(actionArguments);
        Report(actionArguments);
    }

    // What the actor shows of an action's content; plain panels have none.
    function ShowContent(actionArguments:Object):Void {
    }

    // The action's duration in milliseconds: the seconds the author set when usable, else
    // the default.
    static function FadeMilliseconds(actionArguments:Object, defaultSeconds:Number):Number {
        var seconds = actionArguments.VQTransformDuration;
        if (typeof(seconds) != "number" || !(seconds >= 0 && seconds <= kLongestSeconds)) seconds = defaultSeconds;
        return Math.round(seconds * 1000);
    }

    function StartFade(actionArguments:Object, preview:Boolean, from:Number, to:Number, defaultSeconds:Number):Void {
        FadeClip(this, actionArguments, preview, from, to, defaultSeconds);
    }

    // Fades the clip (the actor or a part of it) from one alpha to another.
    function FadeClip(clip:MovieClip, actionArguments:Object, preview:Boolean, from:Number, to:Number,
                      defaultSeconds:Number):Void {
        // A fade still running ends first, and its action is reported.
        FinishFade();
        var milliseconds:Number = FadeMilliseconds(actionArguments, defaultSeconds);
        if (preview || milliseconds <= 0) {
            clip._alpha = to;
            Report(actionArguments);
            return;
        }
        mFadeClip = clip;
        mFadeArguments = actionArguments;
        mFadeFrom = from;
        mFadeTo = to;
        mFadeStart = getTimer();
        mFadeMilliseconds = milliseconds;
        clip._alpha = from;
        onEnterFrame = StepFade;
    }

    // One frame of the fade; the last one reports the action.
    function StepFade():Void {
        var elapsed:Number = getTimer() - mFadeStart;
        if (elapsed >= mFadeMilliseconds || elapsed < 0) {
            FinishFade();
            return;
        }
        mFadeClip._alpha = mFadeFrom + (mFadeTo - mFadeFrom) * elapsed / mFadeMilliseconds;
    }

    function FinishFade():Void {
        if (mFadeArguments == undefined) return;
        var finished:Object = mFadeArguments;
        mFadeArguments = undefined;
        delete onEnterFrame;
        mFadeClip._alpha = mFadeTo;
        Report(finished);
    }

    function Report(actionArguments:Object):Void {
        VQCallSequenceCallback(actionArguments);
    }
}
