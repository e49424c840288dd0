// The installed-themes view's tile layout and the document frame's workspaces per
// operating mode, without a display.
#include <gtest/gtest.h>

#include "platform/settings/VQSettingsStore.h"
#include "studio/shell/frame/VQEditModeWorkspaces.h"
#include "studio/shell/tests/shell_test_folder.h"
#include "studio/shell/themes/VQThemeTileLayout.h"

namespace {

// The first row holds what goes in, the rest what must come out. All tiles of a layout share one
// size and one x.
struct TileCase {
    int32_t width, height, tiles;
    int32_t tileWidth, tileHeight, x;
    bool scrolls;
};

// A 16-pixel scroll bar.
const TileCase kTileCases[] = {
    {1200, 800, 0, 900, 250, 142, false},
    {1200, 800, 2, 900, 250, 142, false},  // 2 x 256 + 8 fits in 6..740
    {1200, 800, 3, 900, 250, 142, true},
    {916, 600, 1, 900, 250, 0, false},
    {700, 600, 1, 684, 190, 0, false},  // narrower: shrunk in proportion
    {700, 600, 8, 684, 190, 0, true},
    {10, 100, 1, 1, 1, -3, false},      // room for nothing: a pixel, never zero or negative
};

// Worked for a width of 1200: the scroll bar leaves 1184, the tile keeps its full 900, and half of
// the remaining 284 gives x 142. At 700 the tile gets 684, and its height becomes 684 * 250 / 900
// = 190. At 10 the room is -6, the tile is held at one pixel, and -7 / 2 rounds toward zero to -3.
TEST(ThemeTileLayout, TilesShrinkInProportionAndTheListScrollsWhenItMust) {
    for (const TileCase& c : kTileCases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.tiles << " tiles");
        const VQThemeTileLayout layout(c.width, c.height, 16, c.tiles);
        EXPECT_EQ(layout.GetTileWidth(), c.tileWidth);
        EXPECT_EQ(layout.GetTileHeight(), c.tileHeight);
        ASSERT_EQ(layout.GetTiles().size(), size_t(c.tiles));
        // Tiles are stacked with 6 pixels above each. The third of three full-size tiles starts at
        // 518 and ends at 768, below the list's end at 740, which is why that case scrolls.
        for (int32_t i = 0; i < c.tiles; ++i)
            EXPECT_EQ(layout.GetTiles()[size_t(i)],
                      (VQLayoutRect{c.x, 6 + i * (c.tileHeight + 6), c.tileWidth, c.tileHeight}));
        EXPECT_EQ(layout.CanScroll(), c.scrolls);
        // The height follows from the tile count alone, so an empty list still has its 8 pixels.
        EXPECT_EQ(layout.GetContentHeight(), c.tiles * (c.tileHeight + 6) + 8);
    }
}

TEST(ThemeTileLayout, ScrollingStaysInRangeAndBringsATileIntoView) {
    const VQThemeTileLayout layout(1200, 800, 16, 6);  // list area 6..740, content 1544
    EXPECT_EQ(layout.ClampScroll(-50), 0);
    // The content starts at 6 and ends at 1550, which is 810 past the list's end at 740; one pixel
    // more makes the limit 811.
    EXPECT_EQ(layout.ClampScroll(100000), 1544 + 6 - 740 + 1);
    EXPECT_EQ(layout.ScrollToShow(1, 0), 0);  // already in view
    // Unscrolled, tile 4 spans 1030 to 1280 and is out of view. The checks ask that it be wholly
    // inside the list, not for an exact position.
    const int32_t position = layout.ScrollToShow(4, 0);
    const VQLayoutRect shown = layout.TileAt(4, position);
    EXPECT_GE(shown.y, 6);
    EXPECT_LE(shown.y + shown.height, 740);
    // At the limit of 811 the last tile, which starts at 1286, is shown from 475 to 725 and so is
    // still wholly in view.
    EXPECT_EQ(layout.ScrollToShow(5, 0), layout.ClampScroll(100000));  // the last one: clamped
}

// On a page lower than a tile, centring the second tile cut off its preview and name.
TEST(ThemeTileLayout, ATileTallerThanTheListIsShownFromItsTop) {
    const VQThemeTileLayout layout(1200, 250, 16, 2);  // list area 6..190, tiles 250 high
    // The list is 184 pixels high and can't hold a tile of 250. Tile 1 starts at 262, so a
    // position of 256 puts its top at the list's start, 6.
    const int32_t position = layout.ScrollToShow(1, 0);
    EXPECT_EQ(layout.TileAt(1, position).y, 6);
    // Going back up from that position must bring the first tile's top to the same place.
    EXPECT_EQ(layout.TileAt(0, layout.ScrollToShow(0, position)).y, 6);
}

