#include "media/h263/VQH263Transform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "media/h263/VQH263Tables.h"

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

// The eight-point inverse transform.
void Inverse8(const double* x, int inStride, double* y, int outStride) {
    const double c = 0.7071068;
    double x0 = x[0], x1 = x[inStride], x2 = x[2 * inStride], x3 = x[3 * inStride];
    double x4 = x[4 * inStride], x5 = x[5 * inStride], x6 = x[6 * inStride], x7 = x[7 * inStride];
    double p = x1 * 0.0975452 - x7 * 0.4903926, q = x1 * 0.4903926 + x7 * 0.0975452;
    double r = x5 * 0.4157348 - x3 * 0.2777851, s = x3 * 0.4157348 + x5 * 0.2777851;
    double v = (x0 + x4) * 0.3535534, a = (x0 - x4) * 0.3535534;
    double w = x2 * 0.1913417 - x6 * 0.4619398, z = x2 * 0.4619398 + x6 * 0.1913417;
    double P = r + p, O = p - r, D = q - s, T = q + s;
    double M = (D - O) * c, N = (D + O) * c;
    double C = z + v, E = w + a, F = a - w, G = v - z;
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

void VQH263ForwardDCT(const int* block, int* coefficients) {
    float in[64], rows[64], out[64];
    for (int i = 0; i < 64; ++i) in[i] = float(block[i]);
    for (int row = 0; row < 8; ++row) Forward8(in + row * 8, 1, rows + row * 8, 1);
    for (int column = 0; column < 8; ++column) Forward8(rows + column, 8, out + column, 8);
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
    double in[64], rows[64], out[64];
    for (int k = 0; k < 64; ++k) in[kH263Zigzag[k]] = double(coefficients[k]);
    for (int row = 0; row < 8; ++row) Inverse8(in + row * 8, 1, rows + row * 8, 1);
    for (int column = 0; column < 8; ++column) Inverse8(rows + column, 8, out + column, 8);
    for (int i = 0; i < 64; ++i) block[i] = RoundHalfAway(out[i]);  // halves away from zero
}

void VQH263Quantize(const int* coefficients, int* levels, int quantizer, bool intra) {
    const int step = 2 * quantizer;
    int first = 0;
    if (intra) {
        levels[0] = std::clamp(coefficients[0] / 8, 1, 254);
        first = 1;
    }
    // Below this every level is 0: most coefficients end here without a division.
    const int zeroBelow = intra ? step : step + quantizer / 2;
    for (int k = first; k < 64; ++k) {
        int c = coefficients[k];
        int absolute = std::abs(c);
        if (absolute < zeroBelow) {
            levels[k] = 0;
            continue;
        }
        int magnitude = std::min((intra ? absolute : absolute - quantizer / 2) / step, kH263LevelLimit);
        levels[k] = c < 0 ? -magnitude : magnitude;
    }
}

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
