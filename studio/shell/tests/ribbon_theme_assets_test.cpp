// The ribbon's theme categories built from the script engine's own values: description
// objects made here with the engine's objects, and the sample theme's actors as the
// asset model analyses them. What the builder writes back is read through the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assets/design/VQCAssetDesignElement.h"
#include "assets/media/VQCAssetSequenceAction.h"
#include "assets/tests/sample_theme_support.h"
#include "script/builtins/VQRenderActionArray.h"
#include "script/builtins/VQRenderActionColor.h"
#include "script/builtins/VQRenderActionTextFormat.h"
#include "script/value/VQActionHeap.h"
#include "studio/shell/ribbon/VQRibbonActionCategories.h"
#include "studio/shell/ribbon/VQRibbonScriptObject.h"
#include "studio/shell/ribbon/VQRibbonThemeAssets.h"

namespace ribbon_theme_assets {

using V = VQRenderActionObject;

// A held script value of a new heap object.
V Held(V* object) { return V(object); }

V NewObject() { return Held(V::NewObject(nullptr)); }

// The array is placed in a held value before it is filled, so it is already referenced while
// SetAtGrow extends it. Elements keep their order, starting at index 0.
V NewArray(const std::vector<V>& elements) {
    VQRenderActionArray* array = VQRenderActionArray::Create(nullptr);
    V held = Held(array);
    for (size_t i = 0; i < elements.size(); ++i) array->SetAtGrow(int(i), elements[i]);
    return held;
}

// Makes the smallest description of a control. The title becomes its label, the type of the value
// helps to choose its kind, and the variable name becomes its key text. Tests add further members,
// such as a slider's range, to the returned item.
V Item(const char16_t* title, const V& value, const char16_t* variable) {
    V item = NewObject();
    item.SetMember(u"VQTitle", V(title));
    item.SetMember(u"VQValue", value);
    item.SetMember(u"VQVariableName", V(variable));
    return item;
}

double NumberMember(V& object, const char16_t* name) {
    V member;
    // A missing member gives -12345, which matches none of the ids or colours expected here, so an
    // id that was not written shows up as a failed comparison.
    if (!object.GetMember(name, member)) return -12345;
    return member.Dereference()->ToNumber();
}

// An asset of engine values: a name, a description object and an empty dictionary.
struct EngineAsset : VQRibbonAsset, VQRibbonThemeDictionary {
    std::string GetName() const override { return "VQFancyEffect"; }
    std::string GetTitle() const override { return {}; }
    bool IsSequenceAction() const override { return true; }
    int32_t GetContextId() const override { return contextId; }
    void SetContextId(int32_t id) override { contextId = id; }
    VQRibbonScriptValue* GetProperties() override {
        // Each call makes a new wrapper and destroys the one before, so a pointer from an earlier
        // call must not be used after the next. The engine object itself stays in the properties
        // field, and what is written through a wrapper therefore outlives it.
        wrapped = std::make_unique<VQRibbonScriptObject>(properties);
        return wrapped.get();
    }
    VQRibbonAsset* GetDesignElement() override { return nullptr; }
    // The asset is its own dictionary, and FindBitmap answers null for every name.
    VQRibbonThemeDictionary* GetThemeDictionary() override { return this; }
    std::vector<VQRibbonAsset*> GetStandardActions() override { return {}; }
    std::vector<VQRibbonAsset*> GetCustomActions() override { return {}; }
    void SetCommandId(int32_t) override {}
    VQRibbonBitmapDefinition* FindBitmap(const std::string&) override { return nullptr; }

