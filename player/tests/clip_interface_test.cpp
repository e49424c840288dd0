// The movie clip's script interface: creating and removing clips, depths, coordinates,
// bounds, hit tests, masks, dragging, loading and the values scripts store, called as
// script methods through the MovieClip prototype; and the operations programs call.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "player/tests/PlayerTestSupport.h"
#include "script/exec/VQActionCalls.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/value/VQRenderActionVariable.h"

namespace {
using Value = VQRenderActionObject;

// A movie whose root holds "box": a sprite (id 2, exported as "Box") with a 40 x 20 px
// rectangle from (0, 0), at (100, 50) px; sprite 3 exported as "Empty"; shape 1 exported
// as "Shape".
struct ClipMovie {
    TestMovie movie{2};
    ClipMovie() {
        movie.Rectangle(1, VQRect(0, 0, 800, 400), 0xFF0000FF);
        movie.dictionary->SetExportName(u"Shape", 1);
        VQRenderSpriteDef* box = movie.Sprite(2, 1, "Box");
        movie.Place(box, 0, 1, 1);
        movie.Sprite(3, 2, "Empty");
        movie.Place(movie.root, 0, 2, 1, "box", VQRenderMatrix(65536, 0, 0, 65536, 2000, 1000));
    }
};

struct Session {
    ClipMovie source;
    TracingPlayer player;
    VQPlayerMovieClip* root = nullptr;
    VQPlayerMovieClip* box = nullptr;
    // prepare adds to the movie before it is loaded.
    explicit Session(void (*prepare)(TestMovie&) = nullptr) {
        if (prepare) prepare(source.movie);
        player.Load(source.movie);
        player.Frames(1);
        root = player.Root();
        root->Stop();
        box = dynamic_cast<VQPlayerMovieClip*>(player.Child(root, "box"));
    }
    // object.method(arguments...) as a script calls it; the result.
    Value Call(VQRenderActionObject* object, const char16_t* method, std::initializer_list<Value> arguments = {}) {
        VQActionValueList& stack = player.GetContext().GetStack();
        std::vector<Value> values(arguments);
        for (auto it = values.rbegin(); it != values.rend(); ++it) stack.PushValue(*it);
        Value out;
        if (!CallMethodByNameWithResult(VQString(method), object, int(values.size()), &out)) out.SetUndefined();
        return out;
    }
    VQPlayerMovieClip* Clip(const Value& value) {
        return dynamic_cast<VQPlayerMovieClip*>(VQAsMovieClip(const_cast<Value&>(value).Dereference()));
    }
};

double Member(const Value& object, const char16_t* name) {
    Value value;
    if (!const_cast<Value&>(object).Dereference()->GetMember(name, value)) return -12345;
    return value.Dereference()->ToNumber();
}

Value Text(const char16_t* text) { return Value(text); }
Value Number(double n) { return Value(n); }
}  // namespace

TEST(ClipInterface, AttachMovieMakesANamedScriptClipWithTheInitObjectsMembers) {
    Session s;
    Value init(VQRenderActionObject::NewObject(&s.player));
    init.Dereference()->SetMember(u"speed", Value(7));
    Value made = s.Call(s.root, u"attachMovie", {Text(u"Box"), Text(u"b1"), Number(10), init});
    VQPlayerMovieClip* clip = s.Clip(made);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetName(), VQString(u"b1"));
    EXPECT_EQ(clip->GetDepth(), 10);
    EXPECT_EQ(clip->GetParent(), s.root);
    EXPECT_TRUE(clip->HasFlag(VQPlayerDisplayObject::kScriptControlled));
    EXPECT_EQ(Member(made, u"speed"), 7);
    Value named;
    ASSERT_TRUE(s.root->GetMember(u"b1", named));
    EXPECT_EQ(named.Dereference(), clip);
}

// The init object's sizes scale what the new clip shows, and its onLoad is heard; without
// the mend its members were set before the first frame placed the box, so _width and
// _height set through it changed nothing.
TEST(ClipInterface, AttachMovieSetsTheInitObjectOnTheShownClip) {
    Session s;
    RunCodeOn(s.root, VQActionAssembler()
                      .Push("loaded")
                      .Push("no")
                      .SetVariable()
                      .Push("onLoad")
                      .DefineFunction("", {}, VQActionAssembler().Push("loaded").Push("yes").SetVariable())
                      .Push("_height")
                      .Push(30)
                      .Push("_width")
                      .Push(60)
                      .Push(3)
                      .InitObject()
                      .Push(7)
                      .Push("sized")
                      .Push("Box")
                      .Push(4)
                      .Push("this")
                      .GetVariable()
                      .Push("attachMovie")
                      .CallMethod()
                      .Pop());
    VQPlayerMovieClip* sized = dynamic_cast<VQPlayerMovieClip*>(s.player.Child(s.root, "sized"));
    ASSERT_NE(sized, nullptr);
    Value made(sized);
    EXPECT_DOUBLE_EQ(Member(made, u"_width"), 60);
    EXPECT_DOUBLE_EQ(Member(made, u"_height"), 30);
    EXPECT_DOUBLE_EQ(Member(made, u"_xscale"), 150);
    s.player.RunPendingCalls();
    Value loaded;
    ASSERT_TRUE(s.root->GetMember(u"loaded", loaded));
    EXPECT_EQ(loaded.Dereference()->ToText().ToUtf8(), "yes");
}

