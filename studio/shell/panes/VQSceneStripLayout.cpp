/*
 * Computes where each thumbnail of the strip sits and how far the strip scrolls. Resize picks the
 * direction and calls Layout, which measures one thumbnail and then sets the scroll range;
 * ItemRect and ScrollIntoView derive positions from that shared pitch. SetAspect only stores its
 * values, so a Layout or Resize must follow before they show.
 */
#include "studio/shell/panes/VQSceneStripLayout.h"

#include <algorithm>

namespace {
constexpr int32_t kUnbounded = 32000;
constexpr int32_t kFirstX = 6;
constexpr int32_t kFirstY = 8;
}  // namespace

void VQSceneStripLayout::SetAspect(int32_t width, int32_t height) {
    m_aspectWidth = width;
    m_aspectHeight = height;
}

void VQSceneStripLayout::Resize(int32_t clientWidth, int32_t clientHeight) {
    m_clientWidth = std::max(0, clientWidth);
    m_clientHeight = std::max(0, clientHeight);
    // A square client counts as tall, since only a width greater than the height runs across.
    m_horizontal = m_clientWidth > m_clientHeight;
    Layout(m_count);
}

void VQSceneStripLayout::Measure() {
    VQPaneSize box;
    if (m_horizontal) box = {kUnbounded, m_clientHeight - m_scrollBarWidth - 37};
    else box = {m_clientWidth - m_scrollBarWidth - 12, kUnbounded};
    VQPaneSize fitted;
    if (m_aspectWidth > 0 && m_aspectHeight > 0) {
        fitted = VQFitToAspect(m_aspectWidth, m_aspectHeight, box);
    } else {
        const int32_t side = m_horizontal ? box.height : box.width;
        fitted = {side, side};
    }
    // With an 800 x 200 client, a 17-pixel scroll bar and no aspect, the side is 200 - 17 - 37 =
    // 146, so the thumbnail is 145 x 171 and the pitch 151 x 175.
    m_item = {fitted.width - 1, fitted.height + 25};
    m_pitch = {fitted.width + 5, fitted.height + 29};
}

void VQSceneStripLayout::Layout(int32_t count) {
    Measure();
    m_count = std::max(0, count);
    // Four thumbnails at pitch 151 give 607 across: the last one ends at 6 + 3 * 151 + 145 = 604,
    // leaving 3 pixels after it.
    const int32_t extent = m_horizontal ? m_pitch.width * m_count + 3 : m_pitch.height * m_count + 8;
    m_scroll.SetExtent(std::max(0, extent));
    m_scroll.SetClientLength(m_horizontal ? m_clientWidth : m_clientHeight);
    m_scroll.Reset();
}

VQPaneRect VQSceneStripLayout::ItemRect(int32_t index) const {
    if (index < 0 || index >= m_count) return {};
    const int32_t offset = m_scroll.GetPosition();
    if (m_horizontal) return {kFirstX + index * m_pitch.width - offset, kFirstY, m_item.width, m_item.height};
    return {kFirstX, kFirstY + index * m_pitch.height - offset, m_item.width, m_item.height};
}

int32_t VQSceneStripLayout::ScrollIntoView(int32_t index) {
    if (index < 0 || index >= m_count) return 0;
    // The start is in content coordinates, without the scroll offset that ItemRect subtracts.
    const int32_t start = m_horizontal ? kFirstX + index * m_pitch.width : kFirstY + index * m_pitch.height;
    return m_scroll.ScrollIntoView(start, m_horizontal ? m_item.width : m_item.height);
}
