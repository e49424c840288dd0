// Vector forms of the hot span routines: two pixels (eight 16-bit lanes) per step with
// SSE2. Each computes exactly what its plain form in VQPixelSpansReference.cpp computes;
// the tests compare the two on random input.
//
// Lanes hold 0..255, so a product of two lanes fits the low 16 bits of _mm_mullo_epi16.

#include <emmintrin.h>

#include <bit>
#include <cstring>

#include "render/surface/VQPixelSpans.h"

namespace {

inline __m128i Load2(const VQPixel* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store2(VQPixel* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The alpha lane of each pixel copied into all four of its lanes.
inline __m128i BroadcastAlpha(__m128i v) {
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_shufflehi_epi16(v, _MM_SHUFFLE(3, 3, 3, 3));
}

// Lanes above 255 are taken as 255 where the plain forms clamp an alpha.
inline __m128i Min255(__m128i v) {
    // Signed min is safe here: every lane is a 16-bit unsigned value; values of 0x8000 and
    // more would read as negative, so those are forced to 255 first.
    const __m128i c255 = _mm_set1_epi16(255);
    const __m128i high = _mm_cmplt_epi16(v, _mm_setzero_si128());
    return _mm_or_si128(_mm_andnot_si128(high, _mm_min_epi16(v, c255)), _mm_and_si128(high, c255));
}

// x * y / 255 rounded, lane by lane: t = x * y + 128, (t + (t >> 8)) >> 8.
inline __m128i MulDiv255(__m128i x, __m128i y) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

const __m128i kAlphaMask = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);

inline __m128i Select(__m128i mask, __m128i ifSet, __m128i ifClear) {
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

}  // namespace

void BlendNormal(const VQPixel* src, VQPixel* dst, int count) {
    const __m128i c255 = _mm_set1_epi16(255);
    int i = 0;
    for (; i + 2 <= count; i += 2) {
        const __m128i s = Load2(src + i);
        const __m128i sa = Min255(BroadcastAlpha(s));
        const __m128i skip = _mm_cmpeq_epi16(sa, _mm_setzero_si128());
        if (_mm_movemask_epi8(skip) == 0xFFFF) continue;  // both sources transparent
        const __m128i d = Load2(dst + i);
        const __m128i colour = _mm_adds_epu16(s, MulDiv255(Min255(d), _mm_sub_epi16(c255, sa)));
        // Union alpha: sa + da - (sa * da >> 8), at most 255.
        const __m128i da = Min255(d);
        const __m128i alpha = _mm_min_epi16(_mm_sub_epi16(_mm_add_epi16(sa, da), MulDiv255(sa, da)), c255);
        const __m128i blended = Select(kAlphaMask, alpha, colour);
        Store2(dst + i, Select(skip, d, blended));
    }
    if (i < count) BlendNormalPixel(src[i], dst[i]);
}

void CompositeBehind(VQPixel* dst, const VQPixel* src, int count) {
    const __m128i c255 = _mm_set1_epi16(255);
    int i = 0;
    for (; i + 2 <= count; i += 2) {
        const __m128i d = Load2(dst + i);
        const __m128i inv = _mm_sub_epi16(c255, Min255(BroadcastAlpha(d)));
        Store2(dst + i, _mm_adds_epu16(d, MulDiv255(Min255(Load2(src + i)), inv)));
    }
    if (i < count) VQReferenceSpans::CompositeBehind(dst + i, src + i, count - i);
}

void CompositeInside(VQPixel* dst, const VQPixel* src, int count) {
    const __m128i c255 = _mm_set1_epi16(255);
    int i = 0;
    for (; i + 2 <= count; i += 2) {
        const __m128i d = Load2(dst + i);
        const __m128i da = Min255(BroadcastAlpha(d));
        const __m128i skip = _mm_cmpeq_epi16(BroadcastAlpha(d), _mm_setzero_si128());
        if (_mm_movemask_epi8(skip) == 0xFFFF) continue;
        const __m128i s = Min255(Load2(src + i));
        const __m128i sa = BroadcastAlpha(s);
        const __m128i inside = MulDiv255(da, sa);
        const __m128i sum = _mm_add_epi16(MulDiv255(Min255(d), _mm_sub_epi16(c255, sa)), MulDiv255(s, inside));
        Store2(dst + i, Select(skip, d, _mm_min_epi16(sum, c255)));
    }
    if (i < count) VQReferenceSpans::CompositeInside(dst + i, src + i, count - i);
}

namespace {

// min(255, lane * factor >> 8) for eight lanes with their own 16-bit factors.
inline __m128i ScaleLanes(__m128i v, __m128i factors) {
    const __m128i lo = _mm_mullo_epi16(v, factors);
    const __m128i hi = _mm_mulhi_epu16(v, factors);
    // 32-bit products, shifted right by 8; packs saturates them to the signed 16-bit range.
    const __m128i p0 = _mm_srli_epi32(_mm_unpacklo_epi16(lo, hi), 8);
    const __m128i p1 = _mm_srli_epi32(_mm_unpackhi_epi16(lo, hi), 8);
    return _mm_min_epi16(_mm_packs_epi32(p0, p1), _mm_set1_epi16(255));
}

}  // namespace

void FillPixels(VQPixel* out, const VQPixel& colour, int count) {
    const __m128i two = _mm_set1_epi64x(static_cast<long long>(std::bit_cast<uint64_t>(colour)));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        Store2(out + i, two);
        Store2(out + i + 2, two);
    }
    for (; i < count; ++i) out[i] = colour;
}

void PackPixels(const VQPixel* in, uint8_t* out, int count) {
    int i = 0;
    // Four pixels a step: the signed saturating pack limits each lane to 0 .. 255.
    for (; i + 4 <= count; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm_packus_epi16(a, b));
    }
    if (i < count) VQReferenceSpans::PackPixels(in + i, out + 4 * i, count - i);
}

void ScalePixels(VQPixel* pixels, uint16_t factor, int count) {
    const uint16_t factors[4] = {factor, factor, factor, factor};
    ScalePixelsByLane(pixels, factors, count);
}

void ScalePixelsByLane(VQPixel* pixels, const uint16_t factors[4], int count) {
    const __m128i f = _mm_set_epi16(short(factors[3]), short(factors[2]), short(factors[1]), short(factors[0]),
                                    short(factors[3]), short(factors[2]), short(factors[1]), short(factors[0]));
    int i = 0;
    for (; i + 2 <= count; i += 2) Store2(pixels + i, ScaleLanes(Load2(pixels + i), f));
    if (i < count) VQReferenceSpans::ScalePixelsByLane(pixels + i, factors, count - i);
}
