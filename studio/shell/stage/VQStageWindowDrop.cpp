// Drags over the stage window: theme assets dropped on the scene (their preview follows
// the pointer, a content container under it is outlined); an act, or anything while the
// act map shows, goes to the act map (an act entering the stage brings the map up).
#include <algorithm>
#include <ostream>
#include <tuple>
#include <utility>
#include <vector>

#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/state/VQPresentationElementState.h"
#include "presentation/state/VQPresentationState.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/drag/VQDragPayloads.h"
#include "studio/document/stage/VQStageAssetDrop.h"
#include "studio/shell/actmap/VQStageActMapView.h"
#include "studio/shell/stage/VQStageWindow.h"

namespace {

// Packed as red, green, blue from the high byte down; PaintContentTarget unpacks it to the bytes
// 255, 0, 0.
constexpr uint32_t kOutlineRgb = 0xFF0000;
// Masks the map's state down to its zone bits, so that a change in its other bits does not count
// as a new drop place.
constexpr uint32_t kActMapZones = VQActMap::kAfterZone | VQActMap::kBeforeZone | VQActMap::kAboveZone;

}  // namespace

// Returns the drop effect for the pointer's place, 0 when the drag is refused. The choice made
// here between map and scene is kept in m_dragInActMap, and OnDragOver, OnDragLeave and OnDrop
// follow it without looking at the format again.
uint32_t VQStageWindow::OnDragEnter(const std::string& format, const void* data, size_t size, int32_t x, int32_t y,
                                    uint32_t keyFlags) {
    // Ending a running zoom also replays the input held during it, so this comes before the drag
    // state is reset and the map's visibility is read.
    CompleteActMapTransition();
    m_dragInActMap = false;
    m_dragEffect = 0;
    bool entered = false;
    // The payload has to resolve to an act before the mode changes: a drag that only names the
    // format leaves the scene showing.
    if (!m_actMap->IsShown() && format == VQDragPayloads::kSectionFormat && VQDragPayloads::ReadSection(data, size) &&
        m_editor->CanEnterActMap()) {
        m_editor->EnterActMap();
        FollowActMapMode();
        entered = true;
        // FollowActMapMode may have started the zoom; the drag needs the map in place now, so it
        // is ended at once.
        CompleteActMapTransition();
    }
    if (m_actMap->IsShown()) {
        const VQRect& area = m_actMap->GetArea();
        VQActMap& map = m_actMap->GetMap();
        // On a refusal m_dragInActMap stays false and m_dragEffect stays 0.
        if (!map.OnDropEnter(format, data, size)) return 0;
        m_dragInActMap = true;
        DragOverActMap(keyFlags, VQPoint(x - area.left, y - area.top), entered);
        return m_dragEffect;
    }
    // The asset drop works in stage coordinates: with the stage's corner at (40, 20), pane point
    // (100, 50) becomes (60, 30).
    m_dragEffect = m_assetDrop->OnDragEnter(format, data, size, VQPoint(x - m_stage.left, y - m_stage.top));
    if (VQPresentationRenderer* renderer = m_editor->GetRenderer(); renderer && m_assetDrop->IsDragging())
        renderer->RenderAll();
    AfterEditorEvent(false);
    RepaintStage();
    return m_dragEffect;
}

uint32_t VQStageWindow::OnDragOver(int32_t x, int32_t y, uint32_t keyFlags) {
    if (m_dragInActMap) {
        const VQRect& area = m_actMap->GetArea();
        DragOverActMap(keyFlags, VQPoint(x - area.left, y - area.top), false);
        return m_dragEffect;
    }
    m_dragEffect = m_assetDrop->OnDragOver(VQPoint(x - m_stage.left, y - m_stage.top));
    // The preview moved: the stage is put on screen at once.
    if (VQPresentationRenderer* renderer = m_editor->GetRenderer(); renderer && m_assetDrop->IsDragging())
        renderer->RenderAll();
    RepaintStage();
    return m_dragEffect;
}

// Takes a point relative to the map's area and leaves the answer in m_dragEffect. Passing changed
// as true makes the frame refresh even if the drop place and effect come out as they were, as when
// the drag itself brought the map up.
void VQStageWindow::DragOverActMap(uint32_t keyFlags, const VQPoint& point, bool changed) {
    const VQRect& area = m_actMap->GetArea();
    VQActMap& map = m_actMap->GetMap();
    const auto place = [&map] {
        return std::tuple(map.DropTargetNode(), map.DropTargetScene(), map.GetState() & kActMapZones);
    };
    // Taken before OnDropOver, because the lambda reads the live map and that call moves the drop
    // place.
    const auto before = place();
    const uint32_t effect = m_dragEffect;
    m_dragEffect = map.OnDropOver(keyFlags, point);
    // Drawn as it is: reading the map again would lose the drop place just found.
    m_actMap->Repaint();
    m_parent.RepaintPane(area);
    // The frame hears where the act would go (its state lines follow the drag).
    if (changed || place() != before || effect != m_dragEffect) m_parent.RefreshCommandStates();
}

