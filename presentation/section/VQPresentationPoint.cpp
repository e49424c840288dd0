/*
 * Keeps one scene's actions in a reference-counted list, with listeners and predecessor links in
 * step with it. The scene listens both to the list and to the actions in it. List edits, whether
 * made by AddAction, RemoveAction or an undo, arrive in OnChange, which adjusts listeners and
 * links and passes the change on. The list records its own edits for undo, so ApplyUndo here
 * restores the delay alone and leaves other properties to the base class.
 */
#include "presentation/section/VQPresentationPoint.h"

#include "foundation/archive/VQArchive.h"
#include "foundation/collections/VQMap.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/containers/VQUndoMapDWORDToDWORD.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/section/VQPresentationSection.h"

VQ_IMPLEMENT_CLASS(VQPresentationPoint, VQNamedUndoObject, VQPresentationPoint::kClassId, VQSchemaDefault)

namespace {

// The caller owns the one reference taken here and gives it up with Release, as the destructor
// does. The listener is registered while the list is still empty, so it hears of edits from the
// first on.
VQPresentationPointActionList* NewPointActionList(VQChangeListener* listener) {
    auto* list = new VQPresentationPointActionList(32);
    list->SetRefCounted();
    list->AddRef();
    list->AddListener(listener);
    return list;
}

}  // namespace

VQPresentationPoint::VQPresentationPoint() : m_actions(NewPointActionList(this)) {}

VQPresentationPoint::VQPresentationPoint(const VQPresentationPoint& other)
    : VQNamedUndoObject(other),
      VQChangeListener(),
      m_actions(NewPointActionList(this)),
      m_autoPlayDelay(other.m_autoPlayDelay),
      m_section(other.m_section),
      m_sceneWord(other.m_sceneWord),
      m_sceneRect(other.m_sceneRect) {
    // Filling a new scene is not an edit to undo, so the appends leave no records. The actions are
    // clones, so the two scenes do not share them.
    VQUndoRecordingSuspender quiet;
    if (other.m_actions) m_actions->CopyFrom(*other.m_actions);
    for (VQUndoObject* action : *m_actions) action->AddListener(this);
}

VQPresentationPoint::~VQPresentationPoint() {
    if (m_section) m_section = nullptr;
    if (m_actions) {
        // The list is silenced before it is let go, since emptying it could otherwise call
        // OnChange on a scene being destroyed. If something else still holds the list, no listener
        // entry for this scene stays behind in it.
        m_actions->RemoveListener(this);
        m_actions->RemoveListenerFromAll(this);
        m_actions->Release();
        m_actions = nullptr;
    }
}

VQPresentationPoint* VQPresentationPoint::Duplicate() {
    auto* copy = new VQPresentationPoint(*this);
    copy->SetRefCounted();
    copy->AddRef();
    return copy;
}

VQString VQPresentationPoint::GetKey() const {
    VQString key;
    m_uniqueID.Format(&key);
    return key;
}

// The section is the scene's listener as well as its back pointer, so the old one has to be
// removed while m_section still names it. No reference is taken on it here.
void VQPresentationPoint::SetSection(VQPresentationSection* section) {
    if (m_section == section) return;
    if (m_section) RemoveListener(m_section);
    m_section = section;
    if (m_section) AddListener(m_section);
}

void VQPresentationPoint::SetAutoPlayDelay(int32_t delay) {
    if (delay == m_autoPlayDelay) return;
    RecordIntChange(m_autoPlayDelay, kChangeAutoPlayDelay, nullptr, true);
    m_autoPlayDelay = delay;
    NotifyChange(kChangeAutoPlayDelay, nullptr);
}

VQPresentationPointAction* VQPresentationPoint::FindActionOfActor(int32_t actorId) const {
    if (!m_actions) return nullptr;
    for (VQUndoObject* element : *m_actions) {
        auto* action = static_cast<VQPresentationPointAction*>(element);
        if (action->GetActorId() == actorId) return action;
    }
    return nullptr;
}

VQPresentationPointAction* VQPresentationPoint::FindActorActionByName(int32_t actorId,
                                                                      const char16_t* actionName) const {
    if (!m_actions || !actionName) return nullptr;
    for (VQUndoObject* element : *m_actions) {
        auto* action = static_cast<VQPresentationPointAction*>(element);
        if (action->GetActorId() == actorId && action->GetActionName() == actionName) return action;
    }
    return nullptr;
}

