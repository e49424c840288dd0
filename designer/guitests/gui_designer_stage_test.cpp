// The Designer's stage as a user meets it (Xvfb, driven with xdotool): a design whose
// sample presentation is the sample theme's, opened in the sample presentation mode, shows
// on its stage what the headless renderer draws of the same scene, made here from the
// test's own copy of the design.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "designer/document/VQDesignerDoc.h"
#include "foundation/undo/VQUndoManager.h"
#include "player/headless/VQEngineSession.h"
#include "players/tests/gui_support.h"
#include "players/view/VQPlaybackView.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/document/document/VQDocumentHost.h"
#include "studio/document/stage/VQStageEditor.h"
#include "studio/document/stage/VQStageHost.h"
#include "studio/shell/guitests/gui_ribbon_click.h"
#include "studio/shell/tests/shell_test_folder.h"

namespace {

constexpr int kWait = 60000;  // ms: a bound for a failure only

std::vector<int> StageNumbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<int> numbers;
    for (int n = 0; in >> n;) numbers.push_back(n);
    return numbers;
}

class GuiDesignerStageTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_unique<gui_test::Display>(1280, 800, folder.Path());
        ASSERT_TRUE(display->Ready()) << display->Error();
        VQBuiltinMovies::Register();
        VQStudioResources::Register();
        engine = std::make_unique<VQEngineSession>(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                                                   VQBuiltinMovies::kType, 1);
        std::filesystem::create_directories(folder / "program/Themes");
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder / "own.vqct");
        // The design: the sample theme with its sample presentation, in the sample
        // presentation mode.
        design = std::make_unique<VQDesignerDoc>(host);
        ASSERT_TRUE(design->LoadThemeFile(VQString::FromUtf8(folder / "own.vqct"), true, true));
        design->SetOperatingMode(VQDesignerDoc::kModeSamplePresentation);
        const VQString target = VQString::FromUtf8(folder / "Harbour.vqcd");
        ASSERT_TRUE(design->DoSave(&target, true)) << design->GetLastError().ToUtf8();
        editor = std::make_unique<VQStageEditor>(*design, stageHost);
        editor->RefreshStage(false);
    }
    void TearDown() override {
        editor.reset();
        design.reset();
        engine.reset();
    }
    std::unique_ptr<gui_test::Process> Start() {
        std::vector<std::string> environment = display->Environment();
        environment.push_back("VQ_TEST_STUDIO_STATE_FILE=" + folder / "state");
        environment.push_back("VQ_STUDIO_PROGRAM_FOLDER=" + folder / "program");
        environment.push_back("VQ_DESIGNER_PROGRAM_FOLDER=" + folder / "program");
        auto process = std::make_unique<gui_test::Process>(
            std::vector<std::string>{VQ_DESIGNER_PATH, "--no-splash", folder / "Harbour.vqcd"}, environment,
            folder / "program.log");
        EXPECT_TRUE(process->Started());
        return process;
    }
    std::map<std::string, std::string> State() const { return gui_test::ReadStateFile(folder / "state"); }
    // Every settings file the program wrote, one after another (a backslash of a key is
    // written twice).
    std::string SettingsText() const {
        std::string text;
        const std::filesystem::path config = folder / "home/.config";
        if (!std::filesystem::exists(config)) return text;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(config)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return text;
    }
    bool WaitForState(const std::string& key, const std::function<bool(const std::string&)>& holds) {
        return gui_test::WaitUntil([&] { return holds(State()[key]); }, kWait);
    }
    // The stage's screen rectangle (x, y, width, height).
    std::vector<int> StageOnScreen() {
        auto state = State();
        const std::vector<int> place = StageNumbers(state["place"]), pane = StageNumbers(state["stage-place"]),
                               rect = StageNumbers(state["stage-rect"]);
        if (place.size() < 2 || pane.size() < 2 || rect.size() < 4) return {0, 0, 0, 0};
        return {place[0] + pane[0] + rect[0], place[1] + pane[1] + rect[1], rect[2] - rect[0], rect[3] - rect[1]};
    }
    // The test's own stage at the window's stage size, drawn by the headless renderer.
    gui_test::Picture Headless(int width, int height) {
        VQPresentationRenderer* renderer = design->GetRenderer();
        renderer->SetViewRect(VQRect(0, 0, width, height), true);
        gui_test::Picture picture;
        picture.width = width;
        picture.height = height;
        picture.rgb.resize(size_t(width) * size_t(height) * 3);
        EXPECT_TRUE(VQCopyViewPixels(&renderer->GetMainRasterizer(), VQRect(0, 0, width, height), picture.rgb.data(),
                                     size_t(width) * 3));
        return picture;
    }

    ShellTestFolder folder;
    std::unique_ptr<gui_test::Display> display;
    std::unique_ptr<VQEngineSession> engine;
    VQDocumentHost host;
    VQStageHost stageHost;
    std::unique_ptr<VQDesignerDoc> design;
    std::unique_ptr<VQStageEditor> editor;
};

}  // namespace

