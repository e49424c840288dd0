// The edge map's fill repair: small shapes with a fault that can be named come out with
// the edges and fills a careful editor would have drawn, and draw the same pixels; correct
// shapes (all of the corpus's) come out unchanged; random edge sets never break it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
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

// Regression: merging once removed every edge without fills, lone strokes included, and
// the line of a merged copy was lost when the kept copy had none.
TEST(EdgeMapRepair, MergingKeepsEveryLine) {
    std::vector<Edge> edges = TwoSquares(0, 0);
    // Only the second copy of the shared edge draws a line; a lone stroke lies elsewhere.
    // The fills cancel and the edge stays for its line, inside the fill on both sides.
    std::get<5>(edges[7]) = 0;
    std::vector<VQPoint> points = kTwoSquares;
    points.push_back({0, 200});
    points.push_back({200, 200});
    edges.emplace_back(6, 7, -1, -1, -1, 0);
    EXPECT_EQ(Repaired(points, edges), Canonical({{0, 1, -1, -1, 0, -1},
                                                   {1, 4, -1, 0, 0, 0},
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

// Six spokes round a point whose fills form two separate cycles (0 -> 1 -> 2 and 3 -> 4
// -> 5) interleaved: no order makes them agree, the reorder moves edges and gives up.
TEST(EdgeMapRepair, AFailedReorderKeepsTheAngleOrder) {
    const std::vector<VQPoint> points = {{0, 0},     {100, 0},   {50, -87}, {-50, -87},
                                         {-100, 0},  {-50, 87},  {50, 87}};
    // Spokes counter-clockwise from +x, each with (fill 0, fill 1) as it leaves the centre.
    const std::vector<Edge> edges = {{0, 1, -1, 1, 0, -1}, {0, 2, -1, 4, 3, -1}, {0, 3, -1, 2, 1, -1},
                                     {0, 4, -1, 5, 4, -1}, {0, 5, -1, 0, 2, -1}, {0, 6, -1, 3, 5, -1}};
    VQRenderEdgeList list = MakeList(edges);
    VQRenderEdgeMap::ComputeAngles(list, MakePoints(points));
    VQRenderEdgeList copy = list;
    VQRenderEdgeMap built;
    built.Build(copy);
    auto spokes = [](const VQRenderEdgeMap& map) {
        std::vector<uint32_t> ends;
        for (const auto& r : map.At(0)) ends.push_back(r.atStart ? r.edge->end : r.edge->start);
        return ends;
    };
    VQRenderEdgeMap repaired;
    repaired.BuildAndRepair(list);
    // Left reordered halfway, the faces would be walked through edges that do not bound them.
    EXPECT_EQ(spokes(repaired), spokes(built));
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
        // Regression: an edge without fills once left the map, and the square lost its fill.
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

namespace {

// A parsed shape's edges over shared points: the reader gives every edge end its own
// point, the map needs equal points to be one.
struct SharedGeometry {
    VQPointArray points;
    VQRenderEdgeList edges;
};

SharedGeometry ShareThePoints(const VQRenderShapeDef& shape) {
    SharedGeometry shared;
    const VQPointArray& p = shape.GetPoints();
    auto share = [&](int64_t index) -> int64_t { return p.IsValidIndex(index) ? shared.points.AddShared(p[int32_t(index)]) : index; };
    for (VQRenderEdgeList::Node* n = shape.GetEdges().GetHead(); n; n = n->next) {
        VQRenderEdge e = n->edge;
        e.start = uint32_t(share(e.start));
        e.end = uint32_t(share(e.end));
        if (e.IsCurve()) e.control = int32_t(share(e.control));
        shared.edges.AddTail(e);
    }
    return shared;
}

// How a correct shape may come out of the repair.
enum class Outcome { Unchanged, StrokesMerged, Refilled };

// StrokesMerged: every edge left was there before, and every edge gone was a stroke
// without fills lying on an edge that is left.
Outcome Compare(const std::vector<Edge>& before, const std::vector<Edge>& after) {
    if (after == before) return Outcome::Unchanged;
    auto sameGeometry = [](const Edge& a, const Edge& b) { return std::get<0>(a) == std::get<0>(b) && std::get<1>(a) == std::get<1>(b) && std::get<2>(a) == std::get<2>(b); };
    for (const Edge& e : after) {
        if (std::find(before.begin(), before.end(), e) == before.end()) return Outcome::Refilled;
    }
    for (const Edge& e : before) {
        if (std::find(after.begin(), after.end(), e) != after.end()) continue;
        const bool onAnEdgeLeft = std::any_of(after.begin(), after.end(), [&](const Edge& a) { return sameGeometry(a, e); });
        if (std::get<3>(e) != -1 || std::get<4>(e) != -1 || !onAnEdgeLeft) return Outcome::Refilled;
    }
    return Outcome::StrokesMerged;
}

}  // namespace

// Every shape of the corpus, its points shared, comes out of the repair as the map built
// it, except the shapes listed here, each with the reason; the list fails when it drifts
// either way.
TEST(EdgeMapRepair, LeavesTheCorpusShapesAsTheyAre) {
    struct Known {
        const char* movie;
        int32_t shape;
        Outcome outcome;
        const char* reason;
    };
    const std::vector<Known> known = {
        {"avm1/click_block/test.swf", 8, Outcome::StrokesMerged, "the outline is drawn again as a path of its own"},
        {"avm1/hittest_morph_input/test.swf", 1, Outcome::StrokesMerged, "the outline is drawn again as a path of its own"},
        {"avm1/movieclip_hittest_shapeflag/test.swf", 27, Outcome::StrokesMerged,
         "the outline is drawn again as a path of its own"},
        {"avm1/movieclip_hittest_shapeflag/test.swf", 19, Outcome::Refilled,
         "fills 7 and 11 overlap without edges between them (they meet at (-6071, 7377) with their sides "
         "interleaved), so the edges of fill 7 take fill 11 on their outside"},
    };
    const auto movies = CorpusMovies();
    if (movies.empty()) GTEST_SKIP() << "no corpus at " << VQ_CORPUS_DIR;
    int shapes = 0;
    std::vector<std::pair<std::string, int32_t>> seen;
    for (const auto& path : movies) {
        const std::string movie = std::filesystem::relative(path, VQ_CORPUS_DIR).generic_string();
        ForEachCorpusDefinition(path, [&](VQRenderDefinition* definition) {
            auto* shape = VQDynamicCast<VQRenderShapeDef>(definition);
            if (!shape) return;
            std::unique_ptr<VQRenderShapeDef> parsed(static_cast<VQRenderShapeDef*>(shape->Clone()));
            parsed->ParseTagBody();
            SharedGeometry shared = ShareThePoints(*parsed);
            VQRenderEdgeMap::ComputeAngles(shared.edges, shared.points);
            VQRenderEdgeList built = shared.edges;
            VQRenderEdgeMap().Build(built);
            VQRenderEdgeMap().BuildAndRepair(shared.edges);
            ++shapes;
            const Outcome outcome = Compare(Canonical(built), Canonical(shared.edges));
            auto entry = std::find_if(known.begin(), known.end(), [&](const Known& k) { return movie == k.movie && shape->GetId() == k.shape; });
            if (entry != known.end()) {
                seen.emplace_back(movie, shape->GetId());
                EXPECT_EQ(outcome, entry->outcome) << movie << " shape " << shape->GetId() << ": " << entry->reason;
            } else {
                EXPECT_EQ(outcome, Outcome::Unchanged) << movie << " shape " << shape->GetId();
            }
        });
    }
    for (const Known& k : known) {
        EXPECT_NE(std::find(seen.begin(), seen.end(), std::make_pair(std::string(k.movie), k.shape)), seen.end())
            << k.movie << " shape " << k.shape << " is gone from the corpus";
    }
    EXPECT_GT(shapes, 100);
    RecordProperty("shapes", shapes);
}

namespace {

// What must hold of any map after a repair: references and partners agree with each other
// and with the list, every point is consistent, and no fill is below -1. Returns the
// first fault found, empty when none.
std::string CheckRepairedMap(const VQRenderEdgeMap& map, const VQRenderEdgeList& list, const std::set<uint32_t>& points) {
    std::set<const VQRenderEdge*> inList;
    for (VQRenderEdgeList::Node* n = list.GetHead(); n; n = n->next) {
        inList.insert(&n->edge);
        if (n->edge.fill0 < -1 || n->edge.fill1 < -1) return "a fill below -1";
    }
    std::map<const VQRenderEdge*, int> references;
    for (uint32_t point : points) {
        const VQRenderEdgeRefList* refs = map.FindList(point);
        if (!refs) continue;
        if (refs->IsEmpty()) return "an empty list is kept";
        if (!refs->IsConsistent()) return "a point is not marked consistent";
        for (VQRenderEdgeRef* r = refs->GetHead(); r; r = r->next) {
            if (!inList.count(r->edge)) return "a reference to an edge that left the list";
            if (r->edge->start != point && r->edge->end != point) return "a reference at a point its edge does not touch";
            if (r->partner->partner != r || r->partner->edge != r->edge) return "partners that do not agree";
            if (r->partnerList->GetPoint() == point) return "a partner at the same point";
            if (refs->Fill1Leaving(*r) != refs->Fill0Leaving(*refs->PreviousAround(r))) return "fills that disagree round a point";
            ++references[r->edge];
        }
    }
    for (const auto& [edge, count] : references) {
        if (count != 2) return "an edge entered other than twice";
    }
    for (const VQRenderEdge* edge : inList) {
        if ((edge->fill0 >= 0 || edge->fill1 >= 0) && !references.count(edge)) return "an edge with a fill outside the map";
    }
    return {};
}

// Whether a map built over a copy of the list has no coincident edges side by side and
// agrees round every point without any reordering.
bool ConsistentAsBuilt(const VQRenderEdgeList& list, const std::set<uint32_t>& points) {
    VQRenderEdgeList copy = list;
    VQRenderEdgeMap map;
    map.Build(copy);
    for (uint32_t point : points) {
        const VQRenderEdgeRefList* refs = map.FindList(point);
        for (VQRenderEdgeRef* r = refs ? refs->GetHead() : nullptr; r; r = r->next) {
            if (refs->Fill1Leaving(*r) != refs->Fill0Leaving(*refs->PreviousAround(r))) return false;
            if (r->next && r->next->edge->HasSameGeometry(*r->edge)) return false;
        }
    }
    return true;
}

}  // namespace

// Random edge sets on a small grid of points (shared points, coincident and crossing
// edges, ties of angle, loops, indexes past the points, odd fill values): the repair never
// breaks the map, leaves every point consistent, and repairing again changes nothing.
TEST(EdgeMapRepair, RandomEdgeSetsKeepTheMapWhole) {
    std::mt19937 random(20261214);
    int settled = 0;
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 4000; ++round) {
        VQPointArray points;
        const int pointCount = pick(2, 12);
        for (int i = 0; i < pointCount; ++i) points.Add(VQPoint(pick(0, 3) * 100, pick(0, 3) * 100));
        std::set<uint32_t> used;
        VQRenderEdgeList list;
        if (round % 2) {
            // A fan round point 0 whose fills agree in some order but were dealt to the spokes
            // at random: the reorder's ground.
            const int spokes = pick(1, pointCount - 1);
            std::vector<int32_t> sectors;
            for (int i = 0; i < spokes; ++i) sectors.push_back(pick(0, 9) ? pick(0, 3) : -1);
            std::vector<std::pair<int32_t, int32_t>> fills;
            for (int i = 0; i < spokes; ++i) fills.emplace_back(sectors[size_t(i)], sectors[size_t((i + 1) % spokes)]);
            std::shuffle(fills.begin(), fills.end(), random);
            for (int i = 0; i < spokes; ++i) {
                VQRenderEdge e;
                e.start = 0;
                e.end = uint32_t(i + 1);
                std::tie(e.fill1, e.fill0) = fills[size_t(i)];
                if (pick(0, 1)) e.Reverse();
                list.AddTail(e);
                used.insert(uint32_t(i + 1));
            }
            used.insert(0);
        }
        const int edgeCount = round % 2 ? pick(0, 3) : pick(1, 40);
        for (int i = 0; i < edgeCount; ++i) {
            VQRenderEdge e;
            e.start = uint32_t(pick(0, pointCount - (i % 13 == 12 ? -2 : 1)));
            e.end = uint32_t(pick(0, 1) ? pick(0, pointCount - 1) : list.IsEmpty() ? 0 : list.GetTail()->edge.end);
            e.control = pick(0, 3) == 0 ? pick(0, pointCount - 1) : -1;
            e.fill0 = pick(-2, 3);
            e.fill1 = pick(-2, 3);
            e.lineStyle = pick(-1, 0);
            if (i % 17 == 16) e.fill0 = -7;
            list.AddTail(e);
            used.insert(e.start);
            used.insert(e.end);
        }
        VQRenderEdgeMap::ComputeAngles(list, points);
        VQRenderEdgeMap map;
        map.BuildAndRepair(list);
        const std::string fault = CheckRepairedMap(map, list, used);
        ASSERT_EQ(fault, "") << "round " << round;
        // Where the result is consistent in plain angle order, a second repair has nothing
        // to do. (Elsewhere it may: a point made consistent by reordering its edges can
        // reorder differently once the faces round it were refilled.)
        if (!ConsistentAsBuilt(list, used)) continue;
        ++settled;
        const std::vector<Edge> once = Canonical(list);
        VQRenderEdgeMap again;
        again.BuildAndRepair(list);
        ASSERT_EQ(Canonical(list), once) << "round " << round;
    }
    EXPECT_GT(settled, 1000);
    RecordProperty("settled", settled);
}

// The worst shapes for the repair's passes: thousands of copies of one edge with random
// fills (one run to merge), and a star of thousands of spokes whose fills agree only
// when reordered, or never.
TEST(EdgeMapRepair, ThousandsOfEdgesAtOnePoint) {
    std::mt19937 random(7);
    constexpr int kEdges = 3000;
    for (int shape = 0; shape < 3; ++shape) {
        VQPointArray points;
        points.Add(VQPoint(0, 0));
        VQRenderEdgeList list;
        if (shape == 0) {
            points.Add(VQPoint(100, 0));
            for (int i = 0; i < kEdges; ++i) {
                VQRenderEdge e;
                e.start = uint32_t(i % 2), e.end = uint32_t(1 - i % 2);
                e.fill0 = int32_t(random() % 5) - 1, e.fill1 = int32_t(random() % 5) - 1;
                list.AddTail(e);
            }
        } else {
            // Sectors 0, 1, 2, ... round the centre, the spokes' fills dealt at random; with
            // shape 2 every sector differs, so the fills form one cycle only in one order.
            std::vector<std::pair<int32_t, int32_t>> fills;
            for (int i = 0; i < kEdges; ++i) {
                const int32_t sector = shape == 1 ? i % 3 : i, next = shape == 1 ? (i + 1) % 3 : (i + 1) % kEdges;
                fills.emplace_back(sector, next);
            }
            std::shuffle(fills.begin(), fills.end(), random);
            for (int i = 0; i < kEdges; ++i) {
                const double angle = 2 * 3.14159265358979 * i / kEdges;
                points.Add(VQPoint(int32_t(100000 * std::cos(angle)), int32_t(-100000 * std::sin(angle))));
                VQRenderEdge e;
                e.start = 0, e.end = uint32_t(i + 1);
                std::tie(e.fill1, e.fill0) = fills[size_t(i)];
                list.AddTail(e);
            }
        }
        std::set<uint32_t> used;
        for (int32_t i = 0; i < points.GetCount(); ++i) used.insert(uint32_t(i));
        VQRenderEdgeMap::ComputeAngles(list, points);
        VQRenderEdgeMap map;
        map.BuildAndRepair(list);
        EXPECT_EQ(CheckRepairedMap(map, list, used), "") << "shape " << shape;
    }
}
