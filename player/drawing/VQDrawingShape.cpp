#include "player/drawing/VQDrawingShape.h"

VQDrawingShape::VQDrawingShape() {
    // A shape made in memory: DefineShape3 so that its colours keep their alpha.
    SetTagCode(32);
    SetColorsHaveAlpha(true);
}

void VQDrawingShape::NoteFilledEdge() {
    if (m_fillStart < 0 && m_currentFill1 >= 0 && m_edges.GetTail())
        m_fillStart = int32_t(m_edges.GetTail()->edge.start);
}

bool VQDrawingShape::HasOpenFill() const {
    return m_fillStart >= 0 && m_lastPoint >= 0 && m_points.IsValidIndex(m_fillStart) &&
           !(m_points[m_fillStart] == m_currentPoint);
}

VQRenderEdge VQDrawingShape::ClosingEdge() const {
    VQRenderEdge edge;
    edge.start = uint32_t(m_lastPoint);
    edge.end = uint32_t(m_fillStart);
    edge.fill1 = m_currentFill1;
    edge.fill0 = m_currentFill0;
    edge.styleGroup = m_currentGroup;
    return edge;
}

void VQDrawingShape::MovePen(const VQPoint& point) {
    if (HasOpenFill()) AddEdgeRecord(ClosingEdge());
    m_fillStart = -1;
    MoveTo(point);
}

void VQDrawingShape::AddLine(const VQPoint& point) {
    LineTo(point);
    NoteFilledEdge();
}

void VQDrawingShape::AddCurve(const VQPoint& control, const VQPoint& anchor) {
    CurveTo(control, anchor);
    NoteFilledEdge();
}

void VQDrawingShape::StartFill(VQFillStyle* fill) {
    // Closed before the new style is added, so that the closing edge stays in the group
    // of the fill it closes.
    if (HasOpenFill()) AddEdgeRecord(ClosingEdge());
    m_fillStart = -1;
    const int32_t index = int32_t(m_fillStyles.size()) + 1;
    AddFillStyle(index, fill);
    SetFillStyleIndex(true, index, true);
}

void VQDrawingShape::EndFill() {
    if (m_fillStart >= 0) {
        if (HasOpenFill()) LineTo(m_points[m_fillStart]);
        // The path closes where the outline began, not where the pen last moved to before
        // the fill started (those edges have no fill): CloseShapePath only ends the group.
        m_pathStart = m_fillStart;
    }
    m_fillStart = -1;
    CloseShapePath();
    SetFillStyleIndex(true, 0, true);
}

void VQDrawingShape::Clear(bool resetBounds) {
    VQRenderShapeDef::Clear(resetBounds);
    m_fillStart = -1;
}

VQRasterFillStyle* VQDrawingShape::CreateRasterFillStyles(VQRenderDisplayServices* owner) {
    // The shape makes one record per ended group: the open group counts as ended.
    ++m_currentGroup;
    VQRasterFillStyle* records = VQRenderShapeDef::CreateRasterFillStyles(owner);
    --m_currentGroup;
    return records;
}

bool VQDrawingShape::Render(VQRenderDisplayServices* displayObject, const VQRenderMatrix& matrix,
                            const VQRenderColorTransform* colorTransform, bool clip, VQRasterFillStyle* clipChain,
                            VQRasterFillStyle* maskStyle) {
    // The rasterizer takes the edges over during Render, so the closing edge can go
    // again right after.
    VQRenderEdgeList::Node* closing = HasOpenFill() ? m_edges.AddTail(ClosingEdge()) : nullptr;
    // A mask draws the groups below the current one: the open group counts as ended.
    const uint16_t group = m_currentGroup;
    if (clip) ++m_currentGroup;
    const bool drawn = VQRenderShapeDef::Render(displayObject, matrix, colorTransform, clip, clipChain, maskStyle);
    m_currentGroup = group;
    if (closing) m_edges.RemoveAt(closing);
    return drawn;
}
