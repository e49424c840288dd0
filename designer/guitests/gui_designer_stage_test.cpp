// The Designer's stage as a user meets it (Xvfb, driven with xdotool): a design whose
// sample presentation is the sample theme's, opened in the sample presentation mode, shows
// on its stage what the headless renderer draws of the same scene, made here from the
// test's own copy of the design.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "designer/document/VQDesignerDoc.h"
#include "designer/guitests/gui_designer_fixture.h"
#include "players/tests/gui_support.h"
#include "players/view/VQPlaybackView.h"
#include "presentation/renderer/VQPresentationRenderer.h"

namespace {

using namespace gui_designer;
using gui_studio::DragMotion;
using gui_studio::Middle;
using gui_studio::NameOf;
using gui_studio::Numbers;

constexpr int kDoubleClickPause = 600;  // ms: longer than the desktop's double-click time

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
    // The middle of the selection's outline (its eight points, in pane pixels).
    std::pair<int, int> OverlayMiddle() {
        const std::vector<int> n = Numbers(State()["stage-overlay"]);
        int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
        for (size_t i = 2; i + 1 < n.size(); i += 2) {
            left = std::min(left, n[i]), right = std::max(right, n[i]);
            top = std::min(top, n[i + 1]), bottom = std::max(bottom, n[i + 1]);
        }
        return {(left + right) / 2, (top + bottom) / 2};
    }
    // The stage's undo history: its count and its newest step's name.
    std::pair<size_t, std::string> Undo() {
        std::istringstream in(State()["stage-undo"]);
        size_t count = 0;
        in >> count;
        std::string name;
        std::getline(in >> std::ws, name);
        return {count, name};
    }
    // A press, moves in small steps (past the toolkit's drag threshold) and a release;
    // dragAndDrop: the toolkit's drag and drop carries it (a cell of the gallery).
    void DragInSteps(std::pair<int, int> from, std::pair<int, int> to, bool dragAndDrop) {
        DragMotion motion;
        motion.steps = 16;
        motion.dragAndDrop = dragAndDrop;
        ASSERT_NO_FATAL_FAILURE(Drag(from, to, motion));
    }
    // The gallery's cell of the named asset on the tab of that name, once the page shows
    // it; empty when it never does.
    std::string CellOf(const std::string& tabName, const std::string& name) {
        int tab = -1;
        gui_test::WaitUntil(
            [&] {
                auto state = State();
                for (int i = 0; i < std::atoi(state["gallery-tabs"].c_str()); ++i)
                    if (NameOf(state["gallery-tab-" + std::to_string(i)]) == tabName) tab = i;
                return tab >= 0;
            },
            kWait);
        if (tab < 0) return {};
        Click(Middle(State()["gallery-tab-" + std::to_string(tab)]));
        std::string cell;
        gui_test::WaitUntil(
            [&] {
                auto state = State();
                for (int i = 0; i < std::atoi(state["gallery-cells"].c_str()); ++i)
                    if (NameOf(state["gallery-cell-" + std::to_string(i)]) == name)
                        cell = state["gallery-cell-" + std::to_string(i)];
                return !cell.empty();
            },
            kWait);
        return cell;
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

// An actor of a movie imported into the design is let go on the stage from the gallery,
// moved there with the mouse as one step, and Ctrl+Z takes the move back; the mode changes
// after it are undone one by one the same way.
TEST_F(GuiDesignerStageTest, AnImportedActorPlacedOnTheStageMovesAndCtrlZUndoesTheMove) {
    ASSERT_TRUE(design->ImportDroppedFiles({VQ_TRACED_ACTOR_SWF}, nullptr));
    const VQString target = VQString::FromUtf8(folder / "Harbour.vqcd");
    ASSERT_TRUE(design->DoSave(&target, true)) << design->GetLastError().ToUtf8();
    // Room for a whole gallery cell above the Output pane and the sequencer, which take a
    // quarter of the frame's height each.
    ASSERT_NO_FATAL_FAILURE(OpenDisplay(gui_studio::kTallScreenHeight));
    ASSERT_NO_FATAL_FAILURE(StartDesigner(folder / "Harbour.vqcd"));
    ASSERT_NO_FATAL_FAILURE(FillScreen(window));
    ASSERT_TRUE(WaitForState("theme-view-page", [](const std::string& v) { return v == "0"; })) << designer->Log();
    ASSERT_TRUE(WaitForState("stage-rect", [](const std::string& v) {
        const std::vector<int> r = Numbers(v);
        return r.size() == 4 && r[2] > r[0] && r[3] > r[1];
    })) << State()["stage-rect"];
    ASSERT_TRUE(WaitForState("gallery-button-0", [](const std::string& v) { return !v.empty(); })) << designer->Log();
    if (State()["gallery-palette"] != "0") {
        Click(Middle(State()["gallery-button-0"]));
        ASSERT_TRUE(WaitForState("gallery-palette", [](const std::string& v) { return v == "0"; }));
    }
    // An act's own first entry takes no actors: the stage goes to a scene of its own.
    if (State()["stage-scene"] == "0") {
        ASSERT_TRUE(WaitForState("scenes-item-1", [](const std::string& v) { return Numbers(v).size() >= 4; }));
        Click(Middle(State()["scenes-item-1"]));
        ASSERT_TRUE(WaitForState("stage-scene", [](const std::string& v) { return v == "1"; }));
    }
    const size_t start = Undo().first;

    // Let go on the stage's upper left quarter, the new actor is the stage's selection.
    // The gallery may still lay its page out when the first drag starts: a drag that adds
    // nothing is made again (at most three times) from the cell's new place.
    const std::vector<int> rect = Numbers(State()["stage-rect"]);
    const std::pair<int, int> at(rect[0] + (rect[2] - rect[0]) / 4, rect[1] + (rect[3] - rect[1]) / 4);
    std::string placed;
    for (int attempt = 0; attempt < 3 && placed.empty(); ++attempt) {
        const std::string cell = CellOf("Miscellaneous", "TracedActor");
        ASSERT_FALSE(cell.empty()) << StateText();
        gui_test::Pause(kDoubleClickPause);
        ASSERT_NO_FATAL_FAILURE(DragInSteps(Middle(cell), Screen(at.first, at.second), true));
        if (gui_test::WaitUntil([&] { return Undo().first == start + 1; }, kWait / 3)) placed = Undo().second;
    }
    EXPECT_FALSE(placed.empty()) << State()["stage-undo"] << "\n" << designer->Log();
    EXPECT_EQ(placed, "Add Actor: TracedActor");
    // The new actor is selected; a click on it edits its placement (the outline with
    // handles). A press soon after a click is a double click: each press waits past its
    // time.
    ASSERT_TRUE(WaitForState("stage-overlay", [](const std::string& v) {
        const std::vector<int> n = Numbers(v);
        return n.size() == 18 && n[0] != 0;
    })) << State()["stage-overlay"];
    const std::pair<int, int> actor = OverlayMiddle();
    if (State()["stage-overlay"].rfind("3 1 ", 0) != 0) {
        gui_test::Pause(kDoubleClickPause);
        ASSERT_NO_FATAL_FAILURE(Click(Screen(actor.first, actor.second)));
    }
    ASSERT_TRUE(WaitForState("stage-overlay", [](const std::string& v) { return v.rfind("3 1 ", 0) == 0; }))
        << State()["stage-overlay"];
    const std::string overlay = State()["stage-overlay"];
    gui_test::Pause(kDoubleClickPause);
    ASSERT_NO_FATAL_FAILURE(
        DragInSteps(Screen(actor.first, actor.second), Screen(actor.first + 40, actor.second + 30), false));
    EXPECT_EQ(WaitForUndoCount(start + 2).rfind("Transform Actor: ", 0), 0u) << State()["stage-undo"];
    EXPECT_TRUE(WaitForState("stage-overlay", [&](const std::string& v) { return v != overlay; }));
    EXPECT_GT(OverlayMiddle().first, actor.first + 20);
    ASSERT_TRUE(display->Key(window, "ctrl+z"));
    EXPECT_EQ(WaitForUndoCount(start + 1), placed);
    // The undo drops the selection; the actor chosen again is where it was.
    EXPECT_TRUE(WaitForState("stage-selected", "-")) << State()["stage-selected"];
    gui_test::Pause(kDoubleClickPause);
    ASSERT_NO_FATAL_FAILURE(Click(Screen(actor.first, actor.second)));
    EXPECT_TRUE(WaitForState("stage-overlay", [&](const std::string& v) { return v == overlay; }))
        << State()["stage-overlay"] << " against " << overlay;

    // Asset Management and back to Sample Presentation, two steps; Ctrl+Z takes back each.
    ASSERT_TRUE(display->Key(window, "alt+t m"));
    ASSERT_TRUE(WaitForState("design-mode", [](const std::string& v) { return v == "0"; })) << designer->Log();
    ASSERT_TRUE(display->Key(window, "alt+t p"));
    ASSERT_TRUE(WaitForState("design-mode", [](const std::string& v) { return v == "1"; })) << designer->Log();
    ASSERT_TRUE(WaitForState("theme-view-page", [](const std::string& v) { return v == "0"; }));
    EXPECT_EQ(WaitForUndoCount(start + 3), "Operating Mode");
    // Regression: with the focus on the stage when its page was hidden, the focus was
    // nowhere once it showed again, and Ctrl+Z reached no window.
    ASSERT_TRUE(display->Key(window, "ctrl+z"));
    EXPECT_TRUE(WaitForState("design-mode", [](const std::string& v) { return v == "0"; })) << designer->Log();
    EXPECT_TRUE(WaitForState("theme-view-page", [](const std::string& v) { return v == "1"; }));
    ASSERT_TRUE(display->Key(window, "ctrl+z"));
    EXPECT_TRUE(WaitForState("design-mode", [](const std::string& v) { return v == "1"; })) << designer->Log();
    EXPECT_TRUE(WaitForState("theme-view-page", [](const std::string& v) { return v == "0"; }));
    EXPECT_EQ(WaitForUndoCount(start + 1), placed);

    ASSERT_NO_FATAL_FAILURE(ExitSavingChanges());
}
