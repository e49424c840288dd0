#pragma once
// VQPresentationPointAction: one thing that happens to one actor at a scene: the actor
// enters, leaves, exchanges or gains content, is transformed, or a sound starts, stops
// or changes. It names the theme function that performs it, the actor (instance id,
// target path, symbol name), its timing (start, duration and an optional predecessor
// whose start it waits for), the actor's placement when it enters, the user-set
// variables the theme function receives, and its action data.
//
// Objects of a presentation refer to each other by id: the predecessor pointer is not
// stored; the owner binds it again from the predecessor ids after loading.
//
// Stored form, full (version 2): u32 version, the named-object body, u32 state flags, s32
// duration, s32 action id, s32 start time, string caption, string action name, s32
// predecessor action id, string target path, string symbol name, s32 actor instance id,
// the placement as a tagged record, the variables as a script value, the data list, s32
// predecessor actor id (version 2 only). The compact form leaves out the caption.

#include <cstdint>
#include <memory>

#include "foundation/text/VQString.h"
#include "foundation/undo/VQNamedUndoObject.h"
#include "presentation/data/VQActionDataList.h"
#include "script/value/VQRenderActionObject.h"
#include "swf/timeline/VQRenderPlaceObject.h"

class VQActionPlayer;
class VQActionTextHandleTable;
class VQMapDWordToDWord;
class VQMapStringToDWord;
class VQPresentationDefinition;
class VQUndoObjectUndoList;
class VQRenderDictionary;
class VQUndoMapDWORDToDWORD;

class VQPresentationPointAction : public VQNamedUndoObject {
    VQ_DECLARE_CLASS(VQPresentationPointAction)
public:
    static constexpr int32_t kClassId = 1103;
    static constexpr uint32_t kVersion = 2;

    // State flags, set by the playback and the code generator.
    static constexpr uint32_t kStateFinished = 0x1;
    static constexpr uint32_t kStateStarted = 0x2;
    static constexpr uint32_t kStateWaiting = 0x4;
    static constexpr uint32_t kStateEmitted = 0x10000000;

    enum ChangeCode : int32_t {
        kChangeDeleteHeld = 5200,  // an entry that owns the object it holds
        kChangePosition = 5201,
        kChangeDuration = 5202,
        kChangeStartTime = 5203,
        // The predecessor ids dropped when the predecessor left the scene (the old ids
        // recorded); the pointer is bound again by the scene.
        kChangePredecessor = 5204,
        kChangeVariable = 5207,
        kChangePlacement = 5208,
        kChangeInitialAlpha = 5209,
        // Undo only: whether the placement keeps its matrix (set by the first move away
        // from the identity; no change is sent for it).
        kUndoMatrixFlag = 5210,
    };

    // The kind, derived from the action name.
    enum Kind : int32_t {
        kKindUndefined = 0,
        kKindAddActor = 1,
        kKindRemoveActor = 2,
        kKindEmphasize = 3,
        kKindDeemphasize = 4,
        kKindExchange = 5,
        kKindAddContent = 6,
        kKindRemoveContent = 7,
        kKindTransformActor = 8,
        kKindAddSound = 20,
        kKindRemoveSound = 21,
        kKindSoundVolume = 22,
        kKindSoundPan = 23,
        kKindSoundTransform = 24,
        kKindThemeDefined = 1000,
    };

    static constexpr int32_t kNoRect = int32_t(0x80000000u);

    VQPresentationPointAction();
    // The full constructor: copies the placement from the source (initial alpha 100),
    // sets the ids, the name and the caption when given, prepares the arguments object.
    VQPresentationPointAction(int32_t actorId, int32_t actionId, const VQString& actionName, const char16_t* caption,
                              const VQRenderPlaceObject* placement);
    // Copies every field, the variables by value and a clone of each action data. The
    // copy keeps the predecessor's ids, not the pointer: the list it joins binds it to an
    // action of its own.
    VQPresentationPointAction(const VQPresentationPointAction& other);
    VQPresentationPointAction& operator=(const VQPresentationPointAction&) = delete;
    ~VQPresentationPointAction() override;

