#include "render/bitmap/VQRenderBitmapDef.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "foundation/archive/VQArchive.h"
#include "foundation/collections/VQLitePtrList.h"
#include "foundation/image/VQMemoryDIB.h"
#include "render/bitmap/VQBitmapCodec.h"
#include "render/raster/VQRasterizer.h"
#include "render/raster/VQRenderDrawTarget.h"
#include "render/shape/VQRenderShapeDef.h"
#include "render/shape/VQShapeDrawing.h"
#include "render/styles/VQColorTransformPixels.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/timeline/VQRenderPlaceObject.h"
#include "swf/timeline/VQRenderSpriteDef.h"

VQ_IMPLEMENT_CLASS(VQRenderBitmapDef, VQRenderDefinition, 6, VQSchemaDefault)
VQ_IMPLEMENT_CLASS_ALIAS(VQRenderBitmapDef, 20)
VQ_IMPLEMENT_CLASS_ALIAS(VQRenderBitmapDef, 21)
VQ_IMPLEMENT_CLASS_ALIAS(VQRenderBitmapDef, 35)
VQ_IMPLEMENT_CLASS_ALIAS(VQRenderBitmapDef, 36)
VQ_IMPLEMENT_CLASS(VQRenderJPEGTableDef, VQRenderDefinition, 8, VQSchemaDefault)

VQRenderBitmapDef::VQRenderBitmapDef() { m_tagCode = kTagDefineBits; }

VQRenderBitmapDef::VQRenderBitmapDef(int32_t id, VQRenderDictionary* dictionary, int32_t tagCode, uint32_t alphaOffset)
    : VQRenderDefinition(id, dictionary), m_alphaOffset(alphaOffset) {
    m_tagCode = tagCode;
}

VQRenderBitmapDef::VQRenderBitmapDef(int32_t id, VQRenderDictionary* dictionary, const VQMemoryDIB& dib,
                                     bool premultiply, bool invertAlpha)
    : VQRenderDefinition(id, dictionary) {
    m_bitmap.LoadFromDIB(&dib, false, premultiply, invertAlpha);
    SetCentredBounds();
    if (m_bitmap.HasTransparency()) {
        m_tagCode = kTagJPEG3;
        EncodeJPEGAlpha();
    } else {
        m_tagCode = kTagJPEG2;
        EncodeJPEG();
    }
    m_bitmap.Free();
}

VQRenderBitmapDef::~VQRenderBitmapDef() = default;

void VQRenderBitmapDef::SetCentredBounds() {
    const int32_t w = m_bitmap.GetWidth(), h = m_bitmap.GetHeight();
    m_bounds = VQRect(-10 * w, -10 * h, 10 * w, 10 * h);
}

void VQRenderBitmapDef::Serialize(VQArchive& archive) {
    SerializeHeader(archive);
    if (archive.IsLoading()) {
        if (m_tagCode == kTagJPEG3) m_alphaOffset = archive.ReadU32();
        ReadTagBody(archive);
        m_decodeFailed = false;
        if (m_tagCode != kTagJPEG3) m_alphaOffset = uint32_t(m_tagBody.size());
        return;
    }
    if (m_tagBody.empty() && !m_bitmap.IsEmpty()) {
        if (m_bitmap.HasTransparency()) {
            m_tagCode = kTagJPEG3;
            EncodeJPEGAlpha();
        } else {
            m_tagCode = kTagJPEG2;
            EncodeJPEG();
        }
    }
    if (m_tagCode == kTagJPEG3) archive.WriteU32(m_alphaOffset);
    WriteTagBody(archive);
}

void VQRenderBitmapDef::SetTagBody(const uint8_t* bytes, uint32_t size) {
    VQRenderDefinition::SetTagBody(bytes, size);
    m_decodeFailed = false;
}

int VQRenderBitmapDef::Unlock() {
    // The pixels live only while the definition is in use (a bitmap made with SetBitmap has
    // no body to decode them again from, so it keeps them).
    if (m_useCount == 1 && !m_tagBody.empty()) m_bitmap.Free();
    return VQRenderDefinition::Unlock();
}

