// Drawing a shape: raster fill styles from its styles, and its edges handed over to the
// rasterizer in device coordinates.

#include <algorithm>
#include <vector>

#include "render/bitmap/VQRenderBitmapDef.h"
#include "render/raster/VQRasterizer.h"
#include "render/raster/VQRenderDrawTarget.h"
#include "render/shape/VQRenderShapeDef.h"
#include "render/shape/VQShapeDrawing.h"
#include "render/styles/VQMorphFillStyle.h"

namespace {

// Turns a decoded shape into rasterizer input. Render picks one of three modes: a clip, a plain
// silhouette for a mask, or a normal drawing. The last two build one pooled raster record for each
// line and fill style, in the same order as the model's style arrays. AddEdgesToRasterizer then
// relies on that order to find an edge's records by style index. RenderRectangle uses no model and
// submits its four edges directly.
constexpr uint32_t kOpaqueBlack = 0x000000FF;

}  // namespace

// Returns false without drawing when the model has no points or the target has no active
// rasterizer, and true once the edges are submitted. The points come from the decoded model, so a
// shape that is not decoded yet counts as empty.
bool VQRenderShapeDef::Render(VQRenderDisplayServices* displayObject, const VQRenderMatrix& matrix,
                              const VQRenderColorTransform* colorTransform, bool clip, VQRasterFillStyle* clipChain,
                              VQRasterFillStyle* maskStyle) {
    if (m_points.GetCount() == 0) return false;
    VQRenderDrawTarget* target = VQRenderDrawTarget::From(displayObject);
    VQRasterizer* rasterizer = target ? target->GetActiveRasterizer() : nullptr;
    if (!rasterizer) return false;
    const VQDeviceTransform device = VQDeviceTransform::For(matrix, *target);
    // Taken once per drawing, so the line and fill records share one base and differ only by their
    // render group.
    const int64_t n = rasterizer->NextOrder();
    const uint32_t ratio = target->GetRatio();
    // The flags byte belongs to DefineShape4, so for other tags the winding bit is ignored even if
    // it is set.
    const bool nonZero = m_tagCode == 83 && (m_shapeFlags & kFlagNonZeroWinding);
    if (clip) {
        VQRasterFillStyle* renderObject = target->GetRenderObject();
        // A clip produces no paint. The render object joins the clip chain and also serves as the
        // per-group record array for the edges. No line records are passed, so strokes add nothing
        // to the clip region.
        AppendRasterFillStyle(clipChain, renderObject);
        AddEdgesToRasterizer(*rasterizer, device, nullptr, nullptr, nonZero, nullptr, renderObject, ratio);
        return true;
    }
    // With a mask style, everything is drawn opaque black under the mask's owner and the colour
    // transform is dropped, since only coverage matters.
    const bool plain = maskStyle != nullptr;
    VQRenderDisplayServices* owner = plain ? maskStyle->owner : displayObject;
    const VQRenderColorTransform* transform = plain ? nullptr : colorTransform;
    VQRasterFillStyle* lines = PrepareLineStyles(*rasterizer, *target, owner, device, transform, n, clipChain, plain, ratio);
    VQRasterFillStyle* fills = PrepareFillStyles(*rasterizer, *target, owner, device, transform, n, clipChain, plain, ratio);
    AddEdgesToRasterizer(*rasterizer, device, fills, lines, nonZero, nullptr, nullptr, ratio);
    return true;
}

// Calls itself at most for the current member of a morph style, or for whatever that member
// resolves to. A style that is neither gradient nor bitmap is treated as a solid colour.
void VQRenderShapeDef::PrepareFill(VQRasterizer& rasterizer, const VQFillStyle& style, VQRasterFillStyle& record,
                                   const VQDeviceTransform& device, const VQRenderColorTransform* transform, uint32_t ratio) {
    if (const auto* morph = dynamic_cast<const VQMorphFillStyle*>(&style)) {
        // A morph style is drawn through its current member at the ratio.
        const_cast<VQMorphFillStyle*>(morph)->Interpolate(ratio);
        const VQFillStyle& current = morph->Current();
        // Morph gradients do not go through the recursive call because they need the extra true
        // argument, which the ordinary gradient branch leaves at its default.
        if (morph->IsMorphGradient()) {
            VQPrepareGradient(rasterizer, record, static_cast<const VQFillStyleGradient&>(current), device, transform,
                              true);
        } else {
            PrepareFill(rasterizer, current, record, device, transform, ratio);
        }
        return;
    }
    if (style.IsGradient()) {
        VQPrepareGradient(rasterizer, record, static_cast<const VQFillStyleGradient&>(style), device, transform);
    } else if (style.IsBitmap()) {
        const auto& fill = static_cast<const VQFillStyleBitmap&>(style);
        // Without a bound bitmap definition the record is still prepared, with a null bitmap.
        VQRenderBitmap* bitmap = fill.GetBitmapDef() ? fill.GetBitmapDef()->GetBitmap() : nullptr;
        VQPrepareBitmapSampling(rasterizer, record, bitmap, fill.GetMatrix(), device, fill.GetFillType(), transform);
    } else {
        VQPrepareSolid(record, style.GetColor(), transform);
    }
}

