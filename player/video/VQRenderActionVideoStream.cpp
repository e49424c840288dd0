/*
 * Shows the video frame selected by the placement's ratio. SetDefinition obtains a source from the
 * media hooks, gives it the stream and shows the first picture; ApplyPlaceObject then moves it
 * along. Both go through ShowRatioFrame, and the accessors answer from the same source, or with
 * null, -1 or false without one.
 */
#include "player/video/VQRenderActionVideoStream.h"

#include "player/core/VQRenderer.h"
#include "script/value/VQActionHeap.h"
#include "swf/core/VQRenderServices.h"
#include "swf/video/VQRenderVideoStreamDef.h"

VQRenderActionVideoStream::VQRenderActionVideoStream(VQRenderer* player)
    : VQPlayerDisplayObject(kActionVideoStream, player) {}

VQRenderActionVideoStream* VQRenderActionVideoStream::Create(VQRenderer* player, VQRenderActionButton* parent,
                                                             const VQRenderPlaceObject& placement,
                                                             VQRenderDictionary* dictionary) {
    auto* video = VQGetActionHeap().Adopt(new VQRenderActionVideoStream(player), player);
    video->InitFromPlacement(parent, placement, dictionary);
    return video;
}

VQRenderActionVideoStream::~VQRenderActionVideoStream() { VQRenderActionVideoStream::Clear(); }

void VQRenderActionVideoStream::Clear() {
    // The decoder closes and the picture goes before the definition is let go.
    m_source.reset();
    VQPlayerDisplayObject::Clear();
}

bool VQRenderActionVideoStream::SetDefinition(VQRenderDefinition* definition) {
    if (!VQPlayerDisplayObject::SetDefinition(definition)) return false;
    auto* stream = VQDynamicCast<VQRenderVideoStreamDef>(definition);
    if (!stream) {
        // A definition that is not a video stream is still accepted. The source is detached from
        // its old stream but kept for a later one.
        if (m_source) m_source->SetStream(nullptr);
        return true;
    }
    if (!m_source)
        if (VQRenderMediaHooks* hooks = VQRenderMediaHooks::Get()) m_source = hooks->CreateVideoSource();
    if (!m_source) return true;
    m_source->SetStream(stream);
    // The placement that attaches the stream redraws the instance itself.
    ShowRatioFrame();
    return true;
}

void VQRenderActionVideoStream::ApplyPlaceObject(const VQRenderPlaceObject& placement,
                                                 VQRenderDefinition* replacement) {
    // The old ratio must be read before the base call takes over the new placement. Going from 4
    // to 5 shows frame 5, while a placement that leaves 4 in force neither decodes nor redraws.
    const uint16_t before = m_placement.GetRatio();
    VQPlayerDisplayObject::ApplyPlaceObject(placement, replacement);
    if (m_placement.GetRatio() == before || !ShowRatioFrame()) return;
    // The picture changed under a cached drawing of it.
    if (DrawsThroughCache()) OnTransformChanged(false);
    Invalidate(false);
}

bool VQRenderActionVideoStream::ShowRatioFrame() {
    // An empty result from ShowFrame counts as an unchanged picture, which spares the caller a
    // redraw.
    return m_source && !m_source->ShowFrame(m_placement.GetRatio()).IsEmpty();
}

const VQRenderBitmap* VQRenderActionVideoStream::GetVideoFrame() { return m_source ? m_source->GetPicture() : nullptr; }

int VQRenderActionVideoStream::GetFrameShown() const { return m_source ? m_source->GetFrameShown() : -1; }

bool VQRenderActionVideoStream::HasDecoder() const { return m_source && m_source->HasDecoder(); }
