#pragma once
// The child list of an asset: a name-ordered undoable list of assets. It is stored as
// the undoable list it derives from and has no class id of its own.

#include "foundation/undo/containers/VQNamedUndoObjectList.h"

class VQCAssetList : public VQNamedUndoObjectList {
public:
    explicit VQCAssetList(int blockSize = 32) : VQNamedUndoObjectList(blockSize) {}
};
