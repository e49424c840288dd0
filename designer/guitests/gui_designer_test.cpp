// The Designer as a user meets it (Xvfb, driven with xdotool): a design opened from the
// command line shows in the theme-design frame with its "Output" pane; a movie of actors
// dropped on the frame is imported, listed in the "Theme Assets" pane beside the support
// elements, and its actor's trace shows on "Movie Trace"; "Publish for Studio" from the
// ribbon's "Theme" category installs the theme where the Studio finds it; a category
// added in the asset list and named there is one undo step for the name; the two
// operating modes show the theme settings and the stage with the gallery's two filters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

constexpr int kWait = 30000;  // ms: a bound for a failure only

class GuiDesignerTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_unique<gui_test::Display>(1280, 800, folder.Path());
        ASSERT_TRUE(display->Ready()) << display->Error();
        VQBuiltinMovies::Register();
        std::filesystem::create_directories(folder / "program/Themes");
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
    std::unique_ptr<gui_test::Process> Start(const std::vector<std::string>& arguments) {
        std::vector<std::string> environment = display->Environment();
        environment.push_back("VQ_TEST_STUDIO_STATE_FILE=" + folder / "state");
        environment.push_back("VQ_STUDIO_PROGRAM_FOLDER=" + folder / "program");
        environment.push_back("VQ_DESIGNER_PROGRAM_FOLDER=" + folder / "program");
        std::vector<std::string> argv{VQ_DESIGNER_PATH, "--no-splash"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        auto process = std::make_unique<gui_test::Process>(argv, environment, folder / "program.log");
        EXPECT_TRUE(process->Started());
        return process;
    }
    std::map<std::string, std::string> State() const { return gui_test::ReadStateFile(folder / "state"); }
    // Clicks a place the state names ("x y") with the mouse button.
    bool ClickAt(const std::string& place, int button = 1) {
        int32_t x = 0, y = 0;
        std::istringstream(place) >> x >> y;
        std::string output;
        return (x > 0 || y > 0) && display->Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "sleep",
                                                 "0.2", "click", std::to_string(button)},
                                                output);
    }
    bool WaitForState(const std::string& key, const std::string& value) {
        return gui_test::WaitUntil([&] { return State()[key] == value; }, kWait);
    }
    // Drops the files on the middle of the frame's view (xdnddrop plays the file manager).
    std::unique_ptr<gui_test::Process> Drop(const std::vector<std::string>& paths) {
        int32_t x = 0, y = 0, width = 0, height = 0;
        gui_test::WaitUntil(
            [&] {
                auto state = State();
                std::istringstream(state["place"]) >> x >> y;
                std::istringstream(state["view"]) >> width >> height;
                return width >= 100 && height >= 20 && (x != 0 || y != 0);
            },
            kWait);
        std::vector<std::string> argv{VQ_XDNDDROP_PATH, std::to_string(x + width / 2), std::to_string(y + height / 2)};
        argv.insert(argv.end(), paths.begin(), paths.end());
        auto drop = std::make_unique<gui_test::Process>(argv, display->Environment(), folder / "drop.log");
        EXPECT_TRUE(drop->Started());
        return drop;
    }

    ShellTestFolder folder;
    std::unique_ptr<gui_test::Display> display;
};

}  // namespace

