#pragma once
// VQRasterizer: turns the vector content of one frame into pixels. All edges of all
// objects of the frame go into one table of per-sub-row crossing lists; rendering then
// works row by row and, for every pixel, stacks the fill styles that cover it in depth
// order and composites the stack with the blend modes, anti-aliased on an n x n grid of
// sub-samples (n = 4). The dirty rows are shared out to the raster worker pool.
//
// Per frame: Reset; BeginFrame; any number of NewFillStyles / NewFillContext / AddEdge;
// Render (or a hit test in place of Render, with a one-pixel dirty rectangle).
//
// Units: edge coordinates are 16.16 fixed point in sub-samples (pixel x n); the dirty
// region is in whole sub-samples, inclusive. Coordinates are expected within
// +-kCoordinateLimit; AddWideEdge takes edges of any size and clips them first.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/geometry/VQRect.h"
#include "render/raster/VQRasterBandSweep.h"
#include "render/raster/VQRasterEdge.h"
#include "render/raster/VQRasterFillStyle.h"
#include "foundation/image/VQMemoryDIB.h"
#include "render/surface/VQRenderBitmap.h"

class VQScanConverter;
class VQRenderDisplayServices;

// An edge with 64-bit 16.16 coordinates, for geometry that may lie far outside the target.
struct VQRasterWideEdge {
    VQRasterFillStyle* styleA = nullptr;
    VQRasterFillStyle* styleB = nullptr;
    int64_t x0 = 0, y0 = 0, cx = 0, cy = 0, x1 = 0, y1 = 0;
    uint8_t flags = 0;
};

class VQRasterizer {
public:
    // The largest target side in pixels: 16.16 sub-sample coordinates of a target this
    // size stay well inside 32 bits.
    static constexpr int32_t kMaxTargetSide = 4096;
    // Edge coordinates beyond this (16.16 sub-samples) are clipped by AddWideEdge.
    static constexpr int64_t kCoordinateLimit = int64_t(1) << 30;
    static constexpr int kMaxHitOwners = 20;
    // Rows are entered and rendered in bands of this many sub-rows (a multiple of every
    // anti-aliasing factor, so bands hold whole pixel rows); the worker pool hands the
    // bands of the dirty region out one by one.
    static constexpr int32_t kBandSubRows = 32;
    // The last sub-row of the band that holds sub-row (0 or more).
    static int32_t BandLastSubRow(int32_t subRow) { return (subRow / kBandSubRows) * kBandSubRows + kBandSubRows - 1; }

    VQRasterizer();
    virtual ~VQRasterizer();
    VQRasterizer(const VQRasterizer&) = delete;
    VQRasterizer& operator=(const VQRasterizer&) = delete;

    // n = 1, 2 or 4.
    void SetAntialiasFactor(int factor);
    int GetAntialiasFactor() const { return m_factor; }
    int GetShift() const { return m_shift; }

    // Bitmap mode: rows are composited straight into the target bitmap (set before first
    // use). Otherwise into a 32-bit B, G, R, A target with rows from the top.
    void SetBitmapMode(bool on) { m_bitmapMode = on; }
    bool IsBitmapMode() const { return m_bitmapMode; }
    void SetMinimumStrokeWidth(bool on) { m_minimumStroke = on; }

