// The drawing methods of clips: how script arguments become styles, points and gradient
// matrices, what each call does to the clip's bounds and to the dirty region, and the
// pictures and hit tests of what was drawn.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "player/drawing/VQClipDrawing.h"
#include "player/tests/text_test_support.h"
#include "script/builtins/VQRenderActionArray.h"

namespace {
using Value = VQRenderActionObject;

// A player showing one empty clip "c" (a one-frame sprite) at depth 1 on a white stage.
class DrawingPlayer : public TracingPlayer {
public:
    // build adds to the movie before it is played.
    explicit DrawingPlayer(const std::function<void(TestMovie&)>& build = nullptr) {
        movie.Sprite(2, 1);
        movie.Place(movie.root, 0, 2, 16385, "c");
        if (build) build(movie);
        Load(movie);
        Frames(1);
        clip = dynamic_cast<VQPlayerMovieClip*>(Child(Root(), "c"));
    }
    Value Call(const char16_t* method, std::vector<Value> arguments = {}) {
        return CallMethod(*this, clip, method, std::move(arguments));
    }
    const VQRenderShapeDef& Shape() { return clip->GetDrawing().GetShape(); }
    // The colour of a view pixel as 0xRRGGBB.
    uint32_t Pixel(int x, int y) {
        const uint8_t* p = GetMainRasterizer().GetTargetRow(y) + 4 * x;
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    // The instances whose drawing covers the stage pixel, topmost first.
    std::vector<VQRenderDisplayServices*> HitAt(int x, int y) {
        VQRasterizer* rasterizer = GetActiveRasterizer();
        rasterizer->Reset();
        const int f = rasterizer->GetAntialiasFactor();
        rasterizer->BeginFrame(x * f, y * f, x * f, y * f);
        Root()->Render(VQDrawState());
        VQRenderDisplayServices* owners[VQRasterizer::kMaxHitOwners];
        const int count = rasterizer->HitTestAll(owners);
        return std::vector<VQRenderDisplayServices*>(owners, owners + count);
    }
    Value Array(std::vector<Value> elements) {
        VQRenderActionArray* array = VQRenderActionArray::Create(this);
        for (const Value& e : elements) array->AppendValue(e);
        return Value(array);
    }
    Value Object(std::vector<std::pair<const char16_t*, Value>> members) {
        Value object(VQRenderActionObject::NewObject(this));
        for (const auto& [name, value] : members) object.Dereference()->SetMember(name, value);
        return object;
    }
    Value Box(double x, double y, double w, double h, double r) {
        return Object({{u"matrixType", Value(u"box")}, {u"x", Value(x)}, {u"y", Value(y)}, {u"w", Value(w)},
                       {u"h", Value(h)}, {u"r", Value(r)}});
    }
    void Square(double left, double top, double right, double bottom) {
        Call(u"moveTo", {Value(left), Value(top)});
        Call(u"lineTo", {Value(right), Value(top)});
        Call(u"lineTo", {Value(right), Value(bottom)});
        Call(u"lineTo", {Value(left), Value(bottom)});
        Call(u"lineTo", {Value(left), Value(top)});
    }

    TestMovie movie;
    VQPlayerMovieClip* clip = nullptr;
};

const VQFillStyleGradient* LastGradient(const VQRenderShapeDef& shape) {
    if (shape.GetFillStyles().empty()) return nullptr;
    return dynamic_cast<const VQFillStyleGradient*>(shape.GetFillStyles().back().get());
}
}  // namespace

TEST(DrawingApi, FillColoursPackTheRgbNumberAndThePercentAlpha) {
    struct Case {
        std::vector<Value> arguments;
        uint32_t word;
    } cases[] = {
        {{Value(16711680), Value(50)}, 0xFF00007F},  // alpha 50 gives 127
        {{}, 0x000000FF},                            // no arguments: opaque black
        {{Value(0x123456)}, 0x123456FF},
        {{Value(0x1FF0000), Value(100)}, 0xFF0000FF},  // only the low 24 bits
        {{Value(-1), Value(150)}, 0xFFFFFFFF},         // alpha held to 100
        {{Value(0xFF), Value(-20)}, 0x0000FF00},
        {{Value(0xFF), Value(99.9)}, 0x0000FFFC},      // alpha truncated to 99
        {{Value(u"65280"), Value(u"100")}, 0x00FF00FF},
        {{Value(VQRenderActionObject::kNaN), Value(100)}, 0x000000FF},
        {{Value(1e30), Value(100)}, 0x000000FF},       // beyond 64 bits
    };
    for (const Case& c : cases) {
        DrawingPlayer player;
        player.Call(u"beginFill", c.arguments);
        ASSERT_EQ(player.Shape().GetFillStyles().size(), 1u);
        EXPECT_EQ(player.Shape().GetFillStyles()[0]->GetColor(), c.word) << std::hex << c.word;
    }
}

TEST(DrawingApi, LineThicknessIsHeldBetweenAHairlineAnd255Pixels) {
    struct Case {
        std::vector<Value> arguments;
        int32_t width;  // twips; -1: no line
        uint32_t color;
    } cases[] = {
        {{Value(0)}, 1, 0x000000FF},       // a hairline
        {{Value(-5)}, 1, 0x000000FF},
        {{Value(2.56), Value(0xFF0000), Value(50)}, 51, 0xFF00007F},
        {{Value(300)}, 5100, 0x000000FF},  // 255 pixels at most
        {{}, -1, 0},
        {{Value()}, -1, 0},
    };
    for (const Case& c : cases) {
        DrawingPlayer player;
        player.Call(u"lineStyle", c.arguments);
        player.Call(u"lineTo", {Value(10), Value(10)});
        const VQRenderShapeDef& shape = player.Shape();
        ASSERT_EQ(shape.GetEdges().GetCount(), 1);
        const int32_t index = shape.GetEdges().GetHead()->edge.lineStyle;
        if (c.width < 0) {
            EXPECT_LT(index, 0);
            EXPECT_TRUE(shape.GetLineStyles().empty());
            continue;
        }
        ASSERT_EQ(index, 0);
        const auto* line = dynamic_cast<const VQLineStyle*>(shape.GetLineStyles()[0].get());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(int32_t(line->GetWidth()), c.width);
        EXPECT_EQ(line->GetColor(), c.color);
    }
}

TEST(DrawingApi, GradientFillsTakeAtMostEightStopsAndTheBoxMatrix) {
    DrawingPlayer player;
    std::vector<Value> colors, alphas, ratios;
    for (int i = 0; i < 10; ++i) {
        colors.push_back(Value(0x010101 * (i + 1)));
        alphas.push_back(Value(i == 1 ? 50 : 100));
        ratios.push_back(Value(i * 28));
    }
    player.Call(u"beginGradientFill", {Value(u"Linear"), player.Array(colors), player.Array(alphas),
                                       player.Array(ratios), player.Box(100, 50, 200, 100, 0)});
    const VQFillStyleGradient* gradient = LastGradient(player.Shape());
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->GetFillType(), 0x10);
    ASSERT_EQ(gradient->GetCount(), 8);
    EXPECT_EQ(gradient->GetRecordColor(0), 0x010101FFu);
    EXPECT_EQ(gradient->GetRecordColor(1), 0x0202027Fu);
    EXPECT_EQ(gradient->GetRecordColor(7), 0x080808FFu);
    EXPECT_EQ(gradient->GetRatio(7), 196);
    EXPECT_TRUE(gradient->HasTransparency());
    // The 32768-unit square scaled to 200 x 100 pixels, centred on the box.
    EXPECT_EQ(gradient->GetMatrix(), VQRenderMatrix(200 * 40, 0, 0, 100 * 40, 200 * 20, 100 * 20));
}