VQRenderBitmap* VQRenderBitmapDef::GetBitmap() {
    if (m_useCount == 0) return nullptr;
    if (m_bitmap.IsEmpty() && !m_tagBody.empty() && !m_decodeFailed) {
        ++m_decodeCount;
        Decode();
        // A corrupt body would otherwise be decoded again on every frame.
        m_decodeFailed = m_bitmap.IsEmpty();
        if (!m_decodeFailed) SetCentredBounds();
    }
    return &m_bitmap;
}

void VQRenderBitmapDef::Decode() {
    const uint8_t* body = m_tagBody.data();
    const size_t size = m_tagBody.size();
    switch (m_tagCode) {
        case kTagDefineBits: {
            const VQRenderDefinition* tables = m_lentTables;
            if (!tables && m_dictionary) tables = m_dictionary->GetJPEGTables();
            const bool usable = tables && !tables->GetTagBody().empty();
            VQDecodeJPEG(body, size, usable ? tables->GetTagBody().data() : nullptr,
                         usable ? tables->GetTagBody().size() : 0, m_bitmap);
            // Without usable tables the body is tried as a complete JPEG.
            if (m_bitmap.IsEmpty() && usable) VQDecodeJPEG(body, size, nullptr, 0, m_bitmap);
            break;
        }
        case kTagJPEG2: VQDecodeJPEG(body, size, nullptr, 0, m_bitmap); break;
        case kTagJPEG3: VQDecodeJPEGWithAlpha(body, size, m_alphaOffset, m_bitmap); break;
        case kTagLossless: VQDecodeLossless(body, size, false, m_bitmap); break;
        case kTagLossless2: VQDecodeLossless(body, size, true, m_bitmap); break;
        default: break;
    }
}

bool VQRenderBitmapDef::EncodeJPEG() {
    std::vector<uint8_t> bytes;
    if (!VQEncodeJPEG(m_bitmap, bytes)) return false;
    m_tagCode = kTagJPEG2;
    m_tagBody = std::move(bytes);
    m_alphaOffset = uint32_t(m_tagBody.size());
    m_decodeFailed = false;
    return true;
}

bool VQRenderBitmapDef::EncodeJPEGAlpha() {
    std::vector<uint8_t> bytes;
    uint32_t offset = 0;
    if (!VQEncodeJPEGWithAlpha(m_bitmap, bytes, offset)) {
        // Without its alpha plane the JPEG alone stays the body.
        EncodeJPEG();
        return false;
    }
    m_tagCode = kTagJPEG3;
    m_tagBody = std::move(bytes);
    m_alphaOffset = offset;
    m_decodeFailed = false;
    return true;
}

bool VQRenderBitmapDef::ConvertToJPEG2() {
    if (m_tagCode != kTagDefineBits) return false;
    // Decoded straight into the pixels, without a Lock: the matching Unlock deleted a
    // counted definition that nothing referenced yet (a clone being made). A definition
    // in use decodes its new body again on its next GetBitmap.
    m_bitmap.Free();
    Decode();
    const bool ok = !m_bitmap.IsEmpty() && EncodeJPEG();
    m_bitmap.Free();
    return ok;
}

void VQRenderBitmapDef::SetBitmap(const VQRenderBitmap& source, const VQRect& rectangle, bool fromTopLeft) {
    m_bitmap.CopyRect(source, rectangle.left, rectangle.top, rectangle.right, rectangle.bottom);
    const int32_t w = m_bitmap.GetWidth(), h = m_bitmap.GetHeight();
    if (fromTopLeft) {
        m_bounds = VQRect(0, 0, 20 * w, 20 * h);
    } else {
        SetCentredBounds();
    }
}

