#include "studio/document/timeline/VQTimeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document_test_support.h"
#include "foundation/change/VQChangeListener.h"
#include "foundation/change/VQChangeObject.h"
#include "foundation/image/VQMemoryDIB.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/section/VQPresentationPoint.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/canvas/VQDibCanvas.h"
#include "studio/document/canvas/VQDibText.h"
#include "studio/document/timeline/VQTimelineGeometry.h"
#include "studio/document/timeline/VQTimelineIcons.h"
#include "studio/document/timeline/VQTimelinePainter.h"
#include "studio/document/timeline/VQTimelineStrings.h"

namespace {

using namespace doc_test;
using namespace VQTimelineGeometry;

TEST(TimelineGeometry, ContentWidthIsTheDurationPlusOneZeroLengthBar) {
    struct Case {
        double seconds;
        int32_t width;
    };
    for (Case c : {Case{2.5, 400}, Case{0, 0}, Case{-1, 0}, Case{0.015, 151}, Case{1e12, INT32_MAX}})
        EXPECT_EQ(VQTimelineGeometry::ContentWidth(c.seconds), c.width) << c.seconds;
}

TEST(TimelineGeometry, BarsRunFromStartToEndAtTheirRow) {
    struct Case {
        uint32_t start;
        int32_t duration;
        int row;
        VQRect bar;
    };
    const Case cases[] = {
        {1500, 1000, 0, VQRect(150, 0, 250, 18)},
        {0, 0, 2, VQRect(0, 36, 150, 54)},        // no duration: 150 pixels long
        {2000, -5, 1, VQRect(200, 18, 350, 36)},  // a negative duration is none
        {UINT32_MAX, INT32_MAX, 0, VQRect(429496729, 0, 644245094, 18)},
    };
    for (const Case& c : cases) EXPECT_EQ(BarRect(c.start, c.duration, c.row, 17), c.bar) << c.start;
    EXPECT_EQ(TimelineToWindow(VQRect(150, 0, 250, 18), 155, 31, 10, 0), VQRect(295, 31, 396, 50));
}

TEST(TimelineGeometry, RulerOfTwoAndAHalfSeconds) {
    const std::vector<int32_t> labels = RulerLabels(2.5, 10000);
    EXPECT_EQ(labels, (std::vector<int32_t>{0, 100, 200}));
    const std::vector<Tick> ticks = RulerTicks(2.5, 10000);
    ASSERT_EQ(ticks.size(), 6u);
    EXPECT_EQ(ticks.back().x, 250);
    for (const Tick& t : ticks) EXPECT_EQ(t.wholeSecond, t.x % 100 == 0) << t.x;
    EXPECT_EQ(RulerTicks(2.5, 120).size(), 3u);  // not beyond the visible time area
}

// Without the mend a far drag gave a negative start or wrapped around.
TEST(TimelineGeometry, RetimingNeverGoesNegativeNorOverflows) {
    struct Case {
        uint32_t start;
        int64_t dx;
        int32_t expected;
    };
    const Case cases[] = {
        {1000, 50, 1500},
        {1000, -50, 500},
        {1000, -500, 0},
        {0, INT64_MIN, 0},
        {0, INT64_MAX, INT32_MAX},
        {UINT32_MAX, 1, INT32_MAX},
        {UINT32_MAX, -100, INT32_MAX},
        {1234, 0, 1234},
    };
    for (const Case& c : cases) EXPECT_EQ(RetimedStart(c.start, c.dx), c.expected) << c.start << " " << c.dx;
}

// Without the mend each step of a drag lost a millisecond, then a pixel, to binary
// fractions (0.12 s read as 119 ms): a bar dragged 100 pixels in small steps moved 87.
TEST(TimelineGeometry, ADragInSmallStepsMovesTheBarAsFarAsThePointer) {
    for (const int64_t step : {1, 3, 6, 7}) {
        SCOPED_TRACE(step);
        uint32_t start = 0;
        int32_t grab = BarRect(start, 0, 0, 18).left;
        for (int64_t moved = 0; moved + step <= 120; moved += step) {
            start = uint32_t(RetimedStart(start, step));
            EXPECT_EQ(BarRect(start, 0, 0, 18).left, grab + step);
            grab = BarRect(start, 0, 0, 18).left;
        }
        EXPECT_EQ(start, uint32_t(120 / step * step * 10));
    }
    // A bar with a duration ends where its time says, whatever the fraction.
    EXPECT_EQ(BarRect(1230, 1770, 0, 18).left, 123);
    EXPECT_EQ(BarRect(1230, 1770, 0, 18).right, 300);
}

TEST(TimelineGeometry, KindColours) {
    struct Case {
        int32_t kind;
        uint32_t dark, light, caption;
    };
    const Case cases[] = {
        {1, 0x006000, 0xA0E0A0, 801},    {2, 0x000050, 0x0000C0, 802},          {5, 0x500050, 0xC000C0, 805},
        {8, kBarShadow, kBarFace, 808},  {21, kBarDarkShadow, kBarShadow, 821}, {1000, 0x600000, 0xE0A0A0, 0},
        {42, kBarShadow, kBarFace, 842},
    };
    for (const Case& c : cases) {
        const KindStyle style = StyleOfKind(c.kind);
        EXPECT_EQ(style.dark, c.dark) << c.kind;
        EXPECT_EQ(style.light, c.light) << c.kind;
        EXPECT_EQ(style.captionId, c.caption) << c.kind;
    }
    EXPECT_EQ(VQTimelineString(801), VQString(u"Add Actor"));
}

// The sample presentation in a document, its first scene in a timeline 800 x 400.
struct TimelineFixture : ::testing::Test {
    RecordingHost documentHost;
    std::unique_ptr<VQAppThemeDoc> doc;
    std::unique_ptr<VQTimeline> timeline;

    void SetUp() override {
        const std::string folder = TestFolder("timeline");
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder + "sample.vqct");
        doc = std::make_unique<VQAppThemeDoc>(documentHost);
        ASSERT_TRUE(doc->LoadThemeFile(Path(folder + "sample.vqct"), true, true));
        ASSERT_TRUE(Presentation()->SetOperatingMode(VQCPresentation::kModePresentation));
        timeline = std::make_unique<VQTimeline>(17, 16);
        timeline->SetClientSize(800, 400);
        timeline->SetPresentation(Presentation());
    }
    void TearDown() override {
        timeline.reset();
        doc.reset();
    }
    VQCPresentation* Presentation() const { return doc->GetPresentation(); }
    const VQTimeline::Row* FirstActionRow() const {
        for (const VQTimeline::Row& row : timeline->Rows())
            if (row.action) return &row;
        return nullptr;
    }
    VQPoint InBar(const VQTimeline::Row& row, int32_t dx = 5) const {
        const VQRect bar = timeline->RowInWindow(row);
        return VQPoint(bar.left + dx, (bar.top + bar.bottom) / 2);
    }
    size_t UndoCount() const { return doc->GetUndoNames().size(); }
};

TEST_F(TimelineFixture, RowPerActorAndAction) {
    ASSERT_FALSE(timeline->Rows().empty());
    int expected = 0;
    for (const VQTimeline::Row& row : timeline->Rows()) {
        EXPECT_EQ(row.index, expected++);
        if (row.action) {
            EXPECT_EQ(row.rect, BarRect(row.action->GetStartTime(), row.action->GetDuration(), row.index, 17));
        }
    }
    EXPECT_EQ(timeline->ContentHeight(), expected * 18 + 2);
    EXPECT_FALSE(timeline->Caption().IsEmpty());
}

