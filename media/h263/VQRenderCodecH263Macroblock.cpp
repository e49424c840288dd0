// The per-macroblock work of the H.263 encoder: motion estimation with the choice
// between intra and inter coding (the test model's rules and constants), the motion-
// compensated prediction, transform and quantisation, and the reconstruction that
// becomes the next picture's reference.

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/memory/VQPrefetch.h"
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
// Errors of a 16 x 16 match: below the first a macroblock is taken as still, below the
// second a match needs no refinement, and from the third on it is poor enough to look
// further afield.
constexpr int kStillError = 256;
constexpr int kGoodError = 256;
constexpr int kPoorError = 1536;
// A poor match looks over the window on a grid of this step.
constexpr int kGridStep = 4;

// The steps of the two diamonds the integer search walks.
constexpr int kLargeDiamond[8][2] = {{0, -2}, {-1, -1}, {1, -1}, {-2, 0}, {2, 0}, {-1, 1}, {1, 1}, {0, 2}};
constexpr int kSmallDiamond[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};

int MedianOfThree(int a, int b, int c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// The nine half-pel candidates around the integer vector, in the order tried.
constexpr int kHalfPelCandidates[9][2] = {{0, 0},  {-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                          {1, 0},  {-1, 1},  {0, 1},  {1, 1}};

// H.263 chroma vectors: quarter positions move to the half position.
int ChromaComponent(int luma) { return luma % 4 == 0 ? luma / 2 : (luma >> 1) | 1; }

// The 8x8 chroma prediction at a chroma half-pel vector.
void PredictChroma(const uint8_t* plane, int width, int height, int x, int y, int vx, int vy, uint8_t* out) {
    const int halfX = vx & 1, halfY = vy & 1;
    // Restricted luma vectors keep chroma inside the plane; the clamp only guards it.
    const int left = std::clamp(x + (vx >> 1), 0, width - 8 - halfX);
    const int top = std::clamp(y + (vy >> 1), 0, height - 8 - halfY);
    const size_t stride = size_t(width);
    const uint8_t* a = plane + size_t(top) * stride + size_t(left);
    // One loop for each kind of position, so that no row tests it again.
#if defined(__SSE2__)
    // Each row made in a register and stored whole: the transform pass reads the
    // prediction back at once, eight bytes at a time, which byte stores would hold up.
    auto load = [](const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
    auto store = [](uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); };
    if (halfX && halfY) {
        const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
        auto pairSum = [&](const uint8_t* p) {
            return _mm_add_epi16(_mm_unpacklo_epi8(load(p), zero), _mm_unpacklo_epi8(load(p + 1), zero));
        };
        __m128i above = pairSum(a);
        for (int j = 0; j < 8; ++j, a += stride, out += 8) {
            const __m128i below = pairSum(a + stride);
            const __m128i sum = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(above, below), two), 2);
            store(out, _mm_packus_epi16(sum, sum));
            above = below;
        }
    } else if (halfX || halfY) {
        const size_t step = halfX ? 1 : stride;
        // pavgb rounds halves up, as (a + b + 1) >> 1 does.
        for (int j = 0; j < 8; ++j, a += stride, out += 8) store(out, _mm_avg_epu8(load(a), load(a + step)));
    } else {
        for (int j = 0; j < 8; ++j, a += stride, out += 8) store(out, load(a));
    }
#else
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
#endif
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

// A decoded block into the work area: the four 8x8 luma blocks of a macroblock in raster
// order, then Cb and Cr.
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
    // The whole pixels (2x, 2y) are the luma's own.
    const size_t planeSize = size_t(width) * size_t(height);
    uint8_t* right = out;                     // (2x + 1, 2y)
    uint8_t* below = out + planeSize;         // (2x, 2y + 1)
    uint8_t* diagonal = out + 2 * planeSize;  // (2x + 1, 2y + 1)
    for (int y = firstRow; y < endRow; ++y) {
        const uint8_t* row = luma + size_t(y) * size_t(width);
        // The last row has nothing below: its second output row repeats the first.
        const uint8_t* next = y + 1 < height ? row + width : row;
        const size_t at = size_t(y) * size_t(width);
        int x = 0;
#if defined(__SSE2__)
        // Sixteen samples at a time while their right neighbours lie in the row; the
        // rounded averages of two are pavgb's. The diagonal, (p + r + b + d + 2) >> 2, is
        // the average of the two rows' averages less one where that rounded up once too
        // often: where either pair's sum was odd and the two averages' sum is odd too.
        const __m128i one = _mm_set1_epi8(1);
        for (; x + 16 < width; x += 16) {
            auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
            auto store = [](uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
            const __m128i p = load(row + x), r = load(row + x + 1), b = load(next + x), d = load(next + x + 1);
            const __m128i upper = _mm_avg_epu8(p, r), lower = _mm_avg_epu8(b, d);
            const __m128i odd = _mm_and_si128(_mm_or_si128(_mm_xor_si128(p, r), _mm_xor_si128(b, d)),
                                              _mm_and_si128(_mm_xor_si128(upper, lower), one));
            store(right + at + size_t(x), upper);
            store(below + at + size_t(x), _mm_avg_epu8(p, b));
            store(diagonal + at + size_t(x), _mm_sub_epi8(_mm_avg_epu8(upper, lower), odd));
        }
#endif
        for (; x + 1 < width; ++x) {
            int p = row[x], r = row[x + 1], b = next[x], d = next[x + 1];
            right[at + size_t(x)] = uint8_t((p + r + 1) >> 1);
            below[at + size_t(x)] = uint8_t((p + b + 1) >> 1);
            diagonal[at + size_t(x)] = uint8_t((p + r + b + d + 2) >> 2);
        }
        // The last column has nothing to its right: it stands in for its neighbours.
        const size_t last = at + size_t(width - 1);
        int p = row[width - 1], b = next[width - 1];
        right[last] = uint8_t(p);
        below[last] = diagonal[last] = uint8_t((p + b + 1) >> 1);
    }
}

const uint8_t* VQRenderCodecH263Encoder::HalfPelBlock(const uint8_t* interpolated, int halfX, int halfY) const {
    const size_t planeSize = size_t(m_codedWidth) * size_t(m_codedHeight);
    const int phase = (halfX & 1) + 2 * (halfY & 1);
    const size_t offset = size_t(halfY >> 1) * size_t(m_codedWidth) + size_t(halfX >> 1);
    // Whole pixels are the reference luma's own.
    if (phase == 0) return m_reference[0].data() + offset;
    return interpolated + size_t(phase - 1) * planeSize + offset;
}

int VQRenderCodecH263Encoder::RowsPerLot(int rows) const {
    // Two lots for each processor the process may run on: enough to even out uneven
    // rows, while a machine (or a process limited to a few processors) does not wake
    // more workers for each pass than it can run.
    return std::max(1, (rows + 2 * m_processors - 1) / (2 * m_processors));
}

template <typename Work>
void VQRenderCodecH263Encoder::RunRows(int rows, int rowsPerLot, const Work& work) const {
    if (m_processors == 1) work(0, rows);
    else RunRowsOnRasterWorkers(rows, rowsPerLot, work);
}

void VQRenderCodecH263Encoder::PrepareReference() {
    // The half-pel image in bands of rows on the raster workers.
    const uint8_t* luma = m_reference[0].data();
    RunRows(m_codedHeight, RowsPerLot(m_codedHeight), [&](int32_t first, int32_t end) {
        InterpolateRows(luma, m_codedWidth, m_codedHeight, m_interpolated.data(), first, end);
    });
}

void VQRenderCodecH263Encoder::EstimateMacroblock(int x, int y, const uint8_t* referenceLuma,
                                                  const uint8_t* interpolated) {
    const int tableColumn = x / 16 + 1, tableRow = y / 16 + 1;
    MotionRecord& record = Record(tableColumn, tableRow);
    const int width = m_codedWidth;
    const uint8_t* current = m_source[0] + size_t(y) * size_t(width) + size_t(x);
    // The window keeps every vector inside the picture.
    const int left = std::max(0, x - kSearchRange), right = std::min(m_codedWidth - 16, x + kSearchRange);
    const int top = std::max(0, y - kSearchRange), bottom = std::min(m_codedHeight - 16, y + kSearchRange);
    auto at = [&](int px, int py) { return referenceLuma + size_t(py) * size_t(width) + size_t(px); };

    const VQH263SadBlock16 block(current, width);
    const int zeroError = block.Sad(at(x, y), width, INT_MAX);
    record = MotionRecord();
    record.minError = zeroError;
    // A macroblock that has not moved: nothing can do much better, and no intra or
    // half-pel choice is worth its cost.
    if (zeroError < kStillError) return;

    // The predictors: the vectors of the neighbours to the left, above and above to the
    // right, their median (what the vector's code is a difference from), and the vectors
    // of the picture before at this macroblock and around it. Rows are searched in bands
    // of kBandRows, each band on one worker: the first row of a band takes the vectors
    // above from the picture before, so that what is chosen never depends on how the
    // bands are shared out.
    const MotionRecord& leftRecord = Record(tableColumn - 1, tableRow);
    const bool bandTop = (tableRow - 1) % kBandRows == 0;
    const MotionRecord& above = bandTop ? PreviousRecord(tableColumn, tableRow - 1) : Record(tableColumn, tableRow - 1);
    const MotionRecord& aboveRight =
        bandTop ? PreviousRecord(tableColumn + 1, tableRow - 1) : Record(tableColumn + 1, tableRow - 1);
    const MotionRecord* predictors[] = {&leftRecord,
                                        &above,
                                        &aboveRight,
                                        &PreviousRecord(tableColumn, tableRow),
                                        &PreviousRecord(tableColumn + 1, tableRow),
                                        &PreviousRecord(tableColumn, tableRow + std::min(1, m_rows - tableRow))};
    // The vector chosen is the one of least SAD; the zero vector, with its bonus, is tried
    // first, and a later vector must be strictly better than the best before it.
    int best = zeroError - kZeroVectorBonus, bestX = 0, bestY = 0, bestSad = zeroError;
    const bool hasMedian = above.x != kNoVector && aboveRight.x != kNoVector;
    const int medianX = hasMedian ? MedianOfThree(leftRecord.x, above.x, aboveRight.x) : leftRecord.x;
    const int medianY = hasMedian ? MedianOfThree(leftRecord.y, above.y, aboveRight.y) : leftRecord.y;
    // The vectors tried, one bit a vector of the window's 31 x 31.
    uint32_t tried[2 * kSearchRange + 1] = {};
    tried[kSearchRange] = 1u << kSearchRange;
    auto tryVector = [&](int dx, int dy) {
        const int px = x + dx, py = y + dy;
        if (px < left || px > right || py < top || py > bottom) return false;
        uint32_t& row = tried[dy + kSearchRange];
        const uint32_t bit = 1u << (dx + kSearchRange);
        if (row & bit) return false;
        row |= bit;
        const int sad = block.Sad(at(px, py), width, best);
        if (sad >= best) return false;
        best = bestSad = sad;
        bestX = dx;
        bestY = dy;
        return true;
    };

    for (const MotionRecord* predictor : predictors)
        if (predictor->x != kNoVector) tryVector(predictor->x, predictor->y);
    tryVector(medianX, medianY);

    // A match still poor after the predictors (motion that has just begun, or faster
    // than the neighbours'): a coarse grid over the window, then the large diamond walks
    // from the best toward the match.
    if (best >= kPoorError) {
        for (int dy = -3 * kGridStep; dy <= 3 * kGridStep; dy += kGridStep)
            for (int dx = -3 * kGridStep; dx <= 3 * kGridStep; dx += kGridStep) tryVector(dx, dy);
        for (int step = 0; step < kSearchRange; ++step) {
            const int centreX = bestX, centreY = bestY;
            for (const auto& point : kLargeDiamond) tryVector(centreX + point[0], centreY + point[1]);
            if (bestX == centreX && bestY == centreY) break;
        }
    }
    // The small diamond around the best, until the centre is better than its four
    // neighbours.
    if (best >= kGoodError) {
        for (int step = 0; step < 2 * kSearchRange; ++step) {
            const int centreX = bestX, centreY = bestY;
            for (const auto& point : kSmallDiamond) tryVector(centreX + point[0], centreY + point[1]);
            if (bestX == centreX && bestY == centreY) break;
        }
    }
    record.x = bestX;
    record.y = bestY;
    // The error of the vector chosen (the zero vector keeps its bonus).
    const bool zeroChosen = bestX == 0 && bestY == 0;
    const int minError = zeroChosen ? zeroError - kZeroVectorBonus : bestSad;
    record.minError = minError;

    // Intra coding wins only over a match worse than the bias.
    if (minError > kIntraBias) {
        uint8_t level[16] = {};
        const int sum = VQH263Sad16(current, width, level, 0, INT_MAX);
        std::fill(level, level + 16, uint8_t(sum / 256));
        const int deviation = VQH263Sad16(current, width, level, 0, minError - kIntraBias);
        if (deviation < minError - kIntraBias) {
            record = MotionRecord();
            record.mode = modeIntra;
            record.minError = minError;
            return;
        }
    }

    // The half-pel positions around the whole-pixel vector; the centre's error is known.
    const int baseX = x + bestX, baseY = y + bestY;
    int bestHalf = zeroChosen ? zeroError : bestSad;
    for (const auto& candidate : kHalfPelCandidates) {
        int halfX = candidate[0], halfY = candidate[1];
        if ((halfX < 0 && baseX <= 0) || (halfX > 0 && baseX >= m_codedWidth - 16)) halfX = 0;
        if ((halfY < 0 && baseY <= 0) || (halfY > 0 && baseY >= m_codedHeight - 16)) halfY = 0;
        if (halfX == 0 && halfY == 0) continue;
        const int sad = block.Sad(HalfPelBlock(interpolated, 2 * baseX + halfX, 2 * baseY + halfY), width, bestHalf);
        if (sad < bestHalf) {
            bestHalf = sad;
            record.halfX = halfX;
            record.halfY = halfY;
        }
    }
    record.minError = bestHalf;
    if (zeroError - kZeroVectorBonus < bestHalf) record.x = record.y = record.halfX = record.halfY = 0;
}

void VQRenderCodecH263Encoder::PredictMacroblock(int x, int y, uint8_t* prediction) const {
    const MotionRecord& record = Record(x / 16 + 1, y / 16 + 1);
    const int vx = 2 * record.x + record.halfX, vy = 2 * record.y + record.halfY;
    const size_t stride = size_t(m_codedWidth);
    const uint8_t* origin = HalfPelBlock(m_interpolated.data(), 2 * x + vx, 2 * y + vy);
    for (int j = 0; j < 16; ++j, origin += stride) std::copy(origin, origin + 16, prediction + j * 16);
    const int chromaHeight = m_codedHeight / 2;
    for (int plane = 0; plane < 2; ++plane)
        PredictChroma(m_reference[plane + 1].data(), m_chromaWidth, chromaHeight, x / 2, y / 2, ChromaComponent(vx),
                      ChromaComponent(vy), prediction + 256 + plane * 64);
}

bool VQRenderCodecH263Encoder::PredictsInPlace(size_t index) const {
    int x, y;
    MacroblockAt(index, x, y);
    const MotionRecord& record = Record(x / 16 + 1, y / 16 + 1);
    return record.x == 0 && record.y == 0 && record.halfX == 0 && record.halfY == 0;
}

const uint8_t* VQRenderCodecH263Encoder::PredictionPlane(size_t index, int plane, size_t& stride) const {
    int x, y;
    MacroblockAt(index, x, y);
    const MotionRecord& record = Record(x / 16 + 1, y / 16 + 1);
    if ((record.x | record.y | record.halfX | record.halfY) == 0) {
        // The zero vector predicts from the reference where it lies.
        stride = size_t(plane == 0 ? m_codedWidth : m_chromaWidth);
        return plane == 0 ? m_reference[0].data() + size_t(y) * stride + size_t(x)
                          : m_reference[plane].data() + size_t(y / 2) * stride + size_t(x / 2);
    }
    stride = plane == 0 ? 16 : 8;
    return &m_predictions[index * kMacroblockValues] + (plane == 0 ? 0 : 256 + (plane - 1) * 64);
}

void VQRenderCodecH263Encoder::MacroblockBlock(size_t index, int block, const uint8_t*& source, size_t& stride,
                                               const uint8_t*& prediction, size_t& predictionStride) const {
    int x, y;
    MacroblockAt(index, x, y);
    if (block < 4) {
        stride = size_t(m_codedWidth);
        source = m_source[0] + size_t(y + (block / 2) * 8) * stride + size_t(x + (block % 2) * 8);
        prediction = PredictionPlane(index, 0, predictionStride) + size_t((block / 2) * 8) * predictionStride +
                     size_t((block % 2) * 8);
    } else {
        stride = size_t(m_chromaWidth);
        source = m_source[block - 3] + size_t(y / 2) * stride + size_t(x / 2);
        prediction = PredictionPlane(index, block - 3, predictionStride);
    }
}

void VQRenderCodecH263Encoder::TransformResidual(size_t index, int block, int16_t* coefficients) const {
    const uint8_t* source;
    const uint8_t* prediction;
    size_t stride, predictionStride;
    MacroblockBlock(index, block, source, stride, prediction, predictionStride);
    VQH263ForwardDCTBytes(source, stride, prediction, predictionStride, coefficients);
}

void VQRenderCodecH263Encoder::TransformSourceMacroblock(int x, int y, int16_t* coefficients) const {
    const size_t stride = size_t(m_codedWidth), chromaStride = size_t(m_chromaWidth);
    const uint8_t* luma = m_source[0] + size_t(y) * stride + size_t(x);
    for (int b = 0; b < 4; ++b)
        VQH263ForwardDCTBytes(luma + size_t((b / 2) * 8) * stride + size_t((b % 2) * 8), stride, nullptr, 0,
                              coefficients + b * 64);
    for (int plane = 0; plane < 2; ++plane)
        VQH263ForwardDCTBytes(m_source[plane + 1] + size_t(y / 2) * chromaStride + size_t(x / 2), chromaStride, nullptr,
                              0, coefficients + (4 + plane) * 64);
}

void VQRenderCodecH263Encoder::QuantizeMacroblock(const int16_t* coefficients, int quantizer, int mode,
                                                  int (*levels)[64]) {
    for (int b = 0; b < 6; ++b) VQH263Quantize(coefficients + b * 64, levels[b], quantizer, IsIntra(mode));
}

void VQRenderCodecH263Encoder::DecodeMacroblock(const int16_t* levels, int quantizer, int mode, MacroblockWork& work,
                                                int codedBlockPattern) {
    int block[64];
    for (int b = 0; b < 6; ++b) {
        // An inter block left out of the pattern has no residual.
        if (!IsIntra(mode) && !(codedBlockPattern & (32 >> b))) std::fill(block, block + 64, 0);
        else VQH263DecodeBlock(levels + b * 64, quantizer, IsIntra(mode), block);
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
    store(m_output[0] + size_t(y) * stride + size_t(x), stride, work.luma, work.predictionLuma, 16);
    for (int plane = 0; plane < 2; ++plane)
        store(m_output[plane + 1] + size_t(y / 2) * chromaStride + size_t(x / 2), chromaStride, work.chroma[plane],
              work.predictionChroma[plane], 8);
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

void VQRenderCodecH263Encoder::PrefetchSourceRow(int row, bool inter) const {
    // The decoder wrote the source a whole picture ago: its lines are seldom in the cache
    // any more. The chroma of this row is read after the row's search (with, for an inter
    // picture, the reference's chroma around it), the luma of the next row after that;
    // asking for them now lets them arrive while the search runs.
    if (!VQPrefetch::IsOn()) return;
    constexpr size_t kLine = 64;
    const size_t chromaStride = size_t(m_chromaWidth), stride = size_t(m_codedWidth);
    for (int plane = 1; plane < 3; ++plane) {
        const size_t first = size_t(row) * 8 * chromaStride;
        const char* at = reinterpret_cast<const char*>(m_source[plane]) + first;
        for (size_t offset = 0; offset < 8 * chromaStride; offset += kLine) VQPrefetch::ReadLater(at + offset);
        if (!inter) continue;
        const char* reference = reinterpret_cast<const char*>(m_reference[plane].data()) + first;
        for (size_t offset = 0; offset < 8 * chromaStride; offset += kLine) VQPrefetch::ReadLater(reference + offset);
    }
    if (row + 1 < m_rows) {
        const char* at = reinterpret_cast<const char*>(m_source[0]) + size_t(row + 1) * 16 * stride;
        for (size_t offset = 0; offset < 16 * stride; offset += kLine) VQPrefetch::ReadLater(at + offset);
    }
}

void VQRenderCodecH263Encoder::TransformPicture(bool inter) {
    const size_t macroblocks = size_t(m_columns) * size_t(m_rows);
    m_coefficients.resize(macroblocks * kMacroblockValues);
    m_predictions.resize(macroblocks * kMacroblockValues);
    m_blockErrors.resize(macroblocks * 6);
    // An inter block whose residual is small enough to give only zero levels at the
    // lowest quantiser the picture is expected to use is not transformed here; the
    // quantisation transforms it later should a lower quantiser come.
    const int zeroBound = VQH263ZeroBlockBound(m_lowQuantizer);
    // Bands of rows apart from each other, each band's rows in order: each row's search,
    // then its predictions and transforms.
    const int bands = (m_rows + kBandRows - 1) / kBandRows;
    RunRows(bands, (RowsPerLot(m_rows) + kBandRows - 1) / kBandRows, [&](int32_t firstBand, int32_t endBand) {
        for (int row = firstBand * kBandRows; row < std::min(endBand * kBandRows, m_rows); ++row) {
            PrefetchSourceRow(row, inter);
            if (inter)
                for (int column = 0; column < m_columns; ++column)
                    EstimateMacroblock(column * 16, row * 16, m_reference[0].data(), m_interpolated.data());
            for (int column = 0; column < m_columns; ++column) {
                const size_t index = size_t(row) * size_t(m_columns) + size_t(column);
                const size_t at = index * kMacroblockValues;
                const int x = column * 16, y = row * 16;
                if (!inter || IsIntra(Record(column + 1, row + 1).mode)) {
                    TransformSourceMacroblock(x, y, &m_coefficients[at]);
                    continue;
                }
                if (!PredictsInPlace(index)) PredictMacroblock(x, y, &m_predictions[at]);
                uint16_t* errors = &m_blockErrors[index * 6];
                int quarters[4];
                {
                    size_t predictionStride;
                    const uint8_t* prediction = PredictionPlane(index, 0, predictionStride);
                    VQH263Sad16Quarters(m_source[0] + size_t(y) * size_t(m_codedWidth) + size_t(x), m_codedWidth,
                                        prediction, int(predictionStride), quarters);
                }
                for (int b = 0; b < 6; ++b) {
                    if (b < 4) {
                        errors[b] = uint16_t(quarters[b]);
                    } else {
                        const uint8_t* source;
                        const uint8_t* prediction;
                        size_t stride, predictionStride;
                        MacroblockBlock(index, b, source, stride, prediction, predictionStride);
                        errors[b] = uint16_t(VQH263Sad8(source, int(stride), prediction, int(predictionStride)));
                    }
                    if (errors[b] > zeroBound) TransformResidual(index, b, &m_coefficients[at + size_t(b) * 64]);
                }
            }
        }
    });
}

int VQRenderCodecH263Encoder::QuantizeInterMacroblock(size_t index, int quantizer, int mode, int (*levels)[64]) {
    const size_t at = index * kMacroblockValues;
    const uint16_t* errors = &m_blockErrors[index * 6];
    const int zeroBound = VQH263ZeroBlockBound(quantizer), untransformed = VQH263ZeroBlockBound(m_lowQuantizer);
    int quantized = 0;
    for (int b = 0; b < 6; ++b)
        if (errors[b] > zeroBound) quantized |= 32 >> b;
    if (quantized == 0) return 0;
    for (int b = 0; b < 6; ++b) {
        if (!(quantized & (32 >> b))) {
            std::fill(levels[b], levels[b] + 64, 0);
            continue;
        }
        int16_t* coefficients = &m_coefficients[at + size_t(b) * 64];
        // Passed over by the transform pass: transformed now.
        if (errors[b] <= untransformed) TransformResidual(index, b, coefficients);
        VQH263Quantize(coefficients, levels[b], quantizer, IsIntra(mode));
    }
    return quantized;
}

void VQRenderCodecH263Encoder::ReconstructPicture(bool inter) {
    // An inter picture is rebuilt over its reference: every macroblock reads the
    // reference only where it lies itself (the zero vector) or not at all (the kept
    // prediction, intra), so a macroblock written never feeds another, and a skipped one
    // is already in place. The planes change places afterwards: the reconstruction is
    // the picture, and the reference planes are free for the next.
    for (int plane = 0; plane < 3; ++plane) m_output[plane] = (inter ? m_reference : m_reconstruction)[plane].data();
    RunRows(m_rows, RowsPerLot(m_rows), [&](int32_t first, int32_t end) {
        MacroblockWork work;
        for (int row = first; row < end; ++row) {
            for (int column = 0; column < m_columns; ++column) {
                const size_t index = size_t(row) * size_t(m_columns) + size_t(column);
                const size_t at = index * kMacroblockValues;
                const MacroblockCoding& coding = m_coding[index];
                if (!IsIntra(coding.mode)) {
                    // The prediction into the work area, or with no residual straight into
                    // the picture (where the zero vector's already is).
                    const bool direct = coding.pattern == 0;
                    if (direct && inter && PredictsInPlace(index)) continue;
                    for (int plane = 0; plane < 3; ++plane) {
                        size_t stride;
                        const uint8_t* from = PredictionPlane(index, plane, stride);
                        const int size = plane == 0 ? 16 : 8;
                        const size_t outStride = size_t(plane == 0 ? m_codedWidth : m_chromaWidth);
                        uint8_t* out = direct ? m_output[plane] + size_t(row * size) * outStride + size_t(column * size)
                                              : plane == 0 ? work.predictionLuma : work.predictionChroma[plane - 1];
                        const size_t step = direct ? outStride : size_t(size);
                        // Rows of a size known here, so that each is a move of its own and no call.
                        if (size == 16)
                            for (int j = 0; j < 16; ++j) std::memcpy(out + size_t(j) * step, from + size_t(j) * stride, 16);
                        else
                            for (int j = 0; j < 8; ++j) std::memcpy(out + size_t(j) * step, from + size_t(j) * stride, 8);
                    }
                    if (direct) continue;
                }
                if (IsIntra(coding.mode) || coding.pattern != 0)
                    DecodeMacroblock(&m_levels[at], coding.quantizer, coding.mode, work, coding.pattern);
                ReconstructMacroblock(column * 16, row * 16, coding.mode, coding.pattern, work);
            }
        }
    });
    if (inter)
        for (int plane = 0; plane < 3; ++plane) m_reference[plane].swap(m_reconstruction[plane]);
}

void VQRenderCodecH263Encoder::KeepCoding(size_t index, const int (*levels)[64], int quantizer, int mode,
                                          int pattern) {
    m_coding[index] = {int8_t(mode), int8_t(quantizer), int8_t(pattern)};
    // The reconstruction reads the levels of intra macroblocks and of coded ones only.
    if (!IsIntra(mode) && pattern == 0) return;
    int16_t* kept = &m_levels[index * kMacroblockValues];
    for (int b = 0; b < 6; ++b)
        for (int k = 0; k < 64; ++k) kept[b * 64 + k] = int16_t(levels[b][k]);
}
