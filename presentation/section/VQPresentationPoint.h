#pragma once
// VQPresentationPoint: a scene of an act. It owns the point actions that happen when
// the show reaches it (newest at the head) and the delay after which the show moves
// on. A layout (VQPresentationLayout) derives from it: a layout is point 0 of itself.

#include <cstdint>

#include "foundation/change/VQChangeListener.h"
#include "foundation/geometry/VQRect.h"
#include "foundation/uniqueid/VQUniqueID.h"
#include "foundation/undo/VQNamedUndoObject.h"

class VQActionData;
class VQMapDWordToDWord;
class VQMapStringToDWord;
class VQPresentation;
class VQPresentationPointAction;
class VQPresentationPointActionList;
class VQPresentationSection;
class VQRenderDictionary;
class VQUndoMapDWORDToDWORD;

class VQPresentationPoint : public VQNamedUndoObject, public VQChangeListener {
    VQ_DECLARE_CLASS(VQPresentationPoint)
public:
    static constexpr int32_t kClassId = 1102;
    // Change codes.
    static constexpr int32_t kChangeActions = 5100;
    static constexpr int32_t kChangeAutoPlayDelay = 5101;
    static constexpr int32_t kChangeActionMoved = 5102;
    static constexpr int32_t kChangeActionRemoved = 5103;
    static constexpr int32_t kChangePreview = 5104;
    // Auto-play delays: wait for the presenter; move on at once.
    static constexpr int32_t kWaitForPresenter = -1;

    VQPresentationPoint();
    // Name and value, delay, act, scene word, scene rectangle and clones of every
    // action; a new unique id; no listeners.
    VQPresentationPoint(const VQPresentationPoint& other);
    VQPresentationPoint& operator=(const VQPresentationPoint&) = delete;
    ~VQPresentationPoint() override;

    // A new reference-counted copy without listeners.
    virtual VQPresentationPoint* Duplicate();
    // The first action of the actor, from the head.
    virtual VQPresentationPointAction* FindActionOfActor(int32_t actorId) const;
    // The first action of the actor whose action name equals the text exactly.
    virtual VQPresentationPointAction* FindActorActionByName(int32_t actorId, const char16_t* actionName) const;
    // The first action of the actor holding data of that name (and, when given, of
    // that action name); the action goes to outAction (null when none).
    virtual VQActionData* FindActionData(int32_t actorId, const char16_t* dataName,
                                         VQPresentationPointAction** outAction, const char16_t* actionName) const;
    // Counts the actions by symbol name: the first occurrence of a name counts 1.
    virtual void TallyActions(VQMapStringToDWord& counts) const;
    // Every action takes the depth the map holds for its actor.
    virtual void ApplyActorDepths(const VQUndoMapDWORDToDWORD& depths);
    // Every action moves by (dx, dy) pixels.
    virtual void OffsetActions(int32_t dx, int32_t dy);

    VQPresentationSection* GetSection() const { return m_section; }
    // Leaves the old act's listener list and joins the new one's.
    void SetSection(VQPresentationSection* section);

    int32_t GetAutoPlayDelay() const { return m_autoPlayDelay; }
    // Records (5101, merging), stores and sends 5101 when the delay differs.
    void SetAutoPlayDelay(int32_t delay);
    int32_t GetSceneWord() const { return m_sceneWord; }
    void SetSceneWord(int32_t word) { m_sceneWord = word; }
    const VQRect& GetSceneRect() const { return m_sceneRect; }
    void SetSceneRect(const VQRect& rect) { m_sceneRect = rect; }
    const VQUniqueID& GetUniqueID() const { return m_uniqueID; }
    void SetUniqueID(const VQUniqueID& id) { m_uniqueID = id; }
    // The text form of the unique id (the key of the point's layout contexts).
    VQString GetKey() const;

    VQPresentationPointActionList* GetActions() const { return m_actions; }
    // Puts the action at the head of this scene (taking it from the other scene when
    // one is given) and sends 5102 with this scene in every case.
    void MoveActionHere(VQPresentationPoint* from, VQPresentationPointAction* action);
    // Adds a new action at the head (the newest), with this scene's listener.
    void AddAction(VQPresentationPointAction* action);
    // Removes the action and the actions that depend on it; sends 5103. False when the
    // action is null or not in the scene.
    bool RemoveAction(VQPresentationPointAction* action);
    void RemoveDependentActions(VQPresentationPointAction* action);

    // A new unique id, and every action renumbers its actor through the map.
    void RemapActors(VQPresentation* presentation, VQMapDWordToDWord& idMap);
    void MarkDefinitions(VQRenderDictionary* dictionary, VQRenderDictionary* target);

    // 5101 restores the delay; 5102 is ignored; others go to the base.
    void ApplyUndo(VQUndoData* entry) override;
    void Serialize(VQArchive& archive) override;
    // From the action list: 700 to 707 become 5100 with the parameter.
    void OnChange(VQChangeObject* sender, int code, void* parameter) override;

protected:
    // The body of a scene record (without the layout's additions).
    void SerializePoint(VQArchive& archive);

    VQPresentationPointActionList* m_actions = nullptr;
    int32_t m_autoPlayDelay = kWaitForPresenter;
    VQPresentationSection* m_section = nullptr;
    int32_t m_sceneWord = 0;
    VQRect m_sceneRect{0, 0, 0, 0};
    VQUniqueID m_uniqueID;
};
