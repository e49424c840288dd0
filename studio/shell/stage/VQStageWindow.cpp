/*
 * Runs the stage's pane: it places the stage and the playback toolbar, routes mouse, keys and
 * commands to the toolbar, the act map, the text tools or the stage editor, and composes the
 * pane's pixels. Editor input ends in AfterEditorEvent, which renders what is pending, compares
 * the outline with the one last shown and asks the parent to repaint what changed. CopyPixels then
 * fills the rows of a requested rectangle from the current state. A renderer needs its view size
 * from Layout before it is rendered, so a changed renderer leads back there first.
 */
#include "studio/shell/stage/VQStageWindow.h"

#include <cmath>
#include <ostream>

#include "players/view/VQPlaybackView.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/section/VQPresentationAspect.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/stage/VQPresentationCommands.h"
#include "studio/document/stage/VQStageAssetDrop.h"
#include "studio/document/stage/VQStageTransform.h"
#include "studio/shell/actmap/VQStageActMapView.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/stage/VQStageLayout.h"
#include "studio/shell/stage/VQStageOverlayPainter.h"
#include "studio/shell/stage/VQStagePixels.h"
#include "studio/shell/text/VQStageTextTools.h"

namespace {

using VQStagePixels::HasPixels;
using VQStagePixels::Intersect;
using VQStagePixels::Moved;
using VQStagePixels::Union;

constexpr uint32_t kFrameRgb = 0x000000;
// The timer never ticks faster than this.
constexpr uint32_t kShortestPeriodMs = 5;
// Ten frames of the act map's zoom transition take about a fifth of a second.
constexpr uint32_t kActMapTransitionPeriodMs = 20;

// The caption's steps of a presentation set the operating mode: theme selection,
// presentation, publishing.
int32_t ModeOfStep(uint32_t command) {
    switch (command) {
    case 33430: return VQCPresentation::kModeSelectTheme;
    case 33431: return VQCPresentation::kModePresentation;
    case 33432: return VQCPresentation::kModePublish;
    // Callers test the result as a condition, so 0 stands for a command that is no step.
    default: return 0;
    }
}

// Two hidden overlays are equal whatever points they still hold, so leftover points cause no
// repaint.
bool SameOverlay(const VQStageOverlay& a, const VQStageOverlay& b) {
    return a.style == b.style && a.handles == b.handles && (a.style == VQStageOverlay::kNone || a.points == b.points);
}

// Does no clipping against the target: the part must lie inside it, which callers ensure by
// intersecting first or by passing the same rectangle twice.
void FillRows(const VQRect& part, const VQRect& target, uint32_t rgb, uint8_t* pixels, size_t stride) {
    if (!HasPixels(part)) return;
    for (int32_t y = part.top; y < part.bottom; ++y) {
        uint8_t* p = pixels + size_t(y - target.top) * stride + size_t(part.left - target.left) * 3;
        for (int32_t x = part.left; x < part.right; ++x, p += 3) {
            p[0] = uint8_t(rgb >> 16);
            p[1] = uint8_t(rgb >> 8);
            p[2] = uint8_t(rgb);
        }
    }
}

// The address of a pane pixel in rows that begin at the target's top left corner. The differences
// are cast to an unsigned type, so the point must not lie left of or above the target.
uint8_t* PixelAt(uint8_t* rgb, size_t stride, const VQRect& target, int32_t x, int32_t y) {
    return rgb + size_t(y - target.top) * stride + size_t(x - target.left) * 3;
}

}  // namespace

// Takes each channel to 85 percent separately, truncated: 0xFFFFFF becomes 0xD8D8D8, since 255 *
// 85 / 100 is 216.
uint32_t VQStageWindow::PlayingBackground(uint32_t rgb) {
    const uint32_t r = ((rgb >> 16) & 0xFF) * 85 / 100, g = ((rgb >> 8) & 0xFF) * 85 / 100, b = (rgb & 0xFF) * 85 / 100;
    return (r << 16) | (g << 8) | b;
}

