// The show of a published presentation, run as the presentation engine runs it: each
// scene's actions start when their time in the scene comes (after the action they depend
// on), the theme's actors play them and report their ends, and a scene whose actions have
// all ended moves on after its play delay or waits for the presenter. Right, Left and
// Down rebuild the stage at the scene they go to (every action of the way there at once);
// Space, Enter and a click go on from a scene that waits. Each scene reached is traced as
// "scene <id>".
class __VQShow {
    // The one show of the movie: the movie clip natives report to it.
    static var sCurrent:__VQShow;

    // An action's states.
    static var kStarted:Number = 1;
    static var kFinished:Number = 2;
    static var kWaiting:Number = 4;
    // A scene's play delay that waits for the presenter.
    static var kNoDelay:Number = 4294967295;

    var mStage:MovieClip;
    var mHead:Object;
    var mCurrent:Object;
    var mClickToAdvance:Boolean;
    var mInProgress:Boolean;
    var mFrozen:Boolean;
    var mPointStart:Number;
    var mDoneTime:Number;
    var mSwallowMouse:Boolean;
    var mTransforms:Array;
    var mSoundTweens:Array;
    var mTexts:Array;

    function __VQShow(stage:MovieClip, head:Object, clickToAdvance:Boolean) {
        sCurrent = this;
        mStage = stage;
        mHead = head;
        mClickToAdvance = clickToAdvance == true;
        mInProgress = false;
        mFrozen = false;
        mPointStart = 0;
        mDoneTime = 0;
        mSwallowMouse = false;
        mTransforms = new Array();
        mSoundTweens = new Array();
        mTexts = new Array();
    }

    // ---- the scenes ----

    // The head on the empty stage, its actions armed.
    function Start():Void {
        if (mHead == null) return;
        JumpTo(mHead);
    }

    function JumpTo(scene:Object):Boolean {
        if (scene == null || scene == mCurrent) return false;
        mCurrent = scene;
        ResetActions(scene, false);
        mPointStart = getTimer();
        mInProgress = true;
        trace("scene " + scene.mPointID);
        return true;
    }

    static function Delay(scene:Object):Number {
        var delay = scene.mAutoPlayDelay;
        if (typeof(delay) != "number" || delay == kNoDelay || delay < 0) return -1;
        return delay;
    }

    function AdvanceToNext():Boolean {
        if (mInProgress || mCurrent == null) return false;
        return JumpTo(mCurrent.mNext != null ? mCurrent.mNext : mCurrent);
    }

    function AdvanceIntoBranch():Boolean {
        if (mInProgress || mCurrent == null) return false;
        var branch:Object = FirstBranch(mCurrent);
        if (branch != null) return JumpTo(branch);
        return AdvanceToNext();
    }

    // The head of the scene's first branch (its layout list holds the next scene, then
    // the branches), or null.
    static function FirstBranch(scene:Object):Object {
        var list:Array = scene.mLayoutList;
        if (list == undefined || list == null || !(list.length > 1) || list[1] == undefined) return null;
        return list[1];
    }

    function FinishPoint():Void {
        mInProgress = false;
        mDoneTime = getTimer();
    }

    // The actions' arguments as the theme gets them: a new copy of the published
    // variables each time the scene starts, with each text as a handle of the show's table.
    function ResetActions(scene:Object, preview:Boolean):Void {
        var actions:Array = scene.mActionList;
        for (var i:Number = 0; i < actions.length; ++i) {
            var action:Object = actions[i];
            action.mState = 0;
            var variables:Object = action.mActionVariables;
            var copy:Object = new Object();
            for (var name:String in variables) {
                var value = variables[name];
                if (value instanceof Array && typeof(value.mText) == "string") {
                    mTexts.push(value);
                    value = mTexts.length;
                }
                copy[name] = value;
            }
            // The movie carries no transform name: the Studio names every transform so.
            if (action.mSequenceActionName == "VQTransformActor" && copy.VQTransformName == undefined)
                copy.VQTransformName = "VQTransformActor";
            copy.mActionID = action.mActionID;
            copy.mActorInstanceID = action.mActorInstanceID;
            copy.VQPreview = preview;
            action.mArguments = copy;
            action.mPredecessor = null;
            if (action.mDependentActionID != -1 && action.mDependentActionID != undefined)
                for (var j:Number = 0; j < actions.length; ++j)
                    if (actions[j] != action && actions[j].mActionID == action.mDependentActionID &&
                        actions[j].mActorInstanceID == action.mDependentActorID)
                        action.mPredecessor = actions[j];
        }
    }

    // ---- every frame ----

