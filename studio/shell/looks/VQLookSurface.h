#pragma once
// The surfaces the Studio's own looks draw on, and the gradient and blend routines of
// the looks: exact integer arithmetic, the same on every machine, so a bar drawn on
// screen can be compared pixel for pixel with the same bar drawn without a display.
//
// Pixels are 0xAARRGGBB; the looks draw opaque pixels only (alpha 255), so the
// premultiplied and the straight forms agree. Colours are given as 0xRRGGBB.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/geometry/VQRect.h"

class VQLookSurface {
public:
    VQLookSurface() = default;
    VQLookSurface(int32_t width, int32_t height, uint32_t rgb = 0);
    void Resize(int32_t width, int32_t height, uint32_t rgb = 0);
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    uint32_t Pixel(int32_t x, int32_t y) const { return m_pixels[size_t(y) * size_t(m_width) + size_t(x)]; }
    uint32_t& PixelRef(int32_t x, int32_t y) { return m_pixels[size_t(y) * size_t(m_width) + size_t(x)]; }
    // The colour of a pixel without its alpha (0xRRGGBB).
    uint32_t Rgb(int32_t x, int32_t y) const { return Pixel(x, y) & 0xFFFFFF; }
    const std::vector<uint32_t>& Pixels() const { return m_pixels; }
    // The rectangle clipped to the surface (right and bottom exclusive).
    VQRect Clip(const VQRect& rect) const;
    void FillRect(const VQRect& rect, uint32_t rgb);
    // Copies the source's pixels at (sourceX, sourceY) into rect; pixels outside the
    // source keep what they were.
    void CopyFrom(const VQLookSurface& source, const VQRect& rect, int32_t sourceX, int32_t sourceY);
    // 24-bit RGB rows of a rectangle of the surface, stride bytes apart.
    void CopyRgb(const VQRect& rect, uint8_t* rgb, size_t stride) const;

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<uint32_t> m_pixels;
};

// Packs and unpacks 0xRRGGBB.
constexpr uint32_t VQLookRgb(uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; }

// A vertical gradient filling rows top to bottom - 1 of the rectangle (clipped to the
// surface): row y takes, per channel in 16-bit form (the 8-bit value shifted left by
// 8), top + (bottom - top) * (y - rect.top) / height, truncated, and keeps its high byte.
void VQGradientFillRect(VQLookSurface& surface, uint32_t topRgb, uint32_t bottomRgb, const VQRect& rect);
// The same over rows first to last - 1, with the colours running over that whole span,
// but only the rows inside clip are drawn.
void VQGradientFillRows(VQLookSurface& surface, uint32_t topRgb, uint32_t bottomRgb, int32_t left, int32_t right,
                        int32_t first, int32_t last, const VQRect& clip);
// A horizontal gradient from leftRgb at the left to rightRgb at the right edge.
void VQGradientFillColumns(VQLookSurface& surface, uint32_t leftRgb, uint32_t rightRgb, const VQRect& rect);

// Mixes two colours k1 : k2 and scales the mix's lightness (hue, lightness, saturation
// form) by lightnessRatio, at most to full lightness.
uint32_t VQSmartMixColors(uint32_t rgb1, uint32_t rgb2, double lightnessRatio, int k1, int k2);

// Three vertical gradients from a base colour and two others: the top half from a mix
// with B into a mix with A, a flat quarter, and the last quarter back.
void VQDrawOfficeGradient(VQLookSurface& surface, const VQRect& rect, uint32_t baseRgb, uint32_t rgbA, uint32_t rgbB);

// The bands of a bar: with d = height * percent / 100, band 1 runs colour 1 to colour 2
// over rows top .. top + d - 2; then either colour 2 to colour 4 down to bottom - d and
// colour 4 to colour 3 to the bottom (three bands), or colour 4 to colour 3 from
// top + d - 1 to the bottom (two bands). With an opacity below 255 the bands are drawn
// apart and laid over the surface at that constant opacity. Nothing is drawn outside
// the rectangle.
void VQDrawBandGradient(VQLookSurface& surface, const VQRect& rect, uint32_t rgb1, uint32_t rgb2, uint32_t rgb3,
                        uint32_t rgb4, int percent, int opacity, bool twoBands);

// A one-pixel frame along the rectangle's inside edges (nothing for an empty one).
void VQFrameRect(VQLookSurface& surface, const VQRect& rect, uint32_t rgb);

// Lays colour over every pixel of the rectangle at percent (0-100):
// (pixel * (100 - percent) + colour * percent) / 100 per channel, rounded.
void VQHighlightRect(VQLookSurface& surface, const VQRect& rect, int percent, uint32_t rgb);

// Constant-opacity blend of one channel pair as the bands use it:
// (source * opacity + target * (255 - opacity) + 127) / 255.
constexpr uint32_t VQBlendChannel(uint32_t source, uint32_t target, uint32_t opacity) {
    return (source * opacity + target * (255 - opacity) + 127) / 255;
}

// A premultiplied 0xAARRGGBB pixel laid over a colour (0xRRGGBB; a higher byte is
// ignored) at opacity 0..255; returns 0xRRGGBB. Per channel: the source scaled by the
// opacity plus what shows through of the colour, each product rounded to the nearest
// level and the sum held at 255, as VQBlendChannel rounds. At full opacity the result
// is the level nearest the exact mix.
constexpr uint32_t VQBlendPremultiplied(uint32_t sourceArgb, uint32_t targetRgb, uint32_t opacity = 255) {
    const uint32_t showThrough = 255 - ((sourceArgb >> 24) * opacity + 127) / 255;
    uint32_t rgb = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t source = (((sourceArgb >> shift) & 0xFF) * opacity + 127) / 255;
        const uint32_t mixed = source + (((targetRgb >> shift) & 0xFF) * showThrough + 127) / 255;
        rgb |= (mixed < 255 ? mixed : 255) << shift;
    }
    return rgb;
}
