// The document frame's side panes as a user meets them: the real program in a virtual X
// server with a window manager, driven by xdotool, on a presentation of the sample
// theme made by the test. The gallery shows the theme's actors, a scene clicked in the
// strip becomes the stage's scene, a picture dropped from the desktop on the author's
// media is imported there, and its thumbnail dragged onto another category's tab moves
// there as one undo step; the sash between the gallery and the acts resizes both.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/core/VQCAsset.h"
#include "assets/tests/sample_theme_support.h"
#include "assets/theme/VQCAssetTheme.h"
#include "players/tests/gui_support.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "studio/document/theme/VQThemeFile.h"
#include "studio/shell/guitests/gui_studio_fixture.h"

namespace {

using namespace gui_studio;

// Room for a whole gallery cell on the page, while the last cell stays below it.
constexpr int kGalleryScreenHeight = 940;
// Room for two whole act tiles below the acts' name field.
constexpr int kActsScreenHeight = 1600;

class GuiPanesTest : public StudioWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StudioWindowTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(LoadOwnPresentation());
        ASSERT_NO_FATAL_FAILURE(SaveDocument("Panes.vqcs"));
    }
    std::unique_ptr<gui_test::Process> Start(const std::string& file = {}) {
        return StartOn(file.empty() ? "Panes.vqcs" : file);
    }
    // Whether the screen shows a dark pixel (a glyph) within the x y width height the
    // state line says: read again for each picture, as the place may still move.
    bool WaitForDarkPixel(const std::string& key) {
        return gui_test::WaitUntil(
            [&] {
                gui_test::Picture shot;
                std::string error;
                const std::vector<int> rect = Numbers(State()[key]);
                if (rect.size() < 4 || !display->Screenshot(shot, error)) return false;
                for (int y = rect[1]; y < rect[1] + rect[3] && y < shot.height; ++y)
                    for (int x = rect[0]; x < rect[0] + rect[2] && x < shot.width; ++x) {
                        const uint8_t* p = shot.At(x, y);
                        if (p[0] < 64 && p[1] < 64 && p[2] < 64) return true;
                    }
                return false;
            },
            kWait);
    }
};

