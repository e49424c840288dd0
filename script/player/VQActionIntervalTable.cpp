/*
 * Keeps the timers in one vector sorted by id, so that a lookup can search it by halves and a walk
 * meets them in id order. Find and Take share Position, which leaves in m_lastFound a hint for the
 * next lookup. The Take methods hand ownership to the caller, so no timer is destroyed while the
 * vector is being changed.
 */
#include "script/player/VQActionIntervalTable.h"

#include <algorithm>

std::vector<VQActionIntervalTable::Entry>::const_iterator VQActionIntervalTable::Position(int32_t id) const {
    // The last one found and the one after it first: the ids are unique, so a match
    // there is where the search would end.
    for (size_t i = m_lastFound; i < m_lastFound + 2 && i < m_entries.size(); ++i)
        if (m_entries[i].first == id) {
            m_lastFound = i;
            return m_entries.begin() + std::ptrdiff_t(i);
        }
    // Gives the first entry whose id is not below the key, which need not be a match: with ids 3,
    // 5 and 9, a search for 6 ends at 9. Callers therefore test for the end and compare the id.
    auto found = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                  [](const Entry& entry, int32_t key) { return entry.first < key; });
    // This can equal size(), and a removal can leave it past the end. The loop above tests it
    // against size() before reading, so a stale hint costs only the search.
    m_lastFound = size_t(found - m_entries.begin());
    return found;
}

VQActionInterval* VQActionIntervalTable::Find(int32_t id) const {
    auto it = Position(id);
    return it != m_entries.end() && it->first == id ? it->second.get() : nullptr;
}

size_t VQActionIntervalTable::SearchAfter(int32_t id) const {
    return size_t(std::upper_bound(m_entries.begin(), m_entries.end(), id,
                                   [](int32_t key, const Entry& entry) { return key < entry.first; }) -
                  m_entries.begin());
}

VQActionInterval* VQActionIntervalTable::Add(std::unique_ptr<VQActionInterval> interval) {
    const int32_t id = interval->GetId();
    // Appending keeps the order only if ids grow. A refused timer is destroyed with the parameter.
    if (!m_entries.empty() && m_entries.back().first >= id) return nullptr;
    m_entries.emplace_back(id, std::move(interval));
    return m_entries.back().second.get();
}

std::unique_ptr<VQActionInterval> VQActionIntervalTable::Take(int32_t id) {
    auto it = Position(id);
    if (it == m_entries.end() || it->first != id) return nullptr;
    // Position gives a const iterator, through which the pointer could not be moved out.
    auto position = m_entries.begin() + (it - m_entries.cbegin());
    std::unique_ptr<VQActionInterval> taken = std::move(position->second);
    m_entries.erase(position);
    return taken;
}

std::vector<std::unique_ptr<VQActionInterval>> VQActionIntervalTable::TakeCleared() {
    std::vector<std::unique_ptr<VQActionInterval>> taken;
    auto kept = m_entries.begin();
    for (auto& entry : m_entries) {
        // Kept entries slide down over emptied slots in their old order: with ids 1, 2, 3 and 2
        // cleared, 3 moves into the second slot and the tail is erased.
        if (entry.second->m_cleared) taken.push_back(std::move(entry.second));
        else *kept++ = std::move(entry);
    }
    m_entries.erase(kept, m_entries.end());
    return taken;
}

std::vector<std::unique_ptr<VQActionInterval>> VQActionIntervalTable::TakeAll() {
    std::vector<std::unique_ptr<VQActionInterval>> taken;
    taken.reserve(m_entries.size());
    for (auto& entry : m_entries) taken.push_back(std::move(entry.second));
    m_entries.clear();
    return taken;
}

void VQActionIntervalTable::SetPrefetch(VQActionNative native, VQIntervalPrefetch prefetch) {
    if (!native) return;
    // Slots fill from the front, which lets FindPrefetch stop at the first empty one.
    for (NativePrefetch& slot : m_prefetches)
        if (slot.native == native || !slot.native) {
            slot.native = native;
            slot.prefetch = prefetch;
            return;
        }
}
