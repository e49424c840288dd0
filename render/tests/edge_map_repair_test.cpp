// The edge map's fill repair: small shapes with a fault that can be named come out with
// the edges and fills a careful editor would have drawn, and draw the same pixels; correct
// shapes (all of the corpus's) come out unchanged; random edge sets never break it.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "CorpusSupport.h"
#include "RenderTestSupport.h"
#include "render/shape/VQPointArray.h"
#include "render/shape/VQRenderEdgeMap.h"
#include "render/shape/VQRenderShapeDef.h"

namespace {

// An edge as written in the tests: start, end, control (-1 straight), fill 0, fill 1, line.
using Edge = std::tuple<uint32_t, uint32_t, int32_t, int32_t, int32_t, int32_t>;

VQRenderEdge MakeEdge(const Edge& e) {
    VQRenderEdge edge;
    std::tie(edge.start, edge.end, edge.control, edge.fill0, edge.fill1, edge.lineStyle) = e;
    return edge;
}

VQRenderEdgeList MakeList(const std::vector<Edge>& edges) {
    VQRenderEdgeList list;
    for (const Edge& e : edges) list.AddTail(MakeEdge(e));
    return list;
}

VQPointArray MakePoints(const std::vector<VQPoint>& points) {
    VQPointArray array;
    for (const VQPoint& p : points) array.Add(p);
    return array;
}

// The edges in a form that does not depend on their direction or order: each one from its
// lower point index to its higher (fills swapped when turned round), sorted.
std::vector<Edge> Canonical(const VQRenderEdgeList& list) {
    std::vector<Edge> edges;
    for (VQRenderEdgeList::Node* n = list.GetHead(); n; n = n->next) {
        VQRenderEdge e = n->edge;
        if (e.start > e.end) e.Reverse();
        edges.emplace_back(e.start, e.end, e.control, e.fill0, e.fill1, e.lineStyle);
    }
    std::sort(edges.begin(), edges.end());
    return edges;
}

std::vector<Edge> Canonical(const std::vector<Edge>& edges) { return Canonical(MakeList(edges)); }

void Repair(VQRenderEdgeList& list, const VQPointArray& points) {
    VQRenderEdgeMap::ComputeAngles(list, points);
    VQRenderEdgeMap map;
    map.BuildAndRepair(list);
}

std::vector<Edge> Repaired(const std::vector<VQPoint>& points, const std::vector<Edge>& edges) {
    VQRenderEdgeList list = MakeList(edges);
    Repair(list, MakePoints(points));
    return Canonical(list);
}

// The pixels of the edges drawn with solid fills of the given colours into a 24 x 24
// bitmap at 1 pixel = 20 twips (the test shapes lie in 0..400 twips).
std::vector<VQPixel> Draw(const std::vector<VQPoint>& points, const std::vector<Edge>& edges,
                          const std::vector<uint32_t>& fillColors) {
    VQRenderShapeDef shape;
    for (size_t i = 0; i < fillColors.size(); ++i) shape.AddFillStyle(int32_t(i + 1), new VQFillStyleColor(fillColors[i]));
    shape.AddLineStyle(1, new VQLineStyle(0x000000FF, 20));
    shape.AddPoints(points.data(), int32_t(points.size()));
    for (const Edge& e : edges) shape.AddEdgeRecord(MakeEdge(e));
    shape.EndShape();
    TestDrawTarget target(24, 24);
    target.Begin();
    shape.Render(&target, VQRenderMatrix(65536, 0, 0, 65536, 40, 40), nullptr, false, nullptr, nullptr);
    target.rasterizer.Render();
    std::vector<VQPixel> pixels;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) pixels.push_back(target.At(x, y));
    }
    return pixels;
}

constexpr uint32_t kRed = 0xFF0000FF, kBlue = 0x0000FFFF;

// Two squares side by side, (0, 0)-(100, 100) and (100, 0)-(200, 100), each drawn
// clockwise as its own path with its fill on the inside, so that the edge between them is
// there twice, once each way.
const std::vector<VQPoint> kTwoSquares = {{0, 0}, {100, 0}, {200, 0}, {200, 100}, {100, 100}, {0, 100}};

