// Bounds, matrices and invalidation of display objects.
//
// Each instance keeps its bounds in three spaces: its own (local), its parent's (through
// the placement matrix) and the stage's (through the global matrix). The draw bounds are
// the bounds cut to the mask that applies; the invalid bounds are the draw bounds on the
// stage: the area last drawn, which every change adds to the dirty region before and
// after it changes.
//
// A change to a child does not recompute its ancestors at once (a clip of a thousand
// children that all move would recompute its bounds a thousand times a frame): it marks
// them stale, and a container's bounds are brought up to date when they are read
// (EnsureBounds), before drawing, and before the container invalidates its area.

#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "player/display/VQRectMath.h"
#include "player/display/VQRenderActionButton.h"
#include "player/display/VQRenderDisplayList.h"
#include "render/shape/VQRenderShapeDef.h"
#include "swf/core/VQRenderDefinition.h"

VQRect VQPlayerDisplayObject::CharacterBounds(bool edges) {
    VQRect bounds;
    if (!m_definition) return bounds;
    // Shapes and morphs answer at the placement's ratio.
    if (auto* shape = VQDynamicCast<VQRenderShapeDef>(m_definition))
        return edges ? shape->GetEdgeBoundsAt(bounds, GetRatio()) : shape->GetBoundsAt(bounds, GetRatio());
    return edges ? m_definition->GetEdgeBounds(bounds) : m_definition->GetBounds(bounds);
}

VQRect VQPlayerDisplayObject::GetBounds() { return CharacterBounds(false); }
VQRect VQPlayerDisplayObject::GetEdgeBounds() { return CharacterBounds(true); }

void VQPlayerDisplayObject::UpdateBounds(VQPlayerDisplayObject* origin) {
    m_localEdgeBounds = GetEdgeBounds();
    m_localBounds = GetBounds();
    if (m_localEdgeBounds.IsEmpty()) {
        m_parentEdgeBounds.SetEmpty();
        m_parentBounds.SetEmpty();
        m_width = m_height = 0;
        if (this != origin) {
            m_globalEdgeRect.SetEmpty();
            m_globalRect.SetEmpty();
        }
    } else {
        VQ_DCHECK(MatrixCopyIsCurrent());
        const VQRenderMatrix& matrix = m_matrix;
        m_parentEdgeBounds = VQMapRect(matrix, m_localEdgeBounds);
        m_parentBounds = VQGrowRect(VQMapRect(matrix, m_localBounds), m_filterMargin.x, m_filterMargin.y);
        // The size from the corners in 64 bits: the box in the parent may be wider than
        // the int32 range of twips its rectangle is held to.
        const VQMappedBox box = VQMapCorners(matrix, m_localEdgeBounds);
        m_width = double(box.right - box.left) / 20.0;
        m_height = double(box.bottom - box.top) / 20.0;
        if (this != origin) {
            m_globalEdgeRect = VQMapRect(m_globalMatrix, m_localEdgeBounds);
            m_globalRect = VQGrowRect(VQMapRect(m_globalMatrix, m_localBounds), m_filterMargin.x, m_filterMargin.y);
        }
        m_localBounds = VQGrowRect(m_localBounds, m_filterMargin.x, m_filterMargin.y);
    }
    MarkAncestorsStale();
}

void VQPlayerDisplayObject::MarkAncestorsStale() {
    for (VQPlayerDisplayObject* o = m_parent; o && !o->m_boundsStale; o = o->m_parent) o->m_boundsStale = true;
}

void VQPlayerDisplayObject::MarkBoundsStale() {
    m_boundsStale = true;
    MarkAncestorsStale();
}

void VQPlayerDisplayObject::EnsureBounds() {
    if (!m_boundsStale) return;
    // The own bounds from the children (each brought up to date first), and the stage
    // rectangles with them. Still marked stale meanwhile, so that the children's updates
    // stop marking here.
    UpdateBounds(nullptr);
    m_globalEdgeRect = VQMapRect(m_globalMatrix, m_localEdgeBounds);
    m_globalRect = VQMapRect(m_globalMatrix, m_localBounds);
    ComputeDrawBounds(nullptr);
    m_boundsStale = false;
}

void VQPlayerDisplayObject::UpdateGlobalMatrix() {
    VQ_DCHECK(MatrixCopyIsCurrent());
    m_globalMatrix = m_matrix;
    if (m_parent) m_globalMatrix.ConcatInPlace(m_parent->m_globalMatrix);
    m_inverseGlobalMatrix = m_globalMatrix;
    m_inverseGlobalMatrix.Invert();
    m_globalEdgeRect = VQMapRect(m_globalMatrix, m_localEdgeBounds);
    m_globalRect = VQMapRect(m_globalMatrix, m_localBounds);
}

void VQPlayerDisplayObject::ComputeDrawBounds(VQPlayerDisplayObject* origin) {
    if (m_localBounds.IsEmpty()) {
        m_localDrawBounds.SetEmpty();
        m_parentDrawBounds.SetEmpty();
        if (this != origin) m_invalidBounds.SetEmpty();
    } else {
        m_localDrawBounds = m_localBounds;
        if (m_mask) m_mask->EnsureBounds();
        if (m_mask && !VQRectIsDegenerate(m_mask->m_globalRect)) {
            VQRect cut;
            cut.SetIntersection(VQMapRect(m_inverseGlobalMatrix, m_mask->m_globalRect), m_localEdgeBounds);
            m_localDrawBounds = cut;
        }
        m_parentDrawBounds = VQMapRect(m_matrix, m_localDrawBounds);
        if (this != origin) m_invalidBounds = VQMapRect(m_globalMatrix, m_localDrawBounds);
    }
    MarkAncestorsStale();
}

void VQPlayerDisplayObject::UpdateInvalidBounds() { m_invalidBounds = VQMapRect(m_globalMatrix, m_localDrawBounds); }

void VQPlayerDisplayObject::UpdateAll() {
    UpdateBounds(this);
    UpdateGlobalMatrix();
    ComputeDrawBounds(this);
    UpdateInvalidBounds();
    if (HasFlag(kClipLayer) && m_ownerList) m_ownerList->UpdateRange(this, GetDepth(), GetClipDepth());
}

namespace {
bool IsRebuilding(const VQPlayerDisplayObject* instance) {
    for (const VQPlayerDisplayObject* o = instance; o; o = o->GetParent())
        if (o->HasFlag(VQPlayerDisplayObject::kRebuilding)) return true;
    return false;
}
}  // namespace

void VQPlayerDisplayObject::Invalidate(bool force) {
    if (IsRemoved() || (!m_visible && !force)) return;
    EnsureBounds();
    const VQRect rect = GetInvalidRect();
    if (VQRectIsDegenerate(rect) || IsRebuilding(this)) return;
    // Whatever a cached ancestor shows of this instance is out of date too.
    ClearAncestorCaches();
    if (m_player) m_player->InvalidateRect(rect);
}

void VQPlayerDisplayObject::InvalidateIfNotRebuilding(const VQRect& rect) {
    if (IsRebuilding(this) || !m_player) return;
    ClearAncestorCaches();
    m_player->InvalidateRect(rect);
}

void VQPlayerDisplayObject::ClearAncestorCaches() {
    for (VQPlayerDisplayObject* o = m_parent; o; o = o->m_parent)
        if (o->DrawsThroughCache()) o->m_displayFlags &= ~kCacheValid;
}

void VQPlayerDisplayObject::OnTransformChanged(bool) {
    if (DrawsThroughCache()) m_displayFlags &= ~kCacheValid;
}
