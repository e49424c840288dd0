// The bitmap's pixel operations, its stored form and the colour objects.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <random>

#include "foundation/image/VQColor.h"
#include "foundation/image/VQMemoryDIB.h"
#include "foundation/image/VQPackedDIB.h"
#include "foundation/image/VQPreviewObject.h"
#include "foundation/object/VQClassRegistry.h"
#include "foundation/tests/image_test_util.h"

using vqtest::Le32;
using vqtest::Load;
using vqtest::PutLe32;
using vqtest::Store;

namespace {

void FillRandom(VQMemoryDIB& dib, uint32_t seed) {
    std::mt19937 rng(seed);
    for (uint32_t i = 0; i < dib.GetImageSize(); ++i) dib.GetBits()[i] = uint8_t(rng());
}

uint8_t* Px(VQMemoryDIB& dib, int x, int yFromTop) { return dib.GetRow(yFromTop) + 4 * x; }

}  // namespace

TEST(VQMemoryDIB, CreateGivesStrideImageSizeAndHeader) {
    struct Case {
        int w, h, bits;
        int stride;
        uint32_t infoSize, colorsUsed;
    } cases[] = {
        {3, 2, 24, 12, 40, 0}, {3, 2, 32, 12, 40, 0}, {5, 1, 4, 4, 104, 16},
        {9, 3, 8, 12, 1064, 256}, {3, 1, 16, 8, 52, 3},
    };
    for (const Case& c : cases) {
        VQMemoryDIB dib;
        ASSERT_TRUE(dib.Create(c.w, c.h, c.bits, false, 96, 72)) << c.bits;
        EXPECT_EQ(dib.GetStride(), c.stride);
        EXPECT_EQ(dib.GetImageSize(), uint32_t(c.stride * c.h));
        EXPECT_EQ(dib.GetBitmapInfoSize(), c.infoSize);
        VQBitmapInfoHeader h = dib.GetHeader();
        EXPECT_EQ(h.size, 40u);
        EXPECT_EQ(h.width, c.w);
        EXPECT_EQ(h.height, c.h);
        EXPECT_EQ(h.bitCount, c.bits);
        EXPECT_EQ(h.sizeImage, dib.GetImageSize());
        EXPECT_EQ(h.clrUsed, c.colorsUsed);
        EXPECT_EQ(h.xPelsPerMeter, 3779);  // 96 dpi x 39.3701, truncated
        EXPECT_EQ(h.yPelsPerMeter, 2834);
        for (uint32_t i = 0; i < dib.GetImageSize(); ++i) ASSERT_EQ(dib.GetBits()[i], 0);
    }
}

TEST(VQMemoryDIB, FixedPalettesAndMasks) {
    VQMemoryDIB dib4, dib8, dib16;
    ASSERT_TRUE(dib4.Create(1, 1, 4));
    ASSERT_TRUE(dib8.Create(1, 1, 8));
    ASSERT_TRUE(dib16.Create(1, 1, 16));
    const uint8_t* p4 = dib4.GetBitmapInfo() + 40;
    // Index 5: bits 0 and 2 set: red and blue.
    EXPECT_EQ((std::vector<uint8_t>(p4 + 20, p4 + 24)), (std::vector<uint8_t>{255, 0, 255, 0}));
    EXPECT_EQ((std::vector<uint8_t>(p4 + 32, p4 + 36)), (std::vector<uint8_t>{0, 0, 0, 0}));  // index 8: bit 3 ignored
    EXPECT_EQ((std::vector<uint8_t>(p4 + 56, p4 + 60)), (std::vector<uint8_t>{255, 255, 0, 0}));  // index 14: green, blue
    const uint8_t* p8 = dib8.GetBitmapInfo() + 40;
    // Index 0b10'011'101: blue 2*85, green 3*255/7, red 5*255/7.
    int i = 2 << 6 | 3 << 3 | 5;
    EXPECT_EQ(p8[4 * i + 0], 170);
    EXPECT_EQ(p8[4 * i + 1], 109);
    EXPECT_EQ(p8[4 * i + 2], 182);
    const uint8_t* masks = dib16.GetBitmapInfo() + 40;
    EXPECT_EQ(masks[0] | masks[1] << 8, 0x7C00);
    EXPECT_EQ(masks[4] | masks[5] << 8, 0x03E0);
    EXPECT_EQ(masks[8], 0x1F);
}

TEST(VQMemoryDIB, RefusesBadSizesAndDepths) {
    VQMemoryDIB dib;
    EXPECT_FALSE(dib.Create(0, 5, 32));
    EXPECT_FALSE(dib.Create(5, -1, 32));
    EXPECT_FALSE(dib.Create(5, 5, 12));
    EXPECT_FALSE(dib.Create(VQMemoryDIB::kMaxDimension + 1, 1, 32));
    EXPECT_FALSE(dib.Create(30000, 30000, 32));  // more pixel bytes than allowed
    EXPECT_FALSE(dib.IsValid());
    // Operations on an empty image do nothing.
    EXPECT_FALSE(dib.Fill(0));
    EXPECT_FALSE(dib.InvertAlpha());
    EXPECT_EQ(dib.GetRow(0), nullptr);
    EXPECT_EQ(dib.GetPixel32(0, 0), nullptr);
}

