#pragma once
// VQDragToken: what a drag inside the Studio carries in place of the object it drags.
// The payload names the process that started the drag (its id and a random number drawn
// once per process from the system's random source) and a serial under which the dragged
// object was entered in a table of live objects. A drop looks the serial up in that
// table: no address and no archived object ever crosses a drag, so bytes from another
// program, from another run or from an object that has gone since are refused, never
// read as a pointer.
//
// Payload: exactly kSize bytes, little-endian: u32 process id, u64 process random,
// u64 serial. Serials grow from 1 and are never reused, so an entry removed while its
// drag was under way stays unknown.
//
// The table is meant for the UI thread alone (drags start and end there); it takes no
// lock and must not be used from other threads.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct VQDragToken {
    static constexpr size_t kSize = 20;
    using Bytes = std::array<uint8_t, kSize>;

    uint32_t processId = 0;
    uint64_t processRandom = 0;
    uint64_t serial = 0;

    Bytes ToBytes() const;
    // The token in the bytes when they are exactly kSize long and were made by this
    // process (its id and its random number); otherwise nothing. Whether the serial is
    // still live is the table's question.
    static std::optional<VQDragToken> Parse(const void* data, size_t size);

    bool operator==(const VQDragToken&) const = default;
};

// The live objects a drag may name, each under the drag format it travels in, so a
// token of one format never yields an object of another.
class VQDragTokenTable {
public:
    static VQDragTokenTable& Instance();

    // Enters the object under a fresh serial; the caller removes it (Unregister, or a
    // VQDragTokenEntry) before the object goes.
    VQDragToken Register(std::string_view format, void* object);
    void Unregister(const VQDragToken& token);

    // The object the token names in that format, or null when the token is not this
    // process's, not live, or of another format.
    void* Lookup(std::string_view format, const VQDragToken& token) const;
    // The same for a payload as received: refused (null) unless Parse accepts it.
    void* Lookup(std::string_view format, const void* data, size_t size) const;

    template <typename T>
    T* LookupAs(std::string_view format, const void* data, size_t size) const {
        return static_cast<T*>(Lookup(format, data, size));
    }

    size_t LiveCount() const { return m_entries.size(); }

    // This process's id and random number (drawn again after a fork).
    static uint32_t ProcessId();
    static uint64_t ProcessRandom();

private:
    struct Entry {
        std::string format;
        void* object;
    };
    std::unordered_map<uint64_t, Entry> m_entries;
    uint64_t m_nextSerial = 1;
};

// Keeps an object entered in the table for as long as the entry lives.
class VQDragTokenEntry {
public:
    VQDragTokenEntry(std::string_view format, void* object);
    ~VQDragTokenEntry();
    VQDragTokenEntry(const VQDragTokenEntry&) = delete;
    VQDragTokenEntry& operator=(const VQDragTokenEntry&) = delete;

    const VQDragToken& Token() const { return m_token; }
    VQDragToken::Bytes Bytes() const { return m_token.ToBytes(); }

private:
    VQDragToken m_token;
};
