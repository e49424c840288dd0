/*
 * Wraps a program image in a 12-byte header followed by its stored bytes, and takes it apart
 * again. Compression and inflation are left to VQStoredBytes; Unpack first matches the header
 * against the byte count it was given.
 */
#include "players/launcher/VQPackedProgram.h"

#include "players/launcher/VQStoredBytes.h"

namespace VQPackedProgram {

namespace {

void PackedStore32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

uint32_t PackedLoad32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

std::vector<uint8_t> Pack(const uint8_t* image, size_t size) {
    // Both sizes go into 32-bit fields. The stored form is never longer than the image, so this
    // one test covers both.
    if (size > 0xFFFFFFFFu) return {};
    std::vector<uint8_t> stored = VQStoredBytes::Store(image, size);
    std::vector<uint8_t> out;
    out.reserve(kHeaderSize + stored.size());
    PackedStore32(out, kVersion);
    PackedStore32(out, uint32_t(size));
    PackedStore32(out, uint32_t(stored.size()));
    out.insert(out.end(), stored.begin(), stored.end());
    return out;
}

Result Unpack(const uint8_t* packed, size_t size, std::vector<uint8_t>& out) {
    out.clear();
    if (size < kHeaderSize) return Result::cutShort;
    if (PackedLoad32(packed) != kVersion) return Result::badVersion;
    const uint32_t rawSize = PackedLoad32(packed + 4);
    const uint32_t storedSize = PackedLoad32(packed + 8);
    // The header test above keeps the subtraction from wrapping. Of 20 bytes, 8 follow the header:
    // a stored size of 9 is cutShort, 7 is badSizes.
    if (storedSize > size - kHeaderSize) return Result::cutShort;
    if (storedSize < size - kHeaderSize) return Result::badSizes;
    // Load repeats this test; making it here first tells bad sizes apart from damaged data.
    if (!VQStoredBytes::SizesAcceptable(storedSize, rawSize, kMaxProgramSize)) return Result::badSizes;
    if (!VQStoredBytes::Load(packed + kHeaderSize, storedSize, rawSize, kMaxProgramSize, out)) return Result::badData;
    return Result::ok;
}

const char* Describe(Result result) {
    switch (result) {
        case Result::ok: return "ok";
        case Result::cutShort: return "the packed program is cut short";
        case Result::badVersion: return "the packed program has an unknown version";
        case Result::badSizes: return "the packed program's sizes do not fit its bytes";
        case Result::badData: return "the packed program's data is damaged";
    }
    return "?";
}

}  // namespace VQPackedProgram
