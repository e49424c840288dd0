// The player: the order of a tick, frame clocks and frame rates, intervals and pending
// calls, and an empty level 0.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "player/tests/PlayerTestSupport.h"
#include "script/builtins/VQRenderActionStage.h"
#include "script/exec/VQActionCalls.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/exec/VQVariableScope.h"

namespace {
// A player whose host records what reaches it, in one log with the scripts' traces.
class RecordingPlayer : public TracingPlayer {
public:
    RecordingPlayer() {
        m_host.cookie = this;
        m_host.levelLoaded = [this](void*, int level) { traces.traces.push_back("level loaded " + std::to_string(level)); };
    }
};


// setInterval(function () { trace(text) }, period)
VQActionAssembler SetIntervalTracing(const char* text, int period) {
    VQActionAssembler body;
    body.Push(text).Trace();
    VQActionAssembler a;
    a.Push(period).DefineFunction("", {}, body).Push(2).Push("setInterval").CallFunction();
    return a;
}

int g_nativeCalls = 0;
void CountingNative(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    ++g_nativeCalls;
}
}  // namespace

// One tick in which a frame is due: the frame steps queue the handlers and scripts; the
// due intervals run (the frame's first, in the order they were made); the queued calls
// run; the region is drawn; the load queue is processed (the host hears of the level).
TEST(Player, TheOrderOfATick) {
    TestMovie movie(2);
    VQActionAssembler first;
    first.Raw(SetIntervalTracing("frame interval", 1).Body()).Pop();
    first.Raw(SetIntervalTracing("time interval", 50).Body()).Pop();
    SetHandler(first, "_root", "onEnterFrame", VQActionAssembler().Push("enterFrame").Trace());
    movie.Script(movie.root, 0, first);
    VQActionAssembler second;
    second.Push("frame 2").Trace().GetURL("", "_level1").Stop();
    movie.Script(movie.root, 1, second);
    RecordingPlayer player;
    player.Load(movie);
    player.Frames(1);
    player.TakeText();
    player.Frames(1);
    EXPECT_EQ(player.TakeText(), "frame interval\ntime interval\nenterFrame\nframe 2\nlevel loaded 1\n");
}

// The worked example of the stage matrix and the four scale modes with alignment.
TEST(Player, StageMatrixByScaleModeAndAlignment) {
    struct Case {
        const char* mode;
        const char* align;
        VQRenderMatrix expected;
    } cases[] = {
        {"showAll", "", VQRenderMatrix(13107, 0, 0, 13107, 1101, 1)},
        {"showAll", "L", VQRenderMatrix(13107, 0, 0, 13107, 0, 1)},
        {"showAll", "TR", VQRenderMatrix(13107, 0, 0, 13107, 2201, 0)},
        {"noBorder", "", VQRenderMatrix(26214, 0, 0, 26214, 1, -799)},
        {"exactFit", "", VQRenderMatrix(26214, 0, 0, 13107, 1, 1)},
        {"noScale", "", VQRenderMatrix(13107, 0, 0, 13107, 1101, 1)},
    };
    for (const Case& c : cases) {
        TracingPlayer player;
        player.GetStageObject()->SetMember(u"scaleMode", VQRenderActionObject(VQString::FromUtf8(c.mode)));
        player.GetStageObject()->SetMember(u"align", VQRenderActionObject(VQString::FromUtf8(c.align)));
        player.SetMovieBounds(VQRect(0, 0, 11000, 8000));
        player.SetViewRect(VQRect(0, 0, 1100, 400), false);
        EXPECT_EQ(player.GetStageMatrix(), c.expected) << c.mode << " " << c.align;
    }
}

TEST(Player, DirtyAreasGrowAndDrawAsSpans) {
    TracingPlayer player;
    TestMovie movie(1);
    player.Load(movie);
    player.Frames(1);
    ASSERT_TRUE(player.GetDirtyUnion().IsEmpty());
    // A 1-twip change is grown by 40 twips on every side before it is mapped.
    player.InvalidateRect(VQRect(1000, 1000, 1001, 1000));
    EXPECT_EQ(player.GetDirtyUnion(), VQRect(1000, 1000, 1001, 1000));
    player.InvalidateRect(VQRect(10000, 7000, 10100, 7100));
    const VQRect drawn = player.Tick(player.GetTime() + 1, true);
    EXPECT_EQ(drawn, VQRect(48, 48, 507, 357));
    EXPECT_TRUE(player.GetDirtyUnion().IsEmpty());
    // A zero rectangle gives a view of one pixel.
    player.SetViewRect(VQRect(0, 0, 0, 0), false);
    EXPECT_EQ(player.GetViewRect(), VQRect(0, 0, 1, 1));
}

