/*
 * Holds one step of an actor in a presentation: its timing, placement, content data and variables,
 * and the action it waits for. The undoable setters share one path: return if nothing changes,
 * record the old value under a property id, apply the new one, then notify. ApplyUndo sends a
 * recorded value back through the same setters, so undoing records the entry that redo needs. A
 * predecessor is kept both as a pointer and as a pair of ids; the ids can stand alone until
 * SetPredecessor binds the pointer, and the chain walks follow bound pointers only.
 */
#include "presentation/action/VQPresentationPointAction.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/collections/VQMap.h"
#include "foundation/undo/containers/VQUndoMapDWORDToDWORD.h"
#include "presentation/action/VQPointActionUndo_p.h"
#include "swf/core/VQRenderDictionary.h"

VQ_IMPLEMENT_CLASS(VQPresentationPointAction, VQNamedUndoObject, VQPresentationPointAction::kClassId, 0x80000002u)

namespace {
// A predecessor chain is never longer than the actions of one scene; this bounds a walk
// even over links that some bug made circular.
constexpr int kMaxPredecessorSteps = 1 << 20;

// The initial alpha and the has-colour-transform flag every action's placement carries.
void PrepareActionPlacement(VQRenderPlaceObject& placement) {
    // The bit is added to the flags already there. The alpha is not touched here; both
    // constructors that call this set it themselves afterwards.
    placement.SetPlaceFlags(placement.GetPlaceFlags() | VQRenderPlaceObject::flagHasColorTransform);
}

}  // namespace

VQPresentationPointAction::VQPresentationPointAction()
    : m_data(new VQActionDataList), m_placement(std::make_unique<VQRenderPlaceObject>()) {
    // The list is made reference counted and this action takes a reference, which the destructor
    // gives back with Release.
    m_data->SetRefCounted();
    m_data->AddRef();
    PrepareActionPlacement(*m_placement);
    VQRenderColorTransform transform = m_placement->GetColorTransform();
    transform.alphaMult = 100;
    // The identity flag depends on the multipliers, so it is brought up to date after alphaMult
    // changes and before the transform is stored.
    transform.UpdateIdentityFlag();
    m_placement->SetColorTransform(transform);
    m_variables.SetPlainObject();
}

// Runs the default constructor first, so the list, placement and variables exist before the
// arguments are applied. Both placement and caption may be null.
VQPresentationPointAction::VQPresentationPointAction(int32_t actorId, int32_t actionId, const VQString& actionName,
                                                     const char16_t* caption, const VQRenderPlaceObject* placement)
    : VQPresentationPointAction() {
    // The assignment replaces the whole default placement, including its flag and alpha, so both
    // are set again. A placement given with an alpha of 40 therefore still starts at 100.
    if (placement) {
        *m_placement = *placement;
        PrepareActionPlacement(*m_placement);
        VQRenderColorTransform transform = m_placement->GetColorTransform();
        transform.alphaMult = 100;
        transform.UpdateIdentityFlag();
        m_placement->SetColorTransform(transform);
    }
    m_actorId = actorId;
    m_actionId = actionId;
    m_actionName = actionName;
    if (caption) m_caption = caption;
    // Must follow the two ids, which it copies into the arguments; the kind below likewise needs
    // the name and caption already set.
    ResetArguments();
    m_kind = KindOfName(m_actionName, m_caption);
}

