#include <gtest/gtest.h>

#include <memory>

#include "RenderTestSupport.h"
#include "ShapeGeometry.h"
#include "render/shape/VQRenderMorphDef.h"
#include "render/styles/VQMorphFillStyle.h"

namespace {

// A morph of one solid fill and one line: the square (0, 0)-(200, 200) becomes the square
// (100, 100)-(500, 500) whose top edge is a curve.
std::unique_ptr<VQRenderMorphDef> SquareMorph(int endEdges = 4) {
    auto morph = std::make_unique<VQRenderMorphDef>();
    morph->SetMorphBounds(VQRect(0, 0, 100, 100), VQRect(100, 100, 300, 300));
    auto* fill = new VQMorphFillStyleColor;
    fill->start.SetColor(0xFF0000FF);
    fill->end.SetColor(0x0000FFFF);
    fill->Interpolate(0);
    morph->AddFillStyle(1, fill);
    auto* line = new VQMorphLineStyle;
    line->start.SetWidth(20);
    line->end.SetWidth(40);
    line->Interpolate(0);
    morph->AddLineStyle(1, line);
    morph->SetFillStyleIndex(true, 1, false);
    morph->SetLineStyleIndex(1, false);
    const VQPoint start[4] = {{0, 0}, {200, 0}, {200, 200}, {0, 200}};
    const VQPoint end[4] = {{100, 100}, {500, 100}, {500, 500}, {100, 500}};
    for (int i = 0; i < 4; ++i) {
        VQRenderEdge e;
        e.start = uint32_t(morph->AddPoint(start[i]));
        e.end = uint32_t(morph->AddPoint(start[(i + 1) % 4]));
        morph->AddEdge(e);
    }
    morph->SetAddingToEnd(true);
    for (int i = 0; i < endEdges; ++i) {
        VQRenderEdge e;
        e.start = uint32_t(morph->AddPoint(end[i]));
        if (i == 0) e.control = morph->AddPoint(VQPoint(300, -100));
        e.end = uint32_t(morph->AddPoint(end[(i + 1) % 4]));
        morph->AddEdge(e);
    }
    morph->EndShape();
    return morph;
}

std::vector<EdgeKey> EndGeometry(const VQRenderMorphDef& morph) {
    std::vector<EdgeKey> keys;
    for (VQRenderEdgeList::Node* n = morph.GetEndEdges().GetHead(); n; n = n->next) {
        const VQPoint a = morph.GetEndPoints()[int32_t(n->edge.start)], b = morph.GetEndPoints()[int32_t(n->edge.end)];
        const VQPoint c = n->edge.IsCurve() ? morph.GetEndPoints()[n->edge.control] : VQPoint();
        keys.emplace_back(a.x, a.y, b.x, b.y, c.x, c.y, n->edge.IsCurve(), 0u, 0u, 0u);
    }
    return keys;  // in order: the order pairs them with the start edges
}

std::vector<std::pair<VQPoint, VQPoint>> StartEnds(const VQRenderMorphDef& morph) {
    std::vector<std::pair<VQPoint, VQPoint>> ends;
    for (VQRenderEdgeList::Node* n = morph.GetEdges().GetHead(); n; n = n->next) {
        ends.push_back({morph.GetPoints()[int32_t(n->edge.start)], morph.GetPoints()[int32_t(n->edge.end)]});
    }
    return ends;
}

}  // namespace

TEST(MorphStyles, Interpolation) {
    VQMorphLineStyle line;
    line.start.SetWidth(20);
    line.end.SetWidth(40);
    line.start.SetColor(0x000000FF);
    line.end.SetColor(0xFF0000FF);
    line.Interpolate(32768);
    EXPECT_EQ(line.current.GetWidth(), 30u);
    line.Interpolate(65535);
    EXPECT_EQ(line.current.GetColor() >> 24, 254u);  // one step short of the end
    VQMorphFillStyleBitmap bitmap;
    EXPECT_FALSE(bitmap.IsBitmap());
    EXPECT_TRUE(bitmap.IsMorphBitmap());
    VQMorphFillStyleGradient gradient;
    gradient.start.SetCount(2);
    gradient.end.SetCount(3);
    gradient.Interpolate(100);
    EXPECT_EQ(gradient.current.GetCount(), 0);
}