TEST(DrawingApi, GradientMatricesFromNineMembersOrARotatedBox) {
    DrawingPlayer player;
    const Value colors = player.Array({Value(0xFF0000), Value(0x0000FF)});
    const Value alphas = player.Array({Value(100), Value(100)});
    const Value ratios = player.Array({Value(-4), Value(300)});
    const Value nine = player.Object({{u"a", Value(1638.4)}, {u"b", Value(0)}, {u"c", Value(0)}, {u"d", Value(0)},
                                      {u"e", Value(819.2)}, {u"f", Value(0)}, {u"g", Value(30)}, {u"h", Value(40.5)},
                                      {u"i", Value(1)}});
    player.Call(u"beginGradientFill", {Value(u"RADIAL"), colors, alphas, ratios, nine});
    const VQFillStyleGradient* gradient = LastGradient(player.Shape());
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->GetFillType(), 0x12);
    EXPECT_EQ(gradient->GetMatrix(), VQRenderMatrix(65536, 0, 0, 32768, 600, 810));
    // Ratios are held to 0..255.
    EXPECT_EQ(gradient->GetRatio(0), 0);
    EXPECT_EQ(gradient->GetRatio(1), 255);

    // A quarter turn: the rotation comes first, then the scale.
    player.Call(u"beginGradientFill", {Value(u"linear"), colors, alphas, ratios, player.Box(0, 0, 100, 100, M_PI / 2)});
    gradient = LastGradient(player.Shape());
    ASSERT_NE(gradient, nullptr);
    EXPECT_TRUE(gradient->GetMatrix().IsNearlyEqual(VQRenderMatrix(0, 4000, -4000, 0, 1000, 1000), 2));
}

