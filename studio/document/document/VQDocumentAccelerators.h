#pragma once
// Which of the document's two key tables applies: the editing table (134), used while
// the presentation is edited on the stage (operating modes 1 and 11), and the limited
// table (5004: undo, redo and help) in every other mode. The keys themselves are the
// command table's (studio/shell/commands); the frame binds those of the table the
// document chooses.

#include <cstdint>

class VQDocumentAccelerators {
public:
    static constexpr uint32_t kEditingTable = 134;
    static constexpr uint32_t kLimitedTable = 5004;

    // The table of an operating mode (10 when there is no presentation).
    static uint32_t TableForMode(int32_t operatingMode);
};
