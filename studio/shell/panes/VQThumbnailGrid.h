#pragma once
// The layout of a thumbnail palette page: a vertically scrolling grid of thumbnails of
// the theme's aspect, about 128 pixels wide, in as many columns as fit. The page draws
// every thumbnail itself in one window, so the grid also answers which cell a point
// is in and which cells a band of rows shows.
//
// Sizes: available = client width - scroll bar - 10; columns = available / 134; the
// thumbnail is available / columns - 6 wide (128 when not even one column fits) and as
// high as the theme's aspect makes it (square without a theme), plus a 1-pixel frame
// each side; cells are 6 pixels apart and start 5 pixels in.

#include <cstdint>

#include "studio/shell/panes/VQPaneGeometry.h"
#include "studio/shell/panes/VQPaneScroll.h"

class VQThumbnailGrid {
public:
    static constexpr int32_t kCellWidth = 134;
    static constexpr int32_t kNarrowWidth = 128;
    static constexpr int32_t kMargin = 5;
    static constexpr int32_t kGap = 6;

    // The thumbnail's size for a client width (the aspect in any unit; 0 for none).
    static VQPaneSize ThumbnailSize(int32_t clientWidth, int32_t scrollBarWidth, int32_t aspectWidth,
                                    int32_t aspectHeight);

    void SetScrollBarWidth(int32_t width) { m_scrollBarWidth = width; }
    void SetAspect(int32_t width, int32_t height);
    // A resize is taken unless the height is the same and the width is the same or one
    // pixel wider (a one-pixel widening happens while the pane's frame settles and
    // would relayout for nothing). True when it was taken and the grid laid out anew.
    bool Resize(int32_t clientWidth, int32_t clientHeight);
    // Lays out count cells at the size last taken; the scroll goes back to the top.
    void Layout(int32_t count);

    int32_t GetCount() const { return m_count; }
    int32_t GetColumns() const { return m_columns; }
    int32_t GetRows() const { return m_rows; }
    VQPaneSize GetThumbnailSize() const { return m_thumbnail; }
    VQPaneSize GetPitch() const { return {m_thumbnail.width + kGap, m_thumbnail.height + kGap}; }
    // Pitch height x rows + 5.
    int32_t GetContentHeight() const { return m_scroll.GetExtent(); }
    VQPaneSize GetClientSize() const { return {m_clientWidth, m_clientHeight}; }
    VQPaneScroll& Scroll() { return m_scroll; }
    const VQPaneScroll& Scroll() const { return m_scroll; }

    // The cell's rectangle in client coordinates (the scroll applied); empty outside
    // 0..count - 1.
    VQPaneRect CellRect(int32_t index) const;
    // The cell whose thumbnail holds the client point, or -1 (the gaps hold none).
    int32_t HitTest(int32_t x, int32_t y) const;
    // The cells of the rows that the client band [top, bottom) touches: [first, end).
    void CellsInBand(int32_t top, int32_t bottom, int32_t& first, int32_t& end) const;

private:
    void Measure();

    int32_t m_scrollBarWidth = 0;
    int32_t m_aspectWidth = 0;
    int32_t m_aspectHeight = 0;
    int32_t m_clientWidth = -1;
    int32_t m_clientHeight = -1;
    int32_t m_count = 0;
    int32_t m_columns = 0;
    int32_t m_rows = 0;
    VQPaneSize m_thumbnail{kNarrowWidth + 2, kNarrowWidth + 2};
    VQPaneScroll m_scroll;
};
