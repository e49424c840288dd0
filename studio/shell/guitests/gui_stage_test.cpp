// The stage editor in the Studio as a user meets it: the real program in a virtual X
// server with a window manager, driven by xdotool. The stage is compared with the
// headless renderer's picture of the same scene, made here from a document of the test's
// own (before the edits and after undoing them all).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/undo/VQUndoManager.h"
#include "player/headless/VQEngineSession.h"
#include "players/tests/gui_support.h"
#include "players/view/VQPlaybackView.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/data/VQActionTransformData.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/section/VQPresentationAspect.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/section/VQPresentationPoint.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/stage/VQPresentationCommands.h"
#include "studio/document/stage/VQStageEditor.h"
#include "studio/document/stage/VQStageHost.h"
#include "studio/document/stage/VQStageTransform.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/guitests/gui_studio_fixture.h"

namespace {

using namespace gui_studio;

constexpr int kDoubleClickPause = 600;  // ms: longer than the desktop's double-click time

class GuiStageTest : public StageWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StageWindowTest::SetUp());
        // The Studio reads the theme from its Themes folder; the test's document has a copy
        // of its own (a storage file open for reading is locked against other openers).
        ASSERT_NO_FATAL_FAILURE(LoadOwnPresentation());
        ASSERT_NO_FATAL_FAILURE(SaveDocument("Stage.vqcs"));
        OpenStageEditor();
    }
    std::string talk() const { return folder / "Stage.vqcs"; }
    std::unique_ptr<gui_test::Process> Start() { return StartOn(talk()); }
    // Starts the Studio on the test's document and waits for its stage in presentation
    // editing; answers the Studio's window (0 when it did not come).
    unsigned long StartOnStage(std::unique_ptr<gui_test::Process>& studio) {
        studio = Start();
        const unsigned long window = display->WaitForWindow(" - Stage\\.vqcs$", kWait);
        EXPECT_NE(window, 0u) << studio->Log();
        if (!window || !WaitForState("stage-mode", "11")) return 0;
        // Places are read once the frame has laid its panes out for the window's size.
        if (!WaitForState("layout-final", "1")) return 0;
        return window;
    }
    // The stage's screen rectangle (x, y, width, height).
    std::vector<int> StageOnScreen() {
        auto state = State();
        const std::vector<int> place = Numbers(state["place"]), pane = Numbers(state["stage-place"]),
                               rect = Numbers(state["stage-rect"]);
        return {place[0] + pane[0] + rect[0], place[1] + pane[1] + rect[1], rect[2] - rect[0], rect[3] - rect[1]};
    }
    // The overlay's eight points (pane pixels) from the state.
    std::vector<std::pair<int, int>> OverlayPoints() {
        const std::vector<int> n = Numbers(State()["stage-overlay"]);
        std::vector<std::pair<int, int>> points;
        for (size_t i = 2; i + 1 < n.size(); i += 2) points.emplace_back(n[i], n[i + 1]);
        return points;
    }
    // A drag with keys held ("shift", "ctrl") throughout.
    void Drag(std::pair<int, int> from, std::pair<int, int> to, const std::string& held = "") {
        DragMotion motion;
        motion.held = held;
        StageWindowTest::Drag(from, to, motion);
    }
    // The screen's stage shows the headless picture (waiting for it to settle), but for
    // the selection's outline and handles drawn over it: pixels within 5 of the outline
    // are left out.
    void ExpectStageShowsHeadless(const std::string& what) {
        // The stage page is laid out once the docking frame has placed its panes.
        ASSERT_TRUE(WaitForState("stage-rect", [](const std::string& v) {
            const std::vector<int> r = Numbers(v);
            return r.size() == 4 && r[2] > r[0] && r[3] > r[1];
        })) << State()["stage-rect"];
        size_t differing = 0, compared = 0;
        for (int attempt = 0; attempt < kWait / 250; ++attempt) {
            const std::vector<int> s = StageOnScreen();
            const gui_test::Picture expected = Headless(s[2], s[3]);
            gui_test::Picture screen;
            std::string error;
            ASSERT_TRUE(display->Screenshot(screen, error)) << error;
            const gui_test::Picture shown = screen.Crop(s[0], s[1], s[2], s[3]);
            std::vector<std::pair<int, int>> outline;
            if (State()["stage-overlay"].rfind("0 ", 0) != 0) {
                const std::vector<int> rect = Numbers(State()["stage-rect"]);
                for (const auto& [x, y] : OverlayPoints()) outline.emplace_back(x - rect[0], y - rect[1]);
            }
            differing = compared = 0;
            for (int y = 0; y < s[3]; ++y) {
                for (int x = 0; x < s[2]; ++x) {
                    if (NearOutline(outline, x, y)) continue;
                    ++compared;
                    const size_t i = (size_t(y) * size_t(s[2]) + size_t(x)) * 3;
                    for (int c = 0; c < 3; ++c) {
                        if (std::abs(int(shown.rgb[i + c]) - int(expected.rgb[i + c])) > 2) {
                            ++differing;
                            break;
                        }
                    }
                }
            }
            if (differing * 500 < compared) break;
            gui_test::Pause(250);
        }
        EXPECT_LT(differing * 500, compared) << what << ": " << differing << " of " << compared << " differ";
    }
    static bool NearOutline(const std::vector<std::pair<int, int>>& outline, int x, int y) {
        for (size_t i = 0; i < outline.size(); ++i) {
            const auto [ax, ay] = outline[i];
            const auto [bx, by] = outline[(i + 1) % outline.size()];
            const double dx = bx - ax, dy = by - ay, length = dx * dx + dy * dy;
            const double t = length > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length, 0.0, 1.0) : 0.0;
            const double px = ax + t * dx - x, py = ay + t * dy - y;
            if (px * px + py * py <= 25.0) return true;
        }
        return false;
    }
    // The middle of the overlay's bounds, in pane pixels.
    std::pair<int, int> OverlayMiddle() {
        const auto p = OverlayPoints();
        int left = p[0].first, right = p[0].first, top = p[0].second, bottom = p[0].second;
        for (const auto& [x, y] : p) {
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        return {(left + right) / 2, (top + bottom) / 2};
    }

    // The overlay's bounds (left, top, right, bottom), in pane pixels.
    std::vector<int> OverlayBounds() {
        const auto p = OverlayPoints();
        std::vector<int> b{p.at(0).first, p.at(0).second, p.at(0).first, p.at(0).second};
        for (const auto& [x, y] : p) {
            b[0] = std::min(b[0], x);
            b[1] = std::min(b[1], y);
            b[2] = std::max(b[2], x);
            b[3] = std::max(b[3], y);
        }
        return b;
    }
    // The angle of the outline's top edge (left-top to right-top), clockwise on the screen.
    double OverlayAngle() {
        const auto p = OverlayPoints();
        return std::atan2(double(p.at(4).second - p.at(2).second), double(p.at(4).first - p.at(2).first)) * 180.0 /
               M_PI;
    }
    // Selects the actor in the middle of the stage for editing its placement (the green
    // outline with handles); answers the stage's middle.
    std::pair<int, int> SelectMiddleActor() {
        const std::vector<int> rect = Numbers(State()["stage-rect"]);
        const std::pair<int, int> middle((rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2);
        Click(Screen(middle.first, middle.second));
        EXPECT_TRUE(WaitForState("stage-overlay", [](const std::string& v) { return v.rfind("3 1 ", 0) == 0; }))
            << State()["stage-overlay"];
        return middle;
    }
    // Waits until the overlay is no longer the one given (the model took a drag's end).
    bool WaitForOverlayChange(const std::string& before) {
        return WaitForState("stage-overlay",
                            [&](const std::string& v) { return v != before && v.rfind("3 1 ", 0) == 0; });
    }
};

TEST_F(GuiStageTest, ClickSelectsADragMovesAsOneStepUndoGivesTheStageBackAndShiftDeleteDeletes) {
    auto studio = Start();
    const unsigned long window = display->WaitForWindow(" - Stage\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("stage-mode", "11")) << studio->Log();
    // Places are read once the frame has laid its panes out for the window's size.
    ASSERT_TRUE(WaitForState("layout-final", "1")) << studio->Log();
    // The stage as the headless renderer draws the scene.
    ExpectStageShowsHeadless("the first scene");
    const size_t start = UndoCount();

    // A click in the middle selects the scene's actor: its placement's outline, green,
    // with handles.
    const std::vector<int> rect = Numbers(State()["stage-rect"]);
    const std::pair<int, int> middle((rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2);
    Click(Screen(middle.first, middle.second));
    ASSERT_TRUE(WaitForState("stage-overlay", [](const std::string& v) { return v.rfind("3 1 ", 0) == 0; }))
        << State()["stage-overlay"];
    EXPECT_NE(State()["stage-selected"], "-");
    // A press within the double-click time of a click is a double click (which enters the
    // act map off a text field): each drag starts later.
    gui_test::Pause(kDoubleClickPause);

    // A drag of 2 pixels is no move; one of 40 moves the actor as one step.
    Drag(Screen(middle.first, middle.second), Screen(middle.first + 2, middle.second + 2));
    gui_test::Pause(kDoubleClickPause);
    EXPECT_EQ(UndoCount(), start);
    Drag(Screen(middle.first, middle.second), Screen(middle.first + 40, middle.second + 30));
    EXPECT_EQ(WaitForUndoCount(start + 1).rfind("Transform Actor: ", 0), 0u);
    // The outline went along with the actor.
    EXPECT_GT(OverlayMiddle().first, middle.first + 20);
    EXPECT_GT(OverlayMiddle().second, middle.second + 15);

    // The undo gives the first picture again.
    ASSERT_TRUE(display->Key(window, "alt+e u"));
    WaitForUndoCount(start);
    EXPECT_EQ(UndoCount(), start);
    ExpectStageShowsHeadless("the first scene after the undos");

    // Shift+Delete deletes the selected actor from every scene, one step.
    Click(Screen(middle.first, middle.second));
    ASSERT_TRUE(WaitForState("stage-overlay", [](const std::string& v) { return v.rfind("3 1 ", 0) == 0; }));
    ASSERT_TRUE(display->Key(window, "shift+Delete"));
    EXPECT_EQ(WaitForUndoCount(start + 1).rfind("Delete Actor", 0), 0u);
    EXPECT_EQ(State()["stage-selected"], "-");

    // Leaving asks to save the changes; "Yes" is the default.
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    const unsigned long ask = display->WaitForWindow("^Corvantide Studio$", kWait);
    ASSERT_NE(ask, 0u);
    ASSERT_TRUE(display->Key(ask, "Return"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
}

TEST_F(GuiStageTest, TheToolbarsButtonsMoveToTheNextSceneAndBackEachOneStep) {
    auto studio = Start();
    const unsigned long window = display->WaitForWindow(" - Stage\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("stage-mode", "11")) << studio->Log();
    // Places are read once the frame has laid its panes out for the window's size.
    ASSERT_TRUE(WaitForState("layout-final", "1")) << studio->Log();
    ASSERT_TRUE(WaitForState("stage-tool-33284", [](const std::string& v) { return !v.empty(); }));
    // The frame has its place on the screen once the stage shows there.
    ExpectStageShowsHeadless("the first scene");
    const auto tool = [&](uint32_t command) {
        const std::vector<int> at = Numbers(State()["stage-tool-" + std::to_string(command)]);
        return Screen(at.at(0), at.at(1));
    };
    EXPECT_EQ(State()["stage-scene"], "0");
    Click(tool(33284));
    EXPECT_EQ(WaitForUndoCount(1), "Go to Next Scene");
    EXPECT_EQ(State()["stage-scene"], "1");
    Click(tool(33285));
    EXPECT_EQ(WaitForUndoCount(2), "Go to Previous Scene");
    EXPECT_EQ(State()["stage-scene"], "0");
    ExpectStageShowsHeadless("the first scene again");

    // Leaving may ask to save the scene changes; "Yes" is the default.
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    if (const unsigned long ask = display->WaitForWindow("^Corvantide Studio$", 10000)) {
        ASSERT_TRUE(display->Key(ask, "Return"));
    }
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
}

// The handles with Shift and Ctrl held, and the rotate zone with Shift, give what the
// editor's resize and rotation rules give for the same press and release.
TEST_F(GuiStageTest, ShiftAndCtrlOnTheHandlesAndTheRotateZoneFollowTheEditorsRules) {
    std::unique_ptr<gui_test::Process> studio;
    const unsigned long window = StartOnStage(studio);
    ASSERT_NE(window, 0u);
    ExpectStageShowsHeadless("the first scene");
    const size_t start = UndoCount();
    SelectMiddleActor();
    const std::vector<int> before = OverlayBounds();
    ASSERT_GT(before[2] - before[0], 40);
    ASSERT_GT(before[3] - before[1], 40);
    // The bounds the editor's resize gives for a handle dragged by (dx, dy).
    const auto expected = [&](int handle, int dx, int dy, bool ctrl, bool shift) {
        const VQStageTransform::ResizeResult r =
            VQStageTransform::Resize(handle, before[0], before[1], before[2], before[3], dx, dy, ctrl, shift);
        EXPECT_TRUE(r.applies);
        const double x0 = r.originX + r.factorX * before[0], x1 = r.originX + r.factorX * before[2];
        const double y0 = r.originY + r.factorY * before[1], y1 = r.originY + r.factorY * before[3];
        return std::vector<double>{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    };
    const auto expectBounds = [&](const std::vector<double>& want, const std::string& what) {
        const std::vector<int> got = OverlayBounds();
        for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 2.5) << what << ", side " << i;
    };
    const auto undo = [&] {
        ASSERT_TRUE(display->Key(window, "alt+e u"));
        WaitForUndoCount(start);
        // Undo drops the selection; the actor chosen again is where it was.
        ASSERT_TRUE(WaitForState("stage-selected", "-")) << State()["stage-selected"];
        SelectMiddleActor();
        ASSERT_TRUE(WaitForState("stage-overlay", [&](const std::string& v) {
            return v.rfind("3 1 ", 0) == 0 && OverlayBounds() == before;
        })) << State()["stage-overlay"];
        // The next press is no double click.
        gui_test::Pause(kDoubleClickPause);
    };

    // Shift on the right-bottom handle keeps the proportions from the axis moved more.
    std::string overlay = State()["stage-overlay"];
    Drag(Screen(before[2], before[3]), Screen(before[2] + 60, before[3] + 10), "shift");
    EXPECT_EQ(WaitForUndoCount(start + 1).rfind("Transform Actor: ", 0), 0u);
    ASSERT_TRUE(WaitForOverlayChange(overlay));
    expectBounds(expected(3, 60, 10, false, true), "Shift on the right-bottom handle");
    undo();

    // Ctrl on the right middle handle resizes about the centre.
    overlay = State()["stage-overlay"];
    const int middleY = (before[1] + before[3]) / 2;
    Drag(Screen(before[2], middleY), Screen(before[2] + 30, middleY), "ctrl");
    EXPECT_EQ(WaitForUndoCount(start + 1).rfind("Transform Actor: ", 0), 0u);
    ASSERT_TRUE(WaitForOverlayChange(overlay));
    expectBounds(expected(4, 30, 0, true, false), "Ctrl on the right middle handle");
    undo();

    // Shift in the right-bottom corner's rotate zone turns about the centre in steps of
    // 22.5 degrees: a drag of 31 degrees gives 22.5.
    overlay = State()["stage-overlay"];
    const std::pair<int, int> press(before[2] + 8, before[3] - 8);
    const VQStagePoint centre{(before[0] + before[2]) / 2.0, (before[1] + before[3]) / 2.0};
    const double turn = 31.0 * M_PI / 180.0, ux = press.first - centre.x, uy = press.second - centre.y;
    const std::pair<int, int> release(int(std::lround(centre.x + ux * std::cos(turn) - uy * std::sin(turn))),
                                      int(std::lround(centre.y + ux * std::sin(turn) + uy * std::cos(turn))));
    double raw = 0;
    ASSERT_TRUE(VQStageTransform::DragRotation({double(press.first), double(press.second)},
                                               {double(release.first), double(release.second)}, centre, raw));
    const double snapped = VQStageTransform::SnapRotation(raw, VQStageTransform::RotationStep(true));
    ASSERT_DOUBLE_EQ(snapped, 22.5);
    Drag(Screen(press.first, press.second), Screen(release.first, release.second), "shift");
    EXPECT_EQ(WaitForUndoCount(start + 1).rfind("Transform Actor: ", 0), 0u);
    ASSERT_TRUE(WaitForOverlayChange(overlay));
    EXPECT_NEAR(OverlayAngle(), snapped, 1.5);
    undo();

    Quit(window, *studio);  // "Yes" (the default) saves the changes when asked
}

// Quick clicks on a toolbar button each run its command: the toolkit reports the second
// of a quick pair as a double click and the third as a triple click.
TEST_F(GuiStageTest, ThreeQuickClicksOnNextMoveThreeScenes) {
    std::unique_ptr<gui_test::Process> studio;
    const unsigned long window = StartOnStage(studio);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitForState("stage-tool-33284", [](const std::string& v) { return !v.empty(); }));
    ExpectStageShowsHeadless("the first scene");
    const std::vector<int> at = Numbers(State()["stage-tool-33284"]);
    const std::pair<int, int> next = Screen(at.at(0), at.at(1));
    EXPECT_EQ(State()["stage-scene"], "0");
    Xdotool({"mousemove", std::to_string(next.first), std::to_string(next.second), "sleep", "0.3", "click", "--repeat",
             "3", "--delay", "80", "1"});
    EXPECT_EQ(WaitForUndoCount(3), "Go to Next Scene");
    EXPECT_EQ(State()["stage-scene"], "3");

    Quit(window, *studio);  // "Yes" (the default) saves the changes when asked
}

// A right click on the actor selects it and opens its menu; its last item deletes it.
TEST_F(GuiStageTest, TheActorsContextMenuDeletesIt) {
    std::unique_ptr<gui_test::Process> studio;
    const unsigned long window = StartOnStage(studio);
    ASSERT_NE(window, 0u);
    ExpectStageShowsHeadless("the first scene");
    const size_t start = UndoCount();
    const std::vector<int> rect = Numbers(State()["stage-rect"]);
    const std::pair<int, int> middle = Screen((rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2);
    const size_t windows = display->CountVisibleWindows();
    Xdotool({"mousemove", std::to_string(middle.first), std::to_string(middle.second), "sleep", "0.2", "click", "3"});
    ASSERT_TRUE(WaitForState("stage-selected", [](const std::string& v) { return !v.empty() && v != "-"; }));
    // The menu takes the keys once it is open: the last item is "Delete Actor".
    ASSERT_TRUE(gui_test::WaitUntil([&] { return display->CountVisibleWindows() > windows; }, kWait))
        << "no menu opened";
    Xdotool({"key", "Up", "sleep", "0.2", "key", "Return"});
    EXPECT_EQ(WaitForUndoCount(start + 1).rfind("Delete Actor", 0), 0u);
    EXPECT_EQ(State()["stage-selected"], "-");

    Quit(window, *studio);  // "Yes" (the default) saves the changes when asked
}

// A transform action's tools come to the front of the ribbon while it is edited and go
// when the selection does.
TEST_F(GuiStageTest, TheTransformToolsShowWhileATransformIsEdited) {
    // A scene after the first that keeps its actor on the stage.
    editor->InsertSceneAfter(document->GetPresentation()->GetCurrentPoint());
    editor->OnGoToBeginning();
    const VQString target = VQString::FromUtf8(talk());
    ASSERT_TRUE(document->DoSave(&target, true)) << document->GetLastError().ToUtf8();
    std::unique_ptr<gui_test::Process> studio;
    const unsigned long window = StartOnStage(studio);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitForState("stage-tool-33284", [](const std::string& v) { return !v.empty(); }));
    ASSERT_TRUE(WaitForState("stage-rect", [](const std::string& v) {
        const std::vector<int> r = Numbers(v);
        return r.size() == 4 && r[2] > r[0] && r[3] > r[1];
    }));
    gui_test::Pause(1000);
    const std::string before = State()["active"];
    // On the second scene the first scene's actor takes a transform action.
    ASSERT_EQ(State()["stage-scene"], "0");
    const std::vector<int> next = Numbers(State()["stage-tool-33284"]);
    Click(Screen(next.at(0), next.at(1)));
    ASSERT_TRUE(WaitForState("stage-scene", "1"));
    const std::vector<int> rect = Numbers(State()["stage-rect"]);
    const std::pair<int, int> middle = Screen((rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2);
    const size_t windows = display->CountVisibleWindows();
    Xdotool({"mousemove", std::to_string(middle.first), std::to_string(middle.second), "sleep", "0.2", "click", "3"});
    ASSERT_TRUE(WaitForState("stage-selected", [](const std::string& v) { return !v.empty() && v != "-"; }));
    ASSERT_TRUE(gui_test::WaitUntil([&] { return display->CountVisibleWindows() > windows; }, kWait))
        << "no menu opened";
    // "Transform Actor" is the third item from the bottom.
    Xdotool({"key", "Up", "key", "Up", "key", "Up", "sleep", "0.2", "key", "Return"});
    EXPECT_TRUE(WaitForState("active", "Transform@193")) << State()["active"];
    // A click where no actor is ends the editing.
    Click(Screen((rect[0] + rect[2]) / 2, rect[3] - 2));
    EXPECT_TRUE(WaitForState("active", before)) << State()["active"];

    Quit(window, *studio);  // "Yes" (the default) saves the changes when asked
}

// The Transform Tools as an author uses them: a duration typed into its box and the
// opacity slider dragged each make one step with its name; the saved document keeps
// them, and the stage shows what the headless renderer draws of it.
TEST_F(GuiStageTest, DISABLED_TheTransformToolsChangeTheDocumentFromTheRibbon) {
    editor->InsertSceneAfter(document->GetPresentation()->GetCurrentPoint());
    editor->OnGoToBeginning();
    const VQString target = VQString::FromUtf8(talk());
    ASSERT_TRUE(document->DoSave(&target, true)) << document->GetLastError().ToUtf8();
    std::unique_ptr<gui_test::Process> studio;
    const unsigned long window = StartOnStage(studio);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitForState("stage-tool-33284", [](const std::string& v) { return !v.empty(); }));
    const std::vector<int> rect = studioState.SettledStageRect();
    ASSERT_EQ(rect.size(), 4u);
    const std::vector<int> next = Numbers(State()["stage-tool-33284"]);
    Click(Screen(next.at(0), next.at(1)));
    ASSERT_TRUE(WaitForState("stage-scene", "1"));
    // The first scene's actor takes a transform action from its context menu.
    const std::pair<int, int> middle = Screen((rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2);
    const size_t windows = display->CountVisibleWindows();
    Xdotool({"mousemove", std::to_string(middle.first), std::to_string(middle.second), "sleep", "0.2", "click", "3"});
    ASSERT_TRUE(gui_test::WaitUntil([&] { return display->CountVisibleWindows() > windows; }, kWait))
        << "no menu opened";
    Xdotool({"key", "Up", "key", "Up", "key", "Up", "sleep", "0.2", "key", "Return"});
    ASSERT_TRUE(WaitForState("active", "Transform@193")) << State()["active"];
    const size_t start = UndoCount();
    ASSERT_EQ(WaitForUndoCount(start), "Add Actor Transformation Action");

    // The duration typed into its box: one step.
    const auto element = [&](uint32_t command) {
        std::vector<int> band, place;
        EXPECT_TRUE(gui_test::WaitUntil(
            [&] {
                auto state = State();
                band = Numbers(state["band"]);
                place = Numbers(state["ribbon-element-" + std::to_string(command)]);
                return band.size() == 4 && place.size() == 4;
            },
            kWait))
            << "no place for " << command;
        return band.size() == 4 && place.size() == 4
                   ? std::vector<int>{band[0] + place[0], band[1] + place[1], place[2], place[3]}
                   : std::vector<int>{0, 0, 0, 0};
    };
    const std::vector<int> duration = element(VQTransformCommands::kDuration);
    Click({duration[0] + duration[2] - 10, duration[1] + duration[3] / 2});
    Xdotool({"sleep", "0.3", "key", "ctrl+a", "type", "1.5"});
    Xdotool({"key", "Return"});
    EXPECT_EQ(WaitForUndoCount(start + 1), "Change Transform Duration");

    // The opacity slider dragged to the left: one step, however many moves it saw.
    const std::vector<int> slider = element(VQTransformCommands::kOpacity);
    const int sliderY = slider[1] + slider[3] / 2;
    Xdotool({"mousemove", std::to_string(slider[0] + slider[2] - 30), std::to_string(sliderY), "sleep", "0.2",
             "mousedown", "1", "mousemove", std::to_string(slider[0] + slider[2] / 2), std::to_string(sliderY), "sleep",
             "0.1", "mousemove", std::to_string(slider[0] + slider[2] / 3), std::to_string(sliderY), "sleep", "0.1",
             "mouseup", "1"});
    EXPECT_EQ(WaitForUndoCount(start + 2), "Change Transform Opacity");
    gui_test::Pause(500);
    EXPECT_EQ(UndoCount(), start + 2);

    // Saved, the document keeps each change; the stage shows the saved scene as the
    // headless renderer draws it.
    const auto saved = std::filesystem::last_write_time(talk());
    ASSERT_TRUE(display->Key(window, "alt+f s"));
    ASSERT_TRUE(gui_test::WaitUntil([&] { return std::filesystem::last_write_time(talk()) != saved; }, kWait));
    const std::string copy = folder / "Saved.vqcs";
    std::filesystem::copy_file(talk(), copy);
    editor.reset();
    document = std::make_unique<VQAppThemeDoc>(documentHost);
    ASSERT_TRUE(document->OnOpenDocument(VQString::FromUtf8(copy))) << document->GetLastError().ToUtf8();
    OpenStageEditor();
    VQPresentationPointAction* transform = nullptr;
    for (VQUndoObject* a : *Presentation()->GetCurrentPoint()->GetActions())
        if (static_cast<VQPresentationPointAction*>(a)->GetActionName() == VQString(u"VQTransformActor"))
            transform = static_cast<VQPresentationPointAction*>(a);
    ASSERT_NE(transform, nullptr);
    auto* data = VQDynamicCast<VQActionTransformData>(transform->FindActionData(u"VQTransformActor"));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetTransformDuration(), 1500u);
    EXPECT_LT(data->GetOpacity(), 0.9);
    ExpectStageShowsHeadless("the saved scene with its transform");
    Quit(window, *studio);
}

// Customize Aspect from the ribbon's Settings tab through the Edit Aspect Ratio dialog:
// only the width changes, the stage takes the wider shape with its content moved to stay
// centred (as the headless renderer draws the same change), as one undo step.
TEST_F(GuiStageTest, CustomizingTheAspectsWidthInItsDialogWidensTheStageAsOneStep) {
    std::unique_ptr<gui_test::Process> studio;
    const unsigned long window = StartOnStage(studio);
    ASSERT_NE(window, 0u);
    ExpectStageShowsHeadless("the first scene");
    const std::vector<int> aspect = Numbers(State()["stage-aspect"]);
    ASSERT_GE(aspect.size(), 2u);
    const int width = aspect[0] + 200, height = aspect[1];
    const size_t start = UndoCount();
    ASSERT_TRUE(WaitForState("ribbon-tab-settings", [](const std::string& v) { return Numbers(v).size() == 2; }));
    const std::vector<int> tab = Numbers(State()["ribbon-tab-settings"]);
    Click({tab[0], tab[1]});
    ASSERT_TRUE(WaitForState("ribbon-command-33388", [](const std::string& v) { return Numbers(v).size() == 2; }))
        << State()["active"];
    const std::vector<int> button = Numbers(State()["ribbon-command-33388"]);
    Click({button[0], button[1]});
    const unsigned long dialog = display->WaitForWindow("^Edit Aspect Ratio$", kWait);
    ASSERT_NE(dialog, 0u) << studio->Log();
    // The name field has the focus: a new name, then the width; Enter is OK.
    ASSERT_TRUE(display->Key(dialog, "ctrl+a"));
    ASSERT_TRUE(display->Type(dialog, "Wide"));
    ASSERT_TRUE(display->Key(dialog, "Tab ctrl+a"));
    ASSERT_TRUE(display->Type(dialog, std::to_string(width)));
    ASSERT_TRUE(display->Key(dialog, "Return"));
    EXPECT_EQ(WaitForUndoCount(start + 1).rfind("Customize Presentation Aspect", 0), 0u);
    EXPECT_EQ(State()["stage-aspect"], std::to_string(width) + " " + std::to_string(height) + " Wide");
    // The test's own document takes the same aspect and is drawn headless.
    ASSERT_TRUE(VQPresentationCommands::CustomizeAspect(*document, VQString(u"Wide"), width, height));
    const VQPresentationAspect& wide = document->GetPresentation()->GetAspect();
    document->GetRenderer()->SetMovieBounds(VQRect(0, 0, wide.GetWidth() - 1, wide.GetHeight() - 1));
    editor->RefreshStage(false);
    ExpectStageShowsHeadless("the wider stage");

    Quit(window, *studio);  // "Yes" (the default) saves the changes when asked
}

// Publishing and saving draw the scene pictures with the stage's renderer: the stage
// then showed black (or the last scene pictured) and stayed so until another scene was
// chosen; a switch to the Settings tab brought the black picture up too. The stage shows
// its scene again after each.
TEST_F(GuiStageTest, TheStageShowsItsSceneAfterAPublishASaveAndTheSettingsTab) {
    std::unique_ptr<gui_test::Process> studio;
    const unsigned long window = StartOnStage(studio);
    ASSERT_NE(window, 0u);
    ExpectStageShowsHeadless("the first scene");

    // Publish to Viewer, into the test's folder through the save dialog.
    const std::string published = folder / "Stage.vqcv";
    ASSERT_TRUE(display->Key(window, "alt+p Return"));
    const unsigned long dialog = display->WaitForWindow("^Save As$", kWait);
    ASSERT_NE(dialog, 0u) << studio->Log();
    ASSERT_TRUE(display->Key(dialog, "ctrl+a"));
    ASSERT_TRUE(display->Type(dialog, published));
    ASSERT_TRUE(display->Key(dialog, "Return"));
    ASSERT_TRUE(display->WaitForNoWindow("^Save As$", kWait));
    ASSERT_TRUE(gui_test::WaitUntil([&] { return std::filesystem::exists(published); }, kWait)) << studio->Log();
    ExpectStageShowsHeadless("after the publish");

    // File > Save writes the scene pictures into the document's image.
    const auto saved = std::filesystem::last_write_time(talk());
    ASSERT_TRUE(display->Key(window, "alt+f s"));
    ASSERT_TRUE(gui_test::WaitUntil([&] { return std::filesystem::last_write_time(talk()) != saved; }, kWait));
    ExpectStageShowsHeadless("after the save");

    ASSERT_TRUE(WaitForState("ribbon-tab-settings", [](const std::string& v) { return Numbers(v).size() == 2; }));
    const std::vector<int> tab = Numbers(State()["ribbon-tab-settings"]);
    Click({tab[0], tab[1]});
    ASSERT_TRUE(WaitForState("active", "Settings")) << State()["active"];
    ExpectStageShowsHeadless("on the Settings tab");
    Quit(window, *studio);
}

// Three steps show in the Undo button's list newest first; picking the third undoes all
// three in one command and they move to the Redo list.
TEST_F(GuiStageTest, TheUndoListShowsTheStepsNewestFirstAndUndoesThreeInOneCommand) {
    std::unique_ptr<gui_test::Process> studio;
    const unsigned long window = StartOnStage(studio);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitForState("stage-tool-33284", [](const std::string& v) { return !v.empty(); }));
    const auto tool = [&](uint32_t command) {
        const std::vector<int> at = Numbers(State()["stage-tool-" + std::to_string(command)]);
        return Screen(at.at(0), at.at(1));
    };
    const size_t start = UndoCount();
    Click(tool(33284));
    WaitForUndoCount(start + 1);
    Click(tool(33284));
    WaitForUndoCount(start + 2);
    Click(tool(33285));
    ASSERT_EQ(WaitForUndoCount(start + 3), "Go to Previous Scene");
    ASSERT_EQ(start, 0u) << "the document opens with no steps";
    EXPECT_TRUE(WaitForState("undo-list-57643", "3 Go to Previous Scene|Go to Next Scene|Go to Next Scene"))
        << State()["undo-list-57643"];

    // The Undo button is in the Presentation category.
    ASSERT_TRUE(WaitForState("ribbon-tab-presentation", [](const std::string& v) { return Numbers(v).size() == 2; }));
    const std::vector<int> tab = Numbers(State()["ribbon-tab-presentation"]);
    Click({tab[0], tab[1]});
    ASSERT_TRUE(WaitForState("undo-button-57643", [](const std::string& v) { return Numbers(v).size() == 4; }))
        << State()["active"];
    const std::vector<int> undo = Numbers(State()["undo-button-57643"]);
    const int commands = std::stoi(State()["commands"]);
    // The lower half (the label and its arrow) opens the list; the third entry is picked.
    const size_t windows = display->CountVisibleWindows();
    Click({undo[0] + undo[2] / 2, undo[1] + undo[3] - 6});
    ASSERT_TRUE(WaitForState("undo-list-57643", [&](const std::string&) {
        return display->CountVisibleWindows() > windows;
    })) << "no list opened";
    Xdotool({"key", "--delay", "200", "Down", "Down", "Down", "Return"});
    ASSERT_TRUE(WaitForState("undo-list-57643", "0")) << State()["undo-list-57643"];
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_EQ(State()["commands"], std::to_string(commands + 1)) << "one command";
    EXPECT_EQ(State()["command"], "57643");
    EXPECT_EQ(State()["undo-list-57644"], "3 Go to Next Scene|Go to Next Scene|Go to Previous Scene");
    EXPECT_EQ(State()["stage-scene"], "0");

    Quit(window, *studio);  // "Yes" (the default) saves the changes when asked
}

}  // namespace
