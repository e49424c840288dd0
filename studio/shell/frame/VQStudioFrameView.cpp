/*
 * Composes the main frame's picture on one surface and works out where its parts lie. Resize and
 * SetStatusBar lay out the status bar, whose element rectangles are relative to the bar itself, so
 * the queries here add the status area's top. Draw paints from those rectangles: ribbon and title,
 * client area, status bar, separators, then progress. The look, title, start page, status bar and
 * progress may each be null, and their step is then skipped or replaced by a plain default.
 */
#include "studio/shell/frame/VQStudioFrameView.h"

#include <algorithm>

namespace {

// What an empty web page shows, and the system's face colour without a look.
constexpr uint32_t kWebPageRgb = 0xFFFFFF;
constexpr uint32_t kNoLookRgb = 0xF0F0F0;
// The blend colour the Studio's own windows hand to the background fill.
constexpr uint32_t kBarFaceRgb = 0xF0F0F0;
// The status bar's separators keep this far from the bar's top and bottom.
constexpr int32_t kSeparatorInset = 4;

}  // namespace

void VQStudioFrameView::Resize(int32_t width, int32_t height) {
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    m_surface.Resize(m_width, m_height);
    // Setting the same bar again is what lays it out for the new size.
    SetStatusBar(m_statusBar);
}

void VQStudioFrameView::SetStatusBar(VQStatusBar* statusBar) {
    m_statusBar = statusBar;
    const VQRect status = GetStatusRect();
    if (m_statusBar) m_statusBar->Layout(status.right - status.left, status.bottom - status.top);
}

// Without a status bar the whole frame width counts as free.
int32_t VQStudioFrameView::GetStatusFreeWidth() const { return m_statusBar ? m_statusBar->GetFreeWidth() : m_width; }

VQRect VQStudioFrameView::GetStatusElementRect(uint32_t id) const {
    const VQStatusElement* element = m_statusBar ? m_statusBar->Find(id) : nullptr;
    // No bar, an unknown id and a hidden element all give the same empty rectangle.
    if (!element || element->rect.IsEmpty()) return VQRect();
    const VQRect status = GetStatusRect();
    // Only the vertical coordinates shift: with the status area's top at 578, an element from 0 to
    // 22 lies at 578 to 600.
    return VQRect(element->rect.left, status.top + element->rect.top, element->rect.right,
                  status.top + element->rect.bottom);
}

VQRect VQStudioFrameView::GetClientRect() const {
    const VQRect ribbon = GetRibbonRect(), status = GetStatusRect();
    // In a frame too low for both bars, the maximum gives the client area zero height instead of a
    // negative one.
    return VQRect(0, ribbon.bottom, m_width, std::max(ribbon.bottom, status.top));
}

VQRect VQStudioFrameView::GetProgressRect() const {
    const VQRect status = GetStatusRect();
    const int32_t width = m_progress ? m_progress->GetWidth() : 0;
    // Centres the 22-pixel bar: a status area 30 pixels high starting at 570 puts it at 574 to
    // 596.
    const int32_t top = status.top + (status.bottom - status.top - VQStatusProgress::kHeight) / 2;
    const int32_t left = m_statusBar ? m_statusBar->GetFreeRect().left : 0;
    return VQRect(left, top, left + width, top + VQStatusProgress::kHeight);
}

// Paints one bar on a surface of its own, starting at 0, 0, but still hands FillBar the bar's left
// and top in the frame, the same values Draw passes when it paints in place.
VQLookSurface VQStudioFrameView::DrawBar(const VQVisualManager& look, VQVisualManager::Bar bar, const VQRect& frameRect) {
    VQLookSurface surface(frameRect.right - frameRect.left, frameRect.bottom - frameRect.top);
    look.FillBar(surface, bar, {VQRect(0, 0, surface.Width(), surface.Height()), frameRect.left, frameRect.top});
    return surface;
}

void VQStudioFrameView::Draw() {
    if (m_width == 0 || m_height == 0) return;
    // DrawClient and DrawStatusSeparators use m_look unchecked and rely on this early return.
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
    // This fill covers the whole status area, so separators and progress have to be drawn after
    // it.
    m_look->FillBar(m_surface, VQVisualManager::Bar::status, {status, status.left, status.top});
    DrawStatusSeparators(status);
    if (m_progress && m_progress->IsShown())
        m_look->DrawProgressBar(m_surface, GetProgressRect(), 0, 100, m_progress->GetValue(), m_progress->IsInfinite());
}

void VQStudioFrameView::DrawClient(const VQRect& client) {
    switch (m_frame) {
        case VQWorkspaceFrame::startPage:
            // The background goes first because the start page draws over the same rectangle.
            m_look->FillBackground(m_surface, {client, client.left, client.top}, m_look->GetColors().shade, true,
                                   kBarFaceRgb);
            if (m_startPage) m_startPage->Draw(m_surface, client);
            break;
        case VQWorkspaceFrame::webResources:
        case VQWorkspaceFrame::webHelp: m_surface.FillRect(client, kWebPageRgb); break;
        default: m_surface.FillRect(client, m_look->GetBackgroundColor()); break;
    }
}

void VQStudioFrameView::DrawStatusSeparators(const VQRect& status) {
    if (!m_statusBar) return;
    // A groove: a dark line with a light one beside it, clear of the bar's edges.
    const uint32_t dark = m_look->IsOwnLook() ? m_look->GetColors().separator[0] : VQLookSystemColors().barShadow;
    const uint32_t light = m_look->IsOwnLook() ? m_look->GetColors().separator[1] : VQLookSystemColors().barLight;
    for (const VQStatusElement& element : m_statusBar->GetElements()) {
        // Hidden separators, and those Layout left without width, have an empty rectangle and get
        // no groove.
        if (element.kind != VQStatusElement::Kind::separator || element.rect.IsEmpty()) continue;
        // A separator from 20 to 25 gives x = 22, so the dark line fills column 22 and the light
        // one column 23.
        const int32_t x = (element.rect.left + element.rect.right) / 2;
        const int32_t top = status.top + kSeparatorInset, bottom = status.bottom - kSeparatorInset;
        // With 4 pixels kept clear at each end, a bar of 8 pixels or less has no room for a line.
        if (bottom <= top) continue;
        m_surface.FillRect(VQRect(x, top, x + 1, bottom), dark);
        m_surface.FillRect(VQRect(x + 1, top, x + 2, bottom), light);
    }
}
