/*
 * Places a video on a stage and derives its length, bounds and description from its definition.
 * Each method looks the definition up in the theme again instead of keeping a pointer; only the
 * bounds are copied, by UpdateFromDefinition. Placement takes one of two routes, depending on
 * whether the asset belongs to a theme.
 */
#include "assets/media/VQCAssetVideo.h"

#include "assets/core/VQAssetStrings.h"
#include "assets/media/VQAssetMediaSupport.h"
#include "assets/media/VQAssetMediaText.h"
#include "assets/media/VQCAssetImage.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "player/display/VQPlayerMovieClip.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "swf/timeline/VQRenderSpriteDef.h"
#include "swf/video/VQRenderVideoStreamDef.h"

VQ_IMPLEMENT_CLASS(VQCAssetVideo, VQCAsset, VQCAssetVideo::kClassId, VQSchemaVersionable | VQCAssetVideo::kVersion)

VQCAssetVideo::VQCAssetVideo() {
    m_type = VQAssetType::kVideo;
    m_kindText = VQAssetString(VQAssetMediaText::kVideo);
}

void VQCAssetVideo::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kVersion);
    } else if (ar.ReadU32() != kVersion) {
        VQThrowArchiveException(VQArchiveException::badSchema);
    }
    SerializeAsset(ar);
}

VQPlayerMovieClip* VQCAssetVideo::CreateStageInstance(VQPresentationRenderer* renderer, const VQPoint* position,
                                                      VQPlayerMovieClip*) {
    if (!renderer) return nullptr;
    // With a theme the video is shown inside the media player actor. Without one its own symbol is
    // placed directly, and a symbol that is no movie clip gives null.
    if (GetTheme()) return VQCreateMediaActor(*this, u"_VQMediaPlayer", renderer, position, m_symbolName);
    VQPlayerDisplayObject* placed = renderer->PlaceSymbol(m_symbolName, position, 100, 100);
    return placed && placed->IsMovieClip() ? static_cast<VQPlayerMovieClip*>(placed) : nullptr;
}

int32_t VQCAssetVideo::GetDuration() const {
    const auto* sprite = VQDynamicCast<VQRenderSpriteDef>(FindThemeDefinition());
    if (!sprite || sprite->GetFrameRate() == 0) return 0;
    // The rate is 8.8 fixed point: frames x 256 x 1000 / rate milliseconds.
    return int32_t(int64_t(sprite->GetFrameCount()) * 256000 / sprite->GetFrameRate());
}

void VQCAssetVideo::UpdateFromDefinition() {
    // Cleared first, so that a video without a symbol name or definition ends with an empty
    // rectangle and not with stale bounds.
    m_mediaRect = VQRect();
    if (m_symbolName.IsEmpty()) return;
    if (VQRenderDefinition* definition = FindThemeDefinition()) definition->GetBounds(m_mediaRect);
}

void VQCAssetVideo::UpdateDescription() {
    const auto* sprite = VQDynamicCast<VQRenderSpriteDef>(FindThemeDefinition());
    const VQRenderVideoStreamDef* stream = sprite ? sprite->GetSingleVideo() : nullptr;
    // A definition that is not a sprite, or a sprite without a single video, leaves the present
    // description as it is.
    if (!stream) return;
    // A sprite of rate 0 has no duration (and divides by nothing).
    const int64_t seconds =
        sprite->GetFrameRate() > 0 ? int64_t(sprite->GetFrameCount()) * 256 / sprite->GetFrameRate() : 0;
    VQString text;
    text.Format(VQAssetString(VQAssetMediaText::kVideoDetails).c_str(), VQFormatMediaDuration(seconds).c_str(),
                stream->GetFrameCount(), stream->GetWidth(), stream->GetHeight());
    SetDescription(text);
}

void VQCAssetVideo::GeneratePreview() {
    // Tested before the base class is called, so without a renderer nothing at all is changed.
    if (!VQThumbnailRendererOf(this)) return;
    VQCAsset::GeneratePreview();
    VQGenerateStillPreview(*this);
}
