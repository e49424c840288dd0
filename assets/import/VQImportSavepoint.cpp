#include "assets/import/VQImportSavepoint.h"

#include "foundation/change/VQChangeObject.h"
#include "foundation/undo/VQUndoData.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/VQUndoObject.h"
#include "foundation/undo/VQUndoStack.h"

namespace {
// Plays one entry back and lets go of what it holds.
void UndoEntry(VQUndoData* entry) {
    if (VQUndoObject* object = entry->GetObject()) {
        object->ApplyUndo(entry);
        object->FreeUndoData(entry);
        object->NotifyChange(VQChangeUndone, nullptr);
        object->NotifyChange(VQChangeRestored, nullptr);
        object->Release();
    }
}
}  // namespace

VQImportSavepoint::VQImportSavepoint() {
    VQUndoManager& manager = VQUndoManager::Get();
    VQUndoStack* stack = manager.GetUndoStack();
    m_nested = manager.GetNestingLevel() > 0 && stack;
    if (!m_nested) return;
    m_count = stack->GetCount();
    const VQUndoData* top = stack->GetTop();
    // An outer transaction that recorded nothing yet has only its empty marker, which
    // the import's first record fills.
    m_topWasEmpty = top && top->IsEmpty();
    // Every change of the import gets its own entry, so none hides in an outer one.
    VQDisableUndoMerging();
}

VQImportSavepoint::~VQImportSavepoint() {
    if (m_nested) VQEnableUndoMerging();
}

void VQImportSavepoint::RollBack() {
    if (!m_nested) {
        // A transaction that recorded nothing left no step: the newest step is then the
        // author's own and stays.
        if (!VQUndoManager::Get().DidLastTransactionRecord()) return;
        VQUndoLastTransaction();
        VQClearRedoStack();
        return;
    }
    VQUndoStack* stack = VQUndoManager::Get().GetUndoStack();
    if (!stack) return;
    // The replay records nothing: these entries simply go.
    VQUndoRecordingSuspender quiet;
    while (stack->GetCount() > m_count) {
        UndoEntry(stack->GetTop());
        stack->GetTop()->Clear();
        stack->PopTop();
    }
    VQUndoData* marker = stack->GetTop();
    if (m_topWasEmpty && marker && !marker->IsEmpty()) {
        const uint32_t flags = marker->GetFlags();
        const VQString description = marker->GetDescription();
        UndoEntry(marker);
        marker->Clear();
        marker->SetFlags(flags);
        marker->SetDescription(description);
    }
    VQClearRedoStack();
}
