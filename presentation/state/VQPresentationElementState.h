#pragma once
// VQPresentationElementState: one actor on the stage at a scene: its id, its depth, the
// names of the action that introduced it and the scene's actions that concern it (not
// owned; valid until the state is computed again). States are never stored.

#include <cstdint>

#include "foundation/collections/VQList.h"
#include "foundation/object/VQObject.h"
#include "foundation/text/VQString.h"

class VQPresentationPointAction;

// The actions of one element, not owned, in node blocks of 32.
class VQPresentationPointActionListSimple : public VQListCore<VQPresentationPointAction*> {
public:
    VQPresentationPointActionListSimple() : VQListCore<VQPresentationPointAction*>(32) {}
};

class VQPresentationElementState : public VQObject {
public:
    VQPresentationElementState() = default;
    // Every field; the action list holds the same action pointers.
    VQPresentationElementState(const VQPresentationElementState& other);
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

    uint32_t mOwnerWord = 0;
    int32_t mActorID = 0;
    VQPresentationPointActionListSimple mActions;
    int32_t mDepth = 0;
    VQString mAssetName;
    VQString mSymbolName;
    uint32_t mElementWords[5] = {0, 0, 0, 0, 0};
};
