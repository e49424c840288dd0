#pragma once
// The actor data blob: the zlib-compressed image of a storage container that the host
// keeps with the author's Flash document. Layout (little-endian): the UTF-16 marker
// "VQZS" and a NUL in 32 bytes, the blob length (compressed size + 48), the compressed
// size, the image size, the zlib stream from offset 44, then 4 pad bytes.
//
// Blobs come from the host, so a reader checks the header against the bytes it was
// given before it reads or keeps anything, and allocates for the image only what the
// compressed bytes can possibly inflate to.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VQActorBlob {

constexpr size_t kHeaderSize = 48;  // the blob length of an empty zlib stream's blob
constexpr size_t kLengthOffset = 32;
constexpr size_t kCompressedSizeOffset = 36;
constexpr size_t kImageSizeOffset = 40;
constexpr size_t kDataOffset = 44;
// The largest image a blob may hold: far above any actor's theme design, far below
// what would hurt the host's process.
constexpr uint32_t kMaxImageSize = 256u << 20;
// zlib's deflate never shrinks data by more than this ratio.
constexpr uint64_t kMaxInflateRatio = 1032;

enum class Check { kOk, kTooShort, kBadMarker, kLengthMismatch, kCompressedOutside, kImageTooLarge };

// Checks the header of size bytes: at least 48 bytes, the "VQ" marker, the length word
// equal to size, the compressed data inside the bytes and an image size that the
// compressed bytes can reach and that is at most kMaxImageSize.
Check Validate(const uint8_t* data, size_t size);

// The blob length word of a checked blob.
uint32_t LengthWord(const uint8_t* data);

// Compresses an image into a new blob; empty when compression fails.
std::vector<uint8_t> FromImage(const uint8_t* image, size_t size);
// Inflates a blob's image; false (image empty) when the blob fails Validate or its
// data does not inflate to exactly the size its header gives.
bool ToImage(const uint8_t* data, size_t size, std::vector<uint8_t>& image);

}  // namespace VQActorBlob
