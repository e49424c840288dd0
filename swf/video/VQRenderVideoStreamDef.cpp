#include "swf/video/VQRenderVideoStreamDef.h"

#include "foundation/archive/VQArchive.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/core/VQRenderDrawingHooks.h"
#include "swf/timeline/VQRenderPlaceObject.h"
#include "swf/timeline/VQRenderSpriteDef.h"
#include "swf/video/VQRenderVideoFrame.h"

VQ_IMPLEMENT_CLASS(VQRenderVideoStreamDef, VQRenderDefinition, VQRenderVideoStreamDef::kTagCode, VQSchemaDefault)

VQRenderVideoStreamDef::VQRenderVideoStreamDef() { m_tagCode = kTagCode; }

VQRenderVideoStreamDef::VQRenderVideoStreamDef(int32_t id, VQRenderDictionary* dictionary, int frameCount, int width,
                                               int height)
    : VQRenderVideoStreamDef() {
    m_id = id;
    m_dictionary = dictionary;
    m_width = width;
    m_height = height;
    m_frameCount = std::clamp(frameCount, 0, kMaxIndexedFrames);
    UpdateBounds();
}

VQRenderVideoStreamDef::~VQRenderVideoStreamDef() {
    for (VQRenderVideoFrame* frame : m_frames)
        if (frame) frame->Release();
}

void VQRenderVideoStreamDef::UpdateBounds() { m_bounds = VQRect(0, 0, 20 * m_width, 20 * m_height); }

VQRenderVideoFrame* VQRenderVideoStreamDef::GetFrame(int index) const {
    return index >= 0 && index < int(m_frames.size()) ? m_frames[size_t(index)] : nullptr;
}

void VQRenderVideoStreamDef::SetFrame(VQRenderVideoFrame* frame, int frameNumber) {
    if (frameNumber < 0 || frameNumber > kMaxIndexedFrames) return;
    if (size_t(frameNumber) >= m_frames.size()) m_frames.resize(size_t(frameNumber) + 1, nullptr);
    VQRenderVideoFrame*& slot = m_frames[size_t(frameNumber)];
    if (frame == slot) return;
    if (frame) frame->AddRef();
    if (slot) slot->Release();
    slot = frame;
}

void VQRenderVideoStreamDef::AddFrameToTimeline(VQRenderVideoFrame* frame, int frameNumber, VQRenderSpriteDef* sprite) {
    SetFrame(frame, frameNumber);
    if (!sprite || !frame) return;
    sprite->SetCurrentFrame(frameNumber);
    if (frameNumber > 0) {
        auto* move = new VQRenderPlaceObject;
        move->SetRefCounted();
        move->SetPlaceFlags(VQRenderPlaceObject::flagMove | VQRenderPlaceObject::flagHasRatio);
        move->SetRatio(frameNumber);
        move->SetDepth(1);
        move->ClearClipActionsReference();
        sprite->AddControlTag(move);
    }
    sprite->AddControlTag(frame);
}

void VQRenderVideoStreamDef::Serialize(VQArchive& archive) {
    SerializeHeader(archive);
    if (archive.IsLoading()) {
        m_tagCode = kTagCode;
        for (VQRenderVideoFrame* frame : m_frames)
            if (frame) frame->Release();
        m_frames.clear();
        m_frameCount = archive.ReadU16();
        m_width = archive.ReadU16();
        m_height = archive.ReadU16();
        m_videoFlags = archive.ReadU8();
        m_codec = archive.ReadU8();
        UpdateBounds();
        return;
    }
    archive.WriteU16(uint16_t(GetFrameCount()));
    archive.WriteU16(uint16_t(m_width));
    archive.WriteU16(uint16_t(m_height));
    archive.WriteU8(m_videoFlags);
    archive.WriteU8(m_codec);
}

VQRenderDefinition* VQRenderVideoStreamDef::Clone() const {
    auto* copy = new VQRenderVideoStreamDef;
    copy->CopyBase(*this);
    copy->m_codec = m_codec;
    copy->m_videoFlags = m_videoFlags;
    copy->m_width = m_width;
    copy->m_height = m_height;
    copy->m_frameCount = GetFrameCount();  // the frames register again from the timeline
    copy->SetRefCounted();
    return copy;
}

bool VQRenderVideoStreamDef::Render(VQRenderDisplayServices* displayObject, const VQRenderMatrix& matrix,
                                    const VQRenderColorTransform* colorTransform, bool, VQRasterFillStyle* clipChain,
                                    VQRasterFillStyle*) {
    if (VQRenderDrawingHooks* hooks = VQRenderDrawingHooks::Get())
        hooks->RenderVideo(*this, displayObject, matrix, colorTransform, clipChain);
    return true;
}

VQRenderSpriteDef* VQRenderVideoStreamDef::CreateWrapperSprite(VQRenderDictionary* dictionary, int32_t spriteId,
                                                               const VQString& name, const VQString&,
                                                               const VQRect&, const VQRect& targetRect, bool) {
    if (!dictionary) return nullptr;
    auto* sprite = new VQRenderSpriteDef(spriteId, GetFrameCount(), dictionary);
    sprite->SetRefCounted();
    sprite->SetLinkageName(name);
    sprite->SetAssetKey(m_assetKey | kDerivedAssetBit);

    auto* place = new VQRenderPlaceObject(m_id, 1, VQRenderMatrix());
    place->SetRefCounted();
    place->SetPlaceFlags(VQRenderPlaceObject::flagHasCharacter | VQRenderPlaceObject::flagHasMatrix |
                         VQRenderPlaceObject::flagHasName);
    place->SetInstanceName(name);
    place->SetClipDepth(-16385);
    place->ClearClipActionsReference();
    if (!targetRect.IsEmpty() && targetRect.right > targetRect.left && targetRect.bottom > targetRect.top &&
        m_width > 0 && m_height > 0) {
        float l = float(targetRect.right - targetRect.left) / 20.0f;
        float m = float(targetRect.bottom - targetRect.top) / 20.0f;
        if (l < float(m_width) || m < float(m_height)) {
            float s = (l / m > float(m_width) / float(m_height)) ? m / float(m_height) : l / float(m_width);
            int32_t scale = int32_t(s * 65536.0f);
            place->Matrix().a = place->Matrix().d = scale;
        }
    }
    VQRect mapped;
    place->GetMatrix().TransformRect(mapped, m_bounds);
    sprite->SetBounds(mapped);
    sprite->SetCurrentFrame(0);
    sprite->AddControlTag(place);
    if (!m_frames.empty() && m_frames[0]) sprite->AddControlTag(m_frames[0]);
    for (size_t i = 1; i < m_frames.size(); ++i) {
        if (!m_frames[i]) continue;
        sprite->SetCurrentFrame(int(i));
        auto* move = new VQRenderPlaceObject;
        move->SetRefCounted();
        move->SetPlaceFlags(VQRenderPlaceObject::flagMove | VQRenderPlaceObject::flagHasRatio);
        move->SetRatio(int32_t(i));
        move->SetDepth(1);
        move->ClearClipActionsReference();
        sprite->AddControlTag(move);
        sprite->AddControlTag(m_frames[i]);
    }
    dictionary->SetDefinition(spriteId, sprite);
    return sprite;
}

void VQRenderVideoStreamDef::ApplyIdRemap(const VQMapDWordToDWord& idMap) { VQRenderDefinition::ApplyIdRemap(idMap); }
