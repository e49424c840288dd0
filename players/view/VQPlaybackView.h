#pragma once
// VQPlaybackView: the players' playback view without a window. It builds the presentation
// player for a loaded viewer file, drives it from the frame timer's ticks on the
// monotonic clock, hands the changed rectangles to the window to paint, forwards mouse
// and keys (through the shared key table) to the player, answers the player's host
// questions, and keeps the full-screen and cursor rules:
//
// - full screen is entered idempotently and left with Escape (unless the show's scene
//   picker is open: then Escape belongs to the show); the window is never resized while
//   in full screen;
// - in full screen the pointer hides once it has stood still for 2000 ms, and shows
//   again only after a move of more than 3 pixels on either axis from where it hid;
// - a tick's dirty rectangle (grown by one pixel to cover the rasterizer's last column
//   and row) is the only part repainted;
// - the frame timer ticks at the player's host period only while there is work for it
//   (a scene in progress, an interval, a region to draw): otherwise the next tick waits
//   for the next thing due (a frame, an interval, a scene's auto-advance, the pointer's
//   hiding), so an idle show wakes the program once a frame at most.
//
// The window side (the toolkit) implements VQPlaybackViewHost and turns its events into
// the On... calls; tests drive it with a manual clock and a recording host.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/geometry/VQPoint.h"
#include "foundation/geometry/VQRect.h"
#include "platform/timer/VQFrameTimer.h"
#include "players/view/VQKeyStates.h"
#include "presentation/live/VQLiveSender.h"

class VQPresentation;
class VQPresentationRenderer;
class VQRasterizer;
class VQViewerFile;

// The pointer shapes over the view. The player's cursor kinds 1 (hand), 2 (the third
// shape) and 3 (text) map to hand, grab and text; any other kind is the arrow.
enum class VQCursorShape { none, arrow, hand, grab, text };
VQCursorShape VQCursorShapeOfKind(int playerCursorKind);

// Pixels of a player's picture (the rasterizer's B, G, R, A rows, premultiplied) as 24-bit
// RGB rows stride bytes apart; outside the picture, or without one, the empty view's grey.
// False when the rectangle is empty.
bool VQCopyViewPixels(const VQRasterizer* rasterizer, const VQRect& rect, uint8_t* rgb, size_t stride);

class VQPlaybackViewHost {
public:
    virtual ~VQPlaybackViewHost() = default;
    // Puts this part of the view's pixels (right and bottom exclusive) on screen, taking
    // them from VQPlaybackView::CopyPixels.
    virtual void Repaint(const VQRect& pixels) = 0;
    virtual void SetCursorShape(VQCursorShape shape) = 0;
    virtual bool IsFullScreen() const = 0;
    virtual void SetFullScreen(bool on) = 0;
    // Sizes the window so that the view's client area is width x height pixels.
    virtual void FitClientSize(int32_t width, int32_t height) = 0;
    virtual void GetClientSize(int32_t& width, int32_t& height) const = 0;
    // Where the pointer is, in view pixels.
    virtual VQPoint GetPointerPosition() const = 0;
    // The frame timer: ticks every period until stopped, at most one pending; each
    // reaches VQPlaybackView::OnTick on the loop's thread.
    virtual void StartFrameTimer(uint32_t periodMs) = 0;
    virtual void StopFrameTimer() = 0;
    // While the timer runs: the next tick comes at this time of the view's clock (ms),
    // and the period's rhythm goes on from there.
    virtual void SetNextTick(int64_t dueMs) = 0;
    // The program's exit command, run later from the loop (a script asked for it).
    virtual void PostExit() = 0;
};

class VQPlaybackView {
public:
    static constexpr int64_t kCursorHideDelayMs = 2000;
    // A hidden pointer shows again after a move of more than this many pixels.
    static constexpr int32_t kCursorMoveThreshold = 3;
    // Mouse events as the player takes them.
    static constexpr int kMouseMove = 3, kMouseDown = 4, kMouseUp = 5;
    static constexpr uint16_t kEscapeKey = 27;
    // The background of a view without a show.
    static constexpr uint32_t kEmptyColor = 0xC0C0C0;

    // clock: the monotonic time source of the player and the cursor rule.
    VQPlaybackView(VQPlaybackViewHost& host, const VQTimerClock& clock);
    ~VQPlaybackView();
    VQPlaybackView(const VQPlaybackView&) = delete;
    VQPlaybackView& operator=(const VQPlaybackView&) = delete;

