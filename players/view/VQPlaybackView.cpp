#include "players/view/VQPlaybackView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "media/sound/VQRenderNativeSoundMixer.h"
#include "platform/input/VQToolkitKeys.h"
#include "player/core/VQPlayerFrameClock.h"
#include "players/viewer/VQViewerFile.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "script/builtins/VQRenderActionStage.h"
#include "script/exec/VQActionValueList.h"
#include "script/exec/VQRenderActionContext.h"

namespace {

// The script native "OnTestEnd": the show asks the program to end.
void PlaybackViewOnTestEnd(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    auto* player = dynamic_cast<VQRenderer*>(context.GetPlayer());
    if (player && player->m_host.cookie) static_cast<VQPlaybackView*>(player->m_host.cookie)->RequestExit();
}

}  // namespace

VQCursorShape VQCursorShapeOfKind(int playerCursorKind) {
    switch (playerCursorKind) {
    case 1: return VQCursorShape::hand;
    case 2: return VQCursorShape::grab;
    case 3: return VQCursorShape::text;
    default: return VQCursorShape::arrow;
    }
}

VQPlaybackView::VQPlaybackView(VQPlaybackViewHost& host, const VQTimerClock& clock) : m_host(host), m_clock(clock) {}

VQPlaybackView::~VQPlaybackView() { Close(); }

int64_t VQPlaybackView::NowMs() const { return m_clock.NowNanoseconds() / 1000000; }

VQPresentation* VQPlaybackView::GetPresentation() const { return m_player ? m_player->GetPresentation() : nullptr; }

bool VQPlaybackView::Play(const VQViewerFile& content, const std::string& versionText) {
    Close();
    VQPresentation* presentation = content.GetPresentation();
    if (!presentation || !content.GetDictionary()) return false;

    // The player, on the monotonic clock, its time starting at 0 now.
    const int64_t now = NowMs();
    m_player = std::make_unique<VQPresentationRenderer>(now);
    VQPresentationRenderer& player = *m_player;
    m_creating = true;
    player.SetBackgroundColor(content.GetBackgroundColor(), true);
    int32_t stageWidth = 0, stageHeight = 0;
    stageWidth = presentation->GetAspect().GetWidth();
    stageHeight = presentation->GetAspect().GetHeight();
    player.SetMovieBounds(VQRect(0, 0, stageWidth - 1, stageHeight - 1));
    player.SetViewRect(VQRect(0, 0, std::max(1, (stageWidth - 1) / 20), std::max(1, (stageHeight - 1) / 20)), false);
    player.m_version = VQString::FromUtf8(versionText);
    player.m_host.cookie = this;
    player.m_host.time = [this] { return NowMs(); };
    player.m_host.levelLoaded = [](void* cookie, int level) {
        auto* view = static_cast<VQPlaybackView*>(cookie);
        if (view && level == 0 && !view->m_creating) view->RestartFrameTimer(true);
    };
    player.m_host.cursor = [](void* cookie, bool show) -> int {
        auto* view = static_cast<VQPlaybackView*>(cookie);
        return view ? view->ShowMovieCursor(show) : 1;
    };
    player.m_host.keyState = [this](uint16_t key, bool& down, bool& toggled) { GetKeyState(key, down, toggled); };
    player.PausePlayback(true);
    player.ResetClock(now);
    player.OpenMovie(content.GetDictionary(), content.GetFrameRate());
    player.Tick(now, false);
    player.PausePlayback(true);
    // No sound starts while the player is built: the mixer comes once it stands.
    if (m_soundOutput) player.SetSoundMixer(std::make_unique<VQRenderNativeSoundMixer>());
    player.SetPresentation(presentation);
    // The stage scales as the presentation was published to (a mode other than 0 to 3
    // keeps the player's own).
    if (VQRenderActionStage* stage = player.GetStageObject()) stage->SetScaleModeName(presentation->GetAuxWord());
    // Each scene reached is told to the live audience; the first datagram of the show is 100.
    m_liveSender.ResetLastCode();
    presentation->SetLiveSender(&m_liveSender);
    // The show can end the program from its script.
    if (VQRenderActionMovieClipEx* clip = player.GetPresentationClip())
        clip->SetMember(u"OnTestEnd", VQRenderActionObject(&PlaybackViewOnTestEnd), 3);
    m_creating = false;

    // The show starts: the window takes the stage's size, the ticks run.
    RestartFrameTimer(true);
    presentation->SetRunFlags(presentation->GetRunFlags() | VQPresentation::kRunPlaying);
    player.SetPlaying(true);
    presentation->StartPlayback(&player, true);
    return true;
}

