#pragma once
// The take-away record: what an audience member's take-away holds (the presentation it
// follows, the take-away movie, the points to page through and the points visited with
// their notes), and its stored form, the ".vqce" image, little-endian:
//
//   archive string "vqce", u32 version (1), u32 raw size R, u32 stored size S,
//   S stored bytes: the inner record, raw when S equals R, else its zlib stream
//
// Inner record, written through the archive in this order:
//   1 archive string "vqce"            6 frame rate, int32 8.8 fixed point
//   2 presentation id (VQUniqueID)     7 dictionary (VQRenderDictionary document form)
//   3 flags, int32                     8 playback chain: one object record (class 1107)
//   4 movie bounds, SWF RECT           9 snapshot chain: one object record, or the null
//   5 background colour, u32             record (class id -1, length 0)
// A record may carry more after item 9 (the Studio adds an empty id list); readers stop
// after item 9.
//
// The two chains are kept as their object records' bytes: this layer checks their
// framing and class, and the take-away window turns them into playback points.
//
// Records come from other people's files: the reader checks every size before it
// allocates (see VQStoredBytes.h), builds the record in a local and hands it over only
// when all of it was read.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/geometry/VQRect.h"
#include "foundation/uniqueid/VQUniqueID.h"

class VQArchive;
class VQRenderDictionary;

// An object record kept as bytes: its class id (-1 for the null object) and its body.
struct VQTakeAwayObjectRecord {
    int32_t classId = -1;
    std::vector<uint8_t> body;
    bool IsNull() const { return classId == -1; }
    bool operator==(const VQTakeAwayObjectRecord& other) const = default;
};

class VQTakeAwayRecord {
public:
    // State flags of the take-away window.
    static constexpr int32_t kFlagLive = 2;             // following a presenter now
    static constexpr int32_t kFlagFollowing = 4;        // jumping to each new point
    static constexpr int32_t kFlagHistory = 8;          // snapshots are present
    static constexpr int32_t kFlagPresenterClosed = 0x10;
    // The class of the chains' records (a playback point).
    static constexpr int32_t kPlaybackPointClassId = 1107;

    VQTakeAwayRecord() = default;
    ~VQTakeAwayRecord();
    VQTakeAwayRecord(const VQTakeAwayRecord&) = delete;
    VQTakeAwayRecord& operator=(const VQTakeAwayRecord&) = delete;
    VQTakeAwayRecord(VQTakeAwayRecord&& other) noexcept;
    VQTakeAwayRecord& operator=(VQTakeAwayRecord&& other) noexcept;

    VQUniqueID presentationId;
    int32_t flags = 0;
    VQRect movieBounds;
    uint32_t backgroundColor = 0;
    int32_t frameRate = 0;
    VQTakeAwayObjectRecord playbackChain;
    VQTakeAwayObjectRecord snapshotChain;

    // The take-away movie's dictionary; the record holds one reference on it.
    VQRenderDictionary* GetDictionary() const { return m_dictionary; }
    // Takes a reference on the dictionary (made reference-counted) and drops the old one.
    void SetDictionary(VQRenderDictionary* dictionary);

    // A record can be written only with a dictionary and a playback chain.
    bool IsComplete() const { return m_dictionary && !playbackChain.IsNull(); }

private:
    VQRenderDictionary* m_dictionary = nullptr;
};

namespace VQTakeAwayImage {

constexpr uint32_t kVersion = 1;
// The largest inner record a reader accepts.
constexpr uint64_t kMaxRawSize = uint64_t(256) << 20;

enum class Result {
    ok,
    incomplete,    // writing: the record has no dictionary or no playback chain
    badMagic,      // the outer marker is not "vqce"
    cutShort,      // the data ends inside the header or the stored bytes
    badSizes,      // a raw size over the cap or beyond what the stored bytes can give
    badData,       // inflation failed or gave another size
    badInner,      // the inner marker is not "vqce", or an inner item is damaged
    writeFailed,   // writing: the archive raised an error
};

// The inner record (items 1 to 9) into a storing archive; archive errors are thrown.
void WriteInner(VQArchive& archive, const VQTakeAwayRecord& record);
// Items 1 to 9 from a loading archive into a fresh record; archive errors are thrown.
bool ReadInner(VQArchive& archive, VQTakeAwayRecord& record);

// What follows item 9 of the inner record: a take-away the Studio publishes ends with an
// empty unique-id list (u32 1, u16 0); the Projector writes nothing after item 9.
enum class Trailer { kNone, kEmptyIdList };

// The .vqce image of a complete record.
Result Write(const VQTakeAwayRecord& record, std::vector<uint8_t>& out, Trailer trailer = Trailer::kNone);
// Reads an image; on ok the record is replaced by what was read (flags live and
// following cleared), otherwise it is left as it was.
Result Read(const uint8_t* data, size_t size, VQTakeAwayRecord& record);

const char* Describe(Result result);

}  // namespace VQTakeAwayImage
