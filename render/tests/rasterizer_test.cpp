#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "render/raster/VQRasterWorkers.h"
#include "render/raster/VQRasterizer.h"
#include "render/raster/VQReferenceScanConverter.h"
#include "render/raster/VQSpanFill.h"
#include "render/surface/VQPixelSpans.h"

namespace {

constexpr int32_t kOne = 65536;

// A pixel coordinate as 16.16 sub-samples (factor 4).
int32_t P(double pixels) { return int32_t(pixels * 4 * kOne); }

VQRasterFillStyle* MakeSolid(VQRasterFillStyle* s, uint32_t colour, int32_t order, uint8_t blend = 0) {
    s->fillKind = VQRasterFillStyle::kKindSolid;
    s->SetColorWord(colour);
    s->order = order;
    s->blendMode = blend;
    if (blend >= 10 && blend <= 12) s->flags |= VQRasterFillStyle::kNotOpaque;
    return s;
}

VQRasterFillStyle* Solid(VQRasterizer& r, uint32_t colour, int32_t order, uint8_t blend = 0) {
    return MakeSolid(r.NewFillStyles(1), colour, order, blend);
}

void AddLine(VQRasterizer& r, VQRasterFillStyle* a, VQRasterFillStyle* b, double x0, double y0, double x1, double y1,
             VQRasterFillStyle* stroke = nullptr, uint8_t flags = 0) {
    VQRasterEdge e;
    e.styleA = a;
    e.styleB = b;
    e.start = VQPoint(P(x0), P(y0));
    e.end = VQPoint(P(x1), P(y1));
    e.flags = flags;
    r.AddEdge(e, stroke);
}

void AddRect(VQRasterizer& r, VQRasterFillStyle* s, double l, double t, double rt, double b) {
    AddLine(r, s, nullptr, l, t, rt, t);
    AddLine(r, s, nullptr, rt, t, rt, b);
    AddLine(r, s, nullptr, rt, b, l, b);
    AddLine(r, s, nullptr, l, b, l, t);
}

// A bitmap-mode rasterizer of the given size with the whole target dirty.
struct Scene {
    VQRasterizer r;
    explicit Scene(int w, int h) {
        r.SetBitmapMode(true);
        r.EnsureSize(w, h);
    }
    const VQPixel& At(int x, int y) { return r.GetTargetBitmap().GetRow(y)[x]; }
};

// Checks every pixel of a rendered scene against the plain scan converter's pixels made
// from the same crossings.
void ExpectPlainFormPixels(Scene& s, int w, int h, int round = 0) {
    std::vector<VQPixel> expected(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        VQRasterRow rows[4];
        for (int k = 0; k < 4; ++k) rows[k] = s.r.GetRow(y * 4 + k);
        VQReferenceSpans::ScanConvertRow(rows, 4, 0, w - 1, expected.data());
        for (int x = 0; x < w; ++x) ASSERT_EQ(s.At(x, y), expected[size_t(x)]) << "round " << round << " at " << x << "," << y;
    }
}

class RasterizerTest : public ::testing::Test {
protected:
    void SetUp() override { InitRasterWorkers(1); }
};

}  // namespace

TEST_F(RasterizerTest, PixelAlignedSquareCoversExactlyItsPixels) {
    Scene s(10, 10);
    AddRect(s.r, Solid(s.r, 0xFF0000FF, 1 << 16), 2, 2, 6, 6);
    s.r.Render();
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
            EXPECT_EQ(s.At(x, y), inside ? VQPixel(0, 0, 255, 255) : VQPixel()) << x << "," << y;
        }
    }
}

TEST_F(RasterizerTest, PartialCoverageIsWeightedBySubSamples) {
    Scene s(8, 4);
    // Left edge at 2.5 pixels: column 2 is half covered (8 of 16 sub-samples).
    AddRect(s.r, Solid(s.r, 0x00FF00FF, 1 << 16), 2.5, 0, 6, 4);
    s.r.Render();
    EXPECT_EQ(s.At(2, 1), VQPixel(0, 255 * 8 >> 4, 0, 255 * 8 >> 4));
    EXPECT_EQ(s.At(3, 1), VQPixel(0, 255, 0, 255));
    // A run of two stacks 3 : 1 between crossings weighs each lane by 12/16 and 4/16.
}

// Edges past the last sub-column's left side but not past its centre still decide it:
// a fill that starts there covers it, and one that ends there stops before it.
TEST_F(RasterizerTest, EdgesInTheLastSubColumnBeforeItsCentreCount) {
    const struct {
        double left, right;
        int subColumns;  // of the last pixel's four, in each of its sub-rows
    } cases[] = {
        {3.8, 5.0, 1},   // both edges right of x = 3.75: only the left one reaches a centre
        {1.0, 3.8, 3},   // the right edge ends the fill before the last centre (3.875)
        {1.0, 3.95, 4},  // past the last centre: the fill reaches the target's side
    };
    for (const auto& c : cases) {
        Scene s(4, 2);
        AddRect(s.r, Solid(s.r, 0x00FF00FF, 1 << 16), c.left, 0, c.right, 2);
        s.r.Render();
        EXPECT_EQ(s.At(3, 1).a, 255 * 4 * c.subColumns >> 4) << c.left << " to " << c.right;
    }
}