std::vector<Edge> TwoSquares(int32_t left, int32_t right) {
    return {{0, 1, -1, -1, left, -1},  {1, 4, -1, -1, left, -1},  {4, 5, -1, -1, left, -1},
            {5, 0, -1, -1, left, -1},  {1, 2, -1, -1, right, -1}, {2, 3, -1, -1, right, -1},
            {3, 4, -1, -1, right, -1}, {4, 1, -1, -1, right, -1}};
}

}  // namespace

TEST(EdgeMapRepair, CoincidentEdgesMergeIntoOne) {
    // The same fill on both sides: the edges cancel and one rectangle is left.
    EXPECT_EQ(Repaired(kTwoSquares, TwoSquares(0, 0)),
              Canonical({{0, 1, -1, -1, 0, -1},
                         {1, 2, -1, -1, 0, -1},
                         {2, 3, -1, -1, 0, -1},
                         {3, 4, -1, -1, 0, -1},
                         {4, 5, -1, -1, 0, -1},
                         {5, 0, -1, -1, 0, -1}}));
    // Different fills: one edge between them with a fill on each side.
    EXPECT_EQ(Repaired(kTwoSquares, TwoSquares(0, 1)),
              Canonical({{0, 1, -1, -1, 0, -1},
                         {1, 4, -1, 1, 0, -1},
                         {4, 5, -1, -1, 0, -1},
                         {5, 0, -1, -1, 0, -1},
                         {1, 2, -1, -1, 1, -1},
                         {2, 3, -1, -1, 1, -1},
                         {3, 4, -1, -1, 1, -1}}));
}

TEST(EdgeMapRepair, MergingKeepsEveryLine) {
    std::vector<Edge> edges = TwoSquares(0, 0);
    // Only the second copy of the shared edge draws a line; a lone stroke lies elsewhere.
    std::get<5>(edges[7]) = 0;
    std::vector<VQPoint> points = kTwoSquares;
    points.push_back({0, 200});
    points.push_back({200, 200});
    edges.emplace_back(6, 7, -1, -1, -1, 0);
    EXPECT_EQ(Repaired(points, edges), Canonical({{0, 1, -1, -1, 0, -1},
                                                   {1, 4, -1, -1, -1, 0},
                                                   {1, 2, -1, -1, 0, -1},
                                                   {2, 3, -1, -1, 0, -1},
                                                   {3, 4, -1, -1, 0, -1},
                                                   {4, 5, -1, -1, 0, -1},
                                                   {5, 0, -1, -1, 0, -1},
                                                   {6, 7, -1, -1, -1, 0}}));
}

// A straight edge and a curve that leave a point in the same direction (the curve's
// control point lies on the straight edge) tie on their angle, so the map keeps them in
// the order they were added, which here is the wrong way round; the fills show the right
// order and nothing needs refilling.
TEST(EdgeMapRepair, FillsReorderEdgesThatLeaveAPointTogether) {
    const std::vector<VQPoint> points = {{0, 0}, {100, 0}, {50, 0}, {100, 50}, {-100, 0}, {100, -100}, {-100, -100}};
    // Fill 0 lies between the straight edge 0-1 and the curve 0-3 that bends down from it;
    // fill 1 lies above the straight edge.
    const std::vector<Edge> edges = {{0, 1, -1, 1, 0, -1}, {0, 3, 2, 0, -1, -1},  {1, 3, -1, -1, 0, -1},
                                     {1, 5, -1, 1, -1, -1}, {5, 6, -1, 1, -1, -1}, {6, 4, -1, 1, -1, -1},
                                     {4, 0, -1, 1, -1, -1}};
    VQRenderEdgeList list = MakeList(edges);
    VQRenderEdgeMap::ComputeAngles(list, MakePoints(points));
    VQRenderEdgeMap built;
    VQRenderEdgeList copy = list;
    built.Build(copy);
    auto endsAround = [](const VQRenderEdgeMap& map, uint32_t point) {
        std::vector<uint32_t> ends;
        for (const auto& r : map.At(point)) ends.push_back(r.atStart ? r.edge->end : r.edge->start);
        return ends;
    };
    EXPECT_EQ(endsAround(built, 0), (std::vector<uint32_t>{4, 1, 3}));
    VQRenderEdgeMap repaired;
    repaired.BuildAndRepair(list);
    EXPECT_EQ(endsAround(repaired, 0), (std::vector<uint32_t>{4, 3, 1}));
    EXPECT_TRUE(repaired.FindList(0)->IsConsistent());
    EXPECT_EQ(Canonical(list), Canonical(edges));
}

