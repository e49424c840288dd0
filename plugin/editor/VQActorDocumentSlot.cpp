/*
 * Passes the frame's requests on to the one plug-in document it refers to. Undo, redo, mode
 * changes, imports and the stage pane first check that there is a step, a presentation or a theme
 * to work on, and otherwise do nothing or return false or null.
 */
#include "plugin/editor/VQActorDocumentSlot.h"

#include "assets/theme/VQCAssetTheme.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/shell/stage/VQStageWindow.h"

namespace {

// The asset kind of a file dropped on the frame.
constexpr int32_t kImportKind = 1;

}  // namespace

void VQActorDocumentSlot::Undo(int32_t picked) {
    if (CanUndo()) m_document.OnUndo(picked);
}

void VQActorDocumentSlot::Redo(int32_t picked) {
    if (CanRedo()) m_document.OnRedo(picked);
}

void VQActorDocumentSlot::SetOperatingMode(int32_t mode) {
    if (VQCPresentation* presentation = m_document.GetPresentation()) presentation->SetOperatingMode(mode);
}

VQRenderer* VQActorDocumentSlot::GetStageRenderer() const { return m_document.GetRenderer(); }

bool VQActorDocumentSlot::ImportFile(const std::string& path) {
    VQCAssetTheme* theme = m_document.GetTheme();
    if (!theme) return false;
    const bool imported =
        theme->ImportSourceFile(VQString::FromUtf8(path), kImportKind, nullptr, nullptr, false, false);
    // The presentation is reloaded after a successful import; a failed one leaves it alone.
    if (imported) m_document.ReloadPresentation();
    return imported;
}

std::unique_ptr<VQStudioStagePane> VQActorDocumentSlot::MakeStagePane(VQStudioStagePaneHost& host) {
    // A null result tells AttachStage to leave the view without a stage.
    if (!m_document.GetPresentation()) return nullptr;
    return std::make_unique<VQStageWindow>(host, m_document, host.GetPlayerVersionText());
}
