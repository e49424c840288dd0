#pragma once
// VQTimeline: the sequence-action timeline of the current scene without a toolkit. One
// row per actor of the scene's state and one per action of that actor, each action a bar
// on a time axis of 100 pixels a second. It answers the hit test, and performs the
// pointer's edits as undo steps: a bar dragged sideways retimes its action (its
// predecessor moving back with it when it must), an actor row dragged up or down
// restacks the actor, the flag icons toggle hidden, locked and master layout, the
// splitter sets the name column's width. The window draws the rows and turns toolkit
// events into these calls (window pixels, client's top-left at 0, 0).

#include <cstdint>
#include <vector>

#include "foundation/geometry/VQPoint.h"
#include "foundation/geometry/VQRect.h"
#include "foundation/text/VQString.h"
#include "studio/document/timeline/VQTimelineGeometry.h"

class VQCPresentation;
class VQPresentationPointAction;

// The selection and hit-test record.
struct VQTimelineHit {
    double duration = 0;  // seconds
    double start = 0;     // seconds, effective start
    bool onBar = false;
    VQRect barRect;  // window rectangle of the hit action's bar (or of its row)
    bool onActorRow = false;
    double timeAtPointer = 0;
    VQPresentationPointAction* action = nullptr;
    int32_t row = -1;
    int32_t actor = -1;
    int32_t dropActor = -1;  // stacking: the actor above which the dragged one goes, -1 below all
    int32_t dropLine = -1;   // stacking: window y of the insertion line
    bool hideHit = false, lockHit = false, masterHit = false;
};

class VQTimeline {
public:
    // State bits.
    static constexpr uint32_t kTimingDrag = 0x1;
    static constexpr uint32_t kSplitterDrag = 0x10;
    static constexpr uint32_t kStackingDrag = 0x80;
    static constexpr uint32_t kBarMoved = 0x1000;
    static constexpr uint32_t kAutoScrolling = 0x2000;
    static constexpr uint32_t kSplitterMoved = 0x8000;
    static constexpr uint32_t kStackingMoved = 0x100000;
    // Actor flags toggled by the icons.
    static constexpr uint32_t kActorHidden = 0x1;
    static constexpr uint32_t kActorLocked = 0x2;
    static constexpr uint32_t kActorMasterLayout = 0x4;
    // Cursors and tip kinds.
    static constexpr int kCursorArrow = 0;
    static constexpr int kCursorStacking = 330;
    static constexpr int kCursorTiming = 336;
    static constexpr int kCursorSplitter = 337;
    static constexpr int kTipNone = -1;
    static constexpr int kTipTiming = 1, kTipStacking = 2, kTipHide = 3, kTipLock = 4, kTipMaster = 5;
    // Global changes sent.
    static constexpr int kChangeSelectAction = 7000;
    static constexpr int kChangeSelectActor = 7001;
    static constexpr int kChangeDeleteActor = 7002;

    struct Row {
        int32_t actorId = -1;
        VQString name;                                // the actor's
        VQPresentationPointAction* action = nullptr;  // null on an actor's own row
        int32_t index = 0;
        VQRect rect;  // timeline coordinates
    };

    explicit VQTimeline(int32_t rowHeight = 17, int32_t scrollBarThickness = 16);

    // ---- what is shown ----
    // Adopts the presentation's name-column width and shows its current scene; the old
    // presentation keeps the width this timeline had.
    void SetPresentation(VQCPresentation* presentation);
    VQCPresentation* GetPresentation() const { return m_presentation; }
    // The current scene again (after a change of the model).
    void Refresh();
    void SetClientSize(int32_t width, int32_t height);
    const std::vector<Row>& Rows() const { return m_rows; }
    const VQString& Caption() const { return m_caption; }
    double Duration() const { return m_duration; }
    int32_t ContentWidth() const { return m_contentWidth; }
    int32_t ContentHeight() const { return m_contentHeight; }
    int32_t RowHeight() const { return m_rowHeight; }
    int32_t NameColumnWidth() const { return m_nameColumnWidth; }
    int32_t TimeAreaLeft() const { return m_nameColumnWidth + VQTimelineGeometry::kNameColumnGap; }
    int32_t RowsLeft() const { return m_nameColumnWidth; }
    int32_t RowsRight() const { return m_clientWidth - m_thickness; }
    int32_t RowsBottom() const { return m_clientHeight - m_thickness; }
    VQRect SplitterRect() const { return m_splitter; }
    VQRect RowInWindow(const Row& row) const;
    // The window rectangle of an action's bar.
    VQRect BarInWindow(const VQPresentationPointAction* action) const;

