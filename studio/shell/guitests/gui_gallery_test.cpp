// The gallery's Presentation Media page as a user meets it: the real program in a virtual
// X server with a window manager, driven by xdotool, on a presentation of the sample
// theme made by the test. A sound and a movie dropped from the desktop are imported into
// the category shown, and a folder is added, renamed (a sibling's name is refused with a
// message) and removed from the tabs' menu, each change one undo step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "players/tests/gui_support.h"
#include "studio/shell/guitests/gui_studio_fixture.h"

namespace gallery_window_test {

using namespace gui_studio;

class GuiGalleryTest : public StudioWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StudioWindowTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(LoadOwnPresentation());
        ASSERT_NO_FATAL_FAILURE(SaveDocument("Gallery.vqcs"));
    }
    bool WaitForTab(const std::string& name, bool shown) {
        return gui_test::WaitUntil([&] { return (TabNamed(name) >= 0) == shown; }, kWait);
    }
    // A right click on the tab opens the category menu (one more window on the screen);
    // the keys then pick its item.
    void ChooseFromTabMenu(const std::string& tabName, const std::vector<std::string>& keys) {
        const int tab = TabNamed(tabName);
        ASSERT_GE(tab, 0) << StateText();
        const size_t without = display->CountVisibleWindows();
        RightClick(Middle(State()["gallery-tab-" + std::to_string(tab)]));
        ASSERT_TRUE(gui_test::WaitUntil([&] { return display->CountVisibleWindows() > without; }, kWait))
            << "no menu opened";
        std::vector<std::string> arguments;
        for (const std::string& key : keys) arguments.insert(arguments.end(), {"key", key, "sleep", "0.1"});
        arguments.insert(arguments.end(), {"key", "Return"});
        Xdotool(arguments);
    }
    // A right click on the page's cell opens the thumbnail's menu; the keys pick its item.
    void ChooseFromCellMenu(int cell, const std::vector<std::string>& keys) {
        const std::string key = "gallery-cell-" + std::to_string(cell);
        ASSERT_FALSE(State()[key].empty()) << StateText();
        const size_t without = display->CountVisibleWindows();
        // At once, before the cell's tooltip can pop up and be taken for the menu.
        const std::pair<int, int> at = Middle(State()[key]);
        Xdotool({"mousemove", std::to_string(at.first), std::to_string(at.second), "click", "3"});
        ASSERT_TRUE(gui_test::WaitUntil([&] { return display->CountVisibleWindows() > without; }, kWait))
            << "no menu opened";
        std::vector<std::string> arguments;
        for (const std::string& name : keys) arguments.insert(arguments.end(), {"key", name, "sleep", "0.1"});
        arguments.insert(arguments.end(), {"key", "Return"});
        Xdotool(arguments);
    }
    // Renames the category through the menu's dialog: the dialog opens with the old name
    // selected, so what is typed replaces it.
    void Rename(const std::string& from, const std::string& to) {
        ChooseFromTabMenu(from, {"Down", "Down", "Down"});
        const unsigned long dialog = display->WaitForWindow("^Rename Category$", kWait);
        ASSERT_NE(dialog, 0u) << studio->Log();
        ASSERT_TRUE(display->Type(dialog, to));
        ASSERT_TRUE(display->Key(dialog, "Return"));
    }
    // Opens the presentation and shows the Presentation Media palette.
    void OpenPresentationMedia() {
        studio = StartOn("Gallery.vqcs");
        ASSERT_NE(display->WaitForWindow(" - Gallery\\.vqcs$", kWait), 0u) << studio->Log();
        WaitForPanes();
        ShowPresentationMedia();
    }

    std::unique_ptr<gui_test::Process> studio;
};

#ifdef VQ_XDNDDROP_PATH
TEST_F(GuiGalleryTest, ASoundAndAMovieDroppedOnThePresentationMediaAreImportedAsCells) {
    OpenPresentationMedia();
    const std::string tone = folder / "tone.wav", movie = folder / "clip.swf";
    ASSERT_TRUE(WriteTone(tone));
    std::filesystem::copy_file(std::string(VQ_CORPUS_DIR) + "/visual/blend_modes/multiply/test.swf", movie);

    ShowTab("Sounds");
    ASSERT_EQ(State()["gallery-cells"], "0");
    size_t start = UndoCount();
    DropOnGalleryPage(tone, *studio);
    ASSERT_TRUE(WaitForState("gallery-cells", "1")) << studio->Log() << StateText();
    EXPECT_EQ(NameOf(State()["gallery-cell-0"]).rfind("tone", 0), 0u) << State()["gallery-cell-0"];
    EXPECT_EQ(WaitForUndoCount(start + 1), "Import 1 Dropped Theme Asset Files.");

    ShowTab("Pictures");
    ASSERT_EQ(State()["gallery-cells"], "0");
    start = UndoCount();
    DropOnGalleryPage(movie, *studio);
    ASSERT_TRUE(WaitForState("gallery-cells", "1")) << studio->Log() << StateText();
    EXPECT_EQ(NameOf(State()["gallery-cell-0"]).rfind("clip", 0), 0u) << State()["gallery-cell-0"];
    EXPECT_EQ(WaitForUndoCount(start + 1), "Import 1 Dropped Theme Asset Files.");

    // The sound stayed where it was dropped.
    ShowTab("Sounds");
    EXPECT_TRUE(WaitForState("gallery-cells", "1"));
}
#endif

