#include <gtest/gtest.h>

#include <cmath>

#include "studio/shell/looks/VQLookSurface.h"

namespace {

std::vector<uint32_t> Column(const VQLookSurface& s, int32_t x) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < s.Height(); ++y) out.push_back(s.Rgb(x, y));
    return out;
}

}  // namespace

TEST(LookGradient, AVerticalGradientTakesTheHighByteOfSixteenBitSteps) {
    VQLookSurface s(3, 4, 0x123456);
    VQGradientFillRect(s, 0x000000, 0xFF0000, VQRect(0, 0, 3, 4));
    EXPECT_EQ(Column(s, 0), (std::vector<uint32_t>{0x000000, 0x3F0000, 0x7F0000, 0xBF0000}));
    EXPECT_EQ(Column(s, 2), Column(s, 0));
    // Descending channels truncate towards the top colour's side as well.
    VQGradientFillRect(s, 0x00FF80, 0x000000, VQRect(0, 0, 3, 4));
    EXPECT_EQ(Column(s, 1), (std::vector<uint32_t>{0x00FF80, 0x00BF60, 0x007F40, 0x003F20}));
}

TEST(LookGradient, BandsAtZeroTwentyAndFortyFivePercent) {
    struct Case {
        int percent;
        bool twoBands;
        int32_t height;
        std::vector<uint32_t> expected;
    };
    // Colours: 1 red, 2 black, 3 green, 4 blue.
    const uint32_t red = 0xFF0000, black = 0x000000, green = 0x00FF00, blue = 0x0000FF;
    const Case cases[] = {
        // 0 %: band 1 ends above the top and band 3 starts below the bottom; the middle
        // band spans the rectangle and one row beyond each edge (rows 1 to 4 of 6).
        {0, false, 4, {0x00002A, 0x000055, 0x00007F, 0x0000AA}},
        // 20 % of 10: d = 2, band 1 is row 0, band 3 starts at row 9 (blue at its start).
        {20, false, 10, {red, black, 0x00001F, 0x00003F, 0x00005F, 0x00007F, 0x00009F, 0x0000BF, 0x0000DF, blue}},
        // 45 % of 10, two bands: d = 4, band 1 rows 0-2, then blue to green from row 3.
        {45, true, 10, {red, 0xAA0000, 0x550000, blue, 0x0024DA, 0x0048B6, 0x006D91, 0x00916D, 0x00B648, 0x00DA24}},
    };
    for (const Case& c : cases) {
        VQLookSurface s(2, c.height, 0x777777);
        VQDrawBandGradient(s, VQRect(0, 0, 2, c.height), red, black, green, blue, c.percent, 255, c.twoBands);
        EXPECT_EQ(Column(s, 1), c.expected) << c.percent << "%";
    }
}

TEST(LookGradient, BandsDrawNothingOutsideTheirRectangle) {
    VQLookSurface s(2, 8, 0x777777);
    VQDrawBandGradient(s, VQRect(0, 2, 2, 6), 0xFF0000, 0x000000, 0x00FF00, 0x0000FF, 0, 255, false);
    EXPECT_EQ(s.Rgb(0, 1), 0x777777u);
    EXPECT_EQ(s.Rgb(0, 6), 0x777777u);
    EXPECT_NE(s.Rgb(0, 2), 0x777777u);
}

TEST(LookGradient, OpacityBelowFullBlendsOverWhatIsThere) {
    for (int opacity : {255, 254, 128, 0}) {
        VQLookSurface s(1, 4, 0x000000);
        VQDrawBandGradient(s, VQRect(0, 0, 1, 4), 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 20, opacity, false);
        const uint32_t channel = (0xFFu * uint32_t(opacity) + 127) / 255;
        EXPECT_EQ(s.Rgb(0, 2), channel << 16 | channel << 8 | channel) << opacity;
    }
    // 254 goes through the blend: white over black is 254, not 255.
    VQLookSurface s(1, 1, 0x000000);
    VQDrawBandGradient(s, VQRect(0, 0, 1, 1), 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 20, 254, false);
    EXPECT_EQ(s.Rgb(0, 0), 0xFEFEFEu);
}

TEST(LookGradient, SmartMixWeighsTheColoursAndScalesTheLightness) {
    EXPECT_EQ(VQSmartMixColors(0xFFFFFF, 0x000000, 1.0, 1, 3), 0x3F3F3Fu);
    EXPECT_EQ(VQSmartMixColors(0xFFFFFF, 0x000000, 2.0, 1, 3), 0x7E7E7Eu);
    EXPECT_EQ(VQSmartMixColors(0xFFFFFF, 0xFFFFFF, 2.0, 1, 3), 0xFFFFFFu);  // at most full lightness
    EXPECT_EQ(VQSmartMixColors(0xFF0000, 0xFF0000, 0.5, 1, 3), 0x800000u);
    EXPECT_EQ(VQSmartMixColors(0xFF0000, 0xFF0000, 1.0, -1, 3), 0u);
}

TEST(LookGradient, OfficeGradientOfOnePixelHeightIsTheFirstMix) {
    const uint32_t base = 0xC0D0E0, a = 0x204080, b = 0xF0F0F0;
    VQLookSurface s(3, 3, 0x010203);
    VQDrawOfficeGradient(s, VQRect(0, 1, 3, 2), base, a, b);
    EXPECT_EQ(s.Rgb(1, 1), VQSmartMixColors(base, a, 0.67, 1, 3));
    EXPECT_EQ(s.Rgb(1, 0), 0x010203u);
    EXPECT_EQ(s.Rgb(1, 2), 0x010203u);
}

