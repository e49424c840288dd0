#include "render/raster/VQRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "render/raster/VQRasterWorkers.h"
#include "render/raster/VQScanConverter.h"
#include "render/surface/VQPixelSpans.h"

namespace {

constexpr int64_t kOne = 65536;
constexpr int kMaxCurveDepth = 40;
// Stroke widths beyond this many sub-samples are drawn at this width.
constexpr int64_t kMaxStrokeWidth = int64_t(1) << 21;  // 8192 sub-samples in 1/256 units

inline int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

inline VQPoint Mid(const VQPoint& a, const VQPoint& b) {
    return VQPoint(int32_t((int64_t(a.x) + b.x) >> 1), int32_t((int64_t(a.y) + b.y) >> 1));
}

inline VQPoint Add(const VQPoint& a, const VQPoint& b) {
    return VQPoint(int32_t(int64_t(a.x) + b.x), int32_t(int64_t(a.y) + b.y));
}
inline VQPoint Sub(const VQPoint& a, const VQPoint& b) {
    return VQPoint(int32_t(int64_t(a.x) - b.x), int32_t(int64_t(a.y) - b.y));
}
inline VQPoint Neg(const VQPoint& a) { return VQPoint(-a.x, -a.y); }

// 16.16 interpolation a + (b - a) * t.
inline VQPoint Lerp(const VQPoint& a, const VQPoint& b, int64_t t) {
    return VQPoint(int32_t(a.x + (((int64_t(b.x) - a.x) * t) >> 16)), int32_t(a.y + (((int64_t(b.y) - a.y) * t) >> 16)));
}

// std::floor and std::llround for values well inside the 64-bit range, without a library
// call (the conversion to an integer truncates; the remainder is exact).
inline int64_t FloorToInt(double v) {
    const int64_t t = int64_t(v);
    return t - (double(t) > v ? 1 : 0);
}
inline int64_t RoundHalfAway(double v) {
    const int64_t t = int64_t(v);
    const double rest = v - double(t);
    return t + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0);
}

// The vector (dx, dy) scaled to the given length, rounded to the nearest unit so that
// axis-aligned strokes get exactly their width. A zero vector stays zero.
VQPoint ScaledTo(int64_t dx, int64_t dy, int32_t length) {
    const double magnitude = std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));
    if (magnitude == 0) return VQPoint(0, 0);
    const double f = double(length) / magnitude;
    return VQPoint(int32_t(RoundHalfAway(double(dx) * f)), int32_t(RoundHalfAway(double(dy) * f)));
}

// The direction a round end bulges out to, from the normal ScaledTo gave for the edge's
// tangent (dx, dy), that is (-dy, dx) scaled: the tangent reversed, (-dx, -dy), scaled the
// same, since ScaledTo rounds symmetrically.
inline VQPoint Outwards(const VQPoint& normal) { return VQPoint(-normal.y, normal.x); }

inline int32_t ClampCoordinate(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, -VQRasterizer::kCoordinateLimit, VQRasterizer::kCoordinateLimit));
}

}  // namespace

static_assert(VQRasterizer::kCoordinateLimit == VQRasterBandSweep::kCoordinateLimit);

// The pieces of a queued edge: its fill pieces and its stroke's outline pieces, in the
// order made (outline pieces are never stroked themselves).
struct VQRasterizer::PieceSink {
    const VQRasterizer& rasterizer;
    std::vector<LinePiece>& pieces;
    // A straight edge as one line piece, a curve as its chords.
    bool Enter(const VQRasterEdge& edge, bool curve) {
        if (edge.styleA == edge.styleB) return false;
        const size_t before = pieces.size();
        auto add = [&](const VQPoint& from, const VQPoint& to) {
            if (!rasterizer.PrepareLine(from, to, edge, pieces.emplace_back())) pieces.pop_back();
        };
        if (curve) {
            rasterizer.ForEachChord(edge, add);
        } else {
            add(edge.start, edge.end);
        }
        return pieces.size() != before;
    }
    bool Stroke(const VQRasterEdge& edge, VQRasterFillStyle* stroke, int64_t width) {
        const size_t before = pieces.size();
        rasterizer.AddStroke(edge, stroke, width, *this);
        return pieces.size() != before;
    }
};

VQRasterizer::VQRasterizer() : m_sweeps(VQRasterFillStyle::kMaxWorkers) {
    m_target.Create(1, 1, 32);
    m_background.fillKind = VQRasterFillStyle::kKindSolid;
    m_background.flags = VQRasterFillStyle::kNotOpaque;
}

VQRasterizer::~VQRasterizer() = default;

void VQRasterizer::SetAntialiasFactor(int factor) {
    if (factor != 1 && factor != 2 && factor != 4) factor = 4;
    m_factor = factor;
    m_shift = factor == 4 ? 2 : factor == 2 ? 1 : 0;
    m_mask = factor - 1;
    AllocateRows();
}

void VQRasterizer::AllocateRows() {
    m_rowCount = size_t(m_factor) * size_t(std::max(m_height, 1)) + 1;
    m_rows.resize(m_rowCount);
    for (auto& row : m_rows) row.clear();
    m_rowEntered.assign(m_rowCount, 0);
    m_bandCount = (m_rowCount + kBandSubRows - 1) / kBandSubRows;
    m_jobCount = m_jobsExpanded = 0;
    m_lotCount = m_lotsPlanned = 0;
    m_spanLeft.assign(size_t(std::max(m_height, 1)), 0x7F7F7F7F);
    m_spanRight.assign(size_t(std::max(m_height, 1)), -1);
}

bool VQRasterizer::SetSize(int32_t width, int32_t height) {
    std::lock_guard<std::recursive_mutex> lock(RasterPoolLock());
    width = std::clamp(width, 1, kMaxTargetSide);
    height = std::clamp(height, 1, kMaxTargetSide);
    if (width == m_width && height == m_height) return false;
    m_width = width;
    m_height = height;
    AllocateRows();
    if (m_bitmapMode) {
        m_bitmap.Resize(width, height);
        m_bitmap.Clear();
        m_target.Create(1, 1, 32);
        m_spanBuffers.clear();
    } else {
        m_bitmap.Resize(1, 1);
        m_target.Create(width, height, 32);
        m_target.Clear();
        // A cache line to spare behind each buffer: the buffers are made one after another,
        // and the last pixels of one would otherwise share a line with the next worker's.
        m_spanBuffers.assign(VQRasterFillStyle::kMaxWorkers, std::vector<VQPixel>(size_t(width) + 64 / sizeof(VQPixel)));
    }
    return true;
}

