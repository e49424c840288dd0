#include "render/raster/VQRasterBandSweep.h"

#include <algorithm>

inline uint64_t VQRasterBandSweep::Key(int64_t x, uint32_t piece) {
    const int32_t clamped = int32_t(std::clamp<int64_t>(x, -kCoordinateLimit, kCoordinateLimit));
    return VQCrossingSortKey(clamped, piece);
}

// Keys that are nearly in order (pieces rarely pass each other from one row to the next)
// are put in order by insertion.
static void SortNearlyOrdered(uint64_t* keys, size_t count) {
    for (size_t i = 1; i < count; ++i) {
        const uint64_t key = keys[i];
        if (!(key < keys[i - 1])) continue;
        size_t j = i;
        do {
            keys[j] = keys[j - 1];
            --j;
        } while (j > 0 && key < keys[j - 1]);
        keys[j] = key;
    }
}

void VQRasterBandSweep::Begin(int32_t firstRow, int32_t lastRow, bool followsSwept) {
    m_carrying = followsSwept && m_started && m_row == m_lastRow + 1 && firstRow == m_lastRow + 1;
    if (m_carrying) CarryOrder();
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

void VQRasterBandSweep::CarryOrder() {
    const Piece* pieces = m_pieces.data();
    const uint32_t* rankOf = m_rankOf.data();
    m_carried.clear();
    for (const uint64_t key : m_active) {
        const uint32_t index = uint32_t(key);
        if (pieces[index].last > m_lastRow) m_carried.push_back(rankOf[index]);
    }
    // Every piece that goes on crosses the band's last row, so each is in the last row's list.
    m_carrying = m_carried.size() == m_goingOn;
}

// The pieces by first row (a counting sort, so each row's pieces stay in the order added):
// row r's in slot r + 1, and ahead of them in slot 0 those carried over from the band
// before, which would otherwise come in with the first row. The pieces that go on into the
// next band are ranked in the order added on the way.
void VQRasterBandSweep::Start() {
    m_started = true;
    const size_t rows = size_t(std::max(m_lastRow - m_firstRow + 1, 0));
    m_startOf.assign(rows + 2, 0);
    m_rankOf.resize(m_count);
    const Piece* pieces = m_pieces.data();
    uint32_t* rankOf = m_rankOf.data();
    const int32_t lastRow = m_lastRow;
    auto slot = [&](const Piece& piece) { return size_t(piece.first - m_firstRow + 1); };
    uint32_t goingOn = 0;
    for (size_t i = 0; i < m_count; ++i) {
        ++m_startOf[slot(pieces[i]) + 1];
        rankOf[i] = goingOn;
        goingOn += uint32_t(pieces[i].last > lastRow);
    }
    m_goingOn = goingOn;
    for (size_t r = 1; r <= rows + 1; ++r) m_startOf[r] += m_startOf[r - 1];
    m_byStart.resize(m_count);
    std::vector<uint32_t>& next = m_next;
    next.assign(m_startOf.begin(), m_startOf.end() - 1);
    for (uint32_t i = 0; i < uint32_t(m_count); ++i) m_byStart[next[slot(pieces[i])]++] = i;
    // The band lists give the pieces from before in the order the band before had them, so
    // the k-th of them here is the piece of rank k there; should the counts differ, they
    // come in with the first row instead.
    if (m_carrying && m_startOf[1] != m_carried.size()) m_carrying = false;
}

void VQRasterBandSweep::StartFromCarried() {
    const size_t count = m_carried.size();
    m_active.resize(count);
    uint64_t* active = m_active.data();
    const uint32_t* fromBefore = m_byStart.data();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t index = fromBefore[m_carried[i]];
        active[i] = Key(m_pieces[index].x, index);
    }
    SortNearlyOrdered(active, count);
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
        SortNearlyOrdered(active, count);
        m_active.resize(count);
    } else if (m_carrying) {
        StartFromCarried();
    }
    // The pieces that start in this row, ordered among themselves and merged in.
    const size_t offset = size_t(row - m_firstRow) + 1;
    // Without an order carried over, the pieces from before come in with the first row (the
    // keys name the pieces, so the order they are taken in does not matter).
    const uint32_t begin = m_startOf[offset - size_t(row == m_firstRow && !m_carrying)], end = m_startOf[offset + 1];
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
