// The installed-themes view's title strip, without a display.
#include <gtest/gtest.h>

#include "studio/shell/frame/VQTitleStrip.h"
#include "studio/shell/looks/VQVisualManager.h"

namespace {

TEST(TitleStripTest, TheStripShowsTheTopOfItsParentsGradient) {
    VQLookState state;
    const std::unique_ptr<VQVisualManager> look = VQVisualManager::Create(VQLookIds::kFirst, state);
    ASSERT_TRUE(look);
    const VQLookColors& colors = look->GetColors();
    ASSERT_NE(colors.background, colors.backgroundBottom);
    // The parent's whole background, and the strip drawn alone.
    VQLookSurface parent(40, 300);
    VQGradientFillRect(parent, colors.background, colors.backgroundBottom, VQRect(0, 0, 40, 300));
    VQLookSurface strip(40, 6);
    VQDrawTitleStrip(strip, *look, 300);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 40; x += 13) EXPECT_EQ(strip.Rgb(x, y), parent.Rgb(x, y)) << x << "," << y;
    // Over a parent no taller than itself the strip holds the whole gradient.
    VQLookSurface alone(40, 6);
    VQDrawTitleStrip(alone, *look, 0);
    EXPECT_EQ(alone.Rgb(0, 0), colors.background);
}

}  // namespace
