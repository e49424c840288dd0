/*
 * Keeps the timeline's rows, scroll offsets and selection in step with the presentation's current
 * state, and turns pointer input into edits of it. A model change flows through UpdateStateInfo,
 * which sets duration and caption, and then LayoutRows, which rebuilds the rows; SetPresentation,
 * Refresh and DragTiming run both in that order. A press goes through HitTest into m_selection and
 * may set a drag bit in m_state; moves act on that bit, and the release closes the undo step and
 * clears it. Rows keep timeline coordinates, and window positions are derived from the offsets on
 * demand.
 */
#include "studio/document/timeline/VQTimeline.h"

#include <algorithm>
#include <cmath>

#include "foundation/change/VQChangeObject.h"
#include "foundation/undo/VQUndoManager.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/section/VQPresentationPoint.h"
#include "presentation/state/VQPresentationElementState.h"
#include "presentation/state/VQPresentationState.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/document/VQTextFill.h"
#include "studio/document/timeline/VQTimelineStrings.h"

using namespace VQTimelineGeometry;

namespace {

// Half-open: low counts and high does not, so the adjoining icon ranges in HitTest never claim the
// same pixel.
bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value < high; }

bool Inside(const VQRect& r, const VQPoint& p) {
    return !r.IsEmpty() && p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

// The row height is held to at least 1, which keeps the row step of height + 1 positive.
VQTimeline::VQTimeline(int32_t rowHeight, int32_t scrollBarThickness)
    : m_rowHeight(std::max(rowHeight, 1)),
      m_thickness(std::max(scrollBarThickness, 0)),
      m_nameColumnWidth(kDefaultNameColumnWidth) {
    Layout();
}

// ---- what is shown ----

void VQTimeline::SetPresentation(VQCPresentation* presentation) {
    if (presentation == m_presentation) return;
    // The old presentation gets its width before m_nameColumnWidth can be replaced by the new
    // one's.
    if (m_presentation) m_presentation->SetTimelineSplitter(m_nameColumnWidth);
    m_presentation = presentation;
    m_duration = 0;
    // The selection holds a raw action pointer belonging to the old presentation, so it is dropped
    // here, without a notification.
    m_selection = VQTimelineHit{};
    if (presentation && presentation->GetTimelineSplitter() > 0 &&
        presentation->GetTimelineSplitter() != m_nameColumnWidth) {
        m_nameColumnWidth = presentation->GetTimelineSplitter();
        Layout();
    }
    UpdateStateInfo();
    LayoutRows();
}

void VQTimeline::Refresh() {
    UpdateStateInfo();
    LayoutRows();
}

void VQTimeline::SetClientSize(int32_t width, int32_t height) {
    m_clientWidth = std::max(width, 0);
    m_clientHeight = std::max(height, 0);
    Layout();
    // Layout clamps only the horizontal offset. The vertical one is clamped here, since a taller
    // window lowers its maximum.
    SetVerticalOffset(m_vOffset);
}

void VQTimeline::Layout() {
    m_splitter = VQRect(m_nameColumnWidth - kSplitterWidth, 0, m_nameColumnWidth, RowsBottom());
    // Setting the offset to itself clamps it again after the column, client or content width has
    // changed.
    SetHorizontalOffset(m_hOffset);
}

void VQTimeline::SetDuration(double seconds) {
    if (!m_presentation) {
        m_duration = 0;
        m_contentWidth = 0;
        // m_appliedDuration still holds the last width's duration. Without this bit, going from a
        // 5 s scene to no presentation and on to another 5 s scene would stop at the equality test
        // below and keep a content width of 0.
        m_state |= 0x10000;
        Layout();
        return;
    }
    m_duration = std::max(seconds, 0.0);
    if (m_duration == m_appliedDuration && !(m_state & 0x10000)) return;
    m_appliedDuration = m_duration;
    m_currentTime = std::min(m_currentTime, m_duration);
    m_contentWidth = VQTimelineGeometry::ContentWidth(m_duration);
    Layout();
    m_state &= ~0x10000u;
}

void VQTimeline::UpdateStateInfo() {
    VQPresentationState* state = m_presentation ? m_presentation->GetCurrentState() : nullptr;
    if (!m_presentation || !state) {
        SetDuration(0);
        m_caption = VQString();
        return;
    }
    // The state and its actions count in milliseconds, the timeline's duration and selection in
    // seconds.
    SetDuration(state->ComputeEndTime() / 1000.0);
    if (!m_presentation->GetCurrentPoint()) {
        m_caption = VQString(VQTimelineText::kUndefinedPoint);
        return;
    }
    m_caption = m_presentation->GetCurrentPointName();
    // A point without a name is captioned by its number counted from 1, so index 0 shows as 1.
    if (m_caption.IsEmpty())
        m_caption.Format(VQTimelineString(VQTimelineText::kSceneNumber).c_str(),
                         unsigned(m_presentation->GetCurrentPointIndex() + 1));
}

// Flattens the state into one list: each actor's row, then the rows of its actions, numbered by
// one running index that also fixes their height on screen. HitTest relies on this order to find
// where an actor's block ends. Every pointer into m_rows is stale after this.
void VQTimeline::LayoutRows() {
    m_rows.clear();
    VQPresentationState* state = m_presentation ? m_presentation->GetCurrentState() : nullptr;
    int32_t r = 0;
    if (state) {
        for (VQPresentationElementState* element : state->mElements) {
            Row actorRow;
            actorRow.actorId = element->mActorID;
            actorRow.name = element->mAssetName;
            actorRow.index = r++;
            // The position is kept instead of a reference, because pushing the action rows may
            // move the vector's storage. The rectangle is filled in afterwards, when the extent of
            // the actions is known.
            const size_t actorAt = m_rows.size();
            m_rows.push_back(actorRow);
            int32_t left = INT32_MAX, right = INT32_MIN;
            for (VQPresentationPointAction* action : element->mActions) {
                Row row;
                row.actorId = element->mActorID;
                row.name = element->mAssetName;
                row.action = action;
                row.index = r++;
                row.rect = BarRect(action->GetStartTime(), action->GetDuration(), row.index, m_rowHeight);
                // The actor's row spans from its earliest bar start to its latest bar end.
                left = std::min(left, row.rect.left);
                right = std::max(right, row.rect.right);
                m_rows.push_back(row);
            }
            const int32_t top = int32_t(std::min<int64_t>(int64_t(m_rowHeight + 1) * actorRow.index, INT32_MAX - 1));
            // An actor without actions keeps the markers of "no extent" at both ends.
            m_rows[actorAt].rect =
                VQRect(left, top, right, int32_t(std::min<int64_t>(int64_t(top) + m_rowHeight + 1, INT32_MAX)));
        }
    }
    // Four rows of height 17 give 4 * 18 + 2 = 74. The product is taken in 64 bits and capped, so
    // a huge row count cannot wrap to a negative height.
    const int32_t height = int32_t(std::min<int64_t>(int64_t(r) * (m_rowHeight + 1) + 2, INT32_MAX));
    // The view returns to the top only when the height changes. Retiming a bar keeps the row
    // count, so a drag does not make the rows jump.
    if (height != m_contentHeight) {
        m_contentHeight = height;
        m_vOffset = 0;
    }
}

VQRect VQTimeline::RowInWindow(const Row& row) const {
    VQRect rect = row.rect;
    // The markers LayoutRows leaves on an actor without actions are not coordinates, so they
    // become 0 before any offset is added.
    if (rect.left == INT32_MAX || rect.left == VQRect::kUnset) rect.left = 0;
    if (rect.right == INT32_MIN) rect.right = 0;
    return TimelineToWindow(rect, TimeAreaLeft(), kRowsTop, m_hOffset, m_vOffset);
}

// Null for an action that has no row, and for a null action, since actor rows are skipped. The
// result points into m_rows and must not be kept across LayoutRows.
const VQTimeline::Row* VQTimeline::RowOfAction(const VQPresentationPointAction* action) const {
    for (const Row& row : m_rows)
        if (row.action && row.action == action) return &row;
    return nullptr;
}

VQRect VQTimeline::BarInWindow(const VQPresentationPointAction* action) const {
    const Row* row = RowOfAction(action);
    return row ? RowInWindow(*row) : VQRect();
}

// ---- scrolling ----

int32_t VQTimeline::MaxHorizontalOffset() const {
    const int32_t visible = RowsRight() - TimeAreaLeft();
    // One pixel more than the plain difference: content 1000 wide in 400 visible pixels scrolls up
    // to 601.
    return visible >= m_contentWidth ? 0 : int32_t(std::min<int64_t>(int64_t(m_contentWidth) - visible + 1, INT32_MAX));
}

int32_t VQTimeline::MaxVerticalOffset() const {
    const int32_t visible = RowsBottom() - kRowsTop;
    return visible >= m_contentHeight ? 0
                                      : int32_t(std::min<int64_t>(int64_t(m_contentHeight) - visible + 1, INT32_MAX));
}

void VQTimeline::SetHorizontalOffset(int32_t offset) { m_hOffset = std::clamp(offset, 0, MaxHorizontalOffset()); }
void VQTimeline::SetVerticalOffset(int32_t offset) { m_vOffset = std::clamp(offset, 0, MaxVerticalOffset()); }

void VQTimeline::SetCurrentTime(double seconds) {
    // Written as a negated comparison so that NaN becomes 0 as well as negative times.
    if (!(seconds > 0)) seconds = 0;
    if (seconds != m_currentTime) {
        m_currentTime = seconds;
        const int32_t x = TimeToPixel(seconds);
        const int32_t visible = RowsRight() - TimeAreaLeft();
        // A time outside the visible stretch is brought to its middle: with 400 pixels visible, x
        // = 900 asks for offset 700, which SetHorizontalOffset then clamps. A time already in view
        // does not scroll.
        if (x < m_hOffset || x > int64_t(m_hOffset) + visible) SetHorizontalOffset(int32_t(x - visible / 2));
    }
    m_infoText.Format(VQTimelineString(VQTimelineText::kCurrentTime).c_str(), m_currentTime);
}

// ---- selection ----

void VQTimeline::ShowTimeInfo(double start, double duration) {
    m_infoText.Format(VQTimelineString(VQTimelineText::kTimeInfo).c_str(), start, start + duration, duration);
}

// Stores the hit as the selection and, when notify is set, tells the stage. Selections that come
// from the stage pass false, so they are not echoed back.
void VQTimeline::SetSelection(const VQTimelineHit& hit, bool notify) {
    m_selection = hit;
    if (hit.action && hit.onBar) ShowTimeInfo(hit.start, hit.duration);
    if (!notify) return;
    // The stage answers with a selection of its own, which must not come back here.
    m_broadcasting = true;
    // Without a real actor, or with an action, the action is sent, and a null action then
    // announces an empty selection. An actor is sent as a pointer to the member itself, so a
    // listener must read it during the call.
    if (m_selection.actor == 0 || m_selection.actor == -1 || m_selection.action)
        VQNotifyGlobalChange(kChangeSelectAction, m_selection.action);
    else VQNotifyGlobalChange(kChangeSelectActor, &m_selection.actor);
    m_broadcasting = false;
}

void VQTimeline::SelectSequenceAction(VQPresentationPointAction* action) {
    // SetSelection raises m_broadcasting around its notification, so the stage's answer to it ends
    // here.
    if (m_broadcasting || action == m_selection.action) return;
    VQTimelineHit hit;
    if (action) {
        hit.onBar = true;
        hit.onActorRow = true;
        hit.barRect = BarInWindow(action);
        const Row* row = RowOfAction(action);
        // An action of another scene has no row: the row becomes -1 and the bar rectangle a
        // default one, but the action is still selected.
        hit.row = row ? row->index : -1;
        hit.actor = action->GetActorId();
        hit.start = action->GetStartTime() / 1000.0;
        hit.duration = action->GetDuration() / 1000.0;
    }
    hit.action = action;
    SetSelection(hit, false);
}

void VQTimeline::HighlightActor(int32_t actorId) {
    if (m_broadcasting) return;
    m_selection.actor = actorId;
    m_selection.onActorRow = actorId != -1;
}

// ---- hit testing ----

bool VQTimeline::IsLocked(int32_t actorId) const {
    return m_presentation && m_presentation->TestActorFlags(actorId, kActorLocked);
}

bool VQTimeline::IsPlaying() const {
    return m_presentation &&
           (m_presentation->GetRunFlags() & (VQPresentation::kRunShowRunning | VQPresentation::kRunPlaying)) != 0;
}

// Walks the actor blocks from top to bottom and takes the first match. Outside a stacking drag it
// resets the hit and fills in what lies under the point; during one it writes only dropActor and
// dropLine, so the caller's other fields survive. It also sets m_grab, so it is not a pure query.
bool VQTimeline::HitTest(const VQPoint& point, VQTimelineHit& hit) {
    const bool stacking = (m_state & kStackingDrag) != 0;
    const int32_t rowsLeft = RowsLeft();
    if (!stacking) {
        hit = VQTimelineHit{};
        // Window x back to seconds: with the time area at 200, an offset of 50 and x = 450, that
        // is 300 pixels or 3.0 s. Points left of time 0 give 0.
        hit.timeAtPointer =
            std::max(0.0, double(int64_t(point.x) - (int64_t(TimeAreaLeft()) - m_hOffset)) / kPixelsPerSecond);
        m_grab = VQPoint(0, 0);
    }
    // The 8 pixels beside the column's edge belong to the splitter.
    const int32_t edgeLeft = rowsLeft + m_splitter.left - m_splitter.right - 2;
    const bool onEdge = point.x >= edgeLeft && point.x <= rowsLeft;
    bool sawUnlocked = false;
    int32_t lastUnlockedBottom = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Row& actorRow = m_rows[i];
        if (actorRow.action) continue;
        const bool locked = IsLocked(actorRow.actorId);
        const VQRect rowRect = RowInWindow(actorRow);
        if (InRange(point.y, rowRect.top, rowRect.bottom)) {
            if (!stacking) {
                if (onEdge) return false;
                // A locked actor's row still reports its icons, or it could not be unlocked by a
                // click, but it does not count as a row to drag.
                hit.onActorRow = !locked;
                hit.actor = actorRow.actorId;
                // The icons are placed from the splitter: with its left edge at 194, hide covers
                // 130 to 149, lock 150 to 169 and master 170 to 191.
                const int32_t m = m_splitter.left - 64;
                hit.hideHit = InRange(point.x, m, m + 20);
                hit.lockHit = InRange(point.x, m + 20, m + 40);
                hit.masterHit = InRange(point.x, m + 40, m + 62);
                return true;
            }
            hit.dropActor = actorRow.actorId;
            hit.dropLine = rowRect.top;
            return true;
        }
        // Skipping the rest of a locked actor's block makes its action rows impossible to hit.
        if (locked) continue;
        if (onEdge) return false;
        sawUnlocked = true;
        // The actor's last row (its own, or its last action's) ends its block.
        size_t last = i;
        while (last + 1 < m_rows.size() && m_rows[last + 1].action) ++last;
        lastUnlockedBottom = RowInWindow(m_rows[last]).bottom;
        if (stacking) continue;
        for (size_t k = i + 1; k <= last; ++k) {
            const Row& row = m_rows[k];
            const VQRect bar = RowInWindow(row);
            if (Inside(bar, point)) {
                hit.onBar = true;
                hit.action = row.action;
                hit.barRect = bar;
                hit.row = row.index;
                hit.actor = row.actorId;
                hit.start = row.action->GetStartTime() / 1000.0;
                hit.duration = row.action->GetDuration() / 1000.0;
                // How far into the bar it was grabbed; OnMouseMove uses this to keep the same spot
                // of the bar under the pointer.
                m_grab = VQPoint(point.x - bar.left, point.y - bar.top);
                return true;
            }
            // Beside the bar but in its row: the action is selected, yet onBar stays false, so a
            // press here starts no drag.
            if (InRange(point.y, bar.top, bar.bottom)) {
                hit.action = row.action;
                hit.barRect = bar;
                hit.row = row.index;
                hit.actor = row.actorId;
                return true;
            }
        }
    }
    if (!stacking || !sawUnlocked) return false;
    // Below the last unlocked actor's block the drop goes under all. Between actor rows there is
    // no target, and the caller keeps its previous one.
    if (point.y >= lastUnlockedBottom) {
        hit.dropActor = -1;
        hit.dropLine = lastUnlockedBottom;
        return true;
    }
    return false;
}

