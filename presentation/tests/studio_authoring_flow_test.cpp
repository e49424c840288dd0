// The authoring flow the Studio drives, in code: acts, scenes and a branch made by the
// Studio's presentation, actor actions added from a design element, actors closed where
// the next act starts, an element's lifetime pasted, the Publish mode entered and left;
// then the scene code generated for the sample theme and the show played headless.

#include <gtest/gtest.h>

#include "presentation/publish/VQSceneCodeGenerator.h"
#include "presentation/studio/VQCPresentationPointAction.h"
#include "presentation/testing/VQPresentationHarness.h"
#include "presentation/tests/document_fixture.h"
#include "presentation/tests/studio_test_support.h"
#include "swf/core/VQRenderDictionary.h"

using namespace pres_test;
using namespace studio_test;

namespace {

VQPresentationSection* NewStudioAct(VQCPresentation& p, const char16_t* name, int scenes) {
    VQPresentationSection* act = p.AddNewSection();
    act->SetName(name);
    for (int i = 0; i < scenes; ++i) {
        VQPresentationPoint* scene = p.CreatePoint();
        act->AddPoint(scene);
        scene->Release();
    }
    return act;
}

// The actions of a point in the order they run (oldest first).
std::vector<std::string> ActionsOf(VQPresentationPlaybackPoint* point) {
    std::vector<std::string> out;
    VQPresentationPointActionList* actions = point->GetActions();
    for (VQPosition pos = actions->GetTailPosition(); pos;) {
        auto* action = static_cast<VQPresentationPointAction*>(actions->GetPrev(pos));
        out.push_back(action->GetActionName().ToUtf8() + " " + std::to_string(action->GetActorId()));
    }
    return out;
}

}  // namespace

