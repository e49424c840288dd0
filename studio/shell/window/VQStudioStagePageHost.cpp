#include "studio/shell/window/VQStudioStagePageHost.h"

#include <algorithm>
#include <utility>

#include "platform/input/VQToolkitKeys.h"
#include "platform/toolkit/VQToolkitBandWindow.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "players/view/VQPlayerResourceIds.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/document/drag/VQDragPayloads.h"

namespace {

constexpr int32_t kControlId = 1;
// The stage's text cursor while text is edited: the system's text pointer.
constexpr int32_t kTextCursor = 339;

// The stage's pointers that have no picture of their own: the handles' resize pointers,
// the rotate zones' and the move inside a selected actor, by their cursor resource ids.
VQToolkitPointer StagePointerOf(int32_t cursorId) {
    switch (cursorId) {
    case 329: return VQToolkitPointer::sizeSlash;
    case 330: return VQToolkitPointer::sizeVertical;
    case 331: return VQToolkitPointer::sizeBackslash;
    case 332: return VQToolkitPointer::rotate;
    case 336: return VQToolkitPointer::sizeHorizontal;
    case 387: return VQToolkitPointer::move;
    case kTextCursor: return VQToolkitPointer::text;
    default: return VQToolkitPointer::arrow;
    }
}

}  // namespace

VQStudioStagePageHost::VQStudioStagePageHost(VQToolkitDialog& page, VQToolkitFrame& frame, std::string versionText,
                                             std::function<void()> refresh)
    : m_frame(frame), m_versionText(std::move(versionText)), m_refresh(std::move(refresh)), m_ticker([this] {
          if (m_pane) m_pane->OnTimer();
      }) {
    for (const VQPlayerResourceIds::HotSpot& spot : VQPlayerResourceIds::kHotSpots) {
        const VQResourceData* data = VQFindResource(spot.id, VQStudioResources::kCursorType);
        if (data) m_cursors[int32_t(spot.id)] = VQToolkitCursor::FromPng(data->data, data->size, spot.x, spot.y);
    }
    page.GetClientSize(m_width, m_height);
    m_window = std::make_unique<VQToolkitDialog>(page, VQToolkitRect{0, 0, m_width, m_height});
    m_control = m_window->AddPixels(kControlId, VQToolkitRect{0, 0, m_width, m_height}, *this);
    m_control->SetKeyHandler([this](int keyCode, bool down) { OnKey(keyCode, down); });
    m_control->SetCharHandler([this](uint32_t character) {
        // The control character of a clipboard key is no text.
        if (std::exchange(m_clipboardKeyDown, false)) return;
        if (IsEditingText()) m_keys.OnChar(character);
    });
    AcceptStageDrops();
    m_window->ShowPane(true);
}

void VQStudioStagePageHost::AcceptStageDrops() {
    // Theme assets from the galleries, acts from the act windows.
    m_drops = std::make_unique<VQStageDropBridge>(
        std::vector<std::string>{std::string(VQDragPayloads::kThemeAssetFormat),
                                 std::string(VQDragPayloads::kSectionFormat)},
        [this] { return m_pane.get(); },
        [this](std::function<void()> function) { m_window->CallAfter(std::move(function)); },
        [] { return VQToolkitHeldModifierKeys(); });
    m_control->AcceptDrops(m_drops->GetFormats(), false, *m_drops);
}

VQStudioStagePageHost::~VQStudioStagePageHost() {
    m_ticker.Stop();
    m_miniToolbar.reset();
    m_pane.reset();
    // The control's window goes with m_window; it asks nothing of this object after.
    m_control = nullptr;
    m_window.reset();
}

void VQStudioStagePageHost::Attach(std::unique_ptr<VQStudioStagePane> pane) {
    m_ticker.Stop();
    m_pane = std::move(pane);
    if (m_pane) {
        m_pane->OnSize(m_width, m_height);
        // The toolbar's buttons take their commands' states at once.
        m_pane->OnIdle();
    }
    m_cursor = -1;
    m_control->SetPointer(VQToolkitPointer::arrow);
    m_control->RepaintAll();
}

void VQStudioStagePageHost::GetScreenPosition(int32_t& x, int32_t& y) const { m_control->GetScreenPosition(x, y); }

void VQStudioStagePageHost::OnSlotSize(int32_t width, int32_t height) {
    if (width == m_width && height == m_height) return;
    m_width = width;
    m_height = height;
    m_window->SetPaneRect({0, 0, width, height});
    m_control->SetSize(width, height);
    if (m_pane) {
        m_pane->OnSize(width, height);
        m_pane->OnIdle();
    }
    m_control->RepaintAll();
    // The docking frame places the pane after sizing it: told once that is done too.
    if (m_layout) m_window->CallAfter([this] { m_layout(); });
}