    function Tick():Void {
        var running:Array = mTransforms.slice();
        for (var i:Number = 0; i < running.length; ++i) {
            var record:Object = running[i];
            if (record.running == true && FindTransform(record.clip, record.name) == record)
                record.clip.VQTransformActorLoop(record.name);
        }
        var sounds:Array = mSoundTweens;
        mSoundTweens = new Array();
        for (var k:Number = 0; k < sounds.length; ++k) {
            sounds[k].VQTweenLoop();
            if (sounds[k].mVQTween != undefined) AddSoundTween(sounds[k]);
        }
        Update(getTimer());
    }

    // A sound whose tween the frames step until it ends.
    function AddSoundTween(sound:Sound):Void {
        for (var i:Number = 0; i < mSoundTweens.length; ++i) if (mSoundTweens[i] == sound) return;
        mSoundTweens.push(sound);
    }

    function Update(time:Number):Void {
        if (mFrozen || mCurrent == null) return;
        if (mInProgress) {
            var elapsed:Number = time - mPointStart;
            var actions:Array = mCurrent.mActionList;
            for (var i:Number = 0; i < actions.length; ++i) {
                var action:Object = actions[i];
                if (action.mState & kStarted) continue;
                if (elapsed < action.mActionStartTime) continue;
                RunAction(action, false);
                // A report inside the run may already have ended the scene.
                if (!mInProgress) break;
            }
            var open:Number = 0;
            for (var j:Number = 0; j < actions.length; ++j)
                if ((actions[j].mState & (kStarted | kFinished)) != (kStarted | kFinished)) ++open;
            if (open == 0 && mInProgress) FinishPoint();
            return;
        }
        var delay:Number = Delay(mCurrent);
        if (delay < 0) return;
        if (delay == 0 || time - mDoneTime > delay) AdvanceToNext();
    }

    // ---- running an action ----

    function RunAction(action:Object, preview:Boolean):Void {
        if (action.mPredecessor != null) {
            // The first action of the chain that has not started runs; this one waits.
            var waitFor:Object = null;
            var steps:Number = 0;
            for (var p:Object = action.mPredecessor; p != null && steps < 10000; p = p.mPredecessor, ++steps) {
                if (!(p.mState & kStarted)) waitFor = p;
                else if (p.mState & kWaiting) return;
            }
            if (waitFor != null) {
                RunAction(waitFor, preview);
                return;
            }
        }
        if (action.mState & kStarted) return;
        var name:String = action.mSequenceActionName;
        if (name == "VQAddActor") RunAddActor(action, preview);
        else if (name == "VQAddSound") RunAddSound(action, preview);
        else RunThemeAction(action, preview);
        action.mState |= kStarted;
    }

    function RunAddActor(action:Object, preview:Boolean):Void {
        action.mArguments.VQPreview = preview;
        var path:String = action.mActorTarget;
        if (path.length > 1 && path.indexOf(".", 1) >= 0) return;  // its parent actor makes it
        mStage.VQCreateActorInstance(action.mActorName, mStage, action.mActorInstanceID, action.mActorDepth,
                                     action.mX, action.mY, action.mRotation, action.mXScale, action.mYScale,
                                     action.mAlpha);
    }

    function RunAddSound(action:Object, preview:Boolean):Void {
        var clip:MovieClip = mStage.VQCreateSoundActorInstance("VQSoundActor", action.mActorInstanceID,
                                                               1048576 - action.mActorDepth, action.mX, action.mY,
                                                               action.mRotation, action.mXScale, action.mYScale);
        if (clip == undefined) return;
        var field:TextField = clip.VQActor.VQSoundName;
        if (field instanceof TextField) field.text = action.mActorName;
        // A playing show hides the sound actor's icon.
        clip._visible = false;
        RunThemeAction(action, preview);
    }

    function RunThemeAction(action:Object, preview:Boolean):Void {
        var clip:MovieClip = null;
        var path:String = action.mActorTarget;
        if (path != undefined && path.length > 0) clip = FindChildClip(path);
        else {
            var isSound:Boolean = action.mSequenceActionType >= 20 && action.mSequenceActionType <= 29;
            clip = mStage[(isSound ? "VQSA" : "VQA") + action.mActorInstanceID];
        }
        if (!(clip instanceof MovieClip)) {
            action.mState |= kStarted | kFinished;
            return;
        }
        CallActorAction(clip, action, preview);
    }

    function CallActorAction(clip:MovieClip, action:Object, preview:Boolean):Void {
        var name:String = action.mSequenceActionName;
        if (name == "VQAddActor") {
            if (clip.mSequenceIntervalID < 0) {
                if (mFrozen) {
                    // A stage rebuilt at once: the entry runs as soon as the actor is made.
                    action.mState |= kWaiting;
                    clip.mPendingEntry = [action.mArguments, preview];
                } else {
                    var id:Number = setInterval(clip, "VQAddActorInterval", 1, action.mArguments, preview);
                    if (id > 0) {
                        clip.mSequenceIntervalID = id;
                        action.mState |= kWaiting;
                    }
                }
            }
        } else if (typeof(clip[name]) == "function") {
            clip[name](action.mArguments, preview);
        }
        action.mState |= kStarted;
    }

