// The movie clip timeline and the child list: frame steps, goto forwards and backwards
// with survivors, clip events, automatic names and registered classes.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "player/tests/PlayerTestSupport.h"
#include "script/value/VQRenderActionVariable.h"

namespace {
VQActionAssembler TraceText(const char* text) {
    VQActionAssembler a;
    a.Push(text).Trace();
    return a;
}

double NumberMember(VQRenderActionObject* object, const char16_t* name) {
    VQRenderActionObject value;
    if (!object || !object->GetMember(name, value)) return -1;
    return value.Dereference()->ToNumber();
}
}  // namespace

TEST(Timeline, GotoForwardAndBackwardKeepsTheInstancesThatStay) {
    TestMovie movie(3);
    VQRenderSpriteDef* sprite = movie.Sprite(1, 1);
    (void)sprite;
    movie.Place(movie.root, 0, 1, 1, "a");
    movie.Place(movie.root, 1, 1, 2, "b");
    movie.Script(movie.root, 0, TraceText("frame 1"));
    movie.Script(movie.root, 1, TraceText("frame 2"));
    movie.Script(movie.root, 2, TraceText("frame 3"));
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    VQPlayerMovieClip* root = player.Root();
    ASSERT_NE(root, nullptr);
    root->Stop();
    // Forwards: frames 2 and 3 are applied, only the target's script runs.
    player.TakeText();
    root->GotoFrame(2, 0);
    player.RunPendingCalls();
    EXPECT_EQ(player.TakeText(), "frame 3\n");
    VQPlayerDisplayObject* a = player.Child(root, "a");
    VQPlayerDisplayObject* b = player.Child(root, "b");
    ASSERT_TRUE(a && b);
    a->SetMember(u"score", VQRenderActionObject(5));
    VQRenderActionObject holdB(b);
    // Backwards: the list is replayed from frame 1; the instance that matches survives with
    // its members, the one placed later leaves.
    root->GotoFrame(0, 0);
    player.RunPendingCalls();
    EXPECT_EQ(player.TakeText(), "frame 1\n");
    EXPECT_EQ(player.Child(root, "a"), a);
    EXPECT_EQ(NumberMember(a, u"score"), 5);
    EXPECT_EQ(player.Child(root, "b"), nullptr);
    EXPECT_TRUE(b->IsRemoved());
    // The parent's member still names the survivor.
    VQRenderActionObject member;
    ASSERT_TRUE(root->GetMember(u"a", member));
    EXPECT_EQ(member.Dereference(), a);
}

TEST(Timeline, PlayingPastTheLastFrameWrapsThroughTheBackwardPath) {
    TestMovie movie(2);
    movie.Sprite(1, 1);
    movie.Place(movie.root, 0, 1, 1, "a");
    movie.Place(movie.root, 1, 1, 2, "b");
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    VQPlayerDisplayObject* a = player.Child(player.Root(), "a");
    player.Frames(2);
    EXPECT_EQ(player.Root()->GetCurrentFrame(), 0);
    EXPECT_EQ(player.Child(player.Root(), "a"), a);
    EXPECT_EQ(player.Child(player.Root(), "b"), nullptr);
}

TEST(Timeline, GotoRules) {
    TestMovie movie(10);
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    VQPlayerMovieClip* root = player.Root();
    struct Case {
        const char* what;
        VQRenderActionObject frame;
        bool play;
        int expectedFrame;
        bool expectedStopped;
    } cases[] = {
        {"gotoAndStop(3)", VQRenderActionObject(3), false, 2, true},
        // A number below 1 does nothing at all, the play state included.
        {"gotoAndPlay(0)", VQRenderActionObject(0), true, 2, true},
        {"gotoAndPlay(1000)", VQRenderActionObject(1000), true, 9, false},
        {"gotoAndStop('nothing')", VQRenderActionObject(u"nothing"), false, 9, false},
        {"gotoAndStop('4')", VQRenderActionObject(u"4"), false, 3, true},
    };
    for (const Case& c : cases) {
        if (c.play) root->GotoAndPlay(c.frame);
        else root->GotoAndStop(c.frame);
        EXPECT_EQ(root->GetCurrentFrame(), c.expectedFrame) << c.what;
        EXPECT_EQ(root->IsStopped(), c.expectedStopped) << c.what;
    }
}

