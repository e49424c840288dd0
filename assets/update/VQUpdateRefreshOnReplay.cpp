#include "assets/update/VQUpdateRefreshOnReplay.h"

#include "assets/core/VQAssetRenderers.h"
#include "assets/library/VQCAssetBase.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/undo/VQUndoManager.h"

namespace {
// The entry's property: it carries no value, only the moment of the replay.
constexpr int32_t kRefreshEntry = 1;
}  // namespace

VQUpdateRefreshOnReplay::VQUpdateRefreshOnReplay(VQCAssetBase& library, int32_t sourceId)
    : m_library(&library), m_sourceId(sourceId) {
    // The undo stack may outlive the document's last other reference to the library.
    m_library->AddRef();
}

VQUpdateRefreshOnReplay::~VQUpdateRefreshOnReplay() { m_library->Release(); }

void VQUpdateRefreshOnReplay::Record(VQCAssetBase& library, int32_t sourceId) {
    if (!VQUndoManager::Get().IsRecording()) return;
    auto* entry = new VQUpdateRefreshOnReplay(library, sourceId);
    entry->SetRefCounted();
    entry->AddRef();
    entry->RecordBoolChange(0, kRefreshEntry);
    // The undo entry holds it from now on.
    entry->Release();
}

void VQUpdateRefreshOnReplay::RefreshLibrary(VQCAssetBase& library, int32_t sourceId) {
    if (VQAssetRenderer* preview = library.GetPreviewRenderer()) preview->ReloadLibraryMovie();
    library.Refresh(library.GetTheme(), sourceId);
}

void VQUpdateRefreshOnReplay::ApplyUndo(VQUndoData*) {
    // Recorded again, so that the opposite replay refreshes too.
    RecordBoolChange(0, kRefreshEntry);
    VQUndoManager::Get().QueueDeferredCall(this, 0, 0);
}

void VQUpdateRefreshOnReplay::OnUndoStep(intptr_t, intptr_t) {
    // Drawing is no edit of the restored step.
    VQUndoRecordingSuspender quiet;
    RefreshLibrary(*m_library, m_sourceId);
}
