/*
 * Keeps the button's whole face in a cached pixel buffer and turns mouse events into clicks, menu
 * commands and repaints. Mouse and check changes go to m_state, Draw asks it how to paint and
 * renders m_pixels, and the toolkit control then fetches those pixels through CopyPixels. A change
 * of look must therefore run Draw before RepaintAll, or the old picture is shown again. Create
 * comes first, since mouse handling relies on the control it sets up.
 */
#include "studio/shell/window/VQAppButton.h"

#include <algorithm>

#include "platform/toolkit/VQToolkitDialogs.h"
#include "players/view/VQPlaybackView.h"

using namespace VQAppBarColours;

bool VQAppButton::Create(uint32_t style, const std::string& text, VQToolkitRect rect, VQToolkitDialog& parent,
                         int32_t id, uint32_t pictureId, const char16_t* pictureType) {
    m_state = VQAppButtonState(VQAppButtonType(style & 0xFF));
    m_state.SetCheck(0);
    m_id = id;
    m_text = text;
    m_width = rect.width;
    m_height = rect.height;
    m_control = parent.AddPixels(id, rect, *this);
    // Our pictures carry straight alpha: only premultiplied here.
    const bool loaded = m_face.Load(pictureId, pictureType);
    Draw();
    return loaded;
}

void VQAppButton::SetCheck(int32_t check) {
    if (!m_state.SetCheck(check)) return;
    Draw();
    if (m_control) m_control->RepaintAll(true);
}

void VQAppButton::EnableWindow(bool on) {
    if (!m_control) return;
    m_control->Enable(on);
    // Draw reads the enabled state back from the control, so it has to follow Enable; before it,
    // the face would still show the old state.
    Draw();
    m_control->RepaintAll();
}

void VQAppButton::Draw() {
    if (m_width <= 0 || m_height <= 0) return;
    m_pixels.assign(size_t(m_width) * size_t(m_height), kBarFace);
    int32_t textWidth = 0, textHeight = 0;
    if (m_control && !m_text.empty()) m_control->MeasureText(m_text, textWidth, textHeight);
    const bool enabled = !m_control || m_control->IsEnabled();
    const VQAppButtonPaint paint = m_state.Paint(m_width, m_height, m_face.GetWidth(), m_face.GetHeight(), textWidth,
                                                 textHeight, false, !enabled, false);
    // Rows lie one after another: in a button 30 wide, pixel (4, 2) is element 2 * 30 + 4 = 64.
    auto pixel = [this](int32_t x, int32_t y) -> uint32_t& { return m_pixels[size_t(y) * size_t(m_width) + size_t(x)]; };
    if (!m_bTransparent) {
        for (int32_t x = 0; x < m_width; ++x) pixel(x, 0) = kBarShadow, pixel(x, m_height - 1) = kBarHighlight;
        // Runs after the rows, so the columns decide the shared corners: top right ends as
        // highlight, bottom left as shadow.
        for (int32_t y = 0; y < m_height; ++y) pixel(0, y) = kBarShadow, pixel(m_width - 1, y) = kBarHighlight;
    }
    if (paint.frameHighlighted || paint.frameChecked) {
        const uint32_t fill = paint.frameChecked ? kCheckedFill : kHotFill;
        const uint32_t border = paint.frameChecked ? kCheckedBorder : kHotBorder;
        // Stays one pixel inside the edge lines. In a 10 by 8 button the border lies on x 1 and 8
        // and y 1 and 6, with the fill between them.
        for (int32_t y = 1; y + 1 < m_height; ++y)
            for (int32_t x = 1; x + 1 < m_width; ++x)
                pixel(x, y) = (x == 1 || y == 1 || x == m_width - 2 || y == m_height - 2) ? border : fill;
    }
    if (!m_face.IsEmpty()) {
        if (paint.shadowOpacity > 0)
            m_face.BlendOnto(m_pixels, m_width, m_height, paint.shadowX, paint.shadowY, paint.shadowOpacity);
        m_face.BlendOnto(m_pixels, m_width, m_height, paint.faceX, paint.faceY, paint.faceOpacity);
    }
    // The text is not part of m_pixels: the control lays it over them, so it must be handed over
    // again at each Draw.
    if (m_control) m_control->SetOverlayText(m_text, paint.textX, paint.textY, paint.disabled ? kGreyText : m_clrText);
}

void VQAppButton::CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) {
    VQAppCopyPixels(m_pixels, m_width, m_height, x, y, width, height, rgb, stride, kBarFace);
}

void VQAppButton::OnMouse(int32_t x, int32_t y, int event, bool leftDown) {
    bool repaint = false;
    if (event == VQPlaybackView::kMouseMove) {
        repaint = m_state.OnMouseMove(m_control->IsEnabled(), leftDown);
        repaint = true;  // the pressed state follows the button
    } else if (event == VQPlaybackView::kMouseDown) {
        m_state.OnMouseMove(m_control->IsEnabled(), true);
        repaint = true;
        if (!m_state.OnLeftDown() && !m_menu.empty()) {
            ShowMenu();
            return;
        }
    } else if (event == VQPlaybackView::kMouseUp) {
        // The right and bottom edges are exclusive: at width 24, x = 23 still clicks and x = 24
        // does not.
        const bool inside = x >= 0 && y >= 0 && x < m_width && y < m_height;
        if (m_state.OnLeftUp(inside)) {
            if (m_bNotifyParent && onParentClick) onParentClick(m_id);
            else if (!m_bNotifyParent && onFrameClick) onFrameClick(m_id);
        }
        repaint = true;
    }
    if (!repaint) return;
    Draw();
    m_control->RepaintAll(true);
}

void VQAppButton::ShowMenu() {
    Draw();
    m_control->RepaintAll(true);
    std::vector<std::string> labels;
    // A separator keeps its place as an empty label, so the index that comes back fits m_menu
    // directly: with Open, separator, Close, index 2 is Close.
    for (const MenuItem& item : m_menu) labels.push_back(item.command ? item.label : std::string());
    const int chosen = m_control->ShowPopupMenu(m_width, 0, labels);
    // The menu took the release: the button comes up without a click.
    m_state.OnLeftUp(false);
    m_state.OnMouseLeave();
    Draw();
    m_control->RepaintAll(true);
    // The command runs last, after the button is drawn released; a negative index or a separator
    // runs nothing.
    if (chosen >= 0 && size_t(chosen) < m_menu.size() && m_menu[size_t(chosen)].command && onMenuCommand)
        onMenuCommand(m_menu[size_t(chosen)].command);
}

void VQAppButton::OnMouseLeave() {
    m_state.OnMouseLeave();
    Draw();
    if (m_control) m_control->RepaintAll();
}
