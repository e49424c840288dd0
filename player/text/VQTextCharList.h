#pragma once
// VQTextCharList: the character list of a text field, a doubly linked list of character
// records whose nodes come from blocks and go back to a free list, so that typing and
// re-layout rarely allocate. When the list empties all blocks are freed.
//
// A field holds a node for every character of its text, so the links are 32-bit numbers
// of nodes instead of pointers, and the list follows them (Next, Prev). For the same
// reason a record names its format by a slot of the list's format table, which holds one
// count on each format that records of the list use.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "player/text/VQRenderCharacterRecord.h"

class VQTextCharList {
public:
    class Node {
    public:
        Node() = default;
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

        VQRenderCharacterRecord record;

    private:
        friend class VQTextCharList;
        uint32_t m_next = kNoNode;
        uint32_t m_prev = kNoNode;
    };
    static constexpr uint32_t kNoNode = 0xFFFFFFFFu;

    VQTextCharList() = default;
    VQTextCharList(const VQTextCharList&) = delete;
    VQTextCharList& operator=(const VQTextCharList&) = delete;
    ~VQTextCharList() { RemoveAll(); }

    Node* GetHead() const { return m_head; }
    Node* GetTail() const { return m_tail; }
    int32_t GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    // The neighbours of a node of the list; null at the ends.
    Node* Next(const Node* node) const { return At(node->m_next); }
    Node* Prev(const Node* node) const { return At(node->m_prev); }

    Node* AddTail() { return InsertAfter(m_tail); }
    // null: at the head.
    Node* InsertBefore(Node* before);
    // null: at the tail.
    Node* InsertAfter(Node* after);
    // The record lets go of its format first.
    void Remove(Node* node);
    void RemoveAll();
    // null past the end (or for a negative index).
    Node* NodeAt(int32_t index) const;
    // -1 when the node is not in the list.
    int32_t IndexOf(const Node* node) const;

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
    static constexpr uint32_t kBlockSize = 256;
    Node* At(uint32_t number) const {
        return number == kNoNode ? nullptr : &m_blocks[number / kBlockSize][number % kBlockSize];
    }
    // The number of a node of the list (kNoNode for null).
    uint32_t NumberOf(const Node* node) const;
    Node* Allocate();
    void Link(Node* node, Node* prev, Node* next);
    void FreeBlocks();
    void ReleaseFormatSlot(uint32_t slot);
    void ReleaseAllFormats();

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int32_t m_count = 0;
    uint32_t m_free = kNoNode;
    std::vector<std::unique_ptr<Node[]>> m_blocks;
    // The blocks by address, each with its index in m_blocks.
    std::vector<std::pair<const Node*, uint32_t>> m_blocksByAddress;
    mutable uint32_t m_lastBlock = 0;  // the block NumberOf found last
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
