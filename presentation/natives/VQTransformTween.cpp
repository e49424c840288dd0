// The transform tween of extended clips. "VQTransformActor" reads a parameter object,
// keeps a record of the transform in the clip's own table under the transform's name,
// and starts a step interval that calls "VQTransformActorLoop" (the native itself, so a
// theme's member of that name cannot take the steps over) until the duration has passed;
// "VQTransformActorStop" applies the end values and reports the end. A name the clip has
// no record of does nothing. No value that is not a finite number reaches a setter, and
// a duration of 0 or less (or no interval to be had) ends the transform at once.

#include <algorithm>

#include "player/core/VQPlayerFrameClock.h"
#include "player/core/VQRenderer.h"
#include "presentation/extensions/VQScriptExtensions_p.h"
#include "presentation/natives/VQPresentationNatives_p.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "script/exec/VQActionCalls.h"
#include "script/player/VQActionInterval.h"

namespace {
using VQPresentationNativesCall::IsUsableNumber;

constexpr const char16_t* kColorMembers[8] = {u"aa", u"ab", u"ra", u"rb", u"ga", u"gb", u"ba", u"bb"};
constexpr const char16_t* kEndMembers[VQTransformMotion::kPropertyCount] = {
    u"VQTransformX", u"VQTransformY", u"VQTransformScaleX", u"VQTransformScaleY", u"VQTransformAlpha",
    u"VQTransformRotation"};

int32_t* TransformColorTerms(VQRenderColorTransform& t, int index) {
    int32_t* terms[8] = {&t.alphaMult, &t.alphaAdd, &t.redMult, &t.redAdd,
                         &t.greenMult, &t.greenAdd, &t.blueMult, &t.blueAdd};
    return terms[index];
}

// A member of the parameter object that is a number (of the engine's number types,
// booleans and texts excluded) and finite.
bool TransformNumberMember(VQRenderActionObject* parameters, const char16_t* name, double& out) {
    VQRenderActionObject value;
    if (!parameters->GetMember(name, value)) return false;
    const VQRenderActionObject* number = value.Dereference();
    if (!number->IsNumber()) return false;
    out = number->ToNumber();
    return IsUsableNumber(out);
}

double ReadClipProperty(VQRenderActionMovieClipEx* clip, int property) {
    VQRenderActionObject value;
    if (!clip->GetProperty(property, value)) return 0;
    const double number = value.ToNumber();
    return IsUsableNumber(number) ? number : 0;
}

// A colour term within what a colour transform record holds.
int32_t ColorTermOf(double value) {
    return std::clamp(VQScriptExtensionArgs::TruncateToInt32(value), int32_t(-32768), int32_t(32767));
}

void ShowColorTransform(VQRenderActionMovieClipEx* clip) {
    clip->m_colorTransform.UpdateIdentityFlag();
    clip->m_displayFlags |= VQRenderActionDisplayObject::kDisplayChanged;
    clip->Invalidate();
}

// The values of the changing properties that fn gives for each move, the ones that are
// not finite numbers left out, ready for one matrix update (as the setters one by one
// would leave them).
struct PropertyValues {
    int numbers[VQTransformMotion::kPropertyCount];
    double values[VQTransformMotion::kPropertyCount];
    int count = 0;

