#pragma once
// The layout of the scene strip: one thumbnail per scene of the current act, the act's
// own first, running left to right when the strip is wider than high and top to bottom
// otherwise. Each thumbnail is the scene's picture at the presentation's aspect with a
// 25-pixel toolbar below it.
//
// Sizes: the picture fits, at the aspect, into (unbounded, client height - scroll bar
// - 37) across a wide strip or (client width - scroll bar - 12, unbounded) down a tall
// one (a square of the bounded side without an aspect). Thumbnail = (picture width -
// 1, picture height + 25); pitch = (picture width + 5, picture height + 29); the first
// thumbnail sits at (6, 8).

#include <cstdint>

#include "studio/shell/panes/VQPaneGeometry.h"
#include "studio/shell/panes/VQPaneScroll.h"

class VQSceneStripLayout {
public:
    void SetScrollBarWidth(int32_t width) { m_scrollBarWidth = width; }
    void SetAspect(int32_t width, int32_t height);
    // Any resize takes the orientation from the client's shape and lays out again.
    void Resize(int32_t clientWidth, int32_t clientHeight);
    // Lays out count thumbnails; the scroll goes back to the start.
    void Layout(int32_t count);

    bool IsHorizontal() const { return m_horizontal; }
    VQPaneSize GetClientSize() const { return {m_clientWidth, m_clientHeight}; }
    int32_t GetCount() const { return m_count; }
    VQPaneSize GetItemSize() const { return m_item; }
    VQPaneSize GetPitch() const { return m_pitch; }
    // Pitch x count + 3 across, + 8 down.
    int32_t GetExtent() const { return m_scroll.GetExtent(); }
    VQPaneScroll& Scroll() { return m_scroll; }
    const VQPaneScroll& Scroll() const { return m_scroll; }

    // The thumbnail's rectangle in client coordinates (the scroll applied).
    VQPaneRect ItemRect(int32_t index) const;
    // Scrolls the thumbnail into view along the strip's direction (across a wide strip
    // as well as down a tall one); answers the change.
    int32_t ScrollIntoView(int32_t index);

private:
    void Measure();

    int32_t m_scrollBarWidth = 0;
    int32_t m_aspectWidth = 0;
    int32_t m_aspectHeight = 0;
    int32_t m_clientWidth = 0;
    int32_t m_clientHeight = 0;
    bool m_horizontal = false;
    int32_t m_count = 0;
    VQPaneSize m_item;
    VQPaneSize m_pitch;
    VQPaneScroll m_scroll;
};
