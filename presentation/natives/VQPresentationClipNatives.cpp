// The movie clip natives of the theme-movie protocol, the classes "__VQMovieClip" and
// "__VQActor", and the calls the natives make into scripts.

#include <cmath>
#include <utility>

#include "foundation/messages/VQOutputSink.h"
#include "foundation/messages/VQOutputTexts.h"
#include "player/core/VQRenderer.h"
#include "player/text/VQRenderActionTextField.h"
#include "player/text/VQRenderActionTextFormatBlockList.h"
#include "presentation/data/VQActionTextHandleTable.h"
#include "presentation/extensions/VQScriptExtensions_p.h"
#include "presentation/natives/VQPresentationNatives.h"
#include "presentation/natives/VQPresentationNatives_p.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "script/exec/VQActionCalls.h"
#include "script/exec/VQActionValueList.h"
#include "script/value/VQActionNames.h"

// ---- calls into scripts ----

bool VQPresentationNativesCall::IsUsableNumber(double value) {
    // Infinities are refused along with NaN, so a caller only has to test the range before
    // converting the number to an integer.
    return !VQRenderActionObject::IsNaNValue(value) && std::isfinite(value);
}

bool VQPresentationNativesCall::HasFunction(VQRenderActionObject* object, const char16_t* name, bool natives) {
    return HasFunction(object, VQRenderActionObject(name), natives);
}

bool VQPresentationNativesCall::HasFunction(VQRenderActionObject* object, const VQRenderActionObject& name,
                                            bool natives) {
    // Script functions count in either case, native ones only when natives is true; a null object,
    // a missing member or a member of another type gives false.
    if (!object) return false;
    VQRenderActionObject value;
    if (!object->Dereference()->GetMember(name, value)) return false;
    const int type = value.Dereference()->GetType();
    return type == kActionFunction || (natives && type == kActionNativeFunction);
}

bool VQPresentationNativesCall::CallHandler(VQRenderActionObject* object, const char16_t* name,
                                            const VQRenderActionObject* arguments, int count) {
    // Only objects of a player: their owner's context runs the handler.
    VQRenderActionObject* self = object ? object->Dereference() : nullptr;
    if (!self || !self->IsCounted() || !self->GetOwner()) return false;
    return CallMethodWithArguments(VQString(name), self, arguments, count, nullptr);
}

void VQPresentationNativesCall::SequenceCallback(VQRenderActionObject* clip, const VQRenderActionObject& argument) {
    // An undefined argument is only reported to the output; the callback still goes ahead and
    // passes it on.
    if (argument.IsUndefined() && VQOutput::IsEnabled(VQOutput::kLevelErrors))
        WriteOutputMessage(VQOutput::kLevelErrors, VQOutput::kColourWarning, VQOutputText::kCallbackNullVariables);
    // The presentation clip is looked up as a member of the movie root that the reporting clip
    // lives under, so a clip that is no display object or has no root ends here and nothing is
    // called.
    VQRenderActionDisplayObject* instance = VQAsDisplayObject(clip);
    VQRenderActionObject* root = instance ? instance->GetMovieRootObject() : nullptr;
    if (!root) return;
    VQRenderActionObject presentation;
    // Asked at the end of every action of every clip: the name is made once.
    static const VQRenderActionObject presentationName(u"mPresentationMovieClip");
    if (!root->GetMember(presentationName, presentation)) return;
    VQRenderActionObject* target = presentation.Dereference();
    if (!target->IsCounted()) return;
    const VQRenderActionObject arguments[2] = {VQRenderActionObject(clip->Dereference()), argument};
    CallHandler(target, u"VQSequenceCallback", arguments, 2);
}

