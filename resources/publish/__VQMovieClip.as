// The movie clip of a published show: the calls a theme's actor scripts make on any clip
// of the show (the transform tween, the end of an action, an action's text, the actor
// natives of the presentation clip), written in the movie itself so that any player
// plays them. Install() puts them on every movie clip, as the presentation player does.
dynamic class __VQMovieClip extends MovieClip {
    // The transform members a tween reads, in the order the steps set them.
    static var kEndMembers:Array = ["VQTransformX", "VQTransformY", "VQTransformScaleX", "VQTransformScaleY",
                                    "VQTransformAlpha", "VQTransformRotation"];
    static var kProperties:Array = ["_x", "_y", "_xscale", "_yscale", "_alpha", "_rotation"];
    static var kColorMembers:Array = ["aa", "ab", "ra", "rb", "ga", "gb", "ba", "bb"];
    static var kNativeNames:Array = ["VQTransformActor", "VQTransformActorLoop", "VQTransformActorStop",
                                     "VQCallSequenceCallback", "VQSetTextProperties", "VQAddActorInterval",
                                     "VQExecuteAddActor", "VQSequenceCallback", "VQCreateActorInstance",
                                     "VQCreateSoundActorInstance", "IsPlayingPresentation", "VQIgnoreMouseClick"];

    function __VQMovieClip() {
    }

    // Every movie clip gets the natives (hidden from for-in, as a player's own are).
    static function Install():Void {
        var from:Object = __VQMovieClip.prototype;
        var to:Object = MovieClip.prototype;
        for (var i:Number = 0; i < kNativeNames.length; ++i) to[kNativeNames[i]] = from[kNativeNames[i]];
        _global.ASSetPropFlags(to, kNativeNames, 1, 0);
    }

    // A usable number of the parameter object, or undefined.
    static function NumberMember(parameters:Object, name:String) {
        var value = parameters[name];
        if (typeof(value) != "number" || !isFinite(value)) return undefined;
        return value;
    }

    // ---- the transform tween ----

    // Starts the transform the parameter object describes (its name, duration in
    // seconds, end values, colour, equation and ease); atOnce puts the end values at once.
    // A transform of the same name still running ends first.
    function VQTransformActor(parameters:Object, atOnce:Boolean):Void {
        if (parameters == undefined || parameters == null || parameters.VQTransformName == undefined) return;
        var name:String = String(parameters.VQTransformName).toLowerCase();
        var show:__VQShow = __VQShow.sCurrent;
        for (var tries:Number = 0; show.FindTransform(this, name) != null && tries < 4; ++tries)
            VQTransformActorStop(name);
        if (show.FindTransform(this, name) != null) return;

        var record:Object = new Object();
        record.clip = this;
        record.name = name;
        record.parameters = parameters;
        var seconds = NumberMember(parameters, "VQTransformDuration");
        record.duration = seconds == undefined ? 0 : seconds * 1000;
        var equation = parameters.VQTransformEquation;
        var ease = parameters.VQTransformEase;
        record.easing = __VQEasing.Find(typeof(equation) == "string" ? equation : "Linear",
                                        typeof(ease) == "string" ? ease : "InOut");
        record.a = NumberMember(parameters, "VQTransformVarA");
        record.b = NumberMember(parameters, "VQTransformVarB");
        record.moves = new Array();
        for (var i:Number = 0; i < kEndMembers.length; ++i) {
            var end = NumberMember(parameters, kEndMembers[i]);
            if (end == undefined) continue;
            var start:Number = Number(this[kProperties[i]]);
            if (!isFinite(start)) start = 0;
            if (end - start != 0) record.moves.push({property: kProperties[i], start: start, change: end - start});
        }
        var color = parameters.VQTransformColor;
        if (color != undefined && color != null) {
            var all:Boolean = true;
            var endColor:Array = new Array();
            for (var k:Number = 0; k < 8; ++k) {
                var term = color[kColorMembers[k]];
                if (term == undefined) {
                    all = false;
                    continue;
                }
                var whole:Number = Math.floor(Math.abs(Number(term))) * (Number(term) < 0 ? -1 : 1);
                if (isNaN(whole)) whole = 0;
                endColor[k] = k % 2 == 0 ? Math.max(-100, Math.min(100, whole)) : Math.max(-255, Math.min(255, whole));
            }
            if (all) {
                var now:Object = new Color(this).getTransform();
                record.startColor = [now.aa, now.ab, now.ra, now.rb, now.ga, now.gb, now.ba, now.bb];
                record.changeColor = new Array();
                for (var m:Number = 0; m < 8; ++m) record.changeColor[m] = endColor[m] - record.startColor[m];
            }
        }
        record.startTime = getTimer();
        show.AddTransform(record);
        if (atOnce) {
            VQTransformActorStop(name);
            return;
        }
        if (record.easing == null || (record.moves.length == 0 && record.startColor == undefined) ||
            !(record.duration > 0)) {
            VQTransformActorStop(name);
            return;
        }
        if (typeof(this.OnTransformStart) == "function") {
            this.OnTransformStart();
            // The handler may have stopped or replaced the transform.
            if (show.FindTransform(this, name) != record) return;
        }
        record.running = true;
    }

    // One step of the named transform (the show calls it once a frame).
    function VQTransformActorLoop(name:String):Void {
        var record:Object = __VQShow.sCurrent.FindTransform(this, String(name).toLowerCase());
        if (record == null) return;
        var elapsed:Number = getTimer() - record.startTime;
        if (!(elapsed <= record.duration)) {
            VQTransformActorStop(record.name);
            return;
        }
        var easing:Function = record.easing;
        var values:Array = new Array();
        for (var i:Number = 0; i < record.moves.length; ++i) {
            var move:Object = record.moves[i];
            values[i] = easing(elapsed, move.start, move.change, record.duration, record.a, record.b);
        }
        for (var j:Number = 0; j < values.length; ++j)
            if (isFinite(values[j])) this[record.moves[j].property] = values[j];
        if (record.startColor != undefined) {
            var terms:Array = new Array();
            for (var k:Number = 0; k < 8; ++k)
                terms[k] = easing(elapsed, record.startColor[k], record.changeColor[k], record.duration, record.a,
                                  record.b);
            SetColor(terms);
        }
        if (typeof(this.OnTransformInterval) == "function") this.OnTransformInterval();
    }

    // Ends the named transform: its end values, then its stop handler or the report of
    // its action. Nothing when the clip has no such transform.
    function VQTransformActorStop(name:String):Void {
        var record:Object = __VQShow.sCurrent.TakeTransform(this, String(name).toLowerCase());
        if (record == null) return;
        for (var i:Number = 0; i < record.moves.length; ++i) {
            var move:Object = record.moves[i];
            var end:Number = move.start + move.change;
            if (isFinite(end)) this[move.property] = end;
        }
        if (record.startColor != undefined) {
            var terms:Array = new Array();
            for (var k:Number = 0; k < 8; ++k) terms[k] = record.startColor[k] + record.changeColor[k];
            SetColor(terms);
        }
        if (typeof(this.OnTransformStop) == "function") this.OnTransformStop();
        else __VQShow.sCurrent.OnSequenceCallback(this, record.parameters);
    }

    function SetColor(terms:Array):Void {
        var transform:Object = new Object();
        for (var k:Number = 0; k < 8; ++k) {
            var value:Number = Math.floor(Math.abs(terms[k])) * (terms[k] < 0 ? -1 : 1);
            if (isFinite(value)) transform[kColorMembers[k]] = value;
        }
        new Color(this).setTransform(transform);
    }

    // ---- the actor natives ----

    // Reports the end of the action whose arguments object is given (for the actor this
    // clip belongs to, when it names one).
    function VQCallSequenceCallback(actionArguments:Object):Void {
        if (this.mDoSequenceCallback == false) return;
        var reporting:MovieClip = this;
        if (this.mParentActor instanceof MovieClip) reporting = this.mParentActor;
        __VQShow.sCurrent.OnSequenceCallback(reporting, actionArguments);
    }

    // Puts the text an action carries under the handle into the field.
    function VQSetTextProperties(field:TextField, handle:Number):Void {
        if (!(field instanceof TextField) || typeof(handle) != "number") return;
        __VQShow.sCurrent.SetText(field, handle);
    }

    // The deferred entry of an actor: its add action now that it is constructed.
    function VQAddActorInterval(actionArguments:Object, preview:Boolean):Void {
        __VQShow.sCurrent.OnAddActorInterval(this, actionArguments, preview);
    }

    function VQExecuteAddActor():Void {
        __VQShow.sCurrent.OnActorConstructed(this);
    }

    // ---- the presentation clip's natives ----

    function VQSequenceCallback(actor:MovieClip, actionArguments:Object):Void {
        __VQShow.sCurrent.OnSequenceCallback(actor, actionArguments);
    }

    // Attaches the symbol to the parent as "VQA<id>" with the placement given.
    function VQCreateActorInstance(symbol:String, parent:MovieClip, id:Number, depth:Number, x:Number, y:Number,
                                   rotation:Number, xscale:Number, yscale:Number, alpha:Number):MovieClip {
        if (!(parent instanceof MovieClip)) return undefined;
        if (isFinite(alpha)) alpha = Math.floor(Math.abs(alpha)) * (alpha < 0 ? -1 : 1);
        return __VQShow.AttachActor(parent, symbol, "VQA", id, depth, "VQActor", [x, y, rotation, xscale, yscale, alpha]);
    }

    function VQCreateSoundActorInstance(symbol:String, id:Number, depth:Number, x:Number, y:Number,
                                        rotation:Number, xscale:Number, yscale:Number):MovieClip {
        var stage:MovieClip = __VQShow.sCurrent.mStage;
        return __VQShow.AttachActor(stage, symbol, "VQSA", id, depth, "VQSoundActor",
                                    [x, y, rotation, xscale, yscale, 50]);
    }

    function IsPlayingPresentation():Boolean {
        return true;
    }

    function VQIgnoreMouseClick():Void {
        __VQShow.sCurrent.mSwallowMouse = true;
    }
}