TEST(DrawingApi, GradientFillsWithWrongArgumentsAddNothing) {
    DrawingPlayer player;
    const Value two = player.Array({Value(1), Value(2)});
    const Value one = player.Array({Value(1)});
    const Value none = player.Array({});
    const Value box = player.Box(0, 0, 10, 10, 0);
    const Value noHeight = player.Object({{u"matrixType", Value(u"box")}, {u"x", Value(0)}, {u"y", Value(0)},
                                          {u"w", Value(10)}, {u"r", Value(0)}});
    const Value eightOnly = player.Object({{u"a", Value(1)}, {u"b", Value(0)}, {u"c", Value(0)}, {u"d", Value(0)},
                                           {u"e", Value(1)}, {u"f", Value(0)}, {u"g", Value(0)}, {u"h", Value(0)}});
    const std::vector<std::vector<Value>> cases = {
        {Value(u"linear"), two, two, two},              // four arguments
        {Value(u"conic"), two, two, two, box},          // no such type
        {Value(1), two, two, two, box},                 // a type that is no text
        {Value(u"linear"), two, two, one, box},         // lengths differ
        {Value(u"linear"), two, Value(3), two, box},    // not an array
        {Value(u"linear"), none, none, none, box},      // no stops
        {Value(u"linear"), two, two, two, noHeight},    // a box member missing
        {Value(u"linear"), two, two, two, eightOnly},   // "i" missing
        {Value(u"linear"), two, two, two, Value(5)},    // no matrix object
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        player.Call(u"beginGradientFill", cases[i]);
        EXPECT_TRUE(player.Shape().GetFillStyles().empty()) << "case " << i;
    }
    // The stack is left as it was: every call gave one result and took its arguments.
    EXPECT_EQ(player.GetContext().GetStack().GetCount(), 0);
}

TEST(DrawingApi, MethodsOnSomethingOtherThanAClipDoNothing) {
    DrawingPlayer player;
    Value plain = player.Object({});
    const Value lineTo = MemberOf(player.clip, u"lineTo");
    ASSERT_EQ(lineTo.GetType(), kActionNativeFunction);
    CallNative(player, lineTo, plain.Dereference(), {Value(5), Value(5)});
    EXPECT_EQ(player.clip->FindDrawing(), nullptr);
    EXPECT_EQ(player.GetContext().GetStack().GetCount(), 0);
}

TEST(DrawingApi, MoveToAloneInvalidatesNothingLineToDoes) {
    DrawingPlayer player;
    player.Frames(1);
    ASSERT_TRUE(player.GetDirtyUnion().IsEmpty());
    player.Call(u"moveTo", {Value(10), Value(20)});
    EXPECT_TRUE(player.GetDirtyUnion().IsEmpty());
    player.Call(u"lineTo", {Value(30), Value(40)});
    EXPECT_EQ(player.GetDirtyUnion().IsEmpty(), false);
    const VQRect dirty = player.GetDirtyUnion();
    EXPECT_LE(dirty.left, 200);
    EXPECT_GE(dirty.right, 600);
    EXPECT_LE(dirty.top, 400);
    EXPECT_GE(dirty.bottom, 800);
}

