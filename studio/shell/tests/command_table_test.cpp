// The command table without a display: every command once, with what the menus, the
// ribbon and the status bar show of it, its keys, and dispatch through its conditions.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "studio/shell/app/VQStudioStrings.h"
#include "studio/shell/commands/VQCommandDispatcher.h"
#include "studio/shell/commands/VQCommandTable.h"

namespace {

// A program with a document open, a step to undo, Authoring current and a web frame
// that answers for Navigate Back only.
class OpenDocument : public VQCommandContext {
public:
    bool IsDocumentOpen() const override { return true; }
    bool CanUndo() const override { return true; }
    bool IsWorkspaceEnabled(uint32_t) const override { return true; }
    bool IsCurrentWorkspace(uint32_t id) const override { return id == VQWorkspaceIds::kAuthoring; }
    bool IsCurrentLook(uint32_t id) const override { return int32_t(id) == VQLookIds::kSilver; }
    std::optional<VQCommandState> GetWebFrameState(uint32_t id) const override {
        if (!webFrame) return std::nullopt;
        return VQCommandState{id == VQWebCommands::kNavigateBack, false};
    }
    bool webFrame = false;
};

}  // namespace

TEST(CommandTable, EveryCommandIsThereOnceWithANameALabelAndAPrompt) {
    std::set<uint32_t> ids;
    std::set<std::string_view> names;
    for (const VQCommand& command : VQCommandTable::All()) {
        SCOPED_TRACE(command.id);
        EXPECT_TRUE(ids.insert(command.id).second) << "two rows";
        EXPECT_TRUE(names.insert(command.name).second) << command.name;
        // "area.what": the name says where the command belongs.
        const size_t dot = command.name.find('.');
        EXPECT_TRUE(dot != std::string_view::npos && dot > 0 && dot + 1 < command.name.size()) << command.name;
        EXPECT_FALSE(VQCommandTable::PlainLabel(command.id).empty());
        EXPECT_FALSE(command.prompt.empty());
        EXPECT_EQ(VQCommandTable::Find(command.id), &command);
        EXPECT_EQ(VQCommandTable::FindByName(command.name), &command);
    }
    EXPECT_EQ(VQCommandTable::Find(40001), nullptr);
}

TEST(CommandTable, NoTwoCommandsShareAKeyInOneTable) {
    for (uint8_t table : {VQCommandKeyTables::kFrame, VQCommandKeyTables::kEditing, VQCommandKeyTables::kLimited}) {
        std::set<std::pair<uint8_t, uint16_t>> taken;
        for (const VQCommand& command : VQCommandTable::All()) {
            for (const VQCommandKey& key : command.keys) {
                if (key.virtualKey && (key.tables & table)) {
                    EXPECT_TRUE(taken.insert({key.modifiers, key.virtualKey}).second)
                        << VQCommandTable::KeyText(key) << " twice in table " << int(table);
                }
            }
        }
    }
}

TEST(CommandTable, MenusShowTheLabelWithTheFramesKeyAndTheStatusBarThePrompt) {
    EXPECT_EQ(VQCommandTable::MenuLabel(VQFileCommands::kOpen), "&Open...\tCtrl+O");
    EXPECT_EQ(VQCommandTable::MenuLabel(VQFileCommands::kCloseFile), "&Close");
    // Undo's keys are the document's, not the frame's.
    EXPECT_EQ(VQCommandTable::MenuLabel(VQEditCommands::kUndo), "&Undo");
    EXPECT_EQ(VQCommandTable::PlainLabel(VQFileCommands::kSaveAs), "Save As...");
    EXPECT_EQ(VQCommandTable::KeyText({VQCommandKey::kControl | VQCommandKey::kShift, 0x2E, 0}), "Ctrl+Shift+Del");
    EXPECT_EQ(VQCommandTable::KeyText({VQCommandKey::kAlt, 0x08, 0}), "Alt+Backspace");
    // The status bar reads the prompts through the registered string tables.
    VQAddResourceModule(&VQStudioStrings());
    EXPECT_EQ(VQPromptStatusText(VQLoadCommandPrompt(VQWebCommands::kNavigateBack)), "Go back to the previous page");
    EXPECT_EQ(VQPromptTooltip(VQLoadCommandPrompt(VQEditCommands::kUndo)), "Undo");
    VQRemoveResourceModule(&VQStudioStrings());
}

