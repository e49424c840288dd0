/*
 * Holds the pixel surface and the integer routines that paint gradients, mixes, highlights and
 * frames on it. Drawing routines first clip their rectangle with Clip, but measure gradient and
 * source positions from the unclipped one, so a partly hidden bar shows the same colours as a
 * whole one. The vertical gradients all end in VQGradientFillRows, which takes each row's colour
 * from GradientRow. Pixels are written with alpha 255 throughout.
 */
#include "studio/shell/looks/VQLookSurface.h"

#include <algorithm>

#include "foundation/image/VQColor.h"

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t Channel(uint32_t rgb, int shift) { return (rgb >> shift) & 0xFF; }

// One row of a vertical gradient over a span of height rows, offset rows in.
uint32_t GradientRow(uint32_t topRgb, uint32_t bottomRgb, int64_t offset, int64_t height) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        // Channels are carried with eight extra bits, and offset must stay below a height above
        // zero. From 0 to 255 over 4 rows, row 1 gives 65280 * 1 / 4 = 16320, high byte 63; row 3
        // gives 191, so the bottom colour itself is not reached.
        const int64_t from = int64_t(Channel(topRgb, shift)) << 8;
        const int64_t to = int64_t(Channel(bottomRgb, shift)) << 8;
        const int64_t value = from + (to - from) * offset / height;
        out |= uint32_t(value >> 8) << shift;
    }
    return out;
}

}  // namespace

VQLookSurface::VQLookSurface(int32_t width, int32_t height, uint32_t rgb) { Resize(width, height, rgb); }

void VQLookSurface::Resize(int32_t width, int32_t height, uint32_t rgb) {
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    // Every pixel is overwritten, even when the size stays the same, so earlier contents are lost.
    m_pixels.assign(size_t(m_width) * size_t(m_height), kOpaque | rgb);
}

VQRect VQLookSurface::Clip(const VQRect& rect) const {
    VQRect out(std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, m_width),
               std::min(rect.bottom, m_height));
    // A rectangle wholly outside becomes empty instead of inverted, which keeps the fill counts
    // from going negative: on a surface 100 wide, 120 to 150 becomes 120 to 120.
    if (out.right < out.left) out.right = out.left;
    if (out.bottom < out.top) out.bottom = out.top;
    return out;
}

void VQLookSurface::FillRect(const VQRect& rect, uint32_t rgb) {
    const VQRect r = Clip(rect);
    for (int32_t y = r.top; y < r.bottom; ++y)
        std::fill_n(&PixelRef(r.left, y), r.right - r.left, kOpaque | rgb);
}

void VQLookSurface::CopyFrom(const VQLookSurface& source, const VQRect& rect, int32_t sourceX, int32_t sourceY) {
    const VQRect r = Clip(rect);
    for (int32_t y = r.top; y < r.bottom; ++y) {
        // Counted from the unclipped rectangle: with rect.top at -3 and sourceY 0, surface row 0
        // takes source row 3.
        const int32_t sy = sourceY + (y - rect.top);
        if (sy < 0 || sy >= source.Height()) continue;
        for (int32_t x = r.left; x < r.right; ++x) {
            const int32_t sx = sourceX + (x - rect.left);
            if (sx >= 0 && sx < source.Width()) PixelRef(x, y) = source.Pixel(sx, sy);
        }
    }
}

// The rectangle is not clipped here: places outside the surface are written as black, so the
// caller's buffer needs room for the whole rectangle, three bytes a pixel.
void VQLookSurface::CopyRgb(const VQRect& rect, uint8_t* rgb, size_t stride) const {
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        uint8_t* row = rgb + size_t(y - rect.top) * stride;
        for (int32_t x = rect.left; x < rect.right; ++x, row += 3) {
            const uint32_t p = (x >= 0 && y >= 0 && x < m_width && y < m_height) ? Pixel(x, y) : 0;
            row[0] = uint8_t(p >> 16);
            row[1] = uint8_t(p >> 8);
            row[2] = uint8_t(p);
        }
    }
}