    V properties;
    int32_t contextId = -1;
    std::unique_ptr<VQRibbonScriptObject> wrapped;
};

// Kind, id, label and key text of every element of a panel, one line each.
std::vector<std::string> Lines(const VQRibbonPanel& panel) {
    std::vector<std::string> lines;
    // Indexed by the numeric value of the element kind, so the order here must match the
    // enumeration, and a kind added there needs its name at the same place.
    static const char* const kKinds[] = {"button", "undo",   "check", "edit",    "combo", "fonts", "label",
                                         "sep",    "slider", "color", "gallery", "date",  "group", "toolbar"};
    for (const VQRibbonElement& e : panel.elements) {
        std::string line = kKinds[int(e.kind)];
        // Zero ids and empty texts are left out, so a separator is just "sep" and an unlabelled
        // slider reads "slider 51011 key mHighlightSize". Sub-items are not listed, which is why
        // the tools inside a group do not appear.
        if (e.id != 0) line.append(" ").append(std::to_string(e.id));
        if (!e.label.empty()) line += " \"" + e.label + "\"";
        if (!e.keyText.empty()) line += " key " + e.keyText;
        lines.push_back(line);
    }
    return lines;
}

// The element whose binding key and menu key are these, anywhere in the category.
const VQRibbonElement* FindBound(const VQRibbonCategory& category, const std::string& key,
                                 const std::string& menuKey = {}) {
    // Searches depth first and keeps the first match. With the default argument the element's menu
    // key must be empty, not merely anything. The pointer leads into the category's own elements,
    // so it must be looked up again after a rebuild.
    const VQRibbonElement* found = nullptr;
    // The lambda receives itself as a parameter because it cannot name itself, and this lets it
    // descend through sub-items of any depth.
    auto visit = [&](auto& self, const VQRibbonElement& e) -> void {
        if (!found && e.keyText == key && e.menuKeyText == menuKey) found = &e;
        for (const VQRibbonElement& sub : e.subItems) self(self, sub);
    };
    for (const auto& panel : category.panels)
        for (const VQRibbonElement& e : panel->elements) visit(visit, e);
    return found;
}

}  // namespace ribbon_theme_assets

using namespace ribbon_theme_assets;

