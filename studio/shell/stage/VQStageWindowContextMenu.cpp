// The stage's context menus: what the editor answers for the press, with the items'
// texts and their commands' states.
#include <algorithm>
#include <array>

#include "assets/design/VQCAssetDesignElement.h"
#include "assets/media/VQCAssetSequenceAction.h"
#include "studio/shell/actmap/VQStageActMapView.h"
#include "studio/shell/stage/VQStageWindow.h"

namespace {

struct MenuEntry {
    uint32_t command;
    const char* label;
};

constexpr uint32_t kCut = 57635, kCopy = 57634, kPaste = 57637;
constexpr uint32_t kTransformActor = 33337, kAddContent = 33365;
// The Add Content item of an actor whose action has no title of its own.
constexpr const char* kAddContentLabel = "Apply Add Content Action";

// The selected actor's menu.
constexpr std::array<MenuEntry, 10> kSelectionMenu = {{
    {kCut, "Cu&t"},
    {kCopy, "&Copy"},
    {kPaste, "&Paste"},
    {33223, "Move Selection To Front"},
    {33224, "Move Selection To Back"},
    {33225, "Move Selection Up"},
    {33226, "Move Selection Back"},
    {33337, "Transform Actor"},
    {33317, "Remove Actor"},
    {33221, "Delete Actor"},
}};

// A sound actor's menu.
constexpr std::array<MenuEntry, 4> kSoundMenu = {{
    {33320, "Add Sound Volume Action"},
    {33321, "Add Sound Balance Action"},
    {33317, "Remove Selection"},
    {33221, "Delete Selection"},
}};

// The empty stage's menu.
constexpr std::array<MenuEntry, 3> kClipboardMenu = {{{kCut, "Cu&t"}, {kCopy, "&Copy"}, {kPaste, "&Paste"}}};

// The act map's menu, over a scene or beside an act.
constexpr std::array<MenuEntry, 2> kActMapMenu = {{{33392, "Insert New Act"}, {33393, "Remove Selected Act"}}};

}  // namespace

std::vector<VQStudioStageMenuItem> VQStageWindow::OnContextMenu(int32_t x, int32_t y) {
    CompleteActMapTransition();
    if (m_actMap->IsShown()) return ActMapContextMenu(x, y);
    const VQStageEditor::ContextMenu menu = m_editor->OnContextMenu(VQPoint(x - m_stage.left, y - m_stage.top));
    // The press may have selected or cleared the selection.
    AfterEditorEvent(false);
    m_parent.RefreshCommandStates();
    std::vector<MenuEntry> entries;
    switch (menu) {
    case VQStageEditor::kMenuSelection: entries.assign(kSelectionMenu.begin(), kSelectionMenu.end()); break;
    case VQStageEditor::kMenuSoundActor: entries.assign(kSoundMenu.begin(), kSoundMenu.end()); break;
    case VQStageEditor::kMenuClipboard: entries.assign(kClipboardMenu.begin(), kClipboardMenu.end()); break;
    default: return {};
    }
    std::vector<VQStudioStageMenuItem> items = MenuItemsOf(entries);
    if (menu == VQStageEditor::kMenuSelection) AddThemeActionItems(items);
    return items;
}

std::vector<VQStudioStageMenuItem> VQStageWindow::ActMapContextMenu(int32_t x, int32_t y) {
    const bool wanted = m_actMap->WantsContextMenu(x, y);
    // The hover moved with the press.
    m_parent.RepaintPane(ActMapArea());
    if (!wanted) return {};
    m_parent.RefreshCommandStates();
    return MenuItemsOf(std::vector<MenuEntry>(kActMapMenu.begin(), kActMapMenu.end()));
}

template <typename Entries>
std::vector<VQStudioStageMenuItem> VQStageWindow::MenuItemsOf(const Entries& entries) {
    std::vector<VQStudioStageMenuItem> items;
    for (const auto& entry : entries) {
        VQStudioStageMenuItem item;
        item.command = entry.command;
        item.label = entry.label;
        // The stage's own commands answer their states; the others are the frame's, which
        // refuses them when they are off.
        if (entry.command)
            if (const std::optional<std::pair<bool, bool>> state = GetCommandState(entry.command)) {
                item.enabled = state->first;
                item.checked = state->second;
            }
        items.push_back(std::move(item));
    }
    return items;
}

void VQStageWindow::AddThemeActionItems(std::vector<VQStudioStageMenuItem>& items) {
    VQCAssetDesignElement* element = m_editor->GetSelectedDesignElement();
    if (!element) return;
    auto before = std::find_if(items.begin(), items.end(),
                               [](const VQStudioStageMenuItem& item) { return item.command == kTransformActor; });
    std::vector<VQStudioStageMenuItem> added;
    for (const auto& [command, title] : m_parent.GetCustomActionButtons(*element)) {
        VQStudioStageMenuItem item;
        item.command = uint32_t(command);
        item.label = title;
        if (const std::optional<std::pair<bool, bool>> state = GetCommandState(item.command))
            item.enabled = state->first;
        added.push_back(std::move(item));
    }
    if (!added.empty()) added.push_back({});
    if (VQCAsset* addContent = element->FindSequenceAction(VQString(u"VQAddContent"))) {
        auto* action = VQDynamicCast<VQCAssetSequenceAction>(addContent);
        // The theme's menu text of the action.
        const VQString name = action ? action->GetMenuPrompt() : VQString();
        VQStudioStageMenuItem item;
        item.command = kAddContent;
        item.label = name.IsEmpty() ? std::string(kAddContentLabel) : name.ToUtf8();
        item.enabled = m_editor->IsCommandEnabled(kAddContent);
        added.push_back(std::move(item));
    }
    items.insert(before, added.begin(), added.end());
}
