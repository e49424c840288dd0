// The selected actor's theme tools on the stage, over a theme file of the sample theme
// with its actors analysed: Add Content, the design element's and the selected action's
// ribbon categories shown and hidden by the selection, and the theme's actions in the
// actor's context menu.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "assets/design/VQCAssetDesignElement.h"
#include "assets/tests/sample_theme_support.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/display/VQRenderDisplayList.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/section/VQPresentationPoint.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/studio/VQCPresentation.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/document/VQDocumentHost.h"
#include "studio/document/drag/VQDragPayloads.h"
#include "studio/document/stage/VQPresentationCommands.h"
#include "studio/document/theme/VQThemeFile.h"
#include "studio/shell/stage/VQStageWindow.h"
#include "studio/shell/tests/shell_test_folder.h"

namespace stage_content_commands {

constexpr uint32_t kAddContent = 33365;
constexpr int32_t kCustomActionId = 55000;

// The frame's side: the categories the stage shows and hides, by asset name; every
// design element has an actions category with one custom action, every sequence action
// a category of its own.
class CategoryPaneHost : public VQStudioStagePaneHost {
public:
    void RepaintPane(const VQRect&) override {}
    void StartPaneTimer(uint32_t) override {}
    void StopPaneTimer() override {}
    void SetPaneCursor(int32_t) override {}
    void PostCommand(uint32_t) override {}
    bool ShowAssetCategory(VQCAsset& asset, bool show) override {
        shown.emplace_back(asset.GetName().ToUtf8(), show);
        return true;
    }
    // The stage's own categories (sound and transform tools) by their ids, as "context:N".
    void ShowContextCategory(int32_t id, bool show) override {
        shown.emplace_back("context:" + std::to_string(id), show);
    }
    std::vector<std::pair<int32_t, std::string>> GetCustomActionButtons(VQCAsset&) override {
        return {{kCustomActionId, "Dim the List"}};
    }
    // The aspect dialog: what the user gives (nullopt: Cancel) and what it was opened on.
    std::optional<std::tuple<std::string, int32_t, int32_t>> aspectAnswer;
    std::tuple<std::string, int32_t, int32_t> aspectOpenedOn;
    bool EditAspect(std::string& name, int32_t& width, int32_t& height) override {
        aspectOpenedOn = {name, width, height};
        if (!aspectAnswer) return false;
        std::tie(name, width, height) = *aspectAnswer;
        return true;
    }
    // Whether the category of that asset is shown now, after every call so far.
    bool IsShown(const std::string& name) const {
        bool on = false;
        for (const auto& [asset, show] : shown)
            if (asset == name) on = show;
        return on;
    }
    // Every category shown now.
    std::set<std::string> ShownNow() const {
        std::set<std::string> now;
        for (const auto& [name, show] : shown)
            if (IsShown(name)) now.insert(name);
        return now;
    }
    std::vector<std::pair<std::string, bool>> shown;
};

struct StageContentCommands : sample_theme::SampleThemeSuite<StageContentCommands> {
    void SetUp() override {
        SampleThemeSuite::SetUp();
        if (IsSkipped()) return;
        VQStudioResources::Register();
        const std::string file = folder / "Actors.vqct";
        VQFileException error;
        ASSERT_TRUE(VQThemeFile::Write(VQString::FromUtf8(file), Theme(), nullptr, nullptr, &error)) << error.what();
        doc = std::make_unique<VQAppThemeDoc>(documentHost);
        ASSERT_TRUE(doc->LoadThemeFile(VQString::FromUtf8(file), false, true));
        ASSERT_TRUE(doc->GetPresentation()->SetOperatingMode(VQCPresentation::kModePresentation));
        window = std::make_unique<VQStageWindow>(paneHost, *doc);
        window->OnSize(1000, 700);
        // A scene of its own after the act's first entry, which takes no actors.
        Editor().OnAddScene();
    }
    void TearDown() override {
        window.reset();
        doc.reset();
    }
    VQStageEditor& Editor() { return window->GetEditor(); }
    VQPoint OnPane(int32_t stageX, int32_t stageY) const {
        return VQPoint(window->GetStageRect().left + stageX, window->GetStageRect().top + stageY);
    }
    // Drops the theme's design element of that symbol at a point of the stage; the new
    // actor is selected. Its instance id, or -1.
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
    // The actions of an actor at the current scene with that action name.
    int CountActions(int32_t actorId, const char16_t* name) const {
        int n = 0;
        for (VQUndoObject* a : *doc->GetPresentation()->GetCurrentPoint()->GetActions()) {
            auto* action = static_cast<VQPresentationPointAction*>(a);
            n += action->GetActorId() == actorId && action->GetActionName() == name ? 1 : 0;
        }
        return n;
    }
    // A click on the middle of an actor.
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

