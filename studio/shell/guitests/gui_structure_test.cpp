// The act map in the stage as a user meets it:
// the real program in a virtual X server with a window manager, driven by xdotool, on a
// presentation of the test's own (the sample theme's, with acts added). The stage after
// leaving the map shows the scene as it did before.
#include <gtest/gtest.h>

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
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/studio/VQCPresentation.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/document/VQDocumentHost.h"
#include "studio/shell/tests/shell_test_folder.h"

namespace gui_structure {

constexpr int kWait = 90000;  // ms: a bound for a failure only

std::vector<int> Numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<int> numbers;
    for (int n = 0; in >> n;) numbers.push_back(n);
    return numbers;
}

class GuiStructureTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_unique<gui_test::Display>(1280, 800, folder.Path());
        ASSERT_TRUE(display->Ready()) << display->Error();
        VQBuiltinMovies::Register();
        VQStudioResources::Register();
        engine = std::make_unique<VQEngineSession>(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                                                   VQBuiltinMovies::kType, 1);
        std::filesystem::create_directories(folder / "program/Themes");
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct",
                                   folder / "program/Themes/sample.vqct");
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder / "own.vqct");
        document = std::make_unique<VQAppThemeDoc>(documentHost);
        ASSERT_TRUE(document->LoadThemeFile(VQString::FromUtf8(folder / "own.vqct"), true, true));
        VQCPresentation* p = document->GetPresentation();
        {
            VQUndoTransaction step(u"mode");
            ASSERT_TRUE(p->SetOperatingMode(VQCPresentation::kModePresentation));
        }
        {
            // Three more acts on the line, each with a scene of its own.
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
        const VQString target = VQString::FromUtf8(folder / "Structure.vqcs");
        ASSERT_TRUE(document->DoSave(&target, true)) << document->GetLastError().ToUtf8();
    }
    void TearDown() override {
        document.reset();
        engine.reset();
    }
    std::unique_ptr<gui_test::Process> Start() {
        std::vector<std::string> environment = display->Environment();
        environment.push_back("VQ_TEST_STUDIO_STATE_FILE=" + (folder / "state"));
        environment.push_back("VQ_STUDIO_PROGRAM_FOLDER=" + folder / "program");
        auto process = std::make_unique<gui_test::Process>(
            std::vector<std::string>{VQ_STUDIO_PATH, "--no-splash", folder / "Structure.vqcs"}, environment,
            folder / "program.log");
        EXPECT_TRUE(process->Started());
        return process;
    }
    std::map<std::string, std::string> State() const { return gui_test::ReadStateFile(folder / "state"); }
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
    // The newest undo step's name once there are count of them ("" when they never are).
    std::string WaitForUndoCount(size_t count) {
        std::string name;
        const bool reached = WaitForState("stage-undo", [&](const std::string& v) {
            std::istringstream in(v);
            size_t n = 0;
            in >> n;
            std::getline(in >> std::ws, name);
            return n == count;
        });
        return reached ? name : std::string();
    }
    size_t UndoCount() { return size_t(Numbers(State()["stage-undo"]).at(0)); }
    // A point of a pane (its place key in the state) on the screen.
    std::pair<int, int> Screen(const std::string& placeKey, int paneX, int paneY) {
        auto state = State();
        const std::vector<int> place = Numbers(state["place"]), pane = Numbers(state[placeKey]);
        return {place.at(0) + pane.at(0) + paneX, place.at(1) + pane.at(1) + paneY};
    }
    void Xdotool(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::string output;
        ASSERT_TRUE(display->Run(argv, output)) << output;
    }
    void Drag(std::pair<int, int> from, std::pair<int, int> to) {
        std::vector<std::string> a{"mousemove", std::to_string(from.first), std::to_string(from.second), "mousedown",
                                   "1"};
        for (int i = 1; i <= 8; ++i)
            a.insert(a.end(), {"mousemove", std::to_string(from.first + (to.first - from.first) * i / 8),
                               std::to_string(from.second + (to.second - from.second) * i / 8), "sleep", "0.03"});
        a.insert(a.end(), {"mouseup", "1"});
        Xdotool(a);
    }
    void Click(std::pair<int, int> at) {
        Xdotool({"mousemove", std::to_string(at.first), std::to_string(at.second), "sleep", "0.2", "click", "1"});
    }
    // The stage's pixels on the screen.
    std::vector<uint8_t> StageOnScreen() {
        const std::vector<int> rect = Numbers(State()["stage-rect"]);
        const auto [x, y] = Screen("stage-place", rect.at(0), rect.at(1));
        gui_test::Picture screen;
        std::string error;
        EXPECT_TRUE(display->Screenshot(screen, error)) << error;
        return screen.Crop(x, y, rect.at(2) - rect.at(0), rect.at(3) - rect.at(1)).rgb;
    }
    void Quit(unsigned long window, gui_test::Process& studio) {
        ASSERT_TRUE(display->Key(window, "alt+f x"));
        if (const unsigned long ask = display->WaitForWindow("^Corvantide Studio$", 10000)) {
            ASSERT_TRUE(display->Key(ask, "Return"));
        }
        EXPECT_EQ(studio.Wait(kWait), 0) << studio.Log();
    }

    ShellTestFolder folder;
    std::unique_ptr<gui_test::Display> display;
    std::unique_ptr<VQEngineSession> engine;
    VQDocumentHost documentHost;
    std::unique_ptr<VQAppThemeDoc> document;
};

}  // namespace gui_structure