// A level's root answers its level - 16384 (as the standard player; it answered the
// level's number before the mend); a timeline child's is its tag depth - 16384; a script
// clip's the depth script gave.
TEST(ClipInterface, GetDepthOfLevelsTimelineAndScriptClips) {
    Session s;
    VQPlayerMovieClip* attached = s.Clip(s.Call(s.root, u"attachMovie", {Text(u"Box"), Text(u"a"), Number(12)}));
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(s.Call(s.root, u"getDepth").Dereference()->ToNumber(), -16384);
    EXPECT_EQ(s.Call(s.box, u"getDepth").Dereference()->ToNumber(), 1 - 16384);
    EXPECT_EQ(s.Call(attached, u"getDepth").Dereference()->ToNumber(), 12);
    const std::vector<uint8_t> level = VQBuildTestMovie({{}});
    ASSERT_TRUE(s.player.LoadMovieBytes(level.data(), level.size(), u"level.swf", 3));
    VQRenderActionObject* third = s.player.GetLevelInstance(3);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(s.Call(third, u"getDepth").Dereference()->ToNumber(), 3 - 16384);
}

TEST(ClipInterface, AttachMovieRefusals) {
    struct Case {
        const char* why;
        std::vector<Value> arguments;
    };
    const Case cases[] = {
        {"two arguments", {Text(u"Box"), Text(u"x")}},
        {"an unknown linkage name", {Text(u"Nothing"), Text(u"x"), Number(3)}},
        {"a shape, not a sprite", {Text(u"Shape"), Text(u"x"), Number(3)}},
        {"a depth above the highest script depth", {Text(u"Box"), Text(u"x"), Number(2130690045)}},
    };
    for (const Case& c : cases) {
        Session s;
        VQActionValueList& stack = s.player.GetContext().GetStack();
        const int before = stack.GetCount();
        for (auto it = c.arguments.rbegin(); it != c.arguments.rend(); ++it) stack.PushValue(*it);
        Value out;
        ASSERT_TRUE(CallMethodByNameWithResult(VQString(u"attachMovie"), s.root, int(c.arguments.size()), &out));
        EXPECT_TRUE(out.IsUndefined()) << c.why;
        EXPECT_EQ(stack.GetCount(), before) << c.why;
        EXPECT_EQ(s.root->GetChildren().FindDepth(3), nullptr) << c.why;
        EXPECT_EQ(s.player.Child(s.root, "x"), nullptr) << c.why;
    }
    // The highest script depth itself is taken.
    Session s;
    EXPECT_NE(s.Clip(s.Call(s.root, u"attachMovie", {Text(u"Box"), Text(u"top"), Number(2130690044)})), nullptr);
}

// Without the removal first, attaching the same symbol at its own depth kept the old
// clip (with its old name and members) instead of making a new one.
TEST(ClipInterface, AttachMovieAtAnOccupiedDepthReplacesTheClipThere) {
    Session s;
    VQPlayerMovieClip* first = s.Clip(s.Call(s.root, u"attachMovie", {Text(u"Box"), Text(u"a"), Number(4)}));
    ASSERT_NE(first, nullptr);
    Value holdFirst(first);
    first->SetMember(u"mark", Value(1));
    VQPlayerMovieClip* second = s.Clip(s.Call(s.root, u"attachMovie", {Text(u"Box"), Text(u"b"), Number(4)}));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(first->IsRemoved());
    EXPECT_EQ(s.root->GetChildren().FindDepth(4)->instance, second);
    Value gone;
    EXPECT_FALSE(s.root->GetMember(u"a", gone));
}

TEST(ClipInterface, ATimelinePlacementLeavesAnAttachedClipAtItsDepthAlone) {
    Session s;
    // The root's frame 2 places sprite 3 at tag depth 16384 + 6, the script depth 6.
    s.source.movie.Place(s.source.movie.root, 1, 3, 16384 + 6, "timeline");
    VQPlayerMovieClip* attached = s.Clip(s.Call(s.root, u"attachMovie", {Text(u"Box"), Text(u"mine"), Number(6)}));
    ASSERT_NE(attached, nullptr);
    s.root->GotoFrame(1, 0);
    EXPECT_EQ(s.root->GetChildren().FindDepth(6)->instance, attached);
    EXPECT_FALSE(attached->IsRemoved());
}

TEST(ClipInterface, CreateEmptyMovieClipFiresOnLoadWithTheNextFrame) {
    Session s;
    s.root->Play();
    VQPlayerMovieClip* clip = s.Clip(s.Call(s.root, u"createEmptyMovieClip", {Text(u"holder"), Number(2)}));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetDepth(), 2);
    EXPECT_EQ(clip->GetDefinition(), nullptr);
    EXPECT_TRUE(clip->HasFlag(VQPlayerDisplayObject::kScriptControlled));
    EXPECT_EQ(clip->GetFrameClock(), s.root->GetFrameClock());
    VQActionAssembler body;
    body.Push("loaded").Trace();
    VQActionAssembler install;
    SetHandler(install, "holder", "onLoad", body);
    VQActionAssembler entered;
    entered.Push("entered").Trace();
    SetHandler(install, "holder", "onEnterFrame", entered);
    s.player.TakeText();
    RunCodeOn(s.root, install);
    EXPECT_EQ(s.player.TakeText(), "");
    // The first frame after it was made is loaded and entered.
    s.player.Frames(1);
    EXPECT_EQ(s.player.TakeText(), "loaded\nentered\n");
    // Only one argument: nothing.
    EXPECT_TRUE(s.Call(s.root, u"createEmptyMovieClip", {Text(u"x")}).IsUndefined());
}