// The editor is made before the text tools and the asset drop, which are both built on it. The
// window attaches itself to the selection link last, when the parts that the link's calls reach
// are in place.
VQStageWindow::VQStageWindow(VQStudioStagePaneHost& parent, VQAppThemeDoc& document, std::string versionText)
    : m_parent(parent),
      m_document(document),
      m_toolbar(static_cast<VQFlashToolBarHost&>(*this), m_clock, std::move(versionText)) {
    m_editor = std::make_unique<VQStageEditor>(document, static_cast<VQStageHost&>(*this));
    m_textTools = std::make_unique<VQStageTextTools>(parent, document, *m_editor, static_cast<VQStageHost&>(*this));
    m_textTools->SetAfterCommand([this] { AfterTextCommand(); });
    m_toolbar.CreateRenderer();
    m_toolbar.SetBackgroundColor(m_background);
    m_editor->RefreshStage(false);
    m_editor->TakeRedraw();
    m_actMap = std::make_unique<VQStageActMapView>(document);
    m_actMap->SetPresenter([this](const VQRect& area) { m_parent.RepaintPane(area); });
    m_actMap->SetNoticeHandler([this](uint32_t flagBit, const VQString& text) { ShowOneTimeNotice(0, flagBit, text); });
    m_actMap->SetLeaveHandler([this] {
        m_editor->LeaveActMap();
        FollowActMapMode();
    });
    m_actMap->SetBackground(m_background);
    m_assetDrop = std::make_unique<VQStageAssetDrop>(*m_editor);
    document.GetSelectionLink().AttachStage(this);
}

// The reverse of the constructor's order where it counts: the window leaves the selection link
// first, so no selection call arrives while its parts go, and the editor goes after the text tools
// and the asset drop that were given a reference to it.
VQStageWindow::~VQStageWindow() {
    m_document.GetSelectionLink().DetachStage(this);
    if (m_timerPeriod) m_parent.StopPaneTimer();
    m_textTools.reset();
    m_actMap.reset();
    m_assetDrop.reset();
    m_editor.reset();
}

int64_t VQStageWindow::NowMs() const { return m_clock.NowNanoseconds() / 1000000; }

void VQStageWindow::SetBackground(uint32_t rgb) {
    if (rgb == m_background) return;
    m_background = rgb;
    m_actMap->SetBackground(rgb);
    // The toolbar follows the darker colour of a running show, while m_background and the act map
    // keep the plain one.
    m_toolbar.SetBackgroundColor(m_editor->IsPresentationPlaying() ? PlayingBackground(rgb) : rgb);
    m_parent.RepaintPane(VQRect(0, 0, m_width, m_height));
}

// ---- layout and drawing ----

void VQStageWindow::Layout() {
    // Works out the toolbar and stage rectangles, passes the stage's size on to the renderer, and
    // then refreshes what depends on the stage's place: the outline, its bounds and the text
    // tools' origin. It asks for no repaint of the pane itself; callers do that.
    int32_t aspectWidth = VQStageLayout::kDefaultWidth, aspectHeight = VQStageLayout::kDefaultHeight;
    if (VQCPresentation* p = m_editor->GetPresentation()) p->GetAspect().GetSizeInPixels(aspectWidth, aspectHeight);
    m_toolbarRect = VQStageLayout::ToolbarRect(m_width, m_height);
    if (const std::optional<VQRect> fitted = VQStageLayout::FitStage(m_width, m_height, aspectWidth, aspectHeight))
        m_stage = *fitted;
    VQPresentationRenderer* renderer = m_editor->GetRenderer();
    const int32_t width = m_stage.right - m_stage.left, height = m_stage.bottom - m_stage.top;
    // The renderer is compared as well as the size, because a new renderer at an unchanged size
    // has not been given its view yet.
    if (renderer && width > 0 && height > 0 &&
        (renderer != m_laidOutRenderer || width != m_laidOutWidth || height != m_laidOutHeight)) {
        renderer->SetViewRect(VQRect(0, 0, width, height), true);
        m_laidOutRenderer = renderer;
        m_laidOutWidth = width;
        m_laidOutHeight = height;
        if (m_editor->HasState(VQStageEditor::kTransformEditing)) m_editor->UpdateSelectionHandles();
    }
    // Read after the view is set, because the outline's points are stage pixels and a new size
    // moves them.
    m_overlay = m_editor->GetOverlay();
    m_overlayBounds = VQStageOverlayPainter::Bounds(m_overlay, VQPoint(m_stage.left, m_stage.top));
    m_textTools->SetStageOrigin(VQPoint(m_stage.left, m_stage.top));
    m_toolbar.OnSize();
}

