// The plain forms of the vector span routines, one pixel at a time, and every routine
// that has no vector form. The formulas are those of VQPixelSpans.h.

#include <algorithm>

#include "render/surface/VQPixelSpans.h"

namespace {

inline uint32_t M(uint32_t x, uint32_t y) { return VQMulDiv255(x, y); }

// With both alphas at most 255 the result cannot fall below the larger of the two: 128 and 128
// give 256 - 64 = 192, and 255 with anything gives 255.
inline uint32_t UnionAlpha(uint32_t sa, uint32_t da) {
    return std::min<uint32_t>(255, sa + da - M(sa, da));
}

// Stops at the 16-bit limit, not at 255, so a sum such as 300 stays in the lane. PackPixels is
// where it comes down to a byte.
inline uint16_t SaturatingAdd(uint32_t x, uint32_t y) {
    return uint16_t(std::min<uint32_t>(0xFFFF, x + y));
}

// The argument is signed so that a formula with a subtraction can end below 0 and still be stored
// as 0.
inline uint16_t Clamp255(int32_t v) { return uint16_t(std::clamp(v, 0, 255)); }

// Lanes above 255 (never met in normal use) are read as 255 wherever they are multiplied.
inline uint32_t L(uint16_t lane) { return std::min<uint32_t>(lane, 255); }

// Applies a per-lane colour formula to B, G and R and sets alpha.
template <typename ColourFn>
inline void BlendLanes(const VQPixel& s, VQPixel& d, uint32_t alpha, ColourFn colour) {
    const uint32_t sa = s.a, da = d.a;
    d.b = colour(s.b, d.b, sa, da);
    d.g = colour(s.g, d.g, sa, da);
    d.r = colour(s.r, d.r, sa, da);
    d.a = uint16_t(alpha);
}

}  // namespace

namespace VQReferenceSpans {

void BlendNormal(const VQPixel* src, VQPixel* dst, int count) {
    for (int i = 0; i < count; ++i) BlendNormalPixel(src[i], dst[i]);
}

void PackPixels(const VQPixel* in, uint8_t* out, int count) {
    // The cast to a signed 16-bit value comes first: 300 is limited to 255, while 0xFFFF reads as
    // -1 and becomes 0.
    auto limit = [](uint16_t lane) { return uint8_t(std::clamp<int32_t>(int16_t(lane), 0, 255)); };
    for (int i = 0; i < count; ++i, out += 4) {
        out[0] = limit(in[i].b);
        out[1] = limit(in[i].g);
        out[2] = limit(in[i].r);
        out[3] = limit(in[i].a);
    }
}

void CompositeBehind(VQPixel* dst, const VQPixel* src, int count) {
    for (int i = 0; i < count; ++i) {
        VQPixel& d = dst[i];
        const VQPixel& s = src[i];
        // Taken once, before d.a is rewritten below, because the four lanes share the room the
        // destination leaves. With d.a = 200 and an opaque source, inv is 55 and the alpha becomes
        // 200 + 55 = 255; an opaque destination gives inv 0 and hides the source.
        const uint32_t inv = 255u - std::min<uint32_t>(d.a, 255);
        d.b = SaturatingAdd(d.b, M(L(s.b), inv));
        d.g = SaturatingAdd(d.g, M(L(s.g), inv));
        d.r = SaturatingAdd(d.r, M(L(s.r), inv));
        d.a = SaturatingAdd(d.a, M(L(s.a), inv));
    }
}

void CompositeInside(VQPixel* dst, const VQPixel* src, int count) {
    for (int i = 0; i < count; ++i) {
        VQPixel& d = dst[i];
        const VQPixel& s = src[i];
        // Where the destination has no coverage the pixel stays as it is, so the source cannot
        // spread beyond the destination's shape.
        if (d.a == 0) continue;
        // Both alphas and their product are fixed here, before the lanes are rewritten. For an
        // opaque source the old lane drops out and the source is weighted by da alone: s = 200
        // over da = 128 gives 100.
        const uint32_t sa = L(s.a), da = L(d.a);
        const uint32_t inside = M(da, sa);
        auto lane = [&](uint16_t sl, uint16_t dl) {
            return uint16_t(std::min<uint32_t>(255, M(L(dl), 255 - sa) + M(L(sl), inside)));
        };
        d.b = lane(s.b, d.b);
        d.g = lane(s.g, d.g);
        d.r = lane(s.r, d.r);
        d.a = lane(s.a, d.a);
    }
}

void ScalePixels(VQPixel* pixels, uint16_t factor, int count) {
    const uint16_t factors[4] = {factor, factor, factor, factor};
    // The namespace has to be spelled out: argument-dependent lookup on VQPixel would also find
    // the global function of the same signature, and the call would be ambiguous.
    VQReferenceSpans::ScalePixelsByLane(pixels, factors, count);
}

void ScalePixelsByLane(VQPixel* pixels, const uint16_t factors[4], int count) {
    for (int i = 0; i < count; ++i) {
        VQPixel& p = pixels[i];
        // A factor of 256 leaves a lane up to 255 unchanged. The shift truncates, and the limit
        // comes after it: 200 * 512 >> 8 = 400 is stored as 255. The product of two 16-bit values
        // fits in 32 bits, so it cannot wrap.
        p.b = uint16_t(std::min<uint32_t>(255, (uint32_t(p.b) * factors[0]) >> 8));
        p.g = uint16_t(std::min<uint32_t>(255, (uint32_t(p.g) * factors[1]) >> 8));
        p.r = uint16_t(std::min<uint32_t>(255, (uint32_t(p.r) * factors[2]) >> 8));
        p.a = uint16_t(std::min<uint32_t>(255, (uint32_t(p.a) * factors[3]) >> 8));
    }
}

}  // namespace VQReferenceSpans

