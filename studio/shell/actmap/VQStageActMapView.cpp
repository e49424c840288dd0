/*
 * Runs the act map inside an area of the stage's pane, with a blended transition on the way in and
 * out. Enter and Leave store the stage's picture and draw the first step; StepTransition then
 * advances once CopyPixels has marked the frame as painted, and EndTransition settles m_shown.
 * Input and commands are refused until m_shown is set, and afterwards go to the map, followed by
 * PaintMap. m_frame is what CopyPixels hands out, while m_mapFrame holds the map alone for
 * blending.
 */
#include "studio/shell/actmap/VQStageActMapView.h"

#include <algorithm>
#include <cmath>

#include "presentation/section/VQPresentationSection.h"
#include "studio/document/actmap/VQActMapPainter.h"
#include "studio/document/canvas/VQDibCanvas.h"
#include "studio/document/drag/VQDragPayloads.h"
#include "studio/shell/actmap/VQAppPixelsOfDib.h"

namespace {

constexpr int kMove = 3, kDown = 4, kUp = 5;
constexpr uint16_t kVirtualKeyDelete = 0x2E;
// Timer ticks a transition frame waits for its paint before the next is drawn anyway.
constexpr int kMostTicksWaited = 5;

// Swaps the red and blue bytes: 0x112233 becomes 0x332211.
uint32_t ColorRefOf(uint32_t rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

bool HasArea(const VQRect& r) { return r.right > r.left && r.bottom > r.top; }

// Blends source over target at a constant alpha, both 32-bit pictures of the same size.
void BlendPicture(const VQMemoryDIB& source, VQMemoryDIB& target, uint8_t alpha) {
    const int32_t width = std::min(source.GetWidth(), target.GetWidth());
    const int32_t height = std::min(source.GetHeight(), target.GetHeight());
    // The weights add up to 255, so the sum stays within a byte after the division: 200 over 100
    // at alpha 51 gives (200 * 51 + 100 * 204) / 255 = 120.
    const uint32_t a = alpha, na = 255 - a;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = source.GetRow(y);
        uint8_t* out = target.GetRow(y);
        for (int32_t i = 0; i < width * 4; ++i) out[i] = uint8_t((in[i] * a + out[i] * na) / 255);
    }
}

}  // namespace

VQStageActMapView::VQStageActMapView(VQAppThemeDoc& document) : m_map(document, static_cast<VQActMapHost&>(*this)) {}

VQStageActMapView::~VQStageActMapView() { m_payload.reset(); }

void VQStageActMapView::SetBackground(uint32_t rgb) {
    m_colours.background = ColorRefOf(rgb);
    if (m_shown) PaintMap();
}

void VQStageActMapView::Present() {
    if (m_present && HasArea(m_area)) m_present(m_area);
}

// ---- the mode ----

void VQStageActMapView::Enter(const VQRect& area, Snapshot stage) {
    // Settling a running transition first makes m_shown reliable: an entry still under way ends as
    // shown and the call returns, while a leave under way ends as hidden and the map is entered
    // anew.
    FinishTransition();
    if (m_shown) return;
    m_area = area;
    const int32_t width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return;
    m_frame.Create(width, height, 32);
    m_mapFrame.Create(width, height, 32);
    // The map needs its layout before StartTransition, which paints it into m_mapFrame.
    m_map.Enter(width, height);
    m_snapshot = std::move(stage);
    StartTransition(true);
}

void VQStageActMapView::Leave(Snapshot stage) {
    FinishTransition();
    if (!m_shown) return;
    // A drag still running is closed in the map before the mode goes; a payload left behind would
    // keep HoldsPointer true.
    if (m_payload) {
        m_map.EndOwnDrag(VQActMap::kEffectNone);
        m_payload.reset();
    }
    m_snapshot = std::move(stage);
    StartTransition(false);
}

void VQStageActMapView::Recalc(const VQRect& area) {
    // The frames are made anew for the size: what is left of a transition goes first.
    FinishTransition();
    if (!m_shown) return;
    m_area = area;
    const int32_t width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return;
    // A mere move of the area keeps both pictures; they must share one size, as the transition
    // blends one over the other.
    if (m_frame.GetWidth() != width || m_frame.GetHeight() != height) {
        m_frame.Create(width, height, 32);
        m_mapFrame.Create(width, height, 32);
    }
    m_map.Recalc(width, height);
    PaintMap();
}

void VQStageActMapView::Repaint() {
    if (m_shown) PaintMap();
}

void VQStageActMapView::LeaveActMap() {
    if (m_leave) m_leave();
}

void VQStageActMapView::ShowOneTimeNotice(uint32_t, uint32_t flagBit, const VQString& text, const VQString&) {
    if (m_notice) m_notice(flagBit, text);
}

// ---- drawing ----

void VQStageActMapView::PaintMap() {
    if (!m_frame.IsValid()) return;
    VQActMapPainter::Paint(m_map, m_frame, m_colours);
}

