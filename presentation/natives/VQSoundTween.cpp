// "VQTween", "VQTweenLoop" and "VQTweenStop" on extended Sound objects. The tween holds
// its target object by a counted reference while it runs; a duration of 0 or less (or no
// interval to be had) ends it at once at its end values, and no value that is not a
// finite number reaches a setter.

#include <algorithm>

#include "presentation/extensions/VQRenderActionExtendedObjects.h"
#include "presentation/extensions/VQScriptExtensions_p.h"
#include "presentation/natives/VQPresentationNatives_p.h"
#include "presentation/natives/VQSoundTween.h"
#include "script/builtins/VQRenderActionArray.h"
#include "script/exec/VQActionTargets.h"
#include "script/player/VQActionPlayer.h"
#include "script/player/VQRenderActionDisplayObject.h"

namespace {
using VQPresentationNativesCall::IsUsableNumber;
using VQScriptExtensionArgs::TruncateToInt32;

// Indexed like the start and change arrays of the tween state: 0 is volume, 1 is pan and 2 to 5
// are the transform terms. Entries 2 to 5 must keep the order of kTransformMembers, which is also
// the argument order of SetTransform.
constexpr const char16_t* kSoundEndMembers[VQSoundTweenState::kQuantities] = {
    u"VQSoundVolume", u"VQSoundPan", u"VQSoundTransformLL", u"VQSoundTransformLR", u"VQSoundTransformRR",
    u"VQSoundTransformRL"};
constexpr const char16_t* kTransformMembers[4] = {u"ll", u"lr", u"rr", u"rl"};

VQRenderActionSoundEx* TweenSound(VQRenderActionContext& context) {
    VQRenderActionObject* self = context.GetThis();
    return self ? dynamic_cast<VQRenderActionSoundEx*>(self->Dereference()) : nullptr;
}

// The six current values of the Sound.
void ReadSoundValues(VQRenderActionSoundEx* sound, double (&values)[VQSoundTweenState::kQuantities]) {
    values[0] = sound->GetVolumeValue().ToNumber();
    values[1] = sound->GetPanValue().ToNumber();
    VQRenderActionObject transform(sound->GetTransformObject());
    for (int i = 0; i < 4; ++i) {
        VQRenderActionObject value;
        // A missing term counts as 0, and the loop below does the same for values that are no
        // usable number, so every start can be added to and subtracted from.
        values[2 + i] = transform.GetMember(kTransformMembers[i], value) ? value.ToNumber() : 0;
    }
    for (double& value : values)
        if (!IsUsableNumber(value)) value = 0;
}

// Sets the quantities whose change is not 0 to the values (the transform as a whole,
// its untweened terms at their start values).
void ApplySoundValues(VQRenderActionSoundEx* sound, const VQSoundTweenState& state,
                      const double (&values)[VQSoundTweenState::kQuantities]) {
    if (state.change[0] != 0 && IsUsableNumber(values[0])) sound->SetVolume(TruncateToInt32(values[0]));
    if (state.change[1] != 0 && IsUsableNumber(values[1])) sound->SetPan(TruncateToInt32(values[1]));
    bool transform = false;
    int32_t terms[4];
    for (int i = 0; i < 4; ++i) {
        // The setter takes all four terms at once, so one moving term sends the other three along.
        // With starts 100, 0, 100, 0 and only ll moving, now at 70, the call is SetTransform(70,
        // 0, 100, 0).
        const bool tweened = state.change[2 + i] != 0 && IsUsableNumber(values[2 + i]);
        transform = transform || tweened;
        terms[i] = TruncateToInt32(tweened ? values[2 + i] : state.start[2 + i]);
    }
    if (transform) sound->SetTransform(terms[0], terms[1], terms[2], terms[3]);
}

// Ends a running tween by jumping to its end values, wherever it stood, and then calls
// OnTweenStop. Without a running tween it does nothing, so a second call reports no second end.
void EndSoundTween(VQRenderActionSoundEx* sound) {
    VQSoundTweenState* state = sound->FindTween();
    if (!state || !state->running) return;
    // Keeps the sound alive through the handler, which may drop the script's last reference to it.
    VQRenderActionObject holdSound(sound);
    // The id is still 0 when the tween ends before its interval was made, as with a duration of 0.
    if (state->intervalId != 0)
        if (VQActionPlayer* player = sound->GetOwner()) player->ClearInterval(state->intervalId);
    // The state is cleared before anything is set, so a call back into the tween finds
    // none running.
    const VQSoundTweenState ended = std::move(*state);
    *state = VQSoundTweenState();
    double end[VQSoundTweenState::kQuantities];
    // A volume tween with start 20 and change 60 ends at 80, even when it is stopped halfway.
    for (int i = 0; i < VQSoundTweenState::kQuantities; ++i) end[i] = ended.start[i] + ended.change[i];
    ApplySoundValues(sound, ended, end);
    // Name and target come from the local copy, as the sound's own state is already reset.
    const VQRenderActionObject arguments[2] = {VQRenderActionObject(ended.name), ended.target};
    VQPresentationNativesCall::CallHandler(sound, u"OnTweenStop", arguments, 2);
}

void NativeTweenLoop(VQRenderActionContext& context, int argumentCount);

// Makes the timer that steps the tween. False means that no timer exists, and the caller must then
// end the tween itself.
bool StartSoundInterval(VQRenderActionContext& context, VQRenderActionSoundEx* sound, VQSoundTweenState& state) {
    VQActionPlayer* player = sound->GetOwner();
    VQActionInterval* interval = player ? player->CreateInterval() : nullptr;
    if (!interval) return false;
    interval->m_object.SetReference(sound);
    interval->m_function = VQRenderActionObject(&NativeTweenLoop);
    interval->m_period = int32_t(state.stepInterval);
    // As setInterval does: a period shorter than the frames of the calling timeline runs
    // once a frame.
    if (VQRenderActionMovieClip* clip = VQAsMovieClip(ResolveCurrentTarget(context))) {
        interval->m_clip.SetReference(clip);
        VQFrameClock* clock = clip->GetFrameClock();
        // With a clock period of 40, a step interval of 10 follows the clock, while one of 50
        // keeps its own period.
        if (clock && interval->m_period < clock->GetPeriod()) interval->SetFrameClock(clock);
    }
    interval->m_dueTime = player->GetTime() + interval->m_period;
    // EndSoundTween clears the timer by this id, and NativeTween takes a value other than 0 as the
    // sign that a timer already exists.
    state.intervalId = interval->GetId();
    return true;
}

// Arguments in order: target object, tween name, two texts that select the easing, duration in
// seconds, two easing parameters, and a flag that jumps straight to the end values.
void NativeTween(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject values[8];
    bool given[8] = {};
    for (int i = 0; i < 8; ++i) given[i] = arguments.Next(values[i]);
    arguments.DropRest();
    VQRenderActionSoundEx* sound = TweenSound(context);
    if (!sound) return;
    VQRenderActionObject holdSound(sound);
    // Built in a local, because ending the previous tween resets the sound's state and runs a
    // script handler.
    VQSoundTweenState next;
    next.running = true;
    next.easing = VQEasing::Find(values[2].ToText().View(), values[3].ToText().View());
    if (!next.easing) next.easing = &VQEasing::Linear;
    const double seconds = values[4].ToNumber();
    // 1.5 seconds become 1500 milliseconds; an unusable number becomes 0, which ends the tween at
    // once below.
    next.duration = IsUsableNumber(seconds) ? seconds * 1000 : 0;
    if (given[5]) next.parameter1 = values[5].ToNumber();
    if (given[6]) next.parameter2 = values[6].ToNumber();
    next.name = values[1].ToText();
    if (next.name.GetLength() > VQSoundTweenState::kMaxNameLength)
        next.name = next.name.Left(VQSoundTweenState::kMaxNameLength);
    // A running tween ends first, with its handler.
    EndSoundTween(sound);
    // Read only after the previous tween has ended, since that moves the sound to its end values,
    // and the new tween must start from there.
    ReadSoundValues(sound, next.start);
    VQRenderActionObject* target = values[0].Dereference();
    if (target->IsCounted()) {
        next.target.SetReference(target);
        for (int i = 0; i < VQSoundTweenState::kQuantities; ++i) {
            VQRenderActionObject end;
            if (!target->GetMember(kSoundEndMembers[i], end)) continue;
            const double number = end.ToNumber();
            // The target gives absolute end values: an end of 80 from a start of 20 is stored as a
            // change of 60.
            if (IsUsableNumber(number)) next.change[i] = number - next.start[i];
        }
    }
    VQSoundTweenState& state = sound->GetTween();
    if (state.running) EndSoundTween(sound);  // the stop handler started another
    state = std::move(next);
    // This path and the one for a tween without motion or time skip OnTweenStart, but OnTweenStop
    // is still called.
    if (given[7] && values[7].ToBoolean()) {
        EndSoundTween(sound);
        return;
    }
    if (VQActionPlayer* player = sound->GetOwner()) state.startTime = player->GetTime();
    bool moves = false;
    for (double change : state.change) moves = moves || change != 0;
    if (!moves || !(state.duration > 0)) {
        EndSoundTween(sound);
        return;
    }
    const VQRenderActionObject name(state.name);
    VQPresentationNativesCall::CallHandler(sound, u"OnTweenStart", &name, 1);
    // Looked up afresh after the handler. An interval id other than 0 belongs to a tween the
    // handler started; a second timer would overwrite that id, and the first could no longer be
    // cleared.
    VQSoundTweenState* after = sound->FindTween();
    // The handler may have ended the tween or started another.
    if (!after || !after->running || after->intervalId != 0) return;
    if (!StartSoundInterval(context, sound, *after)) EndSoundTween(sound);
}

// One step, computed from the time since the start and not from the previous step, so late or
// extra calls add no drift.
void NativeTweenLoop(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    VQRenderActionSoundEx* sound = TweenSound(context);
    VQSoundTweenState* state = sound ? sound->FindTween() : nullptr;
    VQActionPlayer* player = sound ? sound->GetOwner() : nullptr;
    if (!state || !state->running || !player) return;
    VQRenderActionObject holdSound(sound);
    state->elapsed = double(player->GetTime() - state->startTime);
    // At exactly the duration a normal step still runs; the first call after it ends the tween, so
    // easing is never asked for a time past the end.
    if (state->elapsed > state->duration) {
        EndSoundTween(sound);
        return;
    }
    // A copy, so that the step and its handler call do not depend on the sound's state staying as
    // it is. With linear easing, start 20, change 60 and 250 of 1000 milliseconds elapsed, the
    // value is 35.
    const VQSoundTweenState step = *state;
    double now[VQSoundTweenState::kQuantities];
    for (int i = 0; i < VQSoundTweenState::kQuantities; ++i)
        now[i] = step.easing(step.elapsed, step.start[i], step.change[i], step.duration, step.parameter1,
                             step.parameter2);
    ApplySoundValues(sound, step, now);
    const VQRenderActionObject name(step.name);
    VQPresentationNativesCall::CallHandler(sound, u"OnTweenInterval", &name, 1);
}

// Stopping does not freeze the sound where it is: it takes the end values and OnTweenStop follows.
void NativeTweenStop(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    if (VQRenderActionSoundEx* sound = TweenSound(context)) EndSoundTween(sound);
}
}  // namespace

void VQPresentationNativesInstall::SoundTweenNatives(VQRenderActionObject* prototype) {
    if (!prototype) return;
    const uint32_t flags = VQScriptExtensionArgs::kNativeFlags;
    prototype->SetMember(u"VQTween", VQRenderActionObject(&NativeTween), flags);
    prototype->SetMember(u"VQTweenLoop", VQRenderActionObject(&NativeTweenLoop), flags);
    prototype->SetMember(u"VQTweenStop", VQRenderActionObject(&NativeTweenStop), flags);
}
