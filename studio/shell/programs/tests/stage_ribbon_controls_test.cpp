// The ribbon's controls of the stage's selection as the frame runs them: the Studio's
// ribbon model, the command dispatcher with the stage's bindings and the stage's window
// over a presentation of the sample theme. A value goes into its element as the band puts
// what the author typed or dragged there, and its command runs through the dispatcher;
// each change is one undo step with its name, the controls show the selection's values,
// and what was set survives a save and a reopening.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "assets/design/VQCAssetDesignElement.h"
#include "assets/library/VQCAssetBase.h"
#include "assets/media/VQCAssetSound.h"
#include "assets/tests/sample_theme_support.h"
#include "assets/theme/VQCAssetTheme.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/headless/VQEngineSession.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/data/VQActionSoundData.h"
#include "presentation/data/VQActionTransformData.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/section/VQPresentationPoint.h"
#include "presentation/studio/VQCPresentation.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/document/VQDocumentHost.h"
#include "studio/document/drag/VQDragPayloads.h"
#include "studio/document/theme/VQThemeFile.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/commands/VQStageCommandBinding.h"
#include "studio/shell/ribbon/VQRibbonPropertyControls.h"
#include "studio/shell/ribbon/VQRibbonThemeCategories.h"
#include "studio/shell/ribbon/VQStudioRibbon.h"
#include "studio/shell/stage/VQStageWindow.h"
#include "studio/shell/tests/shell_test_folder.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/sound/VQRenderSoundDef.h"

namespace stage_ribbon_controls {

// The frame's side of the stage: the Studio's ribbon, its contextual categories shown
// and hidden as the stage asks, its controls read and set by id.
class RibbonPaneHost : public VQStudioStagePaneHost {
public:
    RibbonPaneHost() { ribbon.BuildRibbon(); }
    void RepaintPane(const VQRect&) override {}
    void StartPaneTimer(uint32_t) override {}
    void StopPaneTimer() override {}
    void SetPaneCursor(int32_t) override {}
    void PostCommand(uint32_t) override {}
    void Beep() override { ++beeps; }
    void ShowContextCategory(int32_t id, bool show) override {
        if (show) ribbon.ShowContextCategory(id);
        else ribbon.HideContextCategory(id);
    }
    bool ShowAssetCategory(VQCAsset& asset, bool show) override {
        const VQRibbonCategory* category = ribbon.GetThemeCategories().GetSelectionCategory(asset);
        if (!category || category->contextId <= 0) return false;
        ShowContextCategory(category->contextId, show);
        return true;
    }
    VQPropertyControlHost* GetRibbonControls() override { return &controls; }

    // Whether a contextual category is shown.
    bool IsShown(int32_t contextId) {
        const std::vector<VQRibbonCategory*> categories = ribbon.GetModel().FindContextCategories(contextId);
        return !categories.empty() && categories.front()->visible;
    }
    // The element of a command in a shown category (null: none shows it).
    VQRibbonElement* Shown(uint32_t id) {
        VQRibbonModel& model = ribbon.GetModel();
        for (size_t i = 0; i < model.GetCategoryCount(); ++i)
            if (VQRibbonCategory& category = model.GetCategory(i); category.visible)
                if (VQRibbonElement* element = category.Find(int32_t(id))) return element;
        return nullptr;
    }

