// The act map in the stage as a user meets it:
// the real program in a virtual X server with a window manager, driven by xdotool, on a
// presentation of the test's own (the sample theme's, with acts added). The stage after
// leaving the map shows the scene as it did before.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/tests/sample_theme_support.h"
#include "foundation/undo/VQUndoManager.h"
#include "players/tests/gui_support.h"
#include "players/view/VQPlaybackView.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/theme/VQThemeFile.h"
#include "studio/shell/guitests/gui_studio_fixture.h"

namespace gui_structure {

using namespace gui_studio;

class GuiStructureTest : public StudioWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StudioWindowTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(LoadOwnPresentation());
        VQCPresentation* p = Presentation();
        {
            // Three more acts on the line, each with a scene of its own.
            VQUndoRecordingSuspender quiet;
            VQPresentationLayout* last = p->GetRootLayout();
            while (last->GetChildLayout()) last = last->GetChildLayout();
            for (int i = 0; i < 3; ++i) {
                last = last->AppendChildForSection(p->AddNewSection());
                ASSERT_NE(last, nullptr);
                last->GetSection()->AddNewPoint();
                last->CreateContexts();
            }
            p->RebuildPlaybackChain(nullptr, nullptr, false);
        }
        ASSERT_NO_FATAL_FAILURE(SaveDocument("Structure.vqcs"));
    }
    std::unique_ptr<gui_test::Process> Start(const std::string& file = {}) {
        return StartOn(file.empty() ? "Structure.vqcs" : file);
    }
    // The stage's pixels on the screen.
    std::vector<uint8_t> StageOnScreen() {
        const std::vector<int> rect = Numbers(State()["stage-rect"]);
        const auto [x, y] = Screen("stage-place", rect.at(0), rect.at(1));
        gui_test::Picture screen;
        std::string error;
        EXPECT_TRUE(display->Screenshot(screen, error)) << error;
        return screen.Crop(x, y, rect.at(2) - rect.at(0), rect.at(3) - rect.at(1)).rgb;
    }
    // The stage's pixels once the stage has finished drawing (two looks a moment apart agree).
    std::vector<uint8_t> StillStageOnScreen() {
        std::vector<uint8_t> last = StageOnScreen(), now;
        gui_test::WaitUntil(
            [&] {
                gui_test::Pause(250);
                now = StageOnScreen();
                const bool still = now == last;
                last = now;
                return still;
            },
            kWait);
        return now;
    }
};

}  // namespace gui_structure

using namespace gui_structure;

