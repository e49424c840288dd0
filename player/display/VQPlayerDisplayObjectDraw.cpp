// Drawing of display objects: the character into the player's active rasterizer, masks
// and clipping layers as clip records, and the cache picture of instances that draw
// through one (filters, cacheAsBitmap, a blend mode that mixes their whole picture).
//
// A clipping layer is not drawn as content: its shapes fill a clip record that the
// siblings in its depth range are drawn with (the rasterizer keeps only what lies inside
// the record's shapes). Records of one render pass are not used in another.
//
// Cache pictures are made in view pixels before anything is drawn (RenderCaches, the
// deepest first), so a picture is as sharp as the instance drawn directly at any stage
// scale, and the filters scale with the view.

#include <algorithm>
#include <cstring>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "player/display/VQRectMath.h"
#include "player/display/VQRenderActionButton.h"
#include "render/filters/VQRenderSurfaceFilter.h"
#include "render/raster/VQRasterizer.h"
#include "render/shape/VQRenderShapeDef.h"
#include "render/shape/VQShapeDrawing.h"
#include "render/surface/VQPixelSpans.h"
#include "swf/core/VQRenderDefinition.h"

namespace {
// A filter of the placement's record, or null when it cannot be read.
std::unique_ptr<VQRenderSurfaceFilter> ReadFilter(const VQRenderFilterRecord& record) {
    if (!record.present) return nullptr;
    std::unique_ptr<VQRenderSurfaceFilter> filter(VQRenderSurfaceFilter::Create(record.filterId));
    if (!filter) return nullptr;
    std::vector<uint8_t> bytes = record.bytes;
    VQMemoryFile file(bytes.data(), uint32_t(bytes.size()), false);
    VQArchive archive(&file, VQArchive::load | VQArchive::swfTagMode);
    try {
        filter->ReadRecord(archive);
    } catch (const VQArchiveException&) {
        return nullptr;
    }
    return filter;
}

bool IsPictureBlendMode(uint8_t mode) { return mode > kBlendNormal && mode != kBlendAlpha && mode != kBlendErase; }
}  // namespace

// ---- the draw target ----

VQRasterizer* VQPlayerDisplayObject::GetActiveRasterizer() { return m_player ? m_player->GetActiveRasterizer() : nullptr; }

VQRenderMatrix VQPlayerDisplayObject::GetRenderMatrix() { return m_player ? m_player->GetRenderMatrix() : VQRenderMatrix(); }

bool VQPlayerDisplayObject::GetRenderTransform(double transform[6]) {
    if (!m_player) return false;
    m_player->GetRenderTransform(transform);
    return true;
}

uint8_t VQPlayerDisplayObject::GetBlendMode() {
    // The nearest mode up the tree: a clip's mode applies to everything inside it, except
    // inside the picture of an instance whose mode applies to that picture as a whole.
    const VQPlayerDisplayObject* root = m_player ? m_player->GetCacheRoot() : nullptr;
    for (const VQPlayerDisplayObject* o = this; o && o != root; o = o->m_parent) {
        const uint8_t mode = o->m_placement.GetBlendMode();
        if (mode > kBlendNormal && mode <= kBlendHardLight) return mode;
    }
    return 0;
}

VQRasterFillStyle* VQPlayerDisplayObject::GetRenderObject() {
    if (!m_renderObject && m_definition) {
        m_renderObject = m_definition->CreateRasterFillStyles(this);
        m_renderObjectLength = 0;
        for (VQRasterFillStyle* s = m_renderObject; s && m_renderObjectLength < (1 << 20); s = s->next)
            ++m_renderObjectLength;
    }
    // Drawn as a mask again: its records end where they ended when made.
    VQRasterFillStyle* last = m_renderObject;
    for (int i = 1; last && i < m_renderObjectLength; ++i) last = last->next;
    if (last) last->next = nullptr;
    return m_renderObject;
}

uint16_t VQPlayerDisplayObject::GetRatio() { return uint16_t(std::clamp<int32_t>(m_placement.GetRatio(), 0, 65535)); }

// ---- filters and caches ----

