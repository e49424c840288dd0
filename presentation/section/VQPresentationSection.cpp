/*
 * An act keeps its scenes in a reference-counted list and listens both to that list and to the
 * scenes in it. Edits go through the list, whose change codes come back to OnChange, which ties
 * the scene to the act or unties it and sends the act's own 64xx codes on to its listeners.
 * Searches and bulk operations walk the scenes in list order and leave the work to them. The
 * preview strip is a cached picture drawn on request from the leading scenes, with a faded copy
 * derived from it; the strip is stored with the act, the faded copy is rebuilt on loading.
 */
#include "presentation/section/VQPresentationSection.h"

#include <vector>

#include "foundation/archive/VQArchive.h"
#include "foundation/undo/VQUndoManager.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/section/VQPresentationPoint.h"

VQ_IMPLEMENT_CLASS(VQPresentationSection, VQNamedUndoObject, VQPresentationSection::kClassId, VQSchemaDefault)

namespace {

// The reference taken here belongs to the act and is given back in its destructor. The listener
// joins while the list is still empty, so the act hears of the first scene added.
VQPresentationPointList* NewSectionPointList(VQChangeListener* listener) {
    auto* list = new VQPresentationPointList(32);
    list->SetRefCounted();
    list->AddRef();
    list->AddListener(listener);
    return list;
}

}  // namespace

VQPresentationSection::VQPresentationSection() : m_points(NewSectionPointList(this)) {}

// The name is written straight to the member, so the re-sorting in SetName does not run during
// construction. A null name becomes an empty one.
VQPresentationSection::VQPresentationSection(VQPresentation* presentation, const char16_t* name)
    : m_points(NewSectionPointList(this)), m_presentation(presentation) {
    m_name = name ? name : u"";
}

// The copy gets its own empty list that reports to the copy, not to the source. The strips and the
// unique id are not taken over; they start out default-constructed.
VQPresentationSection::VQPresentationSection(const VQPresentationSection& other)
    : VQNamedUndoObject(other),
      VQChangeListener(),
      VQPreviewObject(),
      m_userWord(other.m_userWord),
      m_points(NewSectionPointList(this)),
      m_presentation(other.m_presentation) {}

// Scenes can outlive the act when something else holds a reference, so their links back to it are
// cut here. The section is cleared only where it still names this act; a scene that has since
// joined another act keeps that one.
VQPresentationSection::~VQPresentationSection() {
    if (m_points) {
        for (VQUndoObject* element : *m_points) {
            auto* point = static_cast<VQPresentationPoint*>(element);
            if (point->GetSection() == this) point->SetSection(nullptr);
            point->RemoveListener(this);
        }
        // The act stops listening before it releases the list, so that neither the list's teardown
        // nor a list kept alive elsewhere can call a destroyed act.
        m_points->RemoveListener(this);
        m_points->Release();
    }
}

int VQPresentationSection::GetPointCount() const { return m_points ? m_points->GetCount() : 0; }

VQPresentationPoint* VQPresentationSection::GetPointAt(int index) const {
    return m_points ? static_cast<VQPresentationPoint*>(m_points->GetAtIndex(index)) : nullptr;
}

// The local reference keeps the new scene alive until the list holds it; after the Release the
// returned pointer is borrowed, not owned by the caller. The 6401 sent here carries the act as its
// parameter, whereas OnChange passes on the parameter it got from the list.
VQPresentationPoint* VQPresentationSection::AddNewPoint() {
    auto* point = new VQPresentationPoint;
    point->SetRefCounted();
    point->AddRef();
    point->SetSection(this);
    m_points->AddTail(point);
    point->Release();
    NotifyChange(kChangePointAdded, this);
    return point;
}

// The section is set first, so the scene already knows its act when the list announces it. The
// caller keeps its own reference and must release it, as FillDuplicate does.
bool VQPresentationSection::AddPoint(VQPresentationPoint* point) {
    if (!point) return false;
    point->SetSection(this);
    m_points->AddTail(point);
    return true;
}

void VQPresentationSection::InsertPointAfter(VQPresentationPoint* reference, VQPresentationPoint* point) {
    if (!point) return;
    point->SetSection(this);
    VQPosition pos = reference ? m_points->Find(reference) : nullptr;
    if (pos) m_points->InsertAfter(pos, point);
    else m_points->AddTail(point);
}

void VQPresentationSection::InsertPointBefore(VQPresentationPoint* reference, VQPresentationPoint* point) {
    if (!point) return;
    point->SetSection(this);
    VQPosition pos = reference ? m_points->Find(reference) : nullptr;
    if (pos) m_points->InsertBefore(pos, point);
    else m_points->AddHead(point);
}

