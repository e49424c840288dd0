// Key, Mouse, Stage, Selection and System through script and through the player's input.

#include <algorithm>

#include "script/builtins/VQRenderActionKey.h"
#include "script/builtins/VQRenderActionMouse.h"
#include "script/builtins/VQRenderActionSelection.h"
#include "script/builtins/VQRenderActionStage.h"
#include "script/exec/VQActionEngine.h"
#include "script/tests/script_steps.h"

using namespace steps;

class InputObjectsTest : public ScriptTest {};

TEST_F(InputObjectsTest, KeyCodeConstants) {
    const std::pair<const char*, int> constants[] = {
        {"BACKSPACE", 8}, {"TAB", 9},   {"ENTER", 13}, {"SHIFT", 16}, {"CONTROL", 17}, {"CAPSLOCK", 20},
        {"ESCAPE", 27},   {"SPACE", 32}, {"PGUP", 33},  {"PGDN", 34},  {"END", 35},     {"HOME", 36},
        {"LEFT", 37},     {"UP", 38},    {"RIGHT", 39}, {"DOWN", 40},  {"INSERT", 45},  {"DELETEKEY", 46},
    };
    for (const auto& [name, code] : constants) {
        A a;
        Get(a, std::string("Key.") + name).Trace();
        // The type is traced too, because a constant stored as the text "8" would print the same
        // as the number.
        Get(a, std::string("Key.") + name).TypeOf().Trace();
        EXPECT_EQ(Run(a), std::to_string(code) + "\nnumber\n") << name;
    }
}

TEST_F(InputObjectsTest, KeyCodesOfTheLastEventAndKeyListeners) {
    A setup;
    // Builds an object l whose named handlers trace "l." and their own name.
    Listener(setup, "l", {"onKeyDown", "onKeyUp"});
    // A listener whose handler is no function is passed over.
    setup.Push("m").Push("onKeyDown").Push("not a function").Push(1).InitObject().SetVariable();
    // An argument that starts with $ stands for the value of that variable; other text is passed
    // as it is.
    Call(setup, "Key.addListener", {"$m"}).Pop();
    Call(setup, "Key.addListener", {"$l"}).Pop();
    Call(setup, "Key.getCode").Trace();
    // Before the first key event the code is 0.
    ASSERT_EQ(Run(setup), "0\n");
    // Drops the setup's output, so that the next check sees only what the events trace.
    player.GetTraces().traces.clear();

    // The arguments are key code, character and event number. Event 6 reaches onKeyDown and event
    // 7 reaches onKeyUp.
    player.OnKey(65, 97, 6);
    player.OnKey(65, 97, 7);
    player.OnKey(16, 0, 8);  // neither down nor up: stored, not broadcast
    EXPECT_EQ(player.GetTraces().Text(), "l.onKeyDown\nl.onKeyUp\n");

    A a;
    Call(a, "Key.getCode").Trace();
    Call(a, "Key.getAscii").Trace();
    // Both values come from the last event, number 8 with code 16 and character 0, although no
    // listener heard of it.
    EXPECT_EQ(Run(a), "16\n0\n");
}

// Without an argument both methods give undefined. Without a host they give false, even where the
// state table says down and toggled. The text "65" counts as the number, and 65 + 65536 = 65601
// keeps 65 in its low 16 bits.
TEST_F(InputObjectsTest, KeyStatesComeFromTheHost) {
    struct Case {
        bool host;
        bool down, toggled, insert;
        std::vector<Arg> arguments;
        const char* isDown;
        const char* isToggled;
    };
    const Case cases[] = {
        {true, true, false, false, {}, "undefined", "undefined"},
        {false, true, true, false, {65}, "false", "false"},
        {true, true, false, false, {65}, "true", "false"},
        {true, false, true, false, {"65"}, "false", "true"},
        {true, true, true, false, {65 + 65536}, "true", "true"},  // truncated to 16 bits
        // Insert: toggled when the host's answer equals the application's insert flag.
        {true, false, true, true, {45}, "false", "true"},
        {true, false, false, false, {45}, "false", "true"},
        {true, false, true, false, {45}, "false", "false"},
    };
    for (const Case& c : cases) {
        player.m_hostKeys = c.host;
        player.m_keyStates.clear();
        // Both keys get the row's state, so the row's argument alone decides which one is asked
        // about.
        player.m_keyStates[65] = {c.down, c.toggled};
        player.m_keyStates[45] = {c.down, c.toggled};
        // The flag lives in the Key object and lasts from row to row, so each row has to set it
        // again.
        player.GetKeyObject()->SetInsertFlag(c.insert);
        A a;
        Call(a, "Key.isDown", c.arguments).Trace();
        Call(a, "Key.isToggled", c.arguments).Trace();
        EXPECT_EQ(Run(a), std::string(c.isDown) + "\n" + c.isToggled + "\n") << &c - cases;
    }
}

