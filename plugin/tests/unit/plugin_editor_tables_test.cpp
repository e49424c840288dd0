// The editor's key table and ribbon as data: which command each key gives, and what the
// ribbon offers and keeps off.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "plugin/editor/VQPluginAccelerators.h"
#include "plugin/editor/VQPluginRibbon.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/ribbon/VQStudioRibbon.h"

namespace {

// Modifiers combine as bits, so a row with kCtrl | kShift asks for both held at once, and 0 for
// the key alone.
constexpr uint8_t kShift = VQPluginAccelerator::kShift, kCtrl = VQPluginAccelerator::kControl,
                  kAlt = VQPluginAccelerator::kAlt;

// The modifiers must match exactly: 0x2E gives kCut with Shift, kDeleteActor with Ctrl,
// kRemoveSelection with both, and nothing alone. An expected 0 means that no command is found.
TEST(PluginAccelerators, EachKeyGivesItsFirstCommand) {
    const struct {
        uint8_t modifiers;
        uint16_t key;
        uint32_t command;
    } cases[] = {
        {kCtrl, 'X', VQEditCommands::kCut},  // the table's second Ctrl+X (the Output pane) is never reached
        {kShift, 0x2E, VQEditCommands::kCut},
        {kCtrl, 'C', VQEditCommands::kCopy},
        {kCtrl, 0x2D, VQEditCommands::kCopy},
        {kShift, 0x2D, VQEditCommands::kPaste},
        {kCtrl, 0x2E, VQStageCommands::kDeleteActor},
        {kCtrl | kShift, 0x2E, VQStageCommands::kRemoveSelection},
        {0, 0x22, VQStageCommands::kMoveBack},
        {kCtrl, 0x21, VQStageCommands::kMoveToFront},
        {kAlt, 0x08, VQEditCommands::kUndo},
        {kCtrl, 'Z', VQEditCommands::kUndo},
        {kCtrl, 'Y', VQEditCommands::kRedo},
        {0, 0x70, VQHelpCommands::kHelp},
        {kShift, 0x70, VQHelpCommands::kContextHelp},
        {kShift, 0x75, VQFrameCommands::kPreviousPane},
        {0, 0x2E, 0},  // Delete alone is the stage's own key
        {kCtrl, 'S', 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VQPluginAccelerators::FindCommand(c.modifiers, c.key), c.command) << int(c.modifiers) << " " << c.key;
}

// Shortcuts() must drop the table's repeated Ctrl+X, and must drop the later row rather than the
// first, so that the shortcut kept is the one FindCommand gives.
TEST(PluginAccelerators, ShortcutsHoldEachKeyOnce) {
    const std::vector<VQToolkitShortcut> shortcuts = VQPluginAccelerators::Shortcuts();
    std::set<std::pair<int, uint16_t>> keys;
    for (const VQToolkitShortcut& shortcut : shortcuts) {
        // Packs the three flags into one number, so that one key with different modifiers counts
        // as different keys: Ctrl gives 1, Ctrl+Shift gives 3. These bits are the test's own and
        // need not equal those of VQPluginAccelerator.
        const int modifiers = (shortcut.ctrl ? 1 : 0) | (shortcut.shift ? 2 : 0) | (shortcut.alt ? 4 : 0);
        EXPECT_TRUE(keys.insert({modifiers, shortcut.virtualKey}).second) << shortcut.virtualKey;
        EXPECT_NE(shortcut.command, VQDesignerCommands::kOutputBar);
    }
    // Just one row may be lost; if another repeated key joined the table and was dropped too, the
    // difference would be 2 and this would fail.
    EXPECT_EQ(shortcuts.size(), VQPluginAccelerators::Table().size() - 1);
}

TEST(PluginRibbon, HomeSettingsAndTheActorsToolsWithoutTheStudiosCategories) {
    VQStudioRibbon ribbon;
    VQPluginRibbon::Build(ribbon);
    VQRibbonModel& model = ribbon.GetModel();
    std::vector<std::string> main;
    std::set<int32_t> contexts;
    for (size_t i = 0; i < model.GetCategoryCount(); ++i) {
        const VQRibbonCategory& category = model.GetCategory(i);
        // A contextId of 0 marks a main tab. The names go into a vector, so their order is
        // checked; the context ids go into a set, where order and repeats do not count.
        if (category.contextId == 0) main.push_back(category.name);
        else contexts.insert(category.contextId);
    }
    EXPECT_EQ(main, (std::vector<std::string>{"Home", "Settings"}));
    // Sound, volume, balance, transform and initial transform; no publishing steps.
    EXPECT_EQ(contexts, (std::set<int32_t>{190, 191, 192, 193, 199}));
    ASSERT_NE(model.GetActiveCategory(), nullptr);
    EXPECT_EQ(model.GetActiveCategory()->name, "Home");
    for (uint32_t command : {VQPluginRibbon::kSaveAndClose, VQPluginRibbon::kSaveWithoutClosing,
                             VQPluginRibbon::kCloseWithoutSaving, VQPluginRibbon::kTestMovie, VQEditCommands::kUndo,
                             VQEditCommands::kRedo, VQDesignerCommands::kOutputBar, VQSettingsCommands::kGalleryBar})
        EXPECT_NE(model.FindElement(int32_t(command)), nullptr) << command;
    // The Studio's file commands are only in the application menu.
    for (size_t i = 0; i < model.GetCategoryCount(); ++i)
        EXPECT_EQ(model.GetCategory(i).Find(int32_t(VQFileCommands::kSave)), nullptr) << model.GetCategory(i).name;
    EXPECT_TRUE(model.GetQuickAccess().empty());

    // The tab row: the application menu, then Help.
    const std::vector<VQRibbonElement>& buttons = model.GetTabButtons();
    // Stops the test unless there are two buttons, because both are indexed below.
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[1].id, int32_t(VQHelpCommands::kHelp));
    std::vector<uint32_t> items;
    for (const VQRibbonElement& item : buttons[0].subItems) items.push_back(uint32_t(item.id));
    // Order counts: the submenu must hold the same ids in the same sequence as
    // ApplicationMenuCommands, with Exit last.
    EXPECT_EQ(items, VQPluginRibbon::ApplicationMenuCommands());
    EXPECT_EQ(items.back(), VQFileCommands::kExit);
}

// A command can stand in the application menu without being live. The check on Exit shows that the
// function does not simply refuse everything.
TEST(PluginRibbon, TheApplicationMenuKeepsTheDesignsFileCommandsOff) {
    for (uint32_t command : {VQFileCommands::kNew, VQFileCommands::kOpen, VQFileCommands::kSave,
                             VQFileCommands::kSaveAs, uint32_t(33070), uint32_t(33135)})
        EXPECT_FALSE(VQPluginRibbon::IsApplicationMenuCommandLive(command)) << command;
    EXPECT_TRUE(VQPluginRibbon::IsApplicationMenuCommandLive(VQFileCommands::kExit));
}

}  // namespace