TEST(MorphDef, BoundsAtARatio) {
    auto morph = SquareMorph();
    VQRect bounds;
    morph->GetBoundsAt(bounds, 32768);
    EXPECT_EQ(bounds, VQRect(50 - 40, 50 - 40, 200 + 40, 200 + 40));  // grown by the max line width
}

TEST(MorphDef, EncodesAndReadsBackWithPairedEdges) {
    auto morph = SquareMorph();
    morph->SetTagCode(46);
    ASSERT_TRUE(morph->EncodeTagBody());
    VQRenderMorphDef back;
    back.SetTagCode(46);
    back.SetHasStyleArrays(true);
    back.SetTagBody(morph->GetTagBody().data(), uint32_t(morph->GetTagBody().size()));
    back.ParseTagBody();
    EXPECT_EQ(Geometry(back), Geometry(*morph));
    EXPECT_EQ(EndGeometry(back), EndGeometry(*morph));
    EXPECT_EQ(StartEnds(back), StartEnds(*morph));  // same order, so still paired
    ASSERT_EQ(back.GetLineStyles().size(), 1u);
    auto* line = dynamic_cast<VQMorphLineStyle*>(back.GetLineStyles()[0].get());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->end.GetWidth(), 40u);
}

TEST(MorphDef, DrawsStartEndAndBetween) {
    struct Case {
        uint16_t ratio;
        int x, y;          // a pixel to look at (twips / 20; the target is at 1 twip = 1/5 sub-sample)
        bool inside;
    } cases[] = {
        {0, 5, 5, true},       // inside the start square (0..10 pixels)
        {0, 15, 15, false},
        {65535, 15, 15, true},  // inside the end square (5..25 pixels)
        {65535, 3, 3, false},
        {32768, 12, 12, true},
    };
    for (const Case& c : cases) {
        TestDrawTarget target(30, 30);
        auto morph = SquareMorph();
        target.ratio = c.ratio;
        target.Begin();
        ASSERT_TRUE(morph->Render(&target, VQRenderMatrix(), nullptr, false, nullptr, nullptr));
        target.rasterizer.Render();
        EXPECT_EQ(target.At(c.x, c.y).a != 0, c.inside) << "ratio " << c.ratio << " at " << c.x << "," << c.y;
    }
}

TEST(MorphDef, DrawsAsManyEdgesAsTheShorterList) {
    TestDrawTarget target(30, 30);
    auto morph = SquareMorph(2);
    target.ratio = 65535;
    target.Begin();
    morph->Render(&target, VQRenderMatrix(), nullptr, false, nullptr, nullptr);
    // Two edges with a fill and a line: crossings from the two pairs only.
    EXPECT_GT(target.rasterizer.GetCrossingCount(), 0u);
    target.rasterizer.Render();
}

// Morph bodies that cannot be held: parsing throws, and the definition in use is empty.
TEST(MorphDef, BodiesThatCannotBeHeldLeaveItEmpty) {
    const std::vector<std::vector<uint8_t>> bodies = {
        // a gradient of two records that ends within the first
        {0, 0, 0, 0, 0x01, 0x10, 0x00, 0x00, 2, 0, 0xFF, 0, 0, 0xFF},
        // a fill style array that ends early
        {0, 0, 0, 0, 0xFF, 0x10, 0x00, 0x00},
        // an offset and nothing more
        {0, 0, 0, 0},
    };
    for (const auto& body : bodies) {
        VQRenderMorphDef morph;
        morph.SetTagCode(46);
        morph.SetHasStyleArrays(true);
        morph.SetTagBody(body.data(), uint32_t(body.size()));
        morph.Lock();
        EXPECT_TRUE(morph.GetFillStyles().empty());
        EXPECT_EQ(morph.GetEdges().GetCount(), 0);
        EXPECT_EQ(morph.GetEndEdges().GetCount(), 0);
        morph.Unlock();
    }
}

