// The assets as the Studio's presentation uses them: actions bound to the sample theme's
// real design elements (their durations, data records and property variables), loaded
// presentations finding their assets again through the theme, the data records of a
// placed actor's content slots, and the whole authoring flow from a theme built from its
// asset data to a published show played headless.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "assets/content/VQCAssetContentContainer.h"
#include "assets/core/VQAssetRenderers.h"
#include "assets/design/VQActorsForAssets.h"
#include "assets/design/VQCAssetDesignElement.h"
#include "assets/presentation/VQAssetsForPresentation.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/text/VQRenderActionTextField.h"
#include "presentation/data/VQActionGeneralData.h"
#include "presentation/data/VQActionTextFieldData.h"
#include "presentation/data/VQActionTransformData.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/publish/VQSceneCodeGenerator.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/studio/VQCPresentation.h"
#include "presentation/studio/VQCPresentationPointAction.h"
#include "presentation/testing/VQPresentationHarness.h"
#include "sample_theme_support.h"

using namespace sample_theme;

// A named namespace: the unity build compiles this file with the other asset tests.
namespace presentation_assets {

// The sample theme, built once for the suite (its analysis takes seconds).
struct SampleThemeActions : SampleThemeSuite<SampleThemeActions> {
    static VQCAssetDesignElement* Actor(const char16_t* symbol) {
        return dynamic_cast<VQCAssetDesignElement*>(Theme().FindBySymbolName(VQString(symbol)));
    }
};

struct StudioPresentation {
    VQCPresentation* p;
    StudioPresentation() : p(new VQCPresentation) {
        p->SetRefCounted();
        p->AddRef();
        p->SetActNameFormat(VQString(u"Act %d"));
    }
    // One read from an archive, held by the test.
    explicit StudioPresentation(VQCPresentation* read) : p(read) {
        p->SetRefCounted();
        p->AddRef();
    }
    ~StudioPresentation() { p->Release(); }
    StudioPresentation(const StudioPresentation&) = delete;
    StudioPresentation& operator=(const StudioPresentation&) = delete;
    VQCPresentation* operator->() const { return p; }
    VQCPresentation& operator*() const { return *p; }
};

// The data records of an action as "kind content-name/name".
std::vector<std::string> DataOf(VQPresentationPointAction* action) {
    std::vector<std::string> out;
    for (VQUndoObject* object : action->GetActionDataList()) {
        auto* data = static_cast<VQActionData*>(object);
        std::string kind = dynamic_cast<VQActionTextFieldData*>(data)      ? "text"
                           : dynamic_cast<VQActionGeneralData*>(data)     ? "media"
                           : dynamic_cast<VQActionTransformData*>(data)   ? "transform"
                                                                          : "other";
        out.push_back(kind + " " + data->GetContentName().ToUtf8() + "/" + data->GetName().ToUtf8());
    }
    return out;
}

template <typename T>
T* DataNamed(VQPresentationPointAction* action, const char16_t* contentName) {
    for (VQUndoObject* object : action->GetActionDataList()) {
        auto* data = dynamic_cast<T*>(object);
        if (data && data->GetContentName() == contentName) return data;
    }
    return nullptr;
}

VQRenderActionTextFormatBlockList Runs(const char16_t* text) {
    VQRenderActionTextFormatBlockList runs;
    runs.text = text;
    VQRenderActionTextFormatBlock* block = runs.AddBlock();
    block->begin = 0;
    block->end = runs.text.GetLength();
    block->format.SetProperty(VQRenderActionTextFormat::kFont, VQRenderActionObject(u"_sans"));
    block->format.SetProperty(VQRenderActionTextFormat::kSize, VQRenderActionObject(int32_t(24)));
    return runs;
}

}  // namespace presentation_assets

using namespace presentation_assets;

// ---- the asset interface ----

