#pragma once
// Surface filters of placed objects and button records: the object is drawn into an
// off-screen bitmap with a margin around it, then every filter of its list is applied to
// that bitmap in list order. Each class reads and writes its SWF FILTER record (after the
// id byte), clones itself, tells the margin it needs and filters a bitmap in place.
//
// Filter id (also the SWF filter id): 0 drop shadow, 1 blur, 2 glow, 3 bevel, 4 gradient
// glow, 5 convolution, 6 colour matrix, 7 gradient bevel. Colours are words 0xRRGGBBAA;
// blur amounts, angles and distances 16.16; strengths 8.8.

#include <cstdint>
#include <vector>

#include "foundation/geometry/VQPoint.h"
#include "foundation/object/VQObject.h"
#include "render/styles/VQFillStyle.h"

class VQArchive;
class VQRenderBitmap;

class VQRenderSurfaceFilter : public VQObject {
    VQ_DECLARE_CLASS(VQRenderSurfaceFilter)
public:
    enum Id : uint8_t {
        kDropShadow = 0,
        kBlur = 1,
        kGlow = 2,
        kBevel = 3,
        kGradientGlow = 4,
        kConvolution = 5,
        kColorMatrix = 6,
        kGradientBevel = 7,
    };

    VQRenderSurfaceFilter() = default;
    ~VQRenderSurfaceFilter() override = default;

    uint8_t GetFilterId() const { return m_filterId; }

    // Filters the bitmap in place; blur amounts and distances are multiplied by the
    // scales (16.16).
    virtual void Apply(VQRenderBitmap& bitmap, int32_t xScale, int32_t yScale) const = 0;
    virtual VQRenderSurfaceFilter* Clone() const = 0;
    // Raises each coordinate of the margin (16.16 pixels) to at least what this filter needs.
    virtual void GrowMargin(VQPoint& margin) const = 0;
    // The record after the id byte; the archive's alpha flag is switched on first.
    virtual void ReadRecord(VQArchive& archive) = 0;
    virtual void WriteRecord(VQArchive& archive) const = 0;

    // A new filter of the class an id names, or null for an unknown id.
    static VQRenderSurfaceFilter* Create(uint8_t id);
    // Reads the id byte and the record; null for an unknown id (nothing more is read).
    static VQRenderSurfaceFilter* Read(VQArchive& archive);
    // Writes the id byte and the record.
    void Write(VQArchive& archive) const;

protected:
    uint8_t m_filterId = 255;
};

class VQRenderSurfaceFilterBlur : public VQRenderSurfaceFilter {
    VQ_DECLARE_CLASS(VQRenderSurfaceFilterBlur)
public:
    VQRenderSurfaceFilterBlur() { m_filterId = kBlur; }
    void Apply(VQRenderBitmap& bitmap, int32_t xScale, int32_t yScale) const override;
    VQRenderSurfaceFilter* Clone() const override { return new VQRenderSurfaceFilterBlur(*this); }
    void GrowMargin(VQPoint& margin) const override;
    void ReadRecord(VQArchive& archive) override;
    void WriteRecord(VQArchive& archive) const override;
    // Blur passes: bits 3..7 of the blur filter's flag byte; the shadow and glow filters
    // keep them in bits 0..4 and the bevel family in bits 0..3.
    virtual int GetPasses() const { return m_flags >> 3; }

    int32_t blurX = 0x40000;
    int32_t blurY = 0x40000;
    uint8_t m_flags = 1 << 3;
};

class VQRenderSurfaceFilterDropShadow : public VQRenderSurfaceFilterBlur {
    VQ_DECLARE_CLASS(VQRenderSurfaceFilterDropShadow)
public:
    enum : uint8_t { kInner = 0x80, kKnockout = 0x40, kCompositeSource = 0x20, kOnTop = 0x10 };

    VQRenderSurfaceFilterDropShadow() {
        m_filterId = kDropShadow;
        m_flags = kCompositeSource | 1;
    }
    void Apply(VQRenderBitmap& bitmap, int32_t xScale, int32_t yScale) const override;
    VQRenderSurfaceFilter* Clone() const override { return new VQRenderSurfaceFilterDropShadow(*this); }
    void GrowMargin(VQPoint& margin) const override;
    void ReadRecord(VQArchive& archive) override;
    void WriteRecord(VQArchive& archive) const override;
    int GetPasses() const override { return m_flags & 0x1F; }

    uint32_t color = 0x000000FF;
    int32_t angle = 0;     // radians, 16.16
    int32_t distance = 0;  // pixels, 16.16
    uint16_t strength = 256;

protected:
    // The shadow offset in whole pixels for the scales.
    void Offset(int32_t xScale, int32_t yScale, int32_t& dx, int32_t& dy) const;
};