void VQStageActMapView::StartTransition(bool entering) {
    m_entering = entering;
    // With no frame to draw on, the mode changes at once without a transition.
    if (!m_frame.IsValid()) {
        EndTransition();
        return;
    }
    // The map as it will show (entering) or as it showed (leaving), blended in and out.
    VQActMapPainter::Paint(m_map, m_mapFrame, m_colours);
    m_transition = true;
    m_step = 0;
    PaintTransitionStep();
}

void VQStageActMapView::PaintTransitionStep() {
    const VQActMapGeometry::TransitionFrame frame = VQActMapGeometry::ComputeTransitionFrame(m_step, m_entering);
    PaintTransitionFrame(frame.scale, frame.alpha);
    // Both are reset before Present, so a paint made during that call already counts for this
    // frame.
    m_framePainted = false;
    m_ticksWaited = 0;
    Present();
}

// An unpainted frame holds the step back for four ticks; on the fifth, m_ticksWaited reaches
// kMostTicksWaited and the next is drawn anyway. A painted frame advances on the next tick.
bool VQStageActMapView::StepTransition() {
    if (!m_transition) return false;
    // Each frame reaches the screen before the next replaces it.
    if (!m_framePainted && ++m_ticksWaited < kMostTicksWaited) return true;
    // Steps 0 to kTransitionFrames - 1 are drawn; reaching the count ends the transition, and the
    // false answer tells the caller.
    if (++m_step >= VQActMapGeometry::kTransitionFrames) {
        EndTransition();
        return false;
    }
    PaintTransitionStep();
    return true;
}

void VQStageActMapView::FinishTransition() {
    if (m_transition) EndTransition();
}

void VQStageActMapView::EndTransition() {
    // m_entering decides which mode results. The snapshot is let go here, since only transition
    // frames use it; after leaving, nothing more is painted or presented.
    m_transition = false;
    m_snapshot = Snapshot();
    m_shown = m_entering;
    if (!m_shown) return;
    PaintMap();
    Present();
}

// Builds a frame in layers: background, then the map, then the scaled stage picture with its
// border. Each call starts from a fresh fill, so steps don't add up.
void VQStageActMapView::PaintTransitionFrame(double scale, double alpha) {
    VQDibCanvas canvas(m_frame);
    canvas.Fill(m_colours.background);
    BlendPicture(m_mapFrame, m_frame, VQActMapGeometry::MapAlpha(alpha));
    const int32_t sourceWidth = m_snapshot.place.right - m_snapshot.place.left;
    const int32_t sourceHeight = m_snapshot.place.bottom - m_snapshot.place.top;
    // The loop below indexes three bytes per source pixel, so a snapshot that is empty or too
    // short is left out and the map shows alone.
    if (sourceWidth <= 0 || sourceHeight <= 0 || m_snapshot.rgb.size() < size_t(sourceWidth) * size_t(sourceHeight) * 3)
        return;
    // The stage's picture at the frame's scale, its aspect kept, centred in the area.
    const int32_t width = std::max(1, int32_t(std::lround(sourceWidth * scale)));
    const int32_t height = std::max(1, int32_t(std::lround(sourceHeight * scale)));
    // A picture of 800 by 600 at scale 0.5 in an area of that size is 400 by 300, placed at 200,
    // 150.
    const int32_t left = (canvas.Width() - width) / 2, top = (canvas.Height() - height) / 2;
    const uint32_t a = VQActMapGeometry::SnapshotAlpha(alpha), na = 255 - a;
    // The border lies one pixel outside the picture on each side; the loops clip it where it
    // passes the canvas.
    const VQRect frameRect(left - 1, top - 1, left + width + 1, top + height + 1);
    for (int32_t y = std::max(frameRect.top, 0); y < std::min(frameRect.bottom, canvas.Height()); ++y) {
        uint8_t* out = m_frame.GetRow(y);
        const bool edgeRow = y == frameRect.top || y == frameRect.bottom - 1;
        // Nearest source row: with 600 rows shown in 300, row 10 reads row 20. The product is
        // 64-bit against overflow, and the clamp covers the border rows, which lie just outside
        // the picture.
        const int32_t sy = std::clamp(int32_t(int64_t(y - top) * sourceHeight / height), 0, sourceHeight - 1);
        for (int32_t x = std::max(frameRect.left, 0); x < std::min(frameRect.right, canvas.Width()); ++x) {
            uint8_t* p = out + 4 * size_t(x);
            uint8_t r = 0, g = 0, b = 0;  // the one-pixel frame is black
            if (!edgeRow && x != frameRect.left && x != frameRect.right - 1) {
                const int32_t sx = std::clamp(int32_t(int64_t(x - left) * sourceWidth / width), 0, sourceWidth - 1);
                const uint8_t* s = &m_snapshot.rgb[(size_t(sy) * size_t(sourceWidth) + size_t(sx)) * 3];
                r = s[0], g = s[1], b = s[2];
            }
            p[0] = uint8_t((b * a + p[0] * na) / 255);
            p[1] = uint8_t((g * a + p[1] * na) / 255);
            p[2] = uint8_t((r * a + p[2] * na) / 255);
        }
    }
}