TEST_F(SampleThemeActions, AssetsAnswerThePresentationsQuestionsAsTheirKindsDo) {
    VQCAssetDesignElement* bullet = Actor(u"PlainBulletSlide");
    ASSERT_NE(bullet, nullptr);
    VQPresentationAsset* asset = bullet;
    // The unique name is the symbol the theme movie exports, not the actor's display name.
    EXPECT_EQ(bullet->GetName(), u"Plain Bullet Slide");
    EXPECT_EQ(asset->GetUniqueAssetName(), u"PlainBulletSlide");
    EXPECT_EQ(Theme().FindAssetByName(VQString(u"PlainBulletSlide")), asset);
    EXPECT_EQ(Theme().FindAssetByName(VQString(u"Plain Bullet Slide")), asset);
    EXPECT_EQ(Theme().FindAssetByName(VQString(u"NoSuchActor")), nullptr);

    // Standard and custom actions are the element's elements; a folder name is none.
    VQPresentationAsset* highlight = asset->FindActionElement(VQString(u"VQHighlightHeading"));
    ASSERT_NE(highlight, nullptr);
    EXPECT_EQ(highlight->GetDuration(), 410);
    ASSERT_NE(asset->FindActionElement(VQString(u"VQAddContent")), nullptr);
    EXPECT_EQ(asset->FindActionElement(VQString(u"Sequence Actions")), nullptr);
    EXPECT_EQ(asset->FindActionElement(VQString(u"VQNoSuchAction")), nullptr);

    struct Kind {
        VQPresentationAsset* asset;
        int32_t kind;
        bool is;
    };
    const Kind kinds[] = {
        {asset, VQPresentationAsset::kKindDesignElement, true},  {asset, VQPresentationAsset::kKindTheme, false},
        {highlight, VQPresentationAsset::kKindSequenceAction, true}, {highlight, VQPresentationAsset::kKindDesignElement, false},
        {&Theme(), VQPresentationAsset::kKindTheme, true},       {asset, 99999, false},
    };
    for (const Kind& row : kinds) EXPECT_EQ(row.asset->IsAssetKind(row.kind), row.is) << row.kind;

    // Timed assets have a timeline and play once; the element leads to its theme, which
    // is its own library.
    EXPECT_EQ(highlight->GetTimelineCount(), 1);
    EXPECT_EQ(asset->GetTimelineCount(), 0);
    EXPECT_EQ(highlight->GetSequenceLoopCount(), 1);
    EXPECT_EQ(asset->GetSequenceLoopCount(), 0);
    EXPECT_EQ(asset->GetThemeAsset(), &Theme());
    EXPECT_EQ(asset->GetThemeLibrary(), nullptr);
    EXPECT_EQ(Theme().GetThemeLibrary(), &Theme());
}

TEST_F(SampleThemeActions, AnActorActionTakesItsDurationAndDataFromTheDesignElement) {
    StudioPresentation p;
    VQCAssetDesignElement* bullet = Actor(u"PlainBulletSlide");
    ASSERT_NE(bullet, nullptr);
    const int32_t references = bullet->GetRefCount();
    VQCPresentationPointAction* enter = p->AddActorAction(1, bullet, VQString(u"VQAddActor"), VQString(u"VQA1"), 0);
    ASSERT_NE(enter, nullptr);
    VQCPresentationPointAction* highlight =
        p->AddActorAction(1, bullet, VQString(u"VQHighlightHeading"), VQString(u"VQA1"), 0);
    ASSERT_NE(highlight, nullptr);
    EXPECT_EQ(bullet->GetRefCount(), references + 2);
    EXPECT_EQ(enter->GetSymbolName(), u"PlainBulletSlide");
    EXPECT_EQ(enter->GetDuration(), 1030);
    EXPECT_EQ(highlight->GetDuration(), 410);
    // The element gives each action its transform data, named by the action.
    EXPECT_EQ(DataOf(enter), (std::vector<std::string>{"transform /VQAddActor"}));
    EXPECT_EQ(DataOf(highlight), (std::vector<std::string>{"transform /VQHighlightHeading"}));
    // The sample's panel items carry no control ids until the Studio's panels give them
    // theirs, so no variable is made yet.
    EXPECT_EQ(highlight->GetVariables().Dereference()->GetFirstMember(), nullptr);
}