    // Target size in pixels, each clamped to 1..kMaxTargetSide; false when unchanged.
    bool SetSize(int32_t width, int32_t height);
    // Bitmap mode: grows the target to at least the given size (never shrinks; a grown
    // bitmap is cleared), then Reset, BeginFrame over the whole target and a transparent
    // background edge left of everything. Returns whether the size grew.
    bool EnsureSize(int32_t minWidth, int32_t minHeight);
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }

    // Returns every fill style, sampling record and crossing to its pool; the order
    // counter starts again at 0.
    void Reset();
    // Sets the dirty region (sub-samples; left, top, right, bottom inclusive), snapped to
    // whole pixels and clamped to the target. With a list of more than one rectangle only
    // those rectangles (each grown by one pixel) get dirty spans.
    void BeginFrame(int32_t left, int32_t top, int32_t right, int32_t bottom,
                    const std::vector<VQRect>* dirtyList = nullptr);
    void BeginFrame(const VQRect& rect, const std::vector<VQRect>* dirtyList = nullptr) {
        BeginFrame(rect.left, rect.top, rect.right, rect.bottom, dirtyList);
    }

    // count consecutive fill styles (null when count < 1), valid until the next Reset and
    // drawn by this rasterizer only. Each is numbered (VQRasterFillStyle::number) in the
    // order handed out.
    VQRasterFillStyle* NewFillStyles(int count);
    // The records NewFillStyles has handed out since the last Reset (while Render runs,
    // with the records of other owners that the frame's edges use, numbered after them).
    uint32_t GetFillStyleCount() const { return m_stylesNumbered; }
    VQRasterFillContext* NewFillContext();
    // The order counter: definitions advance it once for every drawing they prepare and
    // give its styles the orders counter * 65536 + sub-order, computed in 64 bits.
    int64_t NextOrder() { return ++m_orderCounter; }
    int64_t GetOrderCounter() const { return m_orderCounter; }

    // Enters the edge's fill crossings and, with a stroke style of non-zero width, the
    // outline of its stroke. recursed is false from callers. The edge is queued as it is
    // (only an edge plainly outside the dirty region is dropped at once) and split, stroked
    // and listed under the bands of rows it crosses when the frame is drawn, by the worker
    // pool: returns whether it was queued.
    bool AddEdge(const VQRasterEdge& edge, VQRasterFillStyle* stroke, bool recursed = false);
    // The same for an edge of any size: parts beyond kCoordinateLimit are clipped (a part
    // left of everything becomes a vertical edge at the limit so inside states stay right).
    bool AddWideEdge(const VQRasterWideEdge& edge, VQRasterFillStyle* stroke);

    // Renders the dirty region into the target (on the worker pool).
    void Render();
    // After a hit test's BeginFrame and AddEdge calls: the owner of the topmost style at
    // the dirty rectangle's top-left pixel, or null; or all owners there, topmost first.
    VQRenderDisplayServices* HitTestButton();
    int HitTestAll(VQRenderDisplayServices** owners);

    // Targets.
    const VQRenderBitmap& GetTargetBitmap() const { return m_bitmap; }
    VQRenderBitmap& GetTargetBitmap() { return m_bitmap; }
    // DIB mode: the 32-bit target and its row y (from the top), 4 bytes B, G, R, A a pixel.
    const VQMemoryDIB& GetTargetDIB() const { return m_target; }
    const uint8_t* GetTargetRow(int32_t y) const { return m_target.GetRow(y); }
    uint8_t* GetTargetRow(int32_t y) { return m_target.GetRow(y); }

    // Dirty region as set by BeginFrame (sub-samples, inclusive) and the dirty span of a
    // pixel row (left > right when the row is clean).
    int32_t GetDirtyLeft() const { return m_dirtyLeft; }
    int32_t GetDirtyTop() const { return m_dirtyTop; }
    int32_t GetDirtyRight() const { return m_dirtyRight; }
    int32_t GetDirtyBottom() const { return m_dirtyBottom; }
    void GetDirtySpan(int32_t row, int32_t& left, int32_t& right) const;

    // Crossings entered since the last Reset.
    // The crossings entered so far (the queued edges are entered for every row first).
    size_t GetCrossingCount();
    // The crossings of a sub-row (ordered into rows on first use after edges were added).
    VQRasterRow GetRow(int32_t subRow);

    // The queued edges are expanded into the pieces they enter (curves cut where they turn
    // and halved, stroke outlines) in lots of kJobsPerLot edges, each lot by one worker,
    // which also lists its edges under the bands of rows their pieces cross. PlanJobLots
    // makes the lots of the edges queued since the last expansion and returns how many;
    // ExpandJobLot(i) expands the i-th of them (lots write apart from each other); and
    // ExpandPendingJobs does all that on the calling thread. Render and the row lookups
    // expand what is pending themselves.
    static constexpr size_t kJobsPerLot = 128;
    size_t PlanJobLots();
    void ExpandJobLot(size_t lot);
    void ExpandPendingJobs();

    // The chords a round stroke cap of the given radius is drawn with (0: too wide for
    // chords; it is drawn with curves).
    static int RoundCapChordCount(double radiusInPixels);

    // Called by the worker pool: renders sub-rows first..last (whole pixel rows) with the
    // given converter, band by band (once the queued edges are expanded).
    void RenderBand(int32_t firstSubRow, int32_t lastSubRow, int worker, VQScanConverter& converter);

