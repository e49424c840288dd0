#include "render/raster/VQRasterWorkers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <semaphore>
#include <thread>
#include <vector>

#include "render/raster/VQRasterizer.h"
#include "render/raster/VQScanConverter.h"
#include "render/raster/VQSpanFill.h"

namespace {

struct Worker {
    int index = 0;
    int32_t bandFirst = -1;
    int32_t bandLast = -1;
    VQRasterizer* owner = nullptr;
    VQScanConverter converter;
    std::binary_semaphore start{0};
    std::binary_semaphore done{0};
    std::thread thread;
};

struct Pool {
    std::vector<std::unique_ptr<Worker>> workers;
    std::atomic<bool> quit{false};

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

void WorkerProcedure(Worker* worker, Pool* pool) {
    for (;;) {
        worker->start.acquire();
        if (pool->quit.load()) break;
        if (worker->owner && worker->bandFirst <= worker->bandLast) {
            worker->owner->RenderBand(worker->bandFirst, worker->bandLast, worker->index, worker->converter);
        }
        if (pool->quit.load()) break;
        worker->done.release();
    }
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
    // A single worker renders on the calling thread; its thread exists but never gets a band.
    for (auto& worker : g_pool->workers) worker->thread = std::thread(WorkerProcedure, worker.get(), g_pool.get());
}

void StopPool() {
    if (!g_pool) return;
    for (auto& worker : g_pool->workers) worker->converter.Reset();
    g_pool.reset();
}

int DefaultWorkerCount() {
    const unsigned processors = std::thread::hardware_concurrency();
    return std::clamp(int(processors == 0 ? 1 : processors), 1, VQRasterFillStyle::kMaxWorkers);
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
    std::vector<VQRasterBand> bands;
    const int32_t first = rasterizer.GetDirtyTop(), last = rasterizer.GetDirtyBottom();
    if (last < first) return bands;
    workers = std::max(workers, 1);
    if (workers == 1) return {{first, last}};
    // Whole pixel rows per band; the last worker also takes the rows that do not divide.
    const int shift = rasterizer.GetShift();
    const int32_t rowsPerBand = ((last - first + 1) >> shift) / workers;
    for (int i = 0; i < workers; ++i) {
        const int32_t bandFirst = first + i * (rowsPerBand << shift);
        bands.push_back({bandFirst, i == workers - 1 ? last : bandFirst + (rowsPerBand << shift) - 1});
    }
    return bands;
}

void RenderWithRasterWorkers(VQRasterizer& rasterizer, int32_t firstSubRow, int32_t lastSubRow) {
    Pool& pool = EnsurePool();
    const int count = int(pool.workers.size());
    if (count == 1) {
        Worker& worker = *pool.workers[0];
        PrepareConverter(worker.converter, rasterizer);
        rasterizer.RenderBand(firstSubRow, lastSubRow, 0, worker.converter);
        worker.converter.Reset();
        return;
    }
    const std::vector<VQRasterBand> bands = PlanRasterBands(rasterizer, count);
    for (int i = 0; i < count; ++i) {
        Worker& worker = *pool.workers[size_t(i)];
        worker.owner = &rasterizer;
        PrepareConverter(worker.converter, rasterizer);
        worker.bandFirst = bands[size_t(i)].first;
        worker.bandLast = bands[size_t(i)].last;
        worker.start.release();
    }
    for (auto& worker : pool.workers) worker->done.acquire();
    for (auto& worker : pool.workers) {
        worker->converter.Reset();
        worker->owner = nullptr;
    }
}