TEST_F(GuiDesignerTest, ADesignOpensTracesAnImportAndPublishesForTheStudio) {
    const std::string design = folder / "Harbour.vqcd";
    MakeDesign(design);
    auto designer = Start({design});
    const unsigned long window = display->WaitForWindow("^Corvantide Designer .*Harbour", kWait);
    ASSERT_NE(window, 0u) << designer->Log();
    ASSERT_TRUE(WaitForState("design", "1")) << designer->Log();
    ASSERT_TRUE(WaitForState("output-shown", "1")) << designer->Log();
    EXPECT_EQ(State()["assets-shown"], "1");
    EXPECT_EQ(State()["frame"], "authoring");
    // A new design manages its assets: the "Theme" category in front, workspace 213.
    EXPECT_TRUE(WaitForState("active", "Theme")) << designer->Log();
    EXPECT_EQ(State()["design-workspace"], "213");

    auto drop = Drop({std::string(VQ_TRACED_ACTOR_SWF)});
    EXPECT_EQ(drop->Wait(kWait), 0) << drop->Log();
    EXPECT_TRUE(WaitForState("output-last-0", "TracedActor made")) << designer->Log();
    EXPECT_EQ(State()["output-tab"], "0");
    // The imported actor is listed in the asset list, in the folder of imported actors.
    EXPECT_TRUE(WaitForState("asset-actor-TracedActor", "Miscellaneous")) << designer->Log();
    // The support elements every new design starts with are there too.
    EXPECT_EQ(State()["asset-actor-VQPlaceholderActor"], "Actors - Internal");

    // "Publish for Studio" in the ribbon's Theme category.
    ASSERT_TRUE(gui_test::WaitUntil([&] { return !State()["designer-element-33714"].empty(); }, kWait))
        << gui_test::ReadFileText(folder / "state");
    ASSERT_TRUE(ClickAt(State()["designer-element-33714"]));
    const std::string published = folder / "program/Themes/Harbour.vqct";
    ASSERT_TRUE(gui_test::WaitUntil([&] { return std::filesystem::exists(published); }, kWait))
        << "last command " << State()["command"] << ", published " << State()["published"] << "\n"
        << designer->Log();
    EXPECT_TRUE(WaitForState("published", published));
    EXPECT_GT(std::filesystem::file_size(published), 0u);
    // The message box that says so goes with Return.
    ASSERT_TRUE(display->Key(window, "Return"));

    // "Actors" > "Add Asset Category" asks for the new category's name at once; the name
    // given is one more undo step.
    ASSERT_TRUE(gui_test::WaitUntil([&] { return !State()["asset-row-Actors"].empty(); }, kWait)) << designer->Log();
    const size_t windowsBefore = display->CountVisibleWindows();
    ASSERT_TRUE(ClickAt(State()["asset-row-Actors"], 3));
    ASSERT_TRUE(gui_test::WaitUntil([&] { return display->CountVisibleWindows() > windowsBefore; }, kWait));
    // The enabled items: "Update All Obsolete Assets", "Update All Assets", "Add Asset Category".
    std::string output;
    ASSERT_TRUE(display->Run({"xdotool", "key", "--delay", "200", "Down", "Down", "Down", "Return"}, output)) << output;
    const unsigned long rename = display->WaitForWindow("^Rename Asset$", kWait);
    ASSERT_NE(rename, 0u) << designer->Log();
    EXPECT_EQ(State()["undo-last"], "Add New Asset Folder");
    const int stepsBefore = std::stoi(State()["undo-steps"]);
    ASSERT_TRUE(display->Run({"xdotool", "key", "End", "key", "--repeat", "20", "BackSpace", "type", "Props"}, output))
        << output;
    ASSERT_TRUE(display->Run({"xdotool", "key", "Return"}, output)) << output;
    EXPECT_TRUE(WaitForState("undo-last", "Change Name From \"New Asset Folder\" to \"Props\"")) << designer->Log();
    EXPECT_EQ(std::stoi(State()["undo-steps"]), stepsBefore + 1);

    // Theme > Asset Management shows the theme settings; Sample Presentation the stage.
    ASSERT_TRUE(display->Key(window, "alt+t m"));
    EXPECT_TRUE(WaitForState("design-mode", "0")) << designer->Log();
    EXPECT_TRUE(WaitForState("theme-view-page", "1"));
    ASSERT_TRUE(display->Key(window, "alt+t p"));
    EXPECT_TRUE(WaitForState("design-mode", "1")) << designer->Log();
    EXPECT_TRUE(WaitForState("theme-view-page", "0"));
    // The sample presentation's workspace and category, and the Studio's gallery in it
    // with the Designer's two filters.
    EXPECT_TRUE(WaitForState("active", "Presentation")) << designer->Log();
    EXPECT_EQ(State()["design-workspace"], "214");
    EXPECT_TRUE(gui_test::WaitUntil([&] { return !State()["gallery-button-1"].empty(); }, kWait)) << designer->Log();
    EXPECT_EQ(State().count("gallery-button-2"), 0u);

    // Undoing the mode (the Presentation category's Undo) brings back the asset
    // management's page, workspace and category.
    ASSERT_EQ(State()["undo-last"], "Operating Mode");
    ASSERT_TRUE(gui_test::WaitUntil([&] { return !State()["designer-element-57643"].empty(); }, kWait));
    ASSERT_TRUE(ClickAt(State()["designer-element-57643"]));
    EXPECT_TRUE(WaitForState("design-mode", "0")) << designer->Log();
    EXPECT_TRUE(WaitForState("design-workspace", "213"));
    EXPECT_TRUE(WaitForState("theme-view-page", "1"));
    EXPECT_TRUE(WaitForState("active", "Theme"));
}