TEST(Player, FrameClocksAreSharedByRate) {
    TracingPlayer player;
    VQPlayerFrameClock* twelve = player.GetFrameClock(12 << 8);
    twelve->AddRef();
    player.GetFrameClock(12 << 8)->AddRef();
    VQPlayerFrameClock* thirty = player.GetFrameClock(30 << 8);
    thirty->AddRef();
    EXPECT_EQ(player.GetFrameClockCount(), 2);
    twelve->Release();
    EXPECT_EQ(player.GetFrameClockCount(), 2);
    twelve->Release();
    EXPECT_EQ(player.GetFrameClockCount(), 1);
    thirty->Release();
    EXPECT_EQ(player.GetFrameClockCount(), 0);
}

// A rate of 0 or one above 32000 (8.8) never divides by zero nor gives a 0 ms period:
// without the mend the host timer's period was 32000 / rate (0 ms above 32000, a division
// by zero at 0) and a clock of rate 0 never became ready, freezing the movie.
TEST(Player, FrameRatesOfZeroAndAboveTheTimerStillPlay) {
    for (int32_t rate : {0, 40000, 65535}) {
        TestMovie movie(3, rate);
        movie.Script(movie.root, 2, VQActionAssembler().Stop());
        TracingPlayer player;
        player.LoadDictionaryIntoLevel(0, movie.dictionary, rate);
        EXPECT_GE(player.GetHostTimerPeriod(), 1) << rate;
        EXPECT_GE(VQPlayerFrameClock::PeriodOf(rate), 1) << rate;
        for (int t = 0; t < 200; t += 5) player.Tick(t, false);
        EXPECT_EQ(player.Root()->GetCurrentFrame(), 2) << rate;
    }
}

// setInterval(f, 1000) made at time 300 fires at the first tick after 1300, then after
// 2000 and 3000: its times are aligned to whole periods.
TEST(Player, TimeIntervalsAlignToWholePeriods) {
    TestMovie movie(4, 10 << 8);
    movie.Script(movie.root, 3, SetIntervalTracing("tick", 1000));
    movie.Script(movie.root, 3, VQActionAssembler().Stop());
    TracingPlayer player;
    player.LoadDictionaryIntoLevel(0, movie.dictionary, 10 << 8);
    std::vector<int> fired;
    for (int t = 0; t <= 3100; t += 10) {
        player.Tick(t, false);
        if (!player.TakeText().empty()) fired.push_back(t);
    }
    EXPECT_EQ(fired, (std::vector<int>{1310, 2010, 3010}));
}

// A host that ticks only when the player says something is next due sees the frames and
// interval calls of one that ticks every millisecond, with a tick for each only (the
// players' windows sleep until then).
TEST(Player, TheNextDueTimeNamesEachFrameAndIntervalCall) {
    const auto run = [](bool everyMillisecond, int& ticks) {
        TestMovie movie(4, 2 << 8);  // 500 ms frames
        movie.Script(movie.root, 3, SetIntervalTracing("tick", 700));
        movie.Script(movie.root, 3, VQActionAssembler().Stop());
        TracingPlayer player;
        player.LoadDictionaryIntoLevel(0, movie.dictionary, 2 << 8);
        std::vector<std::pair<int64_t, int>> seen;  // (time, frame) of each call and frame step
        int frame = -1;
        ticks = 0;
        for (int64_t t = 0; t <= 3000;) {
            player.Tick(t, true);
            ++ticks;
            if (!player.TakeText().empty() || player.Root()->GetCurrentFrame() != frame)
                seen.emplace_back(t, player.Root()->GetCurrentFrame());
            frame = player.Root()->GetCurrentFrame();
            t = everyMillisecond ? t + 1 : std::max(t + 1, player.GetNextDueTime());
        }
        return seen;
    };
    int everyTicks = 0, dueTicks = 0;
    const auto every = run(true, everyTicks);
    const auto due = run(false, dueTicks);
    EXPECT_EQ(due, every);
    // Frames at 0, 500, 1000 and 1500 (where the interval is made); calls at 2201 and 2801.
    EXPECT_EQ(every, (std::vector<std::pair<int64_t, int>>{{0, 0}, {500, 1}, {1000, 2}, {1500, 3}, {2201, 3}, {2801, 3}}));
    EXPECT_LT(dueTicks, 20);
}

// An interval shorter than the frames of its clip runs once a frame, not every tick.
TEST(Player, ShortIntervalsRunOncePerFrame) {
    TestMovie movie(1);
    movie.Script(movie.root, 0, SetIntervalTracing("tick", 1));
    TracingPlayer player;
    player.Load(movie);
    for (int t = 0; t < 83 * 3; t += 10) player.Tick(t, false);
    EXPECT_EQ(player.TakeText(), "tick\ntick\n");
}

