#pragma once
// A block kept in its stored form: a raw size R, a stored size S and S bytes, which are
// the block itself when S equals R and its zlib stream (RFC 1950) otherwise. Take-away
// records and the packed program inside the launcher use it.
//
// The sizes come from files that other people hand over, so loading checks them before
// anything is allocated: the raw size is capped, a compressed block cannot claim more
// than zlib's best ratio allows, and inflation must give exactly R bytes from exactly S.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VQStoredBytes {

// Deflate cannot shrink data by more than about 1032 to 1; a little slack covers the
// stream header and trailer of tiny blocks.
constexpr uint64_t kMaxRatio = 1032;
constexpr uint64_t kRatioSlack = 64;

// The stored bytes of a block: its zlib stream at the default level when that is
// shorter than the block, else the block itself (so S equals R exactly when stored
// raw, and a compressed block can never be mistaken for a raw one).
std::vector<uint8_t> Store(const uint8_t* raw, size_t size);

// Whether the sizes can describe a stored block at all.
bool SizesAcceptable(uint64_t storedSize, uint64_t rawSize, uint64_t maxRawSize);

// The raw block of the stored bytes. False, with out empty, when the sizes are not
// acceptable, the stream is damaged, or it does not give exactly rawSize bytes while
// using all storedSize bytes. The stream is checked whole, its output counted in a small
// window, before the raw size is allocated, so a refused stream costs no more memory
// than that window whatever raw size it claims.
bool Load(const uint8_t* stored, size_t storedSize, uint64_t rawSize, uint64_t maxRawSize, std::vector<uint8_t>& out);

}  // namespace VQStoredBytes