bool VQRasterizer::EnsureSize(int32_t minWidth, int32_t minHeight) {
    std::lock_guard<std::recursive_mutex> lock(RasterPoolLock());
    const int32_t width = std::clamp(std::max(m_width, minWidth), 1, kMaxTargetSide);
    const int32_t height = std::clamp(std::max(m_height, minHeight), 1, kMaxTargetSide);
    const bool grew = width != m_width || height != m_height;
    if (grew) {
        m_width = width;
        m_height = height;
        AllocateRows();
        m_bitmap.Resize(width, height);
        m_bitmap.Clear();
        m_target.Create(1, 1, 32);
        m_spanBuffers.clear();
    }
    Reset();
    BeginFrame(0, 0, m_width * m_factor - 1, m_height * m_factor - 1);
    // Every pixel row starts inside a transparent style left of everything.
    m_background.Init();
    m_background.fillKind = VQRasterFillStyle::kKindSolid;
    m_background.flags = VQRasterFillStyle::kNotOpaque;
    m_background.order = (m_orderCounter + 1) * 65536;
    ++m_orderCounter;
    VQRasterEdge edge;
    edge.styleB = &m_background;
    edge.start = VQPoint(int32_t(-kCoordinateLimit), -int32_t(kOne));
    edge.end = VQPoint(int32_t(-kCoordinateLimit), int32_t(std::min<int64_t>((int64_t(m_height) * m_factor + 1) << 16,
                                                                             kCoordinateLimit)));
    AddEdge(edge, nullptr);
    return grew;
}

void VQRasterizer::Reset() {
    for (StyleBlock& block : m_styleBlocks) block.used = 0;
    m_stylesNumbered = 0;
    m_contextsUsed = 0;
    if (m_jobCount > 0) {
        for (auto& row : m_rows) row.clear();
        std::fill(m_rowEntered.begin(), m_rowEntered.end(), 0);
    }
    m_jobCount = m_jobsExpanded = 0;
    m_lotCount = m_lotsPlanned = 0;
    m_orderCounter = 0;
}

void VQRasterizer::BeginFrame(int32_t left, int32_t top, int32_t right, int32_t bottom,
                              const std::vector<VQRect>* dirtyList) {
    std::lock_guard<std::recursive_mutex> lock(RasterPoolLock());
    if (m_rowCount == 0) AllocateRows();
    const int32_t n = m_factor;
    const int32_t maxX = std::max(m_width, 1) * n - 1, maxY = std::max(m_height, 1) * n - 1;
    auto down = [&](int32_t v) { return std::max(0, v & ~m_mask); };
    auto up = [&](int32_t v, int32_t limit) { return std::min((v | m_mask), limit); };
    m_dirtyLeft = down(left);
    m_dirtyTop = down(top);
    m_dirtyRight = up(std::max(right, 0), maxX);
    m_dirtyBottom = up(std::max(bottom, 0), maxY);
    if (right < left || bottom < top) m_dirtyRight = m_dirtyBottom = -1;
    m_boundLeft = int64_t(m_dirtyLeft) << 16;
    m_boundTop = int64_t(m_dirtyTop) << 16;
    // An edge right of the last sub-column's centre changes no sample (one between that
    // sub-column's left side and its centre does).
    m_boundRight = (int64_t(m_dirtyRight) << 16) + kOne / 2;
    m_boundBottom = int64_t(m_dirtyBottom) << 16;

    std::fill(m_spanLeft.begin(), m_spanLeft.end(), 0x7F7F7F7F);
    std::fill(m_spanRight.begin(), m_spanRight.end(), -1);
    if (m_dirtyRight < m_dirtyLeft || m_dirtyBottom < m_dirtyTop) return;
    const int32_t rowTop = m_dirtyTop >> m_shift, rowBottom = m_dirtyBottom >> m_shift;
    const int32_t columnLeft = m_dirtyLeft >> m_shift, columnRight = m_dirtyRight >> m_shift;
    if (dirtyList && dirtyList->size() > 1) {
        for (const VQRect& r : *dirtyList) {
            if (r.IsEmpty()) continue;
            const int32_t r0 = std::max((r.top >> m_shift) - 1, rowTop);
            const int32_t r1 = std::min((r.bottom >> m_shift) + 1, rowBottom);
            const int32_t c0 = std::max((r.left >> m_shift) - 1, columnLeft);
            const int32_t c1 = std::min((r.right >> m_shift) + 1, columnRight);
            if (c1 < c0) continue;
            for (int32_t row = r0; row <= r1; ++row) {
                m_spanLeft[size_t(row)] = std::min(m_spanLeft[size_t(row)], c0);
                m_spanRight[size_t(row)] = std::max(m_spanRight[size_t(row)], c1);
            }
        }
    } else {
        for (int32_t row = rowTop; row <= rowBottom; ++row) {
            m_spanLeft[size_t(row)] = columnLeft;
            m_spanRight[size_t(row)] = columnRight;
        }
    }
}

void VQRasterizer::GetDirtySpan(int32_t row, int32_t& left, int32_t& right) const {
    if (row < 0 || size_t(row) >= m_spanLeft.size()) {
        left = 0x7F7F7F7F;
        right = -1;
        return;
    }
    left = m_spanLeft[size_t(row)];
    right = m_spanRight[size_t(row)];
}

VQRasterFillStyle* VQRasterizer::NewFillStyles(int count) {
    if (count < 1 || count > (1 << 24) || m_stylesNumbered > (1u << 30)) return nullptr;
    VQRasterFillStyle* first = nullptr;
    for (StyleBlock& block : m_styleBlocks) {
        if (block.capacity - block.used >= count) {
            first = &block.records[size_t(block.used)];
            block.used += count;
            for (int i = 0; i < count; ++i) first[i].Init();
            break;
        }
    }
    if (!first) {
        StyleBlock block;
        block.capacity = std::max(128, 2 * count);
        block.records.reset(new VQRasterFillStyle[size_t(block.capacity)]);
        block.used = count;
        first = &block.records[0];
        m_styleBlocks.insert(m_styleBlocks.begin(), std::move(block));
    }
    for (int i = 0; i < count; ++i) first[i].number = m_stylesNumbered++;
    return first;
}

