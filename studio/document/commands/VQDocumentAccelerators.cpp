#include "studio/document/commands/VQDocumentAccelerators.h"

namespace {

// Windows virtual-key codes of the tables.
constexpr uint16_t kKeyBack = 0x08;
constexpr uint16_t kKeyPrior = 0x21;
constexpr uint16_t kKeyNext = 0x22;
constexpr uint16_t kKeyInsert = 0x2D;
constexpr uint16_t kKeyDelete = 0x2E;
constexpr uint16_t kKeyF1 = 0x70;
constexpr uint16_t kKeyF6 = 0x75;

constexpr uint8_t S = VQAccelerator::kShift;
constexpr uint8_t C = VQAccelerator::kControl;
constexpr uint8_t A = VQAccelerator::kAlt;

const std::vector<VQAccelerator> kEditingKeys = {
    {S, kKeyF1, 57669},          // context help
    {C, 'C', 57634},             // copy
    {C, kKeyInsert, 57634},
    {S, kKeyDelete, 57635},      // cut
    {C, 'X', 57635},
    {C, kKeyDelete, 33221},      // delete actor
    {0, kKeyNext, 33226},        // move selection back
    {C, kKeyNext, 33224},        // move selection to back
    {C, kKeyPrior, 33223},       // move selection to front
    {0, kKeyPrior, 33225},       // move selection up
    {C, 'V', 57637},             // paste
    {S, kKeyInsert, 57637},
    {C, 'Y', 57644},             // redo
    {C | S, kKeyDelete, 33317},  // remove selection (transition off the stage)
    {C, 'A', 57642},             // select all
    {A, kKeyBack, 57643},        // undo
    {C, 'Z', 57643},
    {C, 'N', 57600},             // new
    {C, 'O', 57601},             // open
    {C, 'P', 57607},             // print
    {C, 'S', 57603},             // save
    {0, kKeyF1, 57670},          // help
    {0, kKeyF6, 57680},          // next pane
    {S, kKeyF6, 57681},          // previous pane
};

const std::vector<VQAccelerator> kLimitedKeys = {
    {S, kKeyF1, 57669}, {C, 'Y', 57644}, {A, kKeyBack, 57643}, {C, 'Z', 57643}, {0, kKeyF1, 57670},
};

}  // namespace

uint32_t VQDocumentAccelerators::TableForMode(int32_t operatingMode) {
    return operatingMode == 1 || operatingMode == 11 ? kEditingTable : kLimitedTable;
}

const std::vector<VQAccelerator>& VQDocumentAccelerators::GetTable(uint32_t tableId) {
    return tableId == kEditingTable ? kEditingKeys : kLimitedKeys;
}

uint32_t VQDocumentAccelerators::FindCommand(uint32_t tableId, uint8_t modifiers, uint16_t virtualKey) {
    for (const VQAccelerator& key : GetTable(tableId))
        if (key.modifiers == modifiers && key.virtualKey == virtualKey) return key.command;
    return 0;
}
