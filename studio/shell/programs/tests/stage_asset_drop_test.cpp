// Theme assets dropped on the stage window, over a theme file of the sample theme with its
// actors analysed (the kind of theme an author installs): the preview follows the pointer,
// the drop adds the actor where it was let go as one undo step, a drag that leaves puts
// the stage back, and payloads that are no live drag token of this process are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "assets/core/VQAssetCodes.h"
#include "assets/library/VQCAssetBase.h"
#include "assets/media/VQCAssetImage.h"
#include "assets/media/VQCAssetSound.h"
#include "assets/tests/sample_theme_support.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/display/VQRenderDisplayList.h"
#include "player/headless/VQEngineSession.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/data/VQActionGeneralData.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/studio/VQCPresentation.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/document/VQDocumentHost.h"
#include "studio/document/drag/VQDragPayloads.h"
#include "studio/document/stage/VQStageActionControls.h"
#include "studio/document/stage/VQStageAssetDrop.h"
#include "studio/document/stage/VQStageContainerData.h"
#include "studio/document/stage/VQStageEditor.h"
#include "studio/document/theme/VQThemeFile.h"
#include "studio/shell/stage/VQStageWindow.h"
#include "studio/shell/tests/shell_test_folder.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/sound/VQRenderSoundDef.h"

namespace stage_asset_drop {

class QuietPaneHost : public VQStudioStagePaneHost {
public:
    void RepaintPane(const VQRect&) override {}
    void StartPaneTimer(uint32_t) override {}
    void StopPaneTimer() override {}
    void SetPaneCursor(int32_t) override {}
    void PostCommand(uint32_t) override {}
};

struct StageAssetDrop : sample_theme::SampleThemeSuite<StageAssetDrop> {
    void SetUp() override {
        SampleThemeSuite::SetUp();
        if (IsSkipped()) return;
        VQStudioResources::Register();
        VQBuiltinMovies::Register();
        // The support shapes give the containers their hit targets.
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
    }
    void TearDown() override {
        window.reset();
        doc.reset();
        engine.reset();
    }
    // A scene of the act after its own first entry (which takes no actors).
    void GoToASceneOfItsOwn() {
        window->GetEditor().OnAddScene();
        ASSERT_TRUE(VQStageAssetDrop(window->GetEditor()).CanDropOnCurrentScene());
    }
    VQCAsset* DocumentAsset(const char* symbol) const {
        return doc->GetTheme()->FindBySymbolName(VQString::FromUtf8(symbol));
    }
    size_t UndoCount() const { return doc->GetUndoNames().size(); }
    std::vector<uint8_t> StagePixels() {
        const VQRect r = window->GetStageRect();
        std::vector<uint8_t> rgb(size_t(r.right - r.left) * size_t(r.bottom - r.top) * 3);
        window->CopyPixels(r, rgb.data(), size_t(r.right - r.left) * 3);
        return rgb;
    }
    VQPoint OnPane(int32_t stageX, int32_t stageY) const {
        return VQPoint(window->GetStageRect().left + stageX, window->GetStageRect().top + stageY);
    }
    // The actors of the presentation clip (their "VQA<id>" clips).
    size_t ActorCount() const {
        size_t n = 0;
        for (auto* e = doc->GetRenderer()->GetPresentationClip()->GetChildren().GetHead(); e; e = e->next) {
            VQString path;
            e->instance->GetPath(path);
            n += path.Find(u".VQA") >= 0 ? 1 : 0;
        }
        return n;
    }

    ShellTestFolder folder;
    std::unique_ptr<VQEngineSession> engine;
    VQDocumentHost documentHost;
    QuietPaneHost paneHost;
    std::unique_ptr<VQAppThemeDoc> doc;
    std::unique_ptr<VQStageWindow> window;
};

}  // namespace stage_asset_drop

using namespace stage_asset_drop;

