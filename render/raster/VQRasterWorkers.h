#pragma once
// The raster worker pool: one process-wide set of at most 16 workers, created once, that
// render horizontal bands of a rasterizer's dirty rows in parallel. Worker 0 is the
// rendering thread itself (its pool thread stays idle); the others are threads woken for
// each phase of a frame. The bands are small (VQRasterizer::kBandSubRows) and every
// worker takes the next one from a shared counter until none is left, so uneven rows and a
// worker held up by the system do not keep the others idle. One lock, the pool lock, lets
// only one rasterizer (or a hit test on worker 0's converter) use the pool at a time; the
// workers never take it.

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class VQRasterizer;
class VQScanConverter;

// Creates the pool: min(processors, 16) workers, or maxWorkers (1..16) when given. A pool
// that already runs with another count is shut down first. Also builds the raster tables.
void InitRasterWorkers(int maxWorkers = 0);
// Stops and joins every worker and frees the pool.
void ShutdownRasterWorkers();
// Workers of the running pool (the pool is started with the default count on first use).
int GetRasterWorkerCount();

// The pool lock (recursive: a holder may call into other locking operations).
std::recursive_mutex& RasterPoolLock();

// Renders the rasterizer's dirty sub-rows: on the calling thread with worker 0's
// converter when the pool has one worker, otherwise in bands on all workers (the calling
// thread as worker 0). The caller holds the pool lock.
void RenderWithRasterWorkers(VQRasterizer& rasterizer, int32_t firstSubRow, int32_t lastSubRow);
// A band of sub-rows (inclusive) for one worker to render.
struct VQRasterBand {
    int32_t first;
    int32_t last;
};
// The bands the pool makes of sub-rows first .. last when it has the given number of
// workers (one band for one worker), in the order they are handed out; and those of the
// rasterizer's dirty sub-rows.
std::vector<VQRasterBand> PlanRasterBands(int32_t firstSubRow, int32_t lastSubRow, int workers);
std::vector<VQRasterBand> PlanRasterBands(const VQRasterizer& rasterizer, int workers);
// Worker 0's converter prepared for the rasterizer (factor and width), for hit tests made
// on the calling thread under the pool lock.
VQScanConverter& PrepareHitTestConverter(const VQRasterizer& rasterizer);

// Runs work(lot) once for every lot 0 .. lots - 1 on the pool's workers (the calling thread
// among them, each worker taking the next lot until none is left) and returns when all are
// done. Lots must write apart from each other. Takes the pool lock; on a pool of one
// worker the lots run in order on the calling thread.
void RunOnRasterWorkers(size_t lots, const std::function<void(size_t lot)>& work);
// The same over rows 0 .. rows - 1 cut into runs of whole rows (at least minimumRows each,
// except the last), enough for every worker to take several: work(first, end) does rows
// first .. end - 1.
void RunRowsOnRasterWorkers(int32_t rows, int32_t minimumRows, const std::function<void(int32_t first, int32_t end)>& work);