TEST(VQMemoryDIB, RowsAreBottomUp) {
    VQMemoryDIB dib;
    ASSERT_TRUE(dib.Create(2, 3, 32));
    EXPECT_EQ(dib.GetRowBottomUp(0), dib.GetBits());
    EXPECT_EQ(dib.GetRow(2), dib.GetBits());
    EXPECT_EQ(dib.GetRow(0), dib.GetBits() + 2 * dib.GetStride());
}

TEST(VQMemoryDIB, CreateFromPixelsOrientationAlphaAndFlag) {
    // 2 x 2 source, four 16-bit lanes per pixel; high bytes must be dropped.
    const uint16_t pixels[] = {0x101, 0x102, 0x103, 0x1FF, 4, 5, 6, 255,  //
                               7, 8, 9, 255, 10, 11, 12, 128};
    VQMemoryDIB top, bottom, inverted;
    ASSERT_TRUE(top.CreateFromPixels(pixels, 2, 2, false, false));
    EXPECT_EQ(Px(top, 0, 0)[0], 1);
    EXPECT_EQ(Px(top, 0, 0)[3], 255);
    EXPECT_EQ(Px(top, 1, 1)[2], 12);
    EXPECT_TRUE(top.HasAlpha());
    ASSERT_TRUE(bottom.CreateFromPixels(pixels, 2, 2, true, false));
    EXPECT_EQ(bottom.GetRowBottomUp(0)[0], 1);
    EXPECT_EQ(Px(bottom, 0, 0)[0], 7);
    ASSERT_TRUE(inverted.CreateFromPixels(pixels, 2, 2, false, true));
    EXPECT_EQ(Px(inverted, 0, 0)[3], 0);
    EXPECT_EQ(Px(inverted, 1, 1)[3], 127);
    // Only opaque pixels: no flag.
    const uint16_t opaque[] = {1, 2, 3, 255};
    VQMemoryDIB solid;
    ASSERT_TRUE(solid.CreateFromPixels(opaque, 1, 1, false, false));
    EXPECT_FALSE(solid.HasAlpha());
}

TEST(VQMemoryDIB, AlphaFlagInvertAndPremultiply) {
    VQMemoryDIB dib;
    ASSERT_TRUE(dib.Create(3, 2, 32));
    ASSERT_TRUE(dib.Fill(0xFF804020));
    EXPECT_EQ(Px(dib, 2, 1)[0], 0x20);
    EXPECT_EQ(Px(dib, 2, 1)[3], 0xFF);
    dib.UpdateAlphaFlag();
    EXPECT_FALSE(dib.HasAlpha());
    Px(dib, 1, 0)[3] = 128;
    dib.UpdateAlphaFlag();
    EXPECT_TRUE(dib.HasAlpha());

    std::vector<uint8_t> before(dib.GetBits(), dib.GetBits() + dib.GetImageSize());
    ASSERT_TRUE(dib.InvertAlpha());
    EXPECT_EQ(Px(dib, 1, 0)[3], 127);
    ASSERT_TRUE(dib.InvertAlpha());
    EXPECT_EQ(std::vector<uint8_t>(dib.GetBits(), dib.GetBits() + dib.GetImageSize()), before);

    ASSERT_TRUE(dib.PremultiplyAlpha());
    EXPECT_EQ(Px(dib, 1, 0)[2], 0x80 * 128 >> 8);
    EXPECT_EQ(Px(dib, 0, 0)[2], 0x80);  // opaque pixels unchanged

    VQMemoryDIB rgb;
    ASSERT_TRUE(rgb.Create(1, 1, 24));
    EXPECT_FALSE(rgb.Fill(0));
    EXPECT_FALSE(rgb.PremultiplyAlpha());
}

TEST(VQMemoryDIB, AlphaGradientStaysBelowEnd) {
    VQMemoryDIB dib;
    ASSERT_TRUE(dib.Create(4, 2, 32));
    dib.Fill(0xFFC8C8C8);
    ASSERT_TRUE(dib.SetAlphaGradient(0, 255, true));
    const uint8_t ramp[] = {0, 63, 127, 191};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(Px(dib, x, 1)[3], ramp[x]);
        EXPECT_EQ(Px(dib, x, 1)[0], 200 * ramp[x] >> 8);
    }
    ASSERT_TRUE(dib.Create(1, 2, 32));
    dib.Fill(0xFFFFFFFF);
    ASSERT_TRUE(dib.SetAlphaGradient(255, 55, false));
    EXPECT_EQ(Px(dib, 0, 0)[3], 255);
    EXPECT_EQ(Px(dib, 0, 0)[0], 255);  // alpha 255: colour kept
    EXPECT_EQ(Px(dib, 0, 1)[3], 155);
}

TEST(VQMemoryDIB, PixelAddressClampsToTheEdges) {
    VQMemoryDIB dib;
    ASSERT_TRUE(dib.Create(3, 2, 32));
    EXPECT_EQ(dib.GetPixel32(-5 << 16, -1), dib.GetRowBottomUp(0));
    EXPECT_EQ(dib.GetPixel32(100 << 16, 100 << 16), dib.GetRowBottomUp(1) + 8);
    EXPECT_EQ(dib.GetPixel32(1 << 16 | 0xFFFF, 1 << 16), dib.GetRowBottomUp(1) + 4);
    EXPECT_EQ(dib.GetPixel24(0, 0), nullptr);
}