// Makes an independent copy: the placement, the data list and the variables are its own. The
// predecessor's ids are copied but its pointer is not, so the copy waits by ids until
// SetPredecessor binds it.
VQPresentationPointAction::VQPresentationPointAction(const VQPresentationPointAction& other)
    : VQNamedUndoObject(other),
      m_stateFlags(other.m_stateFlags),
      m_duration(other.m_duration),
      m_actionId(other.m_actionId),
      m_startTime(other.m_startTime),
      m_data(new VQActionDataList),
      m_predecessorActionId(other.m_predecessorActionId),
      m_predecessorActorId(other.m_predecessorActorId),
      m_actorId(other.m_actorId),
      m_targetPath(other.m_targetPath),
      m_symbolName(other.m_symbolName),
      m_placement(std::make_unique<VQRenderPlaceObject>(*other.m_placement)),
      m_variables(CopyValueDeep(other.m_variables)),
      m_caption(other.m_caption),
      m_actionName(other.m_actionName),
      m_kind(other.m_kind) {
    // Filled before the list becomes recordable: a copy records nothing.
    m_data->CopyFrom(*other.m_data);
    m_data->SetRefCounted();
    m_data->AddRef();
    std::memcpy(m_actorRect, other.m_actorRect, sizeof(m_actorRect));
    std::memcpy(m_timelineLayout, other.m_timelineLayout, sizeof(m_timelineLayout));
    // Rebuilt from the copied ids rather than copied from the other action.
    ResetArguments();
}

VQPresentationPointAction::~VQPresentationPointAction() {
    if (m_data) m_data->Release();
}

// Keeps the kind in step with the name. The change is neither recorded for undo nor notified.
void VQPresentationPointAction::SetActionName(const VQString& name) {
    m_actionName = name;
    m_kind = KindOfName(m_actionName, m_caption);
}

// An exact match with a built-in name decides the kind, whatever the caption says. For other names
// the caption decides: a name not in the table with a caption is theme defined, and without one it
// is undefined.
int32_t VQPresentationPointAction::KindOfName(const VQString& actionName, const VQString& caption) {
    static const struct {
        const char16_t* name;
        int32_t kind;
    } kKinds[] = {
        {u"VQAddActor", kKindAddActor},         {u"VQRemoveActor", kKindRemoveActor},
        {u"VQExchange", kKindExchange},         {u"VQAddContent", kKindAddContent},
        {u"VQRemoveContent", kKindRemoveContent}, {u"VQTransformActor", kKindTransformActor},
        {u"VQAddSound", kKindAddSound},         {u"VQRemoveSound", kKindRemoveSound},
        {u"VQSoundVolume", kKindSoundVolume},   {u"VQSoundPan", kKindSoundPan},
        {u"VQSoundTransform", kKindSoundTransform},
    };
    for (const auto& entry : kKinds)
        if (actionName == entry.name) return entry.kind;
    return caption.IsEmpty() ? kKindUndefined : kKindThemeDefined;
}

// Returns 0 when no default is to be used: the action has its own caption, or its kind is theme
// defined. Otherwise the id is 800 plus the kind, so the kind values must stay in step with the
// caption strings.
uint32_t VQPresentationPointAction::GetDefaultCaptionId() const {
    if (!m_caption.IsEmpty() || m_kind == kKindThemeDefined) return 0;
    return uint32_t(800 + m_kind);
}

// Actor 3 gives "VQA3". RenameActorInPath builds the same form for actions that are not sound
// actions, so the two prefixes must agree.
VQString VQPresentationPointAction::ActorClipName(int32_t actorId) { return VQString::Formatted(u"VQA%d", actorId); }

void VQPresentationPointAction::SetActorRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    m_actorRect[0] = left;
    m_actorRect[1] = top;
    m_actorRect[2] = right;
    m_actorRect[3] = bottom;
}

// The number of bytes comes from the member, and the 5 in the parameter is not enforced by the
// language, so the caller must pass at least that many words.
void VQPresentationPointAction::SetTimelineLayout(const int32_t words[5]) {
    std::memcpy(m_timelineLayout, words, sizeof(m_timelineLayout));
}

// The arguments hold copies of the ids as they are at this moment, so this has to run after both
// are set.
void VQPresentationPointAction::ResetArguments() {
    m_arguments.Reset();
    m_arguments.SetInteger(m_actionId);
    m_arguments.SetMember(u"mActionID", VQRenderActionObject(m_actionId), 0);
    m_arguments.SetMember(u"mActorInstanceID", VQRenderActionObject(m_actorId), 0);
}

// ---- undoable setters ----

