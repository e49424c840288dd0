// The theme-design frame's workspaces and the Designer's ribbon, without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "designer/layout/VQDesignWorkspaces.h"
#include "designer/ribbon/VQDesignerRibbon.h"
#include "platform/settings/VQSettingsStore.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/ribbon/VQRibbonView.h"
#include "studio/shell/ribbon/VQStudioRibbon.h"

namespace {

// Every key of the workspaces hangs below this path: KeyOf(214) appends
// "\Workspace\Theme\Authoring\Sample" to it, as the restart test checks.
const VQString kDesignerProfile(u"Software\\Velquar\\Corvantide\\2011\\Designer");

// Gives a test its own settings folder and removes it with all it holds. Declare it before the
// stores that use File(): locals are destroyed in reverse order, so the folder then goes last.
struct TempSettings {
    std::filesystem::path folder;
    TempSettings() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vq-design-workspaces-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs the string's own
        // writable buffer. If it fails, folder stays empty and the destructor finds nothing to
        // remove.
        if (mkdtemp(pattern.data())) folder = pattern;
    }
    ~TempSettings() {
        std::error_code ignored;
        // The overload with an error code reports a failure instead of throwing; an exception
        // leaving a destructor would end the whole test program.
        std::filesystem::remove_all(folder, ignored);
    }
    std::string File() const { return (folder / "settings").string(); }
};

// Workspace and ribbon category are chosen separately. Mode -1 gets workspace 213 like mode 0 but
// no category (-1), while modes 10 and 13 have neither: workspace 0 and category -1.
TEST(DesignWorkspaces, ModesChooseWorkspacesAndCategories) {
    struct Case {
        int32_t mode, workspace, category;
    };
    for (const Case& c : {Case{0, 213, 1}, Case{1, 214, 2}, Case{-1, 213, -1}, Case{10, 0, -1}, Case{13, 0, -1}}) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(VQDesignWorkspaces::WorkspaceOfMode(c.mode), c.workspace);
        EXPECT_EQ(VQDesignWorkspaces::MainCategoryOfMode(c.mode), c.category);
    }
    // The first start: asset management shows only the Output and Theme Assets panes, the
    // sample presentation the Studio's four and Output, never Theme Assets.
    EXPECT_EQ(VQDesignWorkspaces::DefaultPanes(213), (std::vector<std::string>{"output", "themeAssets"}));
    const std::vector<std::string> sample = VQDesignWorkspaces::DefaultPanes(214);
    EXPECT_EQ(std::count(sample.begin(), sample.end(), "themeAssets"), 0);
    EXPECT_EQ(sample.size(), 5u);
}

// An arrangement made in one mode comes back when the mode does, also after a restart.
TEST(DesignWorkspaces, EachModeKeepsItsLayoutAcrossSwitchesAndRestarts) {
    // Outlives both stores below, so the second one can still read the file that the first has
    // written.
    TempSettings settings;
    {
        VQSettingsStore store(settings.File());
        VQDesignWorkspaces workspaces(store, kDesignerProfile);
        workspaces.Start(0);
        EXPECT_EQ(workspaces.GetCurrent(), 213);
        // Start has made 213 current although nothing is stored for it yet. The false result is
        // how the caller learns that there is no arrangement to restore.
        EXPECT_FALSE(workspaces.LoadLayout(213));  // the first run
        workspaces.SaveLayout(213, "assets-default");
        workspaces.SaveLayout(214, "sample-default");
        // The second argument is the arrangement of the workspace being left, the result that of
        // the one being entered. Here "assets-moved" replaces "assets-default" under 213, and 214
        // answers with what was saved for it.
        EXPECT_EQ(workspaces.SwitchToMode(1, "assets-moved"), "sample-default");
        EXPECT_EQ(workspaces.GetCurrent(), 214);
        EXPECT_FALSE(workspaces.SwitchToMode(1, "ignored"));   // already there
        // Workspace 214 stays current through this call. That is why the next switch, to mode 0,
        // files "sample-moved" under 214.
        EXPECT_FALSE(workspaces.SwitchToMode(11, "ignored"));  // modes 10 to 13 keep it
        EXPECT_EQ(workspaces.SwitchToMode(0, "sample-moved"), "assets-moved");
        // The arrangements reach the second store only through the file, so the save must come
        // before this scope ends.
        ASSERT_TRUE(store.Save());
    }
    VQSettingsStore store(settings.File());
    store.Load();
    VQDesignWorkspaces workspaces(store, kDesignerProfile);
    EXPECT_EQ(workspaces.LoadLayout(213), "assets-moved");
    EXPECT_EQ(workspaces.LoadLayout(214), "sample-moved");
    // The number of the current workspace is stored as well: the last switch went to mode 0, hence
    // 213. The fallback of 0 could not be mistaken for it.
    EXPECT_EQ(store.GetNumber(kDesignerProfile, VQString(u"Visual State"), 0), 213u);
    EXPECT_EQ(workspaces.KeyOf(214).ToUtf8(),
              "Software\\Velquar\\Corvantide\\2011\\Designer\\Workspace\\Theme\\Authoring\\Sample");
    // The mode passed to Start decides, not the stored number: 213 is on record, yet mode 1 makes
    // 214 current.
    workspaces.Start(1);
    EXPECT_EQ(workspaces.GetCurrent(), 214);
    // A workspace never saved comes as an empty arrangement: the frame keeps what it shows.
    VQSettingsStore empty(settings.File() + "-none");
    VQDesignWorkspaces fresh(empty, kDesignerProfile);
    fresh.Start(0);
    // The empty string is a real result and differs from the false one above: the switch to 214
    // did happen, but there is no arrangement to apply.
    EXPECT_EQ(fresh.SwitchToMode(1, "x"), "");
}

