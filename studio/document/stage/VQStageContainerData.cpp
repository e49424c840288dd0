/*
 * Finds a container's data record by name through lookups that build on one another: one action's
 * list, then a list of actions filtered by actor id, then the current playback point or the points
 * before it. The record, action and scene handed back are the presentation's own objects, and no
 * reference is taken on them here.
 */
#include "studio/document/stage/VQStageContainerData.h"

#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/data/VQActionData.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/section/VQPresentationLists.h"

VQActionData* VQStageContainerData::InAction(VQPresentationPointAction* action, const VQString& name) {
    if (!action || name.IsEmpty()) return nullptr;
    VQActionDataList& list = action->GetActionDataList();
    // GetNext returns the element at position and moves position on, so the loop ends when it
    // turns null.
    for (VQPosition position = list.GetHeadPosition(); position;) {
        auto* data = static_cast<VQActionData*>(list.GetNext(position));
        if (data && data->GetName() == name) return data;
    }
    return nullptr;
}

VQActionData* VQStageContainerData::InActions(VQPresentationPointActionList* actions, int32_t actorId,
                                              const VQString& name, VQPresentationPointAction** outAction) {
    // Cleared ahead of the early returns, so a caller that gets null back is not left with a stale
    // action.
    if (outAction) *outAction = nullptr;
    if (!actions) return nullptr;
    for (VQUndoObject* element : *actions) {
        auto* action = static_cast<VQPresentationPointAction*>(element);
        if (action->GetActorId() != actorId) continue;
        if (VQActionData* data = InAction(action, name)) {
            if (outAction) *outAction = action;
            return data;
        }
    }
    return nullptr;
}

VQActionData* VQStageContainerData::InCurrentScene(const VQPresentation& presentation, int32_t actorId,
                                                   const VQString& name, VQPresentationPointAction** outAction) {
    if (outAction) *outAction = nullptr;
    VQPresentationPlaybackPoint* here = presentation.GetCurrentPlaybackPoint();
    return here ? InActions(here->GetActions(), actorId, name, outAction) : nullptr;
}

VQActionData* VQStageContainerData::InEarlierScenes(const VQPresentation& presentation, int32_t actorId,
                                                    const VQString& name, VQPresentationPointAction** outAction,
                                                    VQPresentationPoint** outScene) {
    if (outAction) *outAction = nullptr;
    if (outScene) *outScene = nullptr;
    VQPresentationPlaybackPoint* here = presentation.GetCurrentPlaybackPoint();
    // The walk starts one point back, so a record of the current scene is not found here.
    for (VQPresentationPlaybackPoint* p = here ? here->GetPrevious() : nullptr; p; p = p->GetPrevious()) {
        if (VQActionData* data = InActions(p->GetActions(), actorId, name, outAction)) {
            // InActions has just set outAction from this same point, so the action and the scene
            // match.
            if (outScene) *outScene = p->GetPoint();
            return data;
        }
    }
    return nullptr;
}