TEST_F(StageAssetDrop, ADroppedDesignElementIsANewActorWhereItWasLetGoAsOneStep) {
    GoToASceneOfItsOwn();
    VQCAsset* element = DocumentAsset("PlainTitle");
    ASSERT_NE(element, nullptr);
    const std::unique_ptr<VQDragTokenEntry> payload = VQDragPayloads::OfferThemeAsset(element);
    const VQDragToken::Bytes bytes = payload->Bytes();
    const size_t steps = UndoCount(), actors = ActorCount();
    const VQPoint enter = OnPane(100, 100), drop = OnPane(300, 200);
    ASSERT_EQ(window->OnDragEnter(std::string(VQDragPayloads::kThemeAssetFormat), bytes.data(), bytes.size(), enter.x,
                                  enter.y, 0),
              1u);
    // The preview is on the stage while the drag runs, and nothing is recorded yet.
    EXPECT_EQ(ActorCount(), actors + 1);
    EXPECT_EQ(window->OnDragOver(drop.x, drop.y, 0), 1u);
    EXPECT_EQ(UndoCount(), steps);
    ASSERT_EQ(window->OnDrop(drop.x, drop.y), 1u);
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(doc->GetUndoNames().front().ToUtf8(), "Add Actor: " + element->GetName().ToUtf8());
    // The new actor stands where it was let go, and is selected.
    EXPECT_EQ(ActorCount(), actors + 1);
    const int32_t id = window->GetEditor().GetSelectedActorId();
    ASSERT_NE(id, -1);
    VQPlayerMovieClip* actor = doc->GetRenderer()->FindActorClip(id);
    ASSERT_NE(actor, nullptr);
    actor->EnsureBounds();
    const VQRect r = actor->GetGlobalRect();
    const VQPoint centre = doc->GetRenderer()->StageToView(VQPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    EXPECT_NEAR(centre.x, 300, 3);
    EXPECT_NEAR(centre.y, 200, 3);
    // The undo takes it away again.
    doc->OnUndo(-1);
    window->OnDocumentChanged();
    EXPECT_EQ(ActorCount(), actors);
}

TEST_F(StageAssetDrop, ADragThatLeavesTakesItsPreviewAwayAndTheFirstEntryTakesNothing) {
    VQCAsset* element = DocumentAsset("_VQImageActor");
    ASSERT_NE(element, nullptr);
    const std::unique_ptr<VQDragTokenEntry> payload = VQDragPayloads::OfferThemeAsset(element);
    const VQDragToken::Bytes bytes = payload->Bytes();
    const std::string format(VQDragPayloads::kThemeAssetFormat);
    const VQPoint at = OnPane(200, 150);
    // The act's own first entry takes no drop.
    VQCPresentation* p = doc->GetPresentation();
    window->GetEditor().GoToScene(p->GetCurrentLayout(), p->GetCurrentLayout()->GetPointByIndex(0));
    ASSERT_EQ(p->GetCurrentPointIndex(), 0);
    EXPECT_EQ(window->OnDragEnter(format, bytes.data(), bytes.size(), at.x, at.y, 0), 0u);
    window->OnDragLeave();

    GoToASceneOfItsOwn();
    const std::vector<uint8_t> before = StagePixels();
    const size_t steps = UndoCount(), actors = ActorCount();
    ASSERT_EQ(window->OnDragEnter(format, bytes.data(), bytes.size(), at.x, at.y, 0), 1u);
    // The preview is on the stage while the drag runs.
    EXPECT_EQ(ActorCount(), actors + 1);
    window->OnDragLeave();
    EXPECT_EQ(ActorCount(), actors);
    EXPECT_TRUE(StagePixels() == before);
    EXPECT_EQ(UndoCount(), steps);
}

TEST_F(StageAssetDrop, PayloadsThatAreNoLiveTokenOfThisProcessAreRefused) {
    GoToASceneOfItsOwn();
    VQCAsset* element = DocumentAsset("PlainTitle");
    ASSERT_NE(element, nullptr);
    const std::string format(VQDragPayloads::kThemeAssetFormat);
    const VQPoint at = OnPane(200, 150);
    const size_t actors = ActorCount();
    VQDragToken::Bytes stale;
    {
        const std::unique_ptr<VQDragTokenEntry> payload = VQDragPayloads::OfferThemeAsset(element);
        stale = payload->Bytes();
        VQDragToken::Bytes forged = stale;
        forged[forged.size() - 1] ^= 0x5A;
        const std::vector<uint8_t> shortPayload(stale.begin(), stale.end() - 1);
        EXPECT_EQ(window->OnDragEnter(format, forged.data(), forged.size(), at.x, at.y, 0), 0u);
        EXPECT_EQ(window->OnDragEnter(format, shortPayload.data(), shortPayload.size(), at.x, at.y, 0), 0u);
        // The asset's token in another format names nothing there.
        EXPECT_EQ(
            window->OnDragEnter(std::string(VQDragPayloads::kSectionFormat), stale.data(), stale.size(), at.x, at.y, 0),
            0u);
    }
    // The drag ended: its token names nothing any more.
    EXPECT_EQ(window->OnDragEnter(format, stale.data(), stale.size(), at.x, at.y, 0), 0u);
    EXPECT_EQ(window->OnDrop(at.x, at.y), 0u);
    EXPECT_EQ(ActorCount(), actors);
}

namespace stage_asset_drop {

// Drags a theme asset from one pane point to another and lets it go; the drop's effect.
uint32_t DragAndDrop(VQStageWindow& window, VQCAsset* asset, VQPoint from, VQPoint to) {
    const std::unique_ptr<VQDragTokenEntry> payload = VQDragPayloads::OfferThemeAsset(asset);
    const VQDragToken::Bytes bytes = payload->Bytes();
    if (window.OnDragEnter(std::string(VQDragPayloads::kThemeAssetFormat), bytes.data(), bytes.size(), from.x, from.y,
                           0) == 0)
        return 0;
    window.OnDragOver(to.x, to.y, 0);
    return window.OnDrop(to.x, to.y);
}

// The first image of the theme's library.
VQCAsset* FirstImage(VQCAsset* folder) {
    if (!folder) return nullptr;
    if (folder->GetType() == VQAssetType::kImage) return folder;
    for (VQUndoObject* child : *folder->GetChildren())
        if (VQCAsset* found = FirstImage(static_cast<VQCAsset*>(child))) return found;
    return nullptr;
}

// Counts what the stage editor tells the selected action's controls while it is attached
// (detached again however the test ends).
struct CountingActionControls : VQStageActionControls {
    explicit CountingActionControls(VQStageEditor& editor) : editor(editor) { editor.SetActionControls(this); }
    ~CountingActionControls() override { Detach(); }
    void Detach() { editor.SetActionControls(nullptr); }
    void OnActionCategoryShown(bool) override {}
    void OnActionRefreshed() override { ++refreshed; }
    VQStageEditor& editor;
    int refreshed = 0;
};

}  // namespace stage_asset_drop

TEST_F(StageAssetDrop, AnImageLetGoOnAnActorsContainerReplacesOrExchangesItsContent) {
    GoToASceneOfItsOwn();
    VQCAsset* carrier = DocumentAsset("_VQImageActor");
    VQCAsset* image = FirstImage(doc->GetTheme());
    ASSERT_NE(carrier, nullptr);
    ASSERT_NE(image, nullptr);
    const VQPoint at = OnPane(300, 200);
    ASSERT_EQ(DragAndDrop(*window, carrier, at, at), 1u);
    const int32_t id = window->GetEditor().GetSelectedActorId();
    ASSERT_NE(id, -1);
    VQCPresentation* p = doc->GetPresentation();
    // The media is named by the image's linkage name as it is ("__%s__" already).
    VQString expected;
    static_cast<VQCAssetImage*>(image)->GetLinkageName(expected);
    ASSERT_EQ(expected.Left(2), VQString(u"__"));

    // Over the placeholder the container is the target, and the image goes into the
    // record the actor was added with: no new actor, and no new action for the controls.
    CountingActionControls controls(window->GetEditor());
    const size_t steps = UndoCount(), actors = ActorCount();
    ASSERT_EQ(DragAndDrop(*window, image, at, at), 1u);
    EXPECT_EQ(controls.refreshed, 0);
    EXPECT_EQ(ActorCount(), actors);
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(doc->GetUndoNames().front().ToUtf8(), "Replace Content: mImage");
    VQPresentationPointAction* action = nullptr;
    auto* data =
        VQDynamicCast<VQActionGeneralData>(VQStageContainerData::InCurrentScene(*p, id, VQString(u"mImage"), &action));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(action->GetActionName(), VQString(u"VQAddActor"));
    EXPECT_EQ(data->GetMedia(), expected);
    EXPECT_TRUE(data->HasBounds());
    // A symbol the actor's script can attach goes with the name (a lone bitmap cannot be
    // attached): without it the container stayed empty.
    EXPECT_NE(doc->GetTheme()->GetThemeDictionary()->FindByName(expected), nullptr);
    // The actor shows it: the sample theme's script attached it in the placeholder.
    VQString actorPath;
    ASSERT_NE(doc->GetRenderer()->FindActorClip(id), nullptr);
    doc->GetRenderer()->FindActorClip(id)->GetPath(actorPath);
    EXPECT_NE(doc->GetRenderer()->FindClipByPath(actorPath + VQString(u".mSlot.mImage.mMedia")), nullptr);

    // In the next scene the actor has no record of its own: its exchange action takes it
    // (over the picture the placeholder shows now: the container is still the target, and
    // the record is made although the placeholder is no longer an empty slot). The new
    // action's controls are refreshed once.
    window->GetEditor().OnAddScene();
    ASSERT_EQ(DragAndDrop(*window, image, at, at), 1u);
    EXPECT_EQ(doc->GetUndoNames().front().ToUtf8(), "Exchange Content: " + carrier->GetName().ToUtf8());
    EXPECT_EQ(controls.refreshed, 1);
    data =
        VQDynamicCast<VQActionGeneralData>(VQStageContainerData::InCurrentScene(*p, id, VQString(u"mImage"), &action));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(action->GetActionName(), VQString(u"VQExchange"));
    EXPECT_EQ(data->GetMedia(), expected);
    // A second drop there reuses it.
    ASSERT_EQ(DragAndDrop(*window, image, at, at), 1u);
    EXPECT_EQ(doc->GetUndoNames().front().ToUtf8(), "Replace Content: mImage");
    EXPECT_EQ(controls.refreshed, 1);
    controls.Detach();
    // Undone, the scene has no exchange again.
    doc->OnUndo(-1);
    doc->OnUndo(-1);
    window->OnDocumentChanged();
    EXPECT_EQ(VQStageContainerData::InCurrentScene(*p, id, VQString(u"mImage"), nullptr), nullptr);

    // Over empty stage the image comes on the theme's picture actor, which names it (the
    // actor is known by its symbol when the theme shows it under another name).
    ASSERT_EQ(DragAndDrop(*window, image, OnPane(60, 60), OnPane(60, 60)), 1u);
    EXPECT_EQ(doc->GetUndoNames().front().ToUtf8(), "Add Actor: " + carrier->GetName().ToUtf8());
    const int32_t placed = window->GetEditor().GetSelectedActorId();
    data = VQDynamicCast<VQActionGeneralData>(
        VQStageContainerData::InCurrentScene(*p, placed, VQString(u"mLibraryMediaName"), nullptr));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetMedia(), expected);
}

