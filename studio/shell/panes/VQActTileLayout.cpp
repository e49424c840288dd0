/*
 * Turns the client size, the thumbnail and the act count into one tile size and a scroll range,
 * from which tile rectangles and hits are worked out on demand. A new thumbnail or scroll bar
 * width takes effect at the next Resize or Layout.
 */
#include "studio/shell/panes/VQActTileLayout.h"

#include <algorithm>

void VQActTileLayout::Resize(int32_t clientWidth, int32_t clientHeight) {
    m_clientWidth = std::max(0, clientWidth);
    m_clientHeight = std::max(0, clientHeight);
    Layout(m_count);
}

// Without a thumbnail, a client width of 200 and a bar of 17 give a side of 165, a tile of 171 x
// 190 and a pitch of 192.
void VQActTileLayout::Measure() {
    VQPaneSize base;
    if (m_thumbnail) {
        base = *m_thumbnail;
    } else {
        const int32_t side = m_clientWidth - m_scrollBarWidth - 18;
        base = {side, side};
    }
    m_tile = {base.width + 6, base.height + 25};
}

void VQActTileLayout::Layout(int32_t count) {
    Measure();
    m_count = std::max(0, count);
    // A very narrow client can make the pitch negative, hence the floor of 0.
    m_scroll.SetExtent(std::max(0, GetPitch() * m_count + 1));
    m_scroll.SetClientLength(m_clientHeight);
    m_scroll.Reset();
}

VQPaneRect VQActTileLayout::TileRect(int32_t index) const {
    if (index < 0 || index >= m_count) return {};
    return {2, 2 + index * GetPitch() - m_scroll.GetPosition(), m_tile.width, m_tile.height};
}

// The division finds a slot that includes the gap: at pitch 192, unscrolled, y 193 falls in slot 0
// but below its tile, so the result is -1.
int32_t VQActTileLayout::HitTest(int32_t x, int32_t y) const {
    const int32_t pitch = GetPitch();
    if (pitch <= 0) return -1;
    const int32_t contentY = y + m_scroll.GetPosition() - 2;
    if (contentY < 0) return -1;
    const int32_t index = contentY / pitch;
    return TileRect(index).Contains(x, y) ? index : -1;
}

int32_t VQActTileLayout::ScrollIntoView(int32_t index) {
    if (index < 0 || index >= m_count) return 0;
    return m_scroll.ScrollIntoView(2 + index * GetPitch(), m_tile.height);
}

VQPaneSize VQDragHotSpot(VQPaneSize dragPoint, VQPaneSize pictureSize, VQPaneSize clientSize) {
    VQPaneSize hot = dragPoint;
    if (clientSize.width != 0)
        hot.width = int32_t(int64_t(dragPoint.width) * pictureSize.width / clientSize.width);
    if (clientSize.height != 0)
        hot.height = int32_t(int64_t(dragPoint.height) * pictureSize.height / clientSize.height);
    return hot;
}

// Just space and tab count as blank; an empty name never enters the loop.
bool VQIsUsableName(const VQString& name) {
    for (char16_t c : name.View())
        if (c != u' ' && c != u'\t') return true;
    return false;
}
