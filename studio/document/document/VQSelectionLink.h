#pragma once
// VQSelectionLink: keeps the stage's selection and the timeline's in step. The document
// owns one; the stage's window and the timeline's pane attach their side while they
// exist. What the timeline picks reaches the stage through the document's change router
// (the timeline's global changes 7000, 7001 and 7002); what the stage picks reaches the
// timeline directly. The timeline ignores the stage's answer to its own broadcast, so a
// choice never comes back to where it was made.

#include <cstdint>

class VQPresentationPointAction;

class VQSelectionLink {
public:
    // The stage's side: a selection made in the timeline.
    class StageSide {
    public:
        virtual ~StageSide() = default;
        // An action chosen (null: nothing, the stage's selection goes).
        virtual void SelectActionFromTimeline(VQPresentationPointAction* action) = 0;
        // An actor's own row chosen, or moved in the stacking order.
        virtual void SelectActorFromTimeline(int32_t actorId) = 0;
        // "Delete Selected Actor" in the timeline: the stage deletes the actor.
        virtual void DeleteActorFromTimeline(int32_t actorId) = 0;
    };
    // The timeline's side: a selection made on the stage.
    class TimelineSide {
    public:
        virtual ~TimelineSide() = default;
        virtual void SelectActionFromStage(VQPresentationPointAction* action) = 0;
        // The actor row highlighted (-1: none).
        virtual void HighlightActorFromStage(int32_t actorId) = 0;
    };

    // The change codes the timeline broadcasts.
    static constexpr int kActionChosen = 7000;
    static constexpr int kActorChosen = 7001;
    static constexpr int kDeleteActor = 7002;

    // A side attaches itself (null detaches); a detach by another side is ignored.
    void AttachStage(StageSide* stage) { m_stage = stage; }
    void DetachStage(const StageSide* stage) {
        if (m_stage == stage) m_stage = nullptr;
    }
    void AttachTimeline(TimelineSide* timeline) { m_timeline = timeline; }
    void DetachTimeline(const TimelineSide* timeline) {
        if (m_timeline == timeline) m_timeline = nullptr;
    }
    StageSide* GetStage() const { return m_stage; }
    TimelineSide* GetTimeline() const { return m_timeline; }

    // A change the timeline broadcast (the parameter: the action, or a pointer to the
    // actor's instance id); false for other codes.
    bool OnTimelineChange(int code, void* parameter);
    // From the stage.
    void SelectTimelineAction(VQPresentationPointAction* action);
    void HighlightTimelineActor(int32_t actorId);

private:
    StageSide* m_stage = nullptr;
    TimelineSide* m_timeline = nullptr;
};
