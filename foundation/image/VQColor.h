#pragma once
// The colour value objects: small serialisable records of 32-bit floats. Each class
// writes its own version word and then its base class's whole stored form, so a
// VQRGBAColor is stored as 32 bytes: 1, 1, 1, value, red, green, blue, alpha.

#include <cstdint>

#include "foundation/object/VQObject.h"

// An 8-bit colour channel by channel, so callers that pack red, green and blue in
// different orders share the arithmetic below without converting between their forms.
struct VQRgb8 {
    uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const VQRgb8&) const = default;
};

// The colour with its lightness (in hue, lightness, saturation form) scaled by ratio and
// held between black and white; hue and saturation are kept. The looks' gradients darken
// and lighten their colours this way.
VQRgb8 VQScaleRgbLightness(VQRgb8 color, double ratio);

class VQBlendObject : public VQObject {
    VQ_DECLARE_CLASS(VQBlendObject)
public:
    VQBlendObject() = default;
    explicit VQBlendObject(float value) : m_value(value) {}

    // A new object of the same class with equal fields (owned by the caller).
    virtual VQBlendObject* Clone() const;
    // Copies this object's fields into a target of the same kind; 1 when copied, 0
    // when this class (or the target's) has nothing to copy.
    virtual int CopyTo(uint32_t ignored, VQBlendObject* target) const;
    virtual bool IsNeutral() const { return false; }

    float GetValue() const { return m_value; }
    void SetValue(float value) { m_value = value; }

    // u32 version 1, f32 value.
    void Serialize(VQArchive& archive) override;

protected:
    float m_value = 0;
};

class VQRGBColor : public VQBlendObject {
    VQ_DECLARE_CLASS(VQRGBColor)
public:
    VQRGBColor() = default;
    VQRGBColor(float red, float green, float blue) : m_red(red), m_green(green), m_blue(blue) {}

    VQBlendObject* Clone() const override;

    float GetRed() const { return m_red; }
    float GetGreen() const { return m_green; }
    float GetBlue() const { return m_blue; }
    void SetRGB(float red, float green, float blue) {
        m_red = red;
        m_green = green;
        m_blue = blue;
    }

    // u32 version 1, the VQBlendObject form, f32 red, green, blue.
    void Serialize(VQArchive& archive) override;

protected:
    float m_red = 0;
    float m_green = 0;
    float m_blue = 0;
};

class VQRGBAColor : public VQRGBColor {
    VQ_DECLARE_CLASS(VQRGBAColor)
public:
    VQRGBAColor() = default;
    VQRGBAColor(float red, float green, float blue, float alpha) : VQRGBColor(red, green, blue), m_alpha(alpha) {}

    VQBlendObject* Clone() const override;
    // Copies value, red, green, blue and alpha into another VQRGBAColor.
    int CopyTo(uint32_t ignored, VQBlendObject* target) const override;
    // True when the colour is fully transparent (alpha within 1e-10 of 0).
    bool IsNeutral() const override;

    float GetAlpha() const { return m_alpha; }
    void SetAlpha(float alpha) { m_alpha = alpha; }

    // u32 version 1, the VQRGBColor form, f32 alpha.
    void Serialize(VQArchive& archive) override;

protected:
    float m_alpha = 1.0f;
};

class VQColor : public VQRGBColor {
    VQ_DECLARE_CLASS(VQColor)
public:
    VQColor() = default;

    VQBlendObject* Clone() const override;
    // Copies value, red, green, blue and both parameters into another VQColor.
    int CopyTo(uint32_t ignored, VQBlendObject* target) const override;
    // True when both parameters are within 0.001 of 0.
    bool IsNeutral() const override;

    float GetParam1() const { return m_param1; }
    float GetParam2() const { return m_param2; }
    void SetParams(float param1, float param2) {
        m_param1 = param1;
        m_param2 = param2;
    }

    // u32 version 1, the VQRGBColor form, f32 param1, f32 param2.
    void Serialize(VQArchive& archive) override;

protected:
    float m_param1 = 0;
    float m_param2 = 0;
};