// Describes one panel with six items, each holding a different sort of value, and builds it once.
// The checks then run both ways: the elements that came out, and the ids and colours that the
// builder left in the script objects.
TEST(RibbonEngineValues, ControlsOfEngineObjectsGetTheirIdsAndColoursWrittenIntoThem) {
    V speed = Item(u"Speed", V(int32_t(5)), u"speed");
    V slider = Item(u"Size", V(40.0), u"size");
    slider.SetMember(u"VQUseSlider", V(true));
    slider.SetMember(u"VQMinimumValue", V(0.0));
    slider.SetMember(u"VQMaximumValue", V(10.0));
    // The colour object is created directly, so it is handed to the action heap first and held
    // afterwards, as the other objects here are.
    auto* colour = VQGetActionHeap().Adopt(new VQRenderActionColor, nullptr);
    V colourValue = Held(colour);
    // The colour is stored as a script number. A double holds every 32-bit integer exactly, so the
    // later comparison for equality is sound.
    colour->SetMember(u"VQInitialColor", V(double(0x336699FFu)));
    V tint = Item(u"Tint", colourValue, u"tint");
    VQRenderActionTextFormat* format = VQRenderActionTextFormat::Create(nullptr);
    V formatValue = Held(format);
    format->SetProperty(VQRenderActionTextFormat::kBold, V(true));
    V look = Item(u"Look", formatValue, u"look");
    V choices = Item(u"Pace", NewArray({V(u"Slow"), V(u"Fast")}), u"pace");
    V panel = NewArray({speed, slider, tint, look, Held(V::NewObject(nullptr)), choices});
    // An array is an object as well, so the panel's name sits on it as a member beside the indexed
    // items.
    panel.SetMember(u"VQPanelName", V(u"Motion"));
    EngineAsset asset;
    asset.properties = NewObject();
    asset.properties.SetMember(u"VQCategoryName", V(u"Effects"));
    asset.properties.SetMember(u"VQPanels", NewArray({panel}));

    VQRibbonModel model;
    VQRibbonIdPools pools;
    VQRibbonActionCategories categories(model, pools);
    VQRibbonCategory* category = categories.BuildCustomActionCategory(asset);
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->name, "Effects");
    // The pools are new in this test, so the first context id is 50000 and the first control id is
    // 51000.
    EXPECT_EQ(category->contextId, 50000);
    ASSERT_EQ(category->panels.size(), 1u);
    const std::vector<VQRibbonElement>& e = category->panels[0]->elements;
    // The checks below index the first three elements, so a shorter list has to stop the test
    // here.
    ASSERT_GE(e.size(), 3u);
    // A whole number without a slider: an edit box at least 32 wide with its text.
    EXPECT_EQ(e[0].kind, VQRibbonElementKind::Edit);
    EXPECT_EQ(e[0].id, 51000);
    EXPECT_EQ(e[0].width, 32);
    EXPECT_EQ(e[0].text, "5");
    EXPECT_EQ(e[0].keyText, "speed");
    // The panel holds a copy of this value, yet the id is visible here, because both refer to the
    // same heap object.
    EXPECT_EQ(NumberMember(speed, u"VQCommandID"), 51000);
    // A double with an integral value and a range: a label and a slider.
    EXPECT_EQ(e[1].kind, VQRibbonElementKind::Label);
    EXPECT_EQ(e[2].kind, VQRibbonElementKind::Slider);
    // The label in front of the slider takes no id, so the slider gets the one right after the
    // edit box's 51000.
    EXPECT_EQ(e[2].id, 51001);
    EXPECT_EQ(e[2].maximum, 10);
    EXPECT_EQ(e[2].position, 10);  // 40 held within the range
    EXPECT_EQ(NumberMember(slider, u"VQCommandID"), 51001);
    // The colour the theme gave stays the colour, in the form the point actions read.
    const VQRibbonElement* tintButton = FindBound(*category, "tint");
    ASSERT_NE(tintButton, nullptr);
    EXPECT_EQ(tintButton->kind, VQRibbonElementKind::ColorButton);
    // Compared with the id the button really has and not with a fixed number, so the check does
    // not depend on how many ids the items before it used.
    EXPECT_EQ(NumberMember(tint, u"VQCommandID"), tintButton->id);
    EXPECT_EQ(NumberMember(colourValue, u"VQInitialColor"), double(0x336699FFu));
    // Each format property the tools bind carries its control's id on its stored value,
    // the bold one that it was set to, the italic one that the theme left unset.
    for (const char* property : {"bold", "italic", "size", "font", "color"}) {
        SCOPED_TRACE(property);
        // A tool's key is the item's variable, a dot and the property, as in "look.bold".
        // FindBound descends into sub-items, so it finds tools nested in groups.
        const VQRibbonElement* control = FindBound(*category, std::string("look.") + property);
        ASSERT_NE(control, nullptr);
        const int p = property == std::string("bold")     ? VQRenderActionTextFormat::kBold
                      : property == std::string("italic") ? VQRenderActionTextFormat::kItalic
                      : property == std::string("size")   ? VQRenderActionTextFormat::kSize
                      : property == std::string("font")   ? VQRenderActionTextFormat::kFont
                                                          : VQRenderActionTextFormat::kColor;
        // The id is a member of the property's stored value and not of the format object, so each
        // property can carry the id of its own control.
        V stored(format->GetProperty(VQRenderActionTextFormat::Property(p)));
        EXPECT_EQ(NumberMember(stored, u"VQCommandID"), control->id);
    }
    // Adding the id must not disturb the value that carries it: bold still converts to true.
    EXPECT_TRUE(format->GetProperty(VQRenderActionTextFormat::kBold).ToBoolean());
    // An object without members adds nothing; the array is a titled combo box.
    const VQRibbonElement* pace = FindBound(*category, "pace");
    ASSERT_NE(pace, nullptr);
    EXPECT_EQ(pace->kind, VQRibbonElementKind::ComboBox);
    EXPECT_EQ(pace->items, (std::vector<std::string>{"Slow", "Fast"}));
}

// Checks the wrapper on its own, without a builder: its limit on length, how it passes on a number
// that is not one, and how it looks up members.
TEST(RibbonEngineValues, NumbersThatAreNotNumbersAndHugeArraysAreRefusedOrBounded) {
    VQRenderActionArray* big = VQRenderActionArray::Create(nullptr);
    V bigValue = Held(big);
    // Writing at index 1000000 gives an array of 1000001 slots with one value set. The wrapper
    // must report its own limit instead, which bounds a caller that loops up to the length.
    big->SetAtGrow(1000000, V(u"last"));
    VQRibbonScriptObject wrapped(bigValue);
    EXPECT_EQ(wrapped.GetType(), VQRibbonScriptType::Array);
    EXPECT_EQ(wrapped.GetLength(), VQRibbonScriptObject::kMaxLength);
    VQRibbonScriptObject notANumber{V(VQRenderActionObject::kNaN)};
    // NaN is unequal to itself, so it has to be tested with isnan and not by comparison.
    EXPECT_TRUE(std::isnan(notANumber.GetNumber()));
    V item = NewObject();
    item.SetMember(u"VQValue", V());
    VQRibbonScriptObject described(item);
    // An undefined member counts as none; names match without regard to case.
    EXPECT_EQ(described.GetMember("VQValue"), nullptr);
    // The title is set after the item was wrapped and is still found, so the wrapper reads the
    // live object and not a snapshot.
    item.SetMember(u"VQTitle", V(u"Speed"));
    ASSERT_NE(described.GetMember("vqtitle"), nullptr);
    EXPECT_EQ(described.GetMember("VQTITLE")->GetText(), "Speed");
}

