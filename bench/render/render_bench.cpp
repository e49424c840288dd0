// Frames of complex scenes at 1280 x 720 through our rasterizer on one worker and on all
// of them, and the same paths through cairo in the same run, frame for frame. Each
// rasterizer benchmark reports "vs_cairo": cairo's time per frame over ours (above 1: faster
// than cairo); on one worker also "vs_cairo_cpu", the same of the drawing thread's
// processor time; and "load", the machine's load average at the end.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "bench_scene.h"
#include "render/raster/VQRasterWorkers.h"
#include "render/raster/VQRasterizer.h"

namespace {

const BenchScene& Scene(int which) {
    static const BenchScene overlap = MakeOverlapScene(400, 11);
    static const BenchScene text = MakeTextScene(5000, 12);
    static const BenchScene corpus = MakeCorpusScene(VQ_CORPUS_DIR, 12);
    static const BenchScene mask = MakeMaskScene(100, 600, 11);
    return which == 0 ? overlap : which == 1 ? text : which == 2 ? corpus : mask;
}

const char* SceneName(int which) {
    static const char* const names[] = {"overlapping gradients and strokes", "thin text-like shapes",
                                        "the corpus's largest shapes", "overlapping shapes through a mask"};
    return names[which];
}

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Frames of ours and cairo's in turn, each timed on its own, so that both see the same
// machine (a shared machine's load drifts): the ratios are of the sums. On one worker the
// calling thread's processor time is compared too, which other processes' load does not
// blur.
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
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, scene.width, scene.height);
    DrawWithRasterizer(scene, rasterizer);  // warm up
    DrawWithCairo(scene, surface);
    double ours = 0, oursCpu = 0, cairo = 0, cairoCpu = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double cpu = ThreadSeconds();
        DrawWithRasterizer(scene, rasterizer);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        oursCpu += ThreadSeconds() - cpu;
        state.PauseTiming();
        start = std::chrono::steady_clock::now();
        cpu = ThreadSeconds();
        DrawWithCairo(scene, surface);
        cairo += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cairoCpu += ThreadSeconds() - cpu;
        state.ResumeTiming();
        ++frames;
    }
    cairo_surface_destroy(surface);
    double load = 0;
    getloadavg(&load, 1);
    state.counters["workers"] = GetRasterWorkerCount();
    state.counters["vs_cairo"] = ours > 0 ? cairo / ours : 0;
    if (workers == 1) state.counters["vs_cairo_cpu"] = oursCpu > 0 ? cairoCpu / oursCpu : 0;
    state.counters["cairo_ms"] = frames ? cairo / double(frames) * 1000 : 0;
    state.counters["load"] = load;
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

// Arguments: scene (0 overlap, 1 text, 2 corpus, 3 mask), workers (0 = all cores).
BENCHMARK(BM_Rasterizer)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 2, 4, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Cairo)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
