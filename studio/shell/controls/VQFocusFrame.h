#pragma once
// DrawFocusFrame: the one-pixel sunken frame the Studio's windows draw around a focused
// part, on pixels of our own (0xRRGGBB, rows top down). The left and top edges take the
// dark shadow, the right and bottom edges (one pixel inside the rectangle) the highlight.

#include <cstdint>
#include <vector>

namespace VQFocusFrameColours {
// The system's 3D dark shadow and button highlight colours.
constexpr uint32_t kDarkShadow = 0x696969, kHighlight = 0xFFFFFF;
}  // namespace VQFocusFrameColours

// The frame of the rectangle left, top, right, bottom (right and bottom exclusive) on
// pixels of width x height; what lies outside the pixels is cut.
void DrawFocusFrame(std::vector<uint32_t>& pixels, int32_t width, int32_t height, int32_t left, int32_t top,
                    int32_t right, int32_t bottom, uint32_t darkShadow = VQFocusFrameColours::kDarkShadow,
                    uint32_t highlight = VQFocusFrameColours::kHighlight);
