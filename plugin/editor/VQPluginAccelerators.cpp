/*
 * Turns a key and its modifiers into a command number through one table whose order matters,
 * because the lookup stops at the first match. The shortcut list is filtered through that same
 * lookup, so both agree on what a key does.
 */
#include "plugin/editor/VQPluginAccelerators.h"

#include "studio/shell/commands/VQCommandIds.h"

namespace {

constexpr uint8_t kShift = VQPluginAccelerator::kShift, kCtrl = VQPluginAccelerator::kControl,
                  kAlt = VQPluginAccelerator::kAlt;
// Virtual keys.
constexpr uint16_t kBack = 0x08, kPageUp = 0x21, kPageDown = 0x22, kInsert = 0x2D, kDelete = 0x2E, kF1 = 0x70,
                   kF6 = 0x75;

// Letters stand as upper-case character codes, which equal their Windows virtual-key codes. A new
// entry takes effect only if no earlier one has the same key and modifiers.
constexpr VQPluginAccelerator kTable[] = {
    {kShift, kF1, VQHelpCommands::kContextHelp},
    {kCtrl, 'C', VQEditCommands::kCopy},
    {kCtrl, kInsert, VQEditCommands::kCopy},
    {kShift, kDelete, VQEditCommands::kCut},
    {kCtrl, 'X', VQEditCommands::kCut},
    {kCtrl, kDelete, VQStageCommands::kDeleteActor},
    {0, kPageDown, VQStageCommands::kMoveBack},
    {kCtrl, kPageDown, VQStageCommands::kMoveToBack},
    {0, kPageUp, VQStageCommands::kMoveUp},
    {kCtrl, kPageUp, VQStageCommands::kMoveToFront},
    {kCtrl, 'V', VQEditCommands::kPaste},
    {kShift, kInsert, VQEditCommands::kPaste},
    {kCtrl, 'Y', VQEditCommands::kRedo},
    {kCtrl | kShift, kDelete, VQStageCommands::kRemoveSelection},
    {kCtrl, 'A', VQEditCommands::kSelectAll},
    {kAlt, kBack, VQEditCommands::kUndo},
    {kCtrl, 'Z', VQEditCommands::kUndo},
    {kCtrl, 'X', VQDesignerCommands::kOutputBar},
    {0, kF1, VQHelpCommands::kHelp},
    {0, kF6, VQFrameCommands::kNextPane},
    {kShift, kF6, VQFrameCommands::kPreviousPane},
};

}  // namespace

std::span<const VQPluginAccelerator> VQPluginAccelerators::Table() { return kTable; }

uint32_t VQPluginAccelerators::FindCommand(uint8_t modifiers, uint16_t virtualKey) {
    // Modifiers must match exactly: Ctrl+Shift+Delete is 3 with 0x2E, so it passes over the
    // Ctrl+Delete entry, 2 with 0x2E, and reaches kRemoveSelection.
    for (const VQPluginAccelerator& entry : kTable)
        if (entry.modifiers == modifiers && entry.virtualKey == virtualKey) return entry.command;
    return 0;
}

std::vector<VQToolkitShortcut> VQPluginAccelerators::Shortcuts() {
    std::vector<VQToolkitShortcut> shortcuts;
    // The second Ctrl+X entry looks up kCut, which is not its own kOutputBar, and is left out.
    for (const VQPluginAccelerator& entry : kTable) {
        // Only a key's first entry counts.
        if (FindCommand(entry.modifiers, entry.virtualKey) != entry.command) continue;
        VQToolkitShortcut shortcut;
        shortcut.ctrl = (entry.modifiers & kCtrl) != 0;
        shortcut.shift = (entry.modifiers & kShift) != 0;
        shortcut.alt = (entry.modifiers & kAlt) != 0;
        shortcut.virtualKey = entry.virtualKey;
        shortcut.command = entry.command;
        shortcuts.push_back(shortcut);
    }
    return shortcuts;
}
