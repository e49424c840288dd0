// The per-macroblock work of the H.263 encoder: motion estimation with the choice
// between intra and inter coding (the test model's rules and constants), the motion-
// compensated prediction, transform and quantisation, and the reconstruction that
// becomes the next picture's reference.

#include <algorithm>
#include <climits>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "media/h263/VQH263Sad.h"
#include "media/h263/VQH263Transform.h"
#include "media/h263/VQRenderCodecH263Encoder.h"
#include "render/raster/VQRasterWorkers.h"

namespace {
// The zero vector is favoured by this much in the integer search.
constexpr int kZeroVectorBonus = 100;
// Intra coding wins when the macroblock's own deviation is this far below the best
// inter error.
constexpr int kIntraBias = 500;

// The nine half-pel candidates around the integer vector, in the order tried.
constexpr int kHalfPelCandidates[9][2] = {{0, 0},  {-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                          {1, 0},  {-1, 1},  {0, 1},  {1, 1}};

// H.263 chroma vectors: quarter positions move to the half position.
int ChromaComponent(int luma) { return luma % 4 == 0 ? luma / 2 : (luma >> 1) | 1; }

// Where a vector comes in the search's walk: 0 for the zero vector, then ring by ring
// (ring l holds the vectors whose larger component is l), each ring from its top-left
// corner right along the top, down the right side, left along the bottom and up the left
// side.
int SpiralIndex(int dx, int dy) {
    const int ring = std::max(std::abs(dx), std::abs(dy));
    if (ring == 0) return 0;
    const int base = 1 + 4 * ring * (ring - 1);
    if (dy == -ring && dx < ring) return base + dx + ring;
    if (dx == ring && dy < ring) return base + 2 * ring + dy + ring;
    if (dy == ring && dx > -ring) return base + 4 * ring + ring - dx;
    return base + 6 * ring + ring - dy;
}

// Visits, row by row, every position of the window (but the macroblock's own) whose
// bounds do not pass the best: the difference of the 16 x 16 sums, then the sum of the
// differences of the 16 row sums. `best` is the caller's, lowered by the visits.
template <class Visit>
void SearchWindow(const uint16_t* blockSums, const uint16_t* rowSums, int width, int x, int y, int left, int right,
                  int top, int bottom, int sum, const int (&currentRows)[16], const int& best, Visit&& visit) {
    for (int py = top; py <= bottom; ++py) {
        const uint16_t* blockRow = blockSums + size_t(py) * size_t(width);
        for (int px = left; px <= right; px += 8) {
            int pass = 0;
#if defined(__SSE2__)
            // Eight positions at once, in unsigned 16 bits: |a - b| is the or of the two
            // saturated differences, and a bound passes when it saturates to 0 below the best.
            auto load = [](const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
            auto distance = [](__m128i a, __m128i b) { return _mm_or_si128(_mm_subs_epu16(a, b), _mm_subs_epu16(b, a)); };
            auto passing = [&](__m128i bound) {
                const __m128i above = _mm_subs_epu16(bound, _mm_set1_epi16(int16_t(uint16_t(best))));
                return _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(above, _mm_setzero_si128()),
                                                         _mm_setzero_si128())) & 0xFF;
            };
            pass = passing(distance(load(blockRow + px), _mm_set1_epi16(int16_t(uint16_t(sum)))));
            if (pass) {
                __m128i bound = _mm_setzero_si128();
                for (int j = 0; j < 16; ++j)
                    bound = _mm_adds_epu16(bound, distance(load(rowSums + size_t(py + j) * size_t(width) + size_t(px)),
                                                           _mm_set1_epi16(int16_t(uint16_t(currentRows[j])))));
                pass &= passing(bound);
            }
#else
            for (int i = 0; i < 8 && px + i <= right; ++i) {
                if (std::abs(sum - blockRow[px + i]) > best) continue;
                int bound = 0;
                for (int j = 0; j < 16; ++j)
                    bound += std::abs(currentRows[j] - rowSums[size_t(py + j) * size_t(width) + size_t(px + i)]);
                if (bound <= best) pass |= 1 << i;
            }
#endif
            if (px + 8 > right + 1) pass &= (1 << (right + 1 - px)) - 1;
            while (pass) {
                const int i = __builtin_ctz(unsigned(pass));
                pass &= pass - 1;
                if (px + i != x || py != y) visit(px + i, py);
            }
        }
    }
}

// The 8x8 chroma prediction at a chroma half-pel vector.
void PredictChroma(const uint8_t* plane, int width, int height, int x, int y, int vx, int vy, uint8_t* out) {
    const int halfX = vx & 1, halfY = vy & 1;
    // Restricted luma vectors keep chroma inside the plane; the clamp only guards it.
    const int left = std::clamp(x + (vx >> 1), 0, width - 8 - halfX);
    const int top = std::clamp(y + (vy >> 1), 0, height - 8 - halfY);
    const size_t stride = size_t(width);
    const uint8_t* a = plane + size_t(top) * stride + size_t(left);
    // One loop for each kind of position, so that no row tests it again.
    if (halfX && halfY) {
        for (int j = 0; j < 8; ++j, a += stride, out += 8)
            for (int i = 0; i < 8; ++i) out[i] = uint8_t((a[i] + a[i + 1] + a[stride + i] + a[stride + i + 1] + 2) >> 2);
    } else if (halfX || halfY) {
        const size_t step = halfX ? 1 : stride;
        for (int j = 0; j < 8; ++j, a += stride, out += 8)
            for (int i = 0; i < 8; ++i) out[i] = uint8_t((a[i] + a[i + step] + 1) >> 1);
    } else {
        for (int j = 0; j < 8; ++j, a += stride, out += 8) std::copy(a, a + 8, out);
    }
}

// Stores a reconstructed block of samples, each clamped to 0..255: the decoded values
// (intra), the prediction plus the decoded residual (inter), or the prediction alone
// (inter without coded blocks).
template <bool kResidual, bool kPrediction>
void StoreReconstruction(uint8_t* out, size_t stride, const int* work, const uint8_t* prediction, int size) {
    for (int j = 0; j < size; ++j, out += stride, work += size, prediction += size) {
        for (int i = 0; i < size; ++i) {
            if constexpr (!kResidual) out[i] = prediction[i];
            else if constexpr (kPrediction) out[i] = uint8_t(std::clamp(work[i] + prediction[i], 0, 255));
            else out[i] = uint8_t(std::clamp(work[i], 0, 255));
        }
    }
}

// The four 8x8 luma blocks of a macroblock in raster order, then Cb and Cr.
void GatherBlock(const int* luma, const int (*chroma)[64], int block, int* out) {
    if (block >= 4) {
        std::copy(chroma[block - 4], chroma[block - 4] + 64, out);
        return;
    }
    const int* origin = luma + (block / 2) * 8 * 16 + (block % 2) * 8;
    for (int j = 0; j < 8; ++j) std::copy(origin + j * 16, origin + j * 16 + 8, out + j * 8);
}

void ScatterBlock(const int* in, int block, int* luma, int (*chroma)[64]) {
    if (block >= 4) {
        std::copy(in, in + 64, chroma[block - 4]);
        return;
    }
    int* origin = luma + (block / 2) * 8 * 16 + (block % 2) * 8;
    for (int j = 0; j < 8; ++j) std::copy(in + j * 8, in + j * 8 + 8, origin + j * 16);
}
}  // namespace

