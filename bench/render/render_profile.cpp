// A driver for profiling the benchmark scenes frame by frame (under callgrind, for one):
//
//   render_profile SCENE ours|cairo FRAMES [WORKERS]
//   render_profile SCENE bands FRAMES WORKERS...
//   render_profile SCENE check 1 WORKERS
//   render_profile SCENE wall FRAMES WORKERS...
//
// SCENE is overlap, mask, text or corpus. "ours" and "cairo" draw the scene FRAMES times after
// one frame of warm-up. "bands" measures where a frame's time goes when it is shared out:
// the edges are handed over on the calling thread, then every band of rows that the pool
// would give its workers is rendered on this thread in turn, each timed by this thread's
// processor clock; for each worker count it prints the serial part, the longest band and
// the speed-up bound that follows (total work over the critical path), which a loaded
// machine does not blur the way wall time is blurred. (The queued edges are expanded by the
// workers before the bands, in lots; that phase is timed the same way.) "check" prints a hash of the frame's
// pixels, to show that a change leaves every pixel as it was. "wall" draws the scene
// on the pool with each worker count in turn, FRAMES frames after one of warm-up, and
// prints (after the machine's load average) the best and the median wall time of a
// frame and the processor time the whole process spent on it: work that grows with the
// workers (processor time above the one worker's) is time lost to sharing between the
// cores.

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench_scene.h"
#include "render/raster/VQRasterWorkers.h"
#include "render/raster/VQRasterizer.h"
#include "render/raster/VQScanConverter.h"

