// Stored blocks and packed programs: what the writer makes reads back, and damaged
// headers and streams are refused before anything large is allocated.
#include <gtest/gtest.h>
#include <zlib.h>

#include "players/launcher/VQPackedProgram.h"
#include "players/launcher/VQStoredBytes.h"

namespace {

std::vector<uint8_t> TextBytes(size_t size) {
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size; ++i) out[i] = uint8_t("take away "[i % 10]);
    return out;
}

std::vector<uint8_t> Header(uint32_t version, uint32_t raw, uint32_t stored) {
    std::vector<uint8_t> out;
    for (uint32_t v : {version, raw, stored})
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    return out;
}

std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(TakeAwayStoredBytes, CompressibleBlocksAreDeflatedIncompressibleOnesKeptRaw) {
    std::vector<uint8_t> text = TextBytes(5000);
    std::vector<uint8_t> stored = VQStoredBytes::Store(text.data(), text.size());
    EXPECT_LT(stored.size(), text.size());
    std::vector<uint8_t> back;
    ASSERT_TRUE(VQStoredBytes::Load(stored.data(), stored.size(), text.size(), 1 << 20, back));
    EXPECT_EQ(back, text);

    // Three bytes do not shrink: kept raw, so the stored size equals the raw size and
    // the reader copies them without zlib.
    const std::vector<uint8_t> tiny = {9, 8, 7};
    EXPECT_EQ(VQStoredBytes::Store(tiny.data(), tiny.size()), tiny);
    ASSERT_TRUE(VQStoredBytes::Load(tiny.data(), tiny.size(), 3, 1 << 20, back));
    EXPECT_EQ(back, tiny);
}

TEST(TakeAwayStoredBytes, PackedProgramLayoutAndRoundTrip) {
    std::vector<uint8_t> image = TextBytes(4000);
    std::vector<uint8_t> packed = VQPackedProgram::Pack(image);
    ASSERT_GE(packed.size(), 12u);
    std::vector<uint8_t> header(packed.begin(), packed.begin() + 12);
    EXPECT_EQ(header, Header(1, 4000, uint32_t(packed.size() - 12)));
    EXPECT_EQ(packed[12], 0x78);  // a zlib stream follows
    std::vector<uint8_t> back;
    ASSERT_EQ(VQPackedProgram::Unpack(packed.data(), packed.size(), back), VQPackedProgram::Result::ok);
    EXPECT_EQ(back, image);

    // An image stored raw (stored size equal to raw size) unpacks the same way.
    std::vector<uint8_t> raw = Cat(Header(1, 5, 5), {1, 2, 3, 4, 5});
    ASSERT_EQ(VQPackedProgram::Unpack(raw.data(), raw.size(), back), VQPackedProgram::Result::ok);
    EXPECT_EQ(back, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
}

TEST(TakeAwayStoredBytes, DamagedPackedProgramsAreRefused) {
    using R = VQPackedProgram::Result;
    std::vector<uint8_t> text = TextBytes(3000);
    std::vector<uint8_t> z(compressBound(uLong(text.size())));
    uLongf zSize = uLongf(z.size());
    ASSERT_EQ(compress(z.data(), &zSize, text.data(), uLong(text.size())), Z_OK);
    z.resize(zSize);
    std::vector<uint8_t> flipped = z;
    flipped[flipped.size() / 2] ^= 0x55;
    std::vector<uint8_t> badChecksum = z;
    badChecksum.back() ^= 1;

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        R expected;
    } cases[] = {
        {"empty", {}, R::cutShort},
        {"header cut", {1, 0, 0, 0, 5, 0}, R::cutShort},
        {"version 2", Cat(Header(2, 5, 5), {1, 2, 3, 4, 5}), R::badVersion},
        {"version 0", Cat(Header(0, 5, 5), {1, 2, 3, 4, 5}), R::badVersion},
        {"stored size past the data", Cat(Header(1, 9, 9), {1, 2, 3}), R::cutShort},
        {"bytes after the stored bytes", Cat(Header(1, 2, 2), {1, 2, 3}), R::badSizes},
        {"raw size beyond the ratio", Cat(Header(1, 0xFFFFFFF0u, 4), {0x78, 0x9C, 0, 0}), R::badSizes},
        {"raw size over the cap", Cat(Header(1, 0xFFFFFFFFu, uint32_t(z.size())), z), R::badSizes},
        {"raw size one short", Cat(Header(1, 2999, uint32_t(z.size())), z), R::badData},
        {"raw size one long", Cat(Header(1, 3001, uint32_t(z.size())), z), R::badData},
        {"stream cut", Cat(Header(1, 3000, uint32_t(z.size() - 3)), std::vector<uint8_t>(z.begin(), z.end() - 3)),
         R::badData},
        {"stream damaged", Cat(Header(1, 3000, uint32_t(z.size())), flipped), R::badData},
        {"checksum wrong", Cat(Header(1, 3000, uint32_t(z.size())), badChecksum), R::badData},
        {"not zlib", Cat(Header(1, 3000, 6), {1, 2, 3, 4, 5, 6}), R::badData},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out = {42};
        EXPECT_EQ(VQPackedProgram::Unpack(c.bytes.data(), c.bytes.size(), out), c.expected) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
    // The good stream under the same header reads.
    std::vector<uint8_t> good = Cat(Header(1, 3000, uint32_t(z.size())), z), out;
    EXPECT_EQ(VQPackedProgram::Unpack(good.data(), good.size(), out), R::ok);
    EXPECT_EQ(out, text);
}

TEST(TakeAwayStoredBytes, AStreamWithBytesAfterItsEndIsRefused) {
    std::vector<uint8_t> text = TextBytes(500);
    std::vector<uint8_t> stored = VQStoredBytes::Store(text.data(), text.size());
    stored.push_back(0);
    std::vector<uint8_t> out;
    EXPECT_FALSE(VQStoredBytes::Load(stored.data(), stored.size(), text.size(), 1 << 20, out));
}
