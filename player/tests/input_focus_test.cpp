// Player input beyond the button state machine: a clip's hitArea standing in for its
// children, the focus a press takes away, and the key-press actions of clips.

#include <gtest/gtest.h>

#include "player/display/VQRenderActionButton.h"
#include "player/tests/PlayerTestSupport.h"
#include "script/builtins/VQRenderActionSelection.h"

namespace {
constexpr int32_t kPx = 20;  // twips a pixel

VQRenderMatrix At(int32_t x, int32_t y) { return VQRenderMatrix(65536, 0, 0, 65536, x * kPx, y * kPx); }

void Mouse(VQRenderer& player, int event, int x, int y) { player.OnMouse(VQPoint(x, y), event, event == 4, false, nullptr); }

void Click(VQRenderer& player, int x, int y) {
    Mouse(player, 3, x, y);
    Mouse(player, 4, x, y);
    Mouse(player, 5, x, y);
}

// Clip "btn" at (0, 0) shows a 100 px square child; clip "zone" at (300, 300) is a 50 px
// square. btn.onPress traces "press".
void BuildHitAreaStage(TestMovie& movie) {
    movie.Rectangle(1, VQRect(0, 0, 100 * kPx, 100 * kPx), 0xFF0000FF);
    movie.Rectangle(2, VQRect(0, 0, 50 * kPx, 50 * kPx), 0x00FF00FF);
    VQRenderSpriteDef* content = movie.Sprite(3, 1);
    movie.Place(content, 0, 1, 1);
    VQRenderSpriteDef* zone = movie.Sprite(4, 1);
    movie.Place(zone, 0, 2, 1);
    movie.Place(movie.root, 0, 3, 1, "btn", At(0, 0));
    movie.Place(movie.root, 0, 4, 2, "zone", At(300, 300));
}
}  // namespace

// Pushes btn and "hitArea" for a SetMember.
void setArea(VQActionAssembler& code) { code.Push("btn").GetVariable().Push("hitArea"); }

// A clip's hitArea is hit in its place: the clip's own children no longer count, the
// stand-in counts even when hidden, and a hitArea that contains the clip ends the walk.
TEST(PlayerInputFocus, HitAreaStandsInForTheClip) {
    using Build = void (*)(VQActionAssembler&);
    struct Case {
        const char* what;
        Build script;  // run on the root in frame 1 after the handler is set
        bool hitContent, hitZone;
    } cases[] = {
        {"no hitArea", [](VQActionAssembler&) {}, true, false},
        {"zone as hitArea", [](VQActionAssembler& code) { setArea(code); code.Push("zone").GetVariable().SetMember(); },
         false, true},
        {"hidden zone as hitArea",
         [](VQActionAssembler& code) {
             setArea(code);
             code.Push("zone").GetVariable().SetMember();
             code.Push("zone").GetVariable().Push("_visible").Push(false).SetMember();
         },
         false, true},
        {"a number as hitArea", [](VQActionAssembler& code) { setArea(code); code.Push(3).SetMember(); }, true, false},
        // Everything on the stage stands in, the clip's own children included, once.
        {"the root as hitArea", [](VQActionAssembler& code) { setArea(code); code.Push("_root").GetVariable().SetMember(); },
         true, true},
    };
    for (const Case& c : cases) {
        TestMovie movie(1);
        BuildHitAreaStage(movie);
        VQActionAssembler code;
        VQActionAssembler press;
        press.Push("press").Trace();
        SetHandler(code, "btn", "onPress", press);
        c.script(code);
        movie.Script(movie.root, 0, code.Stop());
        TracingPlayer player;
        player.Load(movie);
        player.Frames(1);
        VQPlayerDisplayObject* btn = player.Child(player.Root(), "btn");
        ASSERT_NE(btn, nullptr);
        // The instance that takes the mouse under a point.
        auto under = [&player](int x, int y) {
            Mouse(player, 3, x, y);
            return player.GetTrackedButton();
        };
        EXPECT_EQ(under(50, 50) == btn, c.hitContent) << c.what;
        EXPECT_EQ(under(320, 320) == btn, c.hitZone) << c.what;
        EXPECT_EQ(under(360, 360), nullptr) << c.what;
        // The mouse follows the same test: a press on the stand-in presses the clip.
        player.TakeText();
        Click(player, c.hitZone ? 320 : 50, c.hitZone ? 320 : 50);
        EXPECT_EQ(player.TakeText(), "press\n") << c.what;
    }
}