void VQStudioStagePageHost::CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb,
                                       size_t stride) {
    if (m_pane) m_pane->CopyPixels(VQRect(x, y, x + width, y + height), rgb, stride);
}

void VQStudioStagePageHost::OnMouse(int32_t x, int32_t y, int event, bool leftDown) {
    // A press on the stage puts the mini toolbar away; it comes again with a selection.
    if (event == 4 && m_miniToolbar) m_miniToolbar->Hide();
    if (m_pane) m_pane->OnMouse(x, y, event, leftDown, VQToolkitHeldModifierKeys());
}

void VQStudioStagePageHost::OnMouseLeave() {
    if (m_cursor > 0) SetPaneCursor(0);
}

void VQStudioStagePageHost::OnContextMenu(int32_t x, int32_t y) {
    if (!m_pane) return;
    const std::vector<VQStudioStageMenuItem> items = m_pane->OnContextMenu(x, y);
    if (items.empty()) return;
    std::vector<VQToolkitPopupItem> popup;
    for (const VQStudioStageMenuItem& item : items)
        popup.push_back({item.command ? item.label : std::string(), item.enabled, item.checked});
    const int chosen = m_control->ShowPopupMenu(x, y, popup);
    if (chosen < 0 || !items[size_t(chosen)].enabled) return;
    // The command goes through the frame, as the menus' do, unless it is the pane's own.
    if (!items[size_t(chosen)].paneCommand) m_frame.PostCommand(items[size_t(chosen)].command);
    else if (m_pane->RunCommand(items[size_t(chosen)].command)) RefreshCommandStates();
}

void VQStudioStagePageHost::OnKey(int toolkitKeyCode, bool down) {
    m_clipboardKeyDown = down && RunClipboardKey(toolkitKeyCode);
    if (m_clipboardKeyDown) return;
    if (!IsEditingText()) {
        // The stage's own keys go at once, without a character.
        OnJoinedKey(toolkitKeyCode, 0, down);
        return;
    }
    if (!down) {
        m_keys.OnKeyUp(toolkitKeyCode);
        return;
    }
    // A key with Ctrl may be a shortcut of the frame: then no character comes.
    m_keys.OnKeyDown(toolkitKeyCode, (VQToolkitHeldModifierKeys() & VQStudioStagePane::kControl) != 0);
}

void VQStudioStagePageHost::OnJoinedKey(int toolkitKeyCode, uint32_t character, bool down) {
    if (!m_pane) return;
    const VQPlayerKey key = VQPlayerKeyFromToolkit(toolkitKeyCode, character);
    if (key.virtualKey != 0) m_pane->OnKey(key.virtualKey, key.character, down, VQToolkitHeldModifierKeys());
}

void VQStudioStagePageHost::RepaintPane(const VQRect& pixels) {
    const int32_t left = std::max(pixels.left, 0), top = std::max(pixels.top, 0);
    const int32_t right = std::min(pixels.right, m_width), bottom = std::min(pixels.bottom, m_height);
    if (right > left && bottom > top) m_control->Repaint(left, top, right - left, bottom - top);
}

void VQStudioStagePageHost::StartPaneTimer(uint32_t periodMs) { m_ticker.Start(periodMs); }

void VQStudioStagePageHost::StopPaneTimer() { m_ticker.Stop(); }

void VQStudioStagePageHost::SetPaneCursor(int32_t cursorId) {
    if (cursorId == m_cursor) return;
    m_cursor = cursorId;
    const auto found = m_cursors.find(cursorId);
    if (found != m_cursors.end() && found->second) m_control->SetCursor(*found->second);
    else m_control->SetPointer(StagePointerOf(cursorId));
}

bool VQStudioStagePageHost::CanWarpPanePointer() const { return VQToolkitCanWarpPointer(); }

bool VQStudioStagePageHost::WarpPanePointer(int32_t x, int32_t y) { return m_control->WarpPointer(x, y); }

void VQStudioStagePageHost::SetPaneText(const std::string& text, int32_t x, int32_t y, uint32_t rgb) {
    m_control->SetOverlayText(text, x, y, rgb);
}

void VQStudioStagePageHost::PostCommand(uint32_t command) { m_frame.PostCommand(command); }

void VQStudioStagePageHost::Beep() { VQToolkitBeep(); }

void VQStudioStagePageHost::RefreshCommandStates() {
    if (m_pane) m_pane->OnIdle();
    RefreshMiniToolbar();
    if (m_refresh) m_refresh();
}
