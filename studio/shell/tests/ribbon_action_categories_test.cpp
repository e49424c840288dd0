/*
 * Feeds script descriptions of theme actions to the category builder and checks the ribbon
 * categories that come out. A description names a category and an array of panels, and each panel
 * is an array of controls whose value type picks the ribbon element. Ids are drawn from pools and
 * written back into the description, so a control and its element can be matched afterwards.
 * Rebuilding or forgetting a category must return its ids, which the pools' in-use counts show.
 * The actions category of a design element is built from lists of standard and custom actions
 * instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "studio/shell/ribbon/VQRibbonActionCategories.h"
#include "studio/shell/tests/ribbon_script_objects.h"

namespace {

using Type = VQRibbonScriptType;

// One control description: title, value and variable (null members are left out).
std::unique_ptr<TestScriptValue> Control(const char* title, std::unique_ptr<TestScriptValue> value,
                                         const char* variable) {
    // A null argument leaves its member out altogether, which is not the same as a member holding
    // a Null value: the first gives a label or nothing, the second a separator. The control takes
    // over the value passed in.
    auto control = TestScriptValue::Object();
    if (title) control->Set("VQTitle", TestScriptValue::Text(title));
    if (value) control->Set("VQValue", std::move(value));
    if (variable) control->Set("VQVariableName", TestScriptValue::Text(variable));
    return control;
}

// Members are built in declaration order, so the model and the pools exist before categories takes
// them, and they outlive it. The asset points at the dictionary beside it and panel points into
// the asset's properties, so a Fixture must stay where it was built.
struct Fixture {
    VQRibbonModel model;
    VQRibbonIdPools pools;
    VQRibbonActionCategories categories{model, pools};
    TestDictionary dictionary;
    TestAsset asset;
    TestScriptValue* panel = nullptr;

    // An asset whose description names the category "Effects" with one panel "Motion".
    Fixture() {
        asset.name = "VQFancyEffect";
        asset.dictionary = &dictionary;
        asset.properties = TestScriptValue::Object();
        asset.properties->Set("VQCategoryName", TestScriptValue::Text("Effects"));
        auto panels = TestScriptValue::Array();
        // A panel is an array that also has named members: the controls are its entries, and the
        // name sits beside them as VQPanelName.
        auto motion = TestScriptValue::Array();
        motion->Set("VQPanelName", TestScriptValue::Text("Motion"));
        // The address is taken from the pushed value, because motion itself is empty after the
        // move. Handing panels over on the next line changes its owner, not the panel's place.
        panel = &panels->Push(std::move(motion));
        asset.properties->Set("VQPanels", std::move(panels));
    }
    // Returns the control in its place in the panel, so a test can set more members before Build
    // and read the id written into it afterwards.
    TestScriptValue& Add(std::unique_ptr<TestScriptValue> control) { return panel->Push(std::move(control)); }
    VQRibbonCategory* Build() { return categories.BuildCustomActionCategory(asset); }
    // Looks the category up anew on each call, since a rebuild replaces it. It needs a Build that
    // succeeded, and it gives the elements of the first panel alone.
    std::vector<VQRibbonElement>& Elements() {
        VQRibbonCategory* category = categories.GetCustomCategory(asset);
        return category->panels.at(0)->elements;
    }
};

}  // namespace

TEST(RibbonThemeCategory, NumberControlIsAnEditBoxOrASliderAndGetsItsCommandId) {
    Fixture f;
    TestScriptValue& speed = f.Add(Control("Speed", TestScriptValue::Number(5), "speed"));
    // The same title, value and variable as the first control; VQUseSlider alone turns this one
    // into a slider.
    TestScriptValue& slider = f.Add(Control("Speed", TestScriptValue::Number(5), "speed"));
    slider.Set("VQUseSlider", TestScriptValue::Boolean(true));
    slider.Set("VQMinimumValue", TestScriptValue::Number(0));
    slider.Set("VQMaximumValue", TestScriptValue::Number(10));
    slider.Set("VQDescriptionTitle", TestScriptValue::Text("How fast"));
    VQRibbonCategory* category = f.Build();
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->name, "Effects");
    EXPECT_EQ(f.model.GetContextCaption(category->contextId), "Effects");
    EXPECT_EQ(category->contextId, 50000);
    EXPECT_EQ(f.asset.contextId, 50000);
    EXPECT_EQ(category->contextColor, 7);
    EXPECT_EQ(category->panels.at(0)->name, "Motion");

    auto& elements = f.Elements();
    // Two controls give three elements: an edit box carries its title as its own label, while a
    // slider gets a separate label in front of it.
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0].kind, VQRibbonElementKind::Edit);
    EXPECT_EQ(elements[0].id, 51000);
    // Edit boxes take 7 pixels a character but at least 32, so the single character "5" gets 32
    // and not 7.
    EXPECT_EQ(elements[0].width, 32);
    EXPECT_EQ(elements[0].label, "Speed");
    EXPECT_EQ(elements[0].text, "5");
    EXPECT_EQ(elements[0].keyText, "speed");
    // The id is written back into the script control, which is how the theme's side learns which
    // command belongs to it.
    EXPECT_EQ(speed.MemberNumber("VQCommandID"), 51000);

    EXPECT_EQ(elements[1].kind, VQRibbonElementKind::Label);
    EXPECT_EQ(elements[1].label, "Speed");
    EXPECT_EQ(elements[2].kind, VQRibbonElementKind::Slider);
    // 51001 follows directly on the edit box's 51000, so the label between them used up no id.
    EXPECT_EQ(elements[2].id, 51001);
    // No VQSliderWidth was set, so this is the width a slider gets by default.
    EXPECT_EQ(elements[2].width, 100);
    EXPECT_EQ(elements[2].minimum, 0);
    EXPECT_EQ(elements[2].maximum, 10);
    EXPECT_EQ(elements[2].position, 5);
    EXPECT_EQ(elements[2].tooltip, "How fast");
    EXPECT_EQ(slider.MemberNumber("VQCommandID"), 51001);
}

TEST(RibbonThemeCategory, EachValueTypePicksItsControl) {
    Fixture f;
    f.Add(Control("Only a title", nullptr, nullptr));
    f.Add(Control(nullptr, TestScriptValue::Make(Type::Null), nullptr));
    f.Add(Control("Loop", TestScriptValue::Boolean(true), "loop"));
    f.Add(Control("Caption", TestScriptValue::Text("Hello, world"), "caption"));
    // Has a text value like the control before it, but no variable to write an entry to, so it
    // gives no element.
    f.Add(Control("No variable", TestScriptValue::Text("x"), nullptr));
    auto choices = TestScriptValue::Array();
    choices->Push(TestScriptValue::Text("Slow"));
    choices->Push(TestScriptValue::Text("Fast"));
    f.Add(Control("Pace", std::move(choices), "pace"));
    f.Add(Control("Ratio", TestScriptValue::Number(0.5), "ratio"));
    // An empty array offers no choices and a plain object has no matching control, so this one and
    // the next give no element.
    f.Add(Control("Empty", TestScriptValue::Array(), "empty"));
    f.Add(Control("Other", TestScriptValue::Object(), "other"));
    TestScriptValue& when = f.Add(Control("When", TestScriptValue::Make(Type::Date), "when"));
    when.Set("VQDateTimeMode", TestScriptValue::Text("VQDTMTimeOnly"));
    auto tint = TestScriptValue::Make(Type::Color);
    tint->m_number = 0x336699;
    TestScriptValue& tintControl = f.Add(Control("Tint", std::move(tint), "tint"));
    ASSERT_NE(f.Build(), nullptr);

    auto& e = f.Elements();
    // Eleven controls go in. The text without a variable, the empty array and the plain object
    // drop out, which leaves eight, and Pace adds a label of its own: nine.
    ASSERT_EQ(e.size(), 9u);
    EXPECT_EQ(e[0].kind, VQRibbonElementKind::Label);
    EXPECT_EQ(e[0].label, "Only a title");
    EXPECT_EQ(e[1].kind, VQRibbonElementKind::Separator);
    EXPECT_EQ(e[2].kind, VQRibbonElementKind::CheckBox);
    EXPECT_EQ(e[2].keyText, "loop");
    EXPECT_EQ(e[3].kind, VQRibbonElementKind::Edit);
    // "Hello, world" has 12 characters at 7 pixels each, 84, which is above the smallest width of
    // 32.
    EXPECT_EQ(e[3].width, 7 * 12);
    EXPECT_EQ(e[4].kind, VQRibbonElementKind::Label);  // the combo box's title
    EXPECT_EQ(e[4].label, "Pace");
    EXPECT_EQ(e[5].kind, VQRibbonElementKind::ComboBox);
    EXPECT_EQ(e[5].width, 40);
    EXPECT_TRUE(e[5].label.empty());
    EXPECT_EQ(e[5].items, (std::vector<std::string>{"Slow", "Fast"}));
    EXPECT_EQ(e[6].kind, VQRibbonElementKind::Edit);  // a fraction: an edit box
    EXPECT_EQ(e[7].kind, VQRibbonElementKind::DateTime);
    // "VQDTMTimeOnly" gives mode 1; a date without VQDateTimeMode gives mode 2, as the test of the
    // time picker shows.
    EXPECT_EQ(e[7].dateTimeMode, 1);
    EXPECT_EQ(e[8].kind, VQRibbonElementKind::ColorButton);
    EXPECT_EQ(e[8].colorPicker->swatchSize, 32);
    EXPECT_EQ(e[8].colorPicker->columns, 10);
    EXPECT_EQ(e[8].colorPicker->moreColorsLabel, "&More Colors...");
    // The colour moves up eight bits and the low byte becomes 0xFF: 0x336699 turns into
    // 0x336699FF.
    EXPECT_EQ(tintControl.Member("VQValue")->MemberNumber("VQInitialColor"), 0x336699FF);
    // Ids without a control went back to the pool: the ids are dense.
    std::set<int32_t> ids;
    for (auto& element : e) {
        // Labels and separators have id 0 and are left out. Six ids remain, for Loop, Caption,
        // Pace, Ratio, When and Tint.
        if (element.id != 0) ids.insert(element.id);
    }
    EXPECT_EQ(ids, (std::set<int32_t>{51000, 51001, 51002, 51003, 51004, 51005}));
}

TEST(RibbonThemeCategory, TextFormatToolsAreBoundAndWriteTheirIdsIntoTheFormat) {
    Fixture f;
    auto format = TestScriptValue::Make(Type::TextFormat);
    for (const char* property : {"font", "size", "bold", "italic", "underline", "color", "bullet", "blockIndent",
                                 "leading", "align"}) {
        // Each property gets an empty object, which gives the builder a place to write that tool's
        // command id.
        format->Set(property, TestScriptValue::Object());
    }
    TestScriptValue& control = f.Add(Control("Text", std::move(format), "body"));
    // With both kinds of tools asked for, one control fills two panels: the character tools go to
    // Motion, the block tools to a second panel named by VQTextBlockPanelName.
    control.Set("VQTextFormatMode", TestScriptValue::Text("VQFTMBoth"));
    control.Set("VQTextBlockPanelName", TestScriptValue::Text("Paragraph"));
    VQRibbonCategory* category = f.Build();
    ASSERT_NE(category, nullptr);
    ASSERT_EQ(category->panels.size(), 2u);
    EXPECT_EQ(category->panels[1]->name, "Paragraph");
    TestScriptValue& value = *control.Member("VQValue");

    // key is the control's variable and the property joined by a dot. menuKey is the value a
    // button stands for where several share a property: of the four align buttons, the one whose
    // id is written back is "left".
    struct Expected {
        const char* property;
        const char* key;
        const char* menuKey;
    } cases[] = {
        {"font", "body.font", ""},       {"size", "body.size", ""},   {"bold", "body.bold", ""},
        {"italic", "body.italic", ""},   {"underline", "body.underline", ""}, {"color", "body.color", ""},
        {"bullet", "body.bullet", ""},   {"blockIndent", "body.blockIndent", "decrease"},
        {"leading", "body.leading", ""}, {"align", "body.align", "left"},
    };
    std::set<int32_t> ids;
    for (const Expected& c : cases) {
        const double id = value.Member(c.property)->MemberNumber("VQCommandID");
        ASSERT_GE(id, 51000) << c.property;
        // Follows the id from the script back to the element, which shows that both sides hold the
        // same number.
        VQRibbonElement* element = category->Find(static_cast<int32_t>(id));
        ASSERT_NE(element, nullptr) << c.property;
        EXPECT_EQ(element->keyText, c.key) << c.property;
        EXPECT_EQ(element->menuKeyText, c.menuKey) << c.property;
        ids.insert(static_cast<int32_t>(id));
    }
    // A set drops repeats, so ten entries for ten properties mean that no two tools share an id.
    EXPECT_EQ(ids.size(), 10u);
    // Grow and shrink keep their ids and edit the size.
    EXPECT_EQ(category->Find(32792)->keyText, "body.size");
    EXPECT_EQ(category->Find(32794)->keyText, "body.size");
    // The other alignments and the increase indent are bound by key and value only.
    const auto ids375 = category->panels[1]->elements.at(0).subItems;
    std::vector<std::pair<std::string, std::string>> keys;
    for (const VQRibbonElement& button : ids375) {
        // Separators carry no key. Without them the list is the eight buttons in display order:
        // bullet, two indents, leading and four alignments.
        if (button.kind != VQRibbonElementKind::Separator) keys.emplace_back(button.keyText, button.menuKeyText);
    }
    EXPECT_EQ(keys, (std::vector<std::pair<std::string, std::string>>{
                        {"body.bullet", ""}, {"body.blockIndent", "decrease"}, {"body.blockIndent", "increase"},
                        {"body.leading", ""}, {"body.align", "left"}, {"body.align", "center"},
                        {"body.align", "right"}, {"body.align", "justify"}}));
}

TEST(RibbonThemeCategory, DateAndTimeElementGivesItsTimePickerAPrivateId) {
    Fixture f;
    f.Add(Control("When", TestScriptValue::Make(Type::Date), "when"));
    // This control comes right after the date, so its id is the one a time picker would collide
    // with if it just took the next number.
    f.Add(Control("Count", TestScriptValue::Number(3), "count"));
    ASSERT_NE(f.Build(), nullptr);
    auto& e = f.Elements();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].dateTimeMode, 2);
    // Without the mend the time picker used the element's id + 1, the next control's id.
    EXPECT_NE(e[0].timePickerId, e[1].id);
    EXPECT_TRUE(f.pools.controls.IsInUse(e[0].timePickerId));
    // Removing the category gives all three ids back.
    f.categories.ForgetCustomCategory(f.asset);
    // The count is taken from the pool, not from the elements, so an id that was drawn and then
    // lost would show here.
    EXPECT_EQ(f.pools.controls.GetInUseCount(), 0u);
}

TEST(RibbonThemeCategory, RebuildsKeepTheContextIdAndNeverRunOutOfControlIds) {
    Fixture f;
    TestScriptValue& speed = f.Add(Control("Speed", TestScriptValue::Number(5), "speed"));
    f.Add(Control("When", TestScriptValue::Make(Type::Date), "when"));
    VQRibbonCategory* first = f.Build();
    ASSERT_NE(first, nullptr);
    // Copied out as a number, because first must not be used once the next Build has replaced the
    // category.
    const int32_t context = first->contextId;
    const double firstId = speed.MemberNumber("VQCommandID");
    VQRibbonCategory* second = f.Build();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->contextId, context);
    EXPECT_NE(speed.MemberNumber("VQCommandID"), firstId);  // a rebuild takes new ids
    // Without the mend the pool of 4000 ids ran dry after 1333 rebuilds and gave -1.
    for (int i = 0; i < 10000; ++i) ASSERT_NE(f.Build(), nullptr);
    // Fetched after the last rebuild; second is out of date by now.
    VQRibbonCategory* last = f.categories.GetCustomCategory(f.asset);
    EXPECT_EQ(f.model.GetCategoryCount(), 1u);
    EXPECT_EQ(last->contextId, context);
    std::vector<int32_t> ids = last->CollectIds();
    // One id for the number, one for the date and one for its time picker, so CollectIds has to
    // include the picker's.
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.end()).size(), 3u);
    for (int32_t id : ids) EXPECT_TRUE(f.pools.controls.IsInUse(id)) << id;
    // Together with the loop above this makes the pool and the category agree exactly: each id of
    // the category is in use, and nothing else is. A leak of one id per rebuild would leave about
    // ten thousand here.
    EXPECT_EQ(f.pools.controls.GetInUseCount(), 3u);
    EXPECT_EQ(speed.MemberNumber("VQCommandID"), ids[0]);
}

TEST(RibbonThemeCategory, NothingIsBuiltWithoutDictionaryOrWithPanelsThatAreNoArray) {
    Fixture f;
    f.asset.dictionary = nullptr;
    EXPECT_EQ(f.Build(), nullptr);
    // The dictionary is put back, so the next failure can come from VQPanels alone.
    f.asset.dictionary = &f.dictionary;
    // Replaces the array that the fixture's panel points into, so Add must not be called on f
    // after this.
    f.asset.properties->Set("VQPanels", TestScriptValue::Text("not an array"));
    EXPECT_EQ(f.Build(), nullptr);
    // Only one of name and panels: as with neither.
    Fixture g;
    g.asset.properties = TestScriptValue::Object();
    g.asset.properties->Set("VQCategoryName", TestScriptValue::Text("Lonely"));
    EXPECT_EQ(g.Build(), nullptr);
    EXPECT_EQ(f.model.GetCategoryCount() + g.model.GetCategoryCount(), 0u);
    // A refused build must not leave a context id on the asset; -1 is the value for none.
    EXPECT_EQ(f.asset.contextId, -1);
}

TEST(RibbonThemeCategory, APanelWithoutNameRemovesTheCategoryAndGivesItsIdsBack) {
    Fixture f;
    // A valid control in the first panel, so that an id can be drawn before the builder reaches
    // the panel that fails.
    f.Add(Control("Speed", TestScriptValue::Number(5), "speed"));
    auto panels = f.asset.properties->Member("VQPanels");
    panels->Push(TestScriptValue::Text("skipped: not an array"));
    auto unnamed = TestScriptValue::Array();
    // The panel has a control but no VQPanelName, so the missing name is the reason for the
    // refusal.
    unnamed->Push(Control("Lost", TestScriptValue::Number(1), "lost"));
    panels->Push(std::move(unnamed));
    EXPECT_EQ(f.Build(), nullptr);
    EXPECT_EQ(f.model.GetCategoryCount(), 0u);
    EXPECT_EQ(f.categories.GetCustomCategory(f.asset), nullptr);
    // Zero covers both panels: Speed's id must come back although its own panel was valid.
    EXPECT_EQ(f.pools.controls.GetInUseCount(), 0u);
}

TEST(RibbonThemeCategory, GalleryPicturesAreDecodedOncePerDefinition) {
    Fixture f;
    // The items name bitmaps of the dictionary, so the array becomes a gallery; "Slow" and "Fast"
    // in the earlier test name none and become a combo box.
    f.dictionary.bitmaps["red"] = std::make_unique<TestBitmapDefinition>(1, 64, 0xFFFF0000);
    f.dictionary.bitmaps["blue"] = std::make_unique<TestBitmapDefinition>(2, 16, 0xFF0000FF);
    auto items = TestScriptValue::Array();
    items->Push(TestScriptValue::Text("red"));
    items->Push(TestScriptValue::Text("blue"));
    items->Push(TestScriptValue::Text("red"));
    f.Add(Control("Look", std::move(items), "look"));
    // Fifty builds of the same description: each makes a new category, while the decoded pictures
    // have to last from one to the next.
    for (int i = 0; i < 50; ++i) ASSERT_NE(f.Build(), nullptr);
    auto& gallery = f.Elements().at(0);
    ASSERT_EQ(gallery.kind, VQRibbonElementKind::Gallery);
    EXPECT_EQ(gallery.galleryItemsPerRow, 4);
    EXPECT_EQ(gallery.label, "Look");
    // Three pictures from two definitions: "red" is listed twice and appears twice.
    ASSERT_EQ(gallery.galleryPictures->pictures.size(), 3u);
    ASSERT_EQ(gallery.galleryPictures->pictures[1].size(), 32u * 32u);
    // 32 * 16 + 16 is 528, column 16 of row 16 in a picture 32 wide. The middle is read because
    // scaling cannot blend it with an edge.
    EXPECT_EQ(gallery.galleryPictures->pictures[0][32 * 16 + 16], 0xFFFF0000u);
    EXPECT_EQ(gallery.galleryPictures->pictures[1][32 * 16 + 16], 0xFF0000FFu);
    // Without the mend every rebuild decoded and scaled each item again.
    EXPECT_EQ(f.dictionary.bitmaps["red"]->decodes, 1);
    EXPECT_EQ(f.dictionary.bitmaps["blue"]->decodes, 1);
}

TEST(RibbonThemeCategory, AGalleryItemThatNamesNoBitmapRemovesTheCategory) {
    Fixture f;
    f.dictionary.bitmaps["red"] = std::make_unique<TestBitmapDefinition>(1, 8, 0xFFFF0000);
    // "red" makes this a gallery, so "missing" cannot fall back to being a text. The whole
    // category is refused, not just the one item.
    auto items = TestScriptValue::Array();
    items->Push(TestScriptValue::Text("red"));
    items->Push(TestScriptValue::Text("missing"));
    f.Add(Control("Look", std::move(items), "look"));
    EXPECT_EQ(f.Build(), nullptr);
    EXPECT_EQ(f.model.GetCategoryCount(), 0u);
}

TEST(RibbonThemeCategory, WhatAThemeGivesIsBounded) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double value, minimum, maximum, width;
        VQRibbonElementKind kind;  // of the control after the label
        // What has to come out. In the Edit rows low, high and position are unused, since an edit
        // box has no range to compare. Swapped limits are put in order, so 10 and 0 become 0 and
        // 10; a value of 50 is held at 10; limits of 1e300 end at those of int32_t. A width that
        // is not finite falls back to 100, while a limit or value that is not finite gives an edit
        // box.
        int32_t low, high, position, builtWidth;
    } cases[] = {
        {"plain", 5, 0, 10, 100, VQRibbonElementKind::Slider, 0, 10, 5, 100},
        {"minimum above maximum", 5, 10, 0, 100, VQRibbonElementKind::Slider, 0, 10, 5, 100},
        {"value outside", 50, 0, 10, 100, VQRibbonElementKind::Slider, 0, 10, 10, 100},
        {"huge range", 5, -1e300, 1e300, 100, VQRibbonElementKind::Slider, INT32_MIN, INT32_MAX, 5, 100},
        {"huge width", 5, 0, 10, 1e12, VQRibbonElementKind::Slider, 0, 10, 5, VQRibbonActionCategories::kMaxWidth},
        {"negative width", 5, 0, 10, -7, VQRibbonElementKind::Slider, 0, 10, 5, VQRibbonActionCategories::kMinWidth},
        {"width not finite", 5, 0, 10, nan, VQRibbonElementKind::Slider, 0, 10, 5, 100},
        {"minimum not finite", 5, -inf, 10, 100, VQRibbonElementKind::Edit, 0, 0, 0, 32},
        {"maximum not finite", 5, 0, nan, 100, VQRibbonElementKind::Edit, 0, 0, 0, 32},
        {"value not finite", inf, 0, 10, 100, VQRibbonElementKind::Edit, 0, 0, 0, 7 * 3},
    };
    for (const Case& c : cases) {
        Fixture f;
        TestScriptValue& control = f.Add(Control("Speed", TestScriptValue::Number(c.value), "speed"));
        control.Set("VQUseSlider", TestScriptValue::Boolean(true));
        control.Set("VQMinimumValue", TestScriptValue::Number(c.minimum));
        control.Set("VQMaximumValue", TestScriptValue::Number(c.maximum));
        control.Set("VQSliderWidth", TestScriptValue::Number(c.width));
        ASSERT_NE(f.Build(), nullptr) << c.what;
        auto& e = f.Elements();
        // A slider has its label in front of it and an edit box stands alone, so the last element
        // is the control in both cases.
        const VQRibbonElement& built = e.back();
        EXPECT_EQ(built.kind, c.kind) << c.what;
        if (c.kind == VQRibbonElementKind::Slider) {
            EXPECT_EQ(built.minimum, c.low) << c.what;
            EXPECT_EQ(built.maximum, c.high) << c.what;
            EXPECT_EQ(built.position, c.position) << c.what;
        }
        // The smallest width of 32 applies to edit boxes: the text for infinity has three
        // characters, 7 * 3 is 21, and 32 comes out. For a slider the maximum with 0 changes
        // nothing.
        EXPECT_EQ(built.width, std::max(c.builtWidth, c.kind == VQRibbonElementKind::Edit ? 32 : 0)) << c.what;
    }

    // Panels, controls, items and texts are bounded too.
    Fixture f;
    auto panels = f.asset.properties->Member("VQPanels");
    // 40 panels with 40 check boxes each are 1600 controls, on top of the fixture's own panel,
    // which makes 41 panels.
    for (int p = 0; p < 40; ++p) {
        auto panel = TestScriptValue::Array();
        panel->Set("VQPanelName", TestScriptValue::Text(std::string("P").append(std::to_string(p))));
        for (int c = 0; c < 40; ++c) panel->Push(Control("C", TestScriptValue::Boolean(true), "v"));
        panels->Push(std::move(panel));
    }
    auto items = TestScriptValue::Array();
    for (int i = 0; i < 1000; ++i) items->Push(TestScriptValue::Text(std::string(5000, 'x')));
    // Goes into the fixture's own panel, which is the first, so the long texts are built before
    // the many check boxes can use up the limit on controls.
    f.Add(Control(std::string(100000, 'T').c_str(), std::move(items), "many"));
    VQRibbonCategory* category = f.Build();
    // Too much input is cut down to the limits; it does not make the build fail.
    ASSERT_NE(category, nullptr);
    EXPECT_LE(category->panels.size(), VQRibbonActionCategories::kMaxPanels);
    size_t controls = 0;
    for (auto& panel : category->panels) {
        for (auto& element : panel->elements) {
            // Labels and separators have id 0 and do not count as controls here.
            if (element.id != 0) ++controls;
            EXPECT_LE(element.label.size(), VQRibbonActionCategories::kMaxTextLength);
            EXPECT_LE(element.items.size(), VQRibbonActionCategories::kMaxItems);
            EXPECT_LE(element.width, VQRibbonActionCategories::kMaxWidth);
            for (auto& item : element.items) EXPECT_LE(item.size(), VQRibbonActionCategories::kMaxTextLength);
        }
    }
    EXPECT_LE(controls, VQRibbonActionCategories::kMaxControls);
}

TEST(RibbonThemeCategory, AddActorActionGetsTheDesignElementsNameAndTheInitialTransformPanel) {
    Fixture f;
    // addActor has no properties at all. The category still comes about, named after the design
    // element, with a panel the builder supplies itself.
    TestAsset element;
    element.name = "Lower Third";
    TestAsset addActor;
    addActor.name = "VQAddActor";
    addActor.sequenceAction = true;
    addActor.designElement = &element;
    addActor.dictionary = &f.dictionary;
    VQRibbonCategory* category = f.categories.BuildCustomActionCategory(addActor);
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->name, "Lower Third");
    ASSERT_EQ(category->panels.size(), 1u);
    EXPECT_EQ(category->panels[0]->name, "Initial Transform");
    // These two ids are fixed and lie outside the range from 51000 that the other controls draw
    // from.
    EXPECT_NE(category->Find(25001), nullptr);
    EXPECT_NE(category->Find(25002), nullptr);
}

TEST(RibbonActionsCategory, StandardAndCustomActionsBecomeButtons) {
    VQRibbonModel model;
    VQRibbonIdPools pools;
    VQRibbonActionCategories categories(model, pools);
    TestAsset element;
    // The element already has a context id, so the category must take this one over and not draw a
    // new one.
    element.contextId = 50007;
    // The vector holds pointers, so the assets stay in place while it grows and the addresses
    // given to element remain good.
    std::vector<std::unique_ptr<TestAsset>> actions;
    auto action = [&](const char* name, const char* title, bool sequence = true) {
        actions.push_back(std::make_unique<TestAsset>());
        actions.back()->name = name;
        actions.back()->title = title;
        actions.back()->sequenceAction = sequence;
        return actions.back().get();
    };
    // A braced list is evaluated from left to right, so actions[0] to actions[4] are the standard
    // actions in this order, and Spin and Fade become 5 and 6.
    element.standardActions = {action("VQAddActor", ""), action("VQRemoveActor", ""),
                               action("VQTransformActor", "Move It"), action("VQOther", ""),
                               action("VQAddContent", "", false)};
    element.customActions = {action("Spin", "Spin Around"), action("Fade", "Fade Out")};
    VQRibbonCategory* category = categories.RebuildActionsCategory(element);
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->contextId, 50007);
    EXPECT_EQ(category->name, "Actions");
    ASSERT_EQ(category->panels.size(), 1u);
    // Refers into the category, so it must not be used after the rebuilds further down.
    const auto& e = category->panels[0]->elements;
    // Three of the five standard actions give a button; with the separator and the two custom
    // actions that makes six.
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0].id, 33317);
    // This action has no title, so a built-in label is used; the next one brings "Move It", which
    // takes precedence.
    EXPECT_EQ(e[0].label, "Apply Remove Actor Action");
    EXPECT_EQ(e[1].id, 33337);
    EXPECT_EQ(e[1].label, "Move It");
    EXPECT_EQ(e[2].id, 33221);
    EXPECT_EQ(e[2].smallImage, 27);
    EXPECT_EQ(e[3].kind, VQRibbonElementKind::Separator);
    EXPECT_EQ(e[4].id, 55000);
    EXPECT_EQ(e[4].label, "Spin Around");
    EXPECT_EQ(e[4].keyText, "Spin");
    EXPECT_EQ(e[4].smallImage, 35);
    EXPECT_EQ(e[5].id, 55001);
    // The id also goes into the action itself: a fixed one for a standard action, one from the
    // pool starting at 55000 for a custom one.
    EXPECT_EQ(actions[1]->commandId, 33317);
    EXPECT_EQ(actions[5]->commandId, 55000);

    // A rebuild replaces the category; custom action ids are given back afterwards.
    for (int i = 0; i < 10000; ++i) ASSERT_NE(categories.RebuildActionsCategory(element), nullptr);
    EXPECT_EQ(model.GetCategoryCount(), 1u);
    // Two custom actions, two ids, even after ten thousand rebuilds. The fixed ids of the standard
    // actions do not come from this pool.
    EXPECT_EQ(pools.customActions.GetInUseCount(), 2u);
    categories.ForgetActionsCategory(element);
    EXPECT_EQ(model.GetCategoryCount(), 0u);
    EXPECT_EQ(pools.customActions.GetInUseCount(), 0u);

    // Only custom actions: a "Custom Actions" panel; a new design element takes a context id.
    TestAsset customOnly;
    customOnly.customActions = {action("Jump", "Jump")};
    VQRibbonCategory* custom = categories.RebuildActionsCategory(customOnly);
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->panels.at(0)->name, "Custom Actions");
    // 50000 is the first context id the pool gives; the 50007 above was set by the test and not
    // drawn from it.
    EXPECT_EQ(customOnly.contextId, 50000);
}
