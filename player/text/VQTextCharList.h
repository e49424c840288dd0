#pragma once
// VQTextCharList: the character list of a text field, a doubly linked list of character
// records whose nodes come from blocks of 256 and go back to a free list, so that typing
// and re-layout rarely allocate. When the list empties all blocks are freed.

#include <cstdint>
#include <memory>
#include <vector>

#include "player/text/VQRenderCharacterRecord.h"

class VQTextCharList {
public:
    struct Node {
        Node* next = nullptr;
        Node* prev = nullptr;
        VQRenderCharacterRecord record;
    };
    static constexpr int kBlockSize = 256;

    VQTextCharList() = default;
    VQTextCharList(const VQTextCharList&) = delete;
    VQTextCharList& operator=(const VQTextCharList&) = delete;
    ~VQTextCharList() { RemoveAll(); }

    Node* GetHead() const { return m_head; }
    Node* GetTail() const { return m_tail; }
    int32_t GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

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

private:
    Node* Allocate();
    void Link(Node* node, Node* prev, Node* next);

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int32_t m_count = 0;
    Node* m_free = nullptr;
    std::vector<std::unique_ptr<Node[]>> m_blocks;
};
