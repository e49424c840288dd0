/*
 * Walks the bytes of a SWF movie and lists its tags without building the content model.
 * SwfReadFile() loads the file and SwfListTags() takes the signature, version and length from the
 * raw bytes, then has the library unpack the rest and parses the movie header. ListTags() goes
 * through the tags from there, calling itself for the tags inside a sprite. A failure leaves what
 * was gathered so far in the result, next to the error text.
 */
#include "tools/swfinfo/SwfTagList.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/io/VQFile.h"
#include "swf/movie/VQRenderSWFFilter.h"

namespace {

constexpr int32_t kDefineSprite = 39;

// Codes whose body starts with the id of the character it defines.
bool DefinesCharacter(int32_t code) {
    switch (code) {
        case 2: case 6: case 7: case 10: case 11: case 14: case 17: case 20: case 21: case 22: case 32: case 33:
        case 34: case 35: case 36: case 37: case 39: case 46: case 48: case 60: case 75: case 83: case 84: case 87:
        case 90: case 91:
            return true;
        default:
            return false;
    }
}

// Appends the tags found in d[from, to) to out. A tag cut by the end of the range is not added:
// its offset goes to truncatedTag and the tags before it stay listed.
void ListTags(const uint8_t* d, uint64_t from, uint64_t to, std::vector<SwfRawTag>& out, std::string& error,
              int64_t& truncatedTag, int depth) {
    uint64_t at = from;
    while (at < to) {
        SwfRawTag tag;
        tag.offset = at;
        if (at + 2 > to) {
            truncatedTag = int64_t(tag.offset);
            error = "tag header cut short";
            return;
        }
        // The code is in the upper 10 bits and the length in the lower 6, low byte first: CA 09
        // gives 0x09CA, which is code 39 and length 10.
        uint16_t head = uint16_t(d[at] | d[at + 1] << 8);
        at += 2;
        tag.code = head >> 6;
        tag.length = head & 0x3F;
        // A length field of 0x3F means the real length follows in four bytes. Small lengths may be
        // written this way too, so longHeader records the form used.
        if (tag.length == 0x3F) {
            if (at + 4 > to) {
                truncatedTag = int64_t(tag.offset);
                error = "tag header cut short";
                return;
            }
            tag.length = uint32_t(d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24);
            tag.longHeader = true;
            at += 4;
        }
        // The sum is taken in 64 bits, so a length near 4 GiB cannot wrap round and pass the check
        // below.
        uint64_t end = at + tag.length;
        if (end > to) {
            truncatedTag = int64_t(tag.offset);
            error = "tag body runs past the data";  // the reader drops such a tag too
            return;
        }
        tag.body.assign(d + at, d + end);
        // The sprite's id and frame count fill the first four bytes, and its own tags follow. They
        // are read from the same buffer, so their offsets also count from the start of the movie.
        // The depth test stops a sprite inside a sprite from being opened.
        if (tag.code == kDefineSprite && depth == 0 && tag.body.size() >= 4) {
            std::string inner;
            int64_t innerCut = -1;
            ListTags(d, at + 4, end, tag.children, inner, innerCut, depth + 1);
        }
        at = end;
        // Tag 0 ends the list. It is kept as an entry itself, and bytes after it are not looked
        // at.
        bool stop = tag.code == 0;
        out.push_back(std::move(tag));
        if (stop || !error.empty()) return;
    }
}

}  // namespace

int32_t SwfRawTag::CharacterId() const {
    if (!DefinesCharacter(code) || body.size() < 2) return -1;
    return int32_t(body[0] | body[1] << 8);
}

SwfRawMovie SwfListTags(const std::vector<uint8_t>& file) {
    SwfRawMovie movie;
    // Filled before unpacking, so the caller can still show these fields for a movie the reader
    // refuses.
    if (file.size() >= 8) {
        movie.signature.assign(file.begin(), file.begin() + 3);
        movie.version = file[3];
        movie.fileLength = uint32_t(file[4] | file[5] << 8 | file[6] << 16 | uint32_t(file[7]) << 24);
    }
    // The bytes the reader reads, through its own header checks and inflation.
    VQRenderSWFFilter::MovieData data;
    VQRenderSWFFilter::ReadError refused = VQRenderSWFFilter::Unpack(file.data(), file.size(), data);
    if (refused != VQRenderSWFFilter::kNone) {
        movie.error = VQRenderSWFFilter::DescribeReadError(refused);
        return movie;
    }
    const uint8_t* d = data.bytes;
    const uint64_t limit = data.size;
    if (limit < 9) {
        movie.error = "no movie header";
        return movie;
    }
    // RECT: 5-bit size, then four fields.
    int bits = d[8] >> 3;
    uint64_t bitPos = 8 * 8 + 5;
    auto readBits = [&](int n) -> int32_t {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++bitPos) {
            uint64_t byte = bitPos / 8;
            uint32_t bit = byte < limit ? (d[byte] >> (7 - bitPos % 8)) & 1 : 0;
            v = v << 1 | bit;
        }
        // Fields are signed, so a set top bit is extended: the five bits 11110 read as 30 and
        // become -2.
        if (n > 0 && n < 32 && (v & (1u << (n - 1)))) v |= ~0u << n;
        return int32_t(v);
    };
    for (int i = 0; i < 4; ++i) movie.rect[i] = readBits(bits);
    // The header goes on at the next whole byte. With 15-bit fields bitPos ends at 69 + 60 = 129,
    // so at is 17.
    uint64_t at = (bitPos + 7) / 8;
    if (at + 4 > limit) {
        movie.error = "no movie header";
        return movie;
    }
    movie.frameRate = uint16_t(d[at] | d[at + 1] << 8);
    movie.frameCount = uint16_t(d[at + 2] | d[at + 3] << 8);
    ListTags(d, at + 4, limit, movie.tags, movie.error, movie.truncatedTag, 0);
    return movie;
}

std::string SwfTruncationText(int64_t tagOffset) {
    return "the data ends inside the tag at byte " + std::to_string(tagOffset);
}

bool SwfReadFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    // Only a regular file is opened: a folder or a device is refused before it is touched.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = path + ": not a regular file";
        return false;
    }
    if (uint64_t(st.st_size) > uint64_t(VQRenderSWFFilter::kMaxMovieLength) * 2) {
        error = path + ": larger than any movie the reader takes";
        return false;
    }
    VQFile file;
    VQFileException failure;
    if (!file.Open(VQString::FromUtf8(path), VQFile::modeRead, &failure)) {
        error = path + ": cannot be opened (" + failure.what() + ")";
        return false;
    }
    try {
        bytes.clear();
        uint8_t chunk[64 * 1024];
        for (;;) {
            uint32_t got = file.Read(chunk, sizeof chunk);
            bytes.insert(bytes.end(), chunk, chunk + got);
            // A short read marks the end. A file of exactly 128 KiB takes a third read, which
            // returns nothing.
            if (got < sizeof chunk) break;
        }
    } catch (const VQException& e) {
        error = path + ": cannot be read (" + e.what() + ")";
        return false;
    }
    return true;
}
