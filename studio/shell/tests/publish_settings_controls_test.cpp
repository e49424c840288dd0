/*
 * Moves the publish settings between a document and the controls of a real ribbon. Entering a step
 * shows its context category, makes it active and fills its controls from the document; leaving
 * hides it again. In between, Apply takes the value a control holds and hands it to the document
 * under the control's command. The recording document keeps its settings apart from what it is
 * given, so the two directions can be checked separately.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/publish/VQPublishSettingsControls.h"
#include "studio/shell/ribbon/VQStudioRibbon.h"
#include "studio/shell/tests/stub_document_slot.h"

namespace {

using namespace VQPublishCommands;

// A document with publish settings that records the values it was given.
class SettingsRecordingDocument : public StubDocumentSlot {
public:
    VQPublishSettingsValues settings;
    std::vector<std::pair<uint32_t, VQPublishSettingValue>> given;

    std::optional<VQPublishSettingsValues> GetPublishSettings() const override { return settings; }
    // The value is listed, not stored in settings, so what the ribbon is filled from stays as
    // SetUp left it. Success is reported for any command, so a false result from Apply is not the
    // document's.
    bool SetPublishSetting(uint32_t command, const VQPublishSettingValue& value) override {
        given.emplace_back(command, value);
        return true;
    }
};

class PublishSettingsControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The ribbon must be built before a category can be selected or Element can find a
        // control.
        ASSERT_TRUE(ribbon.BuildRibbon());
        ribbon.SelectMainCategory(VQPublishSettingsControls::kPublishCategory);
        // Title and body values differ, as do the two layouts, 2 and 4, so a control filled from
        // the wrong field shows.
        document.settings.printTitle = "Quarterly review";
        document.settings.titleFont = "Serif";
        document.settings.titleSize = 14;
        document.settings.bodyFont = "Sans";
        document.settings.bodySize = 13;  // not among the box's sizes
        document.settings.titleColor = 0x123456;
        document.settings.bodyColor = 0xABCDEF;
        document.settings.printLayout = 2;
        document.settings.takeAwayLayout = 4;
    }
    // The command must name an element the ribbon has, as the result is dereferenced at once.
    VQRibbonElement& Element(uint32_t command) { return *ribbon.GetModel().FindElement(int32_t(command)); }
    // True when the context has at least one category and none is hidden. With no categories the
    // loop has nothing to reject, and the last line makes the answer false.
    bool ContextShown(int32_t contextId) {
        for (VQRibbonCategory* category : ribbon.GetModel().FindContextCategories(contextId))
            if (!category->visible) return false;
        return !ribbon.GetModel().FindContextCategories(contextId).empty();
    }

    VQStudioRibbon ribbon;
    SettingsRecordingDocument document;
};

}  // namespace

TEST_F(PublishSettingsControlsTest, PrintOptionsTakeThePublishCategoriesPlaceFilledFromTheDocument) {
    VQPublishSettingsControls::EnterPrintOptions(ribbon, document);
    const VQRibbonCategory* active = ribbon.GetModel().GetActiveCategory();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->contextId, VQStudioRibbon::kPrintOptionsContext);
    // A contextId of 0 marks the ribbon's ordinary categories; while the print options are open
    // each of them must be hidden.
    for (size_t i = 0; i < ribbon.GetModel().GetCategoryCount(); ++i) {
        const VQRibbonCategory& category = ribbon.GetModel().GetCategory(i);
        if (category.contextId == 0) {
            EXPECT_FALSE(category.visible) << category.name;
        }
    }
    EXPECT_EQ(Element(kTitleText).text, "Quarterly review");
    EXPECT_EQ(Element(kTitleFont).text, "Serif");
    EXPECT_EQ(Element(kTitleSize).text, "14");
    // Text and selection are separate fields, so the selected index is followed into the list and
    // must lead to the same "14".
    EXPECT_EQ(Element(kTitleSize).items[size_t(Element(kTitleSize).selectedItem)], "14");
    EXPECT_EQ(Element(kBodySize).text, "13");
    // 13 is not in the list: the box shows it as text, with -1 for no selection.
    EXPECT_EQ(Element(kBodySize).selectedItem, -1);
    EXPECT_EQ(Element(kTitleColor).colorPicker->initialColor, 0x123456u);
    EXPECT_EQ(Element(kBodyColor).colorPicker->initialColor, 0xABCDEFu);
    EXPECT_EQ(Element(kPrintLayout).selectedItem, 2);

    VQPublishSettingsControls::LeavePrintOptions(ribbon);
    EXPECT_FALSE(ContextShown(VQStudioRibbon::kPrintOptionsContext));
    // An ordinary category must be active again, since the one that was active has just been
    // hidden.
    ASSERT_NE(ribbon.GetModel().GetActiveCategory(), nullptr);
    EXPECT_EQ(ribbon.GetModel().GetActiveCategory()->contextId, 0);
}

TEST_F(PublishSettingsControlsTest, TheTakeAwayLayoutStepShowsItsGalleryAtTheDocumentsLayout) {
    VQPublishSettingsControls::EnterTakeAwayLayout(ribbon, document);
    EXPECT_TRUE(ContextShown(VQPublishSettingsControls::kTakeAwayLayoutContext));
    EXPECT_EQ(ribbon.GetModel().GetActiveCategory()->contextId, VQPublishSettingsControls::kTakeAwayLayoutContext);
    EXPECT_EQ(Element(kWayfoldLayout).selectedItem, 4);
    VQPublishSettingsControls::LeaveTakeAwayLayout(ribbon);
    EXPECT_FALSE(ContextShown(VQPublishSettingsControls::kTakeAwayLayoutContext));
}

// What the user enters in a control reaches the document as that control's value.
TEST_F(PublishSettingsControlsTest, EachControlsEntryReachesTheDocument) {
    VQPublishSettingsControls::EnterPrintOptions(ribbon, document);
    VQRibbonModel& model = ribbon.GetModel();
    struct Case {
        uint32_t command;
        std::string typed;  // through the native control, as the band passes it
        std::string text;
        uint32_t color;
        int32_t index;
    };
    const Case cases[] = {
        {kTitleText, "Year end", "Year end", 0, -1},
        {kTitleFont, "Mono", "Mono", 0, -1},
        {kTitleSize, "18", "18", 0, -1},
        {kBodySize, "abc", "abc", 0, -1},  // the document reads it as no number
        {kBodyFont, "Serif", "Serif", 0, -1},
    };
    for (const Case& c : cases) {
        // Emptied for each row, so a single entry means that this row's Apply passed exactly one
        // value.
        document.given.clear();
        ASSERT_EQ(model.SetControlValue(int32_t(c.command), c.typed), int32_t(c.command)) << c.command;
        ASSERT_TRUE(VQPublishSettingsControls::Apply(model, document, c.command));
        ASSERT_EQ(document.given.size(), 1u);
        EXPECT_EQ(document.given[0].first, c.command);
        EXPECT_EQ(document.given[0].second.text, c.text);
    }
    // A colour picked and a gallery item chosen are held by their elements.
    Element(kBodyColor).colorPicker->initialColor = 0x00FF80;
    Element(kPrintLayout).selectedItem = 3;
    // Drops the last row's entry, so the colour is entry 0 and the layout entry 1. Both new values
    // differ from those filled in on entering, 0xABCDEF and 2, so an old value cannot pass for
    // them.
    document.given.clear();
    ASSERT_TRUE(VQPublishSettingsControls::Apply(model, document, kBodyColor));
    ASSERT_TRUE(VQPublishSettingsControls::Apply(model, document, kPrintLayout));
    ASSERT_EQ(document.given.size(), 2u);
    EXPECT_EQ(document.given[0].second.color, 0x00FF80u);
    EXPECT_EQ(document.given[1].second.index, 3);
    // A command that is no value control passes nothing.
    EXPECT_FALSE(VQPublishSettingsControls::Apply(model, document, kIncludeTitle));
    EXPECT_EQ(document.given.size(), 2u);
}
