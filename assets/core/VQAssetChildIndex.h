#pragma once
// The children of one asset by name, kept beside its name-ordered child list, so that
// adding a child to a folder of thousands costs a hash lookup and a binary search instead
// of two walks of the list (and a third to count the insertion's index for undo). It
// follows the list's edit count (rebuilt in one walk after any edit it did not make
// itself) and the children's renames. While the list is out of name order (a stored
// list, a rename) it still answers whether a name is taken, and the insertion walks
// the list as the plain form does.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/collections/VQList.h"
#include "foundation/text/VQString.h"

class VQCAsset;
class VQCAssetList;

class VQAssetChildIndex {
public:
    // Brings the index up to the list when the list changed since.
    void Sync(const VQCAssetList& list);
    // Whether a child has a name equal to this one ignoring (ASCII) case.
    bool IsTaken(const VQString& name) const;
    // Whether the list is in name order (ordinal), so that InsertionPoint holds.
    bool IsSorted() const { return m_sorted; }
    // Where a new child of the name goes: before the node at the index (its rank among
    // the children); the node is null at the tail.
    struct Point {
        int index;
        VQPosition before;
    };
    Point InsertionPoint(const VQCAssetList& list, const VQString& name) const;
    // The list made exactly one edit, the insertion of the child at the point.
    void NoteInserted(const VQCAssetList& list, const Point& point, VQPosition position, const VQCAsset& child);
    // Before a child of the list is renamed: where it is among the nodes (-1 when the
    // list is out of order or the index is out of date).
    int Locate(const VQCAssetList& list, const VQCAsset& child) const;
    // After the rename, with what Locate answered before it.
    void NoteRenamed(const VQCAssetList& list, int located, const VQCAsset& child, const VQString& oldName);

    // Lists shorter than this are walked: an index would cost more than it saves. Tests
    // set 0 (always an index) or a huge value (never) to compare the two forms.
    static int GetThreshold();
    static int SetThreshold(int children);

    // The ASCII-folded key of a name, as the library's lookups compare names.
    static std::u16string Fold(const VQString& name);

private:
    void Count(const VQString& name, int delta);

    // The list's nodes in list order (which is name order while m_sorted holds).
    std::vector<VQPosition> m_nodes;
    std::unordered_map<std::u16string, int> m_folded;
    uint32_t m_edits = 0;
    bool m_built = false;
    bool m_sorted = true;
};
