/*
 * Checks the models behind the shell's status bar, workspace switching, message boxes and frame
 * texts by calling them directly, with no window shown. The progress and workspace tests drive one
 * object through a sequence, so each expectation depends on the calls before it. The message box
 * tests work on plain functions instead: a template id, an icon code and text measurements go in,
 * and a layout with button ids and positions comes out. Those ids are then mapped to the answers a
 * caller sees, which ties the box's numbers to the models' own names.
 */
#include <gtest/gtest.h>

#include "studio/shell/dialogs/VQMessageBoxModel.h"
#include "studio/shell/frame/VQFrameTexts.h"
#include "studio/shell/frame/VQStatusProgress.h"
#include "studio/shell/frame/VQWorkspaces.h"

TEST(StatusProgress, ValuesAreClampedAndInfiniteModeAdvances) {
    VQStatusProgress progress;
    ASSERT_TRUE(progress.Show(true, false, 500));
    // The bar takes 200 of the 500 offered here, while the 120 offered further down is used in
    // full.
    EXPECT_EQ(progress.GetWidth(), 200);
    EXPECT_FALSE(progress.IsTimerRunning());
    progress.SetProgress(150);
    EXPECT_EQ(progress.GetValue(), 100);
    progress.SetProgress(-5);
    EXPECT_EQ(progress.GetValue(), 0);
    const std::string text = "Importing";
    // The text goes in by pointer and may be left out, as the calls above do.
    progress.SetProgress(40, &text);
    EXPECT_EQ(progress.GetValue(), 40);
    EXPECT_EQ(progress.GetText(), "Importing");

    // Showing the bar again needs no hiding first; the second flag now asks for infinite mode, the
    // one that runs the timer.
    ASSERT_TRUE(progress.Show(true, true, 120));
    EXPECT_EQ(progress.GetWidth(), 120);
    EXPECT_TRUE(progress.IsTimerRunning());
    // In infinite mode the number passed does not matter. Each call moves the value one step, so
    // 77, -3 and one timer tick give 3. The count starts from 0 and not from the 40 left by the
    // bounded run, which would have given 43.
    progress.SetProgress(77);
    progress.SetProgress(-3);
    progress.OnTimer();
    EXPECT_EQ(progress.GetValue(), 3);
    progress.Show(false, false, 0);
    EXPECT_FALSE(progress.IsTimerRunning());
}

TEST(StatusProgress, TooLittleRoomAddsNothingAndUpdatesDoNothing) {
    VQStatusProgress progress;
    // Too little room makes Show fail and leaves the bar hidden, so the 50 that follows is dropped
    // and the value stays 0.
    EXPECT_FALSE(progress.Show(true, false, 19));
    progress.SetProgress(50);
    EXPECT_FALSE(progress.IsShown());
    EXPECT_EQ(progress.GetValue(), 0);
}

TEST(Workspaces, SwitchOnlyAfterStartUpAndNeverToTheCurrentOne) {
    VQWorkspaces workspaces;
    const VQWorkspaces::Frames frames{.startPage = true, .authoring = false, .webResources = true, .webHelp = true};
    // Until start-up is complete a switch is refused without being remembered: the index is still
    // -1 afterwards.
    EXPECT_FALSE(workspaces.Switch(VQWorkspaceIds::kPresentations, frames));
    EXPECT_EQ(workspaces.GetIndex(), -1);
    workspaces.SetStartupComplete();
    EXPECT_TRUE(workspaces.Switch(VQWorkspaceIds::kPresentations, frames));
    // With no authoring frame present, the presentations workspace brings up the start page.
    EXPECT_EQ(workspaces.GetActiveFrame(), VQWorkspaceFrame::startPage);
    EXPECT_FALSE(workspaces.Switch(VQWorkspaceIds::kPresentations, frames));
    EXPECT_TRUE(workspaces.Switch(VQWorkspaceIds::kResources, frames));
    EXPECT_EQ(workspaces.GetActiveFrame(), VQWorkspaceFrame::webResources);
    EXPECT_TRUE(workspaces.IsChecked(VQWorkspaceIds::kResources));
    EXPECT_FALSE(workspaces.IsChecked(VQWorkspaceIds::kPresentations));
    // Publish activates no frame; Authoring without its frame activates none either.
    EXPECT_TRUE(workspaces.Switch(VQWorkspaceIds::kPublish, frames));
    // The switch counts even though no frame comes forward: the index moves to 2, while the active
    // frame is still the one Resources chose.
    EXPECT_EQ(workspaces.GetIndex(), 2);
    EXPECT_EQ(workspaces.GetActiveFrame(), VQWorkspaceFrame::webResources);
    EXPECT_TRUE(workspaces.Switch(VQWorkspaceIds::kHelp, frames));
    EXPECT_EQ(workspaces.GetActiveFrame(), VQWorkspaceFrame::webHelp);
    // Whether a command is enabled depends on the frames passed in alone, not on the current
    // workspace, so no object is needed to ask.
    EXPECT_FALSE(VQWorkspaces::IsEnabled(VQWorkspaceIds::kAuthoring, frames));
    EXPECT_TRUE(VQWorkspaces::IsEnabled(VQWorkspaceIds::kPresentations, frames));
    EXPECT_EQ(VQWorkspaces::Name(VQWorkspaceIds::kResources), "Resources");
}