TEST_F(RasterizerTest, DirtyRectangleSnapsToWholePixels) {
    VQRasterizer r;
    r.SetSize(10, 10);
    r.BeginFrame(1, 1, 2, 2);
    EXPECT_EQ(r.GetDirtyLeft(), 0);
    EXPECT_EQ(r.GetDirtyTop(), 0);
    EXPECT_EQ(r.GetDirtyRight(), 3);
    EXPECT_EQ(r.GetDirtyBottom(), 3);
    int32_t left, right;
    r.GetDirtySpan(0, left, right);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 0);
    r.GetDirtySpan(1, left, right);
    EXPECT_LT(right, left);
}

TEST_F(RasterizerTest, DirtyListLeavesRowsBetweenRectanglesUntouched) {
    VQRasterizer r;
    r.SetSize(20, 40);
    const std::vector<VQRect> list = {VQRect(0, 0, 15, 15), VQRect(0, 100, 15, 115)};
    r.BeginFrame(0, 0, 79, 159, &list);
    int32_t left, right;
    r.GetDirtySpan(10, left, right);
    EXPECT_LT(right, left);
    r.GetDirtySpan(3, left, right);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 4);  // grown by one pixel
    r.GetDirtySpan(26, left, right);
    EXPECT_EQ(right, 4);
}

TEST_F(RasterizerTest, EdgesThatAddNoCrossing) {
    VQRasterizer r;
    r.SetSize(10, 10);
    r.Reset();
    r.BeginFrame(0, 0, 39, 39);
    VQRasterFillStyle* a = Solid(r, 0xFF0000FF, 1);
    AddLine(r, a, a, 1, 1, 3, 8);  // same style on both sides
    EXPECT_EQ(r.GetCrossingCount(), 0u);
    AddLine(r, a, nullptr, 1, 5, 8, 5);  // horizontal
    EXPECT_EQ(r.GetCrossingCount(), 0u);
    VQRasterFillStyle* stroke = Solid(r, 0x000000FF, 2);
    stroke->strokeWidth = 4 * VQRasterFillStyle::kStrokeUnit;
    AddLine(r, a, nullptr, 1, 5, 8, 5, stroke);  // a horizontal edge is still stroked
    EXPECT_GT(r.GetCrossingCount(), 0u);
}

TEST_F(RasterizerTest, CurveSplitting) {
    struct Case {
        const char* what;
        VQPoint p0, c, p1;
        size_t crossings;  // sub-rows entered
    };
    // Sub-sample units (16.16).
    const Case cases[] = {
        // A control point 0.1 sub-sample off the chord: drawn as the chord, one crossing
        // per sub-row.
        {"nearly straight", VQPoint(0, 0), VQPoint(int32_t(0.1 * kOne), 10 * kOne), VQPoint(0, 20 * kOne), 20},
        // Bent: its chords cross each sub-row once all the same.
        {"bent", VQPoint(0, 0), VQPoint(int32_t(1.9 * kOne), 10 * kOne), VQPoint(0, 20 * kOne), 20},
        // Turns vertically: cut into two monotonic halves of 50 sub-rows each.
        {"turning", VQPoint(4 * kOne, 0), VQPoint(4 * kOne, 100 * kOne), VQPoint(30 * kOne, 0), 100},
        // 600 sub-rows: one crossing per sub-row.
        {"tall", VQPoint(0, 0), VQPoint(100 * kOne, 300 * kOne), VQPoint(0, 600 * kOne), 600},
    };
    for (const Case& c : cases) {
        VQRasterizer r;
        r.SetSize(100, 200);
        r.Reset();
        r.BeginFrame(0, 0, 399, 799);
        VQRasterEdge e;
        e.styleA = Solid(r, 0xFF0000FF, 1);
        e.start = c.p0;
        e.control = c.c;
        e.end = c.p1;
        e.flags = VQRasterEdge::kCurve;
        r.AddEdge(e, nullptr);
        EXPECT_EQ(r.GetCrossingCount(), c.crossings) << c.what;
    }

    // Those counts come out the same whether a large curve is halved or not. What halving
    // is for: a stroke's sides are offset copies of its curve, which stray from the true
    // offset the more the curve bends, so a large curve is halved (and halved again) before
    // it is stroked and the stroke keeps its width. Offset whole, these 8-pixel strokes
    // come out 9 and 10.7 pixels wide where they bend most.
    struct Stroked {
        const char* what;
        double x0, y0, cx, cy, x1, y1;  // pixels
        int probeRow;                   // where the curve runs upright, at its widest bend
    } strokes[] = {
        {"taller than 512 sub-rows", 20, 10, 120, 85, 20, 160, 85},
        {"bent far from a short chord", 10, 20, 70, 50, 10, 80, 50},
    };
    for (const Stroked& c : strokes) {
        Scene s(100, 180);
        VQRasterFillStyle* stroke = Solid(s.r, 0x000000FF, 2 << 16);
        stroke->strokeWidth = 8 * 4 * VQRasterFillStyle::kStrokeUnit;  // 8 pixels
        VQRasterEdge e;
        e.start = VQPoint(P(c.x0), P(c.y0));
        e.control = VQPoint(P(c.cx), P(c.cy));
        e.end = VQPoint(P(c.x1), P(c.y1));
        e.flags = VQRasterEdge::kCurve;
        s.r.AddEdge(e, stroke);
        s.r.Render();
        double width = 0;
        for (int x = 0; x < 100; ++x) width += s.At(x, c.probeRow).a / 255.0;
        EXPECT_NEAR(width, 8.0, 0.25) << c.what;
    }
}

