#pragma once
// Reading a published presentation: the viewer file (".vqcv") and the players' own
// appended presentation.
//
// Viewer file, little-endian: the archive string "vqcv" (FF FE FF 04, then the four
// characters in UTF-16LE, compared exactly), u32 version (any value is read), u32 raw
// size R, u32 stored size S, then S stored bytes: the payload itself when S equals R,
// else its zlib stream, which must inflate to exactly R bytes using exactly S bytes.
//
// Payload, an archive stream: the character dictionary (read with itself as the
// archive's context), the background colour (u32), the frame rate (int32, 8.8) and the
// presentation's playback form.
//
// The file comes from other people: the sizes are checked before anything is allocated
// (S within the file, R under a cap and within zlib's best ratio of S), and the
// dictionary and presentation are built in locals and handed over only when all of it
// was read. A failure gives one message that names the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/VQString.h"

class VQPresentation;
class VQRenderDictionary;

class VQViewerFile {
public:
    enum class Status {
        ok,
        unreadable,     // the file could not be opened or read
        notViewerFile,  // no "vqcv" magic or no whole header
        badSizes,       // sizes that cannot describe the stored bytes
        badImage,       // the stored bytes do not give exactly the raw payload
        badContent,     // the payload's records could not be read
        tooLarge,       // the presentation holds more than a player plays (VQPlaybackLimits)
    };

    static constexpr size_t kHeaderSize = 24;
    // No published presentation comes near this; a larger raw size is refused unread.
    // The stored form and zlib's ratio are checked as VQStoredBytes does.
    static constexpr uint64_t kMaxRawSize = uint64_t(512) << 20;

    // The loaded content: each pointer holds one reference of this object's own.
    VQViewerFile() = default;
    ~VQViewerFile();
    VQViewerFile(const VQViewerFile&) = delete;
    VQViewerFile& operator=(const VQViewerFile&) = delete;
    VQViewerFile(VQViewerFile&& other) noexcept;
    VQViewerFile& operator=(VQViewerFile&& other) noexcept;

    // Reads a viewer file from bytes. displayName names the file in the message. On
    // failure this object is left as it was.
    Status Read(const uint8_t* data, size_t size, const std::string& displayName);
    // Reads a viewer file from disk (a Linux path).
    Status ReadFile(const std::string& path);

    // The raw payload of a viewer file's bytes, with every size check; false and a
    // status otherwise.
    static Status Unpack(const uint8_t* data, size_t size, std::vector<uint8_t>& payload);
    static bool SizesAcceptable(uint64_t storedSize, uint64_t rawSize, uint64_t bytesAfterHeader);

    void Clear();
    bool IsLoaded() const { return m_presentation != nullptr; }
    VQRenderDictionary* GetDictionary() const { return m_dictionary; }
    VQPresentation* GetPresentation() const { return m_presentation; }
    uint32_t GetBackgroundColor() const { return m_backgroundColor; }
    int32_t GetFrameRate() const { return m_frameRate; }
    uint32_t GetVersion() const { return m_version; }
    // The message of the last failed read (empty after a successful one).
    const std::string& GetError() const { return m_error; }

    // The message for a failed read; detail says where the payload could not be read.
    static std::string Describe(Status status, const std::string& displayName,
                                const std::string& detail = std::string());

private:
    VQRenderDictionary* m_dictionary = nullptr;
    VQPresentation* m_presentation = nullptr;
    uint32_t m_backgroundColor = 0;
    int32_t m_frameRate = 0;
    uint32_t m_version = 0;
    std::string m_error;
};