// Returns the scene to show next. With scenes A, B, C and B removed: if A is current the result is
// A; if B is current it is C. Removing a current C gives B, and removing the only scene while it
// is current gives null. A scene that is not in the act is handed back unchanged.
VQPresentationPoint* VQPresentationSection::RemovePoint(VQPresentationPoint* point) {
    VQPosition pos = point ? m_points->Find(point) : nullptr;
    if (!pos) return point;
    // Holds the scene until the end of the method, because taking it out of the list may drop the
    // last other reference.
    point->AddRef();
    // GetNext and GetPrev move the position they are given, so each works on a copy and pos stays
    // on the scene being removed.
    VQPosition after = pos;
    m_points->GetNext(after);
    VQPresentationPoint* next = after ? m_points->GetPointAt(after) : nullptr;
    VQPosition before = pos;
    m_points->GetPrev(before);
    VQPresentationPoint* previous = before ? m_points->GetPointAt(before) : nullptr;

    // Actors the scene brings in go with it; what the scene takes off the stage moves
    // on to the next scene, so that the actors it removes still leave.
    std::vector<int32_t> introduced;
    // Collected first and moved later, because moving an action changes the list being walked.
    // With R2 (newer) ahead of R1, R1 goes to the next scene's head first and R2 then lands before
    // it, which keeps R2, R1. Without a next scene nothing is collected.
    std::vector<VQPresentationPointAction*> moving;
    if (VQPresentationPointActionList* actions = point->GetActions()) {
        for (VQUndoObject* element : *actions) {
            auto* action = static_cast<VQPresentationPointAction*>(element);
            const VQString name = action->GetActionName();
            if (name == u"VQAddActor" || name == u"VQAddSound") introduced.push_back(action->GetActorId());
            else if (next && (name == u"VQRemoveActor" || name == u"VQRemoveSound")) moving.push_back(action);
        }
    }
    // Moved oldest first so that they keep their order at the head of the next scene.
    for (auto it = moving.rbegin(); it != moving.rend(); ++it) next->MoveActionHere(point, *it);
    if (m_presentation)
        for (int32_t actor : introduced) m_presentation->RemoveActor(actor);

    VQPresentationPoint* result = nullptr;
    VQPresentationPoint* current = m_presentation ? m_presentation->GetCurrentPoint() : nullptr;
    if (current != point) result = current;
    else result = next ? next : previous;

    // Looked up again, since moving actions and removing actors ran other code after the first
    // lookup.
    pos = m_points->Find(point);
    if (pos) {
        point->RemoveListener(this);
        m_points->RemoveAt(pos);
    }
    // The presentation switches scenes only after the removed one has left the list, and only if
    // it was the current one.
    if (m_presentation && current == point && result) m_presentation->SetCurrentPointInLayout(result);
    point->Release();
    return result;
}

VQPresentationPoint* VQPresentationSection::FindPointByIdText(const VQString& text) const {
    for (VQUndoObject* element : *m_points) {
        auto* point = static_cast<VQPresentationPoint*>(element);
        if (point->GetKey() == text) return point;
    }
    return nullptr;
}

VQPresentationPointAction* VQPresentationSection::FindActorActionByName(int32_t actorId,
                                                                        const char16_t* actionName) const {
    for (VQUndoObject* element : *m_points)
        if (auto* found = static_cast<VQPresentationPoint*>(element)->FindActorActionByName(actorId, actionName))
            return found;
    return nullptr;
}

// outAction is cleared up front, so it is null even for an act without scenes. outPoint is written
// only on a hit, so the caller must initialise it.
VQActionData* VQPresentationSection::FindActionData(int32_t actorId, const char16_t* dataName,
                                                    VQPresentationPointAction** outAction,
                                                    const char16_t* actionName, VQPresentationPoint** outPoint) const {
    if (outAction) *outAction = nullptr;
    for (VQUndoObject* element : *m_points) {
        auto* point = static_cast<VQPresentationPoint*>(element);
        if (VQActionData* data = point->FindActionData(actorId, dataName, outAction, actionName)) {
            if (outPoint) *outPoint = point;
            return data;
        }
    }
    return nullptr;
}

void VQPresentationSection::RemapActors(VQPresentation* presentation, VQMapDWordToDWord& idMap) {
    for (VQUndoObject* element : *m_points) static_cast<VQPresentationPoint*>(element)->RemapActors(presentation, idMap);
}

void VQPresentationSection::MarkDefinitions(VQRenderDictionary* dictionary, VQRenderDictionary* target) {
    if (m_points->IsEmpty()) return;
    VQPresentation::MarkRootSprite(dictionary);
    for (VQUndoObject* element : *m_points)
        static_cast<VQPresentationPoint*>(element)->MarkDefinitions(dictionary, target);
}

