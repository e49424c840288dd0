// The stage outside a show and the scene previews, drawn by the presentation renderer
// with the sample theme: pictures compared with the committed ones, the player's state
// put back after every rendering, and the cases where nothing is to be drawn.
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/undo/VQUndoHistory.h"
#include "foundation/undo/VQUndoManager.h"
#include "player/core/VQMovieDictionary.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/display/VQRenderDisplayList.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/tests/document_fixture.h"
#include "presentation/testing/VQPresentationHarness.h"
#include "presentation/tests/previews_pictures.h"
#include "render/raster/VQRasterWorkers.h"
#include "script/exec/VQActionEngine.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"

using pres_test::AddAction;
using pres_test::PresentationHolder;
using previews_test::MatchesPicture;

namespace {

VQRenderDictionary* PreviewsReadTheme(const std::string& name) {
    return VQReadMovieDictionary(std::string(VQ_THEME_MOVIES) + "/" + name + ".swf");
}

// An actor of the plain theme entering (or leaving) a scene, its centre at (x, y) pixels.
VQPresentationPointAction* PreviewsPanel(VQPresentation& p, VQPresentationPoint* scene, int32_t actor,
                                         const char16_t* action, int32_t x, int32_t y) {
    VQPresentationPointAction* a = AddAction(p, scene, actor, action, 0, 0);
    a->SetSymbolName(u"PlainPanel");
    a->SetPosition(x * 20, y * 20);
    return a;
}

// One act of three scenes on the 4:3 aspect: a panel enters at the upper left, a second
// at the lower right, and the first leaves.
struct PreviewsShow {
    PresentationHolder holder;
    VQPresentation& p = *holder;
    VQPresentationSection* act = nullptr;
    VQPresentationLayout* root = nullptr;

    PreviewsShow() {
        p.UpdatePreviewSize();
        act = p.AddNewSection();
        for (int i = 0; i < 3; ++i) act->AddNewPoint();
        root = p.CreateLayout(act, true);
        p.SetRootLayout(root);
        PreviewsPanel(p, act->GetPointAt(0), 1, u"VQAddActor", 220, 150);
        PreviewsPanel(p, act->GetPointAt(1), 2, u"VQAddActor", 580, 450);
        PreviewsPanel(p, act->GetPointAt(2), 1, u"VQRemoveActor", 220, 150);
        p.RebuildPlaybackChain();
    }
    VQPresentationPoint* Scene(int i) const { return act->GetPointAt(i); }
    VQPresentationPlaybackPoint* PointOf(VQPresentationPoint* scene) const {
        return p.GetHeadPoint()->FindByPointAndLayout(scene, root);
    }
};

class PreviewsRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitRasterWorkers(1);
        renderer.SetAntialiasFactor(1);
        VQRenderDictionary* theme = PreviewsReadTheme("plain");
        ASSERT_NE(theme, nullptr);
        renderer.SetMovieBounds(VQRect(0, 0, 16000, 12000));
        // A small view keeps the stage pictures small.
        renderer.SetViewRect(VQRect(0, 0, 200, 150), false);
        ASSERT_NE(renderer.OpenMovie(theme, 24 << 8), nullptr);
        theme->Release();
        renderer.SetPresentation(&show.p);
    }
    void TearDown() override { renderer.SetPresentation(nullptr); }

    // The player's whole view as a picture.
    const VQMemoryDIB& StagePicture() {
        renderer.RenderAll();
        const VQMemoryDIB& target = renderer.GetMainRasterizer().GetTargetDIB();
        m_picture.Create(200, 150, 32);
        for (int32_t y = 0; y < 150; ++y) std::memcpy(m_picture.GetRow(y), target.GetRow(y), 200 * 4);
        return m_picture;
    }
    int Actors() { return renderer.GetPresentationClip()->GetChildren().GetCount(); }

    PreviewsShow show;
    VQPresentationRenderer renderer;
    VQMemoryDIB m_picture;
};

