#include "player/text/VQTextCharList.h"

#include <algorithm>
#include <functional>

void VQRenderCharacterRecord::Reset() {
    advance = 0;
    code = 0;
    lineIndex = 0;
    flags = 0;
    x = 0;
}

void VQTextCharList::SetFormat(VQRenderCharacterRecord& record, VQRenderActionTextFormat* format) {
    const uint32_t old = record.m_formatSlot;
    if (m_formats[old].format == format) return;
    uint32_t slot = 0;
    if (format) {
        // Records made one after another mostly share a format.
        auto found = m_formatSlots.end();
        if (m_formats[m_lastFormatSlot].format == format) {
            slot = m_lastFormatSlot;
        } else if ((found = m_formatSlots.find(format)) != m_formatSlots.end()) {
            slot = found->second;
        } else {
            if (!m_freeFormatSlots.empty()) {
                slot = m_freeFormatSlots.back();
                m_freeFormatSlots.pop_back();
            } else {
                slot = uint32_t(m_formats.size());
                m_formats.emplace_back();
            }
            format->AddRef();
            m_formats[slot].format = format;
            m_formatSlots.emplace(format, slot);
        }
        ++m_formats[slot].uses;
        m_lastFormatSlot = slot;
    }
    record.m_formatSlot = slot;
    ReleaseFormatSlot(old);
}

void VQTextCharList::ReleaseFormatSlot(uint32_t slot) {
    if (slot == 0) return;
    FormatSlot& entry = m_formats[slot];
    if (--entry.uses > 0) return;
    VQRenderActionTextFormat* format = entry.format;
    entry.format = nullptr;
    m_formatSlots.erase(format);
    m_freeFormatSlots.push_back(slot);
    format->Release();
}

void VQTextCharList::ReleaseAllFormats() {
    // Taken out of the table first: a release may end a format.
    std::vector<FormatSlot> formats;
    formats.swap(m_formats);
    m_formats.resize(1);
    m_lastFormatSlot = 0;
    m_freeFormatSlots.clear();
    m_formatSlots.clear();
    for (const FormatSlot& slot : formats)
        if (slot.format) slot.format->Release();
}

VQTextCharList::Node* VQTextCharList::Allocate() {
    if (m_free == kNoNode) {
        const auto index = uint32_t(m_blocks.size());
        m_blocks.push_back(std::make_unique<Node[]>(kBlockSize));
        const Node* block = m_blocks.back().get();
        const std::pair<const Node*, uint32_t> entry(block, index);
        auto byAddress = [](const std::pair<const Node*, uint32_t>& a, const std::pair<const Node*, uint32_t>& b) {
            return std::less<const Node*>()(a.first, b.first);
        };
        m_blocksByAddress.insert(
            std::upper_bound(m_blocksByAddress.begin(), m_blocksByAddress.end(), entry, byAddress), entry);
        for (uint32_t i = kBlockSize; i > 0; --i) {
            m_blocks.back()[i - 1].m_next = m_free;
            m_free = index * kBlockSize + (i - 1);
        }
    }
    Node* node = At(m_free);
    m_free = node->m_next;
    return node;
}

uint32_t VQTextCharList::NumberOf(const Node* node) const {
    if (!node) return kNoNode;
    // Neighbouring nodes mostly share a block: the one found last is tried first.
    if (m_lastBlock < m_blocks.size()) {
        const Node* block = m_blocks[m_lastBlock].get();
        if (!std::less<const Node*>()(node, block) && std::less<const Node*>()(node, block + kBlockSize))
            return m_lastBlock * kBlockSize + uint32_t(node - block);
    }
    // The last block that starts at or before the node.
    auto after = std::upper_bound(m_blocksByAddress.begin(), m_blocksByAddress.end(), node,
                                  [](const Node* n, const std::pair<const Node*, uint32_t>& entry) {
                                      return std::less<const Node*>()(n, entry.first);
                                  });
    const auto& entry = *(after - 1);
    m_lastBlock = entry.second;
    return entry.second * kBlockSize + uint32_t(node - entry.first);
}

void VQTextCharList::FreeBlocks() {
    m_blocks.clear();
    m_blocksByAddress.clear();
    m_free = kNoNode;
}

void VQTextCharList::Link(Node* node, Node* prev, Node* next) {
    node->m_prev = NumberOf(prev);
    node->m_next = NumberOf(next);
    if (prev) prev->m_next = NumberOf(node);
    else m_head = node;
    if (next) next->m_prev = NumberOf(node);
    else m_tail = node;
    ++m_count;
}

VQTextCharList::Node* VQTextCharList::InsertBefore(Node* before) {
    Node* node = Allocate();
    if (!before) Link(node, nullptr, m_head);
    else Link(node, Prev(before), before);
    return node;
}

VQTextCharList::Node* VQTextCharList::InsertAfter(Node* after) {
    Node* node = Allocate();
    if (!after) Link(node, m_tail, nullptr);
    else Link(node, after, Next(after));
    return node;
}

void VQTextCharList::Remove(Node* node) {
    if (!node) return;
    Node* prev = Prev(node);
    Node* next = Next(node);
    if (prev) prev->m_next = node->m_next;
    else m_head = next;
    if (next) next->m_prev = node->m_prev;
    else m_tail = prev;
    --m_count;
    // The slot is reused: the record starts afresh.
    const uint32_t formatSlot = node->record.m_formatSlot;
    node->record.m_formatSlot = 0;
    node->record.Reset();
    node->m_prev = kNoNode;
    node->m_next = m_free;
    m_free = NumberOf(node);
    if (m_count == 0) {
        m_head = m_tail = nullptr;
        FreeBlocks();
    }
    ReleaseFormatSlot(formatSlot);
}

void VQTextCharList::RemoveAll() {
    m_head = m_tail = nullptr;
    m_count = 0;
    FreeBlocks();
    ReleaseAllFormats();
}

VQTextCharList::Node* VQTextCharList::NodeAt(int32_t index) const {
    if (index < 0) return nullptr;
    Node* node = m_head;
    for (int32_t i = 0; node && i < index; ++i) node = Next(node);
    return node;
}

int32_t VQTextCharList::IndexOf(const Node* node) const {
    int32_t i = 0;
    for (Node* n = m_head; n; n = Next(n), ++i)
        if (n == node) return i;
    return -1;
}
