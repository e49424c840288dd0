// The scene strip's look without a display: each thumbnail's tint while a show plays and
// while it does not, the strip's darkening, and the blend that draws both.

#include <gtest/gtest.h>

#include <vector>

#include "studio/shell/panes/VQSceneStripLook.h"

namespace panes_scene_strip_look_test {

namespace LookColours = VQSceneStripColours;

TEST(SceneStripLook, EachThumbnailsTintFollowsTheShowItsPlaceAndTheCurrentScene) {
    struct Case {
        bool playing, current, actPoint;
        std::optional<uint32_t> tint;
    };
    const Case cases[] = {
        // An ordinary scene: copied as it is unless current or a show plays.
        {false, false, false, std::nullopt},
        {false, true, false, LookColours::kFace},
        {true, true, false, 0x505050},  // half of the shadow
        {true, false, false, LookColours::kDarkShadow},
        // The act's own thumbnail is always tinted.
        {false, false, true, 0xC0A0A0},
        {false, true, true, 0x908080},
        {true, false, true, 0x704040},
        {true, true, true, 0x704040},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "playing " << c.playing << " current " << c.current << " act "
                                        << c.actPoint);
        EXPECT_EQ(VQSceneThumbnailTint(c.playing, c.current, c.actPoint), c.tint);
    }
}

TEST(SceneStripLook, TheStripDarkensOnlyWhileAShowPlaysOverScenes) {
    EXPECT_EQ(VQSceneStripShade(true, 3), LookColours::kDarkShadow);
    EXPECT_EQ(VQSceneStripShade(false, 3), std::nullopt);
    EXPECT_EQ(VQSceneStripShade(true, 0), std::nullopt);
}

TEST(SceneStripLook, HalvingTakesEachChannelApart) { EXPECT_EQ(VQHalfColour(0xFF8001), 0x7F4000u); }

// The blend at half opacity lands halfway between the colour and what is there, only
// inside both the rectangle and the target.
TEST(SceneStripLook, TheBlendMixesOnlyTheRectangleWithinTheTarget) {
    constexpr int32_t kWidth = 4, kHeight = 2;
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3, 200);
    // The target is the window's pixels from (10, 20).
    const VQPaneTarget target{10, 20, kWidth, kHeight, rgb.data(), size_t(kWidth) * 3};
    VQBlendPanePixels(target, 12, 19, 10, 2, 0x000000, 128);
    const auto at = [&](int32_t x, int32_t y) { return rgb[size_t(y) * kWidth * 3 + size_t(x) * 3]; };
    EXPECT_EQ(at(0, 0), 200);
    EXPECT_EQ(at(1, 0), 200);
    EXPECT_EQ(at(2, 0), 100);
    EXPECT_EQ(at(3, 0), 100);
    EXPECT_EQ(at(2, 1), 200);  // below the rectangle
    VQBlendPanePixels(target, 10, 20, kWidth, kHeight, 0xFFFFFF, 255);
    EXPECT_EQ(at(0, 1), 255);
}

}  // namespace panes_scene_strip_look_test
