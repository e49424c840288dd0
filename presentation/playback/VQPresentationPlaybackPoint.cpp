/*
 * Builds, links, searches and stores the chain of points that a show is played along. Points form
 * a line through their next pointers, and side lines hang on a point as branches; a point owns
 * what follows it and what branches from it. Each point's stage state is its predecessor's state
 * with its own actions applied, so states are computed from front to back, and a change of a
 * scene's actions recomputes from that scene's point onward. A chain has two stored forms: a full
 * one with ids and text runs, and a reduced one for a single actor, which relies on flags that
 * have to be set by a marking pass beforehand.
 */
#include "presentation/playback/VQPresentationPlaybackPoint.h"

#include "foundation/archive/VQArchive.h"
#include "foundation/object/VQClassRegistry.h"
#include "foundation/undo/VQUndoManager.h"
#include "player/text/VQRenderActionTextFormatBlockList.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/state/VQPresentationState.h"
#include "presentation/layout/VQPresentationLayoutContext.h"
#include "swf/core/VQRenderDefinition.h"
#include "swf/core/VQRenderDictionary.h"

// Serialize writes the class id in front of each following point and looks it up in the class
// registry when it reads.
VQ_IMPLEMENT_CLASS(VQPresentationPlaybackPoint, VQObject, VQPresentationPlaybackPoint::kClassId, VQSchemaDefault)

namespace {

// Set while states are computed: the actions a prune removes must not start another
// computation through the point's change notification.
int s_playbackComputingStates = 0;

// The caller receives one reference. It hands the list to SetActionList, which adds its own, and
// then releases the first, so that the point alone keeps the list.
VQPresentationPointActionList* NewPlaybackActionList() {
    auto* list = new VQPresentationPointActionList(32);
    list->SetRefCounted();
    list->AddRef();
    return list;
}

// An action matches by either of the definition's two names. The test for an empty symbol comes
// first, so that an action without a symbol does not match a definition that lacks a name.
bool ActionUsesDefinition(const VQPresentationPointAction* action, const VQRenderDefinition* definition) {
    if (!definition) return false;
    const VQString& symbol = action->GetSymbolName();
    if (symbol.IsEmpty()) return false;
    return symbol == definition->GetExportName() || symbol == definition->GetLinkageName();
}

}  // namespace

// A point without scene, layout or action list, to be filled by a reader or by ConstructWithId.
// The state exists from the start because ComputeStates uses it without a check.
VQPresentationPlaybackPoint::VQPresentationPlaybackPoint() : m_state(std::make_unique<VQPresentationState>()) {}

// Sets only the link back to the previous point. The caller still has to hang the new point on it
// with SetNext or AddBranch, which is also what hands over ownership.
VQPresentationPlaybackPoint::VQPresentationPlaybackPoint(VQPresentationPoint* point, VQPresentationLayout* layout,
                                                         const VQUniqueID& id, VQPresentationPlaybackPoint* previous)
    : m_previous(previous), m_state(std::make_unique<VQPresentationState>()), m_id(id), m_layout(layout), m_point(point) {
    // The point and the layout are held for the chain's lifetime, so that a scene removed
    // before the next rebuild is never reached through a dangling pointer.
    if (m_point) {
        m_point->AddRef();
        m_point->AddListener(this);
        m_autoPlayDelay = m_point->GetAutoPlayDelay();
        // The scene's own list is shared, not copied: taking an action out through this point, as
        // RemoveActorActions does, takes it out of the scene as well.
        SetActionList(m_point->GetActions());
    }
    if (m_layout) {
        m_layout->AddRef();
        m_layout->AddListener(this);
    }
}

// Makes a point that stands for no scene. It has an empty action list of its own and owns its text
// runs; with no scene or layout, GetPointIndex gives -1 and IsPrinted gives true.
VQPresentationPlaybackPoint* VQPresentationPlaybackPoint::ConstructWithId(const VQUniqueID& id,
                                                                          VQPresentationPlaybackPoint* previous) {
    auto* point = new VQPresentationPlaybackPoint;
    point->m_id = id;
    point->m_previous = previous;
    VQPresentationPointActionList* list = NewPlaybackActionList();
    point->SetActionList(list);
    list->Release();
    point->m_textRuns = new VQRenderActionTextFormatBlockList;
    // Without this flag the destructor would leave the text runs undeleted.
    point->m_flags |= kFlagOwnsTextRuns;
    return point;
}