// The sample theme with its actors analysed, written as a theme file: the Studio opens
// it as a new presentation on it.
TEST_F(GuiPanesTest, TheGalleryShowsTheThemesActors) {
    ASSERT_NO_FATAL_FAILURE(OpenDisplay(kGalleryScreenHeight));
    if (!std::filesystem::exists(sample_theme::SampleThemeMovie())) GTEST_SKIP() << "the sample theme was not built";
    sample_theme::Held<VQCAssetTheme> theme;
    sample_theme::ReadSampleTheme(*theme, sample_theme::SampleThemeAssetData());
    std::vector<std::string> actors;
    for (VQCAsset* actor : FirstActorCategory(*theme)) actors.push_back(actor ? actor->GetNameRef().ToUtf8() : "");
    ASSERT_FALSE(actors.empty());
    const std::string file = folder / "Actors.vqct";
    VQFileException error;
    ASSERT_TRUE(VQThemeFile::Write(VQString::FromUtf8(file), *theme, nullptr, nullptr, &error)) << error.what();

    auto studio = Start(file);
    const unsigned long window = display->WaitForWindow(" - Untitled$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_NO_FATAL_FAILURE(FillScreen(window));
    ASSERT_NO_FATAL_FAILURE(WaitForPanes());
    ASSERT_TRUE(WaitForState("gallery-cells", std::to_string(actors.size()))) << StateText() << studio->Log();
    EXPECT_EQ(State()["gallery-palette"], "0");
    for (size_t i = 0; i < actors.size(); ++i)
        EXPECT_EQ(NameOf(State()["gallery-cell-" + std::to_string(i)]), actors[i]);
    // The thumbnails are drawn: the first cell on the screen is not one plain colour.
    size_t differing = 0, pixels = 1;
    for (int attempt = 0; attempt < kWait / 250 && differing * 10 < pixels; ++attempt) {
        if (attempt) gui_test::Pause(250);
        gui_test::Picture screen;
        std::string shotError;
        ASSERT_TRUE(display->Screenshot(screen, shotError)) << shotError;
        const std::vector<int> cell = Numbers(State()["gallery-cell-0"]);
        const gui_test::Picture shown = screen.Crop(cell[0], cell[1], cell[2], cell[3]);
        pixels = shown.rgb.size() / 3;
        differing = 0;
        for (size_t i = 3; i + 2 < shown.rgb.size(); i += 3)
            differing +=
                shown.rgb[i] != shown.rgb[0] || shown.rgb[i + 1] != shown.rgb[1] || shown.rgb[i + 2] != shown.rgb[2];
    }
    EXPECT_GT(differing * 10, pixels);

    // The wheel over the page scrolls it (the thumbnails do not fit in the pane).
    const std::vector<int> page = Numbers(State()["gallery-page"]);
    const std::vector<int> first = Numbers(State()["gallery-cell-0"]);
    const std::vector<int> last = Numbers(State()["gallery-cell-" + std::to_string(actors.size() - 1)]);
    const std::vector<int> pane = Numbers(State()["pane-gallery"]), place = Numbers(State()["place"]);
    ASSERT_GT(last.at(1) + last.at(3), place.at(1) + pane.at(2) + pane.at(4));
    Xdotool(
        {"mousemove", std::to_string(page.at(0) + 20), std::to_string(page.at(1) + 20), "sleep", "0.2", "click", "5"});
    EXPECT_TRUE(WaitForState("gallery-cell-0", [&](const std::string& v) {
        return !Numbers(v).empty() && Numbers(v)[1] < first[1];
    })) << State()["gallery-cell-0"];

    // The asset window sits above the palettes of the tall pane, within it, and previews
    // the thumbnail clicked.
    const std::vector<int> assetWindow = Numbers(State()["gallery-asset-window"]);
    ASSERT_EQ(assetWindow.size(), 4u) << StateText();
    EXPECT_EQ(NameOf(State()["gallery-asset-window"]), "-");
    EXPECT_LE(assetWindow[1] + assetWindow[3], Numbers(State()["gallery-tab-0"]).at(1));
    EXPECT_GE(assetWindow[0], place.at(0) + pane.at(1) - 1);
    int shownCell = -1;
    for (size_t i = 0; i < actors.size() && shownCell < 0; ++i) {
        const std::vector<int> cell = Numbers(State()["gallery-cell-" + std::to_string(i)]);
        if (cell.at(1) >= page.at(1) && cell.at(1) + cell.at(3) <= place.at(1) + pane.at(2) + pane.at(4))
            shownCell = int(i);
    }
    ASSERT_GE(shownCell, 0) << StateText();
    Click(Middle(State()["gallery-cell-" + std::to_string(shownCell)]));
    EXPECT_TRUE(WaitForState("gallery-asset-window", [&](const std::string& v) {
        return NameOf(v) == actors[size_t(shownCell)];
    })) << StateText();
}

TEST_F(GuiPanesTest, ASceneClickedInTheStripBecomesTheStagesScene) {
    auto studio = Start();
    ASSERT_NE(display->WaitForWindow(" - Panes\\.vqcs$", kWait), 0u) << studio->Log();
    ASSERT_NO_FATAL_FAILURE(WaitForPanes());
    // The strip shows the current act's scenes, the act's own point first.
    const VQPresentationLayout* act = document->GetPresentation()->GetCurrentLayout();
    ASSERT_NE(act, nullptr);
    ASSERT_GE(act->GetPointCount(), 2);
    ASSERT_TRUE(WaitForState("scenes-count", std::to_string(act->GetPointCount()))) << StateText();
    const int current = std::atoi(State()["scenes-current"].c_str());
    const int other = current == 1 ? 0 : 1;
    const size_t start = UndoCount();
    const std::string sceneBefore = State()["stage-scene"];
    Click(Middle(State()["scenes-item-" + std::to_string(other)]));
    ASSERT_TRUE(WaitForState("scenes-current", std::to_string(other))) << StateText();
    EXPECT_EQ(WaitForUndoCount(start + 1), "Change Scene");
    EXPECT_NE(State()["stage-scene"], sceneBefore);
}

TEST_F(GuiPanesTest, APauseTypedInASceneBarIsStoredAndATimeOutOfRangeIsRefused) {
    // Room for whole tiles and cells in the side panes.
    ASSERT_NO_FATAL_FAILURE(OpenDisplay(kTallScreenHeight));
    auto studio = Start();
    const unsigned long window = display->WaitForWindow(" - Panes\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_NO_FATAL_FAILURE(FillScreen(window));
    ASSERT_NO_FATAL_FAILURE(WaitForPanes());
    // The strip's pane is widened by its sash until the thumbnails' toolbars show whole.
    ASSERT_TRUE(WaitForState("pane-currentAct", [](const std::string& v) { return Numbers(v).size() == 5; }));
    const std::vector<int> pane = Numbers(State()["pane-currentAct"]), place = Numbers(State()["place"]);
    const int sashY = place.at(1) + pane.at(2) + pane.at(4) / 2;
    const int sashX = place.at(0) + pane.at(1) + pane.at(3) + 2;
    ASSERT_TRUE(WaitForState("scenes-item-1", [](const std::string& v) { return Numbers(v).size() >= 4; }));
    const int narrowItem = Numbers(State()["scenes-item-1"]).at(2);
    SlowDrag({sashX, sashY}, {sashX + 120, sashY});
    ASSERT_TRUE(WaitForState("pane-currentAct", [](const std::string& v) { return Numbers(v).at(3) >= 200; }))
        << StateText();
    // The frame's line of the pane comes before the strip has laid its scenes out at the
    // new width: the bars' places hold once the scenes have widened.
    ASSERT_TRUE(WaitForState("scenes-item-1", [&](const std::string& v) {
        const std::vector<int> item = Numbers(v);
        return item.size() >= 4 && item[2] > narrowItem;
    })) << StateText();
    // The second thumbnail's toolbar: its Pause Timing button, enabled and within the
    // thumbnail.
    const std::string pauseButton = "scenes-button-1-33305";
    ASSERT_TRUE(WaitForState(pauseButton, [&](const std::string& v) {
        const std::vector<int> n = Numbers(v), item = Numbers(State()["scenes-item-1"]);
        return n.size() == 5 && n[4] == 1 && item.size() >= 4 && n[0] + n[2] <= item[0] + item[2];
    })) << StateText();
    const size_t start = UndoCount();
    // The resized pane is on the screen once the Stop Timing button (a black square) is
    // drawn where the bar says.
    ASSERT_TRUE(WaitForDarkPixel("scenes-button-1-33304")) << StateText();
    Click(Middle(State()[pauseButton]));
    EXPECT_EQ(WaitForUndoCount(start + 1), "Set Presentation Point Auto Play to Pause");
    ASSERT_TRUE(WaitForState("scenes-delay-1", "1000")) << StateText();
    // The pause edit shows the second and takes a new time with Enter, one step.
    ASSERT_TRUE(WaitForState("scenes-pause-1", [](const std::string& v) { return NameOf(v) == "1 1.00"; }))
        << StateText();
    Click(Middle(State()["scenes-pause-1"]));
    Xdotool({"key", "End", "key", "--repeat", "10", "BackSpace", "type", "2.5"});
    Xdotool({"key", "Return"});
    EXPECT_EQ(WaitForUndoCount(start + 2), "Change Presentation Point Auto Play Pause Time");
    ASSERT_TRUE(WaitForState("scenes-delay-1", "2500")) << StateText();
    // A negative time is refused with the edit's message and never stored.
    Xdotool({"key", "End", "key", "--repeat", "10", "BackSpace", "key", "minus", "key", "1"});
    Xdotool({"key", "Return"});
    const unsigned long refused = display->WaitForWindow("^Corvantide Studio$", kWait);
    ASSERT_NE(refused, 0u) << studio->Log();
    ASSERT_TRUE(display->Key(refused, "Return"));
    ASSERT_TRUE(WaitForState("scenes-pause-1", [](const std::string& v) { return NameOf(v) == "1 2.50"; }))
        << StateText();
    EXPECT_EQ(State()["scenes-delay-1"], "2500");
    EXPECT_EQ(UndoCount(), start + 2);
}

TEST_F(GuiPanesTest, TheActWindowsRenameAnActAndRefuseAnEmptyNameAndDeletingAnActInUse) {
    // Room for whole tiles and cells in the side panes.
    ASSERT_NO_FATAL_FAILURE(OpenDisplay(kTallScreenHeight));
    auto studio = Start();
    const unsigned long window = display->WaitForWindow(" - Panes\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_NO_FATAL_FAILURE(FillScreen(window));
    ASSERT_NO_FATAL_FAILURE(WaitForPanes());
    // The acts' pane is shown from the View menu.
    ASSERT_TRUE(display->Key(window, "alt+v s"));
    ASSERT_TRUE(WaitForState("pane-acts", [](const std::string& v) { return v.rfind("1 ", 0) == 0; })) << StateText();
    ASSERT_TRUE(WaitForState("acts-count", "3")) << StateText();
    // The pane's window has been laid out in its new place: the edit lies within it.
    ASSERT_TRUE(WaitForState("acts-edit", [&](const std::string& v) {
        auto state = State();
        const std::vector<int> edit = Numbers(v), pane = Numbers(state["pane-acts"]), place = Numbers(state["place"]);
        return edit.size() == 4 && pane.size() == 5 && place.size() >= 2 && edit[0] >= place[0] + pane[1] &&
               edit[1] >= place[1] + pane[2] && edit[0] + edit[2] <= place[0] + pane[1] + pane[3] &&
               edit[1] + edit[3] <= place[1] + pane[2] + pane[4];
    })) << StateText();
    const std::string old = State()["acts-name"];
    ASSERT_FALSE(old.empty());
    EXPECT_EQ(NameOf(State()["acts-tile-" + State()["acts-selected"]]), old);

    // Enter in the edit renames the selected act, one step.
    const size_t start = UndoCount();
    // The View menu's grab may still take the first click as it closes: the edit is
    // clicked until it has the keyboard focus.
    bool focused = false;
    for (int attempt = 0; attempt < 4 && !focused; ++attempt) {
        Click(Middle(State()["acts-edit"]));
        focused = gui_test::WaitUntil([&] { return State()["acts-edit-focused"] == "1"; }, kWait / 4);
    }
    ASSERT_TRUE(focused) << StateText();
    // (Ctrl+A is the frame's Select All: the old name goes with End and BackSpace.)
    Xdotool({"key", "End", "key", "--repeat", "20", "BackSpace", "type", "Opening"});
    Xdotool({"key", "Return"});
    EXPECT_EQ(WaitForUndoCount(start + 1), "Change Name From \"" + old + "\" to \"Opening\"");
    ASSERT_TRUE(WaitForState("acts-name", "Opening")) << StateText();

    // An empty name is refused with a message, and the name comes back.
    Xdotool({"key", "End", "key", "--repeat", "20", "BackSpace", "key", "Return"});
    const unsigned long refused = display->WaitForWindow("^Corvantide Studio$", kWait);
    ASSERT_NE(refused, 0u) << studio->Log();
    ASSERT_TRUE(display->Key(refused, "Return"));
    EXPECT_TRUE(WaitForState("acts-name", "Opening"));
    EXPECT_EQ(UndoCount(), start + 1);

    // The current scene's act is in use: deleting it is refused with a message.
    ASSERT_EQ(State()["acts-delete-enabled"], "1");
    Click(Middle(State()["acts-delete"]));
    const unsigned long inUse = display->WaitForWindow("^Corvantide Studio$", kWait);
    ASSERT_NE(inUse, 0u) << studio->Log();
    ASSERT_TRUE(display->Key(inUse, "Return"));
    EXPECT_EQ(State()["acts-count"], "3");
    EXPECT_EQ(State()["acts-name"], "Opening");
}

// Regression: the sash between the gallery and the acts below it moved nothing.
TEST_F(GuiPanesTest, TheSashBetweenTheGalleryAndTheActsResizesBoth) {
    auto studio = Start();
    const unsigned long window = display->WaitForWindow(" - Panes\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_NO_FATAL_FAILURE(WaitForPanes());
    ASSERT_TRUE(display->Key(window, "alt+v s"));
    const auto shown = [](const std::string& v) {
        const std::vector<int> n = Numbers(v);
        return n.size() == 5 && n[0] == 1 && n[4] > 0;
    };
    ASSERT_TRUE(WaitForState("pane-acts", shown)) << StateText();
    ASSERT_TRUE(WaitForState("pane-gallery", shown)) << StateText();
    ASSERT_TRUE(WaitForState("acts-count", "3")) << StateText();
    auto state = State();
    const std::vector<int> gallery = Numbers(state["pane-gallery"]), acts = Numbers(state["pane-acts"]),
                           place = Numbers(state["place"]);
    // The acts lie below the gallery, in the same column.
    ASSERT_EQ(acts.at(1), gallery.at(1)) << StateText();
    ASSERT_GT(acts.at(2), gallery.at(2) + gallery.at(4)) << StateText();
    // The sash is just below the gallery's border.
    const int sashX = place.at(0) + gallery.at(1) + gallery.at(3) / 2;
    const int sashY = place.at(1) + gallery.at(2) + gallery.at(4) + 3;
    SlowDrag({sashX, sashY}, {sashX, sashY + 80});
    ASSERT_TRUE(WaitForState("pane-gallery", [&](const std::string& v) {
        const std::vector<int> n = Numbers(v);
        return n.size() == 5 && n[4] >= gallery[4] + 60;
    })) << StateText();
    const std::vector<int> after = Numbers(State()["pane-acts"]);
    EXPECT_LE(after.at(4), acts[4] - 60) << StateText();
    EXPECT_GE(after.at(2), acts[2] + 60) << StateText();
    EXPECT_EQ(after.at(1), acts[1]);
}

// A tile dragged onto another tile: the drag carries the act, nothing in the act windows
// takes it (only the stage does), so the acts, their order, the scene and the undo
// history stay as they were.
TEST_F(GuiPanesTest, AnActTileDraggedOntoAnotherTileChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(OpenDisplay(kActsScreenHeight));
    auto studio = Start();
    const unsigned long window = display->WaitForWindow(" - Panes\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_NO_FATAL_FAILURE(FillScreen(window));
    ASSERT_NO_FATAL_FAILURE(WaitForPanes());
    ASSERT_TRUE(display->Key(window, "alt+v s"));
    ASSERT_TRUE(WaitForState("acts-count", "3")) << StateText();
    ASSERT_TRUE(WaitForState("pane-acts", [](const std::string& v) { return v.rfind("1 ", 0) == 0; }));
    // The current act's tile is scrolled into the middle of the list: it shows whole
    // below the edit, and above it the list shows the end of the tile before.
    const int selected = std::atoi(State()["acts-selected"].c_str());
    ASSERT_GE(selected, 1) << StateText();
    const std::string tileKey = "acts-tile-" + std::to_string(selected);
    ASSERT_TRUE(WaitForState(tileKey, [&](const std::string& v) {
        auto state = State();
        const std::vector<int> tile = Numbers(v), pane = Numbers(state["pane-acts"]),
                               edit = Numbers(state["acts-edit"]), place = Numbers(state["place"]);
        return tile.size() >= 4 && pane.size() == 5 && edit.size() == 4 && place.size() >= 2 &&
               tile[1] >= edit[1] + edit[3] + 6 && tile[1] + tile[3] <= place[1] + pane[2] + pane[4];
    })) << StateText();
    const std::vector<std::string> names{NameOf(State()["acts-tile-0"]), NameOf(State()["acts-tile-1"]),
                                         NameOf(State()["acts-tile-2"])};
    const size_t start = UndoCount();
    const std::string scene = State()["stage-scene"];
    ASSERT_EQ(State()["acts-drags"], "0 0 0");

    // The press and a move past the threshold start the drag; the pointer goes on to the
    // tile before only once it runs (a release before would end no drag).
    const std::vector<int> edit = Numbers(State()["acts-edit"]);
    const std::vector<int> before = Numbers(State()["acts-tile-" + std::to_string(selected - 1)]);
    const std::pair<int, int> from = Middle(State()[tileKey]);
    const std::pair<int, int> to{from.first, (edit[1] + edit[3] + Numbers(State()[tileKey])[1]) / 2};
    ASSERT_LT(to.second, before.at(1) + before.at(3)) << StateText();
    // The View menu's grab may still take the first click as it closes: the tile before
    // is clicked until it is selected, so that the press below reaches the list.
    const std::string earlier = std::to_string(selected - 1);
    for (int click = 0; click < 3 && State()["acts-selected"] != earlier; ++click) {
        Click(to);
        gui_test::WaitUntil([&] { return State()["acts-selected"] == earlier; }, kWait / 6);
    }
    ASSERT_EQ(State()["acts-selected"], earlier) << StateText();
    Xdotool({"mousemove", std::to_string(from.first), std::to_string(from.second), "sleep", "0.2", "mousedown", "1"});
    for (int step = 1; step <= 4; ++step)
        Xdotool({"mousemove", std::to_string(from.first + 3 * step), std::to_string(from.second), "sleep", "0.05"});
    ASSERT_TRUE(WaitForState("acts-drags", "1 1 0")) << StateText() << studio->Log();
    for (int step = 1; step <= 8; ++step)
        Xdotool({"mousemove", std::to_string(from.first + (to.first - from.first) * step / 8),
                 std::to_string(from.second + (to.second - from.second) * step / 8), "sleep", "0.05"});
    Xdotool({"sleep", "0.3", "mouseup", "1"});
    ASSERT_TRUE(WaitForState("acts-drags", "1 0 0")) << StateText() << studio->Log();

    EXPECT_EQ(State()["acts-count"], "3");
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(NameOf(State()["acts-tile-" + std::to_string(i)]), names[i]);
    EXPECT_EQ(UndoCount(), start);
    EXPECT_EQ(State()["stage-scene"], scene);
}

#ifdef VQ_XDNDDROP_PATH
TEST_F(GuiPanesTest, APictureDroppedOnTheAuthorsMediaIsImportedAndDraggedOntoAnotherTabMovesAsOneStep) {
    auto studio = Start();
    ASSERT_NE(display->WaitForWindow(" - Panes\\.vqcs$", kWait), 0u) << studio->Log();
    ASSERT_NO_FATAL_FAILURE(WaitForPanes());
    // The author's media shows its empty categories too.
    ASSERT_NO_FATAL_FAILURE(ShowPresentationMedia());
    const int pictures = TabNamed("Pictures"), sounds = TabNamed("Sounds");
    ASSERT_GE(pictures, 0);
    ASSERT_GE(sounds, 0);
    Click(Middle(State()["gallery-tab-" + std::to_string(pictures)]));
    ASSERT_TRUE(WaitForState("gallery-active", std::to_string(pictures)));
    EXPECT_EQ(State()["gallery-cells"], "0");

    // A picture dropped from the desktop on the page goes into the active category.
    const std::string picture = folder / "dropped.png";
    std::filesystem::copy_file(std::string(VQ_CORPUS_DIR) + "/visual/blend_modes/multiply/expected.png", picture);
    ASSERT_NO_FATAL_FAILURE(DropOnGalleryPage(picture, *studio));
    ASSERT_TRUE(WaitForState("gallery-cells", "1")) << studio->Log();
    EXPECT_EQ(NameOf(State()["gallery-cell-0"]).rfind("dropped", 0), 0u) << State()["gallery-cell-0"];

    // Dragged onto the Sounds tab, it moves there as one step, and the tab shows it.
    const size_t start = UndoCount();
    SlowDrag(Middle(State()["gallery-cell-0"]), Middle(State()["gallery-tab-" + std::to_string(sounds)]));
    EXPECT_EQ(WaitForUndoCount(start + 1), "Change Category From \"Pictures\" to \"Sounds\"");
    ASSERT_TRUE(WaitForState("gallery-active", std::to_string(sounds)));
    EXPECT_TRUE(WaitForState("gallery-cells", "1"));
}

// A file dropped on the scene strip reached the frame, which imported it into none of
// the gallery's tabs (and the same file dropped on a tab then was refused as one already
// used). The strip and the acts take no drop now, nor does the stage take files: the
// pointer shows no drop there and the drop tool is refused (over the stage the pointer
// used to promise a drop that then did nothing). A picture dropped where the frame takes
// files, on the ribbon, lands in the author's Pictures as one step.
TEST_F(GuiPanesTest, TheStripActsAndStageRefuseFilesAndOneDroppedOnTheRibbonLandsInPictures) {
    auto studio = Start();
    const unsigned long window = display->WaitForWindow(" - Panes\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_NO_FATAL_FAILURE(WaitForPanes());
    ASSERT_TRUE(display->Key(window, "alt+v s"));
    ASSERT_TRUE(WaitForState("pane-acts", [](const std::string& v) { return v.rfind("1 ", 0) == 0; })) << StateText();
    ASSERT_NO_FATAL_FAILURE(ShowPresentationMedia());
    ASSERT_NO_FATAL_FAILURE(ShowTab("Pictures"));
    ASSERT_EQ(State()["gallery-cells"], "0");
    const size_t start = UndoCount();
    const std::string picture = folder / "dropped.png";
    std::filesystem::copy_file(std::string(VQ_CORPUS_DIR) + "/visual/blend_modes/multiply/expected.png", picture);

    // A scene of the strip, the acts' pane near its bottom (the tiles), the stage's middle.
    const std::vector<AimOfState> refusing = {
        [](std::map<std::string, std::string>& state, std::pair<int, int>& at) {
            if (Numbers(state["scenes-item-1"]).size() < 4) return false;
            at = Middle(state["scenes-item-1"]);
            return true;
        },
        [](std::map<std::string, std::string>& state, std::pair<int, int>& at) {
            const std::vector<int> pane = Numbers(state["pane-acts"]), place = Numbers(state["place"]);
            if (pane.size() != 5 || place.size() < 2 || pane[4] < 100) return false;
            at = {place[0] + pane[1] + pane[3] / 2, place[1] + pane[2] + pane[4] - 20};
            return true;
        },
        [](std::map<std::string, std::string>& state, std::pair<int, int>& at) {
            const std::vector<int> stage = Numbers(state["stage-rect"]), pane = Numbers(state["stage-place"]),
                                   place = Numbers(state["place"]);
            if (stage.size() != 4 || pane.size() < 2 || place.size() < 2) return false;
            at = {place[0] + pane[0] + (stage[0] + stage[2]) / 2, place[1] + pane[1] + (stage[1] + stage[3]) / 2};
            return true;
        },
    };
    for (const AimOfState& aim : refusing) {
        std::unique_ptr<gui_test::Process> drop;
        ASSERT_NO_FATAL_FAILURE(StartDrop(aim, {picture}, drop));
        EXPECT_EQ(drop->Wait(kWait), 1) << drop->Log() << StateText();
        EXPECT_NE(drop->Log().find("refuses"), std::string::npos) << drop->Log();
    }
    EXPECT_EQ(UndoCount(), start);
    EXPECT_EQ(State()["gallery-cells"], "0");

    std::unique_ptr<gui_test::Process> drop;
    ASSERT_NO_FATAL_FAILURE(StartDrop(
        [](std::map<std::string, std::string>& state, std::pair<int, int>& at) {
            const std::vector<int> tab = Numbers(state["ribbon-tab-presentation"]);
            if (tab.size() != 2) return false;
            at = {tab[0], tab[1]};
            return true;
        },
        {picture}, drop));
    EXPECT_EQ(drop->Wait(kWait), 0) << drop->Log() << studio->Log();
    EXPECT_EQ(WaitForUndoCount(start + 1), "Import 1 Dropped Theme Asset Files.");
    ASSERT_TRUE(WaitForState("gallery-cells", "1")) << StateText() << studio->Log();
    EXPECT_EQ(NameOf(State()["gallery-cell-0"]).rfind("dropped", 0), 0u) << State()["gallery-cell-0"];
}
#endif

}  // namespace
