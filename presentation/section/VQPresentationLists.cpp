/*
 * Shared helpers do the tagged loading and the emptying for the four lists, with undo recording
 * suspended meanwhile. Action lists carry more: an action names its predecessor by action id and
 * actor id, and may also hold a pointer to it. Those pointers can be set only once the actions are
 * in the list. CopyFrom does this itself through ResolvePredecessors, while after Serialize or
 * SerializeCompact it is a separate step for the caller. Removing an action goes the other way and
 * clears what waited for it.
 */
#include "presentation/section/VQPresentationLists.h"

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQFile.h"
#include "foundation/undo/VQUndoManager.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/document/VQPresentation.h"
#include "swf/core/VQRenderDefinition.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/section/VQPresentationPoint.h"
#include "presentation/section/VQPresentationSection.h"

namespace {

// The smallest tagged record: the 8-byte header of the null record.
constexpr uint32_t kMinTaggedRecord = 8;
// The smallest compact action body (version, named part, flags and the fixed fields).
constexpr uint32_t kMinCompactAction = 32;

}  // namespace

// For 1000 records of at least 8 bytes with 500 bytes left, 8000 exceeds 500 and the call throws;
// 10 such records with exactly 80 bytes left pass. Both loaders call it before their loop, so an
// impossible count fails before an element is created.
void VQCheckCountFits(VQArchive& ar, uint64_t count, uint32_t minBytes) {
    VQFile* file = ar.GetFile();
    if (!file) return;
    int64_t left = file->GetLength() - ar.GetPosition();
    // A negative remainder would turn into a huge unsigned number in the comparison below and let
    // the count pass.
    if (left < 0) left = 0;
    if (count * minBytes > uint64_t(left)) {
        VQString detail;
        detail.Format(u"a count of %llu records at byte %lld runs past the %lld bytes left",
                      (unsigned long long)count, (long long)ar.GetPosition(), (long long)left);
        VQThrowArchiveException(VQArchiveException::endOfFile, detail);
    }
}

void VQEmptyPresentationList(VQUndoObjectUndoList& list) {
    VQUndoRecordingSuspender quiet;
    while (!list.IsEmpty()) list.RemoveTail();
}

void VQSerializePresentationList(VQUndoObjectUndoList& list, VQArchive& ar, const VQRuntimeClass* expected) {
    if (ar.IsStoring()) {
        ar.WriteU32(1);
        ar.WriteCount(uint32_t(list.GetCount()));
        for (VQUndoObject* element : list) ar.WriteObject(element);
        return;
    }
    if (ar.ReadU32() != 1) VQThrowArchiveException(VQArchiveException::badSchema);
    uint32_t count = ar.ReadCount();
    VQCheckCountFits(ar, count, kMinTaggedRecord);
    // Declared ahead of the loop so that it covers the appends and ends with the function, also
    // when a read throws.
    VQUndoRecordingSuspender quiet;
    for (uint32_t i = 0; i < count; ++i) {
        auto* element = static_cast<VQUndoObject*>(ar.ReadObject(expected));
        // A null record uses up one of the count but adds nothing, so fewer elements than count
        // may be appended.
        if (!element) continue;
        element->SetRefCounted();
        list.AddTail(element);
    }
}

// ---- acts ----

VQPresentationSectionList::~VQPresentationSectionList() { VQEmptyPresentationList(*this); }

VQPresentationSection* VQPresentationSectionList::GetSectionAt(VQPosition position) const {
    return static_cast<VQPresentationSection*>(GetAt(position));
}

void VQPresentationSectionList::Serialize(VQArchive& ar) {
    VQSerializePresentationList(*this, ar, VQ_RUNTIME_CLASS(VQPresentationSection));
}

// ---- scenes ----

VQPresentationPointList::~VQPresentationPointList() { VQEmptyPresentationList(*this); }

VQPresentationPoint* VQPresentationPointList::GetPointAt(VQPosition position) const {
    return static_cast<VQPresentationPoint*>(GetAt(position));
}

void VQPresentationPointList::Serialize(VQArchive& ar) {
    VQSerializePresentationList(*this, ar, VQ_RUNTIME_CLASS(VQPresentationPoint));
}

// ---- layouts ----

VQPresentationLayoutList::~VQPresentationLayoutList() { VQEmptyPresentationList(*this); }

VQPresentationLayout* VQPresentationLayoutList::GetLayoutAt(VQPosition position) const {
    return static_cast<VQPresentationLayout*>(GetAt(position));
}

