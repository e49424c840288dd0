/*
 * Checks the texts the shell's commands get from the program's string table, and that the toolbars
 * show the same ones. The fixture registers the table as a resource module around a test;
 * VQLoadCommandPrompt then finds a command's prompt, and two helpers split it into status bar text
 * and tooltip. The integrated toolbar is asked through its hit test, the playback toolbar through
 * its list of buttons.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

#include "studio/shell/app/VQStudioStrings.h"
#include "studio/shell/toolbars/VQFlashToolBar.h"
#include "studio/shell/toolbars/VQIntegratedToolBar.h"

namespace {

class StudioStringsTest : public ::testing::Test {
protected:
    // Has to come before a prompt is loaded or a toolbar is asked for a tip, since both read from
    // the registered module.
    void SetUp() override { VQAddResourceModule(&VQStudioStrings()); }
    void TearDown() override { VQRemoveResourceModule(&VQStudioStrings()); }
};

}  // namespace

// What the status bar and the tooltips of a few commands read from the table.
TEST_F(StudioStringsTest, APromptIsTheStatusBarTextThenTheTooltip) {
    struct Case {
        uint32_t command;
        const char* status;
        const char* tooltip;
    };
    const Case cases[] = {
        {33462, "Navigate to the Corvantide customer web site.", "Customer Site"},
        {33480, "Navigate to the Corvantide integrated help view.", "Help"},
        {33460, "Find Themes", ""},  // no new line: no tooltip
        {33563, "Resources", ""},
        {33622, "Go back to the previous page", "Navigate Back"},
        {33629, "Copy the selection and put it on the Clipboard", "Copy"},
        {33709, "Preview the next Custom action for the selected actor.", "Preview Next Custom Action"},
        {33710, "Preview  \"%s\" custom action for the selected actor.", "Preview \"%s\" Custom Action"},
        {40001, "", ""},  // a command without a prompt
    };
    // Both halves are cut from one loaded prompt: 33622 gives "Go back to the previous page"
    // before the line break and "Navigate Back" after it.
    for (const Case& c : cases) {
        const std::string prompt = VQLoadCommandPrompt(c.command);
        EXPECT_EQ(VQPromptStatusText(prompt), c.status) << c.command;
        EXPECT_EQ(VQPromptTooltip(prompt), c.tooltip) << c.command;
    }
}

// The integrated toolbar's tooltips come from the table once the program registered it.
TEST_F(StudioStringsTest, TheIntegratedToolBarTakesItsTooltipsFromTheTable) {
    VQIntegratedToolBar toolbar;
    toolbar.SetButtonSize(24, 22);
    VQToolButton clear, import;
    clear.command = 33315;
    import.command = 33665;
    // The buttons carry a command and no text, so a tip found below can't come from the button
    // itself.
    toolbar.SetButtons({clear, import});
    for (const auto& [command, tooltip, description] :
         {std::tuple{33315u, "Clear Preview", "Clear the media currently in the preview window."},
          std::tuple{33665u, "Import Media Asset",
                     "Import media assets such as pictures, video and sound from external files."}}) {
        const VQToolButton* button = toolbar.GetButton(size_t(toolbar.FindButton(command)));
        ASSERT_NE(button, nullptr) << command;
        // Two pixels in from the button's corner, so that the point lies on the button and not on
        // its edge.
        const std::optional<VQIntegratedToolBar::Tip> tip = toolbar.HitTest(button->x + 2, button->y + 2);
        ASSERT_TRUE(tip.has_value()) << command;
        EXPECT_EQ(tip->tooltip, tooltip);
        EXPECT_EQ(tip->description, description);
    }
}

// The playback toolbar keeps its texts with its buttons; the table says the same.
TEST_F(StudioStringsTest, ThePlaybackToolbarsTextsAgreeWithTheTable) {
    // Walks the toolbar's own list, so a button added there needs a matching prompt in the table
    // too.
    for (const VQFlashToolBarButton& button : VQFlashToolBarButtons()) {
        const std::string prompt = VQLoadCommandPrompt(button.command);
        EXPECT_EQ(VQPromptStatusText(prompt), button.description) << button.command;
        EXPECT_EQ(VQPromptTooltip(prompt), button.tooltip) << button.command;
    }
}
