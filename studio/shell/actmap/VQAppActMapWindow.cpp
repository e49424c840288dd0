/*
 * Shows the act map in a toolkit pixel control and feeds it the pointer. Pointer events and ticks
 * change the map or the step, then Redraw paints m_frame and asks for a repaint, which reads the
 * frame through CopyPixels. OnSize must have made the frame first, as Redraw does nothing without
 * one. While m_payload is set, OnMouse treats events as the map's own drag instead of presses and
 * hovering.
 */
#include "studio/shell/actmap/VQAppActMapWindow.h"

#include "platform/toolkit/VQToolkitDialogs.h"
#include "presentation/section/VQPresentationSection.h"
#include "studio/document/actmap/VQActMapPainter.h"
#include "studio/document/canvas/VQDibCanvas.h"
#include "studio/document/drag/VQDragPayloads.h"
#include "studio/shell/actmap/VQAppPixelsOfDib.h"

namespace {

constexpr int kMove = 3, kDown = 4, kUp = 5;

}  // namespace

VQAppActMapWindow::VQAppActMapWindow(VQToolkitDialog& parent, int32_t id, VQToolkitRect rect, VQAppThemeDoc& doc,
                                     VQActMapHost& host)
    : m_map(doc, host) {
    // The control is kept before OnSize runs, so the first Redraw can already ask it to repaint.
    m_control = parent.AddPixels(id, rect, *this);
    OnSize(rect.width, rect.height);
}

VQAppActMapWindow::~VQAppActMapWindow() {
    // The ticker's callback captures this, so it goes before the members OnTick works on.
    m_ticker.reset();
    m_payload.reset();
}

void VQAppActMapWindow::Enter() {
    int32_t width = 0, height = 0;
    if (m_control) m_control->GetSize(width, height);
    m_map.Enter(width, height);
    m_step = 0;
    if (!m_ticker) m_ticker = std::make_unique<VQToolkitTicker>([this] { OnTick(); });
    m_ticker->Start(30);
    Redraw();
}

void VQAppActMapWindow::OnTick() {
    // The tick that reaches kTransitionFrames stops the ticker and still redraws, now without the
    // blend, so the bare map stays as the last picture.
    if (m_step < VQActMapGeometry::kTransitionFrames) ++m_step;
    if (m_step >= VQActMapGeometry::kTransitionFrames && m_ticker) m_ticker->Stop();
    Redraw();
}

void VQAppActMapWindow::Redraw() {
    if (!m_frame.IsValid()) return;
    VQActMapPainter::Paint(m_map, m_frame);
    if (m_step < VQActMapGeometry::kTransitionFrames) {
        // The map fades in over the stage's background as the transition runs.
        const VQActMapGeometry::TransitionFrame frame = VQActMapGeometry::ComputeTransitionFrame(m_step, true);
        VQDibCanvas canvas(m_frame);
        canvas.BlendRect(VQRect(0, 0, canvas.Width(), canvas.Height()), VQActMapColours().background,
                         VQActMapGeometry::SnapshotAlpha(frame.alpha));
    }
    if (m_control) m_control->RepaintAll();
}

void VQAppActMapWindow::CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) {
    VQCopyDibPixels(m_frame, x, y, width, height, rgb, stride);
}

void VQAppActMapWindow::OnMouse(int32_t x, int32_t y, int event, bool leftDown) {
    const VQPoint point(x, y);
    if (m_payload) {
        // The map's own drag: positions over the map are drop positions.
        if (event == kMove) {
            if (m_map.GetState() & VQActMap::kOwnDragLeft) {
                // Back over the map after leaving it.
                const VQDragToken::Bytes bytes = m_payload->Bytes();
                m_map.OnDropEnter(VQDragPayloads::kLayoutFormat, bytes.data(), bytes.size());
            }
            m_effect = m_map.OnDropOver(m_keys, point);
        } else if (event == kUp) {
            // After OnMouseLeave the effect is kEffectNone, so a release outside skips the drop
            // and only ends the drag. The payload goes last, as it marks the drag as running.
            if (m_effect != VQActMap::kEffectNone) m_map.OnDropData(m_effect, point);
            m_map.EndOwnDrag(m_effect);
            m_payload.reset();
        }
        Redraw();
        return;
    }
    if (event == kDown) m_map.OnButtonDown(point);
    else if (event == kUp) m_map.OnButtonUp(point);
    else m_map.OnMouseMove(point, leftDown);
    if (m_map.TakeDragStart()) {
        m_payload = m_map.OfferDragPayload();
        const VQDragToken::Bytes bytes = m_payload ? m_payload->Bytes() : VQDragToken::Bytes{};
        // The map is entered with its own payload at once, so later moves can go straight to
        // OnDropOver. Without a payload, or if the map refuses it, the drag is ended here and the
        // next event is an ordinary one again.
        if (!m_payload || !m_map.OnDropEnter(VQDragPayloads::kLayoutFormat, bytes.data(), bytes.size())) {
            m_payload.reset();
            m_map.EndOwnDrag(VQActMap::kEffectNone);
        }
        m_effect = VQActMap::kEffectNone;
    }
    if (m_control) {
        const int cursor = m_map.GetCursor();
        m_control->SetPointer(cursor == VQActMap::kCursorPan     ? VQToolkitPointer::grab
                              : cursor == VQActMap::kCursorHover ? VQToolkitPointer::hand
                                                                 : VQToolkitPointer::arrow);
    }
    Redraw();
}

void VQAppActMapWindow::OnMouseLeave() {
    if (!m_payload) return;
    // Let go outside, the act is removed (undoably).
    m_map.OnDropLeave();
    m_effect = VQActMap::kEffectNone;
    Redraw();
}

void VQAppActMapWindow::OnSize(int32_t width, int32_t height) {
    // An empty size keeps the former frame and layout.
    if (width <= 0 || height <= 0) return;
    m_frame.Create(width, height, 32);
    m_map.Recalc(width, height);
    Redraw();
}

std::string VQAppActMapWindow::TooltipAt(int32_t, int32_t) {
    // The hover left by the last pointer event decides, not the point passed in; no node or no
    // section gives an empty tip.
    const int node = m_map.HoveredNode();
    if (node < 0) return std::string();
    const VQPresentationSection* act = m_map.Tree().nodes[size_t(node)].section;
    return act ? act->GetName().ToUtf8() : std::string();
}