TEST_F(SampleThemeActions, ALoadedPresentationFindsItsActionsAssetsAgainInTheTheme) {
    StudioPresentation p;
    VQCAssetDesignElement* text = Actor(u"PlainText");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(p->AddActorAction(1, text, VQString(u"VQAddActor"), VQString(u"VQA1"), 0), nullptr);
    ASSERT_NE(p->AddActorAction(1, text, VQString(u"VQExchange"), VQString(u"VQA1"), 0), nullptr);
    const Bytes stored = asset_test::StoreObject(p.p);

    auto read = [&](VQObject* context) {
        VQCPresentation* loaded = nullptr;
        asset_test::LoadWith(stored, [&](VQArchive& ar) {
            VQArchiveContextScope scope(ar, context);
            loaded = static_cast<VQCPresentation*>(ar.ReadObject(&VQCPresentation::classRecord));
        });
        return loaded;
    };
    // Read with the theme (or any asset of it) as the archive's context: the assets come back.
    for (VQObject* context : {static_cast<VQObject*>(&Theme()), static_cast<VQObject*>(text)}) {
        VQCPresentation* loaded = read(context);
        ASSERT_NE(loaded, nullptr);
        loaded->SetRefCounted();
        loaded->AddRef();
        VQPresentationPoint* scene = loaded->GetCurrentPoint();
        ASSERT_NE(scene, nullptr);
        std::vector<std::string> actions;
        for (VQUndoObject* object : *scene->GetActions()) {
            auto* action = dynamic_cast<VQCPresentationPointAction*>(object);
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->GetAsset(), static_cast<VQPresentationAsset*>(text));
            actions.push_back(action->GetActionName().ToUtf8() + " " + action->GetSymbolName().ToUtf8());
        }
        EXPECT_EQ(actions, (std::vector<std::string>{"VQExchange PlainText", "VQAddActor PlainText"}));
        loaded->Release();
    }
    // Without a theme the actions keep their stored names and no asset.
    VQCPresentation* alone = read(nullptr);
    ASSERT_NE(alone, nullptr);
    alone->SetRefCounted();
    alone->AddRef();
    auto* action = dynamic_cast<VQCPresentationPointAction*>(alone->GetCurrentPoint()->GetActions()->GetHead());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetAsset(), nullptr);
    EXPECT_EQ(action->GetSymbolName(), u"PlainText");
    alone->Release();
}

// ---- content slots of a placed actor ----

TEST_F(SampleThemeActions, APlacedActorsSlotsGiveItsActionOneDataRecordEach) {
    struct Row {
        const char16_t* symbol;
        bool layout;
        std::vector<std::string> records;  // after the transform data
        const char* media;                 // of the media record
        int32_t maximumPointSize;          // of the text records
    };
    const Row table[] = {
        {u"PlainText", false, {"text mBody/mCaption"}, nullptr, 96},
        {u"PlainTitle", true, {"text mTitle/mTitleText", "text mSubtitle/mSubtitleText"}, nullptr, 96},
        // Without the layout flag a media record names no media; with it, the slot's.
        {u"_VQImageActor", false, {"media mSlot/mImage"}, "", -1},
        {u"_VQImageActor", true, {"media mSlot/mImage"}, "PlainImagePlaceholder", -1},
        {u"PlainPanel", true, {}, nullptr, -1},
    };
    VQAssetRenderer* renderer = Theme().GetActorRenderer();
    ASSERT_NE(renderer, nullptr);
    int32_t actorId = 40;
    for (const Row& row : table) {
        SCOPED_TRACE(VQString(row.symbol).ToUtf8() + (row.layout ? " layout" : ""));
        StudioPresentation p;
        VQCAssetDesignElement* element = Actor(row.symbol);
        ASSERT_NE(element, nullptr);
        ++actorId;
        VQCPresentationPointAction* action =
            p->AddActorAction(actorId, element, VQString(u"VQAddActor"), VQString(u"VQA1"), 0);
        ASSERT_NE(action, nullptr);
        VQPlayerMovieClip* instance =
            VQCreateActorInstanceForAsset(renderer, element, actorId, nullptr, nullptr, true, false);
        ASSERT_NE(instance, nullptr);
        VQCAssetContentContainer::CreateContainerActionData(row.layout, instance, actorId, action, p.p);
        std::vector<std::string> expected{"transform /VQAddActor"};
        expected.insert(expected.end(), row.records.begin(), row.records.end());
        EXPECT_EQ(DataOf(action), expected);
        for (VQUndoObject* object : action->GetActionDataList()) {
            if (auto* media = dynamic_cast<VQActionGeneralData*>(object)) {
                EXPECT_EQ(media->GetMedia().ToUtf8(), row.media);
            }
            if (auto* text = dynamic_cast<VQActionTextFieldData*>(object)) {
                EXPECT_EQ(text->GetFieldId(), row.maximumPointSize);
            }
        }
        // The scene already has them: placing the actor again makes none.
        VQCAssetContentContainer::CreateContainerActionData(row.layout, instance, actorId, action, p.p);
        EXPECT_EQ(DataOf(action), expected);
        if (!instance->IsRemoved()) instance->Remove(false, false);
        renderer->ResetStage();
    }
}

