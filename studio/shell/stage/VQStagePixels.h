#pragma once
// Small pixel rectangles of the stage's pane: left and top inside, right and bottom
// outside (the toolkit's convention, unlike VQRect's inclusive twips); an empty one has
// no pixel.

#include <algorithm>
#include <cstdint>

#include "foundation/geometry/VQRect.h"

namespace VQStagePixels {

inline bool HasPixels(const VQRect& r) { return !r.IsEmpty() && r.right > r.left && r.bottom > r.top; }

// The pixels in both; an empty rectangle when they do not overlap.
inline VQRect Intersect(const VQRect& a, const VQRect& b) {
    if (!HasPixels(a) || !HasPixels(b)) return VQRect();
    const VQRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom));
    return HasPixels(r) ? r : VQRect();
}

// The smallest rectangle holding both (an empty operand is left out).
inline VQRect Union(const VQRect& a, const VQRect& b) {
    if (!HasPixels(a)) return HasPixels(b) ? b : VQRect();
    if (!HasPixels(b)) return a;
    return VQRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom));
}

inline VQRect Moved(VQRect r, int32_t dx, int32_t dy) {
    if (HasPixels(r)) r = VQRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
    return r;
}

}  // namespace VQStagePixels
