#include <gtest/gtest.h>

#include <utility>

#include "platform/input/VQToolkitKeys.h"

namespace {
struct KeyCase {
    int toolkit;
    uint32_t unicode;
    uint16_t virtualKey;
    uint16_t character;
};

TEST(ToolkitKeysTest, KeysMapToVirtualKeysAndCharacters) {
    const KeyCase cases[] = {
        {'A', 'a', 'A', 'a'},          // a letter keeps the character the event made
        {'A', 'A', 'A', 'A'},          // shifted
        {'7', '&', '7', '&'},          // the digit key, shifted
        {';', ':', 0xBA, ':'},         // punctuation by its key
        {'/', 0, 0xBF, '/'},           // no character in the event: the key's own
        {8, 8, 0x08, 8},               // backspace
        {13, 0, 0x0D, 13},             // enter without a character still makes one
        {127, 0, 0x2E, 127},           // delete
        {314, 0, 0x25, 0},             // left arrow makes no character
        {317, 0, 0x28, 0},             // down
        {312, 0, 0x23, 0},             // end
        {322, 0, 0x2D, 0},             // insert
        {306, 0, 0x10, 0},             // shift
        {308, 0, 0x11, 0},             // control
        {366, 0, 0x21, 0},             // page up
        {324, 0, 0x60, '0'},           // keypad 0
        {333, '9', 0x69, '9'},         // keypad 9
        {370, 0, 0x0D, 13},            // keypad enter
        {340, 0, 0x70, 0},             // F1
        {351, 0, 0x7B, 0},             // F12
        {0, 0x00E9, 0, 0x00E9},        // a character of another layout: the character alone
        {0, 0x1F600, 0, 0},            // beyond the first plane: nothing
    };
    for (const KeyCase& c : cases) {
        const VQPlayerKey key = VQPlayerKeyFromToolkit(c.toolkit, c.unicode);
        EXPECT_EQ(key.virtualKey, c.virtualKey) << "toolkit key " << c.toolkit;
        EXPECT_EQ(key.character, c.character) << "toolkit key " << c.toolkit;
    }
}

// Shortcuts name keys by their virtual key: each goes to the main block's key, never the
// keypad's, and the key code leads back to the same virtual key.
TEST(ToolkitKeysTest, ShortcutKeysOfVirtualKeys) {
    const std::pair<uint16_t, int> cases[] = {
        {'A', 'A'}, {'Z', 'Z'},  {'9', '9'},  {0x70, 340}, {0x75, 345}, {0x87, 363},  // letters, digits, F1, F6, F24
        {0x08, 8},  {0x2E, 127}, {0x2D, 322}, {0x21, 366}, {0x22, 367},               // back, delete, insert, pages
        {0xFF, 0},  {0, 0},                                                           // unknown keys
    };
    for (const auto& [virtualKey, toolkit] : cases) {
        EXPECT_EQ(VQToolkitKeyOfVirtualKey(virtualKey), toolkit) << "virtual key " << virtualKey;
        if (toolkit) {
            EXPECT_EQ(VQPlayerKeyFromToolkit(toolkit, 0).virtualKey, virtualKey);
        }
    }
}
}  // namespace
