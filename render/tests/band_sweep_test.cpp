#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "render/raster/VQRasterBandSweep.h"
#include "render/raster/VQRasterFillStyle.h"

namespace {

struct PlainPiece {
    int32_t first, last;
    int64_t x, slope;
    int8_t direction;
    uint8_t flags;
    VQRasterFillStyle* styleA;
};

// The plain form: every piece's crossing in every row it reaches, in the order the pieces
// were added, then a stable sort by the clamped x.
std::vector<VQRasterCrossing> PlainRow(const std::vector<PlainPiece>& pieces, int32_t row) {
    std::vector<VQRasterCrossing> crossings;
    for (const PlainPiece& p : pieces) {
        if (row < p.first || row > p.last) continue;
        const int64_t x = p.x + int64_t(row - p.first) * p.slope;
        const int64_t limit = VQRasterBandSweep::kCoordinateLimit;
        crossings.push_back({int32_t(std::clamp(x, -limit, limit)), p.direction, p.flags, p.styleA, nullptr});
    }
    std::stable_sort(crossings.begin(), crossings.end(),
                     [](const VQRasterCrossing& a, const VQRasterCrossing& b) { return a.x < b.x; });
    return crossings;
}

}  // namespace

// The sweep gives every row's crossings in x order, and in the order the pieces were added
// among equal x, exactly as sorting each row afresh does: pieces that cross, run side by
// side, meet at one x, start and end inside the band, and run far beyond the coordinate
// limit. (Crossings of equal x out of entry order change which style a sub-sample shows.)
TEST(RasterBandSweep, RowsMatchSortingEachRowAfresh) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> pick(0, 99);
    VQRasterFillStyle styles[8];
    VQRasterBandSweep sweep;
    for (int round = 0; round < 300; ++round) {
        const int32_t firstRow = pick(rng) * 4, rows = 1 + pick(rng) % 40, lastRow = firstRow + rows - 1;
        std::vector<PlainPiece> pieces;
        const int count = pick(rng) % 60;
        for (int i = 0; i < count; ++i) {
            PlainPiece p;
            p.first = firstRow + pick(rng) % rows;
            p.last = std::min(lastRow, p.first + pick(rng) % rows);
            // Few distinct x and slopes, so that ties are common.
            p.x = int64_t(pick(rng) % 8) << 16;
            p.slope = int64_t(pick(rng) % 5 - 2) << 15;
            if (pick(rng) < 10) p.x += pick(rng) - 50;
            if (pick(rng) < 5) p.x = (pick(rng) < 50 ? -1 : 1) * (VQRasterBandSweep::kCoordinateLimit + (int64_t(pick(rng)) << 20));
            p.direction = int8_t(pick(rng) < 50 ? 1 : -1);
            p.flags = uint8_t(pick(rng) % 3);
            p.styleA = &styles[pick(rng) % 8];
            pieces.push_back(p);
        }
        sweep.Begin(firstRow, lastRow);
        for (const PlainPiece& p : pieces) sweep.Add(p.first, p.last, p.x, p.slope, p.direction, p.flags, p.styleA, nullptr);
        for (int32_t row = firstRow; row <= lastRow; ++row) {
            const std::vector<VQRasterCrossing> expected = PlainRow(pieces, row);
            const VQRasterBandSweep::Row got = sweep.NextRow();
            ASSERT_EQ(got.count, expected.size()) << "round " << round << " row " << row;
            for (uint32_t i = 0; i < got.count; ++i) {
                const VQRasterCrossing& c = got.crossings[uint32_t(got.order[i])];
                const int32_t x = int32_t(uint32_t(got.order[i] >> 32) ^ 0x80000000u);
                EXPECT_EQ(x, expected[i].x) << "round " << round << " row " << row << " at " << i;
                EXPECT_EQ(c.direction, expected[i].direction);
                EXPECT_EQ(c.flags, expected[i].flags);
                ASSERT_EQ(c.styleA, expected[i].styleA) << "round " << round << " row " << row << " at " << i;
            }
        }
    }
}

// Bands swept one after the other keep the order of the pieces that cross from one into the
// next; every row still matches sorting afresh, also where a band does not go on from the
// one swept before (then nothing is carried over), and with pieces that pass each other
// right at a band's edge.
TEST(RasterBandSweep, BandsCarryTheirOrderIntoTheNext) {
    constexpr int32_t kBandRows = 8;
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pick(0, 99);
    VQRasterFillStyle styles[8];
    VQRasterBandSweep sweep;
    for (int round = 0; round < 200; ++round) {
        const int32_t firstRow = pick(rng), lastRow = firstRow + 1 + pick(rng) % 40;
        std::vector<PlainPiece> pieces;
        const int count = pick(rng) % 80;
        for (int i = 0; i < count; ++i) {
            PlainPiece p;
            p.first = firstRow + pick(rng) % (lastRow - firstRow + 1);
            p.last = std::min(lastRow, p.first + pick(rng) % 30);
            p.x = int64_t(pick(rng) % 8) << 16;
            p.slope = int64_t(pick(rng) % 5 - 2) << 15;
            p.direction = int8_t(pick(rng) < 50 ? 1 : -1);
            p.flags = uint8_t(pick(rng) % 3);
            p.styleA = &styles[pick(rng) % 8];
            pieces.push_back(p);
        }
        bool follows = false;
        for (int32_t bandFirst = firstRow; bandFirst <= lastRow;) {
            const int32_t bandLast = std::min(lastRow, (bandFirst / kBandRows) * kBandRows + kBandRows - 1);
            // Now and then a band is skipped, so the next does not go on from the one swept.
            const bool skip = pick(rng) < 10;
            if (!skip) {
                sweep.Begin(bandFirst, bandLast, follows);
                for (const PlainPiece& p : pieces) {
                    if (p.last < bandFirst || p.first > bandLast) continue;
                    const int32_t first = std::max(bandFirst, p.first);
                    sweep.Add(std::max(bandFirst - 1, p.first), p.last, p.x + int64_t(first - p.first) * p.slope, p.slope,
                              p.direction, p.flags, p.styleA, nullptr);
                }
                for (int32_t row = bandFirst; row <= bandLast; ++row) {
                    const std::vector<VQRasterCrossing> expected = PlainRow(pieces, row);
                    const VQRasterBandSweep::Row got = sweep.NextRow();
                    ASSERT_EQ(got.count, expected.size()) << "round " << round << " row " << row;
                    for (uint32_t i = 0; i < got.count; ++i) {
                        const VQRasterCrossing& c = got.crossings[uint32_t(got.order[i])];
                        ASSERT_EQ(VQCrossingKeyX(got.order[i]), expected[i].x) << "round " << round << " row " << row;
                        ASSERT_EQ(c.direction, expected[i].direction);
                        ASSERT_EQ(c.styleA, expected[i].styleA) << "round " << round << " row " << row << " at " << i;
                    }
                }
            }
            follows = true;
            bandFirst = bandLast + 1;
        }
    }
}