// Without anti-aliasing a pixel is inside when its centre is: a curve stays within a tenth
// of a pixel of its true course, however little it bends.
TEST_F(RasterizerTest, CurvesFollowTheirCourseWithinATenthOfAPixel) {
    auto curve = [](VQRasterizer& r, VQRasterFillStyle* s, double x0, double y0, double cx, double cy, double x1,
                    double y1) {
        VQRasterEdge e;
        e.styleA = s;
        e.start = VQPoint(int32_t(x0 * kOne), int32_t(y0 * kOne));
        e.control = VQPoint(int32_t(cx * kOne), int32_t(cy * kOne));
        e.end = VQPoint(int32_t(x1 * kOne), int32_t(y1 * kOne));
        e.flags = VQRasterEdge::kCurve;
        r.AddEdge(e, nullptr);
    };
    auto line = [](VQRasterizer& r, VQRasterFillStyle* s, double x0, double y0, double x1, double y1) {
        VQRasterEdge e;
        e.styleA = s;
        e.start = VQPoint(int32_t(x0 * kOne), int32_t(y0 * kOne));
        e.end = VQPoint(int32_t(x1 * kOne), int32_t(y1 * kOne));
        r.AddEdge(e, nullptr);
    };
    {
        // A top edge bulging 0.4 pixel up from y = 10.8: row 10 (centre 10.5) is inside
        // where the curve rises above 10.5, near the middle only.
        VQRasterizer r;
        r.SetBitmapMode(true);
        r.SetAntialiasFactor(1);
        r.EnsureSize(24, 16);
        VQRasterFillStyle* s = Solid(r, 0xFF0000FF, 1);
        curve(r, s, 20, 10.8, 10, 10.0, 0, 10.8);
        line(r, s, 0, 10.8, 0, 14);
        line(r, s, 0, 14, 20, 14);
        line(r, s, 20, 14, 20, 10.8);
        r.Render();
        const VQRenderBitmap& b = r.GetTargetBitmap();
        EXPECT_EQ(b.GetRow(10)[10].a, 255);
        EXPECT_EQ(b.GetRow(10)[1].a, 0);
        EXPECT_EQ(b.GetRow(9)[10].a, 0);
    }
    {
        // A deep curve on the left of a band: x(y) = 40((1 - t)^2 + t^2) with t = y / 100.
        VQRasterizer r;
        r.SetBitmapMode(true);
        r.SetAntialiasFactor(1);
        r.EnsureSize(64, 100);
        VQRasterFillStyle* s = Solid(r, 0xFF0000FF, 1);
        curve(r, s, 40, 0, 0, 50, 40, 100);
        line(r, s, 40, 100, 60, 100);
        line(r, s, 60, 100, 60, 0);
        line(r, s, 60, 0, 40, 0);
        r.Render();
        const VQRenderBitmap& b = r.GetTargetBitmap();
        int checked = 0;
        for (int y = 0; y < 100; ++y) {
            const double t = (y + 0.5) / 100.0;
            const double edge = 40 * ((1 - t) * (1 - t) + t * t);
            for (int x = 0; x < 60; ++x) {
                const double centre = x + 0.5;
                if (std::fabs(centre - edge) <= 0.1) continue;
                ++checked;
                EXPECT_EQ(b.GetRow(y)[x].a, centre > edge ? 255 : 0) << x << "," << y;
            }
        }
        EXPECT_GT(checked, 5000);
    }
}

TEST_F(RasterizerTest, ThinStrokesAreOnePixelWide) {
    Scene s(10, 10);
    VQRasterFillStyle* stroke = Solid(s.r, 0x000000FF, 2 << 16);
    stroke->strokeWidth = VQRasterFillStyle::kStrokeUnit;  // one sub-sample: widened to one pixel
    // Vertical line along x = 5.0 pixels from y = 2 to y = 8.
    AddLine(s.r, nullptr, nullptr, 5, 2, 5, 8, stroke);
    s.r.Render();
    // The stroke straddles x = 5: half of column 4 and half of column 5.
    EXPECT_EQ(s.At(4, 5).a, 255 * 8 >> 4);
    EXPECT_EQ(s.At(5, 5).a, 255 * 8 >> 4);
    EXPECT_EQ(s.At(3, 5).a, 0);
    EXPECT_EQ(s.At(6, 5).a, 0);
}