class VQRenderSurfaceFilterGlow : public VQRenderSurfaceFilterBlur {
    VQ_DECLARE_CLASS(VQRenderSurfaceFilterGlow)
public:
    VQRenderSurfaceFilterGlow() {
        m_filterId = kGlow;
        m_flags = 0x20 | 1;
    }
    void Apply(VQRenderBitmap& bitmap, int32_t xScale, int32_t yScale) const override;
    VQRenderSurfaceFilter* Clone() const override { return new VQRenderSurfaceFilterGlow(*this); }
    void ReadRecord(VQArchive& archive) override;
    void WriteRecord(VQArchive& archive) const override;
    int GetPasses() const override { return m_flags & 0x1F; }

    uint32_t color = 0xFF0000FF;
    uint16_t strength = 256;
};

class VQRenderSurfaceFilterBevel : public VQRenderSurfaceFilterDropShadow {
    VQ_DECLARE_CLASS(VQRenderSurfaceFilterBevel)
public:
    VQRenderSurfaceFilterBevel() { m_filterId = kBevel; }
    void Apply(VQRenderBitmap& bitmap, int32_t xScale, int32_t yScale) const override;
    VQRenderSurfaceFilter* Clone() const override { return new VQRenderSurfaceFilterBevel(*this); }
    void ReadRecord(VQArchive& archive) override;
    void WriteRecord(VQArchive& archive) const override;
    int GetPasses() const override { return m_flags & 0x0F; }

    // color (of the drop shadow) is the highlight colour; this is the shadow colour.
    uint32_t shadowColor = 0x000000FF;
};

class VQRenderSurfaceFilterGradientGlow : public VQRenderSurfaceFilterBevel {
    VQ_DECLARE_CLASS(VQRenderSurfaceFilterGradientGlow)
public:
    VQRenderSurfaceFilterGradientGlow() { m_filterId = kGradientGlow; }
    void Apply(VQRenderBitmap& bitmap, int32_t xScale, int32_t yScale) const override;
    VQRenderSurfaceFilter* Clone() const override { return new VQRenderSurfaceFilterGradientGlow(*this); }
    void ReadRecord(VQArchive& archive) override;
    void WriteRecord(VQArchive& archive) const override;
    int GetPasses() const override { return m_flags & 0x1F; }

    VQFillStyleGradient gradient;
};

class VQRenderSurfaceFilterGradientBevel : public VQRenderSurfaceFilterGradientGlow {
    VQ_DECLARE_CLASS(VQRenderSurfaceFilterGradientBevel)
public:
    VQRenderSurfaceFilterGradientBevel() { m_filterId = kGradientBevel; }
    void Apply(VQRenderBitmap& bitmap, int32_t xScale, int32_t yScale) const override;
    VQRenderSurfaceFilter* Clone() const override { return new VQRenderSurfaceFilterGradientBevel(*this); }
    void ReadRecord(VQArchive& archive) override;
    int GetPasses() const override { return m_flags & 0x0F; }
};

class VQRenderSurfaceFilterConvolution : public VQRenderSurfaceFilter {
    VQ_DECLARE_CLASS(VQRenderSurfaceFilterConvolution)
public:
    enum : uint8_t { kClamp = 0x02, kPreserveAlpha = 0x01 };

    VQRenderSurfaceFilterConvolution() { m_filterId = kConvolution; }
    void Apply(VQRenderBitmap& bitmap, int32_t xScale, int32_t yScale) const override;
    VQRenderSurfaceFilter* Clone() const override { return new VQRenderSurfaceFilterConvolution(*this); }
    void GrowMargin(VQPoint&) const override {}
    void ReadRecord(VQArchive& archive) override;
    void WriteRecord(VQArchive& archive) const override;

    uint8_t matrixX = 0;
    uint8_t matrixY = 0;
    float divisor = 1;
    float bias = 0;
    std::vector<float> matrix;  // matrixX * matrixY, row by row
    uint32_t defaultColor = 0;
    uint8_t m_flags = kClamp | kPreserveAlpha;
};

class VQRenderSurfaceFilterColor : public VQRenderSurfaceFilter {
    VQ_DECLARE_CLASS(VQRenderSurfaceFilterColor)
public:
    VQRenderSurfaceFilterColor();
    void Apply(VQRenderBitmap& bitmap, int32_t xScale, int32_t yScale) const override;
    VQRenderSurfaceFilter* Clone() const override { return new VQRenderSurfaceFilterColor(*this); }
    void GrowMargin(VQPoint&) const override {}
    void ReadRecord(VQArchive& archive) override;
    void WriteRecord(VQArchive& archive) const override;

    float m[20];  // rows red, green, blue, alpha; the fifth column is the offset

private:
    void ApplyToPixels(VQPixel* pixels, int count) const;
};

// Box blur of a bitmap in place: passes x (horizontal then vertical). The amounts are 16.16
// pixels of the unscaled object; the scales (16.16) stretch the span of the window.
void BoxBlur(VQRenderBitmap& bitmap, int passes, int32_t blurX, int32_t blurY, int32_t xScale = 65536,
             int32_t yScale = 65536);
// Whether some pixel of the bitmap has alpha below 255 (looked for on the raster workers).
bool VQAnyPixelTransparent(const VQRenderBitmap& bitmap);
