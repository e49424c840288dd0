#pragma once
// VQActiveStyleLists: the distinct lists of active fill styles (topmost first) that the
// scan converter's walks along its sub-rows have met, each kept once, and the list each
// one becomes when a style comes in or goes out. A walk steps from list to list by one
// table look-up instead of editing its list at every crossing; what a list shows (its
// stack of visible styles) is then worked out once per list, not once per crossing.
//
// Lists are numbered in the order they are met, 0 being the empty list. Memory is
// bounded: a list longer than kMaxLength, or one that finds no room, is refused, and the
// walk keeps a list of its own from there on.

#include <cstddef>
#include <cstdint>
#include <vector>

class VQRasterFillStyle;

class VQActiveStyleLists {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    static constexpr uint32_t kEmpty = 0;
    static constexpr uint32_t kMaxLength = 48;

    VQActiveStyleLists();

    // Forgets every list but the empty one.
    void Clear();
    // Whether a list was refused for want of room since the last Clear.
    bool IsFull() const { return m_full; }
    uint32_t GetCount() const { return uint32_t(m_lists.size()); }

    // The list that `from` becomes when the style comes in (where InsertionPoint puts it)
    // or goes out (its first place taken out); kNone when that list is refused.
    uint32_t Next(uint32_t from, const VQRasterFillStyle* style, bool in) {
        const uint64_t key = ChangeKey(style, in);
        const size_t mask = m_changes.size() - 1;
        for (size_t slot = ChangeHash(from, key) & mask;; slot = (slot + 1) & mask) {
            const Change& change = m_changes[slot];
            if (change.key == key && change.from == from) return change.to;
            if (change.key == 0) return AddChange(from, style, in);
        }
    }
    const VQRasterFillStyle* const* GetStyles(uint32_t list) const { return m_styles.data() + m_lists[list].first; }
    uint32_t GetLength(uint32_t list) const { return m_lists[list].length; }

    // Where a style that comes in goes in a list of active styles: before the first style
    // whose order is not greater than its own (so the newest is on top among equal
    // orders); a style of negative order goes to the end.
    static size_t InsertionPoint(const VQRasterFillStyle* const* styles, size_t count, const VQRasterFillStyle* style);

private:
    struct List {
        uint32_t first;  // its styles: m_styles[first .. first + length)
        uint32_t length;
        uint64_t hash;
    };
    struct Change {
        uint64_t key;  // the style's address, plus 1 when it comes in; 0: an empty slot
        uint32_t from;
        uint32_t to;
    };
    static uint64_t ChangeKey(const VQRasterFillStyle* style, bool in) {
        return uint64_t(reinterpret_cast<uintptr_t>(style)) | uint64_t(in);
    }
    static size_t ChangeHash(uint32_t from, uint64_t key) {
        return size_t((key + uint64_t(from) * 0xD6E8FEB86659FD93ull) * 0x9E3779B97F4A7C15ull >> 40);
    }
    uint32_t AddChange(uint32_t from, const VQRasterFillStyle* style, bool in);
    // The list `from` becomes, found or added; kNone when refused.
    uint32_t ListAfter(uint32_t from, const VQRasterFillStyle* style, bool in);
    void GrowChanges();
    void GrowListTable();
    size_t ListSlot(uint64_t hash) const { return size_t(hash * 0x9E3779B97F4A7C15ull >> 40); }

    std::vector<List> m_lists;
    std::vector<const VQRasterFillStyle*> m_styles;
    std::vector<uint32_t> m_listTable;  // by hash: list number + 1, 0 in an empty slot
    std::vector<Change> m_changes;      // open addressing, never more than half full
    size_t m_changeCount = 0;
    bool m_full = false;
};
