#pragma once
// VQRenderActionMathEx: the Math object that new Math() and new __VQMath() make in a
// presentation; it behaves as the built-in Math object. The Math extension puts the 28
// easing natives ("VQLinearTween", "VQEaseInQuad" ... "VQEaseInOutBounce") on Math and on
// the class "__VQMath", and makes the allocators create these objects.
//
// Each easing native reads its numeric arguments in order (t, b, c, d, then the
// overshoot of the Back forms or the amplitude and period of the Elastic forms); those
// not passed are the missing-value number, those beyond the native's own are dropped;
// it gives the equation's value as a number.

#include "script/builtins/VQRenderActionMath.h"

class VQActionPlayer;

class VQRenderActionMathEx : public VQRenderActionMath {
public:
    VQRenderActionMathEx() = default;
    ~VQRenderActionMathEx() override = default;

    // The allocator: drops its arguments and gives a new counted object of the calling
    // player, whose "__proto__" is the prototype of the global "__VQMath" when there is one.
    static void NativeAllocate(VQRenderActionContext& context, int argumentCount);
    // The constructor of "__VQMath": drops its arguments.
    static void NativeConstruct(VQRenderActionContext& context, int argumentCount);
    // Puts the 28 easing natives on a prototype (hidden, read-only), in their order.
    static void InstallEasingNatives(VQRenderActionObject* prototype);
};

// The Math extension of a player: the easing natives and the allocator on the object
// that holds Math's methods (which becomes Math's hidden "prototype", so that new Math()
// reaches the allocator), and the class "__VQMath" (its prototype carries the easing
// natives, then the Math methods).
void VQInstallMathExtension(VQActionPlayer& player);
