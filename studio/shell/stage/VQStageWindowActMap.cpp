// The stage window's act map mode: the map shows in place of the scene (the pane above
// the toolbar) while the editor is in the mode, and gets the pointer and the keys there.
#include <ostream>
#include <tuple>

#include "players/view/VQPlaybackView.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/section/VQPresentationSection.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/shell/actmap/VQStageActMapView.h"
#include "studio/shell/stage/VQStageWindow.h"

VQRect VQStageWindow::ActMapArea() const { return VQRect(0, 0, m_width, m_toolbarRect.top); }

void VQStageWindow::FollowActMapMode() {
    CompleteActMapTransition();
    const bool wanted = m_editor->HasState(VQStageEditor::kActMapMode);
    if (wanted == m_actMap->IsShown()) return;
    // The transition zooms between the stage's picture as it is and the map.
    VQStageActMapView::Snapshot snapshot;
    if (!wanted) {
        m_editor->RefreshStage(false);
        RenderPending();
    }
    const int32_t width = m_stage.right - m_stage.left, height = m_stage.bottom - m_stage.top;
    if (VQPresentationRenderer* renderer = m_editor->GetRenderer(); renderer && width > 0 && height > 0) {
        snapshot.place = m_stage;
        snapshot.rgb.resize(size_t(width) * size_t(height) * 3);
        if (!VQCopyViewPixels(&renderer->GetMainRasterizer(), VQRect(0, 0, width, height), snapshot.rgb.data(),
                              size_t(width) * 3))
            snapshot = VQStageActMapView::Snapshot();
    }
    if (wanted) m_actMap->Enter(ActMapArea(), std::move(snapshot));
    else m_actMap->Leave(std::move(snapshot));
    if (m_actMap->IsTransitionRunning()) UpdateTimer();
    else AfterActMapTransition();
}

void VQStageWindow::StepActMapTransition() {
    if (!m_actMap->StepTransition()) AfterActMapTransition();
}

void VQStageWindow::AfterActMapTransition() {
    const bool shown = m_actMap->IsShown();
    m_parent.SetPaneCursor(shown ? m_actMap->GetCursor() : m_editor->GetCursor());
    m_parent.RepaintPane(VQRect(0, 0, m_width, m_height));
    m_parent.RefreshCommandStates();
    UpdateTimer();
    std::vector<std::function<void()>> held;
    held.swap(m_heldInput);
    for (const std::function<void()>& handle : held) handle();
}

void VQStageWindow::CompleteActMapTransition() {
    if (!m_actMap->IsTransitionRunning()) return;
    m_actMap->FinishTransition();
    AfterActMapTransition();
}

bool VQStageWindow::HoldInputDuringTransition(const std::function<void()>& handle) {
    // A bound on what is kept: a pointer that keeps moving must not grow it without end.
    constexpr size_t kMostHeld = 256;
    if (!m_actMap->IsTransitionRunning()) return false;
    if (m_heldInput.size() < kMostHeld) m_heldInput.push_back(handle);
    return true;
}

void VQStageWindow::ActMapMouse(int32_t x, int32_t y, int event, bool leftDown, uint32_t keyFlags) {
    // Only a press or a release edits the presentation (a click on a scene, a drop).
    constexpr int kMove = 3;
    const size_t undoSteps = event == kMove ? 0 : m_document.GetUndoNames().size();
    const VQActMap& map = m_actMap->GetMap();
    // What the pointer is over: the hovered act and scene, and where an act dragged on the
    // map would land.
    const auto place = [&map] {
        return std::tuple(map.HoveredNode(), map.HoveredScene(), map.DropTargetNode(), map.DropTargetScene(),
                          map.GetState() & (VQActMap::kAfterZone | VQActMap::kBeforeZone | VQActMap::kAboveZone));
    };
    const auto before = place();
    if (m_actMap->OnMouse(x, y, event, leftDown, keyFlags)) m_parent.RepaintPane(ActMapArea());
    m_parent.SetPaneCursor(m_actMap->GetCursor());
    if (event == kMove) {
        // The frame hears when that changed (its state lines follow the pointer).
        if (place() != before) m_parent.RefreshCommandStates();
        return;
    }
    // A click on a scene went there: the stage behind the map follows the model.
    if (m_document.GetUndoNames().size() != undoSteps) m_editor->RefreshStage(false);
    m_parent.RefreshCommandStates();
}

void VQStageWindow::WriteActMapState(std::ostream& out) {
    out << "actmap-shown " << (m_actMap->IsShown() ? 1 : 0) << "\n";
    // Whether the zoom transition runs, and how many of its frames reached the screen.
    out << "actmap-transition " << (m_actMap->IsTransitionRunning() ? 1 : 0) << " "
        << m_actMap->GetTransitionFramesPainted() << "\n";
    if (!m_actMap->IsShown()) return;
    // Each act's box in pane pixels, with its act's name; the selected and hovered acts.
    const VQActMap& map = m_actMap->GetMap();
    const VQPoint pan = map.GetPan();
    const VQRect& area = m_actMap->GetArea();
    out << "actmap-acts " << map.Tree().nodes.size() << "\n";
    for (size_t i = 0; i < map.Tree().nodes.size(); ++i) {
        const VQActMapNode& node = map.Tree().nodes[i];
        out << "actmap-act-" << i << " " << node.box.left + pan.x + area.left << " " << node.box.top + pan.y + area.top
            << " " << node.box.right + pan.x + area.left << " " << node.box.bottom + pan.y + area.top << " "
            << (node.section ? node.section->GetName().ToUtf8() : std::string("-")) << "\n";
    }
    out << "actmap-selected " << map.SelectedNode() << "\n";
    out << "actmap-hovered " << map.HoveredNode() << "\n";
    // Where a drag over the map would land: the act, its scene, the zone bits.
    out << "actmap-drop " << map.DropTargetNode() << " " << map.DropTargetScene() << " "
        << (map.GetState() & (VQActMap::kAfterZone | VQActMap::kBeforeZone | VQActMap::kAboveZone)) << "\n";
}
