#pragma once
// PNG files of 8-bit RGBA pictures (straight alpha), rows from the top.

#include <cstdint>
#include <string>
#include <vector>

struct VQPngImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4
};

// Reads any PNG (palette, grey, 16-bit and interlaced ones are converted); false with a
// message on failure.
bool VQReadPng(const std::string& path, VQPngImage& image, std::string& error);
bool VQWritePng(const std::string& path, const VQPngImage& image, std::string& error);
// The same from pixels held elsewhere (width * height * 4 bytes), without a copy.
bool VQWritePng(const std::string& path, int32_t width, int32_t height, const uint8_t* rgba, std::string& error);
