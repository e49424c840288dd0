/*
 * Keeps a progress bar's state: Show starts it at 0 or ends it, and updates count only in between.
 * An infinite progress uses the value as a step counter that returns to 0 at INT32_MAX instead of
 * overflowing.
 */
#include "studio/shell/frame/VQStatusProgress.h"

#include <algorithm>

bool VQStatusProgress::Show(bool show, bool infinite, int32_t freeWidth) {
    if (!show) {
        const bool was = m_shown;
        m_shown = false;
        m_text.clear();
        return was;
    }
    // Too little room leaves a progress already showing as it was.
    if (freeWidth < kMinimumFreeWidth) return false;
    m_shown = true;
    m_width = std::min(freeWidth, kMaximumWidth);
    m_value = 0;
    m_infinite = infinite;
    m_text.clear();
    return true;
}

void VQStatusProgress::SetProgress(int32_t value, const std::string* text) {
    if (!m_shown) return;
    if (m_infinite) m_value = m_value == INT32_MAX ? 0 : m_value + 1;
    else m_value = std::clamp(value, 0, 100);
    if (text) m_text = *text;
}

void VQStatusProgress::OnTimer() {
    if (IsTimerRunning()) m_value = m_value == INT32_MAX ? 0 : m_value + 1;
}
