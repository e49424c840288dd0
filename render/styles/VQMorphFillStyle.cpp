#include "render/styles/VQMorphFillStyle.h"

#include <memory>

#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"

bool VQMorphFillStyleColor::UpdateTransparency() {
    m_hasTransparency = current.UpdateTransparency() ? 1 : 0;
    return m_hasTransparency != 0;
}

bool VQMorphFillStyleColor::IsEqual(const VQFillStyle& other) const {
    const auto* o = dynamic_cast<const VQMorphFillStyleColor*>(&other);
    return o && o->start.GetColor() == start.GetColor() && o->end.GetColor() == end.GetColor();
}

void VQMorphFillStyleColor::Interpolate(uint32_t ratio) {
    current.SetColor(InterpolateColor(start.GetColor(), end.GetColor(), ratio));
    UpdateTransparency();
}

bool VQMorphFillStyleGradient::UpdateTransparency() {
    m_hasTransparency = current.HasTransparency() ? 1 : 0;
    return m_hasTransparency != 0;
}

bool VQMorphFillStyleGradient::IsEqual(const VQFillStyle& other) const {
    const auto* o = dynamic_cast<const VQMorphFillStyleGradient*>(&other);
    return o && o->start.IsEqual(start) && o->end.IsEqual(end);
}

void VQMorphFillStyleGradient::Interpolate(uint32_t ratio) {
    current.InterpolateGradient(start, end, ratio);
    current.SetFillType(start.GetFillType());
    UpdateTransparency();
}

bool VQMorphFillStyleBitmap::UpdateTransparency() {
    m_hasTransparency = current.UpdateTransparency() ? 1 : 0;
    return m_hasTransparency != 0;
}

void VQMorphFillStyleBitmap::Interpolate(uint32_t ratio) {
    current.SetMatrix(InterpolateMatrix(start.GetMatrix(), end.GetMatrix(), ratio));
}

bool VQMorphLineStyle::UpdateTransparency() {
    m_hasTransparency = current.UpdateTransparency() ? 1 : 0;
    return m_hasTransparency != 0;
}

void VQMorphLineStyle::Interpolate(uint32_t ratio) {
    current.SetColor(InterpolateColor(start.GetColor(), end.GetColor(), ratio));
    current.SetWidth(uint32_t(InterpolateValue(int32_t(start.GetWidth()), int32_t(end.GetWidth()), ratio)));
    UpdateTransparency();
}

bool VQMorphLineStyle2::UpdateTransparency() {
    m_hasTransparency = current.UpdateTransparency() ? 1 : 0;
    return m_hasTransparency != 0;
}

VQMorphFillStyle* VQMorphLineStyle2::GetMorphFill() const { return dynamic_cast<VQMorphFillStyle*>(current.GetFill()); }

void VQMorphLineStyle2::Interpolate(uint32_t ratio) {
    current.SetColor(InterpolateColor(start.GetColor(), end.GetColor(), ratio));
    current.SetWidth(uint32_t(InterpolateValue(int32_t(start.GetWidth()), int32_t(end.GetWidth()), ratio)));
    if (VQMorphFillStyle* fill = GetMorphFill()) fill->Interpolate(ratio);
    UpdateTransparency();
}

// Records.

namespace {

constexpr uint8_t kFocalGradientType = 0x13;

void ReadMorphGradient(VQArchive& archive, VQMorphFillStyleGradient& style) {
    // As in a shape's gradient, the upper four bits are the spread and interpolation modes
    // (a DefineMorphShape2 sets them) and the lower four the record count.
    const uint8_t header = archive.ReadU8();
    const int count = header & 0x0F;
    for (VQFillStyleGradient* g : {&style.current, &style.end, &style.start}) {
        g->SetCount(count);
        g->SetModeBits(uint8_t(header >> 4));
    }
    for (int i = 0; i < count; ++i) {
        style.start.SetRatio(i, archive.ReadU8());
        style.start.SetRecordColor(i, archive.ReadRGBA());
        style.end.SetRatio(i, archive.ReadU8());
        style.end.SetRecordColor(i, archive.ReadRGBA());
    }
    for (VQFillStyleGradient* g : {&style.start, &style.end}) {
        g->UpdateTransparency();
        g->BuildOwnRamp();
    }
}

}  // namespace

VQMorphFillStyle* ReadMorphFillStyle(VQArchive& archive) {
    archive.SetAlpha(true);
    const uint8_t type = archive.ReadU8();
    if (type & 0x10) {
        auto style = std::make_unique<VQMorphFillStyleGradient>();
        for (VQFillStyleGradient* g : {&style->current, &style->end, &style->start}) g->SetFillType(type);
        VQRenderMatrix m;
        ReadSWFMatrix(archive, m);
        style->start.SetMatrix(m);
        ReadSWFMatrix(archive, m);
        style->end.SetMatrix(m);
        ReadMorphGradient(archive, *style);
        if (type == kFocalGradientType) {
            // A focal gradient ends with its start and end focal points (8.8 each).
            style->start.SetFocalPoint(archive.ReadS16());
            style->end.SetFocalPoint(archive.ReadS16());
        }
        style->Interpolate(0);
        return style.release();
    }
    if (type & 0x40) {
        auto style = std::make_unique<VQMorphFillStyleBitmap>();
        const int32_t position = int32_t(archive.GetPosition());
        const uint16_t id = archive.ReadU16();
        for (VQFillStyleBitmap* b : {&style->current, &style->end, &style->start}) {
            b->SetFillType(type);
            b->SetBitmapId(id);
            b->SetIdPosition(position);
        }
        VQRenderMatrix m;
        ReadSWFMatrix(archive, m);
        style->start.SetMatrix(m);
        ReadSWFMatrix(archive, m);
        style->end.SetMatrix(m);
        style->Interpolate(0);
        return style.release();
    }
    auto style = std::make_unique<VQMorphFillStyleColor>();
    style->start.SetColor(archive.ReadRGBA());
    style->end.SetColor(archive.ReadRGBA());
    style->start.UpdateTransparency();
    style->end.UpdateTransparency();
    style->Interpolate(0);
    return style.release();
}