TEST(DrawingApi, ManySegmentsLeaveOneDirtyRectangle) {
    // Each segment grows the clip and invalidates its whole new area, which holds the
    // area before: without merging, 1,000 segments left 1,000 rectangles for one frame.
    DrawingPlayer player;
    player.Frames(1);
    player.RenderAll();
    player.Call(u"lineStyle", {Value(1)});
    player.Call(u"beginFill", {Value(0xFF9900)});
    for (int i = 0; i < 1000; ++i)
        player.Call(u"lineTo", {Value(10 + i * 0.5), Value(20 + 300 * std::fabs(std::sin(i * 0.37)))});
    player.Call(u"endFill");
    EXPECT_LE(player.GetDirtyList().GetSize(), 2);
    // The one left covers the whole drawing.
    player.clip->EnsureBounds();
    VQRect covered;
    for (const VQRect& r : player.GetDirtyList()) covered.UnionWith(r);
    const VQRect drawn = player.clip->GetGlobalEdgeRect();
    EXPECT_LE(covered.left, drawn.left);
    EXPECT_GE(covered.right, drawn.right);
    EXPECT_LE(covered.top, drawn.top);
    EXPECT_GE(covered.bottom, drawn.bottom);
}

TEST(DrawingApi, BoundsFollowTheSegmentsAndClearEmptiesThem) {
    DrawingPlayer player;
    player.clip->SetX(100);
    player.Call(u"lineStyle", {Value(4)});
    player.Call(u"moveTo", {Value(10), Value(20)});
    player.Call(u"lineTo", {Value(30.06), Value(20)});
    player.Call(u"curveTo", {Value(50), Value(60), Value(10), Value(40)});
    player.clip->EnsureBounds();
    // The curve's control point counts; the line's width is around the edges.
    EXPECT_EQ(player.clip->GetBounds(), VQRect(200 - 80, 400 - 80, 1000 + 80, 1200 + 80));
    EXPECT_EQ(player.clip->GetEdgeBounds(), VQRect(200, 400, 1000, 1200));
    // The stage sees the clip where it was moved to.
    EXPECT_EQ(player.clip->GetGlobalEdgeRect(), VQRect(2200, 400, 3000, 1200));
    Value width;
    ASSERT_TRUE(player.clip->GetProperty(8, width));
    EXPECT_DOUBLE_EQ(width.ToNumber(), 40.0);

    player.Frames(1);
    player.Call(u"clear");
    player.clip->EnsureBounds();
    EXPECT_TRUE(player.clip->GetBounds().IsEmpty());
    EXPECT_TRUE(player.Shape().GetLineStyles().empty());
    // What was drawn before is redrawn away.
    EXPECT_FALSE(player.GetDirtyUnion().IsEmpty());
    // The pen starts again from the origin with no line.
    player.Call(u"lineTo", {Value(5), Value(5)});
    EXPECT_EQ(player.clip->GetEdgeBounds(), VQRect(0, 0, 100, 100));
    EXPECT_LT(player.Shape().GetEdges().GetHead()->edge.lineStyle, 0);
}

TEST(DrawingApi, EndFillClosesTheFillOutlineWithTheLine) {
    DrawingPlayer player;
    player.Call(u"lineStyle", {Value(1)});
    player.Call(u"beginFill", {Value(0xFF0000)});
    player.Call(u"moveTo", {Value(10), Value(10)});
    player.Call(u"lineTo", {Value(50), Value(10)});
    player.Call(u"lineTo", {Value(50), Value(50)});
    player.Call(u"endFill");
    ASSERT_EQ(player.Shape().GetEdges().GetCount(), 3);
    // The closing edge ends where the outline began, drawn with the line.
    const VQRenderEdge& last = player.Shape().GetEdges().GetTail()->edge;
    EXPECT_EQ(player.Shape().GetPoints()[int32_t(last.end)], VQPoint(200, 200));
    EXPECT_EQ(last.fill1, 0);
    EXPECT_EQ(last.lineStyle, 0);
    // Closed already: a second endFill adds nothing.
    player.Call(u"endFill");
    EXPECT_EQ(player.Shape().GetEdges().GetCount(), 3);
}

