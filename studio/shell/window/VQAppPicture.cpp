/*
 * Loads a picture resource into premultiplied pixels, blends it onto a window's pixel buffer and
 * copies such a buffer out as 24-bit rows. Load multiplies the alpha in once, so that BlendOnto
 * need only combine the pixels. Both drawing functions check each pixel against the bounds, so a
 * rectangle may lie partly or wholly outside.
 */
#include "studio/shell/window/VQAppPicture.h"

#include <cstddef>

#include "foundation/image/VQMemoryDIB.h"
#include "studio/shell/looks/VQLookSurface.h"

bool VQAppPicture::Load(uint32_t id, const char16_t* type) {
    // Emptied first, so that a failed load leaves no earlier picture behind.
    m_pixels.clear();
    m_width = m_height = 0;
    VQMemoryDIB image;
    // The loop below reads at least three bytes a pixel, so lower depths are refused.
    if (!image.LoadFromResource(id, type) || image.GetBitsPerPixel() < 24) return false;
    const int32_t bytes = image.GetBitsPerPixel() / 8;
    m_width = image.GetWidth();
    m_height = image.GetHeight();
    m_pixels.resize(size_t(m_width) * size_t(m_height));
    for (int32_t y = 0; y < m_height; ++y) {
        const uint8_t* row = image.GetRow(y);
        for (int32_t x = 0; x < m_width; ++x, row += bytes) {
            const uint32_t alpha = bytes == 4 ? row[3] : 255;
            // The source bytes lie in the order blue, green, red. Red 200 with alpha 128 becomes
            // 200 * 128 / 255 = 100.
            const uint32_t r = row[2] * alpha / 255, g = row[1] * alpha / 255, b = row[0] * alpha / 255;
            m_pixels[size_t(y) * size_t(m_width) + size_t(x)] = alpha << 24 | r << 16 | g << 8 | b;
        }
    }
    return true;
}

void VQAppPicture::BlendOnto(std::vector<uint32_t>& target, int32_t targetWidth, int32_t targetHeight, int32_t left,
                             int32_t top, int32_t opacity) const {
    for (int32_t y = 0; y < m_height; ++y) {
        const int32_t py = top + y;
        if (py < 0 || py >= targetHeight) continue;
        for (int32_t x = 0; x < m_width; ++x) {
            const int32_t px = left + x;
            if (px < 0 || px >= targetWidth) continue;
            uint32_t& out = target[size_t(py) * size_t(targetWidth) + size_t(px)];
            out = VQBlendPremultiplied(m_pixels[size_t(y) * size_t(m_width) + size_t(x)], out, uint32_t(opacity));
        }
    }
}

void VQAppCopyPixels(const std::vector<uint32_t>& pixels, int32_t width, int32_t height, int32_t x, int32_t y,
                     int32_t copyWidth, int32_t copyHeight, uint8_t* rgb, size_t stride, uint32_t fill) {
    for (int32_t row = 0; row < copyHeight; ++row)
        for (int32_t column = 0; column < copyWidth; ++column) {
            const int32_t px = x + column, py = y + row;
            // The last test covers a buffer shorter than width * height, such as one not filled
            // yet.
            const bool inside = px >= 0 && py >= 0 && px < width && py < height &&
                                size_t(py) * size_t(width) + size_t(px) < pixels.size();
            const uint32_t colour = inside ? pixels[size_t(py) * size_t(width) + size_t(px)] : fill;
            uint8_t* out = rgb + size_t(row) * stride + size_t(column) * 3;
            out[0] = uint8_t(colour >> 16), out[1] = uint8_t(colour >> 8), out[2] = uint8_t(colour);
        }
}
