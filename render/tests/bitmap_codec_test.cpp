#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <vector>

#include "foundation/image/VQMemoryDIB.h"
#include "render/bitmap/VQBitmapCodec.h"
#include "render/bitmap/VQRenderBitmapDef.h"
#include "render/surface/VQRenderBitmap.h"

namespace {

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data) {
    uLongf size = compressBound(uLong(data.size()));
    std::vector<uint8_t> out(size);
    compress(out.data(), &size, data.data(), uLong(data.size()));
    out.resize(size);
    return out;
}

std::vector<uint8_t> LosslessBody(uint8_t format, int w, int h, const std::vector<uint8_t>& raw, int tableSize = -1) {
    std::vector<uint8_t> body = {format, uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8)};
    if (tableSize >= 0) body.push_back(uint8_t(tableSize - 1));
    const std::vector<uint8_t> packed = Deflate(raw);
    body.insert(body.end(), packed.begin(), packed.end());
    return body;
}

}  // namespace

TEST(BitmapCodec, JPEGRoundTripKeepsRowOrder) {
    VQRenderBitmap b;
    b.Resize(16, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) b.GetRow(y)[x] = y < 4 ? VQPixel(0, 0, 255, 255) : VQPixel(255, 0, 0, 255);
    }
    std::vector<uint8_t> body;
    ASSERT_TRUE(VQEncodeJPEG(b, body));
    VQRenderBitmap back;
    ASSERT_TRUE(VQDecodeJPEG(body.data(), body.size(), nullptr, 0, back));
    ASSERT_EQ(back.GetWidth(), 16);
    ASSERT_EQ(back.GetHeight(), 8);
    EXPECT_GT(back.GetRow(0)[3].r, 240);  // red stays at the top
    EXPECT_GT(back.GetRow(7)[3].b, 240);
    EXPECT_FALSE(back.HasTransparency());
}

TEST(BitmapCodec, JPEGWithSeparateTables) {
    VQRenderBitmap b;
    b.Resize(8, 8);
    b.Fill(VQPixel(10, 200, 30, 255));
    std::vector<uint8_t> body;
    ASSERT_TRUE(VQEncodeJPEG(b, body));
    // The body is a tables-only stream (ending in FF D9) and the image stream: split it as
    // a DefineBits with JPEGTables would be.
    size_t split = 0;
    for (size_t i = 2; i + 1 < body.size(); ++i) {
        if (body[i] == 0xFF && body[i + 1] == 0xD9) {
            split = i + 2;
            break;
        }
    }
    ASSERT_GT(split, 0u);
    const std::vector<uint8_t> tables(body.begin(), body.begin() + long(split));
    const std::vector<uint8_t> image(body.begin() + long(split), body.end());
    VQRenderBitmap back;
    ASSERT_TRUE(VQDecodeJPEG(image.data(), image.size(), tables.data(), tables.size(), back));
    EXPECT_NEAR(back.GetRow(4)[4].g, 200, 3);
    // Without its tables the image stream cannot be decoded: an empty bitmap, no crash.
    EXPECT_FALSE(VQDecodeJPEG(image.data(), image.size(), nullptr, 0, back));
    EXPECT_TRUE(back.IsEmpty());
}

TEST(BitmapCodec, JPEGAlphaPlane) {
    VQRenderBitmap b;
    b.Resize(4, 2);
    b.Fill(VQPixel(255, 255, 255, 255));
    b.GetRow(1)[2] = VQPixel(0, 0, 0, 0);
    std::vector<uint8_t> body;
    uint32_t offset = 0;
    ASSERT_TRUE(VQEncodeJPEGWithAlpha(b, body, offset));
    VQRenderBitmap back;
    ASSERT_TRUE(VQDecodeJPEGWithAlpha(body.data(), body.size(), offset, back));
    EXPECT_TRUE(back.HasTransparency());
    EXPECT_EQ(back.GetRow(1)[2], VQPixel(0, 0, 0, 0));  // colour lowered to its alpha
    EXPECT_EQ(back.GetRow(0)[0].a, 255);
    // All-opaque alpha bytes report no transparency; a broken plane leaves it opaque.
    body.resize(offset + 3);
    ASSERT_TRUE(VQDecodeJPEGWithAlpha(body.data(), body.size(), offset, back));
    EXPECT_FALSE(back.HasTransparency());
}