TEST(DrawingApi, ASecondFillClosesTheFirstWhereItBeganWithoutALine) {
    DrawingPlayer player;
    player.Call(u"lineStyle", {Value(1)});
    player.Call(u"beginFill", {Value(0xFF0000)});
    player.Call(u"moveTo", {Value(10), Value(10)});
    player.Call(u"lineTo", {Value(50), Value(10)});
    player.Call(u"lineTo", {Value(50), Value(50)});
    player.Call(u"beginFill", {Value(0x00FF00)});
    player.Call(u"lineTo", {Value(10), Value(50)});
    struct Seen {
        VQPoint start, end;
        int32_t fill, line;
        bool operator==(const Seen& o) const {
            return start == o.start && end == o.end && fill == o.fill && line == o.line;
        }
    };
    std::vector<Seen> edges;
    const VQRenderShapeDef& shape = player.Shape();
    for (auto* n = shape.GetEdges().GetHead(); n; n = n->next)
        edges.push_back({shape.GetPoints()[int32_t(n->edge.start)], shape.GetPoints()[int32_t(n->edge.end)],
                         n->edge.fill1, n->edge.lineStyle});
    // The red outline is closed back to its start with no line; the green one starts at
    // the pen.
    const std::vector<Seen> expected = {{VQPoint(200, 200), VQPoint(1000, 200), 0, 0},
                                        {VQPoint(1000, 200), VQPoint(1000, 1000), 0, 0},
                                        {VQPoint(1000, 1000), VQPoint(200, 200), 0, -1},
                                        {VQPoint(1000, 1000), VQPoint(200, 1000), 1, 0}};
    EXPECT_TRUE(edges == expected);
}

// The red triangle (20,20) (60,20) (60,60), its outline left open.
void OpenRedTriangle(DrawingPlayer& player) {
    player.Call(u"beginFill", {Value(0xFF0000)});
    player.Call(u"moveTo", {Value(20), Value(20)});
    player.Call(u"lineTo", {Value(60), Value(20)});
    player.Call(u"lineTo", {Value(60), Value(60)});
}

// A fill outline left open fills everything to the right of its edges (the rasterizer
// turns a fill on at one edge and off only at another edge of the same fill). Each
// script leaves the red triangle (20,20) (60,20) (60,60) open in another way; inside it
// must be red, to the right of it white.
TEST(DrawingApi, OpenFillOutlinesAreClosedBackToWhereTheyBegan) {
    const std::vector<std::pair<const char*, std::function<void(DrawingPlayer&)>>> scripts = {
        {"no endFill", [](DrawingPlayer&) {}},
        {"a second beginFill",
         [](DrawingPlayer& p) {
             p.Call(u"beginFill", {Value(0x0000FF)});
             p.Call(u"lineTo", {Value(60), Value(90)});
             p.Call(u"lineTo", {Value(20), Value(90)});
             p.Call(u"endFill");
         }},
        {"a moveTo",
         [](DrawingPlayer& p) {
             p.Call(u"moveTo", {Value(20), Value(80)});
             p.Call(u"lineTo", {Value(40), Value(80)});
             p.Call(u"lineTo", {Value(40), Value(90)});
             p.Call(u"endFill");
         }},
        {"lines after endFill",
         [](DrawingPlayer& p) {
             p.Call(u"endFill");
             p.Call(u"lineStyle", {Value(1)});
             p.Call(u"lineTo", {Value(300), Value(150)});
         }},
    };
    for (const auto& [name, then] : scripts) {
        DrawingPlayer player;
        OpenRedTriangle(player);
        then(player);
        player.RenderAll();
        EXPECT_EQ(player.Pixel(55, 30), 0xFF0000u) << name;
        EXPECT_EQ(player.Pixel(30, 50), 0xFFFFFFu) << name;
        EXPECT_EQ(player.Pixel(100, 40), 0xFFFFFFu) << name;
        EXPECT_EQ(player.Pixel(300, 40), 0xFFFFFFu) << name;
    }
}

TEST(DrawingApi, AnOutlineClosedForOneFrameGoesOnInTheNext) {
    DrawingPlayer player;
    OpenRedTriangle(player);
    player.RenderAll();
    EXPECT_EQ(player.Pixel(30, 50), 0xFFFFFFu);
    EXPECT_EQ(player.Shape().GetEdges().GetCount(), 2);
    // Without the closing edge of the last frame the square is whole.
    player.Call(u"lineTo", {Value(20), Value(60)});
    player.RenderAll();
    EXPECT_EQ(player.Pixel(30, 50), 0xFF0000u);
    EXPECT_EQ(player.Pixel(55, 30), 0xFF0000u);
    EXPECT_EQ(player.Pixel(100, 40), 0xFFFFFFu);
}

