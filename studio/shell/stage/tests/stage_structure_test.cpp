// The stage window's act map mode and the frame's timeline pane without a display, over
// the sample theme's document: the map shown in place of the scene with its transition,
// an act selected and removed as one undo step, the scene back on leaving; a bar of the
// timeline pane dragged to retime its action as one step.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "foundation/undo/VQUndoManager.h"
#include "players/view/VQPlaybackView.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/studio/VQCPresentation.h"
#include "presentation/studio/VQCPresentationPointAction.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/document/actmap/VQActMapGeometry.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/document/VQDocumentHost.h"
#include "studio/shell/actmap/VQStageActMapView.h"
#include "studio/shell/stage/VQStageLayout.h"
#include "studio/shell/stage/VQStageWindow.h"
#include "studio/shell/timeline/VQAppTimelineToolbar.h"

namespace stage_structure {

constexpr int kMove = 3, kDown = 4, kUp = 5;

class PaneHost : public VQStudioStagePaneHost {
public:
    // Set while the pane repaints: each repaint asks the pane for its pixels at once, as
    // the toolkit's host does.
    VQStudioStagePane* pane = nullptr;
    int repaints = 0;
    int refreshes = 0;
    int32_t cursor = -1;
    std::string text;
    uint32_t timer = 0;
    void RepaintPane(const VQRect& pixels) override {
        ++repaints;
        if (!pane || pixels.right <= pixels.left || pixels.bottom <= pixels.top) return;
        std::vector<uint8_t> rgb(size_t(pixels.right - pixels.left) * size_t(pixels.bottom - pixels.top) * 3);
        pane->CopyPixels(pixels, rgb.data(), size_t(pixels.right - pixels.left) * 3);
    }
    void StartPaneTimer(uint32_t periodMs) override { timer = periodMs; }
    void StopPaneTimer() override { timer = 0; }
    void SetPaneCursor(int32_t cursorId) override { cursor = cursorId; }
    void PostCommand(uint32_t) override {}
    void RefreshCommandStates() override { ++refreshes; }
    void SetPaneText(const std::string& line, int32_t, int32_t, uint32_t) override { text = line; }
    // The display server lets the program move the pointer (X11), or not (Wayland).
    bool canWarp = false;
    std::vector<VQPoint> warps;
    bool CanWarpPanePointer() const override { return canWarp; }
    bool WarpPanePointer(int32_t x, int32_t y) override {
        if (!canWarp) return false;
        warps.emplace_back(x, y);
        return true;
    }
};

struct StructureFixture : ::testing::Test {
    VQDocumentHost documentHost;
    PaneHost paneHost;
    std::unique_ptr<VQAppThemeDoc> doc;
    std::string folder;
    std::vector<VQPresentationLayout*> line;

    void SetUp() override {
        VQStudioResources::Register();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = ::testing::TempDir() + "stage_structure_" + info->name() + "_" + std::to_string(getpid()) + "/";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder + "sample.vqct");
        doc = std::make_unique<VQAppThemeDoc>(documentHost);
        ASSERT_TRUE(doc->LoadThemeFile(VQString::FromUtf8(folder + "sample.vqct"), true, true));
        VQCPresentation* p = doc->GetPresentation();
        ASSERT_TRUE(p->SetOperatingMode(VQCPresentation::kModePresentation));
        {
            // Four acts on a line after the root.
            VQUndoRecordingSuspender quiet;
            VQPresentationLayout* last = p->GetRootLayout();
            while (last->GetChildLayout()) last = last->GetChildLayout();
            for (int i = 0; i < 3; ++i) {
                last = last->AppendChildForSection(p->AddNewSection());
                ASSERT_NE(last, nullptr);
                last->GetSection()->AddNewPoint();
                last->CreateContexts();
            }
            p->RebuildPlaybackChain(nullptr, nullptr, false);
        }
        for (VQPresentationLayout* l = p->GetRootLayout(); l; l = l->GetChildLayout()) line.push_back(l);
    }
    void TearDown() override {
        paneHost.pane = nullptr;
        doc.reset();
        std::filesystem::remove_all(folder);
    }
    size_t UndoCount() const { return doc->GetUndoNames().size(); }
    std::string NewestUndo() const { return doc->GetUndoNames().front().ToUtf8(); }
    // Ticks the pane's timer until the act map's transition is over; answers the ticks.
    static int TickTransition(VQStageWindow& window) {
        int ticks = 0;
        for (; window.GetActMap().IsTransitionRunning() && ticks < 1000; ++ticks) window.OnTimer();
        return ticks;
    }
    static std::vector<uint8_t> Pixels(VQStudioStagePane& pane, const VQRect& r) {
        std::vector<uint8_t> rgb(size_t(r.right - r.left) * size_t(r.bottom - r.top) * 3);
        pane.CopyPixels(r, rgb.data(), size_t(r.right - r.left) * 3);
        return rgb;
    }
};

