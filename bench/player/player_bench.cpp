// The cost of a whole frame of the player: advance, scripts and drawing. On the corpus
// movies with the most instances (every frame drawn whole, as after a scroll), on a
// made-up movie of many clips that each play two frames and run a script, and on a long
// timeline looped (its last frame jumps back: the whole timeline is replayed from frame 0
// into a fresh list and merged with the old one).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "player/headless/VQHeadlessPlayer.h"
#include "player/tests/PlayerTestSupport.h"

namespace {

// A corpus movie played frame after frame, each drawn whole at the stage's size.
void BM_CorpusFrame(benchmark::State& state, const char* movie) {
    const std::filesystem::path path = std::filesystem::path(VQ_CORPUS_DIR) / movie / "test.swf";
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("no corpus");
        return;
    }
    InitRasterWorkers(1);
    VQHeadlessPlayer player;
    std::string error;
    if (!player.Load(path.string(), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    player.PlayFrames(1);
    player.Render(1.0, 4);
    VQRenderer& renderer = player.GetPlayer();
    int64_t frame = 1;
    for (auto _ : state) {
        renderer.InvalidateRect(renderer.GetMovieFrameRect());
        renderer.Tick(frame++ * player.GetFramePeriod(), true);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_CorpusFrame, bevel, "visual/filters/bevel")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CorpusFrame, hittest_shapeflag, "avm1/movieclip_hittest_shapeflag")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CorpusFrame, blend_layer_alpha, "visual/blend_modes/layer_alpha")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CorpusFrame, masks, "visual/simple_shapes/masks")->Unit(benchmark::kMillisecond);

// n clips on the stage, each a two-frame sprite whose frames move a square and count in
// a script: every frame steps every clip, runs n scripts and redraws what moved.
void BM_ManyClips(benchmark::State& state) {
    const int count = int(state.range(0));
    InitRasterWorkers(1);
    TestMovie movie(1);
    movie.Rectangle(1, VQRect(0, 0, 200, 200), 0x3366CCFF);
    VQRenderSpriteDef* sprite = movie.Sprite(2, 2);
    movie.Place(sprite, 0, 1, 1);
    VQRenderPlaceObject* move = movie.Place(sprite, 1, 1, 1, "", VQRenderMatrix(65536, 0, 0, 65536, 100, 60));
    move->SetPlaceFlags(VQRenderPlaceObject::flagMove | VQRenderPlaceObject::flagHasMatrix);
    VQActionAssembler count1;
    count1.Push("n").Push("n").GetVariable().Increment().SetVariable();
    movie.Script(sprite, 0, count1);
    movie.Script(sprite, 1, count1);
    for (int i = 0; i < count; ++i)
        movie.Place(movie.root, 0, 2, 1 + i, "", VQRenderMatrix(65536, 0, 0, 65536, (i % 50) * 210, (i / 50) * 210));
    TracingPlayer player;
    player.Load(movie);
    player.Frames(2);
    for (auto _ : state) player.Frames(1);
    state.SetItemsProcessed(state.iterations());
    state.counters["clips"] = count;
}
BENCHMARK(BM_ManyClips)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// A root timeline of n frames, each moving 20 squares: the loop back from the last frame
// replays every frame; the benchmark measures whole loops (n frames).
void BM_LongTimelineLoop(benchmark::State& state) {
    const int frames = int(state.range(0));
    InitRasterWorkers(1);
    TestMovie movie(frames);
    movie.Rectangle(1, VQRect(0, 0, 200, 200), 0xCC3366FF);
    for (int depth = 1; depth <= 20; ++depth) movie.Place(movie.root, 0, 1, depth, "");
    for (int f = 1; f < frames; ++f)
        for (int depth = 1; depth <= 20; ++depth) {
            VQRenderPlaceObject* move =
                movie.Place(movie.root, f, 1, depth, "", VQRenderMatrix(65536, 0, 0, 65536, (f * 37 + depth * 400) % 10000, depth * 300));
            move->SetPlaceFlags(VQRenderPlaceObject::flagMove | VQRenderPlaceObject::flagHasMatrix);
        }
    TracingPlayer player;
    player.Load(movie);
    player.Frames(frames);
    for (auto _ : state) player.Frames(frames);
    state.SetItemsProcessed(state.iterations() * frames);
    state.counters["frames"] = frames;
}
BENCHMARK(BM_LongTimelineLoop)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