TEST_F(RasterizerTest, JoinedStrokesLeaveNoGap) {
    // Two consecutive stroked edges: the round cap of the first lies inside the second's
    // outline, and both wind the same way.
    Scene s(20, 20);
    VQRasterFillStyle* stroke = Solid(s.r, 0x0000FFFF, 2 << 16);
    stroke->strokeWidth = 16 * VQRasterFillStyle::kStrokeUnit;  // four pixels
    AddLine(s.r, nullptr, nullptr, 10, 2, 10, 10, stroke);
    AddLine(s.r, nullptr, nullptr, 10, 10, 10, 18, stroke);
    s.r.Render();
    for (int y = 3; y < 17; ++y) {
        EXPECT_EQ(s.At(9, y), VQPixel(255, 0, 0, 255)) << y;
        EXPECT_EQ(s.At(10, y), VQPixel(255, 0, 0, 255)) << y;
    }
}

namespace {

double DistanceToSegment(double px, double py, double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
    const double t = length2 == 0 ? 0 : std::clamp(((px - x0) * dx + (py - y0) * dy) / length2, 0.0, 1.0);
    return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
}

}  // namespace

// Without anti-aliasing a pixel is inside a stroke when its centre is: every centre nearer
// to the stroked path than half the width less a sixteenth of a pixel is inside, every one
// farther than half the width and a sixteenth is outside. Dots, lone segments at every
// angle and zig-zags with sharp turns (where a stroke goes on from the edge before), thin
// ones (round ends as chords) and wide ones (round ends as curves, a tenth of a pixel).
TEST_F(RasterizerTest, StrokesCoverThePointsWithinHalfTheirWidth) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double widths[] = {1.0, 1.3, 2.0, 2.9, 4.0, 4.7, 7.0, 12.0};
    int checkedNearEdge = 0;
    for (double width : widths) {
        for (int round = 0; round < 16; ++round) {
            VQRasterizer r;
            r.SetBitmapMode(true);
            r.SetAntialiasFactor(1);
            r.EnsureSize(64, 64);
            VQRasterFillStyle* stroke = Solid(r, 0x000000FF, 2 << 16);
            stroke->strokeWidth = int32_t(std::lround(width * VQRasterFillStyle::kStrokeUnit));
            // A dot, a lone segment, a zig-zag of three to five edges, or two segments
            // apart from each other (each keeps both its round ends).
            struct Segment {
                double x0, y0, x1, y1;
            };
            std::vector<Segment> segments;
            auto point = [&] { return std::pair<double, double>(12 + 40 * unit(rng), 12 + 40 * unit(rng)); };
            auto [px, py] = point();
            switch (round % 4) {
                case 0: segments.push_back({px, py, px, py}); break;
                case 1: {
                    const auto [x1, y1] = point();
                    segments.push_back({px, py, x1, y1});
                    break;
                }
                case 2:
                    for (int i = 0; i < 3 + round % 3; ++i) {
                        const auto [x1, y1] = point();
                        segments.push_back({px, py, x1, y1});
                        px = x1, py = y1;
                    }
                    break;
                default:
                    for (int i = 0; i < 2; ++i) {
                        const auto [x0, y0] = point();
                        const auto [x1, y1] = point();
                        segments.push_back({x0, y0, x1, y1});
                    }
            }
            for (const Segment& g : segments) {
                VQRasterEdge e;
                e.start = VQPoint(int32_t(g.x0 * kOne), int32_t(g.y0 * kOne));
                e.end = VQPoint(int32_t(g.x1 * kOne), int32_t(g.y1 * kOne));
                r.AddEdge(e, stroke);
            }
            r.Render();
            const double half = width / 2, tolerance = width < 4.8 ? 1.0 / 16 : 0.11;
            for (int y = 0; y < 64; ++y) {
                for (int x = 0; x < 64; ++x) {
                    double distance = 1e9;
                    for (const Segment& g : segments) {
                        distance = std::min(distance, DistanceToSegment(x + 0.5, y + 0.5, g.x0, g.y0, g.x1, g.y1));
                    }
                    const uint8_t alpha = r.GetTargetBitmap().GetRow(y)[x].a;
                    if (distance < half - tolerance) {
                        ASSERT_EQ(alpha, 255) << "width " << width << " round " << round << " at " << x << "," << y;
                    } else if (distance > half + tolerance) {
                        ASSERT_EQ(alpha, 0) << "width " << width << " round " << round << " at " << x << "," << y;
                    }
                    checkedNearEdge += std::fabs(distance - half) < 0.5;
                }
            }
        }
    }
    EXPECT_GT(checkedNearEdge, 1000);
}

