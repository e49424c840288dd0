#pragma once
// The undoable lists of the presentation model: acts (kept in name order), the scenes
// of an act and the layouts (in show order), and the point actions of a scene (newest
// at the head). Each list holds one reference on each element, records every edit and
// sends the list codes 700 to 707. Each list reads only elements of its own element
// class and checks the count it reads against the bytes left.

#include <cstdint>

#include "foundation/undo/containers/VQNamedUndoObjectList.h"

class VQArchive;
class VQPresentation;
class VQPresentationLayout;
class VQPresentationPoint;
class VQPresentationPointAction;
class VQPresentationSection;
class VQRenderDefinition;
class VQMapDWordToDWord;
struct VQRuntimeClass;

// Reads and writes a list body (u32 1, count, each element as a tagged record). While
// loading the list is appended to without undo records and each record must be of the
// expected class (archive cause 10 otherwise); a count that the bytes left cannot hold
// raises cause 3.
void VQSerializePresentationList(VQUndoObjectUndoList& list, VQArchive& archive, const VQRuntimeClass* expected);
// Raises archive cause 3 when count records of at least minBytes each cannot fit in
// the bytes left of the archive's file.
void VQCheckCountFits(VQArchive& archive, uint64_t count, uint32_t minBytes);

// Removes every element without undo records (each released).
void VQEmptyPresentationList(VQUndoObjectUndoList& list);

class VQPresentationSectionList : public VQNamedUndoObjectList {
public:
    explicit VQPresentationSectionList(int blockSize = 32) : VQNamedUndoObjectList(blockSize) {}
    ~VQPresentationSectionList() override;
    VQPresentationSection* GetSectionAt(VQPosition position) const;
    void Serialize(VQArchive& archive) override;
};

class VQPresentationPointList : public VQNamedUndoObjectList {
public:
    explicit VQPresentationPointList(int blockSize = 32) : VQNamedUndoObjectList(blockSize) {}
    ~VQPresentationPointList() override;
    VQPresentationPoint* GetPointAt(VQPosition position) const;
    void Serialize(VQArchive& archive) override;
};

class VQPresentationLayoutList : public VQNamedUndoObjectList {
public:
    explicit VQPresentationLayoutList(int blockSize = 32) : VQNamedUndoObjectList(blockSize) {}
    ~VQPresentationLayoutList() override;
    VQPresentationLayout* GetLayoutAt(VQPosition position) const;
    // Empties this list (recorded) and appends a duplicate of every layout of the other.
    void CopyFrom(const VQPresentationLayoutList& other);
    void Serialize(VQArchive& archive) override;
};

class VQPresentationPointActionList : public VQNamedUndoObjectList {
public:
    explicit VQPresentationPointActionList(int blockSize = 32) : VQNamedUndoObjectList(blockSize) {}
    ~VQPresentationPointActionList() override;

    VQPresentationPointAction* GetActionAt(VQPosition position) const;

    // Empties this list (recorded) and appends a clone of every action of the other, in
    // its order. The clones' predecessors are then linked within this list.
    void CopyFrom(const VQPresentationPointActionList& other);
    // The largest start time plus duration; 0 for an empty list.
    int32_t GetEndTime() const;
    // Every action that names a predecessor (action id and actor id not -1) is linked
    // to the action of this list with those ids; without one it keeps the ids and holds
    // no pointer. False when a link was refused because it would close a cycle.
    bool ResolvePredecessors();
    // The same for one action, and for the actions of this list that wait for it by ids.
    void BindPredecessors(VQPresentationPointAction* action);
    // Removes the action at the position; the actions of this list that waited for it
    // lose the reference, pointer and ids (recorded, so an undo gives them back).
    void RemoveActionAt(VQPosition position);
    // The actions that wait for an action that left this list lose the reference, ids
    // included (recorded).
    void DropReferencesTo(const VQPresentationPointAction* gone);
    // They lose the pointer only, and keep the ids: an undo or a redo took the action
    // away and binds them again when it brings it back.
    void UnbindReferencesTo(const VQPresentationPointAction* gone);
    // The same for a list just read from an archive: a refused link is the archive's error.
    void ResolveLoadedPredecessors();
    // The actor of the first action that uses the definition; 0 when none.
    int32_t FindActorUsingDefinition(VQRenderDefinition* definition) const;
    // Whether an action's actor id or predecessor actor id is the actor.
    bool ReferencesActor(int32_t actorId) const;
    // Every action renumbers its actor through the map (new ids from the presentation).
    void RemapActors(VQPresentation* presentation, VQMapDWordToDWord& idMap);

    // The list without class tags: u32 1, count, each action's compact body. Loading
    // appends the actions read.
    void SerializeCompact(VQArchive& archive);
    // u32 1, the count of the actions that concern the actor, then those actions as
    // tagged records from the tail to the head. Loading is the ordinary list body.
    void SerializeForActor(VQArchive& archive, int32_t actorId);
    void Serialize(VQArchive& archive) override;
};