// The frame commands stop the clip, and a step past either end of the timeline does
// nothing (no rebuild of the frame, so its script does not run again).
TEST(Timeline, FrameCommandsStopTheClipAndNeverStepPastAnEnd) {
    TestMovie movie(3);
    movie.Script(movie.root, 0, TraceText("frame 1"));
    movie.Script(movie.root, 1, TraceText("frame 2"));
    movie.Script(movie.root, 2, TraceText("frame 3"));
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    VQPlayerMovieClip* root = player.Root();
    auto method = [](const char* name) {
        VQActionAssembler a;
        a.Push(0).Push("this").GetVariable().Push(name).CallMethod().Pop();
        return a;
    };
    struct Case {
        const char* what;
        VQActionAssembler code;
        int start;
        int expectedFrame;
        const char* expectedText;
    } cases[] = {
        {"NextFrame", VQActionAssembler().NextFrame(), 0, 1, "frame 2\n"},
        {"NextFrame on the last frame", VQActionAssembler().NextFrame(), 2, 2, ""},
        {"PreviousFrame", VQActionAssembler().PrevFrame(), 2, 1, "frame 2\n"},
        {"PreviousFrame on the first frame", VQActionAssembler().PrevFrame(), 0, 0, ""},
        {"GotoFrame 2", VQActionAssembler().GotoFrame(1), 0, 1, "frame 2\n"},
        {"GotoFrame past the end", VQActionAssembler().GotoFrame(7), 0, 0, ""},
        {"nextFrame()", method("nextFrame"), 1, 2, "frame 3\n"},
        {"nextFrame() on the last frame", method("nextFrame"), 2, 2, ""},
        {"prevFrame()", method("prevFrame"), 1, 0, "frame 1\n"},
        {"prevFrame() on the first frame", method("prevFrame"), 0, 0, ""},
    };
    for (const Case& c : cases) {
        root->GotoFrame(c.start, 0);
        root->Play();
        player.RunPendingCalls();
        player.TakeText();
        RunCodeOn(root, c.code);
        player.RunPendingCalls();
        EXPECT_EQ(root->GetCurrentFrame(), c.expectedFrame) << c.what;
        EXPECT_TRUE(root->IsStopped()) << c.what;
        EXPECT_EQ(player.TakeText(), c.expectedText) << c.what;
    }
}

TEST(Timeline, AOneFrameSpriteIgnoresGotosOnceShown) {
    TestMovie movie(1);
    TracingPlayer player;
    player.Load(movie);
    VQPlayerMovieClip* root = player.Root();
    EXPECT_EQ(root->GetCurrentFrame(), -1);
    player.Frames(1);
    EXPECT_EQ(root->GetCurrentFrame(), 0);
    root->GotoFrame(5, 0);
    root->GotoFrame(-3, 0);
    EXPECT_EQ(root->GetCurrentFrame(), 0);
}

// A placed clip hears the load handler it has when it is placed: one that the frame's
// script sets is not heard, whether the script stands before the placement or after it
// (the script runs after the placement either way). Without the mend the handler was
// looked up when the load ran, after a script standing before the placement had set it.
TEST(Timeline, ANewClipFiresLoadFirstAndEnterFrameFromTheNextFrame) {
    for (bool scriptFirst : {false, true}) {
        TestMovie movie(1);
        VQRenderSpriteDef* sprite = movie.Sprite(1, 1);
        movie.Script(sprite, 0, TraceText("child frame"));
        VQActionAssembler handlers;
        SetHandler(handlers, "child", "onLoad", TraceText("load"));
        SetHandler(handlers, "child", "onEnterFrame", TraceText("enterFrame"));
        if (scriptFirst) movie.Script(movie.root, 0, handlers);
        movie.Place(movie.root, 0, 1, 1, "child");
        if (!scriptFirst) movie.Script(movie.root, 0, handlers);
        TracingPlayer player;
        player.Load(movie);
        player.Frames(1);
        EXPECT_EQ(player.TakeText(), "child frame\n") << scriptFirst;
        player.Frames(2);
        EXPECT_EQ(player.TakeText(), "enterFrame\nenterFrame\n") << scriptFirst;
    }
}

