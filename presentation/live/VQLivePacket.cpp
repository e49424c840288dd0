/*
 * Builds and checks the fixed-size datagrams of the live presentation over one byte buffer. Set
 * writes a whole packet, while Parse copies received bytes in and tests them step by step; the
 * getters decode their fields from that buffer on demand. The presentation id given at
 * construction stays fixed and is both what Set writes and what Parse compares against. Both paths
 * share the valid flag, and VQLiveSender refuses packets without it.
 */
#include "presentation/live/VQLivePacket.h"

#include <cstring>
#include <unistd.h>

namespace {

void LivePut16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void LivePut32(uint8_t* p, uint32_t v) {
    // Shifts rather than a memory copy give little-endian bytes on any host: 0x12345678 becomes 78
    // 56 34 12.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t LiveGet16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t LiveGet32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

bool LiveAllZero(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] != 0) return false;
    return true;
}

// The reserved ranges: the 8 bytes after each id and the 22 at the end.
bool LiveReservedZero(const uint8_t* bytes) {
    return LiveAllZero(bytes + 38, 8) && LiveAllZero(bytes + 70, 30);
}

VQUniqueID LiveNullID() {
    VQUniqueID id;
    id.SetNull();
    return id;
}

}  // namespace

bool VQLiveCode::IsKnown(uint16_t code) {
    return code == kFirstPoint || code == kPoint || code == kClosed || code == kCount || code == kItem;
}

uint32_t VQLiveProcessId() { return static_cast<uint32_t>(::getpid()); }

VQLivePacket::VQLivePacket(const VQUniqueID& presentation, uint32_t processId)
    : m_presentation(presentation), m_point(LiveNullID()), m_processId(processId) {
    LivePut32(m_bytes.data() + 4, m_processId);
}

void VQLivePacket::Set(uint16_t code, const VQUniqueID& point, uint32_t value, uint16_t index) {
    // Clearing first leaves the reserved ranges zero, which Parse on the receiving side insists
    // on, and wipes whatever an earlier Set or Parse left.
    m_bytes.fill(0);
    LivePut16(m_bytes.data(), kVersion);
    LivePut16(m_bytes.data() + 2, code);
    LivePut32(m_bytes.data() + 4, m_processId);
    LivePut32(m_bytes.data() + 8, value);
    LivePut16(m_bytes.data() + 12, index);
    m_presentation.GetBytes(m_bytes.data() + kPresentationOffset, VQUniqueID::kSize);
    point.GetBytes(m_bytes.data() + kPointOffset, VQUniqueID::kSize);
    m_point = point;
    m_valid = true;
}

void VQLivePacket::Set(uint16_t code, uint32_t value, uint16_t index) { Set(code, LiveNullID(), value, index); }

int VQLivePacket::Parse(const uint8_t* bytes, size_t size) {
    m_valid = false;
    m_point.SetNull();
    if (!bytes || size != kSize) return VQLiveParse::kMalformed;
    // The copy comes before the remaining checks, so after a later failure the getters return the
    // rejected packet's fields; IsValid has to be asked first.
    std::memcpy(m_bytes.data(), bytes, kSize);
    if (LiveGet16(bytes) != kVersion) return VQLiveParse::kBadVersion;
    uint16_t code = LiveGet16(bytes + 2);
    if (!VQLiveCode::IsKnown(code) || !LiveReservedZero(bytes)) return VQLiveParse::kMalformed;

    VQUniqueID presentation(m_presentation);
    presentation.SetBytes(bytes + kPresentationOffset, VQUniqueID::kSize);
    if (presentation != m_presentation) return VQLiveParse::kOtherPresentation;

    VQUniqueID point(m_point);
    point.SetBytes(bytes + kPointOffset, VQUniqueID::kSize);
    // Codes 104 and 105 pass with or without a point, since neither test below applies to them.
    bool needsPoint = code == VQLiveCode::kFirstPoint || code == VQLiveCode::kPoint;
    if (needsPoint && point.IsNull()) return VQLiveParse::kMalformed;
    if (code == VQLiveCode::kClosed && !point.IsNull()) return VQLiveParse::kMalformed;
    m_point = point;
    m_valid = true;
    return VQLiveParse::kValid;
}

uint16_t VQLivePacket::GetCode() const { return LiveGet16(m_bytes.data() + 2); }
uint32_t VQLivePacket::GetSender() const { return LiveGet32(m_bytes.data() + 4); }
uint32_t VQLivePacket::GetValue() const { return LiveGet32(m_bytes.data() + 8); }
uint16_t VQLivePacket::GetIndex() const { return LiveGet16(m_bytes.data() + 12); }
