#include "platform/input/VQToolkitKeys.h"

namespace {
// The toolkit's special keys, from its key-code enumeration (back 8 ... delete 127, then
// the keys from 300 on), with the virtual key each stands for and the character the key
// makes when the event carries none.
struct SpecialKey {
    int toolkit;
    uint16_t virtualKey;
    uint16_t character;
};

constexpr SpecialKey kSpecialKeys[] = {
    {8, 0x08, 8},      {9, 0x09, 9},      {13, 0x0D, 13},    {27, 0x1B, 27},   {32, 0x20, 32},
    {127, 0x2E, 127},  // delete
    {301, 0x01, 0},    {302, 0x02, 0},    {303, 0x03, 0},    {304, 0x04, 0},   {305, 0x0C, 0},  // buttons, cancel, clear
    {306, 0x10, 0},    {307, 0x12, 0},    {308, 0x11, 0},    {309, 0x5D, 0},   // shift, alt, control, menu
    {310, 0x13, 0},    {311, 0x14, 0},    {312, 0x23, 0},    {313, 0x24, 0},   // pause, caps lock, end, home
    {314, 0x25, 0},    {315, 0x26, 0},    {316, 0x27, 0},    {317, 0x28, 0},   // arrows
    {318, 0x29, 0},    {319, 0x2A, 0},    {320, 0x2B, 0},    {321, 0x2C, 0},   // select, print, execute, snapshot
    {322, 0x2D, 0},    {323, 0x2F, 0},                                         // insert, help
    {334, 0x6A, '*'},  {335, 0x6B, '+'},  {336, 0x6C, 0},    {337, 0x6D, '-'}, {338, 0x6E, '.'},
    {339, 0x6F, '/'},  {364, 0x90, 0},    {365, 0x91, 0},    {366, 0x21, 0},   {367, 0x22, 0},  // page up, down
    {368, 0x20, 32},   {369, 0x09, 9},    {370, 0x0D, 13},                     // keypad space, tab, enter
    {375, 0x24, 0},    {376, 0x25, 0},    {377, 0x26, 0},    {378, 0x27, 0},   {379, 0x28, 0},
    {380, 0x21, 0},    {381, 0x22, 0},    {382, 0x23, 0},    {383, 0x0C, 0},   {384, 0x2D, 0},
    {385, 0x2E, 127},  {386, 0xBB, '='},  {387, 0x6A, '*'},  {388, 0x6B, '+'}, {389, 0x6C, 0},
    {390, 0x6D, '-'},  {391, 0x6E, '.'},  {392, 0x6F, '/'},  {393, 0x5B, 0},   {394, 0x5C, 0},
    {395, 0x5D, 0},
};

// Punctuation keys of a US layout: the virtual key of the key that makes the character,
// shifted or not.
struct PunctuationKey {
    char plain, shifted;
    uint16_t virtualKey;
};

constexpr PunctuationKey kPunctuation[] = {
    {';', ':', 0xBA}, {'=', '+', 0xBB}, {',', '<', 0xBC}, {'-', '_', 0xBD}, {'.', '>', 0xBE}, {'/', '?', 0xBF},
    {'`', '~', 0xC0}, {'[', '{', 0xDB}, {'\\', '|', 0xDC}, {']', '}', 0xDD}, {'\'', '"', 0xDE},
};

constexpr char kShiftedDigits[] = ")!@#$%^&*(";

uint16_t VirtualKeyOfCharacter(int code) {
    if (code >= 'a' && code <= 'z') return uint16_t(code - 'a' + 'A');
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return uint16_t(code);
    for (int digit = 0; digit < 10; ++digit)
        if (code == kShiftedDigits[digit]) return uint16_t('0' + digit);
    for (const PunctuationKey& key : kPunctuation)
        if (code == key.plain || code == key.shifted) return key.virtualKey;
    return 0;
}
}  // namespace

VQPlayerKey VQPlayerKeyFromToolkit(int toolkitKeyCode, uint32_t unicode) {
    VQPlayerKey key;
    key.character = unicode <= 0xFFFF ? uint16_t(unicode) : 0;
    if (toolkitKeyCode >= 324 && toolkitKeyCode <= 333) {
        // The keypad digits.
        key.virtualKey = uint16_t(0x60 + toolkitKeyCode - 324);
        if (!key.character) key.character = uint16_t('0' + toolkitKeyCode - 324);
        return key;
    }
    if (toolkitKeyCode >= 340 && toolkitKeyCode <= 363) {
        key.virtualKey = uint16_t(0x70 + toolkitKeyCode - 340);  // F1 .. F24
        return key;
    }
    for (const SpecialKey& special : kSpecialKeys)
        if (special.toolkit == toolkitKeyCode) {
            key.virtualKey = special.virtualKey;
            if (!key.character) key.character = special.character;
            return key;
        }
    if (toolkitKeyCode > 32 && toolkitKeyCode < 127) {
        key.virtualKey = VirtualKeyOfCharacter(toolkitKeyCode);
        if (!key.character && key.virtualKey) key.character = uint16_t(toolkitKeyCode);
        return key;
    }
    // A character key of another script: the character alone.
    key.virtualKey = 0;
    return key;
}

int VQToolkitKeyOfVirtualKey(uint16_t virtualKey) {
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) return virtualKey;
    if (virtualKey >= 0x70 && virtualKey <= 0x87) return 340 + (virtualKey - 0x70);  // F1 .. F24
    // The first key of the table that gives it: the main block's, listed before the keypad's.
    for (const SpecialKey& special : kSpecialKeys)
        if (special.virtualKey == virtualKey && virtualKey != 0) return special.toolkit;
    return 0;
}