// ---- the sample theme ----

namespace ribbon_theme_assets {

// Each test gets its own model, pools and asset adapters, so ids start again from the beginning of
// their ranges, while the sample theme comes from the base suite.
struct SampleThemeRibbon : sample_theme::SampleThemeSuite<SampleThemeRibbon> {
    static VQCAssetSequenceAction* Action(const char* symbol, const char16_t* name) {
        VQCAssetDesignElement* actor = Actor(symbol);
        // Null when the actor is missing, when it has no such action, or when what it finds is of
        // another type. Callers test the result before relying on it, or use names already known
        // to exist.
        return actor ? dynamic_cast<VQCAssetSequenceAction*>(actor->FindSequenceAction(name)) : nullptr;
    }

    VQRibbonModel model;
    VQRibbonIdPools pools;
    // Built from the model and the pools, so it must stay declared after them: members are
    // initialised in the order of their declaration.
    VQRibbonActionCategories categories{model, pools};
    VQRibbonThemeAssets assets;
};

// The panel item of the property object whose variable is this.
V PanelItem(VQCAsset& action, const char16_t* variable) {
    V panels, panel, item, name;
    // An undefined value is returned when the action describes no panels, and also when no item
    // has the variable.
    if (!action.GetPropertyObject().Dereference()->GetMember(u"VQPanels", panels)) return V();
    // Neither loop knows a length. Each counts up until GetMember fails for an index, so a gap in
    // the numbering would end the search early.
    for (int32_t p = 0; panels.Dereference()->GetMember(V(p), panel); ++p)
        for (int32_t i = 0; panel.Dereference()->GetMember(V(i), item); ++i)
            if (item.Dereference()->GetMember(u"VQVariableName", name) && name.Dereference()->ToText() == variable)
                return item;
    return V();
}

}  // namespace ribbon_theme_assets