// Brings the renderer's picture up to date and returns the changed part in pane pixels. The result
// is empty without a renderer, without a change, and during a handle drag.
VQRect VQStageWindow::RenderPending() {
    VQPresentationRenderer* renderer = m_editor->GetRenderer();
    if (!renderer) return VQRect();
    if (m_editor->HasState(VQStageEditor::kHandleDragMask | VQStageEditor::kHandleDragStarted)) {
        // A handle drag changes the actor's clip live: its picture is drawn again without a
        // tick, which would run the stage's scripts under the drag. What changed lies in
        // the outline's old and new places, which the caller puts on screen.
        renderer->RenderAll();
        return VQRect();
    }
    // A paused stage is settled at time 0, which never advances a show.
    VQRect dirty = renderer->Tick(renderer->IsPaused() ? 0 : NowMs(), true);
    if (!HasPixels(dirty)) return VQRect();
    // The rasterizer's last column and row belong to the change too.
    dirty.right += 1;
    // With the stage at 106 to 906, a dirty right edge of 800 becomes 801, moves to 907 and is cut
    // back to 906 by the intersection.
    dirty.bottom += 1;
    return Intersect(Moved(dirty, m_stage.left, m_stage.top), m_stage);
}

void VQStageWindow::RepaintStage() {
    // The stage with its one-pixel frame.
    m_parent.RepaintPane(VQRect(m_stage.left - 1, m_stage.top - 1, m_stage.right + 1, m_stage.bottom + 1));
}

// Follows up whatever the editor was just asked to do. Pointer moves and presses pass partial,
// which holds back the full stage repaint, so that only the rendered change and the outline are
// put on screen; a playing show is repainted whole all the same.
void VQStageWindow::AfterEditorEvent(bool partial) {
    m_parent.SetPaneCursor(m_editor->GetCursor());
    const bool redraw = m_editor->TakeRedraw();
    const bool playing = m_editor->IsPresentationPlaying();
    if (m_editor->GetRenderer() != m_laidOutRenderer) {
        // The document made a new renderer: it takes the stage's size first.
        Layout();
        partial = false;
    }
    const VQRect rendered = RenderPending();
    const VQStageOverlay overlay = m_editor->GetOverlay();
    const VQRect bounds = VQStageOverlayPainter::Bounds(overlay, VQPoint(m_stage.left, m_stage.top));
    VQRect changed = rendered;
    // The old bounds are joined in so that the previous outline is wiped where the new one no
    // longer covers it.
    if (!SameOverlay(overlay, m_overlay)) changed = Union(changed, Union(bounds, m_overlayBounds));
    m_overlay = overlay;
    m_overlayBounds = bounds;
    UpdateTimer();
    // Starting or stopping a show changes the background everywhere, so the whole pane is
    // repainted, which makes the smaller rectangles worked out above unnecessary.
    if (playing != m_wasPlaying) {
        // The background darkens while a show plays.
        m_wasPlaying = playing;
        m_toolbar.SetBackgroundColor(playing ? PlayingBackground(m_background) : m_background);
        m_parent.RepaintPane(VQRect(0, 0, m_width, m_height));
        m_parent.RefreshCommandStates();
    } else if (redraw && (!partial || playing)) {
        RepaintStage();
    } else if (HasPixels(changed)) {
        m_parent.RepaintPane(changed);
    }
}

// Brings the pane's timer in line with what is moving now. m_timerPeriod is the period last
// started, with 0 for a stopped timer, and the timer is started again only when the period
// differs.
void VQStageWindow::UpdateTimer() {
    VQPresentationRenderer* renderer = m_editor->GetRenderer();
    if (m_actMap->IsTransitionRunning()) {
        // The act map's zoom transition paces its frames.
        if (m_timerPeriod != kActMapTransitionPeriodMs) m_parent.StartPaneTimer(kActMapTransitionPeriodMs);
        m_timerPeriod = kActMapTransitionPeriodMs;
        return;
    }
    const bool wanted =
        renderer && (m_editor->HasState(VQStageEditor::kStageAnimating) || m_editor->IsPresentationPlaying());
    if (!wanted) {
        if (m_timerPeriod) m_parent.StopPaneTimer();
        m_timerPeriod = 0;
        return;
    }
    // The frame period of the stage's movie (frames a second in 8.8 fixed point).
    const int32_t rate = renderer->GetFrameRate();
    // 24 frames a second is 6144 in 8.8 fixed point, and 256000 / 6144 gives 41 ms. A rate of zero
    // or less gives 0, which the next line lifts to the shortest period.
    const uint32_t period = rate > 0 ? uint32_t(256000 / rate) : 0;
    const uint32_t interval = period <= kShortestPeriodMs ? kShortestPeriodMs : period;
    if (interval == m_timerPeriod) return;
    m_timerPeriod = interval;
    m_parent.StartPaneTimer(interval);
}