// What the pointer is on, place by place: an actor row and its three flag icons, the
// splitter's edge beside the name column, an action's bar and the rest of its row, the
// ruler and below the rows; a locked actor's actions answer nothing.
TEST_F(TimelineFixture, HitTestTellsWhatThePointerIsOn) {
    const VQTimeline::Row* bar = FirstActionRow();
    ASSERT_NE(bar, nullptr);
    // The actor's own row comes just before its first action's.
    const VQTimeline::Row& actor = timeline->Rows()[size_t(bar->index - 1)];
    ASSERT_EQ(actor.action, nullptr);
    ASSERT_EQ(actor.actorId, bar->actorId);
    const VQRect actorRow = timeline->RowInWindow(actor);
    const VQRect barRect = timeline->RowInWindow(*bar);
    const int32_t y = actorRow.top + 2, barY = (barRect.top + barRect.bottom) / 2;
    const int32_t m = timeline->SplitterRect().left - 64;  // the icons' left edge
    enum What { kNothing, kActorRow, kHide, kLock, kMaster, kBar, kActionRow };
    struct Case {
        const char* what;
        VQPoint at;
        What expected;
    };
    const Case cases[] = {
        {"actor row, name", {20, y}, kActorRow},
        {"hide icon", {m, y}, kHide},
        {"hide icon's right edge", {m + 19, y}, kHide},
        {"lock icon", {m + 20, y}, kLock},
        {"master layout icon", {m + 40, y}, kMaster},
        {"master layout icon's last pixel", {m + 61, y}, kMaster},
        {"the splitter's edge on an actor row", {timeline->RowsLeft() - 3, y}, kNothing},
        {"the splitter's edge on a bar's row", {timeline->RowsLeft() - 3, barY}, kNothing},
        {"a bar", {barRect.left + 1, barY}, kBar},
        {"a bar's last pixel", {barRect.right - 1, barY}, kBar},
        {"a bar's row past the bar", {barRect.right + 5, barY}, kActionRow},
        {"the ruler", {barRect.left + 1, 5}, kNothing},
        {"below every row", {barRect.left + 1, timeline->RowInWindow(timeline->Rows().back()).bottom + 5}, kNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VQTimelineHit hit;
        const bool found = timeline->HitTest(c.at, hit);
        EXPECT_EQ(found, c.expected != kNothing);
        if (c.expected == kNothing) continue;
        EXPECT_EQ(hit.actor, actor.actorId);
        EXPECT_EQ(hit.onActorRow, c.expected != kBar && c.expected != kActionRow);
        EXPECT_EQ(hit.hideHit, c.expected == kHide);
        EXPECT_EQ(hit.lockHit, c.expected == kLock);
        EXPECT_EQ(hit.masterHit, c.expected == kMaster);
        EXPECT_EQ(hit.onBar, c.expected == kBar);
        EXPECT_EQ(hit.action, c.expected == kBar || c.expected == kActionRow ? bar->action : nullptr);
        EXPECT_EQ(hit.row, hit.action ? bar->index : -1);
        if (c.expected == kBar) {
            EXPECT_EQ(hit.barRect, barRect);
            EXPECT_DOUBLE_EQ(hit.start, bar->action->GetStartTime() / 1000.0);
            EXPECT_DOUBLE_EQ(hit.duration, bar->action->GetDuration() / 1000.0);
        }
        EXPECT_GE(hit.timeAtPointer, 0.0);
    }
    // Left of time 0 the time at the pointer is 0, never negative.
    VQTimelineHit hit;
    timeline->HitTest(VQPoint(20, y), hit);
    EXPECT_EQ(hit.timeAtPointer, 0.0);
    timeline->HitTest(VQPoint(timeline->TimeAreaLeft() + 250, y), hit);
    EXPECT_DOUBLE_EQ(hit.timeAtPointer, 2.5);

    // A locked actor: its row is no stacking row, its actions are not hit, its icons still are.
    {
        VQUndoRecordingSuspender quiet;
        Presentation()->ToggleActorFlags(actor.actorId, VQTimeline::kActorLocked);
    }
    ASSERT_TRUE(timeline->HitTest(VQPoint(20, y), hit));
    EXPECT_FALSE(hit.onActorRow);
    EXPECT_TRUE(timeline->HitTest(VQPoint(m + 25, y), hit) && hit.lockHit);
    EXPECT_FALSE(timeline->HitTest(VQPoint(barRect.left + 1, barY), hit) && hit.action);
}

// Whatever the pointer does during a timing drag (far past either edge, at the extremes
// of the coordinate range, auto-scrolling meanwhile), the start stays between 0 and the
// largest start, the drag is one undo step and the undo gives the start back.
TEST_F(TimelineFixture, TimingDragsStayInRangeWhateverThePointerDoes) {
    const VQTimeline::Row* row = FirstActionRow();
    ASSERT_NE(row, nullptr);
    VQPresentationPointAction* action = row->action;
    const uint32_t start = action->GetStartTime();
    const VQPoint press = InBar(*row);
    const size_t steps = UndoCount();
    struct Move {
        const char* what;
        int32_t x, y;
        int ticks;  // of the auto-scroll timer after the move
    };
    const Move moves[] = {
        {"far right", INT32_MAX, press.y, 3},
        {"back inside", press.x, press.y, 0},
        {"far left", INT32_MIN, press.y, 3},
        {"far left and down", INT32_MIN + 1, INT32_MAX, 2},
        {"just right of the rows", timeline->RowsRight() + 1, press.y, 50},
        {"inside again", timeline->RowsRight() - 1, INT32_MIN, 0},
        {"just left of the rows", timeline->RowsLeft() - 1, press.y, 50},
        {"far right again", INT32_MAX, INT32_MAX, 100},
        {"inside at the left edge", timeline->RowsLeft(), press.y, 0},
    };
    timeline->OnButtonDown(press);
    ASSERT_TRUE(timeline->GetState() & VQTimeline::kTimingDrag);
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        timeline->OnMouseMove(VQPoint(m.x, m.y));
        for (int i = 0; i < m.ticks; ++i) timeline->OnAutoScrollTimer();
        EXPECT_GE(action->GetOwnStartTime(), 0);
        EXPECT_LE(action->GetStartTime(), uint32_t(INT32_MAX));
        EXPECT_GE(timeline->Selection().start, 0.0);
        EXPECT_GE(timeline->HorizontalOffset(), 0);
    }
    timeline->OnButtonUp(VQPoint(timeline->RowsLeft(), press.y));
    EXPECT_EQ(UndoCount(), steps + 1);
    doc->OnUndo(-1);
    EXPECT_EQ(action->GetStartTime(), start);
}

TEST_F(TimelineFixture, DraggingABarRetimesItAsOneUndoStep) {
    const VQTimeline::Row* row = FirstActionRow();
    ASSERT_NE(row, nullptr);
    VQPresentationPointAction* action = row->action;
    const uint32_t start = action->GetStartTime();
    const VQPoint press = InBar(*row);
    timeline->OnButtonDown(press);
    ASSERT_TRUE(timeline->GetState() & VQTimeline::kTimingDrag);
    EXPECT_EQ(timeline->Selection().action, action);
    timeline->OnMouseMove(VQPoint(press.x + 120, press.y));
    timeline->OnButtonUp(VQPoint(press.x + 120, press.y));
    EXPECT_EQ(action->GetStartTime(), start + 1200);
    EXPECT_EQ(doc->GetUndoNames().front(), VQString(u"Change Action Animation"));
    doc->OnUndo(-1);
    EXPECT_EQ(action->GetStartTime(), start);
}

TEST_F(TimelineFixture, ReleaseWithoutMovementLeavesNoUndoStep) {
    const VQTimeline::Row* row = FirstActionRow();
    ASSERT_NE(row, nullptr);
    const size_t steps = UndoCount();
    timeline->OnButtonDown(InBar(*row));
    timeline->OnButtonUp(InBar(*row));
    EXPECT_EQ(UndoCount(), steps);
}

// Without the mend a release away from the last move (the toolkit merges a quick last
// move into the release) left the bar where that move had put it.
TEST_F(TimelineFixture, TheReleasePointEndsTheDrag) {
    const VQTimeline::Row* row = FirstActionRow();
    ASSERT_NE(row, nullptr);
    VQPresentationPointAction* action = row->action;
    const uint32_t start = action->GetStartTime();
    const size_t steps = UndoCount();
    const VQPoint press = InBar(*row);
    timeline->OnButtonDown(press);
    timeline->OnMouseMove(VQPoint(press.x + 50, press.y));
    timeline->OnButtonUp(VQPoint(press.x + 80, press.y));
    EXPECT_EQ(action->GetStartTime(), start + 800);
    EXPECT_EQ(UndoCount(), steps + 1);
}

