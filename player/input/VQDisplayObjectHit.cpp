// Drawing for hit tests. A hit test draws the one pixel under the pointer through the
// same rasterizer and the same shapes as the picture, so what is hit is exactly what is
// drawn. Every record drawn then is a plain record whose owner is the instance that takes
// the mouse: a button draws its hit-test records, a clip that acts as a button its whole
// content; shapes without such an ancestor draw nothing. Masks and clipping layers clip
// the hit records as they clip the picture.

#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/display/VQRectMath.h"
#include "player/display/VQRenderActionButton.h"
#include "player/display/VQRenderDisplayList.h"
#include "render/raster/VQRasterizer.h"
#include "render/shape/VQShapeDrawing.h"
#include "swf/action/VQRenderDoAction.h"
#include "swf/button/VQRenderButtonDef.h"
#include "swf/timeline/VQRenderSpriteDef.h"

const char16_t* const VQRenderActionButton::kButtonHandlerNames[7] = {
    u"onRollOver", u"onRollOut", u"onPress", u"onRelease", u"onDragOut", u"onDragOver", u"onReleaseOutside",
};

VQRasterFillStyle* VQPlayerDisplayObject::NewHitRecord(const VQDrawState& state, int count) {
    VQRasterizer* rasterizer = GetActiveRasterizer();
    if (!state.hitOwner || !rasterizer || count < 1) return nullptr;
    VQRasterFillStyle* records = rasterizer->NewFillStyles(count);
    for (int i = 0; records && i < count; ++i) {
        records[i].owner = state.hitOwner;
        records[i].clipChain = state.clipChain;
        VQPrepareSolid(records[i], 0x000000FF, nullptr);
        VQFinishStyleOpacity(records[i]);
    }
    return records;
}

void VQPlayerDisplayObject::RenderHit(const VQDrawState& state) {
    if (HasFlag(kClipLayer) && !state.asClip) {
        // A layer clips the hit records of its siblings as it clips their picture.
        DrawAsLayer(state);
        return;
    }
    VQPlayerDisplayObject* only = m_player->GetHitOnlyInstance();
    // A shape test of one instance answers by its shapes whether it shows or not.
    if (!only && !m_visible && !state.asClip) return;
    if (HasFlag(kUsedAsMask) || HasFlag(kLoading)) return;
    // The dragged instance lets the pointer see what lies beneath it.
    if (!only && HasFlag(kDragging)) return;
    VQRasterizer* rasterizer = GetActiveRasterizer();
    if (!rasterizer) return;
    if (!m_globalRect.IsEmpty()) {
        const int grow = 8 * rasterizer->GetAntialiasFactor();
        const VQRect device = VQGrowRect(VQMapRect(GetRenderMatrix(), m_globalRect), grow, grow);
        const VQRect dirty(rasterizer->GetDirtyLeft(), rasterizer->GetDirtyTop(), rasterizer->GetDirtyRight(),
                           rasterizer->GetDirtyBottom());
        // A clip's hitArea may lie anywhere: it is not culled by the clip's own bounds.
        if (!VQRectsMeet(device, dirty) &&
            (GetType() != kActionMovieClip || !static_cast<VQRenderActionButton*>(this)->GetHitAreaStandIn()))
            return;
    }
    VQDrawState own;
    if (only && only->IsDescendantOf(this)) {
        // A shape test of one instance is not clipped by the clipping layers that it or
        // its parents lie under (its own setMask still clips it), as in the standard
        // player: the instance alone draws its hit area.
        VQPlayerDisplayObject* layer = m_mask;
        m_mask = nullptr;
        own = MaskedState(state);
        m_mask = layer;
    } else {
        own = MaskedState(state);
    }
    own.colorTransform = nullptr;
    if (only) {
        if (this == only) {
            own.hitOwner = this;
            own.keepHitOwner = true;
        }
    } else if ((!state.hitOwner || !state.keepHitOwner) && IsMouseTarget()) {
        // The mouse's own test gives everything inside a button-like instance to it; a
        // plain hit test answers the innermost button, clip or field.
        own.hitOwner = this;
        own.keepHitOwner = !(m_player->m_stateFlags & VQRenderer::kHitTesting);
    }
    DrawContent(own);
}

void VQPlayerDisplayObject::DrawHitArea(VQPlayerDisplayObject* owner, VQRasterFillStyle* clipChain) {
    VQDrawState state;
    state.hit = true;
    state.clipChain = clipChain;
    state.hitOwner = owner;
    state.keepHitOwner = true;
    DrawContent(MaskedState(state));
}

// ---- buttons and clips ----

bool VQRenderActionButton::IsEnabled() const { return GetPropertyValue(kEnabled).Dereference()->ToBoolean(); }