TEST_F(GuiDesignerStageTest, TheSamplePresentationsStageShowsTheHeadlessPictureOfItsScene) {
    auto designer = Start();
    const unsigned long window = display->WaitForWindow("^Corvantide Designer .*Harbour", kWait);
    ASSERT_NE(window, 0u) << designer->Log();
    ASSERT_TRUE(WaitForState("design-mode", [](const std::string& v) { return v == "1"; })) << designer->Log();
    ASSERT_TRUE(WaitForState("output-shown", [](const std::string& v) { return v == "1"; })) << designer->Log();
    // Regression: a design saved in the sample presentation mode opened on the settings
    // page; it opens on its mode's page, the stage.
    ASSERT_TRUE(WaitForState("theme-view-page", [](const std::string& v) { return v == "0"; }))
        << State()["theme-view-page"] << "\n"
        << designer->Log();
    // The stage page is laid out once the docking frame has placed its panes.
    ASSERT_TRUE(WaitForState("stage-rect", [](const std::string& v) {
        const std::vector<int> r = StageNumbers(v);
        return r.size() == 4 && r[2] > r[0] && r[3] > r[1];
    })) << State()["stage-rect"];
    // The screen settles on the headless picture (a bound, not a wait: each pass takes a
    // new screenshot once the last one differed).
    size_t differing = 0, compared = 0;
    gui_test::WaitUntil(
        [&] {
            const std::vector<int> s = StageOnScreen();
            if (s[2] <= 0 || s[3] <= 0) return false;
            const gui_test::Picture expected = Headless(s[2], s[3]);
            gui_test::Picture screen;
            std::string error;
            if (!display->Screenshot(screen, error)) return false;
            const gui_test::Picture shown = screen.Crop(s[0], s[1], s[2], s[3]);
            const gui_test::Difference difference = gui_test::Compare(shown, expected, 2);
            differing = difference.differingPixels;
            compared = size_t(s[2]) * size_t(s[3]);
            return differing * 500 < compared;
        },
        kWait);
    EXPECT_LT(differing * 500, compared) << differing << " of " << compared << " differ\n" << designer->Log();
    // The picture is a scene's, not an empty stage: the actors make it differ from a blank one.
    const std::vector<int> s = StageOnScreen();
    const gui_test::Picture expected = Headless(s[2], s[3]);
    gui_test::Picture blank = expected;
    std::fill(blank.rgb.begin(), blank.rgb.end(), expected.rgb[0]);
    EXPECT_GT(gui_test::Compare(expected, blank, 2).differingPixels, size_t(s[2]) * size_t(s[3]) / 100);

    // Regression: Ctrl+Z did nothing while the stage page showed. Asset Management, then
    // Sample Presentation again; Ctrl+Z undoes the second and brings the settings page.
    ASSERT_TRUE(display->Key(window, "alt+t m"));
    ASSERT_TRUE(WaitForState("design-mode", [](const std::string& v) { return v == "0"; })) << designer->Log();
    ASSERT_TRUE(display->Key(window, "alt+t p"));
    ASSERT_TRUE(WaitForState("theme-view-page", [](const std::string& v) { return v == "0"; })) << designer->Log();
    ASSERT_TRUE(display->Key(window, "ctrl+z"));
    EXPECT_TRUE(WaitForState("design-mode", [](const std::string& v) { return v == "0"; })) << designer->Log();
    EXPECT_TRUE(WaitForState("theme-view-page", [](const std::string& v) { return v == "1"; }));

    ASSERT_TRUE(display->Key(window, "alt+f x"));
    // The mode changes made the design modified: "Yes" (the default) saves it. Regression:
    // the question was titled with the Studio's name.
    const unsigned long ask = display->WaitForWindow("^Corvantide Designer$", kWait);
    ASSERT_NE(ask, 0u) << designer->Log();
    ASSERT_TRUE(display->Key(ask, "Return"));
    EXPECT_EQ(designer->Wait(kWait), 0) << designer->Log();
    // Regression: the Studio's frame also saved its own workspaces' layouts on closing;
    // the Designer keeps only its own.
    const std::string settings = SettingsText();
    EXPECT_NE(settings.find(R"(Workspace\\Theme\\Authoring)"), std::string::npos);
    EXPECT_EQ(settings.find(R"(Workspace\\Presentation\\Authoring)"), std::string::npos);
}