private:
    // An edge as AddEdge was given it.
    struct EdgeJob {
        VQRasterEdge edge;
        VQRasterFillStyle* stroke;
        int64_t width;
        bool recursed;
    };
    struct StyleBlock {
        std::unique_ptr<VQRasterFillStyle[]> records;
        int capacity = 0;
        int used = 0;
    };

    void AllocateRows();
    // A straight piece of a queued edge (a straight edge, or a chord of a curve) with the
    // sub-rows it crosses: its crossing x (16.16, unclamped) in the first of them, moved
    // on by the slope in each next one, and what the crossings carry.
    struct LinePiece {
        int64_t x, slope;
        int32_t firstRow, lastRow;
        VQRasterFillStyle* styleA;
        VQRasterFillStyle* styleB;
        uint32_t job;      // the queued edge it comes from
        int8_t direction;  // +1 downwards as given, -1 turned round
        uint8_t flags;     // the edge's, without kCurve
    };
    // The line piece from a to b of an edge, false when it crosses no dirty sub-row.
    bool PrepareLine(const VQPoint& a, const VQPoint& b, const VQRasterEdge& edge, LinePiece& piece) const;
    // Where the pieces of a queued edge go.
    struct PieceSink;
    // Calls visit(piece) for the pieces that reach into band, of the edges from job begin
    // on, in queue order (the pieces of one edge in the order made).
    template <class Visit>
    void ForEachInBand(int32_t band, uint32_t begin, Visit&& visit) const;
    // Enters the queued edges into sub-rows firstRow .. lastRow (each row gets each edge
    // once, in queue order).
    void EnterQueued(int32_t firstRow, int32_t lastRow);
    void EnterQueuedInBand(int32_t band, int32_t firstRow, int32_t lastRow);
    void RenderRows(int32_t firstSubRow, int32_t lastSubRow, int worker, VQScanConverter& converter,
                    VQRasterBandSweep& sweep);
    // Calls visit(from, to) for the chords a curve goes in as, in order.
    template <class Visit>
    void ForEachChord(const VQRasterEdge& edge, Visit&& visit) const;
    // Sets the sweep up with the pieces of band's queued edges in sub-rows first .. last.
    // followsSwept: the band goes on from the one the sweep has just swept.
    void SweepBand(int32_t band, int32_t firstRow, int32_t lastRow, VQRasterBandSweep& sweep,
                   bool followsSwept) const;
    template <class Sink>
    void AddStroke(const VQRasterEdge& edge, VQRasterFillStyle* stroke, int64_t width, Sink& sink) const;
    template <class Sink>
    void AddRoundCap(const VQPoint& p, VQPoint t, VQPoint n, int chords, VQRasterFillStyle* stroke, Sink& sink) const;
    template <class Sink>
    void AddOutlineEdge(const VQPoint& from, const VQPoint& to, VQRasterFillStyle* stroke, Sink& sink) const;
    template <class Sink>
    bool AddCurveInternal(const VQRasterEdge& edge, VQRasterFillStyle* stroke, bool recursed, int64_t width,
                          int depth, Sink& sink) const;
    void AddClippedLine(const VQRasterWideEdge& edge, VQRasterFillStyle* stroke);
    // A row's crossings (the workers only read).
    VQRasterRow GetPreparedRow(int32_t subRow) const {
        VQRasterRow row;
        const std::vector<VQRasterCrossing>& crossings = m_rows[size_t(subRow)];
        row.crossings = crossings.data();
        row.count = uint32_t(crossings.size());
        return row;
    }

    int m_factor = 4;
    int m_shift = 2;
    int m_mask = 3;

    int32_t m_dirtyLeft = 0, m_dirtyTop = 0, m_dirtyRight = -1, m_dirtyBottom = -1;
    int64_t m_boundLeft = 0, m_boundTop = 0, m_boundRight = 0, m_boundBottom = 0;  // 16.16

    int32_t m_width = 0;
    int32_t m_height = 0;
    int64_t m_orderCounter = 0;
    bool m_minimumStroke = true;
    bool m_bitmapMode = false;

    // The crossings of each sub-row in the order they were entered (kept allocated from
    // frame to frame), and the queued edge (job) each has been entered up to.
    std::vector<std::vector<VQRasterCrossing>> m_rows;
    std::vector<uint32_t> m_rowEntered;
    size_t m_rowCount = 0;
    size_t m_bandCount = 0;
    // The edges queued this frame (records kept from frame to frame; the first m_jobCount
    // in use, the first m_jobsExpanded of them expanded into lots).
    std::vector<EdgeJob> m_jobs;
    size_t m_jobCount = 0;
    size_t m_jobsExpanded = 0;
    // The pieces of the queued edges firstJob .. endJob - 1, made by one worker, and listed
    // under the bands of rows they cross: for band b, the pieces
    // entries[bandStart[b] .. bandStart[b + 1]) in the order made. Records kept from frame
    // to frame; the first m_lotCount in use, in queue order.
    struct JobLot {
        uint32_t firstJob = 0, endJob = 0;
        std::vector<LinePiece> pieces;
        std::vector<uint32_t> entries;
        std::vector<uint32_t> bandStart;
        std::vector<uint32_t> fill;  // scratch of the listing: where each band's next entry goes
    };
    std::vector<JobLot> m_lots;
    size_t m_lotCount = 0;
    size_t m_lotsPlanned = 0;  // lots of the last PlanJobLots start here

    VQMemoryDIB m_target;           // DIB mode target
    VQRenderBitmap m_bitmap;        // bitmap mode target
    std::vector<int32_t> m_spanLeft;
    std::vector<int32_t> m_spanRight;

    std::vector<StyleBlock> m_styleBlocks;
    uint32_t m_stylesNumbered = 0;
    std::vector<std::unique_ptr<VQRasterFillContext[]>> m_contextBlocks;
    size_t m_contextsUsed = 0;
    static constexpr size_t kContextBlock = 64;

    // One band sweep per worker.
    std::vector<VQRasterBandSweep> m_sweeps;
    // DIB mode: one row buffer per worker.
    std::vector<std::vector<VQPixel>> m_spanBuffers;

    // The transparent background style of EnsureSize.
    VQRasterFillStyle m_background;
};
