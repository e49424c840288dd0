// Span fills: gradient ramp indexes, bitmap sampling (clamped, repeating, bilinear,
// averaged, unsmoothed) and colour tables, with the fast bitmap span held to its plain
// pixel-by-pixel form.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "render/raster/VQSpanFill.h"
#include "render/styles/VQColorTransformPixels.h"
#include "render/surface/VQRenderBitmap.h"

namespace {

// A ramp whose entry i has red = i, so that a sampled pixel tells its index.
struct IndexRamp {
    VQPixel entries[256];
    IndexRamp() {
        for (int i = 0; i < 256; ++i) entries[i] = VQPixel(0, 0, uint16_t(i), 255);
    }
};

// A gradient style whose sampling matrix is the given one (pixel * 256 to gradient space).
struct GradientStyle {
    VQRasterFillContext context;
    VQRasterFillStyle style;
    IndexRamp ramp;
    GradientStyle(uint16_t kind, const VQRenderMatrix& matrix, uint8_t spread = 0) {
        context.fixedMatrix = matrix;
        context.spread = spread;
        style.context = &context;
        style.ramp = ramp.entries;
        style.fillKind = kind;
        style.flags = VQRasterFillStyle::kNeedsSampling;
    }
};

// A bitmap of w x h whose texel (x, y) has blue = x, green = y.
void CoordinateBitmap(VQRenderBitmap& b, int w, int h) {
    b.Resize(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) b.GetRow(y)[x] = VQPixel(uint16_t(x), uint16_t(y), 0, 255);
    }
}

struct BitmapStyle {
    VQRasterFillContext context;
    VQRasterFillStyle style;
    // texels = pixel * scale + offset on both axes
    BitmapStyle(const VQRenderBitmap& bitmap, uint16_t kind, float scale, float offsetX, float offsetY = 0,
                bool filtered = false) {
        context.floatMatrix.SetScale(scale, scale);
        context.floatMatrix.tx = offsetX;
        context.floatMatrix.ty = offsetY;
        style.context = &context;
        style.bitmap = &bitmap;
        style.fillKind = kind;
        style.flags = uint16_t(VQRasterFillStyle::kNeedsSampling | (filtered ? VQRasterFillStyle::kFiltered : 0));
    }
};

}  // namespace

TEST(SpanFill, LinearAndRadialRampIndexes) {
    InitRasterTables();
    // u = the pixel position itself (x * 256 + 128 at a pixel centre) shifted by tx.
    struct Case {
        uint16_t kind;
        int32_t tx;
        int expected;
    } cases[] = {
        {VQRasterFillStyle::kKindLinearGradient, 0x3FFFFF - 128, 255},   // the last step
        {VQRasterFillStyle::kKindLinearGradient, -0x400001 - 128, 0},    // beyond the start: padded
        {VQRasterFillStyle::kKindLinearGradient, -128, 128},             // the middle
        {VQRasterFillStyle::kKindLinearGradient, 0x7FFFFFF, 255},        // far beyond the end
        {VQRasterFillStyle::kKindRadialGradient, 0x400000 - 128, 255},   // on the circle
        {VQRasterFillStyle::kKindRadialGradient, 0x7FFFFFF, 255},        // far outside it
        {VQRasterFillStyle::kKindRadialGradient, -128, 0},               // at the centre
    };
    for (const Case& c : cases) {
        GradientStyle g(c.kind, VQRenderMatrix(65536, 0, 0, 65536, c.tx, -128));
        VQPixel out;
        FillStyleSpan(g.style, 0, 0, 0, &out);
        EXPECT_EQ(out.r, c.expected) << "kind " << c.kind << " tx " << c.tx;
        EXPECT_EQ(SampleStyle(g.style, 0, 0), out);
    }
}

