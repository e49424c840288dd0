#pragma once
// VQRenderSWFFilter: turns a SWF file ("FWS", or "CWS" with a zlib body) into a character
// dictionary and a root timeline, and a dictionary's root timeline back into a SWF file.
// Every tag with a registered class becomes an object through the archive and the class
// registry; the tags without a class are handled here (OnUnknownTag).
//
// Reading is bounded by the data: a compressed body inflates only as far as its data
// goes, never past the declared length nor the largest movie the reader takes, and
// nothing is allocated ahead of the bytes that fill it. A truncated movie keeps what was
// read before the data ended, and the reader says which tag was cut.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/geometry/VQRect.h"
#include "foundation/object/VQObject.h"
#include "foundation/text/VQString.h"

class VQArchive;
class VQRenderDictionary;
class VQRenderPlayerServices;
class VQRenderSpriteDef;

class VQRenderSWFFilter : public VQObject {
    VQ_DECLARE_CLASS(VQRenderSWFFilter)
public:
    // Why the last read failed (kNone after a successful one).
    enum ReadError { kNone, kShortHeader, kBadSignature, kBadLength, kBadCompressedBody, kTooLarge };
    // The largest movie (uncompressed, header included) the reader takes; a longer one,
    // or a compressed body that inflates past it, is refused with kTooLarge.
    static constexpr uint32_t kMaxMovieLength = 256u << 20;

    // The bytes of a movie as its tags are read: the file's own bytes for an uncompressed
    // movie, the header followed by the inflated body for a compressed one. Never more
    // than the declared length (header included) nor the largest movie.
    struct MovieData {
        const uint8_t* bytes = nullptr;
        size_t size = 0;
        std::vector<uint8_t> inflated;  // a compressed movie's bytes
    };

    VQRenderSWFFilter();
    ~VQRenderSWFFilter() override;

    // Reads a movie file. noViewUpdate != 0 keeps the view from being told of the movie's
    // bounds and background. With deleteAfter the filter deletes itself before returning.
    bool LoadFile(const VQString& path, int32_t noViewUpdate, VQRenderPlayerServices* view,
                  VQRenderDictionary* dictionary, VQRenderSpriteDef* root, bool deleteAfter);
    // Reads a movie from the caller's bytes (not copied).
    bool LoadMemory(const uint8_t* bytes, uint32_t length, int32_t noViewUpdate, VQRenderPlayerServices* view,
                    VQRenderDictionary* dictionary, VQRenderSpriteDef* root, bool deleteAfter);
    // Reads a movie of the program's resources (the first registered resource module that
    // holds it, else the main module); false when there is no such resource.
    bool LoadFromResource(uint32_t resourceId, const char16_t* resourceType, int32_t noViewUpdate,
                          VQRenderPlayerServices* view, VQRenderDictionary* dictionary, VQRenderSpriteDef* root,
                          bool deleteAfter);
    // Writes the dictionary's root sprite (id -1) as a SWF file (version 8) into a storing
    // SWF-mode archive; nothing without a dictionary or root sprite. Compressed files
    // below 1025 bytes are written uncompressed.
    void SaveToArchive(VQArchive& archive, VQRenderDictionary* dictionary, uint32_t backgroundRGBA,
                       const VQRect& frameRect, bool compress, bool deleteAfter);
    // The same into a file; false (and the file left alone) when it cannot be written.
    bool SaveFile(const VQString& path, VQRenderDictionary* dictionary, uint32_t backgroundRGBA,
                  const VQRect& frameRect, bool compress, bool deleteAfter);

    // Checks a file's header and unpacks its movie; kNone when the movie can be read.
    static ReadError Unpack(const uint8_t* file, size_t size, MovieData& out, uint32_t maxLength = kMaxMovieLength);
    static const char* DescribeReadError(ReadError error);
    // A lower limit than kMaxMovieLength (tests).
    void SetMaxMovieLength(uint32_t length) { m_maxMovieLength = length; }

    // ReadMovie on a loading archive, WriteMovie on a storing one.
    void Serialize(VQArchive& archive) override;
    void OnUnknownTag(VQArchive& archive, int32_t tagId, uint32_t tagLength) override;
    bool ReadMovie(VQArchive& archive);
    void WriteMovie(VQArchive& archive);

    VQRenderDictionary* GetDictionary() const { return m_dictionary; }
    VQRenderSpriteDef* GetRootSprite() const { return m_rootSprite; }
    uint32_t GetInputLength() const { return m_inputLength; }
    uint32_t GetHeaderLength() const { return m_headerLength; }
    uint8_t GetVersion() const { return m_version; }
    void SetVersion(uint8_t version) { m_version = version; }
    bool IsCompressed() const { return m_compressed; }
    int GetFrameCount() const { return m_frameCount; }
    int32_t GetFrameRate() const { return m_frameRate; }
    uint32_t GetBackgroundColor() const { return m_background; }
    const VQRect& GetFrameRect() const { return m_frameRect; }
    bool GetSuccess() const { return m_success != 0; }
    ReadError GetReadError() const { return m_readError; }
    // After a read: whether the data ended inside a tag of the movie's tag stream (that tag
    // and all after it are lost), and the offset of that tag in the movie's bytes (-1).
    bool IsTruncated() const { return m_truncatedTag >= 0; }
    int64_t GetTruncatedTagOffset() const { return m_truncatedTag; }
    bool IsEndSeen() const { return m_endSeen; }

    // The SWF name of a tag code up to 89 ("tagEnd", ...; "** Undefined Tag **" for the
    // unassigned codes); empty above 89.
    static const char* GetTagName(int32_t tagCode);

private:
    bool ReadMovieBytes(const uint8_t* data, size_t size);
    void ReadTags(VQArchive& archive, int64_t movieEnd);
    void FailTooLarge();
    void TakeObject(VQObject* object);
    void ReadExportAssets(VQArchive& archive);
    void ApplyButtonColorTransforms(VQArchive& archive);
    void WriteBody(VQArchive& archive);
    void Prepare(int32_t noViewUpdate, VQRenderPlayerServices* view, VQRenderDictionary* dictionary,
                 VQRenderSpriteDef* root, bool deleteAfter);
    bool Finish();

    uint32_t m_inputLength = 0;
    uint32_t m_headerLength = 0;
    uint8_t m_version = 0;
    bool m_deleteAfterUse = false;
    VQRenderSpriteDef* m_rootSprite = nullptr;
    VQRenderDictionary* m_dictionary = nullptr;
    int32_t m_noViewUpdate = -1;
    int m_frameCount = 0;
    int32_t m_frameRate = 0;
    VQRenderPlayerServices* m_view = nullptr;
    bool m_endSeen = false;
    uint32_t m_background = 0xFFFFFFFF;
    bool m_backgroundSeen = false;  // while reading: the first SetBackgroundColor was met
    VQRect m_frameRect{0, 0, 0, 0};
    uint8_t m_success = 0;
    uint8_t m_compress = 0;
    bool m_compressed = false;
    ReadError m_readError = kNone;
    int64_t m_truncatedTag = -1;
    uint32_t m_maxMovieLength = kMaxMovieLength;
};
