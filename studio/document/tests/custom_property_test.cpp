/*
 * Drives the custom-property controls of a presentation action against a fake ribbon, without a
 * real frame. The fixture opens the sample document, numbers the items of the theme's panels,
 * builds the action's variables from them, and then makes one fake control for each variable that
 * needs one, under the same id. A test edits a control in the map, sends its id as a command, and
 * reads the result from the action's variables and the document's undo names. Building runs with
 * undo recording suspended, so the steps that the tests look at come from the commands.
 */
#include "studio/document/text/VQCustomPropertyControls.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "text_test_support.h"
// The theme's actors as the Designer's analysis describes them, from the theme movie.
#ifndef VQ_THEME_MOVIES
#define VQ_THEME_MOVIES VQ_THEME_MOVIES_DIR
#endif
#include "assets/tests/sample_theme_support.h"
#include "assets/design/VQCAssetDesignElement.h"
#include "assets/theme/VQCAssetTheme.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/section/VQPresentationPoint.h"
#include "presentation/studio/VQCPresentation.h"
#include "presentation/studio/VQCPresentationPointAction.h"
#include "script/builtins/VQRenderActionTextFormat.h"
#include "script/value/VQRenderActionVariable.h"
#include "studio/document/stage/VQStageEditor.h"
#include "studio/document/stage/VQStageHost.h"

namespace {

using namespace doc_test;
using Kind = VQPropertyControlKind;
using F = VQRenderActionTextFormat;

// The ribbon's controls by id, as the frame builds them from the descriptions.
class ProbeControls : public VQPropertyControlHost {
public:
    std::map<uint32_t, VQPropertyControl> controls;
    std::vector<int32_t> rendered;
    // Hands out a copy, so a change the caller makes to it does not reach the map; only the
    // setters below do that. For an unknown id it returns false and leaves out untouched.
    bool GetControl(uint32_t id, bool, VQPropertyControl& out) override {
        auto found = controls.find(id);
        if (found == controls.end()) return false;
        out = found->second;
        return true;
    }
    // Unlike GetControl, the setters index the map directly, so writing to an id that is not there
    // adds a default control instead of failing.
    void SetSelected(uint32_t id, int32_t index) override { controls[id].selected = index; }
    void SetText(uint32_t id, const VQString& text) override { controls[id].text = text; }
    void SetColor(uint32_t id, uint32_t rgb) override { controls[id].color = rgb; }
    void SetPosition(uint32_t id, int32_t position) override { controls[id].position = position; }
    void SetTime(uint32_t id, int64_t ms) override { controls[id].time = ms; }
    void RenderActor(int32_t actorId) override { rendered.push_back(actorId); }
};

// The sample presentation's highlight action, its variables made from the theme's
// panels with the ids the ribbon gives their controls (51000 on).
struct PropertyStage : ::testing::Test {
    RecordingHost documentHost;
    VQStageHost stageHost;
    ProbeControls ribbon;
    std::unique_ptr<VQAppThemeDoc> doc;
    std::unique_ptr<VQStageEditor> stage;
    std::unique_ptr<VQCustomPropertyControls> properties;
    // Borrowed from the document's presentation: it is valid only while doc lives and is not
    // released here.
    VQPresentationPointAction* action = nullptr;
    // Holds the one reference that SetUp takes; TearDown gives it back. It stays null if SetUp
    // stops before creating it.
    VQCAssetTheme* theme = nullptr;