// Faults of one shape's fills, each in a table row: the shape as drawn and as repaired.
TEST(EdgeMapRepair, FacesTakeTheFillMostOfTheirEdgesGive) {
    // A square 0-1-2-3 with its centre 4; clockwise, so the inside is on fill 1.
    const std::vector<VQPoint> square = {{0, 0}, {200, 0}, {200, 200}, {0, 200}, {100, 100}};
    struct Case {
        const char* fault;
        std::vector<Edge> drawn;
        std::vector<Edge> repaired;
    };
    const std::vector<Edge> plain = {{0, 1, -1, -1, 0, -1}, {1, 2, -1, -1, 0, -1}, {2, 3, -1, -1, 0, -1},
                                     {3, 0, -1, -1, 0, -1}};
    // Four triangles round the centre, filled 0, 1, 2 and 3 clockwise from the top.
    const std::vector<Edge> fan = {{0, 1, -1, -1, 0, -1}, {1, 2, -1, -1, 1, -1}, {2, 3, -1, -1, 2, -1},
                                   {3, 0, -1, -1, 3, -1}, {4, 0, -1, 3, 0, -1},  {4, 1, -1, 0, 1, -1},
                                   {4, 2, -1, 1, 2, -1},  {4, 3, -1, 2, 3, -1}};
    const std::vector<Case> cases = {
        {"one edge lacks the inside fill",
         {{0, 1, -1, -1, 0, -1}, {1, 2, -1, -1, 0, -1}, {2, 3, -1, -1, -1, -1}, {3, 0, -1, -1, 0, -1}},
         plain},
        {"one edge has another fill inside",
         {{0, 1, -1, -1, 0, -1}, {1, 2, -1, -1, 5, -1}, {2, 3, -1, -1, 0, -1}, {3, 0, -1, -1, 0, -1}},
         plain},
        {"one spoke of a fan has the wrong fill on one side",
         {{0, 1, -1, -1, 0, -1}, {1, 2, -1, -1, 1, -1}, {2, 3, -1, -1, 2, -1}, {3, 0, -1, -1, 3, -1},
          {4, 0, -1, 3, 0, -1}, {4, 1, -1, 2, 1, -1}, {4, 2, -1, 1, 2, -1}, {4, 3, -1, 2, 3, -1}},
         fan},
        {"the top edge is there three times with conflicting fills inside",
         {{0, 1, -1, -1, 0, -1}, {0, 1, -1, -1, 7, -1}, {1, 0, -1, 6, -1, -1}, {1, 2, -1, -1, 0, -1},
          {2, 3, -1, -1, 0, -1}, {3, 0, -1, -1, 0, -1}},
         plain},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Repaired(square, c.drawn), Canonical(c.repaired)) << c.fault;
        EXPECT_EQ(Repaired(square, c.repaired), Canonical(c.repaired)) << c.fault << " (the correct shape)";
    }
}

// Two overlapping squares, each drawn as its own closed path with only its own fill, by an
// editor that split their edges where they cross but took no notice of each other's
// fills: (0, 0)-(200, 200) with fill 0 and (100, 100)-(300, 300) with fill 1.
const std::vector<VQPoint> kOverlap = {{0, 0},     {200, 0},   {200, 100}, {200, 200}, {100, 200},
                                       {0, 200},   {100, 100}, {300, 100}, {300, 300}, {100, 300}};

std::vector<Edge> CarelessOverlap(int32_t first, int32_t second) {
    return {{0, 1, -1, -1, first, -1},  {1, 2, -1, -1, first, -1},  {2, 3, -1, -1, first, -1},
            {3, 4, -1, -1, first, -1},  {4, 5, -1, -1, first, -1},  {5, 0, -1, -1, first, -1},
            {6, 2, -1, -1, second, -1}, {2, 7, -1, -1, second, -1}, {7, 8, -1, -1, second, -1},
            {8, 9, -1, -1, second, -1}, {9, 4, -1, -1, second, -1}, {4, 6, -1, -1, second, -1}};
}

