#pragma once
// The live presentation's datagram: 100 bytes, little-endian, that name a presentation
// and one of its points. The presenter's show sends one whenever it reaches a point; the
// same format carries the audience's requests and the presenter's answers.
//
//   offset size field
//      0    2  version, always 1
//      2    2  code (VQLiveCode)
//      4    4  process id of the sender
//      8    4  value: 0, or the requester's process id in requests and replies
//     12    2  index: a count (count reply) or a list index (item request and reply)
//     14   24  presentation id (node, counter low, counter high), then 8 zero bytes
//     46   24  point id in the same form ("no point": all zero), then 8 zero bytes
//     78   22  zero
//
// Every received datagram is untrusted: Parse checks the size, the version, the code,
// the reserved bytes, the presentation and the point id the code calls for before the
// packet counts as valid.

#include <array>
#include <cstddef>
#include <cstdint>

#include "foundation/uniqueid/VQUniqueID.h"

namespace VQLiveCode {
constexpr uint16_t kFirstPoint = 100;  // the first point the presentation reached: the history restarts
constexpr uint16_t kPoint = 101;       // a further point reached
constexpr uint16_t kClosed = 102;      // the presenter's presentation was closed
constexpr uint16_t kCount = 104;       // request for, or reply with, the number of visited points
constexpr uint16_t kItem = 105;        // request for, or reply with, one visited point
bool IsKnown(uint16_t code);
}  // namespace VQLiveCode

// The results of VQLivePacket::Parse.
namespace VQLiveParse {
constexpr int kOtherPresentation = 200;
constexpr int kBadVersion = 201;
constexpr int kValid = 202;
// Wrong size, unknown code, reserved bytes not zero, or a point id the code does not
// allow (a point broadcast without a point, a closing datagram with one).
constexpr int kMalformed = 203;
}  // namespace VQLiveParse

// The process id this program puts into its datagrams.
uint32_t VQLiveProcessId();

class VQLivePacket {
public:
    static constexpr size_t kSize = 100;
    static constexpr uint16_t kVersion = 1;
    static constexpr size_t kPresentationOffset = 14;
    static constexpr size_t kPointOffset = 46;

    // An empty datagram for the presentation, from the given process.
    explicit VQLivePacket(const VQUniqueID& presentation, uint32_t processId = VQLiveProcessId());

    // Fills the datagram: version, code, the presentation, the point (null: "no point"),
    // value and index; the packet becomes valid.
    void Set(uint16_t code, const VQUniqueID& point, uint32_t value, uint16_t index = 0);
    void Set(uint16_t code, uint32_t value, uint16_t index = 0);  // no point

    // Takes received bytes; returns a VQLiveParse result. Only kValid makes the packet
    // valid; the fields below then hold the datagram's values.
    int Parse(const uint8_t* bytes, size_t size);

    bool IsValid() const { return m_valid; }
    const uint8_t* GetBytes() const { return m_bytes.data(); }
    uint16_t GetCode() const;
    uint32_t GetSender() const;
    uint32_t GetValue() const;
    uint16_t GetIndex() const;
    const VQUniqueID& GetPresentationID() const { return m_presentation; }
    // The point of the last Set or valid Parse; null for "no point".
    const VQUniqueID& GetPointID() const { return m_point; }

private:
    std::array<uint8_t, kSize> m_bytes{};
    bool m_valid = false;
    VQUniqueID m_presentation;
    VQUniqueID m_point;
    uint32_t m_processId;
};