// The Theme category's aspect buttons act on the theme: Add New Aspect's dialog appends
// one, Delete then removes the default; Ctrl+Z brings it back.
TEST_F(GuiDesignerStageTest, TheThemeAspectButtonsAddAndDeleteAspectsWithUndo) {
    auto designer = Start();
    const unsigned long window = display->WaitForWindow("^Corvantide Designer .*Harbour", kWait);
    ASSERT_NE(window, 0u) << designer->Log();
    ASSERT_TRUE(WaitForState("theme-aspects", [](const std::string& v) { return v.rfind("1 ", 0) == 0; }))
        << State()["theme-aspects"] << "\n"
        << designer->Log();
    const std::string first = State()["theme-aspects"].substr(2);
    // Asset Management brings the Theme category with its aspect buttons. The mode's
    // workspace brings its own frame size, so the frame is widened after it.
    ASSERT_TRUE(display->Key(window, "alt+t m"));
    ASSERT_TRUE(WaitForState("active", [](const std::string& v) { return v == "Theme"; })) << State()["active"];
    // The whole screen's width, so that the Theme category shows every panel open
    // (asked again while the frame is still being laid out and the size does not hold).
    ASSERT_TRUE(gui_test::WaitUntil(
        [&] {
            const std::string width = State()["ribbon-width"];
            if (!width.empty() && std::stoi(width) > 1200) return true;
            std::string output;
            display->Run({"xdotool", "windowsize", std::to_string(window), "1270", "780"}, output);
            return false;
        },
        kWait))
        << State()["ribbon-width"];
    const auto click = [&](uint32_t command, const std::function<bool()>& ran) {
        return gui_ribbon_click::ClickRibbon(
            *display, [&] { return State(); }, command, kWait, ran);
    };
    ASSERT_TRUE(click(33379, [&] { return display->WaitForWindow("^Edit Aspect Ratio$", 0) != 0; })) << designer->Log();
    const unsigned long dialog = display->WaitForWindow("^Edit Aspect Ratio$", kWait);
    ASSERT_NE(dialog, 0u) << designer->Log();
    ASSERT_TRUE(display->Key(dialog, "ctrl+a"));
    ASSERT_TRUE(display->Type(dialog, "Wide"));
    ASSERT_TRUE(display->Key(dialog, "Return"));
    ASSERT_TRUE(WaitForState("theme-aspects", [&](const std::string& v) { return v == "2 " + first; }))
        << State()["theme-aspects"] << "\n"
        << designer->Log();
    EXPECT_EQ(State()["undo-last"], "Add Aspect \"Wide\"");

    // Now Delete is on: the default goes, the first remaining one (the new one) is the default.
    ASSERT_TRUE(click(33380, nullptr)) << designer->Log();
    ASSERT_TRUE(WaitForState("theme-aspects", [](const std::string& v) { return v == "1 Wide"; }))
        << State()["theme-aspects"] << "\n"
        << designer->Log();
    EXPECT_EQ(State()["undo-last"], "Delete Aspect \"" + first + "\"");
    ASSERT_TRUE(display->Key(window, "ctrl+z"));
    EXPECT_TRUE(WaitForState("theme-aspects", [&](const std::string& v) { return v == "2 " + first; }))
        << State()["theme-aspects"];

    ASSERT_TRUE(display->Key(window, "alt+f x"));
    const unsigned long ask = display->WaitForWindow("^Corvantide Designer$", kWait);
    ASSERT_NE(ask, 0u) << designer->Log();
    ASSERT_TRUE(display->Key(ask, "Return"));
    EXPECT_EQ(designer->Wait(kWait), 0) << designer->Log();
}