VQRasterFillContext* VQRasterizer::NewFillContext() {
    const size_t block = m_contextsUsed / kContextBlock;
    if (block == m_contextBlocks.size()) m_contextBlocks.emplace_back(new VQRasterFillContext[kContextBlock]);
    VQRasterFillContext* context = &m_contextBlocks[block][m_contextsUsed++ % kContextBlock];
    context->fixedMatrix.InitIdentity();
    context->floatMatrix.InitIdentity();
    context->focalPoint = 0;
    context->spread = 0;
    return context;
}

VQRasterRow VQRasterizer::GetRow(int32_t subRow) {
    if (subRow < 0 || size_t(subRow) >= m_rowCount) return VQRasterRow();
    EnterQueued(subRow, subRow);
    return GetPreparedRow(subRow);
}

size_t VQRasterizer::GetCrossingCount() {
    EnterQueued(0, int32_t(m_rowCount) - 1);
    size_t count = 0;
    for (const auto& row : m_rows) count += row.size();
    return count;
}

size_t VQRasterizer::PlanJobLots() {
    m_lotsPlanned = m_lotCount;
    for (size_t first = m_jobsExpanded; first < m_jobCount; first += kJobsPerLot) {
        if (m_lotCount == m_lots.size()) m_lots.emplace_back();
        JobLot& lot = m_lots[m_lotCount++];
        lot.firstJob = uint32_t(first);
        lot.endJob = uint32_t(std::min(m_jobCount, first + kJobsPerLot));
    }
    m_jobsExpanded = m_jobCount;
    return m_lotCount - m_lotsPlanned;
}

// Expands the lot's edges into their pieces and lists each piece under the bands of rows it
// crosses, in the order made (a counting sort by band), so that a band visits only the
// pieces that reach into it.
void VQRasterizer::ExpandJobLot(size_t index) {
    JobLot& lot = m_lots[m_lotsPlanned + index];
    lot.pieces.clear();
    lot.bandStart.assign(m_bandCount + 1, 0);
    PieceSink sink{*this, lot.pieces};
    // Rows are never negative, so a band is a shift.
    auto band = [](int32_t row) { return uint32_t(row) / uint32_t(kBandSubRows); };
    for (uint32_t j = lot.firstJob; j < lot.endJob; ++j) {
        const EdgeJob& job = m_jobs[j];
        const size_t before = lot.pieces.size();
        AddCurveInternal(job.edge, job.width > 0 ? job.stroke : nullptr, job.recursed, job.width, 0, sink);
        for (size_t p = before; p < lot.pieces.size(); ++p) {
            LinePiece& piece = lot.pieces[p];
            piece.job = j;
            const uint32_t last = band(piece.lastRow);
            for (uint32_t b = band(piece.firstRow); b <= last; ++b) ++lot.bandStart[size_t(b) + 1];
        }
    }
    for (size_t b = 1; b <= m_bandCount; ++b) lot.bandStart[b] += lot.bandStart[b - 1];
    lot.entries.resize(lot.bandStart[m_bandCount]);
    lot.fill.assign(lot.bandStart.begin(), lot.bandStart.end() - 1);
    uint32_t* fill = lot.fill.data();
    uint32_t* entries = lot.entries.data();
    for (uint32_t p = 0; p < uint32_t(lot.pieces.size()); ++p) {
        const LinePiece& piece = lot.pieces[p];
        const uint32_t last = band(piece.lastRow);
        for (uint32_t b = band(piece.firstRow); b <= last; ++b) entries[fill[b]++] = p;
    }
}

void VQRasterizer::ExpandPendingJobs() {
    const size_t lots = PlanJobLots();
    for (size_t lot = 0; lot < lots; ++lot) ExpandJobLot(lot);
}

template <class Visit>
void VQRasterizer::ForEachInBand(int32_t band, uint32_t begin, Visit&& visit) const {
    for (size_t l = 0; l < m_lotCount; ++l) {
        const JobLot& lot = m_lots[l];
        if (lot.endJob <= begin) continue;
        for (uint32_t e = lot.bandStart[size_t(band)]; e < lot.bandStart[size_t(band) + 1]; ++e) {
            const LinePiece& piece = lot.pieces[lot.entries[e]];
            if (piece.job >= begin) visit(piece);
        }
    }
}

void VQRasterizer::EnterQueued(int32_t firstRow, int32_t lastRow) {
    ExpandPendingJobs();
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, int32_t(m_rowCount) - 1);
    while (firstRow <= lastRow) {
        const int32_t bandLast = std::min(lastRow, BandLastSubRow(firstRow));
        EnterQueuedInBand(firstRow / kBandSubRows, firstRow, bandLast);
        firstRow = bandLast + 1;
    }
}

// The edges of one band's list into its sub-rows firstRow .. lastRow. Every row lies in one
// band and the list is in queue order, so each row gets its edges in queue order.
void VQRasterizer::EnterQueuedInBand(int32_t band, int32_t firstRow, int32_t lastRow) {
    const uint32_t end = uint32_t(m_jobCount);
    uint32_t begin = end, highest = 0;
    for (int32_t r = firstRow; r <= lastRow; ++r) {
        begin = std::min(begin, m_rowEntered[size_t(r)]);
        highest = std::max(highest, m_rowEntered[size_t(r)]);
    }
    // Rows entered alone before (for hit tests) skip the edges they already have.
    const bool checkRows = highest != begin;
    ForEachInBand(band, begin, [&](const LinePiece& p) {
        const int32_t first = std::max(firstRow, p.firstRow), last = std::min(lastRow, p.lastRow);
        int64_t x = p.x + int64_t(first - p.firstRow) * p.slope;
        for (int32_t row = first; row <= last; ++row, x += p.slope) {
            if (checkRows && m_rowEntered[size_t(row)] > p.job) continue;
            m_rows[size_t(row)].push_back({ClampCoordinate(x), p.direction, p.flags, p.styleA, p.styleB});
        }
    });
    for (int32_t r = firstRow; r <= lastRow; ++r) m_rowEntered[size_t(r)] = end;
}