TEST(VQMemoryDIB, CopiesFlipsAndAssigns) {
    VQMemoryDIB source;
    ASSERT_TRUE(source.Create(3, 4, 32));
    FillRandom(source, 1);
    source.SetAlphaFlag();

    VQMemoryDIB copy;
    ASSERT_TRUE(copy.CopyFrom(source));
    EXPECT_EQ(std::memcmp(copy.GetBits(), source.GetBits(), source.GetImageSize()), 0);
    EXPECT_TRUE(copy.HasAlpha());

    VQMemoryDIB flipped;
    ASSERT_TRUE(flipped.CopyFlippedFrom(source));
    for (int y = 0; y < 4; ++y) EXPECT_EQ(std::memcmp(flipped.GetRow(y), source.GetRowBottomUp(y), 12), 0);

    VQMemoryDIB other;
    ASSERT_TRUE(other.Create(5, 5, 24));
    EXPECT_FALSE(other.CopyBits(source));  // mismatched formats change nothing
    ASSERT_TRUE(other.AssignFlipped(source));
    EXPECT_EQ(other.GetWidth(), 3);
    EXPECT_EQ(std::memcmp(other.GetRow(0), source.GetRowBottomUp(0), 12), 0);

    VQMemoryDIB empty;
    ASSERT_TRUE(copy.CopyFrom(empty));  // an invalid source leaves this one empty
    EXPECT_FALSE(copy.IsValid());
}

TEST(VQMemoryDIB, SetPixelsConvertsBetween24And32) {
    VQMemoryDIB rgb;
    ASSERT_TRUE(rgb.Create(3, 2, 24));
    FillRandom(rgb, 2);
    VQMemoryDIB argb;
    ASSERT_TRUE(argb.Create(3, 2, 32));
    ASSERT_TRUE(argb.SetPixels(rgb.GetHeader(), rgb.GetBits()));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(std::memcmp(argb.GetRow(y) + 4 * x, rgb.GetRow(y) + 3 * x, 3), 0);
            EXPECT_EQ(argb.GetRow(y)[4 * x + 3], 255);
        }
    VQMemoryDIB back;
    ASSERT_TRUE(back.Create(3, 2, 24));
    ASSERT_TRUE(back.SetPixels(argb.GetHeader(), argb.GetBits()));
    for (int y = 0; y < 2; ++y) EXPECT_EQ(std::memcmp(back.GetRow(y), rgb.GetRow(y), 9), 0);
    VQMemoryDIB small;
    ASSERT_TRUE(small.Create(2, 2, 24));
    EXPECT_FALSE(small.SetPixels(argb.GetHeader(), argb.GetBits()));
}

TEST(VQMemoryDIB, BlitClipsAtEveryEdge) {
    VQMemoryDIB target, source;
    ASSERT_TRUE(target.Create(4, 4, 32));
    ASSERT_TRUE(source.Create(3, 3, 32));
    source.Fill(0x11223344);
    // Partly off the left and top: only the source's bottom-right pixels land.
    ASSERT_TRUE(target.Blit(source, -2, -1));
    EXPECT_EQ(Px(target, 0, 0)[0], 0x44);
    EXPECT_EQ(Px(target, 0, 1)[0], 0x44);
    EXPECT_EQ(Px(target, 1, 0)[0], 0);
    EXPECT_EQ(Px(target, 0, 2)[0], 0);
    // Partly off the right and bottom.
    target.Clear();
    ASSERT_TRUE(target.Blit(source, 3, 3));
    EXPECT_EQ(Px(target, 3, 3)[0], 0x44);
    EXPECT_EQ(Px(target, 2, 3)[0], 0);
    // Wholly outside.
    EXPECT_TRUE(target.Blit(source, 100, -100));
}

// ---- stored form ----

TEST(VQMemoryDIB, EmptyImageStoresAsNoPicture) {
    VQMemoryDIB empty;
    auto bytes = Store([&](VQArchive& ar) { empty.Serialize(ar); });
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
    VQMemoryDIB loaded;
    Load(bytes, [&](VQArchive& ar) { loaded.Serialize(ar); });
    EXPECT_FALSE(loaded.IsValid());
}