TEST(MessageBoxModel, TheSevenTemplatesAndWhatEscapeAnswers) {
    struct Case {
        int32_t templateId;
        std::vector<int32_t> buttons;
        std::vector<std::string> texts;
        // The answer Escape gives, which need not be one of the box's buttons: 9671 shows only OK,
        // yet Escape answers kCancel there.
        int32_t escape;
    };
    using namespace VQMessageBoxAnswers;
    const Case cases[] = {
        {9670, {kOk, kCancel}, {"OK", "Cancel"}, kCancel},
        {9671, {kOk}, {"OK"}, kCancel},
        {9672, {kAbort, kRetry, kIgnore}, {"Abort", "Retry", "Ignore"}, kAbort},
        {9673, {kYes, kNo, kCancel}, {"Yes", "No", "Cancel"}, kCancel},
        {9674, {kCancel, kTry, kContinue}, {"Cancel", "Try", "Continue"}, kCancel},
        {9675, {kYes, kNo}, {"Yes", "No"}, kNo},
        {9676, {kRetry, kCancel}, {"Retry", "Cancel"}, kCancel},
    };
    for (const Case& c : cases) {
        // The arguments are template, icon code, check box, number of text lines, line height and
        // work area height. Only the buttons matter in this test, and they are compared in order.
        const VQMessageBoxLayout layout = VQLayoutMessageBox(c.templateId, 64, false, 3, 13, 0);
        std::vector<int32_t> ids;
        std::vector<std::string> texts;
        for (const auto& b : layout.buttons) {
            ids.push_back(b.id);
            texts.push_back(b.text);
        }
        EXPECT_EQ(ids, c.buttons) << c.templateId;
        EXPECT_EQ(texts, c.texts) << c.templateId;
        // Never OK or Yes by accident.
        EXPECT_EQ(VQMessageBoxEscapeAnswer(c.templateId), c.escape) << c.templateId;
        // These two checks do not depend on the table, so an edit to its escape column cannot let
        // a confirming answer through.
        EXPECT_NE(VQMessageBoxEscapeAnswer(c.templateId), kOk);
        EXPECT_NE(VQMessageBoxEscapeAnswer(c.templateId), kYes);
    }
    // An id just below the first template finds nothing, rather than the nearest one.
    EXPECT_EQ(VQFindMessageBoxTemplate(9669), nullptr);
}

// The models' names of buttons, icons and answers and the box's numbers, both ways.
TEST(MessageBoxModel, TheModelsNamesAreTheBoxsTemplatesIconsAndAnswers) {
    using A = VQMessageAnswer;
    const std::pair<VQMessageButtons, std::vector<A>> sets[] = {
        {VQMessageButtons::kOk, {A::kOk}},
        {VQMessageButtons::kOkCancel, {A::kOk, A::kCancel}},
        {VQMessageButtons::kAbortRetryIgnore, {A::kAbort, A::kRetry, A::kIgnore}},
        {VQMessageButtons::kYesNoCancel, {A::kYes, A::kNo, A::kCancel}},
        {VQMessageButtons::kCancelTryContinue, {A::kCancel, A::kTryAgain, A::kContinue}},
        {VQMessageButtons::kYesNo, {A::kYes, A::kNo}},
        {VQMessageButtons::kRetryCancel, {A::kRetry, A::kCancel}},
    };
    for (const auto& [buttons, answers] : sets) {
        // Goes the whole way round: the model's button set becomes a template id, the template
        // gives button ids, and each id becomes an answer again. A wrong number at either end
        // shows up as a different list.
        const int32_t templateId = VQMessageBoxTemplateOf(buttons);
        std::vector<A> given;
        for (const auto& b : VQLayoutMessageBox(templateId, 64, false, 3, 13, 0).buttons)
            given.push_back(VQMessageBoxAnswerOf(b.id));
        EXPECT_EQ(given, answers) << templateId;
    }
    const std::pair<VQMessageIcon, VQMessageBoxIcon> icons[] = {
        {VQMessageIcon::kNone, VQMessageBoxIcon::none},
        {VQMessageIcon::kStop, VQMessageBoxIcon::stop},
        {VQMessageIcon::kQuestion, VQMessageBoxIcon::question},
        {VQMessageIcon::kExclamation, VQMessageBoxIcon::exclamation},
        {VQMessageIcon::kInformation, VQMessageBoxIcon::information},
    };
    // The icon is turned into the box's code and back, so the two functions have to agree on each
    // of the five.
    for (const auto& [icon, shown] : icons) EXPECT_EQ(VQMessageBoxIconOfCode(VQMessageBoxIconCodeOf(icon)), shown);
    // The toolkit's icon of each: an error's stop sign, a warning's exclamation.
    EXPECT_EQ(VQMessageBoxRequest(9671, VQMessageBoxIconCodeOf(VQMessageIcon::kStop), false, "", "").icon,
              VQToolkitMessageKind::error);
    EXPECT_EQ(VQMessageBoxRequest(9671, VQMessageBoxIconCodeOf(VQMessageIcon::kExclamation), false, "", "").icon,
              VQToolkitMessageKind::warning);
}

