// The open document's stage in the Authoring workspace: made by the document slot when a
// document opens, gone before it closes, placed in the view's client area while that
// workspace shows; its commands run through the command table.
#include "studio/shell/commands/VQCommandTable.h"
#include "studio/shell/window/VQStudioApplication.h"

void VQStudioApplication::AttachStage() {
    if (!m_stage) return;
    m_stage->Attach(m_document && m_document->IsOpen() ? m_document->MakeStagePane(*m_stage) : nullptr);
    PlaceStage();
}

void VQStudioApplication::DetachStage() {
    if (m_stage) m_stage->Attach(nullptr);
}

void VQStudioApplication::PlaceStage() {
    if (!m_stage) return;
    const bool shown = m_workspaces.GetActiveFrame() == VQWorkspaceFrame::authoring;
    if (VQStudioStagePane* pane = m_stage->GetPane(); pane && m_look) pane->SetBackground(m_look->GetBackgroundColor());
    m_stage->Place(shown ? m_view.GetClientRect() : VQRect());
}

void VQStudioApplication::BindStageCommands() {
    for (const VQCommand& command : VQCommandTable::All()) {
        if (command.enabled != VQCommandEnabled::kStage) continue;
        m_dispatcher.Bind(command.id, [this](uint32_t id) {
            if (VQStudioStagePane* pane = m_stage ? m_stage->GetPane() : nullptr) pane->RunCommand(id);
        });
    }
}

std::optional<VQCommandState> VQStudioApplication::GetStageState(uint32_t id) const {
    VQStudioStagePane* pane = m_stage ? m_stage->GetPane() : nullptr;
    if (!pane || !m_stage->IsShown()) return std::nullopt;
    const std::optional<std::pair<bool, bool>> state = pane->GetCommandState(id);
    if (!state) return std::nullopt;
    return VQCommandState{state->first, state->second};
}

void VQStudioApplication::OnViewKeyDown(int keyCode, bool menuModifier) {
    // Keys the menus take never reach the stage.
    if (!menuModifier && m_stage) m_stage->OnViewKey(keyCode, true);
}

void VQStudioApplication::OnViewKeyUp(int keyCode) {
    if (m_stage) m_stage->OnViewKey(keyCode, false);
}