TEST(VQMemoryDIB, StoredFormRoundTripsEveryDepth) {
    for (int bits : {4, 8, 16, 24, 32}) {
        VQMemoryDIB dib;
        ASSERT_TRUE(dib.Create(7, 5, bits, false, 300, 300));
        FillRandom(dib, uint32_t(bits));
        auto bytes = Store([&](VQArchive& ar) { dib.Serialize(ar); });
        // version, length, then the BMP file header.
        EXPECT_EQ(Le32(bytes, 0), 1u);
        EXPECT_EQ(Le32(bytes, 4), bytes.size() - 8);
        EXPECT_EQ(bytes[8], 'B');
        EXPECT_EQ(bytes[9], 'M');
        EXPECT_EQ(Le32(bytes, 10), 14 + dib.GetBitmapInfoSize() + dib.GetImageSize());
        EXPECT_EQ(Le32(bytes, 18), 54 + 4 * dib.GetHeader().clrUsed);
        // The rest is one zlib stream of the block and the pixels.
        std::vector<uint8_t> plain(dib.GetBitmapInfoSize() + dib.GetImageSize());
        uLongf plainSize = uLongf(plain.size());
        ASSERT_EQ(uncompress(plain.data(), &plainSize, bytes.data() + 22, uLong(bytes.size() - 22)), Z_OK);
        EXPECT_EQ(std::memcmp(plain.data(), dib.GetBitmapInfo(), dib.GetBitmapInfoSize()), 0);

        VQMemoryDIB loaded;
        loaded.SetAlphaFlag();
        Load(bytes, [&](VQArchive& ar) { loaded.Serialize(ar); });
        ASSERT_TRUE(loaded.IsValid()) << bits;
        EXPECT_EQ(loaded.GetBitsPerPixel(), bits);
        EXPECT_EQ(loaded.GetWidth(), 7);
        EXPECT_EQ(loaded.GetHeight(), 5);
        EXPECT_EQ(std::memcmp(loaded.GetBits(), dib.GetBits(), dib.GetImageSize()), 0);
        EXPECT_EQ(std::memcmp(loaded.GetBitmapInfo(), dib.GetBitmapInfo(), dib.GetBitmapInfoSize()), 0);
        EXPECT_TRUE(loaded.HasAlpha());  // reading leaves the flag alone
        EXPECT_EQ(loaded.GetXResolution(), 0);
    }
}

// Other programs read these streams, and a theme stored again must give the same bytes:
// the stream is zlib's at its default level whatever compressor state is reused.
TEST(VQMemoryDIB, StoredStreamIsZlibsDefaultCompression) {
    VQMemoryDIB dib;
    ASSERT_TRUE(dib.Create(300, 200, 32));
    dib.Fill(0xFFFFFFFFu);
    FillRandom(dib, 5);
    for (int y = 0; y < 100; ++y) std::memset(dib.GetRow(y), 0x40, dib.GetStride());  // half flat
    std::vector<uint8_t> plain(dib.GetBitmapInfo(), dib.GetBitmapInfo() + dib.GetBitmapInfoSize());
    plain.insert(plain.end(), dib.GetBits(), dib.GetBits() + dib.GetImageSize());
    std::vector<uint8_t> expected(compressBound(uLong(plain.size())));
    uLongf expectedSize = uLongf(expected.size());
    ASSERT_EQ(compress(expected.data(), &expectedSize, plain.data(), uLong(plain.size())), Z_OK);
    expected.resize(expectedSize);
    for (int round = 0; round < 2; ++round) {
        auto bytes = Store([&](VQArchive& ar) { dib.Serialize(ar); });
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 22, bytes.end()), expected) << round;
    }
}

TEST(VQMemoryDIB, LengthZeroLeavesImageUnchanged) {
    VQMemoryDIB dib;
    ASSERT_TRUE(dib.Create(2, 2, 24));
    Load({1, 0, 0, 0, 0, 0, 0, 0}, [&](VQArchive& ar) { dib.Serialize(ar); });
    EXPECT_TRUE(dib.IsValid());
}

TEST(VQMemoryDIB, UnknownVersionRaisesCause8) {
    VQMemoryDIB dib;
    try {
        Load({2, 0, 0, 0, 0, 0, 0, 0}, [&](VQArchive& ar) { dib.Serialize(ar); });
        FAIL();
    } catch (const VQArchiveException& e) {
        EXPECT_EQ(e.m_cause, VQArchiveException::badSchema);
    }
}

namespace {

// A stored picture built by hand: file header fields and the uncompressed body.
std::vector<uint8_t> StoredForm(uint32_t fileSize, uint32_t pixelOffset, const std::vector<uint8_t>& body,
                                size_t cut = 0, uint16_t magic = 0x4D42) {
    std::vector<uint8_t> z(compressBound(uLong(body.size())));
    uLongf zSize = uLongf(z.size());
    compress(z.data(), &zSize, body.data(), uLong(body.size()));
    z.resize(zSize - cut);
    std::vector<uint8_t> out(8 + 14 + z.size());
    std::memcpy(out.data() + 22, z.data(), z.size());
    PutLe32(out, 0, 1);
    PutLe32(out, 4, uint32_t(14 + z.size()));
    out[8] = uint8_t(magic);
    out[9] = uint8_t(magic >> 8);
    PutLe32(out, 10, fileSize);
    PutLe32(out, 18, pixelOffset);
    return out;
}

std::vector<uint8_t> Body(int32_t width, int32_t height, uint16_t bits, uint32_t pixelBytes) {
    VQBitmapInfoHeader h;
    h.width = width;
    h.height = height;
    h.bitCount = bits;
    std::vector<uint8_t> body(40 + pixelBytes, 0x5A);
    h.Encode(body.data());
    return body;
}

}  // namespace

