#include "render/raster/VQRasterWorkers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <semaphore>
#include <thread>
#include <vector>

#include "foundation/system/VQProcessorCount.h"
#include "render/raster/VQRasterizer.h"
#include "render/raster/VQScanConverter.h"
#include "render/raster/VQSpanFill.h"

namespace {

// Each worker's record (its converter's working fields among them) on cache lines of its
// own, so that no core writes a line another core reads.
struct alignas(64) Worker {
    int index = 0;
    VQRasterizer* owner = nullptr;
    VQScanConverter converter;
    std::binary_semaphore start{0};
    std::binary_semaphore done{0};
    std::thread thread;
};

// What the workers do in the phase under way.
enum class Phase { kBands, kLots };

struct Pool {
    std::vector<std::unique_ptr<Worker>> workers;
    std::atomic<bool> quit{false};
    Phase phase = Phase::kBands;
    // The bands of the render under way; each worker takes the next one until none is
    // left, so a worker that finishes early (or a row that is cheap) leaves no one idle.
    std::vector<VQRasterBand> bands;
    // Other work, lot by lot (the rasterizer's queued edges before the bands, filters).
    const std::function<void(size_t)>* lotWork = nullptr;
    size_t lots = 0;
    // The counters every worker takes from, apart from the fields the workers only read.
    alignas(64) std::atomic<size_t> nextBand{0};
    alignas(64) std::atomic<size_t> nextLot{0};

    // Stops and joins every worker (also when the process ends without a shutdown).
    ~Pool() {
        quit.store(true);
        for (auto& worker : workers) {
            worker->start.release();
            if (worker->thread.joinable()) worker->thread.join();
        }
    }
};

std::recursive_mutex g_poolLock;
std::unique_ptr<Pool> g_pool;

// One phase on this worker: bands or lots of other work, taken until none is left.
void TakeWork(Worker& worker, Pool& pool) {
    if (pool.phase == Phase::kLots) {
        for (;;) {
            const size_t lot = pool.nextLot.fetch_add(1);
            if (lot >= pool.lots) break;
            (*pool.lotWork)(lot);
        }
        return;
    }
    for (;;) {
        const size_t band = pool.nextBand.fetch_add(1);
        if (band >= pool.bands.size()) break;
        worker.owner->RenderBand(pool.bands[band].first, pool.bands[band].last, worker.index, worker.converter);
    }
}

void WorkerProcedure(Worker* worker, Pool* pool) {
    for (;;) {
        worker->start.acquire();
        if (pool->quit.load()) break;
        TakeWork(*worker, *pool);
        if (pool->quit.load()) break;
        worker->done.release();
    }
}

// Runs the phase set up in the pool on the first `active` workers (at least one): the
// calling thread works as worker 0 beside the others, on the edges and styles it has just
// written and still holds in its cache, and one thread fewer is woken and waited for.
// A phase with fewer lots of work than workers wakes no more threads than it has lots.
void RunPhase(Pool& pool, VQRasterizer* rasterizer, size_t active) {
    active = std::clamp<size_t>(active, 1, pool.workers.size());
    for (size_t i = 1; i < active; ++i) {
        pool.workers[i]->owner = rasterizer;
        pool.workers[i]->start.release();
    }
    Worker& first = *pool.workers[0];
    first.owner = rasterizer;
    TakeWork(first, pool);
    for (size_t i = 1; i < active; ++i) pool.workers[i]->done.acquire();
}

void StartPool(int count) {
    g_pool = std::make_unique<Pool>();
    for (int i = 0; i < count; ++i) {
        auto worker = std::make_unique<Worker>();
        worker->index = i;
        worker->converter.SetQuality(4);
        worker->converter.SetWidth(4096);
        g_pool->workers.push_back(std::move(worker));
    }
    // Worker 0 works on the calling thread; its thread exists but never gets a band.
    for (auto& worker : g_pool->workers) worker->thread = std::thread(WorkerProcedure, worker.get(), g_pool.get());
}

void StopPool() {
    if (!g_pool) return;
    for (auto& worker : g_pool->workers) worker->converter.Reset();
    g_pool.reset();
}

int DefaultWorkerCount() {
    return std::clamp(VQUsableProcessorCount(), 1, VQRasterFillStyle::kMaxWorkers);
}

Pool& EnsurePool() {
    if (!g_pool) {
        InitRasterTables();
        StartPool(DefaultWorkerCount());
    }
    return *g_pool;
}

void PrepareConverter(VQScanConverter& converter, const VQRasterizer& rasterizer) {
    converter.SetQuality(rasterizer.GetAntialiasFactor());
    converter.SetWidth(rasterizer.GetWidth());
    converter.SetStyleCount(rasterizer.GetFillStyleCount());
    converter.Reset();
}

}  // namespace

