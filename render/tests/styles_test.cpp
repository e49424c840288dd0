// Fill and line styles: gradient ramps, the SWF style records as read and written back,
// style equality and morph interpolation of colours.

#include <gtest/gtest.h>

#include <memory>

#include "RenderTestSupport.h"
#include "foundation/archive/VQArchive.h"
#include "render/styles/VQFillStyle.h"

namespace {

VQFillStyleGradient TwoColours(uint8_t ratio0, uint32_t colour0, uint8_t ratio1, uint32_t colour1) {
    VQFillStyleGradient g;
    g.SetCount(2);
    g.SetRatio(0, ratio0);
    g.SetRecordColor(0, colour0);
    g.SetRatio(1, ratio1);
    g.SetRecordColor(1, colour1);
    g.UpdateTransparency();
    g.BuildOwnRamp();
    return g;
}

}  // namespace

TEST(FillStyles, GradientRamps) {
    const VQFillStyleGradient redToBlue = TwoColours(0, 0xFF0000FF, 255, 0x0000FFFF);
    EXPECT_EQ(redToBlue.GetRamp()[0], VQPixel(0, 0, 255, 255));
    // 256 entries step (0 - 255) * 65536 / 256 each: the last is one step short of blue.
    EXPECT_EQ(redToBlue.GetRamp()[255], VQPixel(254, 0, 0, 255));
    EXPECT_EQ(redToBlue.GetRamp()[128], VQPixel(127, 0, 127, 255));

    const VQFillStyleGradient padded = TwoColours(40, 0x00FF00FF, 200, 0x0000FFFF);
    for (int i : {0, 39, 40}) EXPECT_EQ(padded.GetRamp()[i], VQPixel(0, 255, 0, 255)) << i;
    // 161 entries from ratio 40 to 200: entry 200 is a step short, 201 on take the last colour.
    for (int i : {200, 201, 255}) EXPECT_EQ(padded.GetRamp()[i].b, i == 200 ? 253 : 255) << i;

    // One record of alpha 128: every entry the same, premultiplied.
    VQFillStyleGradient half;
    half.SetCount(1);
    half.SetRecordColor(0, 0xFF804080);
    half.UpdateTransparency();
    half.BuildOwnRamp();
    EXPECT_TRUE(half.HasTransparency());
    for (int i : {0, 128, 255}) EXPECT_EQ(half.GetRamp()[i], VQPixel(32, 64, 128, 128)) << i;

    // Two records at the same ratio keep a hard step between them: neither is lost (the
    // second moves to the next entry).
    VQFillStyleGradient step;
    step.SetCount(3);
    const uint8_t ratios[3] = {0, 128, 128};
    const uint32_t colours[3] = {0x000000FF, 0xFF0000FF, 0x00FF00FF};
    for (int i = 0; i < 3; ++i) step.SetRatio(i, ratios[i]), step.SetRecordColor(i, colours[i]);
    step.BuildOwnRamp();
    EXPECT_EQ(step.GetRamp()[129], VQPixel(0, 0, 255, 255));
    EXPECT_EQ(step.GetRamp()[130], VQPixel(0, 255, 0, 255));
}