// Where the straight line from a to b (a piece of edge) crosses the dirty sub-rows: the
// rows, its crossing x in the first of them and the step per row. False when it crosses
// none.
inline bool VQRasterizer::PrepareLine(const VQPoint& a, const VQPoint& b, const VQRasterEdge& edge,
                                      LinePiece& piece) const {
    const bool down = a.y <= b.y;
    const VQPoint& start = down ? a : b;
    const VQPoint& end = down ? b : a;
    // The first sub-row whose centre is at or below each end: an edge covers the sub-rows
    // whose centres lie in [start, end).
    const int64_t y0 = (int64_t(start.y) + 0x7FFF) & ~int64_t(0xFFFF);
    const int64_t y1 = (int64_t(end.y) + 0x7FFF) & ~int64_t(0xFFFF);
    if (y0 == y1) return false;
    if (start.x > m_boundRight && end.x > m_boundRight) return false;  // right of everything
    const int64_t tableEnd = (int64_t(m_rowCount) - 1) << 16;
    const int64_t row = std::max<int64_t>({y0, m_boundTop, 0});
    const int64_t lastRow = std::min<int64_t>({y1 - kOne, m_boundBottom, tableEnd});
    if (row > lastRow) return false;

    // Each sub-row is sampled along its middle (row + 1/2) and each crossing is moved just
    // under half a sub-sample right, so that a sample counts as inside when its centre is
    // (a centre exactly on the edge counts as inside on the edge's right).
    const int64_t rawY0 = start.y, rawY1 = end.y;
    const int64_t x0 = start.x, x1 = end.x;
    piece.slope = ((x1 - x0) * kOne) / std::max<int64_t>(rawY1 - rawY0, 1);
    piece.x = x0 + ((piece.slope * (row + kOne / 2 - rawY0)) >> 16) + kOne / 2 - 1;
    piece.firstRow = int32_t(row >> 16);
    piece.lastRow = int32_t(lastRow >> 16);
    piece.styleA = edge.styleA;
    piece.styleB = edge.styleB;
    piece.direction = down ? 1 : -1;
    piece.flags = uint8_t(edge.flags & ~VQRasterEdge::kCurve);
    return true;
}

// A curve goes in as equal steps of its parameter, enough that no chord strays more than a
// tenth of a pixel from the curve: a chord of a quadratic over a step h strays at most
// |p0 - 2c + p1| h^2 / 4.
template <class Visit>
void VQRasterizer::ForEachChord(const VQRasterEdge& edge, Visit&& visit) const {
    const double x0 = edge.start.x, y0 = edge.start.y, cx = edge.control.x, cy = edge.control.y;
    const double x1 = edge.end.x, y1 = edge.end.y;
    const double ax = x0 - 2 * cx + x1, ay = y0 - 2 * cy + y1, bx = 2 * (cx - x0), by = 2 * (cy - y0);
    constexpr double kTolerance = 0.1;  // pixels
    // One chord when the curve strays less than 0.39 of a pixel (the tolerance is 0.4):
    // most curves of small shapes and of round stroke caps, known without a square root.
    const double unit = double(kOne) * m_factor;
    const double squared = ax * ax + ay * ay;
    if (squared < 0.39 * 0.39 * unit * unit) {
        visit(edge.start, edge.end);
        return;
    }
    // steps = ceil(sqrt(stray / (4 * kTolerance))), with stray = sqrt(squared) / unit pixels:
    // the few steps most curves take are found by comparing squares, without the roots.
    const double limit = (4 * kTolerance) * (4 * kTolerance) * unit * unit;
    int steps = 0;
    for (int s = 1; s <= 6 && !steps; ++s) {
        if (squared <= limit * double(s * s) * double(s * s)) steps = s;
    }
    if (!steps) {
        const double stray = std::sqrt(squared) / unit;  // in pixels
        steps = int(std::clamp(std::ceil(std::sqrt(stray / (4 * kTolerance))), 1.0, 1024.0));
    }
    VQPoint from = edge.start;
    for (int i = 1; i <= steps; ++i) {
        VQPoint to = edge.end;
        if (i < steps) {
            const double t = double(i) / steps;
            to = VQPoint(int32_t(FloorToInt((ax * t + bx) * t + x0 + 0.5)), int32_t(FloorToInt((ay * t + by) * t + y0 + 0.5)));
        }
        visit(from, to);
        from = to;
    }
}

// The band's line pieces in sub-rows first .. last, in queue order, so each row gets them
// in the order EnterQueuedInBand enters them. The band lists keep queue order from band to
// band, so the pieces crossing from one band into the next come in the same order in both.
void VQRasterizer::SweepBand(int32_t band, int32_t firstRow, int32_t lastRow, VQRasterBandSweep& sweep,
                             bool followsSwept) const {
    sweep.Begin(firstRow, lastRow, followsSwept);
    ForEachInBand(band, 0, [&](const LinePiece& p) {
        if (p.lastRow < firstRow || p.firstRow > lastRow) return;
        const int32_t first = std::max(firstRow, p.firstRow);
        sweep.Add(std::max(firstRow - 1, p.firstRow), p.lastRow, p.x + int64_t(first - p.firstRow) * p.slope, p.slope,
                  p.direction, p.flags, p.styleA, p.styleB);
    });
}

bool VQRasterizer::AddEdge(const VQRasterEdge& edge, VQRasterFillStyle* stroke, bool recursed) {
    int64_t width = stroke ? stroke->strokeWidth : 0;
    if (width < 0) width = 0;
    if (width > 0 && width < m_factor * VQRasterFillStyle::kStrokeUnit && m_minimumStroke) {
        width = m_factor * VQRasterFillStyle::kStrokeUnit;
    }
    width = std::min(width, kMaxStrokeWidth);
    if (m_dirtyRight < m_dirtyLeft || m_dirtyBottom < m_dirtyTop) return false;
    // Only an edge whose points all lie above, below or right of the dirty region (grown by
    // half the stroke) is dropped here; the rest is the workers' (AddCurveInternal).
    const int64_t half = width << 7;
    const int64_t top = m_boundTop - half - kOne, bottom = m_boundBottom + half + kOne, right = m_boundRight + half + kOne;
    const bool curve = edge.IsCurve();
    const int64_t y0 = edge.start.y, y1 = edge.end.y, cy = curve ? edge.control.y : y0;
    const int64_t x0 = edge.start.x, x1 = edge.end.x, cx = curve ? edge.control.x : x0;
    if ((y0 < top && y1 < top && cy < top) || (y0 > bottom && y1 > bottom && cy > bottom) ||
        (x0 > right && x1 > right && cx > right)) {
        return false;
    }
    if (m_jobCount == m_jobs.size()) m_jobs.emplace_back();
    EdgeJob& job = m_jobs[m_jobCount];
    job = {edge, width > 0 ? stroke : nullptr, width, recursed};
    // A stroke that goes on from the edge queued last needs no cap where they meet: that
    // edge's round end and its outline behind it cover the whole disc there.
    if (width > 0 && edge.startMark == 0 && m_jobCount > 0) {
        const EdgeJob& last = m_jobs[m_jobCount - 1];
        if (last.stroke == stroke && last.width == width && last.edge.endMark == 0 && last.edge.end == edge.start) {
            job.edge.startMark = VQRasterEdge::kJoinedMark;
        }
    }
    ++m_jobCount;
    return true;
}

