#include "studio/document/canvas/VQGlossyGradient.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/image/VQMemoryDIB.h"
#include "studio/document/canvas/VQDibCanvas.h"

namespace {

// Lightness scaling keeps hue and saturation (COLORREF, red in the lowest byte).
TEST(GlossyGradient, ScaleLightnessKeepsHue) {
    struct Case {
        uint32_t colour;
        double ratio;
        uint32_t expected;
    } const cases[] = {
        {0x808080, 0.5, 0x404040},   // grey: every channel halves
        {0x0000FF, 0.67, 0x0000AB},  // pure red at lightness 0.5 -> 0.335
        {0x00FF00, 1.03, 0x08FF08},  // pure green lightened past 0.5 whitens a little
        {0xFFFFFF, 1.03, 0xFFFFFF},  // never past white
        {0x000000, 0.77, 0x000000}, {0x000000, 1.03, 0x000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VQScaleLightness(c.colour, c.ratio), c.expected) << std::hex << c.colour << " x " << c.ratio;
}

// Four stops: the upper half from the dark colour, the lower from the light one, the top
// row exactly the first stop and each half running towards its second stop.
TEST(GlossyGradient, UpperHalfFromTheDarkColourLowerHalfFromTheLight) {
    VQMemoryDIB picture;
    ASSERT_TRUE(picture.Create(4, 16, 32));
    VQDibCanvas canvas(picture);
    canvas.Fill(0x123456);
    const uint32_t dark = 0x006000, light = 0xA0E0A0;
    VQFillGlossyGradient(canvas, VQRect(0, 0, 4, 16), dark, light);
    const VQGlossyStops stops = VQGlossyGradientStops(dark, light);
    EXPECT_EQ(stops.upperTop, VQScaleLightness(dark, 0.67));
    EXPECT_EQ(stops.upperBottom, VQScaleLightness(dark, 0.77));
    EXPECT_EQ(stops.lowerTop, VQScaleLightness(light, 0.87));
    EXPECT_EQ(stops.lowerBottom, VQScaleLightness(light, 1.03));
    EXPECT_EQ(canvas.PixelAt(0, 0), stops.upperTop);
    EXPECT_EQ(canvas.PixelAt(3, 8), stops.lowerTop);
    // Green rises down each half, and the lower half is the lighter one.
    const auto green = [&](int32_t y) { return (canvas.PixelAt(1, y) >> 8) & 0xFF; };
    EXPECT_LT(green(0), green(7));
    EXPECT_LE(green(7), (stops.upperBottom >> 8) & 0xFF);
    EXPECT_LT(green(7), green(8));
    EXPECT_LT(green(8), green(15));
    EXPECT_EQ(canvas.PixelAt(1, 0) & 0xFF00FF, 0u) << "the dark green keeps no red or blue";
}

// A picture laid over with a ramp of alphas, partly left of the target: each column takes
// its own alpha, counted from the picture's first column.
TEST(GlossyGradient, BlendPictureTakesEachColumnsAlphaAndClips) {
    VQMemoryDIB target, picture;
    ASSERT_TRUE(target.Create(4, 2, 32));
    ASSERT_TRUE(picture.Create(6, 2, 32));
    VQDibCanvas onTarget(target), onPicture(picture);
    onTarget.Fill(0x000000);
    onPicture.Fill(0xFFFFFF);
    const std::vector<uint8_t> alphas = {255, 200, 150, 100, 50, 0};
    onTarget.BlendPicture(picture, -2, 1, alphas.data());
    for (int32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(onTarget.PixelAt(x, 0), 0u) << "row above the picture";
        const uint32_t v = alphas[size_t(x) + 2];
        EXPECT_EQ(onTarget.PixelAt(x, 1), v | v << 8 | v << 16) << x;
    }
}

// Rows of a gradient clipped at the top still take the colours of the whole rectangle.
TEST(GlossyGradient, GradientRectRunsOverTheWholeRectangle) {
    VQMemoryDIB picture;
    ASSERT_TRUE(picture.Create(1, 4, 32));
    VQDibCanvas canvas(picture);
    canvas.GradientRect(VQRect(0, -4, 1, 4), 0x000000, 0x808080);
    EXPECT_EQ(canvas.PixelAt(0, 0), 0x404040u);
    EXPECT_EQ(canvas.PixelAt(0, 3), 0x707070u);
}

}  // namespace
