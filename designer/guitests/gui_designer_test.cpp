// The Designer as a user meets it (Xvfb, driven with xdotool): a design opened from the
// command line shows in the theme-design frame with its "Output" pane; a movie of actors
// dropped on the frame is imported, listed in the "Theme Assets" pane beside the support
// elements, and its actor's trace shows on "Movie Trace" and its unsupported tag on
// "Errors and Warnings" as the product words it; "Publish for Studio" from the
// ribbon's "Theme" category installs the theme where the Studio finds it; a category
// added in the asset list and named there is one undo step for the name; the two
// operating modes show the theme settings and the stage with the gallery's two filters;
// the theme's name, version and designer are edited on the settings page with undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "designer/guitests/gui_designer_fixture.h"
#include "players/tests/gui_support.h"

namespace {

using namespace gui_designer;

class GuiDesignerTest : public DesignerWindowTest {
protected:
    // The traced actor's movie with a FileAttributes tag (69, four bytes of flags) put
    // before its first tag, as later authoring tools write it; answers its path.
    std::string TaggedActorMovie() {
        std::ifstream in(VQ_TRACED_ACTOR_SWF, std::ios::binary);
        std::vector<uint8_t> movie{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // An uncompressed movie: "FWS", version, length, the frame rectangle (5 bits of
        // field width, then four fields), the rate and the frame count.
        EXPECT_TRUE(movie.size() > 21 && movie[0] == 'F' && movie[1] == 'W' && movie[2] == 'S');
        if (movie.size() <= 21) return {};
        const size_t bits = 5 + 4 * size_t(movie[8] >> 3);
        const size_t firstTag = 8 + (bits + 7) / 8 + 4;
        const uint8_t tag[] = {0x44, 0x11, 0, 0, 0, 0};  // code 69 << 6 | length 4
        movie.insert(movie.begin() + std::ptrdiff_t(firstTag), std::begin(tag), std::end(tag));
        const uint32_t length = uint32_t(movie.size());
        for (size_t i = 0; i < 4; ++i) movie[4 + i] = uint8_t(length >> (8 * i));
        std::filesystem::create_directories(folder / "tagged");
        std::string path = folder / "tagged/traced_actor.swf";
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(movie.data()), std::streamsize(movie.size()));
        return path;
    }
};

}  // namespace