void VQRenderCodecH263Encoder::InterpolateImage(const uint8_t* luma, int width, int height, uint8_t* out) {
    InterpolateRows(luma, width, height, out, 0, height);
}

void VQRenderCodecH263Encoder::InterpolateRows(const uint8_t* luma, int width, int height, uint8_t* out, int firstRow,
                                               int endRow) {
    const size_t planeSize = size_t(width) * size_t(height);
    uint8_t* whole = out;                     // (2x, 2y)
    uint8_t* right = out + planeSize;         // (2x + 1, 2y)
    uint8_t* below = out + 2 * planeSize;     // (2x, 2y + 1)
    uint8_t* diagonal = out + 3 * planeSize;  // (2x + 1, 2y + 1)
    for (int y = firstRow; y < endRow; ++y) {
        const uint8_t* row = luma + size_t(y) * size_t(width);
        // The last row has nothing below: its second output row repeats the first.
        const uint8_t* next = y + 1 < height ? row + width : row;
        const size_t at = size_t(y) * size_t(width);
        int x = 0;
#if defined(__SSE2__)
        // Sixteen samples at a time while their right neighbours lie in the row; the
        // rounded averages of two are pavgb's, the diagonal one is summed in 16 bits.
        const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
        for (; x + 16 < width; x += 16) {
            auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
            auto store = [](uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
            const __m128i p = load(row + x), r = load(row + x + 1), b = load(next + x), d = load(next + x + 1);
            store(whole + at + size_t(x), p);
            store(right + at + size_t(x), _mm_avg_epu8(p, r));
            store(below + at + size_t(x), _mm_avg_epu8(p, b));
            auto quarter = [&](__m128i (*unpack)(__m128i, __m128i)) {
                __m128i sum = _mm_add_epi16(_mm_add_epi16(unpack(p, zero), unpack(r, zero)),
                                            _mm_add_epi16(unpack(b, zero), unpack(d, zero)));
                return _mm_srli_epi16(_mm_add_epi16(sum, two), 2);
            };
            store(diagonal + at + size_t(x),
                  _mm_packus_epi16(quarter(_mm_unpacklo_epi8), quarter(_mm_unpackhi_epi8)));
        }
#endif
        for (; x + 1 < width; ++x) {
            int p = row[x], r = row[x + 1], b = next[x], d = next[x + 1];
            whole[at + size_t(x)] = uint8_t(p);
            right[at + size_t(x)] = uint8_t((p + r + 1) >> 1);
            below[at + size_t(x)] = uint8_t((p + b + 1) >> 1);
            diagonal[at + size_t(x)] = uint8_t((p + r + b + d + 2) >> 2);
        }
        // The last column has nothing to its right: it stands in for its neighbours.
        const size_t last = at + size_t(width - 1);
        int p = row[width - 1], b = next[width - 1];
        whole[last] = right[last] = uint8_t(p);
        below[last] = diagonal[last] = uint8_t((p + b + 1) >> 1);
    }
}

const uint8_t* VQRenderCodecH263Encoder::HalfPelBlock(const uint8_t* interpolated, int halfX, int halfY) const {
    const size_t planeSize = size_t(m_codedWidth) * size_t(m_codedHeight);
    int phase = (halfX & 1) + 2 * (halfY & 1);
    return interpolated + size_t(phase) * planeSize + size_t(halfY >> 1) * size_t(m_codedWidth) + size_t(halfX >> 1);
}

void VQRenderCodecH263Encoder::SumReferenceRows(const uint8_t* referenceLuma, int firstRow, int endRow) {
    // Sums of 16 columns along each row.
    const int width = m_codedWidth;
    for (int y = firstRow; y < endRow; ++y) {
        const uint8_t* row = referenceLuma + size_t(y) * size_t(width);
        uint16_t* rows = &m_rowSums[size_t(y) * size_t(width)];
        int32_t sum = 0;
        for (int x = 0; x < 16; ++x) sum += row[x];
        for (int x = 0; x + 16 <= width; ++x) {
            rows[x] = uint16_t(sum);
            if (x + 16 < width) sum += row[x + 16] - row[x];
        }
    }
}

void VQRenderCodecH263Encoder::SumReferenceColumns(int firstRow, int endRow) {
    // Sums of 16 row sums down each column, row by row, so that memory is read in order.
    const int width = m_codedWidth;
    const uint16_t* rows = m_rowSums.data();
    uint16_t* out = m_referenceSums.data();
    std::vector<int32_t> columns(rows + size_t(firstRow) * size_t(width), rows + size_t(firstRow + 1) * size_t(width));
    for (int y = firstRow + 1; y < firstRow + 16; ++y)
        for (int x = 0; x < width; ++x) columns[size_t(x)] += rows[size_t(y) * size_t(width) + size_t(x)];
    for (int y = firstRow; y < endRow; ++y) {
        for (int x = 0; x < width; ++x) out[size_t(y) * size_t(width) + size_t(x)] = uint16_t(columns[size_t(x)]);
        if (y + 1 == endRow) break;
        const uint16_t* entering = rows + size_t(y + 16) * size_t(width);
        const uint16_t* leaving = rows + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) columns[size_t(x)] += entering[x] - leaving[x];
    }
}