// Without the mend, each damaged picture raised an archive error that made the object
// holding it, and so its document, unreadable.
TEST(VQMemoryDIB, DamagedStoredPicturesLoadEmptyAndReadingGoesOn) {
    auto good = Body(2, 2, 24, 16);
    std::vector<uint8_t> shortLength = {1, 0, 0, 0, 5, 0, 0, 0, 'B', 'M', 0, 0, 0};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int widthAfter;  // 2 read, 1 kept, 0 empty
    } cases[] = {
        {"sane", StoredForm(14 + 40 + 16, 54, good), 2},
        {"no BM", StoredForm(14 + 40 + 16, 54, good, 0, 0x4141), 1},
        {"shorter than the file header", shortLength, 1},
        {"file size", StoredForm(14 + 40 + 17, 54, good), 0},
        {"pixel offset", StoredForm(14 + 40 + 16, 58, good), 0},
        {"pixels missing", StoredForm(14 + 40 + 16, 54, Body(2, 2, 24, 8)), 0},
        {"trailing data", StoredForm(14 + 40 + 16, 54, Body(2, 2, 24, 24)), 0},
        {"zlib cut short", StoredForm(14 + 40 + 16, 54, good, 6), 0},
        {"not zlib", [] {
             auto bytes = StoredForm(14 + 40 + 16, 54, {});
             bytes.resize(22);
             bytes.insert(bytes.end(), {1, 2, 3, 4, 5, 6, 7, 8});
             PutLe32(bytes, 4, 14 + 8);
             return bytes;
         }(), 0},
        {"zero width", StoredForm(14 + 40, 54, Body(0, 2, 24, 0)), 0},
        {"negative height", StoredForm(14 + 40 + 16, 54, Body(2, -2, 24, 16)), 0},
        {"depth 7", StoredForm(14 + 40 + 16, 54, Body(2, 2, 7, 16)), 0},
        // Consistent sizes but far more pixels than the compressed data can hold.
        {"huge", StoredForm(14 + 40 + 24000u * 2000 * 4, 54, Body(24000, 2000, 32, 64)), 0},
        {"too large", StoredForm(14 + 40 + 32000u * 32000 * 4, 54, Body(32000, 32000, 32, 64)), 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // What follows the picture in the object that holds it.
        c.bytes.insert(c.bytes.end(), {0xEF, 0xBE, 0xAD, 0xDE});
        VQMemoryDIB dib;
        ASSERT_TRUE(dib.Create(1, 1, 32));
        uint32_t after = 0;
        Load(c.bytes, [&](VQArchive& ar) {
            dib.Serialize(ar);
            after = ar.ReadU32();
        });
        EXPECT_EQ(after, 0xDEADBEEFu);
        EXPECT_EQ(dib.GetWidth(), c.widthAfter);
        EXPECT_EQ(dib.IsValid(), c.widthAfter != 0);
    }
}

TEST(VQMemoryDIB, TruncatedArchiveRaisesEndOfData) {
    VQMemoryDIB dib;
    ASSERT_TRUE(dib.Create(4, 4, 24));
    auto bytes = Store([&](VQArchive& ar) { dib.Serialize(ar); });
    bytes.resize(bytes.size() - 3);
    try {
        Load(bytes, [&](VQArchive& ar) { dib.Serialize(ar); });
        FAIL();
    } catch (const VQArchiveException& e) {
        EXPECT_EQ(e.m_cause, VQArchiveException::endOfFile);
    }
}

TEST(VQMemoryDIB, CompressionFailureIsReportedNotStoredAsNoPicture) {
    // Without the mend, the picture was written as length 0 and the save succeeded.
    auto failing = [](const uint8_t*, size_t, const uint8_t*, size_t, std::vector<uint8_t>&) { return false; };
    VQBitmapDeflateFunction old = VQSetBitmapDeflateFunction(failing);
    VQMemoryDIB dib;
    ASSERT_TRUE(dib.Create(4, 4, 32));
    EXPECT_THROW(Store([&](VQArchive& ar) { dib.Serialize(ar); }), VQArchiveException);
    VQSetBitmapDeflateFunction(old);
    EXPECT_NO_THROW(Store([&](VQArchive& ar) { dib.Serialize(ar); }));
}

TEST(VQMemoryDIB, StoredThroughWriteObject) {
    VQMemoryDIB dib;
    ASSERT_TRUE(dib.Create(3, 3, 32));
    FillRandom(dib, 9);
    auto bytes = Store([&](VQArchive& ar) { ar.WriteObject(&dib); });
    Load(bytes, [&](VQArchive& ar) {
        std::unique_ptr<VQMemoryDIB> loaded(ar.ReadObjectOf<VQMemoryDIB>());
        ASSERT_TRUE(loaded);
        EXPECT_EQ(std::memcmp(loaded->GetBits(), dib.GetBits(), dib.GetImageSize()), 0);
    });
}

// ---- colours ----