#ifdef VQ_XDNDDROP_PATH
// The thumbnail's menu: Update Asset is disabled while the file is unchanged, so the
// first item the keys reach is Remove Asset, then Add Asset Category.
TEST_F(GuiGalleryTest, AThumbnailsMenuAddsACategoryBesideItsOwnAndRemovesItsAsset) {
    OpenPresentationMedia();
    const std::string movie = folder / "clip.swf";
    std::filesystem::copy_file(std::string(VQ_CORPUS_DIR) + "/visual/blend_modes/multiply/test.swf", movie);
    ShowTab("Pictures");
    ASSERT_EQ(State()["gallery-cells"], "0");
    size_t start = UndoCount();
    DropOnGalleryPage(movie, *studio);
    ASSERT_TRUE(WaitForState("gallery-cells", "1")) << studio->Log() << StateText();
    ASSERT_EQ(WaitForUndoCount(start + 1), "Import 1 Dropped Theme Asset Files.");
    ASSERT_TRUE(WaitForState("gallery-cell-loaded-0", "1")) << StateText();
    const int tabs = std::atoi(State()["gallery-tabs"].c_str());

    ChooseFromCellMenu(0, {"Down", "Down"});
    EXPECT_EQ(WaitForUndoCount(start + 2), "Add New Asset Folder");
    ASSERT_TRUE(WaitForTab("New Asset Folder", true)) << StateText();
    EXPECT_EQ(State()["gallery-tabs"], std::to_string(tabs + 1));
    // The asset's category stays the active one (a click on its tab is not needed: at
    // this screen size the scene strip's bars reach under the tabs).
    ASSERT_TRUE(WaitForState("gallery-active", std::to_string(TabNamed("Pictures")))) << StateText();
    ASSERT_EQ(State()["gallery-cells"], "1");

    ChooseFromCellMenu(0, {"Down"});
    ASSERT_TRUE(WaitForState("gallery-cells", "0")) << studio->Log() << StateText();

    EXPECT_EQ(WaitForUndoCount(start + 3), "Remove Asset Source: clip.swf") << StateText();
}
#endif

TEST_F(GuiGalleryTest, AFolderIsAddedRenamedAndRemovedEachAsOneStepAndASiblingsNameIsRefused) {
    OpenPresentationMedia();
    ShowTab("Sounds");
    const int tabs = std::atoi(State()["gallery-tabs"].c_str());
    const size_t start = UndoCount();

    // "Add Asset Category" follows "Import Asset" and a separator.
    ChooseFromTabMenu("Sounds", {"Down", "Down"});
    EXPECT_EQ(WaitForUndoCount(start + 1), "Add New Asset Folder");
    ASSERT_TRUE(WaitForTab("New Asset Folder", true)) << StateText();
    EXPECT_EQ(State()["gallery-tabs"], std::to_string(tabs + 1));

    // "Rename Category" is the third.
    Rename("New Asset Folder", "Logos");
    EXPECT_EQ(WaitForUndoCount(start + 2), "Change Name From \"New Asset Folder\" to \"Logos\"");
    ASSERT_TRUE(WaitForTab("Logos", true)) << StateText();
    EXPECT_EQ(TabNamed("New Asset Folder"), -1);

    // A sibling's name is refused with a message; the folder keeps its name.
    Rename("Logos", "Sounds");
    const unsigned long refused = display->WaitForWindow("^Corvantide Studio$", kWait);
    ASSERT_NE(refused, 0u) << studio->Log();
    EXPECT_NE(studio->Log().find("An asset category named \"Sounds\" already exists here."), std::string::npos)
        << studio->Log();
    ASSERT_TRUE(display->Key(refused, "Return"));
    ASSERT_TRUE(display->WaitForNoWindow("^Corvantide Studio$", kWait));
    EXPECT_EQ(UndoCount(), start + 2);
    EXPECT_GE(TabNamed("Logos"), 0);
    EXPECT_EQ(State()["gallery-tabs"], std::to_string(tabs + 1));

    // An empty folder's menu ends with "Remove Asset Category".
    ChooseFromTabMenu("Logos", {"Up"});
    EXPECT_EQ(WaitForUndoCount(start + 3), "Delete Asset Folder");
    ASSERT_TRUE(WaitForTab("Logos", false)) << StateText();
    EXPECT_EQ(State()["gallery-tabs"], std::to_string(tabs));
    EXPECT_GE(TabNamed("Sounds"), 0);
}

}  // namespace gallery_window_test