// ---- pointer ----

void VQTimeline::OnMouseMove(const VQPoint& point) {
    if (IsPlaying()) return;
    if (m_state & kTimingDrag) {
        if (point.x < RowsLeft() || point.x > RowsRight()) {
            // Past either edge the move only records how far out the pointer is; the timer does
            // the scrolling and retiming, so the bar keeps moving while the pointer rests there.
            m_state |= kAutoScrolling;
            const int64_t step = point.x < RowsLeft() ? int64_t(point.x) - RowsLeft() : int64_t(point.x) - RowsRight();
            m_autoScrollStep = int32_t(std::clamp<int64_t>(step, -INT32_MAX, INT32_MAX));
            return;
        }
        m_state &= ~kAutoScrolling;
        if (DragTiming(int64_t(point.x) - m_press.x)) {
            // The grab stays where it was in the bar; the next move is measured from
            // there. The pointer is put there only when the bar could not follow it (held
            // at time 0): a busy program reads its moves late, and a warp to where the
            // bar followed would pull the pointer back from where the user has moved it
            // since, and a release there would drop the bar short.
            const VQRect bar = BarInWindow(m_selection.action);
            m_press.x = int32_t(std::clamp<int64_t>(int64_t(m_grab.x) + bar.left, INT32_MIN + 1, INT32_MAX));
            if (m_canWarp && m_press.x != point.x) {
                m_warpPending = true;
                m_warpTo = VQPoint(m_press.x, point.y);
            }
            m_cursor = kCursorTiming;
        }
        return;
    }
    if (m_state & kStackingDrag) {
        // Small vertical jitter does not count as a drag. Once the slop has been passed, moving
        // back inside it does not cancel the drag.
        if ((m_state & kStackingMoved) || std::llabs(int64_t(point.y) - m_press.y) > kStackingSlop) {
            m_state |= kStackingMoved;
            VQTimelineHit hit = m_selection;
            if (HitTest(point, hit)) {
                m_selection.dropActor = hit.dropActor;
                m_selection.dropLine = hit.dropLine;
            }
        }
        return;
    }
    if (m_state & kSplitterDrag) {
        const int64_t dx = std::clamp<int64_t>(int64_t(point.x) - m_press.x, -INT32_MAX, INT32_MAX);
        // After a refused move m_press stays at the last accepted position, so the splitter does
        // not drift from the pointer when it returns.
        if (MoveSplitter(int32_t(dx))) m_press.x = point.x;
        return;
    }
    VQTimelineHit hit;
    const bool found = HitTest(point, hit);
    int tip = kTipNone;
    if (found && hit.onBar) {
        m_cursor = kCursorTiming;
        tip = kTipTiming;
    } else if (found && (hit.hideHit || hit.lockHit || hit.masterHit)) {
        m_cursor = kCursorArrow;
        tip = hit.hideHit ? kTipHide : (hit.lockHit ? kTipLock : kTipMaster);
    } else if (found && hit.onActorRow) {
        m_cursor = kCursorStacking;
        tip = kTipStacking;
    } else {
        m_cursor = Inside(m_splitter, point) ? kCursorSplitter : kCursorArrow;
    }
    m_tipKind = tip;
}

