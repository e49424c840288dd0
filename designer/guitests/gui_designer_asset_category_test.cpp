// The Designer's asset categories as a user meets them (Xvfb, driven with xdotool), on a
// design made of the sample theme: "Add Asset Category" on "Actors" asks for the new
// category's name and shows it selected; a second one is "New Asset Folder 2"; naming it
// like its sibling is refused with a message and changes nothing; the design saved on
// exit opens again with both categories.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "assets/core/VQCAsset.h"
#include "assets/theme/VQCAssetTheme.h"
#include "designer/document/VQDesignerDoc.h"
#include "designer/guitests/gui_designer_fixture.h"
#include "players/tests/gui_support.h"

namespace {

using namespace gui_designer;

class GuiDesignerAssetCategoryTest : public DesignerWindowTest {
protected:
    // The sample theme with its sample presentation as a design in the asset management
    // mode (the mode that shows the Theme Assets pane), saved at path.
    void MakeSampleDesign(const std::string& path) {
        StartEngine();
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder / "own.vqct");
        VQDesignerDoc design(documentHost);
        ASSERT_TRUE(design.LoadThemeFile(VQString::FromUtf8(folder / "own.vqct"), true, true));
        design.SetOperatingMode(VQDesignerDoc::kModeAssetManagement);
        const VQString target = VQString::FromUtf8(path);
        ASSERT_TRUE(design.DoSave(&target, true)) << design.GetLastError().ToUtf8();
    }
    // "Actors" > "Add Asset Category" (its enabled items: "Update All Obsolete Assets",
    // "Update All Assets", "Add Asset Category"); answers the name dialog's window.
    unsigned long AddActorCategory() {
        const size_t windowsBefore = display->CountVisibleWindows();
        if (!ClickPlace("asset-row-Actors", 3)) return 0;
        if (!gui_test::WaitUntil([&] { return display->CountVisibleWindows() > windowsBefore; }, kWait)) return 0;
        Xdotool({"key", "--delay", "200", "Down", "Down", "Down", "Return"});
        return display->WaitForWindow("^Rename Asset$", kWait);
    }
};

}  // namespace

TEST_F(GuiDesignerAssetCategoryTest, CategoriesAddedOnTheSampleDesignAreNumberedAndKeepTheirNames) {
    const std::string design = folder / "Sample.vqcd";
    ASSERT_NO_FATAL_FAILURE(MakeSampleDesign(design));
    // Freed memory is filled: a toolkit row kept across a refill of the list (one that the
    // name dialog's loop runs) is read as rubbish and ends the program.
    ASSERT_NO_FATAL_FAILURE(StartDesigner(design, {gui_test::kFillFreedMemory}));
    ASSERT_TRUE(WaitForState("design", "1")) << designer->Log();
    ASSERT_TRUE(WaitForState("assets-shown", "1")) << designer->Log();
    ASSERT_TRUE(WaitForKey("asset-row-Actors")) << StateText();
    const int stepsBefore = std::stoi(State()["undo-steps"]);

    // The first category: its name taken as offered (Return) is no step of its own; the
    // row shows selected once the dialog is gone.
    unsigned long dialog = AddActorCategory();
    ASSERT_NE(dialog, 0u) << designer->Log();
    EXPECT_EQ(State()["undo-last"], "Add New Asset Folder");
    ASSERT_TRUE(display->Key(dialog, "Return"));
    ASSERT_TRUE(display->WaitForNoWindow("^Rename Asset$", kWait)) << designer->Log();
    EXPECT_TRUE(WaitForState("asset-selected", "New Asset Folder")) << StateText() << designer->Log();
    EXPECT_EQ(std::stoi(State()["undo-steps"]), stepsBefore + 1);
    ASSERT_TRUE(WaitForKey("asset-row-New_Asset_Folder")) << StateText();

    // The second is "New Asset Folder 2"; the first one's name for it is refused with a
    // message, and nothing changes.
    dialog = AddActorCategory();
    ASSERT_NE(dialog, 0u) << designer->Log();
    EXPECT_TRUE(WaitForKey("asset-row-New_Asset_Folder_2")) << StateText();
    EXPECT_EQ(std::stoi(State()["undo-steps"]), stepsBefore + 2);
    ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "End", "key", "--repeat", "2", "BackSpace"}));
    ASSERT_TRUE(display->Key(dialog, "Return"));
    const unsigned long refused = display->WaitForWindow("^Corvantide Designer$", kWait);
    ASSERT_NE(refused, 0u) << designer->Log();
    EXPECT_NE(designer->Log().find("An asset category named \"New Asset Folder\" already exists here."),
              std::string::npos)
        << designer->Log();
    ASSERT_TRUE(display->Key(refused, "Return"));
    ASSERT_TRUE(display->WaitForNoWindow("^Corvantide Designer$", kWait)) << designer->Log();
    EXPECT_TRUE(WaitForState("asset-selected", "New Asset Folder 2")) << StateText();
    EXPECT_EQ(std::stoi(State()["undo-steps"]), stepsBefore + 2);
    EXPECT_EQ(State()["undo-last"], "Add New Asset Folder");
    EXPECT_FALSE(State()["asset-row-New_Asset_Folder"].empty());

    // Saved on exit, the design opens again with both categories under "Actors".
    ASSERT_NO_FATAL_FAILURE(ExitSavingChanges());
    VQDesignerDoc reopened(documentHost);
    ASSERT_TRUE(reopened.OnOpenDocument(VQString::FromUtf8(design))) << reopened.GetLastError().ToUtf8();
    VQCAsset* actors = reopened.GetTheme()->GetFolder(VQCAssetBase::kActorsSlot);
    ASSERT_NE(actors, nullptr);
    EXPECT_NE(actors->FindChildByName(VQString(u"New Asset Folder")), nullptr);
    EXPECT_NE(actors->FindChildByName(VQString(u"New Asset Folder 2")), nullptr);
}
