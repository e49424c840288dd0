// The per-macroblock work of the H.263 encoder: motion estimation with the choice
// between intra and inter coding (the test model's rules and constants), the motion-
// compensated prediction, transform and quantisation, and the reconstruction that
// becomes the next picture's reference.

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "media/h263/VQH263Sad.h"
#include "media/h263/VQH263Transform.h"
#include "media/h263/VQRenderCodecH263Encoder.h"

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

// The 8x8 chroma prediction at a chroma half-pel vector.
void PredictChroma(const uint8_t* plane, int width, int height, int x, int y, int vx, int vy, uint8_t* out) {
    int halfX = vx & 1, halfY = vy & 1;
    // Restricted luma vectors keep chroma inside the plane; the clamp only guards it.
    int left = std::clamp(x + (vx >> 1), 0, width - 8 - halfX);
    int top = std::clamp(y + (vy >> 1), 0, height - 8 - halfY);
    for (int j = 0; j < 8; ++j) {
        const uint8_t* a = plane + size_t(top + j) * size_t(width) + size_t(left);
        const uint8_t* e = a + (halfY ? width : 0);
        for (int i = 0; i < 8; ++i) {
            int value;
            if (halfX && halfY) value = (a[i] + a[i + 1] + e[i] + e[i + 1] + 2) >> 2;
            else if (halfX) value = (a[i] + a[i + 1] + 1) >> 1;
            else if (halfY) value = (a[i] + e[i] + 1) >> 1;
            else value = a[i];
            out[j * 8 + i] = uint8_t(value);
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
    const size_t planeSize = size_t(width) * size_t(height);
    uint8_t* whole = out;                     // (2x, 2y)
    uint8_t* right = out + planeSize;         // (2x + 1, 2y)
    uint8_t* below = out + 2 * planeSize;     // (2x, 2y + 1)
    uint8_t* diagonal = out + 3 * planeSize;  // (2x + 1, 2y + 1)
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = luma + size_t(y) * size_t(width);
        // The last row has nothing below: its second output row repeats the first.
        const uint8_t* next = y + 1 < height ? row + width : row;
        const size_t at = size_t(y) * size_t(width);
        for (int x = 0; x + 1 < width; ++x) {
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

void VQRenderCodecH263Encoder::SumReference(const uint8_t* referenceLuma) {
    // Sums of 16 columns along each row, then of 16 such sums down each column.
    const int width = m_codedWidth, height = m_codedHeight;
    std::vector<int32_t>& rows = m_rowSums;
    rows.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = referenceLuma + size_t(y) * size_t(width);
        int32_t sum = 0;
        for (int x = 0; x < 16; ++x) sum += row[x];
        for (int x = 0; x + 16 <= width; ++x) {
            rows[size_t(y) * size_t(width) + size_t(x)] = sum;
            if (x + 16 < width) sum += row[x + 16] - row[x];
        }
    }
    // Down the columns row by row, so that memory is read in order.
    int32_t* out = m_referenceSums.data();
    std::vector<int32_t> columns(rows.begin(), rows.begin() + width);
    for (int y = 1; y < 16; ++y)
        for (int x = 0; x < width; ++x) columns[size_t(x)] += rows[size_t(y) * size_t(width) + size_t(x)];
    for (int y = 0; y + 16 <= height; ++y) {
        std::copy(columns.begin(), columns.end(), out + size_t(y) * size_t(width));
        if (y + 16 == height) break;
        const int32_t* entering = &rows[size_t(y + 16) * size_t(width)];
        const int32_t* leaving = &rows[size_t(y) * size_t(width)];
        for (int x = 0; x < width; ++x) columns[size_t(x)] += entering[x] - leaving[x];
    }
}

void VQRenderCodecH263Encoder::MotionEstimatePicture(const uint8_t* referenceLuma, const uint8_t* interpolated) {
    SumReference(referenceLuma);
    for (int row = 0; row < m_rows; ++row)
        for (int column = 0; column < m_columns; ++column)
            EstimateMacroblock(column * 16, row * 16, referenceLuma, interpolated);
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
    int best = zeroSad, bestX = 0, bestY = 0;
    // One position: the difference of the block sums bounds the SAD from below, so a
    // position whose bound already reaches the best cannot be strictly better.
    auto visit = [&](int px, int py) {
        if (std::abs(sum - m_referenceSums[size_t(py) * size_t(width) + size_t(px)]) >= best) return;
        int sad = VQH263Sad16(current, width, at(px, py), width, best);
        if (sad < best) {
            best = sad;
            bestX = px - x;
            bestY = py - y;
        }
    };
    // Rings around the macroblock, each walked from its top-left corner right along the
    // top, down the right side, left along the bottom and up the left side; positions
    // outside the window are passed over.
    for (int ring = 1; ring <= kSearchRange; ++ring) {
        const int x0 = x - ring, x1 = x + ring, y0 = y - ring, y1 = y + ring;
        if (y0 >= top)
            for (int px = std::max(x0, left); px < x1 && px <= right; ++px) visit(px, y0);
        if (x1 <= right)
            for (int py = std::max(y0, top); py < y1 && py <= bottom; ++py) visit(x1, py);
        if (y1 <= bottom)
            for (int px = std::min(x1, right); px > x0 && px >= left; --px) visit(px, y1);
        if (x0 >= left)
            for (int py = std::min(y1, bottom); py > y0 && py >= top; --py) visit(x0, py);
    }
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

void VQRenderCodecH263Encoder::PredictMacroblock(int x, int y) {
    const MotionRecord& record = Record(x / 16 + 1, y / 16 + 1);
    const int vx = 2 * record.x + record.halfX, vy = 2 * record.y + record.halfY;
    const uint8_t* origin = HalfPelBlock(m_interpolated.data(), 2 * x + vx, 2 * y + vy);
    const uint8_t* source = m_source[0].data() + size_t(y) * size_t(m_codedWidth) + size_t(x);
    for (int j = 0; j < 16; ++j) {
        for (int i = 0; i < 16; ++i) {
            uint8_t p = origin[j * m_codedWidth + i];
            m_predictionLuma[j * 16 + i] = p;
            m_workLuma[j * 16 + i] = source[j * m_codedWidth + i] - p;
        }
    }
    const int chromaHeight = m_codedHeight / 2;
    for (int plane = 0; plane < 2; ++plane) {
        PredictChroma(m_reference[plane + 1].data(), m_chromaWidth, chromaHeight, x / 2, y / 2, ChromaComponent(vx),
                      ChromaComponent(vy), m_predictionChroma[plane]);
        const uint8_t* chroma = m_source[plane + 1].data() + size_t(y / 2) * size_t(m_chromaWidth) + size_t(x / 2);
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i)
                m_workChroma[plane][j * 8 + i] = chroma[j * m_chromaWidth + i] - m_predictionChroma[plane][j * 8 + i];
    }
}

void VQRenderCodecH263Encoder::LoadMacroblock(int x, int y) {
    const uint8_t* source = m_source[0].data() + size_t(y) * size_t(m_codedWidth) + size_t(x);
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) m_workLuma[j * 16 + i] = source[j * m_codedWidth + i];
    for (int plane = 0; plane < 2; ++plane) {
        const uint8_t* chroma = m_source[plane + 1].data() + size_t(y / 2) * size_t(m_chromaWidth) + size_t(x / 2);
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i) m_workChroma[plane][j * 8 + i] = chroma[j * m_chromaWidth + i];
    }
}

void VQRenderCodecH263Encoder::EncodeMacroblock(int quantizer, int mode) {
    int block[64], coefficients[64];
    for (int b = 0; b < 6; ++b) {
        GatherBlock(m_workLuma, m_workChroma, b, block);
        VQH263ForwardDCT(block, coefficients);
        VQH263Quantize(coefficients, m_levels[b], quantizer, IsIntra(mode));
    }
}

void VQRenderCodecH263Encoder::DecodeMacroblock(int quantizer, int mode) {
    int coefficients[64], block[64];
    for (int b = 0; b < 6; ++b) {
        VQH263Dequantize(m_levels[b], coefficients, quantizer, IsIntra(mode));
        VQH263InverseDCT(coefficients, block);
        ScatterBlock(block, b, m_workLuma, m_workChroma);
    }
}

void VQRenderCodecH263Encoder::ReconstructMacroblock(int x, int y, int mode, int codedBlockPattern) {
    const bool intra = IsIntra(mode);
    // An inter macroblock without coded blocks has no residual.
    const bool residual = intra || codedBlockPattern != 0;
    auto value = [&](int work, int prediction) {
        int v = (residual ? work : 0) + (intra ? 0 : prediction);
        return uint8_t(std::clamp(v, 0, 255));
    };
    uint8_t* luma = m_reconstruction[0].data() + size_t(y) * size_t(m_codedWidth) + size_t(x);
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i)
            luma[j * m_codedWidth + i] = value(m_workLuma[j * 16 + i], m_predictionLuma[j * 16 + i]);
    for (int plane = 0; plane < 2; ++plane) {
        uint8_t* chroma =
            m_reconstruction[plane + 1].data() + size_t(y / 2) * size_t(m_chromaWidth) + size_t(x / 2);
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i)
                chroma[j * m_chromaWidth + i] =
                    value(m_workChroma[plane][j * 8 + i], m_predictionChroma[plane][j * 8 + i]);
    }
}

int VQRenderCodecH263Encoder::FindCodedBlockPattern(int mode) const {
    int pattern = 0;
    for (int b = 0; b < 6; ++b) {
        for (int k = IsIntra(mode) ? 1 : 0; k < 64; ++k) {
            if (m_levels[b][k] != 0) {
                pattern |= 32 >> b;
                break;
            }
        }
    }
    return pattern;
}
