#pragma once
// VQUpdateRefreshOnReplay: the step of a source update that draws the library again.
// An update refreshes the library after its undo step closes (design elements of the
// source are analysed again and draw new previews); neither the pictures nor what the
// analysis found are undo records. This object puts one entry into the update's step;
// whenever undo or redo replays that step, it refreshes the library the same way once
// the replay is over, so the previews and analyses match the restored definitions.

#include <cstdint>

#include "foundation/undo/VQUndoObject.h"

class VQCAssetBase;

class VQUpdateRefreshOnReplay : public VQUndoObject {
public:
    // Records the entry into the open transaction (nothing without one).
    static void Record(VQCAssetBase& library, int32_t sourceId);
    // What the update does once its step is closed: the preview renderer sees the
    // library's definitions again, and the source's assets are refreshed.
    static void RefreshLibrary(VQCAssetBase& library, int32_t sourceId);

    ~VQUpdateRefreshOnReplay() override;
    void ApplyUndo(VQUndoData* entry) override;
    void OnUndoStep(intptr_t first, intptr_t second) override;

private:
    VQUpdateRefreshOnReplay(VQCAssetBase& library, int32_t sourceId);

    VQCAssetBase* m_library;
    int32_t m_sourceId;
};