// The pointer is moved only where the bar could not follow it. Without the mend every
// move warped it to the grab point: a busy program reading its moves late pulled the
// pointer back from where the user had moved it since, and the release there dropped
// the bar short (70 pixels of a 100-pixel drag).
TEST_F(TimelineFixture, ThePointerIsMovedOnlyWhereTheBarCannotFollowIt) {
    const VQTimeline::Row* row = FirstActionRow();
    ASSERT_NE(row, nullptr);
    VQPresentationPointAction* action = row->action;
    const VQPoint press = InBar(*row, 7);
    timeline->OnButtonDown(press);
    VQPoint warp;
    timeline->OnMouseMove(VQPoint(press.x + 40, press.y));
    EXPECT_FALSE(timeline->TakePointerWarp(warp));
    // Left of time 0 the bar stays at 0 and the pointer goes back to where it holds it.
    timeline->OnMouseMove(VQPoint(timeline->RowsLeft() + 1, press.y));
    ASSERT_TRUE(timeline->TakePointerWarp(warp));
    const VQRect bar = timeline->BarInWindow(action);
    EXPECT_EQ(warp.x, bar.left + 7);
    EXPECT_EQ(warp.y, press.y);
    EXPECT_EQ(action->GetStartTime(), 0u);
    timeline->OnButtonUp(VQPoint(warp.x, press.y));
}

// A release past time 0 holds the bar at 0 but leaves the pointer where it was let go.
// Without the mend the warp the release's own move asked for was taken after the button
// was up, and the pointer jumped back onto the bar it no longer held.
TEST_F(TimelineFixture, NoPointerWarpIsLeftAfterTheRelease) {
    for (const bool movedThereFirst : {false, true}) {
        SCOPED_TRACE(movedThereFirst ? "moved past time 0, then let go" : "let go past time 0");
        const VQTimeline::Row* row = FirstActionRow();
        ASSERT_NE(row, nullptr);
        VQPresentationPointAction* action = row->action;
        const VQPoint press = InBar(*row, 7);
        const VQPoint past(timeline->RowsLeft() + 1, press.y);
        timeline->OnButtonDown(press);
        VQPoint warp;
        // Away from time 0 first, where the bar follows the pointer.
        timeline->OnMouseMove(VQPoint(press.x + 40, press.y));
        ASSERT_FALSE(timeline->TakePointerWarp(warp));
        if (movedThereFirst) timeline->OnMouseMove(past);  // its warp is not taken before the release
        timeline->OnButtonUp(past);
        EXPECT_EQ(action->GetStartTime(), 0u);
        EXPECT_FALSE(timeline->TakePointerWarp(warp)) << warp.x << "," << warp.y;
        doc->OnUndo(-1);
        timeline->Refresh();
    }
}

TEST_F(TimelineFixture, DragLeftOfTimeZeroStopsAtZero) {
    const VQTimeline::Row* row = FirstActionRow();
    ASSERT_NE(row, nullptr);
    VQPresentationPointAction* action = row->action;
    const VQPoint press = InBar(*row);
    timeline->OnButtonDown(press);
    timeline->OnMouseMove(VQPoint(timeline->RowsLeft() + 1, press.y));
    timeline->OnMouseMove(VQPoint(timeline->RowsLeft(), press.y));
    timeline->OnButtonUp(VQPoint(timeline->RowsLeft(), press.y));
    EXPECT_EQ(action->GetStartTime(), 0u);
    EXPECT_GE(action->GetOwnStartTime(), 0);
}

// Without the mend a drag waited for a pointer warp that Wayland never makes, and the bar
// then jumped by the grab offset on the next move.
TEST_F(TimelineFixture, WithoutPointerWarpTheDragKeepsItsOffset) {
    timeline->SetCanWarpPointer(false);
    const VQTimeline::Row* row = FirstActionRow();
    ASSERT_NE(row, nullptr);
    VQPresentationPointAction* action = row->action;
    const uint32_t start = action->GetStartTime();
    const VQPoint press = InBar(*row, 7);
    timeline->OnButtonDown(press);
    timeline->OnMouseMove(VQPoint(press.x + 50, press.y));
    VQPoint warp;
    EXPECT_FALSE(timeline->TakePointerWarp(warp));
    timeline->OnMouseMove(VQPoint(press.x + 80, press.y));
    timeline->OnButtonUp(VQPoint(press.x + 80, press.y));
    EXPECT_EQ(action->GetStartTime(), start + 800);
    const VQRect bar = timeline->BarInWindow(action);
    EXPECT_EQ(press.x + 80 - bar.left, 7);  // the pointer still holds the bar where it took it
}

// Where the bar stops at time 0 and the pointer goes on to the left, the pointer is put
// back on the bar only where the display server allows it; either way the bar then
// follows the pointer with the offset it was taken at. The test before this one moved the
// bar only where it could follow, so it passed whether or not the warp was skipped.
TEST_F(TimelineFixture, AtTimeZeroThePointerIsWarpedOnlyWhereAllowedAndTheOffsetHolds) {
    for (const bool canWarp : {true, false}) {
        SCOPED_TRACE(canWarp ? "warp allowed" : "warp forbidden");
        timeline->SetCanWarpPointer(canWarp);
        const VQTimeline::Row* row = FirstActionRow();
        ASSERT_NE(row, nullptr);
        VQPresentationPointAction* action = row->action;
        const VQPoint press = InBar(*row, 7);
        timeline->OnButtonDown(press);
        VQPoint warp;
        timeline->OnMouseMove(VQPoint(press.x + 40, press.y));
        EXPECT_FALSE(timeline->TakePointerWarp(warp));
        timeline->OnMouseMove(VQPoint(timeline->RowsLeft() + 1, press.y));  // far past time 0
        ASSERT_EQ(action->GetStartTime(), 0u);
        EXPECT_EQ(timeline->TakePointerWarp(warp), canWarp);
        const int32_t atZero = timeline->BarInWindow(action).left;
        // Back to the right: the pointer holds the bar 7 pixels into it again.
        const int32_t x = atZero + 7 + 30;
        timeline->OnMouseMove(VQPoint(x, press.y));
        EXPECT_FALSE(timeline->TakePointerWarp(warp));
        timeline->OnButtonUp(VQPoint(x, press.y));
        EXPECT_EQ(action->GetStartTime(), 300u);
        EXPECT_EQ(x - timeline->BarInWindow(action).left, 7);
        doc->OnUndo(-1);
        timeline->Refresh();
    }
}

// An action whose stored start is negative (a file may hold one) is at time 0: a drag of
// 10 pixels gives 100 ms. Without the mend the start read as 49 days and any drag set it
// to the largest start.
TEST_F(TimelineFixture, ANegativeStoredStartIsDraggedFromZero) {
    const VQTimeline::Row* row = FirstActionRow();
    ASSERT_NE(row, nullptr);
    VQPresentationPointAction* action = row->action;
    {
        VQUndoRecordingSuspender quiet;
        action->SetStartTime(-2000);
    }
    timeline->Refresh();
    row = FirstActionRow();
    ASSERT_EQ(row->action, action);
    EXPECT_EQ(timeline->BarInWindow(action).left, timeline->TimeAreaLeft());
    const VQPoint press = InBar(*row);
    timeline->OnButtonDown(press);
    timeline->OnMouseMove(VQPoint(press.x + 10, press.y));
    timeline->OnButtonUp(VQPoint(press.x + 10, press.y));
    EXPECT_EQ(action->GetStartTime(), 100u);
    EXPECT_EQ(action->GetOwnStartTime(), 100);
}

TEST_F(TimelineFixture, PredecessorMovesBackWhenTheActionGoesBeforeIt) {
    std::vector<VQPresentationPointAction*> actions;
    for (const VQTimeline::Row& row : timeline->Rows())
        if (row.action) actions.push_back(row.action);
    ASSERT_GE(actions.size(), 2u);
    VQPresentationPointAction* first = actions[0];
    VQPresentationPointAction* second = actions[1];
    {
        VQUndoRecordingSuspender quiet;
        first->SetStartTime(2000);
        ASSERT_TRUE(second->SetPredecessor(first));
        second->SetStartTime(2500);
    }
    timeline->Refresh();
    const VQTimeline::Row* row = nullptr;
    for (const VQTimeline::Row& r : timeline->Rows())
        if (r.action == second) row = &r;
    ASSERT_NE(row, nullptr);
    const VQPoint press = InBar(*row);
    timeline->OnButtonDown(press);
    timeline->OnMouseMove(VQPoint(press.x - 100, press.y));  // to 1.5 s, before its predecessor
    timeline->OnButtonUp(VQPoint(press.x - 100, press.y));
    EXPECT_EQ(second->GetStartTime(), 1500u);
    EXPECT_EQ(first->GetStartTime(), 1500u);
}