void VQTimeline::OnButtonDown(const VQPoint& point) {
    if (IsPlaying() || !m_presentation) return;
    VQTimelineHit hit;
    const bool found = HitTest(point, hit);
    if (found && hit.actor != -1 && (hit.hideHit || hit.lockHit || hit.masterHit)) {
        const uint32_t flag = hit.hideHit ? kActorHidden : (hit.lockHit ? kActorLocked : kActorMasterLayout);
        const uint32_t text = hit.hideHit
                                  ? VQTimelineText::kToggleVisibility
                                  : (hit.lockHit ? VQTimelineText::kToggleLock : VQTimelineText::kToggleMasterLayout);
        {
            // The transaction sits in its own scope so that the step is closed before the
            // selection changes below.
            VQUndoTransaction step(VQTimelineString(text).c_str());
            m_presentation->ToggleActorFlags(hit.actor, flag);
        }
        // If the click has just locked the actor, nothing of it may stay selected.
        if (IsLocked(hit.actor)) SetSelection(VQTimelineHit{}, true);
        return;
    }
    // A miss is passed on too, which clears the selection here and on the stage.
    SetSelection(hit, true);
    if (found && hit.onBar && hit.action) {
        m_cursor = kCursorTiming;
        m_press = point;
        m_state |= kTimingDrag;
        // Left open until OnButtonUp, so that all the moves of one drag undo as a single step.
        m_transactionOpen = VQBeginUndoTransaction(VQTimelineString(VQTimelineText::kChangeActionAnimation).c_str());
        return;
    }
    if (found && hit.onActorRow && !hit.action) {
        m_cursor = kCursorStacking;
        m_state = (m_state | kStackingDrag) & ~kStackingMoved;
        m_press = point;
        return;
    }
    if (!found && Inside(m_splitter, point)) {
        m_cursor = kCursorSplitter;
        m_press = point;
        m_savedSplitter = m_splitter;
        m_state |= kSplitterDrag;
    }
}

