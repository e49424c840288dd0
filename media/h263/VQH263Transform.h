#pragma once
// The 8x8 transform and quantiser of the H.263 encoder. Blocks are 64 integers in raster
// order (row x 8 + column); coefficients and levels are kept in zigzag order.
//
// The forward transform is the orthonormal DCT-II (the DC coefficient is the block sum
// / 8) in single precision, each result truncated toward zero; the inverse runs in
// double precision and rounds halves away from zero. Both factor the eight-point
// transform the same way; the forward transform takes the columns first, then the rows,
// the inverse the rows first, then the columns.

#include <cstddef>
#include <cstdint>

// Forward transform of one block into zigzag-ordered coefficients. The plain form is the
// reference of the vector form (SSE2), which gives the same floats lane by lane.
void VQH263ForwardDCT(const int* block, int* coefficients);
void VQH263ForwardDCTPlain(const int* block, int* coefficients);
// The same for the 8 x 8 bytes of a source block less those of a prediction (or, with
// no prediction, the source's own samples), straight from where they lie: the values of
// VQH263ForwardDCT of that difference.
void VQH263ForwardDCTBytes(const uint8_t* source, size_t stride, const uint8_t* prediction, size_t predictionStride,
                           int16_t* coefficients);
// Inverse transform of zigzag-ordered values into one block. The plain form transforms
// every block; the other gives a block of a DC value alone at once (the same values).
void VQH263InverseDCT(const int* coefficients, int* block);
void VQH263InverseDCTPlain(const int* coefficients, int* block);

// A bit for each of a block's 64 values that is not 0 (bit k for value k).
uint64_t VQH263NonZeroMask(const int16_t* values);
uint64_t VQH263NonZeroMask(const int* values);

// Levels clip at +-1023, which the 11-bit escape holds.
inline constexpr int kH263LevelLimit = 1023;
// Intra: DC level = coefficient / 8 clamped to 1..254, other levels |c| / (2 QP).
// Inter: (|c| - QP / 2) / (2 QP), all divisions truncating.
void VQH263Quantize(const int* coefficients, int* levels, int quantizer, bool intra);
// The same from the 16-bit coefficients the encoder keeps (differences of bytes).
void VQH263Quantize(const int16_t* coefficients, int* levels, int quantizer, bool intra);
// |value| = QP (2 |level| + 1), less 1 for an even QP; an intra DC is level x 8.
void VQH263Dequantize(const int* levels, int* coefficients, int quantizer, bool intra);
// Dequantisation and inverse transform of one block's zigzag-ordered levels: the values
// of VQH263Dequantize then VQH263InverseDCT, with the work of the rows of zeros left out.
void VQH263DecodeBlock(const int16_t* levels, int quantizer, bool intra, int* block);
// The largest sum of the magnitudes of an inter block's samples (a residual) whose
// levels are all 0 at the quantiser: no coefficient of the orthonormal transform passes a
// quarter of that sum, and an inter level is 0 below 2 QP + QP / 2. A quarter is kept for
// the rounding of the floats.
inline constexpr int VQH263ZeroBlockBound(int quantizer) { return 4 * (2 * quantizer + quantizer / 2) - 1; }
