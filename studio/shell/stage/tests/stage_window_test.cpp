// The stage's window without a display: where the stage lies in its pane, the overlay's
// pixels, and the window over the sample theme's document (what it puts on screen for a
// click, a drag step and a timer tick, and its timer).
#include "studio/shell/stage/VQStageWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "foundation/undo/VQUndoManager.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "player/display/VQRenderDisplayList.h"
#include "players/view/VQPlaybackView.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/studio/VQCPresentation.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/document/actmap/VQActMap.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/document/VQDocumentHost.h"
#include "studio/shell/actmap/VQStageActMapView.h"
#include "studio/shell/stage/VQStageLayout.h"
#include "studio/shell/stage/VQStageOverlayPainter.h"
#include "studio/shell/stage/VQStagePixels.h"
#include "studio/shell/timeline/VQAppTimelineToolbar.h"

namespace {

TEST(StageLayout, TheAspectIsFittedIntoTheRoomAboveTheToolbarAndCentred) {
    struct Case {
        int32_t paneWidth, paneHeight, aspectWidth, aspectHeight;
        VQRect stage;
    };
    const Case cases[] = {
        // Room 788 x 538 (6-pixel margins, 50 for the toolbar): 4:3 is fitted by height;
        // top (600 - 538 - 51) / 2.
        {800, 600, 800, 600, VQRect(41, 5, 758, 543)},
        // A 16:9 aspect in a wide pane is fitted by height and centred across.
        {1920, 1080, 1280, 720, VQRect(55, 5, 1864, 1023)},
        // A tall pane: fitted by width.
        {412, 1000, 400, 300, VQRect(6, 324, 406, 624)},
        // The same aspect as the room: it fills it.
        {412, 362, 400, 300, VQRect(6, 5, 406, 305)},
    };
    for (const Case& c : cases) {
        const std::optional<VQRect> stage =
            VQStageLayout::FitStage(c.paneWidth, c.paneHeight, c.aspectWidth, c.aspectHeight);
        ASSERT_TRUE(stage.has_value()) << c.paneWidth << "x" << c.paneHeight;
        EXPECT_EQ(*stage, c.stage) << c.paneWidth << "x" << c.paneHeight << " for " << c.aspectWidth << "x"
                                   << c.aspectHeight;
    }
    // An aspect without area, or no room left, leaves the stage where it was.
    EXPECT_FALSE(VQStageLayout::FitStage(800, 600, 0, 600));
    EXPECT_FALSE(VQStageLayout::FitStage(800, 600, 800, 0));
    EXPECT_FALSE(VQStageLayout::FitStage(12, 600, 800, 600));
    EXPECT_FALSE(VQStageLayout::FitStage(800, 62, 800, 600));
    EXPECT_EQ(VQStageLayout::ToolbarRect(800, 600), VQRect(0, 550, 800, 600));
}

// A pane of pixels filled with one colour, the overlay painted over it.
struct PaintedPane {
    static constexpr uint32_t kGround = 0x102030;
    VQRect target;
    std::vector<uint8_t> rgb;
    PaintedPane(const VQStageOverlay& overlay, VQPoint origin, const VQRect& clip, const VQRect& target_)
        : target(target_), rgb(size_t(target_.right - target_.left) * size_t(target_.bottom - target_.top) * 3) {
        for (size_t i = 0; i < rgb.size(); i += 3) {
            rgb[i] = 0x10;
            rgb[i + 1] = 0x20;
            rgb[i + 2] = 0x30;
        }
        VQStageOverlayPainter::Paint(overlay, origin, clip, target, rgb.data(), size_t(target.right - target.left) * 3);
    }
    uint32_t At(int32_t x, int32_t y) const {
        const uint8_t* p =
            &rgb[(size_t(y - target.top) * size_t(target.right - target.left) + size_t(x - target.left)) * 3];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
    int Count(uint32_t color) const {
        int n = 0;
        for (int32_t y = target.top; y < target.bottom; ++y)
            for (int32_t x = target.left; x < target.right; ++x) n += At(x, y) == color;
        return n;
    }
};

VQStageOverlay Square(VQStageOverlay::Style style, bool handles) {
    VQStageOverlay overlay;
    overlay.style = style;
    overlay.handles = handles;
    overlay.points = VQStageTransform::HandlePointsOf(10, 10, 50, 40);
    return overlay;
}

TEST(StageOverlay, EachStyleDrawsItsOutlineInItsColourAndOnlyEditingDrawsHandles) {
    const VQRect pane(0, 0, 100, 100);
    // Editing: a solid red outline through the corners, a white-filled circle at each point.
    const PaintedPane editing(Square(VQStageOverlay::kEditing, true), VQPoint(0, 0), pane, pane);
    EXPECT_EQ(editing.At(20, 40), VQStageOverlayPainter::kEditingRgb);  // a point of the bottom edge
    EXPECT_EQ(editing.At(20, 10), VQStageOverlayPainter::kEditingRgb);
    EXPECT_EQ(editing.At(10, 20), VQStageOverlayPainter::kEditingRgb);
    EXPECT_EQ(editing.At(10, 10), VQStageOverlayPainter::kHandleFillRgb);  // a handle's middle
    EXPECT_EQ(editing.At(30, 25), PaintedPane::kGround);                   // inside stays as it was
    EXPECT_EQ(editing.Count(VQStageOverlayPainter::kPlacementRgb), 0);
    // The placement: green.
    const PaintedPane placement(Square(VQStageOverlay::kInitialPlacement, true), VQPoint(0, 0), pane, pane);
    EXPECT_EQ(placement.At(20, 10), VQStageOverlayPainter::kPlacementRgb);
    EXPECT_EQ(placement.Count(VQStageOverlayPainter::kEditingRgb), 0);
    // A plain selection: dotted light blue, no handles (every other pixel of the outline).
    const PaintedPane selected(Square(VQStageOverlay::kSelected, false), VQPoint(0, 0), pane, pane);
    EXPECT_EQ(selected.Count(VQStageOverlayPainter::kHandleFillRgb), 0);
    EXPECT_EQ(selected.Count(VQStageOverlayPainter::kSelectedRgb), (2 * 40 + 2 * 30) / 2);
    // None draws nothing.
    const PaintedPane none(Square(VQStageOverlay::kNone, true), VQPoint(0, 0), pane, pane);
    EXPECT_EQ(none.Count(PaintedPane::kGround), 100 * 100);
}

TEST(StageOverlay, ItStaysInsideTheClipAndTheRowsGivenAndItsBoundsHoldEveryPixelItDraws) {
    const VQStageOverlay overlay = Square(VQStageOverlay::kEditing, true);
    const VQPoint origin(5, 7);
    const VQRect bounds = VQStageOverlayPainter::Bounds(overlay, origin);
    EXPECT_EQ(bounds, VQRect(12, 14, 59, 51));
    // Painted over a large pane, nothing lies outside the bounds.
    const VQRect pane(0, 0, 80, 80);
    const PaintedPane all(overlay, origin, pane, pane);
    int outside = 0;
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 80; ++x)
            if (all.At(x, y) != PaintedPane::kGround &&
                !VQRect(bounds.left, bounds.top, bounds.right - 1, bounds.bottom - 1).PtInRect(VQPoint(x, y)))
                ++outside;
    EXPECT_EQ(outside, 0);
    // A clip that cuts the outline: nothing beyond it; rows of part of the pane only.
    const VQRect clip(0, 0, 30, 80);
    const VQRect part(20, 10, 60, 30);
    const PaintedPane cut(overlay, origin, clip, part);
    EXPECT_EQ(cut.At(25, 17), VQStageOverlayPainter::kEditingRgb);
    for (int32_t y = part.top; y < part.bottom; ++y)
        for (int32_t x = 30; x < part.right; ++x) EXPECT_EQ(cut.At(x, y), PaintedPane::kGround) << x << "," << y;
    EXPECT_TRUE(VQStagePixels::HasPixels(bounds));
    EXPECT_FALSE(VQStagePixels::HasPixels(VQStageOverlayPainter::Bounds(Square(VQStageOverlay::kNone, true), origin)));
}

TEST(StageWindowColours, AShowDarkensTheBackgroundTo85PerCent) {
    EXPECT_EQ(VQStageWindow::PlayingBackground(0xFFFFFF), 0xD8D8D8u);
    EXPECT_EQ(VQStageWindow::PlayingBackground(0x64C800), 0x55AA00u);
    EXPECT_EQ(VQStageWindow::PlayingBackground(0x000000), 0x000000u);
}

// The frame's side, recorded.
class RecordingPaneHost : public VQStudioStagePaneHost {
public:
    std::vector<VQRect> repaints;
    std::vector<uint32_t> posted;
    uint32_t timer = 0;
    int timerStarts = 0;
    int32_t cursor = -1;
    void RepaintPane(const VQRect& pixels) override { repaints.push_back(pixels); }
    void StartPaneTimer(uint32_t periodMs) override {
        timer = periodMs;
        ++timerStarts;
    }
    void StopPaneTimer() override { timer = 0; }
    void SetPaneCursor(int32_t cursorId) override { cursor = cursorId; }
    void PostCommand(uint32_t command) override { posted.push_back(command); }
    // The area of everything asked to be put on screen since the last call.
    int64_t TakeRepaintedArea() {
        int64_t area = 0;
        for (const VQRect& r : repaints) area += int64_t(r.right - r.left) * (r.bottom - r.top);
        repaints.clear();
        return area;
    }
};

// The sample theme's presentation in a document, in the presentation-editing mode, on a
// stage window of 1000 x 700 pixels.
struct StageWindowTest : ::testing::Test {
    VQDocumentHost documentHost;
    RecordingPaneHost paneHost;
    std::unique_ptr<VQAppThemeDoc> doc;
    std::unique_ptr<VQStageWindow> window;
    std::string folder;

