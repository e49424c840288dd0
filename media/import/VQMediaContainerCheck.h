#pragma once
// VQMediaContainerCheck: the length a media file's own header declares, read from its
// first bytes, so that a file cut short is refused even where the container reader
// takes what it finds and says nothing. Two headers declare the file's length:
// RIFF (AVI and WAV: the size of the RIFF chunk) and ASF (WMV and WMA: the file size
// of the file properties object, unless the file is a broadcast whose size is open).

#include <cstddef>
#include <cstdint>
#include <functional>

class VQMediaContainerCheck {
public:
    // Bytes of the file's start that the check reads.
    static constexpr size_t kHeaderBytes = 64 * 1024;

    // The declared length of the whole file, or 0 when the header declares none (or is
    // neither RIFF nor ASF, or does not fit the bytes given).
    static uint64_t FindDeclaredLength(const uint8_t* header, size_t size);
    // True when the file is shorter than its header says (a RIFF chunk may lack its
    // final pad byte).
    static bool IsTruncated(const uint8_t* header, size_t size, uint64_t fileLength);

    // A QuickTime or MP4 file is a run of boxes, each with its length first, and a
    // large one (the media data) can lie anywhere: the check walks the boxes of the top
    // level through read (the bytes at an offset; gives how many it read). True when
    // the file starts as such a file and a box runs past its end.
    using ReadAt = std::function<size_t(uint64_t offset, uint8_t* bytes, size_t count)>;
    static bool IsQuickTimeTruncated(const ReadAt& read, uint64_t fileLength);
};