// The pane point of the middle of an act's box on the map.
VQPoint ActOnPane(VQStageActMapView& view, VQPresentationLayout* layout) {
    const VQActMap& map = view.GetMap();
    const int node = map.Tree().FindLayout(layout);
    EXPECT_GE(node, 0);
    const VQRect& box = map.Tree().nodes[size_t(node)].box;
    return VQPoint((box.left + box.right) / 2 + map.GetPan().x + view.GetArea().left,
                   (box.top + box.bottom) / 2 + map.GetPan().y + view.GetArea().top);
}

TEST_F(StructureFixture, TheActMapReplacesTheSceneAnActIsRemovedAsOneStepAndTheSceneComesBack) {
    VQStageWindow window(paneHost, *doc);
    paneHost.pane = &window;
    window.OnSize(1000, 700);
    const VQRect stage = window.GetStageRect();
    const std::vector<uint8_t> scene = Pixels(window, stage);

    // Entering draws the ten frames of the transition, one a tick, each put on screen, then the map.
    const int before = paneHost.repaints;
    ASSERT_TRUE(window.RunCommand(33391));
    VQStageActMapView& view = window.GetActMap();
    EXPECT_EQ(TickTransition(window), 10);
    ASSERT_TRUE(view.IsShown());
    EXPECT_GE(paneHost.repaints - before, 10);
    EXPECT_EQ(view.GetArea(), VQRect(0, 0, 1000, VQStageLayout::ToolbarRect(1000, 700).top));
    EXPECT_NE(Pixels(window, stage), scene);
    const size_t acts = view.GetMap().Tree().nodes.size();
    EXPECT_GE(acts, line.size());

    // The remove command is off until an act is selected; a click selects the act.
    EXPECT_FALSE(window.GetCommandState(33393)->first);
    const VQPoint act = ActOnPane(view, line[2]);
    window.OnMouse(act.x, act.y, kMove, false, 0);
    EXPECT_EQ(paneHost.cursor, VQActMap::kCursorHover);
    window.OnMouse(act.x, act.y, kDown, true, 0);
    window.OnMouse(act.x, act.y, kUp, false, 0);
    EXPECT_EQ(view.GetMap().SelectedNode(), view.GetMap().Tree().FindLayout(line[2]));
    ASSERT_TRUE(window.GetCommandState(33393)->first);
    const size_t steps = UndoCount();
    const std::string name = line[2]->GetSection()->GetName().ToUtf8();
    ASSERT_TRUE(window.RunCommand(33393));
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(NewestUndo(), "Delete Act: \"" + name + "\"");
    EXPECT_LT(view.GetMap().Tree().nodes.size(), acts);
    EXPECT_EQ(view.GetMap().Tree().FindLayout(line[2]), -1);
    EXPECT_GE(view.GetMap().Tree().FindLayout(line[1]), 0);

    // The undo gives the act back on the map.
    doc->OnUndo(-1);
    window.OnDocumentChanged();
    EXPECT_EQ(view.GetMap().Tree().nodes.size(), acts);

    // Leaving shows the scene again, as the renderer draws it.
    ASSERT_TRUE(window.RunCommand(33390));
    TickTransition(window);
    EXPECT_FALSE(view.IsShown());
    EXPECT_TRUE(Pixels(window, stage) == scene);
    EXPECT_FALSE(window.GetCommandState(33393)->first);
}

