// What hostile or careless movies cost the player: time and memory of the cases that
// must stay bounded. Each case counts what the player holds afterwards (instances,
// segments, intervals, dirty rectangles) and the resident memory it grew by; run one
// case at a time (--benchmark_filter) for a clean memory figure.
//   BM_CreateEmptyClips/N: N createEmptyMovieClip calls in one frame (linear in N).
//   BM_ScriptCreatesClips/N: a frame script that makes N clips in a loop, each named
//     "c" + i, at getNextHighestDepth() or at depth i + 1 (linear in N).
//   BM_ScriptRemovesClips/N/M: N clips made by a frame script, removed by the next one
//     one by one with removeMovieClip in the order made (M 0) or the reverse (M 1), or
//     all at once by their parent's unloadMovie (M 2) (linear in N).
//   BM_LineToSegments/N: N lineTo segments on one clip, then the frame drawn.
//   BM_ManyDrawnClips/C: C clips each drawing 100,000 lineTo segments, then the frame
//     drawn (the work stays bounded however many clips draw).
//   BM_IntervalsMakingIntervals/F: every interval makes two more, for F frames.
//   BM_FramesWithoutDrawing/F: 5,000 moving clips played F frames without drawing.
//   BM_SelfContainingSprite: a sprite placed twice in itself, two frames and a picture.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <unistd.h>

#include "player/drawing/VQClipDrawing.h"
#include "player/tests/text_test_support.h"

