// The Studio presentation's editing: acts, scenes, actor actions, the removal of design
// elements where a layout starts and the paste of an element's lifetime.

#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/containers/VQUndoMapDWORDToDWORD.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/state/VQPresentationState.h"
#include "presentation/studio/VQCPresentation.h"
#include "presentation/studio/VQCPresentationPoint.h"
#include "presentation/studio/VQCPresentationPointAction.h"
#include "presentation/studio/VQCPresentationSection.h"
#include "presentation/studio/VQPresentationAsset.h"

// ---- acts and scenes ----

VQPresentationLayout* VQCPresentation::AppendNewAct() {
    // The first act gets the fixed name; later ones are numbered one past the layout count, so
    // with 2 layouts present the new name is formatted with 3.
    const VQString name = GetLayouts()->GetCount() == 0 ? VQString(u"Default Act")
                                                         : FormatActName(GetLayouts()->GetCount() + 1);
    auto* act = new VQCPresentationSection(this, name.c_str());
    act->SetRefCounted();
    act->AddRef();
    // CreatePoint hands over one reference, given back once the act has taken the scene. The scene
    // goes in before AddSection and CreateLayout, so both work on an act that already has it.
    VQPresentationPoint* scene = CreatePoint();
    act->AddPoint(scene);
    scene->Release();
    // Joins the acts under a name no other act has, and is announced (5002).
    AddSection(act);
    VQPresentationLayout* layout = CreateLayout(act, true);
    if (!GetRootLayout()) SetRootLayout(layout);
    act->Release();
    return layout;
}

// Unlike AppendNewAct this makes neither a scene nor a layout. The returned pointer carries no
// reference for the caller, as the local one is released before the return.
VQPresentationSection* VQCPresentation::AddNewSection() {
    // Acts can exist without a layout, so the default name needs both lists empty: with 0 layouts
    // and 1 act the name comes from NewSectionName.
    const VQString name = GetLayouts()->GetCount() == 0 && GetSections()->GetCount() == 0 ? VQString(u"Default Act")
                                                                                          : NewSectionName();
    auto* act = new VQCPresentationSection(this, name.c_str());
    act->SetRefCounted();
    act->AddRef();
    AddSection(act);
    act->Release();
    return act;
}

// The caller owns the one reference added here and must release it after handing the scene on. The
// presentation listens to the scene from the start.
VQPresentationPoint* VQCPresentation::CreatePoint() {
    auto* point = new VQCPresentationPoint;
    point->SetRefCounted();
    point->AddRef();
    point->AddListener(this);
    return point;
}

// Shared body of the append and insert calls below: insert decides the position, and reference is
// only passed through to it, null when appending.
VQPresentationPoint* VQCPresentation::AddPointToCurrentLayout(
    void (*insert)(VQPresentationLayout&, VQPresentationPoint*, VQPresentationPoint*), VQPresentationPoint* reference) {
    VQPresentationLayout* layout = GetCurrentLayout();
    if (!layout || !layout->GetSection()) return nullptr;
    VQPresentationPoint* point = CreatePoint();
    insert(*layout, reference, point);
    point->Release();
    // A negative index means the layout did not take the scene, so the playback chain is not
    // rebuilt and the caller gets null.
    if (layout->GetPointIndex(point) < 0) return nullptr;
    RebuildPlaybackChain();
    return point;
}

VQPresentationPoint* VQCPresentation::AppendPoint() {
    return AddPointToCurrentLayout(
        [](VQPresentationLayout& layout, VQPresentationPoint*, VQPresentationPoint* point) { layout.AppendPoint(point); },
        nullptr);
}

VQPresentationPoint* VQCPresentation::InsertPointAfterCurrent(VQPresentationPoint* reference) {
    return AddPointToCurrentLayout(
        [](VQPresentationLayout& layout, VQPresentationPoint* after, VQPresentationPoint* point) {
            layout.InsertPointAfter(after, point);
        },
        reference);
}

VQPresentationPoint* VQCPresentation::InsertPointBeforeCurrent(VQPresentationPoint* reference) {
    return AddPointToCurrentLayout(
        [](VQPresentationLayout& layout, VQPresentationPoint* before, VQPresentationPoint* point) {
            layout.InsertPointBefore(before, point);
        },
        reference);
}

// ---- actors ----

VQCPresentationPointAction* VQCPresentation::AddActorAction(int32_t actorId, VQPresentationAsset* asset,
                                                            const VQString& actionName, const VQString& targetPath,
                                                            uint32_t flags) {
    VQPresentationPlaybackPoint* current = GetCurrentPlaybackPoint();
    VQPresentationPoint* scene = current ? current->GetPoint() : nullptr;
    if (!scene) return nullptr;
    uint32_t depth = 0;
    // An actor without a recorded depth is added first, because the new action takes its depth
    // from GetActorDepth below.
    if (!GetActorDepths()->Lookup(uint32_t(actorId), depth)) AddActor(actorId);
    const int32_t actionId = int32_t(TakeNextID());
    VQCPresentationPointAction* action =
        VQCPresentationPoint::AddActionTo(*scene, asset, actorId, actionId, actionName, targetPath, flags);
    if (!action) return nullptr;
    action->SetDepth(GetActorDepth(actorId));
    current->ComputeStates(false, false);
    return action;
}

