#pragma once
// The sum of absolute differences of two 16x16 luma blocks, the cost of the motion
// search. The sum stops as soon as it passes the limit and then answers INT_MAX. The
// plain form is the reference of the vector form (SSE2), which checks the limit after
// every fourth row: both answer the same. A stride of 0 compares every row with the same row.

#include <climits>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

int VQH263Sad16(const uint8_t* a, int strideA, const uint8_t* b, int strideB, int limit);
int VQH263Sad16Plain(const uint8_t* a, int strideA, const uint8_t* b, int strideB, int limit);
// The sum of absolute differences of two 8x8 blocks, without a limit.
int VQH263Sad8(const uint8_t* a, int strideA, const uint8_t* b, int strideB);
int VQH263Sad8Plain(const uint8_t* a, int strideA, const uint8_t* b, int strideB);
// The sums of absolute differences of the four 8x8 quarters of two 16x16 blocks, in
// raster order (top left, top right, bottom left, bottom right), without a limit.
void VQH263Sad16Quarters(const uint8_t* a, int strideA, const uint8_t* b, int strideB, int* sums);
void VQH263Sad16QuartersPlain(const uint8_t* a, int strideA, const uint8_t* b, int strideB, int* sums);

// A 16x16 block copied once for many sums against it (the motion search's macroblock
// against its candidates): Sad answers what VQH263Sad16 answers with the block as its
// first operand, and is inlined where it is called.
class VQH263SadBlock16 {
public:
    VQH263SadBlock16(const uint8_t* block, int stride) {
        for (int row = 0; row < 16; ++row) std::memcpy(m_rows + 16 * row, block + row * stride, 16);
    }
    int Sad(const uint8_t* other, int stride, int limit) const {
#if defined(__SSE2__)
        int sum = 0;
        for (int group = 0; group < 4; ++group) {
            __m128i d = _mm_setzero_si128();
            for (int row = 4 * group; row < 4 * group + 4; ++row, other += stride)
                d = _mm_add_epi64(d, _mm_sad_epu8(_mm_load_si128(reinterpret_cast<const __m128i*>(m_rows + 16 * row)),
                                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(other))));
            sum += _mm_cvtsi128_si32(d) + _mm_cvtsi128_si32(_mm_srli_si128(d, 8));
            if (sum > limit) return INT_MAX;
        }
        return sum;
#else
        return VQH263Sad16Plain(m_rows, 16, other, stride, limit);
#endif
    }

private:
    alignas(16) uint8_t m_rows[256];
};