    VQStudioRibbon ribbon;
    VQRibbonPropertyControls controls{ribbon.GetModel()};
    int beeps = 0;
};

// The document's reactions that build the theme's categories in the ribbon.
class RibbonDocumentHost : public VQDocumentHost {
public:
    explicit RibbonDocumentHost(VQRibbonThemeCategories& categories) : m_categories(categories) {}
    void React(VQDocumentReaction reaction, VQChangeObject* sender, void*) override {
        switch (reaction) {
        case VQDocumentReaction::kBuildCustomActionCategory: m_categories.OnDescriptionReplaced(sender); break;
        case VQDocumentReaction::kRebuildActionsCategory: m_categories.OnDesignElementRefreshed(sender); break;
        case VQDocumentReaction::kForgetRibbonCategory: m_categories.OnAssetGoingAway(sender); break;
        default: break;
        }
    }

private:
    VQRibbonThemeCategories& m_categories;
};

// The program's state as the stage's commands ask it.
class StageContext : public VQCommandContext {
public:
    bool IsDocumentOpen() const override { return true; }
    std::optional<VQCommandState> GetStageState(uint32_t id) const override {
        return VQStageCommandBinding::StateOf(pane, id);
    }
    VQStudioStagePane* pane = nullptr;
};

struct StageRibbonControls : sample_theme::SampleThemeSuite<StageRibbonControls> {
    void SetUp() override {
        SampleThemeSuite::SetUp();
        if (IsSkipped()) return;
        VQStudioResources::Register();
        VQBuiltinMovies::Register();
        engine = std::make_unique<VQEngineSession>(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                                                   VQBuiltinMovies::kType, 1);
        const std::string file = folder / "Actors.vqct";
        VQFileException error;
        ASSERT_TRUE(VQThemeFile::Write(VQString::FromUtf8(file), Theme(), nullptr, nullptr, &error)) << error.what();
        doc = std::make_unique<VQAppThemeDoc>(documentHost);
        ASSERT_TRUE(doc->LoadThemeFile(VQString::FromUtf8(file), false, true));
        ASSERT_TRUE(doc->GetPresentation()->SetOperatingMode(VQCPresentation::kModePresentation));
        window = std::make_unique<VQStageWindow>(paneHost, *doc);
        window->OnSize(1000, 700);
        context.pane = window.get();
        ASSERT_GT(VQStageCommandBinding::Bind(dispatcher, [this] { return window.get(); }), 0);
        // A scene of its own after the act's first entry, which takes no actors.
        window->GetEditor().OnAddScene();
    }
    void TearDown() override {
        context.pane = nullptr;
        window.reset();
        doc.reset();
        engine.reset();
    }

