// Actions that wait for another (their predecessor): whenever the predecessor leaves its
// scene, by any road, no action is left pointing at it, and an undo binds them again.

#include <gtest/gtest.h>

#include "foundation/undo/VQUndoHistory.h"
#include "foundation/undo/VQUndoManager.h"
#include "presentation/state/VQPresentationState.h"
#include "presentation/tests/document_fixture.h"

using namespace pres_test;

namespace {

void ExpectWaitsForNothing(const VQPresentationPointAction* action) {
    EXPECT_EQ(action->GetPredecessor(), nullptr);
    EXPECT_EQ(action->GetPredecessorActionId(), -1);
    EXPECT_EQ(action->GetPredecessorActorId(), -1);
}

}  // namespace

// Without the mend a follower on the same actor kept its pointer to the removed action,
// and its start time read the freed action (the sanitizer reported it).
TEST(ActionPredecessors, RemovingAnActionFreesTheActionsThatWaitedForIt) {
    FlatAct f(1);
    VQPresentationPointAction* first = AddAction(f.p, f.Scene(0), 1, u"VQAddActor", 2000, 100);
    VQPresentationPointAction* sameActor = AddAction(f.p, f.Scene(0), 1, u"VQTransformActor", 500, 100);
    VQPresentationPointAction* otherActor = AddAction(f.p, f.Scene(0), 2, u"VQAddActor", 100, 100);
    ASSERT_TRUE(sameActor->SetPredecessor(first));
    ASSERT_TRUE(otherActor->SetPredecessor(first));
    EXPECT_EQ(sameActor->GetStartTime(), 2000u);

    // No undo history holds it: the action is freed with its removal.
    ASSERT_TRUE(f.Scene(0)->RemoveAction(first));
    ExpectWaitsForNothing(sameActor);
    ExpectWaitsForNothing(otherActor);
    EXPECT_EQ(sameActor->GetStartTime(), 500u);
    EXPECT_EQ(otherActor->GetStartTime(), 100u);
}

// Without the mend the undo brought the action back without its followers' link, or
// (once the history let the action go) left them pointing at freed memory.
TEST(ActionPredecessors, UndoingTheRemovalBindsTheFollowersAgainAndRedoFreesThem) {
    VQUndoHistory history(100);
    history.Activate();
    {
        FlatAct f(1);
        VQPresentationPointAction* first = AddAction(f.p, f.Scene(0), 1, u"VQAddActor", 2000, 100);
        VQPresentationPointAction* follower = AddAction(f.p, f.Scene(0), 1, u"VQTransformActor", 500, 100);
        ASSERT_TRUE(follower->SetPredecessor(first));
        const int32_t firstId = first->GetActionId();

        VQBeginUndoTransaction(u"remove");
        ASSERT_TRUE(f.Scene(0)->RemoveAction(first));
        VQEndUndoTransaction();
        ExpectWaitsForNothing(follower);

        ASSERT_TRUE(VQUndoLastTransaction());
        EXPECT_EQ(follower->GetPredecessor(), first);
        EXPECT_EQ(follower->GetPredecessorActionId(), firstId);
        EXPECT_EQ(follower->GetStartTime(), 2000u);

        ASSERT_TRUE(VQRedoLastTransaction());
        ExpectWaitsForNothing(follower);
        // The history lets the removed action go; nothing refers to it any more.
        history.Clear();
        EXPECT_EQ(follower->GetStartTime(), 500u);
    }
    history.Deactivate();
}

// Without the mend an undo that took an action away (and the history then let go of it)
// left a pointer to it in the action that had been made to wait for it since.
TEST(ActionPredecessors, AnUndoThatTakesAnActionAwayLeavesNoPointerToIt) {
    VQUndoHistory history(100);
    history.Activate();
    {
        FlatAct f(1);
        VQPresentationPointAction* waiting = AddAction(f.p, f.Scene(0), 1, u"VQAddActor", 300, 100);
        VQBeginUndoTransaction(u"add");
        VQPresentationPointAction* added = AddAction(f.p, f.Scene(0), 2, u"VQAddActor", 900, 100);
        VQEndUndoTransaction();
        ASSERT_TRUE(waiting->SetPredecessor(added));  // a link no undo step records
        ASSERT_TRUE(VQUndoLastTransaction());
        EXPECT_EQ(waiting->GetPredecessor(), nullptr);
        ASSERT_TRUE(VQRedoLastTransaction());
        EXPECT_EQ(waiting->GetPredecessor(), added);
        ASSERT_TRUE(VQUndoLastTransaction());
        history.Clear();
        EXPECT_EQ(waiting->GetStartTime(), 300u);
    }
    history.Deactivate();
}