void BlendNormalPixel(const VQPixel& s, VQPixel& d) {
    const uint32_t sa = s.a;
    // Needed for pixels that carry colour with alpha 0: without this return their colour would
    // still be added to the destination.
    if (sa == 0) return;
    const uint32_t inv = 255u - std::min<uint32_t>(sa, 255);
    // The source is already premultiplied, so only the destination is weighted. With s = 100, sa =
    // 128 and d = 200, inv is 127, the destination keeps 100, and the lane becomes 200.
    d.b = SaturatingAdd(s.b, M(L(d.b), inv));
    d.g = SaturatingAdd(s.g, M(L(d.g), inv));
    d.r = SaturatingAdd(s.r, M(L(d.r), inv));
    d.a = uint16_t(UnionAlpha(L(s.a), L(d.a)));
}

// Alpha is passed through unchanged, so the source shows only where the destination has coverage.
// With s = 100, sa = 200, d = 60 and da = 128 the lane is 50 + 13 = 63.
void BlendSourceAtop(const VQPixel* src, VQPixel* dst, int count) {
    for (int i = 0; i < count; ++i) {
        BlendLanes(src[i], dst[i], dst[i].a, [](uint32_t s, uint32_t d, uint32_t sa, uint32_t da) {
            return Clamp255(int32_t(M(s, da) + M(d, 255 - sa)));
        });
    }
}

void BlendMultiply(const VQPixel* src, VQPixel* dst, int count) {
    for (int i = 0; i < count; ++i) {
        BlendLanes(src[i], dst[i], UnionAlpha(src[i].a, dst[i].a),
                   [](uint32_t s, uint32_t d, uint32_t sa, uint32_t da) {
                       // The last two terms carry the part of either pixel that the other does not
                       // cover: over a clear destination the source comes through as it is. When
                       // both are opaque only the product is left, so 100 and 200 give 78.
                       return Clamp255(int32_t(M(s, d) + M(d, 255 - sa) + M(s, 255 - da)));
                   });
    }
}

void BlendScreen(const VQPixel* src, VQPixel* dst, int count) {
    for (int i = 0; i < count; ++i) {
        BlendLanes(src[i], dst[i], UnionAlpha(src[i].a, dst[i].a),
                   [](uint32_t s, uint32_t d, uint32_t, uint32_t) {
                       // Premultiplied lanes need no alpha weighting here: 128 and 128 give 256 -
                       // 64 = 192, and a lane of 0 leaves the other as it was.
                       return Clamp255(int32_t(s + d - M(s, d)));
                   });
    }
}

void BlendLighten(const VQPixel* src, VQPixel* dst, int count) {
    for (int i = 0; i < count; ++i) {
        BlendLanes(src[i], dst[i], UnionAlpha(src[i].a, dst[i].a),
                   [](uint32_t s, uint32_t d, uint32_t sa, uint32_t da) {
                       // Cross-multiplying compares the unpremultiplied colours s / sa and d / da
                       // without dividing, so an alpha of 0 needs no special case. With s = 100,
                       // sa = 200, d = 90 and da = 100, 10000 is not above 18000, so the
                       // destination wins and the lane is 90 + 61 = 151.
                       if (s * da > d * sa) return Clamp255(int32_t(s + M(d, 255 - sa)));
                       return Clamp255(int32_t(d + M(s, 255 - da)));
                   });
    }
}

void BlendDarken(const VQPixel* src, VQPixel* dst, int count) {
    for (int i = 0; i < count; ++i) {
        BlendLanes(src[i], dst[i], UnionAlpha(src[i].a, dst[i].a),
                   [](uint32_t s, uint32_t d, uint32_t sa, uint32_t da) {
                       // The same cross-multiplied comparison as in BlendLighten, turned round.
                       // Equal colours take the destination's form below.
                       if (s * da < d * sa) return Clamp255(int32_t(s + M(d, 255 - sa)));
                       return Clamp255(int32_t(d + M(s, 255 - da)));
                   });
    }
}

