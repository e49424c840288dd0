#pragma once
// The document's accelerator tables as data: the editing table (134), used while the
// presentation is edited on the stage (operating modes 1 and 11), and the limited table
// (5004: undo, redo and help) in every other mode. The frame binds the keys of the table
// the document chooses.

#include <cstdint>
#include <vector>

struct VQAccelerator {
    // Modifiers.
    static constexpr uint8_t kShift = 0x1;
    static constexpr uint8_t kControl = 0x2;
    static constexpr uint8_t kAlt = 0x4;

    uint8_t modifiers;
    uint16_t virtualKey;  // Windows virtual-key code
    uint32_t command;
};

class VQDocumentAccelerators {
public:
    static constexpr uint32_t kEditingTable = 134;
    static constexpr uint32_t kLimitedTable = 5004;

    // Commands of the tables.
    static constexpr uint32_t kCommandUndo = 57643;
    static constexpr uint32_t kCommandRedo = 57644;

    // The table of an operating mode (10 when there is no presentation).
    static uint32_t TableForMode(int32_t operatingMode);
    static const std::vector<VQAccelerator>& GetTable(uint32_t tableId);
    // The command a key gives in a table, or 0.
    static uint32_t FindCommand(uint32_t tableId, uint8_t modifiers, uint16_t virtualKey);
};