// Null means no styles or no records from the pool; the edges are then submitted with no fill on
// either side.
VQRasterFillStyle* VQRenderShapeDef::PrepareFillStyles(VQRasterizer& rasterizer, VQRenderDrawTarget& target,
                                                       VQRenderDisplayServices* owner, const VQDeviceTransform& device,
                                                       const VQRenderColorTransform* transform, int64_t n,
                                                       VQRasterFillStyle* clipChain, bool plain, uint32_t ratio) {
    if (m_fillStyles.empty()) return nullptr;
    VQRasterFillStyle* records = rasterizer.NewFillStyles(int(m_fillStyles.size()));
    if (!records) return nullptr;
    for (size_t i = 0; i < m_fillStyles.size(); ++i) {
        VQRasterFillStyle& r = records[i];
        // The drawing number fills the high part and the render group the low 16 bits. With n = 3
        // and group 2 the order is 196610, below the 262144 where drawing 4 starts.
        r.order = n * 65536 + m_fillStyles[i]->GetRenderGroup();
        r.owner = owner;
        r.clipChain = clipChain;
        r.blendMode = target.GetBlendMode();
        if (plain) {
            VQPrepareSolid(r, kOpaqueBlack, nullptr);
        } else {
            PrepareFill(rasterizer, *m_fillStyles[i], r, device, transform, ratio);
        }
        VQFinishStyleOpacity(r);
    }
    return records;
}

// Record i must stay paired with line style i, because edges look up their stroke by that index.
// Null is returned under the same conditions as for fills.
VQRasterFillStyle* VQRenderShapeDef::PrepareLineStyles(VQRasterizer& rasterizer, VQRenderDrawTarget& target,
                                                       VQRenderDisplayServices* owner, const VQDeviceTransform& device,
                                                       const VQRenderColorTransform* transform, int64_t n,
                                                       VQRasterFillStyle* clipChain, bool plain, uint32_t ratio) {
    if (m_lineStyles.empty()) return nullptr;
    VQRasterFillStyle* records = rasterizer.NewFillStyles(int(m_lineStyles.size()));
    if (!records) return nullptr;
    for (size_t i = 0; i < m_lineStyles.size(); ++i) {
        VQRasterFillStyle& r = records[i];
        const VQFillStyle* lineStyle = m_lineStyles[i].get();
        // Interpolate must run before Current so that the width, colour and line fill read below
        // belong to this ratio.
        if (const auto* morph = dynamic_cast<const VQMorphFillStyle*>(lineStyle)) {
            const_cast<VQMorphFillStyle*>(morph)->Interpolate(ratio);
            lineStyle = &morph->Current();
        }
        const VQFillStyle& style = *lineStyle;
        uint32_t width = 0;
        // A style that is not a VQLineStyle keeps width 0 and so becomes a hairline.
        if (const auto* line = dynamic_cast<const VQLineStyle*>(&style)) width = line->GetWidth();
        // A width of 0 is a hairline: the rasterizer draws it one pixel wide.
        // The width under the matrix: the length of (w, w) over the square root of 2. A width of
        // 0 is a hairline: the rasterizer draws it one pixel wide.
        r.strokeWidth = std::max(1, VQTransformStrokeWidth(device, width));
        r.owner = owner;
        r.clipChain = clipChain;
        r.blendMode = target.GetBlendMode();
        if (plain) {
            r.order = n * 65536 + 1;
            VQPrepareSolid(r, kOpaqueBlack, nullptr);
            continue;
        }
        // The group is read from the stored style, not from the interpolated morph member that
        // supplies width and colour.
        r.order = n * 65536 + m_lineStyles[i]->GetRenderGroup();
        const auto* line2 = dynamic_cast<const VQLineStyle2*>(&style);
        if (line2 && line2->HasFill() && line2->GetFill()) {
            // A DefineShape4 line drawn with its own fill (a gradient or bitmap stroke).
            PrepareFill(rasterizer, *line2->GetFill(), r, device, transform, ratio);
        } else {
            VQPrepareSolid(r, style.GetColor(), transform);
        }
        VQFinishStyleOpacity(r);
    }
    return records;
}

