// The sound actor: a small speaker (the child "VQActor", whose field "VQSoundName" names
// the sound) that plays one sound of the library. Volume, balance and channel changes
// glide over the action's effect duration and are then reported; while the stage is
// rebuilt (the preview flag) nothing sounds and every change lands at once.
class PlainSoundActor extends __VQMovieClip {
    var mSound:Sound;
    // The action whose glide runs (undefined when none) and whether the sound stops at
    // its end.
    var mTweenArguments:Object;
    var mStopAtEnd:Boolean;

    function PlainSoundActor() {
        super();
        mSound = new Sound(this);
        var name:TextField = this["VQActor"].VQSoundName;
        name.setNewTextFormat(PlainStyle.Format(12));
    }

    function VQAddSound(actionArguments:Object, preview:Boolean):Void {
        FinishTween();
        var volume:Number = Volume(actionArguments.VQSoundVolume);
        if (preview) {
            Report(actionArguments);
            return;
        }
        var loops = actionArguments.VQSoundLoops;
        mSound.attachSound(String(actionArguments.VQSoundName));
        mSound.setVolume(0);
        mSound.setPan(Pan(actionArguments.VQSoundPan));
        mSound.start(0, typeof(loops) == "number" && loops > 0 ? loops : 1);
        Glide(actionArguments, preview, {VQSoundVolume: volume}, false);
    }

    function VQRemoveSound(actionArguments:Object, preview:Boolean):Void {
        Glide(actionArguments, preview, {VQSoundVolume: 0}, true);
    }

    function VQSoundVolume(actionArguments:Object, preview:Boolean):Void {
        Glide(actionArguments, preview, {VQSoundVolume: Volume(actionArguments.VQSoundVolume)}, false);
    }

    function VQSoundPan(actionArguments:Object, preview:Boolean):Void {
        Glide(actionArguments, preview, {VQSoundPan: Pan(actionArguments.VQSoundPan)}, false);
    }

    function VQSoundTransform(actionArguments:Object, preview:Boolean):Void {
        var target:Object = {};
        var names:Array = ["VQSoundTransformLL", "VQSoundTransformLR", "VQSoundTransformRR", "VQSoundTransformRL"];
        for (var i:Number = 0; i < names.length; ++i) {
            var value = actionArguments[names[i]];
            if (typeof(value) == "number") target[names[i]] = Math.max(0, Math.min(100, value));
        }
        Glide(actionArguments, preview, target, false);
    }

    static function Volume(value):Number {
        return typeof(value) == "number" && value >= 0 && value <= 100 ? value : 100;
    }

    static function Pan(value):Number {
        return typeof(value) == "number" && value >= -100 && value <= 100 ? value : 0;
    }

    // Moves the sound towards the target's values over the action's effect duration with
    // the player's sound tween, or at once.
    function Glide(actionArguments:Object, preview:Boolean, target:Object, stopAtEnd:Boolean):Void {
        FinishTween();
        var seconds = actionArguments.VQSoundEffectDuration;
        mTweenArguments = actionArguments;
        mStopAtEnd = stopAtEnd;
        var owner:PlainSoundActor = this;
        mSound.OnTweenStop = function() {
            owner.TweenStopped();
        };
        if (preview || typeof(seconds) != "number" || !(seconds > 0 && seconds <= 600) ||
            typeof(mSound.VQTween) != "function") {
            Apply(target);
            TweenStopped();
            return;
        }
        mSound.VQTween(target, "PlainGlide", "Linear", "InOut", seconds, undefined, undefined, false);
    }

    // The target's values set directly (where the player has no sound tween).
    function Apply(target:Object):Void {
        if (typeof(target.VQSoundVolume) == "number") mSound.setVolume(target.VQSoundVolume);
        if (typeof(target.VQSoundPan) == "number") mSound.setPan(target.VQSoundPan);
        var t:Object = mSound.getTransform();
        if (t == undefined) return;
        if (typeof(target.VQSoundTransformLL) == "number") t.ll = target.VQSoundTransformLL;
        if (typeof(target.VQSoundTransformLR) == "number") t.lr = target.VQSoundTransformLR;
        if (typeof(target.VQSoundTransformRR) == "number") t.rr = target.VQSoundTransformRR;
        if (typeof(target.VQSoundTransformRL) == "number") t.rl = target.VQSoundTransformRL;
        mSound.setTransform(t);
    }

    function FinishTween():Void {
        if (mTweenArguments != undefined && typeof(mSound.VQTweenStop) == "function") mSound.VQTweenStop();
        TweenStopped();
    }

    function TweenStopped():Void {
        if (mTweenArguments == undefined) return;
        var finished:Object = mTweenArguments;
        mTweenArguments = undefined;
        if (mStopAtEnd) mSound.stop();
        Report(finished);
    }

    function Report(actionArguments:Object):Void {
        VQCallSequenceCallback(actionArguments);
    }
}
