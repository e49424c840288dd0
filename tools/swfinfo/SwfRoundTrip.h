#pragma once
// Reads a movie into the content model, writes it back, reads and writes that again, and
// compares. The movie and what was written must hold the same tags and bodies, apart
// from the forms the writer always uses (listed in SwfRoundTrip.cpp and counted in the
// result); the second write must repeat the first byte for byte.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What the library's reader makes of a movie.
struct SwfReadReport {
    bool readable = false;     // the movie read at all
    std::string readError;     // why it did not
    int64_t truncatedTag = -1;  // the tag its data ends inside (its offset), or -1
};
SwfReadReport SwfReadWithLibrary(const std::vector<uint8_t>& file);

struct SwfRoundTripResult {
    bool readable = false;              // the movie read at all
    std::string readError;              // why it did not
    int64_t truncatedTag = -1;          // the movie's data ends inside this tag (-1: it does not)
    std::vector<std::string> differences;  // unexplained: the round trip is not equal
    std::map<std::string, int> normalised;  // expected rewrites, by kind
    std::vector<uint8_t> written;       // the movie as first written
    // What was read came back equal (a truncated movie lost its cut tag before that).
    bool Equal() const { return readable && differences.empty(); }
};

SwfRoundTripResult SwfRoundTrip(const std::vector<uint8_t>& file);
// Writes the movie read from the bytes back as SWF (compressed as asked); false when it
// does not read.
bool SwfRewrite(const std::vector<uint8_t>& file, bool compress, std::vector<uint8_t>& out);
