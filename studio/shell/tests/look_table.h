#pragma once
// The colours the looks' bars must show, worked out by hand from each look's colour
// constants and gradient rules, at chosen rows of a bar of a given height. The model
// test checks the looks' drawing against this table and the window test checks the
// running Studio's screen against it: the table alone says what the bars look like, so
// a change of the drawing shows in both until the table itself is changed.
//
// Each row gives the gradient's colour at that row before it is laid over the
// brushed-steel picture, the opacity it is laid over with, and what is laid over the
// picture first. The rules, per channel in 16-bit form (the 8-bit value shifted left
// by 8): a gradient from C0 at row 0 to C1 over n rows gives row i the high byte of
// C0 + (C1 - C0) * i / n, truncated towards zero. A three-band bar of height h at p %
// has d = h * p / 100: band 1 runs over rows 0 .. d - 2 (n = d - 1), the middle band is
// flat from row d - 1 to h - d, band 3 runs over rows h - d + 1 .. h - 1 (n = d - 1).
// A two-band bar at 45 % runs band 1 over rows 0 .. d - 2 and band 2 from row d - 1 to
// the bottom (n = h - d + 1). Laying colour G over picture P at opacity a gives
// (G * a + P * (255 - a) + 127) / 255; a highlight of colour F at s % gives
// (P * (100 - s) + F * s + 50) / 100.
#include <cstdint>
#include <vector>

#include "studio/shell/looks/VQVisualManager.h"

namespace look_table {

using Bar = VQVisualManager::Bar;

// What is laid over the picture before the gradient.
struct Under {
    int percent;
    uint32_t rgb;
};
inline constexpr Under kNothing{0, 0};
// The Blue status bar first lays the bar face (the system colour, #F0F0F0 here) over
// the picture at 20 %.
inline constexpr uint32_t kBarFace = 0xF0F0F0;
inline constexpr Under kBarFace20{20, kBarFace};

struct Point {
    int32_t look;
    Bar bar;
    int32_t height;  // of the bar
    int32_t row;     // from the bar's top
    uint32_t band;   // the gradient's colour at the row
    int opacity;     // 255 hides the picture
    Under under;
};

constexpr uint32_t Channel(uint32_t rgb, int shift) { return rgb >> shift & 0xFF; }

// A highlight of colour over rgb at percent.
constexpr uint32_t Highlight(uint32_t rgb, int percent, uint32_t colour) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0})
        out |= ((Channel(rgb, shift) * uint32_t(100 - percent) + Channel(colour, shift) * uint32_t(percent) + 50) / 100)
               << shift;
    return out;
}

// The colour the bar shows at the point where the picture shows picture.
constexpr uint32_t Expected(const Point& p, uint32_t picture) {
    if (p.opacity >= 255) return p.band;
    const uint32_t under = p.under.percent ? Highlight(picture, p.under.percent, p.under.rgb) : picture;
    const uint32_t a = uint32_t(p.opacity);
    uint32_t out = 0;
    for (int shift : {16, 8, 0})
        out |= ((Channel(p.band, shift) * a + Channel(under, shift) * (255 - a) + 127) / 255) << shift;
    return out;
}

// The picture buffer: the 1920 x 241 picture stretched to 1920 x 1200 (Blue and Black)
// by nearest rows: buffer row y shows picture row y * 241 / 1200.
constexpr int32_t PictureRow(int32_t bufferRow) { return int32_t(int64_t(bufferRow) * 241 / 1200); }