TEST_F(TimelineFixture, FlagIconsToggleAsUndoSteps) {
    const VQTimeline::Row& actor = timeline->Rows().front();
    ASSERT_EQ(actor.action, nullptr);
    const VQRect row = timeline->RowInWindow(actor);
    const int32_t m = timeline->SplitterRect().left - 64;
    struct Case {
        int32_t x;
        uint32_t flag;
        const char16_t* undo;
    };
    for (Case c : {Case{m + 5, VQTimeline::kActorHidden, u"Toggle Actor Visibility"},
                   Case{m + 25, VQTimeline::kActorLocked, u"Toggle Actor Lock"},
                   Case{m + 45, VQTimeline::kActorMasterLayout, u"Toggle Actor Master Layout"}}) {
        timeline->OnButtonDown(VQPoint(c.x, row.top + 2));
        timeline->OnButtonUp(VQPoint(c.x, row.top + 2));
        EXPECT_TRUE(Presentation()->TestActorFlags(actor.actorId, c.flag)) << c.x;
        EXPECT_EQ(doc->GetUndoNames().front(), VQString(c.undo));
    }
    // A locked actor's action rows no longer answer.
    const VQTimeline::Row* bar = FirstActionRow();
    ASSERT_NE(bar, nullptr);
    VQTimelineHit hit;
    EXPECT_FALSE(timeline->HitTest(InBar(*bar), hit) && hit.action);
}

TEST_F(TimelineFixture, SplitterStaysWithinItsLimits) {
    const int32_t width = timeline->NameColumnWidth();
    const VQRect splitter = timeline->SplitterRect();
    const VQPoint press((splitter.left + splitter.right) / 2, 5);
    timeline->OnButtonDown(press);
    EXPECT_TRUE(timeline->GetState() & VQTimeline::kSplitterDrag);
    timeline->OnMouseMove(VQPoint(press.x + 40, 5));
    timeline->OnButtonUp(VQPoint(press.x + 40, 5));
    EXPECT_EQ(timeline->NameColumnWidth(), width + 40);
    EXPECT_EQ(Presentation()->GetTimelineSplitter(), width + 40);

    const VQRect moved = timeline->SplitterRect();
    EXPECT_FALSE(timeline->MoveSplitter(kSplitterMinLeft - 1 - moved.left));
    EXPECT_TRUE(timeline->MoveSplitter(kSplitterMinLeft - moved.left));
    EXPECT_FALSE(timeline->MoveSplitter(800 - kSplitterRightMargin - kSplitterMinLeft - kSplitterWidth + 1));
    EXPECT_TRUE(timeline->MoveSplitter(800 - kSplitterRightMargin - kSplitterMinLeft - kSplitterWidth));
}

TEST_F(TimelineFixture, ShortStackingDragDoesNotReorder) {
    const VQTimeline::Row& actor = timeline->Rows().front();
    const VQRect row = timeline->RowInWindow(actor);
    const VQPoint press(timeline->RowsLeft() + 40, row.top + 2);
    const size_t steps = UndoCount();
    timeline->OnButtonDown(press);
    ASSERT_TRUE(timeline->GetState() & VQTimeline::kStackingDrag);
    timeline->OnMouseMove(VQPoint(press.x, press.y + 10));
    timeline->OnButtonUp(VQPoint(press.x, press.y + 10));
    EXPECT_EQ(UndoCount(), steps);
}

// Colour over what lies beneath at alpha (COLORREF, per channel).
uint32_t Over(uint32_t colour, uint32_t under, uint32_t alpha) {
    uint32_t out = 0;
    for (int shift : {0, 8, 16})
        out |= ((((colour >> shift) & 0xFF) * alpha + ((under >> shift) & 0xFF) * (255 - alpha)) / 255) << shift;
    return out;
}