// Fills the rows for one pane rectangle, whose top left pixel is the first in the buffer. Layers
// go from back to front: background, stage picture, outline, content target, frame, toolbar. Each
// part is cut to the rectangle first, since the rows hold nothing beyond it.
void VQStageWindow::CopyPixels(const VQRect& rect, uint8_t* rgb, size_t stride) {
    if (!HasPixels(rect)) return;
    m_copiedPixels += uint64_t(rect.right - rect.left) * uint64_t(rect.bottom - rect.top);
    const bool playing = m_editor->IsPresentationPlaying();
    // While the map draws, it takes the place of the background, stage, outline and frame; only
    // the toolbar is still laid over it.
    if (m_actMap->IsDrawing()) {
        m_actMap->CopyPixels(rect, rgb, stride);
        const VQRect toolbarPart = Intersect(rect, m_toolbarRect);
        if (HasPixels(toolbarPart))
            m_toolbar.CopyPixels(Moved(toolbarPart, -m_toolbarRect.left, -m_toolbarRect.top),
                                 PixelAt(rgb, stride, rect, toolbarPart.left, toolbarPart.top), stride);
        return;
    }
    FillRows(rect, rect, playing ? PlayingBackground(m_background) : m_background, rgb, stride);
    const VQRect stagePart = Intersect(rect, m_stage);
    VQPresentationRenderer* renderer = m_editor->GetRenderer();
    // The renderer counts from the stage's corner and the rows from the rectangle's, so the same
    // part is given once moved and once as a pixel address.
    if (renderer && HasPixels(stagePart))
        VQCopyViewPixels(&renderer->GetMainRasterizer(), Moved(stagePart, -m_stage.left, -m_stage.top),
                         PixelAt(rgb, stride, rect, stagePart.left, stagePart.top), stride);
    // The outline is clipped to the stage, so handles at its edge do not spill into the margin,
    // and it is left out during a show.
    if (!playing)
        VQStageOverlayPainter::Paint(m_overlay, VQPoint(m_stage.left, m_stage.top), m_stage, rect, rgb, stride);
    PaintContentTarget(rect, rgb, stride);
    // The stage's frame, just outside it.
    if (HasPixels(m_stage)) {
        // The top and bottom strips carry the corners, so the left and right ones span just the
        // stage's own rows.
        const VQRect sides[] = {VQRect(m_stage.left - 1, m_stage.top - 1, m_stage.right + 1, m_stage.top),
                                VQRect(m_stage.left - 1, m_stage.bottom, m_stage.right + 1, m_stage.bottom + 1),
                                VQRect(m_stage.left - 1, m_stage.top, m_stage.left, m_stage.bottom),
                                VQRect(m_stage.right, m_stage.top, m_stage.right + 1, m_stage.bottom)};
        for (const VQRect& side : sides) FillRows(Intersect(side, rect), rect, kFrameRgb, rgb, stride);
    }
    const VQRect toolbarPart = Intersect(rect, m_toolbarRect);
    if (HasPixels(toolbarPart))
        m_toolbar.CopyPixels(Moved(toolbarPart, -m_toolbarRect.left, -m_toolbarRect.top),
                             PixelAt(rgb, stride, rect, toolbarPart.left, toolbarPart.top), stride);
}

// ---- events ----

void VQStageWindow::OnSize(int32_t width, int32_t height) {
    // The map's running transition is completed before the size changes under it, and the map is
    // then recalculated for the new area.
    CompleteActMapTransition();
    m_width = width;
    m_height = height;
    Layout();
    m_actMap->Recalc(ActMapArea());
    m_parent.RepaintPane(VQRect(0, 0, m_width, m_height));
}

// One tick either moves the map's transition on or advances the stage, not both.
void VQStageWindow::OnTimer() {
    if (m_actMap->IsTransitionRunning()) {
        StepActMapTransition();
        return;
    }
    // A dragged asset's preview holds the picture still.
    if (m_assetDrop->IsDragging()) return;
    VQPresentationRenderer* renderer = m_editor->GetRenderer();
    // A drag or a slider change in progress holds the picture still.
    if (renderer && !renderer->IsPaused() &&
        !m_editor->HasState(VQStageEditor::kMoveDragActive | VQStageEditor::kTransformChangeMask)) {
        // The document may have changed the renderer since the last layout, and rendering needs
        // the view size.
        if (renderer != m_laidOutRenderer) Layout();
        const VQRect dirty = RenderPending();
        if (HasPixels(dirty)) m_parent.RepaintPane(dirty);
    }
    // The tick itself can end a show, which needs the full follow-up with background and command
    // states. Otherwise the timer is checked again, as the movie's rate or the need for ticks may
    // have changed.
    if (m_editor->IsPresentationPlaying() != m_wasPlaying) AfterEditorEvent(false);
    else UpdateTimer();
}

