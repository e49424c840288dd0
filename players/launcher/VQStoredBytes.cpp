#include "players/launcher/VQStoredBytes.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace VQStoredBytes {

std::vector<uint8_t> Store(const uint8_t* raw, size_t size) {
    std::vector<uint8_t> out;
    if (size > 0 && size <= 0xFFFFFFFFu) {
        uLongf storedSize = compressBound(uLong(size));
        out.resize(storedSize);
        if (compress(out.data(), &storedSize, raw, uLong(size)) == Z_OK && storedSize < size) {
            out.resize(storedSize);
            return out;
        }
    }
    out.assign(raw, raw + size);
    return out;
}

bool SizesAcceptable(uint64_t storedSize, uint64_t rawSize, uint64_t maxRawSize) {
    if (rawSize > maxRawSize) return false;
    if (storedSize == rawSize) return true;
    return rawSize <= storedSize * kMaxRatio + kRatioSlack;
}

bool Load(const uint8_t* stored, size_t storedSize, uint64_t rawSize, uint64_t maxRawSize, std::vector<uint8_t>& out) {
    out.clear();
    if (!SizesAcceptable(storedSize, rawSize, maxRawSize)) return false;
    if (storedSize == rawSize) {
        out.assign(stored, stored + storedSize);
        return true;
    }
    std::vector<uint8_t> raw(static_cast<size_t>(rawSize));
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (inflateInit(&stream) != Z_OK) return false;
    // Fed in pieces so that sizes beyond zlib's 32-bit counters cannot wrap.
    size_t inDone = 0;
    size_t outDone = 0;
    int result = Z_OK;
    while (result == Z_OK) {
        const size_t inPiece = std::min<size_t>(storedSize - inDone, 1u << 30);
        const size_t outPiece = std::min<size_t>(raw.size() - outDone, 1u << 30);
        stream.next_in = const_cast<Bytef*>(stored + inDone);
        stream.avail_in = uInt(inPiece);
        // A one-byte scratch area past a full output lets a stream that is too long
        // show itself instead of stalling.
        uint8_t spill = 0;
        stream.next_out = outPiece > 0 ? raw.data() + outDone : &spill;
        stream.avail_out = outPiece > 0 ? uInt(outPiece) : 1;
        result = inflate(&stream, Z_NO_FLUSH);
        inDone += inPiece - stream.avail_in;
        if (outPiece > 0) {
            outDone += outPiece - stream.avail_out;
        } else if (stream.avail_out == 0) {
            result = Z_DATA_ERROR;  // more bytes than the raw size
        }
        if (result == Z_BUF_ERROR) break;  // no progress: the stream ends early
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END || inDone != storedSize || outDone != raw.size()) return false;
    out = std::move(raw);
    return true;
}

}  // namespace VQStoredBytes
