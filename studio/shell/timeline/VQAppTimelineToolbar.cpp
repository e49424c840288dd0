#include "studio/shell/timeline/VQAppTimelineToolbar.h"

#include <ostream>

#include "presentation/studio/VQCPresentation.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/timeline/VQTimelineStrings.h"
#include "studio/shell/actmap/VQAppPixelsOfDib.h"

namespace {

constexpr int kMove = 3, kDown = 4, kUp = 5;
// The auto-scroll's period while a bar is dragged past an edge.
constexpr uint32_t kAutoScrollMs = 100;

uint32_t ColorRefOf(uint32_t rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

}  // namespace

VQAppTimelineToolbar::VQAppTimelineToolbar(VQStudioStagePaneHost& parent, VQAppThemeDoc& document)
    : m_parent(parent), m_document(document) {
    // A dragged bar takes the pointer with it where the display server allows that
    // (not under Wayland); elsewhere the drag keeps its grab offset all the same.
    m_timeline.SetCanWarpPointer(parent.CanWarpPanePointer());
    m_timeline.SetPresentation(document.GetPresentation());
    m_timeline.SetCurrentTime(0);
    m_created = true;
    document.GetSelectionLink().AttachTimeline(this);
}

VQAppTimelineToolbar::~VQAppTimelineToolbar() {
    m_document.GetSelectionLink().DetachTimeline(this);
    if (m_autoScrollTimer) m_parent.StopPaneTimer();
    // The splitter's width goes back to the presentation.
    m_timeline.SetPresentation(nullptr);
}

void VQAppTimelineToolbar::OnSize(int32_t width, int32_t height) {
    if (!m_created || width <= 0 || height <= 0) return;
    m_width = width;
    m_height = height;
    m_frame.Create(width, height, 32);
    m_timeline.SetClientSize(width, height);
    Redraw();
}

void VQAppTimelineToolbar::SetBackground(uint32_t rgb) {
    m_colours.face = ColorRefOf(rgb);
    Redraw();
}

void VQAppTimelineToolbar::SelectActionFromStage(VQPresentationPointAction* action) {
    m_timeline.SelectSequenceAction(action);
    Redraw();
}

void VQAppTimelineToolbar::HighlightActorFromStage(int32_t actorId) {
    m_timeline.HighlightActor(actorId);
    Redraw();
}

void VQAppTimelineToolbar::Redraw() {
    if (!m_frame.IsValid()) return;
    VQTimelinePainter::Paint(m_timeline, m_frame, m_colours);
    m_parent.RepaintPane(VQRect(0, 0, m_width, m_height));
}

void VQAppTimelineToolbar::CopyPixels(const VQRect& rect, uint8_t* rgb, size_t stride) {
    VQCopyDibPixels(m_frame, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, rgb, stride);
}

void VQAppTimelineToolbar::OnMouse(int32_t x, int32_t y, int event, bool, uint32_t) {
    const VQPoint point(x, y);
    const size_t undoSteps = m_document.GetUndoNames().size();
    if (event == kDown) m_timeline.OnButtonDown(point);
    else if (event == kUp) m_timeline.OnButtonUp(point);
    else if (event == kMove) m_timeline.OnMouseMove(point);
    else return;
    FollowAutoScroll();
    // The bar moved: the pointer goes back to where it held the bar.
    if (VQPoint warp; m_timeline.TakePointerWarp(warp)) m_parent.WarpPanePointer(warp.x, warp.y);
    const int cursor = m_timeline.GetCursor();
    m_parent.SetPaneCursor(cursor);
    Redraw();
    // An edit of the scene (a retiming, a restacking, a flag) is shown by the others too.
    if (event != kMove || m_document.GetUndoNames().size() != undoSteps) m_parent.RefreshCommandStates();
}

std::optional<std::pair<bool, bool>> VQAppTimelineToolbar::GetCommandState(uint32_t command) {
    if (command == kDeleteSequenceAction) return std::make_pair(m_timeline.CanDeleteSequenceAction(), false);
    if (command == kDeleteSelectedActor) return std::make_pair(m_timeline.CanDeleteActor(), false);
    return std::nullopt;
}

bool VQAppTimelineToolbar::RunCommand(uint32_t command) {
    bool ran = false;
    if (command == kDeleteSequenceAction) ran = m_timeline.DeleteSequenceAction();
    else if (command == kDeleteSelectedActor) ran = m_timeline.DeleteActor();
    if (ran) Redraw();
    return ran;
}

std::vector<VQStudioStageMenuItem> VQAppTimelineToolbar::OnContextMenu(int32_t x, int32_t y) {
    if (!m_timeline.OnContextMenu(VQPoint(x, y))) return {};
    Redraw();
    std::vector<VQStudioStageMenuItem> items(3);
    items[0].command = kDeleteSequenceAction;
    items[0].label = VQString(VQTimelineText::kMenuDeleteAction).ToUtf8();
    items[0].enabled = m_timeline.CanDeleteSequenceAction();
    items[2].command = kDeleteSelectedActor;
    items[2].label = VQString(VQTimelineText::kMenuDeleteActor).ToUtf8();
    items[2].enabled = m_timeline.CanDeleteActor();
    for (VQStudioStageMenuItem& item : items) item.paneCommand = item.command != 0;
    return items;
}

std::string VQAppTimelineToolbar::TooltipAt(int32_t, int32_t) {
    // The kind the last move chose (the hit test decides it, as the cursor).
    const int kind = m_timeline.GetTipKind();
    if (kind < VQTimeline::kTipTiming || kind > VQTimeline::kTipMaster) return {};
    const uint32_t title = VQTimelineText::kFirstTipTitle + 2 * uint32_t(kind - 1);
    return VQTimelineString(title).ToUtf8() + "\n" + VQTimelineString(title + 1).ToUtf8();
}

void VQAppTimelineToolbar::FollowAutoScroll() {
    const bool wanted = m_timeline.IsAutoScrolling();
    if (wanted == m_autoScrollTimer) return;
    m_autoScrollTimer = wanted;
    if (wanted) m_parent.StartPaneTimer(kAutoScrollMs);
    else m_parent.StopPaneTimer();
}

void VQAppTimelineToolbar::OnTimer() {
    if (!m_timeline.IsAutoScrolling()) {
        FollowAutoScroll();
        return;
    }
    m_timeline.OnAutoScrollTimer();
    Redraw();
}

void VQAppTimelineToolbar::OnDocumentChanged() {
    // A document read again has a presentation of its own.
    if (m_timeline.GetPresentation() != m_document.GetPresentation())
        m_timeline.SetPresentation(m_document.GetPresentation());
    else if (!m_timeline.IsCaptured()) m_timeline.Refresh();
    Redraw();
}

void VQAppTimelineToolbar::WriteState(std::ostream& out) {
    // The size the rows were laid out for: a test compares it with the pane's before it
    // trusts the rectangles below.
    out << "timeline-size " << m_width << " " << m_height << "\n";
    // Each row's place in the pane: the actor's own row (with its hidden, locked and
    // master layout flags), or the action's bar.
    const std::vector<VQTimeline::Row>& rows = m_timeline.Rows();
    const VQCPresentation* presentation = m_timeline.GetPresentation();
    out << "timeline-rows " << rows.size() << "\n";
    for (size_t i = 0; i < rows.size(); ++i) {
        const VQTimeline::Row& row = rows[i];
        const VQRect r = m_timeline.RowInWindow(row);
        out << "timeline-row-" << i << " " << (row.action ? "action" : "actor") << " " << row.actorId << " " << r.left
            << " " << r.top << " " << r.right << " " << r.bottom;
        if (!row.action && presentation)
            for (const uint32_t flag :
                 {VQTimeline::kActorHidden, VQTimeline::kActorLocked, VQTimeline::kActorMasterLayout})
                out << " " << (presentation->TestActorFlags(row.actorId, flag) ? 1 : 0);
        out << "\n";
    }
    // The selected row (an action's, or -1 with the actor's own row) and its actor.
    const VQTimelineHit& selected = m_timeline.Selection();
    out << "timeline-selected " << selected.row << " " << selected.actor << "\n";
    const VQRect splitter = m_timeline.SplitterRect();
    out << "timeline-splitter " << splitter.left << " " << splitter.top << " " << splitter.right << " "
        << splitter.bottom << "\n";
    out << "timeline-duration " << m_timeline.Duration() << "\n";
}
