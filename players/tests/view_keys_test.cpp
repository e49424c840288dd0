// The toolkit's key-down and character events joined into the player's key presses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "players/view/VQViewKeys.h"

namespace {

// One toolkit event: 'd' key down (with a menu modifier when 'D'), 'c' character, 'u' up.
struct ToolkitEvent {
    char kind;
    int value;
};

std::string Join(const std::vector<ToolkitEvent>& events) {
    std::string out;
    VQViewKeyJoiner joiner([&out](int key, uint32_t character, bool down) {
        out += (down ? "down " : "up ") + std::to_string(key) + " " + std::to_string(character) + ";";
    });
    for (const ToolkitEvent& event : events) {
        switch (event.kind) {
        case 'd': joiner.OnKeyDown(event.value, false); break;
        case 'D': joiner.OnKeyDown(event.value, true); break;
        case 'c': joiner.OnChar(uint32_t(event.value)); break;
        default: joiner.OnKeyUp(event.value); break;
        }
    }
    return out;
}

}  // namespace

TEST(ViewKeyJoiner, KeysPassWithTheCharacterTypedAndKeysTheMenusTookNeverReachThePlayer) {
    constexpr int kLeft = 314, kShift = 306, kEscape = 27;
    const struct {
        const char* what;
        std::vector<ToolkitEvent> events;
        std::string joined;
    } cases[] = {
        // The key code of a letter is its capital; the character says what was typed.
        {"small letter", {{'d', 'A'}, {'c', 'a'}, {'u', 'A'}}, "down 65 97;up 65 0;"},
        {"capital letter", {{'d', kShift}, {'d', 'A'}, {'c', 'A'}, {'u', 'A'}, {'u', kShift}},
         "down 306 0;down 65 65;up 65 0;up 306 0;"},
        {"shifted digit", {{'d', '1'}, {'c', '!'}, {'u', '1'}}, "down 49 33;up 49 0;"},
        {"repeat", {{'d', 'B'}, {'c', 'b'}, {'d', 'B'}, {'c', 'b'}, {'u', 'B'}}, "down 66 98;down 66 98;up 66 0;"},
        // Keys that make no character pass at once.
        {"arrow", {{'d', kLeft}, {'u', kLeft}}, "down 314 0;up 314 0;"},
        {"escape", {{'d', kEscape}, {'c', 27}, {'u', kEscape}}, "down 27 27;up 27 0;"},
        // Alt+F opens the File menu: no character comes, nothing reaches the player.
        {"menu accelerator", {{'D', 'F'}, {'u', 'F'}}, ""},
        // Ctrl with a key the menus do not take: its control character comes.
        {"control key", {{'D', 'A'}, {'c', 1}, {'u', 'A'}}, "down 65 1;up 65 0;"},
        // A key whose character never came (and no modifier) passes before its release.
        {"no character event", {{'d', 'Q'}, {'u', 'Q'}}, "down 81 113;up 81 0;"},
        // A character of its own (an input method).
        {"character alone", {{'c', 'z'}}, "down 90 122;up 90 0;"},
    };
    for (const auto& c : cases) EXPECT_EQ(Join(c.events), c.joined) << c.what;
}