TEST(SpanFill, SpreadModesContinueTheRamp) {
    InitRasterTables();
    // One ramp length (0x800000 in gradient units) every 256 pixels: 1/256 of the ramp a pixel.
    const VQRenderMatrix matrix(0x800000 / 256 * 256, 0, 0, 65536, -0x400000 - 128 * 0x80, 0);
    struct Case {
        uint8_t spread;
        int32_t x;
        int expected;
    } cases[] = {{0, 300, 255}, {1, 300, 211}, {2, 300, 44}, {0, -20, 0}, {1, -20, 20}, {2, -20, 236}};
    for (const Case& c : cases) {
        GradientStyle g(VQRasterFillStyle::kKindLinearGradient, matrix, c.spread);
        VQPixel out;
        FillLinearGradientSpan(g.style, 0, c.x, c.x, &out);
        EXPECT_NEAR(out.r, c.expected, 1) << "spread " << int(c.spread) << " x " << c.x;
    }
}

TEST(SpanFill, FocalGradientMovesTheCentre) {
    InitRasterTables();
    // One pixel is 0x8000 gradient units, so the circle (0x400000) is 128 pixels in radius
    // around pixel 0.
    const VQRenderMatrix matrix(0x8000 * 256, 0, 0, 0x8000 * 256, -0x4000, -0x4000);
    GradientStyle plain(VQRasterFillStyle::kKindRadialGradient, matrix);
    GradientStyle focal(VQRasterFillStyle::kKindFocalGradient, matrix);
    focal.context.focalPoint = 128;  // half way to the right edge
    VQPixel atFocus, atCentre, plainCentre;
    FillStyleSpan(focal.style, 0, 64, 64, &atFocus);
    FillStyleSpan(focal.style, 0, 0, 0, &atCentre);
    FillStyleSpan(plain.style, 0, 0, 0, &plainCentre);
    EXPECT_LE(atFocus.r, 1);      // the ramp starts at the focal point
    EXPECT_NEAR(atCentre.r, 85, 1);  // the circle's centre lies a third of the way out
    EXPECT_LE(plainCentre.r, 1);  // a plain radial gradient starts at the centre
    VQPixel edge;
    FillStyleSpan(focal.style, 0, -127, -127, &edge);
    EXPECT_GE(edge.r, 254);  // and it still ends on the circle
}

TEST(SpanFill, BitmapSampling) {
    InitRasterTables();
    VQRenderBitmap b;
    CoordinateBitmap(b, 4, 4);
    auto blues = [](const std::vector<VQPixel>& pixels) {
        std::vector<int> out;
        for (const VQPixel& p : pixels) out.push_back(p.b);
        return out;
    };
    {
        // Clipped, drawn 10 texels to the right: the left column repeats over them.
        BitmapStyle s(b, VQRasterFillStyle::kKindClippedBitmap, 1.0f, -10.0f);
        std::vector<VQPixel> row(14);
        FillBitmapSpan(s.style, 0, 0, 13, row.data());
        EXPECT_EQ(blues(row), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}));
    }
    {
        // Repeating, one texel a pixel: columns in order, round and round, also to the left.
        BitmapStyle s(b, VQRasterFillStyle::kKindBitmap, 1.0f, 0.0f);
        std::vector<VQPixel> row(11);
        FillBitmapSpan(s.style, 0, -3, 7, row.data());
        EXPECT_EQ(blues(row), (std::vector<int>{1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}));
    }
    {
        // Half size: each pixel averages a 3 x 3 box of texels (centre +- 1).
        VQRenderBitmap big;
        CoordinateBitmap(big, 16, 16);
        BitmapStyle s(big, VQRasterFillStyle::kKindClippedBitmap, 2.0f, 0.0f, 0.0f, true);
        VQPixel out;
        FillBitmapSpan(s.style, 3, 3, 3, &out);
        EXPECT_EQ(out.b, 6);  // (5 + 6 + 7) / 3
        EXPECT_EQ(out.g, 6);
    }
    {
        // Unsmoothed kinds take the nearest texel; smoothed ones blend with the next.
        VQRenderBitmap two;
        two.Resize(2, 1);
        two.GetRow(0)[0] = VQPixel(0, 0, 0, 255);
        two.GetRow(0)[1] = VQPixel(200, 200, 200, 255);
        BitmapStyle smooth(two, VQRasterFillStyle::kKindClippedBitmap, 1.0f, 0.5f, 0.0f, true);
        BitmapStyle nearest(two, VQRasterFillStyle::kKindClippedBitmapNoSmoothing, 1.0f, 0.5f, 0.0f, true);
        VQPixel a, c;
        FillBitmapSpan(smooth.style, 0, 0, 0, &a);
        FillBitmapSpan(nearest.style, 0, 0, 0, &c);
        EXPECT_EQ(a.b, 100);
        EXPECT_EQ(c.b, 0);
    }
}

