/*
 * Connects one player to a host window: timer, mouse and key events go into the player, and the
 * rectangle it reports as changed goes to the host's Repaint. Each movie gets a fresh player whose
 * callbacks lead back to this object. The playing flag is kept here beside the player's own state,
 * and decides whether a restart resumes or pauses.
 */
#include "studio/shell/renderer/VQRendererWindow.h"

#include <algorithm>

#include "player/core/VQRenderer.h"
#include "player/text/VQRenderActionTextField.h"

namespace {

// Rectangles from the player count as empty when any field is unset or they hold no pixel.
bool HasPixels(const VQRect& r) { return !r.IsEmpty() && r.right > r.left && r.bottom > r.top; }

// Null when there is no player, no level 0, no such member, or the member is not a text field.
VQRenderActionTextField* RootField(VQRenderer* player, const char16_t* name) {
    VQPlayerDisplayObject* root = player ? player->GetLevelInstance(0) : nullptr;
    VQRenderActionObject value;
    if (!root || !root->GetMember(name, value)) return nullptr;
    return VQRenderActionTextField::From(&value);
}

}  // namespace

VQRendererWindow::VQRendererWindow(VQRendererWindowHost& host, const VQTimerClock& clock, std::string versionText)
    : m_host(host), m_clock(clock), m_versionText(std::move(versionText)) {}

// The timer stops before the player goes, so no tick is asked for during the teardown.
VQRendererWindow::~VQRendererWindow() {
    m_host.StopTimer();
    m_player.reset();
}

int64_t VQRendererWindow::NowMs() const { return m_clock.NowNanoseconds() / 1000000; }

void VQRendererWindow::NewPlayer() {
    m_player.reset();
    m_player = std::make_unique<VQRenderer>(NowMs());
    m_player->m_version = VQString::FromUtf8(m_versionText);
    VQRenderer::HostCallbacks& host = m_player->m_host;
    // The callbacks keep this address, which is why the window can't be copied.
    host.cookie = this;
    host.time = [this] { return NowMs(); };
    host.cursor = [](void* cookie, bool show) {
        return cookie ? int(static_cast<VQRendererWindow*>(cookie)->ShowCursor(show)) : 1;
    };
    host.levelLoaded = [](void* cookie, int level) {
        // Only level 0 restarts playback; movies loaded into higher levels leave the timer and
        // view alone.
        if (cookie && level == 0) static_cast<VQRendererWindow*>(cookie)->RestartPlayback();
    };
}

void VQRendererWindow::CreateEmptyMovie() {
    NewPlayer();
    m_player->SetBackgroundColor(kEmptyBackground, true);
    m_player->PausePlayback(true);
    // Movie bounds are in twentieths of a pixel, the view in pixels: 800 by 600 becomes 16000 by
    // 12000.
    m_player->SetMovieBounds(VQRect(0, 0, m_width * 20, m_height * 20));
    m_player->SetViewRect(VQRect(0, 0, m_width, m_height), false);
    VQRenderDictionary* dictionary = nullptr;
    VQRenderSpriteDef* sprite = nullptr;
    VQPlayerMovieClip* instance = nullptr;
    m_player->CreateEmptyLevel(0, kEmptyFrameRate, &dictionary, &sprite, &instance);
    m_player->Tick(m_player->GetTime(), true);
    RestartPlayback();
    // Must come last, since RestartPlayback has just started the timer.
    Pause();
}

bool VQRendererWindow::LoadMovieResource(uint32_t resourceId, const char16_t* resourceType) {
    NewPlayer();
    VQRect frame;
    const bool loaded = m_player->LoadMovieFromMemory(&frame, resourceId, resourceType, 0, nullptr, false);
    m_player->Tick(m_player->GetTime(), true);
    const VQRect stage = m_player->GetMovieFrameRect();
    // A movie without a usable frame leaves the nominal size as it was. A frame 11000 units wide
    // gives 550 pixels.
    if (!stage.IsEmpty() && stage.right > stage.left && stage.bottom > stage.top) {
        m_width = (stage.right - stage.left) / 20;
        m_height = (stage.bottom - stage.top) / 20;
    }
    // Set before RestartPlayback, which would pause the new movie if the window had been paused.
    m_playing = true;
    RestartPlayback();
    Play();
    m_player->Tick(0, true);
    return loaded;
}