TEST(FillStyles, RecordsReadBackAsWritten) {
    // FILLSTYLEARRAY-like sequence: a focal gradient whose count byte carries mode bits, a
    // clipped bitmap, a solid colour; then LINESTYLE2 with a miter and with a fill.
    const Bytes body = {
        0x13, 0x02, 0x00,                    // focal gradient, identity MATRIX
        0x42, 0x00, 0xFF, 0x00, 0x00, 0xFF,  // count byte 0x42: two records, mode bits 4
        0xFF, 0x00, 0x00, 0xFF, 0x80,        // second record, alpha 0x80
        0x40, 0xFF,                          // focal point -0.75 (0xFF40)
        0x41, 0x07, 0x00, 0x02, 0x00,        // clipped bitmap, id 7, identity MATRIX
        0x00, 0x11, 0x22, 0x33, 0x44,        // solid RGBA
    };
    std::unique_ptr<VQFillStyle> focal, bitmap, solid;
    ReadBytes(body, [&](VQArchive& archive) {
        archive.SetAlpha(true);
        focal.reset(ReadFillStyle(archive));
        bitmap.reset(ReadFillStyle(archive));
        solid.reset(ReadFillStyle(archive));
    });
    auto* g = dynamic_cast<VQFillStyleGradient*>(focal.get());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GetCount(), 2);
    EXPECT_EQ(g->GetModeBits(), 4);
    EXPECT_EQ(g->GetFocalPoint(), -192);
    EXPECT_TRUE(g->HasTransparency());
    auto* b = dynamic_cast<VQFillStyleBitmap*>(bitmap.get());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetBitmapId(), 7u);
    EXPECT_EQ(b->GetFillType(), 0x41);
    EXPECT_EQ(b->GetIdPosition(), 17);  // where the id was read, for patching
    ASSERT_TRUE(solid->IsSolid());
    EXPECT_EQ(solid->GetColor(), 0x11223344u);
    const Bytes written = WriteBytes([&](VQArchive& archive) {
        archive.SetAlpha(true);
        WriteFillStyle(archive, *focal);
        WriteFillStyle(archive, *bitmap);
        WriteFillStyle(archive, *solid);
    });
    EXPECT_EQ(written, body);

    VQLineStyle2 miter;
    miter.SetWidth(40);
    miter.SetFlags(0x2000 | 0x0004);
    miter.SetMiterLimit(0x0300);
    miter.SetColor(0x112233FF);
    VQLineStyle2 filled;
    filled.SetWidth(20);
    filled.SetFlags(VQLineStyle2::kHasFill);
    filled.SetFill(new VQFillStyleColor(0xAABBCCDD));
    const Bytes lines = WriteBytes([&](VQArchive& archive) {
        archive.SetAlpha(true);
        WriteStyleCount(archive, 300);
        WriteLineStyle2(archive, miter);
        WriteLineStyle2(archive, filled);
    });
    EXPECT_EQ(Bytes(lines.begin(), lines.begin() + 3), (Bytes{0xFF, 0x2C, 0x01}));
    VQLineStyle2 miterBack, filledBack;
    uint32_t count = 0;
    ReadBytes(lines, [&](VQArchive& archive) {
        archive.SetAlpha(true);
        count = ReadStyleCount(archive);
        ReadLineStyle2(archive, miterBack);
        ReadLineStyle2(archive, filledBack);
    });
    EXPECT_EQ(count, 300u);
    EXPECT_EQ(miterBack.GetMiterLimit(), 0x0300);
    EXPECT_EQ(miterBack.GetFlags(), 0x2004);
    EXPECT_EQ(miterBack.GetColor(), 0x112233FFu);
    ASSERT_TRUE(filledBack.GetFill());
    EXPECT_EQ(filledBack.GetFill()->GetColor(), 0xAABBCCDDu);
    // A copy owns a copy of the fill.
    VQLineStyle2 copy(filledBack);
    EXPECT_NE(copy.GetFill(), filledBack.GetFill());
}

TEST(FillStyles, RecordsThatEndEarlyThrow) {
    for (const Bytes& body : {Bytes{0x10, 0x00, 0x02, 0x00}, Bytes{0x41, 0x07}, Bytes{0x00, 0x11}}) {
        EXPECT_THROW(ReadBytes(body,
                               [](VQArchive& archive) {
                                   archive.SetAlpha(true);
                                   std::unique_ptr<VQFillStyle> style(ReadFillStyle(archive));
                               }),
                     VQArchiveException);
    }
}

TEST(FillStyles, EqualityAndInterpolation) {
    VQLineStyle line(0x336699FF, 40);
    VQFillStyleColor fill(0x336699FF);
    EXPECT_TRUE(line.IsEqual(fill));
    EXPECT_TRUE(fill.IsEqual(line));
    VQFillStyleBitmap b1, b2;
    EXPECT_FALSE(b1.IsEqual(b2));
    EXPECT_FALSE(b1.IsEqual(b1));
    EXPECT_EQ(InterpolateColor(0x000000FF, 0xFF0000FF, 0), 0x000000FFu);
    EXPECT_EQ(InterpolateColor(0x000000FF, 0xFF0000FF, 65535), 0xFE0000FFu);  // one short of the end
    EXPECT_EQ(InterpolateValue(20, 40, 32768), 30);
}