TEST(MessageBoxModel, TheBoxFollowsTheTextAndStopsAtTheWorkArea) {
    const int32_t line = 13;
    // "\r\n\r\n" alone: three lines, the message one empty line high.
    EXPECT_EQ(VQMessageBoxText(""), "\r\n\r\n");
    // The line count takes in the two line breaks that frame the message, so 3 lines mean a
    // message one line high and 12 lines mean ten.
    const VQMessageBoxLayout empty = VQLayoutMessageBox(9671, 64, true, 3, line, 2000);
    EXPECT_EQ(empty.textHeight, line);
    const VQMessageBoxLayout ten = VQLayoutMessageBox(9671, 64, true, 12, line, 2000);
    EXPECT_EQ(ten.textHeight, 10 * line);
    // The box and its buttons move by what the text box grew.
    EXPECT_EQ(ten.height - empty.height, 9 * line);
    // The text grew from 13 to 130, so the button and the check box must both move down by the
    // same 117 as the box; otherwise the text would run into them.
    EXPECT_EQ(ten.buttons[0].y - empty.buttons[0].y, 9 * line);
    EXPECT_EQ(ten.checkBoxY - empty.checkBoxY, 9 * line);
    EXPECT_TRUE(ten.checkBoxShown);
    EXPECT_FALSE(ten.textScrolls);
    // A thousand lines: the box is as high as the work area and the text scrolls (it
    // grew beyond the screen before).
    const VQMessageBoxLayout huge = VQLayoutMessageBox(9671, 64, false, 1002, line, 700);
    // A thousand message lines at 13 each would need 13000, far over the 700 available.
    EXPECT_EQ(huge.height, 700);
    EXPECT_TRUE(huge.textScrolls);
    // It is the text that gives way when the height is capped: the buttons must still end inside
    // the box, or it could not be answered.
    EXPECT_LT(huge.buttons[0].y + huge.buttons[0].height, 700);
    EXPECT_FALSE(huge.checkBoxShown);
}

TEST(MessageBoxModel, WithoutAnIconTheTextHasEqualMargins) {
    const VQMessageBoxLayout layout = VQLayoutMessageBox(9670, 16, false, 3, 13, 0);
    EXPECT_FALSE(layout.iconShown);
    // The right margin is what the box's width leaves after the text's right edge; without an icon
    // it has to match the left one.
    EXPECT_EQ(layout.textLeft, layout.width - (layout.textLeft + layout.textWidth));
    EXPECT_EQ(VQMessageBoxIconOfCode(525), VQMessageBoxIcon::program);
    EXPECT_EQ(VQMessageBoxIconOfCode(32), VQMessageBoxIcon::stop);
}

TEST(FrameTexts, StatusPanesAndTheHelpAddress) {
    // A status text takes the place of the scene number, and scene 0 without a text leaves the
    // pane empty.
    EXPECT_EQ(VQSceneStatusText(3, ""), "Scene: 3");
    EXPECT_EQ(VQSceneStatusText(3, "Opening"), "Opening");
    EXPECT_EQ(VQSceneStatusText(0, ""), "");
    EXPECT_EQ(VQActStatusText(""), "");
    EXPECT_EQ(VQActStatusText("Intro"), "Act: Intro");
    struct Case {
        int mode;
        const char* address;
    };
    // Modes 10 to 12 each open a topic; -1 and 0 open the default page with no query.
    const Case cases[] = {
        {-1, "file:///opt/My Studio/Help/Studio/default.htm"},
        {10, "file:///opt/My Studio/Help/Studio/default.htm?starting_a_new_presentation.htm"},
        {11, "file:///opt/My Studio/Help/Studio/default.htm?Basic_Functions.htm"},
        {12, "file:///opt/My Studio/Help/Studio/default.htm?publishing.htm"},
        {0, "file:///opt/My Studio/Help/Studio/default.htm"},
    };
    for (const Case& c : cases) {
        std::string expected = c.address;
        // The table keeps its spaces readable and this loop escapes them. It ends because the
        // replacement holds no space itself.
        for (size_t at; (at = expected.find(' ')) != std::string::npos;) expected.replace(at, 1, "%20");
        EXPECT_EQ(VQHelpPageAddress("/opt/My Studio/Help/Studio", c.mode), expected) << c.mode;
    }
}