void VQPresentationPlaybackPoint::SetActionList(VQPresentationPointActionList* list) {
    if (list == m_actions) return;
    // The point takes a reference of its own and the caller keeps the one it had. The new list is
    // held before the old one is let go.
    if (list) list->AddRef();
    if (m_actions) m_actions->Release();
    m_actions = list;
}

// May run more than once, since each pointer is cleared after its release. Afterwards OnChange
// returns at once, because there is no scene to compare the sender with.
void VQPresentationPlaybackPoint::Detach() {
    if (m_point) {
        m_point->RemoveListener(this);
        m_point->Release();
        m_point = nullptr;
    }
    if (m_layout) {
        m_layout->RemoveListener(this);
        m_layout->Release();
        m_layout = nullptr;
    }
}

VQPresentationPlaybackPoint::~VQPresentationPlaybackPoint() {
    if (m_attached) ForgetScriptSide();
    Detach();
    SetActionList(nullptr);
    // Runs without the flag are borrowed from a layout, as in CopyForPrint, and must not be
    // deleted here.
    if (m_flags & kFlagOwnsTextRuns) delete m_textRuns;
    m_textRuns = nullptr;
    // Everything hung on this point is deleted without recursion.
    std::vector<VQPresentationPlaybackPoint*> pending;
    // The links move into a work list, so the depth of the stack does not grow with the length of
    // the line.
    if (m_next) pending.push_back(m_next);
    pending.insert(pending.end(), m_branches.begin(), m_branches.end());
    m_next = nullptr;
    m_branches.clear();
    while (!pending.empty()) {
        VQPresentationPlaybackPoint* point = pending.back();
        pending.pop_back();
        if (point->m_next) pending.push_back(point->m_next);
        pending.insert(pending.end(), point->m_branches.begin(), point->m_branches.end());
        // The links are cut before the delete. Otherwise the destructor of that point would delete
        // its followers too, and the work list would then reach them a second time.
        point->m_next = nullptr;
        point->m_branches.clear();
        delete point;
    }
}

// ---- links ----

void VQPresentationPlaybackPoint::SetNext(VQPresentationPlaybackPoint* next) {
    // Setting the same point again has to stop here, or the delete below would destroy the point
    // just linked.
    if (next == m_next) return;
    VQPresentationPlaybackPoint* old = m_next;
    m_next = next;
    if (next) next->m_previous = this;
    // The replaced point goes with all that hangs on it. A caller that wants to keep it calls
    // TakeNext first.
    delete old;
}

// Ownership passes to the caller. The point taken off still names this one as its previous until
// it is linked elsewhere.
VQPresentationPlaybackPoint* VQPresentationPlaybackPoint::TakeNext() {
    VQPresentationPlaybackPoint* next = m_next;
    m_next = nullptr;
    return next;
}

// The point becomes the owner of the branch. The back link lets the branch's head start from this
// point's state in ComputeStates.
void VQPresentationPlaybackPoint::AddBranch(VQPresentationPlaybackPoint* head) {
    if (!head) return;
    head->m_previous = this;
    m_branches.push_back(head);
}

VQPresentationPlaybackPoint* VQPresentationPlaybackPoint::GetFirstBranch() const {
    return m_branches.empty() ? nullptr : m_branches.front();
}

VQPresentationPlaybackPoint* VQPresentationPlaybackPoint::FindById(const VQUniqueID& id) {
    VQPresentationPlaybackPoint* found = nullptr;
    // The walk is not cut short after a match; the test of found keeps the first one.
    ForEach([&](VQPresentationPlaybackPoint* p) {
        if (!found && p->m_id == id) found = p;
    });
    return found;
}