void VQRendererWindow::ResetTimer() {
    m_host.StopTimer();
    // Keeps the period between 1 ms and one second, so a player reporting 0 still gets a valid
    // timer. Callers check that a player exists.
    m_host.StartTimer(uint32_t(std::clamp<int64_t>(m_player->GetHostTimerPeriod(), 1, 1000)));
}

void VQRendererWindow::Play() {
    if (!m_player) return;
    ResetTimer();
    m_player->ResumePlayback();
    m_playing = true;
}

void VQRendererWindow::Pause() {
    if (!m_player) return;
    m_host.StopTimer();
    m_player->PausePlayback(true);
    m_playing = false;
}

void VQRendererWindow::RestartPlayback() {
    if (m_player) {
        ResetTimer();
        if (m_playing) m_player->ResumePlayback();
        else m_player->PausePlayback(true);
    }
    FitViewToClient();
}

// Makes the view as large as the client area and repaints all of it, even when there is no player.
void VQRendererWindow::FitViewToClient() {
    int32_t width = 0, height = 0;
    m_host.GetClientSize(width, height);
    if (m_player) m_player->SetViewRect(VQRect(0, 0, width, height), true);
    m_host.Repaint(VQRect(0, 0, width, height));
}

void VQRendererWindow::OnTimer() {
    if (!m_player) return;
    VQRect dirty = m_player->Tick(NowMs(), true);
    if (!HasPixels(dirty)) return;
    // The rasterizer's last column and row belong to the change too.
    dirty.right += 1;
    dirty.bottom += 1;
    m_host.Repaint(dirty);
}

void VQRendererWindow::OnSize() { FitViewToClient(); }

void VQRendererWindow::OnMouse(int32_t x, int32_t y, int event, bool leftDown) {
    if (!m_player) return;
    VQRect dirty;
    const int kind = m_player->OnMouse(VQPoint(x, y), event, leftDown, false, &dirty);
    if (HasPixels(dirty)) m_host.Repaint(dirty);
    // Remembered even while the cursor is hidden, so that ShowCursor(true) brings back the shape
    // that fits the last mouse position.
    m_cursor = VQCursorShapeOfKind(kind);
    if (m_cursorVisible) m_host.SetCursorShape(m_cursor);
    if (event != VQPlaybackView::kMouseUp) return;
    VQPlayerDisplayObject* under = m_player->HitTestButton(x, y);
    if (!under) return;
    const VQString& name = under->GetName();
    // The state checks keep a click on the button of the current state from restarting or stopping
    // the timer again.
    if (name == u"mPlayButton" && !m_playing) Play();
    else if (name == u"mPauseButton" && m_playing) Pause();
}

void VQRendererWindow::OnKey(uint16_t virtualKey, uint16_t character, bool down) {
    if (!m_player) return;
    VQRect dirty;
    m_player->OnKey(virtualKey, character, down ? 6 : 7, &dirty);
    // The changed rectangle only tells whether anything changed; the whole client area is then
    // repainted.
    if (!HasPixels(dirty)) return;
    int32_t width = 0, height = 0;
    m_host.GetClientSize(width, height);
    m_host.Repaint(VQRect(0, 0, width, height));
}

// Without a player a null rasterizer is passed on, and the helper's answer is returned.
bool VQRendererWindow::CopyPixels(const VQRect& rect, uint8_t* rgb, size_t stride) const {
    return VQCopyViewPixels(m_player ? &m_player->GetMainRasterizer() : nullptr, rect, rgb, stride);
}

VQPlayerDisplayObject* VQRendererWindow::GetRootInstance() const {
    return m_player ? m_player->GetLevelInstance(0) : nullptr;
}

bool VQRendererWindow::SetRootFieldText(const char16_t* name, const std::string& text) {
    VQRenderActionTextField* field = RootField(m_player.get(), name);
    if (!field) return false;
    field->SetText(VQString::FromUtf8(text));
    return true;
}

std::string VQRendererWindow::GetRootFieldText(const char16_t* name) const {
    VQRenderActionTextField* field = RootField(m_player.get(), name);
    return field ? field->GetText().ToUtf8() : std::string();
}

bool VQRendererWindow::ShowCursor(bool show) {
    const bool previous = m_cursorVisible;
    m_cursorVisible = show;
    m_host.SetCursorShape(show ? m_cursor : VQCursorShape::none);
    return previous;
}
