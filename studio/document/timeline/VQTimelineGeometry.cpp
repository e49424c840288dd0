/*
 * Converts between milliseconds, seconds, timeline pixels and window pixels, and supplies the
 * ruler positions and bar styles. Bars are built in timeline coordinates by BarRect and shifted by
 * TimelineToWindow, while RetimedStart turns a drag distance back into a start time. It keeps no
 * state, and coordinates saturate at the 32-bit bounds instead of wrapping.
 */
#include "studio/document/timeline/VQTimelineGeometry.h"

#include <algorithm>
#include <cmath>

namespace VQTimelineGeometry {

namespace {

// Truncates towards zero and maps NaN to 0. INT32_MIN is never returned, so a bar's edge cannot be
// mistaken for the "no extent" marker LayoutRows uses on the right.
int32_t Saturate(double value) {
    if (std::isnan(value)) return 0;
    return int32_t(std::clamp(std::trunc(value), double(INT32_MIN + 1), double(INT32_MAX)));
}

int32_t Saturate(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN + 1, INT32_MAX)); }

// Whole milliseconds to pixels and back, in integers: a time read through a binary
// fraction (1.23 s is 1.2299...) would lose a pixel or a millisecond to the truncation,
// and a drag that retimes in many small steps would fall behind the pointer.
constexpr int64_t kPixelsPerSecondWhole = int64_t(kPixelsPerSecond);
static_assert(double(kPixelsPerSecondWhole) == kPixelsPerSecond && 1000 % kPixelsPerSecondWhole == 0);
constexpr int64_t kMsPerPixel = 1000 / kPixelsPerSecondWhole;

int32_t MsToPixel(int64_t ms) { return Saturate(ms / kMsPerPixel); }

}  // namespace

int32_t ContentWidth(double durationSeconds) {
    if (!(durationSeconds > 0)) return 0;
    // Leaves room for the bar of a zero-duration action that starts at the very end.
    return Saturate(int64_t(TimeToPixel(durationSeconds)) + kZeroDurationBarWidth);
}

int32_t TimeToPixel(double seconds) { return Saturate(seconds * kPixelsPerSecond); }

VQRect BarRect(uint32_t startMs, int32_t durationMs, int row, int32_t rowHeight) {
    const int32_t left = MsToPixel(startMs);
    // The right edge comes from the end time, not from a rounded width: start 1009 and duration 12
    // give 100 to 102, where a bar starting at 1021 begins.
    const int32_t right =
        durationMs > 0 ? MsToPixel(int64_t(startMs) + durationMs) : Saturate(int64_t(left) + kZeroDurationBarWidth);
    const int32_t top = Saturate(int64_t(rowHeight + 1) * row);
    return VQRect(left, top, right, Saturate(int64_t(top) + rowHeight + 1));
}

VQRect TimelineToWindow(const VQRect& rect, int32_t timeAreaLeft, int32_t rowsTop, int32_t hOffset, int32_t vOffset) {
    // An empty rectangle is returned unshifted. Otherwise right and bottom grow by one pixel: 100
    // to 150, with the area at 200 and offset 40, becomes 260 to 311.
    if (rect.IsEmpty()) return rect;
    const int64_t dx = int64_t(timeAreaLeft) - hOffset;
    const int64_t dy = int64_t(rowsTop) - vOffset;
    return VQRect(Saturate(rect.left + dx), Saturate(rect.top + dy), Saturate(int64_t(rect.right) + 1 + dx),
                  Saturate(int64_t(rect.bottom) + 1 + dy));
}

int32_t RetimedStart(uint32_t startMs, int64_t dxPixels) {
    // Beyond the 32-bit range either way the result is at its bound already.
    constexpr int64_t kFar = int64_t(UINT32_MAX) + INT32_MAX;
    // From 1230 ms, -20 pixels gives 1030, while -200 would give -770 and is held at 0.
    const int64_t ms = int64_t(startMs) + std::clamp<int64_t>(dxPixels, -kFar, kFar) * kMsPerPixel;
    return int32_t(std::clamp<int64_t>(ms, 0, INT32_MAX));
}

std::vector<Tick> RulerTicks(double durationSeconds, int32_t visibleRight) {
    std::vector<Tick> ticks;
    const int64_t end = std::min<int64_t>(TimeToPixel(std::max(durationSeconds, 0.0)), visibleRight);
    // The end is inclusive, so a duration of 0 still gets the tick at 0; a negative visibleRight
    // gives none.
    for (int64_t x = 0; x <= end; x += kTickSpacing) ticks.push_back({int32_t(x), x % kLabelSpacing == 0});
    return ticks;
}

std::vector<int32_t> RulerLabels(double durationSeconds, int32_t visibleRight) {
    std::vector<int32_t> labels;
    const int64_t end = std::min<int64_t>(TimeToPixel(std::max(durationSeconds, 0.0)), visibleRight);
    for (int64_t x = 0; x <= end; x += kLabelSpacing) labels.push_back(int32_t(x));
    return labels;
}

KindStyle StyleOfKind(int32_t kind) {
    switch (kind) {
    case 1: return {0x006000, 0xA0E0A0, 801};
    case 2: return {0x000050, 0x0000C0, 802};
    case 3: return {0x500000, 0xC00000, 803};
    case 4: return {0x400000, 0xA00000, 804};
    case 5: return {0x500050, 0xC000C0, 805};
    case 6: return {0x005050, 0x00C0C0, 806};
    case 7: return {0x004040, 0x00A0A0, 807};
    case 1000: return {0x600000, 0xE0A0A0, 0};
    default:
        // Kinds without a case of their own get a number derived from the kind: 22 gives 822, 9
        // gives 809, and a negative kind gives 800.
        if (kind >= 20 && kind <= 24) return {kBarDarkShadow, kBarShadow, uint32_t(800 + kind)};
        return {kBarShadow, kBarFace, uint32_t(800 + std::max(kind, 0))};
    }
}

}  // namespace VQTimelineGeometry