    void SetUp() override {
        VQStudioResources::Register();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = ::testing::TempDir() + "stage_window_" + info->name() + "_" + std::to_string(getpid()) + "/";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder + "sample.vqct");
        doc = std::make_unique<VQAppThemeDoc>(documentHost);
        ASSERT_TRUE(doc->LoadThemeFile(VQString::FromUtf8(folder + "sample.vqct"), true, true));
        ASSERT_TRUE(doc->GetPresentation()->SetOperatingMode(VQCPresentation::kModePresentation));
        window = std::make_unique<VQStageWindow>(paneHost, *doc);
        window->OnSize(1000, 700);
    }
    void TearDown() override {
        window.reset();
        doc.reset();
        std::filesystem::remove_all(folder);
    }
    // The actor of the current scene, and its middle in pane pixels.
    VQPlayerDisplayObject* SceneActor() const {
        for (auto* e = doc->GetRenderer()->GetPresentationClip()->GetChildren().GetHead(); e; e = e->next) {
            VQString path;
            e->instance->GetPath(path);
            if (path.Find(u".VQA") >= 0) return e->instance;
        }
        return nullptr;
    }
    VQPoint PaneCentreOf(VQPlayerDisplayObject* object) const {
        object->EnsureBounds();
        const VQRect r = object->GetGlobalRect();
        const VQPoint view = doc->GetRenderer()->StageToView(VQPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        return VQPoint(view.x + window->GetStageRect().left, view.y + window->GetStageRect().top);
    }
    std::vector<uint8_t> Pixels(const VQRect& r) {
        std::vector<uint8_t> rgb(size_t(r.right - r.left) * size_t(r.bottom - r.top) * 3);
        window->CopyPixels(r, rgb.data(), size_t(r.right - r.left) * 3);
        return rgb;
    }
};

TEST_F(StageWindowTest, TheRendererDrawsTheStageAtItsFittedSizeInsideItsFrame) {
    const VQRect stage = window->GetStageRect();
    int32_t w = 0, h = 0;
    doc->GetPresentation()->GetAspect().GetSizeInPixels(w, h);
    EXPECT_EQ(stage, *VQStageLayout::FitStage(1000, 700, w, h));
    EXPECT_EQ(doc->GetRenderer()->GetViewRect(), VQRect(0, 0, stage.right - stage.left, stage.bottom - stage.top));
    // The frame is black; inside it the pane shows the renderer's picture pixel for pixel.
    const std::vector<uint8_t> frame = Pixels(VQRect(stage.left - 1, stage.top + 10, stage.left, stage.top + 11));
    EXPECT_EQ(frame[0] | frame[1] | frame[2], 0);
    const int32_t w2 = stage.right - stage.left, h2 = stage.bottom - stage.top;
    std::vector<uint8_t> picture(size_t(w2) * size_t(h2) * 3);
    ASSERT_TRUE(VQCopyViewPixels(&doc->GetRenderer()->GetMainRasterizer(), VQRect(0, 0, w2, h2), picture.data(),
                                 size_t(w2) * 3));
    EXPECT_TRUE(Pixels(stage) == picture);
    // The still stage keeps no timer.
    EXPECT_FALSE(window->IsTimerRunning());
}

TEST_F(StageWindowTest, AClickSelectsAndPutsOnlyTheOutlinesPlaceOnScreenAndADragStepOnlyWhatMoved) {
    VQPlayerDisplayObject* actor = SceneActor();
    ASSERT_NE(actor, nullptr);
    const VQPoint centre = PaneCentreOf(actor);
    paneHost.TakeRepaintedArea();
    window->OnMouse(centre.x, centre.y, 4, true, 0);
    window->OnMouse(centre.x, centre.y, 5, false, 0);
    EXPECT_FALSE(window->GetEditor().GetSelectedPath().IsEmpty());
    const VQStageOverlay overlay = window->GetEditor().GetOverlay();
    EXPECT_EQ(overlay.style, VQStageOverlay::kInitialPlacement);
    // The outline shows on the stage in green.
    const VQRect stage = window->GetStageRect();
    const VQRect bounds = VQStageOverlayPainter::Bounds(overlay, VQPoint(stage.left, stage.top));
    const std::vector<uint8_t> around = Pixels(bounds);
    int green = 0;
    for (size_t i = 0; i < around.size(); i += 3)
        green += around[i] == 0 && around[i + 1] == 0xFF && around[i + 2] == 0;
    EXPECT_GT(green, 40);

    // The sample's actor covers most of the stage: its right-bottom handle makes it small.
    const VQPoint handle(int32_t(overlay.points[2].x) + stage.left, int32_t(overlay.points[2].y) + stage.top);
    window->OnMouse(handle.x, handle.y, 4, true, 0);
    for (int i = 1; i <= 4; ++i)
        window->OnMouse(handle.x + (centre.x - handle.x) * i / 4, handle.y + (centre.y - handle.y) * i / 4, 3, true, 0);
    window->OnMouse(centre.x, centre.y, 5, false, 0);
    const VQStageOverlay small = window->GetEditor().GetOverlay();
    const VQPoint inside(int32_t(small.points[0].x + small.points[4].x) / 2 + stage.left,
                         int32_t(small.points[0].y + small.points[4].y) / 2 + stage.top);

    // A drag step of the quarter-size actor puts on screen less than half the stage.
    const int64_t stageArea = int64_t(stage.right - stage.left) * (stage.bottom - stage.top);
    paneHost.TakeRepaintedArea();
    window->OnMouse(inside.x, inside.y, 4, true, 0);
    window->OnMouse(inside.x + 20, inside.y + 10, 3, true, 0);
    paneHost.TakeRepaintedArea();
    window->OnMouse(inside.x + 30, inside.y + 15, 3, true, 0);
    const int64_t stepArea = paneHost.TakeRepaintedArea();
    EXPECT_GT(stepArea, 0);
    EXPECT_LT(stepArea * 2, stageArea);
    // Letting go writes the move as one step and puts the whole stage on screen again.
    const size_t steps = doc->GetUndoNames().size();
    window->OnMouse(inside.x + 30, inside.y + 15, 5, false, 0);
    EXPECT_EQ(doc->GetUndoNames().size(), steps + 1);
    EXPECT_GE(paneHost.TakeRepaintedArea(), stageArea);
}

TEST_F(StageWindowTest, PlayingRunsTheTimerAtTheFramePeriodTicksPaintOnlyWhatChangedAndStopEndsIt) {
    EXPECT_TRUE(window->RunCommand(33282));
    EXPECT_TRUE(window->GetEditor().IsPresentationPlaying());
    ASSERT_TRUE(window->IsTimerRunning());
    const int32_t rate = doc->GetRenderer()->GetFrameRate();
    ASSERT_GT(rate, 0);
    EXPECT_EQ(paneHost.timer, std::max<uint32_t>(5, uint32_t(256000 / rate)));
    EXPECT_EQ(window->GetCommandState(33282), std::make_pair(true, true));
    EXPECT_EQ(window->GetCommandState(33288), std::make_pair(true, false));
    // Ticks repaint parts of the stage, never more than it.
    const VQRect stage = window->GetStageRect();
    for (int i = 0; i < 20; ++i) {
        paneHost.repaints.clear();
        window->OnTimer();
        for (const VQRect& r : paneHost.repaints) {
            EXPECT_GE(r.left, stage.left - 1);
            EXPECT_LE(r.right, stage.right + 1);
        }
    }
    EXPECT_TRUE(window->RunCommand(33288));
    EXPECT_FALSE(window->GetEditor().IsPresentationPlaying());
    EXPECT_FALSE(window->IsTimerRunning());
    EXPECT_EQ(paneHost.timer, 0u);
    // A command the stage does not carry is none of its business.
    EXPECT_FALSE(window->GetCommandState(57600).has_value());
    EXPECT_FALSE(window->RunCommand(57600));
}

TEST_F(StageWindowTest, TheToolbarsButtonsPostTheirCommands) {
    // The toolbar lies across the bottom; its face has the nine buttons.
    const VQRect toolbar(0, 650, 1000, 700);
    std::vector<std::pair<uint32_t, VQRect>> tools = window->GetToolBar().GetToolRectangles();
    ASSERT_EQ(tools.size(), 9u);
    for (const auto& [command, rect] : tools) {
        if (command != 33284) continue;
        const int32_t x = (rect.left + rect.right) / 2 + toolbar.left, y = (rect.top + rect.bottom) / 2 + toolbar.top;
        window->OnIdle();
        window->OnMouse(x, y, 3, false, 0);
        window->OnMouse(x, y, 4, true, 0);
        window->OnMouse(x, y, 5, false, 0);
    }
    ASSERT_EQ(paneHost.posted.size(), 1u);
    EXPECT_EQ(paneHost.posted[0], 33284u);
}

TEST_F(StageWindowTest, TheContextMenuOfAnActorSelectsItAndListsItsCommandsWithTheirStates) {
    VQPlayerDisplayObject* actor = SceneActor();
    ASSERT_NE(actor, nullptr);
    const VQPoint centre = PaneCentreOf(actor);
    const std::vector<VQStudioStageMenuItem> items = window->OnContextMenu(centre.x, centre.y);
    EXPECT_FALSE(window->GetEditor().GetSelectedPath().IsEmpty());
    std::vector<uint32_t> commands;
    for (const VQStudioStageMenuItem& item : items) commands.push_back(item.command);
    EXPECT_EQ(commands, (std::vector<uint32_t>{57635, 57634, 57637, 33223, 33224, 33225, 33226, 33337, 33317, 33221}));
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items[9].label, "Delete Actor");
    // The stage's own commands carry the editor's states.
    for (size_t i = 3; i < items.size(); ++i)
        EXPECT_EQ(items[i].enabled, window->GetEditor().IsCommandEnabled(items[i].command)) << items[i].label;
    EXPECT_TRUE(items[9].enabled);

