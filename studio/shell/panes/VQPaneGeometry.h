#pragma once
// Small geometry shared by the panes' layouts: sizes, and the largest size of an
// aspect's proportions inside a box.

#include <cstdint>

struct VQPaneSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const VQPaneSize&) const = default;
};

struct VQPaneRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool Contains(int32_t px, int32_t py) const { return px >= x && py >= y && px < x + width && py < y + height; }
    bool operator==(const VQPaneRect&) const = default;
};

// The largest size with the proportions aspectWidth : aspectHeight inside the box; the
// box itself when the aspect or the box has a side of 0 or less (the presentation
// aspect's rule).
VQPaneSize VQFitToAspect(int32_t aspectWidth, int32_t aspectHeight, VQPaneSize box);