VQRenderDefinition* VQRenderBitmapDef::Clone() const {
    auto* copy = new VQRenderBitmapDef(m_id, nullptr, m_tagCode, m_alphaOffset);
    copy->CopyBase(*this);
    if (m_tagCode == kTagDefineBits) {
        // A copy of a DefineBits cannot rely on its movie's tables: it is made whole.
        copy->m_lentTables = m_dictionary ? m_dictionary->GetJPEGTables() : nullptr;
        copy->ConvertToJPEG2();
        copy->m_lentTables = nullptr;
    } else if (m_tagBody.empty() && !m_bitmap.IsEmpty()) {
        copy->m_bitmap.Assign(m_bitmap);
    }
    copy->SetRefCounted();
    return copy;
}

void VQRenderBitmapDef::CollectDependencies(VQLitePtrList& walk, const VQMapStringToDWord* exclusions) {
    const bool collected = (m_flags & (flagWritten | flagVisited)) != 0;
    VQRenderDefinition::CollectDependencies(walk, exclusions);
    if (collected || m_tagCode != kTagDefineBits || !m_dictionary) return;
    VQRenderDefinition* tables = m_dictionary->GetJPEGTables();
    if (tables && !tables->HasFlag(flagWritten)) walk.AddHead(tables);
}

bool VQRenderBitmapDef::Render(VQRenderDisplayServices* displayObject, const VQRenderMatrix& matrix,
                               const VQRenderColorTransform* colorTransform, bool clip, VQRasterFillStyle* clipChain,
                               VQRasterFillStyle* maskStyle) {
    return RenderBitmap(displayObject, matrix, colorTransform, clip, clipChain, maskStyle);
}

VQRasterFillStyle* VQRenderBitmapDef::PrepareBitmapStyle(VQRasterizer& rasterizer, VQRenderDrawTarget& target,
                                                         VQRenderDisplayServices* owner, const VQDeviceTransform& device,
                                                         const VQRenderColorTransform* transform, int64_t n,
                                                         VQRasterFillStyle* clipChain, bool plain) {
    VQRasterFillStyle* style = rasterizer.NewFillStyles(1);
    if (!style) return nullptr;
    style->order = n * 65536;
    style->owner = owner;
    style->clipChain = clipChain;
    style->blendMode = target.GetBlendMode();
    if (plain) {
        style->fillKind = VQRasterFillStyle::kKindSolid;
        return style;
    }
    VQRenderBitmap* bitmap = GetBitmap();
    // The bitmap is drawn as it sits in its bounds: texel (0, 0) at the top-left corner,
    // 20 twips a texel.
    const VQRenderMatrix bitmapToTwips(20 << 16, 0, 0, 20 << 16, m_bounds.left, m_bounds.top);
    VQPrepareBitmapSampling(rasterizer, *style, bitmap, bitmapToTwips, device, VQRasterFillStyle::kKindClippedBitmap,
                            transform);
    VQFinishStyleOpacity(*style);
    return style;
}

bool VQRenderBitmapDef::RenderBitmap(VQRenderDisplayServices* displayObject, const VQRenderMatrix& matrix,
                                     const VQRenderColorTransform* colorTransform, bool clip,
                                     VQRasterFillStyle* clipChain, VQRasterFillStyle* maskStyle) {
    VQRenderDrawTarget* target = VQRenderDrawTarget::From(displayObject);
    VQRasterizer* rasterizer = target ? target->GetActiveRasterizer() : nullptr;
    if (!rasterizer) return false;
    VQRenderBitmap* bitmap = GetBitmap();
    if (!bitmap || bitmap->IsEmpty()) return false;
    const VQDeviceTransform device = VQDeviceTransform::For(matrix, *target);
    const int64_t n = rasterizer->NextOrder();
    VQRasterFillStyle* style;
    if (clip) {
        style = target->GetRenderObject();
        AppendRasterFillStyle(clipChain, style);
    } else if (maskStyle) {
        style = PrepareBitmapStyle(*rasterizer, *target, maskStyle->owner, device, nullptr, n, clipChain, true);
    } else {
        style = PrepareBitmapStyle(*rasterizer, *target, displayObject, device, colorTransform, n, clipChain, false);
    }
    if (!style) return false;
    // Corners (right, bottom), (left, bottom), (left, top), (right, top).
    const VQPoint corners[4] = {VQPoint(m_bounds.right, m_bounds.bottom), VQPoint(m_bounds.left, m_bounds.bottom),
                                VQPoint(m_bounds.left, m_bounds.top), VQPoint(m_bounds.right, m_bounds.top)};
    for (int i = 0; i < 4; ++i) {
        VQRasterWideEdge edge;
        edge.styleA = style;
        VQTransformToDevice(device, corners[i], edge.x0, edge.y0);
        VQTransformToDevice(device, corners[(i + 1) % 4], edge.x1, edge.y1);
        rasterizer->AddWideEdge(edge, nullptr);
    }
    return true;
}

