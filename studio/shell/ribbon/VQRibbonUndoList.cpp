// The undo and redo buttons' drop-down lists.
#include "studio/shell/ribbon/VQRibbonUndoList.h"

#include <functional>

#include "studio/shell/ribbon/VQRibbonModel.h"

namespace {

// Calls visit on the element first and then goes down into its sub-items, so a button inside a
// group or a toolbar is found at any depth. The visitor must not add or remove sub-items, because
// the loop still walks them.
void ForEachUndoButton(VQRibbonElement& element, int32_t commandId,
                       const std::function<void(VQRibbonElement&)>& visit) {
    if (element.kind == VQRibbonElementKind::UndoButton && element.id == commandId) visit(element);
    for (VQRibbonElement& item : element.subItems) ForEachUndoButton(item, commandId, visit);
}

// A command may have an undo button in several categories (the Designer's Theme and
// Presentation categories share the pair).
void ForEachUndoButton(VQRibbonModel& model, int32_t commandId,
                       const std::function<void(const std::string& category, VQRibbonElement&)>& visit) {
    for (size_t i = 0; i < model.GetCategoryCount(); ++i) {
        const VQRibbonCategory& category = model.GetCategory(i);
        for (const auto& panel : category.panels)
            for (VQRibbonElement& element : panel->elements)
                ForEachUndoButton(element, commandId, [&](VQRibbonElement& button) { visit(category.name, button); });
    }
    // Tab buttons belong to no category, so they come last and with an empty category name.
    for (VQRibbonElement& tab : model.GetTabButtons())
        ForEachUndoButton(tab, commandId, [&](VQRibbonElement& button) { visit(std::string(), button); });
}

}  // namespace

void VQSetUndoActions(VQRibbonModel& model, int32_t commandId, const std::vector<std::string>& actions) {
    ForEachUndoButton(model, commandId, [&](const std::string&, VQRibbonElement& button) {
        button.items = actions;
        button.actionsPicked = -1;
    });
}

int32_t VQTakePickedActions(VQRibbonModel& model, int32_t commandId) {
    int32_t picked = -1;
    // The buttons are visited in the ribbon's order and each is reset, so a second call returns
    // -1. If two buttons of the command carry a pick, the later one wins.
    ForEachUndoButton(model, commandId, [&](const std::string&, VQRibbonElement& button) {
        if (button.actionsPicked > 0) picked = button.actionsPicked;
        button.actionsPicked = -1;
    });
    return picked;
}

bool VQPickUndoAction(VQRibbonElement& button, int32_t entry) {
    if (entry < 0 || size_t(entry) >= button.items.size()) return false;
    // Entry 0 is stored as 1 and entry 4 as 5, so a pick is positive and cannot be mistaken for
    // the -1 that means none.
    button.actionsPicked = entry + 1;
    return true;
}

// The pointers lead to the model's own elements, so use them before its panels, elements or tab
// buttons change.
std::vector<std::pair<std::string, const VQRibbonElement*>> VQFindUndoButtons(VQRibbonModel& model, int32_t commandId) {
    std::vector<std::pair<std::string, const VQRibbonElement*>> buttons;
    ForEachUndoButton(model, commandId, [&](const std::string& category, VQRibbonElement& button) {
        buttons.emplace_back(category, &button);
    });
    return buttons;
}