TEST_F(RasterizerTest, StylesStackByOrderAndBlendMode) {
    Scene s(4, 2);
    AddRect(s.r, Solid(s.r, 0xFF0000FF, 1 << 16), 0, 0, 4, 2);              // red below
    AddRect(s.r, Solid(s.r, 0x0000FFFF, 2 << 16, 15), 0, 0, 2, 2);          // code 15: not composited
    AddRect(s.r, Solid(s.r, 0x00FF0080, 3 << 16), 2, 0, 4, 2);              // half green above
    s.r.Render();
    EXPECT_EQ(s.At(0, 0), VQPixel(0, 0, 255, 255));
    VQPixel expected(0, 0, 255, 255);
    BlendNormalPixel(VQPixelFromColorWord(0x00FF0080), expected);
    EXPECT_EQ(s.At(3, 0), expected);
}

// Regression: beyond 19 translucent layers the stack kept the top 19 and the bottom one,
// so 40 layers drew the colour of 20.
TEST_F(RasterizerTest, DeepPilesOfTranslucentLayersBlendEveryLayer) {
    Scene s(4, 2);
    AddRect(s.r, Solid(s.r, 0xFFFFFFFF, 1 << 16), 0, 0, 4, 2);  // white beneath
    VQPixel expected(255, 255, 255, 255);
    for (int i = 0; i < 40; ++i) {
        const uint32_t colour = (i % 2 ? 0x00400020u : 0x20000020u) | uint32_t(i) << 8;
        AddRect(s.r, Solid(s.r, colour, (i + 2) << 16), 0, 0, 4, 2);
        BlendNormalPixel(VQPixelFromColorWord(colour), expected);
    }
    s.r.Render();
    EXPECT_EQ(s.At(0, 0), expected);  // a pixel filled as a run
    EXPECT_EQ(s.At(3, 1), expected);  // a pixel a crossing touches
}

// Regression: the stack a style showing alone keeps by its number outlived the converter's
// stacks when their count made it start afresh within the frame, so that the rows below
// showed that style in the colour of whatever stack took its record next.
TEST_F(RasterizerTest, StacksOfSingleStylesAreForgottenWithTheRowsStacks) {
    const int w = 44, h = 140;
    Scene s(w, h);
    // Red on the left, in every row: the first style the rows meet.
    AddRect(s.r, Solid(s.r, 0xFF0000FF, 1 << 16), 0, 0, 8, h);
    // 32 x 128 squares of their own colours, more stacks than the converter keeps from
    // one row to the next.
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 32; ++x) {
            const uint32_t colour = 0x000000FFu | uint32_t(y) << 24 | uint32_t(x * 8) << 16 | 0x80u << 8;
            AddRect(s.r, Solid(s.r, colour, 2 << 16), 10 + x, y, 11 + x, y + 1);
        }
    }
    // Styles first met below the squares, right of the red.
    for (int x = 0; x < 32; ++x) AddRect(s.r, Solid(s.r, 0x00FF00FFu | uint32_t(x) << 8, 3 << 16), 10 + x, 130, 11 + x, h);
    s.r.Render();
    ExpectPlainFormPixels(s, w, h);
    EXPECT_EQ(s.At(4, h - 1), VQPixel(0, 0, 255, 255));
}

TEST_F(RasterizerTest, ClipChainMasksStyles) {
    Scene s(10, 4);
    // The clip layer: a head record whose next chain holds the mask's style.
    VQRasterFillStyle* head = s.r.NewFillStyles(1);
    VQRasterFillStyle* mask = s.r.NewFillStyles(1);
    head->next = mask;
    mask->order = -1;
    AddRect(s.r, mask, 0, 0, 5, 4);
    VQRasterFillStyle* red = Solid(s.r, 0xFF0000FF, 5 << 16);
    red->clipChain = head;
    AddRect(s.r, red, 0, 0, 10, 4);
    s.r.Render();
    EXPECT_EQ(s.At(2, 1), VQPixel(0, 0, 255, 255));
    EXPECT_EQ(s.At(7, 1), VQPixel());
}

TEST_F(RasterizerTest, HitTests) {
    VQRasterizer r;
    r.SetSize(10, 10);
    r.Reset();
    r.BeginFrame(12, 12, 12, 12);  // pixel (3, 3)
    std::vector<int> owners(25);
    for (int i = 0; i < 25; ++i) {
        VQRasterFillStyle* s = Solid(r, 0xFF000080, (i + 1) << 16);  // translucent: all stack
        s->owner = reinterpret_cast<VQRenderDisplayServices*>(&owners[size_t(i)]);
        AddRect(r, s, 0, 0, 8, 8);
    }
    EXPECT_EQ(r.HitTestButton(), reinterpret_cast<VQRenderDisplayServices*>(&owners[24]));
    VQRenderDisplayServices* found[VQRasterizer::kMaxHitOwners];
    ASSERT_EQ(r.HitTestAll(found), 20);
    EXPECT_EQ(found[0], reinterpret_cast<VQRenderDisplayServices*>(&owners[24]));
    r.Reset();
    r.BeginFrame(36, 36, 36, 36);  // pixel (9, 9): nothing there
    AddRect(r, Solid(r, 0xFF0000FF, 1), 0, 0, 8, 8);
    EXPECT_EQ(r.HitTestButton(), nullptr);
}

