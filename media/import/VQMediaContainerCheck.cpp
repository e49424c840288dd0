#include "media/import/VQMediaContainerCheck.h"

#include <cstring>

namespace {
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint64_t U64(const uint8_t* p) { return uint64_t(U32(p)) | uint64_t(U32(p + 4)) << 32; }

// The GUIDs in their stored byte order.
constexpr uint8_t kASFHeader[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                    0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr uint8_t kASFFileProperties[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                            0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr size_t kASFHeaderSize = 30;        // GUID, size, object count, two reserved bytes
constexpr size_t kObjectHeaderSize = 24;     // GUID, size
constexpr size_t kFilePropertiesSize = 104;  // the object with its fields
constexpr size_t kFileSizeOffset = 40;
constexpr size_t kFlagsOffset = 88;
constexpr uint32_t kBroadcastFlag = 0x1;

uint64_t ASFDeclaredLength(const uint8_t* header, size_t size) {
    if (size < kASFHeaderSize || std::memcmp(header, kASFHeader, 16) != 0) return 0;
    uint64_t end = U64(header + 16);
    if (end > size) end = size;  // only the bytes at hand are walked
    size_t at = kASFHeaderSize;
    while (at + kObjectHeaderSize <= end) {
        uint64_t length = U64(header + at + 16);
        if (length < kObjectHeaderSize || length > end - at) return 0;
        if (std::memcmp(header + at, kASFFileProperties, 16) == 0) {
            if (length < kFilePropertiesSize) return 0;
            if (U32(header + at + kFlagsOffset) & kBroadcastFlag) return 0;
            return U64(header + at + kFileSizeOffset);
        }
        at += size_t(length);
    }
    return 0;
}
}  // namespace

uint64_t VQMediaContainerCheck::FindDeclaredLength(const uint8_t* header, size_t size) {
    if (!header) return 0;
    if (size >= 12 && std::memcmp(header, "RIFF", 4) == 0) {
        uint32_t length = U32(header + 4);
        // A writer that could not seek back leaves the size open.
        if (length == 0 || length == 0xFFFFFFFF) return 0;
        return uint64_t(length) + 8;
    }
    return ASFDeclaredLength(header, size);
}

bool VQMediaContainerCheck::IsTruncated(const uint8_t* header, size_t size, uint64_t fileLength) {
    uint64_t declared = FindDeclaredLength(header, size);
    bool riff = size >= 4 && std::memcmp(header, "RIFF", 4) == 0;
    return declared > fileLength + (riff ? 1 : 0);
}