namespace {
using VQPresentationNativesCall::IsUsableNumber;

// Null results when the context's owner is not a VQRenderer or the renderer does not implement the
// host interface, so the natives test it before use.
VQPresentationNativesHost* HostOf(VQRenderActionContext& context) {
    return VQGetPresentationNativesHost(dynamic_cast<VQRenderer*>(context.GetThisOwner()));
}

// ---- 7.144 natives ----

void NativeAddActorInterval(VQRenderActionContext& context, int argumentCount) {
    // DropRest comes before the first early return, here and in the other natives that read
    // arguments, so the arguments passed are consumed even when the call does nothing.
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject actionArguments, preview;
    arguments.Next(actionArguments);
    arguments.Next(preview);
    arguments.DropRest();
    VQRenderActionMovieClipEx* clip = VQRenderActionMovieClipEx::From(context.GetThis());
    VQPresentationNativesHost* host = HostOf(context);
    if (!clip || !host) return;
    // Keeps a reference to the clip while the host runs, because the clip is still read and
    // written after that call.
    VQRenderActionObject holdClip(clip);
    host->OnAddActorInterval(clip, actionArguments, preview);
    VQRenderActionObject id;
    if (clip->GetMember(u"mSequenceIntervalID", id)) {
        const double number = id.ToNumber();
        // The bound keeps the conversion to int32_t defined: 7.9 clears interval 7, while
        // 2147483648 clears none. The member is set to -1 in either case, the same value the actor
        // constructor starts with.
        if (IsUsableNumber(number) && std::abs(number) < 2147483648.0)
            if (VQActionPlayer* player = clip->GetOwner()) player->ClearInterval(int32_t(number));
        clip->SetMember(u"mSequenceIntervalID", VQRenderActionObject(int32_t(-1)));
    }
}

void NativeExecuteAddActor(VQRenderActionContext& context, int argumentCount) {
    // Reports the clip to the host just as the __VQActor constructor does, but leaves the clip's
    // sequence members as they are.
    DropActionArguments(context, argumentCount);
    VQRenderActionMovieClipEx* clip = VQRenderActionMovieClipEx::From(context.GetThis());
    VQPresentationNativesHost* host = HostOf(context);
    if (clip && host) host->OnActorConstructed(clip);
}

void NativeCallSequenceCallback(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject argument;
    arguments.Next(argument);
    arguments.DropRest();
    VQRenderActionMovieClip* clip = VQAsMovieClip(context.GetThis());
    if (!clip) return;
    VQRenderActionObject flag;
    // A missing mDoSequenceCallback counts as permission; only a member that exists and converts
    // to false silences the callback.
    if (clip->GetMember(u"mDoSequenceCallback", flag) && !flag.ToBoolean()) return;
    VQRenderActionObject parent;
    // The clip reports for itself unless mParentActor leads to an extended clip, which then takes
    // its place as the first callback argument. The null the actor constructor stores there
    // therefore leaves the clip reporting.
    VQRenderActionObject* reporting = clip;
    if (clip->GetMember(u"mParentActor", parent))
        if (VQRenderActionMovieClipEx* actor = VQRenderActionMovieClipEx::From(&parent)) reporting = actor;
    VQRenderActionObject holdReporting(reporting);
    VQPresentationNativesCall::SequenceCallback(reporting, argument);
}

void NativeSetTextProperties(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject fieldHolder, handleValue;
    VQRenderActionObject* fieldValue = arguments.NextValue(fieldHolder);
    const bool hasHandle = arguments.Next(handleValue);
    arguments.DropRest();
    VQPresentationNativesHost* host = HostOf(context);
    if (!VQAsMovieClip(context.GetThis()) || !fieldValue || !hasHandle || !host) return;
    auto* field = dynamic_cast<VQRenderActionTextField*>(fieldValue->Dereference());
    const double number = handleValue.ToNumber();
    // The range test makes the cast to uint32_t defined and keeps 0 and negative handles away from
    // the table; a fractional handle such as 3.7 looks up entry 3.
    if (!field || !IsUsableNumber(number) || number < 1 || number > 4294967295.0) return;
    const VQActionTextHandleTable* table = host->GetTextHandles();
    const VQRenderActionTextFormatBlockList* list = table ? table->Lookup(uint32_t(number)) : nullptr;
    if (!list) return;
    VQRenderActionObject holdField(field);
    if (list->text.IsEmpty() && !host->IsPlayingPresentation()) {
        // An empty text box stays visible while the stage is edited.
        VQRenderActionTextFormatBlockList shown(*list);
        // The placeholder goes into a copy, since the list comes from the handle table and its own
        // text has to stay empty for playback.
        shown.text = u"<empty>";
        // Property 6 is _alpha, a percentage, so the placeholder shows at half opacity.
        field->SetProperty(6, VQRenderActionObject(50.0));
        field->ImportTextData(&shown);
        return;
    }
    field->ImportTextData(list);
}

// ---- 7.161 natives ----

void NativeSequenceCallback(VQRenderActionContext& context, int argumentCount) {
    // SequenceCallback calls a method of this name with the same argument order, so a presentation
    // clip that inherits this native passes the report on to the host.
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject clipValue, info;
    arguments.Next(clipValue);
    arguments.Next(info);
    arguments.DropRest();
    VQPresentationNativesHost* host = HostOf(context);
    if (!VQAsMovieClip(context.GetThis()) || !host) return;
    host->OnSequenceCallback(clipValue.Dereference(), info);
}

// Sets a display property when the value is a usable number.
void SetActorProperty(VQPlayerMovieClip* clip, int property, double value) {
    // Skipping an unusable value leaves the property as the attached symbol had it, which is what
    // happens to values still at the callers' initial NaN.
    if (IsUsableNumber(value)) clip->SetProperty(property, VQRenderActionObject(value));
}

// Attaches the symbol to the parent under the name and sets the actor's members and
// properties (_x, _y, _rotation, _xscale, _yscale, _alpha in that order).
VQPlayerMovieClip* AttachActor(VQRenderActionContext& context, VQRenderActionMovieClipEx* parent,
                               const VQString& symbol, const char16_t* prefix, int32_t id, int32_t depth,
                               const char16_t* marker, const double (&values)[6]) {
    VQRenderActionObject holdParent(parent);
    // The instance name joins prefix and id, so VQA with id 12 gives VQA12 and VQSA gives VQSA12;
    // sound actors and other actors with equal ids keep distinct names.
    VQPlayerMovieClip* clip =
        parent->ScriptAttachMovie(context, symbol, VQString::Formatted(u"%s%d", prefix, id), depth, nullptr);
    if (!clip) return nullptr;
    clip->SetMember(marker, VQRenderActionObject(true));
    clip->SetMember(u"mUniqueInstanceID", VQRenderActionObject(id));
    // The numbers pair up with values by position, not in ascending order: values[2] is the
    // rotation and goes to property 10, values[5] is the alpha and goes to property 6.
    const int properties[6] = {0, 1, 10, 2, 3, 6};
    for (int i = 0; i < 6; ++i) SetActorProperty(clip, properties[i], values[i]);
    return clip;
}

void NativeCreateActorInstance(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject symbol, parentValue, id, depth;
    arguments.Next(symbol);
    arguments.Next(parentValue);
    arguments.Next(id);
    arguments.Next(depth);
    double values[6];
    // Values that no argument replaces stay NaN, and AttachActor then leaves those properties
    // alone.
    for (double& value : values) value = VQRenderActionObject::kNaN;
    for (double& value : values) VQScriptExtensionArgs::NextNumber(arguments, value);
    arguments.DropRest();
    VQRenderActionMovieClipEx* parent = VQRenderActionMovieClipEx::From(&parentValue);
    if (!VQAsMovieClip(context.GetThis()) || !parent) return;
    // The alpha argument is taken as a whole number.
    if (IsUsableNumber(values[5])) values[5] = double(VQScriptExtensionArgs::TruncateToInt32(values[5]));
    VQPlayerMovieClip* clip =
        AttachActor(context, parent, symbol.ToText(), u"VQA", VQScriptExtensionArgs::TruncateToInt32(id.ToNumber()),
                    VQScriptExtensionArgs::TruncateToInt32(depth.ToNumber()), u"VQActor", values);
    if (clip) context.SetResult(VQRenderActionObject(clip));
}

void NativeCreateSoundActorInstance(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject symbol, id, depth;
    arguments.Next(symbol);
    arguments.Next(id);
    arguments.Next(depth);
    double values[6];
    for (double& value : values) value = VQRenderActionObject::kNaN;
    // Only five numbers are read; the sixth slot is the alpha, which is fixed at 50 below, so a
    // sixth number from the script is dropped.
    for (int i = 0; i < 5; ++i) VQScriptExtensionArgs::NextNumber(arguments, values[i]);
    arguments.DropRest();
    values[5] = 50;
    VQPresentationNativesHost* host = HostOf(context);
    // Sound actors have no parent argument: they hang under the host's presentation clip, so
    // without a host none can be made.
    VQRenderActionMovieClipEx* root = host ? host->GetPresentationClip() : nullptr;
    if (!VQAsMovieClip(context.GetThis()) || !root) return;
    VQPlayerMovieClip* clip =
        AttachActor(context, root, symbol.ToText(), u"VQSA", VQScriptExtensionArgs::TruncateToInt32(id.ToNumber()),
                    VQScriptExtensionArgs::TruncateToInt32(depth.ToNumber()), u"VQSoundActor", values);
    if (clip) context.SetResult(VQRenderActionObject(clip));
}

void NativeFindActionVariables(VQRenderActionContext& context, int argumentCount) {
    // Takes the arguments away and sets no result; the entry in the table below still lets scripts
    // call the name.
    DropActionArguments(context, argumentCount);
}

void NativeIsPlayingPresentation(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    if (!VQAsMovieClip(context.GetThis())) return;
    VQPresentationNativesHost* host = HostOf(context);
    // Without a host the answer is true, the same as during playback; a this value that is not a
    // movie clip gets no result at all.
    context.SetResult(VQRenderActionObject(host ? host->IsPlayingPresentation() : true));
}

void NativeIgnoreMouseClick(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    if (!VQAsMovieClip(context.GetThis())) return;
    if (VQPresentationNativesHost* host = HostOf(context)) host->IgnoreNextMouseClick();
}

// ---- the classes ----

void NativeAllocateExtendedClip(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    auto* player = dynamic_cast<VQRenderer*>(context.GetThisOwner());
    if (!player) return;
    // Serves as the allocator of both classes defined below. Making the extended clip type here is
    // what lets VQRenderActionMovieClipEx::From in the actor constructor find an actor to report
    // to the host.
    context.SetResult(VQRenderActionObject(VQRenderActionMovieClipEx::CreateDetached(player)));
}

void NativeConstructMovieClip(VQRenderActionContext& context, int argumentCount) {
    // An instance of __VQMovieClip gets no sequence members here, unlike one of __VQActor;
    // NativeCallSequenceCallback treats an absent flag as true.
    DropActionArguments(context, argumentCount);
}

void NativeConstructActor(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    VQRenderActionMovieClip* clip = VQAsMovieClip(context.GetThis());
    if (!clip) return;
    // The members are in place before OnActorConstructed runs, so the host can read or overwrite
    // them; setting them afterwards would undo what it stored.
    clip->SetMember(u"mSequenceIntervalID", VQRenderActionObject(int32_t(-1)));
    clip->SetMember(u"mSequenceActionVariables", VQRenderActionObject(nullptr));
    clip->SetMember(u"mSequenceActionName", VQRenderActionObject(u""));
    clip->SetMember(u"mParentActor", VQRenderActionObject(nullptr));
    clip->SetMember(u"mDoSequenceCallback", VQRenderActionObject(true));
    VQRenderActionMovieClipEx* actor = VQRenderActionMovieClipEx::From(clip);
    VQPresentationNativesHost* host = HostOf(context);
    if (actor && host) host->OnActorConstructed(actor);
}

struct ClipNativeEntry {
    const char16_t* name;
    VQActionNative native;
};
// These go on the movie clip prototype and directly on both class prototypes, whereas the
// presentation natives below are set on the movie clip prototype alone and reach the classes by
// inheritance.
constexpr ClipNativeEntry kActorNatives[] = {
    {u"VQAddActorInterval", &NativeAddActorInterval},
    {u"VQExecuteAddActor", &NativeExecuteAddActor},
    {u"VQCallSequenceCallback", &NativeCallSequenceCallback},
    {u"VQSetTextProperties", &NativeSetTextProperties},
};
constexpr ClipNativeEntry kPresentationNatives[] = {
    {u"VQSequenceCallback", &NativeSequenceCallback},
    {u"VQCreateActorInstance", &NativeCreateActorInstance},
    {u"VQCreateSoundActorInstance", &NativeCreateSoundActorInstance},
    {u"VQFindActionVariables", &NativeFindActionVariables},
    {u"IsPlayingPresentation", &NativeIsPlayingPresentation},
    {u"VQIgnoreMouseClick", &NativeIgnoreMouseClick},
};

void InstallActorNatives(VQRenderActionObject* prototype) {
    if (!prototype) return;
    VQPresentationNativesInstall::TransformNatives(prototype);
    for (const ClipNativeEntry& entry : kActorNatives)
        prototype->SetMember(entry.name, VQRenderActionObject(entry.native), VQScriptExtensionArgs::kNativeFlags);
}
}  // namespace

