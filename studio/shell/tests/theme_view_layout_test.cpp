// The stage's place in the document's view, without a display.
#include <gtest/gtest.h>

#include "studio/shell/frame/VQThemeViewLayout.h"

namespace {

struct StageCase {
    int32_t width, height, aspectWidth, aspectHeight;
    VQRect expected;
};

TEST(ThemeViewLayoutTest, TheAspectIsFittedIntoThePageAndCentred) {
    const StageCase cases[] = {
        // 16:9 in a wide page: fitted by height, centred across.
        {1600, 700, 1920, 1080, VQRect(234, 6, 234 + 1132, 6 + 637)},
        // 4:3 in a tall page: fitted by width, centred down the room above the bar.
        {800, 1000, 800, 600, VQRect(6, 179, 6 + 788, 179 + 591)},
        // An aspect that fits exactly leaves the margins.
        {812, 663, 800, 600, VQRect(6, 6, 806, 606)},
    };
    for (const StageCase& c : cases) {
        const std::optional<VQRect> stage = VQThemeViewLayout::StageRect(c.width, c.height, c.aspectWidth,
                                                                        c.aspectHeight);
        ASSERT_TRUE(stage) << c.width << "x" << c.height;
        EXPECT_EQ(*stage, c.expected) << c.width << "x" << c.height;
    }
}

TEST(ThemeViewLayoutTest, AnEmptyAspectOrNoRoomLeavesTheStageWhereItWas) {
    EXPECT_FALSE(VQThemeViewLayout::StageRect(800, 600, 0, 600));
    EXPECT_FALSE(VQThemeViewLayout::StageRect(800, 600, 800, 0));
    EXPECT_FALSE(VQThemeViewLayout::StageRect(12, 600, 800, 600));
    EXPECT_FALSE(VQThemeViewLayout::StageRect(800, 63, 800, 600));
}

}  // namespace