// When byGroup is given, it must hold at least m_currentGroup records, because an edge's group
// indexes straight into it.
void VQRenderShapeDef::AddEdgesToRasterizer(VQRasterizer& rasterizer, const VQDeviceTransform& device,
                                            VQRasterFillStyle* fills, VQRasterFillStyle* lines, bool nonZero,
                                            VQRasterFillStyle* oneFill, VQRasterFillStyle* byGroup, uint32_t) {
    const int32_t count = m_points.GetCount();
    // Each point is transformed once, however many edges share it. Point i occupies slots 2i and
    // 2i + 1, so point 3 has its x in slot 6 and its y in slot 7.
    std::vector<int64_t> transformed(size_t(count) * 2);
    for (int32_t i = 0; i < count; ++i) {
        VQTransformToDevice(device, m_points[i], transformed[size_t(2 * i)], transformed[size_t(2 * i + 1)]);
    }
    const int32_t fillCount = int32_t(m_fillStyles.size()), lineCount = int32_t(m_lineStyles.size());
    auto fillRecord = [&](int32_t index, uint16_t group) -> VQRasterFillStyle* {
        // Tested first so that an unfilled side stays empty even when one fill is forced on the
        // whole shape.
        if (index < 0) return nullptr;
        if (oneFill) return oneFill;
        // The bound is exclusive: with m_currentGroup at 2, groups 0 and 1 get a record and group
        // 2 gets none.
        if (byGroup) return group < m_currentGroup ? &byGroup[group] : nullptr;
        return fills && index < fillCount ? &fills[index] : nullptr;
    };
    for (VQRenderEdgeList::Node* node = m_edges.GetHead(); node; node = node->next) {
        const VQRenderEdge& e = node->edge;
        // An edge with a bad end point is dropped, while a curve with a bad control point is still
        // drawn, as a straight line.
        if (!m_points.IsValidIndex(e.start) || !m_points.IsValidIndex(e.end)) continue;
        VQRasterWideEdge edge;
        // Fill 1 goes to side A and fill 0 to side B; swapping them would paint the wrong side of
        // each edge.
        edge.styleA = fillRecord(e.fill1, e.styleGroup);
        edge.styleB = fillRecord(e.fill0, e.styleGroup);
        edge.x0 = transformed[2 * e.start], edge.y0 = transformed[2 * e.start + 1];
        edge.x1 = transformed[2 * e.end], edge.y1 = transformed[2 * e.end + 1];
        if (e.IsCurve() && m_points.IsValidIndex(e.control)) {
            edge.cx = transformed[size_t(2 * e.control)], edge.cy = transformed[size_t(2 * e.control + 1)];
            edge.flags |= VQRasterEdge::kCurve;
        }
        if (nonZero) edge.flags |= VQRasterEdge::kNonZero;
        // An edge without a usable line style is still submitted, with a null stroke, because its
        // fills need it.
        VQRasterFillStyle* stroke = lines && e.lineStyle >= 0 && e.lineStyle < lineCount ? &lines[e.lineStyle] : nullptr;
        rasterizer.AddWideEdge(edge, stroke);
    }
}

// Works on a normalized copy, so the corners are walked top-left, top-right, bottom-right,
// bottom-left. That fixed direction matters because only side A receives the fill.
void VQRenderShapeDef::RenderRectangle(VQRasterizer& rasterizer, const VQRect& rectangle, const VQDeviceTransform& device,
                                       VQRasterFillStyle* fill, VQRasterFillStyle* line, bool nonZero) {
    VQRect r = rectangle;
    r.Normalize();
    const VQPoint corners[4] = {VQPoint(r.left, r.top), VQPoint(r.right, r.top), VQPoint(r.right, r.bottom),
                                VQPoint(r.left, r.bottom)};
    for (int i = 0; i < 4; ++i) {
        VQRasterWideEdge edge;
        edge.styleA = fill;
        VQTransformToDevice(device, corners[i], edge.x0, edge.y0);
        // The modulo closes the outline: for i = 3 the end point is corner 0 again.
        VQTransformToDevice(device, corners[(i + 1) % 4], edge.x1, edge.y1);
        if (nonZero) edge.flags |= VQRasterEdge::kNonZero;
        rasterizer.AddWideEdge(edge, line);
    }
}
