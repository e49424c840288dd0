/*
 * Works out who is on the stage at a scene. The caller first fills the state with Assign from the
 * scene before, and then calls Compute, which uses the old actions to drop the actors that left,
 * empties the other elements' action lists and attaches the scene's own actions from oldest to
 * newest. The state owns its elements, and AddElement keeps them sorted by falling depth; the
 * actions belong to others.
 */
#include "presentation/state/VQPresentationState.h"

#include <algorithm>
#include <vector>

#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/section/VQPresentationLists.h"

void VQPresentationElementStateList::DeleteAll() {
    for (VQPresentationElementState* element : *this) delete element;
    RemoveAll();
}

void VQPresentationState::Assign(const VQPresentationState& other) {
    // Without this test a self-assignment would delete the elements it is about to copy.
    if (&other == this) return;
    mElements.DeleteAll();
    mStateFlags = other.mStateFlags;
    mEndTime = other.mEndTime;
    // The copies keep their actions, because Compute looks there for a removal made by the
    // previous scene.
    for (VQPresentationElementState* element : other.mElements)
        mElements.AddTail(new VQPresentationElementState(*element));
}

void VQPresentationState::Clear() {
    mElements.DeleteAll();
    mEndTime = 0;
}

// With depths 9, 5, 5, 2, a new 5 passes the 2 and both fives, stops at 9 and gives 9, new 5, 5,
// 5, 2. The actor id stays 0 until the caller sets it.
VQPresentationElementState* VQPresentationState::AddElement(int32_t depth) {
    auto* element = new VQPresentationElementState;
    element->mDepth = depth;
    // From the tail towards the head: after the first element deeper in front than it.
    for (VQPosition position = mElements.GetTailPosition(); position;) {
        VQPosition here = position;
        if (mElements.GetPrev(position)->mDepth > depth) {
            mElements.InsertAfter(here, element);
            return element;
        }
    }
    mElements.AddHead(element);
    return element;
}

VQPosition VQPresentationState::FindElement(int32_t actorId, VQPosition after) const {
    VQPosition position = after;
    // Steps past the given node, so passing a result back in finds the actor's next element; from
    // the tail the search ends at null.
    if (position) mElements.GetNext(position);
    else position = mElements.GetHeadPosition();
    while (position) {
        VQPosition here = position;
        if (mElements.GetNext(position)->mActorID == actorId) return here;
    }
    return nullptr;
}

int32_t VQPresentationState::GetLowestDepth() const {
    if (mElements.IsEmpty()) return 1;
    int32_t lowest = mElements.GetHead()->mDepth;
    for (VQPresentationElementState* element : mElements) lowest = std::min(lowest, element->mDepth);
    return lowest;
}

namespace {
bool RemovesItsActor(const VQPresentationPointAction* action) {
    return action->GetActionName() == u"VQRemoveActor" || action->GetActionName() == u"VQRemoveSound";
}

// Added in 64 bits: a start of 2000000000 and a duration of 1000000000 make 3000000000, which
// ClampEndTime then cuts to 2147483647.
int64_t ActionEnd(const VQPresentationPointAction* action) {
    return int64_t(action->GetStartTime()) + action->GetDuration();
}

int32_t ClampEndTime(int64_t end) {
    return int32_t(std::clamp<int64_t>(end, INT32_MIN, INT32_MAX));
}
}  // namespace

void VQPresentationState::Compute(VQPresentationPointActionList* actions, bool prune) {
    mEndTime = 0;

    // Carry-over: an element keeps its actor on the stage without the previous scene's
    // actions, unless one of them removed the actor.
    for (VQPosition position = mElements.GetHeadPosition(); position;) {
        VQPosition here = position;
        VQPresentationElementState* element = mElements.GetNext(position);
        bool removed = false;
        // With a move followed by a removal, the move is taken off and the removal ends the loop;
        // a list without a removal is emptied and the element stays.
        while (!element->mActions.IsEmpty()) {
            if (RemovesItsActor(element->mActions.GetHead())) {
                removed = true;
                break;
            }
            element->mActions.RemoveHead();
        }
        if (removed) {
            mElements.RemoveAt(here);
            delete element;
        }
    }
    // Judged between the carry-over and the scene's own actions, so it tells what the scene starts
    // with.
    if (mElements.IsEmpty()) mStateFlags |= kFlagStartsEmpty;
    else mStateFlags &= ~kFlagStartsEmpty;
    if (!actions) return;

    // Oldest to newest. The list may lose an action on the way, so the walk takes a copy,
    // and holds every action until it ends.
    std::vector<VQPresentationPointAction*> ordered;
    for (VQPosition position = actions->GetTailPosition(); position;)
        if (auto* action = VQDynamicCast<VQPresentationPointAction>(actions->GetPrev(position)))
            ordered.push_back(action);
    // Needed before the loop below: taking an action off the list may drop the last other
    // reference to it.
    for (VQPresentationPointAction* action : ordered) action->AddRef();
    int64_t end = 0;
    for (VQPresentationPointAction* action : ordered) {
        end = std::max(end, ActionEnd(action));
        VQPosition found = FindElement(action->GetActorId());
        VQPresentationElementState* element = found ? mElements.GetAt(found) : nullptr;
        // An action of depth -1 makes no element; it can only join one its actor already has.
        if (!element && action->GetDepth() != -1) {
            const int32_t kind = action->GetKind();
            if (prune && kind != VQPresentationPointAction::kKindAddActor &&
                kind != VQPresentationPointAction::kKindAddSound) {
                // An action of an actor that is not on the stage: dropped from the scene,
                // and the actions that waited for it no longer do.
                if (VQPosition at = actions->Find(action)) actions->RemoveActionAt(at);
                action->SetStateFlags(action->GetStateFlags() & ~7u);
                continue;
            }
            element = AddElement(action->GetDepth());
            element->SetActorID(action->GetActorId());
            // The qualified call takes the base class's name, while the plain one below may reach
            // an override.
            element->mSymbolName = action->VQPresentationPointAction::GetSymbolName();
            element->mAssetName = action->GetSymbolName();
        }
        action->SetStateFlags(action->GetStateFlags() & ~7u);
        if (element) element->AddAction(action);
    }
    for (VQPresentationPointAction* action : ordered) action->Release();
    mEndTime = ClampEndTime(end);
}

// Takes the end from the actions the elements hold now, without changing the stage; 0 when there
// are none.
int32_t VQPresentationState::ComputeEndTime() {
    int64_t end = 0;
    for (VQPresentationElementState* element : mElements)
        for (VQPresentationPointAction* action : element->mActions) end = std::max(end, ActionEnd(action));
    mEndTime = ClampEndTime(end);
    return mEndTime;
}
