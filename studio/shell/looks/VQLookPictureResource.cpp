/*
 * Makes a loader that reads a built-in image and repacks its rows as opaque surface pixels.
 */
#include "studio/shell/looks/VQLookPictureResource.h"

#include "foundation/image/VQMemoryDIB.h"

VQLookPicture::Loader VQLookPictureFromResource(uint32_t id, const char16_t* type) {
    return [id, type](VQLookSurface& picture) {
        VQMemoryDIB image;
        if (!image.LoadFromResource(id, type)) return false;
        const int32_t bytes = image.GetBitsPerPixel() / 8;
        // The row walk below reads three colour bytes per pixel, so other depths are reported as
        // no picture.
        if (bytes != 3 && bytes != 4) return false;
        picture.Resize(image.GetWidth(), image.GetHeight());
        for (int32_t y = 0; y < image.GetHeight(); ++y) {
            const uint8_t* row = image.GetRow(y);
            // Bytes lie blue, green, red; a fourth byte is stepped over.
            for (int32_t x = 0; x < image.GetWidth(); ++x, row += bytes)
                picture.PixelRef(x, y) = 0xFF000000u | VQLookRgb(row[2], row[1], row[0]);
        }
        return true;
    };
}