// A clip placed with clip events hears the load handler it has when the call runs: one
// that a frame script queued before the call sets is heard (the script stands before the
// placement tag, so it runs first), and it takes the place of its class's. A clip placed
// without clip events still hears only the handler it had when placed (its class's).
// Without the mend the clip with clip events lost the handler the script set.
//
// The independent player (Ruffle 0.6.0), given these five movies written out as SWF
// files and played for 4 frames, traced:
//   1, 2: root frame / member load / child frame / ef action / ef action
//   3:    root frame / class load / child frame / ef action / ef action
//   4, 5: root frame / member load / child frame
// It looks the handler up when the call runs for a clip without clip events too (4, 5),
// which the standard player's traces do not show.
TEST(Timeline, AClipPlacedWithClipEventsHearsTheLoadHandlerAScriptSetBeforeTheCall) {
    const struct Case {
        bool events, registered, member;
        const char* text;
    } cases[] = {
        {true, false, true, "root frame\nmember load\nchild frame\nef action\nef action\n"},
        {true, true, true, "root frame\nmember load\nchild frame\nef action\nef action\n"},
        {true, true, false, "root frame\nclass load\nchild frame\nef action\nef action\n"},
        {false, false, true, "root frame\nchild frame\n"},
        {false, true, true, "root frame\nclass load\nchild frame\n"},
    };
    for (const Case& c : cases) {
        // The class is registered in the first frame; the second places the clip.
        TestMovie movie(4);
        VQRenderSpriteDef* sprite = movie.Sprite(1, 1, "sym");
        movie.Script(sprite, 0, TraceText("child frame"));
        if (c.registered) {
            // Cls = function () {}; Cls.prototype.onLoad = function () { trace("class load"); };
            // Object.registerClass("sym", Cls);
            VQActionAssembler define;
            define.Push("Cls").DefineFunction("", {}, VQActionAssembler()).SetVariable();
            define.Push("Cls").GetVariable().Push("prototype").GetMember().Push("onLoad");
            define.DefineFunction("", {}, TraceText("class load")).SetMember();
            define.Push("Cls").GetVariable().Push("sym").Push(2).Push("Object").GetVariable().Push("registerClass");
            define.CallMethod().Pop();
            movie.Script(movie.root, 0, define);
        }
        VQActionAssembler script;
        if (c.member) SetHandler(script, "c", "onLoad", TraceText("member load"));
        script.Push("root frame").Trace();
        movie.Script(movie.root, 1, script);
        VQRenderPlaceObject* place = movie.Place(movie.root, 1, 1, 1, "c");
        if (c.events) {
            place->SetPlaceFlags(place->GetPlaceFlags() | VQRenderPlaceObject::flagHasClipActions);
            const std::vector<uint8_t> bytes = TraceText("ef action").Bytes();
            place->ClipActionSlot(1).SetActionBytes(bytes.data(), int32_t(bytes.size()));
        }
        TracingPlayer player;
        player.Load(movie);
        player.Frames(4);
        EXPECT_EQ(player.TakeText(), c.text) << c.events << c.registered << c.member;
    }
}

// A level's root hears its load after its first frame's scripts, which set the handler;
// without the mend the load was queued (and its handler looked up) before them, so
// _root.onLoad never ran.
TEST(Timeline, ALevelsRootHearsTheLoadItsFirstFrameSets) {
    TestMovie movie(2);
    VQActionAssembler first;
    SetHandler(first, "this", "onLoad", TraceText("root load"));
    first.Push("frame 1").Trace();
    movie.Script(movie.root, 0, first);
    movie.Script(movie.root, 1, TraceText("frame 2"));
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    EXPECT_EQ(player.TakeText(), "frame 1\nroot load\n");
    player.Frames(2);
    EXPECT_EQ(player.TakeText(), "frame 2\nframe 1\n");
}

// The root of a movie of SWF 5 or older hears no onLoad, as in the standard player, in
// level 0 and in a loaded level; without the mend every root's onLoad ran.
TEST(Timeline, TheRootOfAnOldMovieHearsNoLoad) {
    VQActionAssembler first;
    SetHandler(first, "this", "onLoad", TraceText("root load"));
    first.Push("frame 1").Trace();
    const struct Case {
        int version, level;
        const char* text;
    } cases[] = {
        {4, 0, "frame 1\n"}, {5, 0, "frame 1\n"}, {5, 1, "frame 1\n"},
        {6, 0, "frame 1\nroot load\n"}, {8, 1, "frame 1\nroot load\n"},
    };
    for (const Case& c : cases) {
        TestMovie movie(1);
        TracingPlayer player;
        player.Load(movie);
        const std::vector<uint8_t> bytes = VQBuildTestMovie({first.Bytes()}, c.version);
        ASSERT_TRUE(player.LoadMovieBytes(bytes.data(), bytes.size(), u"old.swf", c.level));
        player.Frames(2);
        EXPECT_EQ(player.TakeText(), c.text) << "version " << c.version << " level " << c.level;
    }
}

