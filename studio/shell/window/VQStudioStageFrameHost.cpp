/*
 * Shows a stage pane inside one rectangle of the frame's view and translates between the two
 * coordinate systems. Mouse positions and paint requests have the rectangle's origin subtracted on
 * their way to the pane; the pane's repaint requests have it added on their way back. While no
 * pane is attached or the rectangle is empty, view events and paints stop here. The ticker calls
 * whichever pane is attached, so it is stopped before a pane is replaced or destroyed.
 */
#include "studio/shell/window/VQStudioStageFrameHost.h"

#include <algorithm>

#include "foundation/text/VQStringTable.h"
#include "platform/input/VQToolkitKeys.h"
#include "players/view/VQPlayerResourceIds.h"
#include "resources/studio/VQStudioResources.h"

namespace {

// The right and bottom edges are outside: a rectangle from 10 to 20 holds 10 and 19, but not 20.
bool Contains(const VQRect& r, int32_t x, int32_t y) {
    return !r.IsEmpty() && x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

VQStudioStageFrameHost::VQStudioStageFrameHost(VQToolkitFrame& frame, std::string versionText,
                                               std::function<void()> refresh)
    : m_frame(frame), m_versionText(std::move(versionText)), m_refresh(std::move(refresh)), m_ticker([this] {
          if (m_pane) m_pane->OnTimer();
      }) {
    for (const VQPlayerResourceIds::HotSpot& spot : VQPlayerResourceIds::kHotSpots) {
        // An id without a resource gets no entry, and SetPaneCursor then falls back to the arrow.
        const VQResourceData* data = VQFindResource(spot.id, VQStudioResources::kCursorType);
        if (data) m_cursors[int32_t(spot.id)] = VQToolkitCursor::FromPng(data->data, data->size, spot.x, spot.y);
    }
}

VQStudioStageFrameHost::~VQStudioStageFrameHost() {
    m_ticker.Stop();
    // Members are destroyed in reverse order of declaration, so without this reset the ticker and
    // the cursors would go before the pane.
    m_pane.reset();
}

void VQStudioStageFrameHost::Attach(std::unique_ptr<VQStudioStagePane> pane) {
    m_ticker.Stop();
    m_pressed = false;
    m_pane = std::move(pane);
    if (m_pane && IsShown()) m_pane->OnSize(m_place.right - m_place.left, m_place.bottom - m_place.top);
    // The toolbar's buttons take their commands' states at once.
    if (m_pane) m_pane->OnIdle();
    // No remembered id, so the new pane's first request for cursor 0 is not skipped as unchanged.
    m_cursor = -1;
    m_frame.SetViewCursorArrow();
}

void VQStudioStageFrameHost::Place(const VQRect& place) {
    // A mere move sends no OnSize; leaving the empty state does, because Attach gives a hidden
    // pane no size.
    const bool size =
        !place.IsEmpty() && (m_place.IsEmpty() || place.right - place.left != m_place.right - m_place.left ||
                             place.bottom - place.top != m_place.bottom - m_place.top);
    m_place = place;
    if (m_pane && size) {
        m_pane->OnSize(m_place.right - m_place.left, m_place.bottom - m_place.top);
        m_pane->OnIdle();
    }
}

bool VQStudioStageFrameHost::IsShown() const {
    return !m_place.IsEmpty() && m_place.right > m_place.left && m_place.bottom > m_place.top;
}

bool VQStudioStageFrameHost::OnViewMouse(int32_t x, int32_t y, int event, bool leftDown) {
    constexpr int kDown = 4, kUp = 5;
    if (!m_pane || !IsShown()) return false;
    // After a press inside, the pane keeps getting events from outside until the release, so its
    // coordinates can be negative or beyond its size.
    if (!m_pressed && !Contains(m_place, x, y)) {
        if (m_cursor > 0) SetPaneCursor(0);
        return false;
    }
    if (event == kDown) m_pressed = true;
    if (event == kUp) m_pressed = false;
    m_pane->OnMouse(x - m_place.left, y - m_place.top, event, leftDown, VQToolkitHeldModifierKeys());
    return true;
}

bool VQStudioStageFrameHost::OnViewKey(int toolkitKeyCode, bool down) {
    if (!m_pane || !IsShown()) return false;
    const VQPlayerKey key = VQPlayerKeyFromToolkit(toolkitKeyCode, 0);
    // Keys without a virtual key stay unhandled.
    if (key.virtualKey == 0) return false;
    m_pane->OnKey(key.virtualKey, key.character, down, VQToolkitHeldModifierKeys());
    return true;
}

void VQStudioStageFrameHost::CopyViewPixels(const VQRect& rect, uint8_t* rgb, size_t stride) {
    if (!m_pane || !IsShown()) return;
    const VQRect part(std::max(rect.left, m_place.left), std::max(rect.top, m_place.top),
                      std::min(rect.right, m_place.right), std::min(rect.bottom, m_place.bottom));
    if (part.right <= part.left || part.bottom <= part.top) return;
    // Three bytes per pixel: with rect at 0,0 and the pane at 50,20, writing starts 20 rows down
    // and 150 bytes in.
    uint8_t* start = rgb + size_t(part.top - rect.top) * stride + size_t(part.left - rect.left) * 3;
    m_pane->CopyPixels(
        VQRect(part.left - m_place.left, part.top - m_place.top, part.right - m_place.left, part.bottom - m_place.top),
        start, stride);
}

void VQStudioStageFrameHost::RepaintPane(const VQRect& pixels) {
    if (!IsShown() || pixels.IsEmpty()) return;
    // Clamped before shifting: pane pixels -5 to 30 with the place at 100 to 200 repaint 100 to
    // 130.
    const int32_t left = std::max(pixels.left, 0) + m_place.left, top = std::max(pixels.top, 0) + m_place.top;
    const int32_t right = std::min(pixels.right + m_place.left, m_place.right);
    const int32_t bottom = std::min(pixels.bottom + m_place.top, m_place.bottom);
    if (right > left && bottom > top) m_frame.RepaintView(left, top, right - left, bottom - top);
}

void VQStudioStageFrameHost::StartPaneTimer(uint32_t periodMs) { m_ticker.Start(periodMs); }

void VQStudioStageFrameHost::StopPaneTimer() { m_ticker.Stop(); }

void VQStudioStageFrameHost::SetPaneCursor(int32_t cursorId) {
    if (cursorId == m_cursor) return;
    m_cursor = cursorId;
    const auto found = m_cursors.find(cursorId);
    if (found != m_cursors.end() && found->second) m_frame.SetViewCursor(*found->second);
    else m_frame.SetViewCursorArrow();
}

void VQStudioStageFrameHost::PostCommand(uint32_t command) { m_frame.PostCommand(command); }

void VQStudioStageFrameHost::RefreshCommandStates() {
    if (m_pane) m_pane->OnIdle();
    if (m_refresh) m_refresh();
}
