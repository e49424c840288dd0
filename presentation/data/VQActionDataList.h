#pragma once
// VQActionDataList: the undoable list of a point action's data objects, in node blocks of
// 32. It is stored as an undoable object list (version, count, each data as a tagged
// record of its class); reading refuses anything that is no action data.

#include "foundation/undo/containers/VQUndoObjectUndoList.h"
#include "presentation/data/VQActionData.h"

class VQActionDataList : public VQUndoObjectUndoList {
public:
    VQActionDataList() : VQUndoObjectUndoList(32) {}

    VQActionData* GetDataAt(VQPosition position) const { return static_cast<VQActionData*>(GetAt(position)); }
    // The first node whose data has that content name (exact comparison), or null.
    VQPosition FindByName(const char16_t* contentName) const;
    // Empties this list (recorded) and appends a clone of each data of the other list in
    // its order; plain data that cannot be cloned are skipped.
    void CopyFrom(const VQActionDataList& other);

    void Serialize(VQArchive& archive) override;
};
