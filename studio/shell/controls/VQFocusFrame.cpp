#include "studio/shell/controls/VQFocusFrame.h"

#include <cstddef>

void DrawFocusFrame(std::vector<uint32_t>& pixels, int32_t width, int32_t height, int32_t left, int32_t top,
                    int32_t right, int32_t bottom, uint32_t darkShadow, uint32_t highlight) {
    if (right <= left || bottom <= top || size_t(width) * size_t(height) > pixels.size()) return;
    auto plot = [&](int32_t x, int32_t y, uint32_t colour) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[size_t(y) * size_t(width) + size_t(x)] = colour;
    };
    // Drawn as two pens draw them, each line without its end point: the left edge from
    // the bottom row up, on along the top; then the right edge down and the bottom edge
    // back to the left.
    for (int32_t y = bottom - 1; y > top; --y) plot(left, y, darkShadow);
    for (int32_t x = left; x < right - 1; ++x) plot(x, top, darkShadow);
    for (int32_t y = top; y < bottom - 1; ++y) plot(right - 1, y, highlight);
    for (int32_t x = right - 1; x > left; --x) plot(x, bottom - 1, highlight);
}
