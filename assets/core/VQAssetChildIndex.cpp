/*
 * Keeps two views of one child list: its nodes in list order, for binary search by exact name, and
 * a count per ASCII-folded name, for the taken test. Sync rebuilds both when the list's edit count
 * has moved; IsTaken and InsertionPoint check no count themselves, so they rely on a Sync before
 * them. NoteInserted carries the index past one insertion, and a rename is bracketed by Locate
 * before it and NoteRenamed after it.
 */
#include "assets/core/VQAssetChildIndex.h"

#include <algorithm>

#include "assets/core/VQCAsset.h"
#include "assets/core/VQCAssetList.h"
#include "foundation/text/VQCharType.h"

namespace {
const VQCAsset& ChildAt(const VQCAssetList& list, VQPosition position) {
    return *static_cast<const VQCAsset*>(list.GetAt(position));
}
}  // namespace

std::u16string VQAssetChildIndex::Fold(const VQString& name) {
    // Names compare as C strings: nothing after a NUL counts.
    std::u16string folded(name.c_str());
    for (char16_t& c : folded) c = VQToLowerAscii(c);
    return folded;
}

void VQAssetChildIndex::Count(const VQString& name, int delta) {
    // Names that differ only in ASCII case share an entry: "Logo" and "logo" count 2, and removing
    // one leaves the name taken. At zero the entry must go, since IsTaken tests only for presence.
    auto it = m_folded.try_emplace(Fold(name), 0).first;
    it->second += delta;
    if (it->second <= 0) m_folded.erase(it);
}

void VQAssetChildIndex::Sync(const VQCAssetList& list) {
    if (m_built && m_edits == list.GetEditCount()) return;
    m_nodes.clear();
    m_folded.clear();
    m_sorted = true;
    const VQString* previous = nullptr;
    for (VQPosition position = list.GetHeadPosition(); position; list.GetNext(position)) {
        const VQString& name = ChildAt(list, position).GetNameRef();
        if (previous && previous->Compare(name.c_str()) > 0) m_sorted = false;
        previous = &name;
        m_nodes.push_back(position);
        Count(name, 1);
    }
    m_edits = list.GetEditCount();
    m_built = true;
}

bool VQAssetChildIndex::IsTaken(const VQString& name) const { return m_folded.count(Fold(name)) != 0; }

// Needs m_sorted, as a binary search does. With children a, b, b, c a new b gets index 3, before
// c, so it lands after its equals.
VQAssetChildIndex::Point VQAssetChildIndex::InsertionPoint(const VQCAssetList& list, const VQString& name) const {
    // The first child whose name is greater: the plain form's walk stops there too.
    auto at = std::upper_bound(m_nodes.begin(), m_nodes.end(), name, [&](const VQString& wanted, VQPosition node) {
        return wanted.Compare(ChildAt(list, node).GetNameRef().c_str()) < 0;
    });
    return {int(at - m_nodes.begin()), at == m_nodes.end() ? nullptr : *at};
}

void VQAssetChildIndex::NoteInserted(const VQCAssetList& list, const Point& point, VQPosition position,
                                     const VQCAsset& child) {
    // Only the one edit this index foresaw keeps it current.
    if (!m_built || m_edits + 1 != list.GetEditCount()) {
        // Forces the next Sync to rebuild, whatever the edit counts say by then.
        m_built = false;
        return;
    }
    m_nodes.insert(m_nodes.begin() + point.index, position);
    Count(child.GetNameRef(), 1);
    m_edits = list.GetEditCount();
}

int VQAssetChildIndex::Locate(const VQCAssetList& list, const VQCAsset& child) const {
    if (!m_built || m_edits != list.GetEditCount() || !m_sorted) return -1;
    // The search uses the child's current name, so this has to run before the rename.
    const VQString& name = child.GetNameRef();
    auto at = std::lower_bound(m_nodes.begin(), m_nodes.end(), name, [&](VQPosition node, const VQString& wanted) {
        return ChildAt(list, node).GetNameRef().Compare(wanted.c_str()) < 0;
    });
    // Equal names lie side by side in a sorted list; the address tells the child from its
    // namesakes.
    for (; at != m_nodes.end() && ChildAt(list, *at).GetNameRef().Compare(name.c_str()) == 0; ++at)
        if (&ChildAt(list, *at) == &child) return int(at - m_nodes.begin());
    return -1;
}

void VQAssetChildIndex::NoteRenamed(const VQCAssetList& list, int located, const VQCAsset& child,
                                    const VQString& oldName) {
    // A stale index is left as it is: the next Sync rebuilds it from the new names.
    if (!m_built || m_edits != list.GetEditCount()) return;
    Count(oldName, -1);
    Count(child.GetNameRef(), 1);
    if (!m_sorted) return;
    if (located < 0) {
        m_built = false;
        return;
    }
    // The child keeps its place in the list: the order holds while its new name still
    // sits between its neighbours'.
    const VQString& name = child.GetNameRef();
    const size_t at = size_t(located);
    // In a, c, e renaming c to d keeps the order, while renaming it to f clears m_sorted until
    // Sync rebuilds.
    if (at > 0 && ChildAt(list, m_nodes[at - 1]).GetNameRef().Compare(name.c_str()) > 0) m_sorted = false;
    if (at + 1 < m_nodes.size() && name.Compare(ChildAt(list, m_nodes[at + 1]).GetNameRef().c_str()) > 0)
        m_sorted = false;
}

namespace {
int g_threshold = 32;
}  // namespace

int VQAssetChildIndex::GetThreshold() { return g_threshold; }

int VQAssetChildIndex::SetThreshold(int children) {
    const int previous = g_threshold;
    g_threshold = children;
    return previous;
}