TEST_F(PreviewsRenderTest, EveryScenePreviewShowsItsStage) {
    const uint32_t flags = show.p.GetRunFlags();
    ASSERT_EQ(show.p.RenderPreviews(&renderer, false, false), 4);
    // The act itself (point 0) shows an empty stage; each scene what stands after it.
    const char* names[] = {"act", "scene1", "scene2", "scene3"};
    for (int i = 0; i < 4; ++i) {
        VQMemoryDIB* preview = show.root->GetPointPreviewAt(i);
        ASSERT_NE(preview, nullptr) << names[i];
        EXPECT_EQ(preview->GetWidth(), 256);
        EXPECT_EQ(preview->GetHeight(), 192);
        EXPECT_TRUE(MatchesPicture(*preview, std::string("preview_") + names[i]));
    }
    // The act's strip shows its three scenes side by side; the player and the run flags
    // are as they were.
    ASSERT_TRUE(show.act->GetStripImage().IsValid());
    EXPECT_EQ(show.act->GetStripImage().GetWidth(), show.p.GetActStripSize().x);
    EXPECT_TRUE(MatchesPicture(show.act->GetStripImage(), "strip_act"));
    EXPECT_EQ(show.p.GetRunFlags(), flags);
    EXPECT_EQ(renderer.GetViewRect(), VQRect(0, 0, 200, 150));
    EXPECT_EQ(renderer.m_stateFlags & VQRenderer::kNoHighlight, 0u);
    EXPECT_FALSE(renderer.IsPaused());

    // Nothing is missing now: nothing is drawn, but the stage is still reset, and rebuilt
    // at the current point when asked.
    show.p.SetCurrentPlaybackPoint(show.PointOf(show.Scene(1)));
    EXPECT_EQ(show.p.RenderPreviews(&renderer, false, false), 0);
    EXPECT_EQ(Actors(), 0);
    EXPECT_EQ(show.p.RenderPreviews(&renderer, true, true), 0);
    EXPECT_EQ(Actors(), 2);
}

// After an actor changed, its scenes are drawn again and the stage is rebuilt at the
// current scene, where the actor is found.
TEST_F(PreviewsRenderTest, RenderAndFindActorRebuildsAndFindsTheActor) {
    ASSERT_EQ(show.p.RenderPreviews(&renderer, false, false), 4);
    show.p.SetCurrentPlaybackPoint(show.PointOf(show.Scene(1)));
    // Its scenes, the one it leaves in included.
    EXPECT_EQ(show.p.InvalidateActorPreviews(1, true), 3);
    VQPlayerDisplayObject* actor = show.p.RenderAndFindActor(&renderer, 1);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->GetName(), VQString(u"VQA1"));
    EXPECT_EQ(actor->GetParent(), renderer.GetPresentationClip());
    EXPECT_TRUE(MatchesPicture(*show.root->GetPointPreview(show.Scene(0)), "preview_scene1"));
    // An actor that is not on the stage at the current scene is not found.
    show.p.SetCurrentPlaybackPoint(show.PointOf(show.Scene(2)));
    EXPECT_EQ(show.p.RenderAndFindActor(&renderer, 1), nullptr);
    EXPECT_EQ(show.p.GetRunFlags(), 0u);
}

// Without the mend every missing preview of the chain was drawn to find one actor.
TEST_F(PreviewsRenderTest, RenderAndFindActorDrawsOnlyTheScenesThatHoldTheActor) {
    ASSERT_EQ(show.p.RenderPreviews(&renderer, false, false), 4);
    show.p.SetCurrentPlaybackPoint(show.PointOf(show.Scene(1)));
    EXPECT_EQ(show.p.InvalidateActorPreviews(-1, true), 4);
    show.act->FreeStrips();
    VQPlayerDisplayObject* actor = show.p.RenderAndFindActor(&renderer, 2);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->GetName(), VQString(u"VQA2"));
    // Actor 2 stands on the stage after the second and the third scene only.
    EXPECT_FALSE(show.root->HasPointPreview(show.root));
    EXPECT_FALSE(show.root->HasPointPreview(show.Scene(0)));
    ASSERT_TRUE(show.root->HasPointPreview(show.Scene(1)));
    ASSERT_TRUE(show.root->HasPointPreview(show.Scene(2)));
    EXPECT_TRUE(MatchesPicture(*show.root->GetPointPreview(show.Scene(1)), "preview_scene2"));
    EXPECT_TRUE(MatchesPicture(*show.root->GetPointPreview(show.Scene(2)), "preview_scene3"));
    // The act adds actor 2: its strip is drawn again.
    EXPECT_TRUE(show.act->GetStripImage().IsValid());
    EXPECT_EQ(show.p.GetRunFlags(), 0u);
}

