#pragma once
// VQRenderActionGlobal: the global object "_global", a value of type 0 with members:
// the global constants and functions of the language.

#include "script/value/VQRenderActionObject.h"

class VQRenderActionGlobal : public VQRenderActionObject {
public:
    VQRenderActionGlobal() = default;
    bool ToBoolean() const override { return true; }
    double ToNumber() const override { return 0; }
    void ToString(VQString& out) const override { out = u"[type Object]"; }
    const char16_t* TypeOf() const override { return u"object"; }

    // Installs the Object methods, then the 16 global members, on the global object. The
    // player calls it before it registers its classes, so "Boolean" and "Date" stay the
    // global functions and receive the classes' prototypes.
    static void InitGlobals(VQRenderActionObject* global);

    // Removes every own member whose value refers to a counted heap object (the
    // player's reset).
    static void RemoveHeapReferenceMembers(VQRenderActionObject* object);

    static void NativeASSetPropFlags(VQRenderActionContext& context, int argumentCount);
    static void NativeBoolean(VQRenderActionContext& context, int argumentCount);
    static void NativeClearInterval(VQRenderActionContext& context, int argumentCount);
    static void NativeDate(VQRenderActionContext& context, int argumentCount);
    static void NativeFSCommand(VQRenderActionContext& context, int argumentCount);
    static void NativeGetVersion(VQRenderActionContext& context, int argumentCount);
    static void NativeIsFinite(VQRenderActionContext& context, int argumentCount);
    static void NativeIsNaN(VQRenderActionContext& context, int argumentCount);
    static void NativeParseFloat(VQRenderActionContext& context, int argumentCount);
    static void NativeParseInt(VQRenderActionContext& context, int argumentCount);
    static void NativeSetInterval(VQRenderActionContext& context, int argumentCount);
    static void NativeToString(VQRenderActionContext& context, int argumentCount);
    static void NativeUpdateAfterEvent(VQRenderActionContext& context, int argumentCount);
};
