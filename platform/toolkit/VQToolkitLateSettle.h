#pragma once
// VQToolkitLateSettle: the window manager's size after the frame stopped waiting for it.
// The frame declares its view settled when the manager has given the size asked for, or
// when the wait for it ran out; a manager slower than the wait gives that size later, and
// what was laid out for the start-up size would keep it. After a settle the wait forced,
// the first size of the view that differs from the one it settled at, with the window at
// the size asked for, settles the view once more. No toolkit types: the frame feeds it.

#include <cstdint>

class VQToolkitLateSettle {
public:
    // The view settled at this size; forced: the wait ran out before the manager's size came.
    void OnSettled(int32_t width, int32_t height, bool forced) {
        m_watching = forced;
        m_width = width;
        m_height = height;
    }
    // A size of the view, and whether the window has the size asked for: true, once, for
    // the size that settles the view late.
    bool OnSize(int32_t width, int32_t height, bool askedSize) {
        if (!m_watching || !askedSize || (width == m_width && height == m_height)) return false;
        m_watching = false;
        return true;
    }

private:
    bool m_watching = false;
    int32_t m_width = 0, m_height = 0;
};
