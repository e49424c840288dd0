#include "studio/shell/controls/VQSpinDrag.h"

#include <algorithm>
#include <cstdlib>

bool VQSpinDrag::OnButtonDown() {
    m_buttonDown = true;
    return m_dragMode;
}

void VQSpinDrag::OnButtonUp() { m_buttonDown = false; }

int32_t VQSpinDrag::DraggedPosition(int32_t startPosition, int32_t startY, int32_t y, int32_t minimum,
                                    int32_t maximum, bool wraps) {
    const int64_t wanted = int64_t(startPosition) + (int64_t(startY) - y);
    if (minimum > maximum) std::swap(minimum, maximum);
    // A wrapping control goes round once: below the minimum is the maximum, above the
    // maximum the minimum.
    if (wanted < minimum) return wraps ? maximum : minimum;
    if (wanted > maximum) return wraps ? minimum : maximum;
    return int32_t(wanted);
}

VQSpinDrag::MoveResult VQSpinDrag::OnMouseMove(int32_t y, int32_t clientHeight, int32_t position, int32_t minimum,
                                               int32_t maximum, bool wraps) {
    MoveResult result;
    if (std::abs(int64_t(y) - clientHeight / 2) <= kBandHalfHeight) {
        // In the band the start is taken anew, so a drag measures from where it leaves it.
        result.cursor = Cursor::drag;
        m_dragMode = true;
        m_startPosition = position;
        m_startY = y;
    } else if (!m_buttonDown) {
        result.cursor = Cursor::arrow;
        m_dragMode = false;
    } else if (m_dragMode) {
        result.newPosition = DraggedPosition(m_startPosition, m_startY, y, minimum, maximum, wraps);
        result.scroll = y > m_startY ? Scroll::lineDown : Scroll::lineUp;
    }
    result.notifyParent = m_buttonDown;
    return result;
}