// (Called here outside the preview renderings' frame, so only which strips are drawn is
// looked at, not their pictures.)
TEST_F(PreviewsRenderTest, SectionPreviewsForAnActorAreTheStripsOfTheActsThatAddIt) {
    EXPECT_EQ(show.p.RenderSectionPreviewsForActor(&renderer, 7), 0);  // no act adds actor 7
    EXPECT_FALSE(show.act->GetStripImage().IsValid());
    EXPECT_EQ(show.p.RenderSectionPreviewsForActor(&renderer, 1), 1);
    EXPECT_TRUE(show.act->GetStripImage().IsValid());
    // An act that has its strip is not drawn again; for 0 every act lacking one is.
    EXPECT_EQ(show.p.RenderSectionPreviewsForActor(&renderer, 1), 0);
    show.act->FreeStrips();
    EXPECT_EQ(show.p.RenderSectionPreviewsForActor(&renderer, 0), 1);
}

// Without the mend an undo that took the presentation back to another scene left the
// stage showing the scene it came from, and the previews cleared since then missing.
TEST_F(PreviewsRenderTest, UndoingAMoveToAnotherSceneDrawsItsStageAndItsPreviewsAgain) {
    VQUndoHistory history(100);
    history.Activate();
    show.p.SetCurrentPlaybackPoint(show.PointOf(show.Scene(1)));
    show.p.RefreshStage(&renderer, true, false);
    ASSERT_EQ(Actors(), 2);
    VQBeginUndoTransaction(u"scene");
    show.p.SetCurrentPlaybackPoint(show.PointOf(show.Scene(2)));
    VQEndUndoTransaction();
    show.p.RefreshStage(&renderer, true, false);
    ASSERT_EQ(Actors(), 1);
    show.p.InvalidateActorPreviews(-1, true);

    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(show.p.GetCurrentPlaybackPoint(), show.PointOf(show.Scene(1)));
    EXPECT_EQ(Actors(), 2);
    EXPECT_TRUE(MatchesPicture(StagePicture(), "stage_scene2"));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(show.root->HasPointPreview(show.root->GetPointByIndex(i))) << i;
    EXPECT_EQ(show.p.GetRunFlags(), 0u);

    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_EQ(Actors(), 1);
    history.Deactivate();
}

// An actor taken off the stage at a scene: its actions after that scene go, and the
// scene's preview is to be drawn again.
TEST_F(PreviewsRenderTest, ClearingAnActorAfterASceneRemovesItsLaterActions) {
    ASSERT_EQ(show.p.RenderPreviews(&renderer, false, false), 4);
    show.p.SetCurrentPlaybackPoint(show.PointOf(show.Scene(0)));
    ASSERT_EQ(show.Scene(2)->GetActions()->GetCount(), 1);
    show.p.RemoveActorActionsFromCurrent(1);
    EXPECT_EQ(show.Scene(2)->GetActions()->GetCount(), 0);
    EXPECT_EQ(show.Scene(0)->GetActions()->GetCount(), 1);
    EXPECT_FALSE(show.root->HasPointPreview(show.Scene(0)));
    show.p.FreePointPreviews();
}

// On the 16:9 aspect the previews are 256 x 144 and show the whole wide stage.
TEST_F(PreviewsRenderTest, WideAspectPreviewsKeepTheStagesProportions) {
    VQPresentationAspect wide;
    wide.SetSizeTwips(16000, 9000);
    show.p.SetAspect(wide);
    renderer.SetMovieBounds(VQRect(0, 0, 16000, 9000));
    ASSERT_EQ(show.p.RenderPreviews(&renderer, false, false), 4);
    VQMemoryDIB* preview = show.root->GetPointPreview(show.Scene(1));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetWidth(), 256);
    EXPECT_EQ(preview->GetHeight(), 144);
    EXPECT_TRUE(MatchesPicture(*preview, "preview_wide_scene2"));
}