    void SetUp() override {
        doc = text_test::OpenSampleDocument(documentHost, "properties", true);
        stage = std::make_unique<VQStageEditor>(*doc, stageHost);
        stage->RefreshStage(false);
        properties = std::make_unique<VQCustomPropertyControls>(*stage, ribbon);
        std::vector<VQPresentationPointAction*> all;
        // Actions hang two levels down, layout then point, so all of them are gathered first and
        // searched by name afterwards. The search does not stop at a match: with several of that
        // name the last one is used.
        for (VQUndoObject* element : *doc->GetPresentation()->GetLayouts()) {
            auto* act = static_cast<VQPresentationLayout*>(element);
            for (int i = 0; i < act->GetPointCount(); ++i)
                for (VQUndoObject* a : *act->GetPointByIndex(i)->GetActions())
                    all.push_back(static_cast<VQPresentationPointAction*>(a));
        }
        for (VQPresentationPointAction* a : all)
            if (a->GetActionName() == u"VQHighlightHeading") action = a;
        ASSERT_NE(action, nullptr);
        // The actor as the analysis of the theme movie describes it (its panels).
        theme = new VQCAssetTheme;
        theme->SetRefCounted();
        theme->AddRef();
        sample_theme::ReadSampleTheme(*theme, sample_theme::SampleThemeAssetData());
        auto* element = dynamic_cast<VQCAssetDesignElement*>(theme->FindBySymbolName(VQString(u"PlainBulletSlide")));
        ASSERT_NE(element, nullptr);
        VQCAsset* custom = element->FindSequenceAction(VQString(u"VQHighlightHeading"));
        ASSERT_NE(custom, nullptr);
        // The ids must be on the panel items before the variables are built from them, because the
        // loop below reads VQCommandID back from each variable's value to key its control.
        GiveIds(custom);
        {
            // Limited to this block, so that building the variables leaves no undo step while the
            // tests' own commands are still recorded.
            VQUndoRecordingSuspender quiet;
            VQCAssetDesignElement::BuildPropertyVariables(custom, &action->GetVariables(), nullptr);
        }
        properties->SetAction(action);
        properties->SetCategoryShown(true);
        // The controls the frame made for them.
        for (VQRenderActionVariable* at = action->GetVariables().Dereference()->GetFirstMember(); at; at = at->m_next) {
            VQRenderActionObject id;
            at->m_value.Dereference()->GetMember(u"VQCommandID", id);
            VQPropertyControl control;
            control.keys = at->m_name.ToText().ToUtf8();
            const VQRenderActionObject* v = at->m_value.Dereference();
            // The order of the tests matters: the value's type decides first, and the names are
            // compared only for what is no boolean, string or text format. Whatever matches no
            // name becomes an edit field.
            control.kind = v->GetType() == kActionBoolean ? Kind::kCheckBox
                           : v->IsString()                ? Kind::kEdit
                           : F::From(v)                   ? Kind::kNone
                           : control.keys == "mHighlightColor" ? Kind::kColorButton
                           : control.keys == "mHighlightSize"  ? Kind::kComboBox
                           : control.keys == "mMarker"         ? Kind::kGallery
                           : control.keys == "mUnderline"      ? Kind::kSlider
                                                               : Kind::kEdit;
            // A text format gets no entry of its own, so IdOf finds nothing for it; the text
            // format test adds that variable's buttons itself.
            if (control.kind != Kind::kNone) ribbon.controls[uint32_t(id.ToNumber())] = control;
        }
    }
    // Taken down in reverse order of construction, since properties was built on the stage and the
    // stage on the document.
    void TearDown() override {
        properties.reset();
        stage.reset();
        doc.reset();
        if (theme) theme->Release();
    }
    // Numbers the items of all panels in one run, because id is declared outside both loops. With
    // three items in the first panel they get 51000 to 51002, and the second panel starts at
    // 51003.
    static void GiveIds(VQCAsset* custom) {
        VQRenderActionObject panels;
        custom->GetPropertyObject().GetMember(u"VQPanels", panels);
        VQRenderActionObject count;
        panels.Dereference()->GetMember(u"length", count);
        int id = 51000;
        for (int p = 0; p < int(count.ToNumber()); ++p) {
            VQRenderActionObject panel, items;
            panels.Dereference()->GetMember(VQRenderActionObject(p), panel);
            panel.Dereference()->GetMember(u"length", items);
            for (int i = 0; i < int(items.ToNumber()); ++i) {
                VQRenderActionObject item;
                panel.Dereference()->GetMember(VQRenderActionObject(i), item);
                item.Dereference()->SetMember(VQRenderActionObject(u"VQCommandID"), VQRenderActionObject(id++));
            }
        }
    }
    // Returns 0 when no control has that name. Tests check for 0 before indexing the map, which
    // would otherwise gain an empty control under id 0.
    uint32_t IdOf(const char* name) const {
        for (const auto& [id, control] : ribbon.controls)
            if (control.keys == name) return id;
        return 0;
    }
    // Gives the live value inside the action, not a copy, or null when the action has no such
    // variable of its own.
    const VQRenderActionObject* Value(const char16_t* name) const {
        VQRenderActionVariable* at = action->GetVariables().Dereference()->FindOwnMember(VQRenderActionObject(name));
        return at ? at->m_value.Dereference() : nullptr;
    }
    // The document lists its undo names newest first; an empty list gives an empty string.
    VQString NewestUndoName() const {
        const std::vector<VQString> names = doc->GetUndoNames();
        return names.empty() ? VQString() : names.front();
    }
};

TEST_F(PropertyStage, TheControlsShowTheVariables) {
    ASSERT_NE(IdOf("mHighlightColor"), 0u);
    // SetUp fills the ribbon's map only after SetAction, so the controls still hold their defaults
    // until this call writes the variables into them.
    properties->RefreshCustomActionControls();
    // 11549230 is 0xB03A2E, the colour packed into one number.
    EXPECT_EQ(ribbon.controls[IdOf("mHighlightColor")].color, 11549230u);
    EXPECT_EQ(ribbon.controls[IdOf("mHighlightSize")].selected, 36);
    EXPECT_EQ(ribbon.controls[IdOf("VQTransformDuration")].text, VQString(u"0.4"));
}

TEST_F(PropertyStage, EachKindOfControlWritesItsVariableAsOneUndoStep) {
    struct Case {
        const char* name;
        std::function<void(VQPropertyControl&)> change;
        const char* label;
        // The variable's value as text once the command has run: the colour 0xFF0000 reads back in
        // decimal as 16711680. The check box case leaves its control alone, so the command by
        // itself has to produce false.
        const char* after;
    } cases[] = {
        {"mHighlightColor", [](VQPropertyControl& c) { c.color = 0xFF0000; }, "Change Colour", "16711680"},
        {"mHighlightBold", [](VQPropertyControl&) {}, "Change Bold", "false"},
        {"mHighlightSize", [](VQPropertyControl& c) { c.selected = 3; }, "Change Size", "3"},
        {"mMarker", [](VQPropertyControl& c) { c.selected = 2; }, "Change Marker", "2"},
        {"mNote", [](VQPropertyControl& c) { c.text = VQString(u"see me"); }, "Change Note", "see me"},
        {"VQTransformDuration", [](VQPropertyControl& c) { c.text = VQString(u"1.25"); }, "Change Seconds", "1.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t id = IdOf(c.name);
        ASSERT_NE(id, 0u);
        // Kept as text, because the pointer from Value leads to the live variable that the command
        // is about to change.
        const VQString before = Value(VQString::FromUtf8(c.name).c_str())->ToText();
        c.change(ribbon.controls[id]);
        ASSERT_TRUE(properties->OnCustomPropertyCommand(id));
        EXPECT_EQ(NewestUndoName(), VQString::FromUtf8(c.label));
        EXPECT_EQ(Value(VQString::FromUtf8(c.name).c_str())->ToText().ToUtf8(), c.after);
        // The value keeps what binds it to its control.
        VQRenderActionObject command;
        EXPECT_TRUE(const_cast<VQRenderActionObject*>(Value(VQString::FromUtf8(c.name).c_str()))->GetMember(u"VQCommandID", command));
        // A single undo must bring the old value back, which shows that the command made one step;
        // it also restores the action for the next case.
        doc->OnUndo(-1);
        EXPECT_EQ(Value(VQString::FromUtf8(c.name).c_str())->ToText(), before);
    }
}

TEST_F(PropertyStage, ASliderChangeIsWrittenWhenTheThumbIsLetGo) {
    const uint32_t id = IdOf("mUnderline");
    ASSERT_NE(id, 0u);
    const size_t undoCount = doc->GetUndoNames().size();
    // References to std::map elements stay valid when others are added, so edits through slider
    // reach the entry the command handler looks up.
    VQPropertyControl& slider = ribbon.controls[id];
    slider.position = 5;
    slider.thumbHeld = true;
    EXPECT_FALSE(properties->OnCustomPropertyCommand(id));  // remembered
    slider.position = 7;
    EXPECT_FALSE(properties->OnCustomPropertyCommand(id));  // still moving
    slider.thumbHeld = false;
    EXPECT_TRUE(properties->OnCustomPropertyCommand(id));
    // The position at release counts, not the 5 remembered first, and the whole drag adds one undo
    // step.
    EXPECT_EQ(Value(u"mUnderline")->ToNumber(), 7);
    EXPECT_EQ(doc->GetUndoNames().size(), undoCount + 1);
}

TEST_F(PropertyStage, TextFormatPanelsIndentAndAlignment) {
    const VQRenderActionObject* format = Value(u"mHighlightFormat");
    ASSERT_TRUE(F::From(format));
    // The frame's paragraph tools: the alignment and indent ids on the format's values.
    auto* f = F::From(format);
    // These are copies of the format's values; the ids and the starting indent of 40 take effect
    // only when SetProperty puts them back below.
    VQRenderActionObject align(f->GetProperty(F::kAlign)), indent(f->GetProperty(F::kBlockIndent));
    align.SetMember(u"VQCommandID", VQRenderActionObject(52000));
    indent.SetMember(u"VQCommandID", VQRenderActionObject(52010));
    indent.SetDouble(40);
    {
        VQUndoRecordingSuspender quiet;
        f->SetProperty(F::kAlign, align);
        f->SetProperty(F::kBlockIndent, indent);
    }
    auto button = [](const char* keys, const char* menuKeys) {
        VQPropertyControl control;
        control.kind = Kind::kButton;
        control.keys = keys;
        control.menuKeys = menuKeys;
        return control;
    };
    // The ids continue from those placed on the values: 52010 and 52011 for the indent, 52003
    // counted from the alignment's 52000. The keys name variable and property, the menu keys the
    // operation.
    ribbon.controls[52010] = button("mHighlightFormat.blockIndent", "decrease");
    ribbon.controls[52011] = button("mHighlightFormat.blockIndent", "increase");
    ribbon.controls[52003] = button("mHighlightFormat.align", "justify");
    ASSERT_TRUE(properties->OnCustomPropertyCommand(52010));
    // Looks the variable up afresh on each call, so the checks do not depend on whether a command
    // alters the format in place or replaces it.
    auto indentNow = [&] { return F::From(Value(u"mHighlightFormat"))->GetProperty(F::kBlockIndent).Dereference(); };
    // One step is 25, so 40 becomes 15. The next decrease would give -10 and stops at 0, and the
    // increase after that gives 25.
    EXPECT_EQ(indentNow()->ToNumber(), 15);
    ASSERT_TRUE(properties->OnCustomPropertyCommand(52010));
    EXPECT_EQ(indentNow()->ToNumber(), 0);
    // Increase was disabled at 0 (under the decrease button's test): no indent could start.
    EXPECT_FALSE(properties->GetCommandState(52010).enabled);
    EXPECT_TRUE(properties->GetCommandState(52011).enabled);
    ASSERT_TRUE(properties->OnCustomPropertyCommand(52011));
    EXPECT_EQ(indentNow()->ToNumber(), 25);
    EXPECT_FALSE(properties->GetCommandState(52003).checked);
    ASSERT_TRUE(properties->OnCustomPropertyCommand(52003));
    EXPECT_TRUE(properties->GetCommandState(52003).checked);
    // Takes back only the alignment; the indent was an earlier step and stays at 25.
    doc->OnUndo(-1);
    EXPECT_FALSE(properties->GetCommandState(52003).checked);
    EXPECT_EQ(indentNow()->ToNumber(), 25);
}

TEST_F(PropertyStage, WithoutATitleTheLabelIsChangeCustomProperty) {
    VQRenderActionObject plain(3);
    // With no VQTitle on the value the label falls back to a fixed text; with one, the title
    // follows "Change ".
    EXPECT_EQ(VQCustomPropertyControls::UndoLabel(plain, nullptr), VQString(u"Change Custom Property"));
    plain.SetMember(u"VQTitle", VQRenderActionObject(u"Caption Text"));
    EXPECT_EQ(VQCustomPropertyControls::UndoLabel(plain, nullptr), VQString(u"Change Caption Text"));
}

}  // namespace
