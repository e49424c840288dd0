// Text edited on the stage: the text tools of the command table act on it, the "Text
// Tools" category shows while it lasts, and the stage reads and sets the ribbon's boxes.
#include <ostream>

#include "studio/shell/commands/VQCommandTable.h"
#include "studio/shell/commands/VQTextToolsCommands.h"
#include "studio/shell/window/VQStudioApplication.h"

namespace {

// The Edit panel of the text tools (cut, copy, paste).
bool IsEditCommand(uint32_t id) {
    return id == VQEditCommands::kCut || id == VQEditCommands::kCopy || id == VQEditCommands::kPaste;
}

}  // namespace

void VQStudioApplication::BindStageTextCommands() {
    VQTextToolsCommands::Bind(m_dispatcher, [this]() -> VQTextToolsTarget* {
        VQStudioStagePane* pane = IsStageShown() ? GetStagePane() : nullptr;
        return pane ? pane->GetTextTools() : nullptr;
    });
    m_dispatcher.Bind(VQEditCommands::kSelectAll, [this](uint32_t id) {
        if (VQStudioStagePane* pane = IsStageShown() ? GetStagePane() : nullptr) pane->RunCommand(id);
    });
}

std::optional<VQCommandState> VQStudioApplication::GetTextToolsState(uint32_t id) const {
    VQStudioStagePane* pane = IsStageShown() ? GetStagePane() : nullptr;
    return VQTextToolsCommands::StateOf(pane ? pane->GetTextTools() : nullptr, id);
}

void VQStudioApplication::ConnectStageText(VQStudioStagePageHost& host) {
    VQStudioStagePageHost::TextServices services;
    services.showTextTools = [this](bool show) { ShowTextTools(show); };
    services.ribbonControls = [this]() -> VQPropertyControlHost* { return RibbonControls(); };
    services.commandState = [this](uint32_t command) {
        const std::optional<VQCommandState> state = m_dispatcher.GetState(command, VQCommandSurface::ribbon);
        return state ? std::make_pair(state->enabled, state->checked) : std::make_pair(false, false);
    };
    services.showInformation = [this](const std::string& text) {
        ShowMessage(text, VQMessageButtons::kOk, VQMessageIcon::kInformation);
    };
    host.SetTextServices(std::move(services));
}

VQRibbonPropertyControls* VQStudioApplication::RibbonControls() {
    if (!m_ribbon) return nullptr;
    if (!m_ribbonControls)
        m_ribbonControls = std::make_unique<VQRibbonPropertyControls>(m_ribbon->GetRibbon().GetModel());
    return m_ribbonControls.get();
}

void VQStudioApplication::FollowRibbonControls() {
    // The stage wrote values into the ribbon's boxes and sliders: they show them.
    if (m_ribbon && m_ribbonControls && m_ribbonControls->TakeChanged()) m_ribbon->Relayout();
}

void VQStudioApplication::ShowTextTools(bool show) {
    if (!m_ribbon) return;
    VQStudioRibbon& ribbon = m_ribbon->GetRibbon();
    VQRibbonModel& model = ribbon.GetModel();
    if (show) {
        ribbon.ShowContextCategory(VQStudioRibbon::kTextToolsContext);
        // Shown and made the active tab, so its tools are at hand; the tab active before
        // comes back when the edit ends.
        const std::vector<VQRibbonCategory*> text = model.FindContextCategories(VQStudioRibbon::kTextToolsContext);
        VQRibbonCategory* active = model.GetActiveCategory();
        if (!text.empty() && active != text.front()) {
            m_activeBeforeTextTools = active;
            model.Activate(text.front());
        }
    } else {
        ribbon.HideContextCategory(VQStudioRibbon::kTextToolsContext);
        if (!model.GetActiveCategory() && m_activeBeforeTextTools) model.Activate(m_activeBeforeTextTools);
        m_activeBeforeTextTools = nullptr;
    }
    m_ribbon->Relayout();
}

void VQStudioApplication::WriteStageTextState(std::ostream& out) const {
    // Screen positions, as the window tests click them: the middle of each text tool of
    // the ribbon that shows (with its enabled and checked states), and the mini
    // toolbar's buttons while it shows.
    if (m_ribbon) {
        for (const VQCommand& command : VQCommandTable::All()) {
            int32_t rect[4] = {};
            if ((command.enabled != VQCommandEnabled::kTextTools && !IsEditCommand(command.id)) ||
                !m_ribbon->GetElementScreenRect(int32_t(command.id), rect))
                continue;
            const std::optional<VQCommandState> state = m_dispatcher.GetState(command.id, VQCommandSurface::ribbon);
            out << "text-tool-" << command.id << " " << rect[0] + rect[2] / 2 << " " << rect[1] + rect[3] / 2 << " "
                << (state && state->enabled ? 1 : 0) << " " << (state && state->checked ? 1 : 0) << "\n";
        }
    }
    const VQToolkitPopupBar* mini = m_stage ? m_stage->GetMiniToolbar() : nullptr;
    out << "mini-toolbar " << (mini ? 1 : 0) << "\n";
    if (!mini) return;
    for (const VQCommand& command : VQCommandTable::All()) {
        int32_t x = 0, y = 0;
        if (mini->GetButtonCentre(command.id, x, y)) out << "mini-tool-" << command.id << " " << x << " " << y << "\n";
    }
}