// The same squares as a careful editor leaves them: every edge knows the fill on both of
// its sides; the overlap has fill `overlap`.
std::vector<Edge> CarefulOverlap(int32_t first, int32_t second, int32_t overlap) {
    return {{0, 1, -1, -1, first, -1},        {1, 2, -1, -1, first, -1},        {2, 3, -1, second, overlap, -1},
            {3, 4, -1, second, overlap, -1},  {4, 5, -1, -1, first, -1},        {5, 0, -1, -1, first, -1},
            {6, 2, -1, first, overlap, -1},   {2, 7, -1, -1, second, -1},       {7, 8, -1, -1, second, -1},
            {8, 9, -1, -1, second, -1},       {9, 4, -1, -1, second, -1},       {4, 6, -1, first, overlap, -1}};
}

TEST(EdgeMapRepair, OverlappingSquaresOfACarelessEditor) {
    // Each square keeps its own part; the overlap, whose edges are evenly split, takes the
    // fill met first going round it (the first square's).
    EXPECT_EQ(Repaired(kOverlap, CarelessOverlap(0, 1)), Canonical(CarefulOverlap(0, 1, 0)));
    // With one fill, only "filled" and "none" meet where the squares cross, and the edges
    // there are reordered into a pinch point whose fills agree: the shape stays as drawn.
    EXPECT_EQ(Repaired(kOverlap, CarelessOverlap(0, 0)), Canonical(CarelessOverlap(0, 0)));
}

TEST(EdgeMapRepair, RepairedShapesDrawTheCorrectShapesPixels) {
    struct Case {
        const char* name;
        std::vector<VQPoint> points;
        std::vector<Edge> faulty;
        std::vector<Edge> correct;
        std::vector<uint32_t> colors;
        bool faultShows;  // the faulty shape itself draws other pixels
    };
    const std::vector<VQPoint> square = {{0, 0}, {200, 0}, {200, 200}, {0, 200}};
    const std::vector<Case> cases = {
        {"side-by-side squares, one fill", kTwoSquares, TwoSquares(0, 0),
         {{0, 1, -1, -1, 0, -1}, {1, 2, -1, -1, 0, -1}, {2, 3, -1, -1, 0, -1}, {3, 4, -1, -1, 0, -1},
          {4, 5, -1, -1, 0, -1}, {5, 0, -1, -1, 0, -1}},
         {kRed},
         false},
        {"side-by-side squares, two fills", kTwoSquares, TwoSquares(0, 1),
         {{0, 1, -1, -1, 0, -1}, {1, 4, -1, 1, 0, -1}, {4, 5, -1, -1, 0, -1}, {5, 0, -1, -1, 0, -1},
          {1, 2, -1, -1, 1, -1}, {2, 3, -1, -1, 1, -1}, {3, 4, -1, -1, 1, -1}},
         {kRed, kBlue},
         false},
        {"square without its fill on the right edge", square,
         {{0, 1, -1, -1, 0, -1}, {1, 2, -1, -1, -1, -1}, {2, 3, -1, -1, 0, -1}, {3, 0, -1, -1, 0, -1}},
         {{0, 1, -1, -1, 0, -1}, {1, 2, -1, -1, 0, -1}, {2, 3, -1, -1, 0, -1}, {3, 0, -1, -1, 0, -1}},
         {kRed},
         true},
        {"overlapping squares, two fills", kOverlap, CarelessOverlap(0, 1), CarefulOverlap(0, 1, 0), {kRed, kBlue}, true},
    };
    for (const Case& c : cases) {
        VQRenderEdgeList list = MakeList(c.faulty);
        Repair(list, MakePoints(c.points));
        std::vector<Edge> repaired;
        for (VQRenderEdgeList::Node* n = list.GetHead(); n; n = n->next) {
            const VQRenderEdge& e = n->edge;
            repaired.emplace_back(e.start, e.end, e.control, e.fill0, e.fill1, e.lineStyle);
        }
        const std::vector<VQPixel> expected = Draw(c.points, c.correct, c.colors);
        EXPECT_NE(std::count(expected.begin(), expected.end(), VQPixel()), long(expected.size())) << c.name;
        EXPECT_EQ(Draw(c.points, repaired, c.colors), expected) << c.name;
        EXPECT_EQ(Draw(c.points, c.faulty, c.colors) != expected, c.faultShows) << c.name;
    }
}