TEST_F(GuiStructureTest, TheActMapShowsInTheStageAnActIsSelectedAndRemovedAsOneStep) {
    auto studio = Start();
    const unsigned long window = display->WaitForWindow(" - Structure\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("stage-mode", "11")) << studio->Log();
    // Places are read once the frame has laid its panes out for the window's size.
    ASSERT_TRUE(WaitForState("layout-final", "1")) << studio->Log();
    ASSERT_TRUE(WaitForState("stage-tool-33644", [](const std::string& v) { return !v.empty(); }));
    const std::vector<uint8_t> scene = StillStageOnScreen();
    const size_t start = UndoCount();

    // The toolbar's edit mode button brings the map up in place of the scene.
    const std::vector<int> tool = Numbers(State()["stage-tool-33644"]);
    Click(Screen("stage-place", tool.at(0), tool.at(1)));
    ASSERT_TRUE(WaitForState("actmap-shown", "1")) << studio->Log();
    const int acts = Numbers(State()["actmap-acts"]).at(0);
    ASSERT_GE(acts, 4);

    // A click on an act in view (not the first, which cannot go) selects it; Delete
    // removes it as one undo step.
    const std::vector<int> toolbar = Numbers(State()["stage-toolbar"]);
    int chosen = -1;
    std::vector<int> box;
    for (int i = acts - 1; i > 0 && chosen < 0; --i) {
        box = Numbers(State()["actmap-act-" + std::to_string(i)]);
        const int x = (box.at(0) + box.at(2)) / 2, y = (box.at(1) + box.at(3)) / 2;
        if (x > 0 && x < toolbar.at(2) && y > 0 && y < toolbar.at(1)) chosen = i;
    }
    ASSERT_GT(chosen, 0) << "no act in view";
    const std::string key = "actmap-act-" + std::to_string(chosen);
    const std::string name = NameOf(State()[key]);
    Click(Screen("stage-place", (box.at(0) + box.at(2)) / 2, (box.at(1) + box.at(3)) / 2));
    ASSERT_TRUE(WaitForState("actmap-selected", std::to_string(chosen))) << State()["actmap-selected"];
    ASSERT_TRUE(display->Key(window, "Delete"));
    EXPECT_EQ(WaitForUndoCount(start + 1), "Delete Act: \"" + name + "\"");
    EXPECT_TRUE(WaitForState("actmap-acts", [&](const std::string& v) { return std::stoi(v) < acts; }));

    // While it shows, the stage's place shows the map, not the scene.
    EXPECT_NE(StageOnScreen(), scene);
    // The button again: the scene comes back.
    Click(Screen("stage-place", tool.at(0), tool.at(1)));
    ASSERT_TRUE(WaitForState("actmap-shown", "0"));
    EXPECT_TRUE(gui_test::WaitUntil([&] { return StageOnScreen() == scene; }, kWait)) << "the scene after the map";
    Quit(window, *studio);
}

TEST_F(GuiStructureTest, AnActorDraggedFromTheGalleryIsAddedWhereItIsLetGo) {
    // The sample theme with its actors analysed, as a theme file: the Studio opens it as a
    // new presentation on it, with the actors in the gallery.
    if (!std::filesystem::exists(sample_theme::SampleThemeMovie())) GTEST_SKIP() << "the sample theme was not built";
    {
        sample_theme::Held<VQCAssetTheme> theme;
        sample_theme::ReadSampleTheme(*theme, sample_theme::SampleThemeAssetData());
        VQFileException error;
        ASSERT_TRUE(VQThemeFile::Write(VQString::FromUtf8(folder / "Actors.vqct"), *theme, nullptr, nullptr, &error))
            << error.what();
    }
    auto studio = Start(folder / "Actors.vqct");
    const unsigned long window = display->WaitForWindow(" - Untitled$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("stage-mode", "11")) << studio->Log();
    // Places are read once the frame has laid its panes out for the window's size.
    ASSERT_TRUE(WaitForState("layout-final", "1")) << studio->Log();
    ASSERT_TRUE(WaitForState("gallery-cells", [](const std::string& v) { return std::atoi(v.c_str()) > 0; }));
    ASSERT_TRUE(WaitForState("scenes-count", [](const std::string& v) { return std::atoi(v.c_str()) >= 2; }));
    // The frame has laid its panes out for the window's lasting size once the stage has its place.
    ASSERT_NO_FATAL_FAILURE(WaitForPanes());
    // An act's own first entry takes no actors: the stage goes to a scene of its own.
    if (State()["stage-scene"] == "0") {
        Click(Middle(State()["scenes-item-1"]));
        ASSERT_TRUE(WaitForState("stage-scene", "1")) << State()["scenes-item-1"];
    }
    const size_t start = UndoCount();
    const std::string cell = State()["gallery-cell-0"];
    const std::string name = NameOf(cell);
    ASSERT_FALSE(name.empty());

    // Pressed on the thumbnail, moved onto the stage and let go there.
    const std::vector<int> stage = Numbers(State()["stage-rect"]);
    const int dropX = (stage.at(0) + stage.at(2)) / 2, dropY = (stage.at(1) + stage.at(3)) / 2;
    SlowDrag(Middle(cell), Screen("stage-place", dropX, dropY));
    EXPECT_EQ(WaitForUndoCount(start + 1), "Add Actor: " + name) << studio->Log();
    // The new actor is selected, its outline around where it was let go (the outline is
    // written once the stage has drawn it, after the selection).
    EXPECT_TRUE(WaitForState("stage-selected", [](const std::string& v) { return !v.empty() && v != "-"; }));
    EXPECT_TRUE(WaitForState("stage-overlay",
                             [&](const std::string& v) {
                                 const std::vector<int> overlay = Numbers(v);
                                 if (overlay.size() < 6) return false;
                                 int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
                                 for (size_t i = 2; i + 1 < overlay.size(); i += 2) {
                                     left = std::min(left, overlay[i]), right = std::max(right, overlay[i]);
                                     top = std::min(top, overlay[i + 1]), bottom = std::max(bottom, overlay[i + 1]);
                                 }
                                 return left <= dropX && dropX <= right && top <= dropY && dropY <= bottom;
                             }))
        << State()["stage-overlay"] << " around " << dropX << "," << dropY;
}

namespace gui_structure {

// Moves the pointer from one screen point to another in small steps (a button may be
// held: the toolkit's drag then carries what was pressed on).
std::vector<std::string> MovesBetween(std::pair<int, int> from, std::pair<int, int> to) {
    std::vector<std::string> a;
    for (int i = 1; i <= 12; ++i)
        a.insert(a.end(), {"mousemove", std::to_string(from.first + (to.first - from.first) * i / 12),
                           std::to_string(from.second + (to.second - from.second) * i / 12), "sleep", "0.05"});
    return a;
}

}  // namespace gui_structure

// An act tile of the act windows dragged onto the scene brings the act map up; let go
// in the zone after an act it is cloned there, held with Ctrl it is copied: each one undo
// step, undone with Ctrl+Z.
TEST_F(GuiStructureTest, AnActDraggedFromTheActWindowsLandsAfterAnActClonedOrCopied) {
    // Room for whole tiles and cells in the side panes.
    ASSERT_NO_FATAL_FAILURE(OpenDisplay(kTallScreenHeight));
    auto studio = Start();
    const unsigned long window = display->WaitForWindow(" - Structure\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("stage-mode", "11")) << studio->Log();
    ASSERT_NO_FATAL_FAILURE(FillScreen(window));
    ASSERT_NO_FATAL_FAILURE(WaitForPanes());
    // The acts' pane is shown from the View menu.
    ASSERT_TRUE(display->Key(window, "alt+v s"));
    ASSERT_TRUE(WaitForState("pane-acts", [](const std::string& v) { return v.rfind("1 ", 0) == 0; }));
    // A tile that lies within the pane, once the pane's window has its place (the list
    // scrolls the current act's tile into view).
    const auto tileInView = [&](std::string& line) {
        auto state = State();
        const std::vector<int> pane = Numbers(state["pane-acts"]), place = Numbers(state["place"]);
        if (pane.size() != 5 || place.size() < 2) return false;
        for (int i = 0; !state["acts-tile-" + std::to_string(i)].empty(); ++i) {
            const std::vector<int> tile = Numbers(state["acts-tile-" + std::to_string(i)]);
            if (tile.size() >= 4 && tile[0] >= place[0] + pane[1] && tile[1] >= place[1] + pane[2] &&
                tile[0] + tile[2] <= place[0] + pane[1] + pane[3] &&
                tile[1] + tile[3] <= place[1] + pane[2] + pane[4]) {
                line = state["acts-tile-" + std::to_string(i)];
                return true;
            }
        }
        return false;
    };
    std::string tileLine;
    ASSERT_TRUE(WaitForState("pane-acts", [&](const std::string&) { return tileInView(tileLine); }))
        << State()["pane-acts"];
    // The View menu's grab may still take the first click as it closes (a click selects
    // the tile's act, nothing more).
    Click(Middle(tileLine));
    Click(Middle(tileLine));

    struct Round {
        const char* keys;  // held while the act is let go ("" for none)
        const char* step;
    };
    for (Round round : {Round{"", "Clone Act: \""}, Round{"ctrl", "Copy Act: \""}}) {
        SCOPED_TRACE(round.keys);
        const size_t start = UndoCount();
        ASSERT_TRUE(tileInView(tileLine));
        const std::string name = NameOf(tileLine);
        const std::pair<int, int> tile = Middle(tileLine);
        const std::vector<int> stage = Numbers(State()["stage-rect"]);
        const std::pair<int, int> scene = Screen("stage-place", (stage.at(0) + stage.at(2)) / 2, stage.at(1) + 20);
        // Pressed on the tile and moved onto the stage, the button held: the map comes up.
        std::vector<std::string> press{"mousemove", std::to_string(tile.first), std::to_string(tile.second),
                                       "mousedown", "1"};
        const std::vector<std::string> moves = MovesBetween(tile, scene);
        press.insert(press.end(), moves.begin(), moves.end());
        Xdotool(press);
        // The drag starts once the program has taken the press; moves it handled before
        // that reach no drop target, so the pointer goes on moving by a pixel until the
        // map is up.
        int nudge = 0;
        ASSERT_TRUE(gui_test::WaitUntil(
            [&] {
                if (State()["actmap-shown"] == "1") return true;
                nudge = 1 - nudge;
                Xdotool({"mousemove", std::to_string(scene.first + nudge), std::to_string(scene.second)});
                return false;
            },
            kWait))
            << tileLine << " to " << scene.first << "," << scene.second << "\n"
            << studio->Log();
        const int acts = Numbers(State()["actmap-acts"]).at(0);
        // An act whose after zone is in view (left of the toolbar's end, above it).
        const std::vector<int> toolbar = Numbers(State()["stage-toolbar"]);
        int chosen = -1;
        std::pair<int, int> zone;
        for (int i = acts - 1; i >= 0 && chosen < 0; --i) {
            const std::vector<int> box = Numbers(State()["actmap-act-" + std::to_string(i)]);
            const int x = box.at(2) + (box.at(3) - box.at(1)) / 4, y = (box.at(1) + box.at(3)) / 2;
            if (x > 0 && x < toolbar.at(2) && y > 0 && y < toolbar.at(1)) chosen = i, zone = {x, y};
        }
        ASSERT_GE(chosen, 0) << "no act's after zone in view";
        std::vector<std::string> over;
        if (*round.keys) over.insert(over.end(), {"keydown", round.keys});
        const std::vector<std::string> toZone = MovesBetween(scene, Screen("stage-place", zone.first, zone.second));
        over.insert(over.end(), toZone.begin(), toZone.end());
        Xdotool(over);
        const std::string where = std::to_string(chosen) + " -1 256";
        const bool reached = WaitForState("actmap-drop", where);
        std::vector<std::string> release{"mouseup", "1"};
        if (*round.keys) release.insert(release.end(), {"keyup", round.keys});
        Xdotool(release);
        ASSERT_TRUE(reached) << State()["actmap-drop"] << " for " << where;
        EXPECT_EQ(WaitForUndoCount(start + 1), round.step + name + "\"") << studio->Log();
        EXPECT_TRUE(WaitForState("actmap-acts", std::to_string(acts + 1)));
        // One step: the undo takes the act away again.
        ASSERT_TRUE(display->Key(window, "alt+e u"));
        WaitForUndoCount(start);
        EXPECT_EQ(UndoCount(), start);
        EXPECT_TRUE(WaitForState("actmap-acts", std::to_string(acts)));
        // Back to the scene for the next round: the toolbar's edit mode button.
        const std::vector<int> tool = Numbers(State()["stage-tool-33644"]);
        Click(Screen("stage-place", tool.at(0), tool.at(1)));
        ASSERT_TRUE(WaitForState("actmap-shown", "0"));
    }
    Quit(window, *studio);
}