void VQTimeline::OnButtonUp(const VQPoint& point) {
    // The release is where the pointer was let go: a move the toolkit merged into it
    // still counts for a bar or a row being dragged (not while auto-scrolling past an edge).
    if ((m_state & (kTimingDrag | kStackingDrag)) && !(m_state & kAutoScrolling)) OnMouseMove(point);
    // The button is up: the pointer is the user's again, and a warp taken now would pull
    // it back onto a bar that is no longer held.
    m_warpPending = false;
    if (m_transactionOpen) {
        VQEndUndoTransaction();
        m_transactionOpen = false;
    }
    m_state &= ~kAutoScrolling;
    if ((m_state & kStackingDrag) && m_presentation) {
        const int32_t actor = m_selection.actor;
        // Dropping an actor onto its own row changes nothing, so no undo step is made.
        if ((m_state & kStackingMoved) && m_selection.dropActor != actor) {
            {
                VQUndoTransaction step(VQTimelineString(VQTimelineText::kChangeActorDepth).c_str());
                m_presentation->MoveActorDepth(actor, m_selection.dropActor);
            }
            Refresh();
        }
        m_selection.dropActor = m_selection.dropLine = -1;
        int32_t sent = actor;
        VQNotifyGlobalChange(kChangeSelectActor, &sent);
    }
    m_state &= ~(kTimingDrag | kStackingMoved | kStackingDrag | kSplitterDrag);
    if (m_state & kBarMoved) {
        m_state &= ~kBarMoved;
    } else if (m_state & kSplitterMoved) {
        m_state &= ~kSplitterMoved;
        // While dragging, only m_splitter moves and the rows stay put. The column takes the new
        // width here, and Layout rebuilds the splitter from it.
        m_nameColumnWidth = m_splitter.right;
        if (m_presentation) m_presentation->SetTimelineSplitter(m_nameColumnWidth);
        Layout();
    }
    m_cursor = kCursorArrow;
}

