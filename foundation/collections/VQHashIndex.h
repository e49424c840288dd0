#pragma once
// An index of the nodes of a chained hash map by a full-width hash of their keys, kept
// beside the map's buckets. The buckets cannot grow (their count decides the order of
// stored maps), so a large map's chains grow long; the index finds a node in a few
// probes whatever the map's size. It only finds: the chains keep every node and the
// order.
//
// Open addressing with linear probing, at most half full; removal shifts the entries
// behind a removed one back, so no tombstones build up under inserts and removals.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "foundation/errors/VQException.h"

template <typename Node>
class VQHashIndex {
public:
    bool IsBuilt() const { return m_capacity != 0; }
    size_t GetCount() const { return m_count; }

    // Frees the slots; the index is no longer built.
    void Clear() {
        m_slots.reset();
        m_capacity = m_count = 0;
        m_shift = 64;
    }

    // Makes room for count entries (throws the memory exception), so that the Insert
    // calls that follow cannot fail.
    void Reserve(size_t count) {
        if (count * 2 <= m_capacity) return;
        size_t capacity = m_capacity ? m_capacity : kMinCapacity;
        while (count * 2 > capacity) capacity *= 2;
        Rehash(capacity);
    }

    // The node with the hash that match accepts, or null.
    template <typename Match>
    Node* Find(uint64_t hash, Match&& match) const {
        if (!m_capacity) return nullptr;
        for (size_t i = Home(hash);; i = (i + 1) & (m_capacity - 1)) {
            const Slot& slot = m_slots[i];
            if (!slot.node) return nullptr;
            if (slot.hash == hash && match(*slot.node)) return slot.node;
        }
    }

    // Enters a node that is not in the index yet; Reserve has made room.
    void Insert(uint64_t hash, Node* node) {
        size_t i = Home(hash);
        while (m_slots[i].node) i = (i + 1) & (m_capacity - 1);
        m_slots[i] = Slot{hash, node};
        ++m_count;
    }

    // Takes the node out; nothing when it is not there.
    void Erase(uint64_t hash, const Node* node) {
        if (!m_capacity) return;
        const size_t mask = m_capacity - 1;
        size_t hole = Home(hash);
        for (;; hole = (hole + 1) & mask) {
            if (!m_slots[hole].node) return;
            if (m_slots[hole].node == node) break;
        }
        // Entries after the hole that would no longer be reached from their home slot
        // move into it.
        for (size_t next = (hole + 1) & mask; m_slots[next].node; next = (next + 1) & mask) {
            size_t home = Home(m_slots[next].hash);
            bool reachable = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
            if (reachable) continue;
            m_slots[hole] = m_slots[next];
            hole = next;
        }
        m_slots[hole] = Slot{};
        --m_count;
    }

    // Visits every indexed node (for checks).
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        for (size_t i = 0; i < m_capacity; ++i)
            if (m_slots[i].node) visit(m_slots[i].hash, *m_slots[i].node);
    }

private:
    static constexpr size_t kMinCapacity = 64;
    struct Slot {
        uint64_t hash = 0;
        Node* node = nullptr;
    };

    // Fibonacci hashing spreads keys that differ only in their low bits (ids in a row)
    // and the weak text hash alike.
    size_t Home(uint64_t hash) const { return size_t((hash * 0x9E3779B97F4A7C15ull) >> m_shift); }

    void Rehash(size_t capacity) {
        std::unique_ptr<Slot[]> slots(new (std::nothrow) Slot[capacity]);
        if (!slots) VQThrowMemoryException();
        std::unique_ptr<Slot[]> old = std::move(m_slots);
        size_t oldCapacity = m_capacity;
        m_slots = std::move(slots);
        m_capacity = capacity;
        m_shift = 64;
        for (size_t c = capacity; c > 1; c >>= 1) --m_shift;
        m_count = 0;
        for (size_t i = 0; i < oldCapacity; ++i)
            if (old[i].node) Insert(old[i].hash, old[i].node);
    }

    std::unique_ptr<Slot[]> m_slots;
    size_t m_capacity = 0;  // a power of two, or 0 while the index is not built
    size_t m_count = 0;
    unsigned m_shift = 64;  // 64 - log2(capacity)
};