// Follows one action of the sample theme from its description to the finished category, and then
// back into the theme's own objects. The exact ids matter, because they show the order in which
// the builder hands them out.
TEST_F(SampleThemeRibbon, TheHighlightActionsCategoryHasTheThemesControlsIdsAndKeys) {
    VQCAssetSequenceAction* highlight = Action("PlainBulletSlide", u"VQHighlightHeading");
    ASSERT_NE(highlight, nullptr);
    VQRibbonCategory* category = categories.BuildCustomActionCategory(assets.Get(*highlight));
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->name, "Highlight");
    EXPECT_EQ(category->contextId, 50000);
    // The caption is kept by context id and equals the category's name.
    EXPECT_EQ(model.GetContextCaption(50000), "Highlight");
    EXPECT_EQ(category->contextColor, 7);
    // A new category starts hidden.
    EXPECT_FALSE(category->visible);
    ASSERT_EQ(category->panels.size(), 3u);
    EXPECT_EQ(category->panels[0]->name, "Look");
    EXPECT_EQ(category->panels[1]->name, "Marker");
    EXPECT_EQ(category->panels[2]->name, "Timing");
    // The font tools' description takes 51002 and its tools 51003 to 51010.
    EXPECT_EQ(Lines(*category->panels[0]), (std::vector<std::string>{
                                               "label \"How the heading stands out\"",
                                               "color 51000 \"Colour\" key mHighlightColor",
                                               "check 51001 \"Bold\" key mHighlightBold",
                                               "group",
                                               "toolbar",
                                               "sep",
                                               "label \"Size\"",
                                               "slider 51011 key mHighlightSize",
                                           }));
    // Numbering runs on from the previous panel. The gallery takes 51012, the label takes none,
    // and the combo box follows with 51013.
    EXPECT_EQ(Lines(*category->panels[1]), (std::vector<std::string>{
                                               "gallery 51012 \"Marker\" key mMarker",
                                               "label \"Underline\"",
                                               "combo 51013 key mUnderline",
                                               "edit 51014 \"Note\" key mNote",
                                           }));
    EXPECT_EQ(Lines(*category->panels[2]), (std::vector<std::string>{"edit 51015 \"Seconds\" key VQTransformDuration"}));

    const std::vector<VQRibbonElement>& look = category->panels[0]->elements;
    EXPECT_EQ(look[1].tooltip, "The heading's colour");
    EXPECT_EQ(look[7].minimum, 20);
    EXPECT_EQ(look[7].maximum, 72);
    // The size from the theme, 36, lies between 20 and 72 and is therefore kept as it is, unlike a
    // value beyond the range.
    EXPECT_EQ(look[7].position, 36);
    EXPECT_EQ(look[7].width, 120);
    const std::vector<VQRibbonElement>& marker = category->panels[1]->elements;
    // The three marker bitmaps of the theme, 32 x 32, four to a row.
    ASSERT_NE(marker[0].galleryPictures, nullptr);
    EXPECT_EQ(marker[0].galleryPictures->pictures.size(), 3u);
    EXPECT_EQ(marker[0].galleryItemsPerRow, 4);
    for (const std::vector<uint32_t>& picture : marker[0].galleryPictures->pictures) {
        // Must hold before the pixels are read, since the index 16 * 32 + 16 is 528 and needs the
        // full 1024 entries.
        ASSERT_EQ(picture.size(), 32u * 32u);
        // Pixels are stored row by row, so this is row 16, column 16. The shift leaves the top
        // byte, which holds the alpha.
        EXPECT_EQ(picture[16 * 32 + 16] >> 24, 0xFFu) << "the marker's middle is opaque";
    }
    // Each picture is its own marker, upright: the corners are transparent.
    const std::vector<uint32_t>& blue = marker[0].galleryPictures->pictures[0];
    EXPECT_EQ(blue[0] >> 24, 0u);
    // 31 * 32 + 31 is 1023, the last pixel. Together with pixel 0 it covers two opposite corners.
    EXPECT_EQ(blue[31 * 32 + 31] >> 24, 0u);
    EXPECT_NE(blue, marker[0].galleryPictures->pictures[1]);
    EXPECT_NE(blue, marker[0].galleryPictures->pictures[2]);
    EXPECT_EQ(marker[2].items, (std::vector<std::string>{"None", "Underline"}));
    EXPECT_EQ(marker[2].width, 40);
    // The number is shown in its short form, without trailing zeros.
    EXPECT_EQ(category->panels[2]->elements[0].text, "0.4");

    // Bindings of the font tools.
    const VQRibbonElement* bold = FindBound(*category, "mHighlightFormat.bold");
    const VQRibbonElement* size = FindBound(*category, "mHighlightFormat.size");
    ASSERT_NE(bold, nullptr);
    ASSERT_NE(size, nullptr);
    // The ids follow the order of the tools and not that of the checks: size has 51004 and comes
    // before bold with 51006.
    EXPECT_EQ(bold->id, 51006);
    EXPECT_EQ(size->id, 51004);

    // What the builder wrote into the theme's own objects, read through the engine.
    struct Written {
        const char16_t* variable;
        int32_t id;
    };
    // Each variable is paired with the id its control was given above. The 51002 of
    // mHighlightFormat appears in none of the listed lines, so this is the check that the font
    // description itself received it.
    for (const Written& w : {Written{u"mHighlightColor", 51000}, Written{u"mHighlightBold", 51001},
                             Written{u"mHighlightFormat", 51002}, Written{u"mHighlightSize", 51011},
                             Written{u"mMarker", 51012}, Written{u"mUnderline", 51013}, Written{u"mNote", 51014},
                             Written{u"VQTransformDuration", 51015}}) {
        V item = PanelItem(*highlight, w.variable);
        EXPECT_EQ(NumberMember(item, u"VQCommandID"), w.id) << VQString(w.variable).ToUtf8();
    }
    V colourItem = PanelItem(*highlight, u"mHighlightColor");
    V colour;
    // The colour lives in an object of its own under VQValue, one level below the item that holds
    // the command id.
    ASSERT_TRUE(colourItem.Dereference()->GetMember(u"VQValue", colour));
    // After the build the colour object still holds the theme's colour, although the item around
    // it was written to.
    EXPECT_EQ(NumberMember(colour, u"VQInitialColor"), double(0xB03A2EFFu));
    V formatItem = PanelItem(*highlight, u"mHighlightFormat");
    V formatValue;
    ASSERT_TRUE(formatItem.Dereference()->GetMember(u"VQValue", formatValue));
    VQRenderActionTextFormat* format = VQRenderActionTextFormat::From(&formatValue);
    // From gives a pointer that is used next, so a value that is not a text format has to stop the
    // test here.
    ASSERT_NE(format, nullptr);
    V boldStored(format->GetProperty(VQRenderActionTextFormat::kBold));
    // The stored bold value carries the id of the bold tool, while the item around it carries
    // 51002.
    EXPECT_EQ(NumberMember(boldStored, u"VQCommandID"), 51006);
}

