#include "studio/document/stage/VQStageTransform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace VQStageTransform;

struct Edges {
    double left, top, right, bottom;
};

// Where the resize step puts the rectangle's edges: the result's scale and origin applied
// to its own corners.
Edges Apply(const ResizeResult& r, const Edges& e) {
    return {r.originX + r.factorX * e.left, r.originY + r.factorY * e.top, r.originX + r.factorX * e.right,
            r.originY + r.factorY * e.bottom};
}

struct ResizeCase {
    int handle;
    bool ctrl, shift;
    double dx, dy;
    Edges expected;
};

// A 100 x 50 rectangle (proportions 2:1). Without modifiers the dragged edges follow the
// pointer and the others stay; Ctrl moves the opposite edges the other way; Shift keeps
// the proportions from the axis moved more, the opposite corner (or edge) staying; both
// scale about the centre.
const ResizeCase kResizeCases[] = {
    {1, false, false, 20, 4, {20, 0, 100, 54}},
    {1, true, false, 20, 4, {20, -4, 80, 54}},
    {1, false, true, 20, 4, {20, 0, 100, 40}},
    {1, true, true, 20, 4, {20, 10, 80, 40}},
    {1, false, true, 4, 20, {-40, 0, 100, 70}},
    {3, false, false, 20, 4, {0, 0, 120, 54}},
    {3, true, false, 20, 4, {-20, -4, 120, 54}},
    {3, false, true, 20, 4, {0, 0, 120, 60}},
    {3, true, true, 20, 4, {-20, -10, 120, 60}},
    {3, false, true, 4, 20, {0, 0, 140, 70}},
    {5, false, false, 20, 4, {0, 4, 120, 50}},
    {5, true, false, 20, 4, {-20, 4, 120, 46}},
    {5, false, true, 20, 4, {0, -10, 120, 50}},
    {5, true, true, 20, 4, {-20, -10, 120, 60}},
    {7, false, false, 20, 4, {20, 4, 100, 50}},
    {7, true, false, 20, 4, {20, 4, 80, 46}},
    {7, false, true, 20, 4, {20, 10, 100, 50}},
    {7, true, true, 20, 4, {20, 10, 80, 40}},
    {2, false, false, 20, 4, {0, 0, 100, 54}},
    {2, true, false, 20, 4, {0, -4, 100, 54}},
    {2, false, true, 20, 4, {-4, 0, 104, 54}},
    {2, true, true, 20, 4, {-8, -4, 108, 54}},
    {6, false, false, 20, 4, {0, 4, 100, 50}},
    {6, true, false, 20, 4, {0, 4, 100, 46}},
    {6, false, true, 20, 4, {4, 4, 96, 50}},
    {6, true, true, 20, 4, {8, 4, 92, 46}},
    {4, false, false, 20, 4, {0, 0, 120, 50}},
    {4, true, false, 20, 4, {-20, 0, 120, 50}},
    {4, false, true, 20, 4, {0, -5, 120, 55}},
    {4, true, true, 20, 4, {-20, -10, 120, 60}},
    {8, false, false, 20, 4, {20, 0, 100, 50}},
    {8, true, false, 20, 4, {20, 0, 80, 50}},
    {8, false, true, 20, 4, {20, 5, 100, 45}},
    {8, true, true, 20, 4, {20, 10, 80, 40}},
    // The inside moves the whole object, and with Ctrl leaves it where it is.
    {kHandleInside, false, false, 20, 4, {20, 4, 120, 54}},
    {kHandleInside, true, false, 20, 4, {0, 0, 100, 50}},
    {kHandleInside, false, true, 20, 4, {20, 4, 120, 54}},
};

TEST(StageTransform, ResizeTableForEveryHandleAndModifier) {
    const Edges rect{0, 0, 100, 50};
    for (const ResizeCase& c : kResizeCases) {
        SCOPED_TRACE(testing::Message() << "handle " << c.handle << " ctrl " << c.ctrl << " shift " << c.shift
                                        << " drag " << c.dx << "," << c.dy);
        const ResizeResult r = Resize(c.handle, rect.left, rect.top, rect.right, rect.bottom, c.dx, c.dy, c.ctrl,
                                      c.shift);
        ASSERT_TRUE(r.applies);
        const Edges got = Apply(r, rect);
        EXPECT_NEAR(got.left, c.expected.left, 1e-9);
        EXPECT_NEAR(got.top, c.expected.top, 1e-9);
        EXPECT_NEAR(got.right, c.expected.right, 1e-9);
        EXPECT_NEAR(got.bottom, c.expected.bottom, 1e-9);
    }
}