void VQPresentationPointAction::ApplyPosition(int32_t x, int32_t y) {
    VQRenderMatrix matrix = m_placement->GetMatrix();
    // The difference is taken in 64 bits, since two 32-bit positions can lie further apart than an
    // int32_t holds: from -2000000000 to 2000000000 is 4000000000.
    const int64_t dx = int64_t(x) - matrix.tx, dy = int64_t(y) - matrix.ty;
    // The actor's rectangle moves along only when all four edges are known. A rectangle 0, 0, 100,
    // 50 with the position going from 10, 20 to 15, 18 becomes 5, -2, 105, 48.
    if (m_actorRect[0] != kNoRect && m_actorRect[1] != kNoRect && m_actorRect[2] != kNoRect && m_actorRect[3] != kNoRect) {
        // The floor is INT32_MIN + 1, so a moved edge never becomes INT32_MIN itself.
        auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX)); };
        m_actorRect[0] = clamp(m_actorRect[0] + dx);
        m_actorRect[1] = clamp(m_actorRect[1] + dy);
        m_actorRect[2] = clamp(m_actorRect[2] + dx);
        m_actorRect[3] = clamp(m_actorRect[3] + dy);
    }
    matrix.tx = x;
    matrix.ty = y;
    StoreMatrix(matrix);
}

// The archive keeps a placement's matrix only when its has-matrix flag is set: a position
// or matrix given to an action sets the flag, so that it is saved. Going back to the
// identity leaves the flag as it was (a loaded placement may carry it with the identity);
// the undo of the change that set it clears it again.
void VQPresentationPointAction::StoreMatrix(const VQRenderMatrix& matrix) {
    m_placement->SetMatrix(matrix);
    if (!(matrix == VQRenderMatrix())) SetMatrixFlag(true);
}

void VQPresentationPointAction::SetMatrixFlag(bool on) {
    const uint32_t flags = m_placement->GetPlaceFlags();
    // Nothing is recorded when the flag already has the wanted state, so a second move of the same
    // action adds no flag entry.
    if (((flags & VQRenderPlaceObject::flagHasMatrix) != 0) == on) return;
    RecordBoolChange(!on, kUndoMatrixFlag, nullptr, true);
    m_placement->SetPlaceFlags(on ? flags | VQRenderPlaceObject::flagHasMatrix
                                  : flags & ~VQRenderPlaceObject::flagHasMatrix);
}

void VQPresentationPointAction::SetPosition(int32_t x, int32_t y) {
    const VQRenderMatrix& matrix = m_placement->GetMatrix();
    if (matrix.tx == x && matrix.ty == y) return;
    const int32_t old[2] = {matrix.tx, matrix.ty};
    // Recorded before ApplyPosition, which may add a flag entry of its own. Moving an unflagged
    // identity placement to 40, 0 records position 0, 0 and then the flag as off. Undone newest
    // first, the flag is cleared, and SetPosition(0, 0) then stores the identity, which does not
    // set it again.
    RecordPointChange(old, kChangePosition, nullptr, true);
    ApplyPosition(x, y);
    NotifyChange(kChangePosition, this);
}

void VQPresentationPointAction::SetDuration(int32_t milliseconds) {
    if (m_duration == milliseconds) return;
    RecordIntChange(m_duration, kChangeDuration, nullptr, true);
    m_duration = milliseconds;
    NotifyChange(kChangeDuration, this);
}

void VQPresentationPointAction::SetStartTime(int32_t milliseconds) {
    if (m_startTime == milliseconds) return;
    RecordIntChange(m_startTime, kChangeStartTime, nullptr, true);
    m_startTime = milliseconds;
    NotifyChange(kChangeStartTime, this);
}

void VQPresentationPointAction::SetPlacement(const VQRenderMatrix& matrix) {
    if (m_placement->GetMatrix() == matrix) return;
    const VQRenderMatrix& old = m_placement->GetMatrix();
    // The old values are copied out before StoreMatrix overwrites the matrix. ApplyUndo reads them
    // back in this order and expects exactly these six words.
    const int32_t words[6] = {old.a, old.b, old.c, old.d, old.tx, old.ty};
    RecordBytesChange(words, sizeof(words), kChangePlacement, nullptr, true);
    StoreMatrix(matrix);
    NotifyChange(kChangePlacement, this);
}

