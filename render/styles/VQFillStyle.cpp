#include "render/styles/VQFillStyle.h"

#include <algorithm>
#include <cmath>

#include "foundation/archive/VQArchive.h"
#include "render/styles/VQColorTransformPixels.h"

VQ_IMPLEMENT_ABSTRACT_CLASS(VQFillStyle, VQObject)
VQ_IMPLEMENT_CLASS(VQFillStyleColor, VQFillStyle, -1, VQSchemaNotSerializable)
VQ_IMPLEMENT_CLASS(VQFillStyleGradient, VQFillStyle, -1, VQSchemaNotSerializable)
VQ_IMPLEMENT_CLASS(VQFillStyleBitmap, VQFillStyle, -1, VQSchemaNotSerializable)

// The definition group is not copied: the shape sets it when it adds the style.
VQFillStyle::VQFillStyle(const VQFillStyle& other)
    : VQObject(other), m_hasTransparency(other.m_hasTransparency), m_renderGroup(other.m_renderGroup) {}

VQFillStyle& VQFillStyle::operator=(const VQFillStyle& other) {
    if (this != &other) {
        m_hasTransparency = other.m_hasTransparency;
        m_renderGroup = other.m_renderGroup;
    }
    return *this;
}

bool VQFillStyleColor::UpdateTransparency() {
    m_hasTransparency = (m_color & 0xFF) != 0xFF;
    return m_hasTransparency != 0;
}

bool VQFillStyleColor::IsEqual(const VQFillStyle& other) const {
    return other.IsKindOf(VQ_RUNTIME_CLASS(VQFillStyleColor)) &&
           static_cast<const VQFillStyleColor&>(other).m_color == m_color;
}

VQLineStyle2::VQLineStyle2(const VQLineStyle2& other)
    : VQLineStyle(other), m_flags(other.m_flags), m_miterLimit(other.m_miterLimit),
      m_fill(other.m_fill ? other.m_fill->Clone() : nullptr) {}

VQLineStyle2& VQLineStyle2::operator=(const VQLineStyle2& other) {
    if (this == &other) return *this;
    VQLineStyle::operator=(other);
    m_flags = other.m_flags;
    m_miterLimit = other.m_miterLimit;
    SetFill(other.m_fill ? other.m_fill->Clone() : nullptr);
    return *this;
}

VQLineStyle2::~VQLineStyle2() { delete m_fill; }

void VQLineStyle2::SetFill(VQFillStyle* fill) {
    if (fill == m_fill) return;
    delete m_fill;
    m_fill = fill;
}

bool VQFillStyleGradient::UpdateTransparency() {
    m_hasTransparency = 0;
    for (int i = 0; i < m_count; ++i) {
        if ((m_colors[i] & 0xFF) != 0xFF) m_hasTransparency = 1;
    }
    return m_hasTransparency != 0;
}

bool VQFillStyleGradient::IsEqual(const VQFillStyle& other) const {
    if (!other.IsKindOf(VQ_RUNTIME_CLASS(VQFillStyleGradient))) return false;
    const auto& g = static_cast<const VQFillStyleGradient&>(other);
    if (g.m_fillType != m_fillType || !(g.m_matrix == m_matrix) || g.m_count != m_count) return false;
    for (int i = 0; i < m_count; ++i) {
        if (g.m_ratios[i] != m_ratios[i] || g.m_colors[i] != m_colors[i]) return false;
    }
    return true;
}