TEST(StageTransform, DraggingPastTheOppositeSideMirrors) {
    // A corner past the opposite corner mirrors both axes.
    ResizeResult r = Resize(3, 0, 0, 100, 50, -150, -75, false, false);
    EXPECT_LT(r.factorX, 0);
    EXPECT_LT(r.factorY, 0);
    // With Shift a middle handle mirrors only its own axis.
    r = Resize(4, 0, 0, 100, 50, -150, 0, false, true);
    EXPECT_DOUBLE_EQ(r.factorX, -0.5);
    EXPECT_DOUBLE_EQ(r.factorY, 0.5);
    r = Resize(2, 0, 0, 100, 50, 0, -75, false, true);
    EXPECT_DOUBLE_EQ(r.factorX, 0.5);
    EXPECT_DOUBLE_EQ(r.factorY, -0.5);
}

// Regression: a rectangle of no width or height gave an infinite or NaN scale.
TEST(StageTransform, ResizeOfAFlatObjectIsRefused) {
    for (int handle : {1, 2, 3, 4, 5, 6, 7, 8, kHandleInside}) {
        for (bool shift : {false, true}) {
            EXPECT_FALSE(Resize(handle, 0, 0, 0, 50, 10, 10, false, shift).applies) << handle;
            EXPECT_FALSE(Resize(handle, 0, 0, 100, 0, 10, 10, true, shift).applies) << handle;
        }
    }
    EXPECT_FALSE(Resize(3, 0, 0, 100, 50, NAN, 0, false, false).applies);
    // Zones and nothing resize nothing.
    for (int code : {0, 9, 12, 13, 16}) EXPECT_FALSE(Resize(code, 0, 0, 100, 50, 10, 10, false, false).applies);
}

TEST(StageTransform, HandleHitTestAroundTheLeftBottomCorner) {
    const HandlePoints points = HandlePointsOf(100, 100, 300, 200);
    const VQStagePoint leftBottom = points[0];
    ASSERT_EQ(leftBottom, (VQStagePoint{100, 200}));
    EXPECT_EQ(HitTestHandlePoints(points, 100, 200), 1);
    EXPECT_EQ(HitTestHandlePoints(points, 92, 192), 9);   // 8 left and 8 above
    EXPECT_EQ(HitTestHandlePoints(points, 92, 208), 0);   // 8 left and 8 below
    EXPECT_EQ(HitTestHandlePoints(points, 200, 150), 0);  // the inside is the caller's
}

TEST(StageTransform, HandleHitTestFindsEveryHandleAndZone) {
    const HandlePoints points = HandlePointsOf(100, 100, 300, 200);
    struct Probe {
        int32_t x, y;
        int code;
    };
    const Probe probes[] = {
        {100, 150, 8}, {100, 100, 7}, {200, 100, 6}, {300, 100, 5}, {300, 150, 4}, {300, 200, 3},
        {200, 200, 2}, {310, 190, 10}, {310, 110, 11}, {90, 110, 12}, {200, 194, 13}, {306, 150, 14},
        {200, 106, 15}, {94, 150, 16}, {102, 198, 1},  {97, 197, 1}, {103, 150, 0}, {150, 150, 0},
    };
    for (const Probe& p : probes) EXPECT_EQ(HitTestHandlePoints(points, p.x, p.y), p.code) << p.x << "," << p.y;
}

TEST(StageTransform, HandlePointsAreCornersAndMiddles) {
    const HandlePoints p = HandlePointsOf(-10, 4, 30, 24);
    const VQStagePoint expected[8] = {{-10, 24}, {-10, 14}, {-10, 4}, {10, 4}, {30, 4}, {30, 14}, {30, 24}, {10, 24}};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(p[i], expected[i]) << i;
}

