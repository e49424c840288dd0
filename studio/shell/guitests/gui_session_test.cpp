// A session of the Studio as a user meets it, in the real program under a virtual X
// server driven by xdotool: a changed presentation replaced by a new one (the question on
// its changes, and the idle frame afterwards).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "players/tests/gui_support.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/shell/guitests/gui_studio_fixture.h"

namespace {

using namespace gui_studio;

// How often the log holds the text.
size_t Occurrences(const std::string& log, const std::string& text) {
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
    return count;
}

class GuiSessionTest : public StudioWindowTest {
protected:
    // A point of the status bar's free part on the screen, and one beside it.
    std::pair<int, int> StatusPoint(int offset) {
        auto state = State();
        const std::vector<int> place = Numbers(state["place"]), status = Numbers(state["status"]),
                               free = Numbers(state["statusfree"]);
        return {place.at(0) + (free.at(0) + free.at(1)) / 2 + offset, place.at(1) + (status.at(0) + status.at(1)) / 2};
    }
    // Waits until the program reports no ticker running. The pointer moves over the status
    // bar (which starts nothing) so that the program writes its state again; a ticker that
    // runs for good never lets it report none.
    bool WaitForNoTicker() {
        int moves = 0;
        return gui_test::WaitUntil(
            [&] {
                if (State()["tickers"] == "0") return true;
                if (!HasFatalFailure()) MovePointer(StatusPoint(moves++ % 2));
                return false;
            },
            kWait);
    }
};

}  // namespace

// New Presentation over a changed presentation asks once whether to save the changes:
// after "No" the new presentation opens and the file is left as it was. The question
// used to come a second time, whose "Yes" saved what the author had meant to drop, and
// the frame's own picture of the stage went on ticking behind the new stage editor for
// good (1 to 2 % of a core while idle).
TEST_F(GuiSessionTest, ReplacingAChangedPresentationAsksOnceAndLeavesNoTickerRunning) {
    const std::string talk = folder / "Talk.vqcs";
    ASSERT_NO_FATAL_FAILURE(MakeSamplePresentation(
        talk, [](VQCPresentation& p) { p.SetOperatingMode(VQCPresentation::kModePresentation); }));
    const auto saved = std::filesystem::last_write_time(talk);
    auto studio = StartOn(talk);
    const unsigned long window = display->WaitForWindow(" - Talk\\.vqcs$", kWait);
    ASSERT_NE(window, 0ul) << studio->Log();
    ASSERT_NO_FATAL_FAILURE(WaitForPanes());
    ASSERT_TRUE(WaitForNoTicker()) << StateText();
    // The Publish step changes the presentation (one undo step).
    ASSERT_TRUE(display->Key(window, "alt+v b"));
    ASSERT_FALSE(WaitForUndoCount(1).empty()) << StateText();

    ASSERT_TRUE(display->Key(window, "alt+f n"));
    const unsigned long question = display->WaitForWindow("^Corvantide Studio$", kWait);
    ASSERT_NE(question, 0ul) << studio->Log();
    ASSERT_TRUE(display->Key(question, "Tab Return"));  // No
    // Either the new presentation opens, or the question comes again.
    ASSERT_TRUE(gui_test::WaitUntil(
        [&] { return State()["document"] == "Untitled" || Occurrences(studio->Log(), "Save changes to") > 1; }, kWait))
        << StateText();
    EXPECT_EQ(Occurrences(studio->Log(), "Save changes to Talk.vqcs?"), 1u) << studio->Log();
    if (Occurrences(studio->Log(), "Save changes to") > 1) {
        if (const unsigned long again = display->WaitForWindow("^Corvantide Studio$", kWait))
            ASSERT_TRUE(display->Key(again, "Tab Return"));
    }
    ASSERT_TRUE(WaitForState("document", "Untitled")) << StateText();
    EXPECT_EQ(std::filesystem::last_write_time(talk), saved);
    ASSERT_NO_FATAL_FAILURE(WaitForPanes());
    EXPECT_TRUE(WaitForNoTicker()) << StateText();
    studio->Kill();
}
