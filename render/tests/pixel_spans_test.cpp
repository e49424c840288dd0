/*
 * Checks the span routines that blend, composite, scale, fill and pack runs of pixels, in two
 * ways. A randomised test runs routines and their VQReferenceSpans or standard library
 * counterparts on equal copies and demands identical results, while the later tests compare small
 * hand-picked pixels with worked values. Most routines change a pixel run in place, so the tests
 * copy the input wherever it is needed again. Argument order differs: the blend routines take the
 * source first, the composite routines the destination.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "render/surface/VQPixelSpans.h"

namespace {

// Random premultiplied-looking pixels, with a good share of alpha 0 and 255.
std::vector<VQPixel> RandomPixels(std::mt19937& rng, int count, bool premultiplied) {
    std::vector<VQPixel> pixels(count);
    std::uniform_int_distribution<int> lane(0, 255), pick(0, 3);
    for (VQPixel& p : pixels) {
        // Kinds 0 and 1 force alpha 0 and 255, each for about a quarter of the pixels; the other
        // half draws it from the full range.
        const int kind = pick(rng);
        p.a = uint16_t(kind == 0 ? 0 : kind == 1 ? 255 : lane(rng));
        // Reads p.a, so alpha has to be set before the first call. Scaling by alpha / 255 with
        // truncation keeps a premultiplied colour at or below its alpha: lane 200 at alpha 128
        // gives 100.
        auto colour = [&] { return uint16_t(premultiplied ? lane(rng) * p.a / 255 : lane(rng)); };
        p.b = colour();
        p.g = colour();
        p.r = colour();
    }
    return pixels;
}

}  // namespace

// The vector routines against their plain forms, on many random runs of odd and even
// lengths, with both valid premultiplied pixels and arbitrary lane values.
TEST(PixelSpans, VectorRoutinesMatchPlainForms) {
    // The fixed seed gives the same run each time, so a failure can be reproduced.
    std::mt19937 rng(1234);
    for (int round = 0; round < 400; ++round) {
        // Lengths cycle through 1 to 37. As 37 is odd and premultiplied alternates by round, a
        // length meets both kinds of pixels: rounds 0 and 37 both use length 1, the first
        // premultiplied and the second not.
        const int count = 1 + round % 37;
        const bool premultiplied = round % 2 == 0;
        const std::vector<VQPixel> src = RandomPixels(rng, count, premultiplied);
        const std::vector<VQPixel> dst = RandomPixels(rng, count, premultiplied);

        {
            std::vector<VQPixel> a = dst, b = dst;
            BlendNormal(src.data(), a.data(), count);
            VQReferenceSpans::BlendNormal(src.data(), b.data(), count);
            for (int i = 0; i < count; ++i) ASSERT_EQ(a[i], b[i]) << "BlendNormal " << i;
        }
        {
            std::vector<VQPixel> a = dst, b = dst;
            CompositeBehind(a.data(), src.data(), count);
            VQReferenceSpans::CompositeBehind(b.data(), src.data(), count);
            for (int i = 0; i < count; ++i) ASSERT_EQ(a[i], b[i]) << "CompositeBehind " << i;
        }
        {
            std::vector<VQPixel> a = dst, b = dst;
            CompositeInside(a.data(), src.data(), count);
            VQReferenceSpans::CompositeInside(b.data(), src.data(), count);
            for (int i = 0; i < count; ++i) ASSERT_EQ(a[i], b[i]) << "CompositeInside " << i;
        }
        {
            // Three factors stay below 1024, while the last can take any 16-bit value, since the
            // cast wraps results from 65536 up (69999 becomes 4463).
            const uint16_t factors[4] = {uint16_t(rng() % 1024), uint16_t(rng() % 1024), uint16_t(rng() % 1024),
                                         uint16_t(rng() % 70000)};
            std::vector<VQPixel> a = dst, b = dst;
            ScalePixelsByLane(a.data(), factors, count);
            VQReferenceSpans::ScalePixelsByLane(b.data(), factors, count);
            for (int i = 0; i < count; ++i) ASSERT_EQ(a[i], b[i]) << "ScalePixelsByLane " << i;
            // Both copies were scaled just above, so they start over from dst.
            a = dst, b = dst;
            ScalePixels(a.data(), factors[0], count);
            VQReferenceSpans::ScalePixels(b.data(), factors[0], count);
            for (int i = 0; i < count; ++i) ASSERT_EQ(a[i], b[i]) << "ScalePixels " << i;
        }
        {
            // Lanes anywhere in 16 bits (negative and above 255 as signed values).
            std::vector<VQPixel> wide = src;
            // The limits 300 and 260 put many lanes close to 255, on both sides of where a byte
            // overflows.
            for (VQPixel& p : wide) p = VQPixel(uint16_t(rng()), uint16_t(rng() % 300), uint16_t(rng()), uint16_t(rng() % 260));
            std::vector<uint8_t> a(4 * size_t(count)), b(4 * size_t(count));
            PackPixels(wide.data(), a.data(), count);
            VQReferenceSpans::PackPixels(wide.data(), b.data(), count);
            ASSERT_EQ(a, b) << "PackPixels";
        }
        if (count > 0) {
            // From the second pixel on, so that the stores do not start aligned.
            std::vector<VQPixel> a = dst, b = dst;
            // Length 1 fills nothing. The comparison still starts at pixel 0, which catches a
            // store before the start of the run.
            FillPixels(a.data() + 1, src[0], count - 1);
            std::fill_n(b.data() + 1, count - 1, src[0]);
            for (int i = 0; i < count; ++i) ASSERT_EQ(a[i], b[i]) << "FillPixels " << i;
        }
    }
}

// Takes the rounding of expected products from VQMulDiv255, so the tests below do not fix it by
// hand.
constexpr uint16_t M(uint32_t x, uint32_t y) { return uint16_t(VQMulDiv255(x, y)); }

TEST(PixelSpans, NormalOverFormula) {
    // s + d * (255 - sa) / 255 and the union alpha.
    VQPixel src[3] = {{64, 0, 0, 128}, {0, 0, 0, 0}, {10, 20, 30, 255}};
    VQPixel dst[3] = {{200, 100, 50, 255}, {200, 100, 50, 255}, {1, 2, 3, 4}};
    BlendNormal(src, dst, 3);
    EXPECT_EQ(dst[0], VQPixel(64 + M(200, 127), M(100, 127), M(50, 127), 255));
    // A transparent source leaves its destination exactly as it was, also inside a pair.
    EXPECT_EQ(dst[1], VQPixel(200, 100, 50, 255));
    // An opaque source leaves the destination a weight of 255 - 255 = 0, so its colours and its
    // alpha of 4 vanish.
    EXPECT_EQ(dst[2], VQPixel(10, 20, 30, 255));
}

TEST(PixelSpans, BlendModeFormulas) {
    // With both pixels opaque the alpha weights drop out, and each mode reduces to simple
    // arithmetic on the lanes.
    const VQPixel s(100, 150, 200, 255);
    const VQPixel d(50, 200, 100, 255);
    // Add and subtract are limited per lane: 200 + 150 = 350 becomes 255, and 50 - 100 becomes 0,
    // subtract being destination minus source. Invert ignores the source colour: 255 - 50 = 205.
    struct Case {
        uint8_t mode;
        VQPixel expected;
    } cases[] = {
        {kBlendMultiply, VQPixel(M(100, 50), M(150, 200), M(200, 100), 255)},
        {kBlendScreen, VQPixel(150 - M(100, 50), 350 - M(150, 200), 300 - M(200, 100), 255)},
        {kBlendLighten, VQPixel(100, 200, 200, 255)},
        {kBlendDarken, VQPixel(50, 150, 100, 255)},
        {kBlendDifference, VQPixel(50, 50, 100, 255)},  // s + d - 2 * min(s * da, d * sa) / 255
        {kBlendAdd, VQPixel(150, 255, 255, 255)},
        {kBlendSubtract, VQPixel(0, 50, 0, 255)},
        {kBlendInvert, VQPixel(205, 55, 155, 255)},
        {kBlendAlpha, VQPixel(50, 200, 100, 255)},
        {kBlendErase, VQPixel(0, 0, 0, 0)},
        {kBlendLayer, VQPixel(100, 150, 200, 255)},
    };
    for (const Case& c : cases) {
        VQPixel out = d;
        VQBlendPixel(c.mode, s, out);
        EXPECT_EQ(out, c.expected) << "mode " << int(c.mode);
    }
}

TEST(PixelSpans, AlphaAndEraseModesScaleTheWholeDestinationPixel) {
    // A half-transparent source keeps (alpha) or removes (erase) part of the layer: the
    // premultiplied destination stays premultiplied, its alpha scaled with its colour.
    const VQPixel s(0, 0, 0, 102);
    // Alpha 102 is 0.4 of 255 and the remaining 153 is 0.6, so lane 50 splits into 20 kept and 30
    // left after erasing.
    const VQPixel d(50, 200, 100, 255);
    VQPixel kept = d, erased = d;
    VQBlendPixel(kBlendAlpha, s, kept);
    VQBlendPixel(kBlendErase, s, erased);
    EXPECT_EQ(kept, VQPixel(M(50, 102), M(200, 102), M(100, 102), 102));
    EXPECT_EQ(erased, VQPixel(M(50, 153), M(200, 153), M(100, 153), 153));
}

TEST(PixelSpans, LightenAndDarkenOfEqualPixelsTakeTheSecondForm) {
    const VQPixel s(80, 80, 80, 200), d(80, 80, 80, 200);
    for (uint8_t mode : {kBlendLighten, kBlendDarken}) {
        VQPixel out = d;
        VQBlendPixel(mode, s, out);
        // One pixel counts in full and the other by 255 - 200 = 55: 80 + 17 = 97.
        EXPECT_EQ(out.b, 80 + M(80, 55)) << int(mode);
    }
}

TEST(PixelSpans, AddLimitsAlphaAndSubtractNeverGoesNegative) {
    VQPixel s(255, 255, 255, 255), d(255, 0, 10, 255);
    BlendAdd(&s, &d, 1);
    EXPECT_EQ(d, VQPixel(255, 255, 255, 255));
    VQPixel d2(0, 5, 10, 255);
    // In a 16-bit lane, 5 - 255 without a limit would wrap to 65286. The destination's alpha is
    // not reduced.
    BlendSubtract(&s, &d2, 1);
    EXPECT_EQ(d2, VQPixel(0, 0, 0, 255));
}

TEST(PixelSpans, ModesAboveFourteenComposeNothing) {
    // A null result means there is no routine for the mode, so callers must test it before calling
    // through it.
    EXPECT_EQ(VQGetBlendSpan(15), nullptr);
    EXPECT_EQ(VQGetBlendSpan(255), nullptr);
    VQPixel d(0, 0, 255, 255);
    VQBlendPixel(15, VQPixel(255, 0, 0, 255), d);
    EXPECT_EQ(d, VQPixel(0, 0, 255, 255));
}

TEST(PixelSpans, OverlayUsesDestinationTestAndHardLightSourceTest) {
    // Dark destination: overlay multiplies (first form); bright source: hard light screens.
    const VQPixel s(200, 200, 200, 255), d(40, 40, 40, 255);
    VQPixel o = d, h = d;
    BlendOverlay(&s, &o, 1);
    BlendHardLight(&s, &h, 1);
    // The product is rounded before doubling: 200 * 40 / 255 gives 31, hence 62, where doubling
    // first would give 63.
    EXPECT_EQ(o.b, 2 * M(200, 40));
    // Here doubling comes before the single rounded division: 55 and 215 are the inverted lanes,
    // 23650 / 255 rounds to 93, and the result is 162.
    EXPECT_EQ(h.b, 255 - (2 * 55 * 215 + 127) / 255);
    // Overlay skips transparent sources.
    VQPixel t = d;
    const VQPixel clear(0, 0, 0, 0);
    BlendOverlay(&clear, &t, 1);
    EXPECT_EQ(t, d);
}

TEST(PixelSpans, FilterCompositing) {
    VQPixel d[2] = {{0, 0, 0, 254}, {10, 10, 10, 100}};
    const VQPixel s[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    // The destination's alpha decides: at 254, though not fully opaque, the pixel is cleared; at
    // 100 it is replaced by the source unscaled.
    CompositeKnockoutOutside(d, s, 2);
    EXPECT_EQ(d[0], VQPixel());
    EXPECT_EQ(d[1], s[1]);

    VQPixel k[2] = {{0, 0, 0, 0}, {9, 9, 9, 128}};
    const VQPixel e[2] = {{50, 50, 50, 200}, {50, 50, 50, 200}};
    CompositeKnockoutInside(k, e, 2);
    EXPECT_EQ(k[0], VQPixel());
    // Only alpha is scaled by the destination's alpha, 200 * 128 / 255 = 100; the colour is copied
    // as it is.
    EXPECT_EQ(k[1], VQPixel(50, 50, 50, M(200, 128)));

    VQPixel first[2] = {{1, 1, 1, 100}, {2, 2, 2, 50}};
    const VQPixel second[2] = {{7, 7, 7, 40}, {8, 8, 8, 90}};
    // The pixel with the larger alpha gives the colour, and the difference becomes the alpha: 100
    // - 40 = 60 keeps the first, 90 - 50 = 40 takes the second.
    MergeHighlightShadow(first, second, 2);
    EXPECT_EQ(first[0], VQPixel(1, 1, 1, 60));
    EXPECT_EQ(first[1], VQPixel(8, 8, 8, 40));
}

TEST(PixelSpans, ScalingSaturates) {
    VQPixel p[3] = {{100, 200, 255, 255}, {1, 2, 3, 4}, {128, 0, 0, 128}};
    // A factor of 256 stands for 1, so 512 doubles the lanes, alpha included; 128 becomes 256 and
    // is cut to 255.
    ScalePixels(p, 512, 3);
    EXPECT_EQ(p[0], VQPixel(200, 255, 255, 255));
    EXPECT_EQ(p[1], VQPixel(2, 4, 6, 8));
    EXPECT_EQ(p[2], VQPixel(255, 0, 0, 255));
    VQPixel q(100, 100, 100, 128);
    PremultiplyPixels(&q, 1);
    // Colours are scaled by alpha, 100 * 128 / 255 = 50, while alpha itself stays 128.
    EXPECT_EQ(q, VQPixel(M(100, 128), M(100, 128), M(100, 128), 128));
}
