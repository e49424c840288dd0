/*
 * Computes what a drag on a selected object means, from its coordinates alone. HandlePointsOf lays
 * out the eight points in the order of kHandleSlots, and HitTestHandlePoints reads both by the
 * same index to turn a pointer position into a code. CursorOfHandle and Resize switch on that same
 * set of codes. For a rotation, DragRotation gives the angle, SnapRotation rounds an angle to a
 * step, and RotationOriginShift gives the move that keeps the pivot in place. The functions keep
 * no state between calls.
 */
#include "studio/document/stage/VQStageTransform.h"

#include <cmath>

namespace VQStageTransform {

// The corners' zones lie diagonally outside them, the edges' zones straight out.
const std::array<HandleSlot, 8> kHandleSlots = {{
    {1, 9, -3, -3},   // left, bottom
    {8, 16, -6, 0},   // left, middle
    {7, 12, -3, 3},   // left, top
    {6, 15, 0, 6},    // middle, top
    {5, 11, 3, 3},    // right, top
    {4, 14, 6, 0},    // right, middle
    {3, 10, 3, -3},   // right, bottom
    {2, 13, 0, -6},   // middle, bottom
}};

// Even indexes are corners and odd ones the midpoints between their neighbours, with p[7] closing
// the loop from p[6] to p[0]. The order must stay that of kHandleSlots, or a hit would return
// another handle's code.
HandlePoints HandlePointsOf(double left, double top, double right, double bottom) {
    HandlePoints p;
    p[0] = {left, bottom};
    p[2] = {left, top};
    p[4] = {right, top};
    p[6] = {right, bottom};
    auto middle = [](VQStagePoint a, VQStagePoint b) { return VQStagePoint{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    p[1] = middle(p[0], p[2]);
    p[3] = middle(p[2], p[4]);
    p[5] = middle(p[4], p[6]);
    p[7] = middle(p[6], p[0]);
    return p;
}

namespace {

// Kept in 64 bits so that growing or moving a box near the 32-bit limits cannot overflow.
struct HitBox {
    int64_t left, top, right, bottom;
    bool Contains(int64_t x, int64_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    HitBox Grown(int64_t by) const { return {left - by, top - by, right + by, bottom + by}; }
    HitBox Moved(int64_t dx, int64_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
};

// Truncates towards zero, so -3.7 becomes -3. The range test is written as a negation so that NaN
// fails it too, and the quarter of INT64_MIN leaves room for the later subtractions.
int64_t WholePixels(double v) {
    // A point far outside any view cannot be hit; keep it representable.
    if (!(v > -1e15 && v < 1e15)) return INT64_MIN / 4;
    return int64_t(v);
}

// With a size of 6, a handle at x = 100 covers the pixels 97 to 102.
HitBox HandleBox(const VQStagePoint& point) {
    const int64_t x = WholePixels(point.x), y = WholePixels(point.y), half = kHandleSize / 2;
    return {x - half, y - half, x + half, y + half};
}

}  // namespace

// The first match wins, so the order of the tests is the priority. Corners come before edges
// because on a small object a corner's zone can cover an edge midpoint.
int HitTestHandlePoints(const HandlePoints& points, int32_t x, int32_t y) {
    for (int index : {0, 2, 6, 4}) {
        const HitBox box = HandleBox(points[size_t(index)]);
        const HandleSlot& slot = kHandleSlots[size_t(index)];
        if (box.Contains(x, y)) return slot.handleCode;
        // The zone reaches 9 pixels from its own centre and is moved by only 3 each way, so it
        // covers the whole handle square; the handle must therefore be tested first.
        if (box.Grown(kCornerZoneGrowth).Moved(slot.zoneDx, slot.zoneDy).Contains(x, y)) return slot.zoneCode;
    }
    for (int index : {1, 5, 3, 7}) {
        const HitBox box = HandleBox(points[size_t(index)]);
        const HandleSlot& slot = kHandleSlots[size_t(index)];
        if (box.Contains(x, y)) return slot.handleCode;
        // Moved by exactly one handle size, so this zone adjoins the handle without overlapping
        // it.
        if (box.Moved(slot.zoneDx, slot.zoneDy).Contains(x, y)) return slot.zoneCode;
    }
    return kHandleNone;
}

Cursor CursorOfHandle(int code) {
    switch (code) {
        case 1: case 5: return kCursorResizeSlash;
        case 2: case 6: return kCursorResizeVertical;
        case 3: case 7: return kCursorResizeBackslash;
        case 4: case 8: return kCursorResizeHorizontal;
        case 9: case 10: case 11: case 12: return kCursorRotate;
        case kHandleInside: return kCursorMove;
        default: return kCursorArrow;
    }
}

Cursor CursorOfKind(int kind) {
    switch (kind) {
        case 1: return kCursorOverActor;
        case 2: return kCursorDragging;
        case 3: return kCursorText;
        default: return kCursorArrow;
    }
}

// Moves the edges of a copy of the rectangle, then derives the factors from the new size and the
// origin from the centre. For (0, 0, 200, 100), handle 3 dragged by (40, 10) with Shift gives r =
// 240 and b = 120, so both factors are 1.2 and the origin is (0, 0): the left top corner stays.
ResizeResult Resize(int handle, double left, double top, double right, double bottom, double dx, double dy,
                    bool ctrl, bool shift) {
    ResizeResult result;
    if (handle != kHandleInside && !IsResizeHandle(handle)) return result;
    const double width = right - left, height = bottom - top;
    if (!(std::isfinite(width) && std::isfinite(height) && std::isfinite(dx) && std::isfinite(dy))) return result;
    if (width == 0 || height == 0) return result;
    const double ratio = width / height;
    double l = left, t = top, r = right, b = bottom;
    // Aspect lock: 1 keeps the proportions from the horizontal move, 2 from the vertical.
    const int aspect = !shift ? 0 : std::fabs(dx) > std::fabs(dy) ? 1 : 2;
    // How far the centre moves; used only without Ctrl, since with Ctrl the centre stays.
    double shiftX = 0, shiftY = 0;
    // The side across a middle handle follows the dragged one, about its own centre.
    auto widthFollows = [&] {
        // If 200 x 100 grows to a height of 120, e is (120 * 2 - 200) / 2 = 20, so each side moves
        // out by 20 and the width becomes 240.
        const double e = ((b - t) * ratio - width) / 2;
        r = right + e;
        l = left - e;
    };
    auto heightFollows = [&] {
        const double e = ((r - l) / ratio - height) / 2;
        t = top - e;
        b = bottom + e;
    };
    switch (handle) {
        // In the corner cases the lock recomputes a dragged edge from the opposite one, so it must
        // come after the Ctrl step, which moves that opposite edge.
        case 1:  // left, bottom
            l += dx, b += dy;
            if (ctrl) t -= dy, r -= dx;
            if (aspect == 1) b = t + (r - l) / ratio;
            if (aspect == 2) l = r - (b - t) * ratio;
            shiftX = (l - left) / 2, shiftY = (b - bottom) / 2;
            break;
        case 3:  // right, bottom
            r += dx, b += dy;
            if (ctrl) t -= dy, l -= dx;
            if (aspect == 1) b = t + (r - l) / ratio;
            if (aspect == 2) r = l + (b - t) * ratio;
            shiftX = (r - right) / 2, shiftY = (b - bottom) / 2;
            break;
        case 5:  // right, top
            r += dx, t += dy;
            if (ctrl) b -= dy, l -= dx;
            if (aspect == 1) t = b - (r - l) / ratio;
            if (aspect == 2) r = l + (b - t) * ratio;
            shiftX = (r - right) / 2, shiftY = (t - top) / 2;
            break;
        case 7:  // left, top
            l += dx, t += dy;
            if (ctrl) b -= dy, r -= dx;
            if (aspect == 1) t = b - (r - l) / ratio;
            if (aspect == 2) l = r - (b - t) * ratio;
            shiftX = (l - left) / 2, shiftY = (t - top) / 2;
            break;
        case 2:  // bottom middle
        case 6:  // top middle
            if (handle == 2) {
                b += dy;
                if (ctrl) t -= dy;
            } else {
                t += dy;
                if (ctrl) b -= dy;
            }
            if (aspect) widthFollows();
            shiftY = dy / 2;
            break;
        case 4:  // right middle
        case 8:  // left middle
            if (handle == 4) {
                r += dx;
                if (ctrl) l -= dx;
            } else {
                l += dx;
                if (ctrl) r -= dx;
            }
            if (aspect) heightFollows();
            shiftX = dx / 2;
            break;
        // Width and height do not change, so the factors stay 1 with or without Shift and only the
        // origin can move.
        default:  // inside: the whole object moves
            l += dx, r += dx, t += dy, b += dy;
            shiftX = dx, shiftY = dy;
            break;
    }
    // The sizes are signed, so crossing the opposite side gives a negative factor. On 200 x 100,
    // handle 4 dragged by dx = -300 with Shift first gives -0.5 for both, and then fy is turned
    // back to 0.5.
    double fx = (r - l) / width, fy = (b - t) / height;
    if (aspect == 1) fy = fx;
    if (aspect == 2) fx = fy;
    // A middle handle dragged past the opposite side mirrors that axis only.
    if (aspect && (handle == 4 || handle == 8) && fx < 0) fy = -fy;
    if (aspect && (handle == 2 || handle == 6) && fy < 0) fx = -fx;
    const double centreX = (left + right) / 2, centreY = (top + bottom) / 2;
    result.applies = true;
    result.factorX = fx;
    result.factorY = fy;
    // Scaling about the object's origin takes the centre c to f * c; adding (1 - f) * c puts it
    // back, and the shift then moves it to the new centre.
    result.originX = (1 - fx) * centreX + (ctrl ? 0 : shiftX);
    result.originY = (1 - fy) * centreY + (ctrl ? 0 : shiftY);
    return result;
}

double RotationStep(bool shift) { return shift ? 22.5 : 5.0; }

double SnapRotation(double degrees, double step) {
    if (degrees == 0 || !(step > 0)) return degrees;
    const double n = std::trunc((step / 2 + std::fabs(degrees)) / step);
    return std::copysign(n * step, degrees);
}

bool DragRotation(VQStagePoint press, VQStagePoint now, VQStagePoint centre, double& delta) {
    delta = 0;
    double ux = press.x - centre.x, uy = press.y - centre.y;
    double wx = now.x - centre.x, wy = now.y - centre.y;
    const double lu = std::hypot(ux, uy), lw = std::hypot(wx, wy);
    if (!(lu > 1e-10) || !(lw > 1e-10)) return false;
    // Unit vectors make the limit on the cross product depend on the angle alone, not on how far
    // from the centre the pointer is.
    ux /= lu, uy /= lu, wx /= lw, wy /= lw;
    // With y downwards, a press to the right of the centre and a pointer below it give a cross
    // product of 1, hence +90, which is clockwise.
    const double cross = ux * wy - uy * wx;
    if (!(std::fabs(cross) > 1e-10)) return false;
    // atan2 of the cross and dot products is the signed angle, defined for every pair
    // (an arc cosine of a dot product rounded past 1 is not).
    delta = std::atan2(cross, ux * wx + uy * wy) * 180.0 / M_PI;
    return true;
}

// The pivot (10, 0) turned from 0 to 90 degrees goes to (0, 10), so the origin must move by (10,
// -10) to hold it in place.
VQStagePoint RotationOriginShift(VQStagePoint pivot, double fromDegrees, double toDegrees) {
    auto turned = [&](double degrees) {
        const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
        return VQStagePoint{c * pivot.x - s * pivot.y, s * pivot.x + c * pivot.y};
    };
    const VQStagePoint from = turned(fromDegrees), to = turned(toDegrees);
    return {from.x - to.x, from.y - to.y};
}

// For 1000 x 600 at zoom 200, w is 500 and h 300, giving (250, 150, 749, 449). Below 100 the left
// and top turn negative, as the view shows more than the movie.
VQRect ZoomBounds(int32_t width, int32_t height, int32_t zoom) {
    if (zoom < 1) return VQRect();
    const int64_t w = int64_t(width) * 100 / zoom, h = int64_t(height) * 100 / zoom;
    const int64_t left = (int64_t(zoom) - 100) * (w / 2) / 100, top = (int64_t(zoom) - 100) * (h / 2) / 100;
    // A small zoom can push the results past 32 bits, since zoom 1 makes w a hundred times the
    // width.
    auto clamp32 = [](int64_t v) { return int32_t(v < INT32_MIN ? INT32_MIN + 1 : v > INT32_MAX ? INT32_MAX : v); };
    return VQRect(clamp32(left), clamp32(top), clamp32(left + w - 1), clamp32(top + h - 1));
}

}  // namespace VQStageTransform
