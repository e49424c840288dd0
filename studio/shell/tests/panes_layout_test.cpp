// The panes' layouts and rules, without a display: the thumbnail grid, the scene strip,
// the act tiles, the gallery's arrangement, which changes rebuild a pane, and the pause
// time the scene strip's edit takes.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "studio/shell/panes/VQActTileLayout.h"
#include "studio/shell/panes/VQGalleryArrangement.h"
#include "studio/shell/panes/VQPaneRebuild.h"
#include "studio/shell/panes/VQPauseTime.h"
#include "studio/shell/panes/VQSceneStripLayout.h"
#include "studio/shell/panes/VQThumbnailGrid.h"

namespace panes_layout_test {

// Checks the panes' arithmetic with plain numbers, so no window or presentation is needed. The
// layout classes follow one order: scroll bar width and aspect or thumbnail size first, then
// Resize with the client size, then Layout with the item count, after which rectangles, hits and
// scrolling can be asked for. Rectangles are in client coordinates and move with the scroll
// position, which is why some tests scroll and then ask again. The rest covers rules with little
// or no layout: when the gallery turns, which change codes rebuild a pane, how rebuild requests
// merge and which pause times are taken.
constexpr int32_t kBar = 16;

// Client width for an available width (client - scroll bar - 10).
int32_t ClientFor(int32_t available) { return available + kBar + 10; }

// The available width is split into as many 134-pixel columns as fit; each column less 6 is the
// picture, and a frame adds 2. So 268 gives two columns, 134 - 6 = 128, framed 130. The aspect
// sets the height from the picture without its frame, rounded down: at 3:4, 128 wide gives 170,
// framed 172. Below 134 no column fits and the picture stays at 128.
TEST(ThumbnailGrid, ColumnsAndSizesFollowTheAvailableWidth) {
    struct Case {
        int32_t available, aspectWidth, aspectHeight;
        VQPaneSize thumbnail;
        int32_t columns;  // as laid out: (client - scroll bar) / pitch
    };
    const Case cases[] = {
        {133, 0, 0, {130, 130}, 1},          // not one column: 128 pixels, framed
        {134, 0, 0, {130, 130}, 1},          // one column: 134 - 6
        {267, 0, 0, {263, 263}, 1},          // still one column: 267 - 6
        {268, 0, 0, {130, 130}, 2},          // two columns: 134 - 6 each
        {268, 16000, 12000, {130, 98}, 2},   // 4:3: 128 x 96
        {268, 12000, 16000, {130, 172}, 2},  // 3:4: 128 x 170
        {134, 19200, 10800, {130, 74}, 1},   // 16:9: 128 x 72
        {402, 0, 0, {130, 130}, 3},          // three columns
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available);
        EXPECT_EQ(VQThumbnailGrid::ThumbnailSize(ClientFor(c.available), kBar, c.aspectWidth, c.aspectHeight),
                  c.thumbnail);
        VQThumbnailGrid grid;
        grid.SetScrollBarWidth(kBar);
        grid.SetAspect(c.aspectWidth, c.aspectHeight);
        // The height of 1000 has no part in the columns or sizes; the width alone decides them.
        grid.Resize(ClientFor(c.available), 1000);
        grid.Layout(12);
        EXPECT_EQ(grid.GetThumbnailSize(), c.thumbnail);
        EXPECT_EQ(grid.GetPitch(), (VQPaneSize{c.thumbnail.width + 6, c.thumbnail.height + 6}));
        EXPECT_EQ(grid.GetColumns(), c.columns);
        // Rounds up, so a row that is partly filled counts: 12 cells in 3 columns make 4 rows.
        EXPECT_EQ(grid.GetRows(), (12 + c.columns - 1) / c.columns);
        EXPECT_EQ(grid.CellRect(c.columns - 1).y, 5);  // the last cell of the first row
        EXPECT_EQ(grid.CellRect(c.columns).x, 5);      // the first of the second
    }
}