TEST(DrawingApi, AFillStartedMidPathClosesWhereTheFillBegan) {
    // The line-only edge before beginFill is no part of the fill's outline: closing back
    // to the path's start would leave a filled edge without a partner.
    DrawingPlayer player;
    player.Call(u"lineStyle", {Value(1)});
    player.Call(u"moveTo", {Value(0), Value(0)});
    player.Call(u"lineTo", {Value(20), Value(20)});
    player.Call(u"beginFill", {Value(0xFF0000)});
    player.Call(u"lineTo", {Value(60), Value(20)});
    player.Call(u"lineTo", {Value(60), Value(60)});
    player.Call(u"lineTo", {Value(20), Value(20)});
    player.Call(u"endFill");
    player.RenderAll();
    EXPECT_EQ(player.Pixel(55, 30), 0xFF0000u);
    EXPECT_EQ(player.Pixel(100, 10), 0xFFFFFFu);
    EXPECT_EQ(player.Pixel(100, 40), 0xFFFFFFu);
}

TEST(DrawingApi, FillsAndStrokesArePainted) {
    DrawingPlayer player;
    player.Call(u"beginFill", {Value(0xFF0000), Value(50)});
    player.Square(20, 20, 60, 60);
    player.Call(u"endFill");
    player.Call(u"lineStyle", {Value(4), Value(0x0000FF)});
    player.Call(u"moveTo", {Value(100), Value(20)});
    player.Call(u"lineTo", {Value(100), Value(80)});
    player.Call(u"lineStyle", {Value(0), Value(0x00FF00)});
    player.Call(u"moveTo", {Value(150), Value(20.5)});
    player.Call(u"lineTo", {Value(200), Value(20.5)});
    player.RenderAll();
    // Red at alpha 127 over white.
    EXPECT_EQ(player.Pixel(40, 40), 0xFF8080u);
    EXPECT_EQ(player.Pixel(70, 40), 0xFFFFFFu);
    EXPECT_EQ(player.Pixel(100, 50), 0x0000FFu);
    EXPECT_EQ(player.Pixel(100, 90), 0xFFFFFFu);
    // Lines after endFill carry no fill: with the fill kept, the open lines below spread
    // the red across the stage to their right.
    // A hairline is a pixel wide at any scale.
    EXPECT_EQ(player.Pixel(170, 20) & 0x00FF00u, 0x00FF00u);
    EXPECT_EQ(player.Pixel(170, 22), 0xFFFFFFu);
}

TEST(DrawingApi, LinearGradientRunsAcrossItsBox) {
    DrawingPlayer player;
    const Value colors = player.Array({Value(0xFF0000), Value(0x0000FF)});
    const Value alphas = player.Array({Value(100), Value(100)});
    const Value ratios = player.Array({Value(0), Value(255)});
    player.Call(u"beginGradientFill",
                {Value(u"linear"), colors, alphas, ratios, player.Box(100, 0, 200, 100, 0)});
    player.Square(0, 0, 400, 100);
    player.Call(u"endFill");
    player.RenderAll();
    // Pad spread: red left of the box, blue right of it, a mix in the middle.
    EXPECT_NEAR(int(player.Pixel(50, 50) >> 16), 255, 2);
    EXPECT_NEAR(int(player.Pixel(350, 50) & 0xFF), 255, 2);
    EXPECT_EQ(player.Pixel(50, 50) & 0xFF, 0u);
    EXPECT_EQ(player.Pixel(350, 50) >> 16, 0u);
    const uint32_t middle = player.Pixel(200, 50);
    EXPECT_NEAR(int(middle >> 16), 128, 8);
    EXPECT_NEAR(int(middle & 0xFF), 128, 8);
}

