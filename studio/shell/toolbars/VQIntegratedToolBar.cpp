/*
 * Arranges a toolbar's buttons in rows, finds the one under a point, lets an owner's handler
 * change their states and puts their tooltips together. The layout writes a rectangle into each
 * button, and hit testing reads those rectangles back, so a change to the buttons must be laid out
 * before the next lookup. In an idle update a short-lived update object finds its button again at
 * each call and raises the shared change flag only for a real difference. The flag is cleared when
 * a pass starts and returned when it ends.
 */
#include "studio/shell/toolbars/VQIntegratedToolBar.h"

#include <algorithm>

#include "foundation/text/VQString.h"
#include "foundation/text/VQStringTable.h"

namespace {

using namespace VQToolButtonStyle;

// Without a tab, find returns npos and the whole text is kept.
std::string UpToTab(const std::string& text) { return text.substr(0, text.find('\t')); }

std::string WithoutAmpersands(const std::string& text) {
    std::string plain;
    for (size_t at = 0; at < text.size(); ++at) {
        // "&&" stands for one ampersand.
        if (text[at] == '&') {
            // The second ampersand is consumed with the first, so it cannot start another pair:
            // "&&&File" gives "&File".
            if (at + 1 < text.size() && text[at + 1] == '&') plain += '&', ++at;
            continue;
        }
        plain += text[at];
    }
    return plain;
}

// "description\ntooltip": the part before the first newline and the part after it.
void SplitPrompt(const std::string& text, std::string& description, std::string& tooltip) {
    const size_t newline = text.find('\n');
    // Without a newline the whole text is the description and the tooltip stays empty.
    description = text.substr(0, newline);
    tooltip = newline == std::string::npos ? std::string() : text.substr(newline + 1);
}

std::string StringTablePrompt(uint32_t command) {
    char16_t buffer[VQIntegratedToolBar::kPromptBuffer];
    if (VQLoadString(command, buffer, VQIntegratedToolBar::kPromptBuffer) <= 0) return std::string();
    return VQString(buffer).ToUtf8();
}

}  // namespace

int32_t VQToolButton::GetCheck() const {
    // Indeterminate wins should both bits be set.
    if (style & kIndeterminate) return 2;
    return (style & kChecked) ? 1 : 0;
}

// ---- the command-state update ----

VQToolButton* VQToolCmdUI::Button() const {
    // The button is looked up by index on each call and its command compared, because a handler
    // may replace the buttons in the middle of an update. A different button at that index then
    // yields null and is left alone.
    if (!m_toolbar) return nullptr;
    VQToolButton* button = m_toolbar->GetButton(m_index);
    return button && button->command == m_command ? button : nullptr;
}

void VQToolCmdUI::Enable(bool on) {
    // Set before the lookup and the comparison, so a call that alters nothing still counts as the
    // handler's decision and stops the automatic enabling.
    m_enableChanged = true;
    VQToolButton* button = Button();
    if (!button) return;
    const uint32_t style = on ? button->style & ~kDisabled : button->style | kDisabled;
    if (style == button->style) return;
    button->style = style;
    m_toolbar->MarkChanged();
}

void VQToolCmdUI::SetCheck(int32_t check) {
    VQToolButton* button = Button();
    if (!button) return;
    uint32_t style = button->style & ~(kChecked | kIndeterminate);
    if (check == 2) style |= kIndeterminate;
    else if (check != 0) style |= kChecked;
    // Added for an unchecked state too, so the first SetCheck(0) on a plain button already changes
    // its style and counts as a change.
    style |= kCheckBox;
    if (style == button->style) return;
    button->style = style;
    m_toolbar->MarkChanged();
}

void VQToolCmdUI::SetRadio(bool on) {
    SetCheck(on ? 1 : 0);
    if (VQToolButton* button = Button()) button->radio = true;
}

void VQToolCmdUI::SetText(const std::string& text) {
    VQToolButton* button = Button();
    if (!button || m_toolbar->m_bIgnoreSetText) return;
    const std::string shown = UpToTab(text);
    // Both sides are cut at the tab, so a stored "Open\tCtrl+O" equals "Open" and stays as it is.
    if (shown == UpToTab(button->text)) return;
    button->text = shown;
    m_toolbar->Layout();
    m_toolbar->MarkChanged();
}

// ---- the toolbar ----

VQIntegratedToolBar::VQIntegratedToolBar() : m_prompt(&StringTablePrompt) {}

void VQIntegratedToolBar::SetButtonSize(int32_t width, int32_t height) {
    m_buttonWidth = std::max(1, width);
    m_buttonHeight = std::max(1, height);
    Layout();
}

void VQIntegratedToolBar::SetButtons(std::vector<VQToolButton> buttons) {
    // Pointers obtained from GetButton end here, since the old buttons are gone.
    m_buttons = std::move(buttons);
    Layout();
}

