/*
 * Arranges equally sized thumbnails in rows and maps between cell indexes, client points and bands
 * of rows. Layout fixes the thumbnail size, columns, rows and scroll range, and the lookups use
 * these stored results. Changes to the aspect or scroll bar width take effect at the next Layout.
 */
#include "studio/shell/panes/VQThumbnailGrid.h"

#include <algorithm>

VQPaneSize VQThumbnailGrid::ThumbnailSize(int32_t clientWidth, int32_t scrollBarWidth, int32_t aspectWidth,
                                          int32_t aspectHeight) {
    const int32_t available = clientWidth - scrollBarWidth - 10;
    const int32_t columns = available / kCellWidth;
    // For a client 300 wide with a 17-pixel scroll bar, 273 are available, which makes 2 columns
    // and a side of 273 / 2 - 6 = 130. The no-column case must be split off first, as it would
    // divide by zero.
    const int32_t side = columns >= 1 ? available / columns - kGap : kNarrowWidth;
    VQPaneSize size{side, side};
    if (aspectWidth > 0 && aspectHeight > 0) size = VQFitToAspect(aspectWidth, aspectHeight, {side, 32000});
    return {size.width + 2, size.height + 2};
}

void VQThumbnailGrid::SetAspect(int32_t width, int32_t height) {
    m_aspectWidth = width;
    m_aspectHeight = height;
}

bool VQThumbnailGrid::Resize(int32_t clientWidth, int32_t clientHeight) {
    // The stored size stays as it was when a resize is skipped, so a second one-pixel widening
    // differs by two from it and is taken.
    if (clientHeight == m_clientHeight && (clientWidth == m_clientWidth || clientWidth == m_clientWidth + 1))
        return false;
    m_clientWidth = clientWidth;
    m_clientHeight = clientHeight;
    Layout(m_count);
    return true;
}

void VQThumbnailGrid::Measure() {
    m_thumbnail = ThumbnailSize(std::max(0, m_clientWidth), m_scrollBarWidth, m_aspectWidth, m_aspectHeight);
}

void VQThumbnailGrid::Layout(int32_t count) {
    Measure();
    m_count = std::max(0, count);
    const VQPaneSize pitch = GetPitch();
    // A page narrower than one cell still shows its thumbnails, one a row, overhanging.
    m_columns = std::max(1, (std::max(0, m_clientWidth) - m_scrollBarWidth) / pitch.width);
    // Rounds up so that a part-filled last row counts: 5 cells in 2 columns make 3 rows.
    m_rows = (m_count + m_columns - 1) / m_columns;
    m_scroll.SetExtent(std::max(0, pitch.height * m_rows + kMargin));
    m_scroll.SetClientLength(std::max(0, m_clientHeight));
    m_scroll.Reset();
}

VQPaneRect VQThumbnailGrid::CellRect(int32_t index) const {
    if (index < 0 || index >= m_count) return {};
    const VQPaneSize pitch = GetPitch();
    return {kMargin + (index % m_columns) * pitch.width,
            kMargin + (index / m_columns) * pitch.height - m_scroll.GetPosition(), m_thumbnail.width,
            m_thumbnail.height};
}

int32_t VQThumbnailGrid::HitTest(int32_t x, int32_t y) const {
    if (m_count == 0 || x < kMargin) return -1;
    const VQPaneSize pitch = GetPitch();
    const int32_t contentY = y + m_scroll.GetPosition() - kMargin;
    // Tested before the division, which rounds toward zero and would put a point just above the
    // grid into row 0.
    if (contentY < 0) return -1;
    const int32_t column = (x - kMargin) / pitch.width;
    const int32_t row = contentY / pitch.height;
    if (column >= m_columns) return -1;
    const int32_t index = row * m_columns + column;
    if (index >= m_count) return -1;
    // The division finds the pitch cell, gap included; the rectangle test then rules out the gap.
    return CellRect(index).Contains(x, y) ? index : -1;
}

void VQThumbnailGrid::CellsInBand(int32_t top, int32_t bottom, int32_t& first, int32_t& end) const {
    first = end = 0;
    if (m_count == 0 || bottom <= top) return;
    const int32_t pitch = GetPitch().height;
    const int32_t firstRow = std::max(0, (top + m_scroll.GetPosition() - kMargin) / pitch);
    // The band's bottom is exclusive, so its last pixel is bottom - 1; without that, a band ending
    // on a row boundary would include one row too many.
    const int32_t lastRow = std::max(0, (bottom - 1 + m_scroll.GetPosition() - kMargin) / pitch);
    first = std::min(m_count, firstRow * m_columns);
    // The last row may be part filled, so the end is held to the count.
    end = std::min(m_count, (lastRow + 1) * m_columns);
}