TEST_F(GuiDesignerTest, ADesignOpensTracesAnImportAndPublishesForTheStudio) {
    const std::string design = folder / "Harbour.vqcd";
    ASSERT_NO_FATAL_FAILURE(MakeDesign(design));
    ASSERT_NO_FATAL_FAILURE(StartDesigner(design));
    ASSERT_TRUE(WaitForState("design", "1")) << designer->Log();
    ASSERT_TRUE(WaitForState("output-shown", "1")) << designer->Log();
    EXPECT_EQ(State()["assets-shown"], "1");
    EXPECT_EQ(State()["frame"], "authoring");
    // A new design manages its assets: the "Theme" category in front, workspace 213.
    EXPECT_TRUE(WaitForState("active", "Theme")) << designer->Log();
    EXPECT_EQ(State()["design-workspace"], "213");

    ASSERT_NO_FATAL_FAILURE(DropFiles({TaggedActorMovie()}));
    EXPECT_TRUE(WaitForState("output-last-0", "TracedActor made")) << designer->Log();
    // The tag no class takes is a warning on "Errors and Warnings", which does not come
    // to the front for a warning.
    EXPECT_TRUE(WaitForState(
        "output-last-1",
        "*** WARNING: Unsupported Tag Found:   Tag ID = 69   Tag Length = 4   Tag Name = tagFileAttributes "))
        << State()["output-lines-1"] << " lines, the last: " << State()["output-last-1"];
    EXPECT_EQ(State()["output-tab"], "0");
    // The imported actor is listed in the asset list, in the folder of imported actors.
    EXPECT_TRUE(WaitForState("asset-actor-TracedActor", "Miscellaneous")) << designer->Log();
    // The support elements every new design starts with are there too.
    EXPECT_EQ(State()["asset-actor-VQPlaceholderActor"], "Actors - Internal");

    // "Publish for Studio" in the ribbon's Theme category.
    ASSERT_TRUE(ClickPlace("designer-element-33714")) << StateText();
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
    ASSERT_TRUE(WaitForKey("asset-row-Actors")) << designer->Log();
    const size_t windowsBefore = display->CountVisibleWindows();
    ASSERT_TRUE(ClickPlace("asset-row-Actors", 3));
    ASSERT_TRUE(gui_test::WaitUntil([&] { return display->CountVisibleWindows() > windowsBefore; }, kWait));
    // The enabled items: "Update All Obsolete Assets", "Update All Assets", "Add Asset Category".
    ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "--delay", "200", "Down", "Down", "Down", "Return"}));
    const unsigned long rename = display->WaitForWindow("^Rename Asset$", kWait);
    ASSERT_NE(rename, 0u) << designer->Log();
    EXPECT_EQ(State()["undo-last"], "Add New Asset Folder");
    const int stepsBefore = std::stoi(State()["undo-steps"]);
    ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "End", "key", "--repeat", "20", "BackSpace", "type", "Props"}));
    ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "Return"}));
    EXPECT_TRUE(WaitForState("undo-last", "Change Name From \"New Asset Folder\" to \"Props\"")) << designer->Log();
    EXPECT_EQ(std::stoi(State()["undo-steps"]), stepsBefore + 1);

    // Theme > Asset Management shows the theme settings; Sample Presentation the stage.
    ASSERT_TRUE(display->Key(window, "alt+t m"));
    EXPECT_TRUE(WaitForState("design-mode", "0")) << designer->Log();
    EXPECT_TRUE(WaitForState("theme-view-page", "1"));

    // The theme's name, version and designer edited on the settings page, each one undo
    // step under its own text; the ribbon's Undo takes them back one by one and the form
    // shows the old values again.
    const std::string oldName = State()["theme-name"], oldVersion = State()["settings-version"],
                      oldDesigner = State()["settings-designer"];
    ASSERT_EQ(oldVersion, "1.0.1");
    const auto typeInto = [&](int32_t field, const std::string& text) {
        const std::string key = "settings-field-" + std::to_string(field);
        EXPECT_TRUE(gui_test::WaitUntil([&] { return !State()[key].empty(); }, kWait)) << key;
        EXPECT_TRUE(ClickPlace(key));
        std::string out;
        EXPECT_TRUE(display->Run({"xdotool", "key", "ctrl+a", "type", "--delay", "30", text}, out)) << out;
        EXPECT_TRUE(display->Run({"xdotool", "key", "Return"}, out)) << out;
    };
    const int stepsBeforeSettings = std::stoi(State()["undo-steps"]);
    typeInto(1031, "Harbour Lights");
    EXPECT_TRUE(WaitForState("theme-name", "Harbour Lights")) << designer->Log();
    EXPECT_EQ(State()["undo-last"], "Change Name From \"" + oldName + "\" to \"Harbour Lights\"");
    typeInto(1012, "7");
    EXPECT_TRUE(WaitForState("undo-last", "Change Theme Version")) << designer->Log();
    EXPECT_EQ(State()["settings-version"], "1.7.1");
    typeInto(1032, "Grace");
    EXPECT_TRUE(WaitForState("undo-last", "Change Theme Designer Name")) << designer->Log();
    EXPECT_EQ(State()["settings-designer"], "Grace");
    EXPECT_EQ(std::stoi(State()["undo-steps"]), stepsBeforeSettings + 3);
    ASSERT_TRUE(gui_test::WaitUntil([&] { return !State()["designer-element-57643"].empty(); }, kWait));
    ASSERT_TRUE(ClickPlace("designer-element-57643"));
    EXPECT_TRUE(WaitForState("settings-designer", oldDesigner)) << designer->Log();
    EXPECT_EQ(State()["settings-version"], "1.7.1");
    ASSERT_TRUE(ClickPlace("designer-element-57643"));
    EXPECT_TRUE(WaitForState("settings-version", oldVersion)) << designer->Log();
    ASSERT_TRUE(ClickPlace("designer-element-57643"));
    EXPECT_TRUE(WaitForState("theme-name", oldName)) << designer->Log();
    EXPECT_EQ(std::stoi(State()["undo-steps"]), stepsBeforeSettings);
    ASSERT_TRUE(display->Key(window, "alt+t p"));
    EXPECT_TRUE(WaitForState("design-mode", "1")) << designer->Log();
    EXPECT_TRUE(WaitForState("theme-view-page", "0"));
    // The sample presentation's workspace and category, and the Studio's gallery in it
    // with the Designer's two filters.
    EXPECT_TRUE(WaitForState("active", "Presentation")) << designer->Log();
    EXPECT_EQ(State()["design-workspace"], "214");
    EXPECT_TRUE(WaitForKey("gallery-button-1")) << designer->Log();
    EXPECT_EQ(State().count("gallery-button-2"), 0u);

    // Undoing the mode (the Presentation category's Undo) brings back the asset
    // management's page, workspace and category.
    ASSERT_EQ(State()["undo-last"], "Operating Mode");
    // Both undo buttons, the Theme category's and the Presentation category's, list the
    // design's steps, newest first.
    const std::string steps = State()["undo-steps"];
    for (const char* category : {"Theme", "Presentation"})
        EXPECT_TRUE(gui_test::WaitUntil(
            [&] {
                return State()[std::string("undo-list-57643-") + category].rfind(steps + " Operating Mode|", 0) == 0;
            },
            kWait))
            << category << ": " << State()[std::string("undo-list-57643-") + category];
    ASSERT_TRUE(ClickPlace("designer-element-57643"));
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
    using gui_studio::Numbers;
    const std::string design = folder / "Harbour.vqcd";
    ASSERT_NO_FATAL_FAILURE(MakeDesign(design));
    std::map<std::string, std::string> state;
    const auto settled = [&] {
        return WaitForStates([&](std::map<std::string, std::string>& now) {
            state = now;
            const std::vector<int> assets = Numbers(now["pane-themeAssets"]), output = Numbers(now["pane-output"]);
            return now["layout-final"] == "1" && now["design-workspace"] == "213" && assets.size() == 5 &&
                   output.size() == 5 && assets[0] == 1 && output[0] == 1;
        });
    };
    ASSERT_NO_FATAL_FAILURE(StartDesigner(design));
    ASSERT_TRUE(settled()) << state["layout-final"] << " " << state["pane-themeAssets"] << designer->Log();
    const std::vector<int> dock = Numbers(state["frame-dock"]), assets = Numbers(state["pane-themeAssets"]),
                           output = Numbers(state["pane-output"]);
    ASSERT_EQ(dock.size(), 2u);
    EXPECT_EQ(Numbers(state["frame-first-layout"]), dock) << "laid out for another room than the frame's";
    EXPECT_GE(dock[1], 400);
    // The assets' dock (the pane's window after its gripper) a third of the width.
    EXPECT_LE(std::abs(assets[1] + assets[3] - std::min(dock[0] / 3, 410)), 4) << state["pane-themeAssets"];
    EXPECT_GE(assets[3], 120) << state["pane-themeAssets"];
    EXPECT_LE(std::abs(output[4] - std::min(dock[1] / 4, 300)), 4) << state["pane-output"];
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    ASSERT_EQ(designer->Wait(kWait), 0) << designer->Log();
    EXPECT_EQ(designer->Log().find("Sanitizer"), std::string::npos) << designer->Log();

    std::filesystem::remove(studioState.Path());
    ASSERT_NO_FATAL_FAILURE(StartDesigner(design));
    ASSERT_TRUE(settled()) << designer->Log();
    EXPECT_EQ(Numbers(state["pane-themeAssets"])[3], assets[3]) << state["pane-themeAssets"];
    EXPECT_EQ(Numbers(state["pane-output"])[4], output[4]) << state["pane-output"];
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(designer->Wait(kWait), 0) << designer->Log();
}
