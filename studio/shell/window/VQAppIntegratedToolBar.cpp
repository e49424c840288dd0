/*
 * Draws a row of buttons into a pixel buffer of its own, from which CopyPixels serves the control.
 * Changes of the buttons, their states or the pointer go through Redraw, which fills the buffer
 * again before it asks for a repaint. OnMouse keeps the hot and the pressed button as indexes, -1
 * for none, and a press and release on the same enabled button posts its command to the parent's
 * loop.
 */
#include "studio/shell/window/VQAppIntegratedToolBar.h"

#include <algorithm>
#include <optional>

#include "platform/toolkit/VQToolkitDialogs.h"
#include "players/view/VQPlaybackView.h"

using namespace VQAppBarColours;

VQAppIntegratedToolBar::VQAppIntegratedToolBar(VQToolkitDialog& parent, int32_t id, VQToolkitRect rect,
                                               std::function<void(uint32_t)> postCommand)
    : m_parent(parent), m_id(id), m_postCommand(std::move(postCommand)) {
    m_width = rect.width;
    m_height = rect.height;
    m_control = parent.AddPixels(id, rect, *this);
    Draw();
}

void VQAppIntegratedToolBar::SetButtons(std::vector<VQToolButton> buttons, const std::vector<Picture>& pictures) {
    // One entry for each button, since Draw reads m_pictures by button index. A button whose
    // picture is missing, has id 0 or fails to load keeps an empty entry and is drawn as text.
    m_pictures.assign(buttons.size(), VQAppPicture());
    for (size_t index = 0; index < buttons.size() && index < pictures.size(); ++index)
        if (!buttons[index].IsSeparator() && pictures[index].id != 0)
            m_pictures[index].Load(pictures[index].id, pictures[index].type);
    // The move comes after the loop, which still reads the buttons.
    m_toolbar.SetButtons(std::move(buttons));
    // The old indexes could name other buttons in the new row.
    m_hot = m_pressed = -1;
    Redraw();
}

void VQAppIntegratedToolBar::SetUpdateHandler(VQIntegratedToolBar::UpdateHandler update, bool autoDisable) {
    m_update = std::move(update);
    m_autoDisable = autoDisable;
}

void VQAppIntegratedToolBar::OnIdleUpdate() {
    if (!m_update) return;
    if (m_toolbar.OnIdleUpdate(m_parent.IsShown(m_id), m_autoDisable, m_update)) Redraw();
}

void VQAppIntegratedToolBar::Redraw() {
    Draw();
    if (m_control) m_control->RepaintAll();
}

