#pragma once
// The packed program a take-away launcher carries, little-endian:
//
//   u32 version (1), u32 raw size R, u32 stored size S, S stored bytes
//
// where the stored bytes are the program itself when S equals R, else its zlib stream
// (see VQStoredBytes.h). No string header.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VQPackedProgram {

constexpr uint32_t kVersion = 1;
constexpr size_t kHeaderSize = 12;
// The largest program image a launcher unpacks.
constexpr uint64_t kMaxProgramSize = uint64_t(1) << 30;

enum class Result {
    ok,
    cutShort,     // fewer bytes than the header or the stored size says
    badVersion,   // a version other than 1
    badSizes,     // a raw size over the cap or beyond what the stored bytes can give
    badData,      // inflation failed or gave another size
};

// The packed form of a program image; empty for an image of 4 GB or more.
std::vector<uint8_t> Pack(const uint8_t* image, size_t size);
inline std::vector<uint8_t> Pack(const std::vector<uint8_t>& image) { return Pack(image.data(), image.size()); }

// The program image of packed bytes; out is empty unless the result is ok. Bytes after
// the stored bytes are refused as well (cutShort covers a short block, badSizes a
// longer one).
Result Unpack(const uint8_t* packed, size_t size, std::vector<uint8_t>& out);

const char* Describe(Result result);

}  // namespace VQPackedProgram
