// The stage page's side of text edited on the stage: the "Text Tools" category, the
// mini toolbar, the ribbon's boxes, the system clipboard and the double click.
#include "platform/input/VQToolkitKeys.h"
#include "platform/toolkit/VQToolkitClipboard.h"
#include "studio/shell/commands/VQCommandTable.h"
#include "studio/shell/commands/VQTextToolsCommands.h"
#include "studio/shell/window/VQStudioStagePageHost.h"

// Without a pane the double click is reported as not handled, and the pane is not asked.
bool VQStudioStagePageHost::OnDoubleClick(int32_t x, int32_t y) {
    return m_pane && m_pane->OnDoubleClick(x, y, VQToolkitHeldModifierKeys());
}

// A missing pane, or a pane without text tools, counts as not editing. RefreshMiniToolbar hides
// the bar on that answer.
bool VQStudioStagePageHost::IsEditingText() const {
    return m_pane && m_pane->GetTextTools() && m_pane->GetTextTools()->IsEditingText();
}

void VQStudioStagePageHost::ShowTextTools(bool show) {
    // The bar is only hidden, not destroyed, so OpenMiniToolbar can show it again when the same
    // commands are asked for.
    if (!show && m_miniToolbar) m_miniToolbar->Hide();
    if (m_text.showTextTools) m_text.showTextTools(show);
}

void VQStudioStagePageHost::FocusPane() { m_control->TakeFocus(); }

void VQStudioStagePageHost::OpenMiniToolbar(int32_t x, int32_t y, std::span<const uint32_t> commands) {
    const std::vector<uint32_t> wanted(commands.begin(), commands.end());
    // The bar is rebuilt only when the list differs, order included. The comparison uses the list
    // as it was asked for, with the font and size commands that get no button, so a repeated
    // request matches.
    if (!m_miniToolbar || wanted != m_miniToolbarCommands) {
        std::vector<VQToolkitPopupBar::Button> buttons;
        for (uint32_t command : wanted) {
            const VQCommand* row = VQCommandTable::Find(command);
            // The font and size boxes are the ribbon's: the bar holds the buttons.
            if (!row || command == VQTextCommands::kFont || command == VQTextCommands::kFontSize) continue;
            // The button takes the part of the prompt after its first line break: "Make
            // bold\nBold" gives "Bold", and a prompt without a break gives an empty text.
            const std::string_view prompt = row->prompt;
            const size_t newLine = prompt.find('\n');
            buttons.push_back(
                {command, VQCommandTable::PlainLabel(command),
                 newLine == std::string_view::npos ? std::string() : std::string(prompt.substr(newLine + 1))});
        }
        // The old bar goes first; the assignment alone would build the new one while the old one
        // still exists.
        m_miniToolbar.reset();
        m_miniToolbar = std::make_unique<VQToolkitPopupBar>(*m_window, std::move(buttons),
                                                            [this](uint32_t command) { PostCommand(command); });
        m_miniToolbarCommands = wanted;
    }
    // A reused bar still has the states of its last use, so they are taken again before it shows.
    RefreshMiniToolbar();
    int32_t left = 0, top = 0;
    // The pane gives x and y from the control's corner, the bar wants screen positions: a control
    // at 300, 200 and a point at 40, 25 open it at 340, 225.
    m_control->GetScreenPosition(left, top);
    m_miniToolbar->PopUpAt(left + x, top + y);
}

void VQStudioStagePageHost::RefreshMiniToolbar() {
    if (!m_miniToolbar) return;
    // The bar goes with the edit.
    if (!IsEditingText()) {
        m_miniToolbar->Hide();
        return;
    }
    if (!m_text.commandState) return;
    for (uint32_t command : m_miniToolbarCommands) {
        const std::pair<bool, bool> state = m_text.commandState(command);
        m_miniToolbar->SetState(command, state.first, state.second);
    }
}

const VQToolkitPopupBar* VQStudioStagePageHost::GetMiniToolbar() const {
    // A hidden bar stays in m_miniToolbar for reuse, so the pointer alone does not tell that it
    // shows.
    return m_miniToolbar && m_miniToolbar->IsShown() ? m_miniToolbar.get() : nullptr;
}

VQPropertyControlHost* VQStudioStagePageHost::GetRibbonControls() {
    return m_text.ribbonControls ? m_text.ribbonControls() : nullptr;
}

bool VQStudioStagePageHost::HasClipboardFormat(const std::string& format) {
    return VQToolkitClipboard::HasFormat(format);
}

std::optional<std::vector<uint8_t>> VQStudioStagePageHost::GetClipboardData(const std::string& format,
                                                                            size_t maxBytes) {
    return VQToolkitClipboard::GetData(format, maxBytes);
}

void VQStudioStagePageHost::SetClipboardData(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& formats) {
    VQToolkitClipboard::SetData(formats);
}

void VQStudioStagePageHost::ShowInformation(const std::string& text) {
    if (m_text.showInformation) m_text.showInformation(text);
}

bool VQStudioStagePageHost::RunClipboardKey(int toolkitKeyCode) {
    const uint32_t held = VQToolkitHeldModifierKeys();
    // Only with Ctrl: Shift+Del is the stage's own (it deletes the selected actor).
    if (!(held & VQStudioStagePane::kControl)) return false;
    const uint16_t virtualKey = VQPlayerKeyFromToolkit(toolkitKeyCode, 0).virtualKey;
    // The pane and the command table have their own modifier bits, so they are translated one by
    // one. Shift is kept in the lookup: Ctrl+Shift+X is looked up as itself and not as Ctrl+X.
    const uint8_t modifiers = uint8_t(((held & VQStudioStagePane::kControl) ? VQCommandKey::kControl : 0) |
                                      ((held & VQStudioStagePane::kShift) ? VQCommandKey::kShift : 0));
    const uint32_t command = VQCommandTable::FindKey(VQCommandKeyTables::kEditing, modifiers, virtualKey);
    // The editing table can answer with other commands too; those return false, which leaves the
    // key to the caller.
    if (command != VQEditCommands::kCut && command != VQEditCommands::kCopy && command != VQEditCommands::kPaste)
        return false;
    // Through the frame, as the menus' commands go: the stage runs it when it is on.
    m_frame.PostCommand(command);
    return true;
}
