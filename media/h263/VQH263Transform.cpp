#include "media/h263/VQH263Transform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "media/h263/VQH263Tables.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace {
// The eight-point forward transform: b in, o out, each with its own stride.
void Forward8(const float* b, int inStride, float* o, int outStride) {
    float s[4], t[4];
    for (int j = 0; j < 4; ++j) {
        s[j] = b[j * inStride] + b[(7 - j) * inStride];
        t[j] = b[j * inStride] - b[(7 - j) * inStride];
    }
    float e0 = s[0] + s[3], e1 = s[1] + s[2], e2 = s[1] - s[2], e3 = s[0] - s[3];
    float m = (t[1] - t[2]) * 0.7071068f, n = (t[1] + t[2]) * 0.7071068f;
    o[0] = (e0 + e1) * 0.3535534f;
    o[4 * outStride] = (e0 - e1) * 0.3535534f;
    o[2 * outStride] = e3 * 0.4619398f + e2 * 0.1913417f;
    o[6 * outStride] = e3 * 0.1913417f - e2 * 0.4619398f;
    float f = t[3] + m, g = t[0] + n, h = t[3] - m, k = t[0] - n;
    o[1 * outStride] = g * 0.4903926f + f * 0.0975452f;
    o[7 * outStride] = g * 0.0975452f - f * 0.4903926f;
    o[5 * outStride] = k * 0.2777851f + h * 0.4157348f;
    o[3 * outStride] = k * 0.4157348f - h * 0.2777851f;
}

#if defined(__SSE2__)
// The eight-point forward transform of four lines at once, one in each lane: the same
// operations in the same order as Forward8, so every lane gives Forward8's floats.
void Forward8x4(const __m128* b, __m128* o) {
    __m128 s[4], t[4];
    for (int j = 0; j < 4; ++j) {
        s[j] = _mm_add_ps(b[j], b[7 - j]);
        t[j] = _mm_sub_ps(b[j], b[7 - j]);
    }
    auto times = [](__m128 v, float c) { return _mm_mul_ps(v, _mm_set1_ps(c)); };
    __m128 e0 = _mm_add_ps(s[0], s[3]), e1 = _mm_add_ps(s[1], s[2]), e2 = _mm_sub_ps(s[1], s[2]),
           e3 = _mm_sub_ps(s[0], s[3]);
    __m128 m = times(_mm_sub_ps(t[1], t[2]), 0.7071068f), n = times(_mm_add_ps(t[1], t[2]), 0.7071068f);
    o[0] = times(_mm_add_ps(e0, e1), 0.3535534f);
    o[4] = times(_mm_sub_ps(e0, e1), 0.3535534f);
    o[2] = _mm_add_ps(times(e3, 0.4619398f), times(e2, 0.1913417f));
    o[6] = _mm_sub_ps(times(e3, 0.1913417f), times(e2, 0.4619398f));
    __m128 f = _mm_add_ps(t[3], m), g = _mm_add_ps(t[0], n), h = _mm_sub_ps(t[3], m), k = _mm_sub_ps(t[0], n);
    o[1] = _mm_add_ps(times(g, 0.4903926f), times(f, 0.0975452f));
    o[7] = _mm_sub_ps(times(g, 0.0975452f), times(f, 0.4903926f));
    o[5] = _mm_add_ps(times(k, 0.2777851f), times(h, 0.4157348f));
    o[3] = _mm_sub_ps(times(k, 0.4157348f), times(h, 0.2777851f));
}

// An 8 x 8 matrix of floats as sixteen vectors: v[2 r] holds row r's columns 0..3 and
// v[2 r + 1] its columns 4..7. Transposed in four 4 x 4 quarters.
void Transpose8x8(const __m128* in, __m128* out) {
    for (int quarterRow = 0; quarterRow < 2; ++quarterRow) {
        for (int quarterColumn = 0; quarterColumn < 2; ++quarterColumn) {
            __m128 r0 = in[(quarterRow * 4 + 0) * 2 + quarterColumn], r1 = in[(quarterRow * 4 + 1) * 2 + quarterColumn];
            __m128 r2 = in[(quarterRow * 4 + 2) * 2 + quarterColumn], r3 = in[(quarterRow * 4 + 3) * 2 + quarterColumn];
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            out[(quarterColumn * 4 + 0) * 2 + quarterRow] = r0;
            out[(quarterColumn * 4 + 1) * 2 + quarterRow] = r1;
            out[(quarterColumn * 4 + 2) * 2 + quarterRow] = r2;
            out[(quarterColumn * 4 + 3) * 2 + quarterRow] = r3;
        }
    }
}
#endif

