// The ribbon's categories of the open theme in the real program: a document on a theme
// whose actors offer actions gives each actor its contextual "Actions" category, which
// shows on the screen as the same ribbon draws it here without a display, and which goes
// when the document closes.
#include <sstream>

#include "assets/tests/sample_theme_support.h"
#include "studio/document/theme/VQThemeFile.h"
#include "studio/shell/guitests/gui_ribbon_support.h"
#include "studio/shell/programs/VQStudioThemeDocument.h"
#include "studio/shell/themes/VQThemeIndex.h"

namespace gui_ribbon_theme {

using namespace gui_ribbon;

// The program's document slot as the Studio fills it, over a ribbon drawn here.
class RibbonServices : public VQStudioDocumentServices {
public:
    explicit RibbonServices(VQStudioRibbon& ribbon) : m_ribbon(ribbon) {}
    VQMessageAnswer ShowMessage(const std::string& text, VQMessageButtons, VQMessageIcon) override {
        ADD_FAILURE() << text;
        return VQMessageAnswer::kNo;
    }
    void ShowOneTimeNotice(uint32_t, const std::string&, VQMessageIcon) override {}
    int32_t GetSettingsInt(const VQString&, int32_t defaultValue) override { return defaultValue; }
    void WriteSettingsInt(const VQString&, int32_t) override {}
    const VQThemeIndex& GetThemeIndex() const override { return m_themes; }
    bool ChooseSavePath(std::string&) override { return false; }
    void ShowProgress(bool, bool) override {}
    void SetProgress(int32_t, const std::string*) override {}
    VQRibbonThemeCategories* GetRibbonThemeCategories() override { return &m_ribbon.GetThemeCategories(); }

private:
    VQStudioRibbon& m_ribbon;
    VQThemeIndex m_themes;
};

// The state file's list of the theme's categories ("name@context", "+" when shown).
std::string ThemeCategoriesOf(VQStudioRibbon& ribbon) {
    std::string list;
    VQRibbonModel& model = ribbon.GetModel();
    for (size_t i = 0; i < model.GetCategoryCount(); ++i) {
        const VQRibbonCategory& category = model.GetCategory(i);
        if (!ribbon.GetIdPools().contexts.Contains(category.contextId)) continue;
        list += (list.empty() ? "" : ";") + category.name + "@" + std::to_string(category.contextId) +
                (category.visible ? "+" : "");
    }
    return list;
}

// The first "Actions" category of the theme's categories; null when there is none.
VQRibbonCategory* FirstActions(VQStudioRibbon& ribbon) {
    VQRibbonModel& model = ribbon.GetModel();
    for (size_t i = 0; i < model.GetCategoryCount(); ++i) {
        VQRibbonCategory& category = model.GetCategory(i);
        if (category.name == "Actions" && ribbon.GetIdPools().contexts.Contains(category.contextId)) return &category;
    }
    return nullptr;
}

// The commands' conditions as the program answers them with a new, unchanged document
// open in the Authoring workspace (Save on, Undo and Redo off).
class DocumentCommandContext : public VQCommandContext {
public:
    bool IsDocumentOpen() const override { return true; }
    bool IsCurrentWorkspace(uint32_t id) const override { return id == VQWorkspaceIds::kAuthoring; }
    // The stage's answers in presentation editing with nothing selected: the actions
    // apply to the stage (it has a renderer), Delete Actor needs a selection.
    std::optional<VQCommandState> GetStageState(uint32_t id) const override {
        if (id == VQStageCommands::kRemoveSelection || id == VQStageCommands::kTransformActor)
            return VQCommandState{true, false};
        return std::nullopt;
    }
};

// The sample theme with its actors analysed (the analysis runs once for the suite).
struct GuiRibbonThemeTest : GuiRibbonTest {
    static inline sample_theme::Held<VQCAssetTheme>* theme = nullptr;
    static void SetUpTestSuite() {
        if (!std::filesystem::exists(sample_theme::SampleThemeMovie())) return;
        theme = new sample_theme::Held<VQCAssetTheme>;
        sample_theme::ReadSampleTheme(**theme, sample_theme::SampleThemeAssetData());
    }
    static void TearDownTestSuite() {
        delete theme;
        theme = nullptr;
    }
    void SetUp() override {
        if (!theme) GTEST_SKIP() << "the sample theme was not built";
        GuiRibbonTest::SetUp();
    }
    // The theme as a theme file the Studio opens from its command line (a new
    // presentation on it).
    std::string WriteThemeFile() {
        const std::string path = folder / "Actors.vqct";
        VQFileException error;
        EXPECT_TRUE(VQThemeFile::Write(VQString::FromUtf8(path), **theme, nullptr, nullptr, &error)) << error.what();
        return path;
    }
    // Starts the Studio on the document, with the context's categories shown, and waits
    // for the Authoring workspace and the band.
    void StartOn(const std::string& document, int32_t contextId) {
        ASSERT_NO_FATAL_FAILURE(StartShowing({"--no-splash", document}, std::to_string(contextId)));
        window = display->WaitForWindow("^Corvantide Studio .* - Untitled$", kWait);
        ASSERT_NE(window, 0u) << studio->Log();
        ASSERT_TRUE(WaitFor([&] { return State()["workspace"] == "1" && Band().width > 900 && Band().height >= 135; }))
            << studio->Log();
        ReadStudioMetrics();
    }
};

}  // namespace gui_ribbon_theme