namespace {
using Value = VQRenderActionObject;

// The resident set in MB.
double ResidentMegabytes() {
    // The first two numbers of statm are the total and the resident size in pages; the first is
    // read just to reach the second. If the file cannot be opened or parsed the result is 0. For
    // example, 25,600 pages of 4,096 bytes are 100 MB.
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Calls the native method from C++, so no script loop is in the figure. The second argument picks
// rising or falling depths.
void BM_CreateEmptyClips(benchmark::State& state) {
    const int count = int(state.range(0));
    const bool descending = state.range(1) != 0;
    int64_t instances = 0;
    for (auto _ : state) {
        // The pattern of most cases here: the movie and player are built with the clock stopped,
        // and the inner block closes before the clock starts again, so their destruction is not
        // timed either. Anything to be reported must be read inside the block.
        state.PauseTiming();
        {
            TestMovie movie;
            TracingPlayer player;
            player.Load(movie);
            player.Frames(1);
            // Looked up once, so that the loop times the calls and not the member search.
            const Value create = MemberOf(player.Root(), u"createEmptyMovieClip");
            state.ResumeTiming();
            for (int i = 0; i < count; ++i) {
                // For a count of 1,000 the depths run 1 to 1,000, or 1,000 down to 1, where each
                // new clip goes in below all those made before it. The name carries the depth, so
                // names stay unique in both orders.
                const int depth = descending ? count - i : i + 1;
                CallNative(player, create, player.Root(),
                           {Value(VQString::Formatted(u"c%d", depth)), Value(int32_t(depth))});
            }
            state.PauseTiming();
            instances = player.m_instanceCount;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["instances"] = double(instances);
}
BENCHMARK(BM_CreateEmptyClips)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

// The frame script: for (i = 0; i < n; i++) this.createEmptyMovieClip("c" + i, depth),
// depth being this.getNextHighestDepth() or i + 1.
VQActionAssembler ClipMakingLoop(int count, bool nextHighest) {
    // The test leaves the loop once i < count is false, so i runs from 0 to count - 1 and a count
    // of 0 makes nothing.
    VQActionAssembler code;
    code.Push({"i", 0}).SetVariable();
    code.Label("loop").Push("i").GetVariable().Push(count).Less2().Not().If("end");
    // A method call takes, from the top of the stack, the name, the object, the argument count and
    // then the arguments. Either branch leaves just the depth on the stack, where it waits as the
    // second argument of createEmptyMovieClip.
    if (nextHighest) code.Push({0, "this"}).GetVariable().Push("getNextHighestDepth").CallMethod();
    else code.Push("i").GetVariable().Push(1).Add2();
    // GetVariable replaces the top entry alone, so "c" stays and "i" becomes its value: with i at
    // 5, Add2 leaves "c5". It lies above the depth and is therefore the first argument.
    code.Push({"c", "i"}).GetVariable().Add2();
    // The 2 is the argument count. Pop drops the returned clip; without it the stack would grow by
    // one entry a pass.
    code.Push({2, "this"}).GetVariable().Push("createEmptyMovieClip").CallMethod().Pop();
    // The lower "i" remains as the name for SetVariable while the upper one is turned into the
    // value and incremented.
    code.Push({"i", "i"}).GetVariable().Increment().SetVariable();
    code.Jump("loop").Label("end");
    return code;
}

void BM_ScriptCreatesClips(benchmark::State& state) {
    const int count = int(state.range(0));
    const bool nextHighest = state.range(1) != 0;
    int64_t instances = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            TestMovie movie;
            movie.Script(movie.root, 0, ClipMakingLoop(count, nextHighest));
            TracingPlayer player;
            player.Load(movie);
            state.ResumeTiming();
            // The frame script runs within this one call, so it holds the whole cost of the loop.
            player.Frames(1);
            state.PauseTiming();
            instances = player.m_instanceCount;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["instances"] = double(instances);
}
BENCHMARK(BM_ScriptCreatesClips)
    ->ArgsProduct({{1000, 10000, 20000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Frame 1: this.createEmptyMovieClip("c" + i, i + 1) for i from 0 to count.
VQActionAssembler ChildMakingLoop(int count) {
    // Makes c0 at depth 1 up to c(count - 1) at depth count. ChildRemovingScript finds the clips
    // by these names, so the two must change together. There is no Stop at the end, since the
    // movie has to go on to the removing frame.
    VQActionAssembler code;
    code.Push({"i", 0}).SetVariable();
    code.Label("loop").Push("i").GetVariable().Push(count).Less2().Not().If("end");
    code.Push("i").GetVariable().Push(1).Add2();
    code.Push({"c", "i"}).GetVariable().Add2();
    code.Push({2, "this"}).GetVariable().Push("createEmptyMovieClip").CallMethod().Pop();
    code.Push({"i", "i"}).GetVariable().Increment().SetVariable();
    code.Jump("loop").Label("end");
    return code;
}

// Frame 2: this["c" + i].removeMovieClip() for i from 0 to count, or from count - 1 down
// to 0 (reverse), or this.unloadMovie() (unload: the root holds the loaded movie).
VQActionAssembler ChildRemovingScript(int count, int mode) {
    VQActionAssembler code;
    // One call on the parent replaces the loop, so count plays no part in this mode.
    if (mode == 2) {
        code.Push({0, "this"}).GetVariable().Push("unloadMovie").CallMethod().Pop();
        return code;
    }
    code.Push({"i", 0}).SetVariable();
    code.Label("loop").Push("i").GetVariable().Push(count).Less2().Not().If("end");
    // The 0 is the argument count of removeMovieClip. It stays at the bottom, under the object,
    // until CallMethod takes it.
    code.Push({0, "this"}).GetVariable().Push("c");
    // Reverse order computes count - 1 - i: with 1,000 clips, i = 0 gives c999 and i = 999 gives
    // c0.
    if (mode == 1) code.Push({count - 1, "i"}).GetVariable().Subtract();
    else code.Push("i").GetVariable();
    // Add2 joins the name, GetMember swaps this and the name for the clip itself, and the clip
    // then becomes the object of the call.
    code.Add2().GetMember().Push("removeMovieClip").CallMethod().Pop();
    code.Push({"i", "i"}).GetVariable().Increment().SetVariable();
    code.Jump("loop").Label("end");
    // Holds the movie on this frame; looping back to the first would run the making script again.
    return code.Stop();
}

void BM_ScriptRemovesClips(benchmark::State& state) {
    const int count = int(state.range(0));
    const int mode = int(state.range(1));
    int64_t before = 0, after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            TestMovie movie(2);
            movie.Script(movie.root, 0, ChildMakingLoop(count));
            movie.Script(movie.root, 1, ChildRemovingScript(count, mode));
            TracingPlayer player;
            player.Load(movie);
            // The first frame makes the clips, untimed; the second, timed, removes them. The
            // instance counts on either side show whether the removal took effect.
            player.Frames(1);
            before = player.m_instanceCount;
            state.ResumeTiming();
            player.Frames(1);
            state.PauseTiming();
            after = player.m_instanceCount;
        }
        state.ResumeTiming();
    }
    // Mode 2 also counts as count items, although it is a single call, so that the rates of the
    // three modes can be compared.
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["before"] = double(before);
    state.counters["after"] = double(after);
}
BENCHMARK(BM_ScriptRemovesClips)
    ->ArgsProduct({{1000, 10000, 20000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

void BM_LineToSegments(benchmark::State& state) {
    const int count = int(state.range(0));
    double grown = 0;
    int64_t edges = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Taken before the movie exists, so the growth includes the movie and the player as well
        // as the drawing.
        const double before = ResidentMegabytes();
        {
            TestMovie movie;
            movie.Sprite(2, 1);
            movie.Place(movie.root, 0, 2, 16385, "c");
            TracingPlayer player;
            player.Load(movie);
            player.Frames(1);
            auto* clip = dynamic_cast<VQPlayerMovieClip*>(player.Child(player.Root(), "c"));
            const Value lineTo = MemberOf(clip, u"lineTo");
            state.ResumeTiming();
            // With both a line style and a fill set, every segment belongs to a stroke and to the
            // edge of a filled area.
            CallMethod(player, clip, u"lineStyle", {Value(1), Value(0x3366CC)});
            CallMethod(player, clip, u"beginFill", {Value(0xFF9900), Value(50)});
            for (int i = 0; i < count; ++i) {
                // x sweeps from 10 towards 540 and starts over every 1,000 segments (i = 500 gives
                // 275), while y swings between 20 and 380. The path therefore crosses itself again
                // and again inside a fixed area, however large the count.
                const double x = 10 + 530.0 * (i % 1000) / 1000, y = 20 + 360.0 * std::fabs(std::sin(i * 0.37));
                CallNative(player, lineTo, clip, {Value(x), Value(y)});
            }
            CallMethod(player, clip, u"endFill", {});
            player.RenderAll();
            state.PauseTiming();
            // Read while the player and the movie are still alive, so what they hold is in the
            // figure.
            grown = ResidentMegabytes() - before;
            // The edges actually kept, to set against the count asked for; a clip without a
            // drawing reports 0.
            edges = clip->FindDrawing() ? clip->FindDrawing()->GetShape().GetEdges().GetCount() : 0;
        }
        state.ResumeTiming();
    }
    state.counters["edges_held"] = double(edges);
    state.counters["rss_growth_mb"] = grown;
}
// One iteration, because a second could reuse memory freed by the first and show too little
// growth.
BENCHMARK(BM_LineToSegments)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ManyDrawnClips(benchmark::State& state) {
    const int clips = int(state.range(0));
    constexpr int kSegments = 100000;
    double grown = 0;
    int64_t edges = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = ResidentMegabytes();
        {
            TestMovie movie;
            TracingPlayer player;
            player.Load(movie);
            player.Frames(1);
            const Value create = MemberOf(player.Root(), u"createEmptyMovieClip");
            state.ResumeTiming();
            for (int c = 0; c < clips; ++c) {
                const Value made =
                    CallNative(player, create, player.Root(), {Value(VQString::Formatted(u"c%d", c)), Value(int32_t(c + 1))});
                // The call returns the new clip, which saves a search by name. The cast is there
                // because made is const and Dereference is called on a non-const value.
                VQRenderActionObject* clip = const_cast<Value&>(made).Dereference();
                const Value lineTo = MemberOf(clip, u"lineTo");
                CallMethod(player, clip, u"lineStyle", {Value(1), Value(0x3366CC)});
                CallMethod(player, clip, u"beginFill", {Value(0xFF9900), Value(50)});
                for (int i = 0; i < kSegments; ++i) {
                    // Adding c shifts the sine, so the clips do not all draw the same path.
                    const double x = 10 + 530.0 * (i % 1000) / 1000, y = 20 + 360.0 * std::fabs(std::sin(i * 0.37 + c));
                    CallNative(player, lineTo, clip, {Value(x), Value(y)});
                }
                CallMethod(player, clip, u"endFill", {});
            }
            player.RenderAll();
            state.PauseTiming();
            grown = ResidentMegabytes() - before;
            // Sums over all the clips, found again by name; one that is missing or has no drawing
            // adds nothing. With 4 clips, 400,000 segments were asked for.
            edges = 0;
            for (int c = 0; c < clips; ++c) {
                auto* clip = dynamic_cast<VQPlayerMovieClip*>(player.Child(player.Root(), VQString::Formatted(u"c%d", c).ToUtf8().c_str()));
                if (clip && clip->FindDrawing()) edges += clip->FindDrawing()->GetShape().GetEdges().GetCount();
            }
        }
        state.ResumeTiming();
    }
    state.counters["edges_held"] = double(edges);
    state.counters["rss_growth_mb"] = grown;
}
BENCHMARK(BM_ManyDrawnClips)->Arg(1)->Arg(4)->Arg(40)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IntervalsMakingIntervals(benchmark::State& state) {
    const int frames = int(state.range(0));
    double grown = 0;
    size_t intervals = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = ResidentMegabytes();
        {
            // function f() { setInterval(f, 1); setInterval(f, 1); } setInterval(f, 1);
            VQActionAssembler body;
            // Arguments are pushed last first: the delay 1, then the function, then their count 2
            // and the name to call. Nothing ever clears an interval, so if each fired once a tick
            // and none were refused, the number would triple: 1, 3, 9, 27, and over 43 million
            // after 16 ticks.
            for (int i = 0; i < 2; ++i)
                body.Push(1).Push("f").GetVariable().Push(2).Push("setInterval").CallFunction().Pop();
            VQActionAssembler code;
            // f must be defined before the line below reads it for the first interval.
            code.DefineFunction("f", {}, body);
            code.Push(1).Push("f").GetVariable().Push(2).Push("setInterval").CallFunction().Pop();
            TestMovie movie;
            movie.Script(movie.root, 0, code);
            TracingPlayer player;
            player.Load(movie);
            state.ResumeTiming();
            // The clock moves on by 83 a tick, far more than the delay of 1, so the intervals are
            // due again at every tick.
            for (int i = 0; i < frames; ++i) player.Tick(int64_t(i) * 83, false);
            state.PauseTiming();
            grown = ResidentMegabytes() - before;
            intervals = player.GetIntervals().size();
        }
        state.ResumeTiming();
    }
    state.counters["intervals"] = double(intervals);
    state.counters["rss_growth_mb"] = grown;
}
BENCHMARK(BM_IntervalsMakingIntervals)->Arg(16)->Arg(24)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FramesWithoutDrawing(benchmark::State& state) {
    const int frames = int(state.range(0));
    constexpr int kClips = 5000;
    double grown = 0;
    size_t dirty = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            // A two-frame sprite whose square moves between its frames, 5,000 times.
            TestMovie movie(1);
            movie.Rectangle(1, VQRect(0, 0, 200, 200), 0x3366CCFF);
            VQRenderSpriteDef* sprite = movie.Sprite(2, 2);
            movie.Place(sprite, 0, 1, 1);
            VQRenderPlaceObject* move = movie.Place(sprite, 1, 1, 1, "", VQRenderMatrix(65536, 0, 0, 65536, 100, 60));
            // flagMove makes the second frame shift the square already at depth 1 instead of
            // placing another one there.
            move->SetPlaceFlags(VQRenderPlaceObject::flagMove | VQRenderPlaceObject::flagHasMatrix);
            // Fifty clips to a row: clip 123 is in column 23 of row 2, at x 4,830 and y 160.
            for (int i = 0; i < kClips; ++i)
                movie.Place(movie.root, 0, 2, 1 + i, "",
                            VQRenderMatrix(65536, 0, 0, 65536, (i % 50) * 210, (i / 50) * 80));
            TracingPlayer player;
            player.Load(movie);
            // The first tick creates the 5,000 clips. Running it ahead of the memory reading and
            // the clock leaves just the cost of the later frames in both figures.
            player.Tick(0, false);
            const double before = ResidentMegabytes();
            state.ResumeTiming();
            // Starts at 1 because time 0 has been played above.
            for (int i = 1; i <= frames; ++i) player.Tick(int64_t(i) * 83, false);
            state.PauseTiming();
            grown = ResidentMegabytes() - before;
            // No frame is drawn in this case, so this shows how many rectangles the moves have
            // left waiting.
            dirty = player.GetDirtyList().GetSize();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * frames);
    state.counters["dirty_rects"] = double(dirty);
    state.counters["rss_growth_mb"] = grown;
}
BENCHMARK(BM_FramesWithoutDrawing)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The clock is not stopped here, so building the movie and loading it are part of the time.
void BM_SelfContainingSprite(benchmark::State& state) {
    int64_t instances = 0;
    for (auto _ : state) {
        TestMovie movie;
        VQRenderSpriteDef* sprite = movie.Sprite(2, 1);
        // Sprite 2 places itself at depths 1 and 2, so every instance asks for two more: 1, 2, 4,
        // 8 and so on by level, without end unless the player stops it. The instance count
        // reported shows where it stopped.
        movie.Place(sprite, 0, 2, 1);
        movie.Place(sprite, 0, 2, 2);
        movie.Place(movie.root, 0, 2, 1);
        TracingPlayer player;
        player.Load(movie);
        player.Frames(2);
        instances = player.m_instanceCount;
    }
    state.counters["instances"] = double(instances);
}
BENCHMARK(BM_SelfContainingSprite)->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
