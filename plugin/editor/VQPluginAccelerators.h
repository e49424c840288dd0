#pragma once
// The plug-in editor's key table (accelerators 5003): keys by their Windows virtual-key
// code with Shift, Ctrl and Alt, and the command each gives. The first entry of a key
// wins: the second Ctrl+X of the table (the Output pane's toggle) is never reached, so
// Ctrl+X always cuts.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/toolkit/VQToolkit.h"

struct VQPluginAccelerator {
    static constexpr uint8_t kShift = 0x1, kControl = 0x2, kAlt = 0x4;
    uint8_t modifiers = 0;
    uint16_t virtualKey = 0;
    uint32_t command = 0;
};

class VQPluginAccelerators {
public:
    static std::span<const VQPluginAccelerator> Table();
    // The command of a key; 0 when the table has none.
    static uint32_t FindCommand(uint8_t modifiers, uint16_t virtualKey);
    // The table as the frame's shortcuts, each key once (its first entry).
    static std::vector<VQToolkitShortcut> Shortcuts();
};
