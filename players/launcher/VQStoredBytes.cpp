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

namespace {

// Runs the zlib stream through zlib. With a target (rawSize bytes) the output lands
// there; without one it passes through a small window and is only counted, so a stream
// can be checked before its raw size is allocated. Either way the output is bounded as
// it grows: the stream is refused as soon as it gives a byte past the raw size, or
// stops short of it, or leaves stored bytes unread.
bool StoredInflate(const uint8_t* stored, size_t storedSize, uint64_t rawSize, uint8_t* target) {
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (inflateInit(&stream) != Z_OK) return false;
    uint8_t window[16384];
    size_t inDone = 0;
    uint64_t outDone = 0;
    int result = Z_OK;
    while (result == Z_OK) {
        // Fed in pieces so that sizes beyond zlib's 32-bit counters cannot wrap.
        const size_t inPiece = std::min<size_t>(storedSize - inDone, 1u << 30);
        const size_t outPiece =
            size_t(std::min<uint64_t>(rawSize - outDone, target ? uint64_t(1) << 30 : sizeof window));
        // A one-byte scratch area past a full output lets a stream that is too long
        // show itself instead of stalling.
        uint8_t spill = 0;
        stream.next_in = const_cast<Bytef*>(stored + inDone);
        stream.avail_in = uInt(inPiece);
        stream.next_out = outPiece == 0 ? &spill : target ? target + outDone : window;
        stream.avail_out = outPiece == 0 ? 1 : uInt(outPiece);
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
    return result == Z_STREAM_END && inDone == storedSize && outDone == rawSize;
}

}  // namespace

bool Load(const uint8_t* stored, size_t storedSize, uint64_t rawSize, uint64_t maxRawSize, std::vector<uint8_t>& out) {
    out.clear();
    if (!SizesAcceptable(storedSize, rawSize, maxRawSize)) return false;
    if (storedSize == rawSize) {
        out.assign(stored, stored + storedSize);
        return true;
    }
    // A damaged or oversized stream is refused by the counting pass, before the raw
    // size it claims is allocated: only a stream that gives exactly rawSize bytes gets
    // its buffer.
    if (!StoredInflate(stored, storedSize, rawSize, nullptr)) return false;
    std::vector<uint8_t> raw(static_cast<size_t>(rawSize));
    if (!StoredInflate(stored, storedSize, rawSize, raw.data())) return false;
    out = std::move(raw);
    return true;
}

}  // namespace VQStoredBytes
