/*
 * Integer and floating-point arithmetic behind panning, zooming and hit testing of the act map.
 * The functions hold no state: each takes values and returns a result. Additions and products run
 * in 64 bits or in double and are narrowed by one saturating helper, so extreme pans end at the
 * range's edge instead of wrapping. DragPan ends in ClampPan, while ZoomedPan leaves clamping to
 * its caller.
 */
#include "studio/document/actmap/VQActMapGeometry.h"

#include <algorithm>
#include <cmath>

#include "presentation/easing/VQEasing.h"

namespace VQActMapGeometry {

namespace {

// INT32_MIN itself is left out, so a result can be negated without overflow.
int32_t Clamp32(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN + 1, INT32_MAX)); }

}  // namespace

// For a client of 1000 by 500 and a map whose right edge is 3000, x may run from 100 - 3000 =
// -2900 to 900 and y from 0 to 450. An empty map counts as right edge 0, giving x from 100 to 900.
PanLimits ComputePanLimits(int32_t clientWidth, int32_t clientHeight, const VQRect& bounds) {
    PanLimits limits;
    limits.maxX = Clamp32(int64_t(clientWidth) * 9 / 10);
    limits.maxY = Clamp32(int64_t(clientHeight) * 9 / 10);
    const int64_t right = bounds.IsEmpty() ? 0 : bounds.right;
    limits.minX = Clamp32(int64_t(clientWidth) / 10 - right);
    limits.minY = 0;
    // A map wider than the window's tenths still keeps an order between the limits.
    limits.minX = std::min(limits.minX, limits.maxX);
    // std::clamp in ClampPan needs its low bound not above its high one, hence the ordering of the
    // x limits.
    return limits;
}

VQPoint ClampPan(const VQPoint& pan, const PanLimits& limits) {
    return VQPoint(std::clamp(pan.x, limits.minX, limits.maxX), std::clamp(pan.y, limits.minY, limits.maxY));
}

// Works from the press, not from the previous move, so a pointer that overshoots a limit and
// returns brings the pan back with it.
VQPoint DragPan(const VQPoint& panAtPress, const VQPoint& press, const VQPoint& pointer, const PanLimits& limits) {
    const VQPoint moved(Clamp32(int64_t(panAtPress.x) + pointer.x - press.x),
                        Clamp32(int64_t(panAtPress.y) + pointer.y - press.y));
    return ClampPan(moved, limits);
}

// The axes are tested apart: a move of (3, 3) is still a click, (4, 0) is not.
bool IsBeyondClickSlop(const VQPoint& press, const VQPoint& pointer) {
    return std::llabs(int64_t(pointer.x) - press.x) > kClickSlop ||
           std::llabs(int64_t(pointer.y) - press.y) > kClickSlop;
}

double ClampScale(double scale) {
    // NaN fails every comparison and would pass through std::clamp unchanged.
    if (std::isnan(scale)) return kMinScale;
    return std::clamp(scale, kMinScale, kMaxScale);
}

bool IsScaleChange(double current, double requested) {
    return std::fabs(ClampScale(requested) - current) > kScaleTolerance;
}

// With width 800, pan 100 and a zoom from 1.0 to 0.5, the centre 400 shows map x 300, which
// becomes 150, so the new pan is 250.
VQPoint ZoomedPan(const VQPoint& pan, int32_t clientWidth, int32_t clientHeight, double from, double to) {
    // The negated comparisons also catch NaN.
    if (!(from > 0) || !(to > 0) || !std::isfinite(from) || !std::isfinite(to)) return pan;
    const double ratio = to / from;
    const int64_t centreX = clientWidth / 2, centreY = clientHeight / 2;
    // The map point at the centre, scaled, and the pan that brings it back there.
    const double mapX = double(centreX - pan.x) * ratio, mapY = double(centreY - pan.y) * ratio;
    const auto toPan = [](int64_t centre, double map) {
        return Clamp32(centre - std::llround(std::clamp(map, double(INT32_MIN), double(INT32_MAX))));
    };
    return VQPoint(toPan(centreX, mapX), toPan(centreY, mapY));
}

TransitionFrame ComputeTransitionFrame(int step, bool entering) {
    const double scaleBegin = entering ? 1.0 : 0.05;
    const double scaleChange = entering ? -0.95 : 0.95;
    const double alphaBegin = entering ? 0.0 : 1.0;
    const double alphaChange = entering ? 1.0 : -1.0;
    // The last frame returns its end values directly, free of rounding from the easing.
    if (step >= kTransitionFrames) return {entering ? 0.05 : 1.0, entering ? 1.0 : 0.0};
    const double t = std::max(step, 0);
    const double alpha = VQEasing::InOutCubic(t, alphaBegin, alphaChange, kTransitionFrames, 0, 0);
    const double scale = VQEasing::InOutCubic(t, scaleBegin, scaleChange, kTransitionFrames, 0, 0);
    return {scale, std::clamp(alpha, 0.0, 1.0)};
}

// The fraction is cut off: 0.5 gives 127 here and in SnapshotAlpha, so the two need not add up to
// 255.
uint8_t MapAlpha(double alpha) { return alpha <= 0 ? 0 : uint8_t(std::min(alpha, 1.0) * 255); }
uint8_t SnapshotAlpha(double alpha) { return alpha <= 0 ? 255 : uint8_t((1.0 - std::min(alpha, 1.0)) * 255); }

VQRect BeforeZone(const VQRect& box) {
    const int32_t half = (box.bottom - box.top) / 2;
    return VQRect(box.left - half, box.top, box.left, box.bottom);
}

VQRect AfterZone(const VQRect& box) {
    const int32_t half = (box.bottom - box.top) / 2;
    return VQRect(box.right, box.top, box.right + half, box.bottom);
}

// A box less than 5 high gives an empty strip, which Contains never hits.
VQRect AboveZone(const VQRect& box) {
    const int32_t fifth = (box.bottom - box.top) / 5;
    return VQRect(box.left, box.top - fifth, box.right, box.top);
}

bool Contains(const VQRect& rect, const VQPoint& point) {
    return !rect.IsEmpty() && point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
           point.y < rect.bottom;
}

}  // namespace VQActMapGeometry
