/*
 * Pins the integer results of the fixed-point tables, points, rectangles, trigonometry and
 * rectangle arrays. Where an outcome must be bit-exact it is compared by equality; where
 * interpolation or rounding may stray, it is compared with floating-point results under a stated
 * tolerance. The archive tests send a value through an in-memory file and compare the raw bytes as
 * well as the value read back, so a writer and a reader that share the same mistake still fail.
 * Angles are degrees in binary fixed point, mostly with 16 fraction bits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/archive/VQArchive.h"
#include "foundation/geometry/VQFixedMath.h"
#include "foundation/geometry/VQPoint.h"
#include "foundation/geometry/VQRect.h"
#include "foundation/geometry/VQRectArray.h"
#include "foundation/io/VQMemoryFile.h"

namespace {

constexpr int32_t kUnset = VQRect::kUnset;

// The inner scope ends the archive before the file's bytes are copied, and the flush puts pending
// output in the file before its length is read. swfTagMode matters for the result: a rectangle
// goes out here as a packed bit record.
template <typename T>
std::vector<uint8_t> WriteToBytes(const T& value) {
    VQMemoryFile file(256);
    {
        VQArchive archive(&file, VQArchive::store | VQArchive::swfTagMode);
        archive << value;
        archive.Flush();
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

// The bytes come in by value because the memory file takes a writable pointer; the parameter
// outlives both the file and the archive that read from it.
template <typename T>
T ReadFromBytes(std::vector<uint8_t> bytes) {
    VQMemoryFile file(bytes.data(), uint32_t(bytes.size()), false);
    VQArchive archive(&file, VQArchive::load | VQArchive::swfTagMode);
    T value;
    archive >> value;
    return value;
}

// Turns a number into 16.16 form, so Deg(30) is 1966080. The arctangent tests also use it for
// plain ratios: Deg(-3.5) is then the ratio -3.5, or -229376. Arguments must stay within about
// 32767 either way to fit 32 bits.
int32_t Deg(double degrees) { return int32_t(std::lround(degrees * 65536.0)); }

}  // namespace

TEST(VQFixedTables, GoldenEntries) {
    // Entry i holds sqrt(1 + (i/64)^2) with 20 fraction bits. Entry 48 is the ratio 0.75, whose
    // factor 1.25 gives 1310720. Entry 65 repeats entry 64, so reading one entry past the ratio 1
    // gives the same factor.
    EXPECT_EQ(VQFixedLengthTable[0], 1048576);
    EXPECT_EQ(VQFixedLengthTable[32], 1172344);
    EXPECT_EQ(VQFixedLengthTable[48], 1310720);
    EXPECT_EQ(VQFixedLengthTable[64], 1482910);
    EXPECT_EQ(VQFixedLengthTable[65], 1482910);
    // The sine entries are a quarter of a degree apart and scaled by 2^31. Entry 360 is sin 90,
    // exactly 2^31, which needs an unsigned type; entry 361 mirrors 359.
    EXPECT_EQ(VQFixedSineTable[0], 0u);
    EXPECT_EQ(VQFixedSineTable[1], 9370135u);
    EXPECT_EQ(VQFixedSineTable[4], 37478757u);
    EXPECT_EQ(VQFixedSineTable[120], 1073741824u);  // sin 30 is exactly one half
    EXPECT_EQ(VQFixedSineTable[359], 2147463205u);
    EXPECT_EQ(VQFixedSineTable[360], 2147483648u);
    EXPECT_EQ(VQFixedSineTable[361], 2147463205u);
}

TEST(VQFixedTables, EveryEntryMatchesItsDefinition) {
    // Long double carries enough bits that only exact boundaries could disagree; those
    // (sin 30) are pinned above.
    for (int i = 0; i <= 64; ++i) {
        // Lengths are rounded to the nearest integer, while the sines below are rounded down.
        // Swapping the two would shift many entries by one.
        long double v = std::sqrt(1.0L + (i / 64.0L) * (i / 64.0L)) * 1048576.0L;
        EXPECT_EQ(VQFixedLengthTable[i], int32_t(std::llround(v))) << i;
    }
    const long double pi = 3.141592653589793238462643383279502884L;
    for (int i = 0; i < 512; ++i) {
        // A computed sine a hair under one half would floor to 1073741823 instead of 1073741824,
        // so this entry can't be checked by the formula.
        if (i == 120) continue;
        long double v = std::floor(std::sin(i / 4.0L * pi / 180.0L) * 2147483648.0L);
        EXPECT_EQ(VQFixedSineTable[i], uint32_t(v)) << i;
    }
}

TEST(VQPoint, Lengths) {
    EXPECT_EQ(VQPoint(0, 0).Length(), 0);
    EXPECT_NEAR(VQPoint(3 * 65536, 4 * 65536).Length(), 5 * 65536, 8);
    EXPECT_EQ(VQPoint(-12345, 0).Length(), 12345);
    EXPECT_EQ(VQPoint(0, 777).Length(), 777);
    // (a, a) is a * sqrt 2, less the truncation of the interpolated 16.16 factor.
    EXPECT_EQ(VQPoint(1000, 1000).Length(), int32_t(int64_t(1000) * 1482910 >> 20));
    EXPECT_NEAR(VQPoint(100000, 100000).Length(), int32_t(int64_t(100000) * 1482910 >> 20), 3);
    // The two estimates are on different scales and can't replace each other: for the vector (10,
    // 4) one gives 5 and the other 12, which is 10 plus half of 4. The true length is about 10.8.
    EXPECT_EQ(VQPoint(0, 0).ApproxDistance(VQPoint(10, 4)), 5);
    EXPECT_EQ(VQPoint(10, 4).FastLength(), 12);
    EXPECT_EQ(VQPoint(-10, 4).FastLength(), 12);
    EXPECT_NEAR(VQPoint(10, 10).DistanceTo(VQPoint(13, 14)), 5, 0);
    // The smallest integer has no 32-bit negation; the length is still computed.
    EXPECT_EQ(VQPoint(INT32_MIN, 0).Length(), INT32_MIN);
}

TEST(VQPoint, InterpolateNormalizeScaleShift) {
    VQPoint out;
    VQPoint a(100, 200), b(300, -200);
    // The weight belongs to the object the method is called on: 0 gives b and 65536 gives a, the
    // reverse of the usual order. At one half, x is (100 + 300) / 2 = 200 and y is (200 - 200) / 2
    // = 0.
    EXPECT_EQ(a.Interpolate(out, b, 0), b);
    EXPECT_EQ(a.Interpolate(out, b, 65536), a);
    EXPECT_EQ(a.Interpolate(out, b, 32768), VQPoint(200, 0));

    VQPoint zero;
    // A vector of length zero has no direction, so it stays as it is instead of dividing by zero.
    zero.Normalize(100);
    EXPECT_EQ(zero, VQPoint(0, 0));
    VQPoint v(3000, 4000);
    v.Normalize(50);
    EXPECT_NEAR(v.x, 30, 1);
    EXPECT_NEAR(v.y, 40, 1);

    VQPoint s(1000, -1000);
    // The scale factor is 16.16, so 32768 is one half. The shift is a count of bits: 3 moved by 4
    // is 3 * 16 = 48.
    EXPECT_EQ(s.Scale(32768), VQPoint(500, -500));
    EXPECT_EQ(VQPoint(3, -3).Shifted(out, 4), VQPoint(48, -48));
}

TEST(VQRect, DefaultIsEmptyAndAnyUnsetFieldMeansEmpty) {
    VQRect r;
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_EQ(r.left, kUnset);
    EXPECT_TRUE(VQRect(0, 0, kUnset, 10).IsEmpty());
    // A rectangle of no size at a real position is not empty. Code that tests the width for zero
    // would wrongly drop single points from a union.
    EXPECT_FALSE(VQRect(0, 0, 0, 0).IsEmpty());
}

TEST(VQRect, UnionAndInclude) {
    VQRect r;
    r.UnionWith(VQRect(0, 0, 10, 10));
    EXPECT_EQ(r, VQRect(0, 0, 10, 10));
    VQRect e1, e2;
    e1.UnionWith(e2);
    EXPECT_TRUE(e1.IsEmpty());
    r.UnionWith(VQRect());
    EXPECT_EQ(r, VQRect(0, 0, 10, 10));
    // The result does not tell whether r changed: r grows here and the call still returns false.
    // The calls below that return true each start from an empty operand.
    EXPECT_FALSE(r.UnionWith(VQRect(-5, 2, 3, 20)));
    EXPECT_EQ(r, VQRect(-5, 0, 10, 20));

    VQRect u;
    EXPECT_TRUE(u.SetUnion(VQRect(), VQRect(4, 4, 4, 4)));
    EXPECT_EQ(u, VQRect(4, 4, 4, 4));

    VQRect p;
    EXPECT_TRUE(p.IncludePoint(VQPoint(5, 6)));
    EXPECT_EQ(p, VQRect(5, 6, 5, 6));
    EXPECT_FALSE(p.IncludePoint(VQPoint(-1, 9)));
    EXPECT_EQ(p, VQRect(-1, 6, 5, 9));
}

TEST(VQRect, Intersection) {
    struct Case {
        VQRect a, b, expected;
        bool valid;
    };
    // Disjoint rectangles give the zero rectangle, while an empty operand gives the unset one;
    // both return false. Edges are inclusive, so rectangles that share x = 10 meet in a valid
    // strip of zero width. In the last case left is max(0, 5) = 5, top is max(0, -5) = 0, right is
    // min(10, 15) = 10 and bottom is min(10, 5) = 5.
    const Case cases[] = {
        {VQRect(0, 0, 10, 10), VQRect(20, 20, 30, 30), VQRect(0, 0, 0, 0), false},
        {VQRect(0, 0, 10, 10), VQRect(), VQRect(), false},
        {VQRect(0, 0, 10, 10), VQRect(10, 0, 20, 10), VQRect(10, 0, 10, 10), true},
        {VQRect(0, 0, 10, 10), VQRect(5, -5, 15, 5), VQRect(5, 0, 10, 5), true},
    };
    for (const Case& c : cases) {
        VQRect r;
        EXPECT_EQ(r.SetIntersection(c.a, c.b), c.valid);
        EXPECT_EQ(r, c.expected);
    }
}

TEST(VQRect, PointsEdgesAndAnchors) {
    VQRect r(0, 0, 10, 20);
    EXPECT_TRUE(r.PtInRect(VQPoint(10, 20)));
    EXPECT_FALSE(r.PtInRect(VQPoint(11, 20)));
    VQPoint out;
    EXPECT_EQ(r.ClampPoint(out, VQPoint(-5, 50)), VQPoint(0, 20));
    // Indices 0 to 3 are the corners, starting at the left with the larger y; 4 to 7 are the
    // middles of the edges, and 8 is the centre. An index outside the range falls back to the
    // centre.
    const VQPoint anchors[] = {{0, 20}, {10, 20}, {10, 0}, {0, 0}, {5, 20}, {10, 10}, {5, 0}, {0, 10}, {5, 10}};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(r.GetAnchorPoint(out, i), anchors[i]) << i;
    EXPECT_EQ(r.GetAnchorPoint(out, 42), VQPoint(5, 10));

    VQRect n(10, 10, 0, 0);
    n.Normalize();
    EXPECT_EQ(n, VQRect(0, 0, 10, 10));
    n.Inflate(2, 3);
    EXPECT_EQ(n, VQRect(-2, -3, 12, 13));
    n.Deflate(2, 3);
    n.Offset(VQPoint(1, -1));
    EXPECT_EQ(n, VQRect(1, -1, 11, 9));
    // Validate and Normalize treat reversed edges differently: Normalize swaps them and keeps the
    // area, Validate reports false and sets the rectangle to zero.
    VQRect bad(5, 5, 0, 0);
    EXPECT_FALSE(bad.Validate());
    EXPECT_EQ(bad, VQRect(0, 0, 0, 0));
    EXPECT_EQ(RectCenter(VQRect(-3, -3, 0, 0)), VQPoint(-1, -1));  // truncated toward zero
}

TEST(VQRect, SwfRecordGoldenBytes) {
    struct Case {
        VQRect rect;
        std::vector<uint8_t> bytes;
    };
    // A record is a 5-bit width n, then left, right, top and bottom in n signed bits each, padded
    // to a whole byte. For (-1, -1, 1, 1) n is 2, giving 00010 11 01 11 01 and three padding bits,
    // or 0x16 0xE8. The stage takes 5 + 4 * 15 = 65 bits, hence nine bytes.
    const Case cases[] = {
        // n = 0 alone, padded.
        {VQRect(), {0x00}},
        // n = 1 and four 1-bit zeros: 00001 0000 -> 0x08 0x00.
        {VQRect(0, 0, 0, 0), {0x08, 0x00}},
        // The usual 550 x 400 stage: n = 15 (11000 needs 14 bits and a sign).
        {VQRect(0, 0, 11000, 8000), {0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00}},
        // Negative coordinates: -1 needs two bits.
        {VQRect(-1, -1, 1, 1), {0x16, 0xE8}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WriteToBytes(c.rect), c.bytes);
        EXPECT_EQ(ReadFromBytes<VQRect>(c.bytes), c.rect);
    }
}

TEST(VQRect, SwfRecordClampsCoordinatesBeyondThirtyOneBits) {
    // A 5-bit width can't exceed 31, and 31 signed bits reach 2^30 - 1. The oversized right edge
    // is held at that limit instead of losing its high bits.
    VQRect huge(0, 0, INT32_MAX, 100);
    VQRect back = ReadFromBytes<VQRect>(WriteToBytes(huge));
    EXPECT_EQ(back, VQRect(0, 0, (1 << 30) - 1, 100));
}

TEST(VQPoint, ArchiveForm) {
    // Points are not bit-packed even in this mode: they are two little-endian 32-bit integers,
    // with -2 as FE FF FF FF.
    std::vector<uint8_t> bytes = WriteToBytes(VQPoint(1, -2));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(ReadFromBytes<VQPoint>(bytes), VQPoint(1, -2));
}

TEST(VQFixedTrig, SineAndCosine) {
    EXPECT_NEAR(VQFixedSin(Deg(30), 16, 16), 32768, 1);
    EXPECT_NEAR(VQFixedSin(Deg(-30), 16, 16), -32768, 1);
    EXPECT_EQ(VQFixedSin(Deg(390), 16, 16), VQFixedSin(Deg(30), 16, 16));
    EXPECT_EQ(VQFixedSin(Deg(90), 16, 16), 65536);
    EXPECT_EQ(VQFixedSin(Deg(-720), 16, 16), 0);
    EXPECT_EQ(VQFixedCos(Deg(180), 16, 16), -65536);
    EXPECT_EQ(VQFixedCos(0, 16, 16), 65536);
    // Against the floating-point functions over a sweep, in several precisions.
    for (int b : {8, 16, 20}) {
        for (double d = -400; d <= 400; d += 0.37) {
            int32_t angle = int32_t(std::lround(d * (1 << b)));
            // The expected angle is taken back from the rounded integer, not from d. With 8
            // fraction bits the rounding alone can move the angle by 1/512 degree, about 3.4e-5
            // radians, which is more than the tolerance.
            double exact = (double(angle) / (1 << b)) * M_PI / 180;
            EXPECT_NEAR(VQFixedSin(angle, b, 16) / 65536.0, std::sin(exact), 2e-5) << d;
            EXPECT_NEAR(VQFixedCos(angle, b, 16) / 65536.0, std::cos(exact), 2e-5) << d;
        }
    }
}

TEST(VQFixedTrig, ArcTangent) {
    EXPECT_EQ(VQFixedAtan2(1, -1, 16, 16), Deg(135));
    EXPECT_EQ(VQFixedAtan2(-1, -1, 16, 16), Deg(-135));
    EXPECT_EQ(VQFixedAtan2(0, -1, 16, 16), Deg(180));
    EXPECT_EQ(VQFixedAtan2(5, 0, 16, 16), Deg(90));
    EXPECT_EQ(VQFixedAtan2(-5, 0, 16, 16), Deg(-90));
    // The arguments are y, then x. A zero x gives 90 degrees with the sign of y, and the zero
    // vector counts as positive, unlike std::atan2, which gives 0.
    EXPECT_EQ(VQFixedAtan2(0, 0, 16, 16), Deg(90));
    // The polynomial is good to 14 units of 2^-16 degree on 0..1; beyond 1 the 16.16
    // reciprocal it is fed loses up to one unit, about 57 units of angle.
    for (double v = -50; v <= 50; v += 0.013) {
        int32_t x = int32_t(std::lround(v * 65536));
        // The two errors add up to 14 + 57 = 71 units beyond a ratio of 1, which 72 covers.
        double tolerance = std::fabs(v) <= 1 ? 14 : 72;
        EXPECT_NEAR(VQFixedAtan(x, 16, 16), std::atan(x / 65536.0) * 180 / M_PI * 65536, tolerance) << v;
    }
}

// Bit-exact results of the table lookups, the interpolation, the rounding and the
// arctangent polynomial, worked out apart from this code.
TEST(VQFixedTrig, GoldenResults) {
    struct Case {
        const char* name;
        int32_t result;
        int32_t expected;
    };
    // Truncation is part of what is pinned: (20, 21) has the exact length 29 and must give 28. The
    // angles follow from one another: atan 2 is 90 degrees less atan 0.5, or 5898240 - 1740967 =
    // 4157273, and atan2 (3, -4) is 180 degrees less atan 0.75, or 11796480 - 2416302 = 9380178.
    const Case cases[] = {
        {"length (3, 4) * 65536", VQPoint(3 * 65536, 4 * 65536).Length(), 327680},
        {"length (5, 12)", VQPoint(5, 12).Length(), 13},
        {"length (-7, -24)", VQPoint(-7, -24).Length(), 25},
        {"length (20, 21)", VQPoint(20, 21).Length(), 28},
        {"length (1000, 1000)", VQPoint(1000, 1000).Length(), 1414},
        {"sin 1", VQFixedSin(Deg(1), 16, 16), 1144},
        {"sin 45", VQFixedSin(Deg(45), 16, 16), 46341},
        {"sin 60", VQFixedSin(Deg(60), 16, 16), 56756},
        {"sin 89.75", VQFixedSin(Deg(89.75), 16, 16), 65535},
        {"sin 135.5", VQFixedSin(Deg(135.5), 16, 16), 45935},
        {"sin 271", VQFixedSin(Deg(271), 16, 16), -65526},
        {"cos 1", VQFixedCos(Deg(1), 16, 16), 65526},
        {"cos 60", VQFixedCos(Deg(60), 16, 16), 32768},
        {"cos 90", VQFixedCos(Deg(90), 16, 16), 0},
        {"cos 200.25", VQFixedCos(Deg(200.25), 16, 16), -61485},
        {"cos -60", VQFixedCos(Deg(-60), 16, 16), 32768},
        {"sin 89, whole degrees", VQFixedSin(89, 0, 16), 65526},
        {"sin 1, 30 fraction bits", VQFixedSin(Deg(1), 16, 30), 18739379},
        {"sin 45, 30 fraction bits", VQFixedSin(Deg(45), 16, 30), 759250125},
        {"atan poly 1/65536", VQFixedAtanPoly(1, 16, 16), 57},
        {"atan poly 0.1", VQFixedAtanPoly(6554, 16, 16), 374272},
        {"atan poly 0.5", VQFixedAtanPoly(32768, 16, 16), 1740967},
        {"atan poly 0.75", VQFixedAtanPoly(49152, 16, 16), 2416302},
        {"atan poly 1", VQFixedAtanPoly(65536, 16, 16), 2949120},
        {"atan 2", VQFixedAtan(Deg(2), 16, 16), 4157273},
        {"atan -3.5", VQFixedAtan(Deg(-3.5), 16, 16), -4853273},
        {"atan 100", VQFixedAtan(Deg(100), 16, 16), 5860713},
        {"atan -1000", VQFixedAtan(-65536 * 1000, 16, 16), -5894516},
        {"atan2 (1, 2)", VQFixedAtan2(1, 2, 16, 16), 1740967},
        {"atan2 (3, -4)", VQFixedAtan2(3, -4, 16, 16), 9380178},
        {"atan2 (-5, -12)", VQFixedAtan2(-5, -12, 16, 16), -10314097},
        {"atan2 (65536, 1)", VQFixedAtan2(65536, 1, 16, 16), 5898183},
        {"atan2 (-65536, 1)", VQFixedAtan2(-65536, 1, 16, 16), -5898183},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
}

TEST(VQFixedTrig, SteepVectorsKeepTheirAngle) {
    // A ratio y/x beyond 32 bits (x tiny against y): a clip rotated by almost 90 degrees
    // must read back as almost 90 degrees, not as a wrapped ratio.
    auto exact = [](int32_t y, int32_t x) { return std::atan2(double(y), double(x)) * 180 / M_PI * 65536; };
    // For (65536, 1) the 16.16 ratio is 2^32, which would wrap to 0 in 32 bits and read as a flat
    // vector. INT32_MIN is here because its magnitude does not fit 32 signed bits either.
    const int32_t steep[][2] = {{65536, 1}, {65536, -1}, {-65536, 1}, {INT32_MAX, 3}, {INT32_MIN, -3}, {1 << 20, 7}};
    for (const auto& v : steep) EXPECT_NEAR(VQFixedAtan2(v[0], v[1], 16, 16), exact(v[0], v[1]), 72) << v[0] << "," << v[1];
    for (double d = 89.0; d < 90.0; d += 0.05) {
        double r = d * M_PI / 180;
        // Near 90 degrees x is small, about 57 at 89.95, so rounding it moves the angle. The
        // expected value is therefore computed from the rounded pair, not from d.
        int32_t x = int32_t(std::lround(std::cos(r) * 65536)), y = int32_t(std::lround(std::sin(r) * 65536));
        EXPECT_NEAR(VQFixedAtan2(y, x, 16, 16) / 65536.0, std::atan2(y, x) * 180 / M_PI, 0.001) << d;
    }
}

// The rectangle array grows as the other arrays do, zeroes new entries, and stores the
// archive's count and four little-endian int32 a rectangle; a count beyond the bytes there
// are fails at their end.
TEST(VQRectArray, GrowsZeroedAndStoresCountAndLittleEndianRectangles) {
    VQRectArray rects;
    EXPECT_EQ(rects.Add(1, 2, 3, 4), 0);
    EXPECT_EQ(rects.Add(VQRect(-5, -6, 70000, 8)), 1);
    // A grown entry is the zero rectangle, not the unset default, so it does not count as empty.
    // The array is cut back to two so that just the added rectangles are stored.
    rects.SetSize(3);
    EXPECT_EQ(rects[2], VQRect(0, 0, 0, 0));
    rects.SetSize(2);

    VQMemoryFile file(256);
    {
        VQArchive archive(&file, VQArchive::store);
        rects.Serialize(archive);
        archive.Flush();
    }
    const std::vector<uint8_t> bytes(file.GetData(), file.GetData() + file.GetLength());
    // A 16-bit count and two rectangles of 16 bytes make 34 bytes. 70000 is 0x11170, stored as 70
    // 11 01 00.
    const std::vector<uint8_t> expected = {2,    0,    1,    0,    0,    0,    2,    0,    0,    0,    3,
                                           0,    0,    0,    4,    0,    0,    0,    0xFB, 0xFF, 0xFF, 0xFF,
                                           0xFA, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00, 8,    0,    0,    0};
    EXPECT_EQ(bytes, expected);

    std::vector<uint8_t> copy = bytes;
    VQMemoryFile in(copy.data(), uint32_t(copy.size()), false);
    VQArchive reader(&in, VQArchive::load);
    VQRectArray back;
    back.Serialize(reader);
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back[1], VQRect(-5, -6, 70000, 8));

    // 65535 rectangles announced, one there.
    std::vector<uint8_t> truncated = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
    // A 16-bit count of 0xFFFF announces a 32-bit count after it, here 0x0000FFFF = 65535. The
    // load throws when the data runs out and must leave the array empty, not sized to the
    // announced count.
    VQMemoryFile shortFile(truncated.data(), uint32_t(truncated.size()), false);
    VQArchive shortReader(&shortFile, VQArchive::load);
    VQRectArray none;
    EXPECT_THROW(none.Serialize(shortReader), VQException);
    EXPECT_EQ(none.GetSize(), 0);
}