std::recursive_mutex& RasterPoolLock() { return g_poolLock; }

void InitRasterWorkers(int maxWorkers) {
    std::lock_guard<std::recursive_mutex> lock(g_poolLock);
    InitRasterTables();
    const int count = maxWorkers > 0 ? std::min(maxWorkers, int(VQRasterFillStyle::kMaxWorkers)) : DefaultWorkerCount();
    if (g_pool && int(g_pool->workers.size()) == count) return;
    StopPool();
    StartPool(count);
}

void ShutdownRasterWorkers() {
    std::lock_guard<std::recursive_mutex> lock(g_poolLock);
    StopPool();
}

int GetRasterWorkerCount() {
    std::lock_guard<std::recursive_mutex> lock(g_poolLock);
    return int(EnsurePool().workers.size());
}

VQScanConverter& PrepareHitTestConverter(const VQRasterizer& rasterizer) {
    Worker& worker = *EnsurePool().workers[0];
    PrepareConverter(worker.converter, rasterizer);
    return worker.converter;
}

std::vector<VQRasterBand> PlanRasterBands(const VQRasterizer& rasterizer, int workers) {
    return PlanRasterBands(rasterizer.GetDirtyTop(), rasterizer.GetDirtyBottom(), workers);
}

std::vector<VQRasterBand> PlanRasterBands(int32_t first, int32_t last, int workers) {
    std::vector<VQRasterBand> bands;
    first = std::max(first, 0);
    if (last < first) return bands;
    if (workers <= 1) return {{first, last}};
    // The rasterizer's own bands (whole pixel rows), cut to the dirty rows.
    while (first <= last) {
        const int32_t bandLast = std::min(last, VQRasterizer::BandLastSubRow(first));
        bands.push_back({first, bandLast});
        first = bandLast + 1;
    }
    return bands;
}

void RenderWithRasterWorkers(VQRasterizer& rasterizer, int32_t firstSubRow, int32_t lastSubRow) {
    Pool& pool = EnsurePool();
    const int count = int(pool.workers.size());
    if (count == 1) {
        rasterizer.ExpandPendingJobs();
        Worker& worker = *pool.workers[0];
        PrepareConverter(worker.converter, rasterizer);
        rasterizer.RenderBand(firstSubRow, lastSubRow, 0, worker.converter);
        worker.converter.Reset();
        return;
    }
    // The queued edges are split, stroked and listed under their bands first (every band
    // needs them), then the bands are drawn.
    RunOnRasterWorkers(rasterizer.PlanJobLots(), [&](size_t lot) { rasterizer.ExpandJobLot(lot); });
    pool.phase = Phase::kBands;
    pool.bands = PlanRasterBands(firstSubRow, lastSubRow, count);
    pool.nextBand.store(0);
    const size_t active = std::clamp<size_t>(pool.bands.size(), 1, pool.workers.size());
    for (size_t i = 0; i < active; ++i) PrepareConverter(pool.workers[i]->converter, rasterizer);
    RunPhase(pool, &rasterizer, active);
    for (size_t i = 0; i < active; ++i) pool.workers[i]->converter.Reset();
    for (auto& worker : pool.workers) worker->owner = nullptr;
}

void RunOnRasterWorkers(size_t lots, const std::function<void(size_t lot)>& work) {
    if (lots == 0) return;
    std::lock_guard<std::recursive_mutex> lock(g_poolLock);
    Pool& pool = EnsurePool();
    if (pool.workers.size() == 1 || lots == 1) {
        for (size_t lot = 0; lot < lots; ++lot) work(lot);
        return;
    }
    pool.phase = Phase::kLots;
    pool.lotWork = &work;
    pool.lots = lots;
    pool.nextLot.store(0);
    RunPhase(pool, nullptr, lots);
    pool.lotWork = nullptr;
    pool.phase = Phase::kBands;
}

void RunRowsOnRasterWorkers(int32_t rows, int32_t minimumRows,
                            const std::function<void(int32_t first, int32_t end)>& work) {
    if (rows <= 0) return;
    // Four runs a worker, so that a worker held up leaves little for the others to wait on.
    const int32_t workers = GetRasterWorkerCount();
    const int32_t run = std::max({minimumRows, 1, rows / std::max(1, 4 * workers)});
    const size_t lots = size_t((rows + run - 1) / run);
    RunOnRasterWorkers(lots, [&](size_t lot) {
        const int32_t first = int32_t(lot) * run;
        work(first, std::min(rows, first + run));
    });
}
