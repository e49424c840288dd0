// Mouse and key events of the host: the instance under the pointer, the Mouse and Key
// objects' state and listeners, the clip events, the button state machine of the tracked
// instance, keys to the focused object, dragging, and the immediate render that answers
// the host when a handler asked for it, a button changed or playback is paused.

#include "player/core/VQRenderer.h"
#include "player/display/VQRenderActionButton.h"
#include "player/display/VQRenderDisplayList.h"
#include "script/builtins/VQRenderActionKey.h"
#include "script/builtins/VQRenderActionMouse.h"
#include "script/builtins/VQRenderActionSelection.h"

namespace {
VQPlayerDisplayObject* InstanceOf(const VQRenderActionObject& reference) {
    return VQAsPlayerObject(reference.GetTarget());
}

void SetInstance(VQRenderActionObject& reference, VQPlayerDisplayObject* instance) {
    if (instance) reference.SetReference(instance);
    else reference.SetUndefined();
}
}  // namespace

VQPlayerDisplayObject* VQRenderer::GetTrackedButton() const { return InstanceOf(m_trackedButton); }
VQPlayerDisplayObject* VQRenderer::GetDragButton() const { return InstanceOf(m_dragButton); }

VQRect VQRenderer::RenderDirtyAtOnce(bool render) {
    VQRect out;
    // updateAfterEvent during the event.
    if (m_eventState & 2) m_stateFlags |= kRenderAtOnce;
    m_eventState = 0;
    m_mainRasterizer.Reset();
    if ((m_stateFlags & kReplayingMouse) || m_dirtyUnion.IsEmpty()) return out;
    if (!render && !IsPaused() && !(m_stateFlags & kRenderAtOnce)) return out;
    ++m_renderPass;
    const VQRect device = RenderInvalidRect();
    if (device.IsEmpty()) return out;
    m_mainRasterizer.Render();
    out = VQRect(device.left / m_factor - 1, device.top / m_factor - 1, device.right / m_factor + 1,
                 device.bottom / m_factor + 1);
    m_stateFlags |= kFrameRendered;
    return out;
}

int VQRenderer::OnMouse(const VQPoint& point, int event, bool buttonDown, bool doubleClick, VQRect* outRect) {
    m_mainRasterizer.Reset();
    m_lastMouse.point = point;
    m_lastMouse.event = event;
    m_lastMouse.buttonDown = buttonDown;
    m_lastMouse.doubleClick = doubleClick;
    m_lastMouse.valid = true;
    const bool replaying = (m_stateFlags & kReplayingMouse) != 0;

    // The instance that takes the mouse under the point (only button-like ones).
    VQRenderActionObject previousHold(m_trackedButton);
    VQPlayerDisplayObject* previous = GetTrackedButton();
    VQPlayerDisplayObject* under = nullptr;
    RunHitTest(point.x, point.y, 0, &under, 1);
    SetInstance(m_trackedButton, under);
    m_stageMouse = ViewToStage(point);
    m_stateFlags &= ~(kHandlerRan | kRenderAtOnce);
    m_eventState = 1;

    // A replay moves no pointer: it only lets rollovers follow moving content.
    if (!replaying) {
        m_levels->ForEachNewestFirst([event](VQPlayerDisplayObject& level) { level.BroadcastClipEvent(event); });
        RunDueIntervals(false);
        RunPendingCalls();
        if (VQRenderActionMouse* mouse = GetMouseObject()) mouse->BroadcastMouseEvent(event);
        // A press anywhere but on the focused object takes the focus away from it (a text
        // field pressed takes it again through its own press).
        if (event == 4) {
            VQRenderActionSelection* selection = GetSelectionObject();
            if (selection && selection->GetFocusedObject() &&
                VQAsPlayerObject(selection->GetFocusedObject()) != under)
                selection->SetFocus(nullptr);
        }
    }

    bool changed = false;
    VQRenderActionObject dragHold(m_dragButton);
    VQPlayerDisplayObject* dragButton = GetDragButton();
    if (VQPlayerDisplayObject* dragged = VQAsPlayerObject(GetDragTarget())) {
        // What lies under the dragged instance (it takes no part in the test).
        VQRenderActionObject hold(dragged);
        dragged->SetDropTarget(HitTestButton(point.x, point.y));
        // While dragging the pointer counts as over the drag button.
        if (dragButton) dragButton->OnMouseEvent(dragButton, buttonDown, doubleClick, changed);
    }
    VQPlayerDisplayObject* tracked = GetTrackedButton();
    VQRenderActionObject trackedHold(tracked);
    bool result = false;
    if (previous && previous != dragButton)
        result = previous->OnMouseEvent(tracked, buttonDown, doubleClick, changed);
    else if (tracked && tracked != dragButton)
        result = tracked->OnMouseEvent(tracked, buttonDown, doubleClick, changed);
    if (!(m_stateFlags & kHitTesting)) {
        // The instance whose machine runs keeps the mouse while pressed or dragged out.
        if (!result) SetInstance(m_trackedButton, previous);
        if (GetTrackedButton() && GetTrackedButton()->IsRemoved()) m_trackedButton.SetUndefined();
        if (GetDragButton() && GetDragButton()->IsRemoved()) m_dragButton.SetUndefined();
    }
    RunPendingCalls();
    const VQRect out = RenderDirtyAtOnce(result || changed);
    if (outRect) *outRect = out;
    if (VQPlayerDisplayObject* now = GetTrackedButton()) return now->GetCursorKind();
    m_stateFlags &= ~kRenderAtOnce;
    return 0;
}