TEST_F(PreviewsRenderTest, OnlyTheMissingPreviewsAreDrawnAgain) {
    ASSERT_EQ(show.p.RenderPreviews(&renderer, false, false), 4);
    // Actor 2 changed: the scenes that hold it lose their previews.
    EXPECT_EQ(show.p.InvalidateActorPreviews(2, true), 2);
    EXPECT_EQ(show.p.RenderPreviews(&renderer, false, false), 2);
    EXPECT_TRUE(MatchesPicture(*show.root->GetPointPreview(show.Scene(2)), "preview_scene3"));
    // The current act only: from its first point.
    show.p.InvalidateActorPreviews(-1, true);
    show.p.SetCurrentPlaybackPoint(show.PointOf(show.Scene(0)));
    EXPECT_EQ(show.p.RenderPreviews(&renderer, true, false), 4);
    EXPECT_TRUE(MatchesPicture(*show.root->GetPointPreview(show.Scene(1)), "preview_scene2"));
}

TEST_F(PreviewsRenderTest, RefreshingTheStageShowsTheCurrentScene) {
    show.p.SetCurrentPlaybackPoint(show.PointOf(show.Scene(1)));
    show.p.RefreshStage(&renderer, true, true);
    EXPECT_EQ(Actors(), 2);
    EXPECT_TRUE(MatchesPicture(StagePicture(), "stage_scene2"));
    // Outside a show the picture became the scene's preview (fitted to the preview size).
    VQMemoryDIB* preview = show.root->GetPointPreview(show.Scene(1));
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(MatchesPicture(*preview, "captured_scene2"));
    EXPECT_EQ(show.p.GetRunFlags() & VQPresentation::kRunPointInProgress, 0u);

    // Without draw the scene's actions are armed for a live run instead.
    show.p.SetCurrentPlaybackPoint(show.PointOf(show.Scene(2)));
    show.p.RefreshStage(&renderer, false, true);
    EXPECT_NE(show.p.GetRunFlags() & VQPresentation::kRunPointInProgress, 0u);
    EXPECT_EQ(Actors(), 2);  // the scene's own removal has not run yet
}

TEST_F(PreviewsRenderTest, PublishedPreviewsGoIntoTheChainAndTheDictionary) {
    VQRenderDictionary* dictionary = VQNewMovieDictionary();
    const int before = dictionary->GetDefinitionCount();
    // Scales of 0 export nothing, but the chain's own pictures are drawn.
    show.p.CreatePointPreviews(&renderer, dictionary, 0, 0, false);
    EXPECT_EQ(dictionary->GetDefinitionCount(), before);
    VQPresentationPlaybackPoint* second = show.PointOf(show.Scene(1));
    ASSERT_TRUE(second->GetPreview().IsValid());
    // Drawn at the view's size, whatever the placements hold.
    EXPECT_EQ(second->GetPreview().GetWidth(), 200);
    EXPECT_TRUE(MatchesPicture(second->GetPreview(), "stage_scene2"));
    EXPECT_FALSE(show.root->GetPointPreview(show.Scene(1)) && show.root->GetPointPreview(show.Scene(1))->IsValid());
    EXPECT_EQ(show.p.GetRunFlags(), 0u);

    show.p.CreatePointPreviews(&renderer, dictionary, 0.5, 1, false);
    VQString id;
    second->GetId().Format(&id);
    EXPECT_NE(dictionary->FindByName(VQString(u"__VQPP-") + id), nullptr);
    EXPECT_NE(dictionary->FindByName(VQString(u"__VQPPV-") + id), nullptr);
    dictionary->Release();
}

// A branch's previews start from the stage of the scene it leaves from: what the main
// line brought on after that scene is not in them.
TEST_F(PreviewsRenderTest, BranchPreviewsShowOnlyTheirOwnWay) {
    VQPresentationSection* side = show.p.AddNewSection();
    side->AddNewPoint();
    VQPresentationLayout* branch = show.root->AddNewLayoutToContext(show.Scene(0), side);
    ASSERT_NE(branch, nullptr);
    PreviewsPanel(show.p, side->GetPointAt(0), 3, u"VQAddActor", 580, 150);
    show.p.RebuildPlaybackChain();
    ASSERT_EQ(show.p.RenderPreviews(&renderer, false, false), 6);
    VQMemoryDIB* preview = branch->GetPointPreview(side->GetPointAt(0));
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(MatchesPicture(*preview, "preview_branch1"));
    // The main line's pictures are those of the show without the branch.
    EXPECT_TRUE(MatchesPicture(*show.root->GetPointPreview(show.Scene(2)), "preview_scene3"));
}