TEST(BitmapCodec, LosslessFormats) {
    // Format 5, 3 x 2: (ignored, red, green, blue).
    std::vector<uint8_t> argb;
    for (int i = 0; i < 6; ++i) argb.insert(argb.end(), {0, uint8_t(10 * i), 2, 3});
    VQRenderBitmap b;
    ASSERT_TRUE(VQDecodeLossless(LosslessBody(5, 3, 2, argb).data(), LosslessBody(5, 3, 2, argb).size(), false, b));
    EXPECT_EQ(b.GetWidth(), 3);
    EXPECT_EQ(b.GetRow(1)[2], VQPixel(3, 2, 50, 255));
    EXPECT_FALSE(b.HasTransparency());
    // Lossless2 format 5 is premultiplied ARGB.
    std::vector<uint8_t> premultiplied = {128, 100, 50, 25};
    const auto body2 = LosslessBody(5, 1, 1, premultiplied);
    ASSERT_TRUE(VQDecodeLossless(body2.data(), body2.size(), true, b));
    EXPECT_EQ(b.GetRow(0)[0], VQPixel(25, 50, 100, 128));
    EXPECT_TRUE(b.HasTransparency());
    // Format 3: colour table then indexes in rows padded to 4 bytes; an index past the
    // table shows nothing.
    std::vector<uint8_t> palette = {255, 0, 0, 0, 0, 255};
    std::vector<uint8_t> indexes = {1, 0, 7, 0};  // one row of 3, padded
    palette.insert(palette.end(), indexes.begin(), indexes.end());
    const auto body3 = LosslessBody(3, 3, 1, palette, 2);
    ASSERT_TRUE(VQDecodeLossless(body3.data(), body3.size(), false, b));
    EXPECT_EQ(b.GetRow(0)[0], VQPixel(255, 0, 0, 255));
    EXPECT_EQ(b.GetRow(0)[1], VQPixel(0, 0, 255, 255));
    EXPECT_EQ(b.GetRow(0)[2], VQPixel());
    // Format 4: PIX15 with the bits most significant first; 0x7C00 is pure red.
    const auto body4 = LosslessBody(4, 1, 1, {0x7C, 0x00, 0, 0});
    ASSERT_TRUE(VQDecodeLossless(body4.data(), body4.size(), false, b));
    EXPECT_EQ(b.GetRow(0)[0], VQPixel(0, 0, 255, 255));
}

TEST(BitmapCodec, BadBodiesGiveEmptyBitmaps) {
    VQRenderBitmap b;
    const std::vector<uint8_t> shortData = LosslessBody(5, 3, 2, {1, 2, 3});  // too few pixels
    EXPECT_FALSE(VQDecodeLossless(shortData.data(), shortData.size(), false, b));
    EXPECT_TRUE(b.IsEmpty());
    const std::vector<uint8_t> huge = LosslessBody(5, 65535, 65535, {1});
    EXPECT_FALSE(VQDecodeLossless(huge.data(), huge.size(), false, b));
    const std::vector<uint8_t> unknown = LosslessBody(9, 1, 1, {1, 2, 3, 4});
    EXPECT_FALSE(VQDecodeLossless(unknown.data(), unknown.size(), false, b));
    std::vector<uint8_t> garbage(300);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 7 + 3);
    garbage[0] = 0xFF, garbage[1] = 0xD8;
    EXPECT_FALSE(VQDecodeJPEG(garbage.data(), garbage.size(), nullptr, 0, b));
    EXPECT_TRUE(b.IsEmpty());
}