namespace {
// Names of the instances under the clip, depth by depth ("-" for none), each followed by
// its own children's in braces.
std::string TimelineNameTree(VQRenderActionButton* clip) {
    std::string text;
    clip->GetChildren().ForEachByDepth([&](VQPlayerDisplayObject& child) {
        if (!text.empty()) text += ' ';
        text += child.GetName().IsEmpty() ? "-" : child.GetName().ToUtf8();
        if (auto* inner = dynamic_cast<VQRenderActionButton*>(&child); inner && inner->GetChildren().GetHead()) {
            text += '{';
            text += TimelineNameTree(inner);
            text += '}';
        }
    });
    return text;
}
}  // namespace

// Unnamed clips take their numbers from one sequence of the player, whatever their
// parent; shapes take none; a survivor of a backward rebuild keeps its name. Counted per
// parent, two live clips shared a name ("instance1" under the root and in its child).
TEST(Timeline, UnnamedInstancesAreNumberedAcrossThePlayer) {
    TestMovie movie(3);
    movie.Rectangle(5, VQRect(0, 0, 100, 100), 0xFF0000FF);
    movie.Sprite(6, 1);
    VQRenderSpriteDef* sprite = movie.Sprite(1, 1);
    movie.Place(sprite, 0, 5, 1);
    movie.Place(sprite, 0, 6, 2);
    movie.Place(movie.root, 0, 1, 1);
    movie.Place(movie.root, 0, 1, 2);
    movie.Remove(movie.root, 1, 1);
    movie.Place(movie.root, 2, 1, 3);
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    VQPlayerMovieClip* root = player.Root();
    EXPECT_EQ(TimelineNameTree(root), "instance1{- instance2} instance3{- instance4}");
    player.Frames(2);
    EXPECT_EQ(TimelineNameTree(root), "instance3{- instance4} instance5{- instance6}");
    // The loop back to the first frame places depth 1 afresh; depth 2 stays as it was.
    player.Frames(1);
    EXPECT_EQ(TimelineNameTree(root), "instance7{- instance8} instance3{- instance4}");
}

TEST(Timeline, ATimelinePlacementLeavesAScriptPlacedChildAlone) {
    TestMovie movie(2);
    movie.Sprite(1, 1);
    movie.Sprite(2, 1);
    movie.Place(movie.root, 1, 2, 16384 + 5, "timeline");
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    VQPlayerMovieClip* root = player.Root();
    VQRenderPlaceObject placement(1, 5, VQRenderMatrix());
    placement.SetInstanceName(u"scripted");
    VQPlayerDisplayObject* scripted = root->PlaceChild(placement, true, true);
    ASSERT_NE(scripted, nullptr);
    EXPECT_TRUE(scripted->HasFlag(VQPlayerDisplayObject::kScriptControlled));
    player.Frames(1);
    EXPECT_EQ(player.Child(root, "scripted"), scripted);
    EXPECT_EQ(player.Child(root, "timeline"), nullptr);
}

// Tag depth 0 is a timeline depth like the others (some tools place there): the instance
// is placed, below every other, and counts in its parent's bounds. Refused, a whole movie
// made that way showed nothing and ran none of its clips' scripts.
TEST(Timeline, ATimelinePlacementAtTagDepthZeroIsPlaced) {
    TestMovie movie(1);
    movie.Rectangle(5, VQRect(0, 0, 400, 200), 0xFF0000FF);
    VQRenderSpriteDef* sprite = movie.Sprite(1, 1);
    movie.Place(sprite, 0, 5, 1);
    movie.Script(sprite, 0, TraceText("clip frame"));
    movie.Place(movie.root, 0, 1, 0, "low");
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    VQPlayerDisplayObject* low = player.Child(player.Root(), "low");
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low->GetDepth(), -16384);
    EXPECT_EQ(player.TakeText(), "clip frame\n");
    VQRenderActionObject width;
    ASSERT_TRUE(player.Root()->GetProperty(8, width));
    EXPECT_EQ(width.ToNumber(), 20);
    // Below tag depth 0 there is nothing.
    VQRenderPlaceObject below(1, -1, VQRenderMatrix());
    EXPECT_EQ(player.Root()->PlaceChild(below, false, false), nullptr);
}