void VQPresentationPointAction::SetInitialAlpha(int32_t percent) {
    // Works on a copy of the transform, so the other colour values are stored back as they were
    // and only the alpha needs recording.
    VQRenderColorTransform transform = m_placement->GetColorTransform();
    if (transform.alphaMult == percent) return;
    RecordIntChange(transform.alphaMult, kChangeInitialAlpha, nullptr, true);
    transform.alphaMult = percent;
    transform.UpdateIdentityFlag();
    m_placement->SetColorTransform(transform);
    NotifyChange(kChangeInitialAlpha, this);
}

// Handles an entry by calling the matching setter with the old value. That setter records the
// value being replaced, which serves as the redo; if the value is already current, it does
// nothing.
void VQPresentationPointAction::ApplyUndo(VQUndoData* entry) {
    if (!entry) return;
    switch (entry->GetPropertyId()) {
    case kChangePosition: SetPosition(entry->GetIntAt(0), entry->GetIntAt(1)); return;
    case kChangeDuration: SetDuration(entry->GetInt()); return;
    case kChangeStartTime: SetStartTime(entry->GetInt()); return;
    case kChangeVariable: {
        auto* record = static_cast<VQPointActionVariableUndo*>(entry->GetOwnedData());
        // The record is used only once the entry's kind says that it holds owned data. It still
        // belongs to the entry afterwards and is deleted in FreeUndoData.
        if (entry->GetKind() != VQUndoKindOwnedData || !record) return;
        if (record->isDate) SetVariable(record->path, VQRenderActionObject::FromInt64(record->time));
        else SetVariable(record->path, record->value);
        return;
    }
    case kChangePlacement: {
        // An entry of any other size is ignored, as the copy below reads all six words.
        if (entry->GetCount() != 6 * sizeof(int32_t)) return;
        int32_t words[6];
        std::memcpy(words, entry->GetBytes(), sizeof(words));
        SetPlacement(VQRenderMatrix(words[0], words[1], words[2], words[3], words[4], words[5]));
        return;
    }
    case kChangeInitialAlpha: SetInitialAlpha(entry->GetInt()); return;
    case kUndoMatrixFlag: SetMatrixFlag(entry->GetBool()); return;
    case kChangePredecessor: {
        // The ids come back (the redo side records the dropped ones); the scene that
        // holds the predecessor binds the pointer when it hears the change.
        const int32_t old[2] = {m_predecessorActionId, m_predecessorActorId};
        RecordPointChange(old, kChangePredecessor, nullptr, false);
        SetPredecessorIds(entry->GetIntAt(0), entry->GetIntAt(1));
        NotifyChange(kChangePredecessor, this);
        return;
    }
    default: VQNamedUndoObject::ApplyUndo(entry); return;
    }
}

// Frees what an entry owns. The property id tells which type lies behind the pointer, so a new
// property that records owned data needs its own branch with the right cast.
void VQPresentationPointAction::FreeUndoData(VQUndoData* entry) {
    if (entry && entry->GetKind() == VQUndoKindOwnedData) {
        if (entry->GetPropertyId() == kChangeVariable) {
            delete static_cast<VQPointActionVariableUndo*>(entry->GetOwnedData());
            // Cleared so that the base class, which gets the same entry next, does not find a
            // deleted pointer.
            entry->SetPointer(nullptr);
        } else if (entry->GetPropertyId() == kChangeDeleteHeld) {
            delete static_cast<VQObject*>(entry->GetOwnedData());
            entry->SetPointer(nullptr);
        }
    }
    VQNamedUndoObject::FreeUndoData(entry);
}

// ---- predecessors ----

bool VQPresentationPointAction::SetPredecessor(VQPresentationPointAction* predecessor) {
    // Null removes the link, and -1 in both ids means that there is no predecessor. This method
    // neither records nor notifies; DropPredecessor does both.
    if (!predecessor) {
        m_predecessor = nullptr;
        m_predecessorActionId = -1;
        m_predecessorActorId = -1;
        return true;
    }
    // A predecessor whose chain reaches this action would make the chain circular.
    int steps = 0;
    // If A already waits for B, then B.SetPredecessor(A) walks from A to B, meets itself and
    // returns false with the old link unchanged. Passing the action itself fails at the first
    // step.
    for (const VQPresentationPointAction* link = predecessor; link; link = link->m_predecessor) {
        if (link == this || ++steps > kMaxPredecessorSteps) return false;
    }
    m_predecessor = predecessor;
    m_predecessorActionId = predecessor->m_actionId;
    m_predecessorActorId = predecessor->m_actorId;
    return true;
}