void VQAppIntegratedToolBar::Draw() {
    // Counts each call, also one that returns at once because the size is empty.
    ++m_redraws;
    if (m_width <= 0 || m_height <= 0) return;
    m_pixels.assign(size_t(m_width) * size_t(m_height), kBarFace);
    auto fill = [this](int32_t left, int32_t top, int32_t width, int32_t height, uint32_t inside, uint32_t border) {
        // The loops are cut to the window, as buttons may reach past its edge and a write there
        // would leave the buffer or land in the next row.
        for (int32_t y = std::max(0, top); y < std::min(m_height, top + height); ++y)
            for (int32_t x = std::max(0, left); x < std::min(m_width, left + width); ++x) {
                // The edge is tested against the uncut rectangle, so a button cut off by the
                // window gets no false border there.
                const bool edge = x == left || y == top || x == left + width - 1 || y == top + height - 1;
                m_pixels[size_t(y) * size_t(m_width) + size_t(x)] = edge ? border : inside;
            }
    };
    std::vector<VQToolkitOverlayText> labels;
    for (size_t index = 0; index < m_toolbar.GetCount(); ++index) {
        const VQToolButton& button = *m_toolbar.GetButton(index);
        if (button.IsSeparator()) {
            // A thin groove in the middle of the separator's room.
            if (button.laidWidth > 0) fill(button.x + button.laidWidth / 2, button.y + 2, 1, button.laidHeight - 4,
                                           kBarShadow, kBarShadow);
            continue;
        }
        const bool enabled = button.IsEnabled();
        const bool hot = enabled && m_hot == int32_t(index);
        // The button looks pressed only while the pointer is over it. Moving off keeps m_pressed,
        // and coming back shows it pressed again.
        const bool pressed = hot && m_pressed == int32_t(index);
        const int32_t check = button.GetCheck();
        // Check state 1 looks the same as a press; state 2 takes the hot fill, also without the
        // pointer over it.
        if (pressed || check == 1) fill(button.x, button.y, button.laidWidth, button.laidHeight, kCheckedFill, kCheckedBorder);
        else if (hot || check == 2) fill(button.x, button.y, button.laidWidth, button.laidHeight, kHotFill, kCheckedBorder);
        const VQAppPicture& picture = m_pictures[index];
        if (picture.IsEmpty()) {
            // A button without a picture shows its text, centred.
            if (!button.text.empty() && m_control) {
                int32_t textWidth = 0, textHeight = 0;
                m_control->MeasureText(button.text, textWidth, textHeight);
                labels.push_back({button.text, button.x + (button.laidWidth - textWidth) / 2,
                                  button.y + (button.laidHeight - textHeight) / 2, enabled ? 0x000000u : 0x808080u});
            }
            continue;
        }
        // A pressed or checked picture moves 1 pixel right and down. A 16 pixel picture in a 24
        // pixel button at x 10 starts at 14, or at 15 when sunk.
        const int32_t sink = pressed || check == 1 ? 1 : 0;
        picture.BlendOnto(m_pixels, m_width, m_height, button.x + (button.laidWidth - picture.GetWidth()) / 2 + sink,
                          button.y + (button.laidHeight - picture.GetHeight()) / 2 + sink, enabled ? 255 : 96);
    }
    if (!labels.empty()) m_control->SetOverlayTexts(std::move(labels));
}

void VQAppIntegratedToolBar::CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb,
                                        size_t stride) {
    VQAppCopyPixels(m_pixels, m_width, m_height, x, y, width, height, rgb, stride, kBarFace);
}

void VQAppIntegratedToolBar::OnMouse(int32_t x, int32_t y, int event, bool) {
    const int32_t under = m_toolbar.ButtonAt(x, y);
    bool redraw = false;
    if (under != m_hot) {
        m_hot = under;
        redraw = true;
        // The tooltip goes and comes back with the new button's text.
        if (m_control) m_control->PopTooltipDown();
    }
    if (event == VQPlaybackView::kMouseDown) {
        // With no button under the pointer, -1 turns into the largest size_t, past the end of the
        // row; a null answer leaves m_pressed at -1.
        const VQToolButton* button = m_toolbar.GetButton(size_t(under));
        m_pressed = button && button->IsEnabled() ? under : -1;
        redraw = true;
    } else if (event == VQPlaybackView::kMouseUp) {
        const VQToolButton* button = m_toolbar.GetButton(size_t(m_pressed));
        // One command per release over the button that was pressed.
        if (button && m_pressed == under && button->IsEnabled() && button->command != 0) {
            const uint32_t command = button->command;
            std::function<void(uint32_t)> post = m_postCommand;
            // The posted call holds copies of the handler and the command and not this, so it
            // reads nothing of the toolbar when it runs, whatever has happened to the buttons by
            // then.
            m_parent.CallAfter([post, command] {
                if (post) post(command);
            });
        }
        m_pressed = -1;
        redraw = true;
    }
    if (redraw) Redraw();
}

void VQAppIntegratedToolBar::OnMouseLeave() {
    // m_pressed stays as it is: a pointer that comes back and is released over the same button
    // still posts the command.
    m_hot = -1;
    Redraw();
}

void VQAppIntegratedToolBar::OnSize(int32_t width, int32_t height) {
    m_width = width;
    m_height = height;
    // The buffer has to be laid out for the new width before the next CopyPixels, which finds each
    // row by m_width.
    Draw();
}

std::string VQAppIntegratedToolBar::TooltipAt(int32_t x, int32_t y) {
    const std::optional<VQIntegratedToolBar::Tip> tip = m_toolbar.HitTest(x, y);
    // Both texts are kept for the getters, and emptied where the point has no tip.
    m_shownTooltip = tip ? tip->tooltip : std::string();
    m_shownDescription = tip ? tip->description : std::string();
    return m_shownTooltip;
}
