/*
 * Turns the view's size, the scroll bar's width and the tile count into tile rectangles once, in
 * the constructor; the other methods only read them. The tiles are kept unscrolled, and TileAt
 * subtracts the scroll position. A new size or count therefore needs a new object.
 */
#include "studio/shell/themes/VQThemeTileLayout.h"

#include <algorithm>

VQThemeTileLayout::VQThemeTileLayout(int32_t clientWidth, int32_t clientHeight, int32_t scrollBarWidth,
                                     int32_t tileCount) {
    clientWidth = std::max(clientWidth, 0);
    tileCount = std::max(tileCount, 0);
    m_listBottom = std::max(clientHeight - kBottomReserve, kTitleHeight);
    const int32_t room = std::max(clientWidth - scrollBarWidth, 1);
    // Multiplying before dividing keeps the proportion in whole numbers: a room of 450 gives 250 *
    // 450 / 900 = 125 high.
    if (room < kTileWidth) {
        m_tileWidth = room;
        m_tileHeight = std::max(kTileHeight * room / kTileWidth, 1);
    }
    const int32_t x = (clientWidth - m_tileWidth - scrollBarWidth) / 2;
    for (int32_t i = 0; i < tileCount; ++i)
        m_tiles.push_back({x, kTitleHeight + i * (m_tileHeight + kGap), m_tileWidth, m_tileHeight});
    m_contentHeight = tileCount * (m_tileHeight + kGap) + 8;
}

VQLayoutRect VQThemeTileLayout::TileAt(int32_t index, int32_t scrollPosition) const {
    // at() throws for an index out of range, a negative one included, which also covers
    // ScrollToShow's unchecked access.
    VQLayoutRect tile = m_tiles.at(size_t(index));
    tile.y -= scrollPosition;
    return tile;
}

int32_t VQThemeTileLayout::ClampScroll(int32_t position) const {
    const int32_t last = std::max(m_contentHeight + kTitleHeight - m_listBottom + 1, 0);
    return std::clamp(position, 0, last);
}

int32_t VQThemeTileLayout::ScrollToShow(int32_t index, int32_t scrollPosition) const {
    const VQLayoutRect tile = TileAt(index, scrollPosition);
    if (tile.y >= kTitleHeight && tile.y + tile.height <= m_listBottom) return scrollPosition;
    // A tile taller than the list area cannot be centred without cutting its top (its
    // preview and name): it is shown from its top instead.
    const int32_t top = m_tiles[size_t(index)].y;
    if (tile.height > m_listBottom - kTitleHeight) return ClampScroll(top - kTitleHeight);
    // With the list from 6 to 600, tile 1 (top 262, height 250) gives 262 - 178 = 84, leaving 172
    // pixels above and below.
    return ClampScroll(top - (kTitleHeight + m_listBottom - tile.height) / 2);
}

VQLayoutRect VQThemeTileLayout::ApplyButtonRect(int32_t tileWidth, int32_t tileHeight) {
    const int32_t previewWidth = PreviewRect(tileHeight).width;
    return {previewWidth + 8, tileHeight - 44, (tileWidth - previewWidth - 12) / 2, kButtonHeight};
}

VQLayoutRect VQThemeTileLayout::ApplyWithSampleButtonRect(int32_t tileWidth, int32_t tileHeight) {
    VQLayoutRect rect = ApplyButtonRect(tileWidth, tileHeight);
    rect.x += rect.width;
    return rect;
}