// Scrolls by the recorded distance and retimes by the same number of pixels, so the bar stays put
// in the window: 7 pixels past the right edge adds 7 to the offset and 70 ms to the start.
void VQTimeline::OnAutoScrollTimer() {
    if (!(m_state & kAutoScrolling)) return;
    const int32_t old = m_hOffset;
    // Not limited by MaxHorizontalOffset, so a bar can be carried beyond the present end. If the
    // retiming changes the duration, SetDuration widens the content and clamps the offset.
    m_hOffset = int32_t(std::clamp<int64_t>(int64_t(m_hOffset) + m_autoScrollStep, 0, INT32_MAX));
    if (m_hOffset != old) DragTiming(int64_t(m_hOffset) - old);
}

bool VQTimeline::TakePointerWarp(VQPoint& to) {
    if (!m_warpPending) return false;
    m_warpPending = false;
    to = m_warpTo;
    return true;
}

bool VQTimeline::OnContextMenu(const VQPoint& point) {
    if (IsPlaying() || !m_presentation) return false;
    // Cleared first, so a click on empty space leaves nothing selected; the menu is still allowed
    // then.
    SetSelection(VQTimelineHit{}, true);
    VQTimelineHit hit;
    if (HitTest(point, hit)) SetSelection(hit, true);
    return true;
}

