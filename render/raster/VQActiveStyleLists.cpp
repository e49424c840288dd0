/*
 * Builds and remembers the transitions between lists of active styles. Next, in the header, probes
 * the change table and calls AddChange only on a miss. AddChange has ListAfter build the resulting
 * list at the end of the shared style array, where it is either matched to a kept list or numbered
 * as a new one. Both tables use linear probing under a mask, so their sizes must stay powers of
 * two, and list numbers hold only until Clear.
 */
#include "render/raster/VQActiveStyleLists.h"

#include <algorithm>

#include "render/raster/VQRasterFillStyle.h"

namespace {

// Room, so that the lists of a converter stay within a few megabytes.
constexpr size_t kMaxLists = size_t(1) << 16;
constexpr size_t kMaxListStyles = size_t(1) << 18;
constexpr size_t kMaxChanges = size_t(1) << 17;
constexpr size_t kFirstTableSize = 1024;

}  // namespace

VQActiveStyleLists::VQActiveStyleLists() {
    m_changes.assign(kFirstTableSize, Change{0, 0, 0});
    m_listTable.assign(kFirstTableSize, 0);
    Clear();
}

void VQActiveStyleLists::Clear() {
    std::fill(m_listTable.begin(), m_listTable.end(), 0u);
    if (m_changeCount) std::fill(m_changes.begin(), m_changes.end(), Change{0, 0, 0});
    m_changeCount = 0;
    m_styles.clear();
    m_lists.assign(1, List{0, 0, 0});
    // The empty list hashes to 0, its length, so taking out a last style finds list 0 again; the
    // table stores number + 1, hence 1.
    m_listTable[ListSlot(0) & (m_listTable.size() - 1)] = 1;
    m_full = false;
}

size_t VQActiveStyleLists::InsertionPoint(const VQRasterFillStyle* const* styles, size_t count,
                                          const VQRasterFillStyle* style) {
    if (style->order < 0) return count;
    for (size_t i = 0; i < count; ++i) {
        // With orders 5, 3, 1, an incoming 3 stops at index 1 and lands above the older 3.
        if (styles[i]->order <= style->order) return i;
    }
    return count;
}

uint32_t VQActiveStyleLists::AddChange(uint32_t from, const VQRasterFillStyle* style, bool in) {
    if (2 * (m_changeCount + 1) > m_changes.size()) {
        if (m_changes.size() >= 2 * kMaxChanges) {
            m_full = true;
            // A refusal is not stored as a change, so the same step comes here again when asked
            // for again.
            return kNone;
        }
        GrowChanges();
    }
    const uint32_t to = ListAfter(from, style, in);
    if (to == kNone) return kNone;
    const uint64_t key = ChangeKey(style, in);
    const size_t mask = m_changes.size() - 1;
    // The slot is worked out only now because GrowChanges may have changed the mask.
    size_t slot = ChangeHash(from, key) & mask;
    while (m_changes[slot].key != 0) slot = (slot + 1) & mask;
    m_changes[slot] = {key, from, to};
    ++m_changeCount;
    return to;
}

uint32_t VQActiveStyleLists::ListAfter(uint32_t from, const VQRasterFillStyle* style, bool in) {
    const List source = m_lists[from];
    // Too long a list is refused without setting m_full, which reports want of room only.
    if (in && source.length >= kMaxLength) return kNone;
    if (m_lists.size() >= kMaxLists || m_styles.size() + source.length + 1 > kMaxListStyles) {
        m_full = true;
        return kNone;
    }
    // The new list goes at the end of the styles; it is taken back when it is one already
    // kept.
    const size_t base = m_styles.size();
    // This may move the array, so the pointers are taken after it, and one got from GetStyles must
    // not be kept across a Next that misses.
    m_styles.resize(base + source.length + 1);
    const VQRasterFillStyle* const* old = m_styles.data() + source.first;
    const VQRasterFillStyle** list = m_styles.data() + base;
    size_t length = 0;
    if (in) {
        const size_t at = InsertionPoint(old, source.length, style);
        list = std::copy_n(old, at, list);
        *list++ = style;
        std::copy(old + at, old + source.length, list);
        length = source.length + 1;
    } else {
        const VQRasterFillStyle* const* end = old + source.length;
        // A style that is not in the list leaves the copy unchanged, and the look-up below then
        // returns from itself.
        const VQRasterFillStyle* const* found = std::find(old, end, style);
        list = std::copy(old, found, list);
        std::copy(found == end ? end : found + 1, end, list);
        length = source.length - (found == end ? 0 : 1);
    }
    m_styles.resize(base + length);
    const VQRasterFillStyle* const* added = m_styles.data() + base;
    uint64_t hash = length;
    for (size_t i = 0; i < length; ++i) hash = hash * 0x100000001B3ull + added[i]->stackSignature;

    const size_t mask = m_listTable.size() - 1;
    size_t slot = ListSlot(hash) & mask;
    for (; m_listTable[slot] != 0; slot = (slot + 1) & mask) {
        const uint32_t number = m_listTable[slot] - 1;
        const List& kept = m_lists[number];
        // Equal hashes are not proof enough, so the style pointers are compared as well.
        if (kept.hash == hash && kept.length == length &&
            std::equal(added, added + length, m_styles.data() + kept.first)) {
            m_styles.resize(base);
            return number;
        }
    }
    m_lists.push_back({uint32_t(base), uint32_t(length), hash});
    m_listTable[slot] = uint32_t(m_lists.size());
    // Growing past half full keeps empty slots for probes to end on: with 1024 slots, the 513th
    // list doubles the table.
    if (2 * m_lists.size() > m_listTable.size()) GrowListTable();
    return uint32_t(m_lists.size() - 1);
}

void VQActiveStyleLists::GrowChanges() {
    std::vector<Change> old(2 * m_changes.size(), Change{0, 0, 0});
    // After the swap, old holds the previous records and m_changes the empty table of twice the
    // size.
    old.swap(m_changes);
    const size_t mask = m_changes.size() - 1;
    for (const Change& change : old) {
        if (change.key == 0) continue;
        size_t slot = ChangeHash(change.from, change.key) & mask;
        while (m_changes[slot].key != 0) slot = (slot + 1) & mask;
        m_changes[slot] = change;
    }
}

void VQActiveStyleLists::GrowListTable() {
    m_listTable.assign(2 * m_listTable.size(), 0);
    const size_t mask = m_listTable.size() - 1;
    for (size_t i = 0; i < m_lists.size(); ++i) {
        size_t slot = ListSlot(m_lists[i].hash) & mask;
        while (m_listTable[slot] != 0) slot = (slot + 1) & mask;
        m_listTable[slot] = uint32_t(i + 1);
    }
}
