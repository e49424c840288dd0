/*
 * Edits the array of text records while keeping two things in step with it: the one outside
 * pointer that follows a record, and the table of counted formats that records name by slot.
 * Insertions and partial removals turn the followed pointer into an index before the array moves
 * and back into a pointer afterwards. Removals take the records out first and let go of their
 * formats last, so code run by a format's end meets a list that is already whole.
 */
#include "player/text/VQTextCharList.h"

#include <algorithm>

// The new slot is counted before the old one is let go, so the record names a live slot while the
// release runs. The early return also covers null on a record that has slot 0.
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
        } else if (m_freeFormatSlots.empty() && m_formats.size() > VQRenderCharacterRecord::kMaxFormatSlot) {
            // The table is full (tens of millions of formats at once): the record takes
            // none, and so the field's default.
            record.m_formatSlot = 0;
            ReleaseFormatSlot(old);
            return;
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
    // With three records on one format, the third release brings the uses to 0 and frees the slot.
    // m_lastFormatSlot may still name it, but its null format cannot match the non-null one
    // SetFormat looks for.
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
    // Slot 0 must exist again before any release runs, because FormatOf indexes the table with it
    // for records without a format.
    m_formats.resize(1);
    m_lastFormatSlot = 0;
    m_freeFormatSlots.clear();
    m_formatSlots.clear();
    for (const FormatSlot& slot : formats)
        if (slot.format) slot.format->Release();
}

VQTextCharList::Node* VQTextCharList::InsertAt(int32_t index, int32_t count) {
    index = std::clamp(index, 0, GetCount());
    // Read before the insertion, which may move the whole array. With the pointer on record 5, two
    // new records at 3 put it on 7.
    const int32_t followed = FollowedIndex();
    m_nodes.insert(m_nodes.begin() + index, size_t(std::max(count, 0)), Node());
    SetFollowed(followed >= index ? followed + count : followed);
    return NodeAt(index);
}

void VQTextCharList::InsertBeforeEach(const std::vector<int32_t>& indexes) {
    const size_t needed = m_nodes.size() + indexes.size();
    const size_t room = needed + needed / 128 + 64;  // for typing without growing
    const int32_t followed = FollowedIndex();
    // The followed record moves by the new records at or before it: on 5, with indexes 2, 5 and 9,
    // it ends on 7.
    int32_t newFollowed = followed;
    for (size_t k = 0; k < indexes.size(); ++k)
        if (followed >= indexes[k]) newFollowed = followed + int32_t(k) + 1;
    // For 1280 records needed, room is 1354, and storage of more than 1434 places is given back.
    // With no indexes this branch can still run, just to shrink.
    if (m_nodes.capacity() > room + needed / 16 || m_nodes.capacity() < needed) {
        // Storage left over from growing goes back (or there is too little): the records
        // move to storage of about their size.
        std::vector<Node> nodes;
        nodes.reserve(room);
        size_t from = 0;
        for (int32_t index : indexes) {
            const auto at = std::clamp<size_t>(size_t(std::max(index, 0)), from, m_nodes.size());
            nodes.insert(nodes.end(), m_nodes.begin() + ptrdiff_t(from), m_nodes.begin() + ptrdiff_t(at));
            nodes.emplace_back();
            from = at;
        }
        nodes.insert(nodes.end(), m_nodes.begin() + ptrdiff_t(from), m_nodes.end());
        m_nodes.swap(nodes);
    } else if (!indexes.empty()) {
        // In place, from the back: each stretch moves by the new records before it.
        size_t end = m_nodes.size();
        m_nodes.resize(needed);
        for (size_t k = indexes.size(); k-- > 0;) {
            const auto at = std::clamp<size_t>(size_t(std::max(indexes[k], 0)), 0, end);
            // Records A B C with indexes 1 and 2: C moves to place 4 and a new record takes 3,
            // then B moves to 2 and a new record takes 1. Going from the back, no record is
            // overwritten before it has moved.
            std::move_backward(m_nodes.begin() + ptrdiff_t(at), m_nodes.begin() + ptrdiff_t(end),
                               m_nodes.begin() + ptrdiff_t(end + k + 1));
            m_nodes[at + k] = Node();
            end = at;
        }
    }
    SetFollowed(newFollowed);
}

void VQTextCharList::Reserve(int32_t count) {
    if (count > 0 && size_t(count) > m_nodes.capacity()) {
        const int32_t followed = FollowedIndex();
        m_nodes.reserve(size_t(count));
        SetFollowed(followed);
    }
}

void VQTextCharList::RemoveRange(int32_t index, int32_t count) {
    index = std::clamp(index, 0, GetCount());
    count = std::clamp(count, 0, GetCount() - index);
    if (count == 0) return;
    const int32_t followed = FollowedIndex();
    std::vector<uint32_t> slots;
    slots.reserve(size_t(count));
    for (int32_t i = index; i < index + count; ++i) slots.push_back(m_nodes[size_t(i)].record.m_formatSlot);
    m_nodes.erase(m_nodes.begin() + index, m_nodes.begin() + index + count);
    if (m_nodes.empty()) std::vector<Node>().swap(m_nodes);
    // Removing 2 records at 3 takes the pointer from 7 to 5, and from 4 to 3.
    if (followed >= index + count)
        SetFollowed(followed - count);
    else if (followed >= index)
        SetFollowed(index);
    // Formats go last: letting go of one may run code that reads the list.
    for (uint32_t slot : slots) ReleaseFormatSlot(slot);
}

void VQTextCharList::RemoveAll() {
    std::vector<Node>().swap(m_nodes);
    if (m_followed) *m_followed = nullptr;
    ReleaseAllFormats();
}