    // Where no actor is (beside the stage): the clipboard's menu, and the selection goes.
    const VQRect stage = window->GetStageRect();
    const std::vector<VQStudioStageMenuItem> empty = window->OnContextMenu(stage.left - 3, stage.top + 5);
    EXPECT_TRUE(window->GetEditor().GetSelectedPath().IsEmpty());
    ASSERT_EQ(empty.size(), 3u);
    EXPECT_EQ(empty[0].label, "Cu&t");
    EXPECT_EQ(empty[2].command, 57637u);
    // In a show no menu opens.
    ASSERT_TRUE(window->RunCommand(33282));
    EXPECT_TRUE(window->OnContextMenu(centre.x, centre.y).empty());
}

// What is chosen on the stage is chosen in the timeline and back, through the document.
TEST_F(StageWindowTest, TheStageAndTheTimelineKeepOneSelection) {
    doc->Activate(true);
    RecordingPaneHost timelineHost;
    VQAppTimelineToolbar pane(timelineHost, *doc);
    pane.OnSize(900, 300);
    const VQTimeline& timeline = pane.GetTimeline();
    VQStageEditor& editor = window->GetEditor();
    VQPlayerDisplayObject* actor = SceneActor();
    ASSERT_NE(actor, nullptr);
    const VQPoint centre = PaneCentreOf(actor);
    const VQRect stage = window->GetStageRect();
    const auto click = [](VQStudioStagePane& target, int32_t x, int32_t y) {
        target.OnMouse(x, y, 4, true, 0);
        target.OnMouse(x, y, 5, false, 0);
    };

    // An actor clicked on the stage: the timeline selects its action.
    click(*window, centre.x, centre.y);
    const int32_t id = editor.GetSelectedActorId();
    ASSERT_NE(id, -1);
    ASSERT_NE(editor.GetSelectedAction(), nullptr);
    EXPECT_EQ(timeline.Selection().action, editor.GetSelectedAction());
    EXPECT_EQ(timeline.Selection().actor, id);
    // Nothing clicked on the stage: nothing in the timeline.
    click(*window, stage.left - 3, stage.top + 5);
    EXPECT_EQ(timeline.Selection().action, nullptr);
    EXPECT_EQ(timeline.Selection().actor, -1);

    const VQTimeline::Row* actorRow = nullptr;
    const VQTimeline::Row* actionRow = nullptr;
    for (const VQTimeline::Row& row : timeline.Rows()) {
        if (row.actorId != id) continue;
        if (!row.action && !actorRow) actorRow = &row;
        if (row.action && !actionRow) actionRow = &row;
    }
    ASSERT_TRUE(actorRow && actionRow);
    const VQRect actorRect = timeline.RowInWindow(*actorRow);
    const VQRect bar = timeline.RowInWindow(*actionRow);
    VQPresentationPointAction* action = actionRow->action;

    // The actor's own row clicked (in the name column, left of its flags): the stage
    // selects the actor.
    click(pane, 20, (actorRect.top + actorRect.bottom) / 2);
    EXPECT_EQ(editor.GetSelectedActorId(), id);
    EXPECT_EQ(timeline.Selection().actor, id);
    // Nothing clicked in the timeline (below the rows): the stage's selection goes.
    click(pane, timeline.TimeAreaLeft() + 30, timeline.RowsBottom() - 2);
    EXPECT_TRUE(editor.GetSelectedPath().IsEmpty());
    EXPECT_EQ(editor.GetSelectedAction(), nullptr);
    // A bar clicked: the stage selects its action and its actor; the click moved nothing.
    const size_t steps = doc->GetUndoNames().size();
    click(pane, bar.left + 3, (bar.top + bar.bottom) / 2);
    EXPECT_EQ(editor.GetSelectedAction(), action);
    EXPECT_EQ(editor.GetSelectedActorId(), id);
    EXPECT_EQ(timeline.Selection().action, action);
    EXPECT_EQ(doc->GetUndoNames().size(), steps);

    // "Delete Selected Actor" of the timeline: the stage deletes the actor as one step.
    click(pane, 20, (actorRect.top + actorRect.bottom) / 2);
    ASSERT_TRUE(pane.GetTimeline().CanDeleteActor());
    EXPECT_TRUE(pane.GetTimeline().DeleteActor());
    EXPECT_EQ(doc->GetUndoNames().size(), steps + 1);
    EXPECT_EQ(doc->GetRenderer()->FindActorClip(id), nullptr);
}