// A published branch's picture is the stage as it is rebuilt at the branch's scene: the
// line before it is replayed only from where the actors still on the stage came on, for
// those actors (it used to replay the whole line before every branch).
TEST_F(PreviewsRenderTest, APublishedBranchPictureIsItsStageRebuiltThere) {
    VQPresentationSection* side = show.p.AddNewSection();
    side->AddNewPoint();
    VQPresentationLayout* branch = show.root->AddNewLayoutToContext(show.Scene(2), side);
    ASSERT_NE(branch, nullptr);
    PreviewsPanel(show.p, side->GetPointAt(0), 3, u"VQAddActor", 580, 150);
    show.p.RebuildPlaybackChain();
    VQPresentationPlaybackPoint* branchPoint = show.p.GetHeadPoint()->FindByPointAndLayout(side->GetPointAt(0), branch);
    ASSERT_NE(branchPoint, nullptr);

    show.p.CreatePointPreviews(&renderer, nullptr, 0, 0, false);
    ASSERT_TRUE(branchPoint->GetPreview().IsValid());
    VQMemoryDIB published;
    published.CopyFrom(branchPoint->GetPreview());

    show.p.SetCurrentPlaybackPoint(branchPoint);
    show.p.RefreshStage(&renderer, true, true);
    EXPECT_EQ(Actors(), 2);  // the second panel and the branch's own; the first has left
    const VQMemoryDIB& stage = StagePicture();
    ASSERT_EQ(published.GetWidth(), stage.GetWidth());
    ASSERT_EQ(published.GetHeight(), stage.GetHeight());
    int differing = 0;
    for (int32_t y = 0; y < stage.GetHeight(); ++y)
        differing += std::memcmp(published.GetRow(y), stage.GetRow(y), size_t(stage.GetWidth()) * 4) != 0;
    EXPECT_EQ(differing, 0);
}

// The strip shows the act's first three scenes: a change to the fourth leaves it alone.
TEST_F(PreviewsRenderTest, TheActStripIsRedrawnForItsFirstThreeScenesOnly) {
    show.act->AddNewPoint();
    show.p.RebuildPlaybackChain();
    show.p.SetCurrentPlaybackPoint(show.PointOf(show.Scene(0)));
    show.p.RenderLayoutPreview(&renderer, false, nullptr);
    ASSERT_TRUE(show.act->GetStripImage().IsValid());
    int redrawn = 0;
    struct StripListener : VQChangeListener {
        int* count;
        explicit StripListener(int* c) : count(c) {}
        void OnChange(VQChangeObject*, int code, void*) override { *count += code == VQPresentationSection::kChangeStrip; }
    } listener(&redrawn);
    show.act->AddListener(&listener);
    show.p.RenderLayoutPreview(&renderer, false, show.Scene(3));
    EXPECT_EQ(redrawn, 0);
    show.p.RenderLayoutPreview(&renderer, true, show.Scene(2));
    EXPECT_EQ(redrawn, 1);
    EXPECT_TRUE(MatchesPicture(show.act->GetStripImage(), "strip_act"));
    show.act->RemoveListener(&listener);
    // Re-applied at the current point afterwards: the first scene's panel.
    EXPECT_EQ(Actors(), 1);
    EXPECT_EQ(show.p.GetRunFlags(), 0u);
}

// StartFromBeginning shows the head's next point, or the head alone when asked.
TEST_F(PreviewsRenderTest, StartingFromTheBeginningShowsTheFirstScene) {
    show.p.SetCurrentPlaybackPoint(show.PointOf(show.Scene(2)));
    show.p.StartFromBeginning(&renderer, false);
    EXPECT_EQ(show.p.GetCurrentPlaybackPoint(), show.PointOf(show.Scene(0)));
    EXPECT_EQ(Actors(), 1);
    show.p.StartFromBeginning(&renderer, true);
    EXPECT_EQ(show.p.GetCurrentPlaybackPoint(), show.p.GetHeadPoint());
    EXPECT_EQ(Actors(), 0);
}

