#pragma once
// VQRasterBandSweep: the crossings of a band of sub-rows, row after row, already in the
// order the scan converter walks them (by x, and in the order the pieces were added among
// equal x). The band's straight pieces (edges and chords of curves) are added once with
// their x at their first row and their step per row; the sweep keeps the pieces that
// cross the current row in order from one row to the next, where they rarely change
// places, instead of sorting every row's crossings afresh.
//
// The plain form is VQRasterizer::GetRow: each row's crossings in the order they were
// entered, sorted by the scan converter (tests compare the two).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/raster/VQRasterEdge.h"

// Each worker has a sweep: on cache lines of its own, as its fields change every row.
class alignas(64) VQRasterBandSweep {
public:
    // Crossing x are kept within +-this (16.16 sub-samples).
    static constexpr int64_t kCoordinateLimit = int64_t(1) << 30;

    // Starts a band of sub-rows firstRow .. lastRow with no pieces. With followsSwept, the
    // band goes on from the band this sweep has just swept to its end, and the pieces that
    // cross from that band into this one are added here in the same order as there (as the
    // band lists give them): they then start this band in the order they ended the other,
    // which is nearly sorted, instead of in the order added.
    void Begin(int32_t firstRow, int32_t lastRow, bool followsSwept = false);
    // A piece crossing sub-rows firstRow .. lastRow at x (16.16 sub-samples, as stored in
    // the crossing) in its first row in the band, x + slope in the next row and so on. A
    // piece that comes from above the band gives the band's first row - 1 as its firstRow;
    // lastRow may lie below the band. Pieces are added in entry order.
    void Add(int32_t firstRow, int32_t lastRow, int64_t x, int64_t slope, int8_t direction, uint8_t flags,
             VQRasterFillStyle* styleA, VQRasterFillStyle* styleB) {
        // One count for both lists, whose records are kept from band to band.
        const size_t at = m_count;
        if (at == m_pieces.size()) [[unlikely]] Grow();
        m_pieces[at] = {x, slope, firstRow, lastRow};
        m_crossings[at] = {0, direction, flags, styleA, styleB};
        m_count = at + 1;
    }
    bool IsEmpty() const { return m_count == 0; }
    // The crossings of the next sub-row of the band (the first call gives firstRow) in x
    // order: each entry of order[] holds a crossing's x in its high 32 bits (offset by
    // 2^31, so that the entries sort as unsigned numbers) and its index in crossings[] in its
    // low 32 bits; the x stored in the crossing itself is not kept. Valid until the next call.
    struct Row {
        const VQRasterCrossing* crossings;
        const uint64_t* order;
        uint32_t count;
    };
    Row NextRow();

private:
    struct Piece {
        int64_t x;  // in the current row, unclamped
        int64_t slope;
        int32_t first;  // as added: the row above the band for a piece from there
        int32_t last;
    };
    // Sort key of a piece in a row: its crossing's x (offset to unsigned) above the piece's
    // index, so that equal x keep the order of adding and the key names the piece.
    static uint64_t Key(int64_t x, uint32_t piece);
    void Start();
    void Grow();
    // Keeps the pieces that reach into the next band, in the order the band ends with them,
    // as their ranks among those pieces in the order added (m_rankOf, set by Start).
    void CarryOrder();
    // The first row's pieces that come from the band before, in the order carried.
    void StartFromCarried();

    int32_t m_firstRow = 0;
    int32_t m_lastRow = -1;
    int32_t m_row = 0;  // the row NextRow gives next
    bool m_started = false;
    // The band's pieces are the first m_count records of each.
    size_t m_count = 0;
    std::vector<Piece> m_pieces;
    // Each piece's crossing (all but its x).
    std::vector<VQRasterCrossing> m_crossings;
    // Pieces by first row: m_startOf[r - firstRow + 1] .. m_startOf[r - firstRow + 2] in
    // m_byStart, after those carried over (m_startOf[0] .. m_startOf[1]).
    std::vector<uint32_t> m_startOf;
    std::vector<uint32_t> m_byStart;
    std::vector<uint32_t> m_next;
    // The pieces of the current row by key, and the scratch of the next row's merge.
    std::vector<uint64_t> m_active;
    std::vector<uint64_t> m_merged;
    std::vector<uint64_t> m_entering;
    // The ranks of the pieces carried over from the band before, in the order it ended
    // with them (valid while m_carrying), and this band's pieces from before, by rank.
    bool m_carrying = false;
    std::vector<uint32_t> m_carried;
    std::vector<uint32_t> m_rankOf;
    uint32_t m_goingOn = 0;  // how many pieces reach into the next band
};
