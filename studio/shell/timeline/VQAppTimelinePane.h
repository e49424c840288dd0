#pragma once
// VQAppTimelinePane: the sequence-action timeline on the toolkit, a window of its own
// until the theme frame docks it. It paints VQTimelinePainter's rows with the scene's name
// over the header, hands the pointer to VQTimeline (the toolkit moves no pointer, so the
// timing drag keeps its grab offset without a warp), runs the auto-scroll ticker while a
// bar is dragged past the edge, and shows the tips of the rows.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/image/VQMemoryDIB.h"
#include "platform/toolkit/VQToolkit.h"
#include "platform/toolkit/VQToolkitControls.h"
#include "studio/document/timeline/VQTimeline.h"

class VQCPresentation;
class VQToolkitDialog;

class VQAppTimelinePane : public VQToolkitPixelClient {
public:
    VQAppTimelinePane(VQToolkitDialog& parent, int32_t id, VQToolkitRect rect);
    ~VQAppTimelinePane() override;

    void SetPresentation(VQCPresentation* presentation);
    // After a change of the model.
    void Refresh();
    VQTimeline& GetTimeline() { return m_timeline; }

    // ---- VQToolkitPixelClient ----
    void CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) override;
    void OnMouse(int32_t x, int32_t y, int event, bool leftDown) override;
    void OnSize(int32_t width, int32_t height) override;
    std::string TooltipAt(int32_t x, int32_t y) override;

private:
    void Redraw();

    VQTimeline m_timeline;
    VQToolkitPixelControl* m_control = nullptr;
    VQMemoryDIB m_frame;
    std::unique_ptr<VQToolkitTicker> m_autoScroll;
};