// The preview ends at 317 and the first button starts 4 pixels later, at 321. The room up to 4
// pixels before the tile's right edge is 575, halved and rounded down to 287 for each button, so
// the second starts at 608, exactly where the first ends.
TEST(ThemeTileLayout, TheApplyButtonsShareTheRoomRightOfThePreview) {
    EXPECT_EQ(VQThemeTileLayout::PreviewRect(250), (VQLayoutRect{4, 4, 313, 242}));
    EXPECT_EQ(VQThemeTileLayout::ApplyButtonRect(900, 250), (VQLayoutRect{321, 206, 287, 40}));
    EXPECT_EQ(VQThemeTileLayout::ApplyWithSampleButtonRect(900, 250), (VQLayoutRect{608, 206, 287, 40}));
}

const VQString kProfile(u"Software\\Velquar\\Corvantide\\2011\\Studio");

TEST(EditModeWorkspaces, ModesMapToWorkspacesCategoriesAndPanes) {
    EXPECT_EQ(VQEditModeWorkspaces::WorkspaceOfMode(10), 215);
    EXPECT_EQ(VQEditModeWorkspaces::WorkspaceOfMode(-1), 215);
    EXPECT_EQ(VQEditModeWorkspaces::WorkspaceOfMode(11), 216);
    EXPECT_EQ(VQEditModeWorkspaces::WorkspaceOfMode(12), 217);
    EXPECT_EQ(VQEditModeWorkspaces::WorkspaceOfMode(1), 0);  // theme authoring keeps the workspace
    EXPECT_EQ(VQEditModeWorkspaces::MainCategoryOfMode(10), -1);
    EXPECT_EQ(VQEditModeWorkspaces::MainCategoryOfMode(11), 1);
    EXPECT_EQ(VQEditModeWorkspaces::MainCategoryOfMode(12), 3);
    EXPECT_TRUE(VQEditModeWorkspaces::ShowsStagePanes(11));
    EXPECT_FALSE(VQEditModeWorkspaces::ShowsStagePanes(12));
    // The panes are bits joined into one number. Of the three workspaces, 216 is the one that
    // starts with panes open.
    EXPECT_EQ(VQEditModeWorkspaces::DefaultPanes(216), uint32_t(VQEditModeWorkspaces::kTimeline |
                                                               VQEditModeWorkspaces::kScenePreview |
                                                               VQEditModeWorkspaces::kGallery));
    EXPECT_EQ(VQEditModeWorkspaces::DefaultPanes(215), 0u);
    EXPECT_EQ(VQEditModeWorkspaces::DefaultPanes(217), 0u);
}

// A layout moved in one mode comes back when the mode does, also after a restart.
TEST(EditModeWorkspaces, EachModeKeepsItsLayoutAcrossSwitchesAndRestarts) {
    ShellTestFolder folder;
    {
        // The inner block stands for one run of the program: its store is gone at the end, so what
        // the second store knows comes from the file.
        VQSettingsStore store(folder / "settings");
        VQEditModeWorkspaces workspaces(store, kProfile);
        workspaces.Start(11);
        EXPECT_EQ(workspaces.GetCurrent(), 216);
        EXPECT_FALSE(workspaces.LoadLayout(216));  // the first run
        // All three workspaces get a layout first, so that a switch has one to return.
        workspaces.SaveLayout(216, "presentation-default");
        workspaces.SaveLayout(217, "none");
        workspaces.SaveLayout(215, "none");
        // A switch saves the layout passed in under the workspace being left and returns the one
        // saved for the workspace entered.
        EXPECT_EQ(workspaces.SwitchToMode(12, "presentation-moved"), "none");
        EXPECT_EQ(workspaces.GetCurrent(), 217);
        // A call that changes no workspace returns nothing. The next switch to mode 11 still gets
        // "presentation-moved", so neither "ignored" was saved for 216.
        EXPECT_FALSE(workspaces.SwitchToMode(12, "ignored"));  // already there
        EXPECT_FALSE(workspaces.SwitchToMode(1, "ignored"));   // theme authoring: stays
        EXPECT_EQ(workspaces.SwitchToMode(11, "publish-moved"), "presentation-moved");
        EXPECT_EQ(workspaces.SwitchToMode(12, "presentation-moved"), "publish-moved");
        ASSERT_TRUE(store.Save());
    }
    VQSettingsStore store(folder / "settings");
    store.Load();
    VQEditModeWorkspaces workspaces(store, kProfile);
    // WorkspaceOfMode(-1) is 215, but Start prefers the remembered workspace, here 217 from the
    // last switch before the save.
    workspaces.Start(-1);  // no document: the workspace shown last
    EXPECT_EQ(workspaces.GetCurrent(), 217);
    EXPECT_EQ(workspaces.LoadLayout(216), "presentation-moved");
    EXPECT_EQ(workspaces.LoadLayout(217), "publish-moved");
    EXPECT_EQ(workspaces.KeyOf(216).ToUtf8(),
              "Software\\Velquar\\Corvantide\\2011\\Studio\\Workspace\\Presentation\\Authoring\\Presentation");
    // With a document's mode given, that mode decides and the remembered workspace doesn't.
    workspaces.Start(10);
    EXPECT_EQ(workspaces.GetCurrent(), 215);
}

}  // namespace
