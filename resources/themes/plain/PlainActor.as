// An actor of the plain theme. It fades in when it enters and out when it leaves, each
// over the action's duration, and then reports the action finished. While the stage is
// rebuilt (the preview flag) every change lands at once. The show's transform action is
// the player's own native; the actor leaves it alone (and so defines no OnTransformStop).
class PlainActor extends __VQActor {
    // Seconds of a fade when the action carries no duration of its own.
    static var kDefaultSeconds:Number = 1;
    // The longest fade taken from an action, in seconds.
    static var kLongestSeconds:Number = 600;

    // What the theme's asset list shows of the actor.
    var VQDisplayName:String = "Plain Panel";
    var VQDescription:String = "A light panel that fades in and out.";

    // The action whose fade runs (undefined when none), where the fade starts and ends,
    // and when it started (getTimer milliseconds).
    var mFadeArguments:Object;
    var mFadeFrom:Number;
    var mFadeTo:Number;
    var mFadeStart:Number;
    var mFadeMilliseconds:Number;

    function PlainActor() {
        super();
    }

    // An actor enters: its content is shown and it fades in to the alpha it was placed with.
    function VQAddActor(actionArguments:Object, preview:Boolean):Void {
        ShowContent(actionArguments);
        var target:Number = _alpha;
        _alpha = 0;
        StartFade(actionArguments, preview, 0, target);
    }

    // An actor leaves: it fades out; the show then takes it off the stage.
    function VQRemoveActor(actionArguments:Object, preview:Boolean):Void {
        StartFade(actionArguments, preview, _alpha, 0);
    }

    // A still picture of the actor: its content, at once.
    function VQPreview(actionArguments:Object, preview:Boolean):Void {
        ShowContent(actionArguments);
        Report(actionArguments);
    }

    // What the actor shows of an action's content; plain panels have none.
    function ShowContent(actionArguments:Object):Void {
    }

    // The action's duration in milliseconds: its transform duration (seconds) when it has
    // a usable one, else the default.
    static function FadeMilliseconds(actionArguments:Object):Number {
        var seconds = actionArguments.VQTransformDuration;
        if (typeof(seconds) != "number" || !(seconds >= 0 && seconds <= kLongestSeconds)) seconds = kDefaultSeconds;
        return Math.round(seconds * 1000);
    }

    function StartFade(actionArguments:Object, preview:Boolean, from:Number, to:Number):Void {
        // A fade still running ends first, and its action is reported.
        FinishFade();
        var milliseconds:Number = FadeMilliseconds(actionArguments);
        if (preview || milliseconds <= 0) {
            _alpha = to;
            Report(actionArguments);
            return;
        }
        mFadeArguments = actionArguments;
        mFadeFrom = from;
        mFadeTo = to;
        mFadeStart = getTimer();
        mFadeMilliseconds = milliseconds;
        _alpha = from;
        onEnterFrame = StepFade;
    }

    // One frame of the fade; the last one reports the action.
    function StepFade():Void {
        var elapsed:Number = getTimer() - mFadeStart;
        if (elapsed >= mFadeMilliseconds || elapsed < 0) {
            FinishFade();
            return;
        }
        _alpha = mFadeFrom + (mFadeTo - mFadeFrom) * elapsed / mFadeMilliseconds;
    }

    function FinishFade():Void {
        if (mFadeArguments == undefined) return;
        var finished:Object = mFadeArguments;
        mFadeArguments = undefined;
        delete onEnterFrame;
        _alpha = mFadeTo;
        Report(finished);
    }

    function Report(actionArguments:Object):Void {
        VQCallSequenceCallback(actionArguments);
    }
}
