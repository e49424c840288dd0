/*
 * Paints palette thumbnails into a caller's 24-bit RGB buffer that covers one rectangle of the
 * window. VQPaintThumbnailPage clears that rectangle, asks the grid which cells touch it, and
 * draws each cell's picture, progress veil and frame in that order. Coordinates stay in window
 * units throughout and are turned into buffer addresses in Target::At. Pixels outside the
 * rectangle are dropped, so a cell may be painted in parts by several calls.
 */
#include "studio/shell/panes/VQThumbnailPainter.h"

#include <algorithm>

#include "assets/core/VQCAsset.h"
#include "assets/design/VQCAssetDesignElement.h"
#include "foundation/image/VQMemoryDIB.h"
#include "studio/shell/panes/VQThumbnailPalette.h"

namespace {

// A view of the caller's buffer, which it does not own: x and y are the window position of its
// first pixel, and stride is the bytes from one row to the next.
struct Target {
    int32_t x, y, width, height;
    uint8_t* rgb;
    size_t stride;
    uint8_t* At(int32_t px, int32_t py) const {
        if (px < x || py < y || px >= x + width || py >= y + height) return nullptr;
        return rgb + size_t(py - y) * stride + size_t(px - x) * 3;
    }
};

// At opacity 255 the result is exactly the new value and at 0 the old one; the 127 makes the
// division round to the nearest.
uint8_t Mix(uint8_t over, uint8_t under, uint8_t opacity) {
    return uint8_t((over * opacity + under * (255 - opacity) + 127) / 255);
}

void Put(const Target& t, int32_t px, int32_t py, uint32_t colour, uint8_t opacity = 255) {
    uint8_t* p = t.At(px, py);
    if (!p) return;
    const uint8_t r = uint8_t(colour >> 16), g = uint8_t(colour >> 8), b = uint8_t(colour);
    p[0] = Mix(r, p[0], opacity);
    p[1] = Mix(g, p[1], opacity);
    p[2] = Mix(b, p[2], opacity);
}

void Fill(const Target& t, int32_t fx, int32_t fy, int32_t fw, int32_t fh, uint32_t colour, uint8_t opacity = 255) {
    // Clipping the rectangle first keeps the loops to the visible part; a rectangle wholly outside
    // leaves an empty range and draws nothing.
    const int32_t left = std::max(fx, t.x), top = std::max(fy, t.y);
    const int32_t right = std::min(fx + fw, t.x + t.width), bottom = std::min(fy + fh, t.y + t.height);
    for (int32_t py = top; py < bottom; ++py)
        for (int32_t px = left; px < right; ++px) Put(t, px, py, colour, opacity);
}

// The picture's pixel (column, row from the top) as 0xRRGGBB; 24 and 32 bits only.
bool PicturePixel(const VQMemoryDIB& picture, int32_t column, int32_t row, uint32_t& colour) {
    const int32_t bits = picture.GetBitsPerPixel();
    if (bits != 24 && bits != 32) return false;
    const uint8_t* line = picture.GetRow(row);
    if (!line) return false;
    const uint8_t* p = line + size_t(column) * size_t(bits / 8);
    // The picture's bytes run blue, green, red, so the third one becomes the top channel. A fourth
    // byte in 32-bit pictures is ignored.
    colour = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    return true;
}

}  // namespace

void VQPaintFittedPicture(const VQMemoryDIB& picture, int32_t cx, int32_t cy, int32_t cw, int32_t ch, int32_t x,
                          int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride, uint8_t opacity) {
    // A DIB may have a negative height to mark its row order, so the size is taken without the
    // sign.
    const int32_t pw = picture.GetWidth(), ph = std::abs(picture.GetHeight());
    if (pw <= 0 || ph <= 0 || cw <= 0 || ch <= 0) return;
    const Target t{x, y, width, height, rgb, stride};
    // Fitted keeping the aspect: the height fills a relatively wider cell.
    int32_t fw = cw, fh = ch;
    // Cross-multiplying compares the aspects without fractions, in 64 bits against overflow. A 400
    // x 300 picture in a 128 x 128 cell gives 38400 against 51200, so the width fills and the
    // height becomes 128 * 300 / 400 = 96, centred 16 pixels down.
    if (int64_t(cw) * ph > int64_t(ch) * pw) fw = int32_t(int64_t(ch) * pw / ph);
    else fh = int32_t(int64_t(cw) * ph / pw);
    const int32_t left = cx + (cw - fw) / 2, top = cy + (ch - fh) / 2;
    for (int32_t row = 0; row < fh; ++row) {
        const int32_t py = top + row;
        if (py < y || py >= y + height) continue;
        // Takes the nearest source row at or above. As row stays below fh, the result stays below
        // ph: the last of 96 rows reads source row 95 * 300 / 96 = 296.
        const int32_t sourceRow = int32_t(int64_t(row) * ph / fh);
        for (int32_t column = 0; column < fw; ++column) {
            uint32_t colour = 0;
            if (PicturePixel(picture, int32_t(int64_t(column) * pw / fw), sourceRow, colour))
                Put(t, left + column, py, colour, opacity);
        }
    }
}