    // ---- fields ----
    uint32_t GetStateFlags() const { return m_stateFlags; }
    void SetStateFlags(uint32_t flags) { m_stateFlags = flags; }
    int32_t GetDuration() const { return m_duration; }
    int32_t GetActionId() const { return m_actionId; }
    void SetActionId(int32_t id) { m_actionId = id; }
    int32_t GetOwnStartTime() const { return m_startTime; }
    int32_t GetActorId() const { return m_actorId; }
    void SetActorId(int32_t id) { m_actorId = id; }
    const VQString& GetTargetPath() const { return m_targetPath; }
    void SetTargetPath(const VQString& path) { m_targetPath = path; }
    virtual const VQString& GetSymbolName() const { return m_symbolName; }
    void SetSymbolName(const VQString& name) { m_symbolName = name; }
    const VQString& GetCaption() const { return m_caption; }
    // The kind of a theme-defined action depends on whether it has a caption.
    void SetCaption(const VQString& caption) {
        m_caption = caption;
        m_kind = KindOfName(m_actionName, m_caption);
    }
    const VQString& GetActionName() const { return m_actionName; }
    // Sets the theme function's name and derives the kind from it.
    void SetActionName(const VQString& name);
    int32_t GetKind() const { return m_kind; }
    bool IsSoundAction() const { return m_kind >= 20 && m_kind <= 29; }
    // The caption, or the default caption's string id (800 + kind) when it is empty and
    // the kind is not 1000; 0 when the caption is to be shown as it is.
    uint32_t GetDefaultCaptionId() const;

    const VQRenderPlaceObject& GetPlacement() const { return *m_placement; }
    int32_t GetDepth() const { return m_placement->GetDepth(); }
    void SetDepth(int32_t depth) { m_placement->SetDepth(depth); }
    int32_t GetInitialAlpha() const { return m_placement->GetColorTransform().alphaMult; }
    const int32_t* GetActorRect() const { return m_actorRect; }
    void SetActorRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    const int32_t* GetTimelineLayout() const { return m_timelineLayout; }
    void SetTimelineLayout(const int32_t words[5]);

    // The user-set variables (an object; its members are the variables).
    VQRenderActionObject& GetVariables() { return m_variables; }
    const VQRenderActionObject& GetVariables() const { return m_variables; }
    // The object handed to the theme function; rebuilt by PrepareArguments.
    VQRenderActionObject& GetArguments() { return m_arguments; }

    VQActionDataList& GetActionDataList() { return *m_data; }
    const VQActionDataList& GetActionDataList() const { return *m_data; }

    // ---- undoable setters (each does nothing when the value does not change) ----
    // The placement's translation in twips; the actor rectangle moves by the difference.
    void SetPosition(int32_t x, int32_t y);
    void SetDuration(int32_t milliseconds);
    void SetStartTime(int32_t milliseconds);
    // Sets an existing variable by dotted path; false when the path names no member or the
    // value is unchanged.
    bool SetVariable(const VQString& path, const VQRenderActionObject& value);
    void SetPlacement(const VQRenderMatrix& matrix);
    // The placement colour transform's alpha multiplier, in percent.
    void SetInitialAlpha(int32_t percent);

    // ---- plain setters ----
    // Stores the predecessor and copies its ids (or -1 and -1 for null). A predecessor
    // that is this action or waits (through its own predecessors) for this action would
    // make a cycle: it is refused and false is returned.
    bool SetPredecessor(VQPresentationPointAction* predecessor);
    VQPresentationPointAction* GetPredecessor() const { return m_predecessor; }
    int32_t GetPredecessorActionId() const { return m_predecessorActionId; }
    int32_t GetPredecessorActorId() const { return m_predecessorActorId; }
    // Remembers the predecessor by ids only (the owner binds the pointer later).
    void SetPredecessorIds(int32_t actionId, int32_t actorId);
    // The predecessor left the list: the pointer goes and the ids too (recorded, 5204;
    // the change is sent so that an undo can bind the pointer again).
    void DropPredecessor();
    // Forgets the pointer only; the ids stay, to be bound again (while an undo or a redo
    // takes the predecessor away and brings it back).
    void UnbindPredecessor() { m_predecessor = nullptr; }
    // Whether this action names the other as its predecessor, by pointer or by ids.
    bool WaitsFor(const VQPresentationPointAction* other) const;
    // Moves the placement (SetPosition with the sum; nothing for 0, 0). Sums beyond the
    // 32-bit range stop at its ends.
    void OffsetPosition(int64_t dx, int64_t dy);
    void OffsetPositionPixels(int32_t dx, int32_t dy) { OffsetPosition(int64_t(dx) * 20, int64_t(dy) * 20); }

