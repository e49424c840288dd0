// The open document's side panes in its frame: the gallery, the scene strip and the
// act windows, made by the document slot once the frame is there and gone before the
// document closes, binds another theme or the frame goes.
#include "platform/toolkit/VQToolkit.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/window/VQStudioApplication.h"

void VQStudioApplication::AttachPanes() {
    if (!m_themeFrame || !m_document || !m_document->IsOpen()) return;
    VQStudioPaneHost& host = *this;
    m_attachingPanes = true;
    m_themeFrame->AttachDocumentPanes(host);
    m_attachingPanes = false;
}

void VQStudioApplication::DetachPanes() {
    if (m_themeFrame) m_themeFrame->DetachDocumentPanes();
}

void VQStudioApplication::GoToScene(VQPresentationLayout* act, VQPresentationPoint* scene) {
    VQStudioStagePane* stage = GetStagePane();
    if (!stage || !stage->GoToScene(act, scene)) return;
    UpdateTitle();
    WriteTestState();
}

// The stage adds after and deletes its current scene: the thumbnail's scene becomes it.
void VQStudioApplication::RunSceneCommand(VQPresentationLayout* act, VQPresentationPoint* scene, uint32_t command) {
    VQStudioStagePane* stage = GetStagePane();
    if (!stage || !stage->GoToScene(act, scene)) return;
    const uint32_t stageCommand =
        command == VQSceneStripCommands::kAddScene ? VQStageCommands::kAddPoint : VQStageCommands::kDeletePoint;
    stage->RunCommand(stageCommand);
    UpdateTitle();
    WriteTestState();
}

void VQStudioApplication::PaneChanged() {
    // Written once the current event is done, when the docking frame has placed every
    // pane, so that the state's places are where the panes show.
    if (m_attachingPanes || m_paneStatePending) return;
    m_paneStatePending = true;
    VQToolkitCallAfter([this] {
        m_paneStatePending = false;
        WriteTestState();
    });
}
