// What the player holds stays bounded whatever a movie does: the instance cap counts live
// instances only, far-away clips keep sane bounds, timers that make timers stop at the
// timer cap, frames played without drawing keep a bounded dirty list, a drawing keeps a
// bounded number of segments, and a timeline never places itself inside itself. (Their
// speed and memory are measured by bench/player/player_limits_bench.cpp.)

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "player/display/VQPlayerMovieClip.h"
#include "player/display/VQRenderDisplayList.h"
#include "player/drawing/VQClipDrawing.h"
#include "player/tests/text_test_support.h"

namespace {
using Value = VQRenderActionObject;

double LimitsNumberMember(const Value& object, const char16_t* name) {
    Value value;
    if (!const_cast<Value&>(object).Dereference()->GetMember(VQRenderActionObject(name), value)) return NAN;
    return value.Dereference()->ToNumber();
}
}  // namespace

// Regression: removed instances counted against the cap until the heap freed them, so a
// movie that kept replacing one clip (or kept references to removed ones) could make no
// more clips once it had made as many as the cap over its life.
TEST(PlayerLimits, RemovedInstancesLeaveTheInstanceCap) {
    TestMovie movie;
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    const int64_t cap = player.m_instanceCount + 20;
    player.SetInstanceCap(cap);
    const Value create = MemberOf(player.Root(), u"createEmptyMovieClip");
    std::vector<Value> kept;  // every clip made stays referenced
    // A clip made again and again at one depth: each replaces (removes) the one before.
    for (int i = 0; i < 100; ++i) {
        const Value made = CallNative(player, create, player.Root(), {Value(u"again"), Value(int32_t(1))});
        ASSERT_FALSE(made.IsUndefined()) << "clip " << i;
        kept.push_back(made);
    }
    // Live instances still meet the cap.
    int made = 0;
    for (int depth = 10; depth < 60; ++depth)
        made += !CallNative(player, create, player.Root(), {Value(VQString::Formatted(u"c%d", depth)), Value(int32_t(depth))})
                     .IsUndefined();
    EXPECT_EQ(made, 19);  // the clip at depth 1 is live too
    EXPECT_EQ(player.m_instanceCount, cap);
    player.Frames(1);
    EXPECT_EQ(player.m_instanceCount, cap);
}

// Regression: a translation near the end of the int32 twips range (an _x beyond about
// 10^8 pixels) wrapped the mapped corners around, so the clip's bounds spanned the whole
// range (or, at the negative end, turned into the empty rectangle), and its parent's
// bounds with them.
TEST(PlayerLimits, FarAwayClipsKeepSaneBounds) {
    TestMovie movie;
    movie.Rectangle(1, VQRect(0, 0, 2000, 2000), 0x3366CCFF);
    VQRenderSpriteDef* square = movie.Sprite(2, 1);
    movie.Place(square, 0, 1, 1);
    movie.Place(movie.root, 0, 2, 1, "near");
    movie.Place(movie.root, 0, 2, 2, "far");
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    VQPlayerMovieClip* root = player.Root();
    VQPlayerDisplayObject* far = player.Child(root, "far");
    ASSERT_TRUE(far);
    for (const double x : {1e8, 1.2e8, 5e8, 1e15, -1e8, -1.2e8, -5e8, -1e15}) {
        far->SetX(x);
        const Value bounds = CallMethod(player, far, u"getBounds", {Value(root)});
        const double xMin = LimitsNumberMember(bounds, u"xMin"), xMax = LimitsNumberMember(bounds, u"xMax");
        EXPECT_LE(xMin, xMax) << x;
        EXPECT_LE(xMax - xMin, 100) << x;  // never wider than the square
        EXPECT_GT(std::fabs(xMin), 1e8 - 1) << x;
        EXPECT_EQ(xMin > 0, x > 0) << x;
        // The root holds the near square at (0, 0) and the far one: its bounds reach from
        // the one to the other, never around the range.
        const Value all = CallMethod(player, root, u"getBounds", {Value(root)});
        if (x > 0) {
            EXPECT_EQ(LimitsNumberMember(all, u"xMin"), 0) << x;
            EXPECT_GT(LimitsNumberMember(all, u"xMax"), 1e8 - 1) << x;
        } else {
            EXPECT_LT(LimitsNumberMember(all, u"xMin"), -1e8 + 1) << x;
            EXPECT_EQ(LimitsNumberMember(all, u"xMax"), 100) << x;
        }
        player.Frames(1);
    }
}

