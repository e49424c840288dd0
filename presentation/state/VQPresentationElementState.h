#pragma once
// VQPresentationElementState: one actor on the stage at a scene: its id, its depth, the
// names of the action that introduced it and the scene's actions that concern it (not
// owned; valid until the state is computed again). States are never stored.

#include <cstddef>
#include <cstdint>

#include "foundation/collections/VQList.h"
#include "foundation/object/VQObject.h"
#include "foundation/text/VQString.h"

class VQPresentationPointAction;

// The actions of one element, not owned. An actor has few actions at one scene, and
// every scene copies its stage: the nodes come in small blocks.
class VQPresentationPointActionListSimple : public VQListCore<VQPresentationPointAction*> {
public:
    static constexpr int kNodeBlock = 1;
    VQPresentationPointActionListSimple() : VQListCore<VQPresentationPointAction*>(kNodeBlock) {}
};

class VQPresentationElementState : public VQObject {
public:
    enum ActionsCopy { kWithActions, kWithoutActions };

    VQPresentationElementState() = default;
    // Every field; the action list holds the same action pointers.
    VQPresentationElementState(const VQPresentationElementState& other);
    // Every field; the actions too when asked (a state carried to the next scene keeps
    // none of them).
    VQPresentationElementState(const VQPresentationElementState& other, ActionsCopy actions);
    VQPresentationElementState& operator=(const VQPresentationElementState&) = delete;

    void AddAction(VQPresentationPointAction* action) { mActions.AddTail(action); }
    // Removes the first node holding the action.
    void RemoveAction(VQPresentationPointAction* action);
    void SetActorID(int32_t id) { mActorID = id; }
    // Iteration from the head; null at the end.
    VQPresentationPointAction* GetFirstAction(VQPosition& position) const;
    VQPresentationPointAction* GetNextAction(VQPosition& position) const;
    // The element is the actor's and none of its actions removes the actor or a sound.
    bool IsPresentAt(int32_t actorId) const;

    // States are never stored.
    void Serialize(VQArchive&) override {}

    // Every scene copies the stage before it, so the states of a chain make and drop
    // elements by the hundred thousand: they come from blocks of their own, kept for the
    // next computation, instead of one allocation each.
    static void* operator new(size_t size);
    static void operator delete(void* storage, size_t size);

    uint32_t mOwnerWord = 0;
    int32_t mActorID = 0;
    VQPresentationPointActionListSimple mActions;
    int32_t mDepth = 0;
    VQString mAssetName;
    VQString mSymbolName;
    uint32_t mElementWords[5] = {0, 0, 0, 0, 0};
    // How many scenes after the head of the chain the actor came on the stage (the scene
    // whose actions made this element, followed back along the previous links); -1
    // until the scene's state is computed.
    int32_t mEnteredAt = -1;
};
