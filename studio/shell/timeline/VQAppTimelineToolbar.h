#pragma once
// VQAppTimelineToolbar: the docking pane of the theme frame that hosts the sequence-action
// timeline of the current scene. It paints VQTimelinePainter's rows with the scene's name
// over the header, hands the pointer to VQTimeline, runs the auto-scroll on the pane's
// timer while a bar is dragged past an edge, and shows the timeline's cursors. A dragged
// bar takes the pointer with it where the display server lets a program move the
// pointer; under Wayland the drag keeps its grab offset without that. It has no
// toolkit itself: the frame's pane host (a VQStudioStagePaneHost) asks it for pixels.

#include <cstddef>
#include <cstdint>

#include "foundation/image/VQMemoryDIB.h"
#include "studio/document/document/VQSelectionLink.h"
#include "studio/document/timeline/VQTimeline.h"
#include "studio/document/timeline/VQTimelinePainter.h"
#include "studio/shell/app/VQStudioStagePane.h"

class VQAppThemeDoc;

class VQAppTimelineToolbar : public VQStudioStagePane, private VQSelectionLink::TimelineSide {
public:
    // The timeline starts at time 0 on the document's current scene.
    VQAppTimelineToolbar(VQStudioStagePaneHost& parent, VQAppThemeDoc& document);
    ~VQAppTimelineToolbar() override;
    VQAppTimelineToolbar(const VQAppTimelineToolbar&) = delete;
    VQAppTimelineToolbar& operator=(const VQAppTimelineToolbar&) = delete;

    VQTimeline& GetTimeline() { return m_timeline; }

    // ---- VQStudioStagePane ----
    void OnSize(int32_t width, int32_t height) override;
    void SetBackground(uint32_t rgb) override;
    void OnTimer() override;
    void OnMouse(int32_t x, int32_t y, int event, bool leftDown, uint32_t keyFlags) override;
    void OnKey(uint16_t, uint16_t, bool, uint32_t) override {}
    void CopyPixels(const VQRect& rect, uint8_t* rgb, size_t stride) override;
    // Its own commands: Delete Sequence Action and Delete Selected Actor.
    static constexpr uint32_t kDeleteSequenceAction = 33339, kDeleteSelectedActor = 33221;
    std::optional<std::pair<bool, bool>> GetCommandState(uint32_t command) override;
    bool RunCommand(uint32_t command) override;
    // The press selects what it is on; the menu's items with their states.
    std::vector<VQStudioStageMenuItem> OnContextMenu(int32_t x, int32_t y) override;
    // The tip of what the pointer is over (a bar, an actor row, a flag icon).
    std::string TooltipAt(int32_t x, int32_t y) override;
    bool SetOperatingMode(int32_t) override { return false; }
    // The scene or its actions changed (undo, redo, the stage's edits): the rows again.
    void OnDocumentChanged() override;
    void WriteState(std::ostream& out) override;

private:
    // ---- VQSelectionLink::TimelineSide: what the stage chose ----
    void SelectActionFromStage(VQPresentationPointAction* action) override;
    void HighlightActorFromStage(int32_t actorId) override;
    void Redraw();
    void FollowAutoScroll();

    VQStudioStagePaneHost& m_parent;
    VQAppThemeDoc& m_document;
    VQTimeline m_timeline;
    VQTimelineColours m_colours;
    VQMemoryDIB m_frame;
    bool m_created = false;
    int32_t m_width = 0, m_height = 0;
    bool m_autoScrollTimer = false;
};
