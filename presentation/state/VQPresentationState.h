#pragma once
// VQPresentationState: the actors on the stage once a scene's actions have run, front to
// back (highest depth at the head), each with the scene's actions that concern it, and
// the time the last of those actions ends. A scene's state is computed from the state of
// the scene before it and its own actions; it is never stored.

#include <cstdint>

#include "foundation/change/VQChangeObject.h"
#include "foundation/collections/VQList.h"
#include "presentation/state/VQPresentationElementState.h"

class VQPresentationPointActionList;

// The elements of a state, owned: deleted when the list is emptied or destroyed.
class VQPresentationElementStateList : public VQListCore<VQPresentationElementState*> {
public:
    VQPresentationElementStateList() : VQListCore<VQPresentationElementState*>(32) {}
    ~VQPresentationElementStateList() { DeleteAll(); }
    void DeleteAll();
};

class VQPresentationState : public VQChangeObject {
public:
    static constexpr uint32_t kFlagStartsEmpty = 0x1;
    static constexpr int32_t kChangeState = 5401;

    VQPresentationState() = default;
    VQPresentationState(const VQPresentationState&) = delete;
    VQPresentationState& operator=(const VQPresentationState&) = delete;
    ~VQPresentationState() override = default;

    // Flags, end time and a deep copy of the other's elements.
    void Assign(const VQPresentationState& other);
    // Deletes every element; the end time becomes 0.
    void Clear();
    // A new empty element at the depth, in front of the elements of equal depth.
    VQPresentationElementState* AddElement(int32_t depth);
    // The node of the first element of the actor after the position (from the head when
    // null), or null.
    VQPosition FindElement(int32_t actorId, VQPosition after = nullptr) const;
    VQPresentationElementState* GetElementAt(VQPosition position) const { return mElements.GetAt(position); }
    bool HoldsActor(int32_t actorId) const { return FindElement(actorId) != nullptr; }
    // The smallest depth of all elements; 1 when there is none.
    int32_t GetLowestDepth() const;
    // Computes this state from the previous scene's state (already assigned) and the
    // scene's action list, whose elements are point actions (newest at the head). With
    // prune, an action of an actor that is on no element and neither adds an actor nor
    // a sound is removed from the list.
    void Compute(VQPresentationPointActionList* actions, bool prune);
    int32_t ComputeEndTime();
    // Change 5401 with the state as parameter.
    void NotifyChanged() { NotifyChange(kChangeState, this); }

    uint32_t mStateFlags = 0;
    int32_t mEndTime = 0;
    VQPresentationElementStateList mElements;
};