int VQRenderCodecH263Encoder::RowsPerLot(int rows) const {
    // Two lots for each processor the process may run on: enough to even out uneven
    // rows, while a machine (or a process limited to a few processors) does not wake
    // more workers for each pass than it can run.
    return std::max(1, (rows + 2 * m_processors - 1) / (2 * m_processors));
}

void VQRenderCodecH263Encoder::PrepareReference() {
    // Bands of rows on the raster workers: the half-pel image and the row sums, then the
    // block sums, which read the 16 rows of row sums below each of their rows.
    const uint8_t* luma = m_reference[0].data();
    m_rowSums.resize(size_t(m_codedWidth) * size_t(m_codedHeight));
    RunRowsOnRasterWorkers(m_codedHeight, RowsPerLot(m_codedHeight), [&](int32_t first, int32_t end) {
        InterpolateRows(luma, m_codedWidth, m_codedHeight, m_interpolated.data(), first, end);
        SumReferenceRows(luma, first, end);
    });
    RunRowsOnRasterWorkers(m_codedHeight - 15, RowsPerLot(m_codedHeight),
                           [&](int32_t first, int32_t end) { SumReferenceColumns(first, end); });
}

void VQRenderCodecH263Encoder::EstimateMacroblock(int x, int y, const uint8_t* referenceLuma,
                                                  const uint8_t* interpolated) {
    MotionRecord& record = Record(x / 16 + 1, y / 16 + 1);
    const int width = m_codedWidth;
    const uint8_t* current = m_source[0].data() + size_t(y) * size_t(width) + size_t(x);
    // The window keeps every vector inside the picture.
    const int left = std::max(0, x - kSearchRange), right = std::min(m_codedWidth - 16, x + kSearchRange);
    const int top = std::max(0, y - kSearchRange), bottom = std::min(m_codedHeight - 16, y + kSearchRange);
    auto at = [&](int px, int py) { return referenceLuma + size_t(py) * size_t(width) + size_t(px); };

    // The block's sum and deviation as differences from a constant row.
    uint8_t level[16] = {};
    const int sum = VQH263Sad16(current, width, level, 0, INT_MAX);

    const int zeroSad = VQH263Sad16(current, width, at(x, y), width, INT_MAX) - kZeroVectorBonus;
    // The vector chosen is the one of least SAD, the first in the walk of the rings when
    // several tie (the zero vector, with its bonus, before all): the rings' walk keeps a
    // vector only when it is strictly better than the ones before it. The positions are
    // visited row by row here, and the tie goes to the lower walk index.
    int best = zeroSad, bestX = 0, bestY = 0, bestIndex = 0;
    // One position: the difference of the block sums bounds its SAD from below; the SAD
    // stops as soon as it passes the best.
    auto visit = [&](int px, int py) {
        const int sad = VQH263Sad16(current, width, at(px, py), width, best);
        if (sad > best) return;
        const int index = SpiralIndex(px - x, py - y);
        if (sad < best || index < bestIndex) {
            best = sad;
            bestX = px - x;
            bestY = py - y;
            bestIndex = index;
        }
    };
    // The vectors of the neighbour to the left and of this macroblock in the picture
    // before are tried first: a good SAD early lets the bound pass over most positions.
    const MotionRecord& leftRecord = Record(x / 16, y / 16 + 1);
    const MotionRecord& earlier = m_previousVectors.empty() ? leftRecord : PreviousRecord(x / 16 + 1, y / 16 + 1);
    for (const MotionRecord* guess : {&leftRecord, &earlier}) {
        const int px = x + guess->x, py = y + guess->y;
        if (guess->x != kNoVector && px >= left && px <= right && py >= top && py <= bottom && (px != x || py != y))
            visit(px, py);
    }
    // The sums of the macroblock's 16 rows: the differences of row sums bound the SAD
    // from below more closely than the block sums do.
    int currentRows[16];
    for (int j = 0; j < 16; ++j) {
        int rowSum = 0;
        for (int i = 0; i < 16; ++i) rowSum += current[size_t(j) * size_t(width) + size_t(i)];
        currentRows[j] = rowSum;
    }
    // A best below 0 (the zero vector's bonus on a still macroblock) is beyond every
    // bound: nothing can be better.
    if (best >= 0)
        SearchWindow(m_referenceSums.data(), m_rowSums.data(), width, x, y, left, right, top, bottom, sum, currentRows,
                     best, visit);
    record.x = bestX;
    record.y = bestY;
    record.halfX = record.halfY = 0;
    record.minError = best;

    std::fill(level, level + 16, uint8_t(sum / 256));
    const int deviation = VQH263Sad16(current, width, level, 0, INT_MAX);
    if (deviation < best - kIntraBias) {
        record.mode = modeIntra;
        record.x = record.y = 0;
        return;
    }
    record.mode = modeInter;

    const int baseX = x + bestX, baseY = y + bestY;
    int bestHalf = INT_MAX;
    for (const auto& candidate : kHalfPelCandidates) {
        int halfX = candidate[0], halfY = candidate[1];
        if ((halfX < 0 && baseX <= 0) || (halfX > 0 && baseX >= m_codedWidth - 16)) halfX = 0;
        if ((halfY < 0 && baseY <= 0) || (halfY > 0 && baseY >= m_codedHeight - 16)) halfY = 0;
        int sad = VQH263Sad16(current, width, HalfPelBlock(interpolated, 2 * baseX + halfX, 2 * baseY + halfY), width,
                              INT_MAX);
        if (sad < bestHalf) {
            bestHalf = sad;
            record.halfX = halfX;
            record.halfY = halfY;
        }
    }
    record.minError = bestHalf;
    if (zeroSad < bestHalf) record.x = record.y = record.halfX = record.halfY = 0;
}

