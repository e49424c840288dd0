// Stage states: the actors on the stage after each scene of a small sequence, front to
// back, with the scene's actions of each, computed from the scene before.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/tests/undo_test_support.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/state/VQPresentationState.h"

namespace {

using PA = VQPresentationPointAction;

// A scene's action list (newest at the head) that owns its actions.
class Scene {
public:
    Scene() {
        // The list is a plain member, so the reference taken here stays held for the scene's whole
        // life: balanced references taken and released by others cannot bring the count to zero.
        list.SetRefCounted();
        list.AddRef();
    }
    ~Scene() { list.RemoveAll(false); }
    // Adds the newest action of the scene.
    PA* Add(int32_t actor, const char16_t* name, int32_t depth, int32_t start = 0, int32_t duration = 0) {
        // Ids come from one counter shared by every Scene, so actions of different scenes in a
        // test never have the same id; the first one is 1.
        auto* action = new PA(actor, ++nextId, VQString(name), nullptr, nullptr);
        action->SetDepth(depth);
        action->SetStartTime(start);
        action->SetDuration(duration);
        action->SetSymbolName(VQString::Formatted(u"Symbol%d", actor));
        action->SetRefCounted();
        // Depth, times and symbol are set before the action goes in, so the list receives it
        // complete. Adding at the head keeps the newest first, the order Compute is given.
        list.AddHead(action);
        return action;
    }
    VQPresentationPointActionList list;
    static inline int32_t nextId = 0;
};

// Actor ids front to back.
std::vector<int32_t> Actors(const VQPresentationState& state) {
    std::vector<int32_t> ids;
    for (VQPresentationElementState* element : state.mElements) ids.push_back(element->mActorID);
    return ids;
}

std::vector<std::string> ActionNames(const VQPresentationState& state, int32_t actor) {
    std::vector<std::string> names;
    VQPosition found = state.FindElement(actor);
    // An empty result means either no element for the actor or an element without actions; a test
    // that must tell them apart checks Actors as well.
    if (!found) return names;
    for (PA* action : state.GetElementAt(found)->mActions) names.push_back(action->GetActionName().ToUtf8());
    return names;
}

// The state after a scene, as a playback point computes it.
void ComputeAfter(VQPresentationState& state, const VQPresentationState* previous, Scene& scene, bool prune = true) {
    // Order matters: the state is emptied, takes over the elements of the scene before, and then
    // has this scene's actions worked into them. With no previous state it starts from nothing.
    // With prune, Compute may also take actions out of the scene's own list.
    state.Clear();
    if (previous) state.Assign(*previous);
    state.Compute(&scene.list, prune);
    state.NotifyChanged();
}

}  // namespace