namespace {

// sRGB channel values and linear light.
double ToLinear(int32_t c) {
    const double x = c / 255.0;
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

int32_t FromLinear(double x) {
    const double s = x <= 0.0031308 ? x * 12.92 : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
    return int32_t(std::clamp(s * 255.0 + 0.5, 0.0, 255.0));
}

}  // namespace

void VQFillStyleGradient::BuildRamp(const uint32_t* colors, VQPixel* ramp, bool premultiply) const {
    // Lanes B, G, R, A from a colour word's bytes 1, 2, 3 and 0.
    auto lanes = [](uint32_t c, int32_t out[4]) {
        out[0] = int32_t((c >> 8) & 0xFF);
        out[1] = int32_t((c >> 16) & 0xFF);
        out[2] = int32_t(c >> 24);
        out[3] = int32_t(c & 0xFF);
    };
    auto store = [](VQPixel& p, const int32_t v[4]) {
        p = VQPixel(uint16_t(v[0]), uint16_t(v[1]), uint16_t(v[2]), uint16_t(v[3]));
    };
    const int count = m_count;
    const bool linearRGB = (m_modeBits & 3) == 1;
    if (count <= 0) {
        std::fill_n(ramp, 256, VQPixel());
        return;
    }
    int32_t first[4], last[4];
    lanes(colors[0], first);
    lanes(colors[count - 1], last);
    if (count == 1) {
        for (int i = 0; i < 256; ++i) store(ramp[i], first);
    } else {
        // Records of equal (or falling) ratios each get the next ramp entry, so that none of
        // them is lost.
        int ratios[kMaxRecords];
        for (int i = 0; i < count; ++i) ratios[i] = i == 0 ? m_ratios[0] : std::min(255, std::max<int>(m_ratios[i], ratios[i - 1] + 1));
        for (int i = 0; i < ratios[0]; ++i) store(ramp[i], first);
        for (int i = 0; i + 1 < count; ++i) {
            const int s = i == 0 ? ratios[0] : ratios[i] + 1;
            const int endRatio = ratios[i + 1];
            const int n = endRatio - s + 1;
            if (n <= 0 || s > endRatio) continue;
            int32_t a[4], b[4];
            lanes(colors[i], a);
            lanes(colors[i + 1], b);
            if (linearRGB) {
                // The colour channels are interpolated in linear light, alpha as it is.
                for (int k = 0; k < n && s + k < 256; ++k) {
                    const double t = double(k) / n;
                    int32_t v[4];
                    for (int c = 0; c < 3; ++c) {
                        const double x = ToLinear(a[c]) + (ToLinear(b[c]) - ToLinear(a[c])) * t;
                        v[c] = FromLinear(x);
                    }
                    v[3] = int32_t(a[3] + (b[3] - a[3]) * t);
                    store(ramp[s + k], v);
                }
                continue;
            }
            int32_t value[4], step[4];
            for (int c = 0; c < 4; ++c) {
                value[c] = a[c] * 65536;
                step[c] = ((b[c] - a[c]) * 65536) / n;
            }
            for (int k = 0; k < n && s + k < 256; ++k) {
                int32_t v[4];
                for (int c = 0; c < 4; ++c) {
                    v[c] = (value[c] >> 16) & 0xFF;
                    value[c] += step[c];
                }
                store(ramp[s + k], v);
            }
        }
        for (int i = ratios[count - 1] + 1; i < 256; ++i) store(ramp[i], last);
    }
    if (!premultiply) return;
    bool anyAlpha = false;
    for (int i = 0; i < count; ++i) anyAlpha = anyAlpha || (colors[i] & 0xFF) != 0xFF;
    if (!anyAlpha) return;
    for (int i = 0; i < 256; ++i) PremultiplyPixel(ramp[i]);
}

bool VQFillStyleGradient::BuildTransformedRamp(const VQRenderColorTransform& transform, VQPixel* ramp) const {
    uint32_t colors[kMaxRecords];
    const bool transparent = ApplyColorTransformToColors(transform, m_colors, colors, m_count);
    BuildRamp(colors, ramp, true);
    return transparent;
}

int32_t InterpolateValue(int32_t start, int32_t end, uint32_t ratio) {
    return int32_t(start + ((int64_t(end) - start) * int64_t(ratio) >> 16));
}

uint32_t InterpolateColor(uint32_t start, uint32_t end, uint32_t ratio) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t a = int32_t((start >> shift) & 0xFF), b = int32_t((end >> shift) & 0xFF);
        out |= (uint32_t(a + (((b - a) * int32_t(ratio)) >> 16)) & 0xFF) << shift;
    }
    return out;
}