// ---- drags ----

bool VQTimeline::DragTiming(int64_t dx) {
    VQPresentationPointAction* action = m_selection.action;
    if (!action || dx == 0) return false;
    const VQRect before = BarInWindow(action);
    const int32_t start = RetimedStart(action->GetStartTime(), dx);
    // The action cannot start before the one it waits for: that one moves back with it.
    if (VQPresentationPointAction* predecessor = action->GetPredecessor())
        if (predecessor->GetStartTime() > uint32_t(start)) predecessor->SetStartTime(start);
    action->SetStartTime(start);
    m_selection.start = start / 1000.0;
    // The new start may change the scene's end, so the duration is refreshed before the rows. The
    // bar is then looked up again, because the rows have been rebuilt.
    UpdateStateInfo();
    LayoutRows();
    const VQRect after = BarInWindow(action);
    if (after == before) return false;
    m_selection.barRect = after;
    m_state |= kBarMoved;
    ShowTimeInfo(m_selection.start, m_selection.duration);
    return true;
}

// A move that would cross a limit is refused whole, not shortened to reach it.
bool VQTimeline::MoveSplitter(int32_t dx) {
    if (int64_t(m_splitter.left) + dx < kSplitterMinLeft ||
        int64_t(m_splitter.right) + dx > int64_t(m_clientWidth) - kSplitterRightMargin)
        return false;
    m_state |= kSplitterMoved;
    m_splitter.Offset(dx, 0);
    return true;
}

