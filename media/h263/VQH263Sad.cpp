/*
 * Measures how far apart two pixel blocks are by adding up absolute byte differences, over 16x16,
 * over 8x8, and over the four 8x8 quarters of a 16x16. Each measure has a plain loop and a second
 * form that uses SSE2 when the build has it and otherwise calls the plain loop. The functions keep
 * no state, and only the 16x16 sums take a limit.
 */
#include "media/h263/VQH263Sad.h"

#include <climits>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

int VQH263Sad16Plain(const uint8_t* a, int strideA, const uint8_t* b, int strideB, int limit) {
    int sum = 0;
    for (int row = 0; row < 16; ++row, a += strideA, b += strideB) {
        for (int i = 0; i < 16; ++i) {
            sum += std::abs(int(a[i]) - int(b[i]));
            // A sum equal to the limit is still returned: with a limit of 100, 100 comes back and
            // 101 gives INT_MAX.
            if (sum > limit) return INT_MAX;
        }
    }
    return sum;
}

int VQH263Sad16(const uint8_t* a, int strideA, const uint8_t* b, int strideB, int limit) {
#if defined(__SSE2__)
    // Four rows between looks at the limit: a sum only grows, so looking less often
    // answers the same.
    int sum = 0;
    for (int group = 0; group < 4; ++group) {
        __m128i d = _mm_setzero_si128();
        for (int row = 0; row < 4; ++row, a += strideA, b += strideB)
            // psadbw gives two 64-bit partial sums of eight bytes each.
            d = _mm_add_epi64(d, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(b))));
        // Four rows give at most 4 x 8 x 255 = 8160 in each half, so the low 32 bits hold each
        // partial sum.
        sum += _mm_cvtsi128_si32(d) + _mm_cvtsi128_si32(_mm_srli_si128(d, 8));
        if (sum > limit) return INT_MAX;
    }
    return sum;
#else
    return VQH263Sad16Plain(a, strideA, b, strideB, limit);
#endif
}

int VQH263Sad8Plain(const uint8_t* a, int strideA, const uint8_t* b, int strideB) {
    int sum = 0;
    for (int row = 0; row < 8; ++row, a += strideA, b += strideB)
        for (int i = 0; i < 8; ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum;
}

int VQH263Sad8(const uint8_t* a, int strideA, const uint8_t* b, int strideB) {
#if defined(__SSE2__)
    // Two rows of eight in each register; psadbw sums each row.
    auto rows = [](const uint8_t* p, int stride) {
        // Loads just eight bytes a row, so nothing to the right of the block is read.
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + stride)));
    };
    __m128i d = _mm_setzero_si128();
    for (int row = 0; row < 8; row += 2, a += 2 * strideA, b += 2 * strideB)
        d = _mm_add_epi64(d, _mm_sad_epu8(rows(a, strideA), rows(b, strideB)));
    return _mm_cvtsi128_si32(d) + _mm_cvtsi128_si32(_mm_srli_si128(d, 8));
#else
    return VQH263Sad8Plain(a, strideA, b, strideB);
#endif
}

void VQH263Sad16QuartersPlain(const uint8_t* a, int strideA, const uint8_t* b, int strideB, int* sums) {
    for (int quarter = 0; quarter < 4; ++quarter) {
        // Quarter 1 starts 8 across, quarter 2 starts 8 down, and quarter 3 both.
        const int down = (quarter / 2) * 8, across = (quarter % 2) * 8;
        sums[quarter] = VQH263Sad8Plain(a + down * strideA + across, strideA, b + down * strideB + across, strideB);
    }
}

void VQH263Sad16Quarters(const uint8_t* a, int strideA, const uint8_t* b, int strideB, int* sums) {
#if defined(__SSE2__)
    // psadbw of a row of sixteen gives the sum of its left eight and of its right eight.
    for (int half = 0; half < 2; ++half) {
        // The sums start afresh for each half while a and b run on, so the second half begins at
        // row 8.
        __m128i d = _mm_setzero_si128();
        for (int row = 0; row < 8; ++row, a += strideA, b += strideB)
            d = _mm_add_epi64(d, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(b))));
        // The first eight bytes of a row load into the low lane, so the low sum is the left
        // quarter's.
        sums[2 * half] = _mm_cvtsi128_si32(d);
        sums[2 * half + 1] = _mm_cvtsi128_si32(_mm_srli_si128(d, 8));
    }
#else
    VQH263Sad16QuartersPlain(a, strideA, b, strideB, sums);
#endif
}
