// The ribbon's undo and redo buttons' lists: filled from the open document's steps
// whenever they change, and the number of steps picked in one handed to its command.
#include <string>

#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/ribbon/VQRibbonUndoList.h"
#include "studio/shell/window/VQStudioApplication.h"

void VQStudioApplication::UndoListsChanged() {
    if (!m_ribbon) return;
    VQRibbonModel& model = m_ribbon->GetRibbon().GetModel();
    const bool open = m_document && m_document->IsOpen();
    VQSetUndoActions(model, int32_t(VQEditCommands::kUndo),
                     open ? m_document->GetUndoNames() : std::vector<std::string>());
    VQSetUndoActions(model, int32_t(VQEditCommands::kRedo),
                     open ? m_document->GetRedoNames() : std::vector<std::string>());
}

int32_t VQStudioApplication::TakePickedUndoActions(bool undo) {
    if (!m_ribbon) return -1;
    const uint32_t command = undo ? VQEditCommands::kUndo : VQEditCommands::kRedo;
    return VQTakePickedActions(m_ribbon->GetRibbon().GetModel(), int32_t(command));
}

void VQStudioApplication::WriteUndoListState(std::ostream& out) const {
    if (!m_ribbon) return;
    // "undo-list-<command> <count> <first>|<second>|..." as the first button holds them,
    // then "undo-list-<command>-<category> ..." for each button (the Designer has two).
    VQRibbonModel& model = m_ribbon->GetRibbon().GetModel();
    const auto writeList = [&out](const std::string& key, const VQRibbonElement& button) {
        out << key << " " << button.items.size();
        for (size_t i = 0; i < button.items.size(); ++i) out << (i ? "|" : " ") << button.items[i];
        out << "\n";
    };
    for (const uint32_t command : {VQEditCommands::kUndo, VQEditCommands::kRedo}) {
        const auto buttons = VQFindUndoButtons(model, int32_t(command));
        const std::string key = "undo-list-" + std::to_string(command);
        if (!buttons.empty()) writeList(key, *buttons.front().second);
        for (const auto& [category, button] : buttons)
            if (!category.empty()) writeList(std::string(key).append("-").append(category), *button);
    }
    // Where a test presses them: the Presentation tab's middle, and each button shown
    // (x y width height on the screen).
    int32_t rect[4] = {};
    if (m_ribbon->GetTabScreenRect("Presentation", rect))
        out << "ribbon-tab-presentation " << rect[0] + rect[2] / 2 << " " << rect[1] + rect[3] / 2 << "\n";
    for (const uint32_t command : {VQEditCommands::kUndo, VQEditCommands::kRedo})
        if (m_ribbon->GetElementScreenRect(int32_t(command), rect))
            out << "undo-button-" << command << " " << rect[0] << " " << rect[1] << " " << rect[2] << " " << rect[3]
                << "\n";
}