TEST_F(InputObjectsTest, AddingAndRemovingListeners) {
    A a;
    Listener(a, "l", {"onMouseDown"});
    Call(a, "Mouse.addListener", {"$l"}).Trace();
    // The second add makes no second entry, which is why the first removal below answers true and
    // the next one false.
    Call(a, "Mouse.addListener", {"$l"}).Pop();  // kept once
    Call(a, "Mouse.removeListener", {"$l"}).Trace();
    Call(a, "Mouse.removeListener", {"$l"}).Trace();  // not registered any more
    Call(a, "Mouse.removeListener").Trace();
    Call(a, "Mouse.addListener", {"$l"}).Pop();
    Call(a, "Mouse.addListener", {"$l"}).Pop();
    EXPECT_EQ(Run(a), "undefined\ntrue\nfalse\nfalse\n");
    player.GetTraces().traces.clear();
    player.OnMouse(4);
    // One line for two adds: the listener is called once per event.
    EXPECT_EQ(player.GetTraces().Text(), "l.onMouseDown\n");

    // On another this the methods drop their arguments and give undefined.
    A other;
    other.Push("o").Push(0).InitObject().SetVariable();
    // The object and the name "remove" wait on the stack while Get adds the function, which
    // completes what SetMember needs.
    other.Push("o").GetVariable().Push("remove");
    Get(other, "Mouse.removeListener").SetMember();
    Call(other, "o.remove", {"$l"}).Trace();
    other.Push("k").Push(1).Push("x").Push(1).InitObject().SetVariable();
    Call(other, "Key.addListener", {"$k"}).Pop();
    Call(other, "Key.removeListener", {"$l"}).Trace();  // registered with Mouse, not Key
    EXPECT_EQ(Run(other), "undefined\nfalse\n");
    // The one Key listener is k. The one Mouse listener is l, left from the double add in the
    // first program; the failed removals did not touch it.
    EXPECT_EQ(player.GetKeyObject()->GetListenerCount(), 1);
    EXPECT_EQ(player.GetMouseObject()->GetListenerCount(), 1);

    // A new movie in level 0 clears every listener array.
    player.ClearBuiltinListeners();
    EXPECT_EQ(player.GetKeyObject()->GetListenerCount(), 0);
    EXPECT_EQ(player.GetMouseObject()->GetListenerCount(), 0);
}

// The handlers run in the order they were added, so first removes itself before second has had its
// turn. In the first event second must still be called, although the list has become shorter
// meanwhile; in the second event it is the only one left.
TEST_F(InputObjectsTest, AListenerThatRemovesItselfDoesNotHideTheNext) {
    A a;
    a.Push("first").Push(0).InitObject().SetVariable();
    A body;
    body.Push("first moves").Trace();
    Call(body, "Mouse.removeListener", {"$first"}).Pop();
    a.Push("first").GetVariable().Push("onMouseMove").DefineFunction("", {}, body).SetMember();
    Listener(a, "second", {"onMouseMove"});
    Call(a, "Mouse.addListener", {"$first"}).Pop();
    Call(a, "Mouse.addListener", {"$second"}).Pop();
    ASSERT_EQ(Run(a), "");
    player.OnMouse(3);
    player.OnMouse(3);
    EXPECT_EQ(player.GetTraces().Text(), "first moves\nsecond.onMouseMove\nsecond.onMouseMove\n");
}

TEST_F(InputObjectsTest, MouseEventsAndTheCursor) {
    A a;
    Listener(a, "l", {"onMouseMove", "onMouseDown", "onMouseUp"});
    Call(a, "Mouse.addListener", {"$l"}).Pop();
    ASSERT_EQ(Run(a), "");
    // Events 3, 4 and 5 are move, down and up. Events 6 and 0 match no handler and trace nothing.
    for (int event : {3, 4, 5, 6, 0}) player.OnMouse(event);
    EXPECT_EQ(player.GetTraces().Text(), "l.onMouseMove\nl.onMouseDown\nl.onMouseUp\n");

    // Without a host window 1; with one, the callback's answer (the cursor was visible).
    A cursor;
    Call(cursor, "Mouse.hide").Trace();
    EXPECT_EQ(Run(cursor), "1\n");
    player.m_hostCursor = true;
    A host;
    Call(host, "Mouse.hide").Trace();
    Call(host, "Mouse.hide").Trace();
    Call(host, "Mouse.show", {"ignored"}).Trace();
    Call(host, "Mouse.show").Trace();
    // Each answer tells the state before the call: the first hide finds the cursor visible (1),
    // the second finds it hidden (0), the first show still finds it hidden (0) and the last finds
    // it visible (1).
    EXPECT_EQ(Run(host), "1\n0\n0\n1\n");
}

