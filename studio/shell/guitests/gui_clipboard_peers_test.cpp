// Copy and paste between two running Studios on one display, as a user meets it: each
// Studio with its own settings, its own copy of a presentation of the same theme, driven
// by xdotool; what each holds is read from its state lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "player/text/VQRenderActionTextField.h"
#include "players/tests/gui_support.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/stage/VQStageEditor.h"
#include "studio/document/stage/VQStageHost.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/guitests/gui_studio_fixture.h"

namespace clipboard_peers {

using namespace gui_studio;

// One running Studio: its program, its main window and its state lines.
struct Studio : StudioState {
    std::string name;  // the document's name, A or B
    std::unique_ptr<gui_test::Process> process;
    unsigned long window = 0;
    size_t undoAtStart = 0;
};

class GuiClipboardPeersTest : public StageWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StageWindowTest::SetUp());
        // One presentation of the theme, saved twice: the two Studios' documents share
        // the theme's id, which an actor's paste asks for.
        ASSERT_NO_FATAL_FAILURE(LoadOwnDocument());
        ASSERT_TRUE(Presentation()->SetOperatingMode(VQCPresentation::kModePresentation));
        for (const char* name : {"A", "B"}) ASSERT_NO_FATAL_FAILURE(SaveDocument(std::string(name) + ".vqcs"));
        OpenStageEditor();
    }

    // A Studio on the document of that name, with settings of its own, editing the
    // presentation on its stage.
    void Open(Studio& studio, const std::string& name) {
        studio.name = name;
        static_cast<StudioState&>(studio) = StudioState(folder / ("state-" + name));
        const std::string home = folder / ("home-" + name);
        std::filesystem::create_directories(home);
        std::vector<std::string> environment;
        for (const std::string& entry : display->Environment()) {
            const std::string key = entry.substr(0, entry.find('='));
            if (key == "HOME") environment.push_back("HOME=" + home);
            else if (key == "XDG_CONFIG_HOME") environment.push_back("XDG_CONFIG_HOME=" + home + "/.config");
            else if (key == "XDG_DATA_HOME") environment.push_back("XDG_DATA_HOME=" + home + "/.local/share");
            else environment.push_back(entry);
        }
        environment.push_back("VQ_TEST_STUDIO_STATE_FILE=" + studio.Path());
        environment.push_back("VQ_STUDIO_PROGRAM_FOLDER=" + folder / "program");
        studio.process = std::make_unique<gui_test::Process>(
            std::vector<std::string>{VQ_STUDIO_PATH, "--no-splash", folder / (name + ".vqcs")}, environment,
            folder / ("program-" + name + ".log"));
        ASSERT_TRUE(studio.process->Started());
        studio.window = display->WaitForWindow(" - " + name + "\\.vqcs$", kWait);
        ASSERT_NE(studio.window, 0u) << studio.process->Log();
        ASSERT_TRUE(studio.WaitForState("stage-mode", "11")) << studio.process->Log();
        ASSERT_TRUE(studio.WaitForState("stage-undo", [](const std::string& v) { return !v.empty(); }));
        studio.undoAtStart = studio.UndoCount();
    }
    // The middle of the first scene's text field on the Studio's screen, found in the
    // test's own copy of the document drawn at the stage's size.
    std::pair<int, int> FieldOnScreen(const Studio& studio) {
        const std::vector<int> rect = studio.SettledStageRect();
        VQPresentationRenderer* renderer = document->GetRenderer();
        renderer->SetViewRect(VQRect(0, 0, rect[2] - rect[0], rect[3] - rect[1]), true);
        VQRenderActionTextField* field = FirstTextField(*renderer);
        EXPECT_NE(field, nullptr);
        if (!field) return {0, 0};
        field->EnsureBounds();
        const VQRect r = field->GetGlobalRect();
        const VQPoint middle = renderer->StageToView(VQPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        return studio.Screen(rect[0] + middle.x, rect[1] + middle.y);
    }
    // A click (or a double click) on the Studio's window, brought to the front first.
    void Click(const Studio& studio, std::pair<int, int> at, int count = 1) {
        Xdotool({"windowactivate", "--sync", std::to_string(studio.window)});
        StageWindowTest::Click(at, count);
    }
    void Keys(const Studio& studio, const std::string& keys) { ASSERT_TRUE(display->Key(studio.window, keys)); }
    // The double click that starts editing the field.
    void StartEditing(const Studio& studio) {
        Click(studio, FieldOnScreen(studio), 2);
        ASSERT_TRUE(studio.WaitForState("stage-text-editing", "1")) << studio.State()["stage-text-editing"];
    }
    // A click beside the stage: an edit is committed, the selection cleared.
    void ClickBesideTheStage(const Studio& studio) {
        const std::vector<int> rect = Numbers(studio.State()["stage-rect"]);
        Click(studio, studio.Screen(rect[0] / 2, (rect[1] + rect[3]) / 2));
    }
    // A button of the ribbon's text tools on the screen once it is enabled.
    std::pair<int, int> TextTool(const Studio& studio, uint32_t command) {
        const std::string key = "text-tool-" + std::to_string(command);
        EXPECT_TRUE(studio.WaitForState(key, [](const std::string& v) {
            const std::vector<int> n = Numbers(v);
            return n.size() == 4 && n[2] == 1;
        })) << key;
        const std::vector<int> at = Numbers(studio.State()[key]);
        return at.size() >= 2 ? std::pair{at[0], at[1]} : std::pair{0, 0};
    }
    // Exit from the File menu, the changes not saved.
    void Quit(Studio& studio) { StageWindowTest::Quit(studio.window, *studio.process); }
};

