#pragma once
// VQRenderActionSystem: the System singleton (type 25). Its prototype object carries
// "capabilities", fixed answers about the player and the machine.

#include "script/value/VQRenderActionObject.h"

class VQRenderActionSystem : public VQRenderActionObject {
public:
    VQRenderActionSystem() : VQRenderActionObject(kActionSystem, 0) {}
    void Clear() override { RemoveAllMembers(); }
    bool ToBoolean() const override { return true; }
    double ToNumber() const override { return kNaN; }
    void ToString(VQString& out) const override { out = u"[object Object]"; }
    const char16_t* TypeOf() const override { return u"object"; }

    static void InitPrototype(VQRenderActionObject* prototype);
};