TEST_F(RasterizerTest, HugeCoordinatesAreClippedNotWrapped) {
    Scene big(16, 16), plain(16, 16);
    // A triangle with a vertex a long way off to the left and below, and the same triangle
    // cut where it enters the view: the visible pixels agree.
    VQRasterFillStyle* s1 = Solid(big.r, 0x336699FF, 1 << 16);
    const int64_t far = int64_t(1) << 44;
    auto wide = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
        VQRasterWideEdge e;
        e.styleA = s1;
        e.x0 = x0, e.y0 = y0, e.x1 = x1, e.y1 = y1;
        big.r.AddWideEdge(e, nullptr);
    };
    wide(P(2), P(2), P(14), P(2));
    wide(P(14), P(2), -far, far);
    wide(-far, far, P(2), P(2));
    big.r.Render();
    EXPECT_EQ(big.At(3, 3).a, 255);
    EXPECT_EQ(big.At(15, 15).a, 0);
    EXPECT_EQ(big.At(0, 13).a, 255);
}

namespace {

// A random scene of solid styles with blend modes, opacities, clip layers and both
// winding rules. With own records (three, kept by the caller as a player keeps its clip
// layers), the clip layer and one of the styles are those instead of the pool's.
void AddRandomScene(VQRasterizer& r, std::mt19937& rng, int w, int h, VQRasterFillStyle* own = nullptr) {
    std::uniform_real_distribution<double> xs(-3, w + 3), ys(-3, h + 3);
    std::uniform_int_distribution<int> pick(0, 99);
    if (own) {
        for (int i = 0; i < 3; ++i) own[i].Init();
    }
    VQRasterFillStyle* head = own ? &own[0] : r.NewFillStyles(1);
    VQRasterFillStyle* mask = own ? &own[1] : r.NewFillStyles(1);
    head->next = mask;
    mask->order = -1;
    for (int k = 0; k < 3; ++k) AddLine(r, mask, nullptr, xs(rng), ys(rng), xs(rng), ys(rng));
    std::vector<VQRasterFillStyle*> styles;
    for (int i = 0; i < 12; ++i) {
        const uint32_t colour = uint32_t(rng()) | (pick(rng) < 60 ? 0xFF : 0);
        VQRasterFillStyle* record = own && i == 5 ? &own[2] : r.NewFillStyles(1);
        VQRasterFillStyle* s = MakeSolid(record, colour, (pick(rng) % 6) << 16, uint8_t(pick(rng) < 70 ? 0 : pick(rng) % 16));
        if (pick(rng) < 20) s->clipChain = head;
        styles.push_back(s);
    }
    for (int i = 0; i < 60; ++i) {
        VQRasterFillStyle* a = styles[size_t(pick(rng)) % styles.size()];
        VQRasterFillStyle* b = pick(rng) < 50 ? nullptr : styles[size_t(pick(rng)) % styles.size()];
        VQRasterEdge e;
        e.styleA = a;
        e.styleB = b;
        e.start = VQPoint(P(xs(rng)), P(ys(rng)));
        e.end = VQPoint(P(xs(rng)), P(ys(rng)));
        e.control = VQPoint(P(xs(rng)), P(ys(rng)));
        e.flags = uint8_t((pick(rng) < 40 ? VQRasterEdge::kCurve : 0) | (pick(rng) < 30 ? VQRasterEdge::kNonZero : 0));
        VQRasterFillStyle* stroke = nullptr;
        if (pick(rng) < 15) {
            stroke = styles[size_t(pick(rng)) % styles.size()];
            stroke->strokeWidth = (1 + pick(rng) % 12) * VQRasterFillStyle::kStrokeUnit;
        }
        r.AddEdge(e, stroke);
    }
}

}  // namespace

// The scan converter against its plain form on random scenes.
TEST_F(RasterizerTest, ScanConverterMatchesPlainForm) {
    std::mt19937 rng(99);
    VQRasterFillStyle own[3];
    for (int round = 0; round < 30; ++round) {
        const int w = 24 + round % 7, h = 12;
        Scene s(w, h);
        AddRandomScene(s.r, rng, w, h, round % 2 ? own : nullptr);
        s.r.Render();
        ExpectPlainFormPixels(s, w, h, round);
        if (HasFatalFailure()) return;
    }
}

