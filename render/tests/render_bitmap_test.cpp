#include <gtest/gtest.h>

#include <functional>

#include "render/surface/VQRenderBitmap.h"

TEST(VQRenderBitmap, ResizeSmallerKeepsBlockAndContents) {
    VQRenderBitmap bitmap;
    const VQPixel red(0, 0, 255, 255);
    ASSERT_TRUE(bitmap.Resize(4, 4, &red));
    const VQPixel* block = bitmap.GetPixels();
    ASSERT_TRUE(bitmap.Resize(2, 2));
    EXPECT_EQ(bitmap.GetPixels(), block);
    EXPECT_EQ(bitmap.GetCapacity(), 16);
    const VQPixel blue(255, 0, 0, 255);
    ASSERT_TRUE(bitmap.Resize(4, 4, &blue));  // back to the old size: no reallocation, no fill
    EXPECT_EQ(bitmap.GetPixels(), block);
    EXPECT_EQ(bitmap.GetPixels()[15], red);
    EXPECT_TRUE(bitmap.Resize(0, 5));
    EXPECT_TRUE(bitmap.IsEmpty());
}

TEST(VQRenderBitmap, RefusesSizesBeyondTheLimits) {
    VQRenderBitmap bitmap;
    EXPECT_FALSE(bitmap.Resize(VQRenderBitmap::kMaxSide + 1, 1));
    EXPECT_FALSE(bitmap.Resize(10000, 10000));
    EXPECT_TRUE(bitmap.IsEmpty());
}

TEST(VQRenderBitmap, FillSetsTransparencyFromAlphaOnly) {
    VQRenderBitmap bitmap;
    bitmap.Resize(3, 3);
    bitmap.SetFiltered(true);
    bitmap.Fill(VQPixel(1, 2, 3, 255));
    EXPECT_FALSE(bitmap.HasTransparency());
    bitmap.Fill(VQPixel(1, 2, 3, 254));
    EXPECT_TRUE(bitmap.HasTransparency());
    EXPECT_TRUE(bitmap.IsFiltered());
}

TEST(VQRenderBitmap, SampleAreaBoxesAndSteps) {
    VQRenderBitmap bitmap;
    bitmap.Resize(40, 1);
    for (int x = 0; x < 40; ++x) bitmap.GetPixels()[x] = VQPixel(uint16_t(x), 0, 0, 255);
    VQPixel out;
    // A 10-wide box averages the 11 columns from centre - 5 to centre + 5.
    bitmap.SampleArea(0, 20, 10, 1, out);
    EXPECT_EQ(out.b, (15 + 25) / 2);
    // An 11-wide box steps by 2: offsets -5, -3, -1, 1, 3, 5.
    bitmap.SampleArea(0, 20, 11, 1, out);
    EXPECT_EQ(out.b, (15 + 17 + 19 + 21 + 23 + 25) / 6);
    // Border pixels repeat.
    bitmap.SampleArea(0, 0, 4, 1, out);
    EXPECT_EQ(out.b, (0 + 0 + 0 + 1 + 2) / 5);
}

// A shift moves pixels within their rows and columns: what crosses an edge is gone and what
// comes in is clear (a run shifted as one line brought the far edge into the near one, and
// a shadow cut at a picture's edge showed up at its other side).
TEST(VQRenderBitmap, OffsetShiftsWithinRowsAndColumns) {
    VQRenderBitmap source, target;
    source.Resize(3, 2);
    for (int i = 0; i < 6; ++i) source.GetPixels()[i] = VQPixel(0, 0, 0, uint16_t(10 + i));
    const VQPixel white(255, 255, 255, 255);
    const struct {
        int32_t dx, dy;
        int alphas[6];  // of the shifted pixels, 0 where clear
    } cases[] = {
        {1, 0, {0, 10, 11, 0, 13, 14}},  {-1, 0, {11, 12, 0, 14, 15, 0}}, {0, 1, {0, 0, 0, 10, 11, 12}},
        {2, -1, {0, 0, 13, 0, 0, 0}},    {-3, 0, {0, 0, 0, 0, 0, 0}},     {0, 0, {10, 11, 12, 13, 14, 15}},
        {5, 9, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(target.OffsetColorize(source, white, c.dx, c.dy));
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(target.GetPixels()[i].a, c.alphas[i]) << c.dx << "," << c.dy << " pixel " << i;
            EXPECT_EQ(target.GetPixels()[i].b, c.alphas[i]) << c.dx << "," << c.dy << " pixel " << i;  // white times alpha
        }
    }
    // The same over runs shared out in pieces that start and end inside rows.
    VQRenderBitmap wide, pieces, whole;
    wide.Resize(7, 5);
    for (int i = 0; i < 35; ++i) wide.GetPixels()[i] = VQPixel(0, 0, 0, uint16_t(1 + i));
    auto inThrees = [](int64_t count, const std::function<void(int64_t, int64_t)>& work) {
        for (int64_t first = 0; first < count; first += 3) work(first, std::min<int64_t>(count, first + 3));
    };
    ASSERT_TRUE(whole.OffsetColorize(wide, white, 2, -1));
    ASSERT_TRUE(pieces.OffsetColorize(wide, white, 2, -1, inThrees));
    for (int i = 0; i < 35; ++i) EXPECT_EQ(pieces.GetPixels()[i], whole.GetPixels()[i]) << i;
    EXPECT_EQ(whole.GetPixels()[0 * 7 + 2].a, 1 + 1 * 7 + 0);
    EXPECT_EQ(whole.GetPixels()[1 * 7 + 1].a, 0);
    ASSERT_TRUE(target.OffsetColorizeInverted(source, white, 0, -1));
    EXPECT_EQ(target.GetPixels()[0].a, 255 - 13);
    EXPECT_EQ(target.GetPixels()[5].a, 255);  // shifted-in pixels were transparent
}

TEST(VQRenderBitmap, CopyRectTracksTransparency) {
    VQRenderBitmap source, copy;
    const VQPixel opaque(1, 1, 1, 255);
    source.Resize(4, 4, &opaque);
    source.GetPixels()[15].a = 7;
    ASSERT_TRUE(copy.CopyRect(source, 0, 0, 2, 2));
    EXPECT_EQ(copy.GetWidth(), 2);
    EXPECT_FALSE(copy.HasTransparency());
    ASSERT_TRUE(copy.CopyRect(source, 0, 0, 4, 4));
    EXPECT_TRUE(copy.HasTransparency());
}
