#pragma once
// The selection outline and its handles drawn over the stage's picture, straight into
// the pane's 24-bit RGB rows: a closed line through the eight handle points, dotted
// light blue for a plain selection, solid red (a transform action is edited) or green
// (the actor's placement is edited) with a small white circle at each point. Overlays
// are drawn in fixed colours rather than inverted: the toolkit cannot invert reliably.

#include <cstddef>
#include <cstdint>

#include "foundation/geometry/VQRect.h"
#include "studio/document/stage/VQStageEditor.h"

namespace VQStageOverlayPainter {

constexpr uint32_t kSelectedRgb = 0x8080FF;
constexpr uint32_t kEditingRgb = 0xFF0000;
constexpr uint32_t kPlacementRgb = 0x00FF00;
constexpr uint32_t kHandleFillRgb = 0xFFFFFF;
// Handle circles reach this far from their points.
constexpr int32_t kHandleRadius = 3;

// The overlay's points are stage pixels; origin is where the stage lies in the pane.
// target: the pane rectangle the rows hold (row 0 is target.top); nothing is drawn
// outside clip.
void Paint(const VQStageOverlay& overlay, VQPoint origin, const VQRect& clip, const VQRect& target, uint8_t* rgb,
           size_t stride);

// The pane pixels the overlay may touch; empty when it draws nothing.
VQRect Bounds(const VQStageOverlay& overlay, VQPoint origin);

}  // namespace VQStageOverlayPainter