// The stored text has at most one letter for each direction, the horizontal one first. L wins over
// R, so "LR" becomes "L". T wins over B, so "bottom right", which contains b, t and r, becomes
// "RT". The parsed values are 16 left, 32 right, 64 top and 128 bottom, with 256 for a direction
// without a letter.
TEST_F(InputObjectsTest, StageAlignIsStoredInCapitals) {
    struct Case {
        Arg value;
        const char* stored;
        int horizontal, vertical;
    };
    const Case cases[] = {
        {"tl", "LT", 16, 64},          {"br", "RB", 32, 128}, {"bottom right", "RT", 32, 64},
        {"x", "", 256, 256},           {"TR", "RT", 32, 64},  {"LR", "L", 16, 256},
        {"b", "B", 256, 128},          {12, "", 256, 256},
    };
    for (const Case& c : cases) {
        // Cleared for each row, because the check below wants exactly one invalidateStage: the
        // assignment asks for it and the reads add nothing.
        player.m_commands.clear();
        A a;
        Set(a, "Stage.align", c.value);
        Get(a, "Stage.align").Trace();
        EXPECT_EQ(Run(a), std::string(c.stored) + "\n");
        VQRenderActionStage* stage = player.GetStageObject();
        EXPECT_EQ(stage->ParseHorizontalAlign(), c.horizontal) << c.stored;
        EXPECT_EQ(stage->ParseVerticalAlign(), c.vertical) << c.stored;
        EXPECT_EQ(player.m_commands, std::vector<std::string>{"invalidateStage"});
    }
}

TEST_F(InputObjectsTest, StageScaleModeAndSize) {
    // Movie bounds are in twips, 20 to the pixel, so 11000 by 8000 is 550 by 400. The view
    // rectangle is already in pixels.
    player.SetMovieBounds(VQRect(0, 0, 11000, 8000));
    player.SetViewRect(VQRect(0, 0, 640, 480), false);
    struct Case {
        const char* written;
        int parsed;
        const char* size;
    };
    // Stage reports the view size only in mode 3 and the movie size otherwise. Names match in any
    // case but must match entirely: "noScale " with its trailing space falls back to mode 0. The
    // script reads back the text as it was written, even when it names no mode.
    const Case cases[] = {
        {"showAll", 0, "550 400"},  {"exactFit", 1, "550 400"}, {"NOBORDER", 2, "550 400"},
        {"NOSCALE", 3, "640 480"},  {"none", 0, "550 400"},     {"noScale ", 0, "550 400"},
    };
    for (const Case& c : cases) {
        A a;
        Set(a, "Stage.scaleMode", c.written);
        Get(a, "Stage.scaleMode").Trace();
        // Width, a space and height are joined on the stack, so one traced line carries both.
        Get(a, "Stage.width").Push(" ").Add2();
        Get(a, "Stage.height").Add2().Trace();
        EXPECT_EQ(Run(a), std::string(c.written) + "\n" + c.size + "\n");
        EXPECT_EQ(player.GetStageObject()->ParseScaleMode(), c.parsed) << c.written;
    }

    // showMenu keeps a boolean.
    A a;
    Get(a, "Stage.showMenu").Trace();
    // Whatever is assigned becomes a boolean: 0 reads back as false and "yes" as true.
    Set(a, "Stage.showMenu", 0);
    Get(a, "Stage.showMenu").Trace();
    Set(a, "Stage.showMenu", "yes");
    Get(a, "Stage.showMenu").Trace();
    EXPECT_EQ(Run(a), "true\nfalse\ntrue\n");

    // The player names a mode by number.
    player.GetStageObject()->SetScaleModeName(2);
    EXPECT_EQ(player.GetStageObject()->GetScaleMode().ToUtf8(), "noBorder");
    // A number that stands for no mode leaves the name as it was.
    player.GetStageObject()->SetScaleModeName(7);
    EXPECT_EQ(player.GetStageObject()->GetScaleMode().ToUtf8(), "noBorder");
}