// Undo and redo drop the selection of the stage and of the timeline before they replay;
// hiding the selected actor in the timeline drops it too. The stage kept its selection
// through both (the selection is a path, found again after every replay), and the
// timeline with it.
TEST_F(StageWindowTest, UndoRedoAndHidingTheSelectedActorLeaveNothingSelected) {
    doc->Activate(true);
    RecordingPaneHost timelineHost;
    VQAppTimelineToolbar pane(timelineHost, *doc);
    pane.OnSize(900, 300);
    const VQTimeline& timeline = pane.GetTimeline();
    VQStageEditor& editor = window->GetEditor();
    VQPlayerDisplayObject* actor = SceneActor();
    ASSERT_NE(actor, nullptr);
    const VQPoint centre = PaneCentreOf(actor);
    const auto selectOnStage = [&] {
        window->OnMouse(centre.x, centre.y, 4, true, 0);
        window->OnMouse(centre.x, centre.y, 5, false, 0);
        ASSERT_NE(editor.GetSelectedActorId(), -1);
        ASSERT_NE(timeline.Selection().action, nullptr);
    };
    const auto expectNothingSelected = [&](const char* after) {
        EXPECT_TRUE(editor.GetSelectedPath().IsEmpty()) << after;
        EXPECT_EQ(editor.GetSelectedAction(), nullptr) << after;
        EXPECT_EQ(timeline.Selection().action, nullptr) << after;
        EXPECT_EQ(timeline.Selection().actor, -1) << after;
        EXPECT_EQ(timeline.Selection().row, -1) << after;
    };

    ASSERT_NO_FATAL_FAILURE(selectOnStage());
    const int32_t id = editor.GetSelectedActorId();
    // A step that leaves the actor where it is (its master layout flag).
    {
        VQUndoTransaction step(u"Toggle Actor Master Layout");
        doc->GetPresentation()->ToggleActorFlags(id, VQTimeline::kActorMasterLayout);
    }
    EXPECT_EQ(editor.GetSelectedActorId(), id);
    doc->OnUndo(-1);
    window->OnDocumentChanged();
    pane.OnDocumentChanged();
    expectNothingSelected("undo");
    ASSERT_NO_FATAL_FAILURE(selectOnStage());
    doc->OnRedo(-1);
    window->OnDocumentChanged();
    pane.OnDocumentChanged();
    expectNothingSelected("redo");

    // The selected actor's hide icon in the timeline.
    ASSERT_NO_FATAL_FAILURE(selectOnStage());
    const VQTimeline::Row* row = nullptr;
    for (const VQTimeline::Row& r : timeline.Rows())
        if (!row && !r.action && r.actorId == id) row = &r;
    ASSERT_NE(row, nullptr);
    const VQRect actorRow = timeline.RowInWindow(*row);
    const int32_t hideX = timeline.SplitterRect().left - 64 + 10;
    pane.OnMouse(hideX, (actorRow.top + actorRow.bottom) / 2, 4, true, 0);
    pane.OnMouse(hideX, (actorRow.top + actorRow.bottom) / 2, 5, false, 0);
    ASSERT_TRUE(doc->GetPresentation()->TestActorFlags(id, VQTimeline::kActorHidden));
    expectNothingSelected("hidden");
}

