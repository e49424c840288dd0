#pragma once
// VQTextCharList: the character list of a text field, its records side by side in one
// array (a node is a place of that array). Next and Prev step through the array; an
// insertion or a removal moves the records after it, so a pointer to a node holds only
// until the list changes, except the one pointer the list follows (FollowPointer), which
// stays on its record the way a link would.
//
// A field holds a record for every character of its text, so a record names its format by
// a slot of the list's format table, which holds one count on each format that records of
// the list use.

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "player/text/VQRenderCharacterRecord.h"

class VQTextCharList {
public:
    class Node {
    public:
        VQRenderCharacterRecord record;
    };

    VQTextCharList() = default;
    VQTextCharList(const VQTextCharList&) = delete;
    VQTextCharList& operator=(const VQTextCharList&) = delete;
    ~VQTextCharList() {
        m_followed = nullptr;  // the pointer may be gone already
        RemoveAll();
    }

    Node* GetHead() const { return m_nodes.empty() ? nullptr : Begin(); }
    Node* GetTail() const { return m_nodes.empty() ? nullptr : Begin() + m_nodes.size() - 1; }
    int32_t GetCount() const { return int32_t(m_nodes.size()); }
    bool IsEmpty() const { return m_nodes.empty(); }
    // The neighbours of a node of the list; null at the ends.
    Node* Next(const Node* node) const {
        return node + 1 < Begin() + m_nodes.size() ? const_cast<Node*>(node + 1) : nullptr;
    }
    Node* Prev(const Node* node) const { return node > Begin() ? const_cast<Node*>(node - 1) : nullptr; }

    Node* AddTail() { return InsertAt(GetCount(), 1); }
    // null: at the head.
    Node* InsertBefore(Node* before) { return InsertAt(before ? IndexOf(before) : 0, 1); }
    // null: at the tail.
    Node* InsertAfter(Node* after) { return InsertAt(after ? IndexOf(after) + 1 : GetCount(), 1); }
    // count new records before the one at the index (the count: at the tail); the first.
    Node* InsertAt(int32_t index, int32_t count);
    // A new record before each record the indexes name (ascending, each at most the count),
    // in one pass; the one for indexes[k] then stands at indexes[k] + k.
    void InsertBeforeEach(const std::vector<int32_t>& indexes);
    // Room for this many records in all.
    void Reserve(int32_t count);
    // Removals: each record lets go of its format first.
    void Remove(Node* node) {
        if (node) RemoveRange(IndexOf(node), 1);
    }
    void RemoveRange(int32_t index, int32_t count);
    // Removes the records from the index on that the function picks, in one pass.
    template <typename Pick>
    void RemoveWhere(int32_t from, Pick&& pick) {
        from = std::clamp(from, int32_t(0), GetCount());
        const int32_t followed = FollowedIndex();
        int32_t newFollowed = followed < from ? followed : -2;  // -2: not placed yet
        int32_t kept = from;
        const int32_t count = GetCount();
        std::vector<uint32_t> slots;  // of the records removed
        for (int32_t i = from; i < count; ++i) {
            if (pick(m_nodes[size_t(i)].record)) {
                slots.push_back(m_nodes[size_t(i)].record.m_formatSlot);
                continue;
            }
            if (newFollowed == -2 && i >= followed) newFollowed = kept;
            if (kept != i) m_nodes[size_t(kept)] = m_nodes[size_t(i)];
            ++kept;
        }
        if (newFollowed == -2) newFollowed = kept - 1;
        m_nodes.resize(size_t(kept));
        SetFollowed(newFollowed);
        for (uint32_t slot : slots) ReleaseFormatSlot(slot);
    }
    void RemoveAll();
    // null past the end (or for a negative index).
    Node* NodeAt(int32_t index) const {
        return index >= 0 && index < GetCount() ? Begin() + index : nullptr;
    }
    // The index of a record of the list; -1 for any other record.
    int32_t IndexOfRecord(const VQRenderCharacterRecord& record) const {
        return IndexOf(reinterpret_cast<const Node*>(&record));
    }
    // -1 when the node is not in the list.
    int32_t IndexOf(const Node* node) const {
        if (!node || m_nodes.empty() || node < Begin() || node >= Begin() + m_nodes.size()) return -1;
        return int32_t(node - Begin());
    }

    // The pointer (null, or to a node of the list) that insertions and removals keep on its
    // record; when its record goes it moves to the record after (the one before at the
    // end; null once the list is empty).
    void FollowPointer(Node** pointer) { m_followed = pointer; }

    // The format of a record of the list (null for none).
    VQRenderActionTextFormat* FormatOf(const VQRenderCharacterRecord& record) const {
        return m_formats[record.m_formatSlot].format;
    }
    // The record takes the format (null: none) and lets go of its old one.
    void SetFormat(VQRenderCharacterRecord& record, VQRenderActionTextFormat* format);
    // Calls the function once for each format that records of the list use.
    template <typename Function>
    void ForEachFormat(Function&& function) const {
        for (const FormatSlot& slot : m_formats)
            if (slot.format) function(slot.format);
    }

private:
    Node* Begin() const { return const_cast<Node*>(m_nodes.data()); }
    int32_t FollowedIndex() const { return m_followed && *m_followed ? IndexOf(*m_followed) : -1; }
    void SetFollowed(int32_t index) {
        if (m_followed && *m_followed) *m_followed = NodeAt(index < GetCount() ? index : GetCount() - 1);
    }
    void ReleaseFormatSlot(uint32_t slot);
    void ReleaseAllFormats();

    std::vector<Node> m_nodes;
    Node** m_followed = nullptr;
    // The format table: slot 0 is "no format"; a slot's format has one count from the
    // table while records use it.
    struct FormatSlot {
        VQRenderActionTextFormat* format = nullptr;
        uint32_t uses = 0;
    };
    std::vector<FormatSlot> m_formats = std::vector<FormatSlot>(1);
    std::vector<uint32_t> m_freeFormatSlots;
    uint32_t m_lastFormatSlot = 0;  // the slot a record took last
    std::unordered_map<const VQRenderActionTextFormat*, uint32_t> m_formatSlots;
};