TEST_F(InputObjectsTest, StageTellsItsListenersOfResizesOnlyWithoutScaling) {
    A a;
    Listener(a, "l", {"onResize"});
    Call(a, "Stage.addListener", {"$l"}).Pop();
    ASSERT_EQ(Run(a), "");
    player.SetViewRect(VQRect(0, 0, 100, 100), false);  // showAll: quiet
    // Mode 3 is noScale. The two view changes and the direct BroadcastResize call give a single
    // onResize line between them.
    player.GetStageObject()->SetScaleModeName(3);
    player.SetViewRect(VQRect(0, 0, 200, 100), false);
    player.GetStageObject()->BroadcastResize(true);
    EXPECT_EQ(player.GetTraces().Text(), "l.onResize\n");
}

// Puts three kinds of object on the root, so the tests can tell what a text field, a button and a
// clip each do with the focus. The objects record in m_requests what the player asks of them.
class SelectionTest : public ScriptTest {
protected:
    void SetUp() override {
        entry = player.GetRoot()->AddChildObject(kActionTextField, VQString(u"entry"), 1);
        button = player.GetRoot()->AddChildObject(kActionButton, VQString(u"button"), 2);
        clip = player.GetRoot()->AddChildClip(VQString(u"clip"), 3);
    }
    VQTestDisplayObject* entry = nullptr;
    VQTestDisplayObject* button = nullptr;
    VQTestMovieClip* clip = nullptr;
};

// The order of the rows matters, because the focus lasts from one to the next: the row for
// "nowhere" still finds the clip focused by the row before it. A target may be given as a path or
// as the object itself. The three indexes are those of the focused text field and -1 for any other
// focus.
TEST_F(SelectionTest, FocusAndTheIndexesOfAFocusedTextField) {
    entry->m_selectionBegin = 2;
    entry->m_caretIndex = 3;
    entry->m_selectionEnd = 5;
    struct Case {
        std::vector<Arg> target;
        const char* setFocus;
        const char* getFocus;
        const char* indexes;
    };
    const Case cases[] = {
        {{}, "undefined", "null", "-1 -1 -1"},
        {{"entry"}, "true", "_level0.entry", "2 3 5"},
        {{"button"}, "true", "_level0.button", "-1 -1 -1"},
        {{"clip"}, "true", "_level0.clip", "-1 -1 -1"},
        {{"nowhere"}, "undefined", "_level0.clip", "-1 -1 -1"},  // no such target: unchanged
        {{"$entry"}, "true", "_level0.entry", "2 3 5"},
    };
    for (const Case& c : cases) {
        A a;
        Call(a, "Selection.setFocus", c.target).Trace();
        Call(a, "Selection.getFocus").Trace();
        Call(a, "Selection.getBeginIndex").Push(" ").Add2();
        Call(a, "Selection.getCaretIndex").Add2().Push(" ").Add2();
        Call(a, "Selection.getEndIndex").Add2().Trace();
        EXPECT_EQ(Run(a), std::string(c.setFocus) + "\n" + c.getFocus + "\n" + c.indexes + "\n");
    }

    // setSelection reaches a focused text field with both arguments only.
    A a;
    // The last row left the focus on entry, so these calls are meant for it.
    Call(a, "Selection.setSelection", {1}).Pop();
    Call(a, "Selection.setSelection", {1, 4.5, 9}).Pop();
    ASSERT_EQ(Run(a), "");
    // The third argument is ignored and 4.5 arrives without being rounded.
    EXPECT_EQ(entry->m_requests.back(), "setSelection 1 4.5");
    EXPECT_EQ(std::count(entry->m_requests.begin(), entry->m_requests.end(), "setSelection 1 4.5"), 1);
}

