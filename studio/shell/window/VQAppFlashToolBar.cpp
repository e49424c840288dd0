/*
 * Connects the playback bar's logic to a pixel control in a dialog, acting as go-between in both
 * directions. Painting, mouse and tooltip requests from the control are passed to m_toolbar, which
 * calls back through the private host interface to repaint, resize, change the pointer or post a
 * command. Those callbacks test m_control, because m_toolbar is built before the control exists.
 */
#include "studio/shell/window/VQAppFlashToolBar.h"

#include "platform/toolkit/VQToolkitDialogs.h"

VQAppFlashToolBar::VQAppFlashToolBar(VQToolkitDialog& parent, int32_t id, VQToolkitRect rect,
                                     const VQTimerClock& clock, std::string versionText,
                                     std::function<void(uint32_t)> postCommand)
    : m_parent(parent), m_postCommand(std::move(postCommand)), m_toolbar(Host(), clock, std::move(versionText)) {
    m_control = parent.AddPixels(id, rect, *this);
}

void VQAppFlashToolBar::OnIdleUpdate() {
    if (m_update) m_toolbar.OnIdleUpdate(true, m_update);
}

void VQAppFlashToolBar::CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb,
                                   size_t stride) {
    // The toolbar takes edges, not a size: x 10, y 4, width 20, height 8 becomes (10, 4, 30, 12).
    // If it has no picture to copy, the loops fill three bytes per pixel and step by stride from
    // row to row.
    if (!m_toolbar.CopyPixels(VQRect(x, y, x + width, y + height), rgb, stride))
        for (int32_t row = 0; row < height; ++row)
            for (size_t i = 0; i < size_t(width) * 3; i += 3) {
                // Without a face: the face's own background colour.
                uint8_t* out = rgb + size_t(row) * stride + i;
                out[0] = 0xA2, out[1] = 0xAA, out[2] = 0xBD;
            }
}

void VQAppFlashToolBar::OnMouse(int32_t x, int32_t y, int event, bool leftDown) {
    m_toolbar.OnMouse(x, y, event, leftDown);
}

std::string VQAppFlashToolBar::TooltipAt(int32_t x, int32_t y) {
    std::string tooltip, description;
    m_toolbar.GetTooltip(x, y, tooltip, description);
    // Overwritten at each query, so it turns empty again over a spot without a tooltip.
    m_shownTooltip = tooltip;
    return tooltip;
}

void VQAppFlashToolBar::Repaint(const VQRect& pixels) {
    if (m_control) m_control->Repaint(pixels.left, pixels.top, pixels.right - pixels.left, pixels.bottom - pixels.top);
}

void VQAppFlashToolBar::PostCommand(uint32_t command) {
    // The owner runs it once the press is done, as a posted command arrives.
    std::function<void(uint32_t)> post = m_postCommand;
    // The call captures copies of the handler and command, not this pane, so it does not depend on
    // the pane still existing when it runs.
    m_parent.CallAfter([post, command] {
        if (post) post(command);
    });
}

void VQAppFlashToolBar::SetCursorShape(VQCursorShape shape) {
    if (!m_control) return;
    switch (shape) {
        case VQCursorShape::hand: m_control->SetPointer(VQToolkitPointer::hand); break;
        case VQCursorShape::grab: m_control->SetPointer(VQToolkitPointer::grab); break;
        case VQCursorShape::text: m_control->SetPointer(VQToolkitPointer::text); break;
        default: m_control->SetPointer(VQToolkitPointer::arrow); break;
    }
}

void VQAppFlashToolBar::GetClientSize(int32_t& width, int32_t& height) const {
    // Without a control the size reads as 0 by 0 rather than keeping whatever the caller passed
    // in.
    width = height = 0;
    if (m_control) m_control->GetSize(width, height);
}

void VQAppFlashToolBar::ResizeClient(int32_t width, int32_t height) {
    if (m_control) m_control->SetSize(width, height);
}

void VQAppFlashToolBar::PopTooltipDown() {
    if (m_control) m_control->PopTooltipDown();
}