void VQRenderCodecH263Encoder::PredictMacroblock(int x, int y, MacroblockWork& work) const {
    const MotionRecord& record = Record(x / 16 + 1, y / 16 + 1);
    const int vx = 2 * record.x + record.halfX, vy = 2 * record.y + record.halfY;
    const size_t stride = size_t(m_codedWidth), chromaStride = size_t(m_chromaWidth);
    const uint8_t* origin = HalfPelBlock(m_interpolated.data(), 2 * x + vx, 2 * y + vy);
    const uint8_t* source = m_source[0].data() + size_t(y) * stride + size_t(x);
    uint8_t* prediction = work.predictionLuma;
    int* residual = work.luma;
    for (int j = 0; j < 16; ++j, origin += stride, source += stride, prediction += 16, residual += 16) {
        for (int i = 0; i < 16; ++i) {
            prediction[i] = origin[i];
            residual[i] = source[i] - origin[i];
        }
    }
    const int chromaHeight = m_codedHeight / 2;
    for (int plane = 0; plane < 2; ++plane) {
        uint8_t* chromaPrediction = work.predictionChroma[plane];
        PredictChroma(m_reference[plane + 1].data(), m_chromaWidth, chromaHeight, x / 2, y / 2, ChromaComponent(vx),
                      ChromaComponent(vy), chromaPrediction);
        const uint8_t* chroma = m_source[plane + 1].data() + size_t(y / 2) * chromaStride + size_t(x / 2);
        int* chromaResidual = work.chroma[plane];
        for (int j = 0; j < 8; ++j, chroma += chromaStride)
            for (int i = 0; i < 8; ++i) chromaResidual[j * 8 + i] = chroma[i] - chromaPrediction[j * 8 + i];
    }
}