template <class Sink>
bool VQRasterizer::AddCurveInternal(const VQRasterEdge& edge, VQRasterFillStyle* stroke, bool recursed,
                                    int64_t width, int depth, Sink& sink) const {
    const int64_t half = width << 7;  // half the width in 16.16
    const int64_t top = m_boundTop - half - kOne;
    const int64_t bottom = m_boundBottom + half + kOne;
    const int64_t right = m_boundRight + half + kOne;
    const VQPoint& p0 = edge.start;
    const VQPoint& c = edge.control;
    const VQPoint& p1 = edge.end;

    bool curve = false;
    if (edge.IsCurve()) {
        const VQPoint mid = Mid(p0, p1);
        const int64_t dx = Abs64(int64_t(mid.x) - c.x), dy = Abs64(int64_t(mid.y) - c.y);
        const int64_t bend = dx + dy - std::min(dx, dy) / 2;
        // A curve within a sixteenth of a sub-sample of its chord draws as the chord.
        curve = bend > kOne / 8;
    }

    if (curve) {
        if ((p0.y < top && c.y < top && p1.y < top) || (p0.y > bottom && c.y > bottom && p1.y > bottom) ||
            (p0.x > right && c.x > right && p1.x > right)) {
            return false;
        }
        if (p0.y == c.y && c.y == p1.y && !stroke) return false;
        const int64_t lowY = std::min(p0.y, p1.y), highY = std::max(p0.y, p1.y);
        if (!recursed && (c.y < lowY || c.y > highY) && depth < kMaxCurveDepth) {
            // The curve turns vertically: cut it at its extremum.
            const int64_t denominator = int64_t(p0.y) - 2 * int64_t(c.y) + p1.y;
            const int64_t t = denominator == 0 ? -1 : ((int64_t(p0.y) - c.y) << 16) / denominator;
            if (t >= 0 && t <= kOne) {
                const VQPoint a = Lerp(p0, c, t), b = Lerp(c, p1, t), m = Lerp(a, b, t);
                VQRasterEdge first = edge, second = edge;
                first.control = a;
                first.end = m;
                first.endMark = 1;
                second.start = m;
                second.control = b;
                second.startMark = 1;
                const bool x = AddCurveInternal(first, stroke, true, width, depth + 1, sink);
                const bool y = AddCurveInternal(second, stroke, true, width, depth + 1, sink);
                return x || y;
            }
        }
        const int64_t mx = Abs64(int64_t(c.x) - Mid(p0, p1).x), my = Abs64(int64_t(c.y) - Mid(p0, p1).y);
        const int64_t controlDistance = std::max(mx, my) / 2;
        const int64_t chord = std::max(Abs64(int64_t(p1.x) - p0.x), Abs64(int64_t(p1.y) - p0.y)) / 2;
        const bool tooLarge = Abs64(int64_t(p1.y) - p0.y) > (int64_t(512) << 16) ||
                              (controlDistance >= 7 * kOne && chord < 8 * controlDistance);
        if (tooLarge && depth < kMaxCurveDepth) {
            const VQPoint a = Mid(p0, c), b = Mid(c, p1), m = Mid(a, b);
            VQRasterEdge first = edge, second = edge;
            first.control = a;
            first.end = m;
            first.endMark = 2;
            second.start = m;
            second.control = b;
            second.startMark = 2;
            const bool x = AddCurveInternal(first, stroke, recursed, width, depth + 1, sink);
            const bool y = AddCurveInternal(second, stroke, recursed, width, depth + 1, sink);
            return x || y;
        }
        bool entered = false;
        if (!(p0.y == c.y && c.y == p1.y) && edge.styleA != edge.styleB) entered = sink.Enter(edge, true);
        if (stroke) entered = sink.Stroke(edge, stroke, width) || entered;
        return entered;
    }

    if ((p0.y < top && p1.y < top) || (p0.y > bottom && p1.y > bottom) || (p0.x > right && p1.x > right)) return false;
    VQRasterEdge straight = edge;
    straight.flags = uint8_t(straight.flags & ~VQRasterEdge::kCurve);
    bool entered = false;
    if (p0.y != p1.y && edge.styleA != edge.styleB) entered = sink.Enter(straight, false);
    if (stroke) entered = sink.Stroke(straight, stroke, width) || entered;
    return entered;
}

template <class Sink>
void VQRasterizer::AddOutlineEdge(const VQPoint& from, const VQPoint& to, VQRasterFillStyle* stroke, Sink& sink) const {
    VQRasterEdge e;
    e.styleA = stroke;
    e.start = from;
    e.end = to;
    e.flags = VQRasterEdge::kNonZero;
    AddCurveInternal(e, nullptr, true, 0, 0, sink);
}

