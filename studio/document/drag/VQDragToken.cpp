/*
 * Turns a dragged object into a 20-byte token and back. Registering stores the object under a new
 * serial and stamps the token with the process's identity; a drop parses the bytes, checks that
 * identity, then looks up serial and format. The table and the identity are shared by the whole
 * process.
 */
#include "studio/document/drag/VQDragToken.h"

#include <unistd.h>

#include <random>

namespace {

// Shifts make the byte order independent of the machine: the 32-bit value 0x01020304 is written as
// 04 03 02 01.
template <typename T>
void PutLittle(uint8_t* out, T value) {
    for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

template <typename T>
T GetLittle(const uint8_t* in) {
    T value = 0;
    // The cast comes before the shift because a byte would otherwise be promoted to int, too
    // narrow for the shifts of a 64-bit value.
    for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(in[i]) << (8 * i);
    return value;
}

struct ProcessIdentity {
    uint32_t pid = 0;
    uint64_t random = 0;
};

// Drawn when first asked for and again in a forked child, whose id differs.
const ProcessIdentity& CurrentIdentity() {
    // The pid starts at 0, which no running process has, so the first call always draws.
    static ProcessIdentity identity;
    uint32_t pid = static_cast<uint32_t>(getpid());
    if (identity.pid != pid) {
        std::random_device source;  // the kernel's random source on Linux
        uint64_t random = 0;
        // Zero is kept for "no token", so a draw of zero is drawn again.
        while (random == 0) random = (static_cast<uint64_t>(source()) << 32) | source();
        identity = {pid, random};
    }
    return identity;
}

}  // namespace

// Fields lie at offsets 0, 4 and 12, without padding; Parse must use the same ones.
VQDragToken::Bytes VQDragToken::ToBytes() const {
    Bytes bytes{};
    PutLittle(bytes.data(), processId);
    PutLittle(bytes.data() + 4, processRandom);
    PutLittle(bytes.data() + 12, serial);
    return bytes;
}

std::optional<VQDragToken> VQDragToken::Parse(const void* data, size_t size) {
    if (!data || size != kSize) return std::nullopt;
    const auto* in = static_cast<const uint8_t*>(data);
    VQDragToken token;
    token.processId = GetLittle<uint32_t>(in);
    token.processRandom = GetLittle<uint64_t>(in + 4);
    token.serial = GetLittle<uint64_t>(in + 12);
    const ProcessIdentity& self = CurrentIdentity();
    if (token.processId != self.pid || token.processRandom != self.random || token.serial == 0) return std::nullopt;
    return token;
}

VQDragTokenTable& VQDragTokenTable::Instance() {
    static VQDragTokenTable table;
    return table;
}

uint32_t VQDragTokenTable::ProcessId() { return CurrentIdentity().pid; }
uint64_t VQDragTokenTable::ProcessRandom() { return CurrentIdentity().random; }

// A forked child inherits the entries, but tokens made before the fork carry the parent's identity
// and are refused.
VQDragToken VQDragTokenTable::Register(std::string_view format, void* object) {
    const ProcessIdentity& self = CurrentIdentity();
    VQDragToken token{self.pid, self.random, m_nextSerial++};
    m_entries[token.serial] = Entry{std::string(format), object};
    return token;
}

// Erases by serial alone; a serial already gone is ignored.
void VQDragTokenTable::Unregister(const VQDragToken& token) { m_entries.erase(token.serial); }

// Identity is checked first, since another process may have used the same serial.
void* VQDragTokenTable::Lookup(std::string_view format, const VQDragToken& token) const {
    const ProcessIdentity& self = CurrentIdentity();
    if (token.processId != self.pid || token.processRandom != self.random) return nullptr;
    auto found = m_entries.find(token.serial);
    if (found == m_entries.end() || found->second.format != format) return nullptr;
    return found->second.object;
}

void* VQDragTokenTable::Lookup(std::string_view format, const void* data, size_t size) const {
    std::optional<VQDragToken> token = VQDragToken::Parse(data, size);
    return token ? Lookup(format, *token) : nullptr;
}

VQDragTokenEntry::VQDragTokenEntry(std::string_view format, void* object)
    : m_token(VQDragTokenTable::Instance().Register(format, object)) {}

VQDragTokenEntry::~VQDragTokenEntry() { VQDragTokenTable::Instance().Unregister(m_token); }
