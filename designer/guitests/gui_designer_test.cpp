// The Designer as a user meets it (Xvfb, driven with xdotool): a design opened from the
// command line shows in the theme-design frame with its "Output" pane; a movie of actors
// dropped on the frame is imported, listed in the "Theme Assets" pane beside the support
// elements, and its actor's trace shows on "Movie Trace"; "Publish for Studio" from the
// ribbon's "Theme" category installs the theme where the Studio finds it; a category
// added in the asset list and named there is one undo step for the name; the two
// operating modes show the theme settings and the stage with the gallery's two filters.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "designer/guitests/gui_designer_fixture.h"
#include "players/tests/gui_support.h"

namespace {

using namespace gui_designer;

class GuiDesignerTest : public DesignerWindowTest {};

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

    ASSERT_NO_FATAL_FAILURE(DropFiles({VQ_TRACED_ACTOR_SWF}));
    EXPECT_TRUE(WaitForState("output-last-0", "TracedActor made")) << designer->Log();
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
    ASSERT_TRUE(ClickPlace("designer-element-57643"));
    EXPECT_TRUE(WaitForState("design-mode", "0")) << designer->Log();
    EXPECT_TRUE(WaitForState("design-workspace", "213"));
    EXPECT_TRUE(WaitForState("theme-view-page", "1"));
    EXPECT_TRUE(WaitForState("active", "Theme"));
}