// Decides who gets a pointer event: the toolbar, then the act map when it is shown, then the
// editor. A button pressed in one of them stays with it until the release, even when the pointer
// crosses into another.
void VQStageWindow::OnMouse(int32_t x, int32_t y, int event, bool leftDown, uint32_t keyFlags) {
    // The closure copies the arguments, so the event can still be replayed after this call has
    // returned. OnKey does the same.
    if (HoldInputDuringTransition([=, this] { OnMouse(x, y, event, leftDown, keyFlags); })) return;
    constexpr int kMove = 3, kDown = 4, kUp = 5;
    // The extra comparisons leave out the right and bottom edges, which VQRect counts as inside.
    const bool overToolbar =
        m_toolbarRect.PtInRect(VQPoint(x, y)) && x < m_toolbarRect.right && y < m_toolbarRect.bottom;
    // A press on the map keeps the pointer until its release, over the toolbar too (an act
    // let go there is dropped nowhere).
    const bool mapHolds = m_actMap->IsShown() && m_actMap->HoldsPointer();
    if (event == kDown && overToolbar && !m_editor->IsMouseCaptured() && !mapHolds) m_toolbarPressed = true;
    // The toolbar gets the events of a press that began on it, wherever the pointer is, and plain
    // hovering with no button down and no capture. A drag begun on the stage thus goes on to the
    // editor while it passes over the toolbar.
    if (!mapHolds && (m_toolbarPressed || (overToolbar && !m_editor->IsMouseCaptured() && !leftDown))) {
        m_toolbar.OnMouse(x - m_toolbarRect.left, y - m_toolbarRect.top, event, leftDown);
        if (event == kUp) m_toolbarPressed = false;
        return;
    }
    if (m_actMap->IsShown()) {
        ActMapMouse(x, y, event, leftDown, keyFlags);
        return;
    }
    // Stage pixels; during a drag outside the stage they can be negative or beyond its size.
    const VQPoint point(x - m_stage.left, y - m_stage.top);
    // Only Shift and Control are taken from the caller. The left button's flag is set from the
    // event itself, and so is absent on the release.
    uint32_t flags = keyFlags & (VQStageEditor::kKeyShift | VQStageEditor::kKeyControl);
    switch (event) {
    case kMove:
        m_editor->OnMouseMove(flags | (leftDown ? VQStageEditor::kKeyLeftButton : 0), point);
        AfterEditorEvent(true);
        break;
    case kDown:
        m_editor->OnLButtonDown(flags | VQStageEditor::kKeyLeftButton, point);
        AfterEditorEvent(true);
        m_parent.RefreshCommandStates();
        break;
    case kUp:
        m_editor->OnLButtonUp(flags, point);
        // A finished drag is written to the model and the stage drawn again from it.
        AfterEditorEvent(false);
        m_parent.RefreshCommandStates();
        break;
    default: break;
    }
}

void VQStageWindow::OnKey(uint16_t virtualKey, uint16_t character, bool down, uint32_t keyFlags) {
    if (HoldInputDuringTransition([=, this] { OnKey(virtualKey, character, down, keyFlags); })) return;
    // The map sees key presses first, and one that it takes does not reach the editor. Releases
    // skip this test and go on to the editor.
    if (down && m_actMap->OnKeyDown(virtualKey)) {
        m_parent.RepaintPane(ActMapArea());
        m_parent.RefreshCommandStates();
        return;
    }
    if (down)
        m_editor->OnKeyDown(virtualKey, character, keyFlags & (VQStageEditor::kKeyShift | VQStageEditor::kKeyControl));
    else m_editor->OnKeyUp(virtualKey, character);
    AfterEditorEvent(false);
    m_parent.RefreshCommandStates();
}

// The pair is enabled, then checked; nothing is returned for a command that no part of the stage
// knows. The parts are asked in turn and the first that claims the command answers.
std::optional<std::pair<bool, bool>> VQStageWindow::GetCommandState(uint32_t command) {
    if (const std::optional<std::pair<bool, bool>> text = m_textTools->GetCommandState(command)) return text;
    if (const int32_t mode = ModeOfStep(command)) {
        const VQCPresentation* p = m_editor->GetPresentation();
        // The same conditions under which SetOperatingMode accepts a step, with the current mode
        // shown as checked.
        return std::make_pair(p != nullptr && !m_editor->IsPresentationPlaying(), p && p->GetOperatingMode() == mode);
    }
    if (VQStageActMapView::IsActCommand(command)) return m_actMap->GetCommandState(command);
    if (IsAspectCommand(command)) return GetAspectCommandState(command);
    if (IsOptionCommand(command)) return GetOptionCommandState(command);
    if (VQStageEditor::IsValueControl(command)) return std::make_pair(m_editor->IsValueControlEnabled(command), false);
    if (!VQStageEditor::FindCommand(command)) return std::nullopt;
    return std::make_pair(m_editor->IsCommandEnabled(command), m_editor->IsCommandChecked(command));
}