void VQRenderCodecH263Encoder::LoadMacroblock(int x, int y, MacroblockWork& work) const {
    const size_t stride = size_t(m_codedWidth), chromaStride = size_t(m_chromaWidth);
    const uint8_t* source = m_source[0].data() + size_t(y) * stride + size_t(x);
    for (int j = 0; j < 16; ++j, source += stride)
        for (int i = 0; i < 16; ++i) work.luma[j * 16 + i] = source[i];
    for (int plane = 0; plane < 2; ++plane) {
        const uint8_t* chroma = m_source[plane + 1].data() + size_t(y / 2) * chromaStride + size_t(x / 2);
        for (int j = 0; j < 8; ++j, chroma += chromaStride)
            for (int i = 0; i < 8; ++i) work.chroma[plane][j * 8 + i] = chroma[i];
    }
}

void VQRenderCodecH263Encoder::TransformMacroblock(const MacroblockWork& work, int16_t* coefficients) {
    int block[64], transformed[64];
    for (int b = 0; b < 6; ++b) {
        GatherBlock(work.luma, work.chroma, b, block);
        VQH263ForwardDCT(block, transformed);
        // An orthonormal transform of differences of bytes stays within +-4080.
        for (int k = 0; k < 64; ++k) coefficients[b * 64 + k] = int16_t(transformed[k]);
    }
}