namespace {

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

BenchScene LoadScene(const std::string& name) {
    if (name == "overlap") return MakeOverlapScene(400, 11);
    if (name == "mask") return MakeMaskScene(100, 600, 11);
    if (name == "text") return MakeTextScene(5000, 12);
    return MakeCorpusScene(VQ_CORPUS_DIR, 12);
}

// Greedy schedule of timed pieces of work in the order they are taken, each to the worker
// that is free first: the busiest worker's total.
double Longest(const std::vector<double>& seconds, int workers) {
    std::vector<double> busy(size_t(workers), 0.0);
    for (const double s : seconds) *std::min_element(busy.begin(), busy.end()) += s;
    return *std::max_element(busy.begin(), busy.end());
}

// The work of a frame as the pool shares it out, measured piece by piece on this thread:
// the hand-over of the edges (serial), the lots of queued edges the workers expand, and the
// bands.
void MeasureBands(const BenchScene& scene, int frames, const std::vector<int>& workerCounts) {
    InitRasterWorkers(1);
    VQRasterizer rasterizer;
    rasterizer.SetSize(scene.width, scene.height);
    VQScanConverter converter;
    for (const int workers : workerCounts) {
        double serial = 0, longest = 0, total = 0, edges = 0;
        for (int frame = 0; frame <= frames; ++frame) {
            const double start = ThreadSeconds();
            DrawWithRasterizer(scene, rasterizer, false);
            const double handedOver = ThreadSeconds();
            const size_t lotCount = rasterizer.PlanJobLots();
            std::vector<double> lots;
            for (size_t lot = 0; lot < lotCount; ++lot) {
                const double lotStart = ThreadSeconds();
                rasterizer.ExpandJobLot(lot);
                lots.push_back(ThreadSeconds() - lotStart);
            }
            std::vector<VQRasterBand> bands = PlanRasterBands(rasterizer, workers);
            std::vector<double> seconds(bands.size());
            for (size_t i = 0; i < bands.size(); ++i) {
                const double bandStart = ThreadSeconds();
                converter.SetQuality(rasterizer.GetAntialiasFactor());
                converter.SetWidth(rasterizer.GetWidth());
                converter.SetStyleCount(rasterizer.GetFillStyleCount());
                converter.Reset();
                rasterizer.RenderBand(bands[i].first, bands[i].last, 0, converter);
                seconds[i] = ThreadSeconds() - bandStart;
            }
            if (frame == 0) continue;  // warm-up
            serial += handedOver - start;
            longest += Longest(lots, workers) + Longest(seconds, workers);
            for (const double s : lots) edges += s;
            for (const double s : seconds) total += s;
        }
        const double critical = serial + longest;
        std::printf("%d workers: serial %.2f ms, edges %.2f ms and bands %.2f ms in all, longest worker %.2f ms, "
                    "bound %.2fx\n",
                    workers, serial * 1e3 / frames, edges * 1e3 / frames, total * 1e3 / frames, longest * 1e3 / frames,
                    (serial + edges + total) / critical);
    }
}

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void MeasureWall(const BenchScene& scene, int frames, const std::vector<int>& workerCounts) {
    // Other processes on the machine take cores from the workers: wall times are read
    // against the load they ran under.
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) std::printf("load average (1 minute) before: %.2f\n", load[0]);
    for (const int workers : workerCounts) {
        InitRasterWorkers(workers);
        VQRasterizer rasterizer;
        rasterizer.SetSize(scene.width, scene.height);
        DrawWithRasterizer(scene, rasterizer);
        std::vector<double> wall, processor;
        for (int frame = 0; frame < frames; ++frame) {
            const double cpuStart = ProcessSeconds();
            const auto start = std::chrono::steady_clock::now();
            DrawWithRasterizer(scene, rasterizer);
            wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            processor.push_back(ProcessSeconds() - cpuStart);
        }
        std::sort(wall.begin(), wall.end());
        std::sort(processor.begin(), processor.end());
        std::printf("%d workers: wall best %.2f ms, median %.2f ms; processor time median %.2f ms\n", workers,
                    wall.front() * 1e3, wall[wall.size() / 2] * 1e3, processor[processor.size() / 2] * 1e3);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s overlap|mask|text|corpus ours|cairo|bands|wall|check FRAMES [WORKERS...]\n", argv[0]);
        return 2;
    }
    const BenchScene scene = LoadScene(argv[1]);
    if (scene.paths.empty()) {
        std::fprintf(stderr, "no scene\n");
        return 1;
    }
    const std::string mode = argv[2];
    const int frames = std::max(1, std::atoi(argv[3]));
    if (mode == "bands" || mode == "wall") {
        // The worker counts to measure: the arguments after the frame count, or 1, 2, 4, 8.
        std::vector<int> counts;
        for (int i = 4; i < argc; ++i) counts.push_back(std::clamp(std::atoi(argv[i]), 1, 16));
        if (counts.empty()) counts = {1, 2, 4, 8};
        if (mode == "bands") {
            MeasureBands(scene, frames, counts);
        } else {
            MeasureWall(scene, frames, counts);
        }
        return 0;
    }
    if (mode == "check") {
        InitRasterWorkers(argc > 4 ? std::atoi(argv[4]) : 1);
        VQRasterizer rasterizer;
        rasterizer.SetSize(scene.width, scene.height);
        DrawWithRasterizer(scene, rasterizer);
        uint64_t hash = 0xCBF29CE484222325ull;
        for (int32_t y = 0; y < rasterizer.GetHeight(); ++y) {
            const uint8_t* row = rasterizer.GetTargetRow(y);
            for (int32_t i = 0; i < rasterizer.GetWidth() * 4; ++i) hash = (hash ^ row[i]) * 0x100000001B3ull;
        }
        std::printf("%s: %016llx\n", argv[1], static_cast<unsigned long long>(hash));
        return 0;
    }
    double seconds = 0;
    if (mode == "cairo") {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, scene.width, scene.height);
        DrawWithCairo(scene, surface);
        const double start = ThreadSeconds();
        for (int i = 0; i < frames; ++i) DrawWithCairo(scene, surface);
        seconds = ThreadSeconds() - start;
        cairo_surface_destroy(surface);
    } else {
        InitRasterWorkers(argc > 4 ? std::atoi(argv[4]) : 1);
        VQRasterizer rasterizer;
        rasterizer.SetSize(scene.width, scene.height);
        DrawWithRasterizer(scene, rasterizer);
        const double start = ThreadSeconds();
        for (int i = 0; i < frames; ++i) DrawWithRasterizer(scene, rasterizer);
        seconds = ThreadSeconds() - start;
    }
    std::printf("%s %s: %.2f ms a frame (this thread's processor time)\n", argv[1], mode.c_str(), seconds * 1e3 / frames);
    return 0;
}