TEST(ClipInterface, DuplicateMovieClipCopiesThePlacementNotTheMembers) {
    Session s;
    s.box->SetMember(u"dynamic", Value(3));
    Value init(VQRenderActionObject::NewObject(&s.player));
    init.Dereference()->SetMember(u"given", Value(9));
    VQPlayerMovieClip* copy = s.Clip(s.Call(s.box, u"duplicateMovieClip", {Text(u"copy"), Number(20), init}));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetParent(), s.root);
    EXPECT_EQ(copy->GetDepth(), 20);
    EXPECT_EQ(copy->GetDefinition(), s.box->GetDefinition());
    EXPECT_EQ(copy->GetMatrix(), s.box->GetMatrix());
    EXPECT_EQ(Member(Value(copy), u"given"), 9);
    EXPECT_EQ(Member(Value(copy), u"dynamic"), -12345);
    // The root has no parent: nothing to duplicate into.
    EXPECT_TRUE(s.Call(s.root, u"duplicateMovieClip", {Text(u"r"), Number(1)}).IsUndefined());
}

TEST(ClipInterface, RemoveMovieClipRemovesOnlyScriptClips) {
    Session s;
    VQPlayerMovieClip* made = s.Clip(s.Call(s.root, u"createEmptyMovieClip", {Text(u"made"), Number(3)}));
    ASSERT_NE(made, nullptr);
    Value hold(made);
    s.Call(made, u"removeMovieClip");
    EXPECT_TRUE(made->IsRemoved());
    s.Call(s.box, u"removeMovieClip");
    EXPECT_FALSE(s.box->IsRemoved());
    // A level's root stays, also once script moved it (which marks it as script-changed).
    s.root->SetProperty(0, Number(10));
    s.root->SetProperty(10, Number(30));
    s.Call(s.root, u"removeMovieClip");
    VQActionAssembler code;
    code.Push("_root").RemoveSprite();
    RunCodeOn(s.root, code);
    EXPECT_FALSE(s.root->IsRemoved());
    EXPECT_EQ(s.player.Root(), s.root);
}

