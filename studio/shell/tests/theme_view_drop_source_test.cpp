// The stage's drag source: when a drag goes on, drops or is cancelled, and what the
// stage editor's drag image is told.
#include <gtest/gtest.h>

#include <string>

#include "studio/shell/drop/VQThemeViewDropSource.h"

namespace {

class RecordingImage : public VQStageDragImage {
public:
    std::string calls;
    bool setsPointer = true;
    void BeginDragImage() override { calls += "begin "; }
    void MoveDragImage() override { calls += "move "; }
    void EndDragImage() override { calls += "end "; }
    bool GiveFeedback(uint32_t effect) override {
        calls += "feedback" + std::to_string(effect) + " ";
        return setsPointer;
    }
};

using S = VQThemeViewDropSource;

TEST(ThemeViewDropSourceTest, EscapeOrAnotherButtonCancelsAndLettingGoDrops) {
    struct Case {
        bool escape;
        uint32_t keys;
        S::Continue expected;
        const char* calls;
    } cases[] = {
        {false, S::kLeftButton, S::Continue::go, "move "},
        {true, S::kLeftButton, S::Continue::cancel, "end "},
        {false, S::kLeftButton | S::kRightButton, S::Continue::cancel, "end "},
        {false, S::kLeftButton | S::kMiddleButton, S::Continue::cancel, "end "},
        {false, 0, S::Continue::drop, "end "},
        {false, 0x4 /* Shift alone */, S::Continue::drop, "end "},
    };
    for (const Case& c : cases) {
        RecordingImage image;
        S source(&image);
        EXPECT_EQ(source.QueryContinue(c.escape, c.keys), c.expected) << c.escape << " " << c.keys;
        EXPECT_EQ(image.calls, c.calls);
    }
    // Without a stage editor the answers are the same.
    S bare(nullptr);
    EXPECT_EQ(bare.QueryContinue(true, 0), S::Continue::cancel);
    EXPECT_EQ(bare.QueryContinue(false, S::kLeftButton), S::Continue::go);
    EXPECT_FALSE(bare.GiveFeedback(1));
}

TEST(ThemeViewDropSourceTest, TheSameEffectAgainKeepsTheDefaultPointer) {
    RecordingImage image;
    S source(&image);
    source.BeginDrag();
    EXPECT_TRUE(source.GiveFeedback(2));
    EXPECT_FALSE(source.GiveFeedback(2));  // reported already: the toolkit's own pointer
    EXPECT_TRUE(source.GiveFeedback(0));
    EXPECT_EQ(image.calls, "begin feedback2 feedback0 ");
}

}  // namespace
