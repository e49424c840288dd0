// The presentation renderer's events: keys, mouse and ticks go to the attached
// presentation first; and the hand-offs of the theme's natives to the presentation.

#include "presentation/document/VQPresentation.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationRenderer.h"

// Keys, mouse events and ticks share one pattern: the attached presentation is held through a
// local pointer while it is called, and the base player follows. A key or mouse event that the
// presentation reports as handled stops there, while a tick continues to the base player in every
// case. The natives' hand-offs and the text handle query are plain forwards.
bool VQPresentationRenderer::OnKey(uint16_t keyCode, uint16_t charCode, int event, VQRect* outRect) {
    if (m_presentation) {
        // The presentation may let go of itself (a stopped show); hold it for the call.
        VQPresentation* presentation = m_presentation;
        presentation->AddRef();
        const bool handled = presentation->OnKey(this, keyCode, charCode, event, outRect);
        presentation->Release();
        if (handled) return true;
    }
    return VQRenderer::OnKey(keyCode, charCode, event, outRect);
}

int VQPresentationRenderer::OnMouse(const VQPoint& point, int event, bool buttonDown, bool doubleClick,
                                    VQRect* outRect) {
    if (m_presentation && !(m_stateFlags & kReplayingMouse) &&
        (m_presentation->GetRunFlags() & VQPresentation::kRunShowRunning)) {
        VQPresentation* presentation = m_presentation;
        presentation->AddRef();
        // Unlike the key call, this one passes no outRect, so the rectangle of a taken event is
        // set below.
        const bool handled = presentation->OnMouse(this, point, event, buttonDown, doubleClick);
        presentation->Release();
        if (handled) {
            if (outRect) *outRect = VQRect();
            return 0;
        }
    }
    return VQRenderer::OnMouse(point, event, buttonDown, doubleClick, outRect);
}

VQRect VQPresentationRenderer::Tick(int64_t time, bool render) {
    if (m_presentation && time != 0) {
        VQPresentation* presentation = m_presentation;
        presentation->AddRef();
        // The presentation gets time relative to the time base: with a base of 5000, a tick at
        // 5040 updates it at 40.
        presentation->Update(this, time - GetTimeBase());
        presentation->Release();
        // Runs after the update and before the base tick, so the effects of pending calls are in
        // place when the player advances.
        RunPendingCalls();
    }
    return VQRenderer::Tick(time, render);
}

void VQPresentationRenderer::OnAddActorInterval(VQRenderActionMovieClipEx* clip, const VQRenderActionObject& arguments,
                                                const VQRenderActionObject& preview) {
    // Without a presentation the call is dropped, not kept for one attached later.
    if (m_presentation) m_presentation->OnAddActorInterval(this, clip, arguments, preview);
}

void VQPresentationRenderer::OnActorConstructed(VQRenderActionMovieClipEx* clip) {
    if (m_presentation) m_presentation->OnActorConstructed(this, clip);
}

void VQPresentationRenderer::OnSequenceCallback(VQRenderActionObject* clip, const VQRenderActionObject& info) {
    if (m_presentation) m_presentation->OnSequenceCallback(this, clip, info);
}

const VQActionTextHandleTable* VQPresentationRenderer::GetTextHandles() const {
    // Looked up on each call, so the answer follows an attach or detach.
    return m_presentation ? m_presentation->GetTextHandles() : nullptr;
}