    ShellTestFolder folder;
    VQDocumentHost documentHost;
    CategoryPaneHost paneHost;
    std::unique_ptr<VQAppThemeDoc> doc;
    std::unique_ptr<VQStageWindow> window;
};

}  // namespace stage_content_commands

using namespace stage_content_commands;

TEST_F(StageContentCommands, AddContentIsOneStepThatSelectsTheNewActionWithItsContainerData) {
    const int32_t slide = DropActor("PlainBulletSlide", 300, 200);
    ASSERT_NE(slide, -1);
    ClickActor(slide);
    ASSERT_EQ(Editor().GetSelectedActorId(), slide);
    ASSERT_TRUE(Editor().IsCommandEnabled(kAddContent));
    const size_t steps = doc->GetUndoNames().size();

    ASSERT_TRUE(window->RunCommand(kAddContent));
    ASSERT_EQ(doc->GetUndoNames().size(), steps + 1);
    EXPECT_EQ(doc->GetUndoNames().front().ToUtf8(), "Create Add Content Action");
    ASSERT_EQ(CountActions(slide, u"VQAddContent"), 1);
    VQPresentationPointAction* added = Editor().GetSelectedAction();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetActionName(), VQString(u"VQAddContent"));
    EXPECT_EQ(added->GetActorId(), slide);
    // The action targets the actor clip it was made for, and carries the data of the
    // slide's content containers (its list).
    EXPECT_EQ(added->GetTargetPath(), VQPresentationPointAction::ActorClipName(slide));
    EXPECT_GT(added->GetActionDataList().GetCount(), 0);
    // The new action's own tools came up.
    EXPECT_TRUE(paneHost.IsShown("VQAddContent"));

    // One undo takes it all away.
    doc->OnUndo(-1);
    window->OnDocumentChanged();
    EXPECT_EQ(CountActions(slide, u"VQAddContent"), 0);
    EXPECT_EQ(doc->GetUndoNames().size(), steps);
}

TEST_F(StageContentCommands, AddContentIsOffForAnActorWithoutIt) {
    const int32_t title = DropActor("PlainTitle", 300, 200);
    ASSERT_NE(title, -1);
    EXPECT_EQ(Editor().GetSelectedActorId(), title);
    EXPECT_FALSE(Editor().IsCommandEnabled(kAddContent));
    EXPECT_FALSE(window->RunCommand(kAddContent));
    EXPECT_EQ(CountActions(title, u"VQAddContent"), 0);
}

TEST_F(StageContentCommands, TheSelectedActorsCategoriesComeAndGoWithTheSelection) {
    const int32_t slide = DropActor("PlainBulletSlide", 300, 200);
    const int32_t title = DropActor("PlainTitle", 700, 450);
    ASSERT_NE(slide, -1);
    ASSERT_NE(title, -1);
    ClickActor(slide);
    ASSERT_EQ(Editor().GetSelectedActorId(), slide);
    VQCAssetDesignElement* slideElement = Editor().GetSelectedDesignElement();
    ASSERT_NE(slideElement, nullptr);
    EXPECT_TRUE(paneHost.IsShown(slideElement->GetName().ToUtf8()));

    // Another actor: the first one's tools go, the second's come.
    ClickActor(title);
    ASSERT_EQ(Editor().GetSelectedActorId(), title);
    VQCAssetDesignElement* titleElement = Editor().GetSelectedDesignElement();
    ASSERT_NE(titleElement, nullptr);
    EXPECT_FALSE(paneHost.IsShown(slideElement->GetName().ToUtf8()));
    EXPECT_TRUE(paneHost.IsShown(titleElement->GetName().ToUtf8()));

    // Nothing selected: none is left.
    Editor().SelectDisplayObject(nullptr, false, true, true);
    for (const auto& [asset, show] : paneHost.shown) EXPECT_FALSE(paneHost.IsShown(asset)) << asset;
    EXPECT_FALSE(Editor().HasState(VQStageEditor::kActionCategoryShown));
}