// An action that matches the actor and name but lacks the data does not end the search; the next
// one is tried. A null actionName accepts any action of the actor.
VQActionData* VQPresentationPoint::FindActionData(int32_t actorId, const char16_t* dataName,
                                                  VQPresentationPointAction** outAction,
                                                  const char16_t* actionName) const {
    if (outAction) *outAction = nullptr;
    if (!m_actions || !dataName) return nullptr;
    for (VQUndoObject* element : *m_actions) {
        auto* action = static_cast<VQPresentationPointAction*>(element);
        if (action->GetActorId() != actorId) continue;
        if (actionName && !(action->GetActionName() == actionName)) continue;
        if (VQActionData* data = action->FindActionData(dataName)) {
            if (outAction) *outAction = action;
            return data;
        }
    }
    return nullptr;
}

// Counts are added to whatever the map already holds, so several scenes can be tallied into one
// map. From an empty map, symbols A, A, B give A 2 and B 1.
void VQPresentationPoint::TallyActions(VQMapStringToDWord& counts) const {
    if (!m_actions) return;
    for (VQUndoObject* element : *m_actions) {
        VQString name = static_cast<VQPresentationPointAction*>(element)->GetSymbolName();
        uint32_t count = 0;
        // The first occurrence of a name counts 1, every further one adds 1.
        if (!counts.Lookup(name, count)) count = 0;
        counts[name] = count + 1;
    }
}

void VQPresentationPoint::ApplyActorDepths(const VQUndoMapDWORDToDWORD& depths) {
    if (!m_actions) return;
    for (VQUndoObject* element : *m_actions) static_cast<VQPresentationPointAction*>(element)->ApplyActorDepth(depths);
}

void VQPresentationPoint::OffsetActions(int32_t dx, int32_t dy) {
    if (!m_actions || (dx == 0 && dy == 0)) return;
    for (VQUndoObject* element : *m_actions)
        static_cast<VQPresentationPointAction*>(element)->OffsetPositionPixels(dx, dy);
}

void VQPresentationPoint::AddAction(VQPresentationPointAction* action) {
    if (!action || !m_actions) return;
    action->AddListener(this);
    m_actions->AddHead(action);
}

void VQPresentationPoint::MoveActionHere(VQPresentationPoint* from, VQPresentationPointAction* action) {
    if (action && m_actions) {
        // The other scene's list may hold the last reference, so the action is kept alive until
        // this list has its own.
        action->AddRef();
        if (from && from->m_actions) {
            if (VQPosition pos = from->m_actions->Find(action)) {
                action->RemoveListener(from);
                from->m_actions->RemoveActionAt(pos);
            }
        }
        // Its predecessor stays behind in the other scene.
        if (from != this) action->DropPredecessor();
        action->AddListener(this);
        m_actions->AddHead(action);
        action->Release();
    }
    NotifyChange(kChangeActionMoved, this);
}

void VQPresentationPoint::RemoveDependentActions(VQPresentationPointAction* action) {
    if (!action || !m_actions) return;
    const VQString path = action->GetTargetPath();
    // The dependants are collected first: removing them changes the list.
    for (;;) {
        // Each pass looks for one dependant from the head again, because removing it can take
        // further actions out of the list.
        VQPresentationPointAction* dependant = nullptr;
        for (VQUndoObject* element : *m_actions) {
            auto* other = static_cast<VQPresentationPointAction*>(element);
            if (other == action || other->GetPredecessor() != action) continue;
            VQString otherPath = other->GetTargetPath();
            // Only a target path that contains this action's path and differs from it makes a
            // dependant: for a path a.b, a.b.c is removed, while a and a.b stay.
            if (otherPath.IsEmpty() || otherPath == path || otherPath.Find(path.c_str()) < 0) continue;
            dependant = other;
            break;
        }
        if (!dependant) return;
        // Without this return, a dependant that could not be removed would be found again on each
        // pass.
        if (!RemoveAction(dependant)) return;
    }
}