// Covers the category that belongs to a design element and not to a single action. Its buttons
// apply standard and custom actions, and their ids are also recorded for the actions themselves.
TEST_F(SampleThemeRibbon, TheDesignElementsActionsCategoryHasItsStandardAndCustomActions) {
    VQCAssetDesignElement* slide = Actor("PlainBulletSlide");
    ASSERT_NE(slide, nullptr);
    VQRibbonCategory* category = categories.RebuildActionsCategory(assets.Get(*slide));
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->name, "Actions");
    EXPECT_EQ(category->contextId, 50000);
    ASSERT_EQ(category->panels.size(), 1u);
    EXPECT_EQ(category->panels[0]->name, "Standard Actions");
    // By name: add (no button), add content, exchange and preview (no label: none),
    // remove, remove content (none), transform; the delete button; the custom actions
    // by their short names.
    EXPECT_EQ(Lines(*category->panels[0]), (std::vector<std::string>{
                                               "button 33365 \"Apply Add Content Action\"",
                                               "button 33317 \"Apply Remove Actor Action\"",
                                               "button 33337 \"Apply Transform Actor Action\"",
                                               "button 33221 \"Delete Actor\"",
                                               "sep",
                                               "button 55000 \"Dim the List\" key VQDimList",
                                               "button 55001 \"Highlight\" key VQHighlightHeading",
                                           }));
    // The command id recorded for an action must equal the id of its button, since that links a
    // command to the action it applies.
    EXPECT_EQ(assets.GetCommandId(*Action("PlainBulletSlide", u"VQDimList")), 55000);
    EXPECT_EQ(assets.GetCommandId(*Action("PlainBulletSlide", u"VQRemoveActor")), 33317);
    // Rebuilt, the element keeps its context id.
    category = categories.RebuildActionsCategory(assets.Get(*slide));
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->contextId, 50000);
    // The id is kept with the asset, which is how a rebuild can find it again and not take the
    // next one, 50001.
    EXPECT_EQ(assets.GetContextId(*slide), 50000);
}