VQRenderMatrix InterpolateMatrix(const VQRenderMatrix& start, const VQRenderMatrix& end, uint32_t ratio) {
    return VQRenderMatrix(InterpolateValue(start.a, end.a, ratio), InterpolateValue(start.b, end.b, ratio),
                          InterpolateValue(start.c, end.c, ratio), InterpolateValue(start.d, end.d, ratio),
                          InterpolateValue(start.tx, end.tx, ratio), InterpolateValue(start.ty, end.ty, ratio));
}

void VQFillStyleGradient::InterpolateGradient(const VQFillStyleGradient& start, const VQFillStyleGradient& end,
                                              uint32_t ratio) {
    m_hasTransparency = 0;
    if (start.m_count != end.m_count) {
        m_count = 0;
        return;
    }
    m_count = start.m_count;
    m_matrix = InterpolateMatrix(start.m_matrix, end.m_matrix, ratio);
    m_focalPoint = int16_t(InterpolateValue(start.m_focalPoint, end.m_focalPoint, ratio));
    for (int i = 0; i < m_count; ++i) {
        m_ratios[i] = uint8_t(InterpolateValue(start.m_ratios[i], end.m_ratios[i], ratio));
        m_colors[i] = InterpolateColor(start.m_colors[i], end.m_colors[i], ratio);
    }
    for (int i = 0; i < 256; ++i) {
        const VQPixel& a = start.m_ramp[i];
        const VQPixel& b = end.m_ramp[i];
        m_ramp[i] = VQPixel(uint16_t(InterpolateValue(a.b, b.b, ratio)), uint16_t(InterpolateValue(a.g, b.g, ratio)),
                            uint16_t(InterpolateValue(a.r, b.r, ratio)), uint16_t(InterpolateValue(a.a, b.a, ratio)));
        if (m_ramp[i].a != 255) m_hasTransparency = 1;
    }
}

// SWF records.

uint32_t ReadStyleCount(VQArchive& archive) {
    const uint32_t count = archive.ReadU8();
    return count == 0xFF ? archive.ReadU16() : count;
}

void WriteStyleCount(VQArchive& archive, uint32_t count) {
    if (count < 0xFF) {
        archive.WriteU8(uint8_t(count));
    } else {
        archive.WriteU8(0xFF);
        archive.WriteU16(uint16_t(std::min<uint32_t>(count, 0xFFFF)));
    }
}

void ReadSolidFill(VQArchive& archive, VQFillStyleColor& style) {
    style.SetColor(archive.ReadRGBA());
    style.UpdateTransparency();
}

void WriteSolidFill(VQArchive& archive, const VQFillStyleColor& style) { archive.WriteRGBA(style.GetColor()); }

void ReadSWFGradient(VQArchive& archive, VQFillStyleGradient& style) {
    const uint8_t header = archive.ReadU8();
    style.SetModeBits(uint8_t(header >> 4));
    style.SetCount(header & 0x0F);
    for (int i = 0; i < style.GetCount(); ++i) {
        style.SetRatio(i, archive.ReadU8());
        style.SetRecordColor(i, archive.ReadRGBA());
    }
    if (style.GetFillType() == 0x13) style.SetFocalPoint(archive.ReadS16());
    style.UpdateTransparency();
    style.BuildOwnRamp();
}

void WriteSWFGradient(VQArchive& archive, const VQFillStyleGradient& style) {
    archive.WriteU8(uint8_t(style.GetModeBits() << 4 | style.GetCount()));
    for (int i = 0; i < style.GetCount(); ++i) {
        archive.WriteU8(style.GetRatio(i));
        archive.WriteRGBA(style.GetRecordColor(i));
    }
    if (style.GetFillType() == 0x13) archive.WriteS16(style.GetFocalPoint());
}

