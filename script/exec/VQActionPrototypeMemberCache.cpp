#include "script/exec/VQActionPrototypeMemberCache.h"

namespace {
size_t SlotOf(const VQRenderActionObject* prototype, const char16_t* text, size_t entries) {
    uint64_t key = uint64_t(reinterpret_cast<uintptr_t>(prototype)) ^ (uint64_t(reinterpret_cast<uintptr_t>(text)) << 1);
    return size_t((key * 0x9E3779B97F4A7C15ull) >> 56) & (entries - 1);
}
}  // namespace

VQRenderActionVariable* VQActionPrototypeMemberCache::Find(VQRenderActionObject* prototype,
                                                           const VQRenderActionObject& name) {
    if (!name.IsString() || !prototype->IsCounted()) return prototype->FindOwnMember(name);
    const VQString& text = name.GetString();
    Entry& entry = m_entries[SlotOf(prototype, text.c_str(), kEntries)];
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

void VQActionPrototypeMemberCache::Clear() {
    for (Entry& entry : m_entries) entry = Entry();
}
