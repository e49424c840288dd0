#pragma once
// The sequence-action timeline's arithmetic, without a model or a toolkit: the time
// scale (100 pixels a second), the content width a duration gives, the bar of an action,
// the ruler's ticks and labels, the start time a drag gives, and the colours of the
// action kinds. Timeline coordinates: x in pixels from time 0, y in pixels from the top
// of the rows area.

#include <cstdint>
#include <vector>

#include "foundation/geometry/VQRect.h"

namespace VQTimelineGeometry {

constexpr double kPixelsPerSecond = 100.0;
constexpr int32_t kZeroDurationBarWidth = 150;
constexpr int32_t kTickSpacing = 50;
constexpr int32_t kLabelSpacing = 100;
constexpr int32_t kDefaultNameColumnWidth = 150;
constexpr int32_t kNameColumnGap = 5;
constexpr int32_t kSplitterWidth = 6;
constexpr int32_t kRulerBottom = 30;
// The rows of the ruler's second labels (8 to 19 pixels below the inner ruler's top).
constexpr int32_t kRulerLabelTop = 9;
constexpr int32_t kRulerLabelBottom = 20;
// The ruler's sunken frame (its top and bottom) while the end of the time shows; the
// ticks, 7 pixels long, stand this far below the ruler's top then.
constexpr int32_t kRulerFrameTop = 8;
constexpr int32_t kRulerFrameBottom = 27;
constexpr int32_t kRulerTickDrop = 22;
constexpr int32_t kRulerTickLength = 7;
constexpr int32_t kRowsTop = 31;
// The splitter's left edge never goes below this, nor its right edge beyond the client's
// right less kSplitterRightMargin.
constexpr int32_t kSplitterMinLeft = 82;
constexpr int32_t kSplitterRightMargin = 100;
// A stacking drag reorders only once it moved more than this vertically.
constexpr int32_t kStackingSlop = 10;

// trunc(duration x 100) + 150, 0 for no duration.
int32_t ContentWidth(double durationSeconds);
// The pixel of a time (seconds), truncated, kept in the 32-bit range.
int32_t TimeToPixel(double seconds);

// An action's bar: from its start to its end (150 pixels long without a duration), one
// row pitch (row height + 1) high at its row.
VQRect BarRect(uint32_t startMs, int32_t durationMs, int row, int32_t rowHeight);
// Moved into the window: one pixel larger to the right and bottom, shifted by the time
// area's left less the horizontal offset and by the rows' top less the vertical offset.
VQRect TimelineToWindow(const VQRect& rect, int32_t timeAreaLeft, int32_t rowsTop, int32_t hOffset, int32_t vOffset);

// The start (milliseconds) that a drag of dx pixels gives an action starting at
// startMs: never below 0, never beyond the largest start an action can hold.
int32_t RetimedStart(uint32_t startMs, int64_t dxPixels);

// The ruler of a duration: tick x positions (from time 0, every 50 pixels up to the
// duration) with whether each marks a whole second, and label x positions (every 100).
struct Tick {
    int32_t x;
    bool wholeSecond;
};
std::vector<Tick> RulerTicks(double durationSeconds, int32_t visibleRight);
std::vector<int32_t> RulerLabels(double durationSeconds, int32_t visibleRight);

// The kind's colours (COLORREF, red in the low byte) and its default caption's string id.
// Kinds drawn in the shell's bar colours answer one of these in place of a colour.
constexpr uint32_t kBarDarkShadow = 0xFF000001;
constexpr uint32_t kBarShadow = 0xFF000002;
constexpr uint32_t kBarFace = 0xFF000003;
struct KindStyle {
    uint32_t dark;
    uint32_t light;
    uint32_t captionId;  // 0: the action's title
};
KindStyle StyleOfKind(int32_t kind);

}  // namespace VQTimelineGeometry