void BlendDifference(const VQPixel* src, VQPixel* dst, int count) {
    for (int i = 0; i < count; ++i) {
        BlendLanes(src[i], dst[i], UnionAlpha(src[i].a, dst[i].a),
                   [](uint32_t s, uint32_t d, uint32_t sa, uint32_t da) {
                       // Weighting each lane by the other pixel's alpha puts the two on the same
                       // scale before the smaller is chosen. For opaque pixels the result is the
                       // plain distance: 200 and 50 give 250 - 100 = 150.
                       const uint32_t m = std::min(M(s, da), M(d, sa));
                       return Clamp255(int32_t(s + d) - int32_t(2 * m));
                   });
    }
}

void BlendAdd(const VQPixel* src, VQPixel* dst, int count) {
    for (int i = 0; i < count; ++i) {
        const uint32_t sa = src[i].a, da = dst[i].a;
        // This alpha is not the union: each alpha is multiplied by itself over 255 before the sum,
        // so 128 and 128 give 64 + 64 = 128. An opaque pixel on either side still gives 255.
        BlendLanes(src[i], dst[i], std::min<uint32_t>(255, M(da, da) + M(sa, sa)),
                   [](uint32_t s, uint32_t d, uint32_t, uint32_t) {
                       return uint16_t(std::min<uint32_t>(255, s + d));
                   });
    }
}

void BlendSubtract(const VQPixel* src, VQPixel* dst, int count) {
    for (int i = 0; i < count; ++i) {
        const uint32_t sa = src[i].a, da = dst[i].a;
        BlendLanes(src[i], dst[i], std::min<uint32_t>(255, M(da, da) + M(sa, sa)),
                   [](uint32_t s, uint32_t d, uint32_t, uint32_t) {
                       // The comparison comes before the subtraction because the lanes are
                       // unsigned and d - s would wrap when s is the larger.
                       return uint16_t(d > s ? d - s : 0);
                   });
    }
}

void BlendInvert(const VQPixel* src, VQPixel* dst, int count) {
    for (int i = 0; i < count; ++i) {
        BlendLanes(src[i], dst[i], UnionAlpha(src[i].a, dst[i].a),
                   [](uint32_t, uint32_t d, uint32_t sa, uint32_t) {
                       // The source's colour is not used; its alpha says how far the destination
                       // lane moves towards 255 - d. At sa = 255 a lane of 60 becomes 195, and at
                       // sa = 0 it stays 60.
                       const uint32_t dl = std::min<uint32_t>(d, 255);
                       return Clamp255(int32_t(M(255 - dl, sa) + M(dl, 255 - sa)));
                   });
    }
}

void BlendAlpha(const VQPixel* src, VQPixel* dst, int count) {
    // The source's alpha becomes the layer's: every lane of the premultiplied destination,
    // alpha too, is scaled by it.
    for (int i = 0; i < count; ++i) {
        const uint32_t sa = std::min<uint32_t>(src[i].a, 255);
        VQPixel& d = dst[i];
        d.b = uint16_t(M(d.b, sa));
        d.g = uint16_t(M(d.g, sa));
        d.r = uint16_t(M(d.r, sa));
        d.a = uint16_t(M(d.a, sa));
    }
}

void BlendErase(const VQPixel* src, VQPixel* dst, int count) {
    for (int i = 0; i < count; ++i) {
        // The limit keeps the unsigned subtraction from wrapping. An opaque source gives 0 and
        // clears the pixel.
        const uint32_t inv = 255 - std::min<uint32_t>(src[i].a, 255);
        VQPixel& d = dst[i];
        d.b = uint16_t(M(d.b, inv));
        d.g = uint16_t(M(d.g, inv));
        d.r = uint16_t(M(d.r, inv));
        d.a = uint16_t(M(d.a, inv));
    }
}

namespace {

// Shared by overlay and hard light, which differ only in the pixel that picks the form. The first
// form darkens by 2 * s * d, the second lightens by subtracting the doubled product of the
// complements from sa * da. For opaque s = 200 and d = 100 in the second form, the product 2 * 55
// * 155 = 17050 rounds to 67 after the division, and the lane is 255 - 67 = 188.
inline uint16_t OverlayLane(bool firstForm, int32_t s, int32_t d, int32_t sa, int32_t da) {
    const int32_t common = int32_t(M(uint32_t(s), uint32_t(255 - da)) + M(uint32_t(d), uint32_t(255 - sa)));
    if (firstForm) return Clamp255(common + int32_t(2 * M(uint32_t(s), uint32_t(d))));
    const int32_t product = 2 * (sa - s) * (da - d);  // divided by 255 below
    // The product is non-negative for premultiplied input; keep the shift arithmetic
    // defined for anything else.
    return Clamp255(common + int32_t(M(uint32_t(sa), uint32_t(da))) - (product >= 0 ? (product + 127) / 255 : -((-product + 127) / 255)));
}

}  // namespace

