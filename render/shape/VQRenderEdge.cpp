#include "render/shape/VQRenderEdge.h"

#include <utility>

#include "render/shape/VQLinkedNodes.h"

void VQRenderEdge::Reverse() {
    std::swap(start, end);
    std::swap(startAngle, endAngle);
    std::swap(fill0, fill1);
    marks = uint16_t((marks & ~3u) | ((marks & 1u) << 1) | ((marks & 2u) >> 1));
}

VQRenderEdgeList::VQRenderEdgeList(const VQRenderEdgeList& other) {
    for (Node* n = other.m_head; n; n = n->next) AddTail(n->edge);
}

VQRenderEdgeList& VQRenderEdgeList::operator=(const VQRenderEdgeList& other) {
    if (this == &other) return *this;
    RemoveAll();
    for (Node* n = other.m_head; n; n = n->next) AddTail(n->edge);
    return *this;
}

VQRenderEdgeList::Node* VQRenderEdgeList::AddTail(const VQRenderEdge& edge) {
    Node* node;
    if (!m_free.empty()) {
        node = m_free.back();
        m_free.pop_back();
    } else {
        m_storage.emplace_back();
        node = &m_storage.back();
    }
    node->edge = edge;
    VQLinkNodeBefore(node, nullptr, m_head, m_tail);
    ++m_count;
    return node;
}

void VQRenderEdgeList::RemoveAt(Node* node) {
    if (!node) return;
    VQUnlinkNode(node, m_head, m_tail);
    m_free.push_back(node);
    if (--m_count == 0) RemoveAll();
}

void VQRenderEdgeList::RemoveAll() {
    m_storage.clear();
    m_free.clear();
    m_head = m_tail = nullptr;
    m_count = 0;
}

void VQRenderEdgeList::ClearMarks() {
    for (Node* n = m_head; n; n = n->next) n->edge.marks = uint16_t(n->edge.marks & ~3u);
}
