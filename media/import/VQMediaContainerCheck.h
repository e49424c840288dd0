#pragma once
// VQMediaContainerCheck: the length a media file's own header declares, read from its
// first bytes, so that a file cut short is refused even where the container reader
// takes what it finds and says nothing. Two headers declare the file's length:
// RIFF (AVI and WAV: the size of the RIFF chunk) and ASF (WMV and WMA: the file size
// of the file properties object, unless the file is a broadcast whose size is open).

#include <cstddef>
#include <cstdint>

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
};