TEST(StageTransform, CursorsOfHandlesAndPlayerKinds) {
    const std::pair<int, Cursor> table[] = {
        {1, kCursorResizeSlash},      {5, kCursorResizeSlash},       {2, kCursorResizeVertical},
        {6, kCursorResizeVertical},   {3, kCursorResizeBackslash},   {7, kCursorResizeBackslash},
        {4, kCursorResizeHorizontal}, {8, kCursorResizeHorizontal},  {9, kCursorRotate},
        {12, kCursorRotate},          {kHandleInside, kCursorMove},  {0, kCursorArrow},
        {13, kCursorArrow},           {16, kCursorArrow},
    };
    for (const auto& [code, cursor] : table) EXPECT_EQ(CursorOfHandle(code), cursor) << code;
    EXPECT_EQ(CursorOfKind(1), 324);
    EXPECT_EQ(CursorOfKind(2), 326);
    EXPECT_EQ(CursorOfKind(3), 339);
    EXPECT_EQ(CursorOfKind(0), 0);
}

TEST(StageTransform, RotationSnapsToTheStep) {
    struct Case {
        double degrees;
        bool shift;
        double expected;
    };
    const Case cases[] = {
        {31, false, 30}, {31, true, 22.5}, {-31, false, -30}, {-31, true, -22.5}, {32.5, false, 35},
        {11.25, true, 22.5}, {11.2, true, 0}, {181, true, 180}, {2.4, false, 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(SnapRotation(c.degrees, RotationStep(c.shift)), c.expected) << c.degrees;
}

// Regression: snapping a rotation of exactly 0 divided 0 by 0 and gave NaN.
TEST(StageTransform, SnappingNoRotationGivesZero) {
    EXPECT_EQ(SnapRotation(0, 5), 0);
    EXPECT_EQ(SnapRotation(0, 22.5), 0);
}

TEST(StageTransform, DragRotationIsTheSignedAngleAboutTheCentre) {
    double delta = 0;
    // Right of the centre to below it: a quarter turn clockwise on the screen (y down).
    ASSERT_TRUE(DragRotation({10, 0}, {0, 10}, {0, 0}, delta));
    EXPECT_NEAR(delta, 90, 1e-9);
    ASSERT_TRUE(DragRotation({10, 0}, {0, -10}, {0, 0}, delta));
    EXPECT_NEAR(delta, -90, 1e-9);
    ASSERT_TRUE(DragRotation({15, 5}, {5, 15}, {5, 5}, delta));
    EXPECT_NEAR(delta, 90, 1e-9);
    // On the centre, or in line with it, there is no angle.
    EXPECT_FALSE(DragRotation({0, 0}, {0, 10}, {0, 0}, delta));
    EXPECT_FALSE(DragRotation({10, 0}, {20, 0}, {0, 0}, delta));
    EXPECT_EQ(delta, 0);
}

TEST(StageTransform, RotationOriginShiftKeepsThePivot) {
    const VQStagePoint pivot{30, 10};
    const VQStagePoint shift = RotationOriginShift(pivot, 0, 90);
    // The pivot turned by 90 degrees is (-10, 30); the origin moves so it lands back.
    EXPECT_NEAR(shift.x, 40, 1e-9);
    EXPECT_NEAR(shift.y, -20, 1e-9);
    const VQStagePoint none = RotationOriginShift(pivot, 45, 45);
    EXPECT_NEAR(none.x, 0, 1e-12);
    EXPECT_NEAR(none.y, 0, 1e-12);
}

TEST(StageTransform, ZoomShowsTheCentreOfTheMovie) {
    EXPECT_EQ(ZoomBounds(16000, 12000, 100), VQRect(0, 0, 15999, 11999));
    EXPECT_EQ(ZoomBounds(16000, 12000, 200), VQRect(4000, 3000, 11999, 8999));
    EXPECT_EQ(ZoomBounds(16000, 12000, 50), VQRect(-8000, -6000, 23999, 17999));
    EXPECT_TRUE(ZoomBounds(16000, 12000, 0).IsEmpty());
    EXPECT_TRUE(ZoomBounds(16000, 12000, -5).IsEmpty());
}

}  // namespace