// False tells that the command was refused or not known here. Step, text, act, aspect and option
// commands return from their own branches; value controls and editor commands share the follow-up
// at the end.
bool VQStageWindow::RunCommand(uint32_t command) {
    CompleteActMapTransition();
    if (const int32_t mode = ModeOfStep(command)) return SetOperatingMode(mode);
    if (m_textTools->Handles(command)) return m_textTools->RunCommand(command);
    if (VQStageActMapView::IsActCommand(command)) {
        if (!m_actMap->RunCommand(command)) return false;
        m_parent.RepaintPane(ActMapArea());
        m_parent.RefreshCommandStates();
        return true;
    }
    if (IsAspectCommand(command)) return RunAspectCommand(command);
    if (IsOptionCommand(command)) return RunOptionCommand(command);
    if (VQStageEditor::IsValueControl(command)) {
        if (!RunValueControl(command)) return false;
    } else if (!m_editor->RunCommand(command)) {
        return false;
    }
    // The command may have opened or closed the act map, so that is settled before the editor's
    // follow-up renders and repaints.
    FollowActMapMode();
    AfterEditorEvent(false);
    // The whole stage is repainted even when AfterEditorEvent found no change to show.
    RepaintStage();
    m_parent.RefreshCommandStates();
    return true;
}

// Drives the map's scale while the map is shown, else the stage's zoom. False means that nothing
// moved.
bool VQStageWindow::OnZoomSlider(int32_t position) {
    CompleteActMapTransition();
    if (m_editor->IsActMapShown()) {
        // The map's scale follows only a position that differs from the one it shows
        // (rounded: a scale of 0.29 is 28.999... percent, and stands at 29).
        const VQCPresentation* p = m_document.GetPresentation();
        if (!p || position == int32_t(std::lround(p->GetPreviewScale() * 100))) return false;
        // The slider counts percent and the map takes a factor: position 50 sets 0.5.
        if (!m_actMap->GetMap().SetScale(position / 100.0)) return false;
        m_actMap->Recalc(ActMapArea());
        m_parent.RepaintPane(ActMapArea());
        return true;
    }
    const int32_t zoom = m_editor->GetZoom();
    VQPresentationCommands::OnZoomSlider(*m_editor, position);
    // The command reports nothing back, so the zoom is compared with its earlier value; an
    // unchanged one costs no repaint.
    if (m_editor->GetZoom() == zoom) return false;
    AfterEditorEvent(false);
    RepaintStage();
    m_parent.RefreshCommandStates();
    return true;
}

bool VQStageWindow::ResetZoom() {
    const int32_t zoom = m_editor->GetZoom();
    m_editor->SetZoom(100);
    if (m_editor->GetZoom() == zoom) return false;
    AfterEditorEvent(false);
    RepaintStage();
    m_parent.RefreshCommandStates();
    return true;
}

// Takes no notice of the position passed in and uses the node that the map itself holds as
// hovered. There is no text outside the map, during its transition, while the button is down, or
// when the node's index is outside the tree.
std::string VQStageWindow::TooltipAt(int32_t, int32_t) {
    if (!m_editor->IsActMapShown() || m_actMap->IsTransitionRunning()) return {};
    const VQActMap& map = m_actMap->GetMap();
    const int node = map.HoveredNode();
    if (map.IsButtonDown() || node < 0 || size_t(node) >= map.Tree().nodes.size()) return {};
    const VQPresentationSection* act = map.Tree().nodes[size_t(node)].section;
    return act ? act->GetName().ToUtf8() : std::string();
}

// Reads back what OnZoomSlider sets, rounded in the same way, so that returning the shown position
// changes nothing. No value is given for the map without a presentation.
std::optional<int32_t> VQStageWindow::GetZoomSliderPosition() const {
    const VQCPresentation* p = m_document.GetPresentation();
    if (m_editor->IsActMapShown())
        return p ? std::optional<int32_t>(int32_t(std::lround(p->GetPreviewScale() * 100))) : std::nullopt;
    return m_editor->GetZoom();
}

std::string VQStageWindow::GetZoomPaneText() const {
    return VQPresentationCommands::ZoomPaneText(m_document, *m_editor).ToUtf8();
}