void VQPresentationNativesInstall::ClipNatives(VQRenderActionObject* prototype, VQRenderer& player) {
    if (!prototype) return;
    InstallActorNatives(prototype);
    for (const ClipNativeEntry& entry : kPresentationNatives)
        prototype->SetMember(entry.name, VQRenderActionObject(entry.native), kMemberHidden);
    VQRenderActionObject* global = player.GetGlobalObject();
    // Both classes are movie clips: their instances inherit the clip's properties and
    // methods (_alpha, _x, attachMovie ...) from the MovieClip prototype.
    for (const auto& [name, constructor] : {std::pair{u"__VQMovieClip", &NativeConstructMovieClip},
                                            std::pair{u"__VQActor", &NativeConstructActor}}) {
        VQRenderActionObject* classPrototype =
            player.DefineNativeClass(global, name, constructor, &NativeAllocateExtendedClip);
        // Linking a prototype to itself would make a member lookup along the chain endless, hence
        // the comparison.
        if (classPrototype && classPrototype != prototype)
            classPrototype->SetMember(VQActionName::Proto(), VQRenderActionObject(prototype), kMemberHidden);
        InstallActorNatives(classPrototype);
    }
}

VQPresentationNativesHost* VQGetPresentationNativesHost(VQRenderer* player) {
    // The cast goes sideways from the renderer to the host interface and works only when the
    // object's own class derives from both; a null player gives null.
    return dynamic_cast<VQPresentationNativesHost*>(player);
}

void VQInstallPresentationNatives(VQRenderer& player) {
    VQPresentationNativesInstall::ClipNatives(player.GetTypePrototype(kActionMovieClip), player);
    // The Sound natives: on the prototype of every Sound value, on the prototype of the
    // class "Sound", and on the class "__VQSound" and its prototype.
    VQPresentationNativesInstall::SoundTweenNatives(player.GetTypePrototype(kActionSound));
    for (const char16_t* name : {u"Sound", u"__VQSound"}) {
        VQRenderActionObject soundClass;
        if (!player.GetGlobalObject()->GetMember(name, soundClass)) continue;
        VQRenderActionObject* classObject = soundClass.Dereference();
        // Of the two names only __VQSound begins with an underscore, so it alone gets the natives
        // on the class object itself; Sound gets them on its prototype only.
        if (name[0] == u'_') VQPresentationNativesInstall::SoundTweenNatives(classObject);
        VQRenderActionObject prototype;
        if (classObject->GetMember(u"prototype", prototype) && prototype.Dereference()->IsCounted())
            VQPresentationNativesInstall::SoundTweenNatives(prototype.Dereference());
    }
}
