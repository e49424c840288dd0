#include "player/text/VQTextCharList.h"

void VQRenderCharacterRecord::Reset() {
    SetFormat(nullptr);
    inkWidth = advance = 0;
    code = 0;
    lineIndex = 0;
    flags = 0;
    x = drawnX = 0;
}

VQTextCharList::Node* VQTextCharList::Allocate() {
    if (!m_free) {
        m_blocks.push_back(std::make_unique<Node[]>(kBlockSize));
        Node* block = m_blocks.back().get();
        for (int i = kBlockSize - 1; i >= 0; --i) {
            block[i].next = m_free;
            m_free = &block[i];
        }
    }
    Node* node = m_free;
    m_free = node->next;
    return node;
}

void VQTextCharList::Link(Node* node, Node* prev, Node* next) {
    node->prev = prev;
    node->next = next;
    if (prev) prev->next = node;
    else m_head = node;
    if (next) next->prev = node;
    else m_tail = node;
    ++m_count;
}

VQTextCharList::Node* VQTextCharList::InsertBefore(Node* before) {
    Node* node = Allocate();
    if (!before) Link(node, nullptr, m_head);
    else Link(node, before->prev, before);
    return node;
}

VQTextCharList::Node* VQTextCharList::InsertAfter(Node* after) {
    Node* node = Allocate();
    if (!after) Link(node, m_tail, nullptr);
    else Link(node, after, after->next);
    return node;
}

void VQTextCharList::Remove(Node* node) {
    if (!node) return;
    if (node->prev) node->prev->next = node->next;
    else m_head = node->next;
    if (node->next) node->next->prev = node->prev;
    else m_tail = node->prev;
    --m_count;
    // The slot is reused: the record starts afresh.
    node->record.Reset();
    node->prev = nullptr;
    node->next = m_free;
    m_free = node;
    if (m_count == 0) {
        m_head = m_tail = nullptr;
        m_free = nullptr;
        m_blocks.clear();
    }
}

void VQTextCharList::RemoveAll() {
    for (Node* node = m_head; node; node = node->next) node->record.SetFormat(nullptr);
    m_head = m_tail = nullptr;
    m_count = 0;
    m_free = nullptr;
    m_blocks.clear();
}

VQTextCharList::Node* VQTextCharList::NodeAt(int32_t index) const {
    if (index < 0) return nullptr;
    Node* node = m_head;
    for (int32_t i = 0; node && i < index; ++i) node = node->next;
    return node;
}

int32_t VQTextCharList::IndexOf(const Node* node) const {
    int32_t i = 0;
    for (Node* n = m_head; n; n = n->next, ++i)
        if (n == node) return i;
    return -1;
}
