#pragma once
// The variable-length codes of baseline H.263 that the Sorenson encoder writes: the
// macroblock type and chroma pattern (I and P pictures), the luma pattern, the motion
// vector difference and the transform coefficients, and the zigzag scan.

#include <cstdint>

struct VQH263Code {
    uint16_t code;
    uint8_t bits;
};

// The zigzag scan: the raster position (row x 8 + column) of each coefficient in order.
extern const uint8_t kH263Zigzag[64];

// MCBPC of I pictures, by chroma pattern (bit 1 Cb, bit 0 Cr): INTRA, then INTRA_Q.
extern const VQH263Code kH263IntraMCBPC[2][4];
// MCBPC of P pictures, by macroblock type (0 INTER, 1 INTER_Q, 2 INTER4V, 3 INTRA,
// 4 INTRA_Q) and chroma pattern.
extern const VQH263Code kH263InterMCBPC[5][4];
// CBPY by the four luma bits (bit 3 the first block) of an intra macroblock; inter
// macroblocks look up the bits inverted.
extern const VQH263Code kH263CBPY[16];
// The motion vector difference by its magnitude in half pixels, 0..32; every code but
// that of 0 is followed by a sign bit.
extern const VQH263Code kH263MotionVector[33];

// The transform coefficient events: (last, run, level) and their codes. Events not in
// the table are escaped.
struct VQH263CoefficientCode {
    uint8_t last;
    uint8_t run;
    uint8_t level;
    VQH263Code code;
};
inline constexpr int kH263CoefficientCodeCount = 102;
extern const VQH263CoefficientCode kH263Coefficients[kH263CoefficientCodeCount];
inline constexpr VQH263Code kH263Escape = {0x3, 7};

// The index into kH263Coefficients of an event, or -1 when it has no code of its own
// (levels of 13 and above and runs of 64 and above are never looked up).
int VQH263FindCoefficientCode(int last, int run, int level);