TEST(VQColor, RGBAStoresNestedVersionsIn32Bytes) {
    VQRGBAColor color(0.25f, 0.5f, 0.75f, 0.125f);
    color.SetValue(3.5f);
    auto bytes = Store([&](VQArchive& ar) { color.Serialize(ar); });
    ASSERT_EQ(bytes.size(), 32u);
    EXPECT_EQ(Le32(bytes, 0), 1u);
    EXPECT_EQ(Le32(bytes, 4), 1u);
    EXPECT_EQ(Le32(bytes, 8), 1u);
    EXPECT_EQ(Le32(bytes, 12), 0x40600000u);  // 3.5f
    EXPECT_EQ(Le32(bytes, 28), 0x3E000000u);  // 0.125f
    VQRGBAColor loaded;
    Load(bytes, [&](VQArchive& ar) { loaded.Serialize(ar); });
    EXPECT_EQ(loaded.GetValue(), 3.5f);
    EXPECT_EQ(loaded.GetRed(), 0.25f);
    EXPECT_EQ(loaded.GetGreen(), 0.5f);
    EXPECT_EQ(loaded.GetBlue(), 0.75f);
    EXPECT_EQ(loaded.GetAlpha(), 0.125f);
    EXPECT_EQ(VQRGBAColor().GetAlpha(), 1.0f);
}

TEST(VQColor, UnknownVersionAtAnyLevelRaisesCause8) {
    VQRGBAColor color;
    auto bytes = Store([&](VQArchive& ar) { color.Serialize(ar); });
    for (size_t level : {0, 4, 8}) {
        auto bad = bytes;
        bad[level] = 2;
        VQRGBAColor loaded;
        try {
            Load(bad, [&](VQArchive& ar) { loaded.Serialize(ar); });
            FAIL() << level;
        } catch (const VQArchiveException& e) {
            EXPECT_EQ(e.m_cause, VQArchiveException::badSchema);
        }
    }
}

TEST(VQColor, CloneCopyToAndNeutral) {
    VQColor color;
    color.SetRGB(1, 2, 3);
    color.SetParams(0.0005f, -0.0005f);
    EXPECT_TRUE(color.IsNeutral());
    std::unique_ptr<VQBlendObject> clone(color.Clone());
    ASSERT_EQ(clone->GetRuntimeClass(), VQ_RUNTIME_CLASS(VQColor));
    EXPECT_EQ(static_cast<VQColor*>(clone.get())->GetBlue(), 3);
    color.SetParams(0.5f, 0);
    EXPECT_FALSE(color.IsNeutral());
    VQColor target;
    EXPECT_EQ(color.CopyTo(0, &target), 1);
    EXPECT_EQ(target.GetParam1(), 0.5f);
    VQRGBAColor rgba;
    EXPECT_EQ(color.CopyTo(0, &rgba), 0);  // another kind of colour is not a target
    rgba.SetAlpha(0);
    EXPECT_TRUE(rgba.IsNeutral());
    VQRGBAColor rgbaTarget;
    EXPECT_EQ(rgba.CopyTo(0, &rgbaTarget), 1);
    EXPECT_EQ(rgbaTarget.GetAlpha(), 0);
    EXPECT_EQ(VQBlendObject().CopyTo(0, &rgbaTarget), 0);
    // Colour objects are created by their ids.
    EXPECT_EQ(VQClassRegistry::Get()->FindById(3003), VQ_RUNTIME_CLASS(VQColor));
}

// Scaling the lightness keeps hue and saturation and each channel in its place; the
// expected values come from another hue, lightness, saturation implementation.
TEST(VQColor, ScaleRgbLightnessKeepsHueAndSaturation) {
    struct Case {
        VQRgb8 colour;
        double ratio;
        VQRgb8 expected;
    } const cases[] = {
        {{128, 128, 128}, 0.5, {64, 64, 64}},      // grey: every channel halves
        {{255, 0, 0}, 0.67, {171, 0, 0}},          // red stays red
        {{0, 0, 255}, 0.67, {0, 0, 171}},          // blue stays blue
        {{255, 128, 0}, 0.5, {128, 64, 0}},        // orange keeps its hue
        {{40, 90, 200}, 1.5, {130, 161, 230}},     // lighter past the middle
        {{200, 100, 50}, 1.0, {200, 100, 50}},     // a ratio of 1 gives the colour back
        {{0, 255, 0}, 1.03, {8, 255, 8}},          // full green lightened whitens a little
        {{255, 255, 255}, 1.03, {255, 255, 255}},  // never past white
        {{200, 100, 50}, -1.0, {0, 0, 0}},         // never below black
        {{0, 0, 0}, 1.03, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const VQRgb8 out = VQScaleRgbLightness(c.colour, c.ratio);
        EXPECT_TRUE(out == c.expected) << int(c.colour.red) << "," << int(c.colour.green) << "," << int(c.colour.blue)
                                       << " x " << c.ratio << " gave " << int(out.red) << "," << int(out.green) << ","
                                       << int(out.blue);
    }
}

TEST(VQPreviewObject, StoresOnlyThePreviewWord) {
    VQPreviewObject preview;
    preview.SetPreviewWord(0xABCD);
    preview.SetPreviewSize(10, 20);
    auto bytes = Store([&](VQArchive& ar) { preview.Serialize(ar); });
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0, 0, 0, 0xCD, 0xAB, 0, 0}));
    VQPreviewObject loaded;
    Load(bytes, [&](VQArchive& ar) { loaded.Serialize(ar); });
    EXPECT_EQ(loaded.GetPreviewWord(), 0xABCDu);
    EXPECT_EQ(loaded.GetPreviewWidth(), 0);
    preview.Reset();
    EXPECT_EQ(preview.GetPreviewWord(), 0u);
    EXPECT_EQ(preview.GetPreviewHeight(), 0);
}

