#pragma once
// Span routines over runs of premultiplied pixels: one blend routine per SWF blend mode
// (the scan converter stacks fill styles with them) and the compositing and scaling
// routines of the surface filters. None allocates; the two arrays never overlap.
//
// Notation of the formulas below: s = source lane, d = destination lane, sa and da their
// alphas; x * y / 255 is rounded to the nearest. The union alpha is
// sa + da - sa * da / 255, at most 255. (Products of two 0..255 values are divided by 255,
// rounded, so that opaque over anything stays exact.)
//
// Two implementations live side by side: the fast one (these names; two pixels per step
// with 128-bit vectors where it pays) and a plain one in VQReferenceSpans that states
// each formula pixel by pixel. Tests hold the fast routines to the plain ones.

#include <cstdint>

#include "render/surface/VQRenderPixel.h"

// Blend routine: rewrites dst[i] from src[i] and dst[i].
using VQBlendSpanFunction = void (*)(const VQPixel* src, VQPixel* dst, int count);
using VQBlendPixelFunction = void (*)(const VQPixel& src, VQPixel& dst);

// SWF blend-mode codes.
enum VQBlendMode : uint8_t {
    kBlendNormal0 = 0,
    kBlendNormal = 1,
    kBlendLayer = 2,
    kBlendMultiply = 3,
    kBlendScreen = 4,
    kBlendLighten = 5,
    kBlendDarken = 6,
    kBlendDifference = 7,
    kBlendAdd = 8,
    kBlendSubtract = 9,
    kBlendInvert = 10,
    kBlendAlpha = 11,
    kBlendErase = 12,
    kBlendOverlay = 13,
    kBlendHardLight = 14,
};

// Normal over. A source pixel of alpha 0 leaves its destination untouched.
void BlendNormal(const VQPixel* src, VQPixel* dst, int count);
void BlendNormalPixel(const VQPixel& src, VQPixel& dst);
void BlendSourceAtop(const VQPixel* src, VQPixel* dst, int count);
void BlendMultiply(const VQPixel* src, VQPixel* dst, int count);
void BlendScreen(const VQPixel* src, VQPixel* dst, int count);
void BlendLighten(const VQPixel* src, VQPixel* dst, int count);
void BlendDarken(const VQPixel* src, VQPixel* dst, int count);
void BlendDifference(const VQPixel* src, VQPixel* dst, int count);
void BlendAdd(const VQPixel* src, VQPixel* dst, int count);
void BlendSubtract(const VQPixel* src, VQPixel* dst, int count);
void BlendInvert(const VQPixel* src, VQPixel* dst, int count);
void BlendAlpha(const VQPixel* src, VQPixel* dst, int count);
// Erase: the source's alpha punches through the destination, every lane d * (255 - sa) / 255.
void BlendErase(const VQPixel* src, VQPixel* dst, int count);
void BlendOverlay(const VQPixel* src, VQPixel* dst, int count);
void BlendHardLight(const VQPixel* src, VQPixel* dst, int count);

// The routine of a blend-mode code; null for codes above 14 (such a style is sampled
// but not composited onto what lies below it).
VQBlendSpanFunction VQGetBlendSpan(uint8_t mode);
// One pixel through the routine of a blend-mode code; codes above 14 change nothing.
void VQBlendPixel(uint8_t mode, const VQPixel& src, VQPixel& dst);

// Filter compositing. The d-first routines take (destination, source, count).
void CompositeBehind(VQPixel* dst, const VQPixel* src, int count);
void CompositeInside(VQPixel* dst, const VQPixel* src, int count);
void CompositeKnockoutOutside(VQPixel* dst, const VQPixel* src, int count);
void CompositeKnockoutInside(VQPixel* dst, const VQPixel* src, int count);
void MergeHighlightShadow(VQPixel* first, const VQPixel* second, int count);

// Scaling.
void PremultiplyPixels(VQPixel* pixels, int count);
// factor: unsigned 8.8; every lane (alpha too) becomes min(255, lane * factor >> 8).
void ScalePixels(VQPixel* pixels, uint16_t factor, int count);
// One 8.8 factor per lane, in the order B, G, R, A.
void ScalePixelsByLane(VQPixel* pixels, const uint16_t factors[4], int count);

// count copies of one colour (four pixels a step; the plain form is std::fill_n).
void FillPixels(VQPixel* out, const VQPixel& colour, int count);

// Output: every lane of in[i], read as a signed 16-bit value and limited to 0 .. 255, into
// the bytes out[4i .. 4i + 3] in the order B, G, R, A.
void PackPixels(const VQPixel* in, uint8_t* out, int count);

// The plain, pixel-by-pixel forms of the routines that have a vector form.
namespace VQReferenceSpans {
void PackPixels(const VQPixel* in, uint8_t* out, int count);
void BlendNormal(const VQPixel* src, VQPixel* dst, int count);
void CompositeBehind(VQPixel* dst, const VQPixel* src, int count);
void CompositeInside(VQPixel* dst, const VQPixel* src, int count);
void ScalePixels(VQPixel* pixels, uint16_t factor, int count);
void ScalePixelsByLane(VQPixel* pixels, const uint16_t factors[4], int count);
}  // namespace VQReferenceSpans