VQRenderBitmapDef* VQRenderBitmapDef::CreateDownscaled(VQRenderDictionary& dictionary, int32_t id, int32_t width,
                                                       int32_t height) {
    const VQRenderBitmap& bitmap = m_bitmap;
    // The DIB holds straight colour: the pixels are premultiplied, and the resampling
    // weighs colour by alpha itself.
    const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
    std::vector<uint16_t> lanes(size_t(w) * size_t(h) * 4);
    for (int32_t y = 0; y < h; ++y) {
        const VQPixel* row = bitmap.GetRow(y);
        for (int32_t x = 0; x < w; ++x) {
            const VQPixel& p = row[x];
            uint16_t* out = &lanes[(size_t(y) * size_t(w) + size_t(x)) * 4];
            auto straight = [&](uint16_t c) {
                if (p.a == 0) return uint16_t(0);
                if (p.a >= 255) return c;
                return uint16_t(std::min<uint32_t>(255, (uint32_t(c) * 255 + p.a / 2) / p.a));
            };
            out[0] = straight(p.b), out[1] = straight(p.g), out[2] = straight(p.r), out[3] = p.a;
        }
    }
    VQMemoryDIB pixels;
    if (!pixels.CreateFromPixels(lanes.data(), w, h, false, false)) return nullptr;
    std::unique_ptr<VQMemoryDIB> fitted(pixels.CreateFitted(width, height, true, false, false, 0, 3));
    if (!fitted) return nullptr;
    auto* smaller = new VQRenderBitmapDef(id, &dictionary, *fitted, true, false);
    if (smaller->GetTagBody().empty()) {
        delete smaller;
        return nullptr;
    }
    return smaller;
}

