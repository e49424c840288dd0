// What scripts see on the prototypes of display objects: the SWF properties as accessors
// and getDepth and toString (Button, MovieClip and TextField prototypes), and the
// timeline's play-state methods, frame properties and event handlers of clips. The rest
// of the clip's script interface is player/clip/VQMovieClipNatives.

#include "player/display/VQDisplayObjectPrototype.h"

#include "player/clip/VQMovieClipNatives.h"
#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/drawing/VQDrawingMethods.h"
#include "script/builtins/VQRenderActionObjectClass.h"
#include "script/exec/VQActionTargets.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/value/VQRenderActionVariable.h"

namespace {
// Hidden and read-only for scripts; the override flag serves the installation itself, which may
// have to replace a read-only member of the same name.
constexpr uint32_t kMethodFlags = kMemberHidden | kMemberReadOnly | kMemberOverrideReadOnly;

// ---- display objects ----

template <int Number>
void GetNumbered(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& result) {
    // Number is an index of the SWF property table, passed as a template argument so that a plain
    // function pointer can carry it. GetProperty answers false for a gone instance or a number it
    // does not know, and both read as undefined.
    VQPlayerDisplayObject* instance = VQAsPlayerObject(object);
    if (!instance || !instance->GetProperty(Number, result)) result.SetUndefined();
}

// True comes back even when the object is no display object or nothing was written: SetProperty
// reports nothing, and by itself ignores undefined, a value that is no number where one is needed,
// and numbers it cannot write.
template <int Number>
bool SetNumbered(VQRenderActionContext&, VQRenderActionObject* object, const VQRenderActionObject& value) {
    VQPlayerDisplayObject* instance = VQAsPlayerObject(object);
    if (instance) instance->SetProperty(Number, value);
    return true;
}

void GetParentValue(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& result) {
    VQPlayerDisplayObject* instance = VQAsPlayerObject(object);
    if (instance && instance->GetParent()) result.SetReference(instance->GetParent());
    else result.SetUndefined();
}

// GetMovieRootInstance falls back to the topmost ancestor, which may be the instance itself, so
// undefined is left for objects that are no display objects.
void GetRootValue(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& result) {
    VQPlayerDisplayObject* instance = VQAsPlayerObject(object);
    VQPlayerDisplayObject* root = instance ? instance->GetMovieRootInstance() : nullptr;
    if (root) result.SetReference(root);
    else result.SetUndefined();
}

void NativeGetDepth(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    VQPlayerDisplayObject* instance = VQAsPlayerObject(context.GetThis());
    if (!instance) return;
    // Level 2 is kept at depth 2 and reads 2 - 16384 = -16382. A child has a parent, and a
    // parentless instance outside the levels has another list, so both read their depth as it is
    // kept.
    int32_t depth = instance->GetDepth();
    // A level's root is kept at its level number; scripts see the levels below every
    // timeline depth, level n at n - 16384, as in the standard player.
    if (VQRenderer* player = instance->GetRenderer();
        player && !instance->GetParent() && instance->GetOwnerList() == &player->GetLevels())
        depth -= VQPlayerDisplayObject::kDepthOffset;
    context.SetResult(VQRenderActionObject(depth));
}

void NativeToString(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    context.SetResult(VQRenderActionObject(u"[object Object]"));
}

// Each number must agree with the cases of VQPlayerDisplayObject::GetProperty and SetProperty;
// renumbering one side alone would make a name read another property. A null setter goes with the
// read-only flag, as for _xmouse (20) and _ymouse (21), which SetProperty ignores as well.
const VQNativeAccessor kDisplayAccessors[] = {
    {u"_alpha", &GetNumbered<6>, &SetNumbered<6>, kMemberHidden},
    {u"_height", &GetNumbered<9>, &SetNumbered<9>, kMemberHidden},
    {u"_name", &GetNumbered<13>, &SetNumbered<13>, kMemberHidden},
    {u"_parent", &GetParentValue, nullptr, kMemberHidden | kMemberReadOnly},
    {u"_root", &GetRootValue, nullptr, kMemberHidden | kMemberReadOnly},
    {u"_rotation", &GetNumbered<10>, &SetNumbered<10>, kMemberHidden},
    {u"_visible", &GetNumbered<7>, &SetNumbered<7>, kMemberHidden},
    {u"_width", &GetNumbered<8>, &SetNumbered<8>, kMemberHidden},
    {u"_x", &GetNumbered<0>, &SetNumbered<0>, kMemberHidden},
    {u"_xmouse", &GetNumbered<20>, nullptr, kMemberHidden | kMemberReadOnly},
    {u"_xscale", &GetNumbered<2>, &SetNumbered<2>, kMemberHidden},
    {u"_y", &GetNumbered<1>, &SetNumbered<1>, kMemberHidden},
    {u"_ymouse", &GetNumbered<21>, nullptr, kMemberHidden | kMemberReadOnly},
    {u"_yscale", &GetNumbered<3>, &SetNumbered<3>, kMemberHidden},
};

// ---- movie clips ----

VQPlayerMovieClip* ThisClip(VQRenderActionContext& context) {
    // Null when this is no clip of the player; the natives that use it then do nothing.
    return dynamic_cast<VQPlayerMovieClip*>(VQAsMovieClip(context.GetThis()));
}

void NativePlay(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    if (VQPlayerMovieClip* clip = ThisClip(context)) clip->Play();
}

void NativeStop(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    if (VQPlayerMovieClip* clip = ThisClip(context)) clip->Stop();
}

void NativeNextFrame(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    if (VQPlayerMovieClip* clip = ThisClip(context)) clip->StepAndStop(+1);
}

void NativePrevFrame(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    if (VQPlayerMovieClip* clip = ThisClip(context)) clip->StepAndStop(-1);
}

// gotoAndPlay and gotoAndStop act on the tell-target when one is set (nothing when it
// names nothing), else on this.
void GotoNative(VQRenderActionContext& context, int argumentCount, bool play) {
    // The arguments are taken off before the target is chosen, so that the early returns leave
    // none behind.
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject frame;
    const bool present = arguments.Next(frame);
    arguments.DropRest();
    VQRenderActionObject* target = nullptr;
    switch (context.GetOverrideKind()) {
    case VQRenderActionContext::Override::kNotFound: return;
    case VQRenderActionContext::Override::kObject: target = context.GetTargetOverride(); break;
    default: target = context.GetThis(); break;
    }
    auto* clip = dynamic_cast<VQPlayerMovieClip*>(VQAsMovieClip(target));
    if (!clip) return;
    // Holds a reference for the rest of the call, so that the clip outlives whatever the goto does
    // to it.
    VQRenderActionObject hold(clip);
    // Without a frame the clip keeps the one it shows and just starts or stops.
    if (!present) {
        if (play) clip->Play();
        else clip->Stop();
        return;
    }
    // What the argument refers to is copied, so the clip gets the frame itself and not a reference
    // to it.
    VQRenderActionObject value(*frame.Dereference());
    if (play) clip->GotoAndPlay(value);
    else clip->GotoAndStop(value);
}

void NativeGotoAndPlay(VQRenderActionContext& context, int argumentCount) { GotoNative(context, argumentCount, true); }
void NativeGotoAndStop(VQRenderActionContext& context, int argumentCount) { GotoNative(context, argumentCount, false); }

void NativeSetMask(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject target;
    const bool present = arguments.Next(target);
    arguments.DropRest();
    VQPlayerMovieClip* clip = ThisClip(context);
    // setMask() without an argument changes nothing, unlike setMask(null), which takes the mask
    // away.
    if (!clip || !present) return;
    VQRenderActionObject resolved;
    VQPlayerDisplayObject* mask = nullptr;
    // A target that does not resolve leaves mask null. SetScriptMask lets the former mask go
    // before it checks a new one, so a refused mask (one in use by another clip, or the clip
    // itself) leaves this clip unmasked too.
    if (ResolveTargetValue(context, target, resolved))
        mask = dynamic_cast<VQPlayerMovieClip*>(VQAsMovieClip(resolved.Dereference()));
    // A target that is no clip leaves the clip without mask (setMask(null)); a clip that
    // masks another already is refused.
    if (!clip->SetScriptMask(mask)) clip->SetScriptMask(nullptr);
}

// Unlike GetNumbered this asks for a movie clip: 4, 5, 11 and 12 are not among the cases of
// VQPlayerDisplayObject::GetProperty, so the clip has to answer them.
template <int Number>
void GetClipNumbered(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& result) {
    auto* clip = dynamic_cast<VQPlayerMovieClip*>(VQAsMovieClip(object));
    if (!clip || !clip->GetProperty(Number, result)) result.SetUndefined();
}

// The frame values are the timeline's: a write reaches the property table, which ignores
// it, rather than leaving a member that hides them.
template <int Number>
bool SetClipNumbered(VQRenderActionContext&, VQRenderActionObject* object, const VQRenderActionObject& value) {
    if (auto* clip = dynamic_cast<VQPlayerMovieClip*>(VQAsMovieClip(object))) clip->SetProperty(Number, value);
    return true;
}

// Works for any display object, since the url (15) is kept by VQPlayerDisplayObject; an instance
// without one reads undefined.
void GetUrlValue(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& result) {
    VQPlayerDisplayObject* instance = VQAsPlayerObject(object);
    if (!instance || !instance->GetProperty(15, result)) result.SetUndefined();
}

const VQNativeAccessor kClipAccessors[] = {
    {u"_currentframe", &GetClipNumbered<4>, &SetClipNumbered<4>, kMemberHidden | kMemberReadOnly},
    {u"_totalframes", &GetClipNumbered<5>, &SetClipNumbered<5>, kMemberHidden | kMemberReadOnly},
    {u"_target", &GetClipNumbered<11>, &SetClipNumbered<11>, kMemberHidden | kMemberReadOnly},
    {u"_framesloaded", &GetClipNumbered<12>, &SetClipNumbered<12>, kMemberHidden | kMemberReadOnly},
    {u"_url", &GetUrlValue, nullptr, kMemberHidden | kMemberReadOnly},
};

struct Method {
    const char16_t* name;
    VQActionNative native;
};

const Method kClipMethods[] = {
    {u"gotoAndPlay", &NativeGotoAndPlay}, {u"gotoAndStop", &NativeGotoAndStop}, {u"nextFrame", &NativeNextFrame},
    {u"play", &NativePlay},               {u"prevFrame", &NativePrevFrame},     {u"setMask", &NativeSetMask},
    {u"stop", &NativeStop},
};
}  // namespace