void VQStageWindow::OnDragLeave() {
    if (m_dragInActMap) {
        m_actMap->GetMap().OnDropLeave();
        m_dragInActMap = false;
        m_parent.RepaintPane(m_actMap->GetArea());
        return;
    }
    m_assetDrop->OnDragLeave();
    RepaintStage();
}

uint32_t VQStageWindow::OnDrop(int32_t x, int32_t y) {
    uint32_t effect = 0;
    if (m_dragInActMap) {
        // Cleared before the drop is handled, so the drag counts as over whatever the map answers.
        m_dragInActMap = false;
        const VQRect& area = m_actMap->GetArea();
        // A last effect of 0 skips OnDropData altogether; the effect returned is nonzero only if
        // the map took the data.
        if (m_dragEffect != 0 && m_actMap->GetMap().OnDropData(m_dragEffect, VQPoint(x - area.left, y - area.top)))
            effect = m_dragEffect;
        m_actMap->GetMap().OnDropLeave();
        if (m_actMap->IsShown()) m_actMap->Recalc(area);
        m_parent.RepaintPane(VQRect(0, 0, m_width, m_height));
    } else {
        effect = m_assetDrop->OnDrop(VQPoint(x - m_stage.left, y - m_stage.top));
        AfterEditorEvent(false);
        RepaintStage();
    }
    m_dragEffect = 0;
    m_parent.RefreshCommandStates();
    return effect;
}

// Draws the outline into a buffer that holds just rect, three bytes a pixel and stride bytes a
// row. The target is in stage coordinates and is moved by the stage's corner first; an empty one
// draws nothing.
void VQStageWindow::PaintContentTarget(const VQRect& rect, uint8_t* rgb, size_t stride) const {
    const VQRect& target = m_assetDrop->GetContentTargetRect();
    if (target.right <= target.left || target.bottom <= target.top) return;
    const VQRect outline(target.left + m_stage.left, target.top + m_stage.top, target.right + m_stage.left,
                         target.bottom + m_stage.top);
    // Clips each pixel to rect, since the outline may reach beyond the part being painted. For a
    // pixel 10 right of and 2 below the corner of rect, the offset is 2 * stride + 30.
    const auto put = [&](int32_t px, int32_t py) {
        if (px < rect.left || px >= rect.right || py < rect.top || py >= rect.bottom) return;
        uint8_t* p = rgb + size_t(py - rect.top) * stride + size_t(px - rect.left) * 3;
        p[0] = uint8_t(kOutlineRgb >> 16), p[1] = uint8_t(kOutlineRgb >> 8), p[2] = uint8_t(kOutlineRgb);
    };
    // Right and bottom are exclusive: a target from row 10 to 20 gets its lines on rows 10 and 19.
    for (int32_t px = outline.left; px < outline.right; ++px) put(px, outline.top), put(px, outline.bottom - 1);
    for (int32_t py = outline.top; py < outline.bottom; ++py) put(outline.left, py), put(outline.right - 1, py);
}

void VQStageWindow::WriteDropState(std::ostream& out) const {
    // The current scene's actors by depth: what a drop sent to the back comes first.
    std::vector<std::pair<int32_t, int32_t>> depths;
    const VQCPresentation* p = m_editor->GetPresentation();
    if (const VQPresentationState* state = p ? p->GetCurrentState() : nullptr)
        for (const VQPresentationElementState* element : state->mElements)
            depths.emplace_back(p->GetActorDepth(element->mActorID), element->mActorID);
    // Pairs sort by depth, then by actor id: (2,7), (0,9), (2,3) prints as 9 3 7.
    std::sort(depths.begin(), depths.end());
    out << "stage-depths";
    for (const auto& [depth, id] : depths) out << " " << id;
    out << "\n";
    // Written in stage coordinates, without the offset that PaintContentTarget adds.
    const VQRect& target = m_assetDrop->GetContentTargetRect();
    out << "stage-drop-target " << target.left << " " << target.top << " " << target.right << " " << target.bottom
        << "\n";
}