TEST(LookGradient, OfficeGradientRunsInThreeParts) {
    const uint32_t base = 0xC0D0E0, a = 0x204080, b = 0xF0F0F0;
    const uint32_t c1 = VQSmartMixColors(base, a, 0.67, 1, 3), c2 = VQSmartMixColors(base, a, 0.77, 1, 3),
                   c3 = VQSmartMixColors(base, b, 0.87, 1, 3);
    VQLookSurface s(1, 8);
    VQDrawOfficeGradient(s, VQRect(0, 0, 1, 8), base, a, b);
    // m = 3, q = 6: rows 0-2 from c3 towards c2, rows 3-5 flat c1, rows 6-7 from c1 towards c2.
    EXPECT_EQ(s.Rgb(0, 0), c3);
    EXPECT_EQ(s.Rgb(0, 3), c1);
    EXPECT_EQ(s.Rgb(0, 5), c1);
    EXPECT_EQ(s.Rgb(0, 6), c1);
    VQLookSurface expected(1, 8);
    VQGradientFillRows(expected, c1, c2, 0, 1, 6, 8, VQRect(0, 0, 1, 8));
    EXPECT_EQ(s.Rgb(0, 7), expected.Rgb(0, 7));
}

TEST(LookGradient, HighlightLaysAColourOverAtAPercentage) {
    VQLookSurface s(1, 1, 0x000000);
    VQHighlightRect(s, VQRect(0, 0, 1, 1), 20, 0xFFFFFF);
    EXPECT_EQ(s.Rgb(0, 0), 0x333333u);
    VQHighlightRect(s, VQRect(0, 0, 1, 1), 0, 0xFFFFFF);
    EXPECT_EQ(s.Rgb(0, 0), 0x333333u);
}

// The translucent bands are drawn apart in a surface kept from one call to the next: a
// smaller band after a larger one shows nothing of the one before.
TEST(LookGradient, ATranslucentBandAfterALargerOneIsDrawnAsIfAlone) {
    const auto draw = [](VQLookSurface& s, const VQRect& r, uint32_t rgb) {
        VQDrawBandGradient(s, r, rgb, 0x000000, rgb, 0x000000, 45, 200, true);
    };
    VQLookSurface alone(6, 9, 0x336699);
    draw(alone, VQRect(1, 2, 4, 7), 0xFF8000);
    VQLookSurface after(6, 9, 0x336699);
    draw(after, VQRect(0, 0, 6, 9), 0x00FF00);
    after.Resize(6, 9, 0x336699);
    draw(after, VQRect(1, 2, 4, 7), 0xFF8000);
    EXPECT_EQ(after.Pixels(), alone.Pixels());
}

TEST(LookBlend, APremultipliedPixelAtFullOpacityGivesTheLevelNearestTheExactMix) {
    // Truncating either product instead leaves channels a level short (darker).
    for (uint32_t alpha = 0; alpha <= 255; ++alpha)
        for (uint32_t target = 0; target <= 255; target += 3)
            for (const uint32_t source : {0u, alpha / 3, alpha}) {
                const uint32_t pixel = alpha << 24 | source << 16 | source << 8 | source;
                const uint32_t blended = VQBlendPremultiplied(pixel, 0xFF000000u | target << 8 | target);
                const double exact = source + target * (255.0 - alpha) / 255.0;
                ASSERT_LE(std::abs(double(blended >> 8 & 0xFF) - exact), 0.5)
                    << alpha << " " << source << " " << target;
                ASSERT_EQ(blended >> 16, source) << "nothing shows through a black target";
                ASSERT_EQ(blended & 0xFF, (blended >> 8) & 0xFF) << "the channels are alike";
            }
}

TEST(LookBlend, OpacityScalesThePixelAndItsCoverageAlike) {
    struct Case {
        uint32_t pixel, target, opacity, expected;
    };
    const Case cases[] = {
        {0xFF204080, 0x123456, 0, 0x123456},    // nothing of the pixel
        {0xFF204080, 0x123456, 255, 0x204080},  // an opaque pixel covers
        {0x00000000, 0x123456, 255, 0x123456},  // a transparent one leaves the colour
        // Half of opaque white over black: 255 * 128 / 255 = 128 exactly.
        {0xFFFFFFFF, 0x000000, 128, 0x808080},
        // Half of white at alpha 128 over white: 64 + 255 * (255 - 64) / 255 = 255.
        {0x80808080, 0xFFFFFF, 128, 0xFFFFFF},
        // 153 at 128 / 255 is 76.8: 77, not 76.
        {0x99999999, 0x000000, 128, 0x4D4D4D},
        // 100 at 77 / 255 is 30.2: 30; over 200 the rest lets 176.47 show through: 176.
        {0x64646464, 0xC8C8C8, 77, 0xCECECE},
        // A pixel whose colour exceeds its alpha (not premultiplied) is held at 255.
        {0x10FFFFFF, 0xFFFFFF, 255, 0xFFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VQBlendPremultiplied(c.pixel, c.target, c.opacity), c.expected)
            << std::hex << c.pixel << " over " << c.target << " at " << std::dec << c.opacity;
}
