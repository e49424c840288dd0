#include "player/drawing/VQClipDrawing.h"

#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/drawing/VQDrawingBudget.h"
#include "player/drawing/VQDrawingShape.h"
#include "render/raster/VQRasterFillStyle.h"
#include "render/raster/VQRenderDrawTarget.h"
#include "render/shape/VQRenderShapeDef.h"
#include "render/styles/VQFillStyle.h"
#include "script/exec/VQActionEngine.h"

VQClipDrawing::VQClipDrawing(VQPlayerMovieClip& clip) : m_clip(clip), m_shape(std::make_unique<VQDrawingShape>()) {}

VQClipDrawing::~VQClipDrawing() {
    DropRecords();
    if (VQDrawingBudget* budget = Budget()) budget->Change(-m_counted);
}

VQDrawingBudget* VQClipDrawing::Budget() const {
    VQRenderer* player = m_leftBudget ? nullptr : m_clip.GetRenderer();
    return player ? &player->GetDrawingBudget() : nullptr;
}

void VQClipDrawing::CountEdges() {
    VQDrawingBudget* budget = Budget();
    if (!budget) return;
    const int64_t edges = m_shape->GetEdges().GetCount();
    budget->Change(edges - m_counted);
    m_counted = edges;
}

void VQClipDrawing::LeaveBudget() {
    if (VQDrawingBudget* budget = Budget()) budget->Change(-m_counted);
    m_counted = 0;
    m_leftBudget = true;
}

void VQClipDrawing::DropRecords() {
    VQDeleteRasterFillStyles(m_records);
    m_records = nullptr;
    m_recordCount = 0;
}

void VQClipDrawing::ShapeChanged(bool invalidate) {
    CountEdges();
    m_clip.MarkBoundsStale();
    m_clip.EnsureBounds();
    // A picture the clip draws through shows the old drawing.
    m_clip.OnTransformChanged(false);
    if (invalidate) m_clip.Invalidate(false);
}

void VQClipDrawing::SetLineStyle(uint32_t widthTwips, uint32_t color) {
    const int32_t index = int32_t(m_shape->GetLineStyles().size()) + 1;
    m_shape->AddLineStyle(index, new VQLineStyle(color, widthTwips));
    m_shape->SetLineStyleIndex(index, true);
}

void VQClipDrawing::ClearLineStyle() { m_shape->SetLineStyleIndex(0, true); }

void VQClipDrawing::BeginFill(VQFillStyle* fill) {
    const bool closes = m_shape->HasOpenFill();
    m_shape->StartFill(fill);
    // The closing edge is drawn at once.
    if (closes) ShapeChanged(true);
}

void VQClipDrawing::MoveTo(const VQPoint& point) {
    const bool closes = m_shape->HasOpenFill();
    m_shape->MovePen(point);
    ShapeChanged(closes);
}

bool VQClipDrawing::Fits() {
    // Nothing drawn into a removed clip shows.
    if (m_leftBudget) return false;
    const bool clipFits = m_shape->GetEdges().GetCount() < m_maxEdges;
    const VQDrawingBudget* budget = Budget();
    if (clipFits && (!budget || budget->Allows(1))) return true;
    if (m_dropped++ == 0) {
        VQActionEngine::Get().Report(
            clipFits ? VQString::Formatted(u"the drawings of a movie hold at most %d segments together; the rest are dropped",
                                           int(budget->GetCap()))
                     : VQString::Formatted(u"a clip's drawing holds at most %d segments; the rest are dropped",
                                           int(m_maxEdges)));
    }
    return false;
}

void VQClipDrawing::LineTo(const VQPoint& point) {
    if (!Fits()) return;
    m_shape->AddLine(point);
    ShapeChanged(true);
}

void VQClipDrawing::CurveTo(const VQPoint& control, const VQPoint& anchor) {
    if (!Fits()) return;
    m_shape->AddCurve(control, anchor);
    ShapeChanged(true);
}

void VQClipDrawing::EndFill() {
    // The fill ends here: edges drawn after it are lines only.
    m_shape->EndFill();
    ShapeChanged(true);
    MakeRecords();
}

void VQClipDrawing::MakeRecords() {
    DropRecords();
    m_records = m_shape->CreateRasterFillStyles(&m_clip);
    for (VQRasterFillStyle* r = m_records; r; r = r->next) ++m_recordCount;
}

void VQClipDrawing::Clear() {
    // Also when invisible: what was drawn last must go.
    m_clip.Invalidate(true);
    m_shape->Clear(true);
    m_dropped = 0;
    DropRecords();
    ShapeChanged(false);
}

const VQRenderShapeDef& VQClipDrawing::GetShape() const { return *m_shape; }

VQRect VQClipDrawing::GetBounds(bool edges) const {
    VQRect bounds;
    return edges ? m_shape->GetEdgeBounds(bounds) : m_shape->GetBounds(bounds);
}

bool VQClipDrawing::IsEmpty() const { return m_shape->GetEdges().GetCount() == 0; }

void VQClipDrawing::Draw(const VQDrawState& state) {
    if (IsEmpty()) return;
    if (state.hit) {
        // For a hit test: plain records of the instance that takes the mouse.
        if (VQRasterFillStyle* record = m_clip.NewHitRecord(state))
            m_shape->Render(&m_clip, m_clip.GetGlobalMatrix(), nullptr, false, state.clipChain, record);
        return;
    }
    if (state.asClip) {
        // Records for every group drawn so far: groups may have followed the last
        // endFill, and a mask drawn before any endFill has none yet.
        if (m_recordCount < m_shape->GetMaskRecordCount()) MakeRecords();
        m_drawingMask = true;
        m_shape->Render(&m_clip, m_clip.GetGlobalMatrix(), nullptr, true, state.clipChain, nullptr);
        m_drawingMask = false;
        return;
    }
    m_shape->Render(&m_clip, m_clip.GetGlobalMatrix(), state.colorTransform, false, state.clipChain, nullptr);
}

VQRasterFillStyle* VQClipDrawing::GetMaskRecords() {
    // Drawn as a mask again: the records end where they ended when made (the previous
    // pass chained what followed onto the last one).
    VQRasterFillStyle* last = m_records;
    for (int i = 1; last && i < m_recordCount; ++i) last = last->next;
    if (last) last->next = nullptr;
    return m_records;
}