// A move of the focus calls onKillFocus on the old object with the new one, then onSetFocus on the
// new object with the old one, and last the listeners with old and new. Each handler traces what
// it was given, so the text shows both the order and the arguments.
TEST_F(SelectionTest, MovingTheFocusTellsBothObjectsAndTheListeners) {
    A a;
    A killed;
    killed.Push("button.onKillFocus ").Push("p").GetVariable().Add2().Trace();
    a.Push("button").GetVariable().Push("onKillFocus").DefineFunction("", {"p"}, killed).SetMember();
    A set;
    set.Push("clip.onSetFocus ").Push("p").GetVariable().Add2().Trace();
    a.Push("clip").GetVariable().Push("onSetFocus").DefineFunction("", {"p"}, set).SetMember();
    // The 2 makes the handler trace its two arguments, separated by a comma.
    Listener(a, "l", {"onSetFocus"}, 2);
    Call(a, "Selection.addListener", {"$l"}).Pop();
    Call(a, "Selection.setFocus", {"button"}).Pop();
    // Nothing had the focus before, so the old object is null. The button has no onSetFocus
    // handler and adds no line of its own.
    ASSERT_EQ(Run(a), "l.onSetFocus null,_level0.button\n");

    A move;
    Call(move, "Selection.setFocus", {"clip"}).Pop();
    EXPECT_EQ(Run(move),
              "button.onKillFocus _level0.clip\nclip.onSetFocus _level0.button\n"
              "l.onSetFocus _level0.button,_level0.clip\n");
    // The objects themselves are told as well as their script handlers. The button's setFocus
    // dates from the first program and its killFocus from this move.
    EXPECT_EQ(button->m_requests, std::vector<std::string>({"setFocus", "killFocus"}));
    EXPECT_EQ(clip->m_requests, std::vector<std::string>({"setFocus"}));

    // The focused object already: nothing is called.
    A again;
    Call(again, "Selection.setFocus", {"$clip"}).Trace();
    EXPECT_EQ(Run(again), "true\n");
    // Still the single setFocus from before: an object that keeps the focus is not told again,
    // though the call answers true.
    EXPECT_EQ(clip->m_requests.size(), 1u);

    // Keys and the caret go to the focused object only.
    player.OnKey(13, 13, 6);
    VQRenderActionSelection* selection = player.GetSelectionObject();
    EXPECT_FALSE(selection->ToggleCaret());  // a clip shows no caret
    EXPECT_EQ(clip->m_requests, std::vector<std::string>({"setFocus", "key 6"}));
    EXPECT_TRUE(button->m_requests.size() == 2);
    A toEntry;
    Call(toEntry, "Selection.setFocus", {"entry"}).Pop();
    // The traced text is not compared here, because this move calls the listener again; only the
    // new focus is needed.
    Run(toEntry);
    EXPECT_TRUE(selection->ToggleCaret());  // the flag was on: now off
    EXPECT_TRUE(selection->ToggleCaret());
    // Two toggles give one request each, off and then on, after the setFocus that came with the
    // focus.
    EXPECT_EQ(entry->m_requests, std::vector<std::string>({"setFocus", "caret off", "caret on"}));

    // Clearing drops the listeners and the focus.
    selection->Clear();
    EXPECT_TRUE(selection->GetFocus().IsNull());
    EXPECT_EQ(selection->GetListenerCount(), 0);
}

TEST_F(InputObjectsTest, SystemCapabilities) {
    const std::pair<const char*, const char*> values[] = {
        {"hasAudioEncoder", "false"}, {"hasAccessibility", "false"},   {"hasAudio", "true"},
        {"hasMP3", "true"},           {"language", "en"},              {"manufacturer", "Harrow Lantic"},
        {"os", "WIN"},                {"pixelAspectRatio", "1"},       {"screenColor", "undefined"},
        {"screenDPI", "96"},          {"version", "WIN 8,00,00,00"},   {"hasVideoEncoder", "false"},
        {"screenResolution.x", "undefined"}, {"screenResolution.y", "undefined"},
    };
    // Each value is read, assigned and read again. Both reads must agree, which shows the members
    // as read-only. That holds for the undefined ones too: the assignment does not give them a
    // value.
    for (const auto& [name, value] : values) {
        A a;
        std::string path = std::string("System.capabilities.") + name;
        Get(a, path).Trace();
        Set(a, path, "changed");
        Get(a, path).Trace();
        EXPECT_EQ(Run(a), std::string(value) + "\n" + value + "\n") << name;
    }
    A a;
    // screenResolution is an object even though its x and y are undefined, so a script can go
    // through it without a missing step in the path.
    Get(a, "System.capabilities.screenResolution").TypeOf().Trace();
    Get(a, "System").TypeOf().Trace();
    Get(a, "System").Trace();
    EXPECT_EQ(Run(a), "object\nobject\n[object Object]\n");
}

TEST_F(InputObjectsTest, ARegisteredListenerStaysAliveWithoutOtherReferences) {
    A a;
    Listener(a, "l", {"onMouseUp"});
    Set(a, "l.self", "$l");  // a cycle, left to the collector once nothing else holds it
    Call(a, "Mouse.addListener", {"$l"}).Pop();
    // Delete2 takes the name and leaves its result, which is popped. Afterwards only the Mouse
    // object's listener list leads to the object.
    a.Push("l").Delete2().Pop();
    ASSERT_EQ(Run(a), "");
    // The object refers to itself, so this collection would remove it if the listener list did not
    // count as a holder. The mouse event that follows shows that its handler can still be called.
    VQActionEngine::Get().GetHeap().Collect();
    player.OnMouse(5);
    EXPECT_EQ(player.GetTraces().Text(), "l.onMouseUp\n");
    EXPECT_EQ(player.GetMouseObject()->GetListenerCount(), 1);
}
