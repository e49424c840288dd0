/*
 * Copies a rectangle of a picture row by row, testing each position against its bounds, so callers
 * may ask for areas beyond its edges.
 */
#include "studio/shell/actmap/VQAppPixelsOfDib.h"

#include "foundation/image/VQMemoryDIB.h"

void VQCopyDibPixels(const VQMemoryDIB& picture, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb,
                     size_t stride) {
    // A picture that is invalid or not 32-bit is never read; the whole rectangle turns grey.
    const bool valid = picture.IsValid() && picture.GetBitsPerPixel() == 32;
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* out = rgb + size_t(row) * stride;
        const int32_t py = y + row;
        const bool rowInside = valid && py >= 0 && py < picture.GetHeight();
        const uint8_t* in = rowInside ? picture.GetRow(py) : nullptr;
        for (int32_t column = 0; column < width; ++column, out += 3) {
            const int32_t px = x + column;
            if (in && px >= 0 && px < picture.GetWidth()) {
                const uint8_t* p = in + 4 * size_t(px);
                // Red and blue change places: bytes 10, 20, 30 become 30, 20, 10.
                out[0] = p[2], out[1] = p[1], out[2] = p[0];
            } else {
                out[0] = out[1] = out[2] = 0xC0;
            }
        }
    }
}
