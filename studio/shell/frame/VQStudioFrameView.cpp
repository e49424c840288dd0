#include "studio/shell/frame/VQStudioFrameView.h"

#include <algorithm>

namespace {

// What an empty web page shows, and the system's face colour without a look.
constexpr uint32_t kWebPageRgb = 0xFFFFFF;
constexpr uint32_t kNoLookRgb = 0xF0F0F0;
// The blend colour the Studio's own windows hand to the background fill.
constexpr uint32_t kBarFaceRgb = 0xF0F0F0;

}  // namespace

void VQStudioFrameView::Resize(int32_t width, int32_t height) {
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    m_surface.Resize(m_width, m_height);
}

VQRect VQStudioFrameView::GetClientRect() const {
    const VQRect ribbon = GetRibbonRect(), status = GetStatusRect();
    return VQRect(0, ribbon.bottom, m_width, std::max(ribbon.bottom, status.top));
}

VQRect VQStudioFrameView::GetProgressRect() const {
    const VQRect status = GetStatusRect();
    const int32_t width = m_progress ? m_progress->GetWidth() : 0;
    const int32_t top = status.top + (status.bottom - status.top - VQStatusProgress::kHeight) / 2;
    const int32_t right = m_width - kStatusPanesWidth;
    return VQRect(right - width, top, right, top + VQStatusProgress::kHeight);
}

VQLookSurface VQStudioFrameView::DrawBar(const VQVisualManager& look, VQVisualManager::Bar bar, const VQRect& frameRect) {
    VQLookSurface surface(frameRect.right - frameRect.left, frameRect.bottom - frameRect.top);
    look.FillBar(surface, bar, {VQRect(0, 0, surface.Width(), surface.Height()), frameRect.left, frameRect.top});
    return surface;
}

void VQStudioFrameView::Draw() {
    if (m_width == 0 || m_height == 0) return;
    if (!m_look) {
        m_surface.FillRect(VQRect(0, 0, m_width, m_height), kNoLookRgb);
        return;
    }
    const VQRect ribbon = GetRibbonRect(), status = GetStatusRect();
    if (ribbon.bottom > ribbon.top) {
        m_look->FillBar(m_surface, VQVisualManager::Bar::ribbon, {ribbon, ribbon.left, ribbon.top});
        if (m_title) m_title->DrawOnto(m_surface, kTitleX, kTitleY);
    }
    DrawClient(GetClientRect());
    m_look->FillBar(m_surface, VQVisualManager::Bar::status, {status, status.left, status.top});
    if (m_progress && m_progress->IsShown())
        m_look->DrawProgressBar(m_surface, GetProgressRect(), 0, 100, m_progress->GetValue(), m_progress->IsInfinite());
}

void VQStudioFrameView::DrawClient(const VQRect& client) {
    switch (m_frame) {
        case VQWorkspaceFrame::startPage:
            m_look->FillBackground(m_surface, {client, client.left, client.top}, m_look->GetColors().shade, true,
                                   kBarFaceRgb);
            break;
        case VQWorkspaceFrame::webResources:
        case VQWorkspaceFrame::webHelp: m_surface.FillRect(client, kWebPageRgb); break;
        default: m_surface.FillRect(client, m_look->GetBackgroundColor()); break;
    }
}