void VQPresentationSection::TallyActions(VQMapStringToDWord& counts) const {
    for (VQUndoObject* element : *m_points) static_cast<VQPresentationPoint*>(element)->TallyActions(counts);
}

void VQPresentationSection::OffsetActions(int32_t dx, int32_t dy) {
    for (VQUndoObject* element : *m_points) static_cast<VQPresentationPoint*>(element)->OffsetActions(dx, dy);
}

VQPresentationSection* VQPresentationSection::Duplicate(VQChangeListener* owner) {
    return FillDuplicate(new VQPresentationSection(*this), owner);
}

// Kept apart from Duplicate so that a subclass can pass in a copy of its own type. The caller owns
// the reference taken here.
VQPresentationSection* VQPresentationSection::FillDuplicate(VQPresentationSection* copy, VQChangeListener* owner) {
    copy->SetRefCounted();
    copy->AddRef();
    // Lasts until the method returns, so filling the copy is not recorded as undoable edits.
    VQUndoRecordingSuspender quiet;
    for (VQUndoObject* element : *m_points) {
        VQPresentationPoint* scene = static_cast<VQPresentationPoint*>(element)->Duplicate();
        if (owner) scene->AddListener(owner);
        copy->AddPoint(scene);
        scene->Release();
    }
    copy->FreeStrips();
    return copy;
}

// With the strip gone, the next RenderStrip draws whichever scene has changed.
void VQPresentationSection::FreeStrips() {
    m_stripImage.Free();
    m_fadedStripImage.Free();
}

// The old faded copy goes first, so without a valid strip there is no faded one either.
void VQPresentationSection::MakeFadedStrip() {
    m_fadedStripImage.Free();
    if (!m_stripImage.IsValid()) return;
    m_fadedStripImage.CopyFrom(m_stripImage);
    m_fadedStripImage.SetAlphaGradient(255, 0, true);
}

bool VQPresentationSection::RenderStrip(VQPresentationStripRenderer& renderer, VQPresentationPoint* changed) {
    // A scene at index 3 or later, or one outside the act (index -1), leaves the existing strip as
    // it is and returns false.
    if (m_stripImage.IsValid() && changed) {
        int index = m_points->IndexOf(changed);
        if (index < 0 || index >= kStripScenes) return false;
    }
    int32_t width = 0, height = 0;
    if (m_presentation) {
        VQPoint size = m_presentation->GetActStripSize();
        if (size.x == 0 || size.y == 0) {
            m_presentation->UpdateActStripSize();
            size = m_presentation->GetActStripSize();
        }
        width = size.x;
        height = size.y;
    }
    // Keeps the slot sizes below from going negative, and also ends the call for an act without a
    // presentation, whose size stayed 0.
    if (width <= 8 || height <= 4) return false;
    if (!m_stripImage.Create(width, height, 32)) return false;
    m_stripImage.Clear();
    // The flag must be cleared again below, so failures inside the loop use continue and never
    // return.
    if (m_presentation) m_presentation->SetRunFlags(m_presentation->GetRunFlags() | VQPresentation::kRunRenderingStrip);
    // The 8 pixels are four gaps of 2 around three slots. A strip of 308 by 79 gives slots of 100
    // by 75, with pictures of full slot width starting at x = 2, 104 and 206.
    int32_t slotWidth = (width - 8) / kStripScenes;
    int32_t slotHeight = height - 4;
    for (int i = 0; i < kStripScenes && i < m_points->GetCount(); ++i) {
        VQMemoryDIB view;
        if (!renderer.RenderScene(*this, *GetPointAt(i), view) || !view.IsValid()) continue;
        int32_t fittedWidth = slotWidth, fittedHeight = slotHeight;
        std::unique_ptr<VQMemoryDIB> fitted(view.CreateFitted(fittedWidth, fittedHeight, true, false, false, 0, 3));
        if (!fitted) continue;
        // The offset uses the scene's index, so a scene that failed leaves its place empty. It
        // also uses the fitted picture's own width: at 80 pixels, the second picture starts at 1 *
        // 82 + 2 = 84.
        m_stripImage.Blit(*fitted, i * (fitted->GetWidth() + 2) + 2, 2);
    }
    if (m_presentation) m_presentation->SetRunFlags(m_presentation->GetRunFlags() & ~VQPresentation::kRunRenderingStrip);
    // The faded copy is renewed before the notification, so listeners find both pictures up to
    // date.
    MakeFadedStrip();
    NotifyChange(kChangeStrip, this);
    return true;
}