void VQRenderCodecH263Encoder::QuantizeMacroblock(const int16_t* coefficients, int quantizer, int mode,
                                                  int (*levels)[64]) {
    int block[64];
    for (int b = 0; b < 6; ++b) {
        for (int k = 0; k < 64; ++k) block[k] = coefficients[b * 64 + k];
        VQH263Quantize(block, levels[b], quantizer, IsIntra(mode));
    }
}

void VQRenderCodecH263Encoder::DecodeMacroblock(const int16_t* levels, int quantizer, int mode, MacroblockWork& work) {
    int level[64], coefficients[64], block[64];
    for (int b = 0; b < 6; ++b) {
        for (int k = 0; k < 64; ++k) level[k] = levels[b * 64 + k];
        VQH263Dequantize(level, coefficients, quantizer, IsIntra(mode));
        VQH263InverseDCT(coefficients, block);
        ScatterBlock(block, b, work.luma, work.chroma);
    }
}

void VQRenderCodecH263Encoder::ReconstructMacroblock(int x, int y, int mode, int codedBlockPattern,
                                                     const MacroblockWork& work) {
    const bool intra = IsIntra(mode);
    // An inter macroblock without coded blocks has no residual.
    const bool residual = intra || codedBlockPattern != 0;
    auto store = [&](uint8_t* out, size_t stride, const int* decoded, const uint8_t* prediction, int size) {
        if (intra) StoreReconstruction<true, false>(out, stride, decoded, prediction, size);
        else if (residual) StoreReconstruction<true, true>(out, stride, decoded, prediction, size);
        else StoreReconstruction<false, true>(out, stride, decoded, prediction, size);
    };
    const size_t stride = size_t(m_codedWidth), chromaStride = size_t(m_chromaWidth);
    store(m_reconstruction[0].data() + size_t(y) * stride + size_t(x), stride, work.luma, work.predictionLuma, 16);
    for (int plane = 0; plane < 2; ++plane)
        store(m_reconstruction[plane + 1].data() + size_t(y / 2) * chromaStride + size_t(x / 2), chromaStride,
              work.chroma[plane], work.predictionChroma[plane], 8);
}

