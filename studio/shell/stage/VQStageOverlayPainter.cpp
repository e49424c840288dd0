/*
 * Draws the selection outline and its handles by setting single pixels in a caller's RGB rows.
 * Paint turns the overlay's points into pane pixels, joins them with lines and puts the circles on
 * top, while Canvas drops what falls outside the clip. Bounds uses the same conversion, so a
 * caller can repaint the area that Paint may touch.
 */
#include "studio/shell/stage/VQStageOverlayPainter.h"

#include <cmath>
#include <cstdlib>

#include "studio/shell/stage/VQStagePixels.h"

namespace VQStageOverlayPainter {

namespace {

class Canvas {
public:
    // The clip is cut to the target here, so the one test in Put also keeps its offsets from going
    // negative or past the rows.
    Canvas(const VQRect& clip, const VQRect& target, uint8_t* rgb, size_t stride)
        : m_clip(VQStagePixels::Intersect(clip, target)), m_target(target), m_rgb(rgb), m_stride(stride) {}
    bool IsEmpty() const { return !VQStagePixels::HasPixels(m_clip); }
    void Put(int32_t x, int32_t y, uint32_t color) {
        if (x < m_clip.left || x >= m_clip.right || y < m_clip.top || y >= m_clip.bottom) return;
        uint8_t* p = m_rgb + size_t(y - m_target.top) * m_stride + size_t(x - m_target.left) * 3;
        p[0] = uint8_t(color >> 16);
        p[1] = uint8_t(color >> 8);
        p[2] = uint8_t(color);
    }

private:
    VQRect m_clip;
    VQRect m_target;
    uint8_t* m_rgb;
    size_t m_stride;
};

struct PanePoint {
    int32_t x, y;
};

PanePoint ToPane(const VQStagePoint& p, VQPoint origin) {
    // Floor, not truncation, keeps points left of or above the stage in step: -0.5 becomes -1, not
    // 0.
    return {int32_t(std::floor(p.x)) + origin.x, int32_t(std::floor(p.y)) + origin.y};
}

// A line without its last point (the next line starts there); dotted lines colour every
// other pixel, counting on along the outline.
void Line(Canvas& canvas, PanePoint a, PanePoint b, uint32_t color, bool dotted, uint32_t& step) {
    const int32_t dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int32_t sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    // Integer stepping with one running error: both tests below may pass in the same round, which
    // makes a diagonal step. Equal end points draw nothing.
    int32_t error = dx + dy;
    int32_t x = a.x, y = a.y;
    while (x != b.x || y != b.y) {
        if (!dotted || (step & 1) == 0) canvas.Put(x, y, color);
        ++step;
        const int32_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

// A circle in the 6 x 6 box around the point: filled, its rim in the pen's colour.
void Handle(Canvas& canvas, PanePoint c, uint32_t rim) {
    for (int32_t y = -kHandleRadius; y < kHandleRadius; ++y) {
        for (int32_t x = -kHandleRadius; x < kHandleRadius; ++x) {
            // Distances are taken from pixel centres: (2.5, 2.5) is 3.54 away and left out, (1.5,
            // 1.5) at 2.12 is rim, (0.5, 1.5) at 1.58 is fill.
            const double fx = x + 0.5, fy = y + 0.5;
            const double d = std::sqrt(fx * fx + fy * fy);
            if (d > kHandleRadius) continue;
            canvas.Put(c.x + x, c.y + y, d > kHandleRadius - 1.2 ? rim : kHandleFillRgb);
        }
    }
}

uint32_t ColorOf(VQStageOverlay::Style style) {
    switch (style) {
    case VQStageOverlay::kEditing: return kEditingRgb;
    case VQStageOverlay::kInitialPlacement: return kPlacementRgb;
    default: return kSelectedRgb;
    }
}

}  // namespace

void Paint(const VQStageOverlay& overlay, VQPoint origin, const VQRect& clip, const VQRect& target, uint8_t* rgb,
           size_t stride) {
    if (overlay.style == VQStageOverlay::kNone) return;
    Canvas canvas(clip, target, rgb, stride);
    if (canvas.IsEmpty()) return;
    const uint32_t color = ColorOf(overlay.style);
    const bool dotted = overlay.style == VQStageOverlay::kSelected;
    // Shared by all the lines, so the dots run on evenly around the corners.
    uint32_t step = 0;
    for (size_t i = 0; i < overlay.points.size(); ++i) {
        const PanePoint a = ToPane(overlay.points[i], origin);
        const PanePoint b = ToPane(overlay.points[(i + 1) % overlay.points.size()], origin);
        Line(canvas, a, b, color, dotted, step);
    }
    if (!overlay.handles) return;
    for (const VQStagePoint& point : overlay.points) Handle(canvas, ToPane(point, origin), color);
}

VQRect Bounds(const VQStageOverlay& overlay, VQPoint origin) {
    if (overlay.style == VQStageOverlay::kNone) return VQRect();
    VQRect bounds;
    for (const VQStagePoint& point : overlay.points) {
        const PanePoint p = ToPane(point, origin);
        // A point at (10, 20) counts as one pixel and grows to columns 7 to 13, rows 17 to 23,
        // with or without handles.
        bounds = VQStagePixels::Union(bounds, VQRect(p.x, p.y, p.x + 1, p.y + 1));
    }
    // The handles' circles reach past their points.
    if (VQStagePixels::HasPixels(bounds))
        bounds = VQRect(bounds.left - kHandleRadius, bounds.top - kHandleRadius, bounds.right + kHandleRadius,
                        bounds.bottom + kHandleRadius);
    return bounds;
}

}  // namespace VQStageOverlayPainter
