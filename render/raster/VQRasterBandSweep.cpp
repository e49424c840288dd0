#include "render/raster/VQRasterBandSweep.h"

#include <algorithm>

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
        m_entering.resize(end - begin);
        uint64_t* entering = m_entering.data();
        for (uint32_t i = begin; i < end; ++i) {
            const uint32_t index = m_byStart[i];
            const uint64_t key = Key(m_pieces[index].x, index);
            size_t j = i - begin;
            for (; j > 0 && key < entering[j - 1]; --j) entering[j] = entering[j - 1];
            entering[j] = key;
        }
        // Merged without a branch on which list gives the next key (which one does follows
        // no pattern; the keys are all different).
        const size_t staying = m_active.size(), coming = m_entering.size();
        m_merged.resize(staying + coming);
        const uint64_t* a = m_active.data();
        uint64_t* out = m_merged.data();
        size_t i = 0, j = 0;
        while (i < staying && j < coming) {
            const uint64_t x = a[i], y = entering[j];
            const bool takeEntering = y < x;
            *out++ = takeEntering ? y : x;
            i += !takeEntering;
            j += takeEntering;
        }
        out = std::copy(a + i, a + staying, out);
        std::copy(entering + j, entering + coming, out);
        m_active.swap(m_merged);
    }
    return {m_crossings.data(), m_active.data(), uint32_t(m_active.size())};
}
