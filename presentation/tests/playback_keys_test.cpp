// The presenter's keys and clicks during a show on the sample theme: a table of key
// sequences and the scenes they reach.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/document/VQPresentation.h"
#include "presentation/testing/VQPresentationHarness.h"

namespace {

// Keys: a Windows key code and a character.
struct KeysPress {
    uint16_t code;
    // Decides how a press is sent: the table test compares this field with that of kClick to
    // choose between a click and a key.
    uint16_t character;
};
// Keys that type nothing carry character 0. kClick is a marker rather than a key: 0xFFFF occurs in
// no other constant, so it must stay unique here.
constexpr KeysPress kRight{39, 0}, kLeft{37, 0}, kDown{40, 0}, kSpace{32, 32}, kEnter{13, 13}, kEscape{27, 27},
    kInsert{45, 0}, kDelete{46, 0}, kB{66, u'b'}, kN{78, u'n'}, kClick{0, 0xFFFF};

// S1, S2 (with the branch S2.1.1, S2.1.2), S3, and S4 which moves on by itself after 2 s.
std::vector<VQHarnessScene> KeysShow() {
    VQHarnessScene waiting;
    waiting.delay = -1;
    VQHarnessScene branching = waiting;
    // The outer braces list the branches and the inner ones the scenes of one branch, so this is a
    // single branch of two scenes, named S2.1.1 and S2.1.2.
    branching.branches = {{waiting, waiting}};
    VQHarnessScene timed;
    timed.delay = 2000;
    return {waiting, branching, waiting, timed};
}

struct KeysCase {
    const char* what;
    std::vector<KeysPress> keys;
    // Must lie on the main line, because Right passes S2 without entering its branch.
    const char* start;  // the scene the keys start from (reached with Right)
    const char* reached;
    uint32_t options = 0;
};

}  // namespace

TEST(PlaybackKeys, KeySequencesReachTheirScenes) {
    // Down in the picker walks S1, S2, S2.1.1, S2.1.2, S3, S4, branch scenes included: from S1 two
    // Downs choose S2.1.1. N ends one scene further than Insert would: from S2 one Down gives
    // S2.1.2 instead of S2.1.1, and three give S4 instead of S3.
    const KeysCase cases[] = {
        {"right", {kRight}, "S1", "S2"},
        {"right at the last scene stays", {kRight, kRight}, "S4", "S4"},
        {"left", {kLeft}, "S3", "S2"},
        {"left at the head stays", {kLeft}, "S1", "S1"},
        {"down enters the branch", {kDown}, "S2", "S2.1.1"},
        {"down without a branch stays", {kDown}, "S3", "S3"},
        {"right inside a branch", {kDown, kRight}, "S2", "S2.1.2"},
        {"a branch ends where its scenes end", {kDown, kRight, kRight}, "S2", "S2.1.2"},
        {"space goes on", {kSpace}, "S1", "S2"},
        {"space at a timed scene waits for its time", {kSpace}, "S4", "S4"},
        {"enter takes the branch", {kEnter}, "S2", "S2.1.1"},
        {"enter without a branch goes on", {kEnter}, "S1", "S2"},
        {"the picker opens on the scene shown", {kInsert, kEnter}, "S2", "S2"},
        {"the picker's choice", {kInsert, kDown, kDown, kEnter}, "S1", "S2.1.1"},
        {"b opens the picker too", {kB, kDown, kEnter}, "S3", "S4"},
        {"the picker for the next scene", {kDelete, kEnter}, "S1", "S2"},
        {"n: the scene after the choice", {kN, kDown, kEnter}, "S2", "S2.1.2"},
        {"n at a branching scene's last choice", {kN, kDown, kDown, kDown, kEnter}, "S2", "S4"},
        {"escape closes the picker", {kInsert, kDown, kEscape, kRight}, "S1", "S2"},
        {"arrows do not move the show while the picker is open", {kInsert, kRight, kEnter}, "S1", "S1"},
        {"a click does nothing without click to advance", {kClick}, "S1", "S1"},
        {"a click goes on with click to advance", {kClick, kClick}, "S1", "S3", VQPresentation::kOptionClickToAdvance},
    };
    VQPresentationHarness h;
    ASSERT_TRUE(h.OpenTheme(VQPresentationHarness::ThemePath("plain")));
    for (const KeysCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(h.Load(KeysShow(), c.options));
        h.Play();
        h.Run(100);
        // S4 needs three presses. The bound matters because Right at the last scene stays there,
        // so a start name that is never reached would otherwise loop forever.
        for (int guard = 0; guard < 10 && h.CurrentName() != c.start; ++guard) {
            h.Key(kRight.code, kRight.character);
            h.Run(100);
        }
        ASSERT_EQ(h.CurrentName(), c.start);
        for (const KeysPress& key : c.keys) {
            if (key.character == kClick.character) h.Click(400, 300);
            else h.Key(key.code, key.character);
            // Each key meets the state the one before it left. The rows starting at S4 spend at
            // most 300 ms there, well within its 2000 ms delay.
            h.Run(100);
        }
        EXPECT_EQ(h.CurrentName(), c.reached);
        h.Stop();
    }
}

// Calls OnKey directly to see its answer: true when the show used the key, false when it is left
// to the player. The calls share one running show, so their order matters: Escape is refused
// before Insert opens the picker and taken afterwards.
TEST(PlaybackKeys, TheShowAnswersWhichKeysItTook) {
    VQPresentationHarness h;
    ASSERT_TRUE(h.OpenTheme(VQPresentationHarness::ThemePath("plain")));
    ASSERT_TRUE(h.Load(KeysShow()));
    VQPresentation* p = h.Presentation();
    auto taken = [&](KeysPress key, int event = 6) { return p->OnKey(&h.Renderer(), key.code, key.character, event, nullptr); };
    // Before the show nothing is taken.
    EXPECT_FALSE(taken(kRight));
    h.Play();
    h.Run(100);
    EXPECT_TRUE(taken(kRight));
    EXPECT_FALSE(taken(kRight, 7));      // key-up events are the player's
    EXPECT_TRUE(taken(kSpace));
    EXPECT_FALSE(taken({65, u'a'}));     // any other key goes to the player
    EXPECT_FALSE(taken(kEscape));        // Escape without the picker
    EXPECT_TRUE(taken(kInsert));         // the picker opens
    EXPECT_FALSE(taken(kDown));          // the picker's own keys reach the theme
    EXPECT_TRUE(taken(kEscape));
}

// With delay 0 a scene moves on unaided, with -1 it waits. The second Space therefore runs from S2
// through S3 and S4 to S5, and one Left must return to S2: stopping at S4 would only carry the
// show forward again.
TEST(PlaybackKeys, PreviousStepsBackOverScenesThatMovedOnByThemselves) {
    VQPresentationHarness h;
    ASSERT_TRUE(h.OpenTheme(VQPresentationHarness::ThemePath("plain")));
    VQHarnessScene waiting, passing;
    waiting.delay = -1;
    passing.delay = 0;
    ASSERT_TRUE(h.Load({waiting, waiting, passing, passing, waiting}));
    h.Play();
    h.Run(100);
    h.Key(kSpace.code, kSpace.character);
    h.Run(500);
    ASSERT_EQ(h.CurrentName(), "S2");
    h.Key(kSpace.code, kSpace.character);
    h.Run(500);
    ASSERT_EQ(h.CurrentName(), "S5");
    h.Key(kLeft.code);
    h.Run(50);
    EXPECT_EQ(h.CurrentName(), "S2");
}
