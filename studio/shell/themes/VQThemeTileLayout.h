#pragma once
// The installed-themes view's layout: one column of tiles, one per installed theme file,
// centred left of the scroll bar below a 6-pixel title strip, with the list area ending
// 60 pixels above the bottom. Tiles are 900 by 250 pixels at most and shrink
// proportionally in a narrower view. The view scrolls by pixels.

#include <cstdint>
#include <vector>

#include "studio/shell/startpage/VQStartPageLayout.h"

class VQThemeTileLayout {
public:
    static constexpr int32_t kTitleHeight = 6;
    static constexpr int32_t kTileWidth = 900;
    static constexpr int32_t kTileHeight = 250;
    static constexpr int32_t kGap = 6;
    static constexpr int32_t kBottomReserve = 60;
    static constexpr int32_t kButtonHeight = 40;

    VQThemeTileLayout(int32_t clientWidth, int32_t clientHeight, int32_t scrollBarWidth, int32_t tileCount);

    int32_t GetTileWidth() const { return m_tileWidth; }
    int32_t GetTileHeight() const { return m_tileHeight; }
    // The tiles at scroll position 0, in theme-index order.
    const std::vector<VQLayoutRect>& GetTiles() const { return m_tiles; }
    // The tile at the scroll position.
    VQLayoutRect TileAt(int32_t index, int32_t scrollPosition) const;
    int32_t GetContentHeight() const { return m_contentHeight; }
    // Whether the list scrolls at all (the scroll bar is enabled).
    bool CanScroll() const { return m_contentHeight > m_listBottom - kTitleHeight; }
    // The page of the scroll bar: the list area's height.
    int32_t GetPage() const { return m_listBottom - kTitleHeight; }
    // A scroll position held between 0 and the last one that shows the list's end.
    int32_t ClampScroll(int32_t position) const;
    // The position that centres a tile that is not wholly in the list area (that shows a
    // tile taller than the area from its top); the position unchanged when it is.
    int32_t ScrollToShow(int32_t index, int32_t scrollPosition) const;

    // Inside a tile of the given size: the preview at (4, 4), as on the start page, and
    // the two buttons side by side below the text, 4 pixels above the bottom.
    static VQLayoutRect PreviewRect(int32_t tileHeight) { return VQStartPageLayout::PreviewRect(tileHeight); }
    static VQLayoutRect ApplyButtonRect(int32_t tileWidth, int32_t tileHeight);
    static VQLayoutRect ApplyWithSampleButtonRect(int32_t tileWidth, int32_t tileHeight);

private:
    int32_t m_tileWidth = kTileWidth, m_tileHeight = kTileHeight;
    int32_t m_listBottom = 0;
    int32_t m_contentHeight = 0;
    std::vector<VQLayoutRect> m_tiles;
};
