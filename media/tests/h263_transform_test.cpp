/*
 * Checks the building blocks of the H.263 coder (transform, quantiser, block sums, half-pel planes
 * and code tables) against references that are slower but easier to trust. A reference is either
 * written out in the test from its formula or is one of the library's own Plain functions, which
 * the fast forms must match exactly. Sample blocks are in raster order while coefficients and
 * levels are in zigzag scan order, so position 0 is the DC in both. The random generators have
 * fixed seeds: a trial number printed by a failure can be run again with the same standard library
 * and meets the same input.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "media/h263/VQH263Sad.h"
#include "media/h263/VQH263Tables.h"
#include "media/h263/VQH263Transform.h"
#include "media/h263/VQRenderCodecH263Encoder.h"

namespace {
// The orthonormal 2-D DCT-II, straight from its definition, in raster order.
std::vector<double> DirectDCT(const int* block) {
    // The result is indexed by v * 8 + u, vertical frequency first, and is neither rounded nor put
    // into scan order; the caller has to map a scan position to it.
    std::vector<double> out(64);
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u) {
            double sum = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    sum += block[y * 8 + x] * std::cos((2 * x + 1) * u * M_PI / 16) * std::cos((2 * y + 1) * v * M_PI / 16);
            // These factors make the transform orthonormal. A flat block of 128 gives a DC of 64 *
            // 128 * 0.125 = 1024, so the DC is eight times the mean sample.
            double cu = u ? 0.5 : std::sqrt(0.125), cv = v ? 0.5 : std::sqrt(0.125);
            out[size_t(v * 8 + u)] = cu * cv * sum;
        }
    return out;
}
}  // namespace

// Truncation towards zero loses less than one unit a coefficient, and the extra 0.01 in the bound
// leaves room for float error near a whole number. The inverse is then fed the truncated
// coefficients, so its error includes that loss.
TEST(VQH263Transform, ForwardMatchesTheDefinitionAndInverseUndoesIt) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pixel(0, 255), residual(-255, 255);
    for (int trial = 0; trial < 500; ++trial) {
        int block[64], coefficients[64], back[64];
        // Odd trials take samples as an intra block has them, even trials signed differences as an
        // inter block has them.
        for (int& v : block) v = trial % 2 ? pixel(random) : residual(random);
        VQH263ForwardDCT(block, coefficients);
        std::vector<double> direct = DirectDCT(block);
        // The forward transform writes in scan order: k is the scan position, and kH263Zigzag[k]
        // is the raster position of the same coefficient in the direct result.
        for (int k = 0; k < 64; ++k)
            ASSERT_LE(std::abs(coefficients[k] - direct[kH263Zigzag[k]]), 1.01) << "trial " << trial << " k " << k;
        VQH263InverseDCT(coefficients, back);
        // The forward transform truncates: at most a few units back, never more.
        for (int i = 0; i < 64; ++i) ASSERT_LE(std::abs(back[i] - block[i]), 2) << "trial " << trial << " i " << i;
    }
}

TEST(VQH263Transform, FastFormsMatchThePlainForms) {
    // The vector forward transform must give the plain one's truncated floats, and the
    // inverse's shortcut for a DC alone the full transform's rounding (halves included).
    std::mt19937 random(11);
    std::uniform_int_distribution<int> residual(-255, 255), level(-2047, 2047), position(1, 63);
    for (int trial = 0; trial < 2000; ++trial) {
        int block[64], fast[64], plain[64];
        // Three kinds of block in turn: the full residual range, extremes of 255 and -255 alone,
        // and small values from -15 to 15, whose coefficients lie near zero.
        for (int& v : block) v = trial % 3 == 0 ? residual(random) : trial % 3 == 1 ? (residual(random) > 0 ? 255 : -255) : residual(random) / 16;
        VQH263ForwardDCT(block, fast);
        VQH263ForwardDCTPlain(block, plain);
        for (int k = 0; k < 64; ++k) ASSERT_EQ(fast[k], plain[k]) << "trial " << trial << " k " << k;

        int values[64] = {};
        // The first 1000 trials walk the DC from -500 to 499. A DC alone gives DC / 8 in each
        // sample, so 4 gives 0.5, a half to round. Such halves need a DC of 4 modulo 8, which
        // falls on trials divisible by 4, so the line below leaves them without another
        // coefficient.
        values[0] = trial < 1000 ? trial - 500 : level(random);
        if (trial % 4 == 3) values[position(random)] = level(random);  // not a DC alone
        VQH263InverseDCT(values, fast);
        VQH263InverseDCTPlain(values, plain);
        for (int i = 0; i < 64; ++i) ASSERT_EQ(fast[i], plain[i]) << "trial " << trial << " i " << i;
    }
}

TEST(VQH263Transform, ByteAndNarrowFormsMatchTheWideForms) {
    // The encoder transforms bytes where they lie (a source less a prediction, or the
    // source alone) and quantises 16-bit coefficients: each must give what the transform
    // and the quantiser of whole integers give, at the extremes of the bytes too.
    std::mt19937 random(17);
    std::uniform_int_distribution<int> byte(0, 255), stride(8, 40), pick(0, 3), quantizer(1, 31);
    for (int trial = 0; trial < 2000; ++trial) {
        // The two strides are drawn apart, so a form that stepped one plane by the other's stride
        // would give wrong differences. The buffers hold eight full rows of their own stride.
        const size_t sourceStride = size_t(stride(random)), predictionStride = size_t(stride(random));
        std::vector<uint8_t> source(8 * sourceStride), prediction(8 * predictionStride);
        const int kind = pick(random);
        // Kind 0 sets random bytes against a prediction of 100 to 107. Kind 1 sets 255 against 0
        // or 255, for differences at the top of the range. Kinds 2 and 3 keep both sides within
        // 100 to 107, for residuals of at most 7 either way.
        for (uint8_t& v : source) v = uint8_t(kind == 0 ? byte(random) : kind == 1 ? 255 : byte(random) / 32 + 100);
        for (uint8_t& v : prediction) v = uint8_t(kind == 1 ? (byte(random) & 1) * 255 : byte(random) / 32 + 100);
        // Each fifth trial passes a null prediction, which stands for the source alone. The same
        // flag later selects the intra rules of the quantiser.
        const bool predicted = trial % 5 != 0;
        int block[64], wide[64];
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i)
                block[j * 8 + i] = source[size_t(j) * sourceStride + size_t(i)] -
                                   (predicted ? prediction[size_t(j) * predictionStride + size_t(i)] : 0);
        VQH263ForwardDCTPlain(block, wide);
        // Sixteen bits are enough: an orthonormal transform gives no coefficient larger than the
        // root of the block's summed squares, which is at most 8 * 255 = 2040 here.
        int16_t narrow[64];
        VQH263ForwardDCTBytes(source.data(), sourceStride, predicted ? prediction.data() : nullptr, predictionStride,
                              narrow);
        for (int k = 0; k < 64; ++k) ASSERT_EQ(narrow[k], wide[k]) << "trial " << trial << " k " << k;

        const int q = quantizer(random);
        const bool intra = !predicted;
        int fromWide[64], fromNarrow[64];
        VQH263Quantize(wide, fromWide, q, intra);
        VQH263Quantize(narrow, fromNarrow, q, intra);
        for (int k = 0; k < 64; ++k) ASSERT_EQ(fromNarrow[k], fromWide[k]) << "trial " << trial << " k " << k;
    }
}

// Bit k of the mask stands for position k, for both the int and the 16-bit input.
TEST(VQH263Transform, NonZeroMaskHasABitForEachValueNotZero) {
    std::mt19937 random(19);
    std::uniform_int_distribution<int> value(-3, 3), count(0, 64), position(0, 63);
    for (int trial = 0; trial < 500; ++trial) {
        int wide[64] = {};
        int16_t narrow[64] = {};
        for (int n = count(random); n > 0; --n) {
            // Each seventh trial writes to positions 62 and 63 alone, to exercise the top bits of
            // the mask.
            const int at = trial % 7 == 0 ? 63 - n % 2 : position(random);
            // Each third trial uses values from -32768 to -32762. The low byte of -32768 is zero,
            // so a test of half the value would miss it.
            wide[at] = narrow[at] = int16_t(trial % 3 == 0 ? -32768 + value(random) + 3 : value(random));
        }
        uint64_t expected = 0;
        // The mask is worked out from the finished array because a later write can put a zero over
        // an earlier value. The cast must come before the shift: an int cannot be shifted by up to
        // 63 places.
        for (int k = 0; k < 64; ++k) expected |= uint64_t(wide[k] != 0) << k;
        ASSERT_EQ(VQH263NonZeroMask(wide), expected) << trial;
        ASSERT_EQ(VQH263NonZeroMask(narrow), expected) << trial;
    }
}

TEST(VQH263Transform, DecodeBlockIsDequantisationThenTheFullInverse) {
    // The reconstruction's block decoding leaves out the rows of zeros: its values must
    // be those of the two steps it stands for, for sparse and full blocks, intra or not,
    // odd and even quantisers.
    std::mt19937 random(13);
    std::uniform_int_distribution<int> level(-40, 40), position(0, 63), count(0, 64), dc(1, 254), quantizer(1, 31);
    for (int trial = 0; trial < 3000; ++trial) {
        const bool intra = trial % 2 == 1;
        const int q = quantizer(random);
        int16_t levels[64] = {};
        int wide[64] = {};
        // A third of the trials write up to 64 levels and the others at most 8, so that both
        // crowded blocks and blocks with many zero rows occur. A position may be drawn twice, and
        // then the last level stays.
        for (int n = count(random) / (trial % 3 == 0 ? 1 : 8); n > 0; --n) levels[position(random)] = int16_t(level(random));
        // Set after the loop, so that a random level cannot replace it: an intra DC level has to
        // lie within 1 to 254.
        if (intra) levels[0] = int16_t(dc(random));
        for (int k = 0; k < 64; ++k) wide[k] = levels[k];
        int coefficients[64], expected[64], decoded[64];
        VQH263Dequantize(wide, coefficients, q, intra);
        VQH263InverseDCTPlain(coefficients, expected);
        VQH263DecodeBlock(levels, q, intra, decoded);
        for (int i = 0; i < 64; ++i) ASSERT_EQ(decoded[i], expected[i]) << "trial " << trial << " i " << i;
    }
}

// Follows one value through all four steps: 128 in each sample gives a DC of 1024, a level of 1024
// / 8 = 128, a DC of 1024 again and 1024 / 8 = 128 in each sample. The quantiser of 5 plays no
// part, since the intra DC has a fixed step of 8.
TEST(VQH263Transform, FlatBlockIsOneDCLevel) {
    int block[64], coefficients[64], levels[64];
    std::fill(block, block + 64, 128);
    VQH263ForwardDCT(block, coefficients);
    EXPECT_EQ(coefficients[0], 1024);
    for (int k = 1; k < 64; ++k) EXPECT_EQ(coefficients[k], 0) << k;
    VQH263Quantize(coefficients, levels, 5, true);
    EXPECT_EQ(levels[0], 128);
    int rebuilt[64], pixels[64];
    VQH263Dequantize(levels, rebuilt, 5, true);
    VQH263InverseDCT(rebuilt, pixels);
    for (int v : pixels) EXPECT_EQ(v, 128);
}

TEST(VQH263Transform, QuantiserRules) {
    // Intra levels are |c| / (2 * QP), truncated: 47 / 16 gives 2. Inter levels first take off QP
    // / 2: (100 - 5) / 20 gives 4. The sign is put back afterwards, and the magnitude stops at
    // 1023, as for 5000 / 2.
    struct Case {
        bool intra;
        int quantizer, coefficient, level;
    } quantize[] = {
        {false, 31, 10, 0}, {false, 10, 100, 4},     {false, 10, -100, -4}, {false, 1, 2040, 1020},
        {true, 8, 40, 2},   {true, 8, -47, -2},      {true, 1, 5000, 1023}, {true, 1, -5000, -1023},
    };
    for (const Case& c : quantize) {
        int coefficients[64] = {}, levels[64];
        // A valid intra DC, 800 / 8 = 100, kept apart from the coefficient under test at position
        // 5, which follows the AC rule.
        coefficients[0] = 800;
        coefficients[5] = c.coefficient;
        VQH263Quantize(coefficients, levels, c.quantizer, c.intra);
        EXPECT_EQ(levels[5], c.level) << c.intra << " QP " << c.quantizer << " c " << c.coefficient;
    }
    // Intra DC: coefficient / 8, kept within 1..254.
    for (auto [dc, level] : {std::pair{4, 1}, {1024, 128}, {2040, 254}, {-80, 1}}) {
        // 4 / 8 truncates to 0 and is raised to 1, as is the negative -10, while 2040 / 8 = 255 is
        // lowered to 254. The bit writer's 11111111 already stands for a level of 128, so 255
        // cannot be a level.
        int coefficients[64] = {dc}, levels[64];
        VQH263Quantize(coefficients, levels, 3, true);
        EXPECT_EQ(levels[0], level) << dc;
    }
    // A level other than 0 comes back as QP * (2 * |level| + 1), less 1 when QP is even, with its
    // sign: 7 * 7 = 49 for QP 7, and 8 * 7 - 1 = 55 for QP 8. Level 0 stays 0. The largest case,
    // 31 * 2047 = 63457, does not fit 16 bits, so the result has to be an int.
    struct Back {
        int quantizer, level, value;
    } dequantize[] = {{8, -3, -55}, {7, 3, 49}, {8, 0, 0}, {31, 1023, 31 * 2047}, {2, -1, -5}};
    for (const Back& c : dequantize) {
        int levels[64] = {}, coefficients[64];
        levels[9] = c.level;
        VQH263Dequantize(levels, coefficients, c.quantizer, false);
        EXPECT_EQ(coefficients[9], c.value) << c.quantizer << " " << c.level;
    }
}

TEST(VQH263Transform, QuantiserQuotientsAreExactEverywhere) {
    // The quantiser divides by multiplying: every coefficient a block of bytes can give,
    // and a few beyond, at every quantiser, against the division itself.
    for (int quantizer = 1; quantizer <= 31; ++quantizer) {
        for (bool intra : {false, true}) {
            int16_t narrow[64] = {};
            int wide[64] = {}, levels[64], narrowLevels[64];
            wide[0] = narrow[0] = 800;
            for (int c = -4100; c <= 4100; ++c) {
                wide[9] = narrow[9] = int16_t(c);
                VQH263Quantize(wide, levels, quantizer, intra);
                VQH263Quantize(narrow, narrowLevels, quantizer, intra);
                // The bound is the smallest magnitude that gives level 1. For an inter block at
                // quantiser 10 it is 20 + 5 = 25: 24 gives 0, and 25 gives (25 - 5) / 20 = 1.
                const int absolute = std::abs(c), bound = 2 * quantizer + (intra ? 0 : quantizer / 2);
                const int magnitude =
                    absolute < bound ? 0 : std::min((absolute - (intra ? 0 : quantizer / 2)) / (2 * quantizer), 1023);
                ASSERT_EQ(levels[9], c < 0 ? -magnitude : magnitude) << quantizer << " " << intra << " " << c;
                ASSERT_EQ(narrowLevels[9], levels[9]) << quantizer << " " << intra << " " << c;
            }
            // These go to the int form alone, as they do not fit 16 bits. Even at quantiser 31 the
            // quotient is above 270000, so each must end at the limit of 1023 without overflowing
            // on the way.
            for (int c : {1 << 24, (1 << 24) - 1, 40000000}) {
                wide[9] = c;
                VQH263Quantize(wide, levels, quantizer, intra);
                ASSERT_EQ(levels[9], 1023) << quantizer << " " << c;
            }
        }
    }
}

TEST(VQH263Transform, ResidualWithinTheZeroBoundQuantisesToNothing) {
    // The worst blocks for the bound: the whole sum on one sample, and the sum spread with
    // the signs of one basis function (whose coefficient then takes all of it); and
    // random ones. Each within the bound gives only zero levels at that quantiser.
    std::mt19937 random(11);
    for (int quantizer = 1; quantizer <= 31; ++quantizer) {
        SCOPED_TRACE(quantizer);
        const int bound = VQH263ZeroBlockBound(quantizer);
        // Joins all the levels with OR, so the result is 0 exactly when each level is 0, whatever
        // the signs.
        auto levelsOf = [&](const int* block) {
            int coefficients[64], levels[64];
            VQH263ForwardDCT(block, coefficients);
            VQH263Quantize(coefficients, levels, quantizer, false);
            int any = 0;
            for (int level : levels) any |= level;
            return any;
        };
        std::vector<std::vector<int>> blocks;
        // Steps of 9 walk the diagonal of the block from the first sample to the last.
        for (int sample = 0; sample < 64; sample += 9)
            for (int sign : {1, -1}) {
                std::vector<int> block(64, 0);
                block[size_t(sample)] = sign * std::min(bound, 255);
                blocks.push_back(block);
            }
        for (int u = 0; u < 8; u += 3)
            for (int v = 0; v < 8; v += 2) {
                std::vector<int> block(64, 0);
                int left = bound;
                for (int k = 0; k < 64 && left > 0; ++k) {
                    const double basis = std::cos((2 * (k % 8) + 1) * u * M_PI / 16) * std::cos((2 * (k / 8) + 1) * v * M_PI / 16);
                    // A little more than an even share, so that the whole sum is spent before the
                    // block ends. For a bound of 100 the share is 2 + 1 = 3: 33 samples take 3,
                    // one takes 1 and the rest stay 0.
                    const int magnitude = std::min({left, 255, (bound + 63) / 64 + 1});
                    block[size_t(k)] = basis >= 0 ? magnitude : -magnitude;
                    left -= magnitude;
                }
                blocks.push_back(block);
            }
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<int> block(64, 0);
            std::uniform_int_distribution<int> where(0, 63), sign(0, 1);
            // Steps of 1 to 7 with random signs may meet on one sample and cancel, so the block's
            // sum of magnitudes can end below the bound but not above it.
            for (int left = bound; left > 0;) {
                const int magnitude = std::min(left, 1 + where(random) % 7);
                block[size_t(where(random))] += sign(random) ? magnitude : -magnitude;
                left -= magnitude;
            }
            blocks.push_back(block);
        }
        for (const std::vector<int>& block : blocks) {
            int sum = 0;
            for (int v : block) sum += std::abs(v);
            // Checks the premise first: a block above the bound would prove nothing about it.
            ASSERT_LE(sum, bound);
            ASSERT_EQ(levelsOf(block.data()), 0);
        }
        // The bound is close: one sample in a corner, a little above it, gives a level.
        if (bound < 200) {
            // Looks for the smallest corner sample that gives a level. At quantiser 10 a level
            // needs a coefficient of 25, and the corner weighs at most 0.25 * cos(pi / 16)^2,
            // about 0.2405, so that sample is 104. With bounds under 200 the limit below stays
            // within 255, the largest residual.
            int first = bound + 1;
            std::vector<int> corner(64, 0);
            for (;; ++first) {
                corner[0] = first;
                if (levelsOf(corner.data()) != 0) break;
            }
            EXPECT_LE(first, bound * 11 / 10 + 2);
        }
    }
}

// Each fast form must return the same number as its plain form, also when a limit is given, so the
// search may use either without changing its choices.
TEST(VQH263Sad, VectorFormMatchesPlainForm) {
    std::mt19937 random(11);
    std::vector<uint8_t> a(48 * 40), b(48 * 40);
    for (int trial = 0; trial < 2000; ++trial) {
        int spread = trial % 3 == 0 ? 255 : 12;
        for (size_t i = 0; i < a.size(); ++i) {
            a[i] = uint8_t(random() % 256);
            b[i] = uint8_t(std::clamp(int(a[i]) + int(random() % (2 * spread + 1)) - spread, 0, 255));
        }
        // The largest offsets, 31 and 23, keep a 16 x 16 block within the 48 x 40 plane. The row
        // offset applies to a alone, so the two blocks are near copies when oy is 0 and otherwise
        // unrelated.
        int ox = int(random() % 32), oy = int(random() % 24);
        // A sum is at most 256 * 255 = 65280, so INT_MAX is out of reach, while limits below 20000
        // are often passed by unrelated blocks.
        int limit = trial % 4 == 0 ? INT_MAX : int(random() % 20000);
        ASSERT_EQ(VQH263Sad16(&a[size_t(oy * 48 + ox)], 48, &b[size_t(ox)], 48, limit),
                  VQH263Sad16Plain(&a[size_t(oy * 48 + ox)], 48, &b[size_t(ox)], 48, limit))
            << trial;
        // The copied block the search sums against its candidates answers the same.
        ASSERT_EQ(VQH263SadBlock16(&a[size_t(oy * 48 + ox)], 48).Sad(&b[size_t(ox)], 48, limit),
                  VQH263Sad16Plain(&a[size_t(oy * 48 + ox)], 48, &b[size_t(ox)], 48, limit))
            << trial;
        // The 8 x 8 form, between a plane and a packed block (the strides differ).
        ASSERT_EQ(VQH263Sad8(&a[size_t(oy * 48 + ox)], 48, &b[size_t(ox)], 8),
                  VQH263Sad8Plain(&a[size_t(oy * 48 + ox)], 48, &b[size_t(ox)], 8))
            << trial;
        // The four quarters of a 16 x 16 block, against a packed prediction (stride 16).
        int quarters[4], plainQuarters[4];
        VQH263Sad16Quarters(&a[size_t(oy * 48 + ox)], 48, &b[size_t(ox)], 16, quarters);
        VQH263Sad16QuartersPlain(&a[size_t(oy * 48 + ox)], 48, &b[size_t(ox)], 16, plainQuarters);
        for (int q = 0; q < 4; ++q) ASSERT_EQ(quarters[q], plainQuarters[q]) << trial << " quarter " << q;
        // Fixes the order of the quarters: index 1 is the upper right one, eight columns along in
        // both blocks.
        ASSERT_EQ(plainQuarters[1], VQH263Sad8Plain(&a[size_t(oy * 48 + ox + 8)], 48, &b[size_t(ox + 8)], 16)) << trial;
    }
}

// The odd sample 41 shows the rounding: halves go up, so 30 and 41 average to (30 + 41 + 1) >> 1 =
// 36.
TEST(VQH263Interpolation, HalfPelsAverageAndTheEdgesRepeat) {
    const uint8_t luma[4] = {10, 20, 30, 41};  // 2 x 2
    uint8_t out[12];
    VQRenderCodecH263Encoder::InterpolateImage(luma, 2, 2, out);
    // Three planes (the whole pixels are the luma's own): right half, lower half, diagonal half.
    const uint8_t expected[12] = {
        15, 20, 36, 41,  // the last column repeats its sample
        20, 31, 30, 41,  // the last row repeats its row
        25, 31, 36, 41,  // (10+20+30+41+2)>>2; the last column averages vertically only
    };
    for (int i = 0; i < 12; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

TEST(VQH263Interpolation, WideImagesMatchTheFormulaEverywhere) {
    // Wide enough for the sixteen-at-a-time path, with its last columns and row plain.
    const int width = 80, height = 7;
    std::mt19937 random(5);
    std::vector<uint8_t> luma(size_t(width * height)), out(luma.size() * 3);
    // Many samples are 255, so that sums of neighbours go well beyond a byte: four of them with
    // the rounding make 1022, which the fast path must hold before it shifts.
    for (uint8_t& v : luma) v = uint8_t(random() % 4 == 0 ? 255 : random() % 256);
    VQRenderCodecH263Encoder::InterpolateImage(luma.data(), width, height, out.data());
    auto at = [&](int x, int y) { return int(luma[size_t(y * width + x)]); };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int r = x + 1 < width ? x + 1 : x, b = y + 1 < height ? y + 1 : y;
            const int p = at(x, y), right = x + 1 < width ? (p + at(r, y) + 1) >> 1 : p;
            const int below = (p + at(x, b) + 1) >> 1;
            // In the last column the right neighbours would repeat the column itself, and (2p + 2q
            // + 2) >> 2 equals (p + q + 1) >> 1, so both branches follow one rule.
            const int diagonal =
                x + 1 < width ? (p + at(r, y) + at(x, b) + at(r, b) + 2) >> 2 : (p + at(x, b) + 1) >> 1;
            // The planes lie one after another in the output, each as large as the luma: right
            // half, lower half, then diagonal.
            const size_t i = size_t(y * width + x), plane = luma.size();
            ASSERT_EQ(std::vector<int>({out[i], out[plane + i], out[2 * plane + i]}),
                      std::vector<int>({right, below, diagonal}))
                << x << ", " << y;
        }
    }
}

// A decoder can tell where a code ends only if no code begins another, so each table is tested
// with whatever shares its place in the stream.
TEST(VQH263Tables, EveryTableIsAPrefixCode) {
    auto check = [](const std::vector<VQH263Code>& codes, const char* name) {
        double kraft = 0;
        for (size_t i = 0; i < codes.size(); ++i) {
            // Kraft's inequality: a code of n bits uses up 2^-n of the code space, and a prefix
            // code cannot use more than 1 in total.
            kraft += std::ldexp(1.0, -codes[i].bits);
            for (size_t j = 0; j < codes.size(); ++j) {
                // A shorter code j is skipped because the pair comes up again with the roles
                // exchanged. Codes of equal length are compared whole, so duplicates are found
                // too. For example 01 starts 011, as 011 shifted right by one is 01.
                if (i == j || codes[j].bits < codes[i].bits) continue;
                bool prefix = (codes[j].code >> (codes[j].bits - codes[i].bits)) == codes[i].code;
                EXPECT_FALSE(prefix) << name << " code " << i << " starts code " << j;
            }
        }
        EXPECT_LE(kraft, 1.0) << name;
    };
    // The two-dimensional table is read as one run of codes, so the count given here must match
    // its size.
    std::vector<VQH263Code> intra(&kH263IntraMCBPC[0][0], &kH263IntraMCBPC[0][0] + 8);
    intra.push_back({0x1, 9});  // stuffing
    check(intra, "intra MCBPC");
    std::vector<VQH263Code> inter(&kH263InterMCBPC[0][0], &kH263InterMCBPC[0][0] + 20);
    inter.push_back({0x1, 9});
    check(inter, "inter MCBPC");
    check(std::vector<VQH263Code>(kH263CBPY, kH263CBPY + 16), "CBPY");
    // Motion codes are followed by a sign bit, except the code of 0.
    std::vector<VQH263Code> motion{kH263MotionVector[0]};
    for (int i = 1; i <= 32; ++i)
        for (uint16_t sign : {0, 1})
            motion.push_back({uint16_t(kH263MotionVector[i].code << 1 | sign), uint8_t(kH263MotionVector[i].bits + 1)});
    check(motion, "MVD");
    // The escape goes in without a sign bit, since other fields follow it in the stream. It must
    // not begin any signed coefficient code, or a decoder would take that code for an escape.
    std::vector<VQH263Code> coefficients{kH263Escape};
    for (const VQH263CoefficientCode& c : kH263Coefficients)
        for (uint16_t sign : {0, 1}) coefficients.push_back({uint16_t(c.code.code << 1 | sign), uint8_t(c.code.bits + 1)});
    check(coefficients, "TCOEF");
}
