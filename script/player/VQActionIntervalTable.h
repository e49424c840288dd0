// The interval timers of a player, in id order, in one flat array.
//
// Ids only grow, so a new timer goes at the end and a lookup is a binary search over
// contiguous keys: a show with thousands of running tweens finds and walks its timers
// without chasing a tree's nodes. Timers leave the table before they are destroyed, so
// whatever their destruction sets off (a clip going, which clears its timers) finds the
// table whole.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "script/player/VQActionInterval.h"

// What the timers that call a native read first, asked for ahead of their calls while the
// player runs the timers before them, so that the fetches overlap that work
// (foundation/memory/VQPrefetch.h). Stage 0 may read the timer's record (asked for a step
// before), stage 1, a step later, what stage 0 asked for. Neither may change anything.
using VQIntervalPrefetch = void (*)(const VQActionInterval& interval, int stage);

class VQActionIntervalTable {
public:
    using Entry = std::pair<int32_t, std::unique_ptr<VQActionInterval>>;

    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    size_t count(int32_t id) const { return Find(id) ? 1 : 0; }

    VQActionInterval* Find(int32_t id) const;
    // The position of the first timer whose id is above id (size() when none): hint
    // first, which a walk in id order that gives the position after the last one it
    // visited mostly finds right. A lookup then tries that position first.
    size_t PositionAfter(int32_t id, size_t hint) const {
        const size_t size = m_entries.size();
        const bool fits = hint <= size && (hint == size || m_entries[hint].first > id) &&
                          (hint == 0 || m_entries[hint - 1].first <= id);
        if (!fits) hint = SearchAfter(id);
        m_lastFound = hint;  // a timer that the walk runs mostly looks itself up (to clear itself, say)
        return hint;
    }
    const Entry& operator[](size_t position) const { return m_entries[position]; }
    // Adds a timer whose id is above every id in the table.
    VQActionInterval* Add(std::unique_ptr<VQActionInterval> interval);
    // Takes the timer out; the caller destroys it (null for an unknown id).
    std::unique_ptr<VQActionInterval> Take(int32_t id);
    // Takes out the cleared timers, or all of them.
    std::vector<std::unique_ptr<VQActionInterval>> TakeCleared();
    std::vector<std::unique_ptr<VQActionInterval>> TakeAll();

    // The prefetch of the timers that call native: the code that makes such a timer sets
    // it. A few natives at most; setting one again replaces its function.
    void SetPrefetch(VQActionNative native, VQIntervalPrefetch prefetch);
    // The prefetch set for native, or null.
    VQIntervalPrefetch FindPrefetch(VQActionNative native) const {
        for (const NativePrefetch& slot : m_prefetches) {
            if (slot.native == native) return slot.prefetch;
            if (!slot.native) break;
        }
        return nullptr;
    }

private:
    std::vector<Entry>::const_iterator Position(int32_t id) const;
    size_t SearchAfter(int32_t id) const;

    std::vector<Entry> m_entries;
    // Where the last lookup found its timer: the player fires the due timers in id order,
    // so the next one asked for is mostly the one after it.
    mutable size_t m_lastFound = 0;
    struct NativePrefetch {
        VQActionNative native = nullptr;
        VQIntervalPrefetch prefetch = nullptr;
    };
    NativePrefetch m_prefetches[4];
};