int ChannelDistance(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

int Brightness(uint32_t c) { return int(c & 0xFF) + int((c >> 8) & 0xFF) + int((c >> 16) & 0xFF); }

// Every bar wears its kind's two colours: the upper half a darkened dark colour, the lower
// half about the light one, both laid over the row at 192, inside a sunken frame.
TEST_F(TimelineFixture, PaintedBarsShowTheirKindsGlossyGradient) {
    VQMemoryDIB frame;
    ASSERT_TRUE(frame.Create(800, 400, 32));
    VQTimelinePainter::Paint(*timeline, frame);
    VQDibCanvas canvas(frame);
    const VQTimelineColours colours;
    int checked = 0;
    for (const VQTimeline::Row& row : timeline->Rows()) {
        if (!row.action || row.action->GetDuration() <= 0) continue;
        const VQRect bar = timeline->RowInWindow(row);
        if (bar.bottom > timeline->RowsBottom() || bar.left < timeline->TimeAreaLeft() || bar.right + 6 >= 800)
            continue;
        const KindStyle style = StyleOfKind(row.action->GetKind());
        if (style.dark >= kBarDarkShadow || style.light >= kBarDarkShadow) continue;
        const int32_t middle = (bar.top + bar.bottom) / 2;
        // The row right of the bar shows what lies under it (a grid line is one pixel wide).
        const auto under = [&](int32_t y) {
            const uint32_t right3 = canvas.PixelAt(bar.right + 3, y), right4 = canvas.PixelAt(bar.right + 4, y);
            return right3 == right4 ? right3 : canvas.PixelAt(bar.right + 5, y);
        };
        const uint32_t beside = under(middle);
        const uint32_t upper = canvas.PixelAt(bar.left + 3, bar.top + 2);
        const uint32_t lower = canvas.PixelAt(bar.left + 3, bar.bottom - 3);
        const std::string where = "kind " + std::to_string(row.action->GetKind());
        // Lightness scaled by 0.67 .. 0.77 above, 0.87 .. 1.03 below: within a third of
        // the kind's colour above, an eighth below, and never lighter than it above.
        EXPECT_LE(ChannelDistance(upper, Over(style.dark, beside, 192)), 0x30) << where;
        EXPECT_LE(Brightness(upper), Brightness(Over(style.dark, beside, 192)) + 3) << where;
        EXPECT_LE(ChannelDistance(lower, Over(style.light, beside, 192)), 0x20) << where;
        EXPECT_LT(Brightness(upper) + 60, Brightness(lower)) << where;
        // Sunken: dark shadow along the top edge, highlight along the bottom.
        EXPECT_LE(ChannelDistance(canvas.PixelAt(bar.left + 3, bar.top + 1),
                                  Over(colours.darkShadow, under(bar.top + 1), 192)),
                  2)
            << where;
        EXPECT_LE(ChannelDistance(canvas.PixelAt(bar.left + 3, bar.bottom - 2),
                                  Over(colours.highlight, under(bar.bottom - 2), 192)),
                  2)
            << where;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// The rows of a highlighted actor and its bars make one layer laid over the picture at the
// bars' alpha: beside a bar the selection colour at 192 over what the row shows unselected,
// on a bar with a duration the very pixels of the unselected picture, and a bar without
// duration fading out into the highlighted row.
TEST_F(TimelineFixture, HighlightedRowsAreLaidOverAtTheBarsAlpha) {
    const VQTimelineColours colours;
    VQMemoryDIB plainFrame, highlightedFrame;
    ASSERT_TRUE(plainFrame.Create(800, 400, 32));
    ASSERT_TRUE(highlightedFrame.Create(800, 400, 32));
    VQTimelinePainter::Paint(*timeline, plainFrame);
    const VQDibCanvas plain(plainFrame), highlighted(highlightedFrame);
    int withDuration = 0, withoutDuration = 0;
    for (const VQTimeline::Row& actor : timeline->Rows()) {
        if (actor.action) continue;
        timeline->HighlightActor(actor.actorId);
        VQTimelinePainter::Paint(*timeline, highlightedFrame);
        for (const VQTimeline::Row& row : timeline->Rows()) {
            if (!row.action || row.actorId != actor.actorId) continue;
            VQRect bar = timeline->RowInWindow(row);
            bar.top += 1;
            bar.bottom -= 1;
            if (bar.bottom > timeline->RowsBottom() || bar.left < timeline->TimeAreaLeft() ||
                bar.right + 3 >= timeline->RowsRight() - 2)
                continue;
            const std::string where = "row " + std::to_string(row.index);
            const auto selected = [&](int32_t x, int32_t y) {
                return Over(colours.selection, plain.PixelAt(x, y), 192);
            };
            const int32_t middle = (bar.top + bar.bottom) / 2;
            EXPECT_EQ(highlighted.PixelAt(bar.right + 3, middle), selected(bar.right + 3, middle)) << where;
            EXPECT_EQ(highlighted.PixelAt(bar.left + 3, bar.top - 1), selected(bar.left + 3, bar.top - 1)) << where;
            if (row.action->GetDuration() > 0) {
                for (const int32_t y : {bar.top + 1, bar.top + 2, middle, bar.bottom - 3})
                    EXPECT_EQ(highlighted.PixelAt(bar.left + 3, y), plain.PixelAt(bar.left + 3, y)) << where;
                ++withDuration;
            } else {
                // The last column is laid over at an alpha of about 1.
                EXPECT_LE(ChannelDistance(highlighted.PixelAt(bar.right - 1, middle), selected(bar.right - 1, middle)),
                          2)
                    << where;
                ++withoutDuration;
            }
        }
    }
    EXPECT_GT(withDuration, 0);
    EXPECT_GT(withoutDuration, 0) << "the sample's first scene has a bar without duration";
}

// The line under each row, in the time area beside the bars and in the name column: a
// shadow line between two actions of one actor; under an actor's last action the shadow
// with a highlight line one pixel lower, etched, closing the actor's group, and the same
// under an actor without actions in the time area. A highlighted actor's rows keep their
// lines over the highlight, in the name column too, even with the actor's own row
// scrolled out of view.
TEST_F(TimelineFixture, RowSeparatorsAreEtchedWhereAnActorsGroupEnds) {
    const VQTimelineColours colours;
    // The sample's third scene: an actor with two actions, and one leaving the stage,
    // which stays on it, without actions there, once its remove action is gone.
    ASSERT_TRUE(Presentation()->GoToNextPoint() && Presentation()->GoToNextPoint());
    timeline->Refresh();
    const std::vector<VQTimeline::Row>& rows = timeline->Rows();
    ASSERT_EQ(rows.size(), 5u);
    ASSERT_TRUE(Presentation()->GetCurrentPoint()->RemoveAction(rows[4].action));
    timeline->Refresh();
    ASSERT_EQ(rows.size(), 4u);
    const auto follows = [&](size_t i) {
        return i + 1 < rows.size() && rows[i + 1].action && rows[i + 1].actorId == rows[i].actorId;
    };
    ASSERT_TRUE(!rows[0].action && follows(0) && follows(1) && !follows(2) && !rows[3].action);
    const int32_t highlightedActor = rows[0].actorId;

    struct Case {
        const char* what;
        int32_t clientHeight;
        bool highlight;
        bool scrolled;  // the highlighted actor's own row just out of view above
    };
    for (const Case c :
         {Case{"plain", 400, false, false}, Case{"highlighted", 400, true, false}, Case{"scrolled", 90, true, true}}) {
        SCOPED_TRACE(c.what);
        timeline->SetClientSize(800, c.clientHeight);
        timeline->HighlightActor(c.highlight ? highlightedActor : -1);
        const int32_t pitch = timeline->RowHeight() + 1;
        if (c.scrolled) {
            timeline->SetVerticalOffset(pitch);
            ASSERT_EQ(timeline->VerticalOffset(), pitch) << "room to scroll";
        }
        VQMemoryDIB frame;
        ASSERT_TRUE(frame.Create(800, c.clientHeight, 32));
        VQTimelinePainter::Paint(*timeline, frame);
        const VQDibCanvas canvas(frame);
        const int32_t x0 = timeline->TimeAreaLeft() - timeline->HorizontalOffset();
        const int32_t nameX = (timeline->NameColumnWidth() - kSplitterWidth) / 2;
        int etched = 0, plain = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            const VQTimeline::Row& row = rows[i];
            const int32_t top = kRowsTop + row.index * pitch - timeline->VerticalOffset();
            const int32_t line = top + pitch - 1;
            if (line < kRowsTop || line + 1 >= timeline->RowsBottom()) continue;
            if (!row.action && follows(i)) continue;  // an actor's row runs straight into its first action's
            const bool highlighted = c.highlight && row.actorId == highlightedActor;
            const bool nextIsActor = i + 1 < rows.size() && !rows[i + 1].action;
            const bool nextHighlighted = nextIsActor && c.highlight && rows[i + 1].actorId == highlightedActor;
            // Beside the bar: left of it, or else right of it, off the grid lines.
            int32_t x = timeline->TimeAreaLeft() + 2;
            if (row.action && x + 1 >= timeline->RowInWindow(row).left) x = timeline->RowInWindow(row).right + 3;
            if ((x - x0) % kTickSpacing == 0) ++x;
            const std::string where = "row " + std::to_string(row.index);
            // The line below the row: the highlight, under the next actor's row where that
            // follows; or the next action's row as it shows without any line.
            const auto below = [&](uint32_t unlined, uint8_t highlightedActorAlpha) {
                if (follows(i)) return unlined;
                if (!nextIsActor) return colours.highlight;
                return nextHighlighted ? Over(colours.selection, colours.highlight, highlightedActorAlpha)
                                       : Over(colours.darkShadow, colours.highlight, 96);
            };
            EXPECT_EQ(canvas.PixelAt(x, line), colours.shadow) << where;
            EXPECT_EQ(canvas.PixelAt(x, line + 1),
                      below(highlighted ? Over(colours.selection, colours.light, 192) : colours.light, 128))
                << where;
            if (row.action) {
                EXPECT_EQ(canvas.PixelAt(nameX, line), colours.shadow) << where;
                EXPECT_EQ(canvas.PixelAt(nameX, line + 1), below(highlighted ? colours.selection : colours.light, 96))
                    << where;
                EXPECT_EQ(canvas.PixelAt(nameX, top + pitch / 2), highlighted ? colours.selection : colours.light)
                    << where;
            }
            ++(follows(i) ? plain : etched);
        }
        EXPECT_GT(etched, 0);
        EXPECT_GT(plain, 0);
    }
}

TEST_F(TimelineFixture, DeleteSequenceActionIsOneNamedUndoStep) {
    const VQTimeline::Row* row = FirstActionRow();
    ASSERT_NE(row, nullptr);
    VQPresentationPointAction* action = row->action;
    EXPECT_FALSE(timeline->CanDeleteSequenceAction());
    timeline->OnButtonDown(InBar(*row));
    timeline->OnButtonUp(InBar(*row));
    ASSERT_TRUE(timeline->CanDeleteSequenceAction());
    const size_t rows = timeline->Rows().size();
    ASSERT_TRUE(timeline->DeleteSequenceAction());
    EXPECT_LT(timeline->Rows().size(), rows);
    EXPECT_EQ(timeline->Selection().action, nullptr);
    EXPECT_EQ(doc->GetUndoNames().front().Find(u"Delete "), 0);
    EXPECT_GT(doc->GetUndoNames().front().Find(u" Action on "), 0);
    doc->OnUndo(-1);
    timeline->Refresh();
    EXPECT_EQ(timeline->Rows().size(), rows);
    (void)action;
}

// A selection the stage sends back while the timeline announces its own is not taken.
TEST_F(TimelineFixture, SelectionFromTheStageReplacesTheTimelines) {
    const VQTimeline::Row* row = FirstActionRow();
    ASSERT_NE(row, nullptr);
    timeline->SelectSequenceAction(row->action);
    EXPECT_EQ(timeline->Selection().action, row->action);
    EXPECT_TRUE(timeline->Selection().onBar);
    EXPECT_EQ(timeline->Selection().row, row->index);
    timeline->SelectSequenceAction(nullptr);
    EXPECT_EQ(timeline->Selection().action, nullptr);
    EXPECT_EQ(timeline->Selection().row, -1);
}

// The stage answers the timeline's selection with one of its own (here: another action);
// while the timeline tells its selection it takes none back. Without the guard the answer
// replaced the action just clicked.
TEST_F(TimelineFixture, TheStagesAnswerToTheTimelinesSelectionDoesNotComeBack) {
    std::vector<const VQTimeline::Row*> rows;
    for (const VQTimeline::Row& row : timeline->Rows())
        if (row.action) rows.push_back(&row);
    ASSERT_GE(rows.size(), 2u);
    struct Stage : VQChangeListener {
        VQTimeline* timeline = nullptr;
        VQPresentationPointAction* answer = nullptr;
        int heard = 0;
        void OnChange(VQChangeObject*, int code, void*) override {
            if (code != VQTimeline::kChangeSelectAction) return;
            ++heard;
            timeline->SelectSequenceAction(answer);
        }
    } stage;
    stage.timeline = timeline.get();
    stage.answer = rows[1]->action;
    VQLitePtrList ownGlobal(4);
    VQLitePtrList* global = VQGetGlobalListenerList();
    if (!global) VQSetGlobalListenerList(global = &ownGlobal);
    global->AddTail(&stage);
    timeline->OnButtonDown(InBar(*rows[0]));
    timeline->OnButtonUp(InBar(*rows[0]));
    global->Remove(&stage);
    if (global == &ownGlobal) VQSetGlobalListenerList(nullptr);
    EXPECT_GE(stage.heard, 1);
    EXPECT_EQ(timeline->Selection().action, rows[0]->action);
    // Outside its own broadcast the stage's selection is taken.
    timeline->SelectSequenceAction(rows[1]->action);
    EXPECT_EQ(timeline->Selection().action, rows[1]->action);
}

// Each presentation keeps the name column's width it was last shown with: switching
// documents gives each its own back.
TEST_F(TimelineFixture, EachPresentationKeepsItsOwnNameColumnWidth) {
    VQAppThemeDoc other(documentHost);
    const std::string folder = TestFolder("timeline_other");
    std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder + "sample.vqct");
    ASSERT_TRUE(other.LoadThemeFile(Path(folder + "sample.vqct"), true, true));
    const int32_t first = timeline->NameColumnWidth();
    // Widen the column of the first presentation with the splitter.
    const VQRect splitter = timeline->SplitterRect();
    const VQPoint grab((splitter.left + splitter.right) / 2, 5);  // beside the ruler
    timeline->OnButtonDown(grab);
    timeline->OnMouseMove(VQPoint(grab.x + 60, grab.y));
    timeline->OnButtonUp(VQPoint(grab.x + 60, grab.y));
    ASSERT_EQ(timeline->NameColumnWidth(), first + 60);
    timeline->SetPresentation(other.GetPresentation());
    const int32_t second = timeline->NameColumnWidth();
    timeline->OnButtonDown(VQPoint(timeline->SplitterRect().left + 3, grab.y));
    timeline->OnMouseMove(VQPoint(timeline->SplitterRect().left + 3 - 30, grab.y));
    timeline->OnButtonUp(VQPoint(timeline->SplitterRect().left + 3 - 30, grab.y));
    ASSERT_EQ(timeline->NameColumnWidth(), second - 30);
    timeline->SetPresentation(Presentation());
    EXPECT_EQ(timeline->NameColumnWidth(), first + 60);
    EXPECT_EQ(timeline->SplitterRect().right, first + 60);
    timeline->SetPresentation(other.GetPresentation());
    EXPECT_EQ(timeline->NameColumnWidth(), second - 30);
    timeline->SetPresentation(nullptr);
}

// True when every opaque pixel of the icon shows at (x, y).
bool IconShown(const VQDibCanvas& canvas, VQTimelineIcons::Icon icon, int32_t x, int32_t y) {
    for (int32_t row = 0; row < VQTimelineIcons::kSize; ++row)
        for (int32_t column = 0; column < VQTimelineIcons::kSize; ++column)
            if (uint32_t colour = 0;
                VQTimelineIcons::PixelOf(icon, column, row, colour) && canvas.PixelAt(x + column, y + row) != colour)
                return false;
    return true;
}

// An actor's three flag icons show its flags (a cross, a lock, a mortarboard, or a dot
// while the flag is off) where the hit test takes them, and a click on one changes it;
// the header shows what each column is.
TEST_F(TimelineFixture, FlagIconsShowTheActorsFlags) {
    using namespace VQTimelineIcons;
    const VQTimeline::Row& actor = timeline->Rows().front();
    ASSERT_EQ(actor.action, nullptr);
    VQMemoryDIB frame;
    ASSERT_TRUE(frame.Create(800, 400, 32));
    const VQDibCanvas canvas(frame);
    const int32_t right = timeline->NameColumnWidth() - kSplitterWidth;
    const VQRect row = timeline->RowInWindow(actor);
    const int32_t top = row.top + (row.bottom - row.top - kSize) / 2;
    struct Column {
        int32_t x;
        uint32_t flag;
        Icon on;
    };
    const Column columns[] = {{right - 62, VQTimeline::kActorHidden, kCross},
                              {right - 42, VQTimeline::kActorLocked, kLock},
                              {right - 22, VQTimeline::kActorMasterLayout, kMortarboard}};
    // The header names the three columns: an eye, a lock, a mortarboard.
    VQTimelinePainter::Paint(*timeline, frame);
    const int32_t headerTop = (kRulerBottom - 1 - kSize) / 2;
    EXPECT_TRUE(IconShown(canvas, kEye, right - 62, headerTop));
    EXPECT_TRUE(IconShown(canvas, kLock, right - 42, headerTop));
    EXPECT_TRUE(IconShown(canvas, kMortarboard, right - 22, headerTop));
    for (const Column& clicked : columns) {
        const bool wasOn = Presentation()->TestActorFlags(actor.actorId, clicked.flag);
        for (const bool after : {false, true}) {
            if (after) {
                timeline->OnButtonDown(VQPoint(clicked.x + 8, top + 8));
                timeline->OnButtonUp(VQPoint(clicked.x + 8, top + 8));
                ASSERT_NE(Presentation()->TestActorFlags(actor.actorId, clicked.flag), wasOn) << clicked.x;
            }
            VQTimelinePainter::Paint(*timeline, frame);
            for (const Column& c : columns) {
                const bool on = Presentation()->TestActorFlags(actor.actorId, c.flag);
                EXPECT_TRUE(IconShown(canvas, on ? c.on : kDot, c.x, top)) << c.x << (after ? " after" : " before");
                EXPECT_FALSE(IconShown(canvas, on ? kDot : c.on, c.x, top)) << c.x << (after ? " after" : " before");
            }
        }
    }
}

// The pixels of a row's band in the name column that differ from its background (the
// pixel at x = 2, where nothing is drawn over it), counted per column range.
int InkBetween(const VQDibCanvas& canvas, int32_t left, int32_t right, int32_t top, int32_t bottom) {
    int ink = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) ink += canvas.PixelAt(x, y) != canvas.PixelAt(2, y);
    return ink;
}

