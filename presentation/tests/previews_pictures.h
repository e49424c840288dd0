#pragma once
// Pictures of the stage and of the scene previews compared with the committed pictures
// under fixtures/previews, within a tolerance: a pixel differs when one of its colour
// channels is more than kChannelTolerance away, and a picture matches when at most
// kOutlierShare of its pixels differ (edges of anti-aliased shapes and text may move a
// little between rasterizer changes; what a scene shows may not).
//
// With the environment variable VQ_WRITE_PREVIEW_PICTURES set, a comparison writes the
// picture it got as the committed one instead (look at it before committing it).

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "VQPngFile.h"
#include "foundation/image/VQMemoryDIB.h"

namespace previews_test {

constexpr int kChannelTolerance = 8;
constexpr double kOutlierShare = 0.005;

inline std::string PictureFolder() { return std::string(VQ_SOURCE_DIR) + "/presentation/tests/fixtures/previews"; }

// A 32-bit picture (B, G, R, A a pixel, rows from the top) as opaque RGBA.
inline VQPngImage PictureFromDIB(const VQMemoryDIB& dib) {
    VQPngImage image;
    image.width = dib.GetWidth();
    image.height = dib.GetHeight();
    image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* row = dib.GetRow(y);
        for (int32_t x = 0; x < image.width; ++x) {
            uint8_t* out = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
            out[0] = row[4 * x + 2];
            out[1] = row[4 * x + 1];
            out[2] = row[4 * x + 0];
            out[3] = 255;
        }
    }
    return image;
}

// Compares the picture with the committed one of that name ("name.png").
inline ::testing::AssertionResult MatchesPicture(const VQMemoryDIB& dib, const std::string& name) {
    if (!dib.IsValid() || dib.GetBitsPerPixel() != 32) return ::testing::AssertionFailure() << name << ": no picture";
    const VQPngImage got = PictureFromDIB(dib);
    const std::string path = PictureFolder() + "/" + name + ".png";
    std::string error;
    if (std::getenv("VQ_WRITE_PREVIEW_PICTURES")) {
        if (!VQWritePng(path, got, error)) return ::testing::AssertionFailure() << error;
        return ::testing::AssertionSuccess();
    }
    VQPngImage expected;
    if (!VQReadPng(path, expected, error)) return ::testing::AssertionFailure() << name << ": " << error;
    if (expected.width != got.width || expected.height != got.height)
        return ::testing::AssertionFailure() << name << ": " << got.width << "x" << got.height << " where "
                                             << expected.width << "x" << expected.height << " was expected";
    size_t outliers = 0;
    for (size_t i = 0; i < got.rgba.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(got.rgba[i + c]) - int(expected.rgba[i + c])));
        outliers += worst > kChannelTolerance;
    }
    const size_t pixels = got.rgba.size() / 4;
    if (double(outliers) > kOutlierShare * double(pixels))
        return ::testing::AssertionFailure() << name << ": " << outliers << " of " << pixels << " pixels differ";
    return ::testing::AssertionSuccess();
}

}  // namespace previews_test