VQPresentationPlaybackPoint* VQPresentationPlaybackPoint::FindByPointAndLayout(const VQPresentationPoint* point,
                                                                              const VQPresentationLayout* layout) {
    VQPresentationPlaybackPoint* found = nullptr;
    ForEach([&](VQPresentationPlaybackPoint* p) {
        // Both must match, so the same scene met under another layout is passed over.
        if (!found && p->m_point == point && p->m_layout == layout) found = p;
    });
    return found;
}

VQPresentationPlaybackPoint* VQPresentationPlaybackPoint::FindLayoutStart() {
    // A layout is itself a point, and the point whose scene is the layout opens it. The walk goes
    // back through previous links, which lead from a branch's head to the point it hangs on, and
    // stops at the nearest such opening. The test for a scene keeps a point with neither scene nor
    // layout from matching as two null pointers.
    for (VQPresentationPlaybackPoint* p = this; p; p = p->m_previous)
        if (p->m_point && p->m_point == static_cast<VQPresentationPoint*>(p->m_layout)) return p;
    return nullptr;
}

int VQPresentationPlaybackPoint::GetPointIndex() const {
    if (!m_point || !m_layout) return -1;
    return m_layout->GetPointIndex(m_point);
}

VQString VQPresentationPlaybackPoint::GetPreviewName() const {
    VQString text;
    m_id.Format(&text);
    VQString name;
    // The name depends on the id alone, so it is the same each time it is asked for.
    name.Format(u"__VQPP-%s", text.c_str());
    return name;
}

bool VQPresentationPlaybackPoint::IsPrinted() const {
    // A point with no scene or layout has no print setting to ask, and counts as printed.
    if (!m_point || !m_layout) return true;
    return m_layout->IsPointPrinted(m_point);
}

VQPresentationState& VQPresentationPlaybackPoint::GetState() { return *m_state; }

// ---- states and actions ----

void VQPresentationPlaybackPoint::ComputeStates(bool recursive, bool prune) {
    // A count, not a flag, so that an inner computation that ends does not lift the block while an
    // outer one still runs. OnChange ignores changes of actions while it is above 0.
    ++s_playbackComputingStates;
    auto compute = [prune](VQPresentationPlaybackPoint* p) {
        p->m_state->Clear();
        // The previous state must be up to date already. The recursive walk sees to that by
        // visiting a point before its next and its branches; a call for this point alone relies on
        // the caller. A branch's head starts from the point it hangs on, not from that point's
        // next.
        if (p->m_previous) p->m_state->Assign(*p->m_previous->m_state);
        p->m_state->Compute(p->m_actions, prune);
        p->m_state->NotifyChanged();
    };
    try {
        if (recursive) ForEach(compute);
        else compute(this);
    } catch (...) {
        // The count has to come down on this path too, or later changes of actions would go
        // unanswered.
        --s_playbackComputingStates;
        throw;
    }
    --s_playbackComputingStates;
}

// Sets the flag on points that have an action of the actor themselves or somewhere after them,
// branches included, and tells whether this point is one. SerializeChain reads these flags, so
// this has to run for the same actor first. In a line A, B, C with the actor only in B, C is
// cleared and B and A are set, so the writer stops after B.
bool VQPresentationPlaybackPoint::MarkActorSubtree(int32_t actorId) {
    std::vector<VQPresentationPlaybackPoint*> order;
    ForEach([&](VQPresentationPlaybackPoint* p) { order.push_back(p); });
    // Reverse pre-order: every point's next and branches are settled before it.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        VQPresentationPlaybackPoint* p = *it;
        bool marked = p->m_actions && p->m_actions->ReferencesActor(actorId);
        // Looking one link ahead is enough, because that point's flag already sums up all that
        // follows it.
        if (p->m_next && (p->m_next->m_flags & kFlagActorSubtree)) marked = true;
        for (VQPresentationPlaybackPoint* b : p->m_branches)
            if (b->m_flags & kFlagActorSubtree) marked = true;
        // The flag is cleared as well as set, since it may be left from a pass for another actor.
        if (marked) p->m_flags |= kFlagActorSubtree;
        else p->m_flags &= ~kFlagActorSubtree;
    }
    return (m_flags & kFlagActorSubtree) != 0;
}

