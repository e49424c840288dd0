// Point actions on the stage of the sample theme and of the hostile themes: running one
// action, predecessors, excluded actors, the completion reports, and shows that end or go
// on but never hang.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "player/display/VQPlayerMovieClip.h"
#include "player/display/VQRenderDisplayList.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/testing/VQPresentationHarness.h"
#include "script/exec/VQActionEngine.h"
#include "script/exec/VQActionValueList.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/value/VQActionErrors.h"

namespace {

VQHarnessAction StageAction(const char16_t* name, int32_t actor, const char16_t* symbol = u"PlainPanel") {
    VQHarnessAction action;
    action.name = name;
    action.actorId = actor;
    action.symbol = symbol;
    action.seconds = 0.1;
    action.depth = actor;
    return action;
}

// The point's actions, oldest first.
std::vector<VQPresentationPointAction*> StageActionsOf(VQPresentationPlaybackPoint* point) {
    std::vector<VQPresentationPointAction*> out;
    for (VQUndoObject* element : *point->GetActions()) out.insert(out.begin(), static_cast<VQPresentationPointAction*>(element));
    return out;
}

bool StageHasActor(VQPresentationHarness& h, const char16_t* name) {
    VQRenderActionObject value;
    VQRenderActionMovieClipEx* stage = h.Renderer().GetPresentationClip();
    return stage && stage->GetMember(name, value) && VQRenderActionMovieClipEx::From(&value);
}

int StageStackCount(VQPresentationHarness& h) { return h.Renderer().GetContext().GetStack().GetTotalCount(); }

// A theme's setInterval that throws whatever it is given.
void StageThrowingSetInterval(VQRenderActionContext&, int) { throw VQActionThrow(VQRenderActionObject(u"no intervals")); }

}  // namespace

TEST(StageActions, AnAddActionsIntervalCallLeavesNoArgumentsOnAnyStack) {
    // The add action hands its five arguments to the theme's setInterval; whether the call
    // cannot run, runs on another show's player or throws, none stays behind.
    enum Case { kClipWithoutPlayer, kClipOfAnotherShow, kThrowingSetInterval };
    for (Case c : {kClipWithoutPlayer, kClipOfAnotherShow, kThrowingSetInterval}) {
        SCOPED_TRACE(int(c));
        VQPresentationHarness h, other;
        ASSERT_TRUE(h.OpenTheme(VQPresentationHarness::ThemePath("plain")));
        ASSERT_TRUE(other.OpenTheme(VQPresentationHarness::ThemePath("plain")));
        VQHarnessScene scene;
        scene.actions = {StageAction(u"VQAddActor", 1)};
        ASSERT_TRUE(h.Load({scene}));
        VQPresentation* p = h.Presentation();
        VQPresentationPointAction* add = StageActionsOf(p->GetHeadPoint())[0];
        p->ResetPointActions(&h.Renderer(), p->GetHeadPoint(), true);

        VQRenderActionMovieClipEx* clip =
            VQRenderActionMovieClipEx::CreateDetached(c == kClipOfAnotherShow ? &other.Renderer() : &h.Renderer());
        VQRenderActionObject holdClip(clip);
        clip->SetMember(u"mSequenceIntervalID", VQRenderActionObject(-1.0));
        if (c == kClipWithoutPlayer) clip->SetOwner(nullptr);
        if (c == kThrowingSetInterval) {
            VQRenderActionObject thrower;
            thrower.SetNative(StageThrowingSetInterval);
            // The global is read-only; a theme clears that first (ASSetPropFlags).
            h.Renderer().GetGlobalObject()->SetMember(u"setInterval", thrower, kMemberOverrideReadOnly);
        }
        const int before = StageStackCount(h), otherBefore = StageStackCount(other);
        p->CallActorAction(&h.Renderer(), clip, add, true);
        EXPECT_EQ(StageStackCount(h), before);
        EXPECT_EQ(StageStackCount(other), otherBefore);
        // The action started; without an interval started it waits for nothing.
        EXPECT_TRUE(add->GetStateFlags() & VQPresentationPointAction::kStateStarted);
        if (c != kClipOfAnotherShow) {
            EXPECT_FALSE(add->GetStateFlags() & VQPresentationPointAction::kStateWaiting);
        }
        holdClip.SetUndefined();
    }
}

TEST(StageActions, AnExcludedActorEntersNothingButItsActionStarts) {
    VQPresentationHarness h;
    ASSERT_TRUE(h.OpenTheme(VQPresentationHarness::ThemePath("plain")));
    VQHarnessScene scene;
    scene.actions = {StageAction(u"VQAddActor", 1), StageAction(u"VQAddActor", 2)};
    ASSERT_TRUE(h.Load({scene}));
    VQPresentation* p = h.Presentation();
    p->AddActor(1);
    p->ToggleActorFlags(1, VQPresentation::kActorExcluded);
    p->ApplyCurrentPoint(&h.Renderer(), true, nullptr);
    EXPECT_FALSE(StageHasActor(h, u"VQA1"));
    EXPECT_TRUE(StageHasActor(h, u"VQA2"));
    for (VQPresentationPointAction* action : StageActionsOf(p->GetHeadPoint()))
        EXPECT_TRUE(action->GetStateFlags() & VQPresentationPointAction::kStateStarted) << action->GetActorId();
}