namespace {

// A DefineMorphShape2 body (from its offset on) of a 100 x 100 pixel square filled with a
// focal gradient from red to blue, at both ends the same but for the focal points. The
// gradient's header byte holds the modes (upper four bits) and the record count (2).
Bytes FocalMorphBody(int16_t startFocal, int16_t endFocal, uint8_t gradientHeader = 2) {
    VQMemoryFile file(4096);
    VQArchive a(&file, VQArchive::store | VQArchive::swfTagMode);
    a.SetAlpha(true);
    a.WriteU32(0);  // offset of the end edges: not needed, they are read in order
    a.WriteU8(1);   // one fill style
    a.WriteU8(0x13);
    const VQRenderMatrix gradient(2000 * 65536 / 32768, 0, 0, 2000 * 65536 / 32768, 1000, 1000);
    WriteSWFMatrix(a, gradient);
    WriteSWFMatrix(a, gradient);
    a.WriteU8(gradientHeader);
    for (const auto& [ratio, color] : {std::pair<uint8_t, uint32_t>{0, 0xFF0000FF}, {255, 0x0000FFFF}}) {
        a.WriteU8(ratio);
        a.WriteRGBA(color);
        a.WriteU8(ratio);
        a.WriteRGBA(color);
    }
    a.WriteS16(startFocal);
    a.WriteS16(endFocal);
    a.WriteU8(0);  // no line styles
    for (const bool start : {true, false}) {
        a.WriteBits(start ? 1 : 0, 4);  // NumFillBits
        a.WriteBits(0, 4);              // NumLineBits
        a.WriteBits(0, 1);
        a.WriteBits(start ? 0x05 : 0x01, 5);  // move to (0, 0), and fill 1 = 1 at the start
        a.WriteBits(1, 5);
        a.WriteBits(0, 1);
        a.WriteBits(0, 1);
        if (start) a.WriteBits(1, 1);
        const int deltas[4][2] = {{2000, 0}, {0, 2000}, {-2000, 0}, {0, -2000}};
        for (const auto& d : deltas) {
            a.WriteBits(1, 1);
            a.WriteBits(1, 1);
            a.WriteBits(13 - 2, 4);
            a.WriteBits(1, 1);
            a.WriteBits(d[0], 13);
            a.WriteBits(d[1], 13);
        }
        a.WriteBits(0, 6);
        a.FlushBits();
    }
    a.Flush();
    return Bytes(file.GetData(), file.GetData() + file.GetLength());
}

// A DefineMorphShape2 of the body, parsed.
std::unique_ptr<VQRenderMorphDef> ParsedMorph2(const Bytes& body) {
    auto morph = std::make_unique<VQRenderMorphDef>();
    morph->SetTagCode(84);
    morph->SetHasStyleArrays(true);
    morph->SetTagBody(body.data(), uint32_t(body.size()));
    morph->ParseTagBody();
    return morph;
}

// The morph of the body encoded again by the writer and parsed back.
std::unique_ptr<VQRenderMorphDef> WrittenBack(const Bytes& body) {
    std::unique_ptr<VQRenderMorphDef> copy = ParsedMorph2(body);
    copy->SetTagBody(nullptr, 0);
    if (!copy->EncodeTagBody()) return nullptr;
    return ParsedMorph2(copy->GetTagBody());
}

// The morph's one fill style as a gradient, or null.
VQMorphFillStyleGradient* OnlyGradient(const VQRenderMorphDef& morph) {
    if (morph.GetFillStyles().size() != 1) return nullptr;
    return dynamic_cast<VQMorphFillStyleGradient*>(morph.GetFillStyles()[0].get());
}

}  // namespace