// Without the mend the pruning rebuild freed the transform of an actor that is on no
// stage while the add action waiting for it still pointed at it: the state's end time
// then read the freed action.
TEST(ActionPredecessors, APruningRebuildLeavesNoPointerToThePrunedAction) {
    FlatAct f(1);
    VQPresentationPointAction* stray = AddAction(f.p, f.Scene(0), 7, u"VQTransformActor", 1500, 100);
    VQPresentationPointAction* add = AddAction(f.p, f.Scene(0), 1, u"VQAddActor", 0, 200);
    ASSERT_TRUE(add->SetPredecessor(stray));
    f.p.RebuildPlaybackChain(nullptr, nullptr, true);
    ASSERT_EQ(f.Scene(0)->GetActions()->GetCount(), 1);
    ExpectWaitsForNothing(add);
    EXPECT_EQ(add->GetStartTime(), 0u);
}

// Without the mend a scene's "VQRemoveActor" action moved on to the next scene kept its
// pointer to a predecessor that went with the removed scene.
TEST(ActionPredecessors, AnActionMovedToAnotherSceneLeavesItsPredecessorBehind) {
    FlatAct f(3);
    AddAction(f.p, f.Scene(0), 1, u"VQAddActor");
    VQPresentationPointAction* fade = AddAction(f.p, f.Scene(1), 1, u"VQTransformActor", 1200, 100);
    VQPresentationPointAction* leave = AddAction(f.p, f.Scene(1), 1, u"VQRemoveActor", 0, 100);
    ASSERT_TRUE(leave->SetPredecessor(fade));
    f.p.RebuildPlaybackChain();
    VQPresentationPoint* next = f.Scene(2);
    f.act->RemovePoint(f.Scene(1));
    ASSERT_TRUE(next->GetActions()->Find(leave));
    ExpectWaitsForNothing(leave);
    EXPECT_EQ(leave->GetStartTime(), 0u);
}

// Without the mend removing an actor's actions everywhere left the other actors' actions
// that waited for them pointing at freed actions.
TEST(ActionPredecessors, RemovingAnActorFreesTheActionsOfOthersThatWaitedForIt) {
    FlatAct f(1);
    VQPresentationPointAction* first = AddAction(f.p, f.Scene(0), 3, u"VQAddActor", 800, 100);
    VQPresentationPointAction* other = AddAction(f.p, f.Scene(0), 4, u"VQAddActor", 10, 100);
    ASSERT_TRUE(other->SetPredecessor(first));
    f.p.RebuildPlaybackChain();
    ASSERT_TRUE(f.p.RemoveActor(3));
    ExpectWaitsForNothing(other);
    EXPECT_EQ(other->GetStartTime(), 10u);
}

// Without the mend a clone kept the original's predecessor pointer, into another list.
TEST(ActionPredecessors, ACopiedActionKeepsTheIdsButNotThePointer) {
    FlatAct f(1);
    VQPresentationPointAction* first = AddAction(f.p, f.Scene(0), 1, u"VQAddActor", 700, 100);
    VQPresentationPointAction* follower = AddAction(f.p, f.Scene(0), 1, u"VQTransformActor", 0, 100);
    ASSERT_TRUE(follower->SetPredecessor(first));
    VQPresentationPointAction* clone = follower->Clone();
    clone->AddRef();
    EXPECT_EQ(clone->GetPredecessor(), nullptr);
    EXPECT_EQ(clone->GetPredecessorActionId(), first->GetActionId());
    clone->Release();

    // A copied scene binds its copies to each other.
    VQPresentationPoint* copy = f.Scene(0)->Duplicate();
    VQPresentationPointActionList* copied = copy->GetActions();
    VQPresentationPointAction* copiedFollower = copied->GetActionAt(copied->Find(copied->GetAtIndex(0)));
    ASSERT_NE(copiedFollower->GetPredecessor(), nullptr);
    EXPECT_TRUE(copied->Find(copiedFollower->GetPredecessor()));
    EXPECT_EQ(copiedFollower->GetStartTime(), 700u);
    copy->Release();
}