TEST(CommandDispatcher, DispatchReachesTheBoundHandlerOnce) {
    OpenDocument context;
    VQCommandDispatcher dispatcher(context);
    std::vector<uint32_t> ran;
    EXPECT_TRUE(dispatcher.Bind(VQFileCommands::kCloseFile, [&](uint32_t id) { ran.push_back(id); }));
    // A second handler for the same command, or one for a command the table lacks, is refused.
    EXPECT_FALSE(dispatcher.Bind(VQFileCommands::kCloseFile, [&](uint32_t) { ran.push_back(0); }));
    EXPECT_FALSE(dispatcher.Bind(40001, [&](uint32_t) { ran.push_back(0); }));
    EXPECT_TRUE(dispatcher.Execute(VQFileCommands::kCloseFile));
    EXPECT_FALSE(dispatcher.Execute(VQFileCommands::kExit));  // no handler
    EXPECT_FALSE(dispatcher.Execute(40001));
    EXPECT_EQ(ran, std::vector<uint32_t>{VQFileCommands::kCloseFile});
}

// What the conditions give on each surface; a command they turn off is never run.
TEST(CommandDispatcher, TheConditionsDecideTheStateAndWhetherTheHandlerRuns) {
    using S = std::optional<VQCommandState>;
    struct Case {
        uint32_t id;
        bool documentOpen, webFrame;
        S menu, ribbon;
    };
    const S off = VQCommandState{false, false}, on = VQCommandState{true, false}, checked = VQCommandState{true, true};
    const Case cases[] = {
        {VQFileCommands::kCloseFile, true, false, on, on},
        {VQFileCommands::kCloseFile, false, false, off, off},
        {VQWorkspaceIds::kAuthoring, true, false, checked, checked},
        {VQWorkspaceIds::kHelp, true, false, on, on},
        {uint32_t(VQLookIds::kSilver), false, false, checked, checked},
        // A web frame's command without a web frame: a menu shows it off, the ribbon
        // and the caption keep what they show.
        {VQWebCommands::kNavigateBack, true, false, off, std::nullopt},
        {VQWebCommands::kNavigateBack, true, true, on, on},
        {VQWebCommands::kNavigateForward, true, true, off, off},
        // Left as drawn: nothing answers.
        {VQEditCommands::kSelectAll, true, false, std::nullopt, std::nullopt},
        // The page setup needs no document.
        {VQFileCommands::kPrintSetup, false, false, on, on},
        {VQFileCommands::kSaveAndClose, true, false, on, on},
        {VQFileCommands::kSaveAndCloseFile, false, false, off, off},
        // A theme's control of the selection without a stage: off.
        {VQThemeControlIds::kFirstProperty + 17, true, false, off, off},
        {VQThemeControlIds::kLastCreate, true, false, off, off},
        // Print and its preview need a document to print.
        {VQFileCommands::kPrint, true, false, on, on},
        {VQFileCommands::kPrint, false, false, off, off},
        {VQFileCommands::kPrintPreview, true, false, on, on},
        {VQFileCommands::kPrintPreview, false, false, off, off},
        // The document frame's step without a frame: a menu shows it off, the ribbon and
        // the caption keep what they show.
        {VQStepCommands::kPublish, true, false, off, std::nullopt},
        // Publishing needs something to publish.
        {VQPublishCommands::kViewer, true, false, on, on},
        {VQPublishCommands::kViewer, false, false, off, off},
        {VQPublishCommands::kProjector, false, false, off, off},
        {VQPublishCommands::kFlash, false, false, off, off},
        {VQPublishCommands::kWayfoldPublish, false, false, off, off},
        // Commands drawn enabled used to reach the program and do nothing: each is on only
        // when it does what it says.
        {VQFileCommands::kSave, true, false, on, on},
        {VQFileCommands::kSave, false, false, off, off},
        {VQFileCommands::kSaveAs, false, false, off, off},
        {VQFileCommands::kClose, false, false, off, off},
        {VQEditCommands::kUndo, true, false, on, on},    // a step to undo
        {VQEditCommands::kRedo, true, false, off, off},  // none to redo
        {VQEditCommands::kUndo, false, false, off, off},
        {VQEditCommands::kPaste, true, false, off, off},  // the stage's clipboard is still to come
        {VQEditCommands::kPaste, true, true, off, off},   // the web frame's answer
        {VQSettingsCommands::kCustomizeAspect, true, false, off, off},
        {VQSettingsCommands::kBackgroundColor, true, false, off, off},
        {VQHelpCommands::kHomePage, true, false, off, off},
        {VQHelpCommands::kVideoTutorials, true, false, off, off},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " document " << c.documentOpen << " web " << c.webFrame);
        class Context : public OpenDocument {
        public:
            bool open = true;
            bool IsDocumentOpen() const override { return open; }
        } context;
        context.open = c.documentOpen;
        context.webFrame = c.webFrame;
        VQCommandDispatcher dispatcher(context);
        int runs = 0;
        ASSERT_TRUE(dispatcher.Bind(c.id, [&](uint32_t) { ++runs; }));
        EXPECT_EQ(dispatcher.GetState(c.id, VQCommandSurface::menu), c.menu);
        EXPECT_EQ(dispatcher.GetState(c.id, VQCommandSurface::ribbon), c.ribbon);
        const bool enabled = !c.menu || c.menu->enabled;
        EXPECT_EQ(dispatcher.IsEnabled(c.id), enabled);
        EXPECT_EQ(dispatcher.Execute(c.id), enabled);
        EXPECT_EQ(runs, enabled ? 1 : 0);
    }
}