inline const std::vector<Point>& Points() {
    static const std::vector<Point> points{
        // Blue Solid status bar, 24 rows: bar face at 20 %, then three bands
        // #315599, #182B4D, #0A111F at 20 % (d = 4), opacity 128
        {9109, Bar::status, 24, 0, 0x315599, 128, kBarFace20},   // band 1 rows 0-2: 0/3 of the way
        {9109, Bar::status, 24, 1, 0x28477F, 128, kBarFace20},   // band 1 rows 0-2: 1/3 of the way, truncated
        {9109, Bar::status, 24, 2, 0x203966, 128, kBarFace20},   // band 1 rows 0-2: 2/3 of the way, truncated
        {9109, Bar::status, 24, 12, 0x182B4D, 128, kBarFace20},  // middle rows 3-20, flat
        {9109, Bar::status, 24, 22, 0x13223D, 128, kBarFace20},  // band 3 rows 21-23: 1/3 of the way, truncated
        {9109, Bar::status, 24, 23, 0x0E192E, 128, kBarFace20},  // band 3 rows 21-23: 2/3 of the way, truncated
        // Blue Stainless status bar, 24 rows: bar face at 20 %, then three bands
        // #315599, #182B4D, #0A111F at 20 % (d = 4), opacity 128
        {9110, Bar::status, 24, 0, 0x315599, 128, kBarFace20},   // band 1 rows 0-2: 0/3 of the way
        {9110, Bar::status, 24, 1, 0x28477F, 128, kBarFace20},   // band 1 rows 0-2: 1/3 of the way, truncated
        {9110, Bar::status, 24, 2, 0x203966, 128, kBarFace20},   // band 1 rows 0-2: 2/3 of the way, truncated
        {9110, Bar::status, 24, 12, 0x182B4D, 128, kBarFace20},  // middle rows 3-20, flat
        {9110, Bar::status, 24, 22, 0x13223D, 128, kBarFace20},  // band 3 rows 21-23: 1/3 of the way, truncated
        {9110, Bar::status, 24, 23, 0x0E192E, 128, kBarFace20},  // band 3 rows 21-23: 2/3 of the way, truncated
        // Black Solid status bar: three bands #48484D, #1B1B1E, #000000 at 20 % (d = 4), opaque
        {9111, Bar::status, 24, 0, 0x48484D, 255, kNothing},   // band 1 rows 0-2: 0/3 of the way
        {9111, Bar::status, 24, 1, 0x39393D, 255, kNothing},   // band 1 rows 0-2: 1/3 of the way, truncated
        {9111, Bar::status, 24, 2, 0x2A2A2D, 255, kNothing},   // band 1 rows 0-2: 2/3 of the way, truncated
        {9111, Bar::status, 24, 12, 0x1B1B1E, 255, kNothing},  // middle rows 3-20, flat
        {9111, Bar::status, 24, 22, 0x121214, 255, kNothing},  // band 3 rows 21-23: 1/3 of the way, truncated
        {9111, Bar::status, 24, 23, 0x09090A, 255, kNothing},  // band 3 rows 21-23: 2/3 of the way, truncated
        // Black Stainless status bar: three bands #48484D, #1B1B1E, #000000 at 20 % (d = 4), opaque
        {9112, Bar::status, 24, 0, 0x48484D, 255, kNothing},   // band 1 rows 0-2: 0/3 of the way
        {9112, Bar::status, 24, 1, 0x39393D, 255, kNothing},   // band 1 rows 0-2: 1/3 of the way, truncated
        {9112, Bar::status, 24, 2, 0x2A2A2D, 255, kNothing},   // band 1 rows 0-2: 2/3 of the way, truncated
        {9112, Bar::status, 24, 12, 0x1B1B1E, 255, kNothing},  // middle rows 3-20, flat
        {9112, Bar::status, 24, 22, 0x121214, 255, kNothing},  // band 3 rows 21-23: 1/3 of the way, truncated
        {9112, Bar::status, 24, 23, 0x09090A, 255, kNothing},  // band 3 rows 21-23: 2/3 of the way, truncated
        // Aqua status bar, docked: its own vertical gradient #C9DDF6 to #A9C4E8 over the 24 rows
        {9113, Bar::status, 24, 0, 0xC9DDF6, 255, kNothing},   // row 0/24 of the way, truncated
        {9113, Bar::status, 24, 1, 0xC7DBF5, 255, kNothing},   // row 1/24 of the way, truncated
        {9113, Bar::status, 24, 12, 0xB9D0EF, 255, kNothing},  // row 12/24 of the way, truncated
        {9113, Bar::status, 24, 23, 0xAAC5E8, 255, kNothing},  // row 23/24 of the way, truncated
        // Silver status bar, docked: its own vertical gradient #E9ECEF to #C9CED6
        {9114, Bar::status, 24, 0, 0xE9ECEF, 255, kNothing},   // row 0/24 of the way, truncated
        {9114, Bar::status, 24, 1, 0xE7EAED, 255, kNothing},   // row 1/24 of the way, truncated
        {9114, Bar::status, 24, 12, 0xD9DDE2, 255, kNothing},  // row 12/24 of the way, truncated
        {9114, Bar::status, 24, 23, 0xCACFD7, 255, kNothing},  // row 23/24 of the way, truncated
        // Blue Solid ribbon, 135 rows: three bands #273878, #192B60, #090F24 at 20 % (d = 27), opacity 160
        {9109, Bar::ribbon, 135, 0, 0x273878, 160, kNothing},    // band 1 rows 0-25: 0/26 of the way
        {9109, Bar::ribbon, 135, 13, 0x20316C, 160, kNothing},   // band 1 rows 0-25: 13/26 of the way, truncated
        {9109, Bar::ribbon, 135, 25, 0x192B60, 160, kNothing},   // band 1 rows 0-25: 25/26 of the way, truncated
        {9109, Bar::ribbon, 135, 26, 0x192B60, 160, kNothing},   // middle rows 26-108, flat
        {9109, Bar::ribbon, 135, 67, 0x192B60, 160, kNothing},   // middle rows 26-108, flat
        {9109, Bar::ribbon, 135, 109, 0x192B60, 160, kNothing},  // band 3 rows 109-134: 0/26 of the way
        {9109, Bar::ribbon, 135, 122, 0x111D42, 160, kNothing},  // band 3 rows 109-134: 13/26 of the way, truncated
        {9109, Bar::ribbon, 135, 134, 0x091026, 160, kNothing},  // band 3 rows 109-134: 25/26 of the way, truncated
        // Blue Stainless ribbon: three bands #3A66C8, #31558F, #111D35 at 20 % (d = 27), opacity 128
        {9110, Bar::ribbon, 135, 0, 0x3A66C8, 128, kNothing},    // band 1 rows 0-25: 0/26 of the way
        {9110, Bar::ribbon, 135, 13, 0x355DAB, 128, kNothing},   // band 1 rows 0-25: 13/26 of the way, truncated
        {9110, Bar::ribbon, 135, 25, 0x315591, 128, kNothing},   // band 1 rows 0-25: 25/26 of the way, truncated
        {9110, Bar::ribbon, 135, 26, 0x31558F, 128, kNothing},   // middle rows 26-108, flat
        {9110, Bar::ribbon, 135, 67, 0x31558F, 128, kNothing},   // middle rows 26-108, flat
        {9110, Bar::ribbon, 135, 109, 0x31558F, 128, kNothing},  // band 3 rows 109-134: 0/26 of the way
        {9110, Bar::ribbon, 135, 122, 0x213962, 128, kNothing},  // band 3 rows 109-134: 13/26 of the way, truncated
        {9110, Bar::ribbon, 135, 134, 0x121F38, 128, kNothing},  // band 3 rows 109-134: 25/26 of the way, truncated
        // Black Solid ribbon: three bands #909099, #2F2F32, #000000 at 20 % (d = 27), opacity 200
        {9111, Bar::ribbon, 135, 0, 0x909099, 200, kNothing},    // band 1 rows 0-25: 0/26 of the way
        {9111, Bar::ribbon, 135, 13, 0x5F5F65, 200, kNothing},   // band 1 rows 0-25: 13/26 of the way, truncated
        {9111, Bar::ribbon, 135, 25, 0x323235, 200, kNothing},   // band 1 rows 0-25: 25/26 of the way, truncated
        {9111, Bar::ribbon, 135, 26, 0x2F2F32, 200, kNothing},   // middle rows 26-108, flat
        {9111, Bar::ribbon, 135, 67, 0x2F2F32, 200, kNothing},   // middle rows 26-108, flat
        {9111, Bar::ribbon, 135, 109, 0x2F2F32, 200, kNothing},  // band 3 rows 109-134: 0/26 of the way
        {9111, Bar::ribbon, 135, 122, 0x171719, 200, kNothing},  // band 3 rows 109-134: 13/26 of the way, truncated
        {9111, Bar::ribbon, 135, 134, 0x010101, 200, kNothing},  // band 3 rows 109-134: 25/26 of the way, truncated
        // Black Stainless ribbon: the same bands at opacity 128
        {9112, Bar::ribbon, 135, 0, 0x909099, 128, kNothing},    // band 1 rows 0-25: 0/26 of the way
        {9112, Bar::ribbon, 135, 13, 0x5F5F65, 128, kNothing},   // band 1 rows 0-25: 13/26 of the way, truncated
        {9112, Bar::ribbon, 135, 25, 0x323235, 128, kNothing},   // band 1 rows 0-25: 25/26 of the way, truncated
        {9112, Bar::ribbon, 135, 26, 0x2F2F32, 128, kNothing},   // middle rows 26-108, flat
        {9112, Bar::ribbon, 135, 67, 0x2F2F32, 128, kNothing},   // middle rows 26-108, flat
        {9112, Bar::ribbon, 135, 109, 0x2F2F32, 128, kNothing},  // band 3 rows 109-134: 0/26 of the way
        {9112, Bar::ribbon, 135, 122, 0x171719, 128, kNothing},  // band 3 rows 109-134: 13/26 of the way, truncated
        {9112, Bar::ribbon, 135, 134, 0x010101, 128, kNothing},  // band 3 rows 109-134: 25/26 of the way, truncated
        // Aqua ribbon, docked: its own two bands at 45 % (d = 60), #DBE7F5 to #C6D9F0, then #BCD3EE to #D9E6F5, opaque
        {9113, Bar::ribbon, 135, 0, 0xDBE7F5, 255, kNothing},    // band 1 rows 0-58: 0/59 of the way
        {9113, Bar::ribbon, 135, 30, 0xD0DFF2, 255, kNothing},   // band 1 rows 0-58: 30/59 of the way, truncated
        {9113, Bar::ribbon, 135, 57, 0xC6D9F0, 255, kNothing},   // band 1 rows 0-58: 57/59 of the way, truncated
        {9113, Bar::ribbon, 135, 58, 0xC6D9F0, 255, kNothing},   // band 1 rows 0-58: 58/59 of the way, truncated
        {9113, Bar::ribbon, 135, 59, 0xBCD3EE, 255, kNothing},   // band 2 rows 59-134: 0/76 of the way
        {9113, Bar::ribbon, 135, 134, 0xD8E5F4, 255, kNothing},  // band 2 rows 59-134: 75/76 of the way, truncated
        // Silver ribbon, docked: two bands at 45 %, #F1F3F5 to #E3E6EA, then #D8DCE1 to #ECEEF1, opaque
        {9114, Bar::ribbon, 135, 0, 0xF1F3F5, 255, kNothing},    // band 1 rows 0-58: 0/59 of the way
        {9114, Bar::ribbon, 135, 30, 0xE9ECEF, 255, kNothing},   // band 1 rows 0-58: 30/59 of the way, truncated
        {9114, Bar::ribbon, 135, 57, 0xE3E6EA, 255, kNothing},   // band 1 rows 0-58: 57/59 of the way, truncated
        {9114, Bar::ribbon, 135, 58, 0xE3E6EA, 255, kNothing},   // band 1 rows 0-58: 58/59 of the way, truncated
        {9114, Bar::ribbon, 135, 59, 0xD8DCE1, 255, kNothing},   // band 2 rows 59-134: 0/76 of the way
        {9114, Bar::ribbon, 135, 134, 0xEBEDF0, 255, kNothing},  // band 2 rows 59-134: 75/76 of the way, truncated
    };
    return points;
}

}  // namespace look_table