// ---- the authoring flow ----

namespace presentation_assets {

VQPresentationSection* NewAct(VQCPresentation& p, const char16_t* name, int scenes) {
    VQPresentationSection* act = p.AddNewSection();
    act->SetName(name);
    for (int i = 0; i < scenes; ++i) {
        VQPresentationPoint* scene = p.CreatePoint();
        act->AddPoint(scene);
        scene->Release();
    }
    return act;
}

// The text an actor's slot field shows on the show's stage ("" when there is none).
std::string FieldText(VQPresentationRenderer& renderer, int32_t actorId, const char16_t* slot, const char16_t* field) {
    VQPlayerMovieClip* actor = renderer.FindActorClip(actorId);
    VQRenderActionObject slotClip, fieldValue;
    if (!actor || !actor->GetMember(VQRenderActionObject(slot), slotClip) ||
        !slotClip.Dereference()->GetMember(VQRenderActionObject(field), fieldValue))
        return "";
    auto* text = dynamic_cast<VQRenderActionTextField*>(fieldValue.Dereference());
    return text ? text->GetText().ToUtf8() : "";
}

// What the show's trace says each actor's clip finished, by actor: the action ids.
std::map<std::string, std::vector<std::string>> FinishedByActor(const std::vector<std::string>& trace) {
    std::map<std::string, std::vector<std::string>> out;
    for (const std::string& line : trace) {
        if (line.rfind("done ", 0) != 0) continue;
        const size_t space = line.find(' ', 5);
        out[line.substr(5, space - 5)].push_back(line.substr(space + 1));
    }
    return out;
}

}  // namespace presentation_assets

namespace presentation_assets {

// What the authoring flow made, for the checks that follow it.
struct Authored {
    VQPresentationLayout* first = nullptr;
    VQPresentationLayout* second = nullptr;
    VQPresentationLayout* branch = nullptr;
    VQCPresentationPointAction* enter = nullptr;
    VQCPresentationPointAction* enter2 = nullptr;
    VQCPresentationPointAction* exchange = nullptr;
    std::vector<VQCPresentationPointAction*> leavings;
    int32_t pasted = 0;
};

// The authoring flow as the Studio drives it, on the theme's text and picture actors:
// acts, scenes and a branch, actions added from the design elements, text and media put
// into their slots, the actors closed where the next act starts and a lifetime pasted
// into the branch.
void Author(VQCPresentation& p, VQCAssetTheme& theme, Authored& out) {
    auto* text = dynamic_cast<VQCAssetDesignElement*>(theme.FindBySymbolName(VQString(u"PlainText")));
    auto* picture = dynamic_cast<VQCAssetDesignElement*>(theme.FindBySymbolName(VQString(u"_VQImageActor")));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(picture, nullptr);
    VQAssetRenderer* stage = theme.GetActorRenderer();
    ASSERT_NE(stage, nullptr);

    // Act 1: its own point and two scenes; act 2 follows with one scene; a branch of one
    // scene leaves from act 1's first scene.
    VQPresentationLayout* first = out.first = p.GetRootLayout();
    ASSERT_NE(p.AppendPoint(), nullptr);
    VQPresentationLayout* second = out.second = first->AppendChildForSection(NewAct(p, u"Act 2", 1));
    VQPresentationLayout* branch = out.branch =
        first->AddNewLayoutToContext(first->GetPointByIndex(1), NewAct(p, u"Side", 1));
    ASSERT_NE(second, nullptr);
    ASSERT_NE(branch, nullptr);
    p.RebuildPlaybackChain();

    // Scene 1: the text actor enters with its text typed into its slot.
    p.SetCurrentPoint(first, first->GetPointByIndex(1));
    VQCPresentationPointAction* enter = out.enter =
        p.AddActorAction(1, text, VQString(u"VQAddActor"), VQString(u"VQA1"), 0);
    ASSERT_NE(enter, nullptr);
    VQPlayerMovieClip* textOnStage = VQCreateActorInstanceForAsset(stage, text, 1, nullptr, nullptr, true, false);
    ASSERT_NE(textOnStage, nullptr);
    VQCAssetContentContainer::CreateContainerActionData(false, textOnStage, 1, enter, &p);
    ASSERT_NE(DataNamed<VQActionTextFieldData>(enter, u"mBody"), nullptr);
    DataNamed<VQActionTextFieldData>(enter, u"mBody")->SetTextFormat(Runs(u"Hello"));

    // Scene 2: the picture enters showing a marker of the theme; the text changes.
    p.SetCurrentPoint(first, first->GetPointByIndex(2));
    VQCPresentationPointAction* enter2 = out.enter2 =
        p.AddActorAction(2, picture, VQString(u"VQAddActor"), VQString(u"VQA2"), 0);
    ASSERT_NE(enter2, nullptr);
    VQPlayerMovieClip* pictureOnStage = VQCreateActorInstanceForAsset(stage, picture, 2, nullptr, nullptr, true, false);
    ASSERT_NE(pictureOnStage, nullptr);
    VQCAssetContentContainer::CreateContainerActionData(true, pictureOnStage, 2, enter2, &p);
    auto* media = DataNamed<VQActionGeneralData>(enter2, u"mSlot");
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->GetMedia(), u"PlainImagePlaceholder");
    media->SetMedia(u"PlainMarkerBlueMark");
    VQCPresentationPointAction* exchange = out.exchange =
        p.AddActorAction(1, text, VQString(u"VQExchange"), VQString(u"VQA1"), 0);
    ASSERT_NE(exchange, nullptr);
    VQCAssetContentContainer::CreateContainerActionData(false, textOnStage, 1, exchange, &p);
    ASSERT_NE(DataNamed<VQActionTextFieldData>(exchange, u"mBody"), nullptr);
    DataNamed<VQActionTextFieldData>(exchange, u"mBody")->SetTextFormat(Runs(u"Goodbye"));
    stage->ResetStage();