bool VQRenderActionButton::ActsAsButton() const {
    if (GetType() == kActionButton) return true;
    for (int event = 10; event <= 16; ++event)
        if (GetClipAction(event)) return true;
    auto* self = const_cast<VQRenderActionButton*>(this);
    for (const char16_t* name : kButtonHandlerNames)
        if (!self->FindHandler(0, name).IsUndefined()) return true;
    VQRenderActionObject hitArea;
    if (self->GetMember(VQRenderActionObject(u"hitArea"), hitArea)) {
        const int type = hitArea.Dereference()->GetType();
        if (type == kActionMovieClip || type == kActionButton) return true;
    }
    return false;
}

bool VQRenderActionButton::IsMouseTarget() const {
    if (!m_player) return false;
    if (m_player->m_stateFlags & VQRenderer::kActorPicking) {
        // The stage editor picks the part of an actor its author named: the clip takes
        // part when it lies in an actor and is not the actor itself.
        if (!IsVisibleInChain()) return false;
        if (auto* sprite = VQDynamicCast<VQRenderSpriteDef>(m_definition);
            sprite && !sprite->GetLinkageName().IsEmpty() && GetName().IsEmpty())
            return false;
        VQPlayerDisplayObject* actor = nullptr;
        return const_cast<VQRenderActionButton*>(this)->FindActorAncestor(&actor) != nullptr && actor;
    }
    if (m_player->m_stateFlags & VQRenderer::kHitTesting) return true;
    // A disabled button or clip neither changes state nor runs its handlers: the pointer
    // passes through it. A level's root is never pressed as a button (its mouse listeners
    // still hear the mouse), so a clip inside it with button handlers of its own is.
    return GetParent() && IsEnabled() && ActsAsButton();
}

int VQRenderActionButton::GetCursorKind() const {
    const VQRenderActionObject* value = GetPropertyValue(kUseHandCursor).Dereference();
    return value->IsUndefined() || value->ToBoolean() ? 1 : 0;
}

bool VQRenderActionButton::IsTrackAsMenu() {
    if (GetType() == kActionButton && GetPropertyValue(kTrackAsMenu).Dereference()->IsUndefined())
        if (auto* button = VQDynamicCast<VQRenderButtonDef>(m_definition))
            PropertyValue(kTrackAsMenu) = VQRenderActionObject(button->IsTrackAsMenu());
    return GetPropertyValue(kTrackAsMenu).Dereference()->ToBoolean();
}

VQPlayerDisplayObject* VQRenderActionButton::GetHitAreaStandIn() {
    if (GetType() != kActionMovieClip) return nullptr;
    VQRenderActionObject value;
    if (!GetMember(VQRenderActionObject(u"hitArea"), value)) return nullptr;
    VQPlayerDisplayObject* area = VQAsPlayerObject(value.Dereference());
    if (!area || area == this || area->IsRemoved()) return nullptr;
    if (area->GetType() == kActionMovieClip) return area;
    return area->GetType() != kActionButton && !area->IsMouseTarget() ? area : nullptr;
}

void VQRenderActionButton::DrawContent(const VQDrawState& state) {
    if (state.hit && state.hitOwner && !m_drawingHitArea) {
        // The clip's hitArea is hit in place of its children (what the clip drew itself
        // still counts); the stand-in is tested as the clip, visible or not.
        if (VQPlayerDisplayObject* area = GetHitAreaStandIn()) {
            VQRenderActionObject hold(area);
            m_drawingHitArea = true;
            area->DrawHitArea(state.hitOwner, state.clipChain);
            m_drawingHitArea = false;
            return;
        }
    }
    if (state.hit && GetType() == kActionButton && state.hitOwner == this) {
        // The hit-test records stand for the button; the records shown are tested on
        // their own after them.
        auto* button = VQDynamicCast<VQRenderButtonDef>(m_definition);
        const int count = button ? button->CountHitStateRecords() : 0;
        if (VQRasterFillStyle* records = count > 0 ? NewHitRecord(state, count) : nullptr)
            button->Render(this, m_globalMatrix, nullptr, false, state.clipChain, records);
        if (m_player && m_player->GetHitOnlyInstance()) return;
        VQDrawState children = state;
        children.hitOwner = nullptr;
        for (VQRenderDisplayList::Entry* e = m_children->GetHead(); e; e = e->next) e->instance->Render(children);
        return;
    }
    // The definition itself is not drawn: a button shows its state's records and a clip
    // its frame's children. Drawing runs no scripts: the list is walked as it stands.
    for (VQRenderDisplayList::Entry* e = m_children->GetHead(); e; e = e->next) e->instance->Render(state);
}