    VQStageEditor& Editor() { return window->GetEditor(); }
    VQCPresentation* Presentation() { return doc->GetPresentation(); }
    size_t UndoCount() const { return doc->GetUndoNames().size(); }
    std::string NewestUndoName() const {
        const std::vector<VQString> names = doc->GetUndoNames();
        return names.empty() ? std::string() : names.front().ToUtf8();
    }
    VQPoint OnPane(int32_t stageX, int32_t stageY) const {
        return VQPoint(window->GetStageRect().left + stageX, window->GetStageRect().top + stageY);
    }
    // Drops the theme's design element of that symbol at a point of the stage; the new
    // actor's id, or -1.
    int32_t DropActor(const char* symbol, int32_t stageX, int32_t stageY) {
        VQCAsset* element = doc->GetTheme()->FindBySymbolName(VQString::FromUtf8(symbol));
        if (!element) return -1;
        const std::unique_ptr<VQDragTokenEntry> payload = VQDragPayloads::OfferThemeAsset(element);
        const VQDragToken::Bytes bytes = payload->Bytes();
        const VQPoint at = OnPane(stageX, stageY);
        if (window->OnDragEnter(std::string(VQDragPayloads::kThemeAssetFormat), bytes.data(), bytes.size(), at.x, at.y,
                                0) != 1u)
            return -1;
        if (window->OnDrop(at.x, at.y) != 1u) return -1;
        return Editor().GetSelectedActorId();
    }
    void ClickActor(int32_t actorId) {
        VQPlayerMovieClip* clip = doc->GetRenderer()->FindActorClip(actorId);
        ASSERT_NE(clip, nullptr);
        clip->EnsureBounds();
        const VQRect r = clip->GetGlobalRect();
        const VQPoint view = doc->GetRenderer()->StageToView(VQPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        const VQPoint at = OnPane(view.x, view.y);
        window->OnMouse(at.x, at.y, 4, true, 0);
        window->OnMouse(at.x, at.y, 5, false, 0);
    }

    // What the band does with a value typed into a native control: the element takes it,
    // and the command it sends runs. False when the element refused the value.
    bool Type(uint32_t id, const std::string& text) {
        const int32_t element = paneHost.ribbon.GetModel().SetControlValue(int32_t(id), text);
        return element > 0 && dispatcher.Execute(uint32_t(element));
    }
    // A slider's drag as the band reports it: each position with the thumb held, then let
    // go at the last one.
    void Drag(uint32_t id, std::initializer_list<int32_t> positions) {
        VQRibbonElement* slider = paneHost.Shown(id);
        ASSERT_NE(slider, nullptr);
        for (int32_t position : positions) {
            slider->position = position;
            paneHost.controls.SetThumbHeld(true);
            dispatcher.Execute(id);
        }
        paneHost.controls.SetThumbHeld(false);
        dispatcher.Execute(id);
    }
    VQCommandState State(uint32_t id) const {
        return dispatcher.GetState(id, VQCommandSurface::ribbon).value_or(VQCommandState{false, false});
    }
    // The actor's action of that name at any scene.
    VQPresentationPointAction* FindAction(VQCPresentation* p, int32_t actorId, const char16_t* name) const {
        for (VQPresentationPlaybackPoint* point = p->GetHeadPoint(); point; point = point->GetNext()) {
            if (!point->GetPoint()) continue;
            for (VQUndoObject* a : *point->GetPoint()->GetActions()) {
                auto* action = static_cast<VQPresentationPointAction*>(a);
                if (action->GetActorId() == actorId && action->GetActionName() == name) return action;
            }
        }
        return nullptr;
    }
    // The document saved and opened again in a document of its own.
    std::unique_ptr<VQAppThemeDoc> SavedAndReopened() {
        const VQString path = VQString::FromUtf8(folder / "Saved.vqcs");
        EXPECT_TRUE(doc->OnSaveDocument(path));
        auto reopened = std::make_unique<VQAppThemeDoc>(reopenHost);
        EXPECT_TRUE(reopened->OnOpenDocument(path)) << reopened->GetLastError().ToUtf8();
        return reopened;
    }

    ShellTestFolder folder;
    std::unique_ptr<VQEngineSession> engine;
    RibbonPaneHost paneHost;
    RibbonDocumentHost documentHost{paneHost.ribbon.GetThemeCategories()};
    VQDocumentHost reopenHost;
    std::unique_ptr<VQAppThemeDoc> doc;
    std::unique_ptr<VQStageWindow> window;
    StageContext context;
    VQCommandDispatcher dispatcher{context};
};

}  // namespace stage_ribbon_controls

using namespace stage_ribbon_controls;

// The Transform Tools: the duration box and the opacity slider of a transform action
// show its values, each change is one step with its name (a slider drag too), a refused
// duration beeps and shows the number read, and Clear Opacity puts it back.
TEST_F(StageRibbonControls, TheTransformToolsEditTheSelectedTransformAsOneStepEach) {
    const int32_t title = DropActor("PlainTitle", 300, 200);
    ASSERT_NE(title, -1);
    Editor().OnAddScene();
    ClickActor(title);
    ASSERT_EQ(Editor().GetSelectedActorId(), title);
    ASSERT_TRUE(dispatcher.Execute(VQStageCommands::kTransformActor));
    EXPECT_EQ(NewestUndoName(), "Add Actor Transformation Action");
    VQActionTransformData* transform = Editor().GetEditedTransform();
    ASSERT_NE(transform, nullptr);
    ASSERT_TRUE(paneHost.IsShown(VQStageEditor::kCategoryTransformTools));
    ASSERT_NE(paneHost.Shown(VQTransformCommands::kDuration), nullptr);
    EXPECT_EQ(paneHost.Shown(VQTransformCommands::kDuration)->text,
              VQFormatSeconds(transform->GetTransformDuration() / 1000.0, VQNumberSeparators()).ToUtf8());
    EXPECT_EQ(paneHost.Shown(VQTransformCommands::kOpacity)->position, 100);
    EXPECT_TRUE(State(VQTransformCommands::kDuration).enabled);
    EXPECT_TRUE(State(VQTransformCommands::kOpacity).enabled);
    EXPECT_FALSE(State(VQTransformCommands::kClearOpacity).enabled);

    size_t steps = UndoCount();
    ASSERT_TRUE(Type(VQTransformCommands::kDuration, "1.5"));
    EXPECT_EQ(transform->GetTransformDuration(), 1500u);
    EXPECT_EQ(UndoCount(), ++steps);
    EXPECT_EQ(NewestUndoName(), "Change Transform Duration");
    // Refused: a beep, the box shows the number read, nothing recorded.
    ASSERT_TRUE(Type(VQTransformCommands::kDuration, "-2"));
    EXPECT_EQ(paneHost.beeps, 1);
    EXPECT_EQ(paneHost.Shown(VQTransformCommands::kDuration)->text, "-2.00");
    EXPECT_EQ(transform->GetTransformDuration(), 1500u);
    EXPECT_EQ(UndoCount(), steps);

    // One drag is one step, however many positions the thumb takes.
    Drag(VQTransformCommands::kOpacity, {80, 60, 40});
    EXPECT_DOUBLE_EQ(transform->GetOpacity(), 0.4);
    EXPECT_EQ(UndoCount(), ++steps);
    EXPECT_EQ(NewestUndoName(), "Change Transform Opacity");
    ASSERT_TRUE(State(VQTransformCommands::kClearOpacity).enabled);
    ASSERT_TRUE(dispatcher.Execute(VQTransformCommands::kClearOpacity));
    EXPECT_DOUBLE_EQ(transform->GetOpacity(), 1.0);
    EXPECT_EQ(NewestUndoName(), "Clear Transform Opacity");
    EXPECT_EQ(paneHost.Shown(VQTransformCommands::kOpacity)->position, 100);
    doc->OnUndo(-1);
    window->OnDocumentChanged();
    EXPECT_EQ(UndoCount(), steps);

    const std::unique_ptr<VQAppThemeDoc> reopened = SavedAndReopened();
    VQPresentationPointAction* saved = FindAction(reopened->GetPresentation(), title, u"VQTransformActor");
    ASSERT_NE(saved, nullptr);
    auto* data = VQDynamicCast<VQActionTransformData>(saved->FindActionData(u"VQTransformActor"));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetTransformDuration(), 1500u);
    EXPECT_DOUBLE_EQ(data->GetOpacity(), 0.4);
}