TEST(StageActions, AnActionWaitsForItsPredecessorToStart) {
    VQPresentationHarness h;
    ASSERT_TRUE(h.OpenTheme(VQPresentationHarness::ThemePath("plain")));
    VQHarnessScene scene;
    scene.actions = {StageAction(u"VQAddActor", 1), StageAction(u"VQAddActor", 2)};
    scene.actions[1].predecessorIndex = 0;
    ASSERT_TRUE(h.Load({scene}));
    VQPresentation* p = h.Presentation();
    VQPresentationPlaybackPoint* point = p->GetHeadPoint();
    p->ResetPointActions(&h.Renderer(), point, true);
    const std::vector<VQPresentationPointAction*> actions = StageActionsOf(point);
    ASSERT_EQ(actions[1]->GetPredecessor(), actions[0]);
    p->RunAction(&h.Renderer(), actions[1], true);
    EXPECT_TRUE(actions[0]->GetStateFlags() & VQPresentationPointAction::kStateStarted);
    EXPECT_FALSE(actions[1]->GetStateFlags() & VQPresentationPointAction::kStateStarted);
    // The stage rebuilt replays both, in order.
    p->ApplyCurrentPoint(&h.Renderer(), true, nullptr);
    EXPECT_TRUE(StageHasActor(h, u"VQA1"));
    EXPECT_TRUE(StageHasActor(h, u"VQA2"));
}

TEST(StageActions, TheThemesReportFinishesItsActionByTheArgumentsObject) {
    VQPresentationHarness h;
    ASSERT_TRUE(h.OpenTheme(VQPresentationHarness::ThemePath("plain")));
    VQHarnessScene first, second;
    first.actions = {StageAction(u"VQAddActor", 1)};
    second.actions = {StageAction(u"VQRemoveActor", 1)};
    second.actions[0].targetPath = u"VQA1";
    ASSERT_TRUE(h.Load({first, second}));
    h.Play();
    h.Run(500);
    VQPresentation* p = h.Presentation();
    VQPresentationPointAction* add = StageActionsOf(p->GetHeadPoint())[0];
    EXPECT_EQ(add->GetStateFlags() & 7, VQPresentationPointAction::kStateStarted | VQPresentationPointAction::kStateFinished);
    // The actor's bounds are kept with the finished add action.
    EXPECT_NE(add->GetActorRect()[0], VQPresentationPointAction::kNoRect);
    EXPECT_TRUE(StageHasActor(h, u"VQA1"));
    // A report of anything else finishes nothing that still stands.
    p->SetRunFlags(p->GetRunFlags() | VQPresentation::kRunPointInProgress);
    VQRenderActionObject actor;
    h.Renderer().GetPresentationClip()->GetMember(u"VQA1", actor);
    EXPECT_TRUE(p->OnSequenceCallback(&h.Renderer(), &actor, VQRenderActionObject(1.0)));
    EXPECT_FALSE(p->GetRunFlags() & VQPresentation::kRunPointInProgress);
    // The remove action leaves the stage without the actor.
    h.Key(39);
    h.Run(100);
    EXPECT_EQ(h.CurrentName(), "S2");
    EXPECT_FALSE(StageHasActor(h, u"VQA1"));
}

TEST(StageActions, AnAddActionWithoutAnIntervalDoesNotHoldUpItsFollowers) {
    // The actor of this theme has no "mSequenceIntervalID": no interval starts, so the add
    // action must not wait for one; the remove action that follows it runs.
    VQPresentationHarness h;
    ASSERT_TRUE(h.OpenTheme(VQPresentationHarness::ThemePath("no_interval_id")));
    VQHarnessScene scene;
    scene.delay = 0;
    scene.actions = {StageAction(u"VQAddActor", 1, u"LoneActor"), StageAction(u"VQRemoveActor", 1, u"LoneActor")};
    scene.actions[1].predecessorIndex = 0;
    VQHarnessScene last;
    ASSERT_TRUE(h.Load({scene, last}));
    h.Play();
    h.Run(500);
    const std::vector<VQPresentationPointAction*> actions = StageActionsOf(h.Presentation()->GetHeadPoint());
    EXPECT_FALSE(actions[0]->GetStateFlags() & VQPresentationPointAction::kStateWaiting);
    EXPECT_TRUE(actions[1]->GetStateFlags() & VQPresentationPointAction::kStateStarted);
}