// Regression: _width and _height were taken from the box in the parent held to the int32
// range of twips, so past about 107 million pixels they stopped growing (or read 0 once
// the box was moved beyond the range) while getBounds, mapped in doubles, gave its size.
TEST(PlayerLimits, WidthAndHeightAgreeWithGetBoundsBeyondTheTwipsRange) {
    TestMovie movie;
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    VQPlayerMovieClip* root = player.Root();
    Value made = CallMethod(player, root, u"createEmptyMovieClip", {Value(u"box"), Value(1)});
    VQRenderActionObject* box = made.Dereference();
    // A square of 2 * 10^7 pixels (4 * 10^8 twips).
    CallMethod(player, box, u"beginFill", {Value(0xFF0000)});
    CallMethod(player, box, u"lineTo", {Value(2e7), Value(0)});
    CallMethod(player, box, u"lineTo", {Value(2e7), Value(2e7)});
    CallMethod(player, box, u"lineTo", {Value(0), Value(2e7)});
    CallMethod(player, box, u"endFill", {});
    const struct {
        double size, x;
    } cases[] = {{1e8, 0}, {1.08e8, 0}, {2e8, 0}, {1e9, 0}, {2e8, -1e9}, {2e8, 1e9}};
    for (const auto& c : cases) {
        box->SetMember(Value(u"_x"), Value(c.x));
        box->SetMember(Value(u"_width"), Value(c.size));
        box->SetMember(Value(u"_height"), Value(c.size));
        const Value bounds = CallMethod(player, box, u"getBounds", {Value(root)});
        const double width = LimitsNumberMember(Value(box), u"_width");
        const double height = LimitsNumberMember(Value(box), u"_height");
        EXPECT_NEAR(width, c.size, c.size * 1e-4) << c.size << " at " << c.x;
        EXPECT_NEAR(height, c.size, c.size * 1e-4) << c.size << " at " << c.x;
        EXPECT_NEAR(LimitsNumberMember(bounds, u"xMax") - LimitsNumberMember(bounds, u"xMin"), width, 1) << c.size;
        EXPECT_NEAR(LimitsNumberMember(bounds, u"yMax") - LimitsNumberMember(bounds, u"yMin"), height, 1) << c.size;
    }
}

// Regression: an interval whose function sets two more doubled the timers every frame
// (750 MB in 16 frames); setInterval makes no more once the cap is reached, and says so.
TEST(PlayerLimits, IntervalsThatMakeIntervalsStopAtTheCap) {
    // function f() { setInterval(f, 1); setInterval(f, 1); } setInterval(f, 1);
    VQActionAssembler body;
    for (int i = 0; i < 2; ++i) body.Push(1).Push("f").GetVariable().Push(2).Push("setInterval").CallFunction().Pop();
    VQActionAssembler code;
    code.DefineFunction("f", {}, body);
    code.Push(1).Push("f").GetVariable().Push(2).Push("setInterval").CallFunction().Pop();
    TestMovie movie;
    movie.Script(movie.root, 0, code);
    TracingPlayer player;
    player.Load(movie);
    for (int frame = 0; frame < 18; ++frame) {
        player.Tick(int64_t(frame) * 83, false);
        ASSERT_LE(player.GetIntervals().size(), VQActionPlayer::kMaxIntervals) << "frame " << frame;
    }
    EXPECT_EQ(player.GetIntervals().size(), VQActionPlayer::kMaxIntervals);
    ASSERT_FALSE(player.traces.reports.empty());
    EXPECT_NE(player.traces.reports[0].find("too many interval timers"), std::string::npos) << player.traces.reports[0];
    EXPECT_EQ(player.traces.reports.size(), 1u);  // said once
    // Clearing one makes room for one, once the cleared timer is gone at the frame's end.
    const int32_t first = player.GetIntervals().begin()->first;
    RunScript(player, VQActionAssembler().Push(first).Push(1).Push("clearInterval").CallFunction().Pop());
    player.Tick(18 * 83, false);
    EXPECT_EQ(player.GetIntervals().size(), VQActionPlayer::kMaxIntervals - 1);
    EXPECT_EQ(player.GetIntervals().count(first), 0u);
    player.Tick(19 * 83, false);
    EXPECT_EQ(player.GetIntervals().size(), VQActionPlayer::kMaxIntervals);
}

