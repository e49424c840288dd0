#pragma once
// What the Designer's window tests share: the Studio's window-test fixture (the test's
// folder and display, the state file and its waits, clicks, drags and ribbon clicks; the
// Designer writes the same state file) with the Designer started on a design of the
// test's own, files dropped on its frame, places of the state clicked, and File > Exit.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "designer/document/VQDesignerDoc.h"
#include "player/headless/VQEngineSession.h"
#include "players/tests/gui_support.h"
#include "resources/VQBuiltinMovies.h"
#include "studio/document/document/VQDocumentHost.h"
#include "studio/shell/guitests/gui_ribbon_click.h"
#include "studio/shell/guitests/gui_studio_fixture.h"

namespace gui_designer {

using gui_studio::kWait;

// The Designer's program folder is the test's "program" (with its Themes, where
// "Publish for Studio" installs); the stage editor of the Studio's fixture stays empty
// unless a test opens one over its own design.
class DesignerWindowTest : public gui_studio::StageWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StageWindowTest::SetUp());
        std::filesystem::create_directories(folder / "program/Themes");
    }
    void TearDown() override {
        designer.reset();
        StageWindowTest::TearDown();
    }

    // A new design saved at path; change: what the test makes of it first.
    void MakeDesign(const std::string& path, const std::function<void(VQDesignerDoc&)>& change = {}) {
        VQEngineSession session(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                                VQBuiltinMovies::kType, 1);
        VQDocumentHost host;
        VQDesignerDoc design(host);
        ASSERT_TRUE(design.OnNewDocument());
        if (change) {
            change(design);
            if (HasFatalFailure()) return;
        }
        const VQString target = VQString::FromUtf8(path);
        ASSERT_TRUE(design.DoSave(&target, true)) << design.GetLastError().ToUtf8();
    }

    // The Designer on the design at path, without its splash, once its frame shows the
    // design's name (`designer`, `window`) and has laid its panes out for the window's
    // settled size (places read before that move); environment: variables of the
    // program's besides the display's (one of the same name replaces it).
    void StartDesigner(const std::string& path, const std::vector<std::string>& environment = {}) {
        std::vector<std::string> variables{"VQ_DESIGNER_PROGRAM_FOLDER=" + folder / "program"};
        variables.insert(variables.end(), environment.begin(), environment.end());
        designer = StartInTestFolder({VQ_DESIGNER_PATH, "--no-splash", path}, variables);
        const std::string name = std::filesystem::path(path).stem().string();
        window = display->WaitForWindow("^Corvantide Designer .*" + name, kWait);
        ASSERT_NE(window, 0u) << designer->Log();
        ASSERT_TRUE(WaitForState("layout-final", "1")) << designer->Log();
    }

    // The whole state file, for a failure's message.
    std::string StateText() const { return gui_test::ReadFileText(studioState.Path()); }
    // True once the state has a value for key.
    bool WaitForKey(const std::string& key) const {
        return WaitForState(key, [](const std::string& v) { return !v.empty(); });
    }
    // The screen point ("x y") the state gives for key, once it gives one.
    bool PlaceOf(const std::string& key, std::pair<int, int>& at) const {
        return WaitForState(key, [&](const std::string& v) {
            at = {0, 0};
            std::istringstream(v) >> at.first >> at.second;
            return at.first > 0 && at.second > 0;
        });
    }
    // Clicks the screen point the state gives for key, once it gives one, with the mouse
    // button (3: the context menu); the pointer rests there first.
    bool ClickPlace(const std::string& key, int button = 1) {
        std::pair<int, int> at;
        if (!PlaceOf(key, at)) return false;
        Xdotool({"mousemove", std::to_string(at.first), std::to_string(at.second), "sleep", "0.2", "click",
                 std::to_string(button)});
        return !HasFatalFailure();
    }
    // A ribbon button of the active category (its command id); ran: what shows that a
    // command opening a modal dialog ran (it writes no state until the dialog closes).
    bool ClickRibbon(uint32_t command, const std::function<bool()>& ran = nullptr) {
        return gui_ribbon_click::ClickRibbon(
            *display, [this] { return State(); }, command, kWait, ran);
    }

    // Drops the files on the middle of the frame's status bar, the frame's own surface
    // where no edit of the page below takes the drop (xdnddrop plays the file manager),
    // and waits for the drop to end.
    void DropFiles(const std::vector<std::string>& paths) {
        std::unique_ptr<gui_test::Process> drop;
        ASSERT_NO_FATAL_FAILURE(StartDrop(StatusBarMiddle, paths, drop));
        EXPECT_EQ(drop->Wait(kWait), 0) << drop->Log();
    }
    // The middle of the status bar on the screen as one reading of the state places it
    // (false while the bar has no height).
    static bool StatusBarMiddle(std::map<std::string, std::string>& state, std::pair<int, int>& at) {
        const std::vector<int> place = gui_studio::Numbers(state["place"]), view = gui_studio::Numbers(state["view"]),
                               status = gui_studio::Numbers(state["status"]);
        if (place.size() != 2 || view.size() != 2 || status.size() != 2) return false;
        if (view[0] < 100 || status[1] <= status[0] || status[1] > view[1] || (place[0] == 0 && place[1] == 0))
            return false;
        at = {place[0] + view[0] / 2, place[1] + (status[0] + status[1]) / 2};
        return true;
    }

    // File > Exit of a modified design: the question (titled with the Designer's name) is
    // answered with its default, "Yes", which saves; the program ends cleanly.
    void ExitSavingChanges() {
        ASSERT_TRUE(display->Key(window, "alt+f x"));
        const unsigned long ask = display->WaitForWindow("^Corvantide Designer$", kWait);
        ASSERT_NE(ask, 0u) << designer->Log();
        ASSERT_TRUE(display->Key(ask, "Return"));
        EXPECT_EQ(designer->Wait(kWait), 0) << designer->Log();
    }

    std::unique_ptr<gui_test::Process> designer;
    unsigned long window = 0;
};

}  // namespace gui_designer