TEST(StageActions, TheStageKeepsTheThemesGlobalClassesAcrossRebuilds) {
    VQPresentationHarness h;
    ASSERT_TRUE(h.OpenTheme(VQPresentationHarness::ThemePath("plain")));
    VQHarnessScene scene;
    scene.actions = {StageAction(u"VQAddActor", 1)};
    ASSERT_TRUE(h.Load({scene, scene}));
    for (int i = 0; i < 3; ++i) h.Presentation()->ApplyCurrentPoint(&h.Renderer(), true, nullptr);
    h.Play();
    h.Run(300);
    h.Stop();
    VQRenderActionObject cls;
    EXPECT_TRUE(h.Renderer().GetGlobalObject()->GetMember(u"PlainActor", cls));
    EXPECT_TRUE(cls.Dereference()->IsFunction());
    // The actors made after the rebuilds are still of the theme's class.
    VQRenderActionObject actor, fade;
    ASSERT_TRUE(h.Renderer().GetPresentationClip()->GetMember(u"VQA1", actor));
    EXPECT_TRUE(actor.Dereference()->GetMember(u"StartFade", fade));
}

// Every hostile theme: a show of its actor plays, takes keys and stops; the ticks are
// bounded, so a show that cannot go on simply stays.
TEST(StageActions, HostileThemesNeverHangTheShow) {
    struct Hostile {
        const char* theme;
        const char16_t* actor;
    };
    const Hostile themes[] = {{"missing_functions", u"BareActor"},
                              {"no_interval_id", u"LoneActor"},
                              {"cycle_next", u"QuickActor"},
                              {"endless_frame", u"EndlessActor"}};
    const auto savedLimit = VQActionEngine::Get().GetTimeLimit();
    VQActionEngine::Get().SetTimeLimit(std::chrono::milliseconds(100));
    for (const Hostile& t : themes) {
        SCOPED_TRACE(t.theme);
        VQPresentationHarness h;
        ASSERT_TRUE(h.OpenTheme(VQPresentationHarness::ThemePath(t.theme)));
        VQHarnessScene scene;
        scene.delay = 0;
        scene.actions = {StageAction(u"VQAddActor", 1, t.actor)};
        VQHarnessScene leave;
        leave.delay = -1;
        leave.actions = {StageAction(u"VQRemoveActor", 1, t.actor), StageAction(u"VQAddSound", 2, u"")};
        leave.actions[1].name = u"VQAddSound";
        ASSERT_TRUE(h.Load({scene, leave, scene}));
        h.Play();
        h.Run(600);
        const std::string reached = h.CurrentName();
        EXPECT_TRUE(reached == "S1" || reached == "S2") << reached;
        for (uint16_t key : {39, 37, 45, 13, 46, 27, 39, 39}) {
            h.Key(key, key == 13 ? 13 : 0);
            h.Run(50);
        }
        h.Key(32, 32);
        h.Click(400, 300);
        h.Run(300);
        h.Stop();
        EXPECT_EQ(VQPresentationPlaybackPoint::GetAttachedCount(), 0u);
    }
    VQActionEngine::Get().SetTimeLimit(savedLimit);
}

TEST(StageActions, TheStageAtASceneHoldsOnlyTheActorsOnItThere) {
    // Every scene brings five actors and takes the five of the scene before away: the
    // stage rebuilt at a scene replays only what its own actors did.
    VQPresentationHarness h;
    ASSERT_TRUE(h.OpenTheme(VQPresentationHarness::ThemePath("plain")));
    std::vector<VQHarnessScene> show;
    for (int s = 0; s < 12; ++s) {
        VQHarnessScene scene;
        for (int k = 0; k < 5; ++k) scene.actions.push_back(StageAction(u"VQAddActor", 1 + s * 5 + k));
        for (int k = 0; k < 5 && s > 0; ++k) {
            VQHarnessAction remove = StageAction(u"VQRemoveActor", 1 + (s - 1) * 5 + k);
            const std::string digits = std::to_string(remove.actorId);
            remove.targetPath = u"VQA" + std::u16string(digits.begin(), digits.end());
            scene.actions.push_back(remove);
        }
        show.push_back(scene);
    }
    ASSERT_TRUE(h.Load(show));
    VQPresentation* p = h.Presentation();
    VQPresentationPlaybackPoint* last = p->GetHeadPoint();
    while (last->GetNext()) last = last->GetNext();
    p->SetCurrentPlaybackPoint(last);
    p->ApplyCurrentPoint(&h.Renderer(), true, nullptr);
    std::vector<std::string> names;
    h.Renderer().GetPresentationClip()->GetChildren().ForEachByDepth(
        [&names](VQPlayerDisplayObject& child) { names.push_back(child.GetName().ToUtf8()); });
    EXPECT_EQ(names, (std::vector<std::string>{"VQA56", "VQA57", "VQA58", "VQA59", "VQA60"}));
}
