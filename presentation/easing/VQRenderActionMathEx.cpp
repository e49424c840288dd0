/*
 * Exposes the easing equations to scripts as native functions and makes the Math objects that
 * carry them. One template adapts an equation to the native calling convention, and a table pairs
 * each instance with its script name. VQInstallMathExtension puts that table on the holder of
 * Math's methods and on the prototype of "__VQMath", and gives both the same allocator. A script
 * call then runs from the member through the template into VQEasing and back as a number.
 */
#include "presentation/easing/VQRenderActionMathEx.h"

#include <iterator>

#include "presentation/easing/VQEasing.h"
#include "script/builtins/VQRenderActionObjectClass.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/player/VQActionPlayer.h"
#include "script/value/VQActionHeap.h"
#include "script/value/VQActionNames.h"

namespace {
// An easing native of N parameters (4: t, b, c, d; 5: and p1; 6: and p2).
template <VQEasing::Function F, int N>
void EasingNative(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    double values[6];
    // All six slots start as missing, because the loop may stop early and never fills those from N
    // on. VQEaseInBack called with four arguments leaves p1 missing, and InBack then takes its
    // default overshoot.
    for (double& v : values) v = VQRenderActionObject::kNaN;
    for (int i = 0; i < N; ++i) {
        VQRenderActionObject value;
        if (!arguments.Next(value)) break;
        // Arguments are converted in the order passed, which must match the parameter order of
        // VQEasing::Function.
        values[i] = value.ToNumber();
    }
    arguments.DropRest();
    context.SetResult(VQRenderActionObject(F(values[0], values[1], values[2], values[3], values[4], values[5])));
}

struct EasingNativeEntry {
    const char16_t* name;
    VQActionNative native;
};

// Covers the equations of VQEasing::kAll except the three Quint forms. N must reach the last
// parameter the equation uses: 5 for Back, 6 for Elastic. A smaller N would still compile, but the
// script's extra arguments would be dropped and the defaults used.
const EasingNativeEntry kEasingNatives[] = {
    {u"VQLinearTween", &EasingNative<&VQEasing::Linear, 4>},
    {u"VQEaseInQuad", &EasingNative<&VQEasing::InQuad, 4>},
    {u"VQEaseOutQuad", &EasingNative<&VQEasing::OutQuad, 4>},
    {u"VQEaseInOutQuad", &EasingNative<&VQEasing::InOutQuad, 4>},
    {u"VQEaseInCubic", &EasingNative<&VQEasing::InCubic, 4>},
    {u"VQEaseOutCubic", &EasingNative<&VQEasing::OutCubic, 4>},
    {u"VQEaseInOutCubic", &EasingNative<&VQEasing::InOutCubic, 4>},
    {u"VQEaseInQuart", &EasingNative<&VQEasing::InQuart, 4>},
    {u"VQEaseOutQuart", &EasingNative<&VQEasing::OutQuart, 4>},
    {u"VQEaseInOutQuart", &EasingNative<&VQEasing::InOutQuart, 4>},
    {u"VQEaseInSine", &EasingNative<&VQEasing::InSine, 4>},
    {u"VQEaseOutSine", &EasingNative<&VQEasing::OutSine, 4>},
    {u"VQEaseInOutSine", &EasingNative<&VQEasing::InOutSine, 4>},
    {u"VQEaseInExpo", &EasingNative<&VQEasing::InExpo, 4>},
    {u"VQEaseOutExpo", &EasingNative<&VQEasing::OutExpo, 4>},
    {u"VQEaseInOutExpo", &EasingNative<&VQEasing::InOutExpo, 4>},
    {u"VQEaseInCirc", &EasingNative<&VQEasing::InCirc, 4>},
    {u"VQEaseOutCirc", &EasingNative<&VQEasing::OutCirc, 4>},
    {u"VQEaseInOutCirc", &EasingNative<&VQEasing::InOutCirc, 4>},
    {u"VQEaseInElastic", &EasingNative<&VQEasing::InElastic, 6>},
    {u"VQEaseOutElastic", &EasingNative<&VQEasing::OutElastic, 6>},
    {u"VQEaseInOutElastic", &EasingNative<&VQEasing::InOutElastic, 6>},
    {u"VQEaseInBack", &EasingNative<&VQEasing::InBack, 5>},
    {u"VQEaseOutBack", &EasingNative<&VQEasing::OutBack, 5>},
    {u"VQEaseInOutBack", &EasingNative<&VQEasing::InOutBack, 5>},
    {u"VQEaseInBounce", &EasingNative<&VQEasing::InBounce, 4>},
    {u"VQEaseOutBounce", &EasingNative<&VQEasing::OutBounce, 4>},
    {u"VQEaseInOutBounce", &EasingNative<&VQEasing::InOutBounce, 4>},
};
// Stops the build when an entry is added or lost without the count being changed deliberately.
static_assert(std::size(kEasingNatives) == 28);

constexpr uint32_t kEasingNativeFlags = kMemberHidden | kMemberReadOnly;
constexpr uint32_t kMathAllocatorFlags = kMemberHidden | kMemberReadOnly | kMemberOverrideReadOnly;
}  // namespace

