#include "studio/shell/window/VQAppButton.h"

#include <algorithm>

#include "foundation/image/VQMemoryDIB.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "players/view/VQPlaybackView.h"

namespace {

// The bar's face and its 3D edges, and the frame the hot and checked states draw.
constexpr uint32_t kBarFace = 0xF0F0F0, kBarShadow = 0xA0A0A0, kBarHighlight = 0xFFFFFF;
constexpr uint32_t kHotFill = 0xFFE8A6, kHotBorder = 0xC2A35C, kCheckedFill = 0xFFD27A, kCheckedBorder = 0xC28A30;
constexpr uint32_t kGreyText = 0x808080;

}  // namespace

bool VQAppButton::Create(uint32_t style, const std::string& text, VQToolkitRect rect, VQToolkitDialog& parent,
                         int32_t id, uint32_t pictureId, const char16_t* pictureType) {
    m_state = VQAppButtonState(VQAppButtonType(style & 0xFF));
    m_state.SetCheck(0);
    m_id = id;
    m_text = text;
    m_width = rect.width;
    m_height = rect.height;
    m_control = parent.AddPixels(id, rect, *this);
    VQMemoryDIB image;
    // Our pictures carry straight alpha: only premultiplied here.
    if (!image.LoadFromResource(pictureId, pictureType) || image.GetBitsPerPixel() < 24) {
        Draw();
        return false;
    }
    const int32_t bytes = image.GetBitsPerPixel() / 8;
    m_faceWidth = image.GetWidth();
    m_faceHeight = image.GetHeight();
    m_face.resize(size_t(m_faceWidth) * size_t(m_faceHeight));
    for (int32_t y = 0; y < m_faceHeight; ++y) {
        const uint8_t* row = image.GetRow(y);
        for (int32_t x = 0; x < m_faceWidth; ++x, row += bytes) {
            const uint32_t alpha = bytes == 4 ? row[3] : 255;
            const uint32_t r = row[2] * alpha / 255, g = row[1] * alpha / 255, b = row[0] * alpha / 255;
            m_face[size_t(y) * size_t(m_faceWidth) + size_t(x)] = alpha << 24 | r << 16 | g << 8 | b;
        }
    }
    Draw();
    return true;
}

void VQAppButton::SetCheck(int32_t check) {
    if (!m_state.SetCheck(check)) return;
    Draw();
    if (m_control) m_control->RepaintAll(true);
}

void VQAppButton::EnableWindow(bool on) {
    if (!m_control) return;
    m_control->Enable(on);
    Draw();
    m_control->RepaintAll();
}

void VQAppButton::Blend(const std::vector<uint32_t>& picture, int32_t left, int32_t top, int32_t opacity) {
    for (int32_t y = 0; y < m_faceHeight; ++y) {
        const int32_t py = top + y;
        if (py < 0 || py >= m_height) continue;
        for (int32_t x = 0; x < m_faceWidth; ++x) {
            const int32_t px = left + x;
            if (px < 0 || px >= m_width) continue;
            const uint32_t source = picture[size_t(y) * size_t(m_faceWidth) + size_t(x)];
            uint32_t& target = m_pixels[size_t(py) * size_t(m_width) + size_t(px)];
            const uint32_t alpha = (source >> 24) * uint32_t(opacity) / 255;
            uint32_t out = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const uint32_t s = ((source >> shift) & 0xFF) * uint32_t(opacity) / 255;
                const uint32_t d = (target >> shift) & 0xFF;
                out |= std::min<uint32_t>(255, s + d * (255 - alpha) / 255) << shift;
            }
            target = out;
        }
    }
}

void VQAppButton::Draw() {
    if (m_width <= 0 || m_height <= 0) return;
    m_pixels.assign(size_t(m_width) * size_t(m_height), kBarFace);
    int32_t textWidth = 0, textHeight = 0;
    if (m_control && !m_text.empty()) m_control->MeasureText(m_text, textWidth, textHeight);
    const bool enabled = !m_control || m_control->IsEnabled();
    const VQAppButtonPaint paint =
        m_state.Paint(m_width, m_height, m_faceWidth, m_faceHeight, textWidth, textHeight, false, !enabled, false);
    auto pixel = [this](int32_t x, int32_t y) -> uint32_t& { return m_pixels[size_t(y) * size_t(m_width) + size_t(x)]; };
    if (!m_bTransparent) {
        for (int32_t x = 0; x < m_width; ++x) pixel(x, 0) = kBarShadow, pixel(x, m_height - 1) = kBarHighlight;
        for (int32_t y = 0; y < m_height; ++y) pixel(0, y) = kBarShadow, pixel(m_width - 1, y) = kBarHighlight;
    }
    if (paint.frameHighlighted || paint.frameChecked) {
        const uint32_t fill = paint.frameChecked ? kCheckedFill : kHotFill;
        const uint32_t border = paint.frameChecked ? kCheckedBorder : kHotBorder;
        for (int32_t y = 1; y + 1 < m_height; ++y)
            for (int32_t x = 1; x + 1 < m_width; ++x)
                pixel(x, y) = (x == 1 || y == 1 || x == m_width - 2 || y == m_height - 2) ? border : fill;
    }
    if (!m_face.empty()) {
        if (paint.shadowOpacity > 0) Blend(m_face, paint.shadowX, paint.shadowY, paint.shadowOpacity);
        Blend(m_face, paint.faceX, paint.faceY, paint.faceOpacity);
    }
    if (m_control) m_control->SetOverlayText(m_text, paint.textX, paint.textY, paint.disabled ? kGreyText : m_clrText);
}

void VQAppButton::CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) {
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column) {
            const int32_t px = x + column, py = y + row;
            const uint32_t colour = px < m_width && py < m_height ? m_pixels[size_t(py) * size_t(m_width) + size_t(px)] : kBarFace;
            uint8_t* out = rgb + size_t(row) * stride + size_t(column) * 3;
            out[0] = uint8_t(colour >> 16), out[1] = uint8_t(colour >> 8), out[2] = uint8_t(colour);
        }
}

void VQAppButton::OnMouse(int32_t x, int32_t y, int event, bool leftDown) {
    bool repaint = false;
    if (event == VQPlaybackView::kMouseMove) {
        repaint = m_state.OnMouseMove(m_control->IsEnabled(), leftDown);
        repaint = true;  // the pressed state follows the button
    } else if (event == VQPlaybackView::kMouseDown) {
        m_state.OnMouseMove(m_control->IsEnabled(), true);
        repaint = true;
        m_state.OnLeftDown();
    } else if (event == VQPlaybackView::kMouseUp) {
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

void VQAppButton::OnMouseLeave() {
    m_state.OnMouseLeave();
    Draw();
    if (m_control) m_control->RepaintAll();
}