// An actor's placement (its add action at the current scene) is edited by the opacity
// slider of the category that carries it: the theme's own category of the add action
// when the theme made one, else "Initial Transform Tools".
TEST_F(StageRibbonControls, TheInitialPlacementsOpacityGoesIntoTheAddAction) {
    const int32_t title = DropActor("PlainTitle", 300, 200);
    ASSERT_NE(title, -1);
    ClickActor(title);
    ASSERT_TRUE(Editor().HasState(VQStageEditor::kInitialPlacementEditing));
    const bool ownCategory = Editor().HasState(VQStageEditor::kActionCategoryShown);
    EXPECT_NE(paneHost.IsShown(VQStageEditor::kCategoryInitialTransformTools), ownCategory);
    EXPECT_FALSE(paneHost.IsShown(VQStageEditor::kCategoryTransformTools));
    ASSERT_NE(paneHost.Shown(VQTransformCommands::kOpacity), nullptr);
    EXPECT_EQ(paneHost.Shown(VQTransformCommands::kOpacity)->position, 100);

    const size_t steps = UndoCount();
    Drag(VQTransformCommands::kOpacity, {70, 55});
    VQPresentationPointAction* add = Presentation()->FindActorAction(title, u"VQAddActor", true);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->GetInitialAlpha(), 55);
    EXPECT_EQ(FindAction(Presentation(), title, u"VQTransformActor"), nullptr);
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(NewestUndoName(), "Change Transform Opacity");

    // Nothing selected: the placement's tools go.
    Editor().SelectDisplayObject(nullptr, false, true, true);
    EXPECT_FALSE(paneHost.IsShown(VQStageEditor::kCategoryInitialTransformTools));
}