// A drop lands only where the drag is taken: over a locked actor's container the picture
// is refused while it is dragged, and let go there it changes nothing. Without the mend
// the drop put it on a new picture actor over the locked one.
TEST_F(StageAssetDrop, APictureLetGoOnALockedActorsContainerChangesNothing) {
    GoToASceneOfItsOwn();
    VQCAsset* carrier = DocumentAsset("_VQImageActor");
    VQCAsset* image = FirstImage(doc->GetTheme());
    ASSERT_NE(carrier, nullptr);
    ASSERT_NE(image, nullptr);
    const VQPoint at = OnPane(300, 200);
    ASSERT_EQ(DragAndDrop(*window, carrier, at, at), 1u);
    const int32_t id = window->GetEditor().GetSelectedActorId();
    ASSERT_NE(id, -1);
    VQCPresentation* p = doc->GetPresentation();
    const auto mediaInContainer = [&] {
        auto* data = VQDynamicCast<VQActionGeneralData>(
            VQStageContainerData::InCurrentScene(*p, id, VQString(u"mImage"), nullptr));
        return data ? data->GetMedia() : VQString();
    };
    const VQString empty = mediaInContainer();
    p->ToggleActorFlags(id, 0x2);  // locked
    window->OnDocumentChanged();
    const size_t steps = UndoCount(), actors = ActorCount();
    const std::unique_ptr<VQDragTokenEntry> payload = VQDragPayloads::OfferThemeAsset(image);
    const VQDragToken::Bytes bytes = payload->Bytes();
    ASSERT_EQ(
        window->OnDragEnter(std::string(VQDragPayloads::kThemeAssetFormat), bytes.data(), bytes.size(), at.x, at.y, 0),
        1u);
    EXPECT_EQ(window->OnDragOver(at.x, at.y, 0), 0u);
    EXPECT_EQ(window->OnDrop(at.x, at.y), 0u);
    EXPECT_EQ(ActorCount(), actors);
    EXPECT_EQ(UndoCount(), steps);
    EXPECT_EQ(mediaInContainer(), empty);
    // Unlocked, the same drop fills the container.
    p->ToggleActorFlags(id, 0x2);
    window->OnDocumentChanged();
    EXPECT_EQ(DragAndDrop(*window, image, at, at), 1u);
    EXPECT_EQ(ActorCount(), actors);
    EXPECT_EQ(doc->GetUndoNames().front().ToUtf8(), "Replace Content: mImage");
    EXPECT_NE(mediaInContainer(), empty);
}