TEST_F(StructureFixture, EachTransitionFrameReachesTheScreenBeforeTheNextAndInputWaitsForTheEnd) {
    // Drew all ten frames within one call, so a deferred paint showed only the last one.
    VQStageWindow window(paneHost, *doc);
    window.OnSize(1000, 700);  // the host paints when the test copies the pixels out
    VQStageActMapView& view = window.GetActMap();
    const VQRect area = VQRect(0, 0, 1000, VQStageLayout::ToolbarRect(1000, 700).top);
    ASSERT_TRUE(window.RunCommand(33391));
    ASSERT_TRUE(view.IsTransitionRunning());
    EXPECT_FALSE(view.IsShown());
    EXPECT_EQ(paneHost.timer, 20u);

    // Each tick after a paint draws the next frame: ten frames, each one different.
    std::vector<std::vector<uint8_t>> frames;
    for (int tick = 0; view.IsTransitionRunning() && tick < 100; ++tick) {
        frames.push_back(Pixels(window, area));
        window.OnTimer();
    }
    ASSERT_EQ(frames.size(), 10u);
    EXPECT_EQ(view.GetTransitionFramesPainted(), 10u);
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_NE(frames[i], frames[i - 1]) << "frame " << i;
    EXPECT_TRUE(view.IsShown());
    EXPECT_EQ(paneHost.timer, 0u);

    // Unpainted, a frame waits a few ticks for its paint, then the transition goes on.
    ASSERT_TRUE(window.RunCommand(33390));
    EXPECT_EQ(TickTransition(window), 50);
    EXPECT_FALSE(view.IsShown());

    // A click and a key while the map zooms in are handled after it, in order: the act
    // is selected, then deleted.
    ASSERT_TRUE(window.RunCommand(33391));
    const VQPoint act = ActOnPane(view, line[2]);
    const size_t steps = UndoCount();
    window.OnMouse(act.x, act.y, kMove, false, 0);
    window.OnMouse(act.x, act.y, kDown, true, 0);
    window.OnMouse(act.x, act.y, kUp, false, 0);
    window.OnKey(0x2E, 0, true, 0);
    EXPECT_EQ(UndoCount(), steps);
    TickTransition(window);
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(view.GetMap().Tree().FindLayout(line[2]), -1);

    // A command in the middle of a transition settles it first.
    ASSERT_TRUE(window.RunCommand(33390));
    ASSERT_TRUE(view.IsTransitionRunning());
    ASSERT_TRUE(window.RunCommand(33391));
    EXPECT_FALSE(view.IsShown());
    TickTransition(window);
    EXPECT_TRUE(view.IsShown());
}

TEST_F(StructureFixture, DeleteOnTheMapDeletesTheSelectedActAndAPressOnEmptyMapPans) {
    VQStageWindow window(paneHost, *doc);
    paneHost.pane = &window;
    window.OnSize(1000, 700);
    ASSERT_TRUE(window.RunCommand(33644));
    VQStageActMapView& view = window.GetActMap();
    TickTransition(window);
    ASSERT_TRUE(view.IsShown());
    const VQPoint act = ActOnPane(view, line[3]);
    window.OnMouse(act.x, act.y, kMove, false, 0);
    window.OnMouse(act.x, act.y, kDown, true, 0);
    window.OnMouse(act.x, act.y, kUp, false, 0);
    const size_t steps = UndoCount();
    window.OnKey(0x2E, 0, true, 0);
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(view.GetMap().Tree().FindLayout(line[3]), -1);

    // Below the acts the map pans with the pointer (a press there is no act).
    const VQPoint pan = view.GetMap().GetPan();
    window.OnMouse(500, 640, kMove, false, 0);
    window.OnMouse(500, 640, kDown, true, 0);
    window.OnMouse(440, 640, kMove, true, 0);
    window.OnMouse(440, 640, kUp, false, 0);
    EXPECT_EQ(view.GetMap().GetPan().x, pan.x - 60);
    EXPECT_EQ(UndoCount(), steps + 1);
}