    // Both actors leave where act 2 starts, over their elements' removal time.
    p.CloseActorsAtLayoutStart(second, false);
    for (VQUndoObject* object : *second->GetActions()) {
        auto* leaving = dynamic_cast<VQCPresentationPointAction*>(object);
        ASSERT_NE(leaving, nullptr);
        EXPECT_EQ(leaving->GetActionName(), u"VQRemoveActor");
        EXPECT_EQ(leaving->GetDuration(), 1030);
        out.leavings.push_back(leaving);
    }
    ASSERT_EQ(out.leavings.size(), 2u);

    // The text actor's lifetime pasted into the branch as a new actor.
    p.SetCurrentPoint(first, first->GetPointByIndex(1));
    const Bytes lifetime = asset_test::StoreWith([&](VQArchive& ar) { p.WriteActorState(ar, 1); });
    VQPresentationPlaybackPoint* copied = nullptr;
    // Read, as a document is, with the theme as the context its actions find their
    // assets in (without it the pasted actions had none until a save and a load).
    asset_test::LoadWith(lifetime, [&](VQArchive& ar) {
        VQArchiveContextScope scope(ar, static_cast<VQObject*>(&theme));
        copied = VQPresentationPlaybackPoint::ReadChain(ar);
    });
    ASSERT_NE(copied, nullptr);
    p.SetCurrentPoint(branch, branch->GetPointByIndex(1));
    out.pasted = int32_t(p.GetNextID());
    ASSERT_TRUE(p.PasteActions(copied));
    delete copied;
    auto* pasted = dynamic_cast<VQCPresentationPointAction*>(branch->GetPointByIndex(1)->FindActionOfActor(out.pasted));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->GetAsset(), static_cast<VQPresentationAsset*>(text));
}

}  // namespace presentation_assets

