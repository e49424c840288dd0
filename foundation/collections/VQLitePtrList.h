#pragma once
// A plain pointer list that can be walked by a broadcast while the callees add and
// remove entries: removals during a broadcast are deferred until the outermost
// broadcast ends, and entries added at the tail are reached by the same walk.

#include <algorithm>
#include <vector>

#include "foundation/collections/VQList.h"

class VQLitePtrList : public VQListCore<void*> {
public:
    explicit VQLitePtrList(int blockSize = 10) : VQListCore<void*>(blockSize) {}

    void* GetHeadOrNull() const { return IsEmpty() ? nullptr : GetHead(); }
    // The head element (the list must not be empty). Unlike the other removals it keeps
    // the blocks for reuse when it empties the list.
    void* RemoveHead() { return RemoveHeadKeepingBlocks(); }
    void* RemoveHeadOrNull() { return IsEmpty() ? nullptr : RemoveHead(); }

    // False when p is not in the list. During a broadcast the removal waits for the
    // outermost broadcast to end.
    bool Remove(void* p) {
        VQPosition pos = Find(p);
        if (!pos) return false;
        if (m_depth > 0) {
            if (!IsPendingRemoval(p)) m_pending.push_back(p);
        } else {
            RemoveAt(pos);
        }
        return true;
    }
    // Takes p off the pending removals of the running broadcast.
    bool CancelRemove(void* p) {
        if (m_depth == 0) return false;
        auto it = std::find(m_pending.begin(), m_pending.end(), p);
        if (it == m_pending.end()) return false;
        m_pending.erase(it);
        return true;
    }
    // Empties the list; during a broadcast every entry becomes a pending removal, so the
    // walk neither calls them nor steps onto a freed node.
    void RemoveAll() {
        if (m_depth == 0) {
            VQListCore<void*>::RemoveAll();
            return;
        }
        for (void* p : *this)
            if (!IsPendingRemoval(p)) m_pending.push_back(p);
    }
    bool IsPendingRemoval(void* p) const {
        return m_depth > 0 && std::find(m_pending.begin(), m_pending.end(), p) != m_pending.end();
    }
    bool IsBroadcasting() const { return m_depth > 0; }

    // Walks the entries from the head and calls visit(p) for each one that is not null
    // and not pending removal. visit may add, remove and broadcast again.
    template <typename Visit>
    void Broadcast(Visit&& visit) {
        struct Depth {
            VQLitePtrList& list;
            explicit Depth(VQLitePtrList& l) : list(l) { ++list.m_depth; }
            ~Depth() { list.EndBroadcast(); }
        } depth(*this);
        // The next node is taken after the call, so entries added behind the current
        // one are reached; nodes are never freed while a broadcast runs.
        for (VQPosition pos = GetHeadPosition(); pos;) {
            VQPosition current = pos;
            void* p = GetAt(current);
            if (p && !IsPendingRemoval(p)) visit(p);
            pos = current;
            GetNext(pos);
        }
    }

private:
    void EndBroadcast() {
        if (--m_depth > 0) return;
        std::vector<void*> pending;
        pending.swap(m_pending);
        for (void* p : pending)
            if (VQPosition pos = Find(p)) RemoveAt(pos);
    }

    std::vector<void*> m_pending;
    int m_depth = 0;
};