// The mixer is silent while previews are drawn and as it was afterwards; a stage armed
// for a live run stays silent until the scene's actions are done.
TEST(PreviewsMuteTest, TheMixerComesBackWhenTheSceneIsDone) {
    VQPresentationHarness harness;
    ASSERT_TRUE(harness.OpenTheme(VQPresentationHarness::ThemePath("plain")));
    VQHarnessScene first;
    VQHarnessAction enter;
    enter.x = 400;
    enter.y = 300;
    enter.seconds = 0.5;
    first.actions.push_back(enter);
    ASSERT_TRUE(harness.Load({first, VQHarnessScene()}));
    VQRenderSoundMixerServices* mixer = harness.InstallMuteMixer();
    VQPresentation* p = harness.Presentation();
    VQPresentationRenderer& renderer = harness.Renderer();
    p->SetCurrentPlaybackPoint(p->GetHeadPoint());

    for (bool muted : {false, true}) {
        mixer->SetMuted(muted);
        p->CreatePointPreviews(&renderer, nullptr, 0, 0, false);
        EXPECT_EQ(mixer->IsMuted(), muted);
        p->RefreshStage(&renderer, true, false);
        EXPECT_EQ(mixer->IsMuted(), muted);
    }
    mixer->SetMuted(false);
    p->RefreshStage(&renderer, false, false);
    EXPECT_TRUE(mixer->IsMuted());
    EXPECT_NE(p->GetRunFlags() & VQPresentation::kRunPointInProgress, 0u);
    // The panel fades in over half a second, then reports: the scene is done.
    harness.Run(1500);
    EXPECT_EQ(p->GetRunFlags() & VQPresentation::kRunPointInProgress, 0u);
    EXPECT_FALSE(mixer->IsMuted());
}

// Previews of every hostile theme's scenes are drawn and the player is given back as it
// was: actions that never report, actors without an interval id, a frame script that
// never ends (stopped by the script time limit).
TEST(PreviewsHostileTest, HostileThemesStillGiveEveryScenePicture) {
    const struct {
        const char* theme;
        const char16_t* actor;
    } themes[] = {{"missing_functions", u"BareActor"},
                  {"no_interval_id", u"LoneActor"},
                  {"cycle_next", u"QuickActor"},
                  {"endless_frame", u"EndlessActor"}};
    const auto savedLimit = VQActionEngine::Get().GetTimeLimit();
    VQActionEngine::Get().SetTimeLimit(std::chrono::milliseconds(100));
    for (const auto& t : themes) {
        SCOPED_TRACE(t.theme);
        VQPresentationHarness h;
        ASSERT_TRUE(h.OpenTheme(VQPresentationHarness::ThemePath(t.theme)));
        VQHarnessScene enter;
        VQHarnessAction add;
        add.symbol = t.actor;
        add.x = 400;
        add.y = 300;
        enter.actions = {add};
        VQHarnessScene leave;
        VQHarnessAction remove = add;
        remove.name = u"VQRemoveActor";
        leave.actions = {remove};
        ASSERT_TRUE(h.Load({enter, leave}));
        VQPresentation* p = h.Presentation();
        VQRenderDictionary* dictionary = VQNewMovieDictionary();
        p->CreatePointPreviews(&h.Renderer(), dictionary, 0.25, 0, false);
        int pictures = 0;
        p->GetHeadPoint()->ForEach([&pictures](VQPresentationPlaybackPoint* point) {
            pictures += point->GetPreview().IsValid();
        });
        EXPECT_EQ(pictures, 2);
        EXPECT_EQ(p->GetRunFlags(), 0u);
        dictionary->Release();
        h.Run(200);
    }
    VQActionEngine::Get().SetTimeLimit(savedLimit);
}

TEST_F(PreviewsRenderTest, NothingToDrawWithoutAChain) {
    PresentationHolder empty;
    renderer.SetPresentation(&*empty);
    EXPECT_EQ(empty->RenderPreviews(&renderer, false, true), 0);
    VQRenderDictionary* dictionary = VQNewMovieDictionary();
    empty->CreatePointPreviews(&renderer, dictionary, 1, 1, false);
    EXPECT_EQ(dictionary->GetDefinitionCount(), 1);
    dictionary->Release();
    EXPECT_EQ(empty->RenderAndFindActor(&renderer, 1), nullptr);
    EXPECT_EQ(empty->CopyPlaybackChain(), nullptr);
    EXPECT_EQ(empty->GetRunFlags(), 0u);
}

}  // namespace