TEST_F(StructureFixture, TheMapsMenuShowsOverASceneAndItsCommandsRun) {
    VQStageWindow window(paneHost, *doc);
    paneHost.pane = &window;
    window.OnSize(1000, 700);
    ASSERT_TRUE(window.RunCommand(33391));
    TickTransition(window);
    VQStageActMapView& view = window.GetActMap();
    const VQActMap& map = view.GetMap();
    const auto pane = [&](int node, const VQRect& r) {
        const VQRect& box = map.Tree().nodes[size_t(node)].box;
        return VQPoint(box.left + (r.left + r.right) / 2 + map.GetPan().x + view.GetArea().left,
                       box.top + (r.top + r.bottom) / 2 + map.GetPan().y + view.GetArea().top);
    };
    // An act with a scene after its own first entry.
    int node = -1;
    for (size_t i = 0; i < map.Tree().nodes.size() && node < 0; ++i)
        if (map.Tree().nodes[i].scenes.size() >= 2) node = int(i);
    ASSERT_GE(node, 0);
    const auto labels = [](const std::vector<VQStudioStageMenuItem>& items) {
        std::vector<std::string> out;
        out.reserve(items.size());
        for (const VQStudioStageMenuItem& item : items) out.push_back(item.label);
        return out;
    };
    const std::vector<std::string> menu = {"Insert New Act", "Remove Selected Act"};

    // Over empty map there is no menu.
    EXPECT_TRUE(window.OnContextMenu(500, 640).empty());
    // Over a scene the menu shows; the act under the pointer is no selection, so Remove
    // Selected Act is off, and Insert New Act hangs a new act below the scene.
    const VQPoint scene = pane(node, map.Tree().nodes[size_t(node)].scenes[1].rect);
    std::vector<VQStudioStageMenuItem> items = window.OnContextMenu(scene.x, scene.y);
    ASSERT_EQ(labels(items), menu);
    EXPECT_TRUE(items[0].enabled);
    EXPECT_FALSE(items[1].enabled);
    const size_t acts = map.Tree().nodes.size(), steps = UndoCount();
    ASSERT_TRUE(window.RunCommand(33392));
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(map.Tree().nodes.size(), acts + 1);
    // Over an act's own first entry the menu shows with Insert New Act off.
    const VQPoint first = pane(node, map.Tree().nodes[size_t(node)].scenes[0].rect);
    items = window.OnContextMenu(first.x, first.y);
    ASSERT_EQ(labels(items), menu);
    EXPECT_FALSE(items[0].enabled);
}

TEST_F(StructureFixture, TheTimelinePaneRetimesADraggedBarAsOneStepAndShowsTheScenesName) {
    VQAppTimelineToolbar pane(paneHost, *doc);
    paneHost.pane = &pane;
    pane.OnSize(800, 300);
    // The scene's name is the timeline's caption, drawn in its header, not laid over the pane.
    EXPECT_FALSE(pane.GetTimeline().Caption().IsEmpty());
    EXPECT_TRUE(paneHost.text.empty());
    const VQTimeline& timeline = pane.GetTimeline();
    const VQTimeline::Row* row = nullptr;
    for (const VQTimeline::Row& r : timeline.Rows())
        if (r.action && !row) row = &r;
    ASSERT_NE(row, nullptr);
    VQPresentationPointAction* action = row->action;
    const uint32_t start = action->GetStartTime();
    const VQRect bar = pane.GetTimeline().RowInWindow(*row);
    const VQPoint press(bar.left + 5, (bar.top + bar.bottom) / 2);
    const size_t steps = UndoCount();
    const int refreshes = paneHost.refreshes;
    pane.OnMouse(press.x, press.y, kDown, true, 0);
    for (int dx = 20; dx <= 100; dx += 20) pane.OnMouse(press.x + dx, press.y, kMove, true, 0);
    pane.OnMouse(press.x + 100, press.y, kUp, false, 0);
    EXPECT_EQ(action->GetStartTime(), start + 1000);
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(NewestUndo(), "Change Action Animation");
    // The others were told of the edit.
    EXPECT_GT(paneHost.refreshes, refreshes);
    // The undo gives the start back, and the pane its rows.
    doc->OnUndo(-1);
    pane.OnDocumentChanged();
    EXPECT_EQ(action->GetStartTime(), start);
}