void VQGradientFillRows(VQLookSurface& surface, uint32_t topRgb, uint32_t bottomRgb, int32_t left, int32_t right,
                        int32_t first, int32_t last, const VQRect& clip) {
    // An empty span must stop here, since its height is the divisor in GradientRow.
    if (last <= first || right <= left) return;
    const VQRect r = surface.Clip(VQRect(std::max(left, clip.left), std::max(first, clip.top),
                                         std::min(right, clip.right), std::min(last, clip.bottom)));
    for (int32_t y = r.top; y < r.bottom; ++y) {
        // The offset counts from first and not from the clipped top, so a part repainted through a
        // small clip matches the rows around it.
        const uint32_t rgb = GradientRow(topRgb, bottomRgb, y - first, int64_t(last) - first);
        std::fill_n(&surface.PixelRef(r.left, y), r.right - r.left, kOpaque | rgb);
    }
}

void VQGradientFillRect(VQLookSurface& surface, uint32_t topRgb, uint32_t bottomRgb, const VQRect& rect) {
    VQGradientFillRows(surface, topRgb, bottomRgb, rect.left, rect.right, rect.top, rect.bottom, rect);
}

void VQGradientFillColumns(VQLookSurface& surface, uint32_t leftRgb, uint32_t rightRgb, const VQRect& rect) {
    const VQRect r = surface.Clip(rect);
    // The width of the unclipped rectangle sets the colour steps and is the divisor, hence the
    // check before the loop.
    const int64_t width = int64_t(rect.right) - rect.left;
    if (width <= 0) return;
    for (int32_t x = r.left; x < r.right; ++x) {
        const uint32_t rgb = GradientRow(leftRgb, rightRgb, x - rect.left, width);
        for (int32_t y = r.top; y < r.bottom; ++y) surface.PixelRef(x, y) = kOpaque | rgb;
    }
}

uint32_t VQSmartMixColors(uint32_t rgb1, uint32_t rgb2, double lightnessRatio, int k1, int k2) {
    // Weights that are negative or both zero give black, which also keeps the division below from
    // a zero sum.
    if (k1 < 0 || k2 < 0 || k1 + k2 == 0) return 0;
    const int sum = k1 + k2;
    uint32_t mix[3];
    for (int i = 0; i < 3; ++i) {
        const int shift = 16 - 8 * i;
        // Weighted mean, truncated: 64 and 128 mixed 1 : 3 give (64 + 384) / 4 = 112. The
        // lightness is scaled only after all three channels are mixed.
        mix[i] = (Channel(rgb1, shift) * uint32_t(k1) + Channel(rgb2, shift) * uint32_t(k2)) / uint32_t(sum);
    }
    const VQRgb8 out = VQScaleRgbLightness({uint8_t(mix[0]), uint8_t(mix[1]), uint8_t(mix[2])}, lightnessRatio);
    return VQLookRgb(out.red, out.green, out.blue);
}

void VQDrawOfficeGradient(VQLookSurface& surface, const VQRect& rect, uint32_t baseRgb, uint32_t rgbA, uint32_t rgbB) {
    const uint32_t c1 = VQSmartMixColors(baseRgb, rgbA, 0.67, 1, 3);
    const uint32_t c2 = VQSmartMixColors(baseRgb, rgbA, 0.77, 1, 3);
    const uint32_t c3 = VQSmartMixColors(baseRgb, rgbB, 0.87, 1, 3);
    const int32_t h = rect.bottom - rect.top;
    // For 40 rows from 0, m is 19 and q is 30: rows 0 to 18, 19 to 29 and 30 to 39. With a single
    // row m falls above the top, and the clip passed to each fill keeps that row out.
    const int32_t m = rect.top + h / 2 - 1;
    const int32_t q = rect.top + (3 * h) / 4;
    VQGradientFillRows(surface, c3, c2, rect.left, rect.right, rect.top, m, rect);
    VQGradientFillRows(surface, c1, c1, rect.left, rect.right, m, q, rect);
    VQGradientFillRows(surface, c1, c2, rect.left, rect.right, q, rect.bottom, rect);
}

