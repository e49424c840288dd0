#include "foundation/image/VQColor.h"

#include <algorithm>
#include <cmath>

#include "foundation/archive/VQArchive.h"

VQ_IMPLEMENT_CLASS(VQBlendObject, VQObject, 3002, VQSchemaDefault)
VQ_IMPLEMENT_CLASS(VQRGBColor, VQBlendObject, 3005, VQSchemaDefault)
VQ_IMPLEMENT_CLASS(VQRGBAColor, VQRGBColor, 3004, VQSchemaDefault)
VQ_IMPLEMENT_CLASS(VQColor, VQRGBColor, 3003, VQSchemaDefault)

namespace {
// Every level of the colour classes stores version 1 and refuses any other.
void SerializeVersion(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(1);
    } else if (uint32_t version = ar.ReadU32(); version != 1) {
        VQThrowArchiveException(VQArchiveException::badSchema,
                                VQString::Formatted(u"colour object version %u", version));
    }
}

void SerializeFloat(VQArchive& ar, float& value) {
    if (ar.IsStoring())
        ar.WriteFloat(value);
    else
        value = ar.ReadFloat();
}
}  // namespace

VQBlendObject* VQBlendObject::Clone() const { return new VQBlendObject(*this); }

int VQBlendObject::CopyTo(uint32_t, VQBlendObject*) const { return 0; }

void VQBlendObject::Serialize(VQArchive& ar) {
    SerializeVersion(ar);
    SerializeFloat(ar, m_value);
}

VQBlendObject* VQRGBColor::Clone() const { return new VQRGBColor(*this); }

void VQRGBColor::Serialize(VQArchive& ar) {
    SerializeVersion(ar);
    VQBlendObject::Serialize(ar);
    SerializeFloat(ar, m_red);
    SerializeFloat(ar, m_green);
    SerializeFloat(ar, m_blue);
}

VQBlendObject* VQRGBAColor::Clone() const { return new VQRGBAColor(*this); }

int VQRGBAColor::CopyTo(uint32_t, VQBlendObject* target) const {
    auto* color = VQDynamicCast<VQRGBAColor>(target);
    if (!color) return 0;
    color->m_value = m_value;
    color->m_red = m_red;
    color->m_green = m_green;
    color->m_blue = m_blue;
    color->m_alpha = m_alpha;
    return 1;
}

bool VQRGBAColor::IsNeutral() const { return std::fabs(m_alpha) <= 1e-10; }

void VQRGBAColor::Serialize(VQArchive& ar) {
    SerializeVersion(ar);
    VQRGBColor::Serialize(ar);
    SerializeFloat(ar, m_alpha);
}

VQBlendObject* VQColor::Clone() const { return new VQColor(*this); }

int VQColor::CopyTo(uint32_t, VQBlendObject* target) const {
    auto* color = VQDynamicCast<VQColor>(target);
    if (!color) return 0;
    color->m_value = m_value;
    color->m_red = m_red;
    color->m_green = m_green;
    color->m_blue = m_blue;
    color->m_param1 = m_param1;
    color->m_param2 = m_param2;
    return 1;
}

bool VQColor::IsNeutral() const { return std::fabs(m_param1) <= 0.001f && std::fabs(m_param2) <= 0.001f; }

void VQColor::Serialize(VQArchive& ar) {
    SerializeVersion(ar);
    VQRGBColor::Serialize(ar);
    SerializeFloat(ar, m_param1);
    SerializeFloat(ar, m_param2);
}

namespace {

// One channel from the hue, lightness, saturation form: p and q bound the channel, t is
// the hue shifted by the channel's third of the circle.
double LightnessHueToChannel(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

}  // namespace

VQRgb8 VQScaleRgbLightness(VQRgb8 color, double ratio) {
    const double r = color.red / 255.0, g = color.green / 255.0, b = color.blue / 255.0;
    const double maxC = std::max({r, g, b}), minC = std::min({r, g, b});
    double lightness = (maxC + minC) / 2, hue = 0, saturation = 0;
    if (maxC != minC) {
        const double delta = maxC - minC;
        saturation = lightness > 0.5 ? delta / (2 - maxC - minC) : delta / (maxC + minC);
        if (maxC == r) hue = (g - b) / delta + (g < b ? 6 : 0);
        else if (maxC == g) hue = (b - r) / delta + 2;
        else hue = (r - g) / delta + 4;
        hue /= 6;
    }
    lightness = std::clamp(lightness * ratio, 0.0, 1.0);
    double out[3] = {lightness, lightness, lightness};
    if (saturation != 0) {
        const double q =
            lightness < 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
        const double p = 2 * lightness - q;
        out[0] = LightnessHueToChannel(p, q, hue + 1.0 / 3);
        out[1] = LightnessHueToChannel(p, q, hue);
        out[2] = LightnessHueToChannel(p, q, hue - 1.0 / 3);
    }
    const auto to8 = [](double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return {to8(out[0]), to8(out[1]), to8(out[2])};
}