// Several transform values set at once (a tween's step) leave the matrix, the bounds and
// the values exactly as the setters one by one: the matrix is taken up only where a
// setter would have taken it (changes within its tolerance stay out), NaN is skipped.
TEST(ClipInterface, TransformValuesAtOnceEndAsTheSettersOneByOne) {
    const double nan = std::nan("");
    struct Case {
        const char* what;
        std::vector<std::pair<int, double>> values;
    };
    const Case cases[] = {
        {"every value", {{0, 35.37}, {1, -12.5}, {2, 150}, {3, 80}, {6, 40}, {10, 33}}},
        {"a move alone", {{0, 7.04}, {1, 9.96}}},
        {"a move below a twip", {{0, 100.01}, {1, 50.04}}},
        {"a turn within the matrix's tolerance after a move", {{0, 180}, {10, 0.01}}},
        {"a turn within the tolerance alone", {{10, 0.01}}},
        {"NaN skipped", {{0, nan}, {10, 45}, {2, nan}}},
        {"the same value twice", {{0, 10}, {0, 20}, {10, 5}, {10, 0}}},
        {"scales and alpha out of range", {{2, -50}, {3, 0}, {6, 250}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session one, all;
        std::vector<int> numbers;
        std::vector<double> values;
        for (const auto& [number, value] : c.values) {
            one.box->SetProperty(number, Number(value));
            numbers.push_back(number);
            values.push_back(value);
        }
        all.box->SetTransformProperties(numbers.data(), values.data(), int(numbers.size()));
        const VQRenderMatrix& a = one.box->GetPlacement().GetMatrix();
        const VQRenderMatrix& b = all.box->GetPlacement().GetMatrix();
        EXPECT_EQ(std::vector<int32_t>({a.a, a.b, a.c, a.d, a.tx, a.ty}),
                  std::vector<int32_t>({b.a, b.b, b.c, b.d, b.tx, b.ty}));
        EXPECT_EQ(one.box->HasFlag(VQPlayerDisplayObject::kScriptControlled),
                  all.box->HasFlag(VQPlayerDisplayObject::kScriptControlled));
        const VQRect& ra = one.box->GetGlobalRect();
        const VQRect& rb = all.box->GetGlobalRect();
        EXPECT_EQ(std::vector<int32_t>({ra.left, ra.top, ra.right, ra.bottom}),
                  std::vector<int32_t>({rb.left, rb.top, rb.right, rb.bottom}));
        for (int property : {0, 1, 2, 3, 6, 8, 9, 10}) {
            Value va, vb;
            ASSERT_TRUE(one.box->GetProperty(property, va));
            ASSERT_TRUE(all.box->GetProperty(property, vb));
            EXPECT_EQ(va.ToNumber(), vb.ToNumber()) << "property " << property;
        }
    }
}

// A child's _url is its parent's as it stands, not put into url form a second time.
TEST(ClipInterface, AChildShowsItsParentsUrl) {
    Session s;
    const VQString file(u"C:\\movies\\my-show.swf");
    s.root->SetUrl(&file);
    VQPlayerMovieClip* made = s.Clip(s.Call(s.root, u"createEmptyMovieClip", {Text(u"made"), Number(3)}));
    ASSERT_NE(made, nullptr);
    Value url;
    ASSERT_TRUE(made->GetMember(u"_url", url));
    EXPECT_EQ(url.Dereference()->ToText().ToUtf8(), "file:///C|/movies/my%2Dshow.swf");
}

// A clip removed with no unload handler within is gone for scripts at once: its path
// reads as nothing and its properties as undefined.
TEST(ClipInterface, ARemovedClipWithoutUnloadHandlersIsGone) {
    Session s;
    VQPlayerMovieClip* outer = s.Clip(s.Call(s.root, u"createEmptyMovieClip", {Text(u"outer"), Number(3)}));
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(s.Call(outer, u"createEmptyMovieClip", {Text(u"inner"), Number(1)}).Dereference()->GetType(), kActionUndefined);
    Value holdOuter(outer);
    s.Call(outer, u"removeMovieClip");
    VQString path;
    outer->GetPath(path);
    EXPECT_TRUE(path.IsEmpty());
    Value x;
    ASSERT_TRUE(outer->GetMember(u"_x", x));
    EXPECT_TRUE(x.Dereference()->IsUndefined());
    EXPECT_EQ(s.root->FindOwnMember(u"outer"), nullptr);
}

// A clip removed while an unload handler within it is still to run stays reachable by
// its name, at depth -32769 - depth, until the tick ends, and the handler sees it so.
// Without the mend removeMovieClip let it go at once: its name read as nothing and its
// depth as the old one while onUnload ran.
TEST(ClipInterface, ARemovedClipWithUnloadHandlersStaysReachableForTheTick) {
    Session s;
    VQPlayerMovieClip* outer = s.Clip(s.Call(s.root, u"createEmptyMovieClip", {Text(u"outer"), Number(3)}));
    ASSERT_NE(outer, nullptr);
    VQPlayerMovieClip* inner = s.Clip(s.Call(outer, u"createEmptyMovieClip", {Text(u"inner"), Number(1)}));
    ASSERT_NE(inner, nullptr);
    Value holdOuter(outer), holdInner(inner);
    // inner.onUnload = function () { trace(this + " " + _root.outer + " " + _root.outer.getDepth()); }
    VQActionAssembler body;
    body.Push("this").GetVariable().Push(" ").Add2();
    body.Push("_root").GetVariable().Push("outer").GetMember().Add2().Push(" ").Add2();
    body.Push(0).Push("_root").GetVariable().Push("outer").GetMember().Push("getDepth").CallMethod().Add2().Trace();
    VQActionAssembler code;
    code.Push("outer").GetVariable().Push("inner").GetMember().Push("onUnload").DefineFunction("", {}, body).SetMember();
    RunCodeOn(s.root, code);
    s.Call(outer, u"removeMovieClip");
    EXPECT_TRUE(outer->IsRemoved());
    EXPECT_EQ(outer->GetDepth(), -32769 - 3);
    VQString path;
    outer->GetPath(path);
    EXPECT_EQ(path.ToUtf8(), "_level0.outer");
    s.player.RunPendingCalls();
    EXPECT_EQ(s.player.TakeText(), "_level0.outer.inner _level0.outer -32772\n");
    // The tick's end lets it go.
    s.player.Frames(1);
    outer->GetPath(path);
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_EQ(s.root->FindOwnMember(u"outer"), nullptr);
}

// Frame code goes on after removing its own clip: from then on it runs in the root of
// the clip's level (its variables, its target and the frames it calls), and a call of
// another frame's code ends it.
TEST(ClipInterface, FrameCodeOfARemovedClipGoesOnInTheLevelsRoot) {
    Session s([](TestMovie& movie) {
        VQActionAssembler frame2;
        frame2.Push("root frame 2").Trace();
        movie.Script(movie.root, 1, frame2);
    });
    VQPlayerMovieClip* made = s.Clip(s.Call(s.root, u"createEmptyMovieClip", {Text(u"made"), Number(3)}));
    ASSERT_NE(made, nullptr);
    Value hold(made);
    VQActionAssembler code;
    code.Push({"v", "before"}).SetVariable();
    code.Push("this").GetVariable().RemoveSprite();
    code.Push({"w", "after"}).SetVariable();
    code.Push("v").GetVariable().Trace();
    code.Push({"", 11}).GetProperty().Trace();
    code.Push(2).Call();
    code.Push("not reached").Trace();
    RunCodeOn(made, code);
    EXPECT_EQ(s.player.TakeText(), "undefined\n_level0\nroot frame 2\n");
    Value w;
    ASSERT_TRUE(s.root->GetMember(u"w", w));
    EXPECT_EQ(w.Dereference()->ToText().ToUtf8(), "after");
}

// A function defined in a clip that was removed since runs in this when this is a clip
// on the stage, else in the root of the removed clip's level (its _target and _parent).
TEST(ClipInterface, AFunctionOfARemovedClipRunsInThisOrTheLevelsRoot) {
    Session s;
    VQPlayerMovieClip* made = s.Clip(s.Call(s.root, u"createEmptyMovieClip", {Text(u"made"), Number(3)}));
    ASSERT_NE(made, nullptr);
    Value hold(made);
    // _parent preloaded into register 1.
    VQActionAssembler body;
    body.Push({"", 11}).GetProperty().Trace();
    body.Push(VQActionAssembler::Register{1}).Trace();
    VQActionAssembler define;
    define.Push("_global").GetVariable().Push("f").DefineFunction2("", 2, 0x80, {}, body).SetMember();
    RunCodeOn(made, define);
    s.Call(made, u"removeMovieClip");
    VQActionAssembler calls;
    calls.Push("box").GetVariable().Push("f").Push("_global").GetVariable().Push("f").GetMember().SetMember();
    calls.Push({0, "box"}).GetVariable().Push("f").CallMethod().Pop();
    calls.Push({"o"}).Push(0).Push("Object").NewObject().SetVariable();
    calls.Push("o").GetVariable().Push("f").Push("_global").GetVariable().Push("f").GetMember().SetMember();
    calls.Push({0, "o"}).GetVariable().Push("f").CallMethod().Pop();
    RunCodeOn(s.root, calls);
    EXPECT_EQ(s.player.TakeText(), "/box\n_level0\n_level0\nundefined\n");
}

TEST(ClipInterface, GetNextHighestDepth) {
    Session s;
    // Only timeline children (stored below 0): 1.
    EXPECT_EQ(s.Call(s.root, u"getNextHighestDepth").Dereference()->ToNumber(), 1);
    EXPECT_EQ(s.Call(s.box, u"getNextHighestDepth").Dereference()->ToNumber(), 1);
    s.Call(s.root, u"createEmptyMovieClip", {Text(u"a"), Number(0)});
    EXPECT_EQ(s.Call(s.root, u"getNextHighestDepth").Dereference()->ToNumber(), 1);
    s.Call(s.root, u"createEmptyMovieClip", {Text(u"b"), Number(41)});
    EXPECT_EQ(s.Call(s.root, u"getNextHighestDepth").Dereference()->ToNumber(), 42);
}

TEST(ClipInterface, SwapDepths) {
    Session s;
    VQPlayerMovieClip* a = s.Clip(s.Call(s.root, u"createEmptyMovieClip", {Text(u"a"), Number(1)}));
    VQPlayerMovieClip* b = s.Clip(s.Call(s.root, u"createEmptyMovieClip", {Text(u"b"), Number(2)}));
    ASSERT_TRUE(a && b);
    s.Call(a, u"swapDepths", {Value(static_cast<VQRenderActionObject*>(b))});
    EXPECT_EQ(a->GetDepth(), 2);
    EXPECT_EQ(b->GetDepth(), 1);
    s.Call(a, u"swapDepths", {Value(static_cast<VQRenderActionObject*>(b))});
    EXPECT_EQ(a->GetDepth(), 1);
    s.Call(a, u"swapDepths", {Number(30)});  // to a free depth
    EXPECT_EQ(a->GetDepth(), 30);
    EXPECT_EQ(s.root->GetChildren().FindDepth(30)->instance, a);
    s.Call(a, u"swapDepths", {Number(-20000)});  // below the lowest depth: nothing
    EXPECT_EQ(a->GetDepth(), 30);
    s.Call(a, u"swapDepths");
    EXPECT_EQ(a->GetDepth(), 30);
}

TEST(ClipInterface, GetBoundsInTheClipsOwnSpaceAndAnothers) {
    Session s;
    struct Case {
        const char* why;
        std::vector<Value> arguments;
        double xMin, xMax, yMin, yMax;
    };
    const Case cases[] = {
        {"own space", {}, 0, 40, 0, 20},
        {"itself given", {Value(static_cast<VQRenderActionObject*>(s.box))}, 0, 40, 0, 20},
        {"the parent by path", {Text(u"_root")}, 100, 140, 50, 70},
    };
    for (const Case& c : cases) {
        VQActionValueList& stack = s.player.GetContext().GetStack();
        for (auto it = c.arguments.rbegin(); it != c.arguments.rend(); ++it) stack.PushValue(*it);
        Value out;
        ASSERT_TRUE(CallMethodByNameWithResult(VQString(u"getBounds"), s.box, int(c.arguments.size()), &out));
        EXPECT_EQ(Member(out, u"xMin"), c.xMin) << c.why;
        EXPECT_EQ(Member(out, u"xMax"), c.xMax) << c.why;
        EXPECT_EQ(Member(out, u"yMin"), c.yMin) << c.why;
        EXPECT_EQ(Member(out, u"yMax"), c.yMax) << c.why;
    }
    // A target that is no clip: undefined.
    EXPECT_TRUE(s.Call(s.box, u"getBounds", {Text(u"nowhere")}).IsUndefined());
    // An empty clip reads as the far corner in every member.
    VQPlayerMovieClip* empty = s.Clip(s.Call(s.root, u"createEmptyMovieClip", {Text(u"e"), Number(1)}));
    EXPECT_EQ(Member(s.Call(empty, u"getBounds"), u"xMin"), 6710886.35);
    EXPECT_EQ(Member(s.Call(empty, u"getBounds"), u"yMax"), 6710886.35);
}

// With only two corners mapped, a quarter turn gave xMin > xMax and a box that missed
// half of the clip.
TEST(ClipInterface, GetBoundsOfARotatedClipHoldsAllFourCorners) {
    Session s;
    s.box->SetRotation(90);
    const Value out = s.Call(s.box, u"getBounds", {Text(u"_root")});
    // (0, 0)-(40, 20) turned a quarter about the registration point at (100, 50).
    EXPECT_NEAR(Member(out, u"xMin"), 80, 0.1);
    EXPECT_NEAR(Member(out, u"xMax"), 100, 0.1);
    EXPECT_NEAR(Member(out, u"yMin"), 50, 0.1);
    EXPECT_NEAR(Member(out, u"yMax"), 90, 0.1);
}

TEST(ClipInterface, LocalToGlobalAndBackWriteOnlyTheMembersThatExist) {
    Session s;
    Value point(VQRenderActionObject::NewObject(&s.player));
    point.Dereference()->SetMember(u"x", Value(5));
    point.Dereference()->SetMember(u"y", Text(u"6"));
    s.Call(s.box, u"localToGlobal", {point});
    EXPECT_EQ(Member(point, u"x"), 105);
    EXPECT_EQ(Member(point, u"y"), 56);
    s.Call(s.box, u"globalToLocal", {point});
    EXPECT_EQ(Member(point, u"x"), 5);
    EXPECT_EQ(Member(point, u"y"), 6);
    Value onlyX(VQRenderActionObject::NewObject(&s.player));
    onlyX.Dereference()->SetMember(u"x", Value(1));
    s.Call(s.box, u"localToGlobal", {onlyX});
    EXPECT_EQ(Member(onlyX, u"x"), 101);
    EXPECT_EQ(Member(onlyX, u"y"), -12345);
}

// A clip scaled to nothing on one axis maps no stage point into itself: globalToLocal
// leaves the point alone instead of writing what a singular matrix gives.
TEST(ClipInterface, GlobalToLocalIntoAFlattenedClipLeavesThePoint) {
    for (bool flattenX : {true, false}) {
        Session s;
        if (flattenX) s.box->SetXScale(0);
        else s.box->SetYScale(0);
        Value point(VQRenderActionObject::NewObject(&s.player));
        point.Dereference()->SetMember(u"x", Number(123));
        point.Dereference()->SetMember(u"y", Number(234));
        s.Call(s.box, u"globalToLocal", {point});
        EXPECT_EQ(Member(point, u"x"), 123) << flattenX;
        EXPECT_EQ(Member(point, u"y"), 234) << flattenX;
    }
}

TEST(ClipInterface, HitTestByPointAndByClip) {
    Session s;
    VQPlayerMovieClip* far = s.Clip(s.Call(s.root, u"attachMovie", {Text(u"Box"), Text(u"far"), Number(5)}));
    VQPlayerMovieClip* near = s.Clip(s.Call(s.root, u"attachMovie", {Text(u"Box"), Text(u"near"), Number(6)}));
    ASSERT_TRUE(far && near);
    far->SetX(300);
    near->SetX(130);
    near->SetY(60);
    struct Case {
        const char* why;
        std::vector<Value> arguments;
        bool hit;
    };
    const Case cases[] = {
        {"no arguments", {}, false},
        {"a point inside", {Number(110), Number(60)}, true},
        {"a point inside, shape flag false", {Number(139), Number(69), Value(false)}, true},
        {"a point outside", {Number(99), Number(60)}, false},
        {"one number only: a target, which it is not", {Number(110)}, false},
        {"an overlapping clip", {Value(static_cast<VQRenderActionObject*>(near))}, true},
        {"a clip apart", {Value(static_cast<VQRenderActionObject*>(far))}, false},
        {"nothing by that name", {Text(u"none")}, false},
    };
    for (const Case& c : cases) {
        VQActionValueList& stack = s.player.GetContext().GetStack();
        for (auto it = c.arguments.rbegin(); it != c.arguments.rend(); ++it) stack.PushValue(*it);
        Value out;
        ASSERT_TRUE(CallMethodByNameWithResult(VQString(u"hitTest"), s.box, int(c.arguments.size()), &out));
        EXPECT_EQ(out.Dereference()->ToBoolean(), c.hit) << c.why;
    }
}

// With the shape flag the clip's drawn outline decides, not its box: a triangle drawn
// from (0, 0) to (100, 0) to (0, 100) px, under an opaque clip that covers it.
TEST(ClipInterface, HitTestWithTheShapeFlagFollowsTheShape) {
    Session s;
    VQPlayerMovieClip* tri = s.Clip(s.Call(s.root, u"createEmptyMovieClip", {Text(u"tri"), Number(5)}));
    ASSERT_NE(tri, nullptr);
    s.Call(tri, u"beginFill", {Number(0x00FF00), Number(100)});
    s.Call(tri, u"moveTo", {Number(0), Number(0)});
    s.Call(tri, u"lineTo", {Number(100), Number(0)});
    s.Call(tri, u"lineTo", {Number(0), Number(100)});
    s.Call(tri, u"lineTo", {Number(0), Number(0)});
    s.Call(tri, u"endFill");
    VQPlayerMovieClip* cover = s.Clip(s.Call(s.root, u"attachMovie", {Text(u"Box"), Text(u"cover"), Number(6)}));
    ASSERT_NE(cover, nullptr);
    cover->SetXScale(400);
    cover->SetYScale(800);
    struct Case {
        double x, y;
        bool shape, hit;
    } cases[] = {
        {20, 20, true, true},   {20, 20, false, true},  {90, 90, true, false}, {90, 90, false, true},
        {45, 45, true, true},   {55, 55, true, false},  {150, 20, true, false}, {-5, 10, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.Call(tri, u"hitTest", {Number(c.x), Number(c.y), Value(c.shape)}).Dereference()->ToBoolean(), c.hit)
            << c.x << "," << c.y << " shape " << c.shape;
}

TEST(ClipInterface, SetMaskTakesAClipThatMasksNoOtherAndNullRemovesIt) {
    Session s;
    VQPlayerMovieClip* mask = s.Clip(s.Call(s.root, u"attachMovie", {Text(u"Box"), Text(u"m"), Number(5)}));
    VQPlayerMovieClip* other = s.Clip(s.Call(s.root, u"attachMovie", {Text(u"Box"), Text(u"o"), Number(6)}));
    ASSERT_TRUE(mask && other);
    s.Call(s.box, u"setMask", {Value(static_cast<VQRenderActionObject*>(mask))});
    EXPECT_EQ(s.box->GetScriptMask(), mask);
    s.Call(other, u"setMask", {Value(static_cast<VQRenderActionObject*>(mask))});
    EXPECT_EQ(other->GetScriptMask(), nullptr);
    EXPECT_EQ(s.box->GetScriptMask(), mask);
    s.Call(s.box, u"setMask", {Value(nullptr)});
    EXPECT_EQ(s.box->GetScriptMask(), nullptr);
    EXPECT_FALSE(mask->HasFlag(VQPlayerDisplayObject::kUsedAsMask));
}

TEST(ClipInterface, StartDragConstrainsAndStopDragEnds) {
    Session s;
    s.player.SetStageMousePosition(VQPoint(0, 0));
    s.Call(s.box, u"startDrag", {Value(true), Number(10), Number(20), Number(30), Number(40)});
    EXPECT_EQ(s.player.GetDragTarget(), s.box);
    EXPECT_TRUE(s.box->HasFlag(VQRenderActionDisplayObject::kDragging));
    // Locked to the mouse at the stage origin, held inside the rectangle's corner.
    EXPECT_EQ(s.box->GetX(), 10);
    EXPECT_EQ(s.box->GetY(), 20);
    s.Call(s.box, u"stopDrag");
    EXPECT_EQ(s.player.GetDragTarget(), nullptr);
    EXPECT_FALSE(s.box->HasFlag(VQRenderActionDisplayObject::kDragging));
    // Any clip's stopDrag ends the one drag the player has, and the drag button with it.
    s.Call(s.box, u"startDrag");
    s.Call(s.root, u"stopDrag");
    EXPECT_EQ(s.player.GetDragTarget(), nullptr);
    EXPECT_EQ(s.player.GetDragButton(), nullptr);
    EXPECT_FALSE(s.box->HasFlag(VQRenderActionDisplayObject::kDragging));
}

TEST(ClipInterface, PathsAndDropTarget) {
    Session s;
    VQPlayerMovieClip* inner = s.Clip(s.Call(s.box, u"createEmptyMovieClip", {Text(u"inner"), Number(1)}));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(s.root->GetTargetPath(), VQString(u"_level0"));
    EXPECT_EQ(inner->GetTargetPath(), VQString(u"/box/inner"));
    Value drop;
    ASSERT_TRUE(s.box->GetMember(u"_droptarget", drop));
    EXPECT_TRUE(drop.IsUndefined());
    s.box->SetDropTarget(inner);
    ASSERT_TRUE(s.box->GetMember(u"_droptarget", drop));
    EXPECT_EQ(drop.Dereference()->ToText(), VQString(u"/box/inner"));
    s.box->SetDropTarget(nullptr);
    ASSERT_TRUE(s.box->GetMember(u"_droptarget", drop));
    EXPECT_TRUE(drop.IsUndefined());

    VQPlayerDisplayObject* last = nullptr;
    EXPECT_EQ(ResolveDottedPath(s.root, VQString(u"box.inner"), &last), inner);
    EXPECT_EQ(last, inner);
    EXPECT_EQ(ResolveDottedPath(s.root, VQString(u"box.missing"), &last), nullptr);
    EXPECT_EQ(last, nullptr);
}

// What a script reads of target.name, then writes "set" to it and reads again.
std::string ReadWriteRead(Session& s, const char* target, const char* name) {
    VQActionAssembler code;
    code.Push(target).GetVariable().Push(name).GetMember().Trace();
    code.Push(target).GetVariable().Push(name).Push("set").SetMember();
    code.Push(target).GetVariable().Push(name).GetMember().Trace();
    s.player.TakeText();
    RunCodeOn(s.root, code);
    return s.player.TakeText();
}

TEST(ClipInterface, FrameValuesCannotBeWritten) {
    Session s;
    const struct {
        const char* name;
        const char* reads;
    } cases[] = {
        {"_currentframe", "1\n1\n"}, {"_totalframes", "2\n2\n"}, {"_framesloaded", "2\n2\n"},
        {"_target", "_level0\n_level0\n"}, {"_droptarget", "undefined\nundefined\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadWriteRead(s, "_root", c.name), c.reads) << c.name;
    Value value;
    s.root->SetProperty(4, Value(5));
    s.root->GetProperty(4, value);
    EXPECT_EQ(value.Dereference()->ToNumber(), 1);
}

TEST(ClipInterface, StoredValuesAndIgnoredQualities) {
    Session s;
    const struct {
        const char* name;
        const char* reads;
    } cases[] = {
        {"tabChildren", "true\nset\n"},         {"focusenabled", "undefined\nset\n"},
        {"hitArea", "undefined\nset\n"},        {"_quality", "undefined\nundefined\n"},
        {"_highquality", "undefined\nundefined\n"}, {"_soundbuftime", "undefined\nundefined\n"},
        {"_focusrect", "null\nnull\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadWriteRead(s, "box", c.name), c.reads) << c.name;
}

TEST(ClipInterface, BytesAreTheMovieLength) {
    Session s;
    s.root->m_bytesLoaded = s.root->m_bytesTotal = 1234;
    EXPECT_EQ(s.Call(s.root, u"getBytesTotal").Dereference()->ToNumber(), 1234);
    EXPECT_EQ(s.Call(s.box, u"getBytesLoaded").Dereference()->ToNumber(), 1234);
    // A clip of no movie at all: the lowest integer.
    Value detached(VQPlayerMovieClip::CreateDetached(&s.player));
    EXPECT_EQ(s.Call(detached.Dereference(), u"getBytesTotal").Dereference()->ToNumber(), -2147483648.0);
}

TEST(ClipInterface, MethodsOnSomethingElseDoNothing) {
    Session s;
    // The prototype's methods called with a plain object as this.
    Value plain(VQRenderActionObject::NewObject(&s.player));
    Value prototype;
    ASSERT_TRUE(s.root->GetMember(u"__proto__", prototype));
    for (const char16_t* method : {u"attachMovie", u"createEmptyMovieClip", u"getBounds", u"hitTest",
                                   u"getNextHighestDepth", u"swapDepths", u"getBytesTotal"}) {
        Value function;
        ASSERT_TRUE(prototype.Dereference()->GetMember(method, function)) << VQString(method).ToUtf8();
        plain.Dereference()->SetMember(method, function);
        VQActionValueList& stack = s.player.GetContext().GetStack();
        const int before = stack.GetCount();
        for (Value v : {Text(u"Box"), Text(u"x"), Number(1)}) stack.PushValue(v);
        Value out;
        CallMethodByNameWithResult(VQString(method), plain.Dereference(), 3, &out);
        EXPECT_TRUE(out.IsUndefined()) << VQString(method).ToUtf8();
        EXPECT_EQ(stack.GetCount(), before) << VQString(method).ToUtf8();
    }
    EXPECT_EQ(s.root->GetChildren().FindDepth(1), nullptr);
}

TEST(ClipInterface, ProgramOperations) {
    Session s;
    // By character name and id: sprites and shapes; at an absolute depth, visible.
    VQPlayerDisplayObject* shape = s.root->AttachSymbol(VQString(u"Shape"), 12);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetDepth(), 12);
    EXPECT_EQ(shape->GetType(), kActionDisplayObject);
    VQPlayerDisplayObject* sprite = s.root->AttachSymbolByValue(2, Value(13));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetType(), kActionMovieClip);
    EXPECT_EQ(s.root->AttachSymbolByValue(99, Value(14)), nullptr);
    EXPECT_EQ(s.root->AttachSymbol(VQString(u"Nothing"), 14), nullptr);

    // The script method is looked up, so a script's attachMovie answers.
    VQPlayerMovieClip* made = s.root->ScriptAttachMovie(s.player.GetContext(), VQString(u"Box"), VQString(u"viaScript"),
                                                        15, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetName(), VQString(u"viaScript"));
    VQActionAssembler override;
    override.Push("overridden").Trace();
    VQActionAssembler install;
    install.Push("_root").GetVariable().Push("attachMovie").DefineFunction("", {}, override).SetMember();
    RunCodeOn(s.root, install);
    s.player.TakeText();
    EXPECT_EQ(s.root->ScriptAttachMovie(s.player.GetContext(), VQString(u"Box"), VQString(u"z"), 16, nullptr), nullptr);
    EXPECT_EQ(s.player.TakeText(), "overridden\n");
}

TEST(ClipInterface, RegisteredClassThroughTheSprite) {
    Session s;
    auto* sprite = VQDynamicCast<VQRenderSpriteDef>(s.source.movie.dictionary->GetDefinition(2));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetRegisteredClass(nullptr), nullptr);
    EXPECT_EQ(sprite->GetRegisteredClass(&s.player), nullptr);
    // A constructor that marks its clip.
    VQActionAssembler body;
    body.Push("this").GetVariable().Push("made").Push(true).SetMember();
    VQActionAssembler define;
    define.Push("Marker").DefineFunction("", {}, body).SetVariable();
    RunCodeOn(s.root, define);
    Value constructor;
    ASSERT_TRUE(s.root->GetMember(u"Marker", constructor));
    sprite->SetRegisteredClass(&s.player, &constructor);
    ASSERT_NE(sprite->GetRegisteredClass(&s.player), nullptr);
    VQPlayerMovieClip* clip = s.Clip(s.Call(s.root, u"attachMovie", {Text(u"Box"), Text(u"r"), Number(3)}));
    ASSERT_NE(clip, nullptr);
    Value made;
    ASSERT_TRUE(clip->GetMember(u"made", made));
    EXPECT_TRUE(made.Dereference()->ToBoolean());
    sprite->SetRegisteredClass(&s.player, nullptr);
    EXPECT_EQ(sprite->GetRegisteredClass(&s.player), nullptr);
}

TEST(ClipInterface, HighlightShapeCoversTheClip) {
    Session s;
    s.box->BuildHighlightShape();
    ASSERT_NE(s.box->GetHighlightShape(), nullptr);
    s.player.RenderAll();
    s.box->ClearHighlightShape();
    EXPECT_EQ(s.box->GetHighlightShape(), nullptr);
    // Empty clips get no box.
    VQPlayerMovieClip* empty = s.Clip(s.Call(s.root, u"createEmptyMovieClip", {Text(u"e"), Number(1)}));
    empty->BuildHighlightShape();
    EXPECT_EQ(empty->GetHighlightShape(), nullptr);
}

// A parent with many named children (enough for its member list to be indexed) finds each
// by its name in any case, forgets the name of a removed or replaced child, and answers
// getNextHighestDepth from its deepest child, whatever order the depths came in.
TEST(ClipInterface, ManyNamedChildrenKeepTheirNamesAndDepths) {
    Session s;
    std::vector<VQPlayerMovieClip*> made;
    for (int i = 0; i < 40; ++i) {
        const VQString name = VQString::Formatted(u"c%d", i);
        made.push_back(s.Clip(s.Call(s.root, u"createEmptyMovieClip", {Value(name), Number(200 - 3 * i)})));
        ASSERT_NE(made.back(), nullptr);
    }
    auto child = [&](const char16_t* name) {
        Value value;
        return s.root->GetMember(name, value) ? s.Clip(value) : nullptr;
    };
    EXPECT_EQ(child(u"c17"), made[17]);
    EXPECT_EQ(child(u"C17"), made[17]);
    EXPECT_EQ(s.Call(s.root, u"getNextHighestDepth").Dereference()->ToNumber(), 201);

    s.Call(made[0], u"removeMovieClip");  // the deepest, at 200
    EXPECT_EQ(child(u"c0"), nullptr);
    EXPECT_EQ(s.Call(s.root, u"getNextHighestDepth").Dereference()->ToNumber(), 198);

    s.Call(made[17], u"removeMovieClip");
    EXPECT_EQ(child(u"c17"), nullptr);
    VQPlayerMovieClip* again = s.Clip(s.Call(s.root, u"createEmptyMovieClip", {Text(u"C17"), Number(500)}));
    EXPECT_EQ(child(u"c17"), again);
    EXPECT_EQ(s.Call(s.root, u"getNextHighestDepth").Dereference()->ToNumber(), 501);

    // A new clip at an occupied depth takes the place and the old name goes.
    VQPlayerMovieClip* replacing = s.Clip(s.Call(s.root, u"createEmptyMovieClip", {Text(u"other"), Number(200 - 3 * 5)}));
    EXPECT_EQ(child(u"c5"), nullptr);
    EXPECT_EQ(child(u"OTHER"), replacing);
    EXPECT_EQ(child(u"c6"), made[6]);
}
