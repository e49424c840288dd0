// swfinfo FILE: prints a movie's header and its tags (code, length, character id), and
// whether the reader finds it truncated; exits 0 only for a whole, readable movie.
// swfinfo --roundtrip FILE: reads the movie, writes it, reads it again and prints what
// differs; exits 0 only when the round trip is equal and the movie is not truncated.
// Anything that is not a readable file gets a message and exit status 2.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "swf/movie/VQRenderSWFFilter.h"
#include "tools/swfinfo/SwfRoundTrip.h"
#include "tools/swfinfo/SwfTagList.h"

namespace {

void PrintTags(const std::vector<SwfRawTag>& tags, int indent) {
    for (const SwfRawTag& tag : tags) {
        std::printf("%*s%4d %-32s length %u", indent, "", tag.code, VQRenderSWFFilter::GetTagName(tag.code),
                    tag.length);
        if (tag.CharacterId() >= 0) std::printf(" id %d", tag.CharacterId());
        std::printf("\n");
        if (!tag.children.empty()) PrintTags(tag.children, indent + 4);
    }
}

// The file's bytes, or a message (exit 2) for anything that is not a readable file.
bool ReadOrSay(const std::string& path, std::vector<uint8_t>& bytes) {
    std::string error;
    if (SwfReadFile(path, bytes, error)) return true;
    std::fprintf(stderr, "swfinfo: %s\n", error.c_str());
    return false;
}

int Info(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadOrSay(path, bytes)) return 2;
    SwfRawMovie movie = SwfListTags(bytes);
    // The verdict is the reader's, as in --roundtrip.
    SwfReadReport report = SwfReadWithLibrary(bytes);
    if (!movie.signature.empty())
        std::printf("signature %s version %u file length %u\n", movie.signature.c_str(), movie.version,
                    movie.fileLength);
    if (!report.readable) {
        std::printf("%s: not a readable movie: %s\n", path.c_str(), report.readError.c_str());
        return 1;
    }
    std::printf("frame %d %d %d %d (twips) rate %u.%02u frames %u\n", movie.rect[0], movie.rect[2], movie.rect[1],
                movie.rect[3], movie.frameRate >> 8, (movie.frameRate & 0xFF) * 100 / 256, movie.frameCount);
    PrintTags(movie.tags, 0);
    if (report.truncatedTag >= 0) {
        std::printf("truncated: %s\n", SwfTruncationText(report.truncatedTag).c_str());
        return 1;
    }
    if (!movie.error.empty()) {
        std::printf("stopped: %s\n", movie.error.c_str());
        return 1;
    }
    return 0;
}

int RoundTrip(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadOrSay(path, bytes)) return 2;
    SwfRoundTripResult result = SwfRoundTrip(bytes);
    if (!result.readable) {
        std::printf("%s: not a readable movie: %s\n", path.c_str(), result.readError.c_str());
        return 1;
    }
    for (const auto& [kind, count] : result.normalised) std::printf("normalised: %s (%d)\n", kind.c_str(), count);
    for (const std::string& d : result.differences) std::printf("differs: %s\n", d.c_str());
    if (result.truncatedTag >= 0) {
        // The cut tag and everything after it never reached the model: not an equal trip.
        std::printf("truncated: %s\n", SwfTruncationText(result.truncatedTag).c_str());
        std::printf("%s: round trip %s for what was read; the movie is truncated\n", path.c_str(),
                    result.Equal() ? "equal" : "NOT equal");
        return 1;
    }
    std::printf("%s: round trip %s\n", path.c_str(), result.Equal() ? "equal" : "NOT equal");
    return result.Equal() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--roundtrip") == 0) return RoundTrip(argv[2]);
    if (argc == 2 && argv[1][0] != '-') return Info(argv[1]);
    std::fprintf(stderr, "usage: swfinfo FILE\n       swfinfo --roundtrip FILE\n");
    return 2;
}
