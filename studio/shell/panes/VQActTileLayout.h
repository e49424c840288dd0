#pragma once
// The layout of the act list: one tile per act, top to bottom, each the act's picture
// (the presentation's thumbnail size) under its name. Tile = picture + (6, 25); tiles
// sit at x = 2, 2 pixels apart from y = 2. Without a presentation the picture is a
// square of the client width less the scroll bar less 18.
//
// Also the act tile's drag picture's hot spot and the act-name rule.

#include <cstdint>
#include <optional>

#include "foundation/text/VQString.h"
#include "studio/shell/panes/VQPaneGeometry.h"
#include "studio/shell/panes/VQPaneScroll.h"

class VQActTileLayout {
public:
    void SetScrollBarWidth(int32_t width) { m_scrollBarWidth = width; }
    // The presentation's thumbnail size; nothing while no presentation is shown.
    void SetThumbnailSize(std::optional<VQPaneSize> size) { m_thumbnail = size; }
    void Resize(int32_t clientWidth, int32_t clientHeight);
    void Layout(int32_t count);

    int32_t GetCount() const { return m_count; }
    VQPaneSize GetTileSize() const { return m_tile; }
    // Tile height + 2.
    int32_t GetPitch() const { return m_tile.height + 2; }
    // Pitch x count + 1.
    int32_t GetTotalHeight() const { return m_scroll.GetExtent(); }
    VQPaneScroll& Scroll() { return m_scroll; }
    const VQPaneScroll& Scroll() const { return m_scroll; }
    VQPaneRect TileRect(int32_t index) const;
    int32_t HitTest(int32_t x, int32_t y) const;
    int32_t ScrollIntoView(int32_t index);

private:
    void Measure();

    int32_t m_scrollBarWidth = 0;
    std::optional<VQPaneSize> m_thumbnail;
    int32_t m_clientWidth = 0;
    int32_t m_clientHeight = 0;
    int32_t m_count = 0;
    VQPaneSize m_tile;
    VQPaneScroll m_scroll;
};

// The hot spot of a tile's drag picture drawn at pictureSize for a tile of clientSize:
// the drag point scaled by picture / client on each axis, without rounding before the
// product; an axis of client extent 0 keeps the drag point.
VQPaneSize VQDragHotSpot(VQPaneSize dragPoint, VQPaneSize pictureSize, VQPaneSize clientSize);

// Whether a typed act (or folder) name may be taken: not empty and not spaces only.
bool VQIsUsableName(const VQString& name);
