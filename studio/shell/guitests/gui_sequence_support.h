#pragma once
// What the timeline's and the act map's window tests share: the real Studio in a virtual X
// server with a window manager, on a presentation of the sample theme the test saved
// first, read through the state file the Studio writes for the tests and driven by
// xdotool. Every action waits for its visible result in the state before the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/undo/VQUndoManager.h"
#include "player/headless/VQEngineSession.h"
#include "players/tests/gui_support.h"
#include "presentation/studio/VQCPresentation.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/document/VQDocumentHost.h"
#include "studio/shell/tests/shell_test_folder.h"

namespace gui_sequence {

constexpr int kWait = 90000;  // ms: a bound for a failure only

inline std::vector<int> Numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<int> numbers;
    for (int n = 0; in >> n;) numbers.push_back(n);
    return numbers;
}

class StudioWindowTest : public ::testing::Test {
protected:
    // The sample theme's presentation in presentation editing, in the test's own document;
    // a test changes it before SaveDocument.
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
        VQUndoTransaction step(u"mode");
        ASSERT_TRUE(Presentation()->SetOperatingMode(VQCPresentation::kModePresentation));
    }
    void TearDown() override {
        document.reset();
        engine.reset();
    }
    VQCPresentation* Presentation() const { return document->GetPresentation(); }
    void SaveDocument(const std::string& name) {
        const VQString target = VQString::FromUtf8(folder / name);
        ASSERT_TRUE(document->DoSave(&target, true)) << document->GetLastError().ToUtf8();
    }
    std::unique_ptr<gui_test::Process> Start(const std::string& name) {
        std::vector<std::string> environment = display->Environment();
        environment.push_back("VQ_TEST_STUDIO_STATE_FILE=" + (folder / "state"));
        environment.push_back("VQ_STUDIO_PROGRAM_FOLDER=" + folder / "program");
        auto process =
            std::make_unique<gui_test::Process>(std::vector<std::string>{VQ_STUDIO_PATH, "--no-splash", folder / name},
                                                environment, folder / "program.log");
        EXPECT_TRUE(process->Started());
        return process;
    }
    std::map<std::string, std::string> State() const { return gui_test::ReadStateFile(folder / "state"); }
    bool WaitForState(const std::string& key, const std::function<bool(const std::string&)>& holds) {
        return WaitForStates([&](std::map<std::string, std::string>& state) { return holds(state[key]); });
    }
    bool WaitForState(const std::string& key, const std::string& value) {
        return WaitForState(key, [&](const std::string& v) { return v == value; });
    }
    // Waits until one reading of the whole state holds (lines that must agree are read together).
    bool WaitForStates(const std::function<bool(std::map<std::string, std::string>&)>& holds) {
        for (int i = 0; i < kWait / 50; ++i) {
            std::map<std::string, std::string> state = State();
            if (holds(state)) return true;
            gui_test::Pause(50);
        }
        return false;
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
    // The pointer rests on the point first (the press goes where the toolkit saw it
    // arrive), then a press, moves in steps and a release on the target.
    void Drag(std::pair<int, int> from, std::pair<int, int> to, int steps = 8) {
        std::vector<std::string> a{
            "mousemove", std::to_string(from.first), std::to_string(from.second), "sleep", "0.2", "mousedown", "1"};
        for (int i = 1; i <= steps; ++i)
            a.insert(a.end(), {"mousemove", std::to_string(from.first + (to.first - from.first) * i / steps),
                               std::to_string(from.second + (to.second - from.second) * i / steps), "sleep", "0.03"});
        a.insert(a.end(), {"mouseup", "1"});
        Xdotool(a);
    }
    void Click(std::pair<int, int> at) {
        Xdotool({"mousemove", std::to_string(at.first), std::to_string(at.second), "sleep", "0.2", "click", "1"});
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

}  // namespace gui_sequence
