#pragma once
// VQRendererWindow: a window that owns one movie player and shows it, without the
// window: the toolkit side implements the host and turns its events into the On...
// calls. A frame timer drives the player while it plays; each tick repaints only the
// rectangle the player reports as changed; mouse and keys go to the player; a click
// released over the movie's "mPlayButton" plays and over "mPauseButton" pauses.
// The About box and the font sample show movies this way.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/geometry/VQRect.h"
#include "platform/timer/VQFrameTimer.h"
#include "players/view/VQPlaybackView.h"

class VQRenderer;
class VQPlayerDisplayObject;

class VQRendererWindowHost {
public:
    virtual ~VQRendererWindowHost() = default;
    // Puts this part of the window (right and bottom exclusive) on screen now.
    virtual void Repaint(const VQRect& pixels) = 0;
    virtual void StartTimer(uint32_t periodMs) = 0;
    virtual void StopTimer() = 0;
    virtual void SetCursorShape(VQCursorShape shape) = 0;
    virtual void GetClientSize(int32_t& width, int32_t& height) const = 0;
};

class VQRendererWindow {
public:
    // Movies of the window until one says otherwise.
    static constexpr int32_t kNominalWidth = 800, kNominalHeight = 600;
    static constexpr uint32_t kEmptyBackground = 0xFFFFFFFF;  // opaque white, red in the high byte
    static constexpr int32_t kEmptyFrameRate = 7680;          // 30 frames a second, 8.8 fixed point

    // versionText: what the movies' scripts read as the player's version.
    VQRendererWindow(VQRendererWindowHost& host, const VQTimerClock& clock, std::string versionText);
    ~VQRendererWindow();
    VQRendererWindow(const VQRendererWindow&) = delete;
    VQRendererWindow& operator=(const VQRendererWindow&) = delete;

    // A fresh player with an empty white movie of the nominal size, paused, no timer.
    void CreateEmptyMovie();
    // A fresh player playing a built-in movie; the nominal size becomes the movie's.
    // False when the resource is no movie (the player keeps an empty level then).
    bool LoadMovieResource(uint32_t resourceId, const char16_t* resourceType);
    void Play();
    void Pause();
    void RestartPlayback();
    void FitViewToClient();

    // ---- events of the window ----
    void OnTimer();
    void OnSize();
    // event: 3 move, 4 button down, 5 button up.
    void OnMouse(int32_t x, int32_t y, int event, bool leftDown);
    void OnKey(uint16_t virtualKey, uint16_t character, bool down);

    // The view's pixels as 24-bit RGB rows; false when the rectangle is empty.
    bool CopyPixels(const VQRect& rect, uint8_t* rgb, size_t stride) const;

    bool IsPlaying() const { return m_playing; }
    int32_t GetNominalWidth() const { return m_width; }
    int32_t GetNominalHeight() const { return m_height; }
    VQRenderer* GetPlayer() const { return m_player.get(); }
    VQPlayerDisplayObject* GetRootInstance() const;
    // Sets a text field that is a member of the root ("mMajorVersion"); false without it.
    bool SetRootFieldText(const char16_t* name, const std::string& text);
    std::string GetRootFieldText(const char16_t* name) const;
    // The player's show-cursor question: returns the previous state.
    bool ShowCursor(bool show);
    int64_t NowMs() const;

private:
    void NewPlayer();
    void ResetTimer();

    VQRendererWindowHost& m_host;
    const VQTimerClock& m_clock;
    std::string m_versionText;
    std::unique_ptr<VQRenderer> m_player;
    int32_t m_width = kNominalWidth;
    int32_t m_height = kNominalHeight;
    bool m_playing = true;
    bool m_cursorVisible = true;
    VQCursorShape m_cursor = VQCursorShape::arrow;
};