void VQRenderActionMathEx::NativeAllocate(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    auto* math = VQGetActionHeap().Adopt(new VQRenderActionMathEx, context.GetThisOwner());
    // The class is named explicitly because this allocator also serves new Math(). Objects made
    // that way therefore take their members from the prototype of "__VQMath", which is why that
    // prototype needs the Math methods as well as the easing natives.
    VQRenderActionObjectClass::SetClassPrototype(context, math, VQRenderActionObject(u"__VQMath"));
    context.SetResult(VQRenderActionObject(math));
}

void VQRenderActionMathEx::NativeConstruct(VQRenderActionContext& context, int argumentCount) {
    // No set-up happens here, as NativeAllocate already delivers the finished object.
    DropActionArguments(context, argumentCount);
}

void VQRenderActionMathEx::InstallEasingNatives(VQRenderActionObject* prototype) {
    // A null prototype installs nothing.
    if (!prototype) return;
    for (const EasingNativeEntry& entry : kEasingNatives)
        prototype->SetMember(entry.name, VQRenderActionObject(entry.native), kEasingNativeFlags);
}

void VQInstallMathExtension(VQActionPlayer& player) {
    // Without a prototype for Math only this block is skipped; "__VQMath" is still defined below.
    if (VQRenderActionObject* methods = player.GetTypePrototype(kActionMath)) {
        VQRenderActionMathEx::InstallEasingNatives(methods);
        methods->SetMember(VQActionName::Allocator(), VQRenderActionObject(&VQRenderActionMathEx::NativeAllocate),
                           kMathAllocatorFlags);
        // new Math() finds the allocator through the class's "prototype": the Math object
        // gets one (hidden), the object that holds its methods.
        VQRenderActionObject mathValue;
        VQRenderActionObject* global = player.GetGlobalObject();
        // The link is made only when the global "Math" exists and holds a reference, which is
        // checked before it is dereferenced. Otherwise the natives and the allocator set above
        // stay in place, but Math gets no "prototype" from here.
        if (global && global->GetMember(u"Math", mathValue) && mathValue.IsReference())
            mathValue.Dereference()->SetMember(VQActionName::Prototype(), VQRenderActionObject(methods),
                                               kMemberHidden | kMemberOverrideReadOnly);
    }
    // Registers the same allocator as Math, so both ways of construction give the same kind of
    // object.
    VQRenderActionObject* prototype = player.DefineNativeClass(player.GetGlobalObject(), u"__VQMath",
                                                               &VQRenderActionMathEx::NativeConstruct,
                                                               &VQRenderActionMathEx::NativeAllocate);
    VQRenderActionMathEx::InstallEasingNatives(prototype);
    VQRenderActionMath::InitPrototype(prototype);
}