TEST(Timeline, AMovePlacementWithANewCharacterKeepsTheInstance) {
    TestMovie movie(3);
    movie.Rectangle(1, VQRect(0, 0, 200, 200), 0xFF0000FF);
    movie.Rectangle(2, VQRect(0, 0, 400, 400), 0x00FF00FF);
    movie.Place(movie.root, 0, 1, 1, "shape");
    VQRenderPlaceObject* move = movie.Place(movie.root, 1, 2, 1);
    move->SetPlaceFlags(move->GetPlaceFlags() | VQRenderPlaceObject::flagMove);
    movie.Place(movie.root, 2, 1, 1);
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    VQPlayerDisplayObject* shape = player.Child(player.Root(), "shape");
    ASSERT_NE(shape, nullptr);
    VQRenderActionObject hold(shape);
    player.Frames(1);
    EXPECT_EQ(player.Child(player.Root(), "shape"), shape);
    EXPECT_EQ(shape->GetCharacterId(), 2);
    // Without the move flag the placement replaces the instance.
    player.Frames(1);
    EXPECT_TRUE(shape->IsRemoved());
}

// A clip made by a backward jump at a depth that was empty before the jump gets its
// registered class's constructor, as one made in play does. Without the mend the
// rebuild's placement skipped it and the merge only constructed clips that replaced one.
TEST(Timeline, ClipsMadeByABackwardJumpAreConstructed) {
    TestMovie movie(3);
    movie.Sprite(1, 1, "Widget");
    VQActionAssembler define;
    VQActionAssembler body;
    body.Push("constructed").Trace();
    define.Push("Widget").DefineFunction("", {}, body).SetVariable();
    define.Push("Widget").GetVariable().Push("Widget").Push(2).Push("Object").GetVariable();
    define.Push("registerClass").CallMethod().Pop();
    movie.Script(movie.root, 0, define);
    movie.Place(movie.root, 1, 1, 1, "w");
    movie.Remove(movie.root, 2, 1);
    TracingPlayer player;
    player.Load(movie);
    player.Frames(3);
    EXPECT_EQ(player.TakeText(), "constructed\n");
    VQPlayerMovieClip* root = player.Root();
    root->Stop();
    root->GotoFrame(1, 0);
    player.RunPendingCalls();
    EXPECT_NE(player.Child(root, "w"), nullptr);
    EXPECT_EQ(player.TakeText(), "constructed\n");
}

TEST(Timeline, ARemovedClipFiresItsUnloadOnce) {
    TestMovie movie(2);
    movie.Sprite(1, 1);
    movie.Place(movie.root, 0, 1, 1, "child");
    VQActionAssembler handler;
    SetHandler(handler, "child", "onUnload", TraceText("unload"));
    movie.Script(movie.root, 0, handler);
    movie.Remove(movie.root, 1, 1);
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    VQPlayerDisplayObject* child = player.Child(player.Root(), "child");
    VQRenderActionObject hold(child);
    player.TakeText();
    player.Frames(1);
    EXPECT_EQ(player.TakeText(), "unload\n");
    child->Remove(false, true);
    player.RunPendingCalls();
    EXPECT_EQ(player.TakeText(), "");
}

// A function defined on a clip's timeline ran its timeline commands on its caller's clip:
// called from the root, its gotoAndStop("end") looked for the label on the root.
TEST(Timeline, AFunctionRunsItsTimelineCommandsOnTheClipItWasDefinedIn) {
    TestMovie movie(2);
    VQRenderSpriteDef* kid = movie.Sprite(1, 3);
    kid->GetFrame(2)->SetLabel(VQString(u"end"));
    movie.Place(movie.root, 0, 1, 1, "kid");
    VQActionAssembler body;
    body.GoToLabel("end").Stop();
    VQActionAssembler define;
    define.DefineFunction("jump", {}, body);
    define.Push("_root").GetVariable().Push("jump").Push("jump").GetVariable().SetMember().Stop();
    movie.Script(kid, 0, define);
    VQActionAssembler call;
    call.Push(0).Push("jump").CallFunction().Pop();
    call.Push("kid").Push(4).GetProperty().Trace();  // _currentframe
    call.Push("").Push(4).GetProperty().Trace();
    call.Stop();
    movie.Script(movie.root, 1, call);
    TracingPlayer player;
    player.Load(movie);
    player.Frames(2);
    EXPECT_EQ(player.TakeText(), "3\n2\n");
}

