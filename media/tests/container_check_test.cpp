/*
 * Feeds hand-built file headers to the check for files that end too early. For RIFF and ASF, one
 * test asks for the length a header declares, where 0 means that none can be relied on, and
 * another compares such a length with the real one. QuickTime files declare no total, so their
 * test walks the top-level boxes through a read callback. The builders below can be given lengths
 * that contradict the bytes they write, which is how the malformed cases are made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "media/import/VQMediaContainerCheck.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Low byte first, as RIFF and ASF store their numbers; PutBox below writes the high byte first, as
// QuickTime does.
void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void Put64(Bytes& b, uint64_t v) {
    Put32(b, uint32_t(v));
    Put32(b, uint32_t(v >> 32));
}
void PutGuid(Bytes& b, const uint8_t (&g)[16]) {
    for (uint8_t byte : g) b.push_back(byte);
}

const uint8_t kHeader[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const uint8_t kFileProperties[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                     0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
const uint8_t kOther[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// An ASF header with one unrelated object and a file properties object.
Bytes ASF(uint64_t fileSize, uint32_t flags, uint64_t otherLength = 40) {
    Bytes b;
    PutGuid(b, kHeader);
    Put64(b, 0);  // patched below
    Put32(b, 2);
    b.push_back(1), b.push_back(2);
    PutGuid(b, kOther);
    // The object really takes 40 bytes: 16 of id, 8 of length and 16 of body. Another value here
    // makes the header lie about where the next object starts.
    Put64(b, otherLength);
    b.resize(b.size() + 16, 0);
    PutGuid(b, kFileProperties);
    // Counts the whole object with its id and length: 16 + 8 + 16 + 8 + 40 + 4 + 12 = 104.
    Put64(b, 104);
    b.resize(b.size() + 16, 0);  // file id
    Put64(b, fileSize);
    b.resize(b.size() + 40, 0);  // dates, counts, durations, preroll
    Put32(b, flags);
    b.resize(b.size() + 12, 0);
    // The length is known only now: 30 bytes of header, 40 and 104 for the objects, 174 together.
    // It goes into the eight bytes after the header's id.
    uint64_t total = b.size();
    for (int i = 0; i < 8; ++i) b[size_t(16 + i)] = uint8_t(total >> (8 * i));
    return b;
}

Bytes Cut(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

Bytes RIFF(uint32_t size) {
    Bytes b = {'R', 'I', 'F', 'F'};
    Put32(b, size);
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    return b;
}
}  // namespace

TEST(VQMediaContainerCheck, DeclaredLengths) {
    // A RIFF size leaves out the first 8 bytes, so 1000 declares 1008. In ASF, bit 0 of the flags
    // marks a broadcast, whose file size does not count. The cut at 120 falls after the file size,
    // which ends at 118, but before the flags at 158, so a size that could be read is still not
    // used.
    struct Case {
        std::string name;
        Bytes header;
        uint64_t declared;
    } cases[] = {
        {"RIFF", RIFF(1000), 1008},
        {"RIFF size left open", RIFF(0xFFFFFFFF), 0},
        {"RIFF size zero", RIFF(0), 0},
        {"ASF", ASF(123456, 2), 123456},
        {"ASF broadcast", ASF(123456, 1), 0},
        {"ASF object past the header", ASF(123456, 2, 5000), 0},
        {"ASF object shorter than its own header", ASF(123456, 2, 10), 0},
        {"ASF cut inside the properties", Cut(ASF(123456, 2), 120), 0},
        {"neither", Bytes(100, 0xAB), 0},
        {"empty", Bytes(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VQMediaContainerCheck::FindDeclaredLength(c.header.data(), c.header.size()), c.declared) << c.name;
}

TEST(VQMediaContainerCheck, ShortFilesAreTruncated) {
    Bytes riff = RIFF(1001);  // an odd chunk may lack its pad byte
    // The declared length is 1009. A file one byte short of it passes for the sake of the pad
    // byte, and two bytes short fails.
    EXPECT_FALSE(VQMediaContainerCheck::IsTruncated(riff.data(), riff.size(), 1009));
    EXPECT_FALSE(VQMediaContainerCheck::IsTruncated(riff.data(), riff.size(), 1008));
    EXPECT_TRUE(VQMediaContainerCheck::IsTruncated(riff.data(), riff.size(), 1007));
    Bytes asf = ASF(5000, 2);
    EXPECT_FALSE(VQMediaContainerCheck::IsTruncated(asf.data(), asf.size(), 5000));
    // ASF gets no such allowance: a single missing byte counts.
    EXPECT_TRUE(VQMediaContainerCheck::IsTruncated(asf.data(), asf.size(), 4999));
}

namespace {
void PutBox(Bytes& b, const char* type, uint64_t size, bool large = false) {
    // A size field of 1 says that the real size follows the type as 64 bits, which makes the box
    // header 16 bytes long instead of 8.
    const uint32_t field = large ? 1 : uint32_t(size);
    for (int i = 3; i >= 0; --i) b.push_back(uint8_t(field >> (8 * i)));
    b.insert(b.end(), type, type + 4);
    if (large)
        for (int i = 7; i >= 0; --i) b.push_back(uint8_t(size >> (8 * i)));
}

// A QuickTime file of boxes whose bodies are zeros: each size counts its header.
Bytes Boxes(std::initializer_list<std::pair<const char*, uint64_t>> boxes, bool large = false) {
    Bytes b;
    for (const auto& [type, size] : boxes) {
        const size_t start = b.size();
        PutBox(b, type, size, large);
        // The larger of the two keeps the box header whole when the stated size is smaller than
        // it, as with the sizes 0 and 4 used below.
        b.resize(std::max(b.size(), start + size_t(size)), 0);
    }
    return b;
}
}  // namespace

TEST(VQMediaContainerCheck, QuickTimeBoxesThatRunPastTheEndAreTruncated) {
    auto truncated = [](const Bytes& file, uint64_t length) {
        // Hands out fewer bytes than asked for near the end and none beyond it, like reading a
        // real file.
        auto read = [&file](uint64_t offset, uint8_t* bytes, size_t count) -> size_t {
            if (offset >= file.size()) return 0;
            const size_t n = std::min<size_t>(count, file.size() - size_t(offset));
            std::copy_n(file.begin() + ptrdiff_t(offset), n, bytes);
            return n;
        };
        return VQMediaContainerCheck::IsQuickTimeTruncated(read, length);
    };
    // The boxes span 0 to 24, 24 to 424 and 424 to 524. A cut at 300 therefore falls in the media
    // data, 500 in the last box, and 428 halfway through that box's 8-byte header.
    const Bytes whole = Boxes({{"ftyp", 24}, {"mdat", 400}, {"moov", 100}});
    const Bytes large = Boxes({{"ftyp", 24}, {"mdat", 400}, {"moov", 100}}, true);
    struct Case {
        std::string name;
        Bytes file;
        bool truncated;
    } cases[] = {
        {"whole", whole, false},
        {"cut in the media data", Cut(whole, 300), true},
        {"cut in the last box", Cut(whole, 500), true},
        {"cut in a box header", Cut(whole, 428), true},
        {"64-bit sizes, whole", large, false},
        {"64-bit sizes, cut", Cut(large, 500), true},
        {"last box runs to the end", Boxes({{"ftyp", 24}, {"mdat", 0}}), false},
        {"not QuickTime", Bytes(600, 0x41), false},
        {"box of no length", Boxes({{"moov", 4}}), false},
    };
    // The length passed is the file's real one, after any cut. The file of 0x41 bytes would read
    // as a box far longer than itself, yet must not be called truncated, since its type is no
    // QuickTime one.
    for (const Case& c : cases) EXPECT_EQ(truncated(c.file, c.file.size()), c.truncated) << c.name;
}
