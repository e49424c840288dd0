/*
 * Answers a lookup that missed its slot by searching the prototype's own members, then overwrites
 * the slot, so colliding keys evict each other.
 */
#include "script/exec/VQActionPrototypeMemberCache.h"

VQRenderActionVariable* VQActionPrototypeMemberCache::FindAndKeep(VQRenderActionObject* prototype,
                                                                  const VQRenderActionObject& name) {
    if (!name.IsString() || !prototype->IsCounted()) return prototype->FindOwnMember(name);
    const VQString& text = name.GetString();
    Entry& entry = m_entries[SlotOf(prototype, text.c_str())];
    const uint64_t epoch = m_removalEpoch;
    VQRenderActionVariable* found = prototype->FindOwnMember(name);
    // An absent name is not kept, since appending it later would not move the removal epoch.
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
    // The null prototype left in each slot matches no lookup.
    for (Entry& entry : m_entries) entry = Entry();
}
