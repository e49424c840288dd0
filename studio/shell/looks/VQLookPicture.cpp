/*
 * Hands out one buffer with the picture stretched over it, loading the picture on the first valid
 * request and stretching again only after the size changes.
 */
#include "studio/shell/looks/VQLookPicture.h"

const VQLookSurface* VQLookPicture::GetBuffer(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return nullptr;
    if (m_buffer.Width() != width || m_buffer.Height() != height) {
        m_buffer.Resize(width, height, kLookMissingPictureRgb);
        m_stretched = false;
    }
    if (m_state == State::notLoaded) {
        ++m_loads;
        // An empty picture counts as missing too; the buffer then keeps the plain colour Resize
        // gave it.
        m_state = m_loader && m_loader(m_picture) && m_picture.Width() > 0 && m_picture.Height() > 0
                      ? State::loaded
                      : State::missing;
    }
    if (m_state == State::loaded && !m_stretched) {
        // Nearest pixel of the picture for each pixel of the buffer.
        for (int32_t y = 0; y < height; ++y) {
            // The product is taken in 64 bits before dividing: picture height 100, buffer height
            // 40, row 39 reads row 97.
            const int32_t sy = int32_t(int64_t(y) * m_picture.Height() / height);
            for (int32_t x = 0; x < width; ++x)
                m_buffer.PixelRef(x, y) = m_picture.Pixel(int32_t(int64_t(x) * m_picture.Width() / width), sy);
        }
        m_stretched = true;
    }
    return &m_buffer;
}