namespace stage_asset_drop {

bool HasArea(const VQRect& r) { return r.right > r.left && r.bottom > r.top; }

}  // namespace stage_asset_drop

// A container is found under the pointer at its placeholder's registration point (the
// slot's centre in the sample theme) on a large and a small stage: the target there is
// the support shape drawn at that point, 16 pixels wide at full size, scaled with the
// stage. Away from it the pointer finds no container.
TEST_F(StageAssetDrop, AContainerIsFoundAtItsSlotsCentreOnLargeAndSmallStages) {
    VQCAsset* carrier = DocumentAsset("_VQImageActor");
    VQCAsset* image = FirstImage(doc->GetTheme());
    ASSERT_NE(carrier, nullptr);
    ASSERT_NE(image, nullptr);
    for (int32_t width : {1000, 500}) {
        SCOPED_TRACE(width);
        window->OnSize(width, width * 7 / 10);
        GoToASceneOfItsOwn();
        const VQRect stage = window->GetStageRect();
        const VQPoint centre((stage.left + stage.right) / 2, (stage.top + stage.bottom) / 2);
        ASSERT_EQ(DragAndDrop(*window, carrier, centre, centre), 1u);
        const std::unique_ptr<VQDragTokenEntry> payload = VQDragPayloads::OfferThemeAsset(image);
        const VQDragToken::Bytes bytes = payload->Bytes();
        ASSERT_EQ(window->OnDragEnter(std::string(VQDragPayloads::kThemeAssetFormat), bytes.data(), bytes.size(),
                                      centre.x, centre.y, 0),
                  1u);
        window->OnDragOver(centre.x, centre.y, 0);
        EXPECT_TRUE(HasArea(window->GetAssetDrop().GetContentTargetRect())) << "no container at the slot's centre";
        // A quarter of the stage's width off the centre, still over the picture's frame.
        window->OnDragOver(centre.x + (stage.right - stage.left) / 8, centre.y, 0);
        EXPECT_FALSE(HasArea(window->GetAssetDrop().GetContentTargetRect()));
        window->OnDragLeave();
    }
}