// With here the point's own actions are stripped, with recursive those of all that follows, and
// either can be asked for alone. The result tells whether an action was removed.
bool VQPresentationPlaybackPoint::RemoveActorActions(int32_t actorId, bool here, bool recursive) {
    bool removed = false;
    auto strip = [&](VQPresentationPlaybackPoint* p) {
        if (!p->m_actions) return;
        for (VQPosition pos = p->m_actions->GetHeadPosition(); pos;) {
            VQPosition current = pos;
            // GetNext moves pos on before the removal, so the loop does not continue from a
            // position that is gone.
            auto* action = static_cast<VQPresentationPointAction*>(p->m_actions->GetNext(pos));
            if (action->GetActorId() != actorId) continue;
            action->RemoveListener(p->m_point);
            p->m_actions->RemoveActionAt(current);
            removed = true;
        }
    };
    if (here) strip(this);
    if (recursive) {
        // The walk starts at the next point and the branches, not at this point, so that here
        // alone decides about this one.
        if (m_next) m_next->ForEach(strip);
        for (VQPresentationPlaybackPoint* b : m_branches) b->ForEach(strip);
    }
    return removed;
}

int32_t VQPresentationPlaybackPoint::FindActorUsingDefinition(VQRenderDefinition* definition) {
    int32_t actor = 0;
    ForEach([&](VQPresentationPlaybackPoint* p) {
        // An actor id of 0 means that none was found yet, so the search goes on after a match
        // whose actor id is 0.
        if (actor || !p->m_actions) return;
        for (VQUndoObject* element : *p->m_actions) {
            auto* action = static_cast<VQPresentationPointAction*>(element);
            if (ActionUsesDefinition(action, definition)) {
                actor = action->GetActorId();
                return;
            }
        }
    });
    return actor;
}

// Gives the first action in list order for which both ids match, or null.
VQPresentationPointAction* VQPresentationPlaybackPoint::FindAction(int32_t actionId, int32_t actorId) const {
    if (!m_actions) return nullptr;
    for (VQUndoObject* element : *m_actions) {
        auto* action = static_cast<VQPresentationPointAction*>(element);
        if (action->GetActionId() == actionId && action->GetActorId() == actorId) return action;
    }
    return nullptr;
}

VQPresentationPointAction* VQPresentationPlaybackPoint::FindActionByActorName(const VQString& name,
                                                                             const VQString& actionName) const {
    if (!m_actions) return nullptr;
    for (VQUndoObject* element : *m_actions) {
        auto* action = static_cast<VQPresentationPointAction*>(element);
        // The name is compared with the clip name worked out from the actor's id; the action
        // itself is not asked for a name.
        if (VQPresentationPointAction::ActorClipName(action->GetActorId()) == name &&
            action->GetActionName() == actionName)
            return action;
    }
    return nullptr;
}

void VQPresentationPlaybackPoint::AssignActor(int32_t actorId, int32_t depth) {
    // All actions of the chain get the one actor and depth, without regard to the actor they had,
    // so this suits a chain that holds a single actor.
    ForEach([&](VQPresentationPlaybackPoint* p) {
        if (!p->m_actions) return;
        for (VQUndoObject* element : *p->m_actions)
            static_cast<VQPresentationPointAction*>(element)->ReassignActor(actorId, depth);
        // Comes after the loop, when all of the list's actions have their new actor.
        p->m_actions->ResolvePredecessors();
    });
}

void VQPresentationPlaybackPoint::ResetActions(VQActionPlayer* player, bool preview,
                                               VQActionTextHandleTable* textTable) {
    if (!m_actions) return;
    for (VQUndoObject* element : *m_actions) {
        auto* action = static_cast<VQPresentationPointAction*>(element);
        // Clears the three lowest state bits and keeps the others: 0x1D becomes 0x18.
        action->SetStateFlags(action->GetStateFlags() & ~uint32_t(7));
        action->PrepareArguments(player, preview, textTable);
        // Without a player there is no heap to box the arguments in, and they stay in the action
        // as prepared.
        if (!player) continue;
        // The theme gets the arguments as one object of the player's heap, which it hands
        // back when the action ends: the action is found again by that very object.
        VQRenderActionObject& arguments = action->GetArguments();
        VQRenderActionObject* boxed = VQRenderActionObject::NewHeapValue(player, arguments);
        // The members are copied before they are removed from the original, which then becomes a
        // reference to the box. In another order there would be nothing left to copy.
        boxed->CopyMembersFrom(arguments);
        arguments.RemoveAllMembers();
        arguments.SetReference(boxed);
    }
}

