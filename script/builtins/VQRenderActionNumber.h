#pragma once
// VQRenderActionNumber: a Number object (type 8 holding its number) and the class
// "Number" with its five constants on the prototype and on the class itself.

#include "script/value/VQRenderActionObject.h"

class VQRenderActionNumber : public VQRenderActionObject {
public:
    explicit VQRenderActionNumber(double value = 0) : VQRenderActionObject(kActionDouble, 0) { m_payload.d = Normalize(value); }
    ~VQRenderActionNumber() override { Clear(); }

    bool ToBoolean() const override { return true; }
    double ToNumber() const override { return GetNumber(); }
    void ToString(VQString& out) const override { FormatString(out, 10); }
    void ToPrimitive(VQRenderActionObject& out) const override { out.SetDouble(GetNumber()); }
    const char16_t* TypeOf() const override { return u"object"; }

    // Takes a numeric value with its type and payload, anything else as a double.
    void SetNumberValue(const VQRenderActionObject& value);

    static void InitPrototype(VQRenderActionObject* prototype);
    // The five constants, for the class value (Number.MAX_VALUE) as for the prototype.
    static void InstallConstants(VQRenderActionObject* target);
    static void NativeNumber(VQRenderActionContext& context, int argumentCount);
    static void NativeNumberFunction(VQRenderActionContext& context, int argumentCount);
};

// VQRenderActionBoolean lives in its own header.
