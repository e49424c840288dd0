/*
 * Passes a selection from the timeline to the stage and back, doing nothing when the receiving
 * side is not attached.
 */
#include "studio/document/document/VQSelectionLink.h"

bool VQSelectionLink::OnTimelineChange(int code, void* parameter) {
    if (code != kActionChosen && code != kActorChosen && code != kDeleteActor) return false;
    // The code is still the timeline's own, so it counts as handled even with no stage to tell.
    if (!m_stage) return true;
    if (code == kActionChosen) {
        // A null action goes through on purpose: it clears the stage's selection.
        m_stage->SelectActionFromTimeline(static_cast<VQPresentationPointAction*>(parameter));
        return true;
    }
    // An actor code without its id says nothing.
    if (!parameter) return true;
    const int32_t actorId = *static_cast<const int32_t*>(parameter);
    if (code == kActorChosen) m_stage->SelectActorFromTimeline(actorId);
    else m_stage->DeleteActorFromTimeline(actorId);
    return true;
}

void VQSelectionLink::SelectTimelineAction(VQPresentationPointAction* action) {
    if (m_timeline) m_timeline->SelectActionFromStage(action);
}

void VQSelectionLink::HighlightTimelineActor(int32_t actorId) {
    if (m_timeline) m_timeline->HighlightActorFromStage(actorId);
}
