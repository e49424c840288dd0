/*
 * Tests shapes from both ends: tag bodies are parsed into edge lists, and shapes drawn with
 * MoveTo, LineTo and CurveTo are encoded, parsed back and compared. The comparison goes through
 * Geometry, so the two sides may store points and edges differently as long as the picture is the
 * same. ShapeFromBody is the shared way back from bytes and lets parse errors reach the test.
 * Later tests cover the edge map and the point array, then draw shapes onto a small target and
 * read pixels. Coordinates are twips, 20 to a pixel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "RenderTestSupport.h"
#include "ShapeGeometry.h"
#include "render/shape/VQPointArray.h"
#include "render/shape/VQRenderEdgeMap.h"
#include "render/shape/VQRenderShapeDef.h"

namespace {

// SHAPEWITHSTYLE bodies written bit by bit.
struct BodyWriter {
    VQMemoryFile file{4096};
    // The archive keeps working on the file it is given here, so the file has to be declared
    // first: members are built in order and destroyed in reverse.
    VQArchive archive{&file, VQArchive::store | VQArchive::swfTagMode};

    // Pending bits go out first, then the archive's own buffer; only after both does the file hold
    // the whole body. The bytes are copied, so they outlive the writer.
    Bytes Finish() {
        archive.FlushBits();
        archive.Flush();
        return Bytes(file.GetData(), file.GetData() + file.GetLength());
    }
};

// One solid red fill, no lines, a move to (100, 100) and a closed 200 x 200 square.
Bytes SquareBody(bool withTrailingGarbage = false) {
    BodyWriter w;
    VQArchive& a = w.archive;
    // Without alpha the colour below takes three bytes, R, G and B, which is how tag code 2 stores
    // it.
    a.SetAlpha(false);
    a.WriteU8(1);     // one fill style
    a.WriteU8(0);     // solid
    a.WriteRGBA(0xFF0000FF);
    a.WriteU8(0);     // no line styles
    a.WriteBits(1, 4);  // NumFillBits
    a.WriteBits(0, 4);  // NumLineBits
    // Style change: fill 1 = 1, move to (100, 100).
    a.WriteBits(0, 1);
    // 00101 sets two of the five state flags, fill style 1 and move-to, so the record holds only a
    // move and a one-bit fill index.
    a.WriteBits(0x05, 5);
    a.WriteBits(9, 5);
    a.WriteBits(100, 9);
    a.WriteBits(100, 9);
    a.WriteBits(1, 1);
    const int deltas[4][2] = {{200, 0}, {0, 200}, {-200, 0}, {0, -200}};
    for (const auto& d : deltas) {
        a.WriteBits(1, 1);  // edge
        a.WriteBits(1, 1);  // straight
        // The field stores the width less 2, here 7. Nine signed bits reach from -256 to 255,
        // enough for the 200 twip sides.
        a.WriteBits(9 - 2, 4);
        a.WriteBits(1, 1);  // general line
        a.WriteBits(d[0], 9);
        a.WriteBits(d[1], 9);
    }
    // A zero type bit with all five flags zero marks the end of the records.
    a.WriteBits(0, 6);  // end
    // The extra bytes begin with a 1 bit, the mark of an edge record, so a parser that ran on past
    // the end record would try to read more edges.
    if (withTrailingGarbage) {
        a.FlushBits();
        a.WriteU8(0xFF);
        a.WriteU8(0xFF);
    }
    return w.Finish();
}

// Everything the parser depends on is set before ParseTagBody: the tag code, whether colours are
// RGBA (codes 32 and 83 here) and whether style arrays come first. If parsing throws, the
// unique_ptr frees the shape and the exception goes on to the caller.
std::unique_ptr<VQRenderShapeDef> ShapeFromBody(const Bytes& body, int tagCode = 2) {
    auto shape = std::make_unique<VQRenderShapeDef>();
    shape->SetTagCode(tagCode);
    shape->SetColorsHaveAlpha(tagCode == 32 || tagCode == 83);
    shape->SetHasStyleArrays(true);
    shape->SetTagBody(body.data(), uint32_t(body.size()));
    shape->ParseTagBody();
    return shape;
}

}  // namespace

TEST(ShapeDef, ParsesAClosedSquare) {
    auto shape = ShapeFromBody(SquareBody());
    // The origin, the move-to point and one point per edge end: parsing shares no points.
    EXPECT_EQ(shape->GetPoints().GetCount(), 6);
    // Style numbers in the body count from 1, those on edges from 0, with -1 for none. Fill 1 in
    // the body is therefore fill1 == 0 here.
    ASSERT_EQ(shape->GetEdges().GetCount(), 4);
    for (VQRenderEdgeList::Node* n = shape->GetEdges().GetHead(); n; n = n->next) {
        EXPECT_EQ(n->edge.fill1, 0);
        EXPECT_EQ(n->edge.fill0, -1);
        EXPECT_EQ(n->edge.lineStyle, -1);
    }
    EXPECT_EQ(shape->GetCurrentGroup(), 2);
    // The end record ends the shape: bytes after it are not read.
    auto withGarbage = ShapeFromBody(SquareBody(true));
    EXPECT_EQ(withGarbage->GetEdges().GetCount(), 4);
}

TEST(ShapeDef, BrokenBodiesThrowAndLockLeavesThemEmpty) {
    Bytes body = SquareBody();
    // The full body is 24 bytes: 6 of styles and 18 of bits. The cut leaves 96 bits; 8 hold the
    // index widths, 30 the style change and 50 the first two edges, so the data ends 8 bits into
    // the third edge.
    body.resize(body.size() - 6);  // cut inside the records
    EXPECT_THROW(ShapeFromBody(body), VQArchiveException);
    VQRenderShapeDef shape;
    shape.SetTagCode(2);
    shape.SetHasStyleArrays(true);
    shape.SetTagBody(body.data(), uint32_t(body.size()));
    // ParseTagBody throws on this body, while Lock must swallow the failure and show no edges at
    // all, not even the two complete ones before the cut.
    shape.Lock();
    EXPECT_EQ(shape.GetEdges().GetCount(), 0);
    shape.Unlock();
}

// Styles 1 and 3 land in slots 0 and 1. Number 2 was skipped but lies below the highest one added
// and gives slot 0; numbers above 3, and 0 for no style, give -1.
TEST(ShapeDef, StyleIndexesOutsideTheMap) {
    VQRenderShapeDef shape;
    shape.AddFillStyle(1, new VQFillStyleColor(0xFF0000FF));
    shape.AddFillStyle(3, new VQFillStyleColor(0x00FF00FF));
    struct Case {
        int32_t swf;
        int32_t expected;
    } cases[] = {{1, 0}, {3, 1}, {2, 0}, {4, -1}, {100000, -1}, {0, -1}};
    for (const Case& c : cases) {
        shape.SetFillStyleIndex(true, c.swf, false);
        VQRenderEdge e;
        // AddEdge stamps the current style indexes on the edge it stores, so the result is read
        // from the list's tail and not from the local edge.
        shape.AddEdge(e);
        EXPECT_EQ(shape.GetEdges().GetTail()->edge.fill1, c.expected) << c.swf;
    }
}

TEST(ShapeDef, DrawingAPI) {
    VQRenderShapeDef shape;
    shape.MoveTo(VQPoint(0, 0));
    shape.LineTo(VQPoint(100, 0));
    shape.LineTo(VQPoint(100, 100));
    // Only the move-to point and the two line ends are counted; unlike a parsed shape, this one
    // has no extra origin point.
    EXPECT_EQ(shape.GetPoints().GetCount(), 3);
    VQRect bounds;
    EXPECT_EQ(shape.GetEdgeBounds(bounds), VQRect(0, 0, 100, 100));
    shape.LineTo(VQPoint(0, 0));
    const int edges = shape.GetEdges().GetCount();
    shape.CloseShapePath();  // already closed: nothing added
    EXPECT_EQ(shape.GetEdges().GetCount(), edges);
}

// The two reds differ by one step in the red byte and share a render group. The blue style, though
// added last, gets the lower group 1, and the reds get 2.
TEST(ShapeDef, LineStylesAreOrderedInColourBuckets) {
    VQRenderShapeDef shape;
    shape.AddLineStyle(1, new VQLineStyle(0xFF0000FF, 20));
    shape.AddLineStyle(2, new VQLineStyle(0xFE0000FF, 20));
    shape.AddLineStyle(3, new VQLineStyle(0x0000FFFF, 20));
    EXPECT_EQ(shape.NextStyleGroup(), 3);
    EXPECT_EQ(shape.GetLineStyles()[2]->GetRenderGroup(), 1);
    EXPECT_EQ(shape.GetLineStyles()[0]->GetRenderGroup(), 2);
    EXPECT_EQ(shape.GetLineStyles()[1]->GetRenderGroup(), 2);
}

// Type 0x41 is a clipped bitmap and 0x40 a repeating one. The same four-sided outline counts as a
// single bitmap rectangle only when the fill is clipped.
TEST(ShapeDef, SingleBitmapRectangle) {
    for (uint8_t type : {uint8_t(0x41), uint8_t(0x40)}) {
        VQRenderShapeDef shape;
        auto* fill = new VQFillStyleBitmap;
        fill->SetFillType(type);
        shape.AddFillStyle(1, fill);
        const VQPoint corners[4] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
        const int32_t first = shape.AddPoints(corners, 4);
        for (int i = 0; i < 4; ++i) {
            VQRenderEdge e;
            e.start = uint32_t(first + i);
            // The remainder closes the outline: the fourth edge runs from corner 3 back to corner
            // 0. AddPoints returns the index of the first corner, and the others follow it.
            e.end = uint32_t(first + (i + 1) % 4);
            e.fill1 = 0;
            shape.AddEdgeRecord(e);
        }
        EXPECT_EQ(shape.IsSingleBitmapRect(), type == 0x41);
    }
}

// This shape was never given a tag body, so its clone can't be rebuilt by parsing one and has to
// carry over the points, edges and styles themselves.
TEST(ShapeDef, CloneOfAShapeBuiltInMemoryKeepsItsGeometry) {
    VQRenderShapeDef shape;
    shape.AddFillStyle(1, new VQFillStyleColor(0x123456FF));
    shape.SetFillStyleIndex(true, 1, false);
    shape.MoveTo(VQPoint(0, 0));
    shape.LineTo(VQPoint(100, 0));
    shape.LineTo(VQPoint(100, 100));
    shape.CloseShapePath();
    std::unique_ptr<VQRenderDefinition> clone(shape.Clone());
    EXPECT_EQ(Geometry(static_cast<VQRenderShapeDef&>(*clone)), Geometry(shape));
}

TEST(ShapeEncoder, RecordBits) {
    // One edge of delta (5, 0): NumBits 4 (field 2), general 0, vertical 0, dx in 4 bits.
    VQRenderShapeDef shape;
    shape.AddFillStyle(1, new VQFillStyleColor(0xFF0000FF));
    shape.SetFillStyleIndex(true, 1, false);
    shape.MoveTo(VQPoint(0, 0));
    // A delta of 5 needs four signed bits, since three reach only 3; the width field then holds 4
    // - 2 = 2. A horizontal line stores no dy.
    shape.LineTo(VQPoint(5, 0));
    shape.EndShape();
    ASSERT_TRUE(shape.EncodeTagBody());
    const Bytes body = shape.GetTagBody();
    // 01 00 FF 00 00 | 00: fill count, solid red, no lines | bits 0001 0000 |
    ASSERT_GE(body.size(), 7u);
    EXPECT_EQ(body[0], 1);
    EXPECT_EQ(body[5], 0);  // no line styles
    EXPECT_EQ(body[6], 0x10);  // NumFillBits 1, NumLineBits 0
    auto back = ShapeFromBody(body);
    ASSERT_EQ(back->GetEdges().GetCount(), 1);
    const VQRenderEdge& e = back->GetEdges().GetHead()->edge;
    EXPECT_EQ(back->GetPoints()[int32_t(e.end)], VQPoint(5, 0));
    // Style change (move to 0, 0 in 1-bit fields, fill 1): 0 00101 00001 0 0 1, then the
    // edge 1 1 0010 0 0 0101, then the end 000000: 32 bits.
    const Bytes expected = {0x14, 0x27, 0x21, 0x40};
    EXPECT_EQ(Bytes(body.begin() + 7, body.end()), expected);
}

TEST(ShapeEncoder, ChainsEdgesThroughSharedPoints) {
    VQRenderShapeDef shape;
    shape.AddFillStyle(1, new VQFillStyleColor(0xFF0000FF));
    shape.AddLineStyle(1, new VQLineStyle(0x000000FF, 20));
    shape.SetFillStyleIndex(true, 1, false);
    shape.SetLineStyleIndex(1, false);
    // Two edges added as separate paths but meeting at (100, 0).
    shape.MoveTo(VQPoint(0, 0));
    shape.LineTo(VQPoint(100, 0));
    // Moving to where the pen already is starts a new path without changing the picture. If the
    // encoder wrote it as a second move record, the parsed shape would hold a fifth point.
    shape.MoveTo(VQPoint(100, 0));
    shape.LineTo(VQPoint(100, 100));
    shape.EndShape();
    shape.EncodeTagBody();
    auto back = ShapeFromBody(shape.GetTagBody());
    // One MoveTo: the parsed shape holds the origin, one move-to point and two edge ends.
    EXPECT_EQ(back->GetPoints().GetCount(), 4);
    EXPECT_EQ(Geometry(*back), Geometry(shape));
    // Counts 1 and 1 give one bit each.
    EXPECT_EQ(shape.GetTagBody()[0], 1);
}

// Random drawing-API shapes of several groups, curves and styles: parse(encode) gives the
// same geometry.
TEST(ShapeEncoder, RandomShapesRoundTrip) {
    // The fixed seed makes rounds repeatable with one toolchain. The distributions and the order
    // in which point arguments are evaluated may differ between compilers, so a round number names
    // the same shape only within one build.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> coordinate(-3000, 3000), pick(0, 99);
    for (int round = 0; round < 40; ++round) {
        VQRenderShapeDef shape;
        const int tag = pick(rng) < 50 ? 32 : 2;
        shape.SetTagCode(tag);
        shape.SetColorsHaveAlpha(tag == 32);
        int fillsInGroup = 0, linesInGroup = 0;
        for (int group = 0; group < 1 + round % 3; ++group) {
            // Style numbers start again at 1 in each group, so the picks below stay within this
            // group's counts: one to three fills and none to two lines.
            fillsInGroup = 1 + pick(rng) % 3;
            linesInGroup = pick(rng) % 3;
            for (int i = 1; i <= fillsInGroup; ++i) {
                // The low byte is alpha. Tag 2 stores RGB only, so its colours are made opaque
                // here; a random alpha would be lost in the body and the geometries would differ.
                shape.AddFillStyle(i, new VQFillStyleColor(uint32_t(rng()) | (tag == 32 ? 0 : 0xFF)));
            }
            for (int i = 1; i <= linesInGroup; ++i) {
                shape.AddLineStyle(i, new VQLineStyle(uint32_t(rng()) | 0xFF, uint32_t(pick(rng) * 3)));
            }
            for (int path = 0; path < 3; ++path) {
                shape.MoveTo(VQPoint(coordinate(rng), coordinate(rng)));
                for (int k = 0; k < 5; ++k) {
                    // The remainder by count + 1 includes 0, which means no style: with three
                    // fills the choice is 0 to 3.
                    shape.SetFillStyleIndex(false, pick(rng) % (fillsInGroup + 1), false);
                    shape.SetFillStyleIndex(true, pick(rng) % (fillsInGroup + 1), false);
                    shape.SetLineStyleIndex(pick(rng) % (linesInGroup + 1), false);
                    if (pick(rng) < 40) {
                        shape.CurveTo(VQPoint(coordinate(rng), coordinate(rng)), VQPoint(coordinate(rng), coordinate(rng)));
                    } else {
                        shape.LineTo(VQPoint(coordinate(rng), coordinate(rng)));
                    }
                }
                shape.CloseShapePath();
            }
        }
        shape.EndShape();
        ASSERT_TRUE(shape.EncodeTagBody());
        auto back = ShapeFromBody(shape.GetTagBody(), tag);
        ASSERT_EQ(Geometry(*back), Geometry(shape)) << "round " << round;
        // And once more: the encoding of the parsed shape reads back alike.
        back->SetTagBody(nullptr, 0);
        // The body it was parsed from has just been cleared, so the bytes read next come from the
        // parsed edges and styles.
        back->EncodeTagBody();
        auto again = ShapeFromBody(back->GetTagBody(), tag);
        // The comparison is with the first shape, not with the parsed one, so an error in either
        // pass shows.
        ASSERT_EQ(Geometry(*again), Geometry(shape)) << "round " << round;
    }
}

// A DefineShape3 made in memory without saying its colours have alpha is written with
// RGBA colours all the same, as its tag requires; written as RGB, the reader of the tag
// failed on it (the engine's content-bounds marker drew nothing).
TEST(ShapeEncoder, AShape3MadeInMemoryIsWrittenWithAlpha) {
    VQRenderShapeDef shape;
    shape.SetTagCode(32);
    // Alpha 0x80 makes a lost or invented alpha byte visible; with 0xFF, a reader that filled in
    // opaque would pass too.
    shape.AddFillStyle(1, new VQFillStyleColor(0x3399FF80));
    shape.AddLineStyle(1, new VQLineStyle(0x003366FF, 20));
    shape.SetFillStyleIndex(true, 1, false);
    shape.SetLineStyleIndex(1, false);
    shape.MoveTo(VQPoint(-120, -120));
    shape.LineTo(VQPoint(120, -120));
    shape.LineTo(VQPoint(120, 120));
    shape.LineTo(VQPoint(-120, -120));
    shape.EndShape();
    ASSERT_TRUE(shape.EncodeTagBody());
    auto back = ShapeFromBody(shape.GetTagBody(), 32);
    ASSERT_EQ(back->GetFillStyles().size(), 1u);
    EXPECT_EQ(back->GetFillStyles()[0]->GetColor(), 0x3399FF80u);
    EXPECT_EQ(Geometry(*back), Geometry(shape));
}

TEST(ShapeEncoder, LongEdgesAreSplit) {
    VQRenderShapeDef shape;
    shape.AddFillStyle(1, new VQFillStyleColor(0xFF0000FF));
    shape.SetFillStyleIndex(true, 1, false);
    shape.MoveTo(VQPoint(0, 0));
    // An edge's width field has four bits, so a delta has at most 15 + 2 = 17 signed bits, up to
    // 65535. The 300000 twips across therefore need at least five records.
    shape.LineTo(VQPoint(300000, 7));
    shape.LineTo(VQPoint(0, 200000));
    shape.CloseShapePath();
    shape.EncodeTagBody();
    auto back = ShapeFromBody(shape.GetTagBody());
    // Every piece lands on the original line; the end points are kept exactly.
    bool sawFar = false, sawLow = false;
    // Splitting adds points, so the two far corners are looked for by value and not at fixed
    // indexes.
    for (int32_t i = 0; i < back->GetPoints().GetCount(); ++i) {
        sawFar = sawFar || back->GetPoints()[i] == VQPoint(300000, 7);
        sawLow = sawLow || back->GetPoints()[i] == VQPoint(0, 200000);
    }
    EXPECT_TRUE(sawFar);
    EXPECT_TRUE(sawLow);
}

TEST(EdgeMap, AnglesAndOrder) {
    VQPointArray points;
    points.Add(VQPoint(0, 0));
    points.Add(VQPoint(10, 0));
    points.Add(VQPoint(0, 10));
    VQRenderEdgeList list;
    VQRenderEdge along;
    along.start = 0, along.end = 1;
    VQRenderEdge down;
    down.start = 0, down.end = 2;
    list.AddTail(along);
    list.AddTail(down);
    VQRenderEdge loop;
    loop.start = loop.end = 1;
    list.AddTail(loop);
    // Angles are in ten-thousandths of a radian, cut to whole numbers. An edge along +x starts at
    // a full turn, 62831, not 0, and one towards +y at three quarters, 47123. The end angle looks
    // back from the end point, half a turn away.
    VQRenderEdgeMap::ComputeAngles(list, points);
    EXPECT_EQ(list.GetHead()->edge.startAngle, 62831);
    EXPECT_EQ(list.GetHead()->edge.endAngle, 31415);
    EXPECT_EQ(list.GetHead()->next->edge.startAngle, 47123);
    EXPECT_EQ(list.GetHead()->next->edge.endAngle, 15707);
    VQRenderEdgeMap map;
    // Build changes the list it is given: the edge with equal start and end has no direction to
    // sort by and is removed.
    map.Build(list);
    EXPECT_EQ(list.GetCount(), 2);  // the edge from a point to itself is dropped
    ASSERT_EQ(map.At(0).size(), 2u);
    EXPECT_EQ(map.At(0)[0].edge->end, 2u);  // smaller angle first
    // Reversing twice has to bring back both the direction and the side each fill lies on.
    VQRenderEdge twice = along;
    twice.fill0 = 3;
    twice.Reverse();
    twice.Reverse();
    EXPECT_EQ(twice.fill0, 3);
    EXPECT_EQ(twice.start, along.start);
}

TEST(PointArray, SharingAndStoredForm) {
    VQPointArray points;
    EXPECT_EQ(points.AddShared(VQPoint(5, 5)), points.AddShared(VQPoint(5, 5)));
    EXPECT_NE(points.AddShared(VQPoint(5, 5)), points.AddShared(VQPoint(7, 7)));
    VQPointArray empty;
    const Bytes stored = WriteBytes([&](VQArchive& a) { empty.Serialize(a); }, 0);
    EXPECT_EQ(stored, (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));
    // The first stored byte is the version. Reading a 2 there must throw instead of taking the
    // rest for a known layout.
    Bytes version2 = stored;
    version2[0] = 2;
    EXPECT_THROW(ReadBytes(version2, [&](VQArchive& a) { empty.Serialize(a); }, 0), VQArchiveException);
}

TEST(ShapeRender, DrawsFillsAndStrokes) {
    TestDrawTarget target(20, 20);
    VQRenderShapeDef shape;
    shape.AddFillStyle(1, new VQFillStyleColor(0xFF0000FF));
    shape.AddLineStyle(1, new VQLineStyle(0x0000FFFF, 60));  // about 3 pixels
    shape.SetFillStyleIndex(true, 1, false);
    shape.MoveTo(VQPoint(40, 40));
    shape.LineTo(VQPoint(240, 40));
    shape.LineTo(VQPoint(240, 240));
    shape.LineTo(VQPoint(40, 240));
    shape.CloseShapePath();
    // Edges take the styles current when they are added, so the square has a fill and no stroke,
    // and the line after it a stroke and no fill.
    shape.SetLineStyleIndex(1, false);
    shape.SetFillStyleIndex(true, 0, false);
    shape.MoveTo(VQPoint(300, 40));
    shape.LineTo(VQPoint(300, 240));
    shape.EndShape();
    target.Begin();
    ASSERT_TRUE(shape.Render(&target, VQRenderMatrix(), nullptr, false, nullptr, nullptr));
    target.rasterizer.Render();
    // VQPixel takes blue, green, red, alpha, while style colours are 0xRRGGBBAA words, so red
    // 0xFF0000FF reads back as (0, 0, 255, 255).
    EXPECT_EQ(target.At(5, 5), VQPixel(0, 0, 255, 255));    // inside the square
    EXPECT_EQ(target.At(1, 1), VQPixel());                   // outside
    // The line along x = 15 covers the two pixels beside it and parts of the next ones.
    EXPECT_EQ(target.At(14, 5), VQPixel(255, 0, 0, 255));
    EXPECT_EQ(target.At(15, 5), VQPixel(255, 0, 0, 255));
    // The stroke is 60 twips wide around x = 300, that is from 13.5 to 16.5 pixels. Pixel 13 is
    // half covered; pixel 12 lies between the stroke and the square, which ends at 12.
    EXPECT_GT(target.At(13, 5).a, 0);
    EXPECT_EQ(target.At(12, 5), VQPixel());
    EXPECT_EQ(target.At(17, 5), VQPixel());
}

TEST(ShapeRender, GradientFillFollowsItsMatrix) {
    TestDrawTarget target(40, 4);
    VQRenderShapeDef shape;
    auto* gradient = new VQFillStyleGradient;
    gradient->SetFillType(0x10);
    gradient->SetCount(2);
    gradient->SetRecordColor(0, 0xFF0000FF);
    gradient->SetRecordColor(1, 0x0000FFFF);
    gradient->SetRatio(1, 255);
    // The square -16384..16384 onto x = 0 .. 800 twips (40 pixels).
    gradient->SetMatrix(VQRenderMatrix(800 * 65536 / 32768, 0, 0, 800 * 65536 / 32768, 400, 40));
    // The ramp is built from the records, so their count, colours and ratios are set first.
    gradient->BuildOwnRamp();
    shape.AddFillStyle(1, gradient);
    shape.SetFillStyleIndex(true, 1, false);
    shape.MoveTo(VQPoint(0, 0));
    shape.LineTo(VQPoint(800, 0));
    shape.LineTo(VQPoint(800, 80));
    shape.LineTo(VQPoint(0, 80));
    shape.CloseShapePath();
    shape.EndShape();
    target.Begin();
    shape.Render(&target, VQRenderMatrix(), nullptr, false, nullptr, nullptr);
    target.rasterizer.Render();
    // Pixel centres decide the colour: the first lies 0.5 / 40 along the ramp, which leaves red
    // near 252, and pixel 20 lies at 20.5 / 40, with red near 124.
    EXPECT_GT(target.At(0, 1).r, 240);
    EXPECT_LT(target.At(0, 1).b, 15);
    EXPECT_GT(target.At(39, 1).b, 240);
    EXPECT_NEAR(target.At(20, 1).r, 127, 8);
}

// Without 64-bit orders the drawing numbered 32768 in a frame overflowed its order
// (n * 65536 in 32 bits) and went beneath everything drawn before it.
TEST(ShapeRender, ADrawingPastThe32767thOfAFrameStaysOnTop) {
    // Each square is 200 twips, the full 10 pixels of the target, so the two cover each other
    // exactly and one pixel tells which is on top.
    auto square = [](VQRenderShapeDef& shape, uint32_t color) {
        shape.AddFillStyle(1, new VQFillStyleColor(color));
        shape.SetFillStyleIndex(true, 1, false);
        shape.MoveTo(VQPoint(0, 0));
        shape.LineTo(VQPoint(200, 0));
        shape.LineTo(VQPoint(200, 200));
        shape.LineTo(VQPoint(0, 200));
        shape.CloseShapePath();
        shape.EndShape();
    };
    VQRenderShapeDef below, above;
    square(below, 0xFF0000FF);
    square(above, 0x0000FFFF);
    TestDrawTarget target(10, 10);
    target.Begin();
    while (target.rasterizer.GetOrderCounter() < 32766) target.rasterizer.NextOrder();
    // The loop has used up 32766 orders without drawing. 32767 * 65536 still fits in 32 signed
    // bits; 32768 * 65536 is 2147483648, one more than they can hold.
    ASSERT_TRUE(below.Render(&target, VQRenderMatrix(), nullptr, false, nullptr, nullptr));  // the 32767th
    ASSERT_TRUE(above.Render(&target, VQRenderMatrix(), nullptr, false, nullptr, nullptr));  // the 32768th
    target.rasterizer.Render();
    EXPECT_EQ(target.At(5, 5), VQPixel(255, 0, 0, 255));
}
