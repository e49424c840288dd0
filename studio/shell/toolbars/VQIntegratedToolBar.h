#pragma once
// VQIntegratedToolBar: the toolbar that lives inside a child window (a scene thumbnail,
// the act bar) rather than in a frame, without its window. Its owner need not be a
// frame: command states come from the owner's update handler through VQToolCmdUI,
// tooltips from a map of texts that override the string table per command, and the
// layout keeps every button in its row, also one that runs past the edge (nothing is
// hidden or moved into an overflow list).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "studio/shell/commands/VQCommandIds.h"

// The button styles the toolbar keeps (the framework toolbar's bits).
namespace VQToolButtonStyle {
constexpr uint32_t kSeparator = 0x1;
constexpr uint32_t kCheckBox = 0x2;
constexpr uint32_t kChecked = 0x10000;
constexpr uint32_t kDisabled = 0x40000;
constexpr uint32_t kIndeterminate = 0x100000;
constexpr uint32_t kWrapped = 0x200000;  // the next button starts a new row
}  // namespace VQToolButtonStyle

struct VQToolButton {
    uint32_t command = 0;  // 0 for a separator or a button without a command
    uint32_t style = 0;
    std::string text;  // up to its first tab: what SetText compares and stores
    // A button the user made: its text is its tooltip.
    bool userButton = false;
    bool radio = false;
    // The keyboard shortcut's name ("Ctrl+N"), shown after the tooltip; empty for none.
    std::string shortcut;
    int32_t width = 0;  // 0: the toolbar's button width
    // Where the layout put it, in client pixels.
    int32_t x = 0, y = 0, laidWidth = 0, laidHeight = 0;

    bool IsSeparator() const { return (style & VQToolButtonStyle::kSeparator) != 0; }
    bool IsEnabled() const { return (style & VQToolButtonStyle::kDisabled) == 0; }
    // 0 unchecked, 1 checked, 2 indeterminate.
    int32_t GetCheck() const;
};

class VQIntegratedToolBar;

// One button's command-state update, as the framework's toolbar update does it.
class VQToolCmdUI {
public:
    uint32_t GetCommand() const { return m_command; }
    size_t GetIndex() const { return m_index; }
    // Clears or sets the disabled style.
    void Enable(bool on);
    // Clears the checked and indeterminate styles, then sets checked for 1 (and any value
    // above 2) or indeterminate for 2, and makes the button a check box.
    void SetCheck(int32_t check);
    // A check that also marks the button as a radio button.
    void SetRadio(bool on);
    // The part before the first tab becomes the button's text when it differs; the
    // toolbar is laid out again (unless it ignores texts).
    void SetText(const std::string& text);
    bool WasEnableChanged() const { return m_enableChanged; }

private:
    friend class VQIntegratedToolBar;
    VQToolCmdUI(VQIntegratedToolBar* toolbar, size_t index, uint32_t command)
        : m_toolbar(toolbar), m_index(index), m_command(command) {}
    VQToolButton* Button() const;

    VQIntegratedToolBar* m_toolbar;
    size_t m_index;
    uint32_t m_command;
    bool m_enableChanged = false;
};

class VQIntegratedToolBar {
public:
    // The command whose tooltip the stage's custom action sets ("Preview Next Custom Action").
    static constexpr uint32_t kDescriptionCommand = VQPreviewCommands::kNextCustomAction;
    // Ids from here up belong to the toolbar's own machinery and are never updated.
    static constexpr uint32_t kFirstReservedId = 0xFF00;
    static constexpr int32_t kEdge = 1;            // rows start one pixel from the edge
    static constexpr int32_t kRowGap = 5;          // between wrapped rows
    static constexpr int32_t kSeparatorWidth = 8;  // a separator between two buttons
    static constexpr int kPromptBuffer = 256;      // characters of a string-table text read

    // The string-table text of a command ("description\ntooltip"); by default the
    // registered string tables, read into a buffer of kPromptBuffer characters.
    using PromptLookup = std::function<std::string(uint32_t command)>;

    VQIntegratedToolBar();

    void SetPromptLookup(PromptLookup lookup) { m_prompt = std::move(lookup); }
    // The size of a button (without a width of its own); lays out again.
    void SetButtonSize(int32_t width, int32_t height);
    // The buttons, in order; lays out.
    void SetButtons(std::vector<VQToolButton> buttons);
    size_t GetCount() const { return m_buttons.size(); }
    VQToolButton* GetButton(size_t index) { return index < m_buttons.size() ? &m_buttons[index] : nullptr; }
    const VQToolButton* GetButton(size_t index) const {
        return index < m_buttons.size() ? &m_buttons[index] : nullptr;
    }
    // The first button of the command, or -1.
    int32_t FindButton(uint32_t command) const;

    // With a text, it becomes the tooltip text of kDescriptionCommand ("description\n
    // tooltip"); with null the string table's text applies again.
    void SetDescriptionText(const char* text);
    // The override text of a command, or null.
    const std::string* GetOverrideText(uint32_t command) const;

    // The command-state update. update runs the owner's update handler of a button's
    // command and returns whether the owner handles the command at all; with autoDisable
    // a button whose handler set no state is enabled exactly when the owner handles it.
    // Nothing happens while the toolbar is hidden. True when a button's look or the
    // layout changed (the window repaints).
    using UpdateHandler = std::function<bool(VQToolCmdUI&)>;
    bool OnIdleUpdate(bool visible, bool autoDisable, const UpdateHandler& update);

    // Lays the buttons out; the extent of what they cover.
    void Layout();
    int32_t GetLayoutWidth() const { return m_layoutWidth; }
    int32_t GetLayoutHeight() const { return m_layoutHeight; }
    uint64_t GetLayoutCount() const { return m_layoutCount; }
    // The button at a client point (separators never), or -1.
    int32_t ButtonAt(int32_t x, int32_t y) const;

    struct Tip {
        uint32_t toolId = 0;  // the command, 0 for none
        std::string tooltip, description;
        int32_t x = 0, y = 0, width = 0, height = 0;  // the button's rectangle
    };
    // The tooltip at a client point; nothing over no button or with tooltips off.
    std::optional<Tip> HitTest(int32_t x, int32_t y) const;

    bool m_bIgnoreSetText = false;
    bool m_bShowTooltips = true;

private:
    friend class VQToolCmdUI;
    void MarkChanged() { m_changed = true; }

    std::vector<VQToolButton> m_buttons;
    std::map<uint32_t, std::string> m_overrides;
    PromptLookup m_prompt;
    int32_t m_buttonWidth = 23, m_buttonHeight = 22;
    int32_t m_layoutWidth = 0, m_layoutHeight = 0;
    uint64_t m_layoutCount = 0;
    bool m_changed = false;
};