    // ---- scrolling ----
    int32_t HorizontalOffset() const { return m_hOffset; }
    int32_t VerticalOffset() const { return m_vOffset; }
    void SetHorizontalOffset(int32_t offset);
    void SetVerticalOffset(int32_t offset);
    int32_t MaxHorizontalOffset() const;
    int32_t MaxVerticalOffset() const;
    // Scrolls the time into view (negative becomes 0); the information text follows.
    void SetCurrentTime(double seconds);

    // ---- selection ----
    const VQTimelineHit& Selection() const { return m_selection; }
    // From the stage: the action becomes the selection (ignored while broadcasting).
    void SelectSequenceAction(VQPresentationPointAction* action);
    void HighlightActor(int32_t actorId);

    // ---- pointer ----
    // canWarpPointer: the display server lets the program move the pointer (false under
    // Wayland); a drag keeps its grab offset either way.
    void SetCanWarpPointer(bool can) { m_canWarp = can; }
    bool HitTest(const VQPoint& point, VQTimelineHit& hit);
    void OnMouseMove(const VQPoint& point);
    void OnButtonDown(const VQPoint& point);
    void OnButtonUp(const VQPoint& point);
    // The auto-scroll timer's tick (every 100 ms while IsAutoScrolling).
    void OnAutoScrollTimer();
    bool IsAutoScrolling() const { return (m_state & kAutoScrolling) != 0; }
    // Where the window is to move the pointer after a bar moved without following it all
    // the way (taken once), when it may.
    bool TakePointerWarp(VQPoint& to);
    int GetCursor() const { return m_cursor; }
    int GetTipKind() const { return m_tipKind; }
    uint32_t GetState() const { return m_state; }
    bool IsCaptured() const { return (m_state & (kTimingDrag | kStackingDrag | kSplitterDrag)) != 0; }
    // The information window's text ("Start: ... End: ..." or "Current Time: ...").
    const VQString& InfoText() const { return m_infoText; }

    // The context menu asked for at a point: the selection goes, and what the point hits
    // becomes it (both told to the stage); false while a show plays (no menu then).
    bool OnContextMenu(const VQPoint& point);

    // ---- commands ----
    bool CanDeleteSequenceAction() const;
    bool DeleteSequenceAction();
    bool CanDeleteActor() const;
    bool DeleteActor();

    // Retimes the selected action by dx pixels; true when its bar moved.
    bool DragTiming(int64_t dx);
    // Moves the splitter by dx within its limits; true when it moved.
    bool MoveSplitter(int32_t dx);

private:
    void LayoutRows();
    void UpdateStateInfo();
    void SetDuration(double seconds);
    void Layout();
    void SetSelection(const VQTimelineHit& hit, bool notify);
    void ShowTimeInfo(double start, double duration);
    bool IsLocked(int32_t actorId) const;
    bool IsPlaying() const;
    const Row* RowOfAction(const VQPresentationPointAction* action) const;

    VQCPresentation* m_presentation = nullptr;
    std::vector<Row> m_rows;
    VQString m_caption;
    VQString m_infoText;
    int32_t m_rowHeight;
    int32_t m_thickness;
    int32_t m_clientWidth = 0, m_clientHeight = 0;
    int32_t m_nameColumnWidth;
    VQRect m_splitter;
    VQRect m_savedSplitter;
    int32_t m_hOffset = 0, m_vOffset = 0;
    int32_t m_contentWidth = 0, m_contentHeight = 0;
    double m_duration = 0, m_appliedDuration = 0, m_currentTime = -1;
    uint32_t m_state = 0x10000;  // the content width is computed on the next duration
    bool m_broadcasting = false;
    VQTimelineHit m_selection;
    VQPoint m_press;
    VQPoint m_grab;
    int32_t m_autoScrollStep = 0;
    bool m_canWarp = true;
    bool m_warpPending = false;
    VQPoint m_warpTo;
    int m_cursor = kCursorArrow;
    int m_tipKind = kTipNone;
    bool m_transactionOpen = false;
};