void ReadBitmapFill(VQArchive& archive, VQFillStyleBitmap& style) {
    style.SetIdPosition(int32_t(archive.GetPosition()));
    style.SetBitmapId(archive.ReadU16());
    VQRenderMatrix matrix;
    ReadSWFMatrix(archive, matrix);
    style.SetMatrix(matrix);
}

void WriteBitmapFill(VQArchive& archive, const VQFillStyleBitmap& style) {
    archive.WriteU16(uint16_t(style.GetBitmapId()));
    WriteSWFMatrix(archive, style.GetMatrix());
}

VQFillStyle* ReadFillStyle(VQArchive& archive) {
    const uint8_t type = archive.ReadU8();
    if (type & 0x10) {
        auto* gradient = new VQFillStyleGradient;
        try {
            gradient->SetFillType(type);
            VQRenderMatrix matrix;
            ReadSWFMatrix(archive, matrix);
            gradient->SetMatrix(matrix);
            ReadSWFGradient(archive, *gradient);
        } catch (...) {
            delete gradient;
            throw;
        }
        return gradient;
    }
    if (type & 0x40) {
        auto* bitmap = new VQFillStyleBitmap;
        try {
            bitmap->SetFillType(type);
            ReadBitmapFill(archive, *bitmap);
        } catch (...) {
            delete bitmap;
            throw;
        }
        return bitmap;
    }
    auto* solid = new VQFillStyleColor;
    try {
        ReadSolidFill(archive, *solid);
    } catch (...) {
        delete solid;
        throw;
    }
    return solid;
}

void WriteFillStyle(VQArchive& archive, const VQFillStyle& style) {
    if (style.IsSolid()) {
        archive.WriteU8(0);
        WriteSolidFill(archive, static_cast<const VQFillStyleColor&>(style));
    } else if (style.IsGradient()) {
        const auto& gradient = static_cast<const VQFillStyleGradient&>(style);
        archive.WriteU8(gradient.GetFillType());
        WriteSWFMatrix(archive, gradient.GetMatrix());
        WriteSWFGradient(archive, gradient);
    } else if (style.IsBitmap()) {
        const auto& bitmap = static_cast<const VQFillStyleBitmap&>(style);
        archive.WriteU8(bitmap.GetFillType());
        WriteBitmapFill(archive, bitmap);
    } else {
        // A kind without a SWF form of its own (a morph style) is written as its colour.
        archive.WriteU8(0);
        archive.WriteRGBA(style.GetColor());
    }
}

void ReadLineStyle(VQArchive& archive, VQLineStyle& style) {
    style.SetWidth(archive.ReadU16());
    style.SetColor(archive.ReadRGBA());
    style.UpdateTransparency();
}

void WriteLineStyle(VQArchive& archive, const VQLineStyle& style) {
    archive.WriteU16(uint16_t(std::min<uint32_t>(style.GetWidth(), 0xFFFF)));
    archive.WriteRGBA(style.GetColor());
}

void ReadLineStyle2(VQArchive& archive, VQLineStyle2& style) {
    style.SetWidth(archive.ReadU16());
    const uint16_t high = archive.ReadU8();
    const uint16_t low = archive.ReadU8();
    style.SetFlags(uint16_t(high << 8 | low));
    if (style.HasMiter()) style.SetMiterLimit(archive.ReadU16());
    if (!style.HasFill()) {
        style.SetColor(archive.ReadRGBA());
        style.UpdateTransparency();
    } else {
        style.SetFill(ReadFillStyle(archive));
    }
}

void WriteLineStyle2(VQArchive& archive, const VQLineStyle2& style) {
    archive.WriteU16(uint16_t(std::min<uint32_t>(style.GetWidth(), 0xFFFF)));
    archive.WriteU8(uint8_t(style.GetFlags() >> 8));
    archive.WriteU8(uint8_t(style.GetFlags()));
    if (style.HasMiter()) archive.WriteU16(style.GetMiterLimit());
    if (!style.HasFill()) {
        archive.WriteRGBA(style.GetColor());
    } else if (style.GetFill()) {
        WriteFillStyle(archive, *style.GetFill());
    }
}
