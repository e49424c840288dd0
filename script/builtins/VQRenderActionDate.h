#pragma once
// VQRenderActionDate: the script Date (type 12). Its payload is one VQDateTime value
// (milliseconds since Julian day 0), so the base stored form carries the time.

#include "script/builtins/VQDateTime.h"
#include "script/value/VQRenderActionObject.h"

class VQRenderActionDate : public VQRenderActionObject {
public:
    // The Unix epoch until a constructor sets the time.
    VQRenderActionDate();
    // The time and a copy of every member; the copy is not counted.
    VQRenderActionDate(const VQRenderActionDate& other);
    VQRenderActionDate& operator=(const VQRenderActionDate&) = delete;
    ~VQRenderActionDate() override { Clear(); }

    VQDateTime GetDateTime() const { return VQDateTime::FromValue(m_payload.i64); }
    void SetDateTime(const VQDateTime& time) { m_payload.i64 = time.GetValue(); }
    // Unix milliseconds, NaN for an invalid time.
    double GetUnixTime() const;

    void ValueOf(VQRenderActionObject& out) const override { out.SetDouble(GetUnixTime()); }
    bool ToBoolean() const override { return true; }
    double ToNumber() const override { return GetUnixTime(); }
    void ToString(VQString& out) const override { out = GetDateTime().ToText(); }
    void ToPrimitive(VQRenderActionObject& out) const override { out.SetDouble(GetUnixTime()); }
    const char16_t* TypeOf() const override { return u"object"; }
    void Serialize(VQArchive& archive) override;

    // The Date of a value (following references), or null.
    static VQRenderActionDate* From(const VQRenderActionObject* value);

    // The 37 members of the prototype, after the Object methods.
    static void InitPrototype(VQRenderActionObject* prototype);
    // The allocator and the constructor of the class "Date".
    static void NativeDate(VQRenderActionContext& context, int argumentCount);
    static void NativeDateFunction(VQRenderActionContext& context, int argumentCount);

protected:
    void TakeStoredPayload(uint64_t bits) override { m_payload.i64 = int64_t(bits); }
};
