// The stage editor in the Studio as a user meets it: the real program in a virtual X
// server with a window manager, driven by xdotool. The stage is compared with the
// headless renderer's picture of the same scene, made here from a document of the test's
// own (before the edits and after undoing them all).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/undo/VQUndoManager.h"
#include "player/headless/VQEngineSession.h"
#include "players/tests/gui_support.h"
#include "players/view/VQPlaybackView.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/studio/VQCPresentation.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/document/VQDocumentHost.h"
#include "studio/document/stage/VQStageEditor.h"
#include "studio/document/stage/VQStageHost.h"
#include "studio/shell/tests/shell_test_folder.h"

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;
constexpr int kWait = 90000;  // ms: a bound for a failure only
constexpr int kDoubleClickPause = 600;  // ms: longer than the desktop's double-click time

std::vector<int> Numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<int> numbers;
    for (int n = 0; in >> n;) numbers.push_back(n);
    return numbers;
}

class GuiStageTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_unique<gui_test::Display>(kScreenWidth, kScreenHeight, folder.Path());
        ASSERT_TRUE(display->Ready()) << display->Error();
        VQBuiltinMovies::Register();
        VQStudioResources::Register();
        engine = std::make_unique<VQEngineSession>(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                                                   VQBuiltinMovies::kType, 1);
        // The Studio reads the theme from its Themes folder; the test's document has a copy
        // of its own (a storage file open for reading is locked against other openers).
        std::filesystem::create_directories(folder / "program/Themes");
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct",
                                   folder / "program/Themes/sample.vqct");
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder / "own.vqct");
        document = std::make_unique<VQAppThemeDoc>(documentHost);
        ASSERT_TRUE(document->LoadThemeFile(VQString::FromUtf8(folder / "own.vqct"), true, true));
        {
            VQUndoTransaction step(u"mode");
            ASSERT_TRUE(document->GetPresentation()->SetOperatingMode(VQCPresentation::kModePresentation));
        }
        const VQString target = VQString::FromUtf8(talk());
        ASSERT_TRUE(document->DoSave(&target, true)) << document->GetLastError().ToUtf8();
        editor = std::make_unique<VQStageEditor>(*document, stageHost);
        editor->RefreshStage(false);
    }
    void TearDown() override {
        editor.reset();
        document.reset();
        engine.reset();
    }
    std::string talk() const { return folder / "Stage.vqcs"; }
    std::unique_ptr<gui_test::Process> Start() {
        std::vector<std::string> environment = display->Environment();
        environment.push_back("VQ_TEST_STUDIO_STATE_FILE=" + (folder / "state"));
        environment.push_back("VQ_STUDIO_PROGRAM_FOLDER=" + folder / "program");
        auto process = std::make_unique<gui_test::Process>(
            std::vector<std::string>{VQ_STUDIO_PATH, "--no-splash", talk()}, environment, folder / "program.log");
        EXPECT_TRUE(process->Started());
        return process;
    }
    std::map<std::string, std::string> State() const { return gui_test::ReadStateFile(folder / "state"); }
    // Waits until the state says key is value (or, with a predicate, until it holds).
    bool WaitForState(const std::string& key, const std::function<bool(const std::string&)>& holds) {
        for (int i = 0; i < kWait / 100; ++i) {
            if (holds(State()[key])) return true;
            gui_test::Pause(100);
        }
        return false;
    }
    bool WaitForState(const std::string& key, const std::string& value) {
        return WaitForState(key, [&](const std::string& v) { return v == value; });
    }
    // The undo steps once they are count, and the newest one's name.
    std::string WaitForUndoCount(size_t count) {
        std::string name;
        WaitForState("stage-undo", [&](const std::string& v) {
            std::istringstream in(v);
            size_t n = 0;
            in >> n;
            std::getline(in >> std::ws, name);
            return n == count;
        });
        return name;
    }
    size_t UndoCount() { return size_t(Numbers(State()["stage-undo"]).at(0)); }
    // The stage's screen rectangle (x, y, width, height).
    std::vector<int> StageOnScreen() {
        auto state = State();
        const std::vector<int> place = Numbers(state["place"]), pane = Numbers(state["stage-place"]),
                               rect = Numbers(state["stage-rect"]);
        return {place[0] + pane[0] + rect[0], place[1] + pane[1] + rect[1], rect[2] - rect[0], rect[3] - rect[1]};
    }
    // A point of the state's pane coordinates on the screen.
    std::pair<int, int> Screen(int paneX, int paneY) {
        auto state = State();
        const std::vector<int> place = Numbers(state["place"]), pane = Numbers(state["stage-place"]);
        return {place[0] + pane[0] + paneX, place[1] + pane[1] + paneY};
    }
    // The overlay's eight points (pane pixels) from the state.
    std::vector<std::pair<int, int>> OverlayPoints() {
        const std::vector<int> n = Numbers(State()["stage-overlay"]);
        std::vector<std::pair<int, int>> points;
        for (size_t i = 2; i + 1 < n.size(); i += 2) points.emplace_back(n[i], n[i + 1]);
        return points;
    }
    void Xdotool(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::string output;
        ASSERT_TRUE(display->Run(argv, output)) << output;
    }
    // A press, moves in steps and a release from one screen point to another, with keys
    // held ("shift", "ctrl") throughout.
    void Drag(std::pair<int, int> from, std::pair<int, int> to, const std::string& held = "") {
        std::vector<std::string> a;
        if (!held.empty()) a.insert(a.end(), {"keydown", held});
        a.insert(a.end(), {"mousemove", std::to_string(from.first), std::to_string(from.second), "mousedown", "1"});
        for (int i = 1; i <= 8; ++i) {
            a.insert(a.end(), {"mousemove", std::to_string(from.first + (to.first - from.first) * i / 8),
                               std::to_string(from.second + (to.second - from.second) * i / 8), "sleep", "0.03"});
        }
        a.insert(a.end(), {"mouseup", "1"});
        if (!held.empty()) a.insert(a.end(), {"keyup", held});
        Xdotool(a);
    }
    void Click(std::pair<int, int> at) {
        Xdotool({"mousemove", std::to_string(at.first), std::to_string(at.second), "sleep", "0.2", "click", "1"});
    }
    // The test's own stage at the Studio's stage size, drawn by the headless renderer.
    gui_test::Picture Headless(int width, int height) {
        VQPresentationRenderer* renderer = document->GetRenderer();
        renderer->SetViewRect(VQRect(0, 0, width, height), true);
        gui_test::Picture picture;
        picture.width = width;
        picture.height = height;
        picture.rgb.resize(size_t(width) * size_t(height) * 3);
        EXPECT_TRUE(VQCopyViewPixels(&renderer->GetMainRasterizer(), VQRect(0, 0, width, height), picture.rgb.data(),
                                     size_t(width) * 3));
        return picture;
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

    ShellTestFolder folder;
    std::unique_ptr<gui_test::Display> display;
    std::unique_ptr<VQEngineSession> engine;
    VQDocumentHost documentHost;
    VQStageHost stageHost;
    std::unique_ptr<VQAppThemeDoc> document;
    std::unique_ptr<VQStageEditor> editor;
};

TEST_F(GuiStageTest, ClickSelectsADragMovesAsOneStepUndoGivesTheStageBackAndShiftDeleteDeletes) {
    auto studio = Start();
    const unsigned long window = display->WaitForWindow(" - Stage\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("stage-mode", "11")) << studio->Log();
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
    if (const unsigned long ask = display->WaitForWindow("^Corvantide Studio$", 10000))
        ASSERT_TRUE(display->Key(ask, "Return"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
}

}  // namespace
