#pragma once
// VQRasterFillStyle: the per-frame record through which a definition tells the rasterizer
// what colour one of its styles has at any pixel, how it blends, which object owns it,
// how deep it lies and which clip layer masks it. Records come from the rasterizer's pool
// (VQRasterizer::NewFillStyles) and are valid until its next Reset.
//
// VQRasterFillContext: the fill-sampling record of a gradient or bitmap style, also from
// the rasterizer's pool.

#include <cstdint>

#include "render/surface/VQRenderBitmap.h"
#include "render/surface/VQRenderPixel.h"
#include "swf/transform/VQRenderFloatMatrix.h"
#include "swf/transform/VQRenderMatrix.h"

class VQRenderDisplayServices;

// Four 256-entry byte maps (red, green, blue, alpha) built from a colour transform, and
// whether the transform can change alpha.
struct VQRenderColorTable {
    uint8_t red[256];
    uint8_t green[256];
    uint8_t blue[256];
    uint8_t alpha[256];
    uint8_t needsAlpha = 0;
};

struct VQRasterFillContext {
    // Maps a pixel position (x * 256, y * 256) into gradient space in units of 1/256, so
    // that the SWF gradient square -16384..16384 becomes -0x400000..0x400000.
    VQRenderMatrix fixedMatrix;
    // Maps a pixel position (x, y) to texel coordinates (u, v) of a bitmap.
    VQRenderFloatMatrix floatMatrix;
    // A gradient's ramp after a colour transform, or a bitmap's colour table.
    union {
        VQPixel ramp[256];
        VQRenderColorTable colorTable;
    };
    // Focal point of a focal radial gradient (-1.0..1.0 in 8.8), 0 for others.
    int16_t focalPoint = 0;
    // How a gradient continues beyond its square: 0 pad, 1 reflect, 2 repeat.
    uint8_t spread = 0;

    VQRasterFillContext() : ramp{} {}
};

class VQRasterFillStyle {
public:
    // Flags.
    enum : uint16_t {
        kUseColorTable = 1,  // map sampled bitmap pixels through the context's colour table
        kNeedsSampling = 2,  // gradient or bitmap
        kNotOpaque = 4,      // styles beneath it stay visible
        kFiltered = 8,       // bitmap: sampled with filtering (drawn scaled or rotated)
    };
    // Fill kinds.
    enum : uint16_t {
        kKindNone = 0,  // a stack of styles ends here (clip layer records)
        kKindSolid = 1,
        kKindLinearGradient = 0x10,
        kKindRadialGradient = 0x12,
        kKindFocalGradient = 0x13,
        kKindBitmap = 0x40,
        kKindClippedBitmap = 0x41,
        kKindBitmapNoSmoothing = 0x42,
        kKindClippedBitmapNoSmoothing = 0x43,
    };
    static constexpr int kMaxWorkers = 16;
    // The number of a record that did not come from a rasterizer's pool.
    static constexpr uint32_t kNoNumber = 0xFFFFFFFFu;
    // Stroke widths are kept in 1/256 sub-samples, so that thin lines at low sub-sampling
    // keep their width.
    static constexpr int32_t kStrokeUnit = 256;

    VQRasterFillStyle() { Init(); }
    virtual ~VQRasterFillStyle() = default;
    VQRasterFillStyle(const VQRasterFillStyle&) = delete;
    VQRasterFillStyle& operator=(const VQRasterFillStyle&) = delete;

    // Back to the constructed state: no colour, owner, clip chain or link; worker bytes,
    // flags and fill kind 0; no frame number.
    void Init() {
        colour = VQPixel();
        ramp = nullptr;
        bitmap = nullptr;
        context = nullptr;
        owner = nullptr;
        order = 0;
        blendMode = 0;
        clipChain = nullptr;
        next = nullptr;
        strokeWidth = 0;
        for (int16_t& w : inside) w = 0;
        flags = 0;
        fillKind = 0;
        stackSignature = AddressSignature(this);
        number = kNoNumber;
    }

    // A record's share of a style-stack signature: its address, mixed so that different
    // sets of records rarely sum alike.
    static uint64_t AddressSignature(const VQRasterFillStyle* style) {
        uint64_t v = reinterpret_cast<uintptr_t>(style);
        v ^= v >> 29;
        v *= 0xBF58476D1CE4E5B9ull;
        return v ^ (v >> 32);
    }

    bool NeedsSampling() const { return (flags & kNeedsSampling) != 0; }
    bool IsOpaque() const { return (flags & kNotOpaque) == 0; }
    // Stores a colour word 0xRRGGBBAA as the solid colour, premultiplied.
    void SetColorWord(uint32_t color);

    VQPixel colour;                       // solid: the premultiplied colour
    const VQPixel* ramp;                  // gradient: the 256-entry ramp in use
    const VQRenderBitmap* bitmap;         // bitmap: the pixels sampled
    VQRasterFillContext* context;         // gradient or bitmap: the sampling record
    VQRenderDisplayServices* owner;   // returned by hit tests; never dereferenced here
    // Depth * 65536 + sub-order; higher is nearer. 64 bits wide: a frame may draw more
    // than 32767 objects.
    int64_t order;
    uint8_t blendMode;                    // SWF blend-mode code of the owner
    VQRasterFillStyle* clipChain;         // head record of the clip layer that masks it
    VQRasterFillStyle* next;              // next style of the same definition
    int32_t strokeWidth;                  // as a stroke: full width in sub-samples x kStrokeUnit
    // Per worker: inside flag (even-odd) or winding count (non-zero) in the current sub-row,
    // for records that have no frame number. The workers keep the states of numbered
    // records in their own converters (VQScanConverter::SetStyleCount): bytes of one
    // record written by every core would be handed from core to core at every crossing.
    int16_t inside[kMaxWorkers];
    uint16_t flags;
    uint16_t fillKind;
    uint64_t stackSignature;  // AddressSignature(this), kept by Init
    // The record's number among those the rasterizer's pool handed out since its Reset
    // (0, 1, 2, ...), or kNoNumber.
    uint32_t number;
};
