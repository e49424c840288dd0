#pragma once
// Rectangle helpers of the player that keep the empty rectangle (all fields INT_MIN)
// empty: the foundation's operations wrap or give the all-zero rectangle for it.

#include <algorithm>
#include <cstdint>

#include "foundation/geometry/VQRect.h"
#include "swf/transform/VQRenderMatrix.h"

// The box around the four corners of a non-empty rectangle mapped as the matrix maps
// points, in 64 bits: {left, top, right, bottom}.
struct VQMappedBox {
    int64_t left, top, right, bottom;
};
inline VQMappedBox VQMapCorners(const VQRenderMatrix& matrix, const VQRect& rect) {
    auto times = [](int32_t fixed, int32_t v) { return (int64_t(fixed) * v) >> 16; };
    VQMappedBox box{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    for (const int32_t x : {rect.left, rect.right}) {
        for (const int32_t y : {rect.top, rect.bottom}) {
            const int64_t mx = times(matrix.a, x) + matrix.tx + (matrix.c != 0 ? times(matrix.c, y) : 0);
            const int64_t my = times(matrix.d, y) + matrix.ty + (matrix.b != 0 ? times(matrix.b, x) : 0);
            box.left = std::min(box.left, mx);
            box.right = std::max(box.right, mx);
            box.top = std::min(box.top, my);
            box.bottom = std::max(box.bottom, my);
        }
    }
    return box;
}

// The bounds of the mapped rectangle; empty stays empty. The corners are mapped as the
// matrix maps points, but in 64 bits and held to the int32 range (INT32_MIN marks the
// empty rectangle): content placed far away (an _x of 10^8 pixels) ends at the edge of
// the range instead of wrapping around to the other side.
inline VQRect VQMapRect(const VQRenderMatrix& matrix, const VQRect& rect) {
    VQRect out;
    if (rect.IsEmpty()) return out;
    if (rect.right == rect.left && rect.bottom == rect.top) return VQRect(0, 0, 0, 0);
    auto hold = [](int64_t v) { return int32_t(v < INT32_MIN + 1 ? INT32_MIN + 1 : v > INT32_MAX ? INT32_MAX : v); };
    const VQMappedBox box = VQMapCorners(matrix, rect);
    return VQRect(hold(box.left), hold(box.top), hold(box.right), hold(box.bottom));
}

// Grown by d on every side (clamped to the int32 range); empty stays empty.
inline VQRect VQGrowRect(const VQRect& rect, int32_t dx, int32_t dy) {
    if (rect.IsEmpty()) return rect;
    auto clamp = [](int64_t v) { return int32_t(v < INT32_MIN + 1 ? INT32_MIN + 1 : v > INT32_MAX ? INT32_MAX : v); };
    return VQRect(clamp(int64_t(rect.left) - dx), clamp(int64_t(rect.top) - dy), clamp(int64_t(rect.right) + dx),
                  clamp(int64_t(rect.bottom) + dy));
}

// Whether two non-empty rectangles share a point (edges inclusive).
inline bool VQRectsMeet(const VQRect& a, const VQRect& b) {
    return !a.IsEmpty() && !b.IsEmpty() && a.left <= b.right && b.left <= a.right && a.top <= b.bottom &&
           b.top <= a.bottom;
}

// Zero width and zero height: nothing to draw or redraw.
inline bool VQRectIsDegenerate(const VQRect& rect) { return rect.IsEmpty() || rect.IsZeroSize(); }