int VQRenderCodecH263Encoder::FindCodedBlockPattern(const int (*levels)[64], int mode) {
    int pattern = 0;
    for (int b = 0; b < 6; ++b) {
        // The levels or'ed together are 0 only when every level is.
        int any = 0;
        for (int k = IsIntra(mode) ? 1 : 0; k < 64; ++k) any |= levels[b][k];
        if (any != 0) pattern |= 32 >> b;
    }
    return pattern;
}

void VQRenderCodecH263Encoder::TransformPicture(bool inter) {
    const size_t macroblocks = size_t(m_columns) * size_t(m_rows);
    m_coefficients.resize(macroblocks * kMacroblockValues);
    m_predictions.resize(macroblocks * kMacroblockValues);
    // Rows apart from each other: each row's search, then its predictions and transforms.
    RunRowsOnRasterWorkers(m_rows, RowsPerLot(m_rows), [&](int32_t first, int32_t end) {
        MacroblockWork work;
        for (int row = first; row < end; ++row) {
            if (inter)
                for (int column = 0; column < m_columns; ++column)
                    EstimateMacroblock(column * 16, row * 16, m_reference[0].data(), m_interpolated.data());
            for (int column = 0; column < m_columns; ++column) {
                const size_t at = (size_t(row) * size_t(m_columns) + size_t(column)) * kMacroblockValues;
                const int x = column * 16, y = row * 16;
                if (inter && !IsIntra(Record(column + 1, row + 1).mode)) {
                    PredictMacroblock(x, y, work);
                    uint8_t* prediction = &m_predictions[at];
                    std::copy(work.predictionLuma, work.predictionLuma + 256, prediction);
                    std::copy(work.predictionChroma[0], work.predictionChroma[0] + 64, prediction + 256);
                    std::copy(work.predictionChroma[1], work.predictionChroma[1] + 64, prediction + 320);
                } else {
                    LoadMacroblock(x, y, work);
                }
                TransformMacroblock(work, &m_coefficients[at]);
            }
        }
    });
}

void VQRenderCodecH263Encoder::ReconstructPicture() {
    RunRowsOnRasterWorkers(m_rows, RowsPerLot(m_rows), [&](int32_t first, int32_t end) {
        MacroblockWork work;
        for (int row = first; row < end; ++row) {
            for (int column = 0; column < m_columns; ++column) {
                const size_t index = size_t(row) * size_t(m_columns) + size_t(column);
                const size_t at = index * kMacroblockValues;
                const MacroblockCoding& coding = m_coding[index];
                if (!IsIntra(coding.mode)) {
                    const uint8_t* prediction = &m_predictions[at];
                    std::copy(prediction, prediction + 256, work.predictionLuma);
                    std::copy(prediction + 256, prediction + 320, work.predictionChroma[0]);
                    std::copy(prediction + 320, prediction + 384, work.predictionChroma[1]);
                }
                if (IsIntra(coding.mode) || coding.pattern != 0)
                    DecodeMacroblock(&m_levels[at], coding.quantizer, coding.mode, work);
                ReconstructMacroblock(column * 16, row * 16, coding.mode, coding.pattern, work);
            }
        }
    });
}

void VQRenderCodecH263Encoder::KeepCoding(size_t index, const int (*levels)[64], int quantizer, int mode,
                                          int pattern) {
    m_coding[index] = {int8_t(mode), int8_t(quantizer), int8_t(pattern)};
    int16_t* kept = &m_levels[index * kMacroblockValues];
    for (int b = 0; b < 6; ++b)
        for (int k = 0; k < 64; ++k) kept[b * 64 + k] = int16_t(levels[b][k]);
}