// The eight-point inverse transform, on doubles or on pairs of them (one line in each
// lane, the same operations in the same order, so each lane gives the doubles' values).
template <typename Value>
Value Splat(double value) {
    if constexpr (std::is_same_v<Value, double>) return value;
#if defined(__SSE2__)
    else return _mm_set1_pd(value);
#endif
}

template <typename Value>
void Inverse8(const Value* x, int inStride, Value* y, int outStride) {
    auto k = [](double value) { return Splat<Value>(value); };
    const Value c = k(0.7071068);
    Value x0 = x[0], x1 = x[inStride], x2 = x[2 * inStride], x3 = x[3 * inStride];
    Value x4 = x[4 * inStride], x5 = x[5 * inStride], x6 = x[6 * inStride], x7 = x[7 * inStride];
    Value p = x1 * k(0.0975452) - x7 * k(0.4903926), q = x1 * k(0.4903926) + x7 * k(0.0975452);
    Value r = x5 * k(0.4157348) - x3 * k(0.2777851), s = x3 * k(0.4157348) + x5 * k(0.2777851);
    Value v = (x0 + x4) * k(0.3535534), a = (x0 - x4) * k(0.3535534);
    Value w = x2 * k(0.1913417) - x6 * k(0.4619398), z = x2 * k(0.4619398) + x6 * k(0.1913417);
    Value P = r + p, O = p - r, D = q - s, T = q + s;
    Value M = (D - O) * c, N = (D + O) * c;
    Value C = z + v, E = w + a, F = a - w, G = v - z;
    y[0] = C + T;
    y[7 * outStride] = C - T;
    y[1 * outStride] = N + E;
    y[6 * outStride] = E - N;
    y[2 * outStride] = F + M;
    y[5 * outStride] = F - M;
    y[3 * outStride] = G + P;
    y[4 * outStride] = G - P;
}
// std::round of a value within the int range (halves away from zero), without the
// library call: the fraction left by the truncation is exact.
int RoundHalfAway(double value) {
    const int whole = int(value);
    const double fraction = value - double(whole);
    return fraction >= 0.5 ? whole + 1 : fraction <= -0.5 ? whole - 1 : whole;
}
}  // namespace

#if defined(__SSE2__)
namespace {
// The forward transform of a block held as sixteen vectors (v[2 r] row r's columns 0..3,
// v[2 r + 1] its columns 4..7), truncated toward zero. Columns first, then rows, as in
// the plain form; the lanes carry four columns (or rows) at once. The columns' pass
// takes the rows as they are, its lanes being columns; its result is turned so that the
// rows' pass has rows in its lanes, and that pass's result is left turned:
// truncated[half][k] holds column k's rows 4 half .. 4 half + 3.
void ForwardVectors(__m128* matrix, __m128i (*truncated)[8]) {
    __m128 turned[16], line[8], result[8];
    for (int half = 0; half < 2; ++half) {
        for (int j = 0; j < 8; ++j) line[j] = matrix[2 * j + half];
        Forward8x4(line, result);
        for (int k = 0; k < 8; ++k) matrix[2 * k + half] = result[k];
    }
    Transpose8x8(matrix, turned);
    for (int half = 0; half < 2; ++half) {
        for (int j = 0; j < 8; ++j) line[j] = turned[2 * j + half];
        Forward8x4(line, result);
        for (int k = 0; k < 8; ++k) truncated[half][k] = _mm_cvttps_epi32(result[k]);
    }
}

// The zigzag scan of a block kept turned (column x 8 + row).
struct TurnedZigzag {
    uint8_t at[64];
    TurnedZigzag() {
        for (int k = 0; k < 64; ++k) at[k] = uint8_t((kH263Zigzag[k] % 8) * 8 + kH263Zigzag[k] / 8);
    }
};
const TurnedZigzag g_turnedZigzag;

// Eight 16-bit values as the two vectors of floats of their row.
void WidenRow(__m128i values, __m128* row) {
    row[0] = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(values, values), 16));
    row[1] = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(values, values), 16));
}
}  // namespace
#endif