// The status bar's zoom slider zooms the stage, and scales the act map while it shows.
TEST_F(StageWindowTest, TheZoomSliderZoomsTheStageOrScalesTheActMap) {
    VQStageEditor& editor = window->GetEditor();
    EXPECT_EQ(window->GetZoomSliderPosition(), 100);
    EXPECT_TRUE(window->OnZoomSlider(50));
    EXPECT_EQ(editor.GetZoom(), 50);
    EXPECT_EQ(window->GetZoomSliderPosition(), 50);
    EXPECT_FALSE(window->OnZoomSlider(50));
    // Never below 15 percent.
    EXPECT_TRUE(window->OnZoomSlider(5));
    EXPECT_EQ(editor.GetZoom(), 15);
    EXPECT_EQ(window->GetZoomSliderPosition(), 15);

    // In the act map the slider is the map's scale, in percent; the stage keeps its zoom.
    ASSERT_TRUE(window->RunCommand(33391));
    ASSERT_TRUE(editor.IsActMapShown());
    VQCPresentation* p = doc->GetPresentation();
    EXPECT_TRUE(window->OnZoomSlider(40));
    EXPECT_NEAR(p->GetPreviewScale(), 0.40, 1e-9);
    EXPECT_EQ(window->GetZoomSliderPosition(), 40);
    EXPECT_FALSE(window->OnZoomSlider(40));
    // A scale whose hundredfold lies just below a whole number stands at that number.
    EXPECT_TRUE(window->OnZoomSlider(29));
    EXPECT_EQ(window->GetZoomSliderPosition(), 29);
    EXPECT_FALSE(window->OnZoomSlider(29));
    EXPECT_TRUE(window->OnZoomSlider(1));
    EXPECT_NEAR(p->GetPreviewScale(), 0.05, 1e-9);
    EXPECT_EQ(window->GetZoomSliderPosition(), 5);
    EXPECT_EQ(editor.GetZoom(), 15);
}