// Leaves all as it is and returns false without a presentation, during a show, or when the edit
// mode command declines.
bool VQStageWindow::SetOperatingMode(int32_t mode) {
    const VQCPresentation* p = m_editor->GetPresentation();
    if (!p || m_editor->IsPresentationPlaying()) return false;
    if (!VQPresentationCommands::SetEditMode(m_document, mode, m_editor.get())) return false;
    FollowActMapMode();
    AfterEditorEvent(false);
    RepaintStage();
    m_parent.RefreshCommandStates();
    return true;
}

void VQStageWindow::OnDocumentChanged() {
    CompleteActMapTransition();
    // The stage shows its presentation's aspect at its zoom and its background colour,
    // whatever changed them (their commands, undo and redo, the theme's aspect commands).
    const VQCPresentation* p = m_document.GetPresentation();
    if (VQPresentationRenderer* renderer = m_editor->GetRenderer(); p && renderer) {
        // Bounds and colour are set only where they differ from the renderer's, so a document
        // change that concerns neither leaves both alone.
        const VQRect bounds =
            VQStageTransform::ZoomBounds(p->GetAspect().GetWidth(), p->GetAspect().GetHeight(), m_editor->GetZoom());
        if (!(renderer->GetMovieFrameRect() == bounds)) renderer->SetMovieBounds(bounds);
        if (renderer->GetBackgroundColor() != p->GetBackgroundColor())
            renderer->SetBackgroundColor(p->GetBackgroundColor(), true);
    }
    m_editor->RefreshStage(false);
    m_editor->MapHandlePoints();
    // The result is not needed here or from RenderPending below, because the whole pane is
    // repainted.
    m_editor->TakeRedraw();
    // Comes after the refresh and the mapping of the handles, as Layout reads the editor's outline
    // and keeps it for painting.
    Layout();
    RenderPending();
    m_actMap->Recalc(ActMapArea());
    m_parent.RepaintPane(VQRect(0, 0, m_width, m_height));
    UpdateTimer();
    m_editor->FollowSelectionCategories();
}

// Returns false and changes no scene when the act or the scene is null, though a running map
// transition has been completed by then.
bool VQStageWindow::GoToScene(VQPresentationLayout* act, VQPresentationPoint* scene) {
    CompleteActMapTransition();
    if (!act || !scene) return false;
    m_editor->GoToScene(act, scene);
    AfterEditorEvent(false);
    RepaintStage();
    m_parent.RefreshCommandStates();
    return true;
}

void VQStageWindow::OnIdle() {
    m_toolbar.OnIdleUpdate(true, [this](VQFlashToolBarCmdUI& ui) {
        // The toolbar's buttons use the same state as the other commands. A command without a
        // state keeps the button as it was.
        const std::optional<std::pair<bool, bool>> state = GetCommandState(ui.GetCommand());
        if (!state) return;
        ui.Enable(state->first);
        ui.SetCheck(state->second ? 1 : 0);
    });
}

// Writes one item a line, a name followed by its values, with positions in pane pixels. Where
// there is nothing to report, a path or undo name is written as "-" and the scene and mode as -1.
void VQStageWindow::WriteState(std::ostream& out) {
    out << "stage-rect " << m_stage.left << " " << m_stage.top << " " << m_stage.right << " " << m_stage.bottom << "\n";
    out << "stage-toolbar " << m_toolbarRect.left << " " << m_toolbarRect.top << " " << m_toolbarRect.right << " "
        << m_toolbarRect.bottom << "\n";
    const VQString& path = m_editor->GetSelectedPath();
    out << "stage-selected " << (path.IsEmpty() ? std::string("-") : path.ToUtf8()) << "\n";
    out << "stage-overlay " << int(m_overlay.style) << " " << (m_overlay.handles ? 1 : 0);
    // Floored and moved by the stage's corner just as the painter does it, so the numbers match
    // the pixels drawn.
    for (const VQStagePoint& p : m_overlay.points)
        out << " " << int32_t(std::floor(p.x)) + m_stage.left << " " << int32_t(std::floor(p.y)) + m_stage.top;
    out << "\n";
    VQCPresentation* p = m_editor->GetPresentation();
    out << "stage-scene " << (p ? p->GetCurrentPointIndex() : -1) << "\n";
    out << "stage-mode " << (p ? p->GetOperatingMode() : -1) << "\n";
    out << "stage-playing " << (m_editor->IsPresentationPlaying() ? 1 : 0) << "\n";
    out << "stage-animating " << (m_editor->HasState(VQStageEditor::kStageAnimating) ? 1 : 0) << "\n";
    out << "stage-timer " << m_timerPeriod << "\n";
    // The toolbar's buttons by command, at their middles.
    for (const auto& [command, rect] : m_toolbar.GetToolRectangles())
        out << "stage-tool-" << command << " " << (rect.left + rect.right) / 2 + m_toolbarRect.left << " "
            << (rect.top + rect.bottom) / 2 + m_toolbarRect.top << "\n";
    const std::vector<VQString> undo = m_document.GetUndoNames();
    WriteActMapState(out);
    out << "stage-undo " << undo.size() << " " << (undo.empty() ? std::string("-") : undo.front().ToUtf8()) << "\n";
    m_textTools->WriteState(out);
    WriteAspectState(out);
    WriteDropState(out);
}

