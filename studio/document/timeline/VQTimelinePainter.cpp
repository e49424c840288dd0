#include "studio/document/timeline/VQTimelinePainter.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/image/VQMemoryDIB.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/canvas/VQDibCanvas.h"
#include "studio/document/canvas/VQDibText.h"
#include "studio/document/canvas/VQGlossyGradient.h"
#include "studio/document/timeline/VQTimeline.h"
#include "studio/document/timeline/VQTimelineIcons.h"
#include "studio/document/timeline/VQTimelineStrings.h"

namespace VQTimelinePainter {

namespace {

constexpr uint8_t kBarAlpha = 192;

uint32_t Resolve(uint32_t colour, const VQTimelineColours& c) {
    switch (colour) {
    case VQTimelineGeometry::kBarDarkShadow: return c.darkShadow;
    case VQTimelineGeometry::kBarShadow: return c.shadow;
    case VQTimelineGeometry::kBarFace: return c.face;
    default: return colour;
    }
}

// What an action's row and bar are labelled with: its title, or the default caption of
// its kind (a custom action has none).
VQString LabelOf(const VQPresentationPointAction& action) {
    if (!action.GetCaption().IsEmpty()) return action.GetCaption();
    const uint32_t captionId = VQTimelineGeometry::StyleOfKind(action.GetKind()).captionId;
    return captionId ? VQTimelineKindCaption(captionId) : VQString();
}

// A one-pixel frame that makes the rectangle look pressed in: dark shadow on its left and
// top, highlight on its right and bottom.
void DrawSunkenFrame(VQDibCanvas& canvas, const VQRect& rect, const VQTimelineColours& colours) {
    canvas.FillRect(VQRect(rect.left, rect.top, rect.right - 1, rect.top + 1), colours.darkShadow);
    canvas.FillRect(VQRect(rect.left, rect.top, rect.left + 1, rect.bottom - 1), colours.darkShadow);
    canvas.FillRect(VQRect(rect.right - 1, rect.top, rect.right, rect.bottom), colours.highlight);
    canvas.FillRect(VQRect(rect.left, rect.bottom - 1, rect.right, rect.bottom), colours.highlight);
}

// How a bar looks: its kind's colours, its label, and whether it fades out.
struct BarLook {
    bool hasDuration;
    uint32_t dark, light;  // COLORREF
    std::u16string_view label;
};

// The bar in the glossy gradient of its kind's colours with a sunken frame and its label,
// laid over the picture at alpha 192; a bar without duration fades out to the right, its
// alpha running down from 192 towards 0 over its width.
void PaintBar(VQDibCanvas& canvas, const VQRect& bar, const BarLook& look, const VQTimelineColours& colours,
              VQMemoryDIB& scratch, std::vector<uint8_t>& alphas) {
    const int32_t left = std::max(bar.left, 0), right = std::min(bar.right, canvas.Width());
    const int32_t height = bar.bottom - bar.top;
    if (left >= right || height <= 0) return;
    if (!scratch.IsValid() || scratch.GetWidth() != right - left || scratch.GetHeight() != height)
        if (!scratch.Create(right - left, height, 32)) return;
    VQDibCanvas drawn(scratch);
    // In the scratch's coordinates: the bar's columns left of the picture fall outside it.
    const VQRect local(bar.left - left, 0, bar.right - left, height);
    VQFillGlossyGradient(drawn, local, look.dark, look.light);
    DrawSunkenFrame(drawn, local, colours);
    // Its label in italic, 7 pixels in and a pixel down, kept off the bar's ends.
    VQDibText::Get(VQDibText::Style::kItalic)
        .Draw(drawn, local.left + 7, 1, look.label, colours.window, VQRect(local.left + 5, 0, local.right - 2, height));
    alphas.assign(size_t(right - left), kBarAlpha);
    if (!look.hasDuration) {
        const double width = double(int64_t(bar.right) - bar.left);
        for (int32_t x = left; x < right; ++x)
            alphas[size_t(x - left)] = uint8_t(kBarAlpha - kBarAlpha * (double(int64_t(x) - bar.left) / width));
    }
    canvas.BlendPicture(scratch, left, bar.top, alphas.data());
}

// A highlighted action row and its bar make one layer laid over the picture at the bars'
// alpha: the selection colour wherever a bar with a duration leaves the row free, the bar
// itself over the picture as on any other row. A bar without duration is left out (pass
// an empty rectangle): it fades out over the highlighted row.
void HighlightRow(VQDibCanvas& canvas, const VQRect& band, const VQRect& bar, uint32_t colour) {
    const int32_t left = bar.IsEmpty() ? 0 : std::max(band.left, bar.left);
    const int32_t right = bar.IsEmpty() ? 0 : std::min(band.right, bar.right);
    const int32_t top = bar.IsEmpty() ? 0 : std::max(band.top, bar.top);
    const int32_t bottom = bar.IsEmpty() ? 0 : std::min(band.bottom, bar.bottom);
    if (left >= right || top >= bottom) {
        canvas.BlendRect(band, colour, kBarAlpha);
        return;
    }
    canvas.BlendRect(VQRect(band.left, band.top, band.right, top), colour, kBarAlpha);
    canvas.BlendRect(VQRect(band.left, bottom, band.right, band.bottom), colour, kBarAlpha);
    canvas.BlendRect(VQRect(band.left, top, left, bottom), colour, kBarAlpha);
    canvas.BlendRect(VQRect(right, top, band.right, bottom), colour, kBarAlpha);
}

// The rectangle filled where it lies inside the clip.
void FillClipped(VQDibCanvas& canvas, const VQRect& rect, const VQRect& clip, uint32_t colour) {
    const VQRect part(std::max(rect.left, clip.left), std::max(rect.top, clip.top), std::min(rect.right, clip.right),
                      std::min(rect.bottom, clip.bottom));
    if (part.left < part.right && part.top < part.bottom) canvas.FillRect(part, colour);
}

// The line under a row (on its last pixel row): a plain shadow line between two actions
// of one actor; under an actor's last action, or an actor without actions, the shadow
// with a highlight line one pixel lower, etched, which closes the actor's group.
void DrawSeparator(VQDibCanvas& canvas, const VQRect& row, bool etched, const VQRect& clip,
                   const VQTimelineColours& colours) {
    FillClipped(canvas, VQRect(row.left, row.bottom - 1, row.right, row.bottom), clip, colours.shadow);
    if (etched) FillClipped(canvas, VQRect(row.left, row.bottom, row.right, row.bottom + 1), clip, colours.highlight);
}

// An actor's row in the name column: its name in bold italic from 12 pixels in, cut 72
// pixels short of the column's right edge where the three flag icons stand, vertically
// centred: hidden (a red cross) at right - 62, locked at right - 42, master layout at
// right - 22, each a dot while its flag is off.
void DrawActorName(VQDibCanvas& canvas, const VQTimeline& timeline, const VQTimeline::Row& row, const VQRect& column,
                   int32_t top, int32_t height, const VQTimelineColours& colours) {
    using VQTimelineIcons::Icon;
    VQDibText& text = VQDibText::Get(VQDibText::Style::kBoldItalic);
    text.Draw(canvas, column.left + 12, top + (height - text.LineHeight()) / 2, row.name.View(), colours.text,
              VQRect(column.left, top, column.right - 72, top + height));
    const VQCPresentation* presentation = timeline.GetPresentation();
    const auto on = [&](uint32_t flag) { return presentation && presentation->TestActorFlags(row.actorId, flag); };
    const int32_t iconTop = top + (height - VQTimelineIcons::kSize) / 2;
    const struct {
        int32_t fromRight;
        uint32_t flag;
        Icon icon;
    } flags[] = {{62, VQTimeline::kActorHidden, VQTimelineIcons::kCross},
                 {42, VQTimeline::kActorLocked, VQTimelineIcons::kLock},
                 {22, VQTimeline::kActorMasterLayout, VQTimelineIcons::kMortarboard}};
    for (const auto& f : flags)
        VQTimelineIcons::Draw(canvas, on(f.flag) ? f.icon : VQTimelineIcons::kDot, column.right - f.fromRight, iconTop);
}

// A band across the ruler or the header: the face with a light line along its top edge, a
// shadow line a pixel above its bottom edge and a dark shadow line on it.
void DrawBand(VQDibCanvas& canvas, const VQRect& band, const VQTimelineColours& colours) {
    canvas.FillRect(band, colours.face);
    canvas.FillRect(VQRect(band.left, band.top, band.right, band.top + 1), colours.light);
    canvas.FillRect(VQRect(band.left, band.bottom - 2, band.right, band.bottom - 1), colours.shadow);
    canvas.FillRect(VQRect(band.left, band.bottom - 1, band.right, band.bottom), colours.darkShadow);
}

// The ruler's second labels, "%.2f" in the regular face, each centred on its second's
// pixel; a label whose second lies left of the time area (scrolled away) is left out,
// and none reaches past the ruler's ends.
void DrawRulerLabels(VQDibCanvas& canvas, const VQTimeline& timeline, int32_t x0, const VQTimelineColours& colours) {
    using namespace VQTimelineGeometry;
    const int32_t timeLeft = timeline.TimeAreaLeft(), rowsRight = timeline.RowsRight();
    const VQRect ruler(timeLeft - kNameColumnGap, 0, rowsRight, timeline.RowsBottom());
    VQDibText& text = VQDibText::Get(VQDibText::Style::kRegular);
    int32_t second = 0;
    for (const int32_t offset : RulerLabels(timeline.Duration(), rowsRight - x0)) {
        const double value = second++;
        const int32_t x = x0 + offset;
        if (x < timeLeft) continue;
        char digits[32];
        const int length = std::snprintf(digits, sizeof digits, "%.2f", value);
        const std::u16string label(digits, digits + std::max(length, 0));
        const int32_t width = text.Measure(label);
        const int32_t left = x - width / 2;
        const VQRect box(std::max(left - 1, ruler.left), kRulerLabelTop, std::min(left + width + 3, ruler.right),
                         kRulerLabelBottom);
        text.Draw(canvas, left + 1, kRulerLabelTop, label, colours.text, box);
    }
}

// The name column's header: the current scene's caption in bold, 2 pixels in and
// vertically centred, cut 72 pixels short of the header's right edge where the column
// icons stand; then the hidden, locked and master layout columns' icons.
void DrawHeader(VQDibCanvas& canvas, const VQTimeline& timeline, const VQTimelineColours& colours) {
    using namespace VQTimelineGeometry;
    const int32_t right = timeline.NameColumnWidth() - kSplitterWidth;
    // The band runs from a pixel above the window's top to the ruler's bottom.
    const int32_t bandTop = -1, bandHeight = kRulerBottom - bandTop;
    DrawBand(canvas, VQRect(0, bandTop, right, kRulerBottom), colours);
    VQDibText& text = VQDibText::Get(VQDibText::Style::kBold);
    text.Draw(canvas, 2, bandTop + (bandHeight - text.LineHeight()) / 2, timeline.Caption().View(), colours.text,
              VQRect(0, 0, right - 72, kRulerBottom));
    const int32_t iconTop = (kRulerBottom - 1 - VQTimelineIcons::kSize) / 2;
    VQTimelineIcons::Draw(canvas, VQTimelineIcons::kEye, right - 62, iconTop);
    VQTimelineIcons::Draw(canvas, VQTimelineIcons::kLock, right - 42, iconTop);
    VQTimelineIcons::Draw(canvas, VQTimelineIcons::kMortarboard, right - 22, iconTop);
}

// True when the row after index is another action of the same actor.
bool AnotherActionFollows(const std::vector<VQTimeline::Row>& rows, size_t index) {
    return index + 1 < rows.size() && rows[index + 1].action && rows[index + 1].actorId == rows[index].actorId;
}

}  // namespace

void Paint(const VQTimeline& timeline, VQMemoryDIB& target, const VQTimelineColours& colours) {
    using namespace VQTimelineGeometry;
    VQDibCanvas canvas(target);
    canvas.Fill(colours.face);
    const int32_t width = canvas.Width(), height = canvas.Height();
    if (!timeline.GetPresentation()) {
        // Nothing to show: the placeholder's text, centred.
        VQDibText& text = VQDibText::Get(VQDibText::Style::kRegular);
        const VQString placeholder = VQTimelineString(VQTimelineText::kNoPresentation);
        text.Draw(canvas, (width - text.Measure(placeholder.View())) / 2, (height - text.LineHeight()) / 2,
                  placeholder.View(), colours.text, VQRect(0, 0, width, height));
        return;
    }
    const int32_t timeLeft = timeline.TimeAreaLeft();
    const int32_t rowsLeft = timeline.RowsLeft(), rowsRight = timeline.RowsRight();
    const int32_t rowsBottom = timeline.RowsBottom();
    const int32_t x0 = timeLeft - timeline.HorizontalOffset();
    const int32_t xEnd = int32_t(std::min<int64_t>(int64_t(x0) + TimeToPixel(timeline.Duration()), INT32_MAX));

    // Ruler band, a pixel above the window's top to the ruler's bottom.
    const VQRect ruler(timeLeft - kNameColumnGap, -1, rowsRight, kRulerBottom);
    DrawBand(canvas, ruler, colours);
    // While the end of the time still shows, the ruler's time lies in a sunken frame and
    // the ticks stand below it.
    int32_t tickTop = 0;
    if (int64_t(xEnd) + kNameColumnGap >= ruler.left) {
        // Past the time area's right the frame's right edge is out of sight.
        const int32_t frameRight = int32_t(std::min<int64_t>(int64_t(kNameColumnGap) + xEnd, INT32_MAX));
        canvas.SetClip(ruler);
        DrawSunkenFrame(canvas, VQRect(ruler.left, kRulerFrameTop, frameRight, kRulerFrameBottom), colours);
        canvas.ResetClip();
        tickTop += kRulerTickDrop;
    }
    for (const Tick& tick : RulerTicks(timeline.Duration(), rowsRight - x0)) {
        const int32_t x = x0 + tick.x;
        if (x < timeLeft) continue;
        canvas.FillRect(VQRect(x, tickTop, x + 1, tickTop + kRulerTickLength),
                        tick.wholeSecond ? colours.text : colours.shadow);
    }
    DrawRulerLabels(canvas, timeline, x0, colours);

    // Rows area and the active part of it.
    canvas.FillRect(VQRect(rowsLeft, kRowsTop, rowsRight, rowsBottom), colours.shadow);
    const VQRect active(
        rowsLeft + kNameColumnGap, kRowsTop - 1,
        int32_t(std::min<int64_t>(int64_t(kNameColumnGap) / 2 + xEnd + kZeroDurationBarWidth, rowsRight)), rowsBottom);
    canvas.FillRect(active, colours.light);
    for (int64_t x = x0; x < active.right; x += kTickSpacing)
        if (x >= active.left)
            canvas.FillRect(VQRect(int32_t(x), active.top, int32_t(x) + 1, active.bottom), colours.face);

    const VQTimelineHit& selection = timeline.Selection();
    const int32_t rowPitch = timeline.RowHeight() + 1;
    const int32_t vOffset = timeline.VerticalOffset();
    bool actorSelected = false;
    VQMemoryDIB scratch;
    std::vector<uint8_t> alphas;
    const std::vector<VQTimeline::Row>& rows = timeline.Rows();
    // A row scrolled partly out of the rows area is cut at its edge, off the ruler.
    canvas.SetClip(active);
    const auto rowTop = [&](const VQTimeline::Row& row) {
        return kRowsTop + int32_t(std::min<int64_t>(int64_t(row.index) * rowPitch, INT32_MAX / 2)) - vOffset;
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const VQTimeline::Row& row = rows[i];
        const int32_t top = rowTop(row);
        if (top >= rowsBottom) break;
        // A row scrolled out above still shows its etched line on the first row below it.
        const bool visible = top + rowPitch > kRowsTop;
        const bool etched = !AnotherActionFollows(rows, i);
        const VQRect band(active.left + 1, top, active.right - 1, top + rowPitch);
        if (!row.action) {
            // Its actions are highlighted with it, even when the actor's own row is out of view.
            actorSelected = selection.onActorRow && selection.actor == row.actorId;
            if (visible)
                canvas.BlendRect(band, actorSelected ? colours.selection : colours.darkShadow,
                                 actorSelected ? 128 : 96);
            if (etched) DrawSeparator(canvas, band, true, active, colours);
            continue;
        }
        if (!visible) {
            DrawSeparator(canvas, band, etched, active, colours);
            continue;
        }
        VQRect bar = timeline.RowInWindow(row);
        bar.top += 1;
        bar.bottom -= 1;
        const bool hasDuration = row.action->GetDuration() > 0;
        if (actorSelected || row.action == selection.action)
            HighlightRow(canvas, band, hasDuration ? bar : VQRect(), colours.selection);
        DrawSeparator(canvas, band, etched, active, colours);
        const KindStyle style = StyleOfKind(row.action->GetKind());
        const VQString label = LabelOf(*row.action);
        PaintBar(canvas, bar, {hasDuration, Resolve(style.dark, colours), Resolve(style.light, colours), label.View()},
                 colours, scratch, alphas);
    }

    canvas.ResetClip();

    // Name column and its header, stacking line, splitter, frame.
    const int32_t columnRight = timeline.NameColumnWidth() - kSplitterWidth;
    DrawHeader(canvas, timeline, colours);
    const VQRect column(0, kRowsTop, columnRight, rowsBottom);
    canvas.FillRect(column, colours.light);
    canvas.SetClip(column);
    actorSelected = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const VQTimeline::Row& row = rows[i];
        const int32_t top = rowTop(row);
        if (top >= rowsBottom) break;
        if (!row.action) {
            actorSelected = selection.onActorRow && selection.actor == row.actorId;
            canvas.BlendRect(VQRect(0, top, columnRight, top + rowPitch),
                             actorSelected ? colours.selection : colours.darkShadow, 96);
            DrawActorName(canvas, timeline, row, column, top, rowPitch, colours);
            continue;
        }
        // An action's row runs two pixels past the column on either side, cut off by it.
        const VQRect band(column.left - 2, top, column.right + 2, top + rowPitch);
        if (actorSelected || row.action == selection.action) FillClipped(canvas, band, column, colours.selection);
        VQDibText::Get(VQDibText::Style::kItalic)
            .Draw(canvas, column.left + 22, top + 2, LabelOf(*row.action).View(), colours.text, column);
        DrawSeparator(canvas, band, !AnotherActionFollows(rows, i), column, colours);
    }
    canvas.ResetClip();
    if (selection.dropLine >= 0)
        canvas.FillRect(VQRect(0, selection.dropLine - 2, active.right, selection.dropLine + 2), 0x404040);
    const VQRect splitter = timeline.SplitterRect();
    canvas.FillRect(splitter, colours.face);
    canvas.FillRect(VQRect(splitter.left, splitter.top, splitter.left + 1, splitter.bottom), colours.light);
    canvas.FillRect(VQRect(splitter.right - 2, splitter.top, splitter.right - 1, splitter.bottom), colours.shadow);
    canvas.FillRect(VQRect(splitter.right - 1, splitter.top, splitter.right, splitter.bottom), colours.darkShadow);
    canvas.FrameRect(VQRect(0, 0, std::min(width, rowsRight), std::min(height, rowsBottom)), 0x808080);
}

}  // namespace VQTimelinePainter