// The timeline's context menu: the press selects what it is on, the two items follow the
// selection, and Delete Sequence Action removes the action as one step. Its tips.
TEST_F(StageWindowTest, TheTimelinesMenuAndTipsFollowWhatThePointerIsOn) {
    doc->Activate(true);
    RecordingPaneHost timelineHost;
    VQAppTimelineToolbar pane(timelineHost, *doc);
    pane.OnSize(900, 300);
    const VQTimeline& timeline = pane.GetTimeline();
    const VQTimeline::Row* actorRow = nullptr;
    const VQTimeline::Row* actionRow = nullptr;
    for (const VQTimeline::Row& row : timeline.Rows()) {
        if (!row.action && !actorRow) actorRow = &row;
        if (row.action && !actionRow && actorRow && row.actorId == actorRow->actorId) actionRow = &row;
    }
    ASSERT_TRUE(actorRow && actionRow);
    const VQRect bar = timeline.RowInWindow(*actionRow);
    const VQRect actorRect = timeline.RowInWindow(*actorRow);
    const VQPoint onBar(bar.left + 3, (bar.top + bar.bottom) / 2);
    const VQPoint onActor(20, (actorRect.top + actorRect.bottom) / 2);
    VQPresentationPointAction* action = actionRow->action;
    struct Case {
        VQPoint point;
        bool actionEnabled, actorEnabled;
        std::string tip;
    } cases[] = {
        {onBar, true, false, "Action Timing"},
        {onActor, false, true, "Actor Stacking"},
        {VQPoint(timeline.TimeAreaLeft() + 30, timeline.RowsBottom() - 2), false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        const std::vector<VQStudioStageMenuItem> items = pane.OnContextMenu(c.point.x, c.point.y);
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[0].label, "Delete Sequence Action");
        EXPECT_EQ(items[0].command, 33339u);
        EXPECT_EQ(items[1].command, 0u);
        EXPECT_EQ(items[2].label, "Delete Selected Actor\tCtrl+Del");
        EXPECT_EQ(items[2].command, 33221u);
        EXPECT_EQ(items[0].enabled, c.actionEnabled);
        EXPECT_EQ(items[2].enabled, c.actorEnabled);
        EXPECT_TRUE(items[0].paneCommand && items[2].paneCommand);
        EXPECT_EQ(pane.GetCommandState(33339), std::make_pair(c.actionEnabled, false));
        // The stage follows what the menu's press chose (an actor row: the actor).
        if (c.actionEnabled) EXPECT_EQ(window->GetEditor().GetSelectedAction(), action);
        else if (c.actorEnabled) EXPECT_EQ(window->GetEditor().GetSelectedActorId(), actorRow->actorId);
        else EXPECT_TRUE(window->GetEditor().GetSelectedPath().IsEmpty());
        pane.OnMouse(c.point.x, c.point.y, 3, false, 0);
        const std::string tip = pane.TooltipAt(c.point.x, c.point.y);
        EXPECT_EQ(tip.substr(0, tip.find('\n')), c.tip);
    }
    EXPECT_EQ(pane.TooltipAt(onBar.x, onBar.y), "");
    pane.OnMouse(onBar.x, onBar.y, 3, false, 0);
    EXPECT_EQ(pane.TooltipAt(onBar.x, onBar.y),
              "Action Timing\nClick and drag the action timing horizontally to adjust when the action begins to play.");

    // Delete Sequence Action on the bar's action: one step, the selection gone on both sides.
    pane.OnContextMenu(onBar.x, onBar.y);
    const size_t steps = doc->GetUndoNames().size();
    EXPECT_TRUE(pane.RunCommand(33339));
    EXPECT_EQ(doc->GetUndoNames().size(), steps + 1);
    EXPECT_EQ(timeline.Selection().action, nullptr);
    EXPECT_EQ(window->GetEditor().GetSelectedAction(), nullptr);
    EXPECT_FALSE(pane.RunCommand(33339));
    for (const VQTimeline::Row& row : timeline.Rows()) EXPECT_NE(row.action, action);
}