void VQDrawBandGradient(VQLookSurface& surface, const VQRect& rect, uint32_t rgb1, uint32_t rgb2, uint32_t rgb3,
                        uint32_t rgb4, int percent, int opacity, bool twoBands) {
    const VQRect clip = surface.Clip(rect);
    if (clip.right <= clip.left || clip.bottom <= clip.top) return;
    opacity = std::clamp(opacity, 0, 255);
    // Translucent bands are drawn apart (in a surface of the rectangle's size, in the
    // same coordinates shifted) and laid over the target in one pass. The surface is the
    // thread's own and kept, so painting bars again allocates nothing.
    static thread_local VQLookSurface scratch;
    VQLookSurface* target = &surface;
    int32_t dx = 0, dy = 0;
    if (opacity < 255) {
        scratch.Resize(clip.right - clip.left, clip.bottom - clip.top);
        target = &scratch;
        // Shifts surface coordinates so that the clipped corner becomes 0, 0 of the scratch
        // surface.
        dx = -clip.left;
        dy = -clip.top;
    }
    const VQRect local(clip.left + dx, clip.top + dy, clip.right + dx, clip.bottom + dy);
    const int32_t left = rect.left + dx, right = rect.right + dx, top = rect.top + dy, bottom = rect.bottom + dy;
    const int64_t h = int64_t(rect.bottom) - rect.top;
    // For 100 rows at 20 percent d is 20, y1 is 19 and y2 is 81, so three bands cover rows 0 to
    // 18, 19 to 80 and 81 to 99. For 4 rows d is 0: both outer bands are empty and the middle one,
    // from -1 to 5, is clipped to the rectangle.
    const int32_t d = int32_t(h * percent / 100);
    const int32_t y1 = top + d - 1;
    const int32_t y2 = bottom - d + 1;
    VQGradientFillRows(*target, rgb1, rgb2, left, right, top, y1, local);
    if (twoBands) {
        VQGradientFillRows(*target, rgb4, rgb3, left, right, y1, bottom, local);
    } else {
        VQGradientFillRows(*target, rgb2, rgb4, left, right, y1, y2, local);
        VQGradientFillRows(*target, rgb4, rgb3, left, right, y2, bottom, local);
    }
    if (target == &surface) return;
    const uint32_t alpha = uint32_t(opacity);
    for (int32_t y = clip.top; y < clip.bottom; ++y) {
        for (int32_t x = clip.left; x < clip.right; ++x) {
            const uint32_t s = scratch.Pixel(x + dx, y + dy);
            uint32_t& t = surface.PixelRef(x, y);
            uint32_t out = kOpaque;
            // Both channels are read before t is replaced. Source 200 over target 100 at opacity
            // 128 gives (25600 + 12700 + 127) / 255 = 150.
            for (int shift : {16, 8, 0})
                out |= VQBlendChannel(Channel(s, shift), Channel(t, shift), alpha) << shift;
            t = out;
        }
    }
}

void VQHighlightRect(VQLookSurface& surface, const VQRect& rect, int percent, uint32_t rgb) {
    const VQRect r = surface.Clip(rect);
    // The clamp keeps 100 - p from wrapping round in unsigned arithmetic.
    const uint32_t p = uint32_t(std::clamp(percent, 0, 100));
    for (int32_t y = r.top; y < r.bottom; ++y) {
        for (int32_t x = r.left; x < r.right; ++x) {
            uint32_t& t = surface.PixelRef(x, y);
            uint32_t out = kOpaque;
            // Adding 50 rounds to nearest: 101 under 255 at 20 percent is 131.8 and becomes 132.
            for (int shift : {16, 8, 0})
                out |= ((Channel(t, shift) * (100 - p) + Channel(rgb, shift) * p + 50) / 100) << shift;
            t = out;
        }
    }
}

void VQFrameRect(VQLookSurface& surface, const VQRect& r, uint32_t rgb) {
    // An empty rectangle would otherwise still get strips, as each one is a pixel thick whatever
    // the size.
    if (r.right <= r.left || r.bottom <= r.top) return;
    surface.FillRect(VQRect(r.left, r.top, r.right, r.top + 1), rgb);
    surface.FillRect(VQRect(r.left, r.bottom - 1, r.right, r.bottom), rgb);
    surface.FillRect(VQRect(r.left, r.top, r.left + 1, r.bottom), rgb);
    surface.FillRect(VQRect(r.right - 1, r.top, r.right, r.bottom), rgb);
}