// Round caps of thin strokes are drawn as chords: the fewest that keep the outline within
// kCapTolerance of a pixel of the half circle. Their inner corners lie outside the circle
// by as much as the middle chords lie inside (a factor 2 / (1 + cos(step / 2)) on the
// radius); the first and last chords start on the circle, where the cap meets the sides.
// Wider caps keep their four quadratic pieces, which cost no more than chords there.
namespace {

constexpr double kCapTolerance = 1.0 / 16;  // pixels
constexpr int kMaxCapChords = 6;
constexpr double kPi = 3.14159265358979323846;

double CapCornerFactor(int k) { return k == 1 ? 1 : 2 / (1 + std::cos(kPi / k / 2)); }

// How far k chords stray from a half circle of radius 1 (in or out).
double CapChordError(int k) {
    if (k == 1) return 1;  // one chord across: the cap is flat
    const double step = kPi / k, corner = CapCornerFactor(k);
    // A middle chord lies corner * cos(step / 2) from the centre at its closest; a first
    // chord (from the circle to a corner) lies corner * sin(step) / its length from it.
    const double firstLength = std::sqrt(1 + corner * corner - 2 * corner * std::cos(step));
    double inside = 1 - corner * std::sin(step) / firstLength;
    if (k > 2) inside = std::max(inside, 1 - corner * std::cos(step / 2));
    return std::max(inside, corner - 1);
}

struct CapChordTable {
    // radiusLimit[k]: the largest radius in pixels that k chords draw within the tolerance.
    double radiusLimit[kMaxCapChords + 1] = {};
    // The corners for k chords, i = 0 .. k: cos and sin of i * pi / k times the corners'
    // factor (1 at both ends).
    double cosines[kMaxCapChords + 1][kMaxCapChords + 1] = {};
    double sines[kMaxCapChords + 1][kMaxCapChords + 1] = {};
    CapChordTable() {
        for (int k = 1; k <= kMaxCapChords; ++k) {
            radiusLimit[k] = kCapTolerance / CapChordError(k);
            for (int i = 0; i <= k; ++i) {
                const double f = i == 0 || i == k ? 1 : CapCornerFactor(k);
                cosines[k][i] = f * std::cos(kPi * i / k);
                sines[k][i] = f * std::sin(kPi * i / k);
            }
        }
    }
};

const CapChordTable& CapChords() {
    static const CapChordTable table;
    return table;
}

}  // namespace

int VQRasterizer::RoundCapChordCount(double radiusInPixels) {
    const CapChordTable& table = CapChords();
    for (int k = 1; k <= kMaxCapChords; ++k) {
        if (radiusInPixels <= table.radiusLimit[k]) return k;
    }
    return 0;
}

// A half circle around p, from p + n through p + t to p - n (t and n of the radius's
// length), of the given number of chords (RoundCapChordCount; 0: of curves).
template <class Sink>
void VQRasterizer::AddRoundCap(const VQPoint& p, VQPoint t, VQPoint n, int chords, VQRasterFillStyle* stroke,
                               Sink& sink) const {
    if (chords > 0) {
        const CapChordTable& table = CapChords();
        VQPoint from = Add(p, n);
        for (int i = 1; i <= chords; ++i) {
            const double cosine = table.cosines[chords][i], sine = table.sines[chords][i];
            const VQPoint to = i == chords ? Sub(p, n)
                                           : VQPoint(int32_t(p.x + RoundHalfAway(n.x * cosine + t.x * sine)),
                                                     int32_t(p.y + RoundHalfAway(n.y * cosine + t.y * sine)));
            AddOutlineEdge(from, to, stroke, sink);
            from = to;
        }
        return;
    }
    // Four quadratic pieces, each over a quarter of the half circle.
    constexpr int64_t k = 27145;  // tan 22.5 degrees in 16.16
    auto scaled = [](const VQPoint& v) {
        return VQPoint(int32_t((int64_t(v.x) * k) >> 16), int32_t((int64_t(v.y) * k) >> 16));
    };
    const VQPoint kt = scaled(t), kn = scaled(n);
    const VQPoint c1 = Add(Add(p, n), kt);
    const VQPoint c2 = Add(Add(p, t), kn);
    const VQPoint c3 = Sub(Add(p, t), kn);
    const VQPoint c4 = Add(Sub(p, n), kt);
    const VQPoint points[5] = {Add(p, n), Mid(c1, c2), Add(p, t), Mid(c3, c4), Sub(p, n)};
    const VQPoint controls[4] = {c1, c2, c3, c4};
    for (int i = 0; i < 4; ++i) {
        VQRasterEdge e;
        e.styleA = stroke;
        e.start = points[i];
        e.control = controls[i];
        e.end = points[i + 1];
        e.flags = VQRasterEdge::kNonZero | VQRasterEdge::kCurve;
        AddCurveInternal(e, nullptr, false, 0, 0, sink);
    }
}

// The outline of one edge's stroke, entered as non-zero edges of the stroke style. The
// outline runs p0 - n -> p1 - n, round the end, p1 + n -> p0 + n and round the start, so
// every part of it winds the same way and overlapping strokes never cancel.
template <class Sink>
void VQRasterizer::AddStroke(const VQRasterEdge& edge, VQRasterFillStyle* stroke, int64_t width, Sink& sink) const {
    const int32_t r = int32_t(std::min<int64_t>(width << 7, int64_t(1) << 30));
    const VQPoint& p0 = edge.start;
    const VQPoint& p1 = edge.end;
    VQPoint startNormal, endNormal, startOut, endOut;
    if (!edge.IsCurve()) {
        if (p0 == p1) {
            startNormal = VQPoint(0, r);
            startOut = VQPoint(-r, 0);
        } else {
            startNormal = ScaledTo(int64_t(p0.y) - p1.y, int64_t(p1.x) - p0.x, r);
            startOut = Outwards(startNormal);
        }
        endNormal = Neg(startNormal);
        endOut = Neg(startOut);
        if (p0.y != p1.y) {
            AddOutlineEdge(Sub(p0, startNormal), Sub(p1, startNormal), stroke, sink);
            AddOutlineEdge(Add(p1, startNormal), Add(p0, startNormal), stroke, sink);
        }
    } else {
        const VQPoint& c = edge.control;
        const VQPoint towardsStart = c == p0 ? p1 : c;  // the tangent at the start points here
        const VQPoint towardsEnd = c == p1 ? p0 : c;
        startNormal = ScaledTo(int64_t(p0.y) - towardsStart.y, int64_t(towardsStart.x) - p0.x, r);
        endNormal = ScaledTo(int64_t(p1.y) - towardsEnd.y, int64_t(towardsEnd.x) - p1.x, r);
        startOut = Outwards(startNormal);
        endOut = Outwards(endNormal);
        if (!(p0.y == c.y && c.y == p1.y)) {
            const int32_t oldChord = p0.DistanceTo(p1);
            auto offset = [&](const VQPoint& a, const VQPoint& b, bool reverse) {
                const int32_t newChord = a.DistanceTo(b);
                const int64_t ratio = oldChord == 0 ? kOne : (int64_t(newChord) << 16) / oldChord;
                auto scale = [&](const VQPoint& v) {
                    return VQPoint(int32_t((int64_t(v.x) * ratio) >> 16), int32_t((int64_t(v.y) * ratio) >> 16));
                };
                const bool fromEnd = Sub(c, p1).FastLength() >= Sub(c, p0).FastLength();
                VQRasterEdge e;
                e.styleA = stroke;
                e.start = a;
                e.end = b;
                e.control = fromEnd ? Add(b, scale(Sub(c, p1))) : Add(a, scale(Sub(c, p0)));
                e.flags = VQRasterEdge::kNonZero | VQRasterEdge::kCurve;
                if (reverse) std::swap(e.start, e.end);
                AddCurveInternal(e, nullptr, false, 0, 0, sink);
            };
            offset(Sub(p0, startNormal), Add(p1, endNormal), false);
            offset(Add(p0, startNormal), Sub(p1, endNormal), true);
        }
    }
    // Caps: flat at a cut, round at a real vertex (round caps are also the joins).
    const int capChords = edge.startMark && edge.endMark ? 0 : RoundCapChordCount(double(r) / (double(kOne) * m_factor));
    if (edge.startMark) {
        AddOutlineEdge(Add(p0, startNormal), Sub(p0, startNormal), stroke, sink);
    } else {
        AddRoundCap(p0, startOut, startNormal, capChords, stroke, sink);
    }
    if (edge.endMark) {
        AddOutlineEdge(Add(p1, endNormal), Sub(p1, endNormal), stroke, sink);
    } else {
        AddRoundCap(p1, endOut, endNormal, capChords, stroke, sink);
    }
}

