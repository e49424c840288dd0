#pragma once
// The records that carry geometry into the rasterizer: the raster edge a definition hands
// over, and the crossing the rasterizer keeps for each sub-row an edge passes.

#include <cstdint>

#include "foundation/geometry/VQPoint.h"

class VQRasterFillStyle;

// One straight or quadratic edge in 16.16 sub-sample coordinates (pixel x n x 65536).
// Plain data owned by the caller.
struct VQRasterEdge {
    enum Flags : uint8_t {
        kCurve = 1,    // quadratic: the control point is used
        kNonZero = 2,  // non-zero winding: crossings count instead of toggling
    };

    VQRasterFillStyle* styleA = nullptr;  // the fills on the two sides; either may be null
    VQRasterFillStyle* styleB = nullptr;
    VQPoint start;
    VQPoint control;
    VQPoint end;
    // 0 at a real vertex; non-zero where the edge was cut out of a longer curve (1 at a cut
    // at a vertical extremum, 2 at a cut made by halving) or where its stroke goes on from
    // the edge before (kJoinedMark, set by the rasterizer). Strokes get flat caps there.
    uint8_t startMark = 0;
    uint8_t endMark = 0;
    uint8_t direction = 0;  // set by the rasterizer: 1 downwards as given, 0xFF turned round
    uint8_t flags = 0;

    static constexpr uint8_t kJoinedMark = 3;

    bool IsCurve() const { return (flags & kCurve) != 0; }
};

// The crossing of an entered edge with one sub-row: x in 16.16 sub-samples (its integer
// part picks the pixel and the sub-column) and what the scan converter needs of the edge.
struct VQRasterCrossing {
    int32_t x;
    int8_t direction;  // +1 for an edge running downwards, -1 for one turned round
    uint8_t flags;     // the edge's flags (kNonZero)
    VQRasterFillStyle* styleA;
    VQRasterFillStyle* styleB;
};

// The sort key of a crossing in a sub-row: its x (offset by 2^31, so that keys sort as
// unsigned numbers) in the high 32 bits above an index in the low 32 bits, which keeps
// equal x in index order and names the crossing.
inline uint64_t VQCrossingSortKey(int32_t x, uint32_t index) {
    return uint64_t(uint32_t(x) ^ 0x80000000u) << 32 | index;
}
inline int32_t VQCrossingKeyX(uint64_t key) { return int32_t(uint32_t(key >> 32) ^ 0x80000000u); }

// The crossings of one sub-row, in the order they were entered; the scan converter orders
// them by x, keeping that order among equal x.
struct VQRasterRow {
    const VQRasterCrossing* crossings = nullptr;
    uint32_t count = 0;
};
