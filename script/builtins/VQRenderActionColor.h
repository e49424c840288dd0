#pragma once
// VQRenderActionColor: a Color object (type 11) reads and writes the colour transform of
// one movie clip, its target. The Color holds a counted reference to the clip, so a clip
// removed from the display list stays a valid (if unseen) target.

#include <array>
#include <cstdint>

#include "script/value/VQRenderActionObject.h"

class VQRenderActionMovieClip;

class VQRenderActionColor : public VQRenderActionObject {
public:
    VQRenderActionColor() : VQRenderActionObject(kActionColor, 0) {}
    ~VQRenderActionColor() override;

    void Clear() override;
    void VisitReferences(VQActionReferenceVisitor& visitor) override;
    bool ToBoolean() const override { return true; }
    double ToNumber() const override { return kNaN; }
    void ToString(VQString& out) const override { out = u"[object Object]"; }
    const char16_t* TypeOf() const override { return u"object"; }

    VQRenderActionMovieClip* GetTarget() const;
    void SetTarget(VQRenderActionMovieClip* clip);
    // Four bytes: 0, blue offset, green offset, red offset (the low byte of each term)
    // with a target; 255, 0, 0, 0 without one.
    std::array<uint8_t, 4> GetTargetRGB() const;

    static void InitPrototype(VQRenderActionObject* prototype);
    // The allocator and the constructor of the class "Color".
    static void NativeColor(VQRenderActionContext& context, int argumentCount);
    static void NativeColorFunction(VQRenderActionContext& context, int argumentCount);
    // The Color a value refers to, or null.
    static VQRenderActionColor* From(VQRenderActionObject* value);

private:
    VQRenderActionObject m_target;  // a reference to the clip, or undefined
};