int32_t VQIntegratedToolBar::FindButton(uint32_t command) const {
    for (size_t index = 0; index < m_buttons.size(); ++index)
        if (!m_buttons[index].IsSeparator() && m_buttons[index].command == command) return int32_t(index);
    return -1;
}

void VQIntegratedToolBar::SetDescriptionText(const char* text) {
    if (text) m_overrides[kDescriptionCommand] = text;
    else m_overrides.erase(kDescriptionCommand);
}

const std::string* VQIntegratedToolBar::GetOverrideText(uint32_t command) const {
    const auto found = m_overrides.find(command);
    return found == m_overrides.end() ? nullptr : &found->second;
}

// With the default 23 by 22 buttons, a button, a separator and a button start at x 1, 24 and 32,
// giving a layout width of 55 and a height of 23. If the last one is wrapped, the next row starts
// at y 1 + 22 + 5 = 28.
void VQIntegratedToolBar::Layout() {
    ++m_layoutCount;
    int32_t x = kEdge, y = kEdge;
    m_layoutWidth = m_layoutHeight = 0;
    bool rowStart = true, afterSeparator = false;
    for (VQToolButton& button : m_buttons) {
        button.x = x;
        button.y = y;
        button.laidHeight = m_buttonHeight;
        if (button.IsSeparator()) {
            // At a row's start or after another separator it takes no room.
            button.laidWidth = rowStart || afterSeparator ? 0 : kSeparatorWidth;
            afterSeparator = true;
        } else {
            button.laidWidth = button.width > 0 ? button.width : m_buttonWidth;
            afterSeparator = false;
        }
        x += button.laidWidth;
        rowStart = false;
        // A button beyond the edge stays where it is: the row simply runs on.
        m_layoutWidth = std::max(m_layoutWidth, x);
        m_layoutHeight = std::max(m_layoutHeight, y + m_buttonHeight);
        // Tested after placing, so the wrapped button itself is the last of its row.
        if (button.style & kWrapped) {
            x = kEdge;
            y += m_buttonHeight + kRowGap;
            rowStart = true;
            afterSeparator = false;
        }
    }
}

int32_t VQIntegratedToolBar::ButtonAt(int32_t x, int32_t y) const {
    for (size_t index = 0; index < m_buttons.size(); ++index) {
        const VQToolButton& button = m_buttons[index];
        if (button.IsSeparator()) continue;
        // The right and bottom edges are exclusive, so neighbours share no pixel: a button at x 1
        // of width 23 ends at 23, and 24 belongs to the next.
        if (x >= button.x && x < button.x + button.laidWidth && y >= button.y && y < button.y + button.laidHeight)
            return int32_t(index);
    }
    return -1;
}

bool VQIntegratedToolBar::OnIdleUpdate(bool visible, bool autoDisable, const UpdateHandler& update) {
    m_changed = false;
    if (!visible || !update) return false;
    for (size_t index = 0; index < m_buttons.size(); ++index) {
        // Not used after the handler has run, because replacing the buttons would leave the
        // reference dangling.
        const VQToolButton& button = m_buttons[index];
        if (button.IsSeparator() || button.command == 0 || button.command >= kFirstReservedId) continue;
        VQToolCmdUI cmdUI(this, index, button.command);
        const bool handled = update(cmdUI);
        if (autoDisable && !cmdUI.WasEnableChanged()) cmdUI.Enable(handled);
    }
    return m_changed;
}

std::optional<VQIntegratedToolBar::Tip> VQIntegratedToolBar::HitTest(int32_t x, int32_t y) const {
    if (!m_bShowTooltips) return std::nullopt;
    const int32_t index = ButtonAt(x, y);
    if (index < 0) return std::nullopt;
    const VQToolButton& button = m_buttons[size_t(index)];
    Tip tip;
    // Only the reported id is mapped to 0; the lookups below use the command itself.
    tip.toolId = button.command == UINT32_MAX ? 0 : button.command;
    tip.x = button.x, tip.y = button.y, tip.width = button.laidWidth, tip.height = button.laidHeight;
    // Read even when another text supplies the tooltip, as its first part may still be needed for
    // the description.
    const std::string prompt = button.command != 0 ? m_prompt(button.command) : std::string();
    if (button.command == 0 || (button.userButton && !button.text.empty())) {
        tip.tooltip = WithoutAmpersands(button.text);
    } else if (const std::string* text = GetOverrideText(button.command)) {
        SplitPrompt(*text, tip.description, tip.tooltip);
    } else {
        std::string unused;
        SplitPrompt(prompt, unused, tip.tooltip);
    }
    // The prompt "Create a movie\nNew" with the shortcut "Ctrl+N" gives "New (Ctrl+N)". An empty
    // tooltip stays empty instead of showing the shortcut alone.
    if (!tip.tooltip.empty() && !button.shortcut.empty()) tip.tooltip += " (" + button.shortcut + ")";
    // Without a description of its own the tooltip takes the command's message text.
    if (tip.description.empty() && !prompt.empty()) tip.description = prompt.substr(0, prompt.find('\n'));
    return tip;
}
