// The print preview's buttons without a window: what each does and when it can be
// pressed, and the count of open previews that begins and ends the ribbon's mode.

#include <gtest/gtest.h>

#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/panes/VQPrintPreviewState.h"

namespace print_preview_state_test {

namespace PreviewCommand = VQPrintPreviewCommands;

VQPrintPreviewState State(int32_t current, int32_t count, bool two = false, int32_t zoom = 0) {
    VQPrintPreviewState state;
    state.current = current;
    state.count = count;
    state.twoPages = two;
    state.zoom = zoom;
    return state;
}

TEST(PrintPreviewState, EachButtonMovesWithinThePagesAndTheZoomSteps) {
    struct Case {
        VQPrintPreviewState before;
        uint32_t command;
        bool enabled;
        VQPrintPreviewState after;
    };
    const Case cases[] = {
        {State(1, 3), PreviewCommand::kNextPage, true, State(2, 3)},
        {State(3, 3), PreviewCommand::kNextPage, false, State(3, 3)},
        // Two pages shown: the last page is on the screen already.
        {State(2, 3, true), PreviewCommand::kNextPage, false, State(2, 3, true)},
        {State(1, 3, true), PreviewCommand::kNextPage, true, State(2, 3, true)},
        {State(1, 3), PreviewCommand::kPreviousPage, false, State(1, 3)},
        {State(2, 3), PreviewCommand::kPreviousPage, true, State(1, 3)},
        {State(1, 2), PreviewCommand::kPages, true, State(1, 2, true)},
        {State(1, 2, true), PreviewCommand::kPages, true, State(1, 2)},
        {State(1, 1), PreviewCommand::kPages, false, State(1, 1)},
        {State(1, 2, false, 0), PreviewCommand::kZoomIn, true, State(1, 2, false, 1)},
        {State(1, 2, false, 2), PreviewCommand::kZoomIn, false, State(1, 2, false, 2)},
        {State(1, 2, false, 0), PreviewCommand::kZoomOut, false, State(1, 2, false, 0)},
        {State(1, 2, false, 2), PreviewCommand::kZoomOut, true, State(1, 2, false, 1)},
        // Print and close are the window's owner's: always pressable, the pages unchanged.
        {State(1, 1), PreviewCommand::kPrint, true, State(1, 1)},
        {State(1, 1), PreviewCommand::kClose, true, State(1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << " at page " << c.before.current << " of "
                                        << c.before.count << (c.before.twoPages ? " (two)" : "") << " zoom "
                                        << c.before.zoom);
        EXPECT_EQ(c.before.IsEnabled(c.command), c.enabled);
        EXPECT_EQ(c.before.After(c.command), c.after);
    }
}

TEST(PrintPreviewState, TheLastPageShowsAloneInTwoPageMode) {
    EXPECT_EQ(State(1, 3, true).Shown(), 2);
    EXPECT_EQ(State(3, 3, true).Shown(), 1);
    EXPECT_EQ(State(1, 3).Shown(), 1);
}

// Two previews one after the other, the second opened before the first goes: the mode
// begins with the first and ends with the last, once each.
TEST(PrintPreviewCount, TheFirstOpenedBeginsTheModeAndTheLastClosedEndsIt) {
    ASSERT_EQ(VQPrintPreviewCount::Get(), 0);
    EXPECT_TRUE(VQPrintPreviewCount::Opened());
    EXPECT_FALSE(VQPrintPreviewCount::Opened());
    EXPECT_FALSE(VQPrintPreviewCount::Closed());
    EXPECT_EQ(VQPrintPreviewCount::Get(), 1);
    EXPECT_TRUE(VQPrintPreviewCount::Closed());
    // A close with none open ends nothing and leaves no debt for the next preview.
    EXPECT_FALSE(VQPrintPreviewCount::Closed());
    EXPECT_EQ(VQPrintPreviewCount::Get(), 0);
    EXPECT_TRUE(VQPrintPreviewCount::Opened());
    EXPECT_TRUE(VQPrintPreviewCount::Closed());
}

}  // namespace print_preview_state_test