TEST(StudioAuthoringFlow, ActsScenesABranchAndPastedActionsPublishAndPlay) {
    AssetPool assets;
    FakeAsset* panel = assets.Make(VQPresentationAsset::kKindDesignElement, u"PlainPanel");
    StudioHolder h;
    VQCPresentation& p = *h;
    p.SetActNameFormat(VQString(u"Act %d"));
    VQPresentationLayout* first = p.GetRootLayout();
    // Act 1: its own point and two scenes; act 2 follows with one scene; a branch of one
    // scene leaves from act 1's first scene.
    ASSERT_NE(p.AppendPoint(), nullptr);
    VQPresentationLayout* second = first->AppendChildForSection(NewStudioAct(p, u"Act 2", 1));
    VQPresentationLayout* branch = first->AddNewLayoutToContext(first->GetPointByIndex(1), NewStudioAct(p, u"Side", 1));
    ASSERT_NE(second, nullptr);
    ASSERT_NE(branch, nullptr);
    p.RebuildPlaybackChain();

    // Actor 1 enters at scene 1 and stays; actor 2 enters at scene 2.
    p.SetCurrentPoint(first, first->GetPointByIndex(1));
    VQCPresentationPointAction* enter1 = p.AddActorAction(1, panel, VQString(u"VQAddActor"), VQString(u"VQA1"), 0);
    ASSERT_NE(enter1, nullptr);
    p.SetCurrentPoint(first, first->GetPointByIndex(2));
    ASSERT_NE(p.AddActorAction(2, panel, VQString(u"VQAddActor"), VQString(u"VQA2"), 0), nullptr);
    // Both leave where act 2 starts.
    p.CloseActorsAtLayoutStart(second, false);
    EXPECT_EQ(second->GetActions()->GetCount(), 2);

    // Actor 1's lifetime copied and pasted into the branch as a new actor.
    p.SetCurrentPoint(first, first->GetPointByIndex(1));
    const Bytes lifetime = StoreWith([&](VQArchive& ar) { p.WriteActorState(ar, 1); });
    VQPresentationPlaybackPoint* copied = nullptr;
    LoadWith(lifetime, [&](VQArchive& ar) { copied = VQPresentationPlaybackPoint::ReadChain(ar); });
    ASSERT_NE(copied, nullptr);
    p.SetCurrentPoint(branch, branch->GetPointByIndex(1));
    const uint32_t pastedActor = p.GetNextID();
    ASSERT_TRUE(p.PasteActions(copied));
    delete copied;
    EXPECT_NE(branch->GetPointByIndex(1)->FindActionOfActor(int32_t(pastedActor)), nullptr);

    // Publish and back: the scene being edited comes back.
    const VQUniqueID editing = p.GetCurrentPlaybackPoint()->GetId();
    ASSERT_TRUE(p.SetOperatingMode(VQCPresentation::kModePresentation));
    ASSERT_TRUE(p.SetOperatingMode(VQCPresentation::kModePublish));
    ASSERT_TRUE(p.SetOperatingMode(VQCPresentation::kModePresentation));
    EXPECT_EQ(p.GetCurrentPlaybackPoint()->GetId(), editing);

    // The chain as authored: act 1's line, act 2, and the branch at scene 1.
    VQPresentationPlaybackPoint* head = p.GetHeadPoint();
    ASSERT_NE(head, nullptr);
    VQPresentationPlaybackPoint* scene1 = head->GetNext();
    VQPresentationPlaybackPoint* scene2 = scene1->GetNext();
    VQPresentationPlaybackPoint* act2 = scene2->GetNext();
    ASSERT_NE(act2, nullptr);
    EXPECT_EQ(ActionsOf(scene1), (std::vector<std::string>{"VQAddActor 1"}));
    EXPECT_EQ(ActionsOf(scene2), (std::vector<std::string>{"VQAddActor 2"}));
    EXPECT_EQ(ActionsOf(act2).size(), 2u);
    ASSERT_EQ(scene1->GetBranchCount(), 1);

    // Published for the sample theme: the generator makes every scene's class.
    VQRenderDictionary* dictionary = VQReadMovieDictionary(VQPresentationHarness::ThemePath("plain"));
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(VQSceneCodeGenerator::GenerateSceneCode(head, p.GetOptions(), dictionary),
              VQSceneCodeGenerator::kGenerated);
    dictionary->Release();

    // Played headless: every actor's actions come in the order they were authored.
    VQPresentationHarness show;
    ASSERT_TRUE(show.OpenTheme(VQPresentationHarness::ThemePath("plain")));
    ASSERT_TRUE(show.LoadChain(head, VQPresentation::kOptionClickToAdvance));
    show.Play();
    show.Trace().clear();
    std::vector<std::string> scenes;
    for (int i = 0; i < 4; ++i) {
        show.Run(1500);
        scenes.push_back(show.CurrentName());
        show.Key(32, 32);
    }
    // Actor 1 enters at scene 1, actor 2 at scene 2, and both leave as act 2 starts.
    EXPECT_EQ(show.Trace(), (std::vector<std::string>{"constructed VQA1", "interval VQA1 1 false", "done VQA1 1",
                                                      "constructed VQA2", "interval VQA2 2 false", "done VQA2 2",
                                                      "done VQA2 3", "done VQA1 4"}));

    // Into the branch from scene 1: the pasted actor enters there.
    VQPresentationHarness side;
    ASSERT_TRUE(side.OpenTheme(VQPresentationHarness::ThemePath("plain")));
    ASSERT_TRUE(side.LoadChain(head, VQPresentation::kOptionClickToAdvance));
    side.Play();
    side.Run(1500);
    side.Trace().clear();
    EXPECT_TRUE(side.Key(13, 13));
    side.Run(1500);
    side.Key(32, 32);
    side.Run(1500);
    side.Key(32, 32);
    side.Run(1500);
    side.Key(32, 32);
    side.Run(1500);
    // The copy plays under its own actor's clip, with the copied actions.
    const std::string clip = "VQA" + std::to_string(pastedActor);
    EXPECT_EQ(side.Trace(), (std::vector<std::string>{"constructed " + clip, "interval " + clip + " 1 false",
                                                      "done " + clip + " 1", "done " + clip + " 4"}));
}