// The pointer is cleared because it may belong to a different action than the new ids name. The
// link stays unbound until SetPredecessor is called.
void VQPresentationPointAction::SetPredecessorIds(int32_t actionId, int32_t actorId) {
    m_predecessor = nullptr;
    m_predecessorActionId = actionId;
    m_predecessorActorId = actorId;
}

void VQPresentationPointAction::DropPredecessor() {
    // With neither a pointer nor an action id there is nothing to drop, so no undo entry is made.
    if (!m_predecessor && m_predecessorActionId == -1) return;
    const int32_t old[2] = {m_predecessorActionId, m_predecessorActorId};
    RecordPointChange(old, kChangePredecessor, nullptr, false);
    m_predecessor = nullptr;
    m_predecessorActionId = -1;
    m_predecessorActorId = -1;
    NotifyChange(kChangePredecessor, this);
}

// Tests the direct predecessor only, not the rest of the chain. A bound pointer decides alone; the
// ids are compared only without one, and then both must match.
bool VQPresentationPointAction::WaitsFor(const VQPresentationPointAction* other) const {
    if (!other || other == this) return false;
    if (m_predecessor) return m_predecessor == other;
    return m_predecessorActionId != -1 && m_predecessorActionId == other->m_actionId &&
           m_predecessorActorId == other->m_actorId;
}

uint32_t VQPresentationPointAction::GetStartTime() const {
    // The recursive rule (the later of the own start and the predecessor's start) is the
    // largest own start along the chain, up to the first link without a bound predecessor.
    int32_t start = m_startTime;
    int steps = 0;
    // With own starts of 200 here, 500 in the predecessor and 300 in the one before it, the result
    // is 500. The walk also ends if it comes back to this action or reaches the step limit.
    for (const VQPresentationPointAction* link = this;
         link->m_predecessorActionId != -1 && link->m_predecessor && link->m_predecessor != this &&
         ++steps <= kMaxPredecessorSteps;
         link = link->m_predecessor)
        start = std::max(start, link->m_predecessor->m_startTime);
    // A file may hold a negative start: the action starts at once, never 49 days late.
    return uint32_t(std::max(start, 0));
}

// An action depends on its own actor too, as the walk begins with itself. A predecessor known only
// by its ids is not considered.
bool VQPresentationPointAction::DependsOnActor(int32_t actorId) const {
    int steps = 0;
    for (const VQPresentationPointAction* link = this; link; link = link->m_predecessor) {
        if (link->m_actorId == actorId) return true;
        if (++steps > kMaxPredecessorSteps || link->m_predecessor == this) break;
    }
    return false;
}

void VQPresentationPointAction::OffsetPosition(int64_t dx, int64_t dy) {
    if (dx == 0 && dy == 0) return;
    const VQRenderMatrix& matrix = m_placement->GetMatrix();
    // The sum is made in 64 bits and held to the int32_t range: 2147483000 moved by 1000 stops at
    // 2147483647. SetPosition then does the recording and notifying.
    auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    SetPosition(clamp(matrix.tx + dx), clamp(matrix.ty + dy));
}

// ---- data ----

VQActionData* VQPresentationPointAction::FindActionData(const char16_t* contentName) const {
    VQPosition position = m_data->FindByName(contentName);
    return position ? m_data->GetDataAt(position) : nullptr;
}

bool VQPresentationPointAction::ContainsActionData(const VQActionData* data) const {
    return data && m_data->Find(data) != nullptr;
}

// Returns false, with nothing added, for null data or when there is no list. The data is made
// reference counted before it joins the list.
bool VQPresentationPointAction::AddActionData(VQActionData* data) {
    if (!m_data || !data) return false;
    data->SetRefCounted();
    m_data->AddTail(data);
    return true;
}

