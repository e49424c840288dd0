#pragma once
// VQDrawingBudget: the edges that the drawing API's shapes of one player hold together.
// Every clip's drawing counts its edges here and takes a segment only while the player's
// drawings stay within the cap, so that however many clips a movie draws into, a frame
// draws (and memory holds) a bounded number of edges.

#include <cstdint>

class VQDrawingBudget {
public:
    // About a second's drawing of edges that cross the stage, on one core.
    static constexpr int64_t kMaxEdges = 1 << 16;

    bool Allows(int64_t edges) const { return m_held + edges <= m_cap; }
    // A drawing's edges came (positive) or went (negative).
    void Change(int64_t edges) { m_held += edges; }
    int64_t GetHeld() const { return m_held; }
    int64_t GetCap() const { return m_cap; }
    // For tests: a lower cap.
    void SetCap(int64_t cap) { m_cap = cap; }

private:
    int64_t m_held = 0;
    int64_t m_cap = kMaxEdges;
};
