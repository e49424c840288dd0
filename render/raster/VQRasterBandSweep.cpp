#include "render/raster/VQRasterBandSweep.h"

#include <algorithm>

namespace {

// Entering sets this large are sorted without a branch on the keys.
constexpr size_t kMergeSortEntering = 16;

inline void CompareExchange(uint64_t& a, uint64_t& b) {
    const uint64_t low = a < b ? a : b, high = a < b ? b : a;
    a = low;
    b = high;
}

// Merges the sorted keys a[0..na) and b[0..nb) (all different) into out, without a branch
// on which list gives the next key (which one does follows no pattern); returns the end.
inline uint64_t* MergeKeys(const uint64_t* a, size_t na, const uint64_t* b, size_t nb, uint64_t* out) {
    size_t i = 0, j = 0;
    while (i < na && j < nb) {
        const uint64_t x = a[i], y = b[j];
        const bool takeB = y < x;
        *out++ = takeB ? y : x;
        i += !takeB;
        j += takeB;
    }
    out = std::copy(a + i, a + na, out);
    return std::copy(b + j, b + nb, out);
}

// Sorts n different keys: blocks of four by a network of compare-exchanges, the few left
// over by insertion, then runs merged pairwise between keys and scratch. Returns where the
// sorted keys ended up. (The pieces coming into a band's first row come in no order, many
// at once, where an insertion sort would take many moves and mispredict once a key.)
uint64_t* SortKeys(uint64_t* keys, uint64_t* scratch, size_t n) {
    size_t b = 0;
    for (; b + 4 <= n; b += 4) {
        uint64_t* k = keys + b;
        CompareExchange(k[0], k[1]);
        CompareExchange(k[2], k[3]);
        CompareExchange(k[0], k[2]);
        CompareExchange(k[1], k[3]);
        CompareExchange(k[1], k[2]);
    }
    for (size_t i = b + 1; i < n; ++i) {
        const uint64_t key = keys[i];
        size_t j = i;
        for (; j > b && key < keys[j - 1]; --j) keys[j] = keys[j - 1];
        keys[j] = key;
    }
    uint64_t* from = keys;
    uint64_t* to = scratch;
    for (size_t width = 4; width < n; width *= 2) {
        for (size_t start = 0; start < n; start += 2 * width) {
            const size_t mid = std::min(start + width, n), end = std::min(start + 2 * width, n);
            MergeKeys(from + start, mid - start, from + mid, end - mid, to + start);
        }
        std::swap(from, to);
    }
    return from;
}

}  // namespace

inline uint64_t VQRasterBandSweep::Key(int64_t x, uint32_t piece) {
    const int32_t clamped = int32_t(std::clamp<int64_t>(x, -kCoordinateLimit, kCoordinateLimit));
    return VQCrossingSortKey(clamped, piece);
}

void VQRasterBandSweep::Begin(int32_t firstRow, int32_t lastRow) {
    m_firstRow = firstRow;
    m_lastRow = lastRow;
    m_row = firstRow;
    m_started = false;
    m_count = 0;
    m_active.clear();
}

void VQRasterBandSweep::Grow() {
    const size_t size = std::max<size_t>(2 * m_pieces.size(), 256);
    m_pieces.resize(size);
    m_crossings.resize(size);
}

// The pieces by first row (a counting sort, so each row's pieces stay in the order added).
void VQRasterBandSweep::Start() {
    m_started = true;
    const size_t rows = size_t(std::max(m_lastRow - m_firstRow + 1, 0));
    m_startOf.assign(rows + 1, 0);
    const Piece* pieces = m_pieces.data();
    for (size_t i = 0; i < m_count; ++i) ++m_startOf[size_t(pieces[i].first - m_firstRow) + 1];
    for (size_t r = 1; r <= rows; ++r) m_startOf[r] += m_startOf[r - 1];
    m_byStart.resize(m_count);
    std::vector<uint32_t>& next = m_next;
    next.assign(m_startOf.begin(), m_startOf.end() - 1);
    for (uint32_t i = 0; i < uint32_t(m_count); ++i) m_byStart[next[size_t(pieces[i].first - m_firstRow)]++] = i;
}

VQRasterBandSweep::Row VQRasterBandSweep::NextRow() {
    if (!m_started) Start();
    const int32_t row = m_row++;
    // The pieces of the row before move on by their slope; those that ended drop out. Their
    // order changes only where two pieces pass each other, so an insertion sort has little
    // to do.
    if (row > m_firstRow) {
        uint64_t* active = m_active.data();
        const size_t size = m_active.size();
        // Pieces end in no pattern, so those that ended are dropped without a branch: every
        // key is written, and the count moves on past those that go on.
        size_t count = 0;
        for (size_t i = 0; i < size; ++i) {
            const uint32_t index = uint32_t(active[i]);
            Piece& piece = m_pieces[index];
            piece.x += piece.slope;
            active[count] = Key(piece.x, index);
            count += size_t(piece.last >= row);
        }
        for (size_t i = 1; i < count; ++i) {
            const uint64_t key = active[i];
            if (!(key < active[i - 1])) continue;
            size_t j = i;
            do {
                active[j] = active[j - 1];
                --j;
            } while (j > 0 && key < active[j - 1]);
            active[j] = key;
        }
        m_active.resize(count);
    }
    // The pieces that start in this row, ordered among themselves and merged in.
    const size_t offset = size_t(row - m_firstRow);
    const uint32_t begin = m_startOf[offset], end = m_startOf[offset + 1];
    if (begin != end) {
        const size_t coming = end - begin;
        m_entering.resize(coming);
        uint64_t* entering = m_entering.data();
        if (coming >= kMergeSortEntering) {
            for (uint32_t i = begin; i < end; ++i) entering[i - begin] = Key(m_pieces[m_byStart[i]].x, m_byStart[i]);
            m_enteringScratch.resize(coming);
            entering = SortKeys(entering, m_enteringScratch.data(), coming);
        } else {
            for (uint32_t i = begin; i < end; ++i) {
                const uint32_t index = m_byStart[i];
                const uint64_t key = Key(m_pieces[index].x, index);
                size_t j = i - begin;
                for (; j > 0 && key < entering[j - 1]; --j) entering[j] = entering[j - 1];
                entering[j] = key;
            }
        }
        const size_t staying = m_active.size();
        m_merged.resize(staying + coming);
        MergeKeys(m_active.data(), staying, entering, coming, m_merged.data());
        m_active.swap(m_merged);
    }
    return {m_crossings.data(), m_active.data(), uint32_t(m_active.size())};
}