// A clip event's clip action runs before the handler of the same event, and a broadcast
// event reaches the children before their parent, as in the standard player.
TEST(Timeline, ClipActionsRunBeforeHandlersAndChildrenHearBroadcastsFirst) {
    TestMovie movie(3);
    movie.Sprite(1, 1);
    VQRenderPlaceObject* place = movie.Place(movie.root, 0, 1, 1, "child");
    place->SetPlaceFlags(place->GetPlaceFlags() | VQRenderPlaceObject::flagHasClipActions);
    for (auto [event, text] : {std::pair{1, "enterFrame action"}, std::pair{2, "unload action"}}) {
        const std::vector<uint8_t> bytes = TraceText(text).Bytes();
        place->ClipActionSlot(event).SetActionBytes(bytes.data(), int32_t(bytes.size()));
    }
    VQActionAssembler handlers;
    SetHandler(handlers, "child", "onEnterFrame", TraceText("enterFrame handler"));
    SetHandler(handlers, "child", "onUnload", TraceText("unload handler"));
    SetHandler(handlers, "child", "onMouseMove", TraceText("child mouse"));
    SetHandler(handlers, "_root", "onMouseMove", TraceText("root mouse"));
    movie.Script(movie.root, 0, handlers);
    movie.Remove(movie.root, 2, 1);
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    player.TakeText();
    player.Root()->BroadcastClipEvent(3);
    player.RunPendingCalls();
    EXPECT_EQ(player.TakeText(), "child mouse\nroot mouse\n");
    player.Frames(2);
    EXPECT_EQ(player.TakeText(),
              "enterFrame action\nenterFrame handler\nunload action\nunload handler\n");
}

// duplicateMovieClip carries the clip actions of the original's placement over to the
// copy; a clip placed without any makes a copy without any.
TEST(Timeline, ADuplicateRunsTheClipActionsOfTheOriginalsPlacement) {
    TestMovie movie(1);
    movie.Sprite(1, 1);
    VQRenderPlaceObject* place = movie.Place(movie.root, 0, 1, 1, "acting");
    place->SetPlaceFlags(place->GetPlaceFlags() | VQRenderPlaceObject::flagHasClipActions);
    const std::vector<uint8_t> bytes = TraceText("enterFrame action").Bytes();
    place->ClipActionSlot(1).SetActionBytes(bytes.data(), int32_t(bytes.size()));
    movie.Place(movie.root, 0, 1, 2, "plain");
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    player.TakeText();
    int32_t depth = 100;
    for (const char16_t* name : {u"acting", u"plain"}) {
        auto* clip = dynamic_cast<VQPlayerMovieClip*>(player.Root()->FindChildByName(VQString(name)));
        ASSERT_NE(clip, nullptr);
        VQString copyName(name);
        copyName += u"Copy";
        ASSERT_NE(clip->Duplicate(copyName, depth++, nullptr), nullptr);
    }
    player.Frames(1);
    EXPECT_EQ(player.TakeText(), "enterFrame action\nenterFrame action\n");
}