// An actor's name is drawn from 12 pixels into the column and cut 72 pixels short of its
// right edge, clear of the flag icons; an action's label starts 22 pixels in.
TEST_F(TimelineFixture, NamesAreDrawnInsideTheNameColumn) {
    VQMemoryDIB frame;
    ASSERT_TRUE(frame.Create(800, 400, 32));
    const VQDibCanvas canvas(frame);
    VQDibText& bold = VQDibText::Get(VQDibText::Style::kBoldItalic);
    ASSERT_TRUE(bold.HasFace());
    int cut = 0;
    const auto check = [&](const std::string& pass) {
        VQTimelinePainter::Paint(*timeline, frame);
        const int32_t right = timeline->NameColumnWidth() - kSplitterWidth;
        int names = 0, labels = 0;
        for (const VQTimeline::Row& row : timeline->Rows()) {
            const VQRect rect = timeline->RowInWindow(row);
            if (rect.bottom > timeline->RowsBottom()) break;
            // Inside the row, off its separator line and the frame at x = 0.
            const int32_t top = rect.top + 1, bottom = rect.bottom - 2;
            const std::string where = pass + " row " + std::to_string(row.index);
            if (row.action) {
                // (an italic glyph may lean a pixel left of its pen)
                EXPECT_EQ(InkBetween(canvas, 1, 20, top, bottom), 0) << where;
                EXPECT_GT(InkBetween(canvas, 22, right, top, bottom), 0) << where;
                ++labels;
                continue;
            }
            const int32_t width = bold.Measure(row.name.View());
            if (width == 0) continue;
            EXPECT_EQ(InkBetween(canvas, 1, 12, top, bottom), 0) << where;
            EXPECT_GT(InkBetween(canvas, 12, right - 72, top, bottom), 0) << where;
            // Between the name's room and the first icon (which starts 10 pixels later).
            EXPECT_EQ(InkBetween(canvas, right - 72, right - 62, top, bottom), 0) << where;
            ++names;
            cut += 12 + width > right - 72;
        }
        EXPECT_GT(names, 0) << pass;
        EXPECT_GT(labels, 0) << pass;
    };
    check("wide");
    // The column narrowed to 120 pixels with its splitter (pressed over the ruler): 30
    // pixels left for a name.
    const int32_t x = timeline->SplitterRect().left + 2, wide = timeline->NameColumnWidth();
    timeline->OnButtonDown(VQPoint(x, 10));
    timeline->OnMouseMove(VQPoint(x + 120 - wide, 10));
    timeline->OnButtonUp(VQPoint(x + 120 - wide, 10));
    ASSERT_EQ(timeline->NameColumnWidth(), 120);
    check("narrow");
    // A name wider than its room is cut at its edge rather than drawn over the icons.
    EXPECT_GT(cut, 0);
}