// ---- what the editor asks ----

void VQStageWindow::ShowOneTimeNotice(uint32_t, uint32_t flagBit, const VQString& text) {
    // The first argument is not used, and without a handler the notice is dropped.
    if (m_notice) m_notice(flagBit, text);
}

// The flag is not needed: CopyPixels asks the editor whether a show plays, and the repaint makes
// the pane follow in both directions.
void VQStageWindow::EnablePlayingPanes(bool) { m_parent.RepaintPane(VQRect(0, 0, m_width, m_height)); }

void VQStageWindow::RefreshCommandStates() { m_parent.RefreshCommandStates(); }

void VQStageWindow::HighlightTimelineActor(int32_t actorId) {
    m_document.GetSelectionLink().HighlightTimelineActor(actorId);
}

void VQStageWindow::SelectTimelineAction(VQPresentationPointAction* action) {
    m_document.GetSelectionLink().SelectTimelineAction(action);
}

// The way back from the timeline: this call goes to the editor, whereas SelectTimelineAction
// carries the editor's choice to the timeline. A null action clears the stage's selection.
void VQStageWindow::SelectActionFromTimeline(VQPresentationPointAction* action) {
    CompleteActMapTransition();
    if (action) m_editor->SelectSequenceAction(action, true, false);
    else m_editor->SelectDisplayObject(nullptr, false, true, true);
    AfterEditorEvent(false);
    m_parent.RefreshCommandStates();
}

void VQStageWindow::SelectActorFromTimeline(int32_t actorId) {
    CompleteActMapTransition();
    m_editor->SelectActorById(actorId);
    AfterEditorEvent(false);
    m_parent.RefreshCommandStates();
}

void VQStageWindow::DeleteActorFromTimeline(int32_t actorId) {
    CompleteActMapTransition();
    // The stage deletes what it has selected: the timeline's actor, whatever else the
    // stage held.
    if (m_editor->GetSelectedActorId() != actorId) m_editor->SelectActorById(actorId);
    // When the actor could not be selected nothing is deleted; going on would remove whatever else
    // is selected.
    if (m_editor->GetSelectedActorId() != actorId) return;
    RunCommand(VQStageCommands::kDeleteActor);
}

// The document's drops of the selection may come while an undo replays: the selection
// goes at once, and the stage is drawn again when the document says it changed.
void VQStageWindow::ClearSelectionFromDocument() { m_editor->SelectDisplayObject(nullptr, false, true, true); }

// Repaints nothing itself, for the same reason as the call above.
void VQStageWindow::DeselectActorFromDocument(int32_t actorId) { m_editor->DeselectActor(actorId); }

// ---- what the toolbar asks ----

void VQStageWindow::Repaint(const VQRect& pixels) {
    // The toolbar counts from its own corner, so its rectangle is moved into the pane and cut to
    // the strip it owns.
    const VQRect part = Intersect(Moved(pixels, m_toolbarRect.left, m_toolbarRect.top), m_toolbarRect);
    if (HasPixels(part)) m_parent.RepaintPane(part);
}

void VQStageWindow::PostCommand(uint32_t command) { m_parent.PostCommand(command); }

// Every shape other than the hand is shown as the arrow.
void VQStageWindow::SetCursorShape(VQCursorShape shape) {
    m_parent.SetPaneCursor(shape == VQCursorShape::hand ? VQStageTransform::kCursorOverActor
                                                        : VQStageTransform::kCursorArrow);
}

// Gives the toolbar the size of its strip, not the pane's, to suit the coordinates that OnMouse
// and CopyPixels hand it.
void VQStageWindow::GetClientSize(int32_t& width, int32_t& height) const {
    width = m_toolbarRect.right - m_toolbarRect.left;
    height = m_toolbarRect.bottom - m_toolbarRect.top;
}