bool VQPresentationPoint::RemoveAction(VQPresentationPointAction* action) {
    if (!action || !m_actions) return false;
    action->AddRef();
    // Has to come before the removal: RemoveActionAt makes waiting actions drop their predecessor,
    // and after that no dependant could be recognised. It recurses through RemoveAction, so a
    // chain a, a.b, a.b.c is removed from a.b.c up to a.
    RemoveDependentActions(action);
    bool removed = false;
    if (VQPosition pos = m_actions->Find(action)) {
        action->RemoveListener(this);
        // The actions that waited for it (those of the same actor among them) no longer do.
        m_actions->RemoveActionAt(pos);
        NotifyChange(kChangeActionRemoved, action);
        removed = true;
    }
    action->Release();
    return removed;
}

void VQPresentationPoint::RemapActors(VQPresentation* presentation, VQMapDWordToDWord& idMap) {
    m_uniqueID.Generate();
    if (m_actions) m_actions->RemapActors(presentation, idMap);
}

void VQPresentationPoint::MarkDefinitions(VQRenderDictionary* dictionary, VQRenderDictionary* target) {
    if (!m_actions) return;
    for (VQUndoObject* element : *m_actions)
        static_cast<VQPresentationPointAction*>(element)->MarkUsedDefinitions(dictionary, target);
}

void VQPresentationPoint::ApplyUndo(VQUndoData* entry) {
    if (!entry) return;
    switch (entry->GetPropertyId()) {
        case kChangeAutoPlayDelay:
            SetAutoPlayDelay(entry->GetInt());
            return;
        case kChangeActionMoved:
            return;
        default:
            VQNamedUndoObject::ApplyUndo(entry);
    }
}

void VQPresentationPoint::SerializePoint(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(1);
        VQNamedUndoObject::Serialize(ar);
        // Written as unsigned bits and cast back on reading, so a delay of -1 is stored as
        // 0xFFFFFFFF and returns as -1.
        ar.WriteU32(uint32_t(m_autoPlayDelay));
        ar.WriteS32(m_sceneWord);
        ar << m_sceneRect;
        m_actions->Serialize(ar);
        m_uniqueID.Serialize(ar);
        return;
    }
    if (ar.ReadU32() != 1) VQThrowArchiveException(VQArchiveException::badSchema);
    VQNamedUndoObject::Serialize(ar);
    m_autoPlayDelay = int32_t(ar.ReadU32());
    m_sceneWord = ar.ReadS32();
    ar >> m_sceneRect;
    // The list's loader appends, so the old actions are taken out first, and the scene stops
    // listening to them while they can still be reached through the list.
    m_actions->RemoveListenerFromAll(this);
    VQEmptyPresentationList(*m_actions);
    m_actions->Serialize(ar);
    m_actions->AddListenerToAll(this);
    // A predecessor may stand later in the list than the action naming it, so linking waits until
    // the whole list is read. A link refused for closing a cycle raises an archive exception.
    m_actions->ResolveLoadedPredecessors();
    m_uniqueID.Serialize(ar);
}

void VQPresentationPoint::Serialize(VQArchive& ar) { SerializePoint(ar); }

void VQPresentationPoint::OnChange(VQChangeObject* sender, int code, void* parameter) {
    if (!m_actions) return;
    if (code == VQPresentationPointAction::kChangePredecessor && sender != m_actions) {
        // An undo gave an action its predecessor's ids back: bound to it when it is here.
        if (auto* action = VQDynamicCast<VQPresentationPointAction>(sender)) m_actions->BindPredecessors(action);
        return;
    }
    if (sender != m_actions || code < VQUndoObjectUndoList::kAddHead || code > VQUndoObjectUndoList::kSetAt) return;
    // The list's parameter is the element: the scene listens to the actions it holds,
    // also when an undo or a redo puts one back or takes it away. An action taken away
    // leaves no pointer behind in the actions that wait for it; brought back by an undo
    // or a redo, it is bound to them again.
    if (auto* element = static_cast<VQUndoObject*>(parameter)) {
        auto* action = VQDynamicCast<VQPresentationPointAction>(element);
        // These codes mean an element has come in; the others in the range are treated as one
        // leaving.
        if (code <= VQUndoObjectUndoList::kInsertBefore || code == VQUndoObjectUndoList::kSetAt) {
            element->AddListener(this);
            // Binding is limited to undo and redo; an ordinary insertion leaves the links
            // untouched here.
            if (action && IsUndoOrRedoInProgress()) m_actions->BindPredecessors(action);
        } else if (!m_actions->Find(element)) {
            element->RemoveListener(this);
            if (action) m_actions->UnbindReferencesTo(action);
        }
    }
    NotifyChange(kChangeActions, parameter);
}
