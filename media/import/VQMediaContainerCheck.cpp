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

namespace {
uint32_t BigU32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The box types a QuickTime or MP4 file starts with.
bool IsFirstQuickTimeBox(const uint8_t* type) {
    static const char* const kTypes[] = {"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot"};
    for (const char* known : kTypes)
        if (std::memcmp(type, known, 4) == 0) return true;
    return false;
}

bool IsBoxType(const uint8_t* type) {
    for (int i = 0; i < 4; ++i)
        if (type[i] < 0x20 || type[i] > 0x7E) return false;
    return true;
}

// Top-level boxes walked at most: each is at least 8 bytes, so a file of boxes this
// many is large; past them the check leaves the judgement to the container reader.
constexpr int kMaxTopLevelBoxes = 100000;
}  // namespace

bool VQMediaContainerCheck::IsQuickTimeTruncated(const ReadAt& read, uint64_t fileLength) {
    uint64_t at = 0;
    for (int box = 0; at < fileLength && box < kMaxTopLevelBoxes; ++box) {
        uint8_t header[16] = {};
        const size_t got = read(at, header, sizeof header);
        if (got < 8) return box > 0;  // a box header cut short
        if (box == 0 ? !IsFirstQuickTimeBox(header + 4) : !IsBoxType(header + 4)) return false;
        uint64_t size = BigU32(header);
        if (size == 1) {
            // A 64-bit length follows the type.
            if (got < 16) return true;
            size = uint64_t(BigU32(header + 8)) << 32 | BigU32(header + 12);
            if (size < 16) return false;
        } else if (size == 0) {
            return false;  // the box runs to the end of the file
        } else if (size < 8) {
            return false;
        }
        if (size > fileLength - at) return true;
        at += size;
    }
    return false;
}
