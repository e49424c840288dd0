/*
 * Shows a font sample movie in a pixel control of a toolkit dialog. The control asks for pixels
 * through CopyPixels, which takes them from the sample's renderer window, and that window calls
 * back through the host methods for repaints, its timer and the client size. ShowFont builds the
 * page and ticks the player once, so that the new picture exists before the repaint is asked for.
 */
#include "studio/shell/window/VQAppFontDisplayWindow.h"

#include "platform/toolkit/VQToolkitDialogs.h"
#include "player/core/VQRenderer.h"

VQAppFontDisplayWindow::VQAppFontDisplayWindow(VQToolkitDialog& parent, int32_t id, VQToolkitRect rect,
                                               std::string versionText) {
    // The control comes before the sample, because GetClientSize answers 0 x 0 while m_control is
    // null.
    m_control = parent.AddPixels(id, rect, *this, true);
    m_sample = std::make_unique<VQFontDisplayWindow>(Host(), m_clock, std::move(versionText));
    m_sample->Create();
    m_sample->GetRendererWindow().FitViewToClient();
}

VQAppFontDisplayWindow::~VQAppFontDisplayWindow() {
    // The sample goes first, so that a StopTimer call made while it closes still finds the ticker.
    m_sample.reset();
    m_ticker.reset();
}

void VQAppFontDisplayWindow::ShowFont(const VQFont& face) {
    m_sample->ShowFont(face);
    // The page shows at the player's next render: made now.
    VQRendererWindow& window = m_sample->GetRendererWindow();
    window.FitViewToClient();
    if (VQRenderer* player = window.GetPlayer()) player->Tick(player->GetTime(), true);
    if (m_control) m_control->RepaintAll();
}

void VQAppFontDisplayWindow::CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb,
                                        size_t stride) {
    if (m_sample && m_sample->GetRendererWindow().CopyPixels(VQRect(x, y, x + width, y + height), rgb, stride)) return;
    for (int32_t row = 0; row < height; ++row)
        for (size_t i = 0; i < size_t(width) * 3; i += 3) {
            // Three bytes a pixel: pixel 5 of row 2 starts at 2 * stride + 15.
            uint8_t* out = rgb + size_t(row) * stride + i;
            out[0] = 200, out[1] = 203, out[2] = 208;
        }
}

void VQAppFontDisplayWindow::Repaint(const VQRect& pixels) {
    if (m_control) m_control->Repaint(pixels.left, pixels.top, pixels.right - pixels.left, pixels.bottom - pixels.top);
}

void VQAppFontDisplayWindow::StartTimer(uint32_t periodMs) {
    // The ticker is made at the first start and used again by later ones.
    if (!m_ticker)
        m_ticker = std::make_unique<VQToolkitTicker>([this] {
            if (m_sample) m_sample->GetRendererWindow().OnTimer();
        });
    m_ticker->Start(periodMs);
}

void VQAppFontDisplayWindow::StopTimer() {
    if (m_ticker) m_ticker->Stop();
}

void VQAppFontDisplayWindow::GetClientSize(int32_t& width, int32_t& height) const {
    width = height = 0;
    if (m_control) m_control->GetSize(width, height);
}
