/*
 * Reads and writes RGBA pictures through libpng's simplified API, reporting failures as the path
 * followed by libpng's message or a reason of its own.
 */
#include "VQPngFile.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};

}  // namespace

bool VQReadPng(const std::string& path, VQPngImage& image, std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        error = path + ": " + png.message;
        return false;
    }
    // Set after the header is read, this makes libpng convert whatever the file holds to four
    // bytes a pixel.
    png.format = PNG_FORMAT_RGBA;
    // Checked before the buffer is allocated, which caps it at 16384 x 16384 x 4 bytes, or 1 GiB.
    if (png.width > 16384 || png.height > 16384) {
        png_image_free(&png);
        error = path + ": picture too large";
        return false;
    }
    image.width = int32_t(png.width);
    image.height = int32_t(png.height);
    image.rgba.assign(PNG_IMAGE_SIZE(png), 0);
    // The image already has its new size here, so its contents count only when true is returned.
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        error = path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

bool VQWritePng(const std::string& path, const VQPngImage& image, std::string& error) {
    return VQWritePng(path, image.width, image.height, image.rgba.data(), error);
}

bool VQWritePng(const std::string& path, int32_t width, int32_t height, const uint8_t* rgba, std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(width);
    png.height = png_uint_32(height);
    png.format = PNG_FORMAT_RGBA;
    // The pictures are compared, not published: writing fast matters more than a small
    // file (a picture of 3600 x 3200 is written in a quarter of the time, twice as large).
    png.flags = PNG_IMAGE_FLAG_FAST;
    // A row stride of 0 means rows packed without padding, so rgba must hold width * height * 4
    // bytes.
    if (!png_image_write_to_file(&png, path.c_str(), 0, rgba, 0, nullptr)) {
        error = path + ": " + png.message;
        return false;
    }
    return true;
}
