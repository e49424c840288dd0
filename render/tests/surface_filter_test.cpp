#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "render/raster/VQRasterWorkers.h"
#include "render/filters/VQRenderSurfaceFilter.h"
#include "render/surface/VQRenderBitmap.h"

namespace {

// A bitmap with a single opaque white pixel at (x, y).
void MakeDot(VQRenderBitmap& b, int width, int height, int x, int y) {
    b.Resize(width, height);
    b.Clear();
    b.GetRow(y)[x] = VQPixel(255, 255, 255, 255);
}

std::vector<uint8_t> WriteFilter(const VQRenderSurfaceFilter& filter) {
    VQMemoryFile file;
    {
        VQArchive archive(&file, VQArchive::store);
        filter.Write(archive);
        archive.Close();
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

std::unique_ptr<VQRenderSurfaceFilter> ReadFilter(const std::vector<uint8_t>& bytes) {
    VQMemoryFile file(const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()), false);
    VQArchive archive(&file, VQArchive::load);
    return std::unique_ptr<VQRenderSurfaceFilter>(VQRenderSurfaceFilter::Read(archive));
}

}  // namespace

TEST(SurfaceFilters, BoxBlurWindows) {
    struct Case {
        int32_t amount;
        int32_t scale;
        int first, last;  // the window around the dot, in pixels
    } cases[] = {
        {5 << 16, 1 << 16, -2, 2},   // 5.0 averages 5 pixels
        {4 << 16, 1 << 16, -1, 2},   // 4.0 averages 4: taps at -2 .. +1, so the dot spreads to -1 .. +2
        {1 << 16, 1 << 16, 0, 0},    // one tap: unchanged
        {10 << 16, 2 << 16, -9, 9},  // twice the size stretches the span of 10.0 (9) to 18: 19 taps
        {5 << 16, 2 << 16, -4, 4},   // 5.0 spans 4, at twice the size 8: 9 taps
        {4 << 16, 3 << 15, -2, 2},   // 4.0 spans 3, at 1.5 times 4 (rounded down): 5 taps
    };
    for (const Case& c : cases) {
        VQRenderBitmap b;
        MakeDot(b, 41, 1, 20, 0);
        BoxBlur(b, 1, c.amount, 0, c.scale, c.scale);
        const int taps = c.last - c.first + 1;
        for (int x = 0; x < 41; ++x) {
            const bool in = x >= 20 + c.first && x <= 20 + c.last;
            EXPECT_EQ(b.GetRow(0)[x].a, in ? 255 / taps : 0)
                << "amount " << (c.amount >> 16) << " scale " << c.scale / 65536.0 << " x " << x;
        }
    }
}

TEST(SurfaceFilters, BlurAxesAndPasses) {
    VQRenderSurfaceFilterBlur blur;
    blur.blurX = 0;
    blur.blurY = 3 << 16;
    blur.m_flags = 1 << 3;
    VQRenderBitmap b;
    MakeDot(b, 9, 9, 4, 4);
    blur.Apply(b, 65536, 65536);
    EXPECT_EQ(b.GetRow(4)[3].a, 0);  // not blurred horizontally
    EXPECT_GT(b.GetRow(3)[4].a, 0);  // blurred vertically
    blur.m_flags = 0;  // no passes
    VQRenderBitmap c;
    MakeDot(c, 9, 9, 4, 4);
    blur.Apply(c, 65536, 65536);
    EXPECT_EQ(c.GetRow(4)[4].a, 255);
}

TEST(SurfaceFilters, DropShadowOffsetIsTheDistance) {
    VQRenderSurfaceFilterDropShadow shadow;
    shadow.blurX = shadow.blurY = 0;
    shadow.distance = 4 << 16;
    shadow.angle = 0;
    shadow.color = 0xFF0000FF;
    VQRenderBitmap b;
    MakeDot(b, 12, 1, 2, 0);
    shadow.Apply(b, 65536, 65536);
    EXPECT_EQ(b.GetRow(0)[6], VQPixel(0, 0, 255, 255));  // 4 pixels right, red
    EXPECT_EQ(b.GetRow(0)[2], VQPixel(255, 255, 255, 255));
    EXPECT_EQ(b.GetRow(0)[7].a, 0);
}

// An inner shadow is cast by the object's edges onto its inside: a white block shifted
// two pixels right gets red on its first two columns only, with knockout on them alone.
TEST(SurfaceFilters, InnerShadowFallsInsideTheEdgeItLeaves) {
    const VQPixel white(255, 255, 255, 255), red(0, 0, 255, 255), clear;
    struct Case {
        uint8_t flags;
        VQPixel inside;  // object columns beyond the shadow
    } cases[] = {{VQRenderSurfaceFilterDropShadow::kInner | VQRenderSurfaceFilterDropShadow::kCompositeSource, white},
                 {VQRenderSurfaceFilterDropShadow::kInner | VQRenderSurfaceFilterDropShadow::kKnockout, clear}};
    for (const Case& c : cases) {
        VQRenderSurfaceFilterDropShadow shadow;
        shadow.blurX = shadow.blurY = 0;
        shadow.distance = 2 << 16;
        shadow.angle = 0;
        shadow.color = 0xFF0000FF;
        shadow.m_flags = c.flags;
        VQRenderBitmap b;
        b.Resize(12, 1);
        b.Clear();
        for (int x = 3; x <= 8; ++x) b.GetRow(0)[x] = white;
        shadow.Apply(b, 65536, 65536);
        for (int x = 0; x < 12; ++x) {
            const VQPixel expected = x < 3 || x > 8 ? clear : x < 5 ? red : c.inside;
            EXPECT_EQ(b.GetRow(0)[x], expected) << "flags " << int(c.flags) << " x " << x;
        }
    }
}

TEST(SurfaceFilters, ShadowColourAlphaSetsItsOpacity) {
    VQRenderSurfaceFilterDropShadow shadow;
    shadow.blurX = shadow.blurY = 0;
    shadow.distance = 1 << 16;
    shadow.color = 0x00000080;  // half-transparent black
    VQRenderBitmap b;
    MakeDot(b, 6, 1, 1, 0);
    shadow.Apply(b, 65536, 65536);
    EXPECT_EQ(b.GetRow(0)[2].a, 0x80);
}

TEST(SurfaceFilters, GlowStrength) {
    for (uint16_t strength : {uint16_t(256), uint16_t(512)}) {
        VQRenderSurfaceFilterGlow glow;
        glow.blurX = 3 << 16;
        glow.blurY = 1 << 16;
        glow.strength = strength;
        glow.color = 0x00FF00FF;
        glow.m_flags = 0x40 | 1;  // knockout: the effect alone
        VQRenderBitmap b;
        MakeDot(b, 9, 1, 4, 0);
        glow.Apply(b, 65536, 65536);
        const uint16_t base = 255 / 3;
        EXPECT_EQ(b.GetRow(0)[3].a, strength == 256 ? base : 2 * base) << strength;
    }
}

TEST(SurfaceFilters, MarginsOfAList) {
    VQRenderSurfaceFilterBlur blur;
    blur.blurX = 6 << 16;
    blur.blurY = 0;
    VQRenderSurfaceFilterColor matrix;
    VQPoint margin(0, 0);
    blur.GrowMargin(margin);
    matrix.GrowMargin(margin);
    EXPECT_EQ(margin, VQPoint(6 << 16, 1 << 16));
    VQRenderSurfaceFilterDropShadow shadow;
    shadow.distance = -(2 << 16);
    shadow.blurX = shadow.blurY = 3 << 16;
    shadow.GrowMargin(margin);
    EXPECT_EQ(margin, VQPoint(6 << 16, 5 << 16));
}

TEST(SurfaceFilters, IdentityColourMatrixKeepsPremultipliedPixels) {
    VQRenderSurfaceFilterColor matrix;
    VQRenderBitmap b;
    b.Resize(1, 1);
    b.GetPixels()[0] = VQPixel(40, 60, 100, 128);
    matrix.Apply(b, 65536, 65536);
    // Un-premultiplied, mapped, premultiplied again: within one step of the input.
    EXPECT_NEAR(b.GetPixels()[0].r, 100, 1);
    EXPECT_NEAR(b.GetPixels()[0].g, 60, 1);
    EXPECT_EQ(b.GetPixels()[0].a, 128);
    // A matrix that makes everything opaque red.
    std::fill(std::begin(matrix.m), std::end(matrix.m), 0.0f);
    matrix.m[4] = 255;
    matrix.m[19] = 255;
    matrix.Apply(b, 65536, 65536);
    EXPECT_EQ(b.GetPixels()[0], VQPixel(0, 0, 255, 255));
}

TEST(SurfaceFilters, RecordsReadBackAndClone) {
    std::vector<std::unique_ptr<VQRenderSurfaceFilter>> filters;
    auto shadow = std::make_unique<VQRenderSurfaceFilterDropShadow>();
    shadow->color = 0x11223344;
    shadow->angle = 12345;
    shadow->distance = -77;
    shadow->strength = 300;
    filters.push_back(std::move(shadow));
    auto bevel = std::make_unique<VQRenderSurfaceFilterBevel>();
    bevel->shadowColor = 0x01020304;
    bevel->color = 0xA0B0C0D0;
    bevel->m_flags = 0x9F;
    filters.push_back(std::move(bevel));
    auto glow = std::make_unique<VQRenderSurfaceFilterGradientGlow>();
    glow->gradient.SetCount(2);
    glow->gradient.SetRecordColor(0, 0xFF000000);
    glow->gradient.SetRecordColor(1, 0x00FF00FF);
    glow->gradient.SetRatio(1, 255);
    filters.push_back(std::move(glow));
    auto convolution = std::make_unique<VQRenderSurfaceFilterConvolution>();
    convolution->matrixX = 2;
    convolution->matrixY = 1;
    convolution->matrix = {0.5f, -1.5f};
    filters.push_back(std::move(convolution));
    filters.push_back(std::make_unique<VQRenderSurfaceFilterColor>());
    filters.push_back(std::make_unique<VQRenderSurfaceFilterBlur>());
    filters.push_back(std::make_unique<VQRenderSurfaceFilterGlow>());
    filters.push_back(std::make_unique<VQRenderSurfaceFilterGradientBevel>());
    for (const auto& filter : filters) {
        const std::vector<uint8_t> bytes = WriteFilter(*filter);
        ASSERT_EQ(bytes[0], filter->GetFilterId());
        std::unique_ptr<VQRenderSurfaceFilter> back = ReadFilter(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(WriteFilter(*back), bytes) << int(filter->GetFilterId());
        std::unique_ptr<VQRenderSurfaceFilter> clone(filter->Clone());
        EXPECT_EQ(WriteFilter(*clone), bytes);
    }
    // A cloned convolution filter owns its own matrix.
    auto* original = static_cast<VQRenderSurfaceFilterConvolution*>(filters[3].get());
    std::unique_ptr<VQRenderSurfaceFilter> copy(original->Clone());
    original->matrix[0] = 9;
    EXPECT_EQ(static_cast<VQRenderSurfaceFilterConvolution*>(copy.get())->matrix[0], 0.5f);
    EXPECT_EQ(copy->GetFilterId(), 5);
}

TEST(SurfaceFilters, TruncatedAndUnknownRecords) {
    EXPECT_EQ(ReadFilter({9, 1, 2, 3}), nullptr);
    EXPECT_THROW(ReadFilter({0, 1, 2, 3}), VQArchiveException);
    // A gradient filter of more colours than a gradient holds.
    EXPECT_THROW(ReadFilter({4, 200}), VQArchiveException);
}

// A bevel lit along +x over a half-transparent block with no blur: the left edge, where
// the silhouette ahead is denser, is shadow; the right edge highlight; in between, where
// the silhouette is the same a step back and a step ahead, the block is untouched.
TEST(SurfaceFilters, BevelLightsOnlyWhereTheSilhouetteChanges) {
    const VQPixel grey(64, 64, 64, 128), clear;
    VQRenderSurfaceFilterBevel bevel;
    bevel.blurX = bevel.blurY = 0;
    bevel.distance = 2 << 16;
    bevel.angle = 0;
    bevel.color = 0x0000FFFF;        // highlight blue
    bevel.shadowColor = 0xFF0000FF;  // shadow red
    bevel.m_flags = VQRenderSurfaceFilterDropShadow::kInner | VQRenderSurfaceFilterDropShadow::kCompositeSource | 1;
    VQRenderBitmap b;
    b.Resize(16, 1);
    b.Clear();
    for (int x = 4; x <= 11; ++x) b.GetRow(0)[x] = grey;
    bevel.Apply(b, 65536, 65536);
    for (int x = 0; x < 16; ++x) {
        const VQPixel& p = b.GetRow(0)[x];
        if (x < 4 || x > 11) {
            EXPECT_EQ(p, clear) << x;
        } else if (x < 6) {
            EXPECT_GT(p.r, 2 * p.b) << x;  // shadow
            EXPECT_EQ(p.a, 128) << x;
        } else if (x > 9) {
            EXPECT_GT(p.b, 2 * p.r) << x;  // highlight
            EXPECT_EQ(p.a, 128) << x;
        } else {
            EXPECT_EQ(p, grey) << x;
        }
    }
}

// Knockout keeps the effect where the object is not, in proportion: over a half-transparent
// object about half of it is left, beyond the object all of it.
TEST(SurfaceFilters, KnockoutKeepsTheEffectByTheObjectsAlpha) {
    VQRenderSurfaceFilterBevel bevel;
    bevel.blurX = bevel.blurY = 0;
    bevel.distance = 2 << 16;
    bevel.angle = 0;
    bevel.color = 0x0000FFFF;
    bevel.shadowColor = 0xFF0000FF;
    bevel.m_flags = VQRenderSurfaceFilterDropShadow::kKnockout | 1;
    VQRenderBitmap b;
    b.Resize(16, 1);
    b.Clear();
    for (int x = 4; x <= 11; ++x) b.GetRow(0)[x] = VQPixel(64, 64, 64, 128);
    bevel.Apply(b, 65536, 65536);
    EXPECT_EQ(b.GetRow(0)[3].a, 128);  // beyond the block: the whole effect (shadow of alpha 128)
    EXPECT_NEAR(b.GetRow(0)[4].a, 64, 1);  // within it: 128 x (1 - 128/255)
    EXPECT_EQ(b.GetRow(0)[8].a, 0);    // no effect in the middle
}

// An inner glow lies over the object: on an opaque white block the red of the blurred
// inverted silhouette (alpha 85 at the first pixel inside) tints white towards red by
// exactly that alpha.
TEST(SurfaceFilters, InnerGlowLiesOverTheObject) {
    VQRenderSurfaceFilterGlow glow;
    glow.blurX = 3 << 16;
    glow.blurY = 0;
    glow.color = 0xFF0000FF;
    glow.m_flags = VQRenderSurfaceFilterDropShadow::kInner | VQRenderSurfaceFilterDropShadow::kCompositeSource | 1;
    VQRenderBitmap b;
    b.Resize(12, 1);
    b.Clear();
    for (int x = 3; x <= 8; ++x) b.GetRow(0)[x] = VQPixel(255, 255, 255, 255);
    glow.Apply(b, 65536, 65536);
    EXPECT_EQ(b.GetRow(0)[3], VQPixel(170, 170, 255, 255));
    EXPECT_EQ(b.GetRow(0)[5], VQPixel(255, 255, 255, 255));
    EXPECT_EQ(b.GetRow(0)[1].a, 0);
}

// Without the composite-source flag the object is hidden: only its effect is drawn, an
// outer one whole, an inner one within the object (before, the object was drawn over it).
TEST(SurfaceFilters, WithoutCompositeSourceTheObjectIsNotDrawn) {
    using Flags = VQRenderSurfaceFilterDropShadow;
    const VQPixel white(255, 255, 255, 255), red(0, 0, 255, 255), clear;
    struct Case {
        uint8_t flags;
        VQPixel middle;  // the middle of the object
        VQPixel edge;    // its first pixel
        VQPixel beyond;  // the pixel before it
    } cases[] = {
        // The outer glow beneath the object, or alone, the object's place too.
        {Flags::kCompositeSource | 1, white, white, VQPixel(0, 0, 85, 85)},
        {1, red, VQPixel(0, 0, 170, 170), VQPixel(0, 0, 85, 85)},
        // The inner glow over the object, or alone: none in the middle.
        {Flags::kInner | Flags::kCompositeSource | 1, white, VQPixel(170, 170, 255, 255), clear},
        {Flags::kInner | 1, clear, VQPixel(0, 0, 85, 85), clear},
    };
    for (const Case& c : cases) {
        VQRenderSurfaceFilterGlow glow;
        glow.blurX = 3 << 16;
        glow.blurY = 0;
        glow.color = 0xFF0000FF;
        glow.m_flags = c.flags;
        VQRenderBitmap b;
        b.Resize(12, 1);
        b.Clear();
        for (int x = 3; x <= 8; ++x) b.GetRow(0)[x] = white;
        glow.Apply(b, 65536, 65536);
        EXPECT_EQ(b.GetRow(0)[6], c.middle) << "flags " << int(c.flags);
        EXPECT_EQ(b.GetRow(0)[3], c.edge) << "flags " << int(c.flags);
        EXPECT_EQ(b.GetRow(0)[2], c.beyond) << "flags " << int(c.flags);
    }
}

namespace {

// A premultiplied picture with some of everything: opaque, translucent and clear pixels.
void MakeBusyPicture(VQRenderBitmap& b, int width, int height) {
    b.Resize(width, height);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            const uint16_t a = (x / 7 + y / 5) % 3 == 0 ? 0 : (x + y) % 4 == 0 ? 255 : uint16_t((seed >> 16) & 0xFF);
            auto lane = [&](int shift) { return uint16_t((((seed >> shift) & 0xFF) * a) >> 8); };
            b.GetRow(y)[x] = VQPixel(lane(3), lane(9), lane(13), a);
        }
    }
    b.SetTransparency(true);
}

std::vector<std::unique_ptr<VQRenderSurfaceFilter>> EveryKindOfFilter() {
    std::vector<std::unique_ptr<VQRenderSurfaceFilter>> filters;
    auto blur = std::make_unique<VQRenderSurfaceFilterBlur>();
    blur->blurX = 9 << 16;
    blur->blurY = 4 << 16;
    blur->m_flags = 2 << 3;
    filters.push_back(std::move(blur));
    auto shadow = std::make_unique<VQRenderSurfaceFilterDropShadow>();
    shadow->distance = 5 << 16;
    shadow->angle = 40000;
    shadow->m_flags = VQRenderSurfaceFilterDropShadow::kInner | 2;
    shadow->strength = 400;
    filters.push_back(std::move(shadow));
    auto glow = std::make_unique<VQRenderSurfaceFilterGlow>();
    glow->color = 0x00FF0080;
    filters.push_back(std::move(glow));
    auto bevel = std::make_unique<VQRenderSurfaceFilterBevel>();
    bevel->distance = 3 << 16;
    bevel->angle = 51472;
    bevel->m_flags = VQRenderSurfaceFilterDropShadow::kOnTop | 1;
    filters.push_back(std::move(bevel));
    for (bool gradientBevel : {false, true}) {
        std::unique_ptr<VQRenderSurfaceFilterGradientGlow> gradient;
        if (gradientBevel) {
            gradient = std::make_unique<VQRenderSurfaceFilterGradientBevel>();
        } else {
            gradient = std::make_unique<VQRenderSurfaceFilterGradientGlow>();
        }
        gradient->gradient.SetCount(2);
        gradient->gradient.SetRecordColor(0, 0xFF000000);
        gradient->gradient.SetRecordColor(1, 0x00FF00FF);
        gradient->gradient.SetRatio(1, 255);
        gradient->gradient.BuildRamp(gradient->gradient.GetRecordColors(), gradient->gradient.GetRamp(), !gradientBevel);
        gradient->distance = 2 << 16;
        filters.push_back(std::move(gradient));
    }
    auto convolution = std::make_unique<VQRenderSurfaceFilterConvolution>();
    convolution->matrixX = 3;
    convolution->matrixY = 5;
    convolution->matrix = {0, 1, 0, 1, -2, 1, 0.5f, 3, 0.5f, 1, 0, 1, 0, 1, 0};
    convolution->divisor = 7;
    convolution->bias = 3;
    convolution->m_flags = 0;  // the default colour beyond the edges
    convolution->defaultColor = 0x10204080;
    filters.push_back(std::move(convolution));
    auto matrix = std::make_unique<VQRenderSurfaceFilterColor>();
    matrix->m[1] = 0.5f;
    matrix->m[18] = 0.75f;
    matrix->m[19] = 20;
    filters.push_back(std::move(matrix));
    return filters;
}

}  // namespace