void VQPlayerDisplayObject::ComputeFilterMargin() {
    m_filters.clear();
    m_filterMargin = VQPoint(0, 0);
    if (!m_placement.HasFlag(VQRenderPlaceObject::flagHasFilters)) {
        UpdateDrawsThroughCache();
        return;
    }
    VQPoint margin(0, 0);
    for (const VQRenderFilterRecord& record : m_placement.GetFilters()) {
        if (auto filter = ReadFilter(record)) {
            filter->GrowMargin(margin);
            m_filters.push_back(std::move(filter));
        }
    }
    // 16.16 pixels to twips.
    m_filterMargin = VQPoint(int32_t((int64_t(margin.x) * 20) >> 16), int32_t((int64_t(margin.y) * 20) >> 16));
    m_displayFlags &= ~kCacheValid;
    UpdateDrawsThroughCache();
}

bool VQPlayerDisplayObject::ComputeDrawsThroughCache() const {
    return !m_filters.empty() || m_placement.HasFlag(VQRenderPlaceObject::flagHasCacheAsBitmap) ||
           IsPictureBlendMode(m_placement.GetBlendMode());
}

VQRasterFillStyle* VQPlayerDisplayObject::GetLayerRecord() const {
    return m_player && m_layerPass == m_player->GetRenderPass() ? m_layerRecord : nullptr;
}

void VQPlayerDisplayObject::RenderCaches() {
    if (!DrawsThroughCache() || !m_player || !IsVisibleInChain()) return;
    // The picture is made for the instance's full matrix to the view and its ancestors'
    // colours; any difference makes it again.
    VQRenderMatrix device;
    m_globalMatrix.Concat(device, m_player->GetStageMatrix());
    const VQRenderColorTransform color = GetEffectiveColorTransform();
    // The picture holds what shows of the drawn part of the view: a tile of its own needs
    // its own picture.
    const VQRect& drawn = m_player->GetDeviceRect();
    if (HasFlag(kCacheValid) && m_cache && drawn == m_cache->view && device == m_cache->matrix &&
        VQRenderColorTransformEqual(color, m_cache->color))
        return;
    m_displayFlags &= ~kCacheValid;
    const VQRect deviceBounds = VQMapRect(m_player->GetStageMatrix(), m_globalRect);
    VQPoint margin(0, 0);
    for (const auto& filter : m_filters) filter->GrowMargin(margin);
    auto cache = std::make_unique<VQCachePicture>();
    if (!m_player->RenderCachePicture(*this, deviceBounds, margin, cache->picture, cache->left, cache->top)) {
        m_cache.reset();
        return;
    }
    cache->matrix = device;
    cache->color = color;
    cache->view = drawn;
    m_cache = std::move(cache);
    m_displayFlags |= kCacheValid;
}

void VQPlayerDisplayObject::ApplyFilters(VQRenderBitmap& picture, int32_t xScale, int32_t yScale) const {
    for (const auto& filter : m_filters) filter->Apply(picture, xScale, yScale);
}

VQRenderColorTransform VQPlayerDisplayObject::GetEffectiveColorTransform() const {
    VQRenderColorTransform effective = m_colorTransform;
    for (const VQPlayerDisplayObject* o = m_parent; o; o = o->m_parent) {
        VQRenderColorTransform outer = o->m_colorTransform;
        outer.Concat(effective);
        effective = outer;
    }
    effective.UpdateIdentityFlag();
    return effective;
}

bool VQPlayerDisplayObject::DrawCachePicture(const VQDrawState& state) {
    if (!HasFlag(kCacheValid) || !m_cache || m_cache->picture.IsEmpty()) return false;
    VQRasterizer* rasterizer = GetActiveRasterizer();
    if (!rasterizer) return false;
    VQRasterFillStyle* style = rasterizer->NewFillStyles(1);
    if (!style) return false;
    const int factor = rasterizer->GetAntialiasFactor();
    const VQPoint offset = m_player->GetPassOffset();
    const int32_t x = (m_cache->left - offset.x) * factor, y = (m_cache->top - offset.y) * factor;
    style->order = rasterizer->NextOrder() * 65536;
    style->owner = this;
    style->clipChain = state.clipChain;
    // A layer has done its work once its picture is made; it goes on as a plain picture.
    const uint8_t mode = GetBlendMode();
    style->blendMode = mode == kBlendLayer ? uint8_t(kBlendNormal) : mode;
    const VQRenderMatrix texelToSubSample(factor << 16, 0, 0, factor << 16, x, y);
    const VQRenderMatrix identity;
    VQPrepareBitmapSampling(*rasterizer, *style, &m_cache->picture, texelToSubSample, identity,
                            VQRasterFillStyle::kKindClippedBitmap, nullptr);
    VQFinishStyleOpacity(*style);
    const VQRect box(x, y, x + m_cache->picture.GetWidth() * factor, y + m_cache->picture.GetHeight() * factor);
    VQRenderShapeDef::RenderRectangle(*rasterizer, box, identity, style, nullptr, false);
    return true;
}

