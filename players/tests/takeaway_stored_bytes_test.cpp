// Stored blocks and packed programs: what the writer makes reads back, and damaged
// headers and streams are refused before anything large is allocated.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <string>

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

// The zlib stream of `size` zero bytes, made piece by piece so that the zeros are never
// held whole.
std::vector<uint8_t> ZeroStream(size_t size) {
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, Z_BEST_COMPRESSION), Z_OK);
    std::vector<uint8_t> zeros(1 << 20), piece(1 << 16), out;
    size_t left = size;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        if (stream.avail_in == 0 && left > 0) {
            const size_t n = std::min(left, zeros.size());
            stream.next_in = zeros.data();
            stream.avail_in = uInt(n);
            left -= n;
        }
        stream.next_out = piece.data();
        stream.avail_out = uInt(piece.size());
        result = deflate(&stream, left == 0 && stream.avail_in == 0 ? Z_FINISH : Z_NO_FLUSH);
        if (result == Z_STREAM_ERROR) break;
        out.insert(out.end(), piece.data(), piece.data() + (piece.size() - stream.avail_out));
    }
    deflateEnd(&stream);
    return out;
}

// The most memory this process has held since the last ResetPeakMemory, in kB (0 when
// the system does not say).
long PeakMemoryKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

bool ResetPeakMemory() {
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    return bool(refs.flush());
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

// Without the mend the raw size a block claims was allocated (and filled with zeros)
// before its stream was read: a 93 KB block of a viewer file or take-away whose checksum
// was wrong cost 96 MB before it was refused.
TEST(TakeAwayStoredBytes, ADamagedStreamIsRefusedBeforeItsRawSizeIsAllocated) {
    constexpr size_t kClaimed = size_t(96) << 20;
    std::vector<uint8_t> stream = ZeroStream(kClaimed);
    ASSERT_LT(stream.size(), size_t(1) << 20);
    std::vector<uint8_t> out;
    stream.back() ^= 1;  // the checksum at the very end: all of the stream inflates
    std::vector<uint8_t> wrongHeader = stream;
    wrongHeader[0] = 0x79;
    if (!ResetPeakMemory()) GTEST_SKIP() << "the peak memory of a process cannot be reset here";
    const long before = PeakMemoryKb();
    for (const std::vector<uint8_t>* bytes : {&stream, &wrongHeader})
        EXPECT_FALSE(VQStoredBytes::Load(bytes->data(), bytes->size(), kClaimed, kClaimed, out));
    EXPECT_TRUE(out.empty());
    EXPECT_LT(PeakMemoryKb() - before, 16 * 1024);

    // A good stream, many windows long, still reads whole.
    const std::vector<uint8_t> good = ZeroStream(3 << 20);
    ASSERT_TRUE(VQStoredBytes::Load(good.data(), good.size(), 3 << 20, kClaimed, out));
    EXPECT_EQ(out, std::vector<uint8_t>(3 << 20));
}