// Works in two stages. The first builds a category for the actions of five actors, and the second
// rebuilds them in turn and compares the ids in the model with the pool's own count. An id that
// was leaked, shared or freed too early makes the two disagree.
TEST_F(SampleThemeRibbon, EveryActionsPanelBuildsAndTenThousandRebuildsLeaveValidUniqueIds) {
    // Every sequence action of every actor that describes a category builds one; an add
    // action gets the actor's name and the initial transform panel.
    std::vector<VQCAssetSequenceAction*> described;
    for (const char* symbol : {"PlainPanel", "PlainText", "PlainTitle", "PlainBulletSlide", "_VQImageActor"}) {
        VQCAssetDesignElement* actor = Actor(symbol);
        ASSERT_NE(actor, nullptr) << symbol;
        for (VQCAsset* folder : {actor->GetSequenceActionsFolder(), actor->GetCustomActionsFolder()})
            for (VQUndoObject* child : *folder->GetChildren()) {
                auto* action = dynamic_cast<VQCAssetSequenceAction*>(child);
                // A folder may hold children of other types, and these are passed over.
                if (!action) continue;
                VQRibbonCategory* category = categories.BuildCustomActionCategory(assets.Get(*action));
                const bool hasPanels = !action->GetPropertyObject().Dereference()->IsUndefined();
                // A category is required if the action has a property object, and for VQAddActor
                // even without one. Other actions are built too, but their result is not checked
                // and they stay out of the later rebuilds.
                if (hasPanels || action->GetName() == VQString(u"VQAddActor")) {
                    ASSERT_NE(category, nullptr) << symbol << " " << action->GetName().ToUtf8();
                    described.push_back(action);
                }
                if (action->GetName() == VQString(u"VQAddActor")) {
                    ASSERT_NE(category, nullptr);
                    EXPECT_EQ(category->name, actor->GetName().ToUtf8());
                    EXPECT_EQ(category->panels.back()->name, "Initial Transform");
                }
            }
    }
    // Guards the second stage: with an empty list the remainder below would divide by zero, and
    // with a short one the rebuilds would show little.
    ASSERT_GE(described.size(), 10u);
    VQCAssetSequenceAction* date = Action("PlainTitle", u"VQShowDate");
    ASSERT_NE(date, nullptr);
    // Fetches the category made in the first stage without building it again.
    VQRibbonCategory* dateCategory = categories.GetCustomCategory(assets.Get(*date));
    ASSERT_NE(dateCategory, nullptr);
    const VQRibbonElement* picker = FindBound(*dateCategory, "mDate");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->kind, VQRibbonElementKind::DateTime);
    EXPECT_EQ(picker->dateTimeMode, 0);  // "VQDTMDateOnly": one picker, no second id
    EXPECT_EQ(picker->timePickerId, 0);

    // The whole set rebuilt over and over, as a long session changes its actors.
    std::map<const VQCAsset*, int32_t> contexts;
    // Recorded before the rebuilds, so that the ids found afterwards can be compared with them.
    for (VQCAssetSequenceAction* action : described) contexts[action] = assets.GetContextId(*action);
    for (int round = 0; round < 10000; ++round) {
        // Takes the actions in turn. With ten of them, rounds 0, 10 and 20 would rebuild the same
        // one, each time with the other nine still holding their ids.
        VQCAssetSequenceAction* action = described[size_t(round) % described.size()];
        ASSERT_NE(categories.BuildCustomActionCategory(assets.Get(*action)), nullptr) << round;
    }
    // The set drops repeated ids and the counter does not, so equal totals mean that no id occurs
    // twice.
    std::set<int32_t> ids;
    size_t count = 0;
    for (size_t i = 0; i < model.GetCategoryCount(); ++i) {
        for (int32_t id : model.GetCategory(i).CollectIds()) {
            if (!pools.controls.Contains(id)) continue;  // the fixed ids of shared tools
            ++count;
            ids.insert(id);
            // An id on a live control that the pool regards as free could be handed out a second
            // time.
            EXPECT_TRUE(pools.controls.IsInUse(id)) << id;
        }
    }
    EXPECT_EQ(ids.size(), count) << "ids are unique";
    // If a rebuild failed to give back the ids of the old controls, the pool would count more in
    // use than the model contains.
    EXPECT_EQ(pools.controls.GetInUseCount(), count) << "no id is lost";
    // Each rebuild replaced its category and did not add another, so there is still one for each
    // action.
    EXPECT_EQ(model.GetCategoryCount(), described.size());
    for (VQCAssetSequenceAction* action : described) {
        EXPECT_EQ(assets.GetContextId(*action), contexts[action]);
        EXPECT_EQ(categories.GetCustomCategory(assets.Get(*action))->contextId, contexts[action]);
    }
    // The ids written into the theme's items are the ones the controls have now.
    VQCAssetSequenceAction* highlight = Action("PlainBulletSlide", u"VQHighlightHeading");
    V size = PanelItem(*highlight, u"mHighlightSize");
    // Looked up only after the rebuilds, because an element found earlier would belong to a
    // category that has been replaced.
    const VQRibbonElement* slider = FindBound(*categories.GetCustomCategory(assets.Get(*highlight)), "mHighlightSize");
    ASSERT_NE(slider, nullptr);
    // Compared with the slider's present id and not with 51011, since the number depends on which
    // ids were free at the last rebuild.
    EXPECT_EQ(NumberMember(size, u"VQCommandID"), slider->id);
}