VQRenderSpriteDef* VQRenderBitmapDef::CreateWrapperSprite(VQRenderDictionary* dictionary, int32_t spriteId,
                                                          const VQString& name, const VQString& linkageName,
                                                          const VQRect& bounds, const VQRect& targetRect,
                                                          bool downscale) {
    if (!dictionary) return nullptr;
    Lock();
    VQRenderBitmap* bitmap = GetBitmap();
    if (!bitmap || bitmap->IsEmpty()) {
        Unlock();
        return nullptr;
    }
    const int32_t w = bitmap->GetWidth(), h = bitmap->GetHeight();
    // A picture more than twice the target's size in both directions is shown through a
    // smaller copy of itself, fitted to twice the target.
    const int64_t fitWidth = (int64_t(targetRect.right) - targetRect.left) * 2 / 20;
    const int64_t fitHeight = (int64_t(targetRect.bottom) - targetRect.top) * 2 / 20;
    if (downscale && !targetRect.IsEmpty() && fitWidth > 0 && fitHeight > 0 && fitWidth < w && fitHeight < h) {
        VQRenderBitmapDef* smaller = CreateDownscaled(*dictionary, dictionary->FindFreeIdAfter(spriteId),
                                                      int32_t(fitWidth), int32_t(fitHeight));
        if (smaller) {
            smaller->SetAssetKey(m_assetKey);
            smaller->SetRefCounted();
            dictionary->SetDefinition(smaller->GetId(), smaller);
            if (!linkageName.IsEmpty()) dictionary->SetExportName(linkageName, smaller->GetId());
            VQRenderSpriteDef* sprite =
                smaller->CreateWrapperSprite(dictionary, spriteId, name, linkageName, bounds, targetRect, false);
            Unlock();
            return sprite;
        }
    }
    // The wrapper shape: one clipped bitmap fill over the bitmap's bounds.
    const int32_t shapeId = dictionary->FindFreeIdAfter(spriteId);
    auto* shape = new VQRenderShapeDef(shapeId, m_bounds, dictionary);
    shape->SetRefCounted();
    shape->SetAssetKey(m_assetKey | kDerivedAssetBit);
    auto* fill = new VQFillStyleBitmap;
    fill->SetBitmapDef(this);
    fill->SetBitmapId(uint32_t(m_id));
    fill->SetMatrix(VQRenderMatrix(20 << 16, 0, 0, 20 << 16, -10 * w, -10 * h));
    fill->SetFillType(0x41);
    shape->AddFillStyle(1, fill);
    const VQPoint corners[4] = {VQPoint(m_bounds.right, m_bounds.bottom), VQPoint(m_bounds.left, m_bounds.bottom),
                                VQPoint(m_bounds.left, m_bounds.top), VQPoint(m_bounds.right, m_bounds.top)};
    const int32_t first = shape->AddPoints(corners, 4);
    for (int i = 0; i < 4; ++i) {
        VQRenderEdge edge;
        edge.start = uint32_t(first + i);
        edge.end = uint32_t(first + (i + 1) % 4);
        edge.fill1 = 0;
        shape->AddEdgeRecord(edge);
    }
    shape->EndShape();
    shape->SetBounds(m_bounds);
    shape->EncodeTagBody();
    dictionary->SetDefinition(shapeId, shape);

    auto* sprite = new VQRenderSpriteDef(spriteId, 1, dictionary);
    sprite->SetRefCounted();
    sprite->SetLinkageName(name);
    sprite->SetAssetKey(shape->GetAssetKey());
    auto* place = new VQRenderPlaceObject(shapeId, 1, VQRenderMatrix());
    place->SetRefCounted();
    place->SetPlaceFlags(VQRenderPlaceObject::flagHasCharacter | VQRenderPlaceObject::flagHasMatrix |
                         VQRenderPlaceObject::flagHasName);
    place->SetInstanceName(name);
    place->SetClipDepth(-16385);
    if (!targetRect.IsEmpty() && targetRect.right > targetRect.left && targetRect.bottom > targetRect.top) {
        const float l = float(targetRect.right - targetRect.left) / 20, m = float(targetRect.bottom - targetRect.top) / 20;
        if (l < float(w) || m < float(h)) {
            const float scale = float(w) / float(h) < l / m ? m / float(h) : l / float(w);
            VQRenderMatrix& matrix = place->Matrix();
            matrix.a = matrix.d = int32_t(scale * 65536.0f);
        }
    }
    sprite->AddControlTag(place);
    VQRect mapped;
    place->GetMatrix().TransformRect(mapped, m_bounds);
    sprite->SetBounds(mapped);
    dictionary->SetDefinition(spriteId, sprite);
    Unlock();
    return sprite;
}

VQRenderJPEGTableDef::VQRenderJPEGTableDef() { m_tagCode = kTagCode; }

void VQRenderJPEGTableDef::Serialize(VQArchive& archive) {
    if (archive.IsLoading()) {
        m_tagCode = kTagCode;
        ReadTagBody(archive);
        return;
    }
    if (!m_tagBody.empty()) archive.Write(m_tagBody.data(), uint32_t(m_tagBody.size()));
}

VQRenderDefinition* VQRenderJPEGTableDef::Clone() const {
    auto* copy = new VQRenderJPEGTableDef;
    copy->CopyBase(*this);
    copy->SetRefCounted();
    return copy;
}