bool VQPresentationSection::AddsActor(int32_t actorId) const {
    if (actorId == 0 || actorId == -1) return true;
    for (VQUndoObject* element : *m_points)
        if (static_cast<VQPresentationPoint*>(element)->FindActorActionByName(actorId, u"VQAddActor")) return true;
    return false;
}

// Passing no changed scene skips the first-three test, so an actor added only by a fifth scene
// still causes a redraw.
bool VQPresentationSection::UpdateStripForActor(VQPresentationStripRenderer& renderer, int32_t actorId) {
    return AddsActor(actorId) && RenderStrip(renderer, nullptr);
}

void VQPresentationSection::SetName(const char16_t* text) {
    VQNamedUndoObject::SetName(text);
    // Resort keeps the act in the list even when another act has the same name. While
    // an undo or a redo replays, the list's own entries put the act back in its place.
    if (!IsUndoOrRedoInProgress() && m_presentation && m_presentation->GetSections() && m_presentation->GetSections()->Find(this))
        m_presentation->GetSections()->Resort(this);
}

// A recorded name is replayed through this class's SetName, which leaves the act list alone during
// undo and redo. Entries with property 6400 are dropped; the rest, including null, go to the base.
void VQPresentationSection::ApplyUndo(VQUndoData* entry) {
    if (entry && entry->GetPropertyId() == kPropertyIgnored) return;
    if (entry && entry->GetPropertyId() == kPropertyName && entry->GetKind() == VQUndoKindString &&
        entry->GetString()) {
        SetName(entry->GetString());
        return;
    }
    VQNamedUndoObject::ApplyUndo(entry);
}

// Reading must follow the order of writing exactly. The version is checked before anything in the
// act is changed, so a wrong one throws with the act still intact.
void VQPresentationSection::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(1);
        VQNamedUndoObject::Serialize(ar);
        m_points->Serialize(ar);
        ar.WriteS32(m_userWord);
        m_stripImage.Serialize(ar);
        m_uniqueID.Serialize(ar);
        return;
    }
    if (ar.ReadU32() != 1) VQThrowArchiveException(VQArchiveException::badSchema);
    VQNamedUndoObject::Serialize(ar);
    // The act leaves the old scenes before the list is emptied, since they may live on elsewhere
    // and must not keep reporting to it.
    m_points->RemoveListenerFromAll(this);
    VQEmptyPresentationList(*m_points);
    m_points->Serialize(ar);
    m_points->AddListenerToAll(this);
    m_userWord = ar.ReadS32();
    m_stripImage.Serialize(ar);
    MakeFadedStrip();
    m_uniqueID.Serialize(ar);
    for (VQUndoObject* element : *m_points) {
        auto* point = static_cast<VQPresentationPoint*>(element);
        // Joined above already; SetSection adds the listener only once.
        point->RemoveListener(this);
        // Passing through null makes the next call a real change of act, even if OnChange already
        // set this act while the list was loading.
        point->SetSection(nullptr);
        point->SetSection(this);
    }
}

void VQPresentationSection::OnChange(VQChangeObject* sender, int code, void* parameter) {
    if (sender == m_points) {
        auto* scene = VQDynamicCast<VQPresentationPoint>(static_cast<VQUndoObject*>(parameter));
        // The range tests rely on the list's add codes being consecutive, and likewise its remove
        // codes; a new code placed inside a range would be treated as one of them.
        if (code >= VQUndoObjectUndoList::kAddHead && code <= VQUndoObjectUndoList::kInsertBefore) {
            // A scene that comes back (an undo of its removal) is this act's again.
            if (scene) {
                scene->SetSection(this);
                scene->AddListener(this);
            }
            NotifyChange(kChangePointAdded, parameter);
        } else if (code >= VQUndoObjectUndoList::kRemoveAt && code <= VQUndoObjectUndoList::kRemoveTail) {
            // The act stops listening only when the scene is no longer in the list at all.
            if (scene && !m_points->Find(scene)) scene->RemoveListener(this);
            NotifyChange(kChangePointRemoved, parameter);
        }
        return;
    }
    auto* point = dynamic_cast<VQPresentationPoint*>(sender);
    if (!point) return;
    switch (code) {
        case VQPresentationPoint::kChangeActions:
            NotifyChange(kChangePointChanged, point);
            break;
        // A moved action goes out twice: as 5102 with its original parameter for listeners that
        // follow moves, then as 6404 with the scene for those that only track changed scenes.
        case VQPresentationPoint::kChangeActionMoved:
            NotifyChange(code, parameter);
            NotifyChange(kChangePointChanged, point);
            break;
        case 5201:
            NotifyChange(code, parameter);
            break;
        // Other scene codes, such as 5101 for a new delay, are not passed on to the act's
        // listeners.
        default:
            break;
    }
}