void VQPresentationPlaybackPoint::PasteIntoLayout(VQPresentationLayout* layout, VQPresentationPoint* point) {
    // The actions are moved, not copied, so the lists of this chain are emptied along the way. The
    // line and the layout's scenes are walked in step, and each branch goes into a nested layout
    // by a call of its own.
    if (!layout || !point) return;
    VQPresentationPlaybackPoint* source = this;
    while (source && point) {
        // This point's actions go to the head of the scene, oldest first so that they
        // keep their order.
        if (source->m_actions) {
            // The actions are gathered first because the loop below takes them out of the list it
            // would otherwise be walking.
            std::vector<VQPresentationPointAction*> moving;
            for (VQUndoObject* element : *source->m_actions) moving.push_back(static_cast<VQPresentationPointAction*>(element));
            // Taken from the back: with A, B, C in the list, C goes to the head first, then B,
            // then A, which leaves A, B, C in front of what the scene already had.
            for (auto it = moving.rbegin(); it != moving.rend(); ++it) {
                VQPresentationPointAction* action = *it;
                // This reference keeps the action alive between leaving one list and entering the
                // other.
                action->AddRef();
                if (VQPosition pos = source->m_actions->Find(action)) source->m_actions->RemoveAt(pos);
                point->AddAction(action);
                action->Release();
            }
            point->GetActions()->ResolvePredecessors();
        }
        // Branch number k goes into the scene's nested layout number k. A missing one is made from
        // a new section, and if no section can be had the remaining branches are left out.
        for (size_t k = 0; k < source->m_branches.size(); ++k) {
            VQPresentationLayout* nested = layout->GetNestedLayout(point, int(k));
            if (!nested) {
                VQPresentation* presentation = layout->GetPresentation();
                VQPresentationSection* act = presentation ? presentation->AddNewSection() : nullptr;
                if (!act) break;
                nested = layout->AddNewLayoutToContext(point, act);
            }
            // The nested layout is passed twice because it is also its own opening point, where
            // the branch's first actions belong.
            source->m_branches[k]->PasteIntoLayout(nested, nested);
        }
        layout->ClearPointPreview(point);
        source = source->m_next;
        if (!source) break;
        // Scenes that exist are filled first, and one is added only past the last. Three points
        // pasted from the last scene but one fill two existing scenes and add a third.
        int index = layout->GetPointIndex(point);
        VQPresentationPoint* next = layout->GetPointByIndex(index + 1);
        if (!next) {
            VQPresentationSection* act = layout->GetSection();
            if (!act) break;
            next = act->AddNewPoint();
        }
        point = next;
    }
}

// ---- previews ----

int VQPresentationPlaybackPoint::CountMissingPreviews(bool sameLayoutOnly) {
    int missing = 0;
    auto count = [&](VQPresentationPlaybackPoint* p) {
        // A point with no layout or scene cannot have a preview there and is not counted as
        // missing.
        if (p->m_layout && p->m_point && !p->m_layout->HasPointPreview(p->m_point)) ++missing;
    };
    if (!sameLayoutOnly) {
        ForEach(count);
        return missing;
    }
    // Follows the line alone, without branches, and stops at the first point of another layout,
    // even if the line comes back to this one later.
    for (VQPresentationPlaybackPoint* p = this; p && p->m_layout == m_layout; p = p->m_next) count(p);
    return missing;
}