// The Settings tab's two check boxes: each shows the presentation's option, a click
// toggles it as one step named as the box, an undo takes it back, and it is saved.
TEST_F(StageRibbonControls, TheSettingsCheckBoxesToggleTheirOptionAsOneStepAndAreSaved) {
    struct Case {
        uint32_t id;
        uint32_t bit;
        const char* name;
    } cases[] = {
        {VQSettingsCommands::kRemoveActorsWithNewAct, VQCPresentation::kOptionCloseActorsAtLayoutStart,
         "Remove Actors When Adding Acts"},
        {VQSettingsCommands::kClicksStopPlayback, VQCPresentation::kOptionClicksStopPlayback,
         "Mouse Clicks Stop Playback"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool was = (Presentation()->GetOptions() & c.bit) != 0;
        EXPECT_EQ(State(c.id), (VQCommandState{true, was}));
        const size_t steps = UndoCount();
        ASSERT_TRUE(dispatcher.Execute(c.id));
        EXPECT_EQ(State(c.id), (VQCommandState{true, !was}));
        EXPECT_EQ(UndoCount(), steps + 1);
        EXPECT_EQ(NewestUndoName(), c.name);
        doc->OnUndo(-1);
        EXPECT_EQ(State(c.id).checked, was);
        doc->OnRedo(-1);
        EXPECT_EQ(State(c.id).checked, !was);
    }
    const uint32_t options = Presentation()->GetOptions();
    const std::unique_ptr<VQAppThemeDoc> reopened = SavedAndReopened();
    EXPECT_EQ(reopened->GetPresentation()->GetOptions() & 0x180u, options & 0x180u);
}

namespace stage_ribbon_controls {

// The element of a shown category that edits a variable, or creates a custom action of
// that name (its keys); null when none shows.
VQRibbonElement* ShownByKeys(VQRibbonModel& model, const std::string& keys) {
    for (size_t i = 0; i < model.GetCategoryCount(); ++i) {
        VQRibbonCategory& category = model.GetCategory(i);
        if (!category.visible) continue;
        for (const auto& panel : category.panels)
            for (VQRibbonElement& element : panel->elements)
                if (element.keyText == keys) return &element;
    }
    return nullptr;
}

}  // namespace stage_ribbon_controls

// The theme's own controls of the selection run from the ribbon: a create button of the
// actor's actions makes the custom action as one step, named as the theme's menu names
// it, and selects it with its own category showing its values; the controls of that
// category are the dispatcher's commands too.
TEST_F(StageRibbonControls, TheThemesControlsOfTheSelectionRunFromTheRibbon) {
    auto* element = dynamic_cast<VQCAssetDesignElement*>(doc->GetTheme()->FindBySymbolName(u"PlainTitle"));
    ASSERT_NE(element, nullptr);
    // The document's reactions build the theme's categories when its elements report.
    element->Refresh(nullptr, -1);
    const int32_t title = DropActor("PlainTitle", 300, 200);
    ASSERT_NE(title, -1);
    ClickActor(title);
    ASSERT_TRUE(Editor().HasState(VQStageEditor::kActionCategoryShown));
    VQRibbonModel& model = paneHost.ribbon.GetModel();

    size_t steps = UndoCount();
    VQRibbonElement* create = ShownByKeys(model, "VQShowDate");
    ASSERT_NE(create, nullptr);
    const uint32_t createId = uint32_t(create->id);
    ASSERT_GE(createId, VQThemeControlIds::kFirstCreate);
    ASSERT_LE(createId, VQThemeControlIds::kLastCreate);
    EXPECT_TRUE(State(createId).enabled);
    ASSERT_TRUE(dispatcher.Execute(createId));
    EXPECT_EQ(UndoCount(), ++steps);
    // Named as the theme's menu names the action.
    EXPECT_EQ(NewestUndoName(), "Create: \"Show a Date\" Action");
    ASSERT_NE(Editor().GetSelectedAction(), nullptr);
    EXPECT_EQ(Editor().GetSelectedAction()->GetActionName(), VQString(u"VQShowDate"));
    EXPECT_EQ(Editor().GetSelectedAction()->GetKind(), VQPresentationPointAction::kKindThemeDefined);
    EXPECT_NE(FindAction(Presentation(), title, u"VQShowDate"), nullptr);

    // The new action's own category: its duration box writes its variable.
    VQRibbonElement* seconds = ShownByKeys(model, "VQTransformDuration");
    ASSERT_NE(seconds, nullptr);
    const uint32_t secondsId = uint32_t(seconds->id);
    ASSERT_GE(secondsId, VQThemeControlIds::kFirstProperty);
    ASSERT_LE(secondsId, VQThemeControlIds::kLastProperty);
    // It shows the new action's value.
    EXPECT_EQ(seconds->text, "0.5");
    EXPECT_TRUE(dispatcher.IsBound(secondsId));
    EXPECT_TRUE(State(secondsId).enabled);
    // The value typed reaches the stage's property controls through the dispatcher.
    EXPECT_TRUE(Type(secondsId, "2.5"));
    EXPECT_EQ(seconds->text, "2.5");
}

namespace stage_ribbon_controls {

// A short tone of the theme, as an imported sound is kept.
VQCAsset* AddTone(VQCAssetTheme& theme) {
    VQRenderDictionary* dictionary = theme.GetDictionary();
    const int32_t defId = dictionary->FindFreeId();
    if (defId <= 0) return nullptr;
    auto* tone = new VQRenderSoundDef(defId, dictionary, 0x02, 5512, 0);
    tone->SetRefCounted();
    dictionary->SetDefinition(defId, tone);
    dictionary->SetExportName(u"Tone", defId);
    auto* sound = new VQCAssetSound;
    sound->SetRefCounted();
    sound->AddRef();
    sound->SetName(u"Tone");
    sound->SetSymbolName(u"Tone");
    const bool added = theme.GetFolder(VQCAssetBase::kSoundsSlot)->AddChild(sound, true);
    sound->Release();
    if (!added) return nullptr;
    sound->UpdateFromDefinition();
    return sound;
}

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

}  // namespace stage_ribbon_controls

// The Sound Tools of a sound's add action and of its volume action: the boxes and
// sliders show the action's sound data, and each change is one step with its name.
TEST_F(StageRibbonControls, TheSoundToolsEditTheSelectedSoundActionAsOneStepEach) {
    VQCAsset* tone = AddTone(*doc->GetTheme());
    ASSERT_NE(tone, nullptr);
    const std::unique_ptr<VQDragTokenEntry> payload = VQDragPayloads::OfferThemeAsset(tone);
    const VQDragToken::Bytes bytes = payload->Bytes();
    const VQPoint at = OnPane(100, 100);
    ASSERT_EQ(
        window->OnDragEnter(std::string(VQDragPayloads::kThemeAssetFormat), bytes.data(), bytes.size(), at.x, at.y, 0),
        1u);
    ASSERT_EQ(window->OnDrop(at.x, at.y), 1u);
    VQActionSoundData* data = Editor().GetSelectedSoundData();
    ASSERT_NE(data, nullptr);
    const int32_t sound = Editor().GetSelectedAction()->GetActorId();
    ASSERT_TRUE(paneHost.IsShown(VQStageEditor::kCategorySoundTools));
    EXPECT_EQ(paneHost.Shown(VQSoundCommands::kLoopCount)->text, std::to_string(data->GetLoops()));
    EXPECT_EQ(paneHost.Shown(VQSoundCommands::kInitialVolume)->position, data->GetVolume());
    EXPECT_EQ(paneHost.Shown(VQSoundCommands::kInitialBalance)->position, data->GetBalance());

    size_t steps = UndoCount();
    // Loop Infinitely shows the flag and toggles it; looping for ever, the count takes
    // nothing.
    for (int toggle = 0; toggle < 2; ++toggle) {
        const bool looping = data->GetLoopFlag();
        EXPECT_EQ(State(VQSoundCommands::kLoopForever), (VQCommandState{true, looping}));
        EXPECT_EQ(State(VQSoundCommands::kLoopCount).enabled, !looping);
        ASSERT_TRUE(dispatcher.Execute(VQSoundCommands::kLoopForever));
        EXPECT_EQ(data->GetLoopFlag(), !looping);
        EXPECT_EQ(UndoCount(), ++steps);
        EXPECT_TRUE(StartsWith(NewestUndoName(), "Modify Sound Loops: ")) << NewestUndoName();
    }
    if (data->GetLoopFlag()) ASSERT_TRUE(dispatcher.Execute(VQSoundCommands::kLoopForever));
    steps = UndoCount();
    ASSERT_TRUE(Type(VQSoundCommands::kLoopCount, std::to_string(data->GetLoops() + 2)));
    EXPECT_EQ(UndoCount(), ++steps);
    EXPECT_TRUE(StartsWith(NewestUndoName(), "Modify Sound Loops: ")) << NewestUndoName();

    Drag(VQSoundCommands::kInitialVolume, {70, 35});
    EXPECT_EQ(data->GetVolume(), 35);
    EXPECT_EQ(UndoCount(), ++steps);
    EXPECT_TRUE(StartsWith(NewestUndoName(), "Modify Sound Volume: ")) << NewestUndoName();
    Drag(VQSoundCommands::kInitialBalance, {-40});
    EXPECT_EQ(data->GetBalance(), -40);
    EXPECT_EQ(UndoCount(), ++steps);
    EXPECT_TRUE(StartsWith(NewestUndoName(), "Modify Sound Balance: ")) << NewestUndoName();

    // A volume action of its own, with its final volume and how long the change takes.
    Editor().OnAddScene();
    Editor().SelectActorById(sound);
    ASSERT_TRUE(dispatcher.Execute(VQSoundCommands::kAddVolumeAction));
    EXPECT_EQ(NewestUndoName(), "Add Sound Volume Action");
    ASSERT_TRUE(paneHost.IsShown(VQStageEditor::kCategorySoundVolumeTools));
    VQActionSoundData* effect = Editor().GetSelectedSoundData();
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect, data);
    steps = UndoCount();
    Drag(VQSoundCommands::kFinalVolume, {20});
    EXPECT_EQ(effect->GetVolume(), 20);
    ASSERT_TRUE(Type(VQSoundCommands::kVolumeDuration, "3"));
    EXPECT_EQ(effect->GetEffectDuration(), 3000u);
    EXPECT_EQ(UndoCount(), steps + 2);
}
