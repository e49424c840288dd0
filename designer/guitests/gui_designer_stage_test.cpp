// The Designer's stage as a user meets it (Xvfb, driven with xdotool): a design whose
// sample presentation is the sample theme's, opened in the sample presentation mode, shows
// on its stage what the headless renderer draws of the same scene, made here from the
// test's own copy of the design.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "designer/document/VQDesignerDoc.h"
#include "designer/guitests/gui_designer_fixture.h"
#include "players/tests/gui_support.h"
#include "players/view/VQPlaybackView.h"
#include "presentation/renderer/VQPresentationRenderer.h"

namespace {

using namespace gui_designer;
using gui_studio::Numbers;

class GuiDesignerStageTest : public DesignerWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DesignerWindowTest::SetUp());
        StartEngine();
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder / "own.vqct");
        // The design: the sample theme with its sample presentation, in the sample
        // presentation mode, kept as the test's document under a stage editor of its own.
        document = std::make_unique<VQDesignerDoc>(documentHost);
        design = static_cast<VQDesignerDoc*>(document.get());
        ASSERT_TRUE(design->LoadThemeFile(VQString::FromUtf8(folder / "own.vqct"), true, true));
        design->SetOperatingMode(VQDesignerDoc::kModeSamplePresentation);
        const VQString target = VQString::FromUtf8(folder / "Harbour.vqcd");
        ASSERT_TRUE(design->DoSave(&target, true)) << design->GetLastError().ToUtf8();
        OpenStageEditor();
    }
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
    // The stage's screen rectangle (x, y, width, height).
    std::vector<int> StageOnScreen() {
        auto state = State();
        const std::vector<int> place = Numbers(state["place"]), pane = Numbers(state["stage-place"]),
                               rect = Numbers(state["stage-rect"]);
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

    VQDesignerDoc* design = nullptr;  // the test's document
};

}  // namespace

TEST_F(GuiDesignerStageTest, TheSamplePresentationsStageShowsTheHeadlessPictureOfItsScene) {
    ASSERT_NO_FATAL_FAILURE(StartDesigner(folder / "Harbour.vqcd"));
    ASSERT_TRUE(WaitForState("design-mode", [](const std::string& v) { return v == "1"; })) << designer->Log();
    ASSERT_TRUE(WaitForState("output-shown", [](const std::string& v) { return v == "1"; })) << designer->Log();
    // Regression: a design saved in the sample presentation mode opened on the settings
    // page; it opens on its mode's page, the stage.
    ASSERT_TRUE(WaitForState("theme-view-page", [](const std::string& v) { return v == "0"; }))
        << State()["theme-view-page"] << "\n"
        << designer->Log();
    // The stage page is laid out once the docking frame has placed its panes.
    ASSERT_TRUE(WaitForState("stage-rect", [](const std::string& v) {
        const std::vector<int> r = Numbers(v);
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

    // The mode changes made the design modified: "Yes" (the default) saves it. Regression:
    // the question was titled with the Studio's name.
    ASSERT_NO_FATAL_FAILURE(ExitSavingChanges());
    // Regression: the Studio's frame also saved its own workspaces' layouts on closing;
    // the Designer keeps only its own.
    const std::string settings = SettingsText();
    EXPECT_NE(settings.find(R"(Workspace\\Theme\\Authoring)"), std::string::npos);
    EXPECT_EQ(settings.find(R"(Workspace\\Presentation\\Authoring)"), std::string::npos);
}

// The Theme category's aspect buttons act on the theme: Add New Aspect's dialog appends
// one, Delete then removes the default; Ctrl+Z brings it back.
TEST_F(GuiDesignerStageTest, TheThemeAspectButtonsAddAndDeleteAspectsWithUndo) {
    ASSERT_NO_FATAL_FAILURE(StartDesigner(folder / "Harbour.vqcd"));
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
    ASSERT_TRUE(ClickRibbon(33379, [&] { return display->WaitForWindow("^Edit Aspect Ratio$", 0) != 0; }))
        << designer->Log();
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
    ASSERT_TRUE(ClickRibbon(33380)) << designer->Log();
    ASSERT_TRUE(WaitForState("theme-aspects", [](const std::string& v) { return v == "1 Wide"; }))
        << State()["theme-aspects"] << "\n"
        << designer->Log();
    EXPECT_EQ(State()["undo-last"], "Delete Aspect \"" + first + "\"");
    ASSERT_TRUE(display->Key(window, "ctrl+z"));
    EXPECT_TRUE(WaitForState("theme-aspects", [&](const std::string& v) { return v == "2 " + first; }))
        << State()["theme-aspects"];

    ASSERT_NO_FATAL_FAILURE(ExitSavingChanges());
}
