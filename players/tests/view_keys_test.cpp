// The toolkit's key-down and character events joined into the player's key presses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/toolkit/VQToolkitLateSettle.h"
#include "platform/toolkit/VQToolkitSizeRestore.h"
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
        // A character of another script has no key code: its code point is no special key
        // (U+013A is the code of Left, U+0144 of keypad 0, U+015F of F12).
        {"non-ASCII character alone", {{'c', 0x13A}, {'c', 0x144}, {'c', 0x15F}},
         "down 0 314;up 0 0;down 0 324;up 0 0;down 0 351;up 0 0;"},
    };
    for (const auto& c : cases) EXPECT_EQ(Join(c.events), c.joined) << c.what;
}

// After full screen the window takes back the size wanted, whatever size the window
// manager's events report first or last; later sizes (the user's) are left alone.
TEST(ToolkitSizeRestore, LeavingFullScreenAsksForTheWantedSizeUntilTheWindowHasIt) {
    VQToolkitSizeRestore restore;
    restore.SetWanted(800, 600);
    restore.OnEnterFullScreen(1920, 1080);
    EXPECT_FALSE(restore.OnSize(1920, 1080, true, 0));
    ASSERT_TRUE(restore.OnLeaveFullScreen(1000));
    // The window manager's own size arrives after the program's: asked for again.
    EXPECT_FALSE(restore.OnSize(800, 600, false, 1010));
    EXPECT_TRUE(restore.OnSize(640, 505, false, 1020));
    EXPECT_FALSE(restore.OnSize(800, 600, false, 1030));
    // Long after, the user's sizes stay.
    EXPECT_FALSE(restore.OnSize(700, 500, false, 1000 + VQToolkitSizeRestore::kWindowMs + 1));
    EXPECT_FALSE(restore.IsRestoring());
    // A window manager that never gives in is asked a bounded number of times.
    restore.OnLeaveFullScreen(5000);
    int requests = 1;
    for (int i = 0; i < 50; ++i) requests += restore.OnSize(640, 505, false, 5001) ? 1 : 0;
    EXPECT_EQ(requests, VQToolkitSizeRestore::kMaxRequests);
    // Without a size asked for, the size before full screen is the one wanted.
    VQToolkitSizeRestore unset;
    unset.OnEnterFullScreen(812, 640);
    ASSERT_TRUE(unset.OnLeaveFullScreen(0));
    EXPECT_TRUE(unset.OnSize(640, 505, false, 10));
    EXPECT_EQ(unset.GetWantedWidth(), 812);
    EXPECT_EQ(unset.GetWantedHeight(), 640);
}

// A window manager slower than the frame's wait gives the size asked for after the view
// settled at its start-up size: that size ends the watch, once; with another view size it
// settles the view again, with the same one it only makes that size the lasting one. A
// settle that came of the manager's own size and sizes other than the one asked for end
// nothing; later sizes change nothing.
TEST(ToolkitLateSettle, TheSizeAskedForAfterAForcedSettleSettlesTheViewOnceMore) {
    using Outcome = VQToolkitLateSettle::Outcome;
    struct Case {
        const char* what;
        bool forced;
        int32_t width, height;
        bool askedSize;
        Outcome outcome;
        bool watchingAfter;
    };
    const Case cases[] = {
        {"the asked size after the wait ran out", true, 1000, 700, true, Outcome::kSettleAgain, false},
        {"the asked size came, the view kept its size", true, 200, 150, true, Outcome::kSizeFinal, false},
        {"the settle came of the manager's size", false, 1000, 700, true, Outcome::kNone, false},
        {"a size the program did not ask for", true, 1000, 700, false, Outcome::kNone, true},
        {"the size it settled at, not the asked one", true, 200, 150, false, Outcome::kNone, true},
    };
    for (const Case& c : cases) {
        VQToolkitLateSettle late;
        EXPECT_EQ(late.OnSize(1000, 700, true), Outcome::kNone) << c.what << ": before any settle";
        late.OnSettled(200, 150, c.forced);
        EXPECT_EQ(late.IsWatching(), c.forced) << c.what;
        EXPECT_EQ(late.OnSize(c.width, c.height, c.askedSize), c.outcome) << c.what;
        EXPECT_EQ(late.IsWatching(), c.watchingAfter) << c.what;
        // Once only: the user's sizes after it are the user's.
        if (c.outcome != Outcome::kNone) {
            EXPECT_EQ(late.OnSize(1200, 760, true), Outcome::kNone) << c.what << ": later";
        }
    }
}
