#pragma once
// The one table of the Studio's commands, shared by the Studio, the Designer and the
// plug-in's editor: each command once, with its number (VQCommandIds.h), a stable name,
// the menu's label, its prompt ("status-bar text\ntooltip"), its image, its keys in the
// frame's and the document's key tables, and the conditions that enable and check it.
// The menus, the ribbon's labels, the status bar's texts, the key tables and the
// dispatch (VQCommandDispatcher) are built from it. No toolkit here: the toolkit maps
// the numbers to its own ids.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/text/VQStringTable.h"
#include "studio/shell/commands/VQCommandIds.h"

// The key tables a key belongs to.
namespace VQCommandKeyTables {
inline constexpr uint8_t kFrame = 0x1;    // the main frame's, shown in its menus, in every mode
inline constexpr uint8_t kEditing = 0x2;  // the document's while the stage edits (accelerators 134)
inline constexpr uint8_t kLimited = 0x4;  // the document's in the other modes (accelerators 5004)
// The document's two tables by the numbers the document gives them.
inline constexpr uint32_t kEditingTableId = 134, kLimitedTableId = 5004;
}  // namespace VQCommandKeyTables

struct VQCommandKey {
    static constexpr uint8_t kShift = 0x1, kControl = 0x2, kAlt = 0x4;
    uint8_t modifiers = 0;
    uint16_t virtualKey = 0;  // the Windows virtual-key code; 0: no key
    uint8_t tables = 0;       // VQCommandKeyTables
};

// When a command is enabled.
enum class VQCommandEnabled : uint8_t {
    kAsDrawn,  // nothing decides here: a ribbon element or a caption button keeps its own state
    kAlways,
    kDocumentOpen,
    kUndoAvailable,  // the open document has a step to undo
    kRedoAvailable,
    kWorkspace,      // the workspace's frame exists (VQWorkspaces::IsEnabled)
    kWebFrame,       // the active web frame decides; without one nothing does (a menu shows it off)
    kWebFrameOnly,   // the active web frame decides; without one it is off (nothing else does it yet)
    kNotBuilt,       // nothing does what it says yet: off everywhere
    kDocumentFrame,  // the open document's frame decides, check mark too; without one as kWebFrame
    kTextTools,      // the text edited on the stage decides; without one it is off
    // The open document's stage decides; off without one.
    kStage,
    // The program built on the Studio decides, check mark too (the Designer's trace
    // switches); off without one.
    kProgram,
};

// When a command shows its check mark.
enum class VQCommandChecked : uint8_t { kNever, kCurrentWorkspace, kCurrentLook, kWebFrame, kTextTools };

struct VQCommand {
    uint32_t id = 0;
    std::string_view name;    // stable, for settings and scripts that name commands ("file.save")
    std::string_view label;   // the menu's label: "&" before the mnemonic
    std::string_view prompt;  // "status-bar text\ntooltip" (no new line: no tooltip)
    int16_t image = -1;       // in the main image strips (16 and 32 pixels); -1: none
    VQCommandEnabled enabled = VQCommandEnabled::kAsDrawn;
    VQCommandChecked checked = VQCommandChecked::kNever;
    std::array<VQCommandKey, 2> keys{};
    // A row of generated ids (a theme's controls): every id from id to lastId is this
    // command; 0 for a row of one id.
    uint32_t lastId = 0;

    bool Covers(uint32_t commandId) const {
        return commandId == id || (lastId && commandId > id && commandId <= lastId);
    }
};

class VQCommandTable {
public:
    static std::span<const VQCommand> All();
    // Null when the table has no such command; a generated id gives its range's row.
    static const VQCommand* Find(uint32_t id);
    static const VQCommand* FindByName(std::string_view name);

    // The menu's label with the command's key of the frame's table ("&Open...\tCtrl+O");
    // empty for a command the table lacks.
    static std::string MenuLabel(uint32_t id);
    // The label without "&" ("Save As..."); empty for a command the table lacks.
    static std::string PlainLabel(uint32_t id);
    // "Ctrl+O", "Shift+F6", "Alt+Backspace".
    static std::string KeyText(const VQCommandKey& key);
    // The command a key gives in a table (VQCommandKeyTables); 0 when none.
    static uint32_t FindKey(uint8_t table, uint8_t modifiers, uint16_t virtualKey);
    // The key table of the document's accelerator table id (134 or 5004); 0 for another.
    static uint8_t KeyTableOf(uint32_t acceleratorTableId);

    // The prompts as a string table, for the status bar and the toolbars' tooltips.
    static const VQResourceModule& Prompts();
};