void VQRenderer::ReplayMouse() {
    if (!m_lastMouse.valid || (m_stateFlags & kReplayingMouse)) return;
    const MouseInput input = m_lastMouse;
    m_stateFlags |= kReplayingMouse;
    OnMouse(input.point, input.event, input.buttonDown, input.doubleClick, nullptr);
    m_stateFlags &= ~kReplayingMouse;
}

bool VQRenderer::OnKey(uint16_t keyCode, uint16_t charCode, int event, VQRect* outRect) {
    m_stateFlags &= ~(kHandlerRan | kRenderAtOnce);
    m_eventState = 1;
    if (VQRenderActionKey* key = GetKeyObject()) key->SetLastKey(keyCode, charCode);
    if (VQRenderActionSelection* selection = GetSelectionObject()) selection->ForwardKey(event);
    m_levels->ForEachNewestFirst([event](VQPlayerDisplayObject& level) { level.BroadcastClipEvent(event); });
    RunDueIntervals(false);
    RunPendingCalls();
    if (VQRenderActionKey* key = GetKeyObject()) key->BroadcastKeyEvent(event);
    // What the Key listeners queued (the unload handlers of clips they removed) runs now,
    // not after the next frame.
    RunPendingCalls();
    const VQRect out = RenderDirtyAtOnce(false);
    if (outRect) *outRect = out;
    m_stateFlags &= ~kRenderAtOnce;
    return true;
}

// ---- dragging ----

void VQRenderer::SetDragTarget(VQRenderActionObject* instance) {
    VQPlayerDisplayObject* dragged = VQAsPlayerObject(GetDragTarget());
    VQPlayerDisplayObject* next = VQAsPlayerObject(instance);
    if (dragged && dragged != next) dragged->m_displayFlags &= ~VQPlayerDisplayObject::kDragging;
    if (next) SetInstance(m_dragButton, GetTrackedButton());
    else m_dragButton.SetUndefined();
    VQActionPlayer::SetDragTarget(next);
}

void VQRenderer::StopDrag() { SetDragTarget(nullptr); }

void VQRenderer::DragTo(const VQPoint& viewPoint) {
    VQPlayerDisplayObject* dragged = VQAsPlayerObject(GetDragTarget());
    if (!dragged) return;
    VQRenderActionObject hold(dragged);
    m_stageMouse = ViewToStage(viewPoint);
    dragged->DragUpdate(m_stageMouse);
    RenderDirtyAtOnce(true);
}

void VQRenderer::SetDragOffset(VQPlayerDisplayObject* instance, int32_t x, int32_t y,
                               const VQActionDragRect& constraint) {
    if (!instance) return;
    m_stageMouse = ViewToStage(VQPoint(x, y));
    instance->StartDrag(false, constraint);
}
