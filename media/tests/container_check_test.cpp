#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/import/VQMediaContainerCheck.h"

namespace {
using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void Put64(Bytes& b, uint64_t v) {
    Put32(b, uint32_t(v));
    Put32(b, uint32_t(v >> 32));
}
void PutGuid(Bytes& b, const uint8_t (&g)[16]) { b.insert(b.end(), g, g + 16); }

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
    Put64(b, otherLength);
    b.resize(b.size() + 16, 0);
    PutGuid(b, kFileProperties);
    Put64(b, 104);
    b.resize(b.size() + 16, 0);  // file id
    Put64(b, fileSize);
    b.resize(b.size() + 40, 0);  // dates, counts, durations, preroll
    Put32(b, flags);
    b.resize(b.size() + 12, 0);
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
    EXPECT_FALSE(VQMediaContainerCheck::IsTruncated(riff.data(), riff.size(), 1009));
    EXPECT_FALSE(VQMediaContainerCheck::IsTruncated(riff.data(), riff.size(), 1008));
    EXPECT_TRUE(VQMediaContainerCheck::IsTruncated(riff.data(), riff.size(), 1007));
    Bytes asf = ASF(5000, 2);
    EXPECT_FALSE(VQMediaContainerCheck::IsTruncated(asf.data(), asf.size(), 5000));
    EXPECT_TRUE(VQMediaContainerCheck::IsTruncated(asf.data(), asf.size(), 4999));
}
