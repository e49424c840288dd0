#pragma once
// The scroll position of a pane's list along one axis: the content's extent, the
// client's length and the offset, held between 0 and extent - client + 1 (the list
// panes let the last pixel row go, as the scroll bar's page does). A scroll that would
// not move answers 0, so a caller moves its items only when something changed.

#include <cstdint>

class VQPaneScroll {
public:
    enum class Step { kLineBack, kLineForward, kPageBack, kPageForward, kThumb };

    void SetExtent(int32_t extent) { m_extent = extent < 0 ? 0 : extent; }
    void SetClientLength(int32_t length) { m_client = length < 0 ? 0 : length; }
    int32_t GetExtent() const { return m_extent; }
    int32_t GetClientLength() const { return m_client; }
    int32_t GetPosition() const { return m_position; }
    // The largest position; 0 when the content fits.
    int32_t GetLimit() const;
    // Whether the scroll bar is enabled: the content is longer than the client.
    bool IsScrollable() const { return m_client < m_extent; }
    // Back to the top, as a relayout does.
    void Reset() { m_position = 0; }

    // Moves by a line (the item pitch), a page (the client length) or to the thumb's
    // position, held within 0..limit; answers the change of position (0 at a limit).
    int32_t Scroll(Step step, int32_t pitch, int32_t thumb = 0);
    // Moves to the position, held within 0..limit; answers the change.
    int32_t ScrollTo(int32_t position);
    // Brings the item [start, start + length) of content coordinates into view when any
    // part of it lies outside the client: its middle goes to the client's middle (as
    // far as the limits allow). Answers the change.
    int32_t ScrollIntoView(int32_t start, int32_t length);

private:
    int32_t m_extent = 0;
    int32_t m_client = 0;
    int32_t m_position = 0;
};