TEST(Player, IntervalIdsAreNeverReused) {
    TracingPlayer player;
    std::vector<int32_t> ids;
    for (int i = 0; i < 3; ++i) ids.push_back(player.CreateInterval()->GetId());
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_TRUE(player.ClearInterval(2));
    EXPECT_FALSE(player.ClearInterval(9));
    player.PurgeClearedIntervals();
    EXPECT_EQ(player.FindInterval(2), nullptr);
    EXPECT_EQ(player.CreateInterval()->GetId(), 4);
}

TEST(Player, RemovingAClipClearsItsIntervals) {
    TestMovie movie(2);
    VQRenderSpriteDef* sprite = movie.Sprite(1, 1);
    movie.Script(sprite, 0, SetIntervalTracing("tick", 1));
    movie.Place(movie.root, 0, 1, 1, "child");
    movie.Remove(movie.root, 1, 1);
    movie.Script(movie.root, 1, VQActionAssembler().Stop());
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    player.Frames(4);
    // The interval ran in the frame after it was made and never after the clip left.
    EXPECT_EQ(player.TakeText(), "");
    EXPECT_TRUE(player.GetIntervals().empty());
}

// Queued scripts beyond the drain's bound are dropped with one report.
TEST(Player, ADrainOfPendingCallsIsBounded) {
    TestMovie movie(1);
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    VQRenderDoAction* actions = new VQRenderDoAction;
    actions->SetRefCounted();
    actions->AddRef();
    const std::vector<uint8_t> bytes = VQActionAssembler().Push(1).Pop().Bytes();
    actions->SetActionBytes(bytes.data(), int32_t(bytes.size()));
    for (int i = 0; i < VQRenderer::kMaxPendingCallsPerDrain + 10; ++i) player.QueueActions(player.Root(), actions);
    player.RunPendingCalls();
    EXPECT_EQ(player.GetPendingCallCount(), 0u);
    EXPECT_EQ(player.traces.reports.size(), 1u);
    actions->Release();
}

// An empty level 0 (a root sprite without frames) does not freeze the player: intervals
// keep running. Without the mend every tick returned before the intervals.
TEST(Player, AnEmptyLevelZeroLeavesIntervalsRunning) {
    TracingPlayer player;
    VQPlayerMovieClip* level = nullptr;
    player.CreateEmptyLevel(0, 12 << 8, nullptr, nullptr, &level);
    ASSERT_NE(level, nullptr);
    VQActionInterval* interval = player.CreateInterval();
    interval->m_function.SetNative(&CountingNative);
    interval->m_period = 100;
    interval->m_dueTime = 100;
    g_nativeCalls = 0;
    for (int t = 0; t <= 1000; t += 10) player.Tick(t, true);
    EXPECT_EQ(g_nativeCalls, 9);
}

TEST(Player, ATickBeforeAnyFrameIsDueDrawsNothing) {
    TestMovie movie(2);
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    EXPECT_TRUE(player.Tick(10, true).IsEmpty());
    EXPECT_EQ(player.Root()->GetCurrentFrame(), 0);
    // While paused a tick at a time other than 0 plays nothing.
    player.PausePlayback(false);
    player.Tick(500, true);
    EXPECT_EQ(player.Root()->GetCurrentFrame(), 0);
    player.ResumePlayback();
    player.Tick(500, true);
    EXPECT_EQ(player.Root()->GetCurrentFrame(), 1);
}

TEST(Player, TheBackgroundColourOfTheMovieYieldsToTheHost) {
    TracingPlayer player;
    player.SetBackgroundColor(0x112233FF, true);
    player.SetBackgroundColor(0x445566FF, false);
    EXPECT_EQ(player.GetBackgroundColor(), 0x112233FFu);
    player.SetBackgroundColor(0x778899FF, true);
    EXPECT_EQ(player.GetBackgroundColor(), 0x778899FFu);
}