// Before, the focal points that follow a morph's focal gradient were not read: the line
// styles and edges were read from the wrong bytes and the morph drew nothing.
TEST(MorphDef, AFocalGradientIsReadWithItsFocalPointsAndDrawn) {
    const Bytes body = FocalMorphBody(128, -128);  // 0.5 at the start, -0.5 at the end
    std::unique_ptr<VQRenderMorphDef> read = ParsedMorph2(body);
    VQRenderMorphDef& morph = *read;
    VQMorphFillStyleGradient* fill = OnlyGradient(morph);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->start.GetFocalPoint(), 128);
    EXPECT_EQ(fill->end.GetFocalPoint(), -128);
    EXPECT_EQ(morph.GetEdges().GetCount(), 4);
    fill->Interpolate(32768);
    EXPECT_EQ(fill->current.GetFocalPoint(), 0);

    // Written back, the focal points follow the gradient again.
    std::unique_ptr<VQRenderMorphDef> back = WrittenBack(body);
    ASSERT_NE(back, nullptr);
    VQMorphFillStyleGradient* backFill = OnlyGradient(*back);
    ASSERT_NE(backFill, nullptr);
    EXPECT_EQ(backFill->start.GetFocalPoint(), 128);
    EXPECT_EQ(backFill->end.GetFocalPoint(), -128);
    EXPECT_EQ(back->GetEdges().GetCount(), 4);

    // Drawn at the start, the gradient's focus (red) lies right of the centre.
    TestDrawTarget target(100, 100);
    target.ratio = 0;
    target.Begin();
    ASSERT_TRUE(morph.Render(&target, VQRenderMatrix(), nullptr, false, nullptr, nullptr));
    target.rasterizer.Render();
    const VQPixel left = target.At(30, 50), focus = target.At(75, 50);
    EXPECT_EQ(focus.a, 255);
    EXPECT_GT(focus.r, 200);
    EXPECT_GT(focus.r, left.r);
}

// A DefineMorphShape2 gradient keeps its spread and interpolation modes in the upper bits
// of its count byte. Before, the whole byte was taken as the count: a gradient that
// reflects (0x40) or mixes in linear RGB (0x10) could not be held and the morph drew nothing.
TEST(MorphDef, AGradientsModeBitsAreKeptApartFromItsCount) {
    const Bytes body = FocalMorphBody(0, 0, 0x52);  // reflect, linear RGB, two records
    std::unique_ptr<VQRenderMorphDef> read = ParsedMorph2(body);
    VQMorphFillStyleGradient* fill = OnlyGradient(*read);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->start.GetCount(), 2);
    EXPECT_EQ(fill->start.GetModeBits(), 5);
    EXPECT_EQ(fill->end.GetModeBits(), 5);
    EXPECT_EQ(read->GetEdges().GetCount(), 4);

    // Written back with its modes.
    std::unique_ptr<VQRenderMorphDef> back = WrittenBack(body);
    ASSERT_NE(back, nullptr);
    VQMorphFillStyleGradient* backFill = OnlyGradient(*back);
    ASSERT_NE(backFill, nullptr);
    EXPECT_EQ(backFill->start.GetCount(), 2);
    EXPECT_EQ(backFill->start.GetModeBits(), 5);
    EXPECT_EQ(back->GetEdges().GetCount(), 4);

    TestDrawTarget target(100, 100);
    target.ratio = 0;
    target.Begin();
    ASSERT_TRUE(read->Render(&target, VQRenderMatrix(), nullptr, false, nullptr, nullptr));
    target.rasterizer.Render();
    const VQPixel centre = target.At(50, 50);
    EXPECT_EQ(centre.a, 255);
    EXPECT_GT(centre.r, 200);  // the first record, red, at the centre
}