void WriteMorphFillStyle(VQArchive& archive, const VQMorphFillStyle& style) {
    archive.SetAlpha(true);
    if (const auto* g = dynamic_cast<const VQMorphFillStyleGradient*>(&style)) {
        archive.WriteU8(g->start.GetFillType());
        WriteSWFMatrix(archive, g->start.GetMatrix());
        WriteSWFMatrix(archive, g->end.GetMatrix());
        archive.WriteU8(uint8_t(g->start.GetModeBits() << 4 | g->start.GetCount()));
        for (int i = 0; i < g->start.GetCount(); ++i) {
            archive.WriteU8(g->start.GetRatio(i));
            archive.WriteRGBA(g->start.GetRecordColor(i));
            archive.WriteU8(g->end.GetRatio(i));
            archive.WriteRGBA(g->end.GetRecordColor(i));
        }
        if (g->start.GetFillType() == kFocalGradientType) {
            archive.WriteS16(g->start.GetFocalPoint());
            archive.WriteS16(g->end.GetFocalPoint());
        }
    } else if (const auto* b = dynamic_cast<const VQMorphFillStyleBitmap*>(&style)) {
        archive.WriteU8(b->start.GetFillType());
        archive.WriteU16(uint16_t(b->start.GetBitmapId()));
        WriteSWFMatrix(archive, b->start.GetMatrix());
        WriteSWFMatrix(archive, b->end.GetMatrix());
    } else if (const auto* c = dynamic_cast<const VQMorphFillStyleColor*>(&style)) {
        archive.WriteU8(0);
        archive.WriteRGBA(c->start.GetColor());
        archive.WriteRGBA(c->end.GetColor());
    } else {
        archive.WriteU8(0);
        archive.WriteRGBA(style.GetColor());
        archive.WriteRGBA(style.GetColor());
    }
}

VQMorphLineStyle* ReadMorphLineStyle(VQArchive& archive) {
    archive.SetAlpha(true);
    auto style = std::make_unique<VQMorphLineStyle>();
    style->start.SetWidth(archive.ReadU16());
    style->end.SetWidth(archive.ReadU16());
    style->start.SetColor(archive.ReadRGBA());
    style->end.SetColor(archive.ReadRGBA());
    style->Interpolate(0);
    return style.release();
}

VQMorphLineStyle2* ReadMorphLineStyle2(VQArchive& archive) {
    archive.SetAlpha(true);
    auto style = std::make_unique<VQMorphLineStyle2>();
    style->start.SetWidth(archive.ReadU16());
    style->end.SetWidth(archive.ReadU16());
    const uint16_t high = archive.ReadU8();
    const uint16_t low = archive.ReadU8();
    style->current.SetFlags(uint16_t(high << 8 | low));
    if (style->current.HasMiter()) style->current.SetMiterLimit(archive.ReadU16());
    if (!style->current.HasFill()) {
        style->start.SetColor(archive.ReadRGBA());
        style->end.SetColor(archive.ReadRGBA());
    } else {
        style->current.SetFill(ReadMorphFillStyle(archive));
    }
    style->Interpolate(0);
    return style.release();
}

void WriteMorphLineStyle(VQArchive& archive, const VQFillStyle& style) {
    archive.SetAlpha(true);
    if (const auto* two = dynamic_cast<const VQMorphLineStyle2*>(&style)) {
        archive.WriteU16(uint16_t(two->start.GetWidth()));
        archive.WriteU16(uint16_t(two->end.GetWidth()));
        archive.WriteU8(uint8_t(two->current.GetFlags() >> 8));
        archive.WriteU8(uint8_t(two->current.GetFlags()));
        if (two->current.HasMiter()) archive.WriteU16(two->current.GetMiterLimit());
        if (!two->current.HasFill()) {
            archive.WriteRGBA(two->start.GetColor());
            archive.WriteRGBA(two->end.GetColor());
        } else if (VQMorphFillStyle* fill = two->GetMorphFill()) {
            WriteMorphFillStyle(archive, *fill);
        }
    } else if (const auto* one = dynamic_cast<const VQMorphLineStyle*>(&style)) {
        archive.WriteU16(uint16_t(one->start.GetWidth()));
        archive.WriteU16(uint16_t(one->end.GetWidth()));
        archive.WriteRGBA(one->start.GetColor());
        archive.WriteRGBA(one->end.GetColor());
    }
}
