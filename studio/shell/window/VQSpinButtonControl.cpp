/*
 * Turns mouse events into position changes and paints the two-arrow face pixel by pixel. A press
 * either starts a drag, as m_drag decides, or steps once by the half that was hit; moves go to
 * m_drag, which may return a new position. The owner hears of presses, drags and releases through
 * m_notify and of positions through m_onScroll. SetRange and SetPosition change the position
 * silently.
 */
#include "studio/shell/window/VQSpinButtonControl.h"

#include <algorithm>
#include <cstdlib>

#include "platform/toolkit/VQToolkitDialogs.h"
#include "players/view/VQPlaybackView.h"

namespace {

// The face's colours (0xRRGGBB).
constexpr uint32_t kSpinFace = 0xE4E4E4, kSpinPressed = 0xC8C8C8, kSpinEdge = 0x8A8A8A, kSpinArrow = 0x303030;

}  // namespace

VQSpinButtonControl::VQSpinButtonControl(VQToolkitDialog& dialog, int32_t id, VQToolkitRect rect,
                                 std::function<void(uint16_t)> notify, std::function<void(int32_t, bool)> onScroll)
    : m_notify(std::move(notify)), m_onScroll(std::move(onScroll)) {
    m_control = dialog.AddPixels(id, rect, *this);
}

void VQSpinButtonControl::SetRange(int32_t minimum, int32_t maximum) {
    // The bounds may come in either order: 100 and 0 give the range 0 to 100.
    m_minimum = std::min(minimum, maximum);
    m_maximum = std::max(minimum, maximum);
    m_position = std::clamp(m_position, m_minimum, m_maximum);
}

void VQSpinButtonControl::SetPosition(int32_t position) { m_position = std::clamp(position, m_minimum, m_maximum); }

void VQSpinButtonControl::Step(int32_t delta) {
    // The sum is made in 64 bits so that a position near the int32_t limit cannot overflow before
    // it is compared.
    int64_t wanted = int64_t(m_position) + delta;
    // Wrapping lands on the opposite end, however far the step overshoots: in 0 to 100, 98 plus 5
    // gives 0, not 2.
    if (wanted > m_maximum) wanted = m_wraps ? m_minimum : m_maximum;
    if (wanted < m_minimum) wanted = m_wraps ? m_maximum : m_minimum;
    m_position = int32_t(wanted);
    // Called even when the step was stopped at a limit and the position is the same as before.
    if (m_onScroll) m_onScroll(m_position, delta < 0);
}

void VQSpinButtonControl::OnMouse(int32_t, int32_t y, int event, bool) {
    int32_t width = 0, height = 0;
    m_control->GetSize(width, height);
    if (event == VQPlaybackView::kMouseDown) {
        const bool dragging = m_drag.OnButtonDown();
        // Sent for both kinds of press, and before Step, so the owner gets the press code ahead of
        // the scroll.
        if (m_notify) m_notify(VQSpinNotify::kButtonDown);
        if (dragging) {
            m_control->SetPointer(VQToolkitPointer::dragVertical);
            return;  // the arrows do not click in drag mode
        }
        // With a height of 21 the split is at 10: y 9 steps up, y 10 steps down. CopyPixels splits
        // at the same row, so the half drawn pressed is the one that steps.
        m_pressedHalf = y < height / 2 ? 1 : -1;
        m_control->RepaintAll();
        Step(m_pressedHalf);
    } else if (event == VQPlaybackView::kMouseMove) {
        const VQSpinDrag::MoveResult move = m_drag.OnMouseMove(y, height, m_position, m_minimum, m_maximum, m_wraps);
        if (move.cursor == VQSpinDrag::Cursor::drag) m_control->SetPointer(VQToolkitPointer::dragVertical);
        else if (move.cursor == VQSpinDrag::Cursor::arrow) m_control->SetPointer(VQToolkitPointer::arrow);
        if (move.newPosition) {
            // Stored as m_drag gives it, without a clamp here; the range and the wrap setting went
            // into the call above.
            m_position = *move.newPosition;
            if (m_onScroll) m_onScroll(m_position, move.scroll == VQSpinDrag::Scroll::lineDown);
        }
        if (move.notifyParent && m_notify) m_notify(VQSpinNotify::kMouseMove);
    } else if (event == VQPlaybackView::kMouseUp) {
        m_drag.OnButtonUp();
        m_pressedHalf = 0;
        m_control->RepaintAll();
        m_control->SetPointer(VQToolkitPointer::arrow);
        if (m_notify) m_notify(VQSpinNotify::kButtonUp);
    }
}

void VQSpinButtonControl::CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) {
    int32_t w = 0, h = 0;
    m_control->GetSize(w, h);
    const int32_t middle = h / 2;
    for (int32_t row = 0; row < height; ++row) {
        const int32_t py = y + row;
        const bool upper = py < middle;
        // Each half holds a triangle pointing away from the middle.
        const int32_t halfTop = upper ? 0 : middle, halfHeight = upper ? middle : h - middle;
        const int32_t cy = halfTop + halfHeight / 2;
        // For a height of 20 the upper tip is at row 3 and the lower one at row 17; each arrow
        // widens towards the middle over four rows of 1, 3, 5 and 7 pixels.
        const int32_t arrowRow = upper ? py - (cy - 2) : (cy + 2) - py;  // 0 at the tip
        for (int32_t column = 0; column < width; ++column) {
            const int32_t px = x + column;
            uint32_t colour = (m_pressedHalf == 1 && upper) || (m_pressedHalf == -1 && !upper) ? kSpinPressed : kSpinFace;
            // The edge test comes first, so border and dividing line stay visible over the pressed
            // colour and the arrows.
            if (px == 0 || py == 0 || px == w - 1 || py == h - 1 || py == middle) colour = kSpinEdge;
            else if (arrowRow >= 0 && arrowRow <= 3 && std::abs(px - w / 2) <= arrowRow) colour = kSpinArrow;
            uint8_t* out = rgb + size_t(row) * stride + size_t(column) * 3;
            out[0] = uint8_t(colour >> 16);
            out[1] = uint8_t(colour >> 8);
            out[2] = uint8_t(colour);
        }
    }
}