TEST(PresentationState, ASequenceOfScenesKeepsAddsTransformsAndRemovals) {
    Scene first, second, third;
    first.Add(1, u"VQAddActor", 1, 0, 500);
    first.Add(2, u"VQAddActor", 2, 200, 1000);
    first.Add(9, u"VQAddSound", 5);
    second.Add(1, u"VQTransformActor", 1, 1000, 500);
    second.Add(2, u"VQRemoveActor", 2);
    second.Add(9, u"VQRemoveSound", 5);
    third.Add(3, u"VQAddActor", 1, 0, 300);
    third.Add(1, u"VQRemoveActor", 1);

    VQPresentationState s1, s2, s3;
    ComputeAfter(s1, nullptr, first);
    // Higher depths are in front: 5 for actor 9, 2 for actor 2, 1 for actor 1.
    EXPECT_EQ(Actors(s1), (std::vector<int32_t>{9, 2, 1}));
    // The latest end of any action, not the sum: actor 1 ends at 0 + 500, actor 2 at 200 + 1000 =
    // 1200.
    EXPECT_EQ(s1.mEndTime, 1200);
    EXPECT_EQ(s1.mStateFlags & VQPresentationState::kFlagStartsEmpty, 1u);
    EXPECT_EQ(ActionNames(s1, 2), std::vector<std::string>{"VQAddActor"});
    EXPECT_EQ(s1.GetElementAt(s1.FindElement(2))->mSymbolName, u"Symbol2");
    EXPECT_TRUE(s1.GetElementAt(s1.FindElement(2))->IsPresentAt(2));

    ComputeAfter(s2, &s1, second);
    // A removed actor keeps its element in the state of the scene that removes it, and IsPresentAt
    // tells that it has left. The next state drops the element.
    EXPECT_EQ(Actors(s2), (std::vector<int32_t>{9, 2, 1}));
    EXPECT_EQ(s2.mStateFlags & VQPresentationState::kFlagStartsEmpty, 0u);
    EXPECT_EQ(s2.mEndTime, 1500);
    // The add action of the first scene is not carried over; an element lists the actions of its
    // own scene.
    EXPECT_EQ(ActionNames(s2, 1), std::vector<std::string>{"VQTransformActor"});
    EXPECT_FALSE(s2.GetElementAt(s2.FindElement(2))->IsPresentAt(2));
    EXPECT_FALSE(s2.GetElementAt(s2.FindElement(9))->IsPresentAt(9));
    EXPECT_TRUE(s2.GetElementAt(s2.FindElement(1))->IsPresentAt(1));

    // Actors removed at the second scene are gone; actor 1 stays, then leaves.
    ComputeAfter(s3, &s2, third);
    EXPECT_EQ(Actors(s3), (std::vector<int32_t>{3, 1}));  // equal depths: the later one in front
    EXPECT_EQ(ActionNames(s3, 1), std::vector<std::string>{"VQRemoveActor"});
    // Times start afresh with each scene: the 1500 of the second is forgotten, and actor 3 ends at
    // 0 + 300.
    EXPECT_EQ(s3.mEndTime, 300);
    // Still held, although this scene removes it: its element goes with the next computation.
    EXPECT_TRUE(s3.HoldsActor(1));
    EXPECT_FALSE(s3.HoldsActor(2));
    EXPECT_EQ(s3.ComputeEndTime(), 300);

    // The previous states are untouched by the later computations (deep copies).
    EXPECT_EQ(Actors(s1), (std::vector<int32_t>{9, 2, 1}));
    EXPECT_EQ(ActionNames(s1, 1), std::vector<std::string>{"VQAddActor"});
}

TEST(PresentationState, APointWithoutActionsCarriesTheActorsOverWithoutActions) {
    Scene before, empty;
    before.Add(1, u"VQAddActor", 3);
    before.Add(2, u"VQAddActor", 5);
    VQPresentationState previous, state;
    ComputeAfter(previous, nullptr, before);
    ComputeAfter(state, &previous, empty);
    EXPECT_EQ(Actors(state), (std::vector<int32_t>{2, 1}));
    // Actors above has shown that the element exists, so the empty list means that its actions
    // were left behind.
    EXPECT_TRUE(ActionNames(state, 1).empty());
    EXPECT_EQ(state.mStateFlags & VQPresentationState::kFlagStartsEmpty, 0u);
    EXPECT_EQ(state.mEndTime, 0);
    EXPECT_EQ(state.GetLowestDepth(), 3);
    // Without a list the carry-over alone happens.
    VQPresentationState bare;
    bare.Assign(previous);
    bare.Compute(nullptr, false);
    EXPECT_EQ(Actors(bare), (std::vector<int32_t>{2, 1}));
}

TEST(PresentationState, PruneDropsActionsOfActorsThatAreNotOnTheStage) {
    Scene scene;
    PA* add = scene.Add(1, u"VQAddActor", 4, 0, 200);
    // Its pointer is not kept, since pruning takes this action out of the list.
    scene.Add(2, u"VQTransformActor", 6, 1000, 500);  // actor 2 never entered
    scene.Add(1, u"VQTransformActor", 4, 1000, 500);
    PA* hidden = scene.Add(3, u"VQExchange", -1);      // depth -1: kept, without element
    hidden->SetStateFlags(PA::kStateFinished | PA::kStateStarted | PA::kStateWaiting | PA::kStateEmitted);
    RecordingListener listener;
    scene.list.AddListener(&listener);

    VQPresentationState state;
    ComputeAfter(state, nullptr, scene, true);
    // Four actions went in; pruning removes the one of actor 2 from the scene's list itself, and
    // the listener hears of it once.
    EXPECT_EQ(scene.list.GetCount(), 3);
    EXPECT_EQ(listener.Codes(), std::vector<int>{704});
    EXPECT_EQ(Actors(state), std::vector<int32_t>{1});
    // From actor 1's transform, 1000 + 500.
    EXPECT_EQ(state.mEndTime, 1500);
    // Oldest first, the reverse of the scene's list, which has the newest at its head.
    EXPECT_EQ(ActionNames(state, 1), (std::vector<std::string>{"VQAddActor", "VQTransformActor"}));
    EXPECT_EQ(hidden->GetStateFlags(), PA::kStateEmitted);  // the three low bits cleared
    EXPECT_EQ(add->GetStateFlags(), 0u);
    // The listener is destroyed before the scene, whose destructor still empties the list, so it
    // has to be detached here.
    scene.list.RemoveListener(&listener);

    // Without prune the same scene gives actor 2 an element of its own.
    Scene again;
    again.Add(2, u"VQTransformActor", 6);
    VQPresentationState kept;
    ComputeAfter(kept, nullptr, again, false);
    EXPECT_EQ(again.list.GetCount(), 1);
    EXPECT_EQ(Actors(kept), std::vector<int32_t>{2});
}