TEST_F(SampleThemeActions, AuthoredWithTheThemesActorsPublishedAndPlayedAsAuthored) {
    StudioPresentation h;
    VQCPresentation& p = *h;
    Authored authored;
    ASSERT_NO_FATAL_FAILURE(Author(p, Theme(), authored));
    VQCPresentationPointAction* enter = authored.enter;
    VQCPresentationPointAction* enter2 = authored.enter2;
    VQCPresentationPointAction* exchange = authored.exchange;
    const std::vector<VQCPresentationPointAction*>& leavings = authored.leavings;
    const int32_t pasted = authored.pasted;

    // Publish and back: the scene being edited comes back.
    const VQUniqueID editing = p.GetCurrentPlaybackPoint()->GetId();
    ASSERT_TRUE(p.SetOperatingMode(VQCPresentation::kModePresentation));
    ASSERT_TRUE(p.SetOperatingMode(VQCPresentation::kModePublish));
    EXPECT_EQ(p.GetOperatingMode(), VQCPresentation::kModePublish);
    ASSERT_TRUE(p.SetOperatingMode(VQCPresentation::kModePresentation));
    EXPECT_EQ(p.GetCurrentPlaybackPoint()->GetId(), editing);

    // Published for the theme: the generator makes every scene's class.
    VQPresentationPlaybackPoint* head = p.GetHeadPoint();
    ASSERT_NE(head, nullptr);
    VQRenderDictionary* published = VQReadMovieDictionary(SampleThemeMovie().string());
    ASSERT_NE(published, nullptr);
    EXPECT_EQ(VQSceneCodeGenerator::GenerateSceneCode(head, p.GetOptions(), published),
              VQSceneCodeGenerator::kGenerated);
    published->Release();

    // Played headless along the main line: each scene's text shows as typed, and every
    // actor finishes its actions in the order they were authored. The act's own points
    // go on at once: the keys reach scene 1, scene 2, act 2's scene and the end.
    VQPresentationHarness show;
    ASSERT_TRUE(show.OpenTheme(SampleThemeMovie().string()));
    ASSERT_TRUE(show.LoadChain(head, VQPresentation::kOptionClickToAdvance));
    show.Play();
    show.Trace().clear();
    std::vector<std::string> texts;
    for (int scene = 0; scene < 4; ++scene) {
        show.Run(2500);
        texts.push_back(FieldText(show.Renderer(), 1, u"mBody", u"mCaption"));
        show.Key(32, 32);
    }
    show.Run(2500);
    EXPECT_EQ(texts, (std::vector<std::string>{"Hello", "Goodbye", "", ""}));
    auto ids = [](std::initializer_list<VQPresentationPointAction*> actions) {
        std::vector<std::string> out;
        for (VQPresentationPointAction* action : actions) out.push_back(std::to_string(action->GetActionId()));
        return out;
    };
    VQCPresentationPointAction* leaves1 = leavings[0]->GetActorId() == 1 ? leavings[0] : leavings[1];
    VQCPresentationPointAction* leaves2 = leavings[0]->GetActorId() == 2 ? leavings[0] : leavings[1];
    const auto finished = FinishedByActor(show.Trace());
    EXPECT_EQ(finished.size(), 2u);
    EXPECT_EQ(finished.count("VQA1") ? finished.at("VQA1") : std::vector<std::string>{},
              ids({enter, exchange, leaves1}));
    EXPECT_EQ(finished.count("VQA2") ? finished.at("VQA2") : std::vector<std::string>{}, ids({enter2, leaves2}));
    EXPECT_EQ(show.Renderer().FindActorClip(1), nullptr);
    EXPECT_EQ(show.Renderer().FindActorClip(2), nullptr);

    // Into the branch from scene 1: the pasted actor enters there with the copied text.
    VQPresentationHarness side;
    ASSERT_TRUE(side.OpenTheme(SampleThemeMovie().string()));
    ASSERT_TRUE(side.LoadChain(head, VQPresentation::kOptionClickToAdvance));
    side.Play();
    side.Run(2500);
    side.Trace().clear();
    EXPECT_TRUE(side.Key(13, 13));
    side.Run(2500);
    EXPECT_EQ(FieldText(side.Renderer(), pasted, u"mBody", u"mCaption"), "Hello");
    const auto inBranch = FinishedByActor(side.Trace());
    const std::string clip = "VQA" + std::to_string(pasted);
    ASSERT_TRUE(inBranch.count(clip));
    EXPECT_EQ(inBranch.at(clip).size(), 1u);
}

// ---- stored and read again ----