void VQPlaybackView::Close() {
    if (!m_player) return;
    m_host.StopFrameTimer();
    if (VQPresentation* presentation = GetPresentation()) {
        if (presentation->GetRunFlags() & VQPresentation::kRunShowRunning)
            presentation->StopPlayback(m_player.get(), nullptr, true);
        presentation->SetRunFlags(presentation->GetRunFlags() &
                                  ~(VQPresentation::kRunPlaying | VQPresentation::kRunShowRunning));
    }
    if (VQPresentation* presentation = GetPresentation()) presentation->SetLiveSender(nullptr);
    m_player->SetPresentation(nullptr);
    m_player.reset();
    m_lastPainted = VQRect();
    int32_t width = 0, height = 0;
    m_host.GetClientSize(width, height);
    m_host.Repaint(VQRect(0, 0, width, height));
}

int64_t VQPlaybackView::GetHostPeriod() const {
    return m_player ? std::clamp<int64_t>(m_player->GetHostTimerPeriod(), 1, 1000) : 1;
}

void VQPlaybackView::RestartFrameTimer(bool fit) {
    if (m_player) {
        m_host.StopFrameTimer();
        m_host.StartFrameTimer(uint32_t(GetHostPeriod()));
        m_lastTickMs = NowMs();
        m_player->ResumePlayback();
    }
    FitToMovie(fit);
}

int64_t VQPlaybackView::GetNextTickDue() const {
    if (!m_player) return -1;
    const int64_t period = GetHostPeriod();
    int64_t due = m_player->GetNextDueTime();
    if (VQPresentation* presentation = GetPresentation()) {
        const uint32_t flags = presentation->GetRunFlags();
        const VQPresentationPlaybackPoint* point = presentation->GetCurrentPlaybackPoint();
        // A scene in progress starts and ends its actions on the host's rhythm.
        if (flags & VQPresentation::kRunPointInProgress) {
            due = m_lastTickMs + period;
        } else if ((flags & VQPresentation::kRunShowRunning) && point && point->GetAutoPlayDelay() >= 0) {
            // A done scene moves on once its delay has passed (in the player's time).
            const int64_t advance =
                m_player->GetTimeBase() + presentation->GetPointDoneTime() + point->GetAutoPlayDelay() + 1;
            due = std::min(due, advance);
        }
    }
    if (m_host.IsFullScreen() && m_cursorVisible) due = std::min(due, m_lastMoveTime + kCursorHideDelayMs + 1);
    // Never more often than the host's period; at least once a frame of level 0 (what the
    // player may finish between frames, a sound's end say, waits no longer than that).
    const int64_t frame = std::max<int64_t>(8 * period, VQPlayerFrameClock::PeriodOf(m_player->GetFrameRate()));
    return std::clamp(due, m_lastTickMs + period, m_lastTickMs + frame);
}

void VQPlaybackView::ScheduleNextTick() {
    const int64_t due = GetNextTickDue();
    if (due >= 0) m_host.SetNextTick(due);
}

void VQPlaybackView::FitToMovie(bool fit) {
    if (!m_player) return;
    if (fit) FitWindowToStage();
    int32_t width = 0, height = 0;
    m_host.GetClientSize(width, height);
    m_player->SetViewRect(VQRect(0, 0, std::max(1, width), std::max(1, height)), true);
    if (fit) {
        VQPresentation* presentation = GetPresentation();
        if (presentation && (presentation->GetOptions() & VQPresentation::kOptionFullScreen)) EnterFullScreen();
    }
    m_host.GetClientSize(width, height);
    m_host.Repaint(VQRect(0, 0, width, height));
}

void VQPlaybackView::FitWindowToStage() {
    // The stage's whole pixels; the window is never resized while in full screen.
    if (!m_player || m_host.IsFullScreen()) return;
    const VQRect bounds = m_player->GetMovieFrameRect();
    if (bounds.IsEmpty()) return;
    const int32_t width = bounds.right / 20 - bounds.left / 20 + 1;
    const int32_t height = bounds.bottom / 20 - bounds.top / 20 + 1;
    m_host.FitClientSize(std::max(1, width), std::max(1, height));
}

void VQPlaybackView::OnTick() {
    if (m_player) {
        ++m_ticks;
        m_lastTickMs = NowMs();
        PaintDirty(m_player->Tick(m_lastTickMs, true));
    }
    // Full-screen pointer hiding: a pointer that stood still long enough goes.
    if (m_host.IsFullScreen() && m_cursorVisible && NowMs() - m_lastMoveTime > kCursorHideDelayMs) {
        m_lastCursorPosition = m_host.GetPointerPosition();
        m_cursorVisible = false;
        m_host.SetCursorShape(VQCursorShape::none);
    }
    ScheduleNextTick();
}

void VQPlaybackView::PaintDirty(const VQRect& dirty) {
    if (dirty.IsEmpty()) {
        m_lastPainted = VQRect();
        return;
    }
    // The rasterizer's last column and row are inside the rectangle's right and bottom.
    m_lastPainted = VQRect(dirty.left, dirty.top, dirty.right + 1, dirty.bottom + 1);
    m_host.Repaint(m_lastPainted);
}