    // The clip the dotted path names from the stage, or null.
    function FindChildClip(path:String):MovieClip {
        var parts:Array = path.split(".");
        var at:Object = mStage;
        for (var i:Number = 0; i < parts.length; ++i) {
            if (parts[i].length == 0) continue;
            at = at[parts[i]];
            if (at == undefined || at == null) return null;
        }
        return at instanceof MovieClip ? MovieClip(at) : null;
    }

    // ---- what the natives report ----

    // Attaches an actor under its name with its members and its placement (x, y,
    // rotation, x scale, y scale, alpha; only numbers are set).
    static function AttachActor(parent:MovieClip, symbol:String, prefix:String, id:Number, depth:Number,
                                marker:String, values:Array):MovieClip {
        var clip:MovieClip = parent.attachMovie(String(symbol), prefix + id, depth);
        if (clip == undefined) return undefined;
        clip[marker] = true;
        clip.mUniqueInstanceID = id;
        var properties:Array = ["_x", "_y", "_rotation", "_xscale", "_yscale", "_alpha"];
        for (var i:Number = 0; i < 6; ++i)
            if (typeof(values[i]) == "number" && isFinite(values[i])) clip[properties[i]] = values[i];
        return clip;
    }

    // An actor's constructor ran: its add action starts (deferred, as the theme expects
    // the actor placed first).
    function OnActorConstructed(clip:MovieClip):Void {
        if (mCurrent == null || clip._name == undefined) return;
        var actions:Array = mCurrent.mActionList;
        for (var i:Number = 0; i < actions.length; ++i) {
            var action:Object = actions[i];
            if (action.mSequenceActionName != "VQAddActor" || "VQA" + action.mActorInstanceID != clip._name) continue;
            var preview:Boolean = action.mArguments.VQPreview != false;
            clip.VQActor = true;
            clip.mUniqueInstanceID = action.mActorInstanceID;
            CallActorAction(clip, action, preview);
            return;
        }
    }

    function OnAddActorInterval(clip:MovieClip, actionArguments:Object, preview:Boolean):Void {
        if (clip.mSequenceIntervalID > 0) clearInterval(clip.mSequenceIntervalID);
        clip.mSequenceIntervalID = -1;
        if (actionArguments == undefined || preview == undefined) return;
        if (typeof(clip.VQAddActor) == "function") clip.VQAddActor(actionArguments, preview);
        var actions:Array = mCurrent.mActionList;
        for (var i:Number = 0; i < actions.length; ++i)
            if (actions[i].mActionID == actionArguments.mActionID &&
                actions[i].mActorInstanceID == actionArguments.mActorInstanceID)
                actions[i].mState &= ~kWaiting;
    }

    // The end of an action: the action whose arguments these are is finished (an actor
    // that left goes off the stage); when none is left open the scene has ended.
    function OnSequenceCallback(clip:MovieClip, reported:Object):Boolean {
        if (!(clip instanceof MovieClip) || reported == undefined) return false;
        if (!mInProgress && !mFrozen) return true;
        var actions:Array = mCurrent.mActionList;
        var pending:Number = 0;
        for (var i:Number = 0; i < actions.length; ++i) {
            var action:Object = actions[i];
            if (action.mArguments === reported) {
                if (action.mState & kFinished) continue;
                action.mState |= kFinished;
                var name:String = action.mSequenceActionName;
                if (name == "VQRemoveActor" || name == "VQRemoveSound") clip.removeMovieClip();
                continue;
            }
            if (action.mState & kFinished) continue;
            if ((action.mState & kStarted) && action.mActorTarget.length > 0) {
                if (FindChildClip(action.mActorTarget) != null) ++pending;
                else action.mState |= kFinished;
            } else {
                ++pending;
            }
        }
        if (pending > 0) return false;
        if (!mFrozen) FinishPoint();
        return true;
    }

    // ---- texts ----

    // The runs of the handle into the field: its text, then each run's format.
    function SetText(field:TextField, handle:Number):Void {
        var runs:Array = mTexts[handle - 1];
        if (runs == undefined) return;
        field.text = runs.mText;
        field.background = runs.mBackground == true;
        if (typeof(runs.mBackgroundColor) == "number") field.backgroundColor = runs.mBackgroundColor;
        field.border = runs.mBorder == true;
        if (typeof(runs.mBorderColor) == "number") field.borderColor = runs.mBorderColor;
        var names:Array = ["align", "blockIndent", "bold", "bullet", "color", "font", "indent", "italic", "kerning",
                           "leading", "leftMargin", "letterSpacing", "rightMargin", "size", "target", "underline",
                           "url"];
        for (var i:Number = 0; i < runs.length; ++i) {
            var run:Object = runs[i];
            var format:TextFormat = new TextFormat();
            for (var k:Number = 0; k < names.length; ++k)
                if (run[names[k]] != undefined) format[names[k]] = run[names[k]];
            var end:Number = Math.min(run.mEndIndex, field.length);
            if (run.mBeginIndex < end) field.setTextFormat(run.mBeginIndex, end, format);
        }
    }