void BlendOverlay(const VQPixel* src, VQPixel* dst, int count) {
    for (int i = 0; i < count; ++i) {
        // A source pixel with alpha 0 leaves the destination untouched even if its colour lanes
        // are not 0.
        if (src[i].a == 0) continue;
        BlendLanes(src[i], dst[i], UnionAlpha(src[i].a, dst[i].a),
                   [](uint32_t s, uint32_t d, uint32_t sa, uint32_t da) {
                       // The destination picks the form, by whether its unpremultiplied colour is
                       // at most half.
                       return OverlayLane(2 * d <= da, int32_t(s), int32_t(d), int32_t(sa), int32_t(da));
                   });
    }
}

void BlendHardLight(const VQPixel* src, VQPixel* dst, int count) {
    for (int i = 0; i < count; ++i) {
        BlendLanes(src[i], dst[i], UnionAlpha(src[i].a, dst[i].a),
                   [](uint32_t s, uint32_t d, uint32_t sa, uint32_t da) {
                       // Here the source picks the form, where BlendOverlay asks the destination.
                       return OverlayLane(2 * s <= sa, int32_t(s), int32_t(d), int32_t(sa), int32_t(da));
                   });
    }
}

VQBlendSpanFunction VQGetBlendSpan(uint8_t mode) {
    // The index is the blend-mode code, so the order must follow VQBlendMode. Codes 0 and 1 share
    // the normal routine, and the layer code maps to source-atop.
    static constexpr VQBlendSpanFunction table[15] = {
        BlendNormal,    BlendNormal,     BlendSourceAtop, BlendMultiply, BlendScreen,
        BlendLighten,   BlendDarken,     BlendDifference, BlendAdd,      BlendSubtract,
        BlendInvert,    BlendAlpha,      BlendErase,      BlendOverlay,  BlendHardLight,
    };
    return mode < 15 ? table[mode] : nullptr;
}

void VQBlendPixel(uint8_t mode, const VQPixel& src, VQPixel& dst) {
    // Both normal codes go straight to the pixel routine; the others run their span routine with a
    // count of 1.
    if (mode <= kBlendNormal) {
        BlendNormalPixel(src, dst);
        return;
    }
    if (VQBlendSpanFunction fn = VQGetBlendSpan(mode)) fn(&src, &dst, 1);
}

void CompositeKnockoutOutside(VQPixel* dst, const VQPixel* src, int count) {
    // The choice is all or nothing: at a destination alpha of 253 the source replaces the pixel
    // whole, and from 254 up the pixel is cleared.
    for (int i = 0; i < count; ++i) dst[i] = dst[i].a < 254 ? src[i] : VQPixel();
}

void CompositeKnockoutInside(VQPixel* dst, const VQPixel* src, int count) {
    for (int i = 0; i < count; ++i) {
        // Saved first, because the copy below overwrites the destination's alpha. A source alpha
        // of 200 inside a destination alpha of 128 ends as 100.
        const uint32_t da = dst[i].a;
        if (da == 0) continue;
        dst[i] = src[i];
        dst[i].a = uint16_t(M(src[i].a, da));
    }
}

// The pixel with the larger alpha gives the colour, and the difference becomes the alpha: 200
// against 50 keeps the first pixel's colour at alpha 150. Equal alphas cancel to 0 and leave the
// first pixel's colour lanes in place.
void MergeHighlightShadow(VQPixel* first, const VQPixel* second, int count) {
    for (int i = 0; i < count; ++i) {
        const int32_t a = first[i].a, b = second[i].a;
        if (b > a) first[i] = second[i];
        first[i].a = uint16_t(a > b ? a - b : b - a);
    }
}

// Works in place and must run once per pixel, since a second pass would multiply the colour by
// alpha again. A lane of 200 at alpha 128 becomes 100, and alpha 0 clears the colour.
void PremultiplyPixels(VQPixel* pixels, int count) {
    for (int i = 0; i < count; ++i) {
        const uint32_t alpha = pixels[i].a;
        if (alpha >= 255) continue;  // opaque pixels keep their colour exactly
        pixels[i].b = uint16_t(M(pixels[i].b, alpha));
        pixels[i].g = uint16_t(M(pixels[i].g, alpha));
        pixels[i].r = uint16_t(M(pixels[i].r, alpha));
    }
}
