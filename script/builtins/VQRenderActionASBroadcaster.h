#pragma once
// VQRenderActionASBroadcaster: the "ASBroadcaster" object (type 20). Its "initialize"
// gives any object a list of listeners ("_listeners", an Array) and the methods
// "addListener", "removeListener" and "broadcastMessage".

#include "script/value/VQRenderActionObject.h"

class VQRenderActionASBroadcaster : public VQRenderActionObject {
public:
    VQRenderActionASBroadcaster() : VQRenderActionObject(kActionObject, 0) {}
    bool ToBoolean() const override { return true; }
    double ToNumber() const override { return kNaN; }
    void ToString(VQString& out) const override { out = u"[object Object]"; }
    const char16_t* TypeOf() const override { return u"object"; }

    // The Object methods and "initialize".
    static void InitPrototype(VQRenderActionObject* prototype);

    static void NativeInitialize(VQRenderActionContext& context, int argumentCount);
    static void NativeAddListener(VQRenderActionContext& context, int argumentCount);
    static void NativeRemoveListener(VQRenderActionContext& context, int argumentCount);
    static void NativeBroadcastMessage(VQRenderActionContext& context, int argumentCount);
};