TEST_F(GuiClipboardPeersTest, TextWithItsRunsAndAWholeActorGoFromOneStudioToAnother) {
    Studio a, b;
    ASSERT_NO_FATAL_FAILURE(Open(a, "A"));
    ASSERT_NO_FATAL_FAILURE(Open(b, "B"));

    // In A: "Hello" typed over the design's text and underlined, then copied.
    ASSERT_NO_FATAL_FAILURE(StartEditing(a));
    ASSERT_TRUE(display->Type(a.window, "Hello"));
    ASSERT_TRUE(a.WaitForState("stage-text", "Hello")) << a.State()["stage-text"];
    Keys(a, "shift+Home");
    Click(a, TextTool(a, VQTextCommands::kUnderline));
    ASSERT_TRUE(a.WaitForState("stage-text-underline", "1")) << a.State()["stage-text-underline"];
    Keys(a, "ctrl+c");

    // In B: "X" typed over the design's text, then A's copy pasted after it. The pasted
    // letters keep their underline: A's runs came over, not its plain text (which would
    // take the caret's format).
    ASSERT_NO_FATAL_FAILURE(StartEditing(b));
    ASSERT_TRUE(display->Type(b.window, "X"));
    ASSERT_TRUE(b.WaitForState("stage-text", "X")) << b.State()["stage-text"];
    EXPECT_EQ(b.State()["stage-text-underline"], "0");
    Keys(b, "ctrl+v");
    ASSERT_TRUE(b.WaitForState("stage-text", "XHello")) << b.State()["stage-text"] << b.process->Log();
    Keys(b, "shift+Left shift+Left shift+Left shift+Left shift+Left");
    EXPECT_TRUE(b.WaitForState("stage-text-underline", "1")) << b.State()["stage-text-underline"];
    Keys(b, "Home shift+Right");
    EXPECT_TRUE(b.WaitForState("stage-text-underline", "0")) << b.State()["stage-text-underline"];

#ifdef VQ_XCLIPOWNER_PATH
    // A third program's plain text pastes into B's field as text.
    gui_test::Process owner({VQ_XCLIPOWNER_PATH, "plain"}, display->Environment(), folder / "owner.log");
    ASSERT_TRUE(owner.Started());
    for (int i = 0; i < kWait / 100 && owner.Log().find("owned") == std::string::npos; ++i) gui_test::Pause(100);
    ASSERT_NE(owner.Log().find("owned"), std::string::npos) << owner.Log();
    Keys(b, "End ctrl+v");
    EXPECT_TRUE(b.WaitForState("stage-text", "XHelloplain")) << b.State()["stage-text"];
#endif
    ClickBesideTheStage(b);
    ASSERT_FALSE(b.WaitForUndoCount(b.undoAtStart + 1).empty());
    ASSERT_TRUE(b.WaitForState("stage-text-editing", "0"));

    // In A: the edit committed, a click on the field selects its actor, which is copied
    // whole.
    ClickBesideTheStage(a);
    ASSERT_FALSE(a.WaitForUndoCount(a.undoAtStart + 1).empty());
    Click(a, FieldOnScreen(a));
    ASSERT_TRUE(a.WaitForState("stage-selected", [](const std::string& v) { return !v.empty() && v != "-"; }))
        << a.State()["stage-selected"];
    Keys(a, "ctrl+c");

    // In B: Paste adds that actor as one step.
    const std::vector<int> actors = Numbers(b.State()["stage-actors"]);
    ASSERT_EQ(actors.size(), 1u);
    ASSERT_GT(actors[0], 0);
    Keys(b, "ctrl+v");
    const std::string step = b.WaitForUndoCount(b.undoAtStart + 2);
    EXPECT_EQ(step.rfind("Paste Actor: ", 0), 0u) << step << b.process->Log();
    EXPECT_TRUE(b.WaitForState("stage-actors", std::to_string(actors[0] + 1))) << b.State()["stage-actors"];

    Quit(a);
    Quit(b);
}

}  // namespace clipboard_peers
