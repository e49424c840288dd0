#pragma once
// A plain listing of a SWF file's tags: the header, then each tag's code, header form and
// body, with the tags of DefineSprite bodies nested. The movie's bytes are the ones the
// library's reader reads (its header checks and bounded inflation), walked here without
// the content model. Used by swfinfo to print a movie and to compare a movie with what
// the writer made of it.

#include <cstdint>
#include <string>
#include <vector>

struct SwfRawTag {
    int32_t code = 0;
    uint32_t length = 0;
    bool longHeader = false;
    uint64_t offset = 0;  // of the tag header, in the uncompressed file
    std::vector<uint8_t> body;
    std::vector<SwfRawTag> children;  // DefineSprite bodies

    // The character id a definition starts with, or -1.
    int32_t CharacterId() const;
};

struct SwfRawMovie {
    std::string signature;  // "FWS", "CWS", "TFW"
    uint8_t version = 0;
    uint32_t fileLength = 0;
    int32_t rect[4] = {0, 0, 0, 0};  // xmin, xmax, ymin, ymax
    uint16_t frameRate = 0;
    uint16_t frameCount = 0;
    std::vector<SwfRawTag> tags;
    std::string error;  // why the listing stopped early, empty when it did not
    int64_t truncatedTag = -1;  // the tag the data ends inside (its offset), or -1
};

// Lists a movie; a movie that cannot be read gives an error and as many tags as were read.
SwfRawMovie SwfListTags(const std::vector<uint8_t>& file);
// What is said of a movie whose data ends inside the tag at the offset.
std::string SwfTruncationText(int64_t tagOffset);
// Reads a whole regular file through the library's file class; false with a message for
// anything that is not a readable file (a folder, a device, a missing file, no access).
bool SwfReadFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