void VQStageActMapView::CopyPixels(const VQRect& rect, uint8_t* rgb, size_t stride) const {
    const VQRect part(std::max(rect.left, m_area.left), std::max(rect.top, m_area.top),
                      std::min(rect.right, m_area.right), std::min(rect.bottom, m_area.bottom));
    if (!HasArea(part)) return;
    // This copy is what lets StepTransition go on, hence the mutable members in a const method. A
    // rectangle that misses the area has returned already and doesn't count.
    if (m_transition && !m_framePainted) {
        m_framePainted = true;
        ++m_framesPainted;
    }
    // Skips the part of the caller's buffer before the area: if rect starts at x 10 and the area
    // at 30, writing begins 20 pixels, or 60 bytes, into the row.
    uint8_t* first = rgb + size_t(part.top - rect.top) * stride + size_t(part.left - rect.left) * 3;
    VQCopyDibPixels(m_frame, part.left - m_area.left, part.top - m_area.top, part.right - part.left,
                    part.bottom - part.top, first, stride);
}

// ---- pointer and keys ----

bool VQStageActMapView::OnMouse(int32_t x, int32_t y, int event, bool leftDown, uint32_t keyFlags) {
    if (!m_shown) return false;
    const VQPoint point(x - m_area.left, y - m_area.top);
    const bool inside = x >= m_area.left && x < m_area.right && y >= m_area.top && y < m_area.bottom;
    if (m_payload) {
        // The map's own drag of an act: places over the map are drop places; outside it
        // the act has left, and let go there it is removed (undoably).
        // The toolkit folds moves: the release is taken where it happens, as a move there
        // first, whatever side of the map's edge the last reported move was on.
        const bool wasOutside = (m_map.GetState() & VQActMap::kOwnDragLeft) != 0;
        // Crossing the edge is reported before the place itself: the map gets OnDropEnter before
        // OnDropOver on return, and OnDropLeave once on the way out.
        if (event == kMove || event == kUp) {
            if (inside && wasOutside) {
                const VQDragToken::Bytes bytes = m_payload->Bytes();
                m_map.OnDropEnter(VQDragPayloads::kLayoutFormat, bytes.data(), bytes.size());
            } else if (!inside && !wasOutside) {
                m_map.OnDropLeave();
                m_effect = VQActMap::kEffectNone;
            }
            if (inside) m_effect = m_map.OnDropOver(keyFlags, point);
        }
        if (event == kUp) {
            // The order matters: the drop is handed over first, then the drag ended, then the
            // payload released.
            if (inside && m_effect != VQActMap::kEffectNone) m_map.OnDropData(m_effect, point);
            m_map.EndOwnDrag(inside ? m_effect : VQActMap::kEffectNone);
            m_payload.reset();
            m_effect = VQActMap::kEffectNone;
        }
        PaintMap();
        return true;
    }
    if (event == kDown) m_map.OnButtonDown(point);
    else if (event == kUp) m_map.OnButtonUp(point);
    else if (event == kMove) m_map.OnMouseMove(point, leftDown);
    else return false;
    // A press or move may have begun a drag. The map is entered with the payload right away, so
    // the next event finds it inside; a missing or refused payload ends the drag.
    if (m_map.TakeDragStart()) {
        m_payload = m_map.OfferDragPayload();
        const VQDragToken::Bytes bytes = m_payload ? m_payload->Bytes() : VQDragToken::Bytes{};
        if (!m_payload || !m_map.OnDropEnter(VQDragPayloads::kLayoutFormat, bytes.data(), bytes.size())) {
            m_payload.reset();
            m_map.EndOwnDrag(VQActMap::kEffectNone);
        }
        m_effect = VQActMap::kEffectNone;
    }
    PaintMap();
    return true;
}

bool VQStageActMapView::OnKeyDown(uint16_t virtualKey) {
    if (!m_shown || virtualKey != kVirtualKeyDelete) return false;
    m_map.OnDeleteKey();
    PaintMap();
    return true;
}

bool VQStageActMapView::WantsContextMenu(int32_t x, int32_t y) {
    if (!m_shown || m_payload) return false;
    // A move without the button updates the hover that the map's answer rests on, so this question
    // also repaints the frame.
    OnMouse(x, y, kMove, false, 0);
    return m_map.WantsContextMenu();
}

// ---- commands ----

bool VQStageActMapView::IsActCommand(uint32_t command) {
    return command == uint32_t(VQActMap::kInsertNewAct) || command == uint32_t(VQActMap::kRemoveSelectedAct);
}

std::pair<bool, bool> VQStageActMapView::GetCommandState(uint32_t command) const {
    // The second value, the checked state, is false for every command.
    return {m_shown && m_map.CanRun(int(command)), false};
}

bool VQStageActMapView::RunCommand(uint32_t command) {
    if (!m_shown || !m_map.Run(int(command))) return false;
    PaintMap();
    return true;
}