// In the act map the tooltip names the act under the pointer.
TEST_F(StageWindowTest, TheActMapsTooltipNamesTheActUnderThePointer) {
    EXPECT_EQ(window->TooltipAt(500, 300), "");
    ASSERT_TRUE(window->RunCommand(33391));
    // The size settles the map's transition at once.
    window->OnSize(1000, 700);
    VQStageActMapView& view = window->GetActMap();
    const VQActMap& map = view.GetMap();
    ASSERT_GE(map.Tree().root, 0);
    const VQActMapNode& root = map.Tree().nodes[size_t(map.Tree().root)];
    ASSERT_NE(root.section, nullptr);
    const VQPoint pan = map.GetPan();
    const VQRect area = view.GetArea();
    const int32_t x = area.left + pan.x + (root.box.left + root.box.right) / 2;
    const int32_t y = area.top + pan.y + (root.box.top + root.box.bottom) / 2;
    window->OnMouse(x, y, 3, false, 0);
    EXPECT_EQ(window->TooltipAt(x, y), root.section->GetName().ToUtf8());
    EXPECT_FALSE(window->TooltipAt(x, y).empty());
    // Away from every act: none.
    window->OnMouse(area.left + 1, area.bottom - 2, 3, false, 0);
    EXPECT_EQ(window->TooltipAt(area.left + 1, area.bottom - 2), "");
}

}  // namespace