namespace {

// The actor's first action on the way to the point: the earliest point along the previous
// links that has one, and there the oldest.
VQPresentationPointAction* FirstActionUpTo(VQPresentationPlaybackPoint* point, int32_t actorId) {
    VQPresentationPointAction* first = nullptr;
    // The walk goes backwards and overwrites first at each point with a hit, so the earliest wins:
    // with actions at points 1 and 3, a search from 3 stores the one of 3, then replaces it with
    // the one of 1. The break leaves only the inner loop.
    for (VQPresentationPlaybackPoint* p = point; p; p = p->GetPrevious()) {
        VQPresentationPointActionList* actions = p->GetActions();
        if (!actions) continue;
        for (VQPosition pos = actions->GetTailPosition(); pos;) {
            auto* action = static_cast<VQPresentationPointAction*>(actions->GetPrev(pos));
            if (action->GetActorId() == actorId) {
                first = action;
                break;
            }
        }
    }
    return first;
}

}  // namespace

void VQCPresentation::CloseActorsAtLayoutStart(VQPresentationLayout* layout, bool withFollowing) {
    if (!(GetOptions() & kOptionCloseActorsAtLayoutStart) || !GetHeadPoint() || !layout) return;
    RefreshPlaybackStates(false);
    CloseActorsOfLayout(layout);
    if (withFollowing && layout->GetChildLayout()) {
        // The child layout is judged by the state at the end of this one. Without this refresh
        // that state would miss the removals just added, and the same actors would be removed
        // again in the child.
        RefreshPlaybackStates(false);
        CloseActorsOfLayout(layout->GetChildLayout());
    }
    RefreshPlaybackStates(false);
}

void VQCPresentation::CloseActorsOfLayout(VQPresentationLayout* layout) {
    VQPresentationLayout* parent = layout->GetParentLayout();
    if (!parent) return;
    // A layout that follows another starts after that one's last scene; a branch after
    // the scene it leaves from.
    VQPresentationPoint* entry = parent->GetChildLayout() == layout
                                     ? parent->GetPointByIndex(parent->GetPointCount() - 1)
                                     : parent->FindHoldingPoint(layout);
    VQPresentationPlaybackPoint* head = GetHeadPoint();
    VQPresentationPlaybackPoint* from = entry ? head->FindByPointAndLayout(entry, parent) : nullptr;
    // The layout is itself the point at its start. If the chain has none for it, only the clearing
    // below is skipped; the removals are still added.
    VQPresentationPlaybackPoint* start = head->FindByPointAndLayout(layout, layout);
    if (!from) return;
    // The actors first: adding actions changes no state until they are computed again.
    std::vector<int32_t> actors;
    VQPresentationState& state = from->GetState();
    for (VQPosition pos = state.mElements.GetHeadPosition(); pos;) {
        VQPresentationElementState* element = state.mElements.GetNext(pos);
        if (element->IsPresentAt(element->mActorID)) actors.push_back(element->mActorID);
    }
    for (int32_t actorId : actors) {
        if (TestActorFlags(actorId, kActorStays)) continue;
        // The first action supplies the asset and the target path for the removal. Actors whose
        // first action is not a Studio one, has no asset or is bound to another kind of asset are
        // left alone.
        auto* first = VQDynamicCast<VQCPresentationPointAction>(FirstActionUpTo(from, actorId));
        VQPresentationAsset* asset = first ? first->GetAsset() : nullptr;
        if (!asset || !asset->IsAssetKind(VQPresentationAsset::kKindDesignElement)) continue;
        // The actor's actions at the layout's start stay; from the next point on they go.
        if (start) ClearActorAfterPoint(actorId, start);
        VQCPresentationPointAction* removal = VQCPresentationPoint::AddActionTo(
            *layout, asset, actorId, int32_t(TakeNextID()), VQString(u"VQRemoveActor"), first->GetTargetPath(), 0);
        if (removal) removal->SetDepth(GetActorDepth(actorId));
    }
}

bool VQCPresentation::PasteActions(VQPresentationPlaybackPoint* chain) {
    VQPresentationPlaybackPoint* current = GetCurrentPlaybackPoint();
    if (!current || !chain) return false;
    // The paste gets an actor id of its own, which keeps its actions apart from those of the
    // copied actor. AddActor comes before the depth of the new id is asked for.
    const int32_t actorId = int32_t(TakeNextID());
    AddActor(actorId);
    chain->AssignActor(actorId, GetActorDepth(actorId));
    // The id is copied, and layout and point are read before the paste, so nothing is taken from
    // current once the layout has changed.
    const VQUniqueID keep = current->GetId();
    VQPresentationLayout* layout = current->GetLayout();
    VQPresentationPoint* point = current->GetPoint();
    // The flag covers only the paste and is cleared before the explicit rebuild below. An early
    // return added between the two calls would leave it set.
    SetRunFlags(GetRunFlags() | kRunNoChainRebuild);
    chain->PasteIntoLayout(layout, point);
    SetRunFlags(GetRunFlags() & ~kRunNoChainRebuild);
    if (layout) layout->ClearPointPreview(point);
    RebuildPlaybackChain(&keep);
    return true;
}