namespace {
// What a native that a timer calls on a clip saw of its call.
struct SeenByNative {
    int calls = 0;
    bool argumentIsStep = false;
    VQRenderActionObject* self = nullptr;
    VQVariableScope* scope = nullptr;
    VQRenderActionObject* scopeTarget = nullptr;
    // When set, the native first calls NestedScopeNative on it, which reads its scope
    // when nestedReadsScope is.
    VQPlayerMovieClip* other = nullptr;
    bool nestedReadsScope = false;
    int nestedCalls = 0;
    VQVariableScope* nestedScope = nullptr;
};
SeenByNative g_seen;

void NestedScopeNative(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    ++g_seen.nestedCalls;
    if (g_seen.nestedReadsScope) g_seen.nestedScope = context.GetScope();
}

void ScopeNative(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject argument;
    if (arguments.Next(argument)) g_seen.argumentIsStep = argument.Dereference()->GetString() == VQString(u"step");
    ++g_seen.calls;
    g_seen.self = context.GetThis();
    if (g_seen.other) CallNativeFunctionWithResult(VQRenderActionObject(&NestedScopeNative), g_seen.other, 0, nullptr);
    g_seen.scope = context.GetScope();
    g_seen.scopeTarget = g_seen.scope ? g_seen.scope->GetTarget() : nullptr;
}

VQActionInterval* StartNativeTimer(VQRenderer& player, VQPlayerMovieClip* clip) {
    VQActionInterval* interval = player.CreateInterval(false);
    interval->m_object.SetReference(clip);
    interval->m_clip.SetReference(clip);
    interval->m_function.SetNative(&ScopeNative);
    interval->m_argument = VQRenderActionObject(u"step");
    interval->m_period = 100;
    interval->m_dueTime = 100;
    return interval;
}

// An empty level with two empty clips "a" and "b", past its first tick.
struct LevelWithTwoClips {
    TracingPlayer player;
    VQPlayerMovieClip* level = nullptr;
    VQPlayerMovieClip* clip = nullptr;
    VQPlayerMovieClip* other = nullptr;

    LevelWithTwoClips() {
        player.CreateEmptyLevel(0, 12 << 8, nullptr, nullptr, &level);
        if (!level) return;
        clip = level->CreateEmptyMovieClip(VQString(u"a"), 1);
        other = level->CreateEmptyMovieClip(VQString(u"b"), 2);
        player.Tick(0, true);
    }
};
}  // namespace

// A native that a timer calls on a clip runs with the clip as this, the timer's argument
// and the clip's timeline scope; the scope the player had comes back after it, and a
// native it calls on another clip runs in that clip's scope and hands its own back.
TEST(Player, ANativeTimerOnAClipRunsInTheClipsTimelineScope) {
    LevelWithTwoClips stage;
    ASSERT_TRUE(stage.clip && stage.other);
    TracingPlayer& player = stage.player;
    VQPlayerMovieClip* clip = stage.clip;
    VQPlayerMovieClip* other = stage.other;
    StartNativeTimer(player, clip);
    struct Case {
        VQPlayerMovieClip* nested;
        bool nestedReadsScope;
    };
    int64_t time = 150;
    for (const Case& c : {Case{nullptr, false}, Case{other, true}, Case{other, false}}) {
        g_seen = SeenByNative();
        g_seen.other = c.nested;
        g_seen.nestedReadsScope = c.nestedReadsScope;
        VQVariableScope* before = player.GetContext().GetScope();
        player.Tick(time, true);
        EXPECT_EQ(g_seen.calls, 1);
        EXPECT_TRUE(g_seen.argumentIsStep);
        EXPECT_EQ(g_seen.self, clip);
        EXPECT_EQ(g_seen.scope, clip->GetTimelineScope());
        EXPECT_EQ(g_seen.scopeTarget, clip);
        EXPECT_EQ(g_seen.nestedCalls, c.nested ? 1 : 0);
        if (c.nestedReadsScope) {
            EXPECT_EQ(g_seen.nestedScope, other->GetTimelineScope());
        }
        EXPECT_EQ(player.GetContext().GetScope(), before);
        time += 100;
    }
}

namespace {
VQRenderActionObject g_scriptToCall;

// Calls g_scriptToCall from inside the native, with the clip as this.
void CallingScriptNative(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    CallFunctionValue(context, g_scriptToCall, context.GetThis(), 0);
    context.GetStack().Drop(1);
    g_seen.scope = context.GetScope();
}
}  // namespace

// A script function that a timer's native calls runs in the scope it was defined in (a
// name it reads is found on the root, not on the clip the native runs for), and the
// native has the clip's scope after it.
TEST(Player, AScriptCalledFromANativeTimerKeepsItsOwnScope) {
    LevelWithTwoClips stage;
    ASSERT_TRUE(stage.clip);
    TracingPlayer& player = stage.player;
    VQPlayerMovieClip* level = stage.level;
    VQPlayerMovieClip* clip = stage.clip;
    // v = "root"; function g() { trace(v); }
    VQActionAssembler code;
    code.Push("v").Push("root").SetVariable();
    code.DefineFunction("g", {}, VQActionAssembler().Push("v").GetVariable().Trace());
    RunCodeOn(level, code);
    clip->SetMember(u"v", VQRenderActionObject(u"clip"));
    ASSERT_TRUE(level->GetMember(VQRenderActionObject(u"g"), g_scriptToCall));

    VQActionInterval* interval = StartNativeTimer(player, clip);
    interval->m_function.SetNative(&CallingScriptNative);
    g_seen = SeenByNative();
    player.Tick(150, true);
    g_scriptToCall.SetUndefined();
    EXPECT_EQ(player.Text(), "root\n");
    EXPECT_EQ(g_seen.scope, clip->GetTimelineScope());
}
