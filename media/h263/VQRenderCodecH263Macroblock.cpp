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
    const size_t outWidth = size_t(width) * 2;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = luma + size_t(y) * size_t(width);
        // The last row has nothing below: its second output row repeats the first.
        const uint8_t* below = y + 1 < height ? row + width : row;
        uint8_t* even = out + size_t(2 * y) * outWidth;
        uint8_t* odd = even + outWidth;
        for (int x = 0; x < width; ++x) {
            int p = row[x], b = below[x];
            // The last column has nothing to its right: it stands in for its neighbours.
            int r = x + 1 < width ? row[x + 1] : p;
            int d = x + 1 < width ? below[x + 1] : b;
            even[2 * x] = uint8_t(p);
            even[2 * x + 1] = uint8_t((p + r + 1) >> 1);
            odd[2 * x] = uint8_t((p + b + 1) >> 1);
            odd[2 * x + 1] = uint8_t((p + r + b + d + 2) >> 2);
        }
    }
}

int VQRenderCodecH263Encoder::HalfPelSad(const uint8_t* current, const uint8_t* interpolated, int halfX,
                                         int halfY) const {
    const size_t outWidth = size_t(m_codedWidth) * 2;
    const uint8_t* origin = interpolated + size_t(halfY) * outWidth + size_t(halfX);
    int sum = 0;
    for (int j = 0; j < 16; ++j) {
        const uint8_t* a = current + size_t(j) * size_t(m_codedWidth);
        const uint8_t* b = origin + size_t(2 * j) * outWidth;
        for (int i = 0; i < 16; ++i) sum += std::abs(int(a[i]) - int(b[2 * i]));
    }
    return sum;
}

void VQRenderCodecH263Encoder::MotionEstimatePicture(const uint8_t* referenceLuma, const uint8_t* interpolated) {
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

    const int zeroSad = VQH263Sad16(current, width, at(x, y), width, INT_MAX) - kZeroVectorBonus;
    int best = zeroSad, bestX = 0, bestY = 0;
    // Rings around the macroblock, each walked right, down, left and up from its corner.
    for (int ring = 1; ring <= kSearchRange; ++ring) {
        int px = x - ring, py = y - ring;
        for (int step = 0; step < 8 * ring; ++step) {
            if (px >= left && px <= right && py >= top && py <= bottom) {
                int sad = VQH263Sad16(current, width, at(px, py), width, best);
                if (sad < best) {
                    best = sad;
                    bestX = px - x;
                    bestY = py - y;
                }
            }
            if (step < 2 * ring) ++px;
            else if (step < 4 * ring) ++py;
            else if (step < 6 * ring) --px;
            else --py;
        }
    }
    record.x = bestX;
    record.y = bestY;
    record.halfX = record.halfY = 0;
    record.minError = best;

    int sum = 0;
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) sum += current[j * width + i];
    int mean = sum / 256, deviation = 0;
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) deviation += std::abs(current[j * width + i] - mean);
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
        int sad = HalfPelSad(current, interpolated, 2 * baseX + halfX, 2 * baseY + halfY);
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
    const size_t outWidth = size_t(m_codedWidth) * 2;
    const uint8_t* origin = m_interpolated.data() + size_t(2 * y + vy) * outWidth + size_t(2 * x + vx);
    const uint8_t* source = m_source[0].data() + size_t(y) * size_t(m_codedWidth) + size_t(x);
    for (int j = 0; j < 16; ++j) {
        for (int i = 0; i < 16; ++i) {
            uint8_t p = origin[size_t(2 * j) * outWidth + size_t(2 * i)];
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
