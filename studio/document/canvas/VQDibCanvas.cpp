/*
 * Draws rectangles, gradients, chevrons, pictures and coverage masks into the pixels of a 32-bit
 * VQMemoryDIB. Colours arrive with red in the lowest byte, and PixelOf turns them into the
 * picture's order with an opaque top byte. The rectangle, gradient and blending methods first pass
 * through Clip, which cuts their area to the picture and to the clip set by SetClip or
 * IntersectClip. That clip is shared state and stays in force for later calls until it is changed.
 */
#include "studio/document/canvas/VQDibCanvas.h"

#include <algorithm>

#include "foundation/image/VQMemoryDIB.h"

namespace {

// Red and blue change places: 0xD77800 has red 0x00, green 0x78 and blue 0xD7, and becomes
// 0xFF0078D7.
uint32_t PixelOf(uint32_t colorRef) {
    const uint32_t r = colorRef & 0xFF, g = (colorRef >> 8) & 0xFF, b = (colorRef >> 16) & 0xFF;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

}  // namespace

VQDibCanvas::VQDibCanvas(VQMemoryDIB& target) : m_target(target) {}

int32_t VQDibCanvas::Width() const { return m_target.IsValid() ? m_target.GetWidth() : 0; }
int32_t VQDibCanvas::Height() const { return m_target.IsValid() ? m_target.GetHeight() : 0; }

// Right and bottom are exclusive, and the four results count only when true is returned. On a 40 x
// 30 picture without a clip, (-5, 10, 50, 40) becomes left 0, top 10, right 40, bottom 30. An
// empty clip means that nothing is drawn, unlike no clip at all.
bool VQDibCanvas::Clip(const VQRect& rect, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const {
    if (rect.IsEmpty() || !m_target.IsValid() || m_target.GetBitsPerPixel() != 32) return false;
    left = std::max(rect.left, 0);
    top = std::max(rect.top, 0);
    right = std::min(rect.right, Width());
    bottom = std::min(rect.bottom, Height());
    if (m_hasClip) {
        if (m_clip.IsEmpty()) return false;
        left = std::max(left, m_clip.left);
        top = std::max(top, m_clip.top);
        right = std::min(right, m_clip.right);
        bottom = std::min(bottom, m_clip.bottom);
    }
    return left < right && top < bottom;
}

void VQDibCanvas::SetClip(const VQRect& clip) {
    m_clip = clip;
    m_hasClip = true;
}

void VQDibCanvas::IntersectClip(const VQRect& clip) {
    if (!m_hasClip) {
        SetClip(clip);
        return;
    }
    // Clips that do not overlap leave a rectangle with crossed edges. m_hasClip stays set, so Clip
    // then rejects all drawing instead of treating the canvas as unclipped.
    m_clip = VQRect(std::max(m_clip.left, clip.left), std::max(m_clip.top, clip.top),
                    std::min(m_clip.right, clip.right), std::min(m_clip.bottom, clip.bottom));
}

// Does not go through Clip, so the canvas's clip has no effect here.
void VQDibCanvas::Fill(uint32_t colorRef) {
    if (m_target.IsValid() && m_target.GetBitsPerPixel() == 32) m_target.Fill(PixelOf(colorRef));
}

void VQDibCanvas::FillRect(const VQRect& rect, uint32_t colorRef) {
    int32_t l, t, r, b;
    if (!Clip(rect, l, t, r, b)) return;
    const uint32_t pixel = PixelOf(colorRef);
    for (int32_t y = t; y < b; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(m_target.GetRow(y));
        std::fill(row + l, row + r, pixel);
    }
}

void VQDibCanvas::BlendRect(const VQRect& rect, uint32_t colorRef, uint8_t alpha) {
    int32_t l, t, r, b;
    if (!Clip(rect, l, t, r, b)) return;
    // The weights add up to 255, so alpha 0 keeps the old channel and 255 replaces it. Colour 200
    // at alpha 128 over 100 gives (200 * 128 + 100 * 127) / 255 = 150. The fourth byte of each
    // pixel is left alone.
    const uint32_t a = alpha, na = 255 - a;
    const uint32_t cr = (colorRef & 0xFF) * a, cg = ((colorRef >> 8) & 0xFF) * a, cb = ((colorRef >> 16) & 0xFF) * a;
    for (int32_t y = t; y < b; ++y) {
        uint8_t* p = m_target.GetRow(y) + 4 * size_t(l);
        for (int32_t x = l; x < r; ++x, p += 4) {
            p[0] = uint8_t((cb + p[0] * na) / 255);
            p[1] = uint8_t((cg + p[1] * na) / 255);
            p[2] = uint8_t((cr + p[2] * na) / 255);
        }
    }
}

// The four edges are one pixel thick and lie inside the rectangle. Each is clipped by itself, so a
// frame partly outside shows no false edge along the clip.
void VQDibCanvas::FrameRect(const VQRect& rect, uint32_t colorRef) {
    if (rect.IsEmpty()) return;
    FillRect(VQRect(rect.left, rect.top, rect.right, rect.top + 1), colorRef);
    FillRect(VQRect(rect.left, rect.bottom - 1, rect.right, rect.bottom), colorRef);
    FillRect(VQRect(rect.left, rect.top, rect.left + 1, rect.bottom), colorRef);
    FillRect(VQRect(rect.right - 1, rect.top, rect.right, rect.bottom), colorRef);
}

void VQDibCanvas::GradientRect(const VQRect& rect, uint32_t topColorRef, uint32_t bottomColorRef) {
    int32_t l, t, r, b;
    if (!Clip(rect, l, t, r, b)) return;
    const int64_t height = int64_t(rect.bottom) - rect.top;
    for (int32_t y = t; y < b; ++y) {
        uint32_t colorRef = 0;
        for (int shift : {0, 8, 16}) {
            const int64_t from = (topColorRef >> shift) & 0xFF, to = (bottomColorRef >> shift) & 0xFF;
            // The position is measured from rect.top and not from the clipped top, so a partly
            // hidden gradient keeps its colours. From 0 to 200 over 4 rows gives 0, 50, 100 and
            // 150; the end colour itself is not reached.
            colorRef |= uint32_t(from + (to - from) * (int64_t(y) - rect.top) / height) << shift;
        }
        auto* row = reinterpret_cast<uint32_t*>(m_target.GetRow(y));
        std::fill(row + l, row + r, PixelOf(colorRef));
    }
}

void VQDibCanvas::FillChevron(const VQRect& rect, uint32_t colorRef) {
    if (rect.IsEmpty()) return;
    const int64_t height = int64_t(rect.bottom) - rect.top;
    const int64_t width = int64_t(rect.right) - rect.left;
    if (height <= 0 || width <= 0) return;
    // Each row reaches further right the nearer it is to the middle.
    for (int32_t y = std::max(rect.top, 0); y < std::min(rect.bottom, Height()); ++y) {
        // Twice the distance between the row's centre and the middle, which keeps it whole for
        // even and odd heights. With height 5 and width 10 the distances are 4, 2, 0, 2, 4 and the
        // rows reach 2, 6, 10, 6, 2 pixels.
        const int64_t fromMiddle = std::llabs(2 * (int64_t(y) - rect.top) + 1 - height);
        const int64_t reach = width - width * fromMiddle / height;
        FillRect(VQRect(rect.left, y, int32_t(rect.left + reach), y + 1), colorRef);
    }
}

// The picture goes straight to the target's own Blit, without the canvas's clip.
void VQDibCanvas::Blit(const VQMemoryDIB& picture, int32_t x, int32_t y) {
    if (m_target.IsValid() && picture.IsValid()) m_target.Blit(picture, x, y);
}

void VQDibCanvas::BlendPicture(const VQMemoryDIB& picture, int32_t x, int32_t y, const uint8_t* columnAlpha) {
    if (!picture.IsValid() || picture.GetBitsPerPixel() != 32 || !columnAlpha) return;
    int32_t l, t, r, b;
    // The sum is made in 64 bits and capped, so that a position near the top of the range does not
    // overflow.
    const VQRect place(x, y, int32_t(std::min<int64_t>(int64_t(x) + picture.GetWidth(), INT32_MAX)),
                       int32_t(std::min<int64_t>(int64_t(y) + picture.GetHeight(), INT32_MAX)));
    if (!Clip(place, l, t, r, b)) return;
    for (int32_t row = t; row < b; ++row) {
        // Source and alpha are both indexed from the picture's unclipped corner: at x = -10
        // drawing starts at target column 0 with source column 10. columnAlpha therefore needs one
        // entry for each column of the picture.
        const uint8_t* s = picture.GetRow(row - y) + 4 * size_t(int64_t(l) - x);
        uint8_t* p = m_target.GetRow(row) + 4 * size_t(l);
        for (int32_t column = l; column < r; ++column, s += 4, p += 4) {
            const uint32_t a = columnAlpha[column - x], na = 255 - a;
            for (int i = 0; i < 3; ++i) p[i] = uint8_t((s[i] * a + p[i] * na) / 255);
        }
    }
}

void VQDibCanvas::BlendMask(const uint8_t* coverage, int32_t width, int32_t height, int32_t x, int32_t y,
                            uint32_t colorRef) {
    if (!coverage || width <= 0 || height <= 0) return;
    int32_t l, t, r, b;
    const VQRect place(x, y, int32_t(std::min<int64_t>(int64_t(x) + width, INT32_MAX)),
                       int32_t(std::min<int64_t>(int64_t(y) + height, INT32_MAX)));
    if (!Clip(place, l, t, r, b)) return;
    // Listed blue, green, red to match the byte order of a pixel in memory.
    const uint32_t colour[3] = {(colorRef >> 16) & 0xFF, (colorRef >> 8) & 0xFF, colorRef & 0xFF};
    for (int32_t row = t; row < b; ++row) {
        // The mask is packed, one byte a pixel and exactly width bytes a row, with no padding
        // between rows.
        const uint8_t* c = coverage + size_t(row - y) * size_t(width) + size_t(int64_t(l) - x);
        uint8_t* p = m_target.GetRow(row) + 4 * size_t(l);
        for (int32_t column = l; column < r; ++column, ++c, p += 4) {
            const uint32_t a = *c, na = 255 - a;
            if (a == 0) continue;
            for (int i = 0; i < 3; ++i) p[i] = uint8_t((colour[i] * a + p[i] * na) / 255);
        }
    }
}

// Gives the colour back in the order the drawing methods take, without the top byte. A point
// outside gives 0, which cannot be told from black.
uint32_t VQDibCanvas::PixelAt(int32_t x, int32_t y) const {
    if (!m_target.IsValid() || x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
    const uint8_t* p = m_target.GetRow(y) + 4 * size_t(x);
    return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
}
