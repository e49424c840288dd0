/*
 * Tests the integrated toolbar's state, texts and layout directly on the object, with no window.
 * The fixture adds a small string module and fills the toolbar with four command buttons and a
 * separator. Most tests call OnIdleUpdate with a lambda acting as the command's owner: it may set
 * state through the VQToolCmdUI it gets, and its return value says whether the command is handled.
 * Results are read from the buttons, from the update's return value and from HitTest, which gives
 * the tooltip and description under a point.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/VQStringTable.h"
#include "studio/shell/toolbars/VQIntegratedToolBar.h"

namespace {

using namespace VQToolButtonStyle;

// The commands' texts as the string table holds them ("description\ntooltip").
const VQStringTableEntry kStrings[] = {
    {33709, u"Preview the next custom action\nPreview Next Custom Action"},
    {33285, u"Go to the previous scene in the current act.\nGo To Previous Scene"},
    {33284, u"Plain description without a tooltip"},
};
// The last value is the number of entries in kStrings and must change along with the table.
const VQResourceModule kModule = {"integrated toolbar test", kStrings, 3};

class IntegratedToolBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        VQAddResourceModule(&kModule);
        toolbar.SetButtonSize(24, 22);
        // Index 2 is the separator, so command 33284 sits at index 3. Command 40001 has no entry
        // in kStrings and covers the case of a missing text.
        toolbar.SetButtons({Button(33285), Button(33709), Separator(), Button(33284), Button(40001)});
    }
    // The module is registered outside the fixture, so it is removed here to keep its texts from
    // reaching later tests.
    void TearDown() override { VQRemoveResourceModule(&kModule); }

    static VQToolButton Button(uint32_t command, uint32_t style = 0) {
        VQToolButton button;
        button.command = command;
        button.style = style;
        return button;
    }
    static VQToolButton Separator(uint32_t style = 0) { return Button(0, kSeparator | style); }
    // Hits a point two pixels inside the button. The command must be on the toolbar, as the index
    // found is used directly.
    std::optional<VQIntegratedToolBar::Tip> TipOf(uint32_t command) const {
        const VQToolButton* button = toolbar.GetButton(size_t(toolbar.FindButton(command)));
        return toolbar.HitTest(button->x + 2, button->y + 2);
    }

    VQIntegratedToolBar toolbar;
};

}  // namespace

TEST_F(IntegratedToolBarTest, CheckStatesSetTheStylesAsTheFrameworkToolbarDoes) {
    // A check state of 2 is indeterminate here; anything above 2 counts as checked.
    struct Case {
        int32_t check;
        uint32_t set;
        int32_t read;
    };
    const Case cases[] = {{0, 0, 0}, {1, kChecked, 1}, {2, kIndeterminate, 2}, {3, kChecked, 1}, {-1, kChecked, 1}};
    for (const Case& c : cases) {
        // Both bits are set first, so each case shows that SetCheck clears the old state as well
        // as setting the new one.
        toolbar.GetButton(0)->style = kChecked | kIndeterminate;
        toolbar.OnIdleUpdate(true, false, [&](VQToolCmdUI& ui) {
            if (ui.GetCommand() == 33285) ui.SetCheck(c.check);
            return true;
        });
        const VQToolButton& button = *toolbar.GetButton(0);
        EXPECT_EQ(button.style & (kChecked | kIndeterminate), c.set) << c.check;
        // Setting a check makes the button a check box even when the value is 0.
        EXPECT_TRUE(button.style & kCheckBox) << c.check;
        EXPECT_EQ(button.GetCheck(), c.read) << c.check;
    }
    toolbar.OnIdleUpdate(true, false, [](VQToolCmdUI& ui) {
        if (ui.GetCommand() == 33709) ui.SetRadio(true);
        return true;
    });
    // The radio mark is kept in a field of its own, while the button also reads as checked.
    EXPECT_TRUE(toolbar.GetButton(1)->radio);
    EXPECT_EQ(toolbar.GetButton(1)->GetCheck(), 1);
}

TEST_F(IntegratedToolBarTest, TheUpdateSkipsSeparatorsAndReservedIdsAndReportsOnlyRealChanges) {
    toolbar.SetButtons({Button(33285), Separator(), Button(0), Button(VQIntegratedToolBar::kFirstReservedId),
                        Button(0xFFFF), Button(33284)});
    std::vector<uint32_t> asked;
    const auto enableAll = [&](VQToolCmdUI& ui) {
        asked.push_back(ui.GetCommand());
        ui.Enable(true);
        return true;
    };
    EXPECT_FALSE(toolbar.OnIdleUpdate(true, true, enableAll));
    // The separator, command 0, the first reserved id and 0xFFFF are passed over, and the other
    // two are asked in button order.
    EXPECT_EQ(asked, (std::vector<uint32_t>{33285, 33284}));
    // Disabling changes the look once; the same update again changes nothing.
    const auto disableLast = [](VQToolCmdUI& ui) {
        ui.Enable(ui.GetCommand() != 33284);
        return true;
    };
    EXPECT_TRUE(toolbar.OnIdleUpdate(true, true, disableLast));
    EXPECT_FALSE(toolbar.GetButton(5)->IsEnabled());
    EXPECT_FALSE(toolbar.OnIdleUpdate(true, true, disableLast));
    // Hidden: nobody is asked.
    asked.clear();
    // The same lambda as above would log commands if it were called, so the empty list shows that
    // a hidden toolbar does not ask.
    EXPECT_FALSE(toolbar.OnIdleUpdate(false, true, enableAll));
    EXPECT_TRUE(asked.empty());
}

TEST_F(IntegratedToolBarTest, AutomaticDisablingFollowsWhetherTheOwnerHandlesTheCommand) {
    struct Case {
        bool autoDisable, handled, setsState;
        bool enabled;
    };
    const Case cases[] = {
        {true, false, false, false},  // no handler: disabled
        {true, true, false, true},    // a command handler without update handler: enabled
        {true, false, true, true},    // the update handler's own state holds
        {false, false, false, true},  // no automatic disabling: left as it was
    };
    for (const Case& c : cases) {
        // Clears what the previous case left: the first one disables the button, and the last
        // expects it to be left enabled.
        toolbar.GetButton(0)->style = 0;
        toolbar.OnIdleUpdate(true, c.autoDisable, [&](VQToolCmdUI& ui) {
            if (c.setsState) ui.Enable(true);
            return c.handled;
        });
        // The pointer difference is the index of the case, which names it in a failure.
        EXPECT_EQ(toolbar.GetButton(0)->IsEnabled(), c.enabled) << int(&c - cases);
    }
}

TEST_F(IntegratedToolBarTest, SetTextStoresThePartBeforeTheTabAndLaysOutOnlyOnAChange) {
    toolbar.GetButton(0)->text = "Back\tAlt+Left";
    // Writing the text field directly does not count as a layout here, so the baseline is read
    // after it.
    const uint64_t layouts = toolbar.GetLayoutCount();
    const auto setText = [](const char* text) {
        return [text](VQToolCmdUI& ui) {
            if (ui.GetCommand() == 33285) ui.SetText(text);
            return true;
        };
    };
    // The parts before the tab are both "Back", so a different shortcut alone is neither a change
    // nor a reason to lay out.
    EXPECT_FALSE(toolbar.OnIdleUpdate(true, false, setText("Back\tCtrl+B")));
    EXPECT_EQ(toolbar.GetLayoutCount(), layouts);
    EXPECT_TRUE(toolbar.OnIdleUpdate(true, false, setText("Previous\tCtrl+B")));
    EXPECT_EQ(toolbar.GetButton(0)->text, "Previous");
    EXPECT_EQ(toolbar.GetLayoutCount(), layouts + 1);
    // With this flag set, a new text from the owner is dropped and the update reports no change.
    toolbar.m_bIgnoreSetText = true;
    EXPECT_FALSE(toolbar.OnIdleUpdate(true, false, setText("Other")));
    EXPECT_EQ(toolbar.GetButton(0)->text, "Previous");
}

TEST_F(IntegratedToolBarTest, TooltipsComeFromTheOverrideMapOrTheStringTable) {
    auto tip = TipOf(33285);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->toolId, 33285u);
    // The table text is split at the newline: the part before it is the description, the part
    // after it the tooltip.
    EXPECT_EQ(tip->tooltip, "Go To Previous Scene");
    EXPECT_EQ(tip->description, "Go to the previous scene in the current act.");

    // The stage's custom action names the preview; null brings the string table back.
    toolbar.SetDescriptionText("Preview the custom action Spin\nPreview Spin");
    // The override goes to command 33709 although the call names no command, and it wins over the
    // string table.
    tip = TipOf(33709);
    EXPECT_EQ(tip->tooltip, "Preview Spin");
    EXPECT_EQ(tip->description, "Preview the custom action Spin");
    // Without a newline the whole text is the description, and the tooltip is empty rather than
    // taken from the table.
    toolbar.SetDescriptionText("No newline here");
    tip = TipOf(33709);
    EXPECT_EQ(tip->tooltip, "");
    EXPECT_EQ(tip->description, "No newline here");
    toolbar.SetDescriptionText(nullptr);
    EXPECT_EQ(toolbar.GetOverrideText(33709), nullptr);
    EXPECT_EQ(TipOf(33709)->tooltip, "Preview Next Custom Action");

    // A text without a newline gives no tooltip; a command without text gives nothing.
    EXPECT_EQ(TipOf(33284)->tooltip, "");
    EXPECT_EQ(TipOf(33284)->description, "Plain description without a tooltip");
    EXPECT_EQ(TipOf(40001)->tooltip, "");
    EXPECT_EQ(TipOf(40001)->description, "");

    // A user button shows its text without the ampersands, then the shortcut.
    toolbar.GetButton(4)->userButton = true;
    // The single ampersand is dropped and the double one becomes one, giving "Save & Close"; the
    // shortcut follows in brackets.
    toolbar.GetButton(4)->text = "&Save && Close";
    toolbar.GetButton(4)->shortcut = "Ctrl+W";
    EXPECT_EQ(TipOf(40001)->tooltip, "Save & Close (Ctrl+W)");
    // Between the buttons, and with tooltips off, there is none.
    EXPECT_FALSE(toolbar.HitTest(0, 0));
    // Turning tooltips off makes the hit test return nothing at all, not a tip with empty texts.
    toolbar.m_bShowTooltips = false;
    EXPECT_FALSE(TipOf(33285));
}

TEST_F(IntegratedToolBarTest, TheLayoutKeepsEveryButtonInItsRowPastTheEdge) {
    // Separators take room only between buttons; a wrapped button ends its row.
    toolbar.SetButtons({Separator(), Button(1), Separator(), Separator(), Button(2, kWrapped), Separator(), Button(3),
                        Button(4), Button(5)});
    struct Place {
        int32_t x, y, width;
    };
    // With 24 by 22 buttons and a margin of 1, the first button spans x 1 to 25 and the separator
    // 25 to 33. The leading separator, the doubled one and the one opening the second row get
    // width 0. The wrapped button still lies at 33 in its own row; the next row starts at x 1, y
    // 28.
    const Place places[] = {{1, 1, 0},  {1, 1, 24},  {25, 1, 8},  {33, 1, 0}, {33, 1, 24},
                            {1, 28, 0}, {1, 28, 24}, {25, 28, 24}, {49, 28, 24}};
    for (size_t index = 0; index < toolbar.GetCount(); ++index) {
        const VQToolButton& button = *toolbar.GetButton(index);
        EXPECT_EQ(button.x, places[index].x) << index;
        EXPECT_EQ(button.y, places[index].y) << index;
        EXPECT_EQ(button.laidWidth, places[index].width) << index;
    }
    // The second row is the widest: its last button ends at 49 + 24 = 73. The height is 28 + 22 =
    // 50.
    EXPECT_EQ(toolbar.GetLayoutWidth(), 73);
    EXPECT_EQ(toolbar.GetLayoutHeight(), 50);
    // Nothing is hidden in a narrow window: the last button is still hit where it lies.
    EXPECT_EQ(toolbar.ButtonAt(60, 30), 8);
    EXPECT_EQ(toolbar.ButtonAt(28, 5), -1);  // the separator
}
