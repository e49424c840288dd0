// The movie clip's side of the drawing API: its own bounds are those of what was drawn,
// and it draws that below the highlight box and its children (as part of a mask's shape when it is one).

#include "player/display/VQPlayerMovieClip.h"
#include "player/drawing/VQClipDrawing.h"

VQClipDrawing& VQPlayerMovieClip::GetDrawing() {
    if (!m_drawing) m_drawing = std::make_unique<VQClipDrawing>(*this);
    return *m_drawing;
}

VQRasterFillStyle* VQPlayerMovieClip::GetRenderObject() {
    if (m_drawing && m_drawing->IsDrawingMask()) return m_drawing->GetMaskRecords();
    return VQRenderActionButton::GetRenderObject();
}

VQRect VQPlayerMovieClip::GetOwnBounds(bool edges) { return m_drawing ? m_drawing->GetBounds(edges) : VQRect(); }

void VQPlayerMovieClip::DrawContent(const VQDrawState& state) {
    if (m_drawing) m_drawing->Draw(state);
    DrawHighlight(state);
    VQRenderActionButton::DrawContent(state);
}
