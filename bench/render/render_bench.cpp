// Frames of complex scenes at 1280 x 720 through our rasterizer on one worker and on all
// of them, and the same paths through cairo in the same run. Each rasterizer benchmark
// reports "vs_cairo": cairo's time per frame over ours (above 1: faster than cairo).

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <thread>

#include "bench_scene.h"
#include "render/raster/VQRasterWorkers.h"
#include "render/raster/VQRasterizer.h"

namespace {

const BenchScene& Scene(int which) {
    static const BenchScene overlap = MakeOverlapScene(400, 11);
    static const BenchScene text = MakeTextScene(5000, 12);
    static const BenchScene corpus = MakeCorpusScene(VQ_CORPUS_DIR, 12);
    return which == 0 ? overlap : which == 1 ? text : corpus;
}

const char* SceneName(int which) {
    static const char* const names[] = {"overlapping gradients and strokes", "thin text-like shapes",
                                        "the corpus's largest shapes"};
    return names[which];
}

double CairoSecondsPerFrame(const BenchScene& scene) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, scene.width, scene.height);
    DrawWithCairo(scene, surface);  // warm up
    const int frames = 5;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) DrawWithCairo(scene, surface);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
    cairo_surface_destroy(surface);
    return seconds;
}

void BM_Rasterizer(benchmark::State& state) {
    const BenchScene& scene = Scene(int(state.range(0)));
    if (scene.paths.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    const int workers = state.range(1) == 0 ? int(std::thread::hardware_concurrency()) : int(state.range(1));
    InitRasterWorkers(workers);
    VQRasterizer rasterizer;
    rasterizer.SetSize(scene.width, scene.height);
    const double cairo = CairoSecondsPerFrame(scene);
    double total = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        DrawWithRasterizer(scene, rasterizer);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++frames;
    }
    state.counters["workers"] = GetRasterWorkerCount();
    state.counters["vs_cairo"] = frames ? cairo / (total / double(frames)) : 0;
    state.counters["cairo_ms"] = cairo * 1000;
    state.SetLabel(SceneName(int(state.range(0))));
}

void BM_Cairo(benchmark::State& state) {
    const BenchScene& scene = Scene(int(state.range(0)));
    if (scene.paths.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, scene.width, scene.height);
    for (auto _ : state) DrawWithCairo(scene, surface);
    cairo_surface_destroy(surface);
    state.SetLabel(SceneName(int(state.range(0))));
}

}  // namespace

// Arguments: scene (0 overlap, 1 text, 2 corpus), workers (0 = all cores).
BENCHMARK(BM_Rasterizer)
    ->ArgsProduct({{0, 1, 2}, {1, 2, 4, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Cairo)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
