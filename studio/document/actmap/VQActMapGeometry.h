#pragma once
// The act map's arithmetic without a model or a toolkit: the pan limits and the pan a
// drag gives, the zoom scale's range, the zoom transition's frames, and the zones around
// an act's box (before, after, above) that hovering and dropping test.

#include <cstdint>

#include "foundation/geometry/VQPoint.h"
#include "foundation/geometry/VQRect.h"

namespace VQActMapGeometry {

// Map coordinates + pan = view coordinates.
struct PanLimits {
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool operator==(const PanLimits&) const = default;
};

// The map's right edge may not go left of a tenth of the width, its left edge not right
// of nine tenths, its top not above the window's top nor below nine tenths of the height.
PanLimits ComputePanLimits(int32_t clientWidth, int32_t clientHeight, const VQRect& bounds);
VQPoint ClampPan(const VQPoint& pan, const PanLimits& limits);
// The pan of a drag: the pan at the press moved by the pointer's way, within the limits.
VQPoint DragPan(const VQPoint& panAtPress, const VQPoint& press, const VQPoint& pointer, const PanLimits& limits);

// A press that moves no more than this in x and in y is a click.
constexpr int32_t kClickSlop = 3;
bool IsBeyondClickSlop(const VQPoint& press, const VQPoint& pointer);

// The zoom slider's scale range; a request within kScaleTolerance of the current scale
// changes nothing.
constexpr double kMinScale = 0.05;
constexpr double kMaxScale = 1.0;
constexpr double kScaleTolerance = 0.00001;
double ClampScale(double scale);
bool IsScaleChange(double current, double requested);
// The pan after the map was scaled from one scale to another: map coordinates scale
// about the map's origin, and the map point at the client area's centre stays there
// (the caller keeps the pan within the new limits). An unusable scale keeps the pan.
VQPoint ZoomedPan(const VQPoint& pan, int32_t clientWidth, int32_t clientHeight, double from, double to);

// One frame of the zoom transition (ten frames; entering zooms the stage picture out to
// 0.05 while the map fades in, leaving the reverse).
constexpr int kTransitionFrames = 10;
struct TransitionFrame {
    double scale;
    double alpha;  // of the map, 0..1
};
TransitionFrame ComputeTransitionFrame(int step, bool entering);
// The constant alphas the frame blends the map and the stage picture with.
uint8_t MapAlpha(double alpha);
uint8_t SnapshotAlpha(double alpha);

// The zones beside a box: before (left) and after (right) are squares of half the box's
// height; above is a strip of a fifth of its height across its width.
VQRect BeforeZone(const VQRect& box);
VQRect AfterZone(const VQRect& box);
VQRect AboveZone(const VQRect& box);
// Left and top edges inside, right and bottom outside.
bool Contains(const VQRect& rect, const VQPoint& point);

}  // namespace VQActMapGeometry
