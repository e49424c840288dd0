// The sound tween of a published show: "VQTween", "VQTweenLoop" and "VQTweenStop" on every
// Sound, as the presentation player gives them. A tween glides the volume, the pan and the
// four terms of the transform from where the sound is to the target's members
// ("VQSoundVolume", "VQSoundPan", "VQSoundTransformLL", ...LR, ...RR, ...RL) with the easing
// named, stepped once a frame by the show; its end sets the end values and calls the
// sound's "OnTweenStop" (name, target). A duration of 0 or less ends it at once.
class __VQSound {
    static var kEndMembers:Array = ["VQSoundVolume", "VQSoundPan", "VQSoundTransformLL", "VQSoundTransformLR",
                                    "VQSoundTransformRR", "VQSoundTransformRL"];
    static var kTransformMembers:Array = ["ll", "lr", "rr", "rl"];
    static var kNativeNames:Array = ["VQTween", "VQTweenLoop", "VQTweenStop"];

    static function Install():Void {
        var to:Object = Sound.prototype;
        to.VQTween = Tween;
        to.VQTweenLoop = Loop;
        to.VQTweenStop = Stop;
        _global.ASSetPropFlags(to, kNativeNames, 1, 0);
    }

    static function Whole(value:Number):Number {
        return Math.floor(Math.abs(value)) * (value < 0 ? -1 : 1);
    }

    // The six current values of the sound (0 for what it cannot give).
    static function Read(sound:Sound):Array {
        var values:Array = [sound.getVolume(), sound.getPan()];
        var transform:Object = sound.getTransform();
        for (var i:Number = 0; i < 4; ++i) values.push(transform == undefined ? 0 : transform[kTransformMembers[i]]);
        for (var k:Number = 0; k < values.length; ++k) if (!isFinite(values[k])) values[k] = 0;
        return values;
    }

    // Sets the quantities that change (the transform as a whole, its still terms at
    // their start values).
    static function Apply(sound:Sound, state:Object, values:Array):Void {
        if (state.change[0] != 0 && isFinite(values[0])) sound.setVolume(Whole(values[0]));
        if (state.change[1] != 0 && isFinite(values[1])) sound.setPan(Whole(values[1]));
        var transform:Boolean = false;
        var terms:Object = new Object();
        for (var i:Number = 0; i < 4; ++i) {
            var moving:Boolean = state.change[2 + i] != 0 && isFinite(values[2 + i]);
            transform = transform || moving;
            terms[kTransformMembers[i]] = Whole(moving ? values[2 + i] : state.start[2 + i]);
        }
        if (transform) sound.setTransform(terms);
    }

    // Called on a sound (this): the arguments are target, name, equation, ease, seconds,
    // the two parameters and whether to end at once.
    static function Tween(target:Object, name, equation, ease, seconds, p1, p2, atOnce):Void {
        var sound:Sound = Sound(this);
        var next:Object = new Object();
        next.easing = __VQEasing.Find(String(equation), String(ease));
        if (next.easing == null) next.easing = __VQEasing.Linear;
        next.duration = isFinite(Number(seconds)) ? Number(seconds) * 1000 : 0;
        next.p1 = arguments.length > 5 ? Number(p1) : undefined;
        next.p2 = arguments.length > 6 ? Number(p2) : undefined;
        next.name = String(name);
        next.target = target;
        // A running tween ends first, with its handler.
        End(sound);
        next.start = Read(sound);
        next.change = [0, 0, 0, 0, 0, 0];
        if (target instanceof Object)
            for (var i:Number = 0; i < 6; ++i) {
                var end:Number = Number(target[kEndMembers[i]]);
                if (target[kEndMembers[i]] != undefined && isFinite(end)) next.change[i] = end - next.start[i];
            }
        if (sound.mVQTween != undefined) End(sound);  // the stop handler started another
        sound.mVQTween = next;
        _global.ASSetPropFlags(sound, ["mVQTween"], 1, 0);
        if (atOnce == true) {
            End(sound);
            return;
        }
        next.startTime = getTimer();
        var moves:Boolean = false;
        for (var k:Number = 0; k < 6; ++k) moves = moves || next.change[k] != 0;
        if (!moves || !(next.duration > 0)) {
            End(sound);
            return;
        }
        if (typeof(sound.OnTweenStart) == "function") {
            sound.OnTweenStart(next.name);
            if (sound.mVQTween != next) return;
        }
        __VQShow.sCurrent.AddSoundTween(sound);
    }

    static function Loop():Void {
        var sound:Sound = Sound(this);
        var state:Object = sound.mVQTween;
        if (state == undefined) return;
        var elapsed:Number = getTimer() - state.startTime;
        if (elapsed > state.duration) {
            End(sound);
            return;
        }
        var easing:Function = state.easing;
        var now:Array = new Array();
        for (var i:Number = 0; i < 6; ++i)
            now[i] = easing(elapsed, state.start[i], state.change[i], state.duration, state.p1, state.p2);
        Apply(sound, state, now);
        if (typeof(sound.OnTweenInterval) == "function") sound.OnTweenInterval(state.name);
    }

    static function Stop():Void {
        End(Sound(this));
    }

    static function End(sound:Sound):Void {
        var state:Object = sound.mVQTween;
        if (state == undefined) return;
        // Cleared before anything is set, so a call back into the tween finds none running.
        sound.mVQTween = undefined;
        var end:Array = new Array();
        for (var i:Number = 0; i < 6; ++i) end[i] = state.start[i] + state.change[i];
        Apply(sound, state, end);
        if (typeof(sound.OnTweenStop) == "function") sound.OnTweenStop(state.name, state.target);
    }
}