// ---- commands ----

bool VQTimeline::CanDeleteSequenceAction() const { return m_selection.action != nullptr; }

bool VQTimeline::DeleteSequenceAction() {
    VQPresentationPointAction* action = m_selection.action;
    VQPresentationPoint* point = m_presentation ? m_presentation->GetCurrentPoint() : nullptr;
    if (!action || !point) return false;
    const Row* row = RowOfAction(action);
    // The names are copied into the step's text before the removal, while the action and its row
    // still exist.
    const VQString actionName = action->GetCaption().IsEmpty() ? action->GetActionName() : action->GetCaption();
    const VQString text =
        VQFillInTurn(VQTimelineString(VQTimelineText::kDeleteAction), actionName, row ? row->name : VQString());
    bool removed = false;
    {
        VQUndoTransaction step(text.c_str());
        removed = point->RemoveAction(action);
    }
    // The selection lets go of the action pointer before anything else can read it, and the rows
    // holding it are then rebuilt.
    SetSelection(VQTimelineHit{}, true);
    Refresh();
    return removed;
}

bool VQTimeline::CanDeleteActor() const {
    // With an action selected, deletion concerns the action and not its actor. Both 0 and -1 stand
    // for no actor.
    return m_selection.actor != 0 && m_selection.actor != -1 && !m_selection.action;
}

bool VQTimeline::DeleteActor() {
    if (!CanDeleteActor()) return false;
    // A local copy is sent, so the listener's value holds even if the selection changes during the
    // call. The removal itself is left to the listener.
    int32_t actor = m_selection.actor;
    VQNotifyGlobalChange(kChangeDeleteActor, &actor);
    return true;
}