// The fast bitmap span (wrapping once per run) against the plain per-pixel form, for every
// bitmap kind under random scales, rotations and offsets.
TEST(SpanFill, BitmapSpanMatchesPlainForm) {
    InitRasterTables();
    std::mt19937 rng(5);
    VQRenderBitmap b;
    b.Resize(7, 5);
    for (int i = 0; i < 35; ++i) b.GetPixels()[i] = VQPixel(uint16_t(rng() % 256), uint16_t(rng() % 256), uint16_t(rng() % 256), 255);
    std::uniform_real_distribution<float> coefficient(-3.0f, 3.0f), offset(-40.0f, 40.0f);
    for (int round = 0; round < 400; ++round) {
        VQRasterFillContext context;
        context.floatMatrix = VQRenderFloatMatrix();
        context.floatMatrix.a = coefficient(rng);
        context.floatMatrix.b = round % 3 ? coefficient(rng) : 0.0f;
        context.floatMatrix.c = coefficient(rng);
        context.floatMatrix.d = coefficient(rng);
        context.floatMatrix.tx = offset(rng);
        context.floatMatrix.ty = offset(rng);
        VQRasterFillStyle style;
        style.context = &context;
        style.bitmap = &b;
        style.fillKind = uint16_t(0x40 + round % 4);
        style.flags = uint16_t(VQRasterFillStyle::kNeedsSampling | (round % 5 ? VQRasterFillStyle::kFiltered : 0));
        std::vector<VQPixel> fast(50), plain(50);
        const int32_t y = int32_t(rng() % 40) - 20, x0 = int32_t(rng() % 40) - 20;
        FillBitmapSpan(style, y, x0, x0 + 49, fast.data());
        VQReferenceSpans::FillBitmapSpan(style, y, x0, x0 + 49, plain.data());
        for (int i = 0; i < 50; ++i) ASSERT_EQ(fast[size_t(i)], plain[size_t(i)]) << "round " << round << " pixel " << i;
    }
}

TEST(SpanFill, ColourTables) {
    VQRenderColorTable table;
    VQRenderColorTransform identity;
    EXPECT_FALSE(BuildColorTable(identity, false, table));
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(table.red[i], i);
        EXPECT_EQ(table.alpha[i], i);
    }
    VQRenderColorTransform lower;
    lower.alphaAdd = -10;
    lower.UpdateIdentityFlag();
    EXPECT_TRUE(BuildColorTable(lower, false, table));
    EXPECT_EQ(table.alpha[0], 0);
    EXPECT_EQ(table.alpha[255], 245);
    // Alpha that changes: colours are mapped straight and premultiplied by the new alpha; a
    // pixel whose alpha maps to 0 becomes all zeros.
    VQPixel pixels[2] = {VQPixel(100, 100, 100, 200), VQPixel(5, 5, 5, 8)};
    ApplyColorTable(table, pixels, 2);
    EXPECT_EQ(pixels[0].a, 190);
    EXPECT_EQ(pixels[0].b, 95);  // 100 / 200 straight = 127.5 -> 128, times 190 / 255
    EXPECT_EQ(pixels[1], VQPixel());
    // The transform applied to colour words: an opaque colour through alpha add -1 is
    // transparent; adds and multipliers saturate.
    VQRenderColorTransform t;
    t.alphaAdd = -1;
    t.redMult = 512;
    t.UpdateIdentityFlag();
    uint32_t colours[1] = {0x80FF00FF};
    EXPECT_TRUE(ApplyColorTransformToColors(t, colours, colours, 1));
    EXPECT_EQ(colours[0], 0xFFFF00FEu);
}