// Regression: frames played without drawing (swftrace, swfrender before its picture) kept
// every rectangle that moving clips invalidated, two a clip a frame, without end. The list
// becomes its union past its bound and still covers every change.
TEST(PlayerLimits, FramesWithoutDrawingKeepABoundedDirtyList) {
    TestMovie movie;
    movie.Rectangle(1, VQRect(0, 0, 200, 200), 0x3366CCFF);
    VQRenderSpriteDef* sprite = movie.Sprite(2, 2);
    movie.Place(sprite, 0, 1, 1);
    VQRenderPlaceObject* move = movie.Place(sprite, 1, 1, 1, "", VQRenderMatrix(65536, 0, 0, 65536, 100, 60));
    move->SetPlaceFlags(VQRenderPlaceObject::flagMove | VQRenderPlaceObject::flagHasMatrix);
    for (int i = 0; i < 400; ++i)
        movie.Place(movie.root, 0, 2, 1 + i, "", VQRenderMatrix(65536, 0, 0, 65536, (i % 20) * 500, (i / 20) * 390));
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    for (int frame = 1; frame <= 12; ++frame) {
        player.Tick(int64_t(frame) * 83, false);
        const VQRectArray& list = player.GetDirtyList();
        ASSERT_LE(size_t(list.GetSize()), VQRenderer::kMaxDirtyRects) << "frame " << frame;
        // Every change is still covered: the list's union is the dirty union.
        VQRect covered;
        for (const VQRect& r : list) covered.UnionWith(r);
        ASSERT_EQ(covered, player.GetDirtyUnion()) << "frame " << frame;
    }
    // The moving squares lie all over the stage: the union reaches both far corners.
    EXPECT_LE(player.GetDirtyUnion().left, 0);
    EXPECT_GE(player.GetDirtyUnion().right, 19 * 500 + 200);
    EXPECT_GE(player.GetDirtyUnion().bottom, 19 * 390 + 200);
}

// A sprite that places itself (directly, or through a sprite it places) doubled at every
// level until the instance cap. Its own timeline never places it again; scripts still may
// attach a clip's own symbol inside it (trees are drawn so).
TEST(PlayerLimits, ATimelineNeverPlacesWhatEnclosesIt) {
    TestMovie movie;
    movie.Rectangle(1, VQRect(0, 0, 200, 200), 0x3366CCFF);
    VQRenderSpriteDef* node = movie.Sprite(2, 1, "Node");
    VQRenderSpriteDef* inner = movie.Sprite(3, 1);
    movie.Place(node, 0, 1, 1);
    movie.Place(node, 0, 2, 2);  // itself
    movie.Place(node, 0, 3, 3);  // a sprite that places it
    movie.Place(inner, 0, 2, 1);
    movie.Place(movie.root, 0, 2, 1, "a");
    TracingPlayer player;
    player.Load(movie);
    player.Frames(2);
    auto* a = dynamic_cast<VQPlayerMovieClip*>(player.Child(player.Root(), "a"));
    ASSERT_TRUE(a);
    // The square and the inner sprite; the inner sprite stays empty.
    ASSERT_EQ(a->GetChildren().GetCount(), 2);
    const VQRenderDisplayList::Entry* entry = a->GetChildren().FindDepth(3 - VQPlayerDisplayObject::kDepthOffset);
    ASSERT_TRUE(entry);
    auto* innerClip = dynamic_cast<VQPlayerMovieClip*>(entry->instance);
    ASSERT_TRUE(innerClip);
    EXPECT_EQ(innerClip->GetChildren().GetCount(), 0);
    // attachMovie nests the symbol in itself.
    VQRenderActionObject* parent = a;
    for (int level = 0; level < 3; ++level) {
        const Value made = CallMethod(player, parent, u"attachMovie", {Value(u"Node"), Value(u"b"), Value(int32_t(5))});
        ASSERT_FALSE(made.IsUndefined()) << level;
        parent = const_cast<Value&>(made).Dereference();
    }
}

