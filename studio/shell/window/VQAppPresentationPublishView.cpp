/*
 * Runs a take-away window model inside a page of the Studio by acting as its host and as the
 * client of a pixel control. Pointer and keys go from the control to the model, and the model asks
 * back for repaints, a timer, key states and the pointer's shape. Each tick updates the buttons,
 * then the movie, and reports the first drawn picture through m_shown. Commands are posted and run
 * later from the loop, guarded by m_alive.
 */
#include "studio/shell/window/VQAppPresentationPublishView.h"

#include "platform/input/VQToolkitKeys.h"
#include "players/takeawaywindow/VQTakeAwayMoviePlayer.h"
#include "players/view/VQPlaybackView.h"

namespace {

constexpr int32_t kControlId = 1;
constexpr uint32_t kCtrlKey = 0x8;

VQToolkitPointer PointerOf(VQCursorShape shape) {
    switch (shape) {
    case VQCursorShape::hand: return VQToolkitPointer::hand;
    case VQCursorShape::grab: return VQToolkitPointer::grab;
    case VQCursorShape::text: return VQToolkitPointer::text;
    default: return VQToolkitPointer::arrow;
    }
}

}  // namespace

VQAppPresentationPublishView::VQAppPresentationPublishView(VQToolkitDialog& page, std::function<void()> shown)
    : m_shown(std::move(shown)), m_ticker([this] { OnTick(); }), m_model(static_cast<VQTakeAwayWindowHost&>(*this)) {
    page.GetClientSize(m_width, m_height);
    m_control =
        page.AddPixels(kControlId, VQToolkitRect{0, 0, m_width, m_height}, static_cast<VQToolkitPixelClient&>(*this));
    // Key and character events both go into m_keys, which joins them and calls OnKey with the key
    // code, the character and the direction. Ctrl is read at the moment of the press.
    m_control->SetKeyHandler([this](int keyCode, bool down) {
        if (!down) m_keys.OnKeyUp(keyCode);
        else m_keys.OnKeyDown(keyCode, (VQToolkitHeldModifierKeys() & kCtrlKey) != 0);
    });
    m_control->SetCharHandler([this](uint32_t character) { m_keys.OnChar(character); });
}

VQAppPresentationPublishView::~VQAppPresentationPublishView() {
    *m_alive = false;
    // The ticker stops before the model is emptied, so no tick reaches it afterwards. m_ticker is
    // declared before m_model and so outlives it, which keeps StopTimer usable until the model is
    // gone.
    m_ticker.Stop();
    m_model.Reset();
}

void VQAppPresentationPublishView::Reset() {
    m_model.Reset();
    // Lets OnTick call m_shown again for the next take-away's first picture.
    m_wasRendered = false;
    m_control->RepaintAll();
}

void VQAppPresentationPublishView::TakeFocus() { m_control->TakeFocus(); }

void VQAppPresentationPublishView::OnSlotSize(int32_t width, int32_t height) {
    m_width = width;
    m_height = height;
    m_control->SetSize(width, height);
    // Comes after the new size is stored, because GetClientRect answers from m_width and m_height.
    m_model.OnSize();
}

void VQAppPresentationPublishView::WriteState(std::ostream& out) const {
    int32_t x = 0, y = 0;
    m_control->GetScreenPosition(x, y);
    out << "publish-preview " << x << " " << y << " " << m_width << " " << m_height << " "
        << (m_model.HasRendered() ? 1 : 0) << "\n";
}

VQRect VQAppPresentationPublishView::GetClientRect() const { return VQRect(0, 0, m_width, m_height); }

void VQAppPresentationPublishView::Repaint(const VQRect* rect) {
    // A null rectangle stands for the whole client area.
    const VQRect area = rect ? *rect : GetClientRect();
    if (area.IsEmpty() || area.IsZeroSize()) return;
    m_control->Repaint(area.left, area.top, area.right - area.left, area.bottom - area.top);
}

void VQAppPresentationPublishView::StartTimer(int64_t periodMs) {
    // A period of zero or less becomes 1 ms; without the test a negative one would turn into a
    // huge unsigned period.
    m_ticker.Start(uint32_t(periodMs > 0 ? periodMs : 1));
}

void VQAppPresentationPublishView::StopTimer() { m_ticker.Stop(); }

void VQAppPresentationPublishView::PostCommand(int command) {
    // The posted call may run after the view is gone. It holds only a weak pointer to the flag and
    // tests it before it touches this.
    std::weak_ptr<bool> alive = m_alive;
    VQToolkitCallAfter([this, alive, command] {
        if (alive.expired() || !*alive.lock()) return;
        m_model.ExecuteCommand(command);
        // The command may have changed what the buttons allow, so they are updated at once and not
        // at the next tick.
        m_model.UpdateCommandUI();
    });
}

void VQAppPresentationPublishView::GetKeyState(uint16_t key, bool& down, bool& toggled) const {
    m_keyStates.Get(key, down, toggled);
}

void VQAppPresentationPublishView::SetCursorKind(int kind) {
    m_control->SetPointer(PointerOf(VQCursorShapeOfKind(kind)));
}

void VQAppPresentationPublishView::CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb,
                                              size_t stride) {
    // Until the movie has been drawn the page shows its plain face.
    const VQTakeAwayMoviePlayer* player = m_model.HasRendered() ? m_model.GetPlayer() : nullptr;
    VQCopyViewPixels(player ? &player->GetMainRasterizer() : nullptr, VQRect(x, y, x + width, y + height), rgb, stride);
}

void VQAppPresentationPublishView::OnMouse(int32_t x, int32_t y, int event, bool leftDown) {
    m_model.OnMouse(VQPoint(x, y), event, leftDown);
}

void VQAppPresentationPublishView::OnKey(int toolkitKeyCode, uint32_t character, bool down) {
    const VQPlayerKey key = VQPlayerKeyFromToolkit(toolkitKeyCode, character);
    // Recorded before the model hears of the key, so that a GetKeyState call made while it handles
    // the key already sees the new state.
    m_keyStates.OnKey(key.virtualKey, down);
    if (key.virtualKey == 0) return;
    // Event 6 is a key going down and 7 one coming up; a release carries no character.
    m_model.OnKey(key.virtualKey, down ? key.character : 0, down ? 6 : 7);
}

void VQAppPresentationPublishView::OnTick() {
    // The idle update of the buttons, then the movie's frame.
    m_model.UpdateCommandUI();
    m_model.OnTimer();
    // m_shown runs once, at the first tick that finds the movie drawn, and not again until Reset.
    if (m_wasRendered || !m_model.HasRendered()) return;
    m_wasRendered = true;
    if (m_shown) m_shown();
}