void VQH263ForwardDCT(const int* block, int* coefficients) {
#if defined(__SSE2__)
    __m128 matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 4 * i)));
    __m128i truncated[2][8];
    ForwardVectors(matrix, truncated);
    int out[64];  // turned
    for (int k = 0; k < 8; ++k)
        for (int half = 0; half < 2; ++half)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * k + 4 * half), truncated[half][k]);
    for (int k = 0; k < 64; ++k) coefficients[k] = out[g_turnedZigzag.at[k]];
#else
    VQH263ForwardDCTPlain(block, coefficients);
#endif
}

void VQH263ForwardDCTBytes(const uint8_t* source, size_t stride, const uint8_t* prediction, size_t predictionStride,
                           int16_t* coefficients) {
#if defined(__SSE2__)
    __m128 matrix[16];
    const __m128i zero = _mm_setzero_si128();
    for (int row = 0; row < 8; ++row) {
        __m128i values = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + row * stride)), zero);
        if (prediction)
            values = _mm_sub_epi16(values, _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(
                                                                 prediction + row * predictionStride)),
                                                             zero));
        WidenRow(values, matrix + 2 * row);
    }
    __m128i truncated[2][8];
    ForwardVectors(matrix, truncated);
    // The coefficients of differences of bytes stay within +-2040: narrowing keeps them.
    int16_t out[64];  // turned
    for (int k = 0; k < 8; ++k)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * k), _mm_packs_epi32(truncated[0][k], truncated[1][k]));
    for (int k = 0; k < 64; ++k) coefficients[k] = out[g_turnedZigzag.at[k]];
#else
    int block[64], transformed[64];
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
            block[j * 8 + i] = source[size_t(j) * stride + size_t(i)] -
                               (prediction ? prediction[size_t(j) * predictionStride + size_t(i)] : 0);
    VQH263ForwardDCTPlain(block, transformed);
    for (int k = 0; k < 64; ++k) coefficients[k] = int16_t(transformed[k]);
#endif
}

void VQH263ForwardDCTPlain(const int* block, int* coefficients) {
    float in[64], columns[64], out[64];
    for (int i = 0; i < 64; ++i) in[i] = float(block[i]);
    for (int column = 0; column < 8; ++column) Forward8(in + column, 8, columns + column, 8);
    for (int row = 0; row < 8; ++row) Forward8(columns + row * 8, 1, out + row * 8, 1);
    for (int k = 0; k < 64; ++k) coefficients[k] = int(out[kH263Zigzag[k]]);  // truncates toward zero
}

void VQH263InverseDCT(const int* coefficients, int* block) {
    // A block of a DC value alone (most decoded blocks, and every block of zeros) comes
    // out flat: each pass gives DC x 0.3535534 to all eight outputs of the first line,
    // the other terms being zeros, so the result is that value in one multiplication a pass.
    int ac = 0;
    for (int k = 1; k < 64; ++k) ac |= coefficients[k];
    if (ac == 0) {
        const int flat = RoundHalfAway(double(coefficients[0]) * 0.3535534 * 0.3535534);
        std::fill(block, block + 64, flat);
        return;
    }
    VQH263InverseDCTPlain(coefficients, block);
}

void VQH263InverseDCTPlain(const int* coefficients, int* block) {
    double in[64], rows[64], out[64];
    for (int k = 0; k < 64; ++k) in[kH263Zigzag[k]] = double(coefficients[k]);
    for (int row = 0; row < 8; ++row) Inverse8(in + row * 8, 1, rows + row * 8, 1);
    for (int column = 0; column < 8; ++column) Inverse8(rows + column, 8, out + column, 8);
    for (int i = 0; i < 64; ++i) block[i] = RoundHalfAway(out[i]);  // halves away from zero
}