using namespace gui_ribbon_theme;

TEST_F(GuiRibbonThemeTest, AnActorsActionsCategoryShowsAsDrawnAndGoesWithTheDocument) {
    const std::string document = WriteThemeFile();
    // The same document opened here through the program's slot builds the same
    // categories under the same context ids.
    std::string expectedCategories;
    int32_t actionsContext = 0;
    {
        VQStudioRibbon ribbon;
        ribbon.BuildRibbon();
        RibbonServices services(ribbon);
        auto slot = VQMakeStudioThemeDocument(services);
        ASSERT_TRUE(slot->Open(document));
        VQRibbonCategory* actions = FirstActions(ribbon);
        ASSERT_NE(actions, nullptr) << ThemeCategoriesOf(ribbon);
        actionsContext = actions->contextId;
        ribbon.ShowContextCategory(actionsContext);
        expectedCategories = ThemeCategoriesOf(ribbon);
    }

    StartOn(document, actionsContext);
    ASSERT_TRUE(WaitFor([&] { return State()["theme-categories"] == expectedCategories; }))
        << State()["theme-categories"] << "\nexpected " << expectedCategories << "\n" << studio->Log();
    ASSERT_TRUE(WaitFor([&] { return State()["look"] == "9113"; }));

    // The bar drawn here: the program's look, the caption and the main categories as the
    // Authoring workspace leaves them, the document's categories with the actor's Actions
    // category shown.
    const BandPlace band = Band();
    const DocumentCommandContext documentOpen;
    OffscreenRibbon offscreen(band.width, {}, 9113, State()["stainless"] == "1", &documentOpen);
    offscreen.movie.GetButtons().UpdateCommands([](int32_t command) -> std::optional<std::pair<bool, bool>> {
        if (command >= int32_t(VQWorkspaceIds::kFirst) && command <= int32_t(VQWorkspaceIds::kLast))
            return std::pair{true, command == int32_t(VQWorkspaceIds::kAuthoring)};
        if (command == 57664) return std::pair{true, false};
        // The presentation's steps as its frame gives them in presentation editing (the
        // theme file opened is a new presentation on a chosen theme): Select Theme off,
        // Presentation checked.
        if (command == 33430) return std::pair{false, false};
        if (command == 33431) return std::pair{true, true};
        if (command == 33432) return std::pair{true, false};
        return std::nullopt;
    });
    offscreen.movie.Tick(1100);
    RibbonServices services(offscreen.ribbon);
    auto slot = VQMakeStudioThemeDocument(services);
    ASSERT_TRUE(slot->Open(document));
    // The Authoring workspace shows the Presentation category (and its Settings).
    offscreen.ribbon.SelectMainCategory(1);
    offscreen.ribbon.ShowContextCategory(actionsContext);
    ASSERT_EQ(ThemeCategoriesOf(offscreen.ribbon), expectedCategories);
    VQRibbonCategory* actions = FirstActions(offscreen.ribbon);
    ASSERT_NE(actions, nullptr);
    offscreen.view.Update();
    offscreen.view.RedrawCaption();
    ASSERT_EQ(offscreen.view.GetHeight(), band.height);

    // The Actions tab pressed on the screen shows the actor's actions as drawn here.
    ClickMiddle(offscreen.view.GetTabRect(*actions));
    const std::string active = "Actions@" + std::to_string(actionsContext);
    ASSERT_TRUE(WaitFor([&] { return State()["active"] == active; })) << State()["active"] << " " << studio->Log();
    MoveAway();
    offscreen.Activate(actions);
    offscreen.view.RedrawCaption();
    const gui_test::Picture expected = offscreen.Picture();
    const gui_test::Difference difference = WaitForBandAsDrawn(offscreen, expected);
    EXPECT_LE(difference.differingPixels, 8u) << "mean difference " << difference.meanDifference;
    if (difference.differingPixels > 8 && getenv("VQ_GUI_TEST_PICTURES")) {
        const std::string base = std::string(getenv("VQ_GUI_TEST_PICTURES")) + "/theme-actions";
        gui_test::WritePpm(base + "-expected.ppm", expected);
        gui_test::WritePpm(base + "-screen.ppm", ScreenBand(offscreen));
    }

    // Closed (not saved: "No"), the document takes every category of its theme along.
    ASSERT_TRUE(display->Key(window, "alt+f c"));
    const unsigned long question = display->WaitForWindow("^Corvantide Studio$", kWait);
    ASSERT_NE(question, 0u) << studio->Log();
    ASSERT_TRUE(display->Key(question, "Tab Return"));
    ASSERT_TRUE(WaitFor([&] { return State()["document"] == "none"; })) << studio->Log();
    EXPECT_TRUE(WaitFor([&] { return State()["theme-categories"].empty(); })) << State()["theme-categories"];
    EXPECT_NE(State()["active"], active);
    Exit();
    EXPECT_EQ(studio->Log().find("Sanitizer"), std::string::npos) << studio->Log();
}