// A plain struct that each test creates as a local, not a gtest fixture class. The ribbon must be
// built before Apply changes its categories. The check is an EXPECT because the ASSERT macros
// return from the function, which a constructor does not allow.
struct DesignerRibbonFixture {
    VQStudioRibbon ribbon;
    DesignerRibbonFixture() {
        ribbon.BuildRibbon();
        EXPECT_TRUE(VQDesignerRibbon::Apply(ribbon));
    }
    // Collects the names of the visible main categories in the model's order. Those with a
    // contextId other than 0 are left out even when they are visible.
    std::vector<std::string> ShownMain() {
        std::vector<std::string> shown;
        VQRibbonModel& model = ribbon.GetModel();
        for (size_t i = 0; i < model.GetCategoryCount(); ++i)
            if (model.GetCategory(i).contextId == 0 && model.GetCategory(i).visible)
                shown.push_back(model.GetCategory(i).name);
        return shown;
    }
};

TEST(DesignerRibbon, ThemeComesAfterHomeAndTheStudiosCategoriesMoveOn) {
    DesignerRibbonFixture f;
    // The fixture has applied the change already. A second call must refuse with false, or Theme
    // would be inserted twice and the indexes below would shift again.
    EXPECT_FALSE(VQDesignerRibbon::Apply(f.ribbon));  // once
    // Building alone shows no main category; one appears only after SelectMainCategory.
    EXPECT_EQ(f.ShownMain(), std::vector<std::string>{});
    struct Case {
        int index;
        std::vector<std::string> shown;
    };
    // An index can bring up more than one category: 2 and 4 each show Settings beside their own.
    // Theme holds index 1, so Presentation is reached with 2, and -1 hides them all.
    for (const Case& c : {Case{1, {"Theme"}}, Case{2, {"Presentation", "Settings"}}, Case{4, {"Publish", "Settings"}},
                          Case{6, {"Navigate"}}, Case{0, {"Home"}}, Case{-1, {}}}) {
        SCOPED_TRACE(c.index);
        f.ribbon.SelectMainCategory(c.index);
        EXPECT_EQ(f.ShownMain(), c.shown);
        const VQRibbonCategory* active = f.ribbon.GetModel().GetActiveCategory();
        // The first category shown becomes the active one. With -1 there is no active category,
        // and the null pointer is compared as an empty name.
        EXPECT_EQ(active ? active->name : std::string(), c.shown.empty() ? std::string() : c.shown.front());
    }
    // Navigate is the last of the seven main categories, which are numbered from 0 to 6.
    EXPECT_EQ(f.ribbon.GetNavigateCategory(), 6);
    EXPECT_EQ(f.ribbon.GetMainCategoryCount(), 7);
}