// The same frame on one worker and on several is the same, bit for bit, also with records
// that do not come from the pool (their inside states are kept apart from the others'),
// and also where the dirty rows make fewer bands than there are workers.
TEST(RasterWorkers, OutputIsIndependentOfTheWorkerCount) {
    struct Dirty {
        int32_t top, bottom;  // pixel rows
    };
    for (const Dirty dirty : {Dirty{0, 60}, Dirty{9, 14}, Dirty{30, 31}}) {
        std::vector<std::vector<uint8_t>> results;
        VQRasterFillStyle own[3];
        for (int workers : {1, 3, 8}) {
            InitRasterWorkers(workers);
            std::mt19937 rng(7);
            VQRasterizer r;
            r.SetSize(64, 61);
            r.Reset();
            r.BeginFrame(0, dirty.top * 4, 64 * 4 - 1, dirty.bottom * 4 + 3);
            AddRect(r, Solid(r, 0xFFFFFFFF, 0), -1, -1, 65, 62);
            AddRandomScene(r, rng, 64, 61);
            AddRandomScene(r, rng, 64, 61, own);
            r.Render();
            std::vector<uint8_t> bytes;
            for (int y = 0; y < 61; ++y) bytes.insert(bytes.end(), r.GetTargetRow(y), r.GetTargetRow(y) + 64 * 4);
            results.push_back(bytes);
        }
        EXPECT_EQ(results[0], results[1]) << "dirty rows " << dirty.top << ".." << dirty.bottom;
        EXPECT_EQ(results[0], results[2]) << "dirty rows " << dirty.top << ".." << dirty.bottom;
        // Every dirty row was drawn (the white background covers the whole target).
        const std::vector<uint8_t>& bytes = results[0];
        for (int y = dirty.top; y <= dirty.bottom; ++y) {
            EXPECT_NE(std::count(bytes.begin() + y * 256, bytes.begin() + (y + 1) * 256, uint8_t(0)), 256) << "row " << y;
        }
    }
    InitRasterWorkers(1);
}

// A mask shape's own records (a display object's, not the pool's) are numbered for the
// render: the workers keep their inside states in their own converters, never in the
// record's bytes, which every worker wrote side by side at every crossing (masks drew
// slower on 8 workers than on 1). The record keeps no number after the render.
TEST(RasterWorkers, MaskRecordsOfTheirOwnAreNotWrittenByTheWorkers) {
    InitRasterWorkers(4);
    VQRasterFillStyle own;
    own.order = -1;
    for (int16_t& state : own.inside) state = 0x5A5A;
    VQRasterizer r;
    r.SetSize(64, 64);
    r.Reset();
    r.BeginFrame(0, 0, 64 * 4 - 1, 64 * 4 - 1);
    VQRasterFillStyle* head = r.NewFillStyles(1);
    head->order = -1;
    head->next = &own;
    AddRect(r, &own, 8, 8, 40, 56);
    VQRasterFillStyle* red = Solid(r, 0xFF0000FF, 1 << 16);
    red->clipChain = head;
    AddRect(r, red, 0, 0, 64, 64);
    r.Render();
    for (const int16_t state : own.inside) EXPECT_EQ(state, 0x5A5A);
    EXPECT_EQ(own.number, VQRasterFillStyle::kNoNumber);
    EXPECT_EQ(r.GetFillStyleCount(), 2u);
    // Red only inside the mask: B, G, R, A.
    EXPECT_EQ(r.GetTargetRow(30)[4 * 20 + 2], 255);
    EXPECT_EQ(r.GetTargetRow(30)[4 * 50 + 2], 0);
    InitRasterWorkers(1);
}

// Regression: on several workers the pool drew all the dirty rows whatever rows it was
// asked for (on one worker it drew those asked for).
TEST(RasterWorkers, RenderDrawsTheRowsItIsGiven) {
    for (int workers : {1, 4}) {
        InitRasterWorkers(workers);
        VQRasterizer r;
        r.SetSize(16, 40);
        r.Reset();
        r.BeginFrame(0, 0, 16 * 4 - 1, 40 * 4 - 1);
        AddRect(r, Solid(r, 0xFF0000FF, 1 << 16), 0, 0, 16, 40);
        {
            std::lock_guard<std::recursive_mutex> lock(RasterPoolLock());
            RenderWithRasterWorkers(r, 10 * 4, 19 * 4 + 3);  // pixel rows 10 .. 19
        }
        for (int y = 0; y < 40; ++y) {
            const bool drawn = y >= 10 && y <= 19;
            EXPECT_EQ(r.GetTargetRow(y)[2], drawn ? 255 : 0) << workers << " workers, row " << y;
        }
    }
    InitRasterWorkers(1);
}

// Several workers share the dirty rows out in small bands of whole pixel rows that cover
// the dirty rows exactly once, top to bottom; one worker renders them all as one band.
TEST(RasterWorkers, BandsCoverTheDirtyRowsInWholePixelRows) {
    struct Case {
        int32_t top, bottom;  // dirty rows in sub-samples
        int workers;
    };
    const Case cases[] = {{0, 4 * 61 - 1, 8}, {4 * 5, 4 * 50 - 1, 3}, {4 * 7, 4 * 8 - 1, 16}, {0, 4 * 61 - 1, 1}};
    for (const Case& c : cases) {
        VQRasterizer r;
        r.SetSize(40, 61);
        r.BeginFrame(0, c.top, 40 * 4 - 1, c.bottom);
        const std::vector<VQRasterBand> bands = PlanRasterBands(r, c.workers);
        ASSERT_FALSE(bands.empty());
        if (c.workers == 1) {
            EXPECT_EQ(bands.size(), 1u);
        }
        int32_t next = c.top;
        for (const VQRasterBand& band : bands) {
            EXPECT_EQ(band.first, next);
            EXPECT_EQ(band.first % 4, 0);
            EXPECT_EQ(band.last % 4, 3);
            EXPECT_LE(band.last - band.first + 1, c.workers == 1 ? 4 * 61 : VQRasterizer::kBandSubRows);
            next = band.last + 1;
        }
        EXPECT_EQ(next, c.bottom + 1);
    }
}