TEST(ThumbnailGrid, LaysOutRowsFromFivePixelsInWithSixPixelGaps) {
    VQThumbnailGrid grid;
    grid.SetScrollBarWidth(kBar);
    grid.Resize(ClientFor(268), 300);
    grid.Layout(5);
    EXPECT_EQ(grid.GetColumns(), 2);  // (294 - 16) / 136
    EXPECT_EQ(grid.GetRows(), 3);
    // Three rows of pitch 136 plus the 5-pixel margin at the top make 413, more than the client's
    // 300, so the grid scrolls.
    EXPECT_EQ(grid.GetContentHeight(), 136 * 3 + 5);
    EXPECT_EQ(grid.CellRect(0), (VQPaneRect{5, 5, 130, 130}));
    EXPECT_EQ(grid.CellRect(1), (VQPaneRect{141, 5, 130, 130}));
    // Cell 4 is in the third row, first column: 5 + 2 * 136 = 277.
    EXPECT_EQ(grid.CellRect(4), (VQPaneRect{5, 277, 130, 130}));
    // The last row has room for a sixth cell, but there are five items, so an index past the count
    // gives an empty rectangle.
    EXPECT_EQ(grid.CellRect(5), VQPaneRect{});
    EXPECT_TRUE(grid.Scroll().IsScrollable());
}

TEST(ThumbnailGrid, APageNarrowerThanOneCellStillShowsItsThumbnailsOneARow) {
    VQThumbnailGrid grid;
    grid.SetScrollBarWidth(kBar);
    grid.Resize(ClientFor(100), 200);
    grid.Layout(3);
    // The client is 126 wide, and (126 - 16) / 136 is 0. The column count is held at 1 or more,
    // since the row count divides by it; the 130-pixel cell is simply wider than the page.
    EXPECT_EQ(grid.GetColumns(), 1);
    EXPECT_EQ(grid.GetThumbnailSize(), (VQPaneSize{130, 130}));
    EXPECT_EQ(grid.CellRect(2).y, 5 + 2 * 136);
}

TEST(ThumbnailGrid, WideningByOnePixelKeepsTheLayoutAndEveryOtherResizeRedoesIt) {
    VQThumbnailGrid grid;
    grid.SetScrollBarWidth(kBar);
    // Resize returns whether the layout has to be redone and compares with the size last taken,
    // not the size last seen. Had 401 been taken below, going back to 400 would count as one
    // narrower and return true.
    ASSERT_TRUE(grid.Resize(400, 300));
    EXPECT_FALSE(grid.Resize(400, 300));
    EXPECT_FALSE(grid.Resize(401, 300));  // one wider: 400 stays the size taken
    EXPECT_FALSE(grid.Resize(400, 300));
    EXPECT_TRUE(grid.Resize(399, 300));   // one narrower
    EXPECT_TRUE(grid.Resize(401, 300));   // two wider
    EXPECT_TRUE(grid.Resize(402, 301));   // one wider and taller
}

TEST(ThumbnailGrid, HitTestsByCellAndNotInTheGaps) {
    VQThumbnailGrid grid;
    grid.SetScrollBarWidth(kBar);
    grid.Resize(ClientFor(268), 200);
    grid.Layout(5);
    struct Case {
        int32_t x, y, index;
    };
    // Cells include their first pixel and exclude their end: cell 0 covers 5 to 134, so 135 is
    // already in the gap, and cell 1 covers 141 to 270. The point 200, 277 lies where a sixth cell
    // would be and hits nothing.
    const Case cases[] = {{5, 5, 0},    {134, 134, 0}, {135, 60, -1}, {141, 5, 1}, {270, 134, 1},
                          {60, 137, -1}, {60, 141, 2},  {200, 200, 3}, {60, 277, 4}, {200, 277, -1},
                          {4, 60, -1},  {60, 4, -1},   {290, 60, -1}};
    for (const Case& c : cases) EXPECT_EQ(grid.HitTest(c.x, c.y), c.index) << c.x << "," << c.y;
    // Scrolled down a line, the second row is at the top.
    EXPECT_EQ(grid.Scroll().Scroll(VQPaneScroll::Step::kLineForward, grid.GetPitch().height), 136);
    // With the page scrolled by 136, client y 5 is content y 141, the top of the second row, whose
    // first cell is 2.
    EXPECT_EQ(grid.HitTest(60, 5), 2);
    int32_t first = 0, end = 0;
    // The band starts one pixel inside the second row, and a row that is partly covered still
    // counts. The end is one past the last cell and stops at the item count: the third row has
    // room for cells 4 and 5, but the result is 5, not 6.
    grid.CellsInBand(6, 200, first, end);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(end, 5);
}