void VQAddNativeAccessors(VQRenderActionObject* prototype, const VQNativeAccessor* accessors, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        VQRenderActionObject value;
        value.SetNativeAccessor(accessors[i].getter, accessors[i].setter);
        // The override flag is added whatever the row says, so an entry replaces a read-only
        // member installed under the same name before.
        prototype->SetMember(VQRenderActionObject(accessors[i].name), value,
                             accessors[i].flags | kMemberOverrideReadOnly);
    }
}

void VQInitDisplayObjectPrototype(VQRenderActionObject* prototype) {
    if (!prototype) return;
    // The Object members go in first, so that getDepth, toString and the accessors win wherever a
    // name is shared.
    VQRenderActionObjectClass::InitPrototype(prototype);
    prototype->SetMember(u"getDepth", VQRenderActionObject(&NativeGetDepth), kMethodFlags);
    prototype->SetMember(u"toString", VQRenderActionObject(&NativeToString), kMethodFlags);
    VQAddNativeAccessors(prototype, kDisplayAccessors, std::size(kDisplayAccessors));
}

void VQInitMovieClipPrototype(VQRenderActionObject* prototype) {
    if (!prototype) return;
    // A clip gets the display members first and its own on top; where two installations share a
    // name, the order of these calls counts.
    VQInitDisplayObjectPrototype(prototype);
    for (const Method& method : kClipMethods)
        prototype->SetMember(VQRenderActionObject(method.name), VQRenderActionObject(method.native), kMethodFlags);
    VQAddNativeAccessors(prototype, kClipAccessors, std::size(kClipAccessors));
    VQInstallDrawingMethods(prototype);
    VQInstallMovieClipNatives(prototype);
}