TEST(VQMemoryDIB, CopiesFromItself) {
    VQMemoryDIB dib;
    ASSERT_TRUE(dib.Create(2, 3, 24));
    FillRandom(dib, 4);
    std::vector<uint8_t> before(dib.GetBits(), dib.GetBits() + dib.GetImageSize());
    EXPECT_TRUE(dib.CopyFrom(dib));
    EXPECT_EQ(std::vector<uint8_t>(dib.GetBits(), dib.GetBits() + dib.GetImageSize()), before);
    EXPECT_TRUE(dib.CopyFlippedFrom(dib));
    EXPECT_EQ(std::memcmp(dib.GetRow(0), before.data(), 6), 0);  // the bottom row is now on top
    EXPECT_FALSE(dib.Blit(dib, 0, 0));
}

// ---- packed pictures ----

TEST(VQPackedDIB, StoresTheBytesThePictureStoresAndUnpacksItExactly) {
    for (int bits : {4, 8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        VQMemoryDIB dib;
        ASSERT_TRUE(dib.Create(9, 5, bits));
        FillRandom(dib, uint32_t(bits) * 7);
        const auto stored = Store([&](VQArchive& ar) { dib.Serialize(ar); });
        VQPackedDIB packed;
        packed.Pack(dib);
        ASSERT_TRUE(packed.IsValid());
        EXPECT_EQ(packed.GetWidth(), 9);
        EXPECT_EQ(packed.GetHeight(), 5);
        EXPECT_EQ(packed.GetBitsPerPixel(), bits);
        EXPECT_EQ(Store([&](VQArchive& ar) { packed.Serialize(ar); }), stored);
        VQMemoryDIB unpacked;
        ASSERT_TRUE(packed.Unpack(unpacked));
        EXPECT_EQ(std::memcmp(unpacked.GetBits(), dib.GetBits(), dib.GetImageSize()), 0);
        EXPECT_EQ(std::memcmp(unpacked.GetBitmapInfo(), dib.GetBitmapInfo(), dib.GetBitmapInfoSize()), 0);

        // Read back, it keeps the bytes it read.
        VQPackedDIB loaded;
        Load(stored, [&](VQArchive& ar) { loaded.Serialize(ar); });
        EXPECT_EQ(loaded.GetWidth(), 9);
        EXPECT_EQ(Store([&](VQArchive& ar) { loaded.Serialize(ar); }), stored);
    }
    VQPackedDIB empty;
    empty.Pack(VQMemoryDIB());
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(Store([&](VQArchive& ar) { empty.Serialize(ar); }), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(VQPackedDIB, APreviewTakesAFewBytesNotItsPixels) {
    // A preview as the thumbnail renderer draws one: a box on the background.
    VQMemoryDIB dib;
    ASSERT_TRUE(dib.Create(256, 192, 32));
    dib.Fill(0xFFFFFFFFu);
    for (int y = 60; y < 130; ++y)
        for (int x = 90; x < 170; ++x) std::memcpy(Px(dib, x, y), "\x80\x5A\x3A\xFF", 4);
    VQPackedDIB packed;
    packed.Pack(dib);
    EXPECT_LT(packed.GetHeldBytes() * 50, size_t(dib.GetImageSize()));
}

// A picture's header is checked as it is read, its pixels when they are unpacked: the
// holder keeps what it read, so damaged pixels are found, and dropped, only then.
TEST(VQPackedDIB, DamagedPicturesAreDroppedWhereThePictureWouldBe) {
    auto good = Body(2, 2, 24, 16);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int widthRead;      // 2 read, 1 kept, 0 empty
        bool unpacks;
    } cases[] = {
        {"sane", StoredForm(14 + 40 + 16, 54, good), 2, true},
        {"no BM", StoredForm(14 + 40 + 16, 54, good, 0, 0x4141), 1, true},
        {"file size", StoredForm(14 + 40 + 17, 54, good), 0, false},
        {"pixel offset", StoredForm(14 + 40 + 16, 58, good), 0, false},
        {"depth 7", StoredForm(14 + 40 + 16, 54, Body(2, 2, 7, 16)), 0, false},
        {"huge", StoredForm(14 + 40 + 24000u * 2000 * 4, 54, Body(24000, 2000, 32, 64)), 0, false},
        {"pixels missing", StoredForm(14 + 40 + 16, 54, Body(2, 2, 24, 8)), 2, false},
        {"trailing data", StoredForm(14 + 40 + 16, 54, Body(2, 2, 24, 24)), 2, false},
        {"zlib cut short", StoredForm(14 + 40 + 16, 54, good, 6), 2, false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.bytes.insert(c.bytes.end(), {0xEF, 0xBE, 0xAD, 0xDE});
        VQMemoryDIB one;
        ASSERT_TRUE(one.Create(1, 1, 32));
        VQPackedDIB packed;
        packed.Pack(one);
        uint32_t after = 0;
        Load(c.bytes, [&](VQArchive& ar) {
            packed.Serialize(ar);
            after = ar.ReadU32();
        });
        EXPECT_EQ(after, 0xDEADBEEFu);
        EXPECT_EQ(packed.GetWidth(), c.widthRead);
        VQMemoryDIB out;
        EXPECT_EQ(packed.Unpack(out), c.unpacks);
        EXPECT_EQ(packed.IsValid(), c.unpacks);
        if (!c.unpacks) {
            EXPECT_EQ(Store([&](VQArchive& ar) { packed.Serialize(ar); }),
                      (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
        }
    }
}

TEST(VQPackedDIB, APictureThatCannotBeCompressedIsKeptAndItsStoreFails) {
    auto failing = [](const uint8_t*, size_t, const uint8_t*, size_t, std::vector<uint8_t>&) { return false; };
    VQMemoryDIB dib;
    ASSERT_TRUE(dib.Create(4, 4, 32));
    FillRandom(dib, 3);
    const auto stored = Store([&](VQArchive& ar) { dib.Serialize(ar); });
    VQBitmapDeflateFunction old = VQSetBitmapDeflateFunction(failing);
    VQPackedDIB packed;
    packed.Pack(dib);
    EXPECT_TRUE(packed.IsValid());
    EXPECT_THROW(Store([&](VQArchive& ar) { packed.Serialize(ar); }), VQArchiveException);
    VQSetBitmapDeflateFunction(old);
    EXPECT_EQ(Store([&](VQArchive& ar) { packed.Serialize(ar); }), stored);
    VQMemoryDIB out;
    ASSERT_TRUE(packed.Unpack(out));
    EXPECT_EQ(std::memcmp(out.GetBits(), dib.GetBits(), dib.GetImageSize()), 0);
}

// More pictures than may wait at once, some let go or replaced while they wait: each
// holder ends with what packing at once gives.
TEST(VQPackedDIB, PackedLaterItHoldsWhatPackingAtOnceHolds) {
    constexpr int kPictures = 24;
    std::vector<std::unique_ptr<VQMemoryDIB>> pictures;
    std::vector<std::unique_ptr<VQPackedDIB>> holders;
    for (int i = 0; i < kPictures; ++i) {
        pictures.push_back(std::make_unique<VQMemoryDIB>());
        ASSERT_TRUE(pictures.back()->Create(64 + i, 48, 32));
        FillRandom(*pictures.back(), uint32_t(100 + i));
        holders.push_back(std::make_unique<VQPackedDIB>());
        VQMemoryDIB handed;
        ASSERT_TRUE(handed.CopyFrom(*pictures.back()));
        holders.back()->PackLater(std::move(handed));
        EXPECT_FALSE(handed.IsValid());
        EXPECT_EQ(holders.back()->GetWidth(), 64 + i);
        if (i % 3 == 1) holders[size_t(i) - 1].reset();
        if (i % 5 == 2) holders.back()->Clear();
    }
    for (int i = 0; i < kPictures; ++i) {
        SCOPED_TRACE(i);
        VQPackedDIB* holder = holders[size_t(i)].get();
        if (!holder) continue;
        if (i % 5 == 2) {
            EXPECT_FALSE(holder->IsValid());
            continue;
        }
        VQMemoryDIB& picture = *pictures[size_t(i)];
        EXPECT_EQ(Store([&](VQArchive& ar) { holder->Serialize(ar); }),
                  Store([&](VQArchive& ar) { picture.Serialize(ar); }));
        VQMemoryDIB out;
        ASSERT_TRUE(holder->Unpack(out));
        EXPECT_EQ(std::memcmp(out.GetBits(), picture.GetBits(), picture.GetImageSize()), 0);
    }

    // Pictures are packed in the order given: once a later one is in, an earlier one is
    // held packed even before its holder asks for its bytes.
    VQPackedDIB first, second;
    for (VQPackedDIB* holder : {&first, &second}) {
        VQMemoryDIB flat;
        ASSERT_TRUE(flat.Create(256, 192, 32));
        flat.Fill(0xFFFFFFFFu);
        holder->PackLater(std::move(flat));
    }
    Store([&](VQArchive& ar) { second.Serialize(ar); });
    EXPECT_LT(first.GetHeldBytes() * 50, size_t(256 * 192 * 4));

    // A picture the packing thread could not compress is kept whole, as Pack keeps it.
    auto failing = [](const uint8_t*, size_t, const uint8_t*, size_t, std::vector<uint8_t>&) { return false; };
    VQBitmapDeflateFunction old = VQSetBitmapDeflateFunction(failing);
    VQPackedDIB packed;
    VQMemoryDIB handed;
    ASSERT_TRUE(handed.CopyFrom(*pictures[0]));
    packed.PackLater(std::move(handed));
    EXPECT_THROW(Store([&](VQArchive& ar) { packed.Serialize(ar); }), VQArchiveException);
    VQSetBitmapDeflateFunction(old);
    EXPECT_EQ(Store([&](VQArchive& ar) { packed.Serialize(ar); }),
              Store([&](VQArchive& ar) { pictures[0]->Serialize(ar); }));
}
