// A theme made in the Designer used by the Studio, as a user meets them both (Xvfb, driven
// with xdotool): "Publish for Studio" installs the design's theme in the program folder the
// two programs share; the Studio started on that folder lists it, makes a new presentation
// on it from the start page and plays that presentation on the stage. The two keep their
// recent files apart, and the Studio given a design says whose file it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "designer/document/VQDesignerDoc.h"
#include "player/headless/VQEngineSession.h"
#include "players/tests/gui_support.h"
#include "resources/VQBuiltinMovies.h"
#include "studio/shell/tests/shell_test_folder.h"

namespace {

constexpr int kPublishWait = 30000;  // ms: a bound for a failure only
constexpr int kStudioWait = 90000;   // ms: the sanitized Studio loads its theme slowly

class GuiDesignerToStudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_unique<gui_test::Display>(1280, 800, folder.Path());
        ASSERT_TRUE(display->Ready()) << display->Error();
        VQBuiltinMovies::Register();
        std::filesystem::create_directories(folder / "program/Themes");
        std::filesystem::create_directories(folder / "home/Documents");
    }
    // A new design saved at path.
    void MakeDesign(const std::string& path) {
        VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                               VQBuiltinMovies::kType, 1);
        VQDocumentHost host;
        VQDesignerDoc design(host);
        ASSERT_TRUE(design.OnNewDocument());
        const VQString target = VQString::FromUtf8(path);
        ASSERT_TRUE(design.DoSave(&target, true)) << design.GetLastError().ToUtf8();
    }
    // program: the Designer's or the Studio's path; both share the program folder and
    // each writes its own state file.
    std::unique_ptr<gui_test::Process> Start(const std::string& program, const std::string& stateFile,
                                             const std::vector<std::string>& arguments) {
        std::vector<std::string> environment = display->Environment();
        environment.push_back("VQ_TEST_STUDIO_STATE_FILE=" + stateFile);
        environment.push_back("VQ_STUDIO_PROGRAM_FOLDER=" + folder / "program");
        environment.push_back("VQ_DESIGNER_PROGRAM_FOLDER=" + folder / "program");
        std::vector<std::string> argv{program, "--no-splash"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        auto process = std::make_unique<gui_test::Process>(argv, environment, stateFile + ".log");
        EXPECT_TRUE(process->Started());
        return process;
    }
    static std::vector<int> Numbers(const std::string& text) {
        std::vector<int> numbers;
        std::istringstream in(text);
        for (int n = 0; in >> n;) numbers.push_back(n);
        return numbers;
    }
    std::map<std::string, std::string> State(const std::string& stateFile) const {
        return gui_test::ReadStateFile(stateFile);
    }
    bool WaitForState(const std::string& stateFile, const std::string& key, const std::string& value, int wait) {
        return gui_test::WaitUntil([&] { return State(stateFile)[key] == value; }, wait);
    }
    bool WaitForKey(const std::string& stateFile, const std::string& key, int wait) {
        return gui_test::WaitUntil([&] { return !State(stateFile)[key].empty(); }, wait);
    }
    bool ClickAt(int x, int y) {
        std::string output;
        // Away first: a move with --sync to where the pointer is already waits for ever.
        return display->Run({"xdotool", "mousemove", "0", "0", "mousemove", "--sync", std::to_string(x),
                             std::to_string(y), "click", "1"},
                            output);
    }

    ShellTestFolder folder;
    std::unique_ptr<gui_test::Display> display;
};

}  // namespace