TEST(PaneScroll, HoldsThePositionBetweenZeroAndExtentLessClientPlusOne) {
    VQPaneScroll scroll;
    scroll.SetExtent(1000);
    scroll.SetClientLength(300);
    // 1000 - 300 + 1 = 701 is the furthest position.
    EXPECT_EQ(scroll.GetLimit(), 701);
    EXPECT_EQ(scroll.Scroll(VQPaneScroll::Step::kLineBack, 136), 0);  // nothing at the top
    // Scroll returns the distance moved, not the new position. A page is the client length, here
    // 300.
    EXPECT_EQ(scroll.Scroll(VQPaneScroll::Step::kPageForward, 136), 300);
    // The thumb position 5000 is cut to the limit of 701, and from 300 that is a move of 401.
    EXPECT_EQ(scroll.Scroll(VQPaneScroll::Step::kThumb, 0, 5000), 401);
    EXPECT_EQ(scroll.Scroll(VQPaneScroll::Step::kLineForward, 136), 0);  // nothing at the end
    // Content shorter than the client pulls the limit to 0; the plain formula would give 200 - 300
    // + 1, a negative one.
    scroll.SetExtent(200);
    EXPECT_FALSE(scroll.IsScrollable());
    EXPECT_EQ(scroll.GetLimit(), 0);
}

