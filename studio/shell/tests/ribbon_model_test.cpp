/*
 * Checks the ribbon's data model: which categories exist, are shown and are active, what quick
 * access holds, and what value an element takes from a control. Several tests build a
 * VQStudioRibbon and work on the VQRibbonModel it returns; others fill a bare model by hand.
 * BuildRibbon comes first, and context categories are added by later calls. Showing and activating
 * are separate steps, and a category must be visible before it can be activated. The palette, the
 * prompt labels and the id pool are tested on their own.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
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
    // Fixed names keep the font boxes, and so the dump compared below, the same on machines with
    // different fonts installed.
    VQFontListThread::Work work;
    work.enumerate = [] {};
    work.buildBox = [] {
        auto box = std::make_unique<VQFontBox>();
        for (int i = 0; i < 12; ++i) box->items.push_back({"Family " + std::to_string(i)});
        return box;
    };
    return work;
}

// A file that can't be opened gives an empty string, which the caller has to check. Binary mode
// keeps line ends as stored, so the dump is compared byte for byte.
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
    // The worker builds the font list after Start. Building the ribbon before the list is ready
    // would make the contents of the font boxes depend on timing.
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
    // Passing nullptr is a valid request: it succeeds and leaves no category active.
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
    // Four calls add two categories: the first call for a context builds its category and the
    // second finds it there.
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
        // A selectedItem of -1 becomes a huge index in the cast, so at() throws and the test fails
        // instead of reading outside the list.
        EXPECT_EQ(box->items.at(static_cast<size_t>(box->selectedItem)), "11") << sizeBox;
    }
    ribbon.HideContextCategory(VQStudioRibbon::kTextToolsContext);
    EXPECT_FALSE(textTools[0]->visible);
}

TEST(StudioRibbon, PrintPreviewShowsItsCategoryAloneAndLeavingItBringsBackWhatWasShown) {
    VQStudioRibbon ribbon;
    ribbon.BuildRibbon();
    VQRibbonModel& model = ribbon.GetModel();
    // Lists the visible categories in model order and adds "@" and the context id to those that
    // have one, so "Sound@190" belongs to context 190 and "Publish" to none.
    auto shown = [&] {
        std::vector<std::string> names;
        for (size_t i = 0; i < model.GetCategoryCount(); ++i) {
            const VQRibbonCategory& category = model.GetCategory(i);
            if (category.visible) {
                std::string name = category.name;
                if (category.contextId) name.append("@").append(std::to_string(category.contextId));
                names.push_back(name);
            }
        }
        return names;
    };
    // The preview's category is no main category: the workspaces never show it.
    ribbon.ShowMainCategory(VQStudioRibbon::kMainCategoryCount);
    EXPECT_TRUE(shown().empty());
    ribbon.SelectMainCategory(3);
    ribbon.ShowContextCategory(190);
    ASSERT_EQ(shown(), (std::vector<std::string>{"Publish", "Settings", "Sound@190", "Actions@190"}));
    VQRibbonCategory* publish = model.GetActiveCategory();
    ASSERT_NE(publish, nullptr);

    EXPECT_TRUE(ribbon.SetPrintPreviewMode(true));
    // The return value tells whether the mode changed, so asking for the mode already set gives
    // false.
    EXPECT_FALSE(ribbon.SetPrintPreviewMode(true));
    EXPECT_TRUE(ribbon.IsPrintPreviewMode());
    EXPECT_EQ(shown(), std::vector<std::string>{"Print Preview"});
    EXPECT_EQ(model.GetActiveCategory(), ribbon.GetPrintPreviewCategory());
    // While the preview runs the document may build categories and drop others.
    ribbon.ShowContextCategory(VQStudioRibbon::kTextToolsContext);
    model.RemoveCategory(model.FindContextCategories(190).back());

    EXPECT_TRUE(ribbon.SetPrintPreviewMode(false));
    EXPECT_FALSE(ribbon.SetPrintPreviewMode(false));
    EXPECT_EQ(shown(), (std::vector<std::string>{"Publish", "Settings", "Sound@190", "Format@359"}));
    EXPECT_EQ(model.GetActiveCategory(), publish);
    // A second preview finds its category built; the active category it ends on is gone
    // when the preview ends: none is active.
    const size_t count = model.GetCategoryCount();
    // Sound@190 is active when the preview starts and is removed before it ends, so there is no
    // category to return to, and no other one is chosen in its place.
    model.Activate(model.FindContextCategories(190).front());
    ribbon.SetPrintPreviewMode(true);
    EXPECT_EQ(model.GetCategoryCount(), count);
    model.RemoveCategory(model.FindContextCategories(190).front());
    ribbon.SetPrintPreviewMode(false);
    EXPECT_EQ(model.GetActiveCategory(), nullptr);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Publish", "Settings", "Format@359"}));
}

TEST(RibbonPalette, SeventyNamedColoursNameTheirCells) {
    EXPECT_EQ(VQRibbonThemeColors().size() + VQRibbonColorVariations().size() + VQRibbonStandardColors().size(), 70u);
    // A set drops duplicates, so 70 entries prove that no two of the 70 colours share a name.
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
        // Variations lie in rows of ten, so index 13 is compared with theme colour 3. The added ",
        // " makes the match end at the whole theme name, and rfind with position 0 tests only the
        // start of the string.
        const std::string theme = VQRibbonThemeColors()[i % 10].name;
        EXPECT_EQ(std::string(VQRibbonColorVariations()[i].name).rfind(theme + ", ", 0), 0u) << i;
    }
}

// The label starts after the first line break and runs to the end, later breaks included. Every
// "&" is dropped, so "&&b&" gives "b" and not "&b".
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
    // Both bounds count, so the range 10 to 12 holds three ids.
    VQRibbonIdPool pool(10, 12);
    EXPECT_EQ(pool.Take(), 10);
    EXPECT_EQ(pool.Take(), 11);
    EXPECT_EQ(pool.Take(), 12);
    EXPECT_EQ(pool.Take(), -1);
    pool.Release(11);
    pool.Release(11);  // twice gives it back once
    // Releasing -1, which Take returns when no id is left, or an id outside the range changes
    // nothing. With 11 given back once, 10 and 12 remain in use.
    pool.Release(-1);
    pool.Release(99);
    EXPECT_EQ(pool.GetInUseCount(), 2u);
    EXPECT_FALSE(pool.IsInUse(11));
    EXPECT_EQ(pool.Take(), 11);
    EXPECT_EQ(pool.Take(), -1);
    // The list names 12 before 10, yet 10 is taken next: the order of release doesn't matter.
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
    // The caption belongs to the context id and not to one category, so adding a second category
    // with id 5 replaces "Old" for both.
    EXPECT_EQ(model.GetContextCaption(5), "New");
    EXPECT_FALSE(first->visible);
    EXPECT_EQ(model.GetActiveCategory(), nullptr);
    model.ShowContext(5, true);
    EXPECT_TRUE(first->visible && second->visible);
    EXPECT_TRUE(model.Activate(second));
    // Removing the active category must also clear the active one, which would otherwise refer to
    // a category no longer in the model.
    model.RemoveCategory(second);
    EXPECT_EQ(model.GetActiveCategory(), nullptr);
    EXPECT_EQ(model.FindContextCategories(5).size(), 1u);
}

TEST(RibbonModel, WhatANativeControlReportsBecomesItsElementsValue) {
    VQStudioRibbon ribbon;
    ribbon.BuildRibbon();
    ribbon.BuildPrintOptionsCategory();
    VQRibbonModel& model = ribbon.GetModel();
    struct Case {
        int32_t control;
        const char* value;
        int32_t sent;          // 0: refused
        const char* text;      // the element's text afterwards
        int32_t selected;      // combo boxes: the item afterwards
    };
    const Case cases[] = {
        {33715, "7", 33715, "7", -1},        // the auto-save interval's spinner, 0 to 10
        {33715, "12", 33715, "10", -1},      // held within its range
        {33715, "-3", 33715, "0", -1},
        {33715, "seven", 0, "0", -1},        // no number: refused, the old value stays
        {33715, "99999999999999999999999", 0, "0", -1},
        {33722, "a note", 33722, "a note", -1},
        {32701, "14", 32701, "14", 5},       // the print options' size box: an item
        {32701, "13", 32701, "13", -1},      // editable: any text
        {4242, "1", 0, nullptr, -1},         // no element has the control
    };
    // The rows run in order on one model and build on each other: "seven" expects the text "0"
    // because the "-3" before it was held at 0. Moving a row changes what later rows must expect.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.control) + " " + c.value);
        EXPECT_EQ(model.SetControlValue(c.control, c.value), c.sent);
        if (!c.text) continue;
        const VQRibbonElement* element = model.FindElement(c.control);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->text, c.text);
        if (element->kind == VQRibbonElementKind::ComboBox) {
            EXPECT_EQ(element->selectedItem, c.selected);
        }
    }
    // "12" is held at 10, but a number of 2000 digits is refused outright, like the long run of
    // nines above.
    EXPECT_EQ(model.SetControlValue(33715, std::string(2000, '1')), 0);
}

TEST(RibbonModel, EachPickerOfADateAndTimeChangesItsOwnPartAndTheElementSendsOnce) {
    auto local = [](int year, int month, int day, int hour, int minute) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        // With -1 mktime works out daylight saving for the date itself; 0 would claim standard
        // time and shift the July date by an hour where summer time applies.
        t.tm_isdst = -1;
        return int64_t(mktime(&t)) * 1000;
    };
    VQRibbonModel model;
    VQRibbonCategory* category = model.AddContextCategory("Date", "Date", 50000, 7, {});
    ASSERT_NE(category, nullptr);
    VQRibbonElement picker;
    picker.kind = VQRibbonElementKind::DateTime;
    picker.id = 51000;
    // The time picker has a control id of its own, but a change through either picker is sent as
    // 51000.
    picker.timePickerId = 51001;
    picker.dateTimeMode = 2;
    picker.dateTimeValue = local(2026, 3, 4, 10, 30);
    VQRibbonElement& element = category->AddPanel("Date", 0).Add(picker);
    // The time picker's value sits on a day of its own: only its time is taken.
    EXPECT_EQ(model.SetControlValue(51001, std::to_string(local(2020, 1, 1, 15, 45))), 51000);
    EXPECT_EQ(element.dateTimeValue, local(2026, 3, 4, 15, 45));
    // The date picker gives a midnight: only its day is taken.
    EXPECT_EQ(model.SetControlValue(51000, std::to_string(local(2027, 7, 8, 0, 0))), 51000);
    EXPECT_EQ(element.dateTimeValue, local(2027, 7, 8, 15, 45));
    EXPECT_EQ(model.SetControlValue(51000, "soon"), 0);
    EXPECT_EQ(element.dateTimeValue, local(2027, 7, 8, 15, 45));
    // A date-only picker takes the value whole.
    element.dateTimeMode = 0;
    element.timePickerId = 0;
    // 86400000 is one day in milliseconds and is stored as given; the 15:45 held before is not
    // carried over.
    EXPECT_EQ(model.SetControlValue(51000, "86400000"), 51000);
    EXPECT_EQ(element.dateTimeValue, 86400000);
    // With timePickerId at 0 no element owns 51001 any more, so its value is refused.
    EXPECT_EQ(model.SetControlValue(51001, "1"), 0);
}

TEST(RibbonModel, AControlOfTheActiveCategoryTakesTheValueBeforeOneOfTheSameIdElsewhere) {
    VQRibbonModel model;
    VQRibbonCategory* first = model.AddContextCategory("A", "A", 5, 7, {});
    VQRibbonCategory* second = model.AddContextCategory("B", "B", 6, 7, {});
    ASSERT_TRUE(first && second);
    VQRibbonElement edit;
    edit.kind = VQRibbonElementKind::Edit;
    edit.id = 25000;
    VQRibbonElement& one = first->AddPanel("P", 0).Add(edit);
    VQRibbonElement& two = second->AddPanel("P", 0).Add(edit);
    // A hidden category can't be activated, so context 6 is shown first. Both edits have the id
    // 25000 and the one in first was added earlier, so a search in the order of adding would give
    // it the "2.5" meant for the active category.
    model.ShowContext(6, true);
    ASSERT_TRUE(model.Activate(second));
    EXPECT_EQ(model.SetControlValue(25000, "2.5"), 25000);
    EXPECT_EQ(two.text, "2.5");
    EXPECT_TRUE(one.text.empty());
}