// The copy comes back marked as reference counted, but no reference is taken on it here.
VQPresentationPointAction* VQPresentationPointAction::Clone() const {
    auto* copy = new VQPresentationPointAction(*this);
    copy->SetRefCounted();
    return copy;
}

// ---- actors ----

void VQPresentationPointAction::ApplyActorDepth(const VQUndoMapDWORDToDWORD& depthMap) {
    uint32_t depth = 0;
    // An actor missing from the map leaves the depth as it was. The new depth is set directly on
    // the placement, with no undo entry from this action.
    if (depthMap.Lookup(uint32_t(m_actorId), depth)) m_placement->SetDepth(int32_t(depth));
}

void VQPresentationPointAction::RenameActorInPath(int32_t oldActorId, int32_t newActorId) {
    // Whole path parts only: actor 3's clip "VQA3" is renamed, actor 31's "VQA31" is not.
    const char16_t* prefix = IsSoundAction() ? u"VQSA" : u"VQA";
    const VQString oldName = VQString(prefix) + VQString::Formatted(u"%d", oldActorId);
    const VQString newName = VQString(prefix) + VQString::Formatted(u"%d", newActorId);
    VQString result;
    int start = 0;
    const int length = m_targetPath.GetLength();
    // Rebuilds the path part by part, keeping its dots: with actor 3 becoming 7,
    // "VQA3.Panel.VQA31" turns into "VQA7.Panel.VQA31". When no dot is left, the part runs to the
    // end and start becomes length + 1, which ends the loop.
    while (start <= length) {
        int dot = m_targetPath.Find(u'.', start);
        if (dot < 0) dot = length;
        const VQString part = m_targetPath.Mid(start, dot - start);
        result += part == oldName ? newName : part;
        if (dot < length) result += u'.';
        start = dot + 1;
    }
    m_targetPath = result;
}

void VQPresentationPointAction::ReassignActor(int32_t newActorId, int32_t depth) {
    // The path comes first, because the old clip name is built from m_actorId, which is replaced
    // below.
    RenameActorInPath(m_actorId, newActorId);
    m_placement->SetDepth(depth);
    m_actorId = newActorId;
}

// Gives the action a new actor id through a map shared by a whole run of calls. With nextActorId
// at 10 and an empty map, actions of actors 3, 3 and 5 get 10, 10 and 11, and nextActorId ends at
// 12.
void VQPresentationPointAction::RemapActorId(uint32_t& nextActorId, VQUndoMapDWORDToDWORD& actorDepths,
                                             VQMapDWordToDWord& idMap) {
    uint32_t mapped = 0;
    if (!idMap.Lookup(uint32_t(m_actorId), mapped)) {
        mapped = nextActorId++;
        idMap[uint32_t(m_actorId)] = mapped;
    }
    RenameActorInPath(m_actorId, int32_t(mapped));
    m_actorId = int32_t(mapped);
    // The depth is filed under the new id; when several actions share an actor, the last one
    // handled sets it.
    actorDepths.SetAt(mapped, uint32_t(m_placement->GetDepth()));
    uint32_t predecessor = 0;
    // The predecessor's actor id changes only if the map already holds it, so the order of the
    // calls matters: an id not yet mapped is kept as it is.
    if (m_predecessorActorId != -1 && idMap.Lookup(uint32_t(m_predecessorActorId), predecessor))
        m_predecessorActorId = int32_t(predecessor);
}

// Marks the definition found under the action's symbol name first, then lets each content data
// entry mark its own. Without a dictionary nothing is marked.
void VQPresentationPointAction::MarkUsedDefinitions(VQRenderDictionary* dictionary, VQRenderDictionary* target) {
    if (!dictionary) return;
    VQActionData::MarkDefinitionTree(dictionary->FindByName(m_symbolName), target);
    for (VQUndoObject* element : *m_data)
        if (auto* data = static_cast<VQActionData*>(element)) data->MarkUsedDefinitions(dictionary, target);
}