// A command of the open document that the program holds back (the Designer's Save, Save
// As and Close while its sample presentation plays) is off everywhere and does not run;
// the others are as they were.
TEST(CommandDispatcher, ADocumentCommandTheProgramHoldsBackIsOff) {
    class Held : public OpenDocument {
    public:
        bool IsDocumentCommandHeld(uint32_t id) const override { return id == VQFileCommands::kSave; }
    } context;
    VQCommandDispatcher dispatcher(context);
    int saves = 0, savesAs = 0;
    ASSERT_TRUE(dispatcher.Bind(VQFileCommands::kSave, [&](uint32_t) { ++saves; }));
    ASSERT_TRUE(dispatcher.Bind(VQFileCommands::kSaveAs, [&](uint32_t) { ++savesAs; }));
    EXPECT_FALSE(dispatcher.IsEnabled(VQFileCommands::kSave));
    EXPECT_EQ(dispatcher.GetState(VQFileCommands::kSave, VQCommandSurface::ribbon), (VQCommandState{false, false}));
    EXPECT_FALSE(dispatcher.Execute(VQFileCommands::kSave));
    EXPECT_TRUE(dispatcher.IsEnabled(VQFileCommands::kSaveAs));
    EXPECT_TRUE(dispatcher.Execute(VQFileCommands::kSaveAs));
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(savesAs, 1);
}

// The ids a theme's descriptions are given are one row each range: every id finds it, one
// handler serves them all and is told which id ran.
TEST(CommandDispatcher, AThemesGeneratedIdsRunTheirRangesHandler) {
    struct Stage : OpenDocument {
        std::optional<VQCommandState> GetStageState(uint32_t) const override { return VQCommandState{true, false}; }
    } context;
    VQCommandDispatcher dispatcher(context);
    std::vector<uint32_t> ran;
    ASSERT_TRUE(dispatcher.Bind(VQThemeControlIds::kFirstProperty, [&](uint32_t id) { ran.push_back(id); }));
    ASSERT_TRUE(dispatcher.Bind(VQThemeControlIds::kLastCreate, [&](uint32_t id) { ran.push_back(id); }));
    // The range is bound already, by any of its ids.
    EXPECT_FALSE(dispatcher.Bind(VQThemeControlIds::kLastProperty, [](uint32_t) {}));
    for (uint32_t id : {VQThemeControlIds::kFirstProperty, 52345u, VQThemeControlIds::kLastProperty,
                        VQThemeControlIds::kFirstCreate, VQThemeControlIds::kLastCreate}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(dispatcher.IsBound(id));
        EXPECT_EQ(dispatcher.GetState(id, VQCommandSurface::ribbon), (VQCommandState{true, false}));
        EXPECT_TRUE(dispatcher.Execute(id));
    }
    EXPECT_EQ(ran, (std::vector<uint32_t>{51000, 52345, 54999, 55000, 56999}));
    // Beside the ranges nothing is there.
    for (uint32_t id : {50999u, 57000u}) {
        EXPECT_EQ(VQCommandTable::Find(id), nullptr) << id;
        EXPECT_FALSE(dispatcher.Execute(id)) << id;
    }
}
