/*
 * Cancelling is tested before the left button, so pressing the right button during a drag ends it
 * without a drop.
 */
#include "studio/shell/drop/VQThemeViewDropSource.h"

VQThemeViewDropSource::Continue VQThemeViewDropSource::QueryContinue(bool escapePressed, uint32_t keyState) {
    if (escapePressed || (keyState & (kRightButton | kMiddleButton))) {
        if (m_stageEditor) m_stageEditor->EndDragImage();
        return Continue::cancel;
    }
    if (keyState & kLeftButton) {
        if (m_stageEditor) m_stageEditor->MoveDragImage();
        return Continue::go;
    }
    if (m_stageEditor) m_stageEditor->EndDragImage();
    return Continue::drop;
}

bool VQThemeViewDropSource::GiveFeedback(uint32_t effect) {
    // The last effect starts at -1 in 64 bits, which no 32-bit effect equals, so even a first
    // effect of 0 is passed on.
    if (int64_t(effect) == m_lastEffect) return false;
    m_lastEffect = effect;
    return m_stageEditor && m_stageEditor->GiveFeedback(effect);
}