void VQRasterizer::Render() {
    std::lock_guard<std::recursive_mutex> lock(RasterPoolLock());
    if (m_dirtyRight < m_dirtyLeft || m_dirtyBottom < m_dirtyTop || m_width < 1 || m_height < 1) return;
    if (!m_bitmapMode && (!m_target.IsValid() || m_target.GetWidth() != m_width)) return;
    if (m_bitmapMode && m_bitmap.IsEmpty()) return;
    // Records of the queued edges that are not the pool's (a display object's own records,
    // drawn as the shape of a mask) are numbered after the pool's for this render and get
    // their kNoNumber back after it: the workers then keep their inside states apart, in
    // their own converters, instead of side by side in the record's bytes, which every
    // crossing of the mask's shape would hand from core to core.
    const uint32_t pooled = m_stylesNumbered;
    std::vector<VQRasterFillStyle*> foreign;
    auto number = [&](VQRasterFillStyle* style) {
        if (!style || style->number != VQRasterFillStyle::kNoNumber) return;
        style->number = pooled + uint32_t(foreign.size());
        foreign.push_back(style);
    };
    for (size_t i = 0; i < m_jobCount; ++i) {
        number(m_jobs[i].edge.styleA);
        number(m_jobs[i].edge.styleB);
        number(m_jobs[i].stroke);
    }
    m_stylesNumbered = pooled + uint32_t(foreign.size());
    RenderWithRasterWorkers(*this, m_dirtyTop, m_dirtyBottom);
    m_stylesNumbered = pooled;
    for (VQRasterFillStyle* style : foreign) style->number = VQRasterFillStyle::kNoNumber;
}

void VQRasterizer::RenderBand(int32_t firstSubRow, int32_t lastSubRow, int worker, VQScanConverter& converter) {
    firstSubRow = std::max(firstSubRow, 0);
    lastSubRow = std::min(lastSubRow, int32_t(m_rowCount) - 1);
    VQRasterBandSweep& sweep = m_sweeps[size_t(worker)];
    // Each band after the first goes on from the one this sweep has just swept.
    bool followsSwept = false;
    while (firstSubRow <= lastSubRow) {
        const int32_t bandLast = std::min(lastSubRow, BandLastSubRow(firstSubRow));
        SweepBand(firstSubRow / kBandSubRows, firstSubRow, bandLast, sweep, followsSwept);
        followsSwept = true;
        RenderRows(firstSubRow, bandLast, worker, converter, sweep);
        firstSubRow = bandLast + 1;
    }
}

void VQRasterizer::RenderRows(int32_t firstSubRow, int32_t lastSubRow, int worker, VQScanConverter& converter,
                              VQRasterBandSweep& sweep) {
    for (int32_t subRow = firstSubRow; subRow <= lastSubRow; ++subRow) {
        const VQRasterBandSweep::Row crossings = sweep.NextRow();
        const int32_t row = subRow >> m_shift;
        const int k = subRow & m_mask;
        if (row < 0 || row >= m_height) continue;
        const int32_t left = m_spanLeft[size_t(row)], right = std::min(m_spanRight[size_t(row)], m_width - 1);
        if (right < left) continue;
        converter.ProcessSortedRow(crossings.crossings, crossings.order, crossings.count, worker, k, left, right, false);
        if (k != m_mask) continue;
        if (m_bitmapMode) {
            converter.CompositeRow(row, left, right, m_bitmap.GetRow(row));
            continue;
        }
        converter.CompositeRowPacked(row, left, right, m_spanBuffers[size_t(worker)].data(), GetTargetRow(row));
    }
}

VQRenderDisplayServices* VQRasterizer::HitTestButton() {
    std::lock_guard<std::recursive_mutex> lock(RasterPoolLock());
    if (m_dirtyRight < m_dirtyLeft || m_dirtyBottom < m_dirtyTop) return nullptr;
    VQScanConverter& converter = PrepareHitTestConverter(*this);
    const int32_t column = m_dirtyLeft >> m_shift;
    converter.ProcessRow(GetRow(m_dirtyTop), 0, 0, column, column, false);
    return converter.TopmostOwner(column);
}

int VQRasterizer::HitTestAll(VQRenderDisplayServices** owners) {
    std::lock_guard<std::recursive_mutex> lock(RasterPoolLock());
    if (m_dirtyRight < m_dirtyLeft || m_dirtyBottom < m_dirtyTop) return 0;
    VQScanConverter& converter = PrepareHitTestConverter(*this);
    const int32_t column = m_dirtyLeft >> m_shift;
    converter.ProcessRow(GetRow(m_dirtyTop), 0, 0, column, column, true);
    return converter.AllOwners(column, owners);
}

