// The drawing API's cost per segment: a clip's bounds and the dirty region follow each
// segment as it arrives, so drawing N segments should cost O(N) (compare the time per
// segment at 1,000 and at 10,000). Segments go through the script methods, as a movie
// draws them; a second set also draws the frame that shows them. The counter
// dirty_rects is the length of the player's dirty list when the drawing is done: the
// rectangles the next frame draws through.
#include <benchmark/benchmark.h>

#include <cmath>

#include "player/drawing/VQClipDrawing.h"
#include "player/tests/text_test_support.h"

namespace {
using Value = VQRenderActionObject;

// A player with one empty clip "c" on the stage.
struct DrawingStage {
    DrawingStage() {
        movie.Sprite(2, 1);
        movie.Place(movie.root, 0, 2, 16385, "c");
        player.Load(movie);
        player.Frames(1);
        clip = dynamic_cast<VQPlayerMovieClip*>(player.Child(player.Root(), "c"));
        lineTo = MemberOf(clip, u"lineTo");
    }
    // n segments of a stroked and filled zig-zag across the stage.
    void Draw(int n) {
        CallMethod(player, clip, u"clear", {});
        CallMethod(player, clip, u"lineStyle", {Value(1), Value(0x3366CC)});
        CallMethod(player, clip, u"beginFill", {Value(0xFF9900), Value(50)});
        for (int i = 0; i < n; ++i) {
            const double x = 10 + 530.0 * i / n, y = 20 + 360.0 * std::fabs(std::sin(i * 0.37));
            CallNative(player, lineTo, clip, {Value(x), Value(y)});
        }
        CallMethod(player, clip, u"endFill", {});
    }

    TestMovie movie;
    TracingPlayer player;
    VQPlayerMovieClip* clip = nullptr;
    Value lineTo;
};

void BM_DrawSegments(benchmark::State& state) {
    const int n = int(state.range(0));
    DrawingStage stage;
    size_t dirtyRects = 0;
    for (auto _ : state) {
        stage.Draw(n);
        // The dirty region is the player's to empty each frame.
        state.PauseTiming();
        dirtyRects = size_t(stage.player.GetDirtyList().GetSize());
        stage.player.RenderAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["dirty_rects"] = double(dirtyRects);
}
BENCHMARK(BM_DrawSegments)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_DrawAndRenderSegments(benchmark::State& state) {
    const int n = int(state.range(0));
    DrawingStage stage;
    for (auto _ : state) {
        stage.Draw(n);
        stage.player.RenderAll();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DrawAndRenderSegments)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
}  // namespace
BENCHMARK_MAIN();
