// The Designer's own start and its switches, as a theme designer meets them (Xvfb, driven
// with xdotool): started without a design it shows its "Themes" page (its recent designs
// and those of its Themes folder, each with the theme it installed there, and "New Theme"
// and "Open Theme"), opens a design from there and comes back to the page when the design
// closes; the "Trace" menu shows each switch's state and flips it; the output is named
// after the design opened and the file imported; the theme settings form shows every
// label with the unique id's groups and the check box's text whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "designer/guitests/gui_designer_fixture.h"
#include "players/tests/gui_support.h"

namespace {

using namespace gui_designer;

class GuiDesignerStartTest : public DesignerWindowTest {
protected:
    // The design at path installed in the program's Themes folder, as "Publish for
    // Studio" installs it.
    void PublishDesign(const std::string& path) {
        VQEngineSession session(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                                VQBuiltinMovies::kType, 1);
        VQDocumentHost host;
        VQDesignerDoc design(host);
        ASSERT_TRUE(design.OnOpenDocument(VQString::FromUtf8(path)));
        VQString published, error;
        ASSERT_TRUE(design.PublishForStudio(folder / "program/Themes", published, error)) << error.ToUtf8();
    }
    // The Designer without a design, once its window shows.
    void StartWithoutDesign() {
        designer =
            StartInTestFolder({VQ_DESIGNER_PATH, "--no-splash"}, {"VQ_DESIGNER_PROGRAM_FOLDER=" + folder / "program"});
        window = display->WaitForWindow("^Corvantide Designer", kWait);
        ASSERT_NE(window, 0u) << designer->Log();
    }
    // Clicks the first entry of the start page once the page is laid out for the band.
    bool OpenFirstEntry() {
        if (!WaitForStates([](std::map<std::string, std::string>& s) {
                int x = 0, y = 0, width = 0, height = 0;
                std::istringstream(s["recent-entry"]) >> x >> y >> width >> height;
                return height == 200;
            }))
            return false;
        std::map<std::string, std::string> s = State();
        int x = 0, y = 0, width = 0, height = 0, placeX = 0, placeY = 0;
        std::istringstream(s["recent-entry"]) >> x >> y >> width >> height;
        std::istringstream(s["place"]) >> placeX >> placeY;
        Click({placeX + x + width - 20, placeY + y + 20});
        return !HasFatalFailure();
    }
};

}  // namespace

TEST_F(GuiDesignerStartTest, StartsOnItsThemesPageOpensADesignThereAndComesBackToIt) {
    const std::string design = folder / "program/Themes/Harbour.vqcd";
    ASSERT_NO_FATAL_FAILURE(MakeDesign(design));
    ASSERT_NO_FATAL_FAILURE(PublishDesign(design));
    ASSERT_NO_FATAL_FAILURE(StartWithoutDesign());
    ASSERT_TRUE(WaitForState("frame", "startPage")) << designer->Log();
    EXPECT_EQ(State()["start-page"], "Themes|New Theme|Open Theme");
    EXPECT_TRUE(WaitForState("workspace-title", "Themes")) << StateText();
    // The design of the Themes folder is listed with the theme it installed there.
    ASSERT_TRUE(WaitForStates([&](std::map<std::string, std::string>& s) {
        return s["recent-entry"].find(" ok " + design) != std::string::npos;
    })) << StateText();
    EXPECT_FALSE(State()["recent-theme-0"].empty()) << StateText();

    // The "Trace" menu: each switch as it stands, flipped by its item; the two without a
    // switch are off.
    const std::map<uint32_t, std::string> atStart{
        {33235, "1 1"}, {33236, "0 0"}, {33237, "0 0"}, {33238, "1 0"}, {33239, "1 0"}};
    for (const auto& [command, shown] : atStart)
        EXPECT_EQ(State()["trace-" + std::to_string(command)], shown) << command;
    ASSERT_TRUE(display->Key(window, "alt+r a"));
    EXPECT_TRUE(WaitForState("trace-33235", "1 0")) << designer->Log();
    ASSERT_TRUE(display->Key(window, "alt+r v"));
    EXPECT_TRUE(WaitForState("trace-33238", "1 1")) << designer->Log();
    ASSERT_TRUE(display->Key(window, "alt+r a"));
    EXPECT_TRUE(WaitForState("trace-33235", "1 1")) << designer->Log();

    // The design opens from its entry, and closing it comes back to the Themes page.
    ASSERT_TRUE(OpenFirstEntry()) << StateText();
    ASSERT_TRUE(WaitForState("design", "1")) << designer->Log();
    ASSERT_TRUE(WaitForState("frame", "authoring"));
    ASSERT_TRUE(display->Key(window, "alt+f c"));
    ASSERT_TRUE(WaitForState("frame", "startPage")) << designer->Log();
    EXPECT_TRUE(WaitForState("workspace-title", "Themes"));
    EXPECT_EQ(State()["design"], "0");
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(designer->Wait(kWait), 0) << designer->Log();
}

// "Save To File..." proposes the output under the name of the file opened, then of the
// file imported, in that file's folder; the settings form shows all its labels and the
// texts of the unique id and the check box whole.
TEST_F(GuiDesignerStartTest, TheOutputIsNamedAfterItsFileAndTheSettingsFormShowsWhole) {
    const std::string design = folder / "Harbour.vqcd";
    ASSERT_NO_FATAL_FAILURE(MakeDesign(design));
    ASSERT_NO_FATAL_FAILURE(StartDesigner(design));
    ASSERT_TRUE(WaitForState("design", "1")) << designer->Log();
    for (const char* tab : {"output-save-name-0", "output-save-name-1"})
        EXPECT_TRUE(WaitForState(tab, folder / "Harbour")) << tab << ": " << State()[tab];
    std::filesystem::create_directories(folder / "media");
    const std::string movie = folder / "media/traced_actor.swf";
    std::filesystem::copy_file(VQ_TRACED_ACTOR_SWF, movie);
    ASSERT_NO_FATAL_FAILURE(DropFiles({movie}));
    EXPECT_TRUE(WaitForState("output-last-0", "TracedActor made")) << designer->Log();
    for (const char* tab : {"output-save-name-0", "output-save-name-1"})
        EXPECT_TRUE(WaitForState(tab, folder / "media/traced_actor")) << tab << ": " << State()[tab];

    // A new design manages its assets: the settings form shows.
    ASSERT_TRUE(WaitForState("theme-view-page", "1")) << designer->Log();
    ASSERT_TRUE(WaitForKey("settings-labels"));
    const std::string labels = State()["settings-labels"] + "|";
    for (const char* label : {"|Name|", "|Version|", "|Major|", "|Minor|", "|Build|", "|Unique ID|", "|Company|",
                              "|Contact|", "| Theme Information |", "| Designer Information |"})
        EXPECT_NE(labels.find(label), std::string::npos) << label << " in " << labels;
    // Two labels "Name": the theme's and the designer's.
    EXPECT_NE(labels.find("|Name|", labels.find("|Name|") + 1), std::string::npos) << labels;
    for (const int id : {1026, 1027, 1028, 1017, 1030}) {
        const std::vector<int> fit = gui_studio::Numbers(State()["settings-fit-" + std::to_string(id)]);
        ASSERT_EQ(fit.size(), 2u) << id;
        EXPECT_GE(fit[0], fit[1]) << "control " << id << " is cut";
    }
    ASSERT_NO_FATAL_FAILURE(ExitSavingChanges());
}