// A row scrolled partly above the rows area is cut at its edge: the ruler and the
// name column's header stay as they are.
TEST_F(TimelineFixture, PartlyScrolledRowsAreCutAtTheRowsArea) {
    timeline->SetClientSize(800, 80);
    ASSERT_GT(timeline->MaxVerticalOffset(), 5);
    VQMemoryDIB atTop, scrolled;
    ASSERT_TRUE(atTop.Create(800, 80, 32));
    ASSERT_TRUE(scrolled.Create(800, 80, 32));
    VQTimelinePainter::Paint(*timeline, atTop);
    timeline->SetVerticalOffset(5);
    ASSERT_EQ(timeline->VerticalOffset(), 5);
    VQTimelinePainter::Paint(*timeline, scrolled);
    const VQDibCanvas before(atTop), after(scrolled);
    int differing = 0;
    for (int32_t y = 0; y < kRowsTop - 1; ++y)
        for (int32_t x = 0; x < timeline->RowsRight(); ++x) differing += before.PixelAt(x, y) != after.PixelAt(x, y);
    EXPECT_EQ(differing, 0);
    // The rows did move.
    int moved = 0;
    for (int32_t x = 0; x < timeline->RowsRight(); ++x)
        moved += before.PixelAt(x, kRowsTop + 8) != after.PixelAt(x, kRowsTop + 8);
    EXPECT_GT(moved, 0);
}

