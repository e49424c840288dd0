#pragma once
// The keys of the toolkit's key events as the player takes them: a Windows virtual-key
// code and a UTF-16 character (0 for keys that make none). This is the one table between
// the two; it holds the toolkit's documented key-code values as plain integers, so the
// platform layer builds without the toolkit.

#include <cstdint>

struct VQPlayerKey {
    uint16_t virtualKey = 0;  // 0: a key the player does not know
    uint16_t character = 0;
};

// toolkitKeyCode: the key event's key code (ASCII for character keys, 300 and up for the
// special keys); unicode: the event's character (0 when there is none). Characters beyond
// the first plane give 0.
VQPlayerKey VQPlayerKeyFromToolkit(int toolkitKeyCode, uint32_t unicode);

// The toolkit's key code of a Windows virtual-key code, for shortcuts: letters and digits
// as their capitals and digits, F1 .. F24, and the special keys of the table (the main
// keys, not the keypad's); 0 for a key without one.
int VQToolkitKeyOfVirtualKey(uint16_t virtualKey);