void VQPresentationPlaybackPoint::ExportPreviews(VQRenderDictionary* dictionary, double scale,
                                                 const char16_t* nameFormat, bool printedOnly) {
    if (!dictionary || !nameFormat) return;
    ForEach([&](VQPresentationPlaybackPoint* p) {
        if (!p->m_preview.IsValid() || (printedOnly && !p->IsPrinted())) return;
        VQString id;
        p->m_id.Format(&id);
        VQString name;
        // The format's one argument is the id text; any other directive stays text.
        const char16_t* format = nameFormat;
        for (int i = 0; format[i]; ++i) {
            // With the id text X, the format "p%s-%d" gives the name "pX-%d". The extra step of i
            // passes over the s.
            if (format[i] == u'%' && format[i + 1] == u's') {
                name += id.c_str();
                ++i;
            } else {
                name += format[i];
            }
        }
        // At full size the preview is used as it is. Otherwise a scaled picture is made for the
        // length of the call, and a point whose scaling gives none is left out.
        if (scale == 1.0) {
            dictionary->AddImageSymbol(p->m_preview, name);
        } else if (std::unique_ptr<VQMemoryDIB> scaled{p->m_preview.CreateScaled(scale, false)}) {
            dictionary->AddImageSymbol(*scaled, name);
        }
    });
}

void VQPresentationPlaybackPoint::FreePreviews() {
    // Frees the pictures held by the points; those the layouts keep are cleared by
    // ClearPreviewsForActor.
    ForEach([](VQPresentationPlaybackPoint* p) { p->m_preview.Free(); });
}

int VQPresentationPlaybackPoint::ClearPreviewsForActor(int32_t actorId) {
    int cleared = 0;
    ForEach([&](VQPresentationPlaybackPoint* p) {
        if (!p->m_layout || !p->m_point) return;
        // An id of -1 clears for all actors. For any other the computed state is asked, so the
        // states have to be current; a point counts where the actor is on its stage, even if it
        // has no action for it there.
        if (actorId != -1 && !p->m_state->HoldsActor(actorId)) return;
        if (p->m_layout->ClearPointPreview(p->m_point)) ++cleared;
    });
    return cleared;
}

VQPresentationPlaybackPoint* VQPresentationPlaybackPoint::CopyForPrint(VQPresentationPlaybackPoint* previous) {
    // Along a line, points that are not kept are passed over (their branches with them);
    // a kept point's branches are copied the same way.
    VQPresentationPlaybackPoint* head = nullptr;
    VQPresentationPlaybackPoint* last = nullptr;
    for (VQPresentationPlaybackPoint* p = this; p; p = p->m_next) {
        bool kept = p->IsPrinted() && p->m_layout && p->m_point && p->m_layout->HasPointPreview(p->m_point);
        if (!kept) continue;
        auto* copy = new VQPresentationPlaybackPoint(p->m_point, p->m_layout, p->m_id, last ? last : previous);
        // The constructor has taken the scene's shared list. An empty one replaces it, so the copy
        // carries no actions and changes to its list do not touch the scene.
        VQPresentationPointActionList* own = NewPlaybackActionList();
        copy->SetActionList(own);
        own->Release();
        // The layout keeps these runs. The owning flag stays unset, so the copy does not delete
        // them, and they have to outlive it.
        copy->m_textRuns = p->m_layout->GetPointTextRunsB(p->m_point);
        for (VQPresentationPlaybackPoint* branch : p->m_branches)
            if (VQPresentationPlaybackPoint* branchCopy = branch->CopyForPrint(copy)) copy->AddBranch(branchCopy);
        if (last) last->SetNext(copy);
        else head = copy;
        last = copy;
    }
    return head;
}

// ---- the players' form ----

