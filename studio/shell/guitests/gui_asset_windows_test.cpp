// The asset windows of the Studio as a user meets them, in the real program in a virtual
// X server driven by xdotool: the print preview of the open presentation's scenes and
// media imported through the Open dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/undo/VQUndoManager.h"
#include "player/headless/VQEngineSession.h"
#include "players/tests/gui_support.h"
#include "presentation/studio/VQCPresentation.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/document/VQDocumentHost.h"
#include "studio/shell/panes/VQScenePrintout.h"
#include "studio/shell/tests/shell_test_folder.h"

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;
constexpr int kWait = 90000;  // ms: a bound for a failure only

class GuiAssetWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_unique<gui_test::Display>(kScreenWidth, kScreenHeight, folder.Path());
        ASSERT_TRUE(display->Ready()) << display->Error();
        VQBuiltinMovies::Register();
        VQStudioResources::Register();
        std::filesystem::create_directories(folder / "program/Themes");
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct",
                                   folder / "program/Themes/sample.vqct");
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder / "own.vqct");
        VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                               VQBuiltinMovies::kType, 1);
        VQDocumentHost host;
        VQAppThemeDoc document(host);
        ASSERT_TRUE(document.LoadThemeFile(VQString::FromUtf8(folder / "own.vqct"), true, true));
        {
            VQUndoTransaction step(u"mode");
            ASSERT_TRUE(document.GetPresentation()->SetOperatingMode(VQCPresentation::kModePresentation));
        }
        // The scenes the printout has, counted by the printout's own collection.
        scenes = int(VQCollectScenePages(*document.GetPresentation()).size());
        const VQString target = VQString::FromUtf8(talk());
        ASSERT_TRUE(document.DoSave(&target, true)) << document.GetLastError().ToUtf8();
    }
    std::string talk() const { return folder / "Talk.vqcs"; }
    std::unique_ptr<gui_test::Process> Start() {
        std::vector<std::string> environment = display->Environment();
        environment.push_back("VQ_TEST_STUDIO_STATE_FILE=" + (folder / "state"));
        environment.push_back("VQ_STUDIO_PROGRAM_FOLDER=" + folder / "program");
        auto process = std::make_unique<gui_test::Process>(
            std::vector<std::string>{VQ_STUDIO_PATH, "--no-splash", talk()}, environment, folder / "program.log");
        EXPECT_TRUE(process->Started());
        return process;
    }
    std::map<std::string, std::string> State() const { return gui_test::ReadStateFile(folder / "state"); }
    bool WaitForState(const std::string& key, const std::function<bool(const std::string&)>& holds) {
        for (int i = 0; i < kWait / 100; ++i) {
            if (holds(State()[key])) return true;
            gui_test::Pause(100);
        }
        return false;
    }
    bool WaitForState(const std::string& key, const std::string& value) {
        return WaitForState(key, [&](const std::string& v) { return v == value; });
    }

    ShellTestFolder folder;
    std::unique_ptr<gui_test::Display> display;
    int scenes = 0;
};

// File > Print Preview shows the first of the presentation's pages, one a scene, and the
// preview's own page key (Ctrl+Page Down) moves to the second; closing it leaves the Studio as it was.
TEST_F(GuiAssetWindowsTest, ThePrintPreviewShowsPageOneOfTheScenes) {
    ASSERT_GE(scenes, 2);
    auto studio = Start();
    const unsigned long window = display->WaitForWindow(" - Talk\\.vqcs$", kWait);
    ASSERT_NE(window, 0ul);
    ASSERT_TRUE(WaitForState("document", "Talk.vqcs")) << studio->Log();
    ASSERT_TRUE(WaitForState("print-preview", "0 0"));

    ASSERT_TRUE(display->Key(window, "alt+f v"));
    const unsigned long preview = display->WaitForWindow("^Print Preview$", kWait);
    ASSERT_NE(preview, 0ul) << studio->Log();
    ASSERT_TRUE(WaitForState("print-preview", "1 " + std::to_string(scenes)))
        << State()["print-preview"] << studio->Log();

    ASSERT_TRUE(display->Key(preview, "ctrl+Next"));
    EXPECT_TRUE(WaitForState("print-preview", "2 " + std::to_string(scenes))) << State()["print-preview"];

    ASSERT_TRUE(display->Key(preview, "alt+F4"));
    EXPECT_TRUE(WaitForState("print-preview", "0 0")) << State()["print-preview"];
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
}

}  // namespace