// A bar dragged left past time 0 stops there; where the display server lets the program
// move the pointer it is put back on the bar where it took it, and where it does not
// (Wayland) nothing is moved: in both the next move is measured from the bar, so the
// drag keeps its grab offset. Without the mend the pane never moved the pointer on X11.
TEST_F(StructureFixture, TheTimelinePanePutsThePointerBackOnTheBarOnlyWhereTheServerAllows) {
    for (const bool canWarp : {true, false}) {
        SCOPED_TRACE(canWarp ? "X11" : "Wayland");
        paneHost.canWarp = canWarp;
        paneHost.warps.clear();
        VQAppTimelineToolbar pane(paneHost, *doc);
        paneHost.pane = &pane;
        pane.OnSize(800, 300);
        const VQTimeline& timeline = pane.GetTimeline();
        const VQTimeline::Row* row = nullptr;
        for (const VQTimeline::Row& r : timeline.Rows())
            if (r.action && !row) row = &r;
        ASSERT_NE(row, nullptr);
        VQPresentationPointAction* action = row->action;
        const uint32_t start = action->GetStartTime();
        const VQRect bar = timeline.RowInWindow(*row);
        const int32_t grab = 7;
        const VQPoint press(bar.left + grab, (bar.top + bar.bottom) / 2);
        pane.OnMouse(press.x, press.y, kDown, true, 0);
        pane.OnMouse(press.x + 100, press.y, kMove, true, 0);
        // Past time 0 (still inside the rows): the bar stops at 0.
        const int32_t left = timeline.RowsLeft() + 1;
        pane.OnMouse(left, press.y, kMove, true, 0);
        ASSERT_EQ(action->GetStartTime(), 0u);
        const VQRect atZero = timeline.BarInWindow(action);
        if (canWarp) {
            ASSERT_FALSE(paneHost.warps.empty());
            EXPECT_EQ(paneHost.warps.back(), VQPoint(atZero.left + grab, press.y));
        } else {
            EXPECT_TRUE(paneHost.warps.empty());
        }
        // From the bar's grab point 30 pixels right: the bar follows by 30 pixels.
        pane.OnMouse(atZero.left + grab + 30, press.y, kMove, true, 0);
        pane.OnMouse(atZero.left + grab + 30, press.y, kUp, false, 0);
        EXPECT_EQ(action->GetStartTime(), 300u);
        EXPECT_EQ(timeline.BarInWindow(action).left + grab, atZero.left + grab + 30);
        doc->OnUndo(-1);
        pane.OnDocumentChanged();
        EXPECT_EQ(action->GetStartTime(), start);
        paneHost.pane = nullptr;
    }
}