namespace {
// The quantiser of VQH263Quantize over coefficients of either width; the vector part
// passes over groups of coefficients that are all below the bound (most of them).
template <typename Coefficient>
void Quantize(const Coefficient* coefficients, int* levels, int quantizer, bool intra) {
    const int step = 2 * quantizer;
    int first = 0;
    if (intra) {
        levels[0] = std::clamp(coefficients[0] / 8, 1, 254);
        first = 1;
    }
    // Below this every level is 0: most coefficients end here without a division.
    const int zeroBelow = intra ? step : step + quantizer / 2;
    // The others divide by the step as a multiplication by its reciprocal, 2^32 / step
    // rounded up: for a numerator n below 2^24 the product's excess, under n / 2^32, is
    // less than the 1 / step that n / step's fraction stays below 1 by, so the whole
    // part is the quotient's. Larger numerators (only ever given by hand) divide.
    const uint64_t reciprocal = ((uint64_t(1) << 32) + uint64_t(step) - 1) / uint64_t(step);
    auto quantize = [&](int k) {
        int c = coefficients[k];
        int absolute = std::abs(c);
        if (absolute < zeroBelow) {
            levels[k] = 0;
            return;
        }
        const int numerator = intra ? absolute : absolute - quantizer / 2;
        const int quotient =
            numerator < (1 << 24) ? int((uint64_t(numerator) * reciprocal) >> 32) : numerator / step;
        int magnitude = std::min(quotient, kH263LevelLimit);
        levels[k] = c < 0 ? -magnitude : magnitude;
    };
    int k = first;
#if defined(__SSE2__)
    if constexpr (sizeof(Coefficient) == 2) {
        // Eight at a time: a group whose magnitudes are all below the bound is eight zeros.
        for (; k < 8; ++k) quantize(k);
        const __m128i bound = _mm_set1_epi16(int16_t(zeroBelow)), zero = _mm_setzero_si128();
        for (; k < 64; k += 8) {
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients + k));
            const __m128i absolute = _mm_max_epi16(c, _mm_sub_epi16(zero, c));
            if (_mm_movemask_epi8(_mm_cmplt_epi16(absolute, bound)) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(levels + k), zero);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(levels + k + 4), zero);
                continue;
            }
            for (int i = k; i < k + 8; ++i) quantize(i);
        }
    } else {
        // Four at a time, as above.
        for (; k < 4; ++k) quantize(k);
        const __m128i bound = _mm_set1_epi32(zeroBelow);
        for (; k < 64; k += 4) {
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients + k));
            const __m128i sign = _mm_srai_epi32(c, 31);
            const __m128i absolute = _mm_sub_epi32(_mm_xor_si128(c, sign), sign);
            if (_mm_movemask_epi8(_mm_cmplt_epi32(absolute, bound)) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(levels + k), _mm_setzero_si128());
                continue;
            }
            for (int i = k; i < k + 4; ++i) quantize(i);
        }
    }
#endif
    for (; k < 64; ++k) quantize(k);
}
}  // namespace

void VQH263Quantize(const int* coefficients, int* levels, int quantizer, bool intra) {
    Quantize(coefficients, levels, quantizer, intra);
}

void VQH263Quantize(const int16_t* coefficients, int* levels, int quantizer, bool intra) {
    Quantize(coefficients, levels, quantizer, intra);
}

namespace {
#if defined(__SSE2__)
// The zero tests of sixteen values narrowed to one byte each.
__m128i ZeroBytes(const int16_t* values) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i* at = reinterpret_cast<const __m128i*>(values);
    return _mm_packs_epi16(_mm_cmpeq_epi16(_mm_loadu_si128(at), zero), _mm_cmpeq_epi16(_mm_loadu_si128(at + 1), zero));
}

__m128i ZeroBytes(const int* values) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i* at = reinterpret_cast<const __m128i*>(values);
    auto tests = [&](int i) { return _mm_cmpeq_epi32(_mm_loadu_si128(at + i), zero); };
    return _mm_packs_epi16(_mm_packs_epi32(tests(0), tests(1)), _mm_packs_epi32(tests(2), tests(3)));
}
#endif

template <typename Value>
uint64_t NonZeroMask(const Value* values) {
#if defined(__SSE2__)
    // Sixteen values a step, one bit each.
    uint64_t zeros = 0;
    for (int group = 0; group < 4; ++group)
        zeros |= uint64_t(uint32_t(_mm_movemask_epi8(ZeroBytes(values + 16 * group)))) << (16 * group);
    return ~zeros;
#else
    uint64_t mask = 0;
    for (int k = 0; k < 64; ++k) mask |= uint64_t(values[k] != 0) << k;
    return mask;
#endif
}
}  // namespace