    template <typename ValueOf>
    PropertyValues(const VQTransformMotion& motion, ValueOf fn) {
        for (int k = 0; k < motion.moveCount; ++k) {
            const double value = fn(motion.moves[k]);
            if (!IsUsableNumber(value)) continue;
            numbers[count] = VQTransformMotion::kProperties[motion.moveProperty[k]];
            values[count++] = value;
        }
    }
    void Set(VQRenderActionMovieClipEx* clip) const {
        if (count > 0) clip->SetTransformProperties(numbers, values, count);
    }
};

void ApplyTransformEnd(VQRenderActionMovieClipEx* clip, const VQTransformRecord& record) {
    PropertyValues(record.motion, [](const VQTransformMotion::Move& move) { return move.start + move.change; })
        .Set(clip);
    if (record.motion.colorFlag) {
        for (int i = 0; i < 8; ++i)
            *TransformColorTerms(clip->m_colorTransform, i) = ColorTermOf(double(record.color.startColor[i]) +
                                                                          record.color.changeColor[i]);
        ShowColorTransform(clip);
    }
}

// Stops the transform of that name: interval cleared, end values, record gone, then the
// stop handler or the sequence callback. Nothing when the clip has no such transform.
void StopTransform(VQRenderActionMovieClipEx* clip, const VQString& name) {
    VQRenderActionObject holdClip(clip);
    std::unique_ptr<VQTransformRecord> record = clip->TakeTransform(name);
    if (!record) return;
    if (record->intervalId != 0) {
        if (VQActionPlayer* player = clip->GetOwner()) player->ClearInterval(record->intervalId);
        record->intervalId = 0;
    }
    ApplyTransformEnd(clip, *record);
    if (record->hasContext) {
        // Asked of every clip at the end of every transform: the name is made once.
        static const VQRenderActionObject stopHandler(u"OnTransformStop");
        if (VQPresentationNativesCall::HasFunction(clip, stopHandler, true))
            VQPresentationNativesCall::CallHandler(clip, u"OnTransformStop", nullptr, 0);
        else
            VQPresentationNativesCall::SequenceCallback(clip, record->parameters);
    }
}

void NativeTransformLoop(VQRenderActionContext& context, int argumentCount);

// The step interval: every step period the player calls the loop native on the clip
// with the name, the record's own key (the step finds the record without reading the
// key's characters). False when the player has no interval to give.
bool StartTransformInterval(VQRenderActionMovieClipEx* clip, VQTransformRecord& record) {
    VQActionPlayer* player = clip->GetOwner();
    // The name goes as the timer's one argument, without an array: a step reads no more
    // than it needs of memory.
    VQActionInterval* interval = player ? player->CreateInterval(false) : nullptr;
    if (!interval) return false;
    interval->m_object.SetReference(clip);
    interval->m_clip.SetReference(clip);
    interval->m_function = VQRenderActionObject(&NativeTransformLoop);
    // The player asks for what a step reads first a few timers ahead of it.
    player->SetIntervalPrefetch(&NativeTransformLoop, &VQRenderActionMovieClipEx::PrefetchTransformStep);
    interval->m_argument = VQRenderActionObject(record.name);
    interval->m_period = int32_t(record.stepPeriod);
    // Shorter than a frame of the clip: it runs once a frame, with the clip's clock.
    if (VQFrameClock* clock = clip->GetFrameClock())
        if (interval->m_period < clock->GetPeriod()) interval->SetFrameClock(clock);
    interval->m_dueTime = player->GetTime() + interval->m_period;
    record.intervalId = interval->GetId();
    return true;
}

void StartTransform(VQRenderActionMovieClipEx* clip, const VQString& name, VQTransformRecord* record) {
    const VQTransformMotion& motion = record->motion;
    if (!motion.easing || motion.moveCount == 0 || !(motion.duration > 0)) {
        StopTransform(clip, name);
        return;
    }
    static const VQRenderActionObject startHandler(u"OnTransformStart");
    if (VQPresentationNativesCall::HasFunction(clip, startHandler, true)) {
        const uint64_t serial = record->serial;
        VQPresentationNativesCall::CallHandler(clip, u"OnTransformStart", nullptr, 0);
        // The handler may have stopped or replaced the transform (a new record may have
        // the memory of the one it replaced: the serial tells them apart).
        record = clip->FindTransform(name);
        if (!record || record->serial != serial) return;
    }
    if (!StartTransformInterval(clip, *record)) StopTransform(clip, name);
}

VQRenderActionMovieClipEx* TransformThis(VQRenderActionContext& context) {
    return VQRenderActionMovieClipEx::From(context.GetThis());
}

void NativeTransformActor(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionMovieClipEx* clip = TransformThis(context);
    VQRenderActionObject parameterHolder, flagValue;
    VQRenderActionObject* parameters = arguments.NextValue(parameterHolder);
    const bool hasFlag = arguments.Next(flagValue);
    arguments.DropRest();
    if (!clip || !parameters) return;
    VQRenderActionObject holdClip(clip);
    VQRenderActionObject holdParameters;
    holdParameters.Assign(*parameters);
    VQRenderActionObject nameValue;
    if (!parameters->GetMember(u"VQTransformName", nameValue)) return;
    const VQString name = nameValue.ToText();
    // A running transform of that name ends first (its handlers may start another).
    for (int tries = 0; clip->FindTransform(name) && tries < 4; ++tries) StopTransform(clip, name);
    if (clip->FindTransform(name)) return;

    auto record = std::make_unique<VQTransformRecord>();
    VQTransformMotion& motion = record->motion;
    record->hasContext = true;
    record->parameters.Assign(*parameters);
    double seconds = 0;
    if (TransformNumberMember(parameters, u"VQTransformDuration", seconds)) motion.duration = seconds * 1000;
    double end[VQTransformMotion::kPropertyCount];
    bool given[VQTransformMotion::kPropertyCount];
    for (int i = 0; i < VQTransformMotion::kPropertyCount; ++i)
        given[i] = TransformNumberMember(parameters, kEndMembers[i], end[i]);

    int32_t endColor[8] = {};
    VQRenderActionObject colorValue;
    if (parameters->GetMember(u"VQTransformColor", colorValue)) {
        VQRenderActionObject* color = colorValue.Dereference();
        bool all = true;
        for (int i = 0; i < 8; ++i) {
            VQRenderActionObject term;
            if (!color->GetMember(kColorMembers[i], term)) {
                all = false;
                continue;
            }
            const int32_t whole = VQScriptExtensionArgs::TruncateToInt32(term.ToNumber());
            endColor[i] = i % 2 == 0 ? std::clamp(whole, -100, 100) * 256 / 100 : std::clamp(whole, -255, 255);
        }
        motion.colorFlag = all;
    }

    VQRenderActionObject equationValue, easeValue;
    VQString equation = u"Linear", ease = u"InOut";
    if (parameters->GetMember(u"VQTransformEquation", equationValue) && equationValue.Dereference()->IsString())
        equation = equationValue.Dereference()->GetString();
    if (parameters->GetMember(u"VQTransformEase", easeValue) && easeValue.Dereference()->IsString())
        ease = easeValue.Dereference()->GetString();
    motion.easing = VQEasing::Find(equation.View(), ease.View());
    double parameter = 0;
    if (TransformNumberMember(parameters, u"VQTransformVarA", parameter)) motion.parameterA = parameter;
    if (TransformNumberMember(parameters, u"VQTransformVarB", parameter)) motion.parameterB = parameter;

    VQFrameClock* clock = clip->GetFrameClock();
    record->stepPeriod = clock ? std::max(1, clock->GetPeriod() - 1) : 1;

    // Only the properties that change are kept.
    for (int i = 0; i < VQTransformMotion::kPropertyCount; ++i) {
        const double start = ReadClipProperty(clip, VQTransformMotion::kProperties[i]);
        const double change = given[i] ? end[i] - start : 0;
        if (change != 0) motion.AddMove(i, start, change);
    }
    VQTransformColor& color = record->color;
    for (int i = 0; i < 8; ++i) {
        color.startColor[i] = *TransformColorTerms(clip->m_colorTransform, i);
        if (motion.colorFlag) color.changeColor[i] = endColor[i] - color.startColor[i];
    }
    if (VQActionPlayer* player = clip->GetOwner()) motion.startTime = player->GetTime();

    VQTransformRecord* stored = record.get();
    clip->AddTransform(name, std::move(record));
    if (hasFlag && flagValue.ToBoolean()) StopTransform(clip, name);
    else StartTransform(clip, name, stored);
}

void NativeTransformLoop(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionMovieClipEx* clip = TransformThis(context);
    VQRenderActionObject nameHolder;
    VQRenderActionObject* nameValue = arguments.NextValue(nameHolder);
    arguments.DropRest();
    if (!clip || !nameValue || !nameValue->IsString()) return;
    const VQString name = nameValue->GetString();
    VQTransformRecord* record = clip->FindTransform(name);
    VQActionPlayer* player = clip->GetOwner();
    if (!record || !player) return;
    VQRenderActionObject holdClip(clip);
    const VQTransformMotion& motion = record->motion;
    const double elapsed = double(player->GetTime() - motion.startTime);
    if (!(elapsed <= motion.duration)) {
        StopTransform(clip, name);
        return;
    }
    // Every value of the step is worked out before the first setter runs: nothing a
    // setter may set off can pull the record away from under the step. Only what the
    // step needs of the record is read (the colour only when the transform has one).
    const double t = elapsed, d = motion.duration, a = motion.parameterA, b = motion.parameterB;
    const VQEasing::Function easing = motion.easing;
    const PropertyValues properties(
        motion, [&](const VQTransformMotion::Move& move) { return easing(t, move.start, move.change, d, a, b); });
    const bool colorFlag = motion.colorFlag;
    double colorValues[8];
    if (colorFlag)
        for (int i = 0; i < 8; ++i)
            colorValues[i] = easing(t, record->color.startColor[i], record->color.changeColor[i], d, a, b);
    // The properties in their order (rotation last) through one matrix update, then the
    // colour.
    properties.Set(clip);
    if (colorFlag) {
        for (int i = 0; i < 8; ++i)
            if (IsUsableNumber(colorValues[i]))
                *TransformColorTerms(clip->m_colorTransform, i) = ColorTermOf(colorValues[i]);
        ShowColorTransform(clip);
    }
    // Asked of every clip at every step: the name is made once.
    static const VQRenderActionObject intervalHandler(u"OnTransformInterval");
    if (VQPresentationNativesCall::HasFunction(clip, intervalHandler, true))
        VQPresentationNativesCall::CallHandler(clip, u"OnTransformInterval", nullptr, 0);
}

void NativeTransformStop(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionMovieClipEx* clip = TransformThis(context);
    VQRenderActionObject nameValue;
    const bool hasName = arguments.Next(nameValue);
    arguments.DropRest();
    if (!clip || !hasName) return;
    StopTransform(clip, nameValue.ToText());
}
}  // namespace

void VQPresentationNativesInstall::TransformNatives(VQRenderActionObject* prototype) {
    if (!prototype) return;
    const uint32_t flags = VQScriptExtensionArgs::kNativeFlags;
    prototype->SetMember(u"VQTransformActor", VQRenderActionObject(&NativeTransformActor), flags);
    prototype->SetMember(u"VQTransformActorLoop", VQRenderActionObject(&NativeTransformLoop), flags);
    prototype->SetMember(u"VQTransformActorStop", VQRenderActionObject(&NativeTransformStop), flags);
}