// ---- drawing ----

void VQPlayerDisplayObject::Render(const VQDrawState& state) {
    if (!m_player) return;
    if (state.hit) {
        RenderHit(state);
        return;
    }
    if (HasFlag(kClipLayer) && !state.asClip) {
        // An invisible layer still clips what it masks.
        DrawAsLayer(state);
        return;
    }
    if (!m_visible && !state.asClip) return;
    // A setMask mask is drawn only as the shape of what it masks.
    if (HasFlag(kUsedAsMask) && !state.asClip) return;
    // A movie is being loaded into it: not drawn until the load is processed.
    if (HasFlag(kLoading)) return;
    VQRasterizer* rasterizer = GetActiveRasterizer();
    if (!rasterizer) return;
    // Culling: nothing of it lies in the region being drawn.
    if (!m_globalRect.IsEmpty()) {
        const VQRect device = VQGrowRect(VQMapRect(GetRenderMatrix(), m_globalRect), 8 * rasterizer->GetAntialiasFactor(),
                                         8 * rasterizer->GetAntialiasFactor());
        const VQRect dirty(rasterizer->GetDirtyLeft(), rasterizer->GetDirtyTop(), rasterizer->GetDirtyRight(),
                           rasterizer->GetDirtyBottom());
        if (!VQRectsMeet(device, dirty)) return;
    }
    // Alpha and erase act on the layer below them: outside one they show nothing.
    const uint8_t mode = m_placement.GetBlendMode();
    if ((mode == kBlendAlpha || mode == kBlendErase) && !m_player->GetCacheRoot() && !state.asClip) return;
    VQDrawState own = MaskedState(state);
    VQRenderColorTransform combined;
    if (!state.asClip) {
        if (state.colorTransform) {
            combined = *state.colorTransform;
            combined.Concat(m_colorTransform);
            combined.UpdateIdentityFlag();
        } else {
            combined = m_colorTransform;
        }
        own.colorTransform = combined.isIdentity ? nullptr : &combined;
        if (DrawsThroughCache() && m_player->GetCacheRoot() != this) {
            if (DrawCachePicture(own)) return;
        }
    }
    DrawContent(own);
}

VQDrawState VQPlayerDisplayObject::MaskedState(const VQDrawState& state) {
    VQDrawState own = state;
    if (state.asClip) return own;
    if (m_mask)
        if (VQRasterFillStyle* record = m_mask->GetLayerRecord()) own.clipChain = record;
    VQRasterizer* rasterizer = GetActiveRasterizer();
    if (m_scriptMask && !m_scriptMask->IsRemoved() && rasterizer)
        if (VQRasterFillStyle* head = rasterizer->NewFillStyles(1)) {
            head->order = -1;
            head->clipChain = own.clipChain;
            VQDrawState mask;
            mask.asClip = true;
            mask.clipChain = head;
            m_scriptMask->DrawContent(mask);
            own.clipChain = head;
        }
    return own;
}

void VQPlayerDisplayObject::DrawContent(const VQDrawState& state) {
    if (!m_definition) return;
    if (state.hit) {
        // The character's shapes as plain records of the instance that takes the mouse.
        if (VQRasterFillStyle* record = NewHitRecord(state))
            m_definition->Render(this, m_globalMatrix, nullptr, false, state.clipChain, record);
        return;
    }
    m_definition->Render(this, m_globalMatrix, state.asClip ? nullptr : state.colorTransform, state.asClip,
                         state.clipChain, nullptr);
}

void VQPlayerDisplayObject::DrawAsLayer(const VQDrawState& state) {
    VQRasterizer* rasterizer = GetActiveRasterizer();
    if (!rasterizer) return;
    VQRasterFillStyle* head = rasterizer->NewFillStyles(1);
    if (!head) return;
    head->order = -1;
    head->clipChain = state.clipChain;
    if (m_mask)
        if (VQRasterFillStyle* record = m_mask->GetLayerRecord()) head->clipChain = record;
    m_layerRecord = head;
    m_layerPass = m_player->GetRenderPass();
    VQDrawState layer;
    layer.asClip = true;
    layer.clipChain = head;
    DrawContent(layer);
}