uint64_t VQH263NonZeroMask(const int16_t* values) { return NonZeroMask(values); }

uint64_t VQH263NonZeroMask(const int* values) { return NonZeroMask(values); }

void VQH263Dequantize(const int* levels, int* coefficients, int quantizer, bool intra) {
    int first = 0;
    if (intra) {
        coefficients[0] = levels[0] * 8;
        first = 1;
    }
    for (int k = first; k < 64; ++k) {
        int level = levels[k];
        if (level == 0) {
            coefficients[k] = 0;
            continue;
        }
        int magnitude = quantizer * (2 * std::abs(level) + 1) - (quantizer % 2 == 0 ? 1 : 0);
        coefficients[k] = level < 0 ? -magnitude : magnitude;
    }
}

void VQH263DecodeBlock(const int16_t* levels, int quantizer, bool intra, int* block) {
    const int even = quantizer % 2 == 0 ? 1 : 0;
    auto dequantize = [&](int level) {
        const int magnitude = quantizer * (2 * std::abs(level) + 1) - even;
        return double(level < 0 ? -magnitude : magnitude);
    };
    // The levels not 0, found sixteen at a time; the DC apart.
    const uint64_t ac = VQH263NonZeroMask(levels) & ~uint64_t(1);
    const double dc = intra ? double(levels[0] * 8) : levels[0] != 0 ? dequantize(levels[0]) : 0.0;
    if (ac == 0) {
        // A DC value alone comes out flat (as in VQH263InverseDCT).
        const int flat = RoundHalfAway(dc * 0.3535534 * 0.3535534);
        std::fill(block, block + 64, flat);
        return;
    }
    // The values in raster order, and a bit for each row that holds any: only those rows
    // are read, and only they are cleared first.
    unsigned rows = dc != 0.0 ? 1u : 0u;
    for (uint64_t left = ac; left != 0; left &= left - 1) rows |= 1u << (kH263Zigzag[__builtin_ctzll(left)] >> 3);
    double in[64];
    for (unsigned left = rows; left != 0; left &= left - 1) {
        double* row = in + 8 * __builtin_ctz(left);
        std::fill(row, row + 8, 0.0);
    }
    in[0] = dc;
    for (uint64_t left = ac; left != 0; left &= left - 1) {
        const int k = __builtin_ctzll(left);
        in[kH263Zigzag[k]] = dequantize(levels[k]);
    }
    // A row of zeros gives zeros: its pass is left out.
    double after[64];
    for (int row = 0; row < 8; ++row) {
        if (rows & (1u << row)) Inverse8(in + row * 8, 1, after + row * 8, 1);
        else std::fill(after + row * 8, after + row * 8 + 8, 0.0);
    }
#if defined(__SSE2__)
    // The columns two at a time, and their rounding as RoundHalfAway's.
    const __m128d half = _mm_set1_pd(0.5), minusHalf = _mm_set1_pd(-0.5);
    for (int column = 0; column < 8; column += 2) {
        __m128d x[8], y[8];
        for (int j = 0; j < 8; ++j) x[j] = _mm_loadu_pd(after + j * 8 + column);
        Inverse8(x, 1, y, 1);
        for (int j = 0; j < 8; ++j) {
            const __m128i whole = _mm_cvttpd_epi32(y[j]);
            const __m128d fraction = _mm_sub_pd(y[j], _mm_cvtepi32_pd(whole));
            // The comparisons give all ones (-1) per lane: their low words, in the low lanes.
            const __m128i up = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpge_pd(fraction, half)), 0x08);
            const __m128i down = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmple_pd(fraction, minusHalf)), 0x08);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(block + j * 8 + column),
                             _mm_add_epi32(_mm_sub_epi32(whole, up), down));
        }
    }
#else
    double out[64];
    for (int column = 0; column < 8; ++column) Inverse8(after + column, 8, out + column, 8);
    for (int i = 0; i < 64; ++i) block[i] = RoundHalfAway(out[i]);
#endif
}