    // ---- transforms ----

    function FindTransform(clip:MovieClip, name:String):Object {
        for (var i:Number = 0; i < mTransforms.length; ++i)
            if (mTransforms[i].clip == clip && mTransforms[i].name == name) return mTransforms[i];
        return null;
    }

    function AddTransform(record:Object):Void {
        mTransforms.push(record);
    }

    function TakeTransform(clip:MovieClip, name:String):Object {
        for (var i:Number = 0; i < mTransforms.length; ++i) {
            var record:Object = mTransforms[i];
            if (record.clip != clip || record.name != name) continue;
            // Not splice's result: some players give none.
            mTransforms.splice(i, 1);
            return record;
        }
        return null;
    }

    // ---- the presenter ----

    // The stage as it is at the end of the scene: every scene from the head of its way
    // replayed at once.
    function ApplyScene(scene:Object):Void {
        for (var name:String in mStage) {
            var child = mStage[name];
            if (!(child instanceof MovieClip) || child._parent != mStage) continue;
            // An entry still waiting for its interval goes with its actor.
            if (child.mSequenceIntervalID > 0) clearInterval(child.mSequenceIntervalID);
            child.removeMovieClip();
        }
        mTransforms = new Array();
        mInProgress = false;
        mFrozen = true;
        var way:Array = new Array();
        for (var p:Object = scene; p != null && way.length < 100000; p = p.mPrev) way.unshift(p);
        for (var k:Number = 0; k < way.length; ++k) ReplayScene(way[k]);
        mCurrent = scene;
        mFrozen = false;
        mDoneTime = getTimer();
        trace("scene " + scene.mPointID);
    }

    // Runs the scene's actions one after another, each at once.
    function ReplayScene(scene:Object):Void {
        mCurrent = scene;
        ResetActions(scene, true);
        var actions:Array = scene.mActionList;
        for (var pass:Number = 0; pass <= actions.length + 1; ++pass) {
            var progressed:Boolean = false;
            var allDone:Boolean = true;
            for (var i:Number = 0; i < actions.length; ++i) {
                var action:Object = actions[i];
                if (action.mState & kStarted) continue;
                allDone = false;
                var before:Number = StartedCount(actions);
                RunAction(action, true);
                RunPendingEntries();
                progressed = StartedCount(actions) > before;
                break;
            }
            if (allDone || !progressed) break;
        }
        RunPendingEntries();
    }

    static function StartedCount(actions:Array):Number {
        var count:Number = 0;
        for (var i:Number = 0; i < actions.length; ++i) if (actions[i].mState & kStarted) ++count;
        return count;
    }

    // The entries of actors made while the stage is rebuilt.
    function RunPendingEntries():Void {
        for (var name:String in mStage) {
            var clip = mStage[name];
            if (!(clip instanceof MovieClip) || clip.mPendingEntry == undefined) continue;
            var entry:Array = clip.mPendingEntry;
            clip.mPendingEntry = undefined;
            OnAddActorInterval(clip, entry[0], entry[1]);
        }
    }

    function OnKey(code:Number, character:Number):Void {
        if (mCurrent == null) return;
        var waiting:Boolean = !mInProgress && Delay(mCurrent) == -1;
        if (character == 32 || code == 32) {
            if (waiting) AdvanceToNext();
            return;
        }
        if (code == 13) {
            if (waiting) AdvanceIntoBranch();
        } else if (code == 39) {
            if (mCurrent.mNext != null) ApplyScene(mCurrent.mNext);
        } else if (code == 37) {
            var target:Object = mCurrent.mPrev;
            // Scenes that moved on by themselves are stepped over.
            while (target != null && Delay(target) == 0 && target.mPrev != null) target = target.mPrev;
            if (target != null) ApplyScene(target);
        } else if (code == 40) {
            var branch:Object = FirstBranch(mCurrent);
            if (branch != null) ApplyScene(branch);
        }
    }

    function OnMouseUp():Void {
        if (mSwallowMouse) {
            mSwallowMouse = false;
            return;
        }
        if (mFrozen || !mClickToAdvance || mCurrent == null) return;
        if (!mInProgress && Delay(mCurrent) == -1) AdvanceToNext();
    }
}