TEST(SceneStrip, ItemSizesInBothOrientations) {
    struct Case {
        int32_t width, height, aspectWidth, aspectHeight;
        bool horizontal;
        VQPaneSize item, pitch;
        int32_t extentOf3;
    };
    // The item is the picture less 1 in width and plus 25 in height, and the pitch adds 6 and 4.
    // In the first row the picture is 172 by 129 at 4:3, so the item is 171 by 154 and the pitch
    // 177 by 158. In the second, 97 high gives 129 wide, so the item is 128 by 122. The extent
    // runs along the scrolling side and adds 8 for a tall strip, 3 for a wide one.
    const Case cases[] = {
        // Tall: the picture is 200 - 16 - 12 = 172 wide.
        {200, 600, 16000, 12000, false, {171, 154}, {177, 158}, 158 * 3 + 8},
        // Wide: the picture is 150 - 16 - 37 = 97 high.
        {600, 150, 16000, 12000, true, {128, 122}, {134, 126}, 134 * 3 + 3},
        // No presentation: a square of the bounded side.
        {200, 600, 0, 0, false, {171, 197}, {177, 201}, 201 * 3 + 8},
        {600, 150, 0, 0, true, {96, 122}, {102, 126}, 102 * 3 + 3},
        // A square client is tall.
        {300, 300, 16000, 12000, false, {271, 229}, {277, 233}, 233 * 3 + 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        VQSceneStripLayout strip;
        strip.SetScrollBarWidth(kBar);
        strip.SetAspect(c.aspectWidth, c.aspectHeight);
        strip.Resize(c.width, c.height);
        strip.Layout(3);
        EXPECT_EQ(strip.IsHorizontal(), c.horizontal);
        EXPECT_EQ(strip.GetItemSize(), c.item);
        EXPECT_EQ(strip.GetPitch(), c.pitch);
        EXPECT_EQ(strip.GetExtent(), c.extentOf3);
        // The first item starts at 6, 8 in both orientations; the direction shows from the second
        // item on.
        EXPECT_EQ(strip.ItemRect(0).x, 6);
        EXPECT_EQ(strip.ItemRect(0).y, 8);
        EXPECT_EQ(c.horizontal ? strip.ItemRect(1).x : strip.ItemRect(1).y, c.horizontal ? 6 + c.pitch.width : 8 + c.pitch.height);
    }
}

// Regression: the current scene was scrolled into view with vertical coordinates only,
// so across a wide strip it stayed out of sight.
TEST(SceneStrip, ScrollsTheCurrentSceneIntoViewAcrossAWideStripToo) {
    VQSceneStripLayout strip;
    strip.SetScrollBarWidth(kBar);
    strip.SetAspect(16000, 12000);
    strip.Resize(400, 150);
    strip.Layout(12);
    ASSERT_TRUE(strip.IsHorizontal());
    // Item 1 spans 140 to 268 in a client of 400. An item that is wholly visible isn't moved, even
    // though it isn't centred.
    EXPECT_EQ(strip.ScrollIntoView(1), 0);  // already seen
    // Item 9 starts at 6 + 9 * 134 = 1212, so its middle is at 1276 and the strip scrolls to about
    // 1076 to bring that to 200.
    EXPECT_NE(strip.ScrollIntoView(9), 0);
    const VQPaneRect rect = strip.ItemRect(9);
    EXPECT_GE(rect.x, 0);
    EXPECT_LE(rect.x + rect.width, 400);
    // Its middle at the client's middle.
    EXPECT_NEAR(rect.x + rect.width / 2, 200, 1);
    // The last one as far as the limit allows.
    strip.ScrollIntoView(11);
    // Centring item 11 would need position 1344, but the extent of 1611 limits it to 1212. There
    // the item ends at 396, still inside the client.
    EXPECT_EQ(strip.Scroll().GetPosition(), strip.Scroll().GetLimit());
    EXPECT_LE(strip.ItemRect(11).x + strip.ItemRect(11).width, 400);
}

TEST(SceneStrip, ScrollsTheCurrentSceneIntoViewDownATallStrip) {
    VQSceneStripLayout strip;
    strip.SetScrollBarWidth(kBar);
    strip.SetAspect(16000, 12000);
    strip.Resize(200, 500);
    strip.Layout(12);
    // Item 6 starts at 8 + 6 * 158 = 956, below the client's 500. Its middle at 1033 less 250
    // gives position 783, well within the limit.
    EXPECT_NE(strip.ScrollIntoView(6), 0);
    const VQPaneRect rect = strip.ItemRect(6);
    EXPECT_NEAR(rect.y + rect.height / 2, 250, 1);
}

TEST(ActTiles, SizesFromThePresentationsThumbnailOrTheClientWidth) {
    VQActTileLayout tiles;
    tiles.SetScrollBarWidth(kBar);
    tiles.SetThumbnailSize(VQPaneSize{128, 96});
    tiles.Resize(200, 300);
    tiles.Layout(4);
    // The tile adds 6 to the thumbnail's width and 25 to its height, so 128 by 96 becomes 134 by
    // 121. A gap of 2 makes the pitch 123.
    EXPECT_EQ(tiles.GetTileSize(), (VQPaneSize{134, 121}));
    EXPECT_EQ(tiles.GetPitch(), 123);
    EXPECT_EQ(tiles.GetTotalHeight(), 123 * 4 + 1);
    EXPECT_EQ(tiles.TileRect(0), (VQPaneRect{2, 2, 134, 121}));
    EXPECT_EQ(tiles.TileRect(3), (VQPaneRect{2, 2 + 3 * 123, 134, 121}));
    EXPECT_EQ(tiles.HitTest(10, 2 + 123 + 5), 1);
    // Tile 0 covers y 2 to 122, so 124 is the last pixel of the gap before the second tile at 125.
    EXPECT_EQ(tiles.HitTest(10, 2 + 122), -1);  // the 2-pixel gap
    EXPECT_EQ(tiles.HitTest(150, 10), -1);
    // Without a thumbnail size the picture is a square taken from the client width, 200 - 16 - 18
    // = 166, and the tile grows by the same 6 and 25. The size is worked out even for no tiles at
    // all.
    tiles.SetThumbnailSize(std::nullopt);
    tiles.Layout(0);
    EXPECT_EQ(tiles.GetTileSize(), (VQPaneSize{200 - 16 - 18 + 6, 200 - 16 - 18 + 25}));
}

TEST(ActTiles, TheCurrentActsTileIsScrolledToTheMiddle) {
    VQActTileLayout tiles;
    // No scroll bar width is set here: with a thumbnail size given, the tile size doesn't depend
    // on the client width.
    tiles.SetThumbnailSize(VQPaneSize{128, 96});
    tiles.Resize(200, 300);
    tiles.Layout(10);
    EXPECT_EQ(tiles.ScrollIntoView(1), 0);
    // Tile 6 starts at 2 + 6 * 123 = 740, so its middle at 800 is brought to 150 by scrolling to
    // 650. The check allows one pixel for halving the odd height of 121.
    EXPECT_NE(tiles.ScrollIntoView(6), 0);
    EXPECT_NEAR(tiles.TileRect(6).y + 121 / 2, 150, 1);
}

// Regression: the hot spot divided the extents as whole numbers first, so a picture
// smaller than its tile put the hot spot at 0 and a zero-size tile divided by zero.
TEST(ActTiles, TheDragPicturesHotSpotScalesWithoutWholeNumberDivisionFirst) {
    // The arguments are the grabbed point, the picture's size and the tile's size. Multiplying
    // first gives 100 * 67 / 134 = 50 and 50 * 50 / 100 = 25.
    EXPECT_EQ(VQDragHotSpot({100, 50}, {67, 50}, {134, 100}), (VQPaneSize{50, 25}));
    EXPECT_EQ(VQDragHotSpot({100, 50}, {134, 121}, {134, 121}), (VQPaneSize{100, 50}));
    EXPECT_EQ(VQDragHotSpot({10, 20}, {268, 242}, {134, 121}), (VQPaneSize{20, 40}));
    // A tile without size has no scale, so the grabbed point comes back unchanged.
    EXPECT_EQ(VQDragHotSpot({10, 20}, {50, 50}, {0, 0}), (VQPaneSize{10, 20}));
}

// Tabs count as blank like spaces do. Spaces around other text don't make a name unusable.
TEST(ActTiles, ANameOfSpacesOnlyIsRefusedLikeAnEmptyOne) {
    EXPECT_FALSE(VQIsUsableName(VQString(u"")));
    EXPECT_FALSE(VQIsUsableName(VQString(u"   ")));
    EXPECT_FALSE(VQIsUsableName(VQString(u" \t ")));
    EXPECT_TRUE(VQIsUsableName(VQString(u" Act 2 ")));
}

TEST(GalleryArrangement, SwitchesAtOnePointOneTimesTheOtherSideAndKeepsItBetween) {
    VQGalleryArrangement arrangement;
    using Kind = VQGalleryArrangement::Kind;
    struct Step {
        int32_t width, height;
        Kind kind;
        bool changed;
    };
    // The steps run on one arrangement, so each expectation depends on the rows before it. A
    // square pane keeps what it had, and the zone between the two limits stops a pane near square
    // from flipping back and forth while it is resized. At width 300 the limit is 330: 330 keeps,
    // 331 turns.
    const Step steps[] = {
        {400, 300, Kind::kSideBySide, false},
        {300, 330, Kind::kSideBySide, false},  // exactly 1.1: not taller than that
        {300, 331, Kind::kStacked, true},
        {300, 300, Kind::kStacked, false},     // square: keeps
        {330, 300, Kind::kStacked, false},     // exactly 1.1 wide: keeps
        {331, 300, Kind::kSideBySide, true},
        {310, 300, Kind::kSideBySide, false},
        {100, 400, Kind::kStacked, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        EXPECT_EQ(arrangement.Resize(s.width, s.height), s.changed);
        EXPECT_EQ(arrangement.Get(), s.kind);
    }
    // The first value is the stored size, the second the current one. 0 counts as unknown and
    // gives the current 240; a known 60 is raised to the minimum of 100.
    EXPECT_EQ(VQGalleryArrangement::SplitterSize(0, 240), 240);
    EXPECT_EQ(VQGalleryArrangement::SplitterSize(60, 240), 100);
    EXPECT_EQ(VQGalleryArrangement::SplitterSize(180, 240), 180);
}

TEST(PaneRebuild, WhichChangesRebuildWhichPane) {
    using S = VQPaneSender;
    using A = VQPaneAction;
    struct Case {
        VQPaneAction (*rule)(VQPaneSender, int32_t);
        VQPaneSender sender;
        int32_t code;
        VQPaneAction action;
    };
    // A code counts together with its sender: 700 rebuilds the thumbnail page from the child list
    // and does nothing from the theme. The same code can also mean different work for two panes,
    // as 5009 refreshes the section in the scene strip but reselects in the act list.
    const Case cases[] = {
        // The thumbnail page: list edits of its category, source updates and the aspect.
        {VQThumbnailPaletteAction, S::kChildList, 700, A::kRecountAndRebuild},
        {VQThumbnailPaletteAction, S::kChildList, 704, A::kRecountAndRebuild},
        {VQThumbnailPaletteAction, S::kChildList, 707, A::kRecountAndRebuild},
        {VQThumbnailPaletteAction, S::kChildList, 708, A::kNothing},
        {VQThumbnailPaletteAction, S::kTheme, 7102, A::kRebuild},
        {VQThumbnailPaletteAction, S::kAsset, 7102, A::kRebuild},
        {VQThumbnailPaletteAction, S::kTheme, 7154, A::kRebuild},
        {VQThumbnailPaletteAction, S::kTheme, 7150, A::kNothing},
        {VQThumbnailPaletteAction, S::kTheme, 700, A::kNothing},
        {VQThumbnailPaletteAction, S::kAsset, 100, A::kNothing},
        // The scene strip.
        {VQSceneStripAction, S::kLayout, 6605, A::kRecountAndRebuild},
        {VQSceneStripAction, S::kLayout, 6608, A::kRecountAndRebuild},
        {VQSceneStripAction, S::kLayout, 6609, A::kRecountAndRebuild},
        {VQSceneStripAction, S::kLayout, 6600, A::kNothing},
        {VQSceneStripAction, S::kPresentation, 5000, A::kMoveHighlight},
        {VQSceneStripAction, S::kPresentation, 5006, A::kRebuild},
        {VQSceneStripAction, S::kPresentation, 5009, A::kRefreshSection},
        {VQSceneStripAction, S::kPresentation, 6605, A::kNothing},
        // The act list.
        {VQActListAction, S::kPresentation, 5002, A::kRecountAndRebuild},
        {VQActListAction, S::kPresentation, 5004, A::kRecountAndRebuild},
        {VQActListAction, S::kPresentation, 5003, A::kReselect},
        {VQActListAction, S::kPresentation, 5009, A::kReselect},
        {VQActListAction, S::kPresentation, 5005, A::kRelayout},
        {VQActListAction, S::kPresentation, 5000, A::kNothing},
        {VQActListAction, S::kLayout, 5002, A::kNothing},
    };
    for (const Case& c : cases) EXPECT_EQ(c.rule(c.sender, c.code), c.action) << c.code;
}

// The last two arguments are the category's asset count and whether it has a tab. A count of 0
// rebuilds, and so does 1 without a tab, since the tab has to be made. A count of 1 with a tab
// changes nothing in the tabs, and code 7202 does nothing even at 0.
TEST(PaneRebuild, TheGalleryTabsRebuildWhenACategoryEmptiesOrGetsItsFirstAssetWithoutATab) {
    using S = VQPaneSender;
    EXPECT_EQ(VQGalleryTabsAction(S::kChildList, 703, 0, true), VQPaneAction::kRebuild);
    EXPECT_EQ(VQGalleryTabsAction(S::kAsset, 7203, 0, true), VQPaneAction::kRebuild);
    EXPECT_EQ(VQGalleryTabsAction(S::kAsset, 7203, 1, false), VQPaneAction::kRebuild);
    EXPECT_EQ(VQGalleryTabsAction(S::kAsset, 7203, 1, true), VQPaneAction::kNothing);
    EXPECT_EQ(VQGalleryTabsAction(S::kAsset, 7203, 2, false), VQPaneAction::kNothing);
    EXPECT_EQ(VQGalleryTabsAction(S::kAsset, 7202, 0, false), VQPaneAction::kNothing);
}

// Request returns true when no request was waiting, and that is the caller's sign to post a build.
// Take clears the waiting request, so a later change can post again; if it didn't, the pane would
// stop rebuilding after the first time.
TEST(PaneRebuild, ManyRequestsInOneOperationPostOneBuild) {
    VQRebuildRequest request;
    int posted = 0;
    for (int i = 0; i < 10; ++i) posted += request.Request() ? 1 : 0;
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(request.Take());
    EXPECT_FALSE(request.Take());  // a second posted run does nothing
    EXPECT_TRUE(request.Request());
}

// Regression: the pause edit stored any number, so -1 (wait for the user) or 0
// (continue at once) could be typed in, and a huge time overflowed the milliseconds.
TEST(PauseTime, TakesOnlyMoreThanZeroUpToADay) {
    struct Case {
        const char* text;
        std::optional<int32_t> delay;
    };
    // The text is in seconds and the result in milliseconds. A day is 86400000, which fits 32
    // bits, while 1e10 seconds wouldn't. The range holds for the converted value too: 0.0004 is
    // less than half a millisecond and would become 0, so it is refused. The whole text has to be
    // a number, so 1e fails although it starts with one.
    const Case cases[] = {
        {"1", 1000},       {"2.5", 2500},          {"0.001", 1},     {"86400", 86400000},
        {"-1", std::nullopt}, {"-0.001", std::nullopt}, {"0", std::nullopt}, {"0.0004", std::nullopt},
        {"1e10", std::nullopt}, {"86400.5", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt},
        {"1e", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(VQParsePauseTime(c.text), c.delay) << c.text;
    EXPECT_EQ(VQFormatPauseTime(2500), "2.50");
    // The message names the upper limit in seconds, so it has to change together with the range
    // the parser takes.
    EXPECT_NE(std::string(kPauseRangeMessage).find("86400"), std::string::npos);
}

}  // namespace panes_layout_test
