#include "script/exec/VQActionPrototypeMemberCache.h"

#include <cstddef>
#include <cstdint>

#include "foundation/text/VQString.h"

namespace {
struct Entry {
    VQRenderActionObject* prototype = nullptr;
    // Holds the name's text, so that its buffer (the key) cannot be reused for another.
    VQString name;
    VQRenderActionVariable* record = nullptr;
    uint64_t epoch = UINT64_MAX;
};

constexpr size_t kEntries = 256;

Entry g_entries[kEntries];

size_t SlotOf(const VQRenderActionObject* prototype, const char16_t* text) {
    uint64_t key = uint64_t(reinterpret_cast<uintptr_t>(prototype)) ^ (uint64_t(reinterpret_cast<uintptr_t>(text)) << 1);
    return size_t((key * 0x9E3779B97F4A7C15ull) >> 56) & (kEntries - 1);
}
}  // namespace

VQRenderActionVariable* VQActionPrototypeMemberCache::Find(VQRenderActionObject* prototype,
                                                           const VQRenderActionObject& name) {
    if (!name.IsString() || !prototype->IsCounted()) return prototype->FindOwnMember(name);
    const VQString& text = name.GetString();
    Entry& entry = g_entries[SlotOf(prototype, text.c_str())];
    uint64_t epoch = VQRenderActionObject::GetMemberRemovalEpoch();
    if (entry.epoch == epoch && entry.prototype == prototype && entry.name.c_str() == text.c_str()) return entry.record;
    VQRenderActionVariable* found = prototype->FindOwnMember(name);
    if (found) {
        prototype->WatchMembers();
        entry.prototype = prototype;
        entry.name = text;
        entry.record = found;
        entry.epoch = epoch;
    }
    return found;
}