using namespace gui_structure;

TEST_F(GuiStructureTest, TheActMapShowsInTheStageAnActIsSelectedAndRemovedAsOneStep) {
    auto studio = Start();
    const unsigned long window = display->WaitForWindow(" - Structure\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("stage-mode", "11")) << studio->Log();
    ASSERT_TRUE(WaitForState("stage-tool-33644", [](const std::string& v) { return !v.empty(); }));
    gui_test::Pause(500);
    const std::vector<uint8_t> scene = StageOnScreen();
    const size_t start = UndoCount();

    // The toolbar's edit mode button brings the map up in place of the scene.
    const std::vector<int> tool = Numbers(State()["stage-tool-33644"]);
    Click(Screen("stage-place", tool.at(0), tool.at(1)));
    ASSERT_TRUE(WaitForState("actmap-shown", "1")) << studio->Log();
    const int acts = Numbers(State()["actmap-acts"]).at(0);
    ASSERT_GE(acts, 4);

    // A click on an act in view (not the first, which cannot go) selects it; Delete
    // removes it as one undo step.
    const std::vector<int> toolbar = Numbers(State()["stage-toolbar"]);
    int chosen = -1;
    std::vector<int> box;
    for (int i = acts - 1; i > 0 && chosen < 0; --i) {
        box = Numbers(State()["actmap-act-" + std::to_string(i)]);
        const int x = (box.at(0) + box.at(2)) / 2, y = (box.at(1) + box.at(3)) / 2;
        if (x > 0 && x < toolbar.at(2) && y > 0 && y < toolbar.at(1)) chosen = i;
    }
    ASSERT_GT(chosen, 0) << "no act in view";
    const std::string key = "actmap-act-" + std::to_string(chosen);
    std::istringstream line(State()[key]);
    std::string name;
    int corner = 0;
    for (int i = 0; i < 4; ++i) line >> corner;
    std::getline(line >> std::ws, name);
    Click(Screen("stage-place", (box.at(0) + box.at(2)) / 2, (box.at(1) + box.at(3)) / 2));
    ASSERT_TRUE(WaitForState("actmap-selected", std::to_string(chosen))) << State()["actmap-selected"];
    ASSERT_TRUE(display->Key(window, "Delete"));
    EXPECT_EQ(WaitForUndoCount(start + 1), "Delete Act: \"" + name + "\"");
    EXPECT_TRUE(WaitForState("actmap-acts", [&](const std::string& v) { return std::stoi(v) < acts; }));

    // While it shows, the stage's place shows the map, not the scene.
    EXPECT_NE(StageOnScreen(), scene);
    // The button again: the scene comes back.
    Click(Screen("stage-place", tool.at(0), tool.at(1)));
    ASSERT_TRUE(WaitForState("actmap-shown", "0"));
    bool back = false;
    for (int i = 0; i < 40 && !back; ++i, gui_test::Pause(250)) back = StageOnScreen() == scene;
    EXPECT_TRUE(back) << "the scene after the map";
    Quit(window, *studio);
}
