#pragma once
// VQToolkitSizeRestore: the size a window takes back after full screen. When full screen
// is left, the window manager restores a size of its own (the one it saved when the
// window was mapped, say), and its size events may come before or after the program's
// own request. For a short while after leaving, every size event that reports another
// client size than the one wanted is answered by asking for the wanted size again (a
// bounded number of times, so that a window manager that refuses cannot make a loop);
// after that, sizes the user gives the window are left alone. No toolkit types: the frame
// feeds it.

#include <cstdint>

class VQToolkitSizeRestore {
public:
    // How long after leaving full screen foreign sizes are corrected, and how often.
    static constexpr int64_t kWindowMs = 1500;
    static constexpr int kMaxRequests = 8;

    // The client size the window should have out of full screen (the stage's, or the
    // size it had before full screen).
    void SetWanted(int32_t width, int32_t height) {
        m_width = width;
        m_height = height;
    }
    bool HasWanted() const { return m_width > 0 && m_height > 0; }
    int32_t GetWantedWidth() const { return m_width; }
    int32_t GetWantedHeight() const { return m_height; }

    // Full screen is entered: without a wanted size, the size the window had is kept.
    void OnEnterFullScreen(int32_t width, int32_t height) {
        if (!HasWanted()) SetWanted(width, height);
        m_restoreUntil = -1;
    }
    // Full screen is left at nowMs: the wanted size is to be asked for (true when there is one).
    bool OnLeaveFullScreen(int64_t nowMs) {
        if (!HasWanted()) return false;
        m_restoreUntil = nowMs + kWindowMs;
        m_requests = 1;
        return true;
    }
    // A size event: true when the wanted size is to be asked for again.
    bool OnSize(int32_t width, int32_t height, bool fullScreen, int64_t nowMs) {
        if (fullScreen || m_restoreUntil < 0) return false;
        if (nowMs > m_restoreUntil) {
            m_restoreUntil = -1;
            return false;
        }
        if (width == m_width && height == m_height) return false;
        if (m_requests >= kMaxRequests) return false;
        ++m_requests;
        return true;
    }
    bool IsRestoring() const { return m_restoreUntil >= 0; }

private:
    int32_t m_width = 0, m_height = 0;
    int64_t m_restoreUntil = -1;
    int m_requests = 0;
};
