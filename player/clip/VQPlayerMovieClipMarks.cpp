// What a clip answers beyond its timeline: the bounds and bytes scripts read, the drop
// target the drag handling sets, and the authoring stage's marks (the content-bounds
// marker and the highlight box).

#include <algorithm>

#include "player/core/VQRenderEngine.h"
#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/display/VQRectMath.h"
#include "player/display/VQRenderDisplayList.h"
#include "render/shape/VQRenderShapeDef.h"
#include "render/styles/VQFillStyle.h"
#include "swf/timeline/VQRenderSpriteDef.h"

VQRect VQPlayerMovieClip::GetScriptBounds(bool edges) {
    EnsureBounds();
    if (edges) return m_localEdgeBounds;
    // The stored bounds carry the filters' margin, which scripts do not see.
    if (m_localBounds.IsEmpty()) return m_localBounds;
    return VQGrowRect(m_localBounds, -m_filterMargin.x, -m_filterMargin.y);
}

int64_t VQPlayerMovieClip::GetMovieBytes(bool total) {
    const int64_t own = total ? m_bytesTotal : m_bytesLoaded;
    if (own >= 0) return own;
    // A clip of a movie's timeline counts that movie's bytes.
    auto* root = dynamic_cast<VQPlayerMovieClip*>(GetMovieRootInstance());
    if (!root || root == this) return -1;
    return total ? root->m_bytesTotal : root->m_bytesLoaded;
}

void VQPlayerMovieClip::SetDropTarget(VQPlayerDisplayObject* instance) {
    for (VQPlayerDisplayObject* o = instance; o; o = o->GetParent()) {
        if (auto* clip = dynamic_cast<VQPlayerMovieClip*>(o); clip && o->GetType() == kActionMovieClip) {
            m_dropTarget.SetString(clip->GetTargetPath());
            return;
        }
    }
    m_dropTarget.SetUndefined();
}

// ---- the authoring stage's marks ----

bool VQPlayerMovieClip::CheckContentBounds(bool hit) {
    if (HasFlag(kClipLayer)) return true;
    if (GetName() == VQString(u"mContentBounds")) return false;
    VQRenderActionObject hold(this);
    auto* parentClip = dynamic_cast<VQPlayerMovieClip*>(m_parent);
    VQRenderSpriteDef* parentSprite = parentClip ? parentClip->GetSprite() : nullptr;
    const bool marked = parentSprite && (parentSprite->GetOptions() & VQRenderSpriteDef::kOptionPlayerFlag);
    if (m_definition && marked && (IsVisibleInChain() || hit)) {
        if (IsDragged()) return true;
        if (VQRenderDefinition* marker = RenderEngineGetMarkerShape()) {
            // The marker stands at the clip's registration point, unscaled and unrotated;
            // for actor picking it is the clip's hit target.
            VQRenderMatrix at;
            at.tx = m_globalMatrix.tx;
            at.ty = m_globalMatrix.ty;
            VQRasterFillStyle* record = nullptr;
            if (hit) {
                VQDrawState state;
                state.hit = true;
                state.hitOwner = this;
                record = NewHitRecord(state);
            }
            if (!hit || record) marker->Render(this, at, nullptr, false, nullptr, record);
        }
    }
    bool answer = false;
    m_children->ForEachByDepth([&answer, hit](VQPlayerDisplayObject& child) {
        if (!child.HasFlag(kLoading)) answer = child.CheckContentBounds(hit) || answer;
    });
    return answer;
}

void VQPlayerMovieClip::BuildHighlightShape() {
    EnsureBounds();
    UpdateAll();
    Invalidate(false);
    if (m_highlight) m_highlight->Release();
    m_highlight = nullptr;
    const VQRect box = m_localDrawBounds;
    if (box.IsEmpty()) return;
    m_highlight = new VQRenderShapeDef(0, box, nullptr);
    m_highlight->SetRefCounted();
    m_highlight->AddFillStyle(1, new VQFillStyleColor(0x00000040));  // black, a quarter opaque
    m_highlight->SetFillStyleIndex(true, 1, false);
    m_highlight->MoveTo(VQPoint(box.left, box.top));
    m_highlight->LineTo(VQPoint(box.right, box.top));
    m_highlight->LineTo(VQPoint(box.right, box.bottom));
    m_highlight->LineTo(VQPoint(box.left, box.bottom));
    m_highlight->LineTo(VQPoint(box.left, box.top));
    m_highlight->EndShape();
    Invalidate(false);
}

void VQPlayerMovieClip::ClearHighlightShape() {
    if (!m_highlight) return;
    Invalidate(false);
    m_highlight->Release();
    m_highlight = nullptr;
}

void VQPlayerMovieClip::DrawHighlight(const VQDrawState& state) {
    // Previews of the presentation leave the stage editor's highlights out.
    if (m_player && (m_player->m_stateFlags & VQRenderer::kNoHighlight)) return;
    if (m_highlight && !state.asClip)
        m_highlight->Render(this, m_globalMatrix, state.colorTransform, false, state.clipChain, nullptr);
}