// Each bar carries its label in the window colour from 7 pixels in, never on its first 5
// pixels (checked on the bars drawn in the kinds' own colours, none of them near white).
TEST_F(TimelineFixture, BarsCarryTheirLabels) {
    VQMemoryDIB frame;
    ASSERT_TRUE(frame.Create(800, 400, 32));
    VQTimelinePainter::Paint(*timeline, frame);
    const VQDibCanvas canvas(frame);
    const auto whitish = [&](int32_t x, int32_t y) {
        const uint32_t c = canvas.PixelAt(x, y);
        return (c & 0xFF) >= 0xF0 && ((c >> 8) & 0xFF) >= 0xF0 && ((c >> 16) & 0xFF) >= 0xF0;
    };
    int checked = 0;
    for (const VQTimeline::Row& row : timeline->Rows()) {
        if (!row.action) continue;
        const KindStyle style = StyleOfKind(row.action->GetKind());
        if (style.dark >= kBarDarkShadow || style.light >= kBarDarkShadow) continue;
        const VQRect bar = timeline->RowInWindow(row);
        if (bar.bottom > timeline->RowsBottom() || bar.left < timeline->TimeAreaLeft() || bar.right >= 800) continue;
        int before = 0, label = 0;
        for (int32_t y = bar.top + 2; y < bar.bottom - 3; ++y) {
            for (int32_t x = bar.left + 1; x < bar.left + 5; ++x) before += whitish(x, y);
            for (int32_t x = bar.left + 5; x < bar.right - 2; ++x) label += whitish(x, y);
        }
        const std::string where = "row " + std::to_string(row.index);
        EXPECT_EQ(before, 0) << where;
        EXPECT_GT(label, 5) << where;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// The runs of columns between left and right that carry ink (pixels other than the
// face) in rows top to bottom, as [first, last] pairs; runs closer than 6 pixels are one
// (the characters of one text).
std::vector<std::pair<int32_t, int32_t>> InkRuns(const VQDibCanvas& canvas, int32_t left, int32_t right, int32_t top,
                                                 int32_t bottom) {
    const uint32_t face = VQTimelineColours().face;
    std::vector<std::pair<int32_t, int32_t>> runs;
    for (int32_t x = left; x < right; ++x) {
        bool ink = false;
        for (int32_t y = top; y < bottom && !ink; ++y) ink = canvas.PixelAt(x, y) != face;
        if (!ink) continue;
        if (!runs.empty() && x - runs.back().second <= 6) runs.back().second = x;
        else runs.emplace_back(x, x);
    }
    return runs;
}

// The x of each second label the ruler should show: one every 100 pixels from time 0 up
// to the duration's end and the time area's right, none left of the time area.
std::vector<int32_t> ExpectedLabelXs(const VQTimeline& timeline) {
    std::vector<int32_t> xs;
    const int32_t x0 = timeline.TimeAreaLeft() - timeline.HorizontalOffset();
    const int32_t end = std::min(x0 + TimeToPixel(timeline.Duration()), timeline.RowsRight());
    for (int32_t x = x0; x <= end; x += kLabelSpacing)
        if (x >= timeline.TimeAreaLeft()) xs.push_back(x);
    return xs;
}

// The ruler labels each second "0.00", "1.00", ... centred on its pixel, in the label
// rows only; the first, centred on the time area's left edge, is cut at the ruler's left
// end. Scrolled, a label whose second lies left of the time area is left out even where
// half of it would fit.
TEST_F(TimelineFixture, RulerLabelsStandCentredOnTheirSeconds) {
    VQDibText& text = VQDibText::Get(VQDibText::Style::kRegular);
    ASSERT_TRUE(text.HasFace());
    // The scene made 3 seconds longer: its first action dragged 300 pixels later.
    const VQTimeline::Row* row = FirstActionRow();
    ASSERT_NE(row, nullptr);
    const VQPoint press = InBar(*row);
    timeline->OnButtonDown(press);
    timeline->OnMouseMove(VQPoint(press.x + 300, press.y));
    timeline->OnButtonUp(VQPoint(press.x + 300, press.y));
    ASSERT_GE(timeline->Duration(), 3.0);
    const int32_t width = text.Measure(u"1.00");
    ASSERT_EQ(text.Measure(u"0.00"), width);
    struct Case {
        int32_t clientWidth, offset;
        size_t labels;
    };
    // 800 wide: every second from 0. With 250 pixels of time, scrolled by 110: time 0
    // lies 110 pixels and 1 second 10 pixels left of the time area, both left out.
    const int32_t narrow = timeline->TimeAreaLeft() + 250 + 16;
    const Case cases[] = {{800, 0, 4}, {narrow, 110, 2}};
    for (const Case& c : cases) {
        timeline->SetClientSize(c.clientWidth, 400);
        timeline->SetHorizontalOffset(c.offset);
        ASSERT_EQ(timeline->HorizontalOffset(), c.offset);
        VQMemoryDIB frame;
        ASSERT_TRUE(frame.Create(c.clientWidth, 400, 32));
        VQTimelineColours colours;
        colours.highlight = colours.face;
        VQTimelinePainter::Paint(*timeline, frame, colours);
        const VQDibCanvas canvas(frame);
        const std::string where = "width " + std::to_string(c.clientWidth);
        // Right of the sunken frame's left edge (its right edge, in highlight, is painted
        // in the face here); the client's frame stands on the time area's last column.
        const int32_t rulerLeft = timeline->TimeAreaLeft() - kNameColumnGap + 1, right = timeline->RowsRight() - 1;
        const std::vector<int32_t> xs = ExpectedLabelXs(*timeline);
        ASSERT_EQ(xs.size(), c.labels) << where;
        const auto runs = InkRuns(canvas, rulerLeft, right, kRulerLabelTop, kRulerLabelBottom);
        std::string found;
        for (const auto& run : runs) found += " " + std::to_string(run.first) + "-" + std::to_string(run.second);
        ASSERT_EQ(runs.size(), xs.size()) << where << " duration " << timeline->Duration() << ", ink at" << found;
        for (size_t i = 0; i < xs.size(); ++i) {
            const auto [first, last] = runs[i];
            const int32_t left = xs[i] - width / 2;
            if (left < rulerLeft) {
                // Cut at the ruler's end, its right part where it belongs.
                EXPECT_GE(first, rulerLeft) << where;
                EXPECT_NEAR(last + 1, left + 1 + width, 2) << where;
                continue;
            }
            EXPECT_NEAR(first + last + 1, 2 * xs[i], 4) << where << " label " << i;
            EXPECT_NEAR(last + 1 - first, width, 2) << where << " label " << i;
        }
        // Above and below the label rows: nothing but the ticks from 22 down.
        EXPECT_TRUE(InkRuns(canvas, rulerLeft, right, kRulerFrameTop + 1, kRulerLabelTop).empty()) << where;
        EXPECT_TRUE(InkRuns(canvas, rulerLeft, right, kRulerLabelBottom, 22).empty()) << where;
    }
}

// The name column's header shows the scene's name in bold from 2 pixels in; a name too
// long for it is cut 72 pixels short of the header's right edge, clear of the column
// icons. A scene without a name is called by its number.
TEST_F(TimelineFixture, HeaderCaptionIsCutBeforeTheColumnIcons) {
    VQDibText& bold = VQDibText::Get(VQDibText::Style::kBold);
    ASSERT_TRUE(bold.HasFace());
    VQPresentationPoint* point = Presentation()->GetCurrentPoint();
    ASSERT_NE(point, nullptr);
    const int32_t right = timeline->NameColumnWidth() - kSplitterWidth;
    struct Case {
        const char16_t* name;
        const char16_t* caption;
    };
    const Case cases[] = {
        {u"Intro", u"Intro"}, {u"Extraordinarilylongscenename", u"Extraordinarilylongscenename"}, {u"", u"Scene: 1"}};
    for (const Case& c : cases) {
        point->SetName(c.name);
        timeline->Refresh();
        ASSERT_EQ(timeline->Caption(), VQString(c.caption));
        VQMemoryDIB frame;
        ASSERT_TRUE(frame.Create(800, 400, 32));
        VQTimelinePainter::Paint(*timeline, frame);
        const VQDibCanvas canvas(frame);
        const VQString caption(c.caption);
        const int32_t width = bold.Measure(caption.View());
        // Off the frame's top line and the band's bottom lines.
        const auto runs = InkRuns(canvas, 1, right - 62, 1, kRulerBottom - 2);
        ASSERT_EQ(runs.size(), 1u) << timeline->Caption().ToUtf8();
        EXPECT_GE(runs[0].first, 2);
        EXPECT_LE(runs[0].first, 3);
        if (2 + width <= right - 72) EXPECT_NEAR(runs[0].second + 1, 2 + width, 2) << caption.ToUtf8();
        else {
            // (a glyph's last column may be blank)
            EXPECT_LE(runs[0].second, right - 73) << caption.ToUtf8();
            EXPECT_GE(runs[0].second, right - 75) << caption.ToUtf8();
        }
    }
}

// The ruler and the header stand on a band closed by a shadow line and a dark shadow line
// at the ruler's bottom. While the end of the time shows, the ruler's time lies in a
// sunken frame from the ruler's left end to 5 pixels past the end and the ticks stand
// below it; scrolled past the end, frame and ticks are gone.
TEST_F(TimelineFixture, RulerAndHeaderBandsAndTheRulersSunkenFrame) {
    const VQTimelineColours colours;
    // 20 pixels of time area: it can be scrolled well past the end.
    const int32_t clientWidth = timeline->TimeAreaLeft() + 20 + 16;
    timeline->SetClientSize(clientWidth, 400);
    const int32_t timeLeft = timeline->TimeAreaLeft(), rulerLeft = timeLeft - kNameColumnGap;
    const int32_t headerRight = timeline->NameColumnWidth() - kSplitterWidth;
    const int32_t duration = TimeToPixel(timeline->Duration());
    ASSERT_GT(duration, 0);
    struct Case {
        int32_t offset;
        bool frame;
    };
    // The end 10 pixels into the time area; 5 pixels left of it, the frame 5 pixels
    // wide; the end 1 pixel too far left for the frame.
    const Case cases[] = {{duration - 10, true}, {duration + 5, true}, {duration + 11 + kNameColumnGap, false}};
    for (const Case& c : cases) {
        timeline->SetHorizontalOffset(c.offset);
        ASSERT_EQ(timeline->HorizontalOffset(), c.offset);
        VQMemoryDIB frame;
        ASSERT_TRUE(frame.Create(clientWidth, 400, 32));
        VQTimelinePainter::Paint(*timeline, frame);
        const VQDibCanvas canvas(frame);
        const std::string where = "offset " + std::to_string(c.offset);
        for (const int32_t x : {1, headerRight - 1, rulerLeft + 2, timeline->RowsRight() - 2}) {
            EXPECT_EQ(canvas.PixelAt(x, kRulerBottom - 3), colours.face) << where << " x " << x;
            EXPECT_EQ(canvas.PixelAt(x, kRulerBottom - 2), colours.shadow) << where << " x " << x;
            EXPECT_EQ(canvas.PixelAt(x, kRulerBottom - 1), colours.darkShadow) << where << " x " << x;
        }
        const int32_t frameRight = kNameColumnGap + timeLeft - c.offset + duration;
        if (!c.frame) {
            for (int32_t x = rulerLeft; x < timeline->RowsRight() - 1; ++x)
                for (int32_t y = 1; y < kRulerBottom - 2; ++y)
                    ASSERT_EQ(canvas.PixelAt(x, y), colours.face) << where << " at " << x << "," << y;
            continue;
        }
        // Dark shadow on the left and top, highlight on the right and bottom.
        EXPECT_EQ(canvas.PixelAt(rulerLeft, kRulerFrameTop), colours.darkShadow) << where;
        EXPECT_EQ(canvas.PixelAt(rulerLeft, kRulerFrameBottom - 2), colours.darkShadow) << where;
        EXPECT_EQ(canvas.PixelAt(frameRight - 2, kRulerFrameTop), colours.darkShadow) << where;
        EXPECT_EQ(canvas.PixelAt(frameRight - 1, kRulerFrameTop), colours.highlight) << where;
        EXPECT_EQ(canvas.PixelAt(rulerLeft, kRulerFrameBottom - 1), colours.highlight) << where;
        EXPECT_EQ(canvas.PixelAt(frameRight - 1, kRulerFrameBottom - 1), colours.highlight) << where;
        EXPECT_EQ(canvas.PixelAt(rulerLeft + 1, kRulerFrameTop + 1), colours.face) << where;
        EXPECT_EQ(canvas.PixelAt(rulerLeft, kRulerFrameTop - 1), colours.face) << where;
        EXPECT_EQ(canvas.PixelAt(rulerLeft, kRulerFrameBottom), colours.face) << where;
        EXPECT_EQ(canvas.PixelAt(frameRight, kRulerFrameTop + 1), colours.face) << where;
    }
    // The end in view: the last tick, at the end, stands from 22 pixels down.
    timeline->SetHorizontalOffset(duration - 10);
    VQMemoryDIB frame;
    ASSERT_TRUE(frame.Create(clientWidth, 400, 32));
    VQTimelinePainter::Paint(*timeline, frame);
    const VQDibCanvas canvas(frame);
    const int32_t lastTick = timeLeft + 10 - (duration % kTickSpacing);
    ASSERT_GE(lastTick, timeLeft);
    EXPECT_NE(canvas.PixelAt(lastTick, kRulerTickDrop), colours.face);
    EXPECT_NE(canvas.PixelAt(lastTick, kRulerTickDrop + kRulerTickLength - 2), colours.face);
    EXPECT_EQ(canvas.PixelAt(lastTick, kRulerTickDrop - 1), colours.face);
}

// Without a presentation the timeline shows only the placeholder's text, centred.
TEST(TimelinePainter, WithoutAPresentationThePlaceholderIsCentred) {
    VQDibText& text = VQDibText::Get(VQDibText::Style::kRegular);
    ASSERT_TRUE(text.HasFace());
    VQTimeline timeline(17, 16);
    timeline.SetClientSize(600, 200);
    VQMemoryDIB frame;
    ASSERT_TRUE(frame.Create(600, 200, 32));
    VQTimelinePainter::Paint(timeline, frame);
    const VQDibCanvas canvas(frame);
    const auto runs = InkRuns(canvas, 0, 600, 0, 200);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(runs[0].first + runs[0].second + 1, 600, 4);
    EXPECT_NEAR(runs[0].second + 1 - runs[0].first, text.Measure(u"No Presentation Available"), 2);
}

}  // namespace