// A sound let go on the stage waits off the stage behind every other actor, as one undo
// step; its own action is the selection and the action's controls take it. Without the
// mend the drop selected the sound's actor only and never told the controls.
TEST_F(StageAssetDrop, ADroppedSoundWaitsOffTheStageBehindTheRestWithItsActionSelected) {
    GoToASceneOfItsOwn();
    // A short tone of the theme, as an imported sound is kept.
    VQCAssetTheme* theme = doc->GetTheme();
    VQRenderDictionary* dictionary = theme->GetDictionary();
    const int32_t defId = dictionary->FindFreeId();
    ASSERT_GT(defId, 0);
    auto* tone = new VQRenderSoundDef(defId, dictionary, 0x02, 5512, 0);
    tone->SetRefCounted();
    dictionary->SetDefinition(defId, tone);
    dictionary->SetExportName(u"Tone", defId);
    auto* sound = new VQCAssetSound;
    sound->SetRefCounted();
    sound->AddRef();
    sound->SetName(u"Tone");
    sound->SetSymbolName(u"Tone");
    ASSERT_TRUE(theme->GetFolder(VQCAssetBase::kSoundsSlot)->AddChild(sound, true));
    sound->Release();
    sound->UpdateFromDefinition();

    VQCAsset* element = DocumentAsset("PlainTitle");
    ASSERT_NE(element, nullptr);
    ASSERT_EQ(DragAndDrop(*window, element, OnPane(300, 200), OnPane(300, 200)), 1u);
    const int32_t front = window->GetEditor().GetSelectedActorId();
    ASSERT_NE(front, -1);

    CountingActionControls controls(window->GetEditor());
    VQCPresentation* p = doc->GetPresentation();
    const size_t steps = UndoCount();
    ASSERT_EQ(DragAndDrop(*window, sound, OnPane(100, 100), OnPane(120, 110)), 1u);
    controls.Detach();
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(doc->GetUndoNames().front().ToUtf8(), "Add Sound: Tone");

    VQPresentationPointAction* selected = window->GetEditor().GetSelectedAction();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->GetActionName(), VQString(u"VQAddSound"));
    const int32_t id = selected->GetActorId();
    EXPECT_NE(id, front);
    EXPECT_EQ(window->GetEditor().GetSelectedActorId(), id);
    EXPECT_EQ(controls.refreshed, 1);
    // Off the stage, wherever it was let go, and behind the actor that was there first.
    EXPECT_EQ(selected->GetPlacement().GetMatrix().tx, -100000);
    EXPECT_EQ(selected->GetPlacement().GetMatrix().ty, -100000);
    EXPECT_LT(p->GetActorDepth(id), p->GetActorDepth(front));
}