// A DIB target without a background: where a shape covers part of a pixel, the rest of the
// pixel is transparent and weighs in. (Without the empty stack, a pixel whose only covered
// samples came from one stack, at a shape's top edge or where a sliver left again within
// the row's first cell, came out at full strength.)
TEST_F(RasterizerTest, PartlyCoveredPixelsWithNothingBehindAreWeighed) {
    const struct {
        const char* what;
        double left, top, right, bottom;  // the rectangle, pixels
        int32_t dirtyLeft;                // the first dirty column
        int x, y;                         // the pixel looked at
        int samples;                      // of its 16 the rectangle covers
    } cases[] = {
        {"a sliver within one pixel", 2.25, 0, 2.5, 4, 0, 2, 1, 4},
        {"the right side of a shape", 1, 0, 4.5, 4, 0, 4, 1, 8},
        {"the top edge of a shape", 1, 1.5, 4, 4, 0, 2, 1, 8},
        {"a corner", 1, 1.75, 3.25, 4, 0, 3, 1, 1},
        {"a shape entering left of the dirty span", 0.5, 0, 3.75, 4, 3, 3, 1, 12},
    };
    for (const auto& c : cases) {
        VQRasterizer r;
        r.SetSize(8, 4);
        r.Reset();
        r.BeginFrame(c.dirtyLeft * 4, 0, 8 * 4 - 1, 4 * 4 - 1);
        AddRect(r, Solid(r, 0xFF0000FF, 1 << 16), c.left, c.top, c.right, c.bottom);
        r.Render();
        const uint8_t* pixel = r.GetTargetRow(c.y) + c.x * 4;
        EXPECT_EQ(pixel[3], 255 * c.samples >> 4) << c.what;
        EXPECT_EQ(pixel[2], 255 * c.samples >> 4) << c.what;
    }
}

// Thin four-sided shapes at random (slivers, upright and leaning, both winding rules and
// both directions) drawn into a DIB target, with and without an opaque background and
// with the dirty span starting inside them: every pixel shows the share of its 16
// sub-sample centres that the shape covers, counted point by point (one sample either way
// for centres that land within rounding of an edge).
TEST_F(RasterizerTest, ThinShapesCoverTheirSubSampleCentres) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 600; ++round) {
        const int w = 10, h = 6;
        VQRasterizer r;
        r.SetSize(w, h);
        r.Reset();
        const int dirtyLeft = round % 3 == 2 ? 4 : 0;
        r.BeginFrame(dirtyLeft * 4, 0, w * 4 - 1, h * 4 - 1);
        const bool background = round % 5 < 2;
        if (background) AddRect(r, Solid(r, 0x0000FFFF, 1 << 16), -1, -1, w + 1, h + 1);
        VQRasterFillStyle* fill = Solid(r, 0xFF0000FF, 2 << 16);
        const double x = 2 + unit(rng) * 5, width = 0.02 + unit(rng) * 0.8, lean = (unit(rng) - 0.5) * 4;
        const double top = unit(rng) * 2, bottom = h - unit(rng) * 2;
        const double px[4] = {x, x + width, x + width + lean, x + lean}, py[4] = {top, top, bottom, bottom};
        const uint8_t flags = round % 2 ? VQRasterEdge::kNonZero : 0;
        const bool reverse = round % 4 >= 2;
        for (int i = 0; i < 4; ++i) {
            const int a = reverse ? (4 - i) % 4 : i, b = reverse ? (7 - i) % 4 : (i + 1) % 4;
            AddLine(r, fill, nullptr, px[a], py[a], px[b], py[b], nullptr, flags);
        }
        r.Render();
        auto inside = [&](double cx, double cy) {
            bool in = false;
            for (int i = 0, j = 3; i < 4; j = i++) {
                if ((py[i] > cy) != (py[j] > cy) && cx < (px[j] - px[i]) * (cy - py[i]) / (py[j] - py[i]) + px[i]) in = !in;
            }
            return in;
        };
        for (int y = 0; y < h; ++y) {
            for (int x = dirtyLeft; x < w; ++x) {
                int covered = 0;
                for (int k = 0; k < 4; ++k) {
                    for (int j = 0; j < 4; ++j) covered += inside(x + (j + 0.5) / 4, y + (k + 0.5) / 4);
                }
                const uint8_t* pixel = r.GetTargetRow(y) + x * 4;
                ASSERT_NEAR((pixel[2] * 16 + 127) / 255, covered, 1) << "round " << round << " at " << x << "," << y;
                ASSERT_NEAR((pixel[3] * 16 + 127) / 255, background ? 16 : covered, 1)
                    << "round " << round << " at " << x << "," << y;
            }
        }
    }
}
