/*
 * Keeps a list's offset within its limits. Each step ends in ScrollTo, which clamps the target and
 * answers the distance really moved; a changed extent or client length reaches the offset only
 * there.
 */
#include "studio/shell/panes/VQPaneScroll.h"

#include <algorithm>

int32_t VQPaneScroll::GetLimit() const { return std::max<int32_t>(0, m_extent - m_client + 1); }

int32_t VQPaneScroll::ScrollTo(int32_t position) {
    const int32_t target = std::clamp<int32_t>(position, 0, GetLimit());
    const int32_t delta = target - m_position;
    m_position = target;
    return delta;
}

int32_t VQPaneScroll::Scroll(Step step, int32_t pitch, int32_t thumb) {
    switch (step) {
        case Step::kLineBack: return ScrollTo(m_position - pitch);
        case Step::kLineForward: return ScrollTo(m_position + pitch);
        case Step::kPageBack: return ScrollTo(m_position - m_client);
        case Step::kPageForward: return ScrollTo(m_position + m_client);
        case Step::kThumb: return ScrollTo(thumb);
    }
    return 0;
}

int32_t VQPaneScroll::ScrollIntoView(int32_t start, int32_t length) {
    const int32_t clientStart = start - m_position;
    if (clientStart >= 0 && clientStart + length <= m_client) return 0;
    // Position 0, client 200, item 500 to 600: 0 - 100 + 500 + 50 = 450, which puts the item's
    // middle, 550, at 100.
    return ScrollTo(m_position - m_client / 2 + clientStart + length / 2);
}
