#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>

#include "studio/shell/fonts/VQFontListThread.h"
#include "studio/shell/ribbon/VQRibbonCommandTexts.h"
#include "studio/shell/ribbon/VQRibbonIdPool.h"
#include "studio/shell/ribbon/VQRibbonPalette.h"
#include "studio/shell/ribbon/VQStudioRibbon.h"

namespace {

// A font worker that lists twelve made-up families at once.
VQFontListThread::Work TwelveFonts() {
    VQFontListThread::Work work;
    work.enumerate = [] {};
    work.buildBox = [] {
        auto box = std::make_unique<VQFontBox>();
        for (int i = 0; i < 12; ++i) box->items.push_back({"Family " + std::to_string(i)});
        return box;
    };
    return work;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(StudioRibbon, BuiltRibbonMatchesTheHandWrittenDump) {
    VQFontListThread fonts(TwelveFonts());
    fonts.Start();
    ASSERT_TRUE(fonts.WaitUntilBuilt(std::chrono::seconds(10)));
    VQStudioRibbon ribbon(&fonts);
    ASSERT_TRUE(ribbon.BuildRibbon());
    ASSERT_TRUE(ribbon.BuildPrintOptionsCategory());
    ASSERT_TRUE(ribbon.BuildTextToolsCategory());
    const std::string expected = ReadFile(VQ_SOURCE_DIR "/studio/shell/tests/data/studio_ribbon.dump");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ribbon.GetModel().Dump(), expected);
}

TEST(StudioRibbon, AfterCreationNoCategoryIsShownUntilAWorkspaceChoosesOne) {
    VQStudioRibbon ribbon;
    ASSERT_TRUE(ribbon.BuildRibbon());
    EXPECT_FALSE(ribbon.BuildRibbon());
    VQRibbonModel& model = ribbon.GetModel();
    EXPECT_EQ(model.GetActiveCategory(), nullptr);
    for (size_t i = 0; i < model.GetCategoryCount(); ++i) EXPECT_FALSE(model.GetCategory(i).visible) << i;
    EXPECT_EQ(model.GetTabButtons().size(), 3u);
    EXPECT_EQ(model.GetQuickAccess(), (std::vector<int32_t>{57603, 57604, 57602}));
    // A hidden category can't be activated; shown, it can.
    VQRibbonCategory* publish = model.FindCategoryByName("Publish");
    ASSERT_NE(publish, nullptr);
    EXPECT_FALSE(model.Activate(publish));
    publish->visible = true;
    EXPECT_TRUE(model.Activate(publish));
    EXPECT_TRUE(model.Activate(nullptr));
    EXPECT_EQ(model.GetActiveCategory(), nullptr);
}

TEST(StudioRibbon, ContextCategoriesOfFirstUseAreBuiltOnceAndShown) {
    VQStudioRibbon ribbon;  // no font worker: the font boxes are empty
    ribbon.BuildRibbon();
    const size_t before = ribbon.GetModel().GetCategoryCount();
    ribbon.ShowContextCategory(VQStudioRibbon::kTextToolsContext);
    ribbon.ShowContextCategory(VQStudioRibbon::kTextToolsContext);
    ribbon.ShowContextCategory(VQStudioRibbon::kPrintOptionsContext);
    ribbon.ShowContextCategory(VQStudioRibbon::kPrintOptionsContext);
    EXPECT_EQ(ribbon.GetModel().GetCategoryCount(), before + 2);
    auto textTools = ribbon.GetModel().FindContextCategories(VQStudioRibbon::kTextToolsContext);
    ASSERT_EQ(textTools.size(), 1u);
    EXPECT_TRUE(textTools[0]->visible);
    VQRibbonElement* fontBox = textTools[0]->Find(32790);
    ASSERT_NE(fontBox, nullptr);
    EXPECT_TRUE(fontBox->items.empty());
    // Both size boxes select "11".
    for (int32_t sizeBox : {32791, 32701, 32703}) {
        VQRibbonElement* box = ribbon.GetModel().FindElement(sizeBox);
        ASSERT_NE(box, nullptr) << sizeBox;
        EXPECT_EQ(box->items.at(static_cast<size_t>(box->selectedItem)), "11") << sizeBox;
    }
    ribbon.HideContextCategory(VQStudioRibbon::kTextToolsContext);
    EXPECT_FALSE(textTools[0]->visible);
}

TEST(RibbonPalette, SeventyNamedColoursNameTheirCells) {
    EXPECT_EQ(VQRibbonThemeColors().size() + VQRibbonColorVariations().size() + VQRibbonStandardColors().size(), 70u);
    std::set<std::string> names;
    for (auto group : {VQRibbonThemeColors(), VQRibbonColorVariations(), VQRibbonStandardColors()}) {
        for (const VQRibbonPaletteColor& color : group) names.insert(color.name);
    }
    EXPECT_EQ(names.size(), 70u);
    EXPECT_EQ(VQRibbonColorName(0x8FB1D5), "Blue, Accent 1, Lighter 40%");
    EXPECT_EQ(VQRibbonColorName(0x72329D), "Purple");
    EXPECT_EQ(VQRibbonColorName(0x123456), "");
    // Each variation row follows the theme colours' order.
    for (size_t i = 0; i < VQRibbonColorVariations().size(); ++i) {
        const std::string theme = VQRibbonThemeColors()[i % 10].name;
        EXPECT_EQ(std::string(VQRibbonColorVariations()[i].name).rfind(theme + ", ", 0), 0u) << i;
    }
}

TEST(RibbonCommandTexts, LabelIsThePromptsShortTextWithoutAmpersands) {
    struct Case {
        const char* prompt;
        const char* label;
    } cases[] = {
        {"Publish the presentation\nPublish to &Viewer", "Publish to Viewer"},
        {"no short text", ""},
        {"", ""},
        {"a\n&&b&", "b"},
        {"a\nfirst\nsecond", "first\nsecond"},
    };
    for (const Case& c : cases) EXPECT_EQ(VQRibbonLabelFromPrompt(c.prompt), c.label) << c.prompt;
    EXPECT_EQ(VQRibbonCommandLabel(33332), "Publish to Viewer");
    EXPECT_EQ(VQRibbonCommandLabel(1), "");
}

TEST(RibbonIdPool, IdsStartAtTheFirstComeBackAndRunOutAsMinusOne) {
    VQRibbonIdPool pool(10, 12);
    EXPECT_EQ(pool.Take(), 10);
    EXPECT_EQ(pool.Take(), 11);
    EXPECT_EQ(pool.Take(), 12);
    EXPECT_EQ(pool.Take(), -1);
    pool.Release(11);
    pool.Release(11);  // twice gives it back once
    pool.Release(-1);
    pool.Release(99);
    EXPECT_EQ(pool.GetInUseCount(), 2u);
    EXPECT_FALSE(pool.IsInUse(11));
    EXPECT_EQ(pool.Take(), 11);
    EXPECT_EQ(pool.Take(), -1);
    pool.Release(std::vector<int32_t>{12, 10});
    EXPECT_EQ(pool.Take(), 10);  // lowest first
}

TEST(RibbonModel, QuickAccessAddsAndRemovesCommandsTheRibbonSends) {
    VQStudioRibbon ribbon;
    ribbon.BuildRibbon();
    VQRibbonModel& model = ribbon.GetModel();
    EXPECT_FALSE(model.AddToQuickAccess(57603));  // already there
    EXPECT_FALSE(model.AddToQuickAccess(4242));   // no element sends it
    EXPECT_TRUE(model.AddToQuickAccess(33332));
    EXPECT_TRUE(model.IsInQuickAccess(33332));
    EXPECT_TRUE(model.RemoveFromQuickAccess(57604));
    EXPECT_FALSE(model.RemoveFromQuickAccess(57604));
    EXPECT_EQ(model.GetQuickAccess(), (std::vector<int32_t>{57603, 57602, 33332}));
}

TEST(RibbonModel, ContextCategoryNeedsCaptionAndIdAndSharesItsCaption) {
    VQRibbonModel model;
    EXPECT_EQ(model.AddContextCategory("A", "", 5, 7, {}), nullptr);
    EXPECT_EQ(model.AddContextCategory("A", "Caption", 0, 7, {}), nullptr);
    VQRibbonCategory* first = model.AddContextCategory("A", "Old", 5, 7, {});
    VQRibbonCategory* second = model.AddContextCategory("B", "New", 5, 6, {});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(model.GetContextCaption(5), "New");
    EXPECT_FALSE(first->visible);
    EXPECT_EQ(model.GetActiveCategory(), nullptr);
    model.ShowContext(5, true);
    EXPECT_TRUE(first->visible && second->visible);
    EXPECT_TRUE(model.Activate(second));
    model.RemoveCategory(second);
    EXPECT_EQ(model.GetActiveCategory(), nullptr);
    EXPECT_EQ(model.FindContextCategories(5).size(), 1u);
}