void VQPresentationLayoutList::CopyFrom(const VQPresentationLayoutList& other) {
    // RemoveAll would otherwise empty the very list that is about to be read.
    if (&other == this) return;
    RemoveAll(true);
    for (VQUndoObject* element : other) {
        auto* copy = static_cast<VQPresentationLayout*>(static_cast<VQPresentationLayout*>(element)->Duplicate());
        AddTail(copy);
        // The duplicate arrives with a reference of its own; giving it back leaves the list's as
        // the one that keeps the layout alive.
        copy->Release();
    }
}

void VQPresentationLayoutList::Serialize(VQArchive& ar) {
    VQSerializePresentationList(*this, ar, VQ_RUNTIME_CLASS(VQPresentationLayout));
}

// ---- point actions ----

VQPresentationPointActionList::~VQPresentationPointActionList() { VQEmptyPresentationList(*this); }

VQPresentationPointAction* VQPresentationPointActionList::GetActionAt(VQPosition position) const {
    return static_cast<VQPresentationPointAction*>(GetAt(position));
}

void VQPresentationPointActionList::CopyFrom(const VQPresentationPointActionList& other) {
    if (&other == this) return;
    RemoveAll(true);
    for (VQUndoObject* element : other) {
        // A clone comes without references: the list's is its first.
        AddTail(static_cast<VQPresentationPointAction*>(element)->Clone());
    }
    // The clones still point at the other list's actions: link them to their own.
    ResolvePredecessors();
}

// With actions of start 500, duration 1000 and start 2000, duration 200 the ends are 1500 and
// 2200, so 2200 is returned. Starting from 0 keeps a negative end from being the result.
int32_t VQPresentationPointActionList::GetEndTime() const {
    int64_t end = 0;
    for (VQUndoObject* element : *this) {
        auto* action = static_cast<VQPresentationPointAction*>(element);
        int64_t t = int64_t(action->GetStartTime()) + action->GetDuration();
        if (t > end) end = t;
    }
    return int32_t(end);
}

namespace {

// The action of the list with the predecessor ids the action names, other than itself.
VQPresentationPointAction* FindNamedPredecessor(const VQPresentationPointActionList& list,
                                                const VQPresentationPointAction* action) {
    const int32_t actionId = action->GetPredecessorActionId();
    const int32_t actorId = action->GetPredecessorActorId();
    // Either id at -1 means no predecessor is named, so a half-set pair never matches.
    if (actionId == -1 || actorId == -1) return nullptr;
    for (VQUndoObject* element : list) {
        auto* candidate = static_cast<VQPresentationPointAction*>(element);
        // Both ids have to match, and the first match in list order wins when several actions
        // share them.
        if (candidate != action && candidate->GetActionId() == actionId && candidate->GetActorId() == actorId)
            return candidate;
    }
    return nullptr;
}

}  // namespace

// A refused link does not stop the pass: the remaining actions are still linked, and the result
// only tells that at least one was refused.
bool VQPresentationPointActionList::ResolvePredecessors() {
    bool allLinked = true;
    for (VQUndoObject* element : *this) {
        auto* action = static_cast<VQPresentationPointAction*>(element);
        if (action->GetPredecessorActionId() == -1 || action->GetPredecessorActorId() == -1) continue;
        VQPresentationPointAction* found = FindNamedPredecessor(*this, action);
        // An unresolved link keeps its ids but never a pointer into another list; a link
        // that would close a cycle is refused by the action and keeps its ids too.
        if (!found) action->UnbindPredecessor();
        else if (!action->SetPredecessor(found)) allLinked = false;
    }
    return allLinked;
}

// Links both ways: first the action to its own predecessor, then the actions that wait for it.
// Pointers already set are left alone, so a second call does not disturb existing links.
void VQPresentationPointActionList::BindPredecessors(VQPresentationPointAction* action) {
    if (!action || !Find(action)) return;
    if (!action->GetPredecessor())
        if (VQPresentationPointAction* found = FindNamedPredecessor(*this, action)) action->SetPredecessor(found);
    for (VQUndoObject* element : *this) {
        auto* waiting = static_cast<VQPresentationPointAction*>(element);
        if (!waiting->GetPredecessor() && waiting->WaitsFor(action)) waiting->SetPredecessor(action);
    }
}

void VQPresentationPointActionList::RemoveActionAt(VQPosition position) {
    if (!position) return;
    auto* action = static_cast<VQPresentationPointAction*>(GetAt(position));
    if (!action) {
        RemoveAt(position);
        return;
    }
    // Held until the waiting actions have let go of it.
    action->AddRef();
    RemoveAt(position);
    // Find still succeeds when the list holds the action a second time; the waiting actions then
    // keep their reference.
    if (!Find(action)) DropReferencesTo(action);
    action->Release();
}