// The clips a frame makes run their initialize actions as each is made, a parent's before
// those of the clips its first frame places; their construct actions and registered
// constructors wait until the frame has made them all, and then run parent first. The
// parent's constructor sees its child, not yet constructed; a constructed clip knows its
// constructor as "__constructor__".
TEST(Timeline, InitializeAsMadeConstructionAfterTheFramesPlacements) {
    TestMovie movie(2);
    VQRenderSpriteDef* a = movie.Sprite(10, 1, "Alpha");
    movie.Sprite(11, 1);
    movie.Sprite(12, 1, "Gamma");
    auto withEvents = [](VQRenderPlaceObject* place, const std::string& name) {
        place->SetPlaceFlags(place->GetPlaceFlags() | VQRenderPlaceObject::flagHasClipActions);
        for (auto [event, what] : {std::pair{9, " initialize"}, std::pair{18, " construct"}}) {
            const std::vector<uint8_t> bytes = TraceText((name + what).c_str()).Bytes();
            place->ClipActionSlot(event).SetActionBytes(bytes.data(), int32_t(bytes.size()));
        }
    };
    withEvents(movie.Place(movie.root, 1, 10, 1, "a"), "a");
    withEvents(movie.Place(movie.root, 1, 11, 2, "b"), "b");
    withEvents(movie.Place(a, 0, 12, 1, "c"), "c");
    VQActionAssembler constructorA;
    constructorA.Push("A ctor").Trace();
    constructorA.Push("this").GetVariable().Push("c").GetMember().Push("made").GetMember().Trace();
    constructorA.Push("this").GetVariable().Push("__constructor__").GetMember().Push("Alpha").GetVariable().StrictEquals().Trace();
    VQActionAssembler constructorC;
    constructorC.Push("this").GetVariable().Push("made").Push(true).SetMember();
    constructorC.Push("C ctor").Trace();
    VQActionAssembler define;
    define.Push("Alpha").DefineFunction("", {}, constructorA).SetVariable();
    define.Push("Gamma").DefineFunction("", {}, constructorC).SetVariable();
    for (const char* name : {"Alpha", "Gamma"})
        define.Push(name).GetVariable().Push(name).Push(2).Push("Object").GetVariable().Push("registerClass").CallMethod().Pop();
    movie.Script(movie.root, 0, define);
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    EXPECT_EQ(player.TakeText(), "");
    player.Frames(1);
    EXPECT_EQ(player.TakeText(),
              "a initialize\nc initialize\nb initialize\n"
              "a construct\nA ctor\nundefined\ntrue\nc construct\nC ctor\nb construct\n");
}

// A backward jump that leaves a clip out removes it as a RemoveObject would: while its
// unload handler runs it is still reachable, at -32769 - depth. Without the mend it was
// gone by name and kept its old depth.
TEST(Timeline, ABackwardJumpKeepsTheClipItLeavesOutForItsUnload) {
    TestMovie movie(2);
    movie.Sprite(1, 1);
    movie.Place(movie.root, 1, 1, 3, "kid");
    // kid.onUnload = function () { trace(_root.kid + " " + this.getDepth()); }; gotoAndStop(1);
    VQActionAssembler unload;
    unload.Push("_root").GetVariable().Push("kid").GetMember().Push(" ").Add2();
    unload.Push(0).Push("this").GetVariable().Push("getDepth").CallMethod().Add2().Trace();
    VQActionAssembler code;
    SetHandler(code, "kid", "onUnload", unload);
    code.GotoFrame(0).Stop();
    movie.Script(movie.root, 1, code);
    TracingPlayer player;
    player.Load(movie);
    player.Frames(2);
    EXPECT_EQ(player.TakeText(), "_level0.kid -16388\n");  // tag depth 3 is depth -16381
    EXPECT_EQ(player.Root()->FindOwnMember(u"kid"), nullptr);
}

// A clip the timeline removes while an unload action inside it is still to run stays
// reachable by its name for the rest of the tick: the frame's script still sees it. The
// next frame it is gone.
TEST(Timeline, AClipRemovedWithUnloadActionsInsideStaysReachableForTheTick) {
    TestMovie movie(3);
    VQRenderSpriteDef* outer = movie.Sprite(1, 1);
    movie.Sprite(2, 1);
    VQRenderPlaceObject* kid = movie.Place(outer, 0, 2, 1, "kid");
    kid->SetPlaceFlags(kid->GetPlaceFlags() | VQRenderPlaceObject::flagHasClipActions);
    const std::vector<uint8_t> bytes = TraceText("unload").Bytes();
    kid->ClipActionSlot(2).SetActionBytes(bytes.data(), int32_t(bytes.size()));
    movie.Place(movie.root, 0, 1, 1, "clip");
    movie.Remove(movie.root, 1, 1);
    VQActionAssembler show;
    show.Push("clip").GetVariable().Trace();
    show.Push(0).Push("clip").GetVariable().Push("getDepth").CallMethod().Trace();
    movie.Script(movie.root, 1, show);
    movie.Script(movie.root, 2, show);
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    EXPECT_EQ(player.TakeText(), "");
    player.Frames(1);
    // At -32769 - depth meanwhile (tag depth 1 is depth -16383).
    EXPECT_EQ(player.TakeText(), "unload\n_level0.clip\n-16386\n");
    player.Frames(1);
    EXPECT_EQ(player.TakeText(), "undefined\nundefined\n");
}

