#pragma once
// Rectangle helpers of the player that keep the empty rectangle (all fields INT_MIN)
// empty: the foundation's operations wrap or give the all-zero rectangle for it.

#include "foundation/geometry/VQRect.h"
#include "swf/transform/VQRenderMatrix.h"

// The bounds of the mapped rectangle; empty stays empty.
inline VQRect VQMapRect(const VQRenderMatrix& matrix, const VQRect& rect) {
    VQRect out;
    if (rect.IsEmpty()) return out;
    matrix.TransformRect(out, rect);
    return out;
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