TEST(PresentationState, ElementsOrderFrontToBackAndCopyDeep) {
    VQPresentationState state;
    // A state without elements answers 1, not 0.
    EXPECT_EQ(state.GetLowestDepth(), 1);
    const int32_t depths[] = {3, 7, 1, 7, 5};
    int32_t actor = 0;
    for (int32_t depth : depths) state.AddElement(depth)->SetActorID(++actor);
    // Actors 1 to 5 get depths 3, 7, 1, 7, 5. Of the two at depth 7 the later, actor 4, stands in
    // front of actor 2; then come 5, 1 and 3.
    EXPECT_EQ(Actors(state), (std::vector<int32_t>{4, 2, 5, 1, 3}));
    EXPECT_EQ(state.GetLowestDepth(), 1);

    VQPresentationState copy;
    copy.Assign(state);
    // Assigning a state to itself must keep its elements; clearing the target before copying would
    // lose them.
    copy.Assign(copy);
    EXPECT_EQ(Actors(copy), Actors(state));
    EXPECT_NE(copy.mElements.GetHead(), state.mElements.GetHead());
    // A second element of the same actor is found after the first.
    state.AddElement(0)->SetActorID(4);
    // The search runs front to back, so the element at depth 7 is found first. Passing its
    // position resumes behind it and reaches the one at depth 0, and a further search gives null.
    VQPosition first = state.FindElement(4);
    ASSERT_NE(first, nullptr);
    VQPosition second = state.FindElement(4, first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(state.GetElementAt(second)->mDepth, 0);
    EXPECT_EQ(state.FindElement(4, second), nullptr);

    RecordingListener listener;
    state.AddListener(&listener);
    state.NotifyChanged();
    EXPECT_EQ(listener.seen, (std::vector<SeenChange>{{&state, 5401, &state}}));
    state.RemoveListener(&listener);
    state.Clear();
    EXPECT_TRUE(state.mElements.IsEmpty());
}

TEST(PresentationElementState, ActionsIterateFromTheHeadAndRemoveTheFirstMatch) {
    // The actions live on the stack and are declared before the elements, so they outlive each
    // element that points to them.
    PA a(1, 1, VQString(u"VQAddActor"), nullptr, nullptr);
    PA b(1, 2, VQString(u"VQTransformActor"), nullptr, nullptr);
    VQPresentationElementState element;
    element.SetActorID(1);
    element.AddAction(&a);
    element.AddAction(&b);
    element.AddAction(&a);
    // Of a, b, a the first a goes, leaving b, a; removing the last one instead would leave a, b.
    element.RemoveAction(&a);
    VQPosition position = nullptr;
    std::vector<PA*> seen;
    // GetFirstAction sets the position and GetNextAction moves it on; a null action ends the walk.
    for (PA* action = element.GetFirstAction(position); action; action = element.GetNextAction(position))
        seen.push_back(action);
    EXPECT_EQ(seen, (std::vector<PA*>{&b, &a}));
    VQPresentationElementState copy(element);
    EXPECT_EQ(copy.mActions.GetCount(), 2);
    // The copy took the actor id along with the two actions: it answers for actor 1 and not for
    // actor 2.
    EXPECT_FALSE(copy.IsPresentAt(2));
    EXPECT_TRUE(copy.IsPresentAt(1));
}