namespace {

struct WidePoint {
    int64_t x, y;
};

inline bool Within(const WidePoint& p) {
    return Abs64(p.x) <= VQRasterizer::kCoordinateLimit && Abs64(p.y) <= VQRasterizer::kCoordinateLimit;
}

inline WidePoint WideMid(const WidePoint& a, const WidePoint& b) { return {(a.x + b.x) >> 1, (a.y + b.y) >> 1}; }

inline VQPoint Narrow(const WidePoint& p) { return VQPoint(ClampCoordinate(p.x), ClampCoordinate(p.y)); }

}  // namespace

bool VQRasterizer::AddWideEdge(const VQRasterWideEdge& edge, VQRasterFillStyle* stroke) {
    const WidePoint p0{edge.x0, edge.y0}, c{edge.cx, edge.cy}, p1{edge.x1, edge.y1};
    const bool curve = (edge.flags & VQRasterEdge::kCurve) != 0;
    if (Within(p0) && Within(p1) && (!curve || Within(c))) {
        VQRasterEdge narrow;
        narrow.styleA = edge.styleA;
        narrow.styleB = edge.styleB;
        narrow.start = Narrow(p0);
        narrow.control = Narrow(c);
        narrow.end = Narrow(p1);
        narrow.flags = edge.flags;
        return AddEdge(narrow, stroke);
    }
    const size_t before = m_jobCount;
    if (!curve) {
        AddClippedLine(edge, stroke);
        return m_jobCount != before;
    }
    // Halve the curve until its pieces fit (or are flat enough to go in as lines).
    struct Piece {
        WidePoint p0, c, p1;
        int depth;
    };
    std::vector<Piece> pending{{p0, c, p1, 0}};
    const int64_t L = kCoordinateLimit;
    while (!pending.empty()) {
        const Piece piece = pending.back();
        pending.pop_back();
        const int64_t minX = std::min({piece.p0.x, piece.c.x, piece.p1.x});
        const int64_t maxX = std::max({piece.p0.x, piece.c.x, piece.p1.x});
        const int64_t minY = std::min({piece.p0.y, piece.c.y, piece.p1.y});
        const int64_t maxY = std::max({piece.p0.y, piece.c.y, piece.p1.y});
        if (maxY < -L || minY > L || minX > L) continue;  // affects no pixel
        VQRasterWideEdge part = edge;
        part.x0 = piece.p0.x, part.y0 = piece.p0.y;
        part.cx = piece.c.x, part.cy = piece.c.y;
        part.x1 = piece.p1.x, part.y1 = piece.p1.y;
        if (Within(piece.p0) && Within(piece.c) && Within(piece.p1)) {
            AddWideEdge(part, stroke);
            continue;
        }
        if (maxX < -L || piece.depth >= 40) {
            // Left of everything (or too deep to halve): the chord winds the same way.
            part.flags = uint8_t(part.flags & ~VQRasterEdge::kCurve);
            AddClippedLine(part, maxX < -L ? nullptr : stroke);
            continue;
        }
        const WidePoint a = WideMid(piece.p0, piece.c), b = WideMid(piece.c, piece.p1), m = WideMid(a, b);
        pending.push_back({m, b, piece.p1, piece.depth + 1});
        pending.push_back({piece.p0, a, m, piece.depth + 1});
    }
    return m_jobCount != before;
}

// A straight edge of any size: clipped to the coordinate range, with the part left of the
// range moved onto its left side so inside states stay right; cut ends get flat caps.
void VQRasterizer::AddClippedLine(const VQRasterWideEdge& edge, VQRasterFillStyle* stroke) {
    const int64_t L = kCoordinateLimit;
    double x0 = double(edge.x0), y0 = double(edge.y0), x1 = double(edge.x1), y1 = double(edge.y1);
    bool cutStart = false, cutEnd = false;
    // Clip y to [-L, L].
    if ((y0 < -L && y1 < -L) || (y0 > L && y1 > L)) return;
    auto clipY = [&](double limit, bool below) {
        auto outside = [&](double y) { return below ? y < limit : y > limit; };
        if (outside(y0)) {
            x0 = x0 + (x1 - x0) * (limit - y0) / (y1 - y0);
            y0 = limit;
            cutStart = true;
        } else if (outside(y1)) {
            x1 = x0 + (x1 - x0) * (limit - y0) / (y1 - y0);
            y1 = limit;
            cutEnd = true;
        }
    };
    clipY(double(-L), true);
    clipY(double(L), false);
    // Split at x = -L and x = L into up to three parts.
    struct Part {
        double x0, y0, x1, y1;
        bool cutStart, cutEnd;
    };
    std::vector<Part> parts{{x0, y0, x1, y1, cutStart, cutEnd}};
    for (double limit : {double(-L), double(L)}) {
        std::vector<Part> next;
        for (const Part& p : parts) {
            if ((p.x0 < limit) != (p.x1 < limit) && p.x0 != p.x1) {
                const double y = p.y0 + (p.y1 - p.y0) * (limit - p.x0) / (p.x1 - p.x0);
                next.push_back({p.x0, p.y0, limit, y, p.cutStart, true});
                next.push_back({limit, y, p.x1, p.y1, true, p.cutEnd});
            } else {
                next.push_back(p);
            }
        }
        parts.swap(next);
    }
    for (const Part& p : parts) {
        const double midX = (p.x0 + p.x1) / 2;
        if (midX > double(L)) continue;  // right of everything
        VQRasterEdge e;
        e.styleA = edge.styleA;
        e.styleB = edge.styleB;
        e.flags = uint8_t(edge.flags & ~VQRasterEdge::kCurve);
        auto coordinate = [](double v) { return ClampCoordinate(int64_t(std::clamp(v, -double(L), double(L)))); };
        if (midX < -double(L)) {
            // Left of everything: a vertical edge on the left side, never stroked.
            e.start = VQPoint(int32_t(-L), coordinate(p.y0));
            e.end = VQPoint(int32_t(-L), coordinate(p.y1));
            AddEdge(e, nullptr);
            continue;
        }
        e.start = VQPoint(coordinate(p.x0), coordinate(p.y0));
        e.end = VQPoint(coordinate(p.x1), coordinate(p.y1));
        e.startMark = p.cutStart ? 2 : 0;
        e.endMark = p.cutEnd ? 2 : 0;
        AddEdge(e, stroke);
    }
}