TEST(DrawingApi, TheDrawingLiesBelowTheChildrenAndMovesWithTheClip) {
    DrawingPlayer player;
    player.movie.Rectangle(5, VQRect(0, 0, 400, 400), 0x00FF00FF);
    VQRenderPlaceObject placement(5, 1, VQRenderMatrix());
    placement.SetPlaceFlags(VQRenderPlaceObject::flagHasCharacter);
    player.clip->PlaceChild(placement, true, true);
    player.Call(u"beginFill", {Value(0xFF0000)});
    player.Square(0, 0, 40, 40);
    player.clip->SetX(100);
    player.RenderAll();
    EXPECT_EQ(player.Pixel(110, 10), 0x00FF00u);  // the child
    EXPECT_EQ(player.Pixel(130, 30), 0xFF0000u);  // the drawing around it
    EXPECT_EQ(player.Pixel(30, 30), 0xFFFFFFu);
}

// Drawing into a clip inside a cached clip (cacheAsBitmap) makes the cached picture again,
// whether or not the drawing changes the cached clip's bounds: a green square (0..100 px)
// fills the holder, and the drawn clip lies above it.
TEST(DrawingApi, DrawingInsideACachedClipRemakesItsPicture) {
    const struct Case {
        const char* what;
        std::function<void(DrawingPlayer&)> draw;
        int x, y;
        uint32_t before, after;
    } cases[] = {
        {"a line",
         [](DrawingPlayer& p) {
             p.Call(u"lineStyle", {Value(2), Value(0xFF0000)});
             p.Call(u"moveTo", {Value(10), Value(30)});
             p.Call(u"lineTo", {Value(90), Value(30)});
         },
         50, 30, 0x00FF00, 0xFF0000},
        {"a level hairline",
         [](DrawingPlayer& p) {
             p.Call(u"lineStyle", {Value(0), Value(0xFF0000)});
             p.Call(u"moveTo", {Value(10), Value(30.5)});
             p.Call(u"lineTo", {Value(90), Value(30.5)});
         },
         50, 30, 0x00FF00, 0xFF0000},
        {"a fill",
         [](DrawingPlayer& p) {
             p.Call(u"beginFill", {Value(0xFF0000)});
             p.Square(20, 20, 60, 60);
             p.Call(u"endFill");
         },
         40, 40, 0x00FF00, 0xFF0000},
        {"a clear after a fill",
         [](DrawingPlayer& p) {
             p.Call(u"clear");
         },
         40, 40, 0xFF0000, 0x00FF00},
        {"a fill outside the holder's square",
         [](DrawingPlayer& p) {
             p.Call(u"beginFill", {Value(0xFF0000)});
             p.Square(120, 20, 160, 60);
             p.Call(u"endFill");
         },
         140, 40, 0xFFFFFF, 0xFF0000},
    };
    for (const Case& c : cases) {
        DrawingPlayer player([](TestMovie& movie) {
            movie.Rectangle(5, VQRect(0, 0, 2000, 2000), 0x00FF00FF);
            VQRenderSpriteDef* holder = movie.Sprite(3, 1);
            movie.Place(holder, 0, 5, 1);
            movie.Place(holder, 0, 2, 2, "inner");
            VQRenderPlaceObject* place = movie.Place(movie.root, 0, 3, 2, "holder");
            place->SetPlaceFlags(place->GetPlaceFlags() | VQRenderPlaceObject::flagHasCacheAsBitmap);
        });
        VQPlayerDisplayObject* holder = player.Child(player.Root(), "holder");
        ASSERT_NE(holder, nullptr);
        player.clip = dynamic_cast<VQPlayerMovieClip*>(player.Child(dynamic_cast<VQPlayerMovieClip*>(holder), "inner"));
        ASSERT_NE(player.clip, nullptr);
        if (c.before == 0xFF0000) {  // drawn first, in a picture of its own
            player.Call(u"beginFill", {Value(0xFF0000)});
            player.Square(20, 20, 60, 60);
            player.Call(u"endFill");
        }
        player.RenderAll();
        ASSERT_NE(holder->GetCachePicture(), nullptr) << c.what;
        EXPECT_EQ(player.Pixel(c.x, c.y), c.before) << c.what;
        c.draw(player);
        player.RenderAll();
        EXPECT_EQ(player.Pixel(c.x, c.y), c.after) << c.what;
    }
}