// Every kind of selection against the categories it leaves shown; selecting nothing
// afterwards leaves none.
TEST_F(StageContentCommands, EachKindOfSelectionShowsItsOwnCategories) {
    const int32_t slide = DropActor("PlainBulletSlide", 300, 200);
    ASSERT_NE(slide, -1);
    const VQCAssetDesignElement* element = Editor().GetSelectedDesignElement();
    ASSERT_NE(element, nullptr);
    Editor().SelectDisplayObject(nullptr, false, true, true);
    VQPlayerMovieClip* clip = doc->GetRenderer()->FindActorClip(slide);
    ASSERT_NE(clip, nullptr);
    const std::string actions = element->GetName().ToUtf8();
    const VQCAsset* addActor = element->FindSequenceAction(VQString(u"VQAddActor"));
    ASSERT_NE(addActor, nullptr);
    VQPlayerDisplayObject* inner = clip->GetChildren().GetHead() ? clip->GetChildren().GetHead()->instance : nullptr;
    ASSERT_NE(inner, nullptr);

    struct Case {
        const char* selection;
        std::function<void()> select;
        std::set<std::string> shown;
    };
    const Case cases[] = {
        {"nothing", [&] { Editor().SelectDisplayObject(nullptr, true, true, true); }, {}},
        {"the actor clip alone", [&] { Editor().SelectDisplayObject(clip, false, true, true); }, {actions}},
        {"the actor with its action", [&] { ClickActor(slide); }, {actions, addActor->GetName().ToUtf8()}},
        {"an object inside the actor", [&] { Editor().SelectDisplayObject(inner, false, true, false); }, {}},
        {"the actor's transform action",
         [&] {
             // At a scene after the one that adds the actor (there it is its placement).
             Editor().OnAddScene();
             ClickActor(slide);
             ASSERT_TRUE(window->RunCommand(33337));
         },
         // The actor has no design element's action at that scene: only the transform's.
         {"context:" + std::to_string(VQStageEditor::kCategoryTransformTools)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        c.select();
        EXPECT_EQ(paneHost.ShownNow(), c.shown);
        // The action's own category is the only one that comes with its actor's.
        EXPECT_EQ(Editor().HasState(VQStageEditor::kActionCategoryShown), c.shown.size() == 2);
        Editor().SelectDisplayObject(nullptr, false, true, true);
        EXPECT_EQ(paneHost.ShownNow(), std::set<std::string>());
    }
}

// An undo takes the selected actor away: its design element's tools go with it.
TEST_F(StageContentCommands, AnUndoneActorTakesItsCategoryAlong) {
    const size_t steps = doc->GetUndoNames().size();
    const int32_t slide = DropActor("PlainBulletSlide", 300, 200);
    ASSERT_NE(slide, -1);
    ClickActor(slide);
    const VQCAssetDesignElement* element = Editor().GetSelectedDesignElement();
    ASSERT_NE(element, nullptr);
    ASSERT_TRUE(paneHost.IsShown(element->GetName().ToUtf8()));
    while (doc->GetUndoNames().size() > steps) doc->OnUndo(-1);
    window->OnDocumentChanged();
    ASSERT_EQ(doc->GetRenderer()->FindActorClip(slide), nullptr);
    EXPECT_FALSE(paneHost.IsShown(element->GetName().ToUtf8()));
}

TEST_F(StageContentCommands, TheActorsMenuListsTheThemesActionsAndAddContentBeforeTransformActor) {
    const int32_t slide = DropActor("PlainBulletSlide", 300, 200);
    ASSERT_NE(slide, -1);
    VQPlayerMovieClip* clip = doc->GetRenderer()->FindActorClip(slide);
    ASSERT_NE(clip, nullptr);
    clip->EnsureBounds();
    const VQRect r = clip->GetGlobalRect();
    const VQPoint view = doc->GetRenderer()->StageToView(VQPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    const VQPoint at = OnPane(view.x, view.y);
    const std::vector<VQStudioStageMenuItem> items = window->OnContextMenu(at.x, at.y);
    std::vector<uint32_t> commands;
    commands.reserve(items.size());
    for (const VQStudioStageMenuItem& item : items) commands.push_back(item.command);
    // ... Move Selection Back, the custom action, a separator, Add Content, Transform Actor ...
    const std::vector<uint32_t> expected = {
        57635, 57634,       57637, 33223, 33224, 33225, 33226, uint32_t(kCustomActionId),
        0,     kAddContent, 33337, 33317, 33221};
    EXPECT_EQ(commands, expected);
    ASSERT_EQ(items.size(), expected.size());
    EXPECT_EQ(items[7].label, "Dim the List");
    // The theme names its Add Content action.
    EXPECT_EQ(items[9].label, "Show the List");
    EXPECT_TRUE(items[9].enabled);
}

TEST_F(StageContentCommands, CustomizeAspectTakesTheDialogsSizeAndMovesTheContentForEitherSide) {
    const int32_t title = DropActor("PlainTitle", 300, 200);
    ASSERT_NE(title, -1);
    VQCPresentation* p = doc->GetPresentation();
    int32_t width = 0, height = 0;
    p->GetAspect().GetSizeInPixels(width, height);
    const std::string name = p->GetAspect().GetName().ToUtf8();
    const VQRect stageBefore = window->GetStageRect();
    const double xBefore = doc->GetRenderer()->FindActorClip(title)->GetX();
    const size_t steps = doc->GetUndoNames().size();

    // Cancel changes nothing.
    ASSERT_TRUE(window->GetCommandState(33388).value_or(std::pair{false, false}).first);
    EXPECT_FALSE(window->RunCommand(33388));
    EXPECT_EQ(paneHost.aspectOpenedOn, std::make_tuple(name, width, height));
    EXPECT_EQ(doc->GetUndoNames().size(), steps);

    // Only the width grows by 200 pixels: the content moves 100 to stay centred.
    paneHost.aspectAnswer = std::make_tuple(std::string("Wider"), width + 200, height);
    ASSERT_TRUE(window->RunCommand(33388));
    ASSERT_EQ(doc->GetUndoNames().size(), steps + 1);
    EXPECT_EQ(doc->GetUndoNames().front().ToUtf8(), "Customize Presentation Aspect \"" + name + "\"");
    int32_t w = 0, h = 0;
    p->GetAspect().GetSizeInPixels(w, h);
    EXPECT_EQ(w, width + 200);
    EXPECT_EQ(h, height);
    EXPECT_EQ(p->GetAspect().GetName().ToUtf8(), "Wider");
    EXPECT_NEAR(doc->GetRenderer()->FindActorClip(title)->GetX(), xBefore + 100, 0.5);
    // The stage took the wider shape.
    const VQRect stageAfter = window->GetStageRect();
    EXPECT_GT(double(stageAfter.right - stageAfter.left) / (stageAfter.bottom - stageAfter.top),
              double(stageBefore.right - stageBefore.left) / (stageBefore.bottom - stageBefore.top));
}

TEST_F(StageContentCommands, ThePrintoutLabelsEachPrintedSceneAsThePrintingListDoes) {
    VQCPresentation* p = doc->GetPresentation();
    // Two scenes with names of their own; captions on, one scene a row of three.
    p->GetCurrentPoint()->SetName(u"Second");
    p->SetPrintLayout(0);
    p->SetPrintFlags(VQCPresentation::kPrintBuildList | 0x1000);
    const std::vector<VQToolkitPrintPage> pages = window->MakePrintPages(VQToolkitPaper::a4, false);
    // Every scene of the chain is printed, three to a page.
    int scenes = 0;
    for (VQPresentationPlaybackPoint* at = p->GetHeadPoint(); at; at = at->GetNext()) ++scenes;
    ASSERT_EQ(int(pages.size()), (scenes + 2) / 3);
    std::vector<std::string> captions;
    for (const VQToolkitPrintPage& page : pages)
        for (const VQToolkitPrintText& text : page.texts) captions.push_back(text.text);
    ASSERT_EQ(int(captions.size()), scenes);
    // The label format "%s" takes the act's name: no scene name is joined to it.
    const std::string act = p->GetCurrentLayout()->GetSection()->GetName().ToUtf8();
    ASSERT_FALSE(act.empty());
    for (const std::string& caption : captions) EXPECT_EQ(caption, act);
}

TEST_F(StageContentCommands, TheDisplayAspectChoicesAreTheThemesAndAChoiceIsOneStep) {
    // The new presentation's aspect is none of the theme's: it is listed last as its own.
    int32_t selected = -1;
    const std::vector<std::string> choices = window->GetAspectChoices(selected);
    ASSERT_GE(choices.size(), 2u);
    ASSERT_EQ(size_t(selected), choices.size() - 1);
    const size_t steps = doc->GetUndoNames().size();
    // The aspect it has already, or none listed, changes nothing.
    EXPECT_FALSE(window->ChooseAspect(selected));
    EXPECT_FALSE(window->ChooseAspect(int32_t(choices.size())));
    EXPECT_EQ(doc->GetUndoNames().size(), steps);
    // The theme's first aspect: one step, and the list is the theme's alone.
    ASSERT_TRUE(window->ChooseAspect(0));
    EXPECT_EQ(doc->GetUndoNames().size(), steps + 1);
    EXPECT_EQ(doc->GetPresentation()->GetAspect().GetName().ToUtf8(), choices[0]);
    int32_t now = -1;
    EXPECT_EQ(window->GetAspectChoices(now), std::vector<std::string>(choices.begin(), choices.end() - 1));
    EXPECT_EQ(now, 0);
}

TEST_F(StageContentCommands, ACustomisedAspectIsListedAsTheCustomOne) {
    paneHost.aspectAnswer = std::make_tuple(std::string("Mine"), 640, 480);
    ASSERT_TRUE(window->RunCommand(33388));
    int32_t selected = -1;
    const std::vector<std::string> choices = window->GetAspectChoices(selected);
    ASSERT_GE(selected, 0);
    EXPECT_EQ(choices[size_t(selected)], "Mine (Custom)");
    EXPECT_EQ(size_t(selected), choices.size() - 1);
}

// Regression: undoing a customised aspect left the stage showing the customised shape's
// area of the restored presentation.
TEST_F(StageContentCommands, TheStageFollowsTheAspectThroughUndo) {
    VQCPresentation* p = doc->GetPresentation();
    const VQRect before = doc->GetRenderer()->GetMovieFrameRect();
    ASSERT_EQ(before, VQRect(0, 0, p->GetAspect().GetWidth() - 1, p->GetAspect().GetHeight() - 1));
    paneHost.aspectAnswer = std::make_tuple(std::string("Square"), 500, 500);
    ASSERT_TRUE(window->RunCommand(33388));
    EXPECT_EQ(doc->GetRenderer()->GetMovieFrameRect(), VQRect(0, 0, 500 * 20 - 1, 500 * 20 - 1));
    // As the frame replays a step: the document, then its stage.
    doc->OnUndo(-1);
    window->OnDocumentChanged();
    EXPECT_EQ(doc->GetRenderer()->GetMovieFrameRect(), before);
}

// Regression: a new background colour of the presentation never reached the stage.
TEST_F(StageContentCommands, TheStageTakesThePresentationsBackground) {
    VQCPresentation* p = doc->GetPresentation();
    const uint32_t other = p->GetBackgroundColor() == 0x336699FFu ? 0x00102030u : 0x00996633u;
    ASSERT_TRUE(VQPresentationCommands::SetBackgroundColor(*doc, other));
    window->OnDocumentChanged();
    EXPECT_EQ(doc->GetRenderer()->GetBackgroundColor(), p->GetBackgroundColor());
}
