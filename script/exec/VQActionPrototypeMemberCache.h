#pragma once
// VQActionPrototypeMemberCache: where a method call last found a name on a prototype.
// Prototypes hold many members (a class's methods and Object's), searched one by one;
// a call made again and again finds its record here instead.
//
// A record found is the first of the prototype's list whose name matches. Records are
// only ever appended, never renamed, and the list is marked as watched, so that
// removing any record from it moves the member removal epoch on: while the epoch
// stays, the record kept is still the first match, alive, and its value current.

#include <cstddef>
#include <cstdint>

#include "foundation/text/VQString.h"
#include "script/value/VQRenderActionObject.h"

class VQRenderActionVariable;

class VQActionPrototypeMemberCache {
public:
    // removalEpoch: the engine's member removal epoch, read for every answer.
    explicit VQActionPrototypeMemberCache(const uint64_t& removalEpoch) : m_removalEpoch(removalEpoch) {}
    VQActionPrototypeMemberCache(const VQActionPrototypeMemberCache&) = delete;
    VQActionPrototypeMemberCache& operator=(const VQActionPrototypeMemberCache&) = delete;

    // The own member of prototype named name (what FindOwnMember answers). A kept
    // record answers inline; the rest is looked up and kept out of line.
    VQRenderActionVariable* Find(VQRenderActionObject* prototype, const VQRenderActionObject& name) {
        if (name.IsString() && prototype->IsCounted()) {
            const char16_t* text = name.GetString().c_str();
            const Entry& entry = m_entries[SlotOf(prototype, text)];
            if (entry.epoch == m_removalEpoch && entry.prototype == prototype &&
                entry.name.c_str() == text)
                return entry.record;
        }
        return FindAndKeep(prototype, name);
    }
    // Forgets every entry (and the texts it holds).
    void Clear();

private:
    struct Entry {
        VQRenderActionObject* prototype = nullptr;
        // Holds the name's text, so that its buffer (the key) cannot be reused for another.
        VQString name;
        VQRenderActionVariable* record = nullptr;
        uint64_t epoch = UINT64_MAX;
    };
    static constexpr size_t kEntries = 256;
    static size_t SlotOf(const VQRenderActionObject* prototype, const char16_t* text) {
        uint64_t key =
            uint64_t(reinterpret_cast<uintptr_t>(prototype)) ^ (uint64_t(reinterpret_cast<uintptr_t>(text)) << 1);
        return size_t((key * 0x9E3779B97F4A7C15ull) >> 56) & (kEntries - 1);
    }
    VQRenderActionVariable* FindAndKeep(VQRenderActionObject* prototype, const VQRenderActionObject& name);
    const uint64_t& m_removalEpoch;
    Entry m_entries[kEntries];
};