// A loop back rebuilds the root's children into a fresh list: the clip there is measured
// and stepped whether the list before the jump was empty (the clip left on frame 2, and
// the replay makes it anew) or held it (the replay's new clip is added, then removed for
// the survivor). The container skips an empty list by a flag that has to follow the list
// that is its children now.
TEST(Timeline, TheChildrenABackwardRebuildLeavesAreMeasuredAndStepped) {
    for (const bool leavesOnFrame2 : {true, false}) {
        SCOPED_TRACE(leavesOnFrame2 ? "made anew" : "survivor");
        TestMovie movie(3);
        movie.Rectangle(5, VQRect(0, 0, 400, 200), 0xFF0000FF);
        VQRenderSpriteDef* sprite = movie.Sprite(1, 2);
        movie.Place(sprite, 0, 5, 1);
        movie.Script(sprite, 0, TraceText("one"));
        movie.Script(sprite, 1, TraceText("two"));
        movie.Place(movie.root, 0, 1, 1, "clip");
        if (leavesOnFrame2) movie.Remove(movie.root, 1, 1);
        TracingPlayer player;
        player.Load(movie);
        player.Frames(3);
        VQPlayerMovieClip* root = player.Root();
        VQRenderActionObject width;
        ASSERT_TRUE(root->GetProperty(8, width));
        EXPECT_EQ(width.ToNumber(), leavesOnFrame2 ? 0 : 20);
        player.TakeText();
        player.Frames(1);  // the loop back
        VQPlayerDisplayObject* clip = player.Child(root, "clip");
        ASSERT_NE(clip, nullptr);
        ASSERT_TRUE(root->GetProperty(8, width));
        EXPECT_EQ(width.ToNumber(), 20);
        const std::string atJump = player.TakeText();
        root->Stop();  // frame 2 would take the clip away again
        player.Frames(1);
        EXPECT_EQ(player.Child(root, "clip"), clip);
        // The clip steps on: its other frame's script.
        EXPECT_EQ(player.TakeText(), atJump == "one\n" ? "two\n" : "one\n") << atJump;
    }
}

// An instance keeps a copy of its placement's matrix beside its bounds: the timeline's
// moves, the backward rebuild, the property setters and a tween's step all leave the copy
// and the placement equal.
TEST(Timeline, AnInstancesMatrixIsItsPlacementsThroughEveryChange) {
    TestMovie movie(3);
    movie.Rectangle(2, VQRect(0, 0, 400, 200), 0xFF0000FF);
    const VQRenderMatrix placed(65536, 0, 0, 65536, 200, 300);
    const VQRenderMatrix moved(32768, 0, 0, 65536, 1000, 300);
    const VQRenderMatrix turned(0, 65536, -65536, 0, 1000, 900);
    movie.Place(movie.root, 0, 2, 1, "a", placed);
    for (const auto& [frame, matrix] : {std::pair{1, moved}, std::pair{2, turned}}) {
        VQRenderPlaceObject* move = movie.Place(movie.root, frame, 2, 1, "", matrix);
        move->SetPlaceFlags(VQRenderPlaceObject::flagMove | VQRenderPlaceObject::flagHasMatrix);
    }
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    VQPlayerMovieClip* root = player.Root();
    ASSERT_NE(root, nullptr);
    root->Stop();
    VQPlayerDisplayObject* a = player.Child(root, "a");
    ASSERT_NE(a, nullptr);
    auto expectMatrix = [&](const VQRenderMatrix& expected, const char* when) {
        EXPECT_TRUE(a->GetMatrix() == expected) << when;
        EXPECT_TRUE(a->GetPlacement().GetMatrix() == expected) << when;
    };
    expectMatrix(placed, "placed");
    root->GotoFrame(1, 0);
    expectMatrix(moved, "moved");
    root->GotoFrame(2, 0);
    expectMatrix(turned, "turned");
    // Backwards: the survivor takes the first frame's matrix again.
    root->GotoFrame(0, 0);
    ASSERT_EQ(player.Child(root, "a"), a);
    expectMatrix(placed, "rebuilt");
    EXPECT_EQ(a->GetX(), 10);
    a->SetX(30);
    expectMatrix(VQRenderMatrix(65536, 0, 0, 65536, 600, 300), "set");
    const int numbers[] = {1, 2};
    const double values[] = {40, 50};
    a->SetTransformProperties(numbers, values, 2);
    expectMatrix(VQRenderMatrix(32768, 0, 0, 65536, 600, 800), "stepped");
    // The bounds follow the copy: the rectangle is half as wide now.
    EXPECT_EQ(a->GetParentRect(), VQRect(600, 800, 800, 1000));
}