void VQPresentationPlaybackPoint::SerializeFields(VQArchive& ar, int /*depth*/) {
    // Both directions keep one order: version 1, delay, actions, branches, id, text runs. A change
    // on one side has to be made on the other.
    if (ar.IsStoring()) {
        ar.WriteU32(1);
        ar.WriteU32(uint32_t(m_autoPlayDelay));
        if (m_actions) {
            m_actions->SerializeCompact(ar);
        } else {
            // A missing list is written as an empty one, because the reader expects a list in this
            // place without exception.
            ar.WriteU32(1);
            ar.WriteCount(0);
        }
        ar.WriteCount(uint32_t(m_branches.size()));
        for (VQPresentationPlaybackPoint* branch : m_branches) ar.WriteObject(branch);
        m_id.Serialize(ar);
        ar.WriteObject(m_textRuns);
        return;
    }
    if (ar.ReadU32() != 1) VQThrowArchiveException(VQArchiveException::badSchema);
    m_autoPlayDelay = int32_t(ar.ReadU32());
    VQPresentationPointActionList* list = NewPlaybackActionList();
    SetActionList(list);
    list->Release();
    m_actions->SerializeCompact(ar);
    // Done once the whole list is read.
    m_actions->ResolveLoadedPredecessors();
    uint32_t count = ar.ReadCount();
    // The count comes from the archive and is checked against it before the loop relies on it.
    VQCheckCountFits(ar, count, 8);
    for (uint32_t i = 0; i < count; ++i) {
        auto* branch = static_cast<VQPresentationPlaybackPoint*>(ar.ReadObject(VQ_RUNTIME_CLASS(VQPresentationPlaybackPoint)));
        // A null entry is passed over, so a point may end up with fewer branches than the count
        // says.
        if (branch) AddBranch(branch);
    }
    m_id.Serialize(ar);
    VQRenderActionTextFormatBlockList* runs = VQRenderActionTextFormatBlockList::ReadTextFormatBlockList(ar);
    // Runs the point already owns, such as those from ConstructWithId, are deleted before the new
    // ones take their place, and the flag then follows what was read.
    if (m_flags & kFlagOwnsTextRuns) delete m_textRuns;
    m_textRuns = runs;
    if (runs) m_flags |= kFlagOwnsTextRuns;
    else m_flags &= ~kFlagOwnsTextRuns;
}

void VQPresentationPlaybackPoint::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        // Each following point is written as a record inside the one before it, so the tags stay
        // open until the line ends. For three points two tags are opened, a null object closes the
        // line, and two tags are ended; the first point opens none here.
        std::vector<VQPresentationPlaybackPoint*> line;
        for (VQPresentationPlaybackPoint* p = this; p; p = p->m_next) {
            if (p != this) ar.BeginWriteTag(p->GetClassID());
            p->SerializeFields(ar, 0);
            line.push_back(p);
        }
        ar.WriteObject(nullptr);
        for (size_t i = line.size(); i-- > 1;) ar.EndWriteTag();
        return;
    }
    // The next point of each record is read in a loop: a line of any length reads in
    // constant stack.
    size_t opened = 0;
    VQPresentationPlaybackPoint* point = this;
    for (;;) {
        point->SerializeFields(ar, 0);
        int32_t id = ar.BeginReadTag();
        // The null object written at the end of the line reads as id -1.
        if (id == -1) {
            ar.SkipToTagEnd();
            break;
        }
        const VQRuntimeClass* record = VQClassRegistry::Get()->FindById(id);
        if (!record || !record->IsDerivedFrom(VQ_RUNTIME_CLASS(VQPresentationPlaybackPoint))) {
            // The tag just begun and those of the points read so far are taken off before the
            // throw, so the archive is left without this line's tags.
            ar.PopTag();
            for (size_t i = 0; i < opened; ++i) ar.PopTag();
            VQString detail;
            detail.Format(u"class id %d where a playback point was expected", id);
            VQThrowArchiveException(VQArchiveException::badClass, detail);
        }
        auto* next = static_cast<VQPresentationPlaybackPoint*>(record->CreateObject());
        if (!next) VQThrowMemoryException();
        // Linked before its fields are read, so that if the reading throws, the new point is freed
        // together with the head.
        point->SetNext(next);
        ++opened;
        point = next;
    }
    for (size_t i = 0; i < opened; ++i) ar.SkipToTagEnd();
}

// ---- the one-actor form ----

