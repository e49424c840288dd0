// The window tests' reader of X window dumps: a dump made by hand, in both byte orders,
// and dumps that cannot be read.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "players/tests/gui_support.h"

namespace {

void XwdTestPut(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

// A 2 x 2 dump with 32 bits a pixel: red, green / blue, white; one colour-map entry and
// padding at each row's end.
std::vector<uint8_t> XwdTestDump(uint32_t byteOrder) {
    std::vector<uint8_t> out;
    const char name[] = "test";
    const uint32_t header[25] = {100 + sizeof name, 7, 2, 24, 2, 2, 0, byteOrder, 32, byteOrder, 32, 32, 12, 4,
                                 0xFF0000, 0xFF00, 0xFF, 8, 1, 1, 2, 2, 0, 0, 0};
    for (uint32_t value : header) XwdTestPut(out, value);
    out.insert(out.end(), name, name + sizeof name);
    out.insert(out.end(), 12, 0);  // the colour-map entry
    const uint32_t pixels[2][3] = {{0xFF0000, 0x00FF00, 0xDEADBEEF}, {0x0000FF, 0xFFFFFF, 0xDEADBEEF}};
    for (const auto& row : pixels)
        for (uint32_t pixel : row)
            for (int i = 0; i < 4; ++i)
                out.push_back(uint8_t(byteOrder == 0 ? pixel >> (8 * i) : pixel >> (8 * (3 - i))));
    return out;
}

}  // namespace

TEST(XwdReader, ReadsZFormatPixelsThroughTheHeadersMasksInEitherByteOrder) {
    for (uint32_t byteOrder : {0u, 1u}) {
        gui_test::Picture picture;
        std::string error;
        ASSERT_TRUE(gui_test::ReadXwd(XwdTestDump(byteOrder), picture, error)) << error;
        ASSERT_EQ(picture.width, 2);
        ASSERT_EQ(picture.height, 2);
        const std::vector<uint8_t> expected{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
        EXPECT_EQ(picture.rgb, expected) << "byte order " << byteOrder;
    }
}

TEST(XwdReader, RefusesShortAndForeignDumps) {
    gui_test::Picture picture;
    std::string error;
    std::vector<uint8_t> dump = XwdTestDump(0);
    dump.resize(dump.size() - 1);
    EXPECT_FALSE(gui_test::ReadXwd(dump, picture, error));
    dump = XwdTestDump(0);
    dump[11] = 1;  // XY format
    EXPECT_FALSE(gui_test::ReadXwd(dump, picture, error));
    EXPECT_FALSE(gui_test::ReadXwd(std::vector<uint8_t>(50, 0), picture, error));
}