void VQPaintThumbnailPage(const VQThumbnailPalette& palette, int32_t x, int32_t y, int32_t width, int32_t height,
                          uint8_t* rgb, size_t stride, int32_t selected) {
    const Target t{x, y, width, height, rgb, stride};
    Fill(t, x, y, width, height, VQThumbnailColours::kFace);
    const VQThumbnailGrid& grid = palette.GetGrid();
    int32_t first = 0, end = 0;
    // Limits the work to rows that touch the buffer's band; the whole page is not walked for a
    // small repaint.
    grid.CellsInBand(y, y + height, first, end);
    for (int32_t index = first; index < end; ++index) {
        const VQPaneRect cell = grid.CellRect(index);
        const VQThumbnailPalette::Cell& item = palette.GetCells()[size_t(index)];
        // A cell without an asset is left as plain face colour, without even a frame.
        if (!item.asset) continue;
        const VQMemoryDIB* picture = item.asset->GetPreviewImage();
        // The picture area lies inside the 1-pixel frame that ThumbnailSize added on each side.
        const int32_t ix = cell.x + 1, iy = cell.y + 1, iw = cell.width - 2, ih = cell.height - 2;
        if (picture && picture->GetBits()) {
            const bool isElement = dynamic_cast<VQCAssetDesignElement*>(item.asset) != nullptr;
            // Design elements are left out of the outdated check and are drawn at full strength.
            if (!isElement && !item.asset->IsSourceCurrent()) {
                Fill(t, ix, iy, iw, ih, VQThumbnailColours::kOutdated);
                VQPaintFittedPicture(*picture, ix, iy, iw, ih, x, y, width, height, rgb, stride, 128);
            } else {
                VQPaintFittedPicture(*picture, ix, iy, iw, ih, x, y, width, height, rgb, stride, 255);
            }
            const int32_t progress = item.GetProgress();
            if (progress < 100) {
                // The veil covers the part still to come: at 40 percent of a 130-pixel picture it
                // starts 53 pixels in and covers the remaining 77. A negative progress counts as
                // 0.
                const int32_t from = ix + iw * std::max(0, progress) / 100 + 1;
                Fill(t, from, iy, ix + iw - from, ih, VQThumbnailColours::kProgress, 192);
            }
        }
        // The frame: dark top left, light bottom right; a highlight for the selection.
        const uint32_t topLeft = index == selected ? VQThumbnailColours::kSelected : VQThumbnailColours::kDarkShadow;
        const uint32_t bottomRight = index == selected ? VQThumbnailColours::kSelected : VQThumbnailColours::kLight;
        // Drawn after the picture and veil. The bottom and right edges come last, so they own the
        // top right and bottom left corners.
        Fill(t, cell.x, cell.y, cell.width, 1, topLeft);
        Fill(t, cell.x, cell.y, 1, cell.height, topLeft);
        Fill(t, cell.x, cell.y + cell.height - 1, cell.width, 1, bottomRight);
        Fill(t, cell.x + cell.width - 1, cell.y, 1, cell.height, bottomRight);
    }
}

void VQFillPanePixels(const VQPaneTarget& target, int32_t fx, int32_t fy, int32_t fw, int32_t fh, uint32_t colour) {
    Fill(Target{target.x, target.y, target.width, target.height, target.rgb, target.stride}, fx, fy, fw, fh, colour);
}