    // Builds the player for the content and starts the show: the window is fitted to the
    // stage (or, when the presentation asks for it, goes full screen) and the frame timer
    // runs. The content must stay loaded while the show plays. False when it holds no
    // presentation.
    bool Play(const VQViewerFile& content, const std::string& versionText);
    // Whether shows started from now on sound through the sound device (off by default:
    // the tests' shows stay silent).
    void SetSoundOutput(bool on) { m_soundOutput = on; }
    // The live presentation: shows started from now on send a datagram for each scene
    // reached (the presenter's side) to the settings' peer port and destination, and to
    // the own port. Without it (or with port 0) nothing is sent.
    void SetLiveSettings(const VQLiveSettings& settings) { m_liveSettings = settings; }
    // What its shows send through (the presenter's endpoint listens to it and answers with it).
    VQLiveSender& GetLiveSender() { return m_liveSender; }
    // Stops the show and drops the player; the view shows grey.
    void Close();
    bool IsPlaying() const { return m_player != nullptr; }
    VQPresentationRenderer* GetPlayer() const { return m_player.get(); }
    VQPresentation* GetPresentation() const;

    // ---- events of the window ----
    void OnTick();
    void OnSize(int32_t width, int32_t height);
    // event: kMouseMove, kMouseDown or kMouseUp; a double click is a down with the flag.
    void OnMouse(int32_t x, int32_t y, int event, bool leftDown, bool doubleClick);
    // A key press or release: the toolkit's key code and the character typed (0 when none),
    // as VQViewKeyJoiner joins them (see VQToolkitKeys).
    void OnKey(int toolkitKeyCode, uint32_t unicode, bool down);
    // The full-screen command: nothing when already in full screen.
    void EnterFullScreen();
    // Sizes the window to the stage (unless in full screen) and the player's view to the
    // window's client area; with fit, a presentation that asks for full screen enters it.
    void FitToMovie(bool fit);
    // Restarts the frame timer at the player's period and resumes the player; then
    // FitToMovie(fit).
    void RestartFrameTimer(bool fit);
    // When the next tick is needed (view clock, ms), after the last tick or event: not
    // sooner than a host period after the last tick, not later than a frame of level 0
    // after it; -1 without a show.
    int64_t GetNextTickDue() const;

    // The view's pixels of rect as 24-bit RGB rows (stride bytes apart); grey without a
    // show. False when the rectangle is empty.
    bool CopyPixels(const VQRect& rect, uint8_t* rgb, size_t stride) const;

    // ---- state the window and the tests read ----
    int64_t NowMs() const;
    bool IsCursorVisible() const { return m_cursorVisible; }
    bool IsMovieCursorShown() const { return m_movieCursorShown; }
    VQCursorShape GetCurrentCursor() const { return m_currentCursor; }
    int64_t GetLastMoveTime() const { return m_lastMoveTime; }
    uint64_t GetTickCount() const { return m_ticks; }
    // The rectangle the last tick repainted (empty when it drew nothing).
    const VQRect& GetLastPainted() const { return m_lastPainted; }

    // The player's key-state question: a key held down, and one pressed an odd number of
    // times (toggled), as the view saw them.
    bool GetKeyState(uint16_t virtualKey, bool& down, bool& toggled) const;
    // The player's show-cursor question (public for the player's callback).
    bool ShowMovieCursor(bool show);
    // The script native "OnTestEnd" posts the exit command.
    void RequestExit() { m_host.PostExit(); }

private:
    void PaintDirty(const VQRect& dirty);
    // Tells the host when the next tick is needed (GetNextTickDue).
    void ScheduleNextTick();
    int64_t GetHostPeriod() const;
    void FitWindowToStage();
    void ApplyCursor();
    bool IsPickerOpen() const;
    void LeaveFullScreen();

    VQPlaybackViewHost& m_host;
    const VQTimerClock& m_clock;
    std::unique_ptr<VQPresentationRenderer> m_player;
    VQLiveSettings m_liveSettings;
    VQLiveUdpTransport m_liveTransport{m_liveSettings};
    VQLiveSender m_liveSender{m_liveSettings, m_liveTransport};
    bool m_creating = false;
    bool m_soundOutput = false;
    bool m_movieCursorShown = true;
    bool m_cursorVisible = true;
    VQCursorShape m_currentCursor = VQCursorShape::arrow;
    int64_t m_lastMoveTime = 0;
    VQPoint m_lastCursorPosition{0, 0};
    uint64_t m_ticks = 0;
    int64_t m_lastTickMs = 0;  // the last tick, or the show's start
    VQKeyStates m_keyStates;
    VQRect m_lastPainted;
};
