#pragma once
// VQToolkitLateSettle: the window manager's size after the frame stopped waiting for it.
// The frame declares its view settled when the manager has given the size asked for, or
// when the wait for it ran out; a manager slower than the wait gives that size later, and
// what was laid out for the start-up size would keep it. After a settle the wait forced,
// the window's first size at the size asked for ends the watch: when the view's size
// differs from the one it settled at, the view settles once more; when it is the same,
// nothing needs laying out again, but the view's size is now the lasting one. No toolkit
// types: the frame feeds it.

#include <cstdint>

class VQToolkitLateSettle {
public:
    enum class Outcome {
        kNone,         // nothing changes
        kSizeFinal,    // the size asked for came and the view kept its size: no new layout
        kSettleAgain,  // the size asked for came with another view size: settle again
    };

    // The view settled at this size; forced: the wait ran out before the manager's size came.
    void OnSettled(int32_t width, int32_t height, bool forced) {
        m_watching = forced;
        m_width = width;
        m_height = height;
    }
    // A size of the view, and whether the window has the size asked for: the watch ends,
    // once, at the size asked for.
    Outcome OnSize(int32_t width, int32_t height, bool askedSize) {
        if (!m_watching || !askedSize) return Outcome::kNone;
        m_watching = false;
        return width == m_width && height == m_height ? Outcome::kSizeFinal : Outcome::kSettleAgain;
    }
    // Whether a forced settle still waits for the manager's size.
    bool IsWatching() const { return m_watching; }

private:
    bool m_watching = false;
    int32_t m_width = 0, m_height = 0;
};