// A fresh start (no settings) on a design named on the command line: the theme-design
// frame is made before the window has its size and lays its panes out again once it has.
// The Theme Assets pane then docks a third of the settled room's width (at most 410),
// the Output pane a quarter of its height (at most 300); before, they kept the start-up
// guess's sizes (the assets pane its 40-pixel minimum) and saved them as the defaults.
// The next start finds the same arrangement in the settings.
TEST_F(GuiDesignerTest, AFreshStartLaysTheDesignersPanesOutForTheSettledFrame) {
    const std::string design = folder / "Harbour.vqcd";
    MakeDesign(design);
    const auto numbers = [](const std::string& text) {
        std::istringstream in(text);
        std::vector<int> values;
        for (int n = 0; in >> n;) values.push_back(n);
        return values;
    };
    std::map<std::string, std::string> state;
    const auto settled = [&] {
        return gui_test::WaitUntil(
            [&] {
                state = State();
                return state["layout-final"] == "1" && state["design-workspace"] == "213" &&
                       numbers(state["pane-themeAssets"]).size() == 5 && numbers(state["pane-output"]).size() == 5 &&
                       numbers(state["pane-themeAssets"])[0] == 1 && numbers(state["pane-output"])[0] == 1;
            },
            kWait);
    };
    auto designer = Start({design});
    const unsigned long window = display->WaitForWindow("^Corvantide Designer .*Harbour", kWait);
    ASSERT_NE(window, 0u) << designer->Log();
    ASSERT_TRUE(settled()) << state["layout-final"] << " " << state["pane-themeAssets"] << designer->Log();
    const std::vector<int> dock = numbers(state["frame-dock"]), assets = numbers(state["pane-themeAssets"]),
                           output = numbers(state["pane-output"]);
    ASSERT_EQ(dock.size(), 2u);
    EXPECT_EQ(numbers(state["frame-first-layout"]), dock) << "laid out for another room than the frame's";
    EXPECT_GE(dock[1], 400);
    // The assets' dock (the pane's window after its gripper) a third of the width.
    EXPECT_LE(std::abs(assets[1] + assets[3] - std::min(dock[0] / 3, 410)), 4) << state["pane-themeAssets"];
    EXPECT_GE(assets[3], 120) << state["pane-themeAssets"];
    EXPECT_LE(std::abs(output[4] - std::min(dock[1] / 4, 300)), 4) << state["pane-output"];
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    ASSERT_EQ(designer->Wait(kWait), 0) << designer->Log();
    EXPECT_EQ(designer->Log().find("Sanitizer"), std::string::npos) << designer->Log();

    std::filesystem::remove(folder / "state");
    designer = Start({design});
    ASSERT_NE(display->WaitForWindow("^Corvantide Designer .*Harbour", kWait), 0u) << designer->Log();
    ASSERT_TRUE(settled()) << designer->Log();
    EXPECT_EQ(numbers(state["pane-themeAssets"])[3], assets[3]) << state["pane-themeAssets"];
    EXPECT_EQ(numbers(state["pane-output"])[4], output[4]) << state["pane-output"];
    ASSERT_TRUE(display->Key(display->WaitForWindow("^Corvantide Designer .*Harbour", kWait), "alt+f x"));
    EXPECT_EQ(designer->Wait(kWait), 0) << designer->Log();
}