TEST(DrawingApi, HitTestsFindTheClipInsideItsDrawnFill) {
    DrawingPlayer player;
    player.Call(u"beginFill", {Value(0x00FF00)});
    player.Square(20, 20, 60, 60);
    player.Call(u"endFill");
    player.RenderAll();
    const std::vector<VQRenderDisplayServices*> inside = player.HitAt(40, 40);
    ASSERT_FALSE(inside.empty());
    EXPECT_EQ(inside[0], static_cast<VQRenderDisplayServices*>(player.clip));
    for (VQRenderDisplayServices* owner : player.HitAt(70, 40))
        EXPECT_NE(owner, static_cast<VQRenderDisplayServices*>(player.clip));
}

TEST(DrawingApi, ADrawnClipMasksThroughSetMask) {
    // A blue clip "masked" covering the top-left 100 pixels, above the drawing clip.
    DrawingPlayer player([](TestMovie& movie) {
        movie.Rectangle(5, VQRect(0, 0, 2000, 2000), 0x0000FFFF);
        VQRenderSpriteDef* holder = movie.Sprite(6, 1);
        movie.Place(holder, 0, 5, 1);
        movie.Place(movie.root, 0, 6, 16386, "masked");
    });
    auto* masked = dynamic_cast<VQPlayerMovieClip*>(player.Child(player.Root(), "masked"));
    ASSERT_NE(masked, nullptr);
    player.Call(u"beginFill", {Value(0)});
    player.Square(0, 0, 30, 30);
    player.Call(u"endFill");
    CallMethod(player, masked, u"setMask", {Value(player.clip)});
    player.RenderAll();
    EXPECT_EQ(player.Pixel(20, 20), 0x0000FFu);  // inside the drawn mask
    EXPECT_EQ(player.Pixel(50, 50), 0xFFFFFFu);  // outside it
}

// A blue clip "masked" covering the top-left 200 pixels, above the drawing clip.
void BlueClipAbove(TestMovie& movie) {
    movie.Rectangle(5, VQRect(0, 0, 4000, 4000), 0x0000FFFF);
    VQRenderSpriteDef* holder = movie.Sprite(6, 1);
    movie.Place(holder, 0, 5, 1);
    movie.Place(movie.root, 0, 6, 16386, "masked");
}

TEST(DrawingApi, AMaskDrawnOnAfterEndFillKeepsWithinItsRecords) {
    // Fills started after the last endFill add style groups that the mask's records,
    // made at that endFill, did not have: drawing the mask read past them.
    DrawingPlayer player(BlueClipAbove);
    auto* masked = dynamic_cast<VQPlayerMovieClip*>(player.Child(player.Root(), "masked"));
    ASSERT_NE(masked, nullptr);
    player.Call(u"beginFill", {Value(0)});
    player.Square(0, 0, 30, 30);
    player.Call(u"endFill");
    CallMethod(player, masked, u"setMask", {Value(player.clip)});
    player.RenderAll();
    for (int i = 0; i < 4; ++i) {
        player.Call(u"lineStyle", {Value(1), Value(0x010101 * i)});
        player.Call(u"beginFill", {Value(0x00FF00)});
        player.Square(50 + 40 * i, 0, 80 + 40 * i, 30);
    }
    player.Call(u"beginFill", {Value(0)});
    player.Call(u"lineTo", {Value(100), Value(100)});
    player.RenderAll();
    EXPECT_EQ(player.Pixel(20, 20), 0x0000FFu);
    EXPECT_EQ(player.Pixel(65, 15), 0x0000FFu);  // a square drawn after the endFill
    EXPECT_EQ(player.Pixel(85, 15), 0xFFFFFFu);  // between the squares
}

TEST(DrawingApi, AFillWithoutEndFillMasks) {
    // Without records (made by endFill only) the mask showed nothing at all.
    DrawingPlayer player(BlueClipAbove);
    auto* masked = dynamic_cast<VQPlayerMovieClip*>(player.Child(player.Root(), "masked"));
    ASSERT_NE(masked, nullptr);
    player.Call(u"beginFill", {Value(0)});
    player.Call(u"moveTo", {Value(0), Value(0)});
    player.Call(u"lineTo", {Value(30), Value(0)});
    player.Call(u"lineTo", {Value(30), Value(30)});
    player.Call(u"lineTo", {Value(0), Value(30)});
    CallMethod(player, masked, u"setMask", {Value(player.clip)});
    player.RenderAll();
    EXPECT_EQ(player.Pixel(20, 20), 0x0000FFu);
    EXPECT_EQ(player.Pixel(50, 20), 0xFFFFFFu);
}