TEST(DesignerRibbon, TheThemeCategoryHoldsItsPanelsAndTheSameUndoCommands) {
    DesignerRibbonFixture f;
    VQRibbonCategory* theme = f.ribbon.GetModel().FindCategoryByName("Theme");
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->keyTip, "t");
    EXPECT_EQ(theme->strips.smallStrip, 516);
    EXPECT_EQ(theme->strips.largeStrip, 517);
    std::vector<std::string> panels;
    for (const auto& panel : theme->panels) panels.push_back(panel->name);
    EXPECT_EQ(panels, (std::vector<std::string>{"File", "Edit", "Theme Aspects", "Publish"}));
    // The order counts as well as the set, since the ids come back in sequence. They are written
    // as numbers, so a changed command constant fails here too.
    EXPECT_EQ(theme->CollectIds(),
              (std::vector<int32_t>{57603, 57604, 57602, 57643, 57644, 33381, 33379, 33378, 33380, 33269, 33714}));
    const VQRibbonElement* undo = theme->Find(int32_t(VQEditCommands::kUndo));
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->kind, VQRibbonElementKind::UndoButton);
    const VQRibbonElement* colour = theme->Find(int32_t(VQThemeAspectCommands::kDefaultBackgroundColor));
    // Stops the test before the two lines below would go through a null element or picker.
    ASSERT_TRUE(colour && colour->colorPicker);
    EXPECT_EQ(colour->colorPicker->automaticColor, 0xFFFFFFu);
    EXPECT_EQ(colour->colorPicker->initialColor, 0xFFFFFFu);
    // The Presentation category keeps its own pair of the same commands.
    VQRibbonCategory* presentation = f.ribbon.GetModel().FindCategoryByName("Presentation");
    ASSERT_NE(presentation, nullptr);
    EXPECT_NE(presentation->Find(int32_t(VQEditCommands::kUndo)), nullptr);
}

TEST(DesignerRibbon, SettingsLosesTheDisplayPanelAndGainsTheOutputToggle) {
    DesignerRibbonFixture f;
    VQRibbonCategory& settings = f.ribbon.GetModel().GetCategory(size_t(VQDesignerRibbon::kSettingsCategory));
    // The category is fetched by a fixed index. The name check ends the test if another category
    // has moved into that place.
    ASSERT_EQ(settings.name, "Settings");
    EXPECT_EQ(settings.Find(int32_t(VQSettingsCommands::kDisplayAspect)), nullptr);
    EXPECT_EQ(settings.Find(int32_t(VQSettingsCommands::kCustomizeAspect)), nullptr);
    EXPECT_EQ(settings.Find(int32_t(VQSettingsCommands::kBackgroundColor)), nullptr);
    ASSERT_EQ(settings.panels.size(), 2u);
    const VQRibbonPanel& toolBars = *settings.panels[0];
    ASSERT_EQ(toolBars.name, "Tool Bars");
    ASSERT_EQ(toolBars.elements.size(), 5u);
    // The toggle comes last, so the four elements before it keep their positions.
    EXPECT_EQ(toolBars.elements.back().id, int32_t(VQDesignerCommands::kOutputBar));
    EXPECT_EQ(toolBars.elements.back().label, "Toggle Output Bar");
    EXPECT_NE(settings.Find(int32_t(VQSettingsCommands::kAutoSaveInterval)), nullptr);
}

// At its first start the frame leaves the ribbon about 770 pixels beside the caption
// strip: the theme's aspects give way, "Publish for Studio" and the file and edit
// buttons stay in sight.
TEST(DesignerRibbon, PublishingStaysInSightWhenTheRibbonIsNarrow) {
    VQStudioResources::Register();
    DesignerRibbonFixture f;
    f.ribbon.SelectMainCategory(VQDesignerRibbon::kThemeCategory);
    // The callback receives a command id. This test only measures the layout, so it does nothing.
    VQRibbonView view(f.ribbon.GetModel(), [](int32_t) {});
    view.Resize(770);
    view.Update();
    for (const uint32_t command :
         {VQDesignerCommands::kPublishForStudio, VQFileCommands::kSave, VQFileCommands::kClose}) {
        SCOPED_TRACE(command);
        const VQRect rect = view.GetElementRect(int32_t(command));
        EXPECT_LT(rect.left, rect.right);
        EXPECT_LT(rect.top, rect.bottom);
    }
    // An element that gave way has no extent, so its right edge is 0, whereas those above must
    // have a real width and height.
    EXPECT_EQ(view.GetElementRect(int32_t(VQThemeAspectCommands::kAddAspect)).right, 0);
}

}  // namespace