// Regression: the cap of segments held was per clip, so forty clips drawing to their caps
// took 167 s and 2.34 GB to draw one frame. The drawings of a player share one budget:
// segments past it are dropped whichever clip draws them, and clear() gives them back.
TEST(PlayerLimits, TheDrawingsOfAPlayerShareOneBudgetOfSegments) {
    TestMovie movie;
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    constexpr int64_t kBudget = 500;
    constexpr int kClips = 4, kSegments = 300;
    player.GetDrawingBudget().SetCap(kBudget);
    std::vector<VQPlayerMovieClip*> clips;
    for (int c = 0; c < kClips; ++c) {
        const Value made = CallMethod(player, player.Root(), u"createEmptyMovieClip",
                                      {Value(VQString::Formatted(u"c%d", c)), Value(int32_t(c + 1))});
        auto* clip = dynamic_cast<VQPlayerMovieClip*>(const_cast<Value&>(made).Dereference());
        ASSERT_TRUE(clip);
        clips.push_back(clip);
        CallMethod(player, clip, u"lineStyle", {Value(1), Value(0x3366CC)});
        const Value lineTo = MemberOf(clip, u"lineTo");
        for (int i = 0; i < kSegments; ++i) CallNative(player, lineTo, clip, {Value((i % 50) * 10), Value((i % 2) * 200)});
    }
    std::vector<int64_t> held;
    for (VQPlayerMovieClip* clip : clips) held.push_back(clip->GetDrawing().GetShape().GetEdges().GetCount());
    EXPECT_EQ(held, (std::vector<int64_t>{300, 200, 0, 0}));
    EXPECT_EQ(player.GetDrawingBudget().GetHeld(), kBudget);
    ASSERT_EQ(player.traces.reports.size(), 3u);  // once for each clip that dropped some
    EXPECT_NE(player.traces.reports[0].find("at most 500 segments together"), std::string::npos);
    EXPECT_FALSE(player.RenderAll().IsEmpty());
    // What a clear gives back, another clip may draw.
    CallMethod(player, clips[0], u"clear", {});
    EXPECT_EQ(player.GetDrawingBudget().GetHeld(), 200);
    CallMethod(player, clips[3], u"lineStyle", {Value(1), Value(0)});
    for (int i = 0; i < kSegments; ++i) CallMethod(player, clips[3], u"lineTo", {Value(i), Value(i % 7)});
    EXPECT_EQ(clips[3]->GetDrawing().GetShape().GetEdges().GetCount(), kSegments);
    EXPECT_EQ(player.GetDrawingBudget().GetHeld(), 500);
}

// A drawing gives its edges back to its player's budget: never after the player is gone.
TEST(PlayerLimits, ADrawnClipHeldOutsideOutlivesItsPlayer) {
    Value kept;
    {
        TestMovie movie;
        TracingPlayer player;
        player.Load(movie);
        player.Frames(1);
        kept = CallMethod(player, player.Root(), u"createEmptyMovieClip", {Value(u"c"), Value(1)});
        CallMethod(player, kept.Dereference(), u"lineStyle", {Value(1), Value(0)});
        for (int i = 0; i < 10; ++i) CallMethod(player, kept.Dereference(), u"lineTo", {Value(i * 10), Value(i % 2)});
        EXPECT_EQ(player.GetDrawingBudget().GetHeld(), 10);
    }
    // The drawing went with the player's teardown; dropping the value touches no player.
    kept.SetUndefined();
}

