/*
 * Keeps a bitmap of the timeline and paints it afresh after each change, so the control's pixel
 * requests are answered by copying from it. Mouse events go to the timeline first; its resulting
 * state then decides the ticker, the pointer shape and the repaint.
 */
#include "studio/shell/timeline/VQAppTimelinePane.h"

#include "platform/toolkit/VQToolkitDialogs.h"
#include "studio/document/timeline/VQTimelinePainter.h"
#include "studio/document/timeline/VQTimelineStrings.h"
#include "studio/shell/actmap/VQAppPixelsOfDib.h"

namespace {

// Mouse event codes; OnMouse treats every other code as a move.
constexpr int kDown = 4, kUp = 5;

}  // namespace

VQAppTimelinePane::VQAppTimelinePane(VQToolkitDialog& parent, int32_t id, VQToolkitRect rect) {
    m_control = parent.AddPixels(id, rect, *this);
    // The toolkit never moves the pointer for a program.
    m_timeline.SetCanWarpPointer(false);
    // The control is set before this call, so the first Redraw can reach it. A rectangle without
    // area leaves the frame invalid, and Redraw then does nothing.
    OnSize(rect.width, rect.height);
    m_timeline.SetCurrentTime(0);
}

// The ticker's callback uses this pane's timeline and frame, so it goes before them.
VQAppTimelinePane::~VQAppTimelinePane() { m_autoScroll.reset(); }

void VQAppTimelinePane::SetPresentation(VQCPresentation* presentation) {
    m_timeline.SetPresentation(presentation);
    Redraw();
}

void VQAppTimelinePane::Refresh() {
    m_timeline.Refresh();
    Redraw();
}

void VQAppTimelinePane::Redraw() {
    if (!m_frame.IsValid()) return;
    VQTimelinePainter::Paint(m_timeline, m_frame);
    if (m_control) {
        const VQString text =
            m_timeline.GetPresentation() ? m_timeline.Caption() : VQTimelineString(VQTimelineText::kNoPresentation);
        m_control->SetOverlayText(text.ToUtf8(), 4, 8, 0x000000);
        m_control->RepaintAll();
    }
}

void VQAppTimelinePane::CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) {
    VQCopyDibPixels(m_frame, x, y, width, height, rgb, stride);
}

void VQAppTimelinePane::OnMouse(int32_t x, int32_t y, int event, bool) {
    const VQPoint point(x, y);
    if (event == kDown) m_timeline.OnButtonDown(point);
    else if (event == kUp) m_timeline.OnButtonUp(point);
    else m_timeline.OnMouseMove(point);
    // The ticker is made at the first auto-scroll and then kept, stopped and started again. The
    // running check matters because a drag sends many moves, and each would otherwise call Start
    // again.
    if (m_timeline.IsAutoScrolling()) {
        if (!m_autoScroll)
            m_autoScroll = std::make_unique<VQToolkitTicker>([this] {
                m_timeline.OnAutoScrollTimer();
                Redraw();
            });
        if (!m_autoScroll->IsRunning()) m_autoScroll->Start(100);
    } else if (m_autoScroll) {
        m_autoScroll->Stop();
    }
    if (m_control) {
        const int cursor = m_timeline.GetCursor();
        m_control->SetPointer(cursor == VQTimeline::kCursorSplitter || cursor == VQTimeline::kCursorTiming
                                  ? VQToolkitPointer::grab
                              : cursor == VQTimeline::kCursorStacking ? VQToolkitPointer::dragVertical
                                                                      : VQToolkitPointer::arrow);
    }
    Redraw();
}

void VQAppTimelinePane::OnSize(int32_t width, int32_t height) {
    // An empty size keeps the previous frame and layout.
    if (width <= 0 || height <= 0) return;
    m_frame.Create(width, height, 32);
    m_timeline.SetClientSize(width, height);
    Redraw();
}

std::string VQAppTimelinePane::TooltipAt(int32_t, int32_t) {
    // The position is ignored because the timeline already holds the tip kind. Texts lie in pairs,
    // title then body: kind 3 reads offsets 4 and 5 from the first title.
    const int kind = m_timeline.GetTipKind();
    if (kind < VQTimeline::kTipTiming || kind > VQTimeline::kTipMaster) return std::string();
    const uint32_t title = VQTimelineText::kFirstTipTitle + 2 * uint32_t(kind - 1);
    return (VQTimelineString(title) + u"\n" + VQTimelineString(title + 1)).ToUtf8();
}
