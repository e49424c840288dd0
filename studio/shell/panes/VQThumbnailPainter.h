#pragma once
// Draws a thumbnail page into 24-bit RGB rows without a toolkit: the face colour, each
// visible cell's fitted preview picture centred in its frame, the tint of an asset
// whose source file changed, the progress strip of one still loading, and the frame.
// The page's window hands the rows to the toolkit as they are.

#include <cstddef>
#include <cstdint>

class VQMemoryDIB;
class VQThumbnailPalette;

namespace VQThumbnailColours {
constexpr uint32_t kFace = 0xF0F0F0;
constexpr uint32_t kDarkShadow = 0x696969;
constexpr uint32_t kLight = 0xFFFFFF;
constexpr uint32_t kOutdated = 0x804040;  // RGB(128, 64, 64)
constexpr uint32_t kProgress = 0xD8D8D8;
constexpr uint32_t kSelected = 0x3399FF;
}  // namespace VQThumbnailColours

// The rectangle (x, y, width, height) of the page, in client pixels, drawn into rgb
// (stride bytes a row); selected is the index of the cell drawn highlighted (-1: none).
void VQPaintThumbnailPage(const VQThumbnailPalette& palette, int32_t x, int32_t y, int32_t width, int32_t height,
                          uint8_t* rgb, size_t stride, int32_t selected = -1);

// Draws one picture fitted (aspect kept, centred) into the cell (cx, cy, cw, ch) of a
// target whose top left is at (x, y): opacity 255 copies, less blends over what is
// there. Pixels outside the target rectangle are skipped.
void VQPaintFittedPicture(const VQMemoryDIB& picture, int32_t cx, int32_t cy, int32_t cw, int32_t ch, int32_t x,
                          int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride, uint8_t opacity);

// A rectangle of a window's pixels being drawn: its place in the window and its RGB
// rows, stride bytes apart.
struct VQPaneTarget {
    int32_t x = 0, y = 0, width = 0, height = 0;
    uint8_t* rgb = nullptr;
    size_t stride = 0;
};

// Fills the rectangle (fx, fy, fw, fh) of the window with colour 0xRRGGBB; pixels
// outside the target are skipped.
void VQFillPanePixels(const VQPaneTarget& target, int32_t fx, int32_t fy, int32_t fw, int32_t fh, uint32_t colour);
