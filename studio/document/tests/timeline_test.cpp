#include "studio/document/timeline/VQTimeline.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document_test_support.h"
#include "foundation/change/VQChangeListener.h"
#include "foundation/change/VQChangeObject.h"
#include "foundation/image/VQMemoryDIB.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/canvas/VQDibCanvas.h"
#include "studio/document/timeline/VQTimelineGeometry.h"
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

// A bar is drawn in its kind's light colour; a selected actor row in the selection colour.
TEST_F(TimelineFixture, PaintedRowsShowBarsInTheirKindColours) {
    VQMemoryDIB frame;
    ASSERT_TRUE(frame.Create(800, 400, 32));
    const VQTimeline::Row* row = FirstActionRow();
    ASSERT_NE(row, nullptr);
    VQTimelinePainter::Paint(*timeline, frame);
    VQDibCanvas canvas(frame);
    const VQRect bar = timeline->RowInWindow(*row);
    const uint32_t light = StyleOfKind(row->action->GetKind()).light;
    const uint32_t pixel = canvas.PixelAt(bar.left + 3, (bar.top + bar.bottom) / 2);
    if (light < kBarDarkShadow) {
        // 192 of 255 of the kind's colour over the row: within a quarter of it.
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(double((pixel >> shift) & 0xFF), double((light >> shift) & 0xFF), 64.0) << shift;
    }
    EXPECT_NE(pixel, VQTimelineColours().light);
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

}  // namespace