// A waiting action that holds a pointer drops it in any case. One with only ids, say action 5 of
// actor 12, keeps them as long as some other action here is also 5 of 12.
void VQPresentationPointActionList::DropReferencesTo(const VQPresentationPointAction* gone) {
    for (VQUndoObject* element : *this) {
        auto* action = static_cast<VQPresentationPointAction*>(element);
        if (!action->WaitsFor(gone)) continue;
        // Named by ids only, and another action of the list carries them: it stays named.
        if (!action->GetPredecessor() && FindNamedPredecessor(*this, action)) continue;
        action->DropPredecessor();
    }
}

void VQPresentationPointActionList::UnbindReferencesTo(const VQPresentationPointAction* gone) {
    for (VQUndoObject* element : *this) {
        auto* action = static_cast<VQPresentationPointAction*>(element);
        if (action->GetPredecessor() == gone) action->UnbindPredecessor();
    }
}

void VQPresentationPointActionList::ResolveLoadedPredecessors() {
    if (!ResolvePredecessors()) VQThrowArchiveException(VQArchiveException::badFormat);
}

int32_t VQPresentationPointActionList::FindActorUsingDefinition(VQRenderDefinition* definition) const {
    for (VQUndoObject* element : *this) {
        auto* action = static_cast<VQPresentationPointAction*>(element);
        const VQString& symbol = action->GetSymbolName();
        // An empty symbol name is skipped, or it would match a definition whose own names are
        // empty.
        if (definition && !symbol.IsEmpty() &&
            (symbol == definition->GetExportName() || symbol == definition->GetLinkageName()))
            return action->GetActorId();
    }
    return 0;
}

bool VQPresentationPointActionList::ReferencesActor(int32_t actorId) const {
    for (VQUndoObject* element : *this) {
        auto* action = static_cast<VQPresentationPointAction*>(element);
        // The predecessor's actor is compared by id, so a link that has no pointer yet still
        // counts as a reference.
        if (action->GetActorId() == actorId || action->GetPredecessorActorId() == actorId) return true;
    }
    return false;
}

void VQPresentationPointActionList::RemapActors(VQPresentation* presentation, VQMapDWordToDWord& idMap) {
    if (!presentation) return;
    // The actions share one id map, so an entry made for one action is there when the next is
    // renumbered.
    for (VQUndoObject* element : *this)
        static_cast<VQPresentationPointAction*>(element)->RemapActorId(presentation->NextIDCounter(),
                                                                        *presentation->GetActorDepths(), idMap);
}

void VQPresentationPointActionList::SerializeCompact(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(1);
        ar.WriteCount(uint32_t(GetCount()));
        for (VQUndoObject* element : *this) static_cast<VQPresentationPointAction*>(element)->SerializeCompact(ar);
        return;
    }
    if (ar.ReadU32() != 1) VQThrowArchiveException(VQArchiveException::badSchema);
    uint32_t count = ar.ReadCount();
    VQCheckCountFits(ar, count, kMinCompactAction);
    VQUndoRecordingSuspender quiet;
    for (uint32_t i = 0; i < count; ++i) {
        auto* action = new VQPresentationPointAction;
        action->SetRefCounted();
        // This reference belongs to the loop: the catch block releases it to dispose of a
        // half-read action, and otherwise it is given back after AddTail, once the list holds its
        // own.
        action->AddRef();
        try {
            action->SerializeCompact(ar);
        } catch (...) {
            action->Release();
            throw;
        }
        AddTail(action);
        action->Release();
    }
}

// A list of A, B, C from head to tail, all concerning the actor, writes C, B, A, and loading
// appends them in that order.
void VQPresentationPointActionList::SerializeForActor(VQArchive& ar, int32_t actorId) {
    if (!ar.IsStoring()) {
        Serialize(ar);
        return;
    }
    // Collected first because the count is written ahead of the records.
    std::vector<VQPresentationPointAction*> chosen;
    for (VQPosition pos = GetTailPosition(); pos;) {
        auto* action = static_cast<VQPresentationPointAction*>(GetPrev(pos));
        if (action->GetActorId() == actorId || action->GetPredecessorActorId() == actorId)
            chosen.push_back(action);
    }
    ar.WriteU32(1);
    ar.WriteCount(uint32_t(chosen.size()));
    for (VQPresentationPointAction* action : chosen) ar.WriteObject(action);
}

void VQPresentationPointActionList::Serialize(VQArchive& ar) {
    VQSerializePresentationList(*this, ar, VQ_RUNTIME_CLASS(VQPresentationPointAction));
}
