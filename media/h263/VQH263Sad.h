#pragma once
// The sum of absolute differences of two 16x16 luma blocks, the cost of the motion
// search. The sum stops as soon as it passes the limit and then answers INT_MAX. The
// plain form is the reference of the vector form (SSE2), which checks the limit after
// every fourth row: both answer the same. A stride of 0 compares every row with the same row.

#include <cstdint>

int VQH263Sad16(const uint8_t* a, int strideA, const uint8_t* b, int strideB, int limit);
int VQH263Sad16Plain(const uint8_t* a, int strideA, const uint8_t* b, int strideB, int limit);
// The sum of absolute differences of two 8x8 blocks, without a limit.
int VQH263Sad8(const uint8_t* a, int strideA, const uint8_t* b, int strideB);
int VQH263Sad8Plain(const uint8_t* a, int strideA, const uint8_t* b, int strideB);
// The sums of absolute differences of the four 8x8 quarters of two 16x16 blocks, in
// raster order (top left, top right, bottom left, bottom right), without a limit.
void VQH263Sad16Quarters(const uint8_t* a, int strideA, const uint8_t* b, int strideB, int* sums);
void VQH263Sad16QuartersPlain(const uint8_t* a, int strideA, const uint8_t* b, int strideB, int* sums);