TEST_F(GuiDesignerToStudioTest, ThePublishedThemeIsListedMadeIntoAPresentationAndPlayedByTheStudio) {
    const std::string design = folder / "Harbour.vqcd";
    MakeDesign(design);
    const std::string designerState = folder / "designer-state";
    auto designer = Start(VQ_DESIGNER_PATH, designerState, {design});
    const unsigned long designerWindow = display->WaitForWindow("^Corvantide Designer .*Harbour", kPublishWait);
    ASSERT_NE(designerWindow, 0u) << designer->Log();
    ASSERT_TRUE(WaitForState(designerState, "design", "1", kPublishWait)) << designer->Log();

    // "Publish for Studio" in the ribbon's Theme category, where it stays once the frame
    // is laid out for its lasting size.
    ASSERT_TRUE(WaitForState(designerState, "layout-final", "1", kPublishWait)) << designer->Log();
    ASSERT_TRUE(WaitForKey(designerState, "designer-element-33714", kPublishWait)) << designer->Log();
    const std::vector<int> publish = Numbers(State(designerState)["designer-element-33714"]);
    ASSERT_EQ(publish.size(), 2u);
    ASSERT_TRUE(ClickAt(publish[0], publish[1]));
    const std::string published = folder / "program/Themes/Harbour.vqct";
    ASSERT_TRUE(WaitForState(designerState, "published", published, kPublishWait))
        << "last command " << State(designerState)["command"] << "\n"
        << designer->Log();
    ASSERT_TRUE(std::filesystem::exists(published));
    ASSERT_TRUE(display->Key(designerWindow, "Return"));
    designer->Kill();

    // The Studio on the same program folder finds the one theme installed there.
    const std::string studioState = folder / "studio-state";
    auto studio = Start(VQ_STUDIO_PATH, studioState, {});
    ASSERT_TRUE(WaitForState(studioState, "frame", "startPage", kStudioWait)) << studio->Log();
    ASSERT_TRUE(WaitForState(studioState, "themes", "1", kStudioWait)) << studio->Log();
    // The design the Designer opened is on the Designer's list, not the Studio's.
    EXPECT_EQ(State(studioState)["recent"], "0") << gui_test::ReadFileText(studioState);

    // File > New Presentation makes a presentation on it (the only theme, so nothing asks
    // which).
    const unsigned long window = display->WaitForWindow("^Corvantide Studio ", kStudioWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(display->Key(window, "alt+f n"));
    ASSERT_TRUE(WaitForState(studioState, "workspace", "1", kStudioWait))
        << gui_test::ReadFileText(studioState) << studio->Log();
    EXPECT_EQ(State(studioState)["document"], "Untitled");
    // The theme is chosen: the presentation is edited on the stage at once.
    ASSERT_TRUE(WaitForState(studioState, "stage-mode", "11", kStudioWait))
        << gui_test::ReadFileText(studioState) << studio->Log();
    EXPECT_EQ(State(studioState)["stage-playing"], "0");
    // The theme frame shows the published theme as the presentation's own.
    EXPECT_TRUE(gui_test::WaitUntil(
        [&] { return gui_test::ReadFileText(studioState).find(" current " + published + "\n") != std::string::npos; },
        kStudioWait))
        << gui_test::ReadFileText(studioState);

    // The stage toolbar's play button plays the presentation. The docked panes may still
    // move the stage when the frame first lays out, so a click that found no button is
    // made again at the button's new place.
    ASSERT_TRUE(WaitForKey(studioState, "stage-tool-33283", kStudioWait)) << studio->Log();
    bool playing = false;
    for (int attempt = 0; attempt < 5 && !playing; ++attempt) {
        auto state = State(studioState);
        const std::vector<int> frame = Numbers(state["place"]), pane = Numbers(state["stage-place"]),
                               play = Numbers(state["stage-tool-33283"]);
        ASSERT_EQ(frame.size(), 2u);
        ASSERT_EQ(pane.size(), 2u);
        ASSERT_EQ(play.size(), 2u);
        ASSERT_TRUE(ClickAt(frame[0] + pane[0] + play[0], frame[1] + pane[1] + play[1]));
        playing = WaitForState(studioState, "stage-playing", "1", kPublishWait / 3);
    }
    EXPECT_TRUE(playing) << gui_test::ReadFileText(studioState) << studio->Log();
    EXPECT_EQ(studio->Log().find("Sanitizer"), std::string::npos) << studio->Log();
}

// A design handed to the Studio is named as the Designer's file, in a message box and on
// the error output, and the Studio goes on to its start page with nothing listed.
TEST_F(GuiDesignerToStudioTest, TheStudioSaysADesignIsTheDesignersFile) {
    const std::string design = folder / "Harbour.vqcd";
    MakeDesign(design);
    const std::string studioState = folder / "studio-state";
    auto studio = Start(VQ_STUDIO_PATH, studioState, {design});
    const unsigned long message = display->WaitForWindow("^Corvantide Studio$", kStudioWait);
    ASSERT_NE(message, 0u) << studio->Log();
    EXPECT_NE(studio->Log().find("\"Harbour.vqcd\" is a Corvantide Designer theme design"), std::string::npos)
        << studio->Log();
    ASSERT_TRUE(display->Key(message, "Return"));
    ASSERT_TRUE(WaitForState(studioState, "frame", "startPage", kStudioWait)) << studio->Log();
    EXPECT_EQ(State(studioState)["recent"], "0");
    EXPECT_EQ(State(studioState)["document"], "none");
}