// The definition decodes only while it is in use and frees the pixels with its last use.
TEST(BitmapDef, DecodesWhileInUse) {
    const std::vector<uint8_t> raw(3 * 2 * 4, 0xFF);
    const std::vector<uint8_t> body = LosslessBody(5, 3, 2, raw);
    VQRenderBitmapDef def(1, nullptr, VQRenderBitmapDef::kTagLossless, 0);
    def.SetTagBody(body.data(), uint32_t(body.size()));
    EXPECT_EQ(def.GetBitmap(), nullptr);  // not in use: nothing decoded
    def.Lock();
    VQRenderBitmap* bitmap = def.GetBitmap();
    ASSERT_TRUE(bitmap && !bitmap->IsEmpty());
    EXPECT_FALSE(bitmap->HasTransparency());
    EXPECT_EQ(def.GetBoundsField(), VQRect(-30, -20, 30, 20));
    def.Unlock();
    def.Lock();
    EXPECT_FALSE(def.GetBitmap()->IsEmpty());  // decoded again from the body
    def.Unlock();

    // A body that cannot be decoded gives an empty bitmap, never a fault.
    const std::vector<uint8_t> broken(body.begin(), body.begin() + 9);
    for (int32_t tag : {VQRenderBitmapDef::kTagDefineBits, VQRenderBitmapDef::kTagLossless, VQRenderBitmapDef::kTagJPEG2,
                        VQRenderBitmapDef::kTagJPEG3, VQRenderBitmapDef::kTagLossless2}) {
        VQRenderBitmapDef bad(2, nullptr, tag, 4);
        bad.SetTagBody(broken.data(), uint32_t(broken.size()));
        bad.Lock();
        ASSERT_NE(bad.GetBitmap(), nullptr);
        EXPECT_TRUE(bad.GetBitmap()->IsEmpty()) << tag;
        bad.Unlock();
    }
}

// Regression: a body that could not be decoded was decoded again on every frame.
TEST(BitmapDef, RemembersABodyThatCannotBeDecoded) {
    const std::vector<uint8_t> raw(3 * 2 * 4, 0xFF);
    const std::vector<uint8_t> body = LosslessBody(5, 3, 2, raw);
    const std::vector<uint8_t> broken(body.begin(), body.begin() + 9);
    VQRenderBitmapDef def(1, nullptr, VQRenderBitmapDef::kTagLossless, 0);
    def.SetTagBody(broken.data(), uint32_t(broken.size()));
    def.Lock();
    EXPECT_TRUE(def.GetBitmap()->IsEmpty());
    EXPECT_TRUE(def.GetBitmap()->IsEmpty());
    def.Unlock();
    def.Lock();
    EXPECT_TRUE(def.GetBitmap()->IsEmpty());
    EXPECT_EQ(def.GetDecodeCount(), 1);
    // A new body is tried.
    def.SetTagBody(body.data(), uint32_t(body.size()));
    EXPECT_FALSE(def.GetBitmap()->IsEmpty());
    EXPECT_EQ(def.GetDecodeCount(), 2);
    def.Unlock();
}

// A picture from a DIB is encoded at once: with a translucent pixel as a JPEG with an
// alpha plane, otherwise as a plain JPEG; decoded again it is upright.
TEST(BitmapDef, FromDIB) {
    for (bool translucent : {false, true}) {
        VQMemoryDIB dib;
        ASSERT_TRUE(dib.Create(8, 8, 32));
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                uint8_t* p = dib.GetRow(y) + 4 * x;
                p[0] = y < 4 ? 0 : 255, p[1] = 0, p[2] = y < 4 ? 255 : 0, p[3] = 255;  // red above blue
            }
        }
        if (translucent) dib.GetRow(7)[4 * 7 + 3] = 0;
        dib.UpdateAlphaFlag();
        VQRenderBitmapDef def(1, nullptr, dib, true, false);
        EXPECT_EQ(def.GetTagCode(), translucent ? VQRenderBitmapDef::kTagJPEG3 : VQRenderBitmapDef::kTagJPEG2);
        def.Lock();
        const VQRenderBitmap* b = def.GetBitmap();
        ASSERT_TRUE(b && b->GetWidth() == 8 && b->GetHeight() == 8);
        EXPECT_GT(b->GetRow(0)[0].r, 240);
        EXPECT_GT(b->GetRow(7)[0].b, 240);
        EXPECT_EQ(b->HasTransparency(), translucent);
        if (translucent) {
            EXPECT_EQ(b->GetRow(7)[7], VQPixel());
        }
        def.Unlock();
    }
}