void VQPresentationPlaybackPoint::SerializeChain(VQArchive& ar, int32_t actorId) {
    // Storing only; the line is written in a loop, branches nest.
    struct Writer {
        static void Line(VQArchive& ar, VQPresentationPlaybackPoint* first, int32_t actor, int depth) {
            // Branches use one stack level each, so their nesting is bounded. ReadChainFields has
            // the same limit, and what is written here can be read back.
            if (depth > kMaxBranchNesting)
                VQThrowArchiveException(VQArchiveException::badFormat, u"playback branches nested too deep");
            for (VQPresentationPlaybackPoint* p = first; p; p = p->m_next) {
                ar.WriteU32(1);
                if (p->m_actions) {
                    p->m_actions->SerializeForActor(ar, actor);
                } else {
                    ar.WriteU32(1);
                    ar.WriteCount(0);
                }
                ar.WriteU32(0);
                // Counted in a pass of its own because the number stands before the branches. Only
                // marked branches count, the same ones the next loop writes.
                uint32_t flagged = 0;
                for (VQPresentationPlaybackPoint* b : p->m_branches)
                    if (b->m_flags & kFlagActorSubtree) ++flagged;
                ar.WriteCount(flagged);
                for (VQPresentationPlaybackPoint* b : p->m_branches)
                    if (b->m_flags & kFlagActorSubtree) Line(ar, b, actor, depth + 1);
                // The line may end at the first unmarked point: the mark covers all that comes
                // after a point, so no action of the actor is lost. A byte of 1 tells the reader
                // that another point follows.
                bool more = p->m_next && (p->m_next->m_flags & kFlagActorSubtree);
                ar.WriteU8(more ? 1 : 0);
                if (!more) break;
            }
        }
    };
    // Does nothing on a loading archive; ReadChain is the reader of this form.
    if (!ar.IsStoring()) return;
    Writer::Line(ar, this, actorId, 0);
}

void VQPresentationPlaybackPoint::ReadChainFields(VQArchive& ar, int depth) {
    if (depth > kMaxBranchNesting)
        VQThrowArchiveException(VQArchiveException::badFormat, u"playback branches nested too deep");
    // Points of a line are read in this loop, and only branches call the method again, one level
    // deeper.
    VQPresentationPlaybackPoint* point = this;
    for (;;) {
        if (ar.ReadU32() != 1) VQThrowArchiveException(VQArchiveException::badSchema);
        if (!point->m_actions) {
            VQPresentationPointActionList* list = NewPlaybackActionList();
            point->SetActionList(list);
            list->Release();
        }
        point->m_actions->Serialize(ar);
        point->m_actions->ResolveLoadedPredecessors();
        // The writer puts a 0 here; another value is refused as an unknown layout of the record.
        if (ar.ReadU32() != 0) VQThrowArchiveException(VQArchiveException::badSchema);
        uint32_t count = ar.ReadCount();
        VQCheckCountFits(ar, count, 7);
        for (uint32_t i = 0; i < count; ++i) {
            auto* branch = new VQPresentationPlaybackPoint;
            // The branch is attached before it is read, so a throw further down leaves it within
            // reach of ReadChain's delete.
            point->AddBranch(branch);
            branch->ReadChainFields(ar, depth + 1);
        }
        if (ar.ReadU8() == 0) break;
        auto* next = new VQPresentationPlaybackPoint;
        point->SetNext(next);
        point = next;
    }
}

// The caller owns the chain. This form stores no ids, delays or text runs, so the points keep
// their defaults for these.
VQPresentationPlaybackPoint* VQPresentationPlaybackPoint::ReadChain(VQArchive& ar) {
    auto* head = new VQPresentationPlaybackPoint;
    try {
        head->ReadChainFields(ar, 0);
    } catch (...) {
        // Deleting the head frees all points read so far, since each was linked before its fields
        // were read.
        delete head;
        throw;
    }
    return head;
}

// ---- listening ----

void VQPresentationPlaybackPoint::OnChange(VQChangeObject* sender, int code, void* /*parameter*/) {
    // The point also listens to its layout, but changes sent by an object other than its scene end
    // here.
    if (!m_point || sender != static_cast<VQChangeObject*>(m_point)) return;
    if (code == VQPresentationPoint::kChangeActions) {
        // All that follows is computed too, since later states build on this one. Pruning is off,
        // so an edit of the scene does not make this call remove actions.
        if (s_playbackComputingStates == 0) ComputeStates(true, false);
    } else if (code == VQPresentationPoint::kChangeAutoPlayDelay) {
        m_autoPlayDelay = m_point->GetAutoPlayDelay();
    }
}