// An act of the map dragged onto the stage toolbar below the map and let go there is
// dropped nowhere: it is deleted as one undo step. Without the mend the toolbar took the
// release and the map's drag never ended.
TEST_F(StructureFixture, AnActLetGoOnTheToolbarIsDroppedNowhereAndDeleted) {
    VQStageWindow window(paneHost, *doc);
    paneHost.pane = &window;
    window.OnSize(1000, 700);
    ASSERT_TRUE(window.RunCommand(33391));
    TickTransition(window);
    VQStageActMapView& view = window.GetActMap();
    ASSERT_TRUE(view.IsShown());
    const VQPoint act = ActOnPane(view, line[2]);
    const VQRect toolbar = VQStageLayout::ToolbarRect(1000, 700);
    const VQPoint onToolbar(toolbar.left + 5, toolbar.top + 5);
    const size_t steps = UndoCount();
    const std::string name = line[2]->GetSection()->GetName().ToUtf8();
    window.OnMouse(act.x, act.y, kMove, false, 0);
    window.OnMouse(act.x, act.y, kDown, true, 0);
    window.OnMouse(act.x + 10, act.y, kMove, true, 0);
    window.OnMouse(onToolbar.x, onToolbar.y, kMove, true, 0);
    window.OnMouse(onToolbar.x, onToolbar.y, kUp, false, 0);
    ASSERT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(NewestUndo(), "Delete Act: \"" + name + "\"");
    EXPECT_EQ(view.GetMap().Tree().FindLayout(line[2]), -1);
    EXPECT_FALSE(view.HoldsPointer());
    doc->OnUndo(-1);
    window.OnDocumentChanged();
    EXPECT_GE(view.GetMap().Tree().FindLayout(line[2]), 0);
}

// The toolkit folds pointer moves: the release may come where no move was reported. Let go
// on the toolbar right after moves over the map, the act is still dropped nowhere and
// deleted; let go over the zone after an act right after moves outside, it moves there
// and nothing is deleted. Without the mend the first did nothing and the second deleted
// the act.
TEST_F(StructureFixture, AReleaseCountsWhereItHappensWhateverTheLastMoveReported) {
    struct Case {
        const char* name;
        bool lastMoveInside;
        bool releaseOnToolbar;
        const char* step;
    };
    for (const Case c : {Case{"on the toolbar", true, true, "Delete Act: \""},
                         Case{"after the first act", false, false, "Move Act \""}}) {
        SCOPED_TRACE(c.name);
        VQStageWindow window(paneHost, *doc);
        paneHost.pane = &window;
        window.OnSize(1000, 700);
        ASSERT_TRUE(window.RunCommand(33391));
        TickTransition(window);
        VQStageActMapView& view = window.GetActMap();
        ASSERT_TRUE(view.IsShown());
        const VQActMap& map = view.GetMap();
        const VQPoint act = ActOnPane(view, line[2]);
        VQRect zone = VQActMapGeometry::AfterZone(map.Tree().nodes[size_t(map.Tree().FindLayout(line[0]))].box);
        zone.Offset(map.GetPan());
        zone.Offset(view.GetArea().left, view.GetArea().top);
        const VQRect toolbar = VQStageLayout::ToolbarRect(1000, 700);
        const VQPoint onToolbar(toolbar.left + 5, toolbar.top + 5);
        const VQPoint release =
            c.releaseOnToolbar ? onToolbar : VQPoint((zone.left + zone.right) / 2, (zone.top + zone.bottom) / 2);
        const VQPoint lastMove = c.lastMoveInside ? VQPoint(act.x + 10, act.y) : onToolbar;
        const size_t steps = UndoCount();
        const std::string name = line[2]->GetSection()->GetName().ToUtf8();
        window.OnMouse(act.x, act.y, kMove, false, 0);
        window.OnMouse(act.x, act.y, kDown, true, 0);
        window.OnMouse(act.x + 10, act.y, kMove, true, 0);
        window.OnMouse(lastMove.x, lastMove.y, kMove, true, 0);
        window.OnMouse(release.x, release.y, kUp, false, 0);
        ASSERT_EQ(UndoCount(), steps + 1);
        EXPECT_EQ(NewestUndo(), c.step + name + "\"");
        EXPECT_FALSE(view.HoldsPointer());
        doc->OnUndo(-1);
        window.OnDocumentChanged();
        EXPECT_EQ(UndoCount(), steps);
        paneHost.pane = nullptr;
    }
}

}  // namespace stage_structure