// Regression: a removed clip kept its edges in the budget for as long as anything held
// it, so a clip drawn after it got none of its segments.
TEST(PlayerLimits, ARemovedClipsDrawingLeavesTheBudgetForOthers) {
    TestMovie movie;
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    player.GetDrawingBudget().SetCap(100);
    Value first = CallMethod(player, player.Root(), u"createEmptyMovieClip", {Value(u"a"), Value(1)});
    CallMethod(player, first.Dereference(), u"lineStyle", {Value(1), Value(0)});
    for (int i = 0; i < 100; ++i) CallMethod(player, first.Dereference(), u"lineTo", {Value(i), Value(i % 2)});
    EXPECT_EQ(player.GetDrawingBudget().GetHeld(), 100);
    CallMethod(player, first.Dereference(), u"removeMovieClip", {});
    EXPECT_EQ(player.GetDrawingBudget().GetHeld(), 0);
    // What is drawn into the removed clip shows nowhere and is dropped.
    CallMethod(player, first.Dereference(), u"lineTo", {Value(5), Value(5)});
    EXPECT_EQ(player.GetDrawingBudget().GetHeld(), 0);
    player.Frames(1);
    Value second = CallMethod(player, player.Root(), u"createEmptyMovieClip", {Value(u"b"), Value(2)});
    CallMethod(player, second.Dereference(), u"lineStyle", {Value(1), Value(0)});
    for (int i = 0; i < 100; ++i) CallMethod(player, second.Dereference(), u"lineTo", {Value(i), Value(i % 2)});
    auto* drawn = dynamic_cast<VQPlayerMovieClip*>(second.Dereference());
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->GetDrawing().GetShape().GetEdges().GetCount(), 100);
}

// Regression: a clip held every segment a script drew (10^6 lineTo calls: 830 MB and a
// minute a frame). The drawing keeps its cap of edges, drops the rest with one report,
// still closes its fill from the last segment kept, and starts afresh after clear().
TEST(PlayerLimits, ADrawingHoldsABoundedNumberOfSegments) {
    TestMovie movie;
    movie.Sprite(2, 1);
    movie.Place(movie.root, 0, 2, 1, "c");
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    auto* clip = dynamic_cast<VQPlayerMovieClip*>(player.Child(player.Root(), "c"));
    ASSERT_TRUE(clip);
    CallMethod(player, clip, u"lineStyle", {Value(1), Value(0x3366CC)});
    CallMethod(player, clip, u"beginFill", {Value(0xFF9900)});
    VQClipDrawing& drawing = clip->GetDrawing();
    constexpr int32_t kCap = 300, kExtra = 25;
    drawing.SetMaxEdges(kCap);
    const Value lineTo = MemberOf(clip, u"lineTo"), curveTo = MemberOf(clip, u"curveTo");
    for (int32_t i = 0; i < kCap + kExtra; ++i) {
        const Value x((i % 50) * 10), y((i % 2) * 200 + (i / 50) * 10);
        if (i % 3) CallNative(player, lineTo, clip, {x, y});
        else CallNative(player, curveTo, clip, {Value(5), Value(5), x, y});
    }
    EXPECT_EQ(drawing.GetShape().GetEdges().GetCount(), kCap);
    EXPECT_EQ(drawing.GetDroppedSegments(), kExtra);
    ASSERT_EQ(player.traces.reports.size(), 1u);
    EXPECT_NE(player.traces.reports[0].find("at most 300 segments"), std::string::npos);
    // The fill still closes (one edge past the cap) and the frame draws.
    CallMethod(player, clip, u"endFill", {});
    EXPECT_LE(drawing.GetShape().GetEdges().GetCount(), kCap + 1);
    EXPECT_FALSE(player.RenderAll().IsEmpty());
    CallMethod(player, clip, u"clear", {});
    EXPECT_EQ(drawing.GetDroppedSegments(), 0);
    CallMethod(player, clip, u"lineStyle", {Value(1), Value(0)});
    CallMethod(player, clip, u"lineTo", {Value(10), Value(10)});
    EXPECT_EQ(drawing.GetShape().GetEdges().GetCount(), 1);
}
