#pragma once
// The arithmetic of the editing surfaces (the stage, the act map, the timeline), as plain
// functions without any model or toolkit: the eight handles around a selected object and
// their hit test, the resize of a rectangle by one of its handles, the rotation a drag
// gives and its snapping, and the part of the movie a zoom shows.
//
// Coordinates: y grows downwards everywhere (view pixels, stage and local twips), so
// "bottom" is the larger y. Rectangles given as four doubles are (left, top, right,
// bottom); hit rectangles contain their left and top edges but not their right and
// bottom ones, as the toolkit's rectangles do.

#include <array>
#include <cstdint>

#include "foundation/geometry/VQRect.h"

struct VQStagePoint {
    double x = 0;
    double y = 0;
    bool operator==(const VQStagePoint&) const = default;
};

namespace VQStageTransform {

// Handle codes: 1..8 resize handles (1 left-bottom, 2 bottom middle, 3 right-bottom, 4 right
// middle, 5 right-top, 6 top middle, 7 left-top, 8 left middle), 9..12 the rotate zones
// around the corners, 13..16 the zones beside the edge midpoints (which do nothing),
// -1 inside the object, 0 nothing.
constexpr int kHandleNone = 0;
constexpr int kHandleInside = -1;
constexpr bool IsResizeHandle(int code) { return code >= 1 && code <= 8; }
constexpr bool IsRotateZone(int code) { return code >= 9 && code <= 12; }
constexpr bool IsEdgeZone(int code) { return code >= 13 && code <= 16; }

// One of the eight handle points, in the order they are kept and joined into the
// selection outline: its handle code, the code of the zone beside it and where that zone
// lies relative to the handle (view pixels).
struct HandleSlot {
    int handleCode;
    int zoneCode;
    int zoneDx;
    int zoneDy;
};
extern const std::array<HandleSlot, 8> kHandleSlots;
// The side of a handle's square, and how far a corner's rotate zone reaches past it.
constexpr int kHandleSize = 6;
constexpr int kCornerZoneGrowth = 6;

using HandlePoints = std::array<VQStagePoint, 8>;

// The eight points of a rectangle in the slot order: the corners and the edge midpoints
// (each the average of its two corners).
HandlePoints HandlePointsOf(double left, double top, double right, double bottom);

// The handle or zone under a point (view pixels; the handle points are truncated to whole
// pixels first): the corners' handles then their rotate zones, then the edge midpoints'
// handles then their zones, in the slot order 0, 2, 6, 4 and 1, 5, 3, 7. 0 when none; the
// caller tests the object's own bounds for -1.
int HitTestHandlePoints(const HandlePoints& points, int32_t x, int32_t y);

// Cursor resources of the stage.
enum Cursor : int {
    kCursorArrow = 0,
    kCursorOverActor = 324,
    kCursorDragging = 326,
    kCursorResizeSlash = 329,      // handles 1 and 5
    kCursorResizeVertical = 330,   // handles 2 and 6
    kCursorResizeBackslash = 331,  // handles 3 and 7
    kCursorRotate = 332,           // zones 9 to 12
    kCursorResizeHorizontal = 336, // handles 4 and 8
    kCursorText = 339,
    kCursorMove = 387,             // inside the object
};
Cursor CursorOfHandle(int code);
// The cursor of a player's cursor kind (1 over a button, 2 dragging, 3 text).
Cursor CursorOfKind(int kind);

// A resize step: a handle (or the inside, -1) of the rectangle dragged by (dx, dy) in the
// rectangle's own units. Ctrl resizes symmetrically about the centre; Shift keeps the
// proportions (locked to the axis moved more, x when |dx| > |dy|). The result scales the
// object by (factorX, factorY) about its own origin and moves that origin to
// (originX, originY), both in the rectangle's unscaled space: a point q of the object goes
// to (originX + factorX * q.x, originY + factorY * q.y). So the dragged edge or corner
// follows the pointer and the opposite side stays; a factor below 0 mirrors.
//
// A rectangle of no width or no height has no proportions to keep and no factor to scale
// by: the step is refused (applies false) rather than giving an infinite or undefined
// scale, as is a handle code that resizes nothing.
struct ResizeResult {
    bool applies = false;
    double factorX = 1;
    double factorY = 1;
    double originX = 0;
    double originY = 0;
};
ResizeResult Resize(int handle, double left, double top, double right, double bottom, double dx, double dy,
                    bool ctrl, bool shift);

// The snap step of a rotate drag: 22.5 degrees with Shift, else 5.
double RotationStep(bool shift);
// The nearest multiple of the step (halves away from 0); 0 stays 0.
double SnapRotation(double degrees, double step);
// The angle in degrees (positive clockwise on the screen, as the player's rotation)
// from the press point to the current point about the centre; false (delta 0) when
// either point lies on the centre or the two are in line with it.
bool DragRotation(VQStagePoint press, VQStagePoint now, VQStagePoint centre, double& delta);
// Where an object's origin moves when it turns from one rotation to another about a point
// of its own (local units already scaled by the object's scales): the origin's offset, so
// that that point stays where it was. Rotation in degrees, positive clockwise.
VQStagePoint RotationOriginShift(VQStagePoint pivot, double fromDegrees, double toDegrees);

// The part of a movie of width x height twips that a zoom in percent shows in the same
// view: (z - 100) x (w / 2) / 100 from the top-left, w = width x 100 / z wide (integer
// arithmetic). Empty for a zoom below 1.
VQRect ZoomBounds(int32_t width, int32_t height, int32_t zoom);

}  // namespace VQStageTransform