// A press on anything but the focused object takes the focus away; a press on the
// focused object keeps it. The listeners hear the change before the press handlers run.
TEST(PlayerInputFocus, PressElsewhereTakesTheFocusAway) {
    TestMovie movie(1);
    BuildHitAreaStage(movie);
    VQActionAssembler code;
    VQActionAssembler press, onSetFocus;
    press.Push("press").Trace();
    SetHandler(code, "btn", "onPress", press);
    SetHandler(code, "zone", "onPress", press);
    // listener = {onSetFocus: function (old, now) { trace("focus " + now); }}
    onSetFocus.Push("focus ").Push("now").GetVariable().Add2().Trace();
    code.Push("listener").Push(0).InitObject().DefineLocal();
    code.Push("listener").GetVariable().Push("onSetFocus").DefineFunction("", {"old", "now"}, onSetFocus).SetMember();
    code.Push("listener").GetVariable().Push(1).Push("Selection").GetVariable().Push("addListener").CallMethod().Pop();
    movie.Script(movie.root, 0, code.Stop());
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    VQRenderActionObject btn(player.Child(player.Root(), "btn"));
    player.GetSelectionObject()->SetFocus(&btn);
    EXPECT_EQ(player.TakeText(), "focus _level0.btn\n");
    Click(player, 50, 50);
    EXPECT_EQ(player.TakeText(), "press\n");
    Click(player, 320, 320);
    EXPECT_EQ(player.TakeText(), "focus null\npress\n");
    Click(player, 500, 500);  // nothing focused: nothing to hear
    EXPECT_EQ(player.TakeText(), "");
    player.GetSelectionObject()->SetFocus(&btn);
    player.TakeText();
    Click(player, 500, 500);
    EXPECT_EQ(player.TakeText(), "focus null\n");
}

// A clip's keyPress actions run for their key only: a character by its code, a key that
// makes no character by its SWF key-press code; queued on the clip, so "this" is the clip.
TEST(PlayerInputFocus, ClipKeyPressActionsRunForTheirKey) {
    TestMovie movie(1);
    movie.Rectangle(1, VQRect(0, 0, 10 * kPx, 10 * kPx), 0xFF0000FF);
    VQRenderSpriteDef* sprite = movie.Sprite(2, 1);
    movie.Place(sprite, 0, 1, 1);
    VQRenderPlaceObject* placement = movie.Place(movie.root, 0, 2, 1, "keys");
    auto block = [](const char* text) {
        VQActionAssembler code;
        code.Push(text).Push("_name").GetVariable().Add2().Trace();
        VQRenderDoAction actions;
        const std::vector<uint8_t> bytes = code.Bytes();
        actions.SetActionBytes(bytes.data(), int32_t(bytes.size()));
        return actions;
    };
    placement->AddKeyAction(1, block("left "));   // the Left arrow
    placement->AddKeyAction('a', block("a "));
    placement->AddKeyAction(13, block("enter "));
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    player.TakeText();
    struct Case {
        uint16_t key, character;
        int event;
        const char* trace;
    } cases[] = {
        {37, 0, 6, "left keys\n"},  {37, 0, 7, ""},         {65, 'a', 6, "a keys\n"},  {65, 'A', 6, ""},
        {13, 13, 6, "enter keys\n"}, {39, 0, 6, ""},        {16, 0, 6, ""},
    };
    for (const Case& c : cases) {
        player.OnKey(c.key, c.character, c.event, nullptr);
        EXPECT_EQ(player.TakeText(), c.trace) << c.key << " " << c.character << " " << c.event;
    }
}