// Filters share their rows out to the raster workers: the picture must not depend on how
// many there are.
TEST(SurfaceFilters, PicturesAreTheSameOnAnyNumberOfWorkers) {
    for (const auto& filter : EveryKindOfFilter()) {
        std::vector<VQPixel> pictures[2];
        for (int run = 0; run < 2; ++run) {
            InitRasterWorkers(run == 0 ? 1 : 5);
            VQRenderBitmap b;
            MakeBusyPicture(b, 301, 203);
            filter->Apply(b, 3 << 15, 5 << 14);
            pictures[run].assign(b.GetPixels(), b.GetPixels() + 301 * 203);
        }
        EXPECT_TRUE(pictures[0] == pictures[1]) << "filter " << int(filter->GetFilterId());
    }
    InitRasterWorkers(1);
}

// Regression: a 255 x 255 convolution over a 600 x 600 object took 81 seconds on one
// thread; now work that large leaves the object as it is, while a small matrix still acts.
TEST(SurfaceFilters, ConvolutionTooCostlyForTheObjectDrawsItPlainly) {
    VQRenderSurfaceFilterConvolution convolution;
    convolution.matrixX = convolution.matrixY = 255;
    convolution.matrix.assign(255 * 255, 1.0f);
    convolution.divisor = 255 * 255;
    VQRenderBitmap b, original;
    MakeBusyPicture(b, 600, 600);
    original.Assign(b);
    convolution.Apply(b, 65536, 65536);
    EXPECT_EQ(std::memcmp(b.GetPixels(), original.GetPixels(), 600 * 600 * sizeof(VQPixel)), 0);
    convolution.matrixX = convolution.matrixY = 3;
    convolution.matrix.assign(9, 1.0f);
    convolution.divisor = 9;
    convolution.Apply(b, 65536, 65536);
    EXPECT_NE(std::memcmp(b.GetPixels(), original.GetPixels(), 600 * 600 * sizeof(VQPixel)), 0);
}