namespace presentation_assets {

std::string RectText(const VQRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// One action as the Studio shows and plays it: who, what, how long, which asset, and
// every data record with what it holds.
std::string ActionText(VQPresentationPointAction* action) {
    auto* studio = dynamic_cast<VQCPresentationPointAction*>(action);
    std::string line = std::to_string(action->GetActorId()) + "#" + std::to_string(action->GetActionId()) + " " +
                       action->GetActionName().ToUtf8() + " " + std::to_string(action->GetDuration()) + "ms " +
                       action->GetSymbolName().ToUtf8() + " asset=" +
                       (studio && studio->GetAsset() ? studio->GetAsset()->GetUniqueAssetName().ToUtf8() : "none");
    for (VQUndoObject* object : action->GetActionDataList()) {
        auto* data = static_cast<VQActionData*>(object);
        line += " | " + data->GetContentName().ToUtf8() + "/" + data->GetName().ToUtf8() + " " +
                std::to_string(data->GetDuration()) + "ms";
        if (auto* text = dynamic_cast<VQActionTextFieldData*>(data))
            line += " text=" + text->GetTextFormat().text.ToUtf8() + " field=" + std::to_string(text->GetFieldId());
        if (auto* media = dynamic_cast<VQActionGeneralData*>(data)) line += " media=" + media->GetMedia().ToUtf8();
    }
    return line;
}

// Every action of the show, scene by scene along the chain and into its branches.
void ChainText(VQPresentationPlaybackPoint* point, std::set<VQPresentationPoint*>& seen,
               std::vector<std::string>& out) {
    for (; point; point = point->GetNext()) {
        VQPresentationPoint* scene = point->GetPoint();
        if (!scene || !seen.insert(scene).second) continue;
        const std::string where = (point->GetLayout() && point->GetLayout()->GetSection()
                                       ? point->GetLayout()->GetSection()->GetName().ToUtf8()
                                       : std::string("?")) +
                                  "/" + std::to_string(point->GetPointIndex()) + ": ";
        for (VQUndoObject* object : *scene->GetActions())
            out.push_back(where + ActionText(static_cast<VQPresentationPointAction*>(object)));
        for (VQPresentationPlaybackPoint* branch : point->GetBranches()) ChainText(branch, seen, out);
    }
}

std::vector<std::string> ShowText(VQCPresentation& p) {
    std::vector<std::string> out;
    std::set<VQPresentationPoint*> seen;
    ChainText(p.GetHeadPoint(), seen, out);
    return out;
}

// Every design element of the theme with its actions and containers.
void ElementsText(VQCAsset* asset, std::vector<std::string>& out) {
    if (auto* element = dynamic_cast<VQCAssetDesignElement*>(asset)) {
        out.push_back(element->GetSymbolName().ToUtf8() + " " + RectText(element->GetMediaRect()));
        for (VQCAsset* folder : {element->GetSequenceActionsFolder(), element->GetCustomActionsFolder()})
            for (VQUndoObject* child : *folder->GetChildren()) {
                auto* action = static_cast<VQCAsset*>(child);
                out.push_back("  " + action->GetName().ToUtf8() + " " + std::to_string(action->GetDuration()) + "ms");
            }
        for (VQUndoObject* child : *element->GetContainersFolder()->GetChildren()) {
            auto* container = dynamic_cast<VQCAssetContentContainer*>(child);
            if (!container) continue;
            out.push_back("  " + container->GetName().ToUtf8() + " " + std::to_string(container->GetKind()) + " " +
                          container->GetTargetName().ToUtf8() + " [" + container->GetMediaName().ToUtf8() + "] " +
                          RectText(container->GetContentRect()) + " " + RectText(container->GetBounds()) + " " +
                          container->GetTextFormat().text.ToUtf8());
        }
        return;
    }
    if (!asset->GetChildren()) return;
    for (VQUndoObject* child : *asset->GetChildren()) ElementsText(static_cast<VQCAsset*>(child), out);
}

}  // namespace presentation_assets

TEST_F(SampleThemeActions, AnAuthoredPresentationAndItsThemeReadBackIntoFreshObjectsAsTheyWere) {
    StudioPresentation h;
    VQCPresentation& p = *h;
    Authored authored;
    ASSERT_NO_FATAL_FAILURE(Author(p, Theme(), authored));
    // Custom actions of the bullet slide in act 2's scene, one of whose transforms the
    // author lengthened.
    VQCAssetDesignElement* bullet = Actor(u"PlainBulletSlide");
    ASSERT_NE(bullet, nullptr);
    p.SetCurrentPoint(authored.second, authored.second->GetPointByIndex(1));
    ASSERT_NE(p.AddActorAction(3, bullet, VQString(u"VQAddActor"), VQString(u"VQA3"), 0), nullptr);
    VQCPresentationPointAction* highlight =
        p.AddActorAction(3, bullet, VQString(u"VQHighlightHeading"), VQString(u"VQA3"), 0);
    ASSERT_NE(highlight, nullptr);
    EXPECT_EQ(highlight->GetDuration(), 410);
    VQCPresentationPointAction* dim = p.AddActorAction(3, bullet, VQString(u"VQDimList"), VQString(u"VQA3"), 0);
    ASSERT_NE(dim, nullptr);
    auto* dimTransform = DataNamed<VQActionTransformData>(dim, u"");
    ASSERT_NE(dimTransform, nullptr);
    dimTransform->SetDuration(3000);
    EXPECT_EQ(dim->GetDuration(), 3000);
    p.RebuildPlaybackChain();

    // The durations as authored: each the element's, and the lengthened one.
    const std::vector<std::string> before = ShowText(p);
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(authored.enter->GetDuration(), 1030);
    for (VQCPresentationPointAction* leaving : authored.leavings) EXPECT_EQ(leaving->GetDuration(), 1030);

    // The theme through its own archive, the presentation through its archive with the
    // fresh theme as the context it finds its assets in.
    const Bytes themeBytes = asset_test::StoreObject(&Theme());
    const Bytes showBytes = asset_test::StoreObject(&p);
    Held<VQCAssetTheme> theme(asset_test::LoadObject<VQCAssetTheme>(themeBytes));
    ASSERT_NE(theme.get(), nullptr);
    VQCPresentation* read = nullptr;
    asset_test::LoadWith(showBytes, [&](VQArchive& ar) {
        VQArchiveContextScope scope(ar, static_cast<VQObject*>(theme.get()));
        read = static_cast<VQCPresentation*>(ar.ReadObject(&VQCPresentation::classRecord));
    });
    ASSERT_NE(read, nullptr);
    StudioPresentation loaded{read};

    // Every action, its duration, its asset (found in the fresh theme) and its data.
    EXPECT_EQ(ShowText(*loaded), before);
    for (const std::string& line : ShowText(*loaded)) {
        SCOPED_TRACE(line);
        EXPECT_EQ(line.find("asset=none"), std::string::npos);
        if (line.find(" VQAddActor ") != std::string::npos || line.find(" VQRemoveActor ") != std::string::npos) {
            EXPECT_NE(line.find(" 1030ms "), std::string::npos);
        }
    }
    for (VQPresentationPlaybackPoint* point = loaded->GetHeadPoint(); point; point = point->GetNext())
        for (VQUndoObject* object : *point->GetPoint()->GetActions()) {
            auto* action = dynamic_cast<VQCPresentationPointAction*>(object);
            ASSERT_NE(action, nullptr);
            auto* element = dynamic_cast<VQCAsset*>(action->GetAsset());
            ASSERT_NE(element, nullptr);
            EXPECT_EQ(element->GetTheme(), theme.get());
        }
    // The theme's elements: their actions' durations and their containers.
    std::vector<std::string> elements, readElements;
    ElementsText(&Theme(), elements);
    ElementsText(theme.get(), readElements);
    EXPECT_EQ(readElements, elements);
    EXPECT_GE(elements.size(), 7u);
    // And stored again, the same bytes.
    EXPECT_EQ(asset_test::StoreObject(loaded.p), showBytes);
}

TEST(PresentationAssetLifetime, AnActionOutlivesTheSequenceActionItsElementDropped) {
    StudioPresentation p;
    Held<VQCAssetDesignElement> element;
    element->SetName(u"Actor");
    element->SetSymbolName(VQString(u"Actor"));
    const VQString prompt(u"Dim");
    VQCAsset* dim = element->CreateSequenceAction(VQString(u"VQDim"), 500, &prompt, false, true, &prompt);
    ASSERT_NE(dim, nullptr);
    VQCPresentationPointAction* action =
        p->AddActorAction(1, element.get(), VQString(u"VQDim"), VQString(u"VQA1"), 0);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetDuration(), 500);
    // The actor's movie dropped the action: its element goes from the folder while the
    // presentation's action still listens to it.
    // Without the action's own reference on it, the element was freed here and the
    // action's leaving read it after.
    ASSERT_TRUE(element->GetCustomActionsFolder()->RemoveChild(dim));
    EXPECT_EQ(action->GetDuration(), 500);
    p->GetCurrentPoint()->GetActions()->RemoveAll();
}