void VQPlaybackView::OnSize(int32_t width, int32_t height) {
    if (!m_player) return;
    m_player->SetViewRect(VQRect(0, 0, std::max(1, width), std::max(1, height)), true);
    m_host.Repaint(VQRect(0, 0, width, height));
}

void VQPlaybackView::OnMouse(int32_t x, int32_t y, int event, bool leftDown, bool doubleClick) {
    if (event == kMouseMove && m_host.IsFullScreen()) {
        if (!m_cursorVisible) {
            if (std::abs(x - m_lastCursorPosition.x) > kCursorMoveThreshold ||
                std::abs(y - m_lastCursorPosition.y) > kCursorMoveThreshold) {
                m_lastMoveTime = NowMs();
                m_cursorVisible = true;
                m_lastCursorPosition = VQPoint(x, y);
                ApplyCursor();
            }
        } else {
            // A pointer in use stays: the delay counts from its last move.
            m_lastMoveTime = NowMs();
            m_lastCursorPosition = VQPoint(x, y);
        }
    }
    if (!m_player) return;
    VQRect dirty;
    const int kind = m_player->OnMouse(VQPoint(x, y), event, leftDown, doubleClick, &dirty);
    if (!dirty.IsEmpty()) PaintDirty(dirty);
    m_currentCursor = VQCursorShapeOfKind(kind);
    if (m_movieCursorShown && m_cursorVisible) m_host.SetCursorShape(m_currentCursor);
    // What the event started (a scene, a region to draw) may need a tick sooner.
    ScheduleNextTick();
}

bool VQPlaybackView::IsPickerOpen() const {
    VQPresentation* presentation = GetPresentation();
    return presentation && (presentation->GetRunFlags() & VQPresentation::kRunPickerShown);
}

void VQPlaybackView::OnKey(int toolkitKeyCode, uint32_t unicode, bool down) {
    const VQPlayerKey key = VQPlayerKeyFromToolkit(toolkitKeyCode, unicode);
    m_keyStates.OnKey(key.virtualKey, down);
    if (down && key.virtualKey == kEscapeKey && GetPresentation() && !IsPickerOpen()) LeaveFullScreen();
    if (!m_player || key.virtualKey == 0) return;
    VQRect dirty;
    m_player->OnKey(key.virtualKey, down ? key.character : 0, down ? 6 : 7, &dirty);
    if (!dirty.IsEmpty()) PaintDirty(dirty);
    ScheduleNextTick();
}

void VQPlaybackView::EnterFullScreen() {
    if (m_host.IsFullScreen()) return;
    m_host.SetFullScreen(true);
    m_lastMoveTime = NowMs();
    m_cursorVisible = true;
    m_lastCursorPosition = m_host.GetPointerPosition();
}

void VQPlaybackView::LeaveFullScreen() {
    if (m_host.IsFullScreen()) {
        m_host.SetFullScreen(false);
        // Back in a window the stage's size (it may have been entered before the window
        // ever had that size).
        FitWindowToStage();
    }
    m_cursorVisible = true;
    ApplyCursor();
}

void VQPlaybackView::ApplyCursor() {
    if (m_movieCursorShown) m_host.SetCursorShape(m_currentCursor);
}

bool VQPlaybackView::GetKeyState(uint16_t virtualKey, bool& down, bool& toggled) const {
    return m_keyStates.Get(virtualKey, down, toggled);
}

bool VQPlaybackView::ShowMovieCursor(bool show) {
    const bool previous = m_movieCursorShown;
    m_movieCursorShown = show;
    m_host.SetCursorShape(show && m_cursorVisible ? m_currentCursor : VQCursorShape::none);
    return previous;
}

bool VQPlaybackView::CopyPixels(const VQRect& rect, uint8_t* rgb, size_t stride) const {
    return VQCopyViewPixels(m_player ? &m_player->GetMainRasterizer() : nullptr, rect, rgb, stride);
}

bool VQCopyViewPixels(const VQRasterizer* rasterizer, const VQRect& rect, uint8_t* rgb, size_t stride) {
    if (rect.IsEmpty() || rect.right <= rect.left || rect.bottom <= rect.top) return false;
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* out = rgb + size_t(row) * stride;
        const int32_t y = rect.top + row;
        for (int32_t column = 0; column < width; ++column, out += 3) {
            const int32_t x = rect.left + column;
            if (rasterizer && x >= 0 && y >= 0 && x < rasterizer->GetWidth() && y < rasterizer->GetHeight()) {
                // B, G, R, A, premultiplied: over black, as the screen shows it.
                const uint8_t* in = rasterizer->GetTargetRow(y) + size_t(x) * 4;
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            } else {
                out[0] = uint8_t(VQPlaybackView::kEmptyColor >> 16);
                out[1] = uint8_t(VQPlaybackView::kEmptyColor >> 8);
                out[2] = uint8_t(VQPlaybackView::kEmptyColor);
            }
        }
    }
    return true;
}