    // ---- queries ----
    // The own start time, or the later of it and the predecessor chain's start.
    uint32_t GetStartTime() const;
    VQActionData* FindActionData(const char16_t* contentName) const;
    bool ContainsActionData(const VQActionData* data) const;
    // Appends the data (made reference-counted) to the list.
    virtual bool AddActionData(VQActionData* data);
    // Whether the actor is this action's or that of an action in its predecessor chain.
    bool DependsOnActor(int32_t actorId) const;

    // ---- operations ----
    virtual VQPresentationPointAction* Clone() const;
    // Sets, on the arguments object, the member name to a new object with the clip's
    // current "_x", "_y", "_xscale", "_yscale" and "_rotation".
    void StoreClipTransform(const char16_t* name, VQRenderActionObject& clip);
    // The mapped depth of the actor, when the map holds it.
    void ApplyActorDepth(const VQUndoMapDWORDToDWORD& depthMap);
    // Makes the action another actor's: the target path names the new actor's clip.
    void ReassignActor(int32_t newActorId, int32_t depth);
    // Remaps the actor through the id map; an actor the map lacks gets the next actor id
    // (nextActorId is then advanced) and enters the map; the new id gets the action's
    // depth in the actor depth map; the predecessor actor is remapped when mapped.
    void RemapActorId(uint32_t& nextActorId, VQUndoMapDWORDToDWORD& actorDepths, VQMapDWordToDWord& idMap);
    void MarkUsedDefinitions(VQRenderDictionary* dictionary, VQRenderDictionary* target);
    virtual void PrepareArguments(VQActionPlayer* player, bool preview, VQActionTextHandleTable* textTable = nullptr);
    void CollectNames(VQMapStringToDWord& pool) const;
    // Writes the code that builds this action in a published scene constructor (register
    // 5 holds the point's object) as element index of its "mActionList". Answers 1, or 0
    // when the action was already written in this publish.
    int32_t EmitCode(VQPresentationDefinition& definition, int32_t index);
    // The code of a point's action list: the emitted marks are cleared, then each action
    // from the tail (the oldest) to the head emits at the running index from offset.
    // Answers the number of actions written.
    static int32_t EmitListCode(const VQUndoObjectUndoList& actions, VQPresentationDefinition& definition,
                                int32_t offset);

    // ---- stored forms ----
    void Serialize(VQArchive& archive) override;
    void SerializeCompact(VQArchive& archive);

    void ApplyUndo(VQUndoData* entry) override;
    void FreeUndoData(VQUndoData* entry) override;

    // The kind of an action name and caption.
    static int32_t KindOfName(const VQString& actionName, const VQString& caption);
    // The clip name of an actor: "VQA<id>".
    static VQString ActorClipName(int32_t actorId);

private:
    // A copy of a script value that shares no object with it (nested objects, Dates).
    static VQRenderActionObject CopyValueDeep(const VQRenderActionObject& value);
    void SerializeBody(VQArchive& archive, bool withCaption);
    void ResetArguments();
    void RenameActorInPath(int32_t oldActorId, int32_t newActorId);
    void ApplyPosition(int32_t x, int32_t y);
    // The placement's matrix; a matrix other than the identity sets the has-matrix flag
    // (recorded), so that the archive keeps it.
    void StoreMatrix(const VQRenderMatrix& matrix);
    void SetMatrixFlag(bool on);

    uint32_t m_stateFlags = 0;
    int32_t m_duration = 0;
    int32_t m_actionId = -1;
    int32_t m_startTime = 0;
    VQRenderActionObject m_arguments;
    VQActionDataList* m_data = nullptr;  // owned, reference-counted
    VQPresentationPointAction* m_predecessor = nullptr;
    int32_t m_predecessorActionId = -1;
    int32_t m_predecessorActorId = -1;
    int32_t m_actorId = -1;
    VQString m_targetPath;
    VQString m_symbolName;
    std::unique_ptr<VQRenderPlaceObject> m_placement;
    int32_t m_actorRect[4] = {kNoRect, kNoRect, kNoRect, kNoRect};
    VQRenderActionObject m_variables;
    VQString m_caption;
    VQString m_actionName;
    int32_t m_kind = kKindUndefined;
    int32_t m_timelineLayout[5] = {0, 0, 0, 0, 0};
};
