#include "assets/source/VQCAssetSourceVideo.h"

#include "assets/conversion/VQConversionResults.h"
#include "assets/conversion/VQVideoConversion.h"
#include "assets/core/VQAssetStrings.h"
#include "assets/library/VQAssetPaths.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/text/VQPath.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/timeline/VQRenderSpriteDef.h"
#include "swf/video/VQRenderVideoStreamDef.h"

VQ_IMPLEMENT_CLASS(VQCAssetSourceVideo, VQCAssetSource, VQCAssetSourceVideo::kClassId,
                   VQSchemaVersionable | VQCAssetSourceVideo::kVersion)

namespace {
// The sprite of the dictionary bound to name, when its first frame shows one video.
VQRenderSpriteDef* FindVideoSprite(VQRenderDictionary* dictionary, const VQString& name) {
    auto* sprite = VQDynamicCast<VQRenderSpriteDef>(dictionary->FindByName(name));
    return sprite && sprite->GetSingleVideo() ? sprite : nullptr;
}
}  // namespace

VQCAssetSourceVideo::VQCAssetSourceVideo() { m_kindText = VQAssetString(VQAssetText::kVideo); }

VQCAssetSourceVideo::~VQCAssetSourceVideo() {
    m_conversion.reset();
    if (m_target) m_target->Release();
}

int VQCAssetSourceVideo::ProbeFile(const VQString& path) {
    VQRenderCodecVideoConverter converter;
    return converter.ProbeFile(path);
}

bool VQCAssetSourceVideo::StartConversion(int32_t videoId, int32_t spriteId) {
    VQConversionHandOver& handOver = VQGetConversionHandOver();
    auto conversion = std::make_unique<VQVideoConversion>(handOver);
    VQRenderCodecVideoConverter& converter = conversion->GetConverter();
    converter.SetSource(VQPathFromNative(GetNativePath()), VQRenderCodecVideoConverter::videoVP6, int(m_videoQuality),
                        VQRenderCodecVideoConverter::soundMP3, int(m_soundQuality));
    // The converter fills a dictionary of its own, under the ids the library gives.
    converter.SetTarget(nullptr, -1, videoId, spriteId);
    converter.SetSpriteName(VQAssetPathName(GetFilePath()));
    // A file cut short imports as far as it goes, and the author is told what it lacks.
    converter.SetKeepCutShort(true);
    m_progress = 0;
    if (!VQBeginConversion(conversion, handOver)) return false;
    m_conversion = std::move(conversion);
    return true;
}

void VQCAssetSourceVideo::Adopt(VQRenderDictionary* dictionary) {
    dictionary->AddRef();
    m_target = dictionary;
    m_conversion->SetProgressHandler([this](int percent) { OnProgress(percent); });
    m_conversion->SetFinishedHandler([this](bool succeeded) { OnFinished(succeeded); });
    m_conversion->Resume();
}

bool VQCAssetSourceVideo::ImportFile(const VQString& path, VQRenderDictionary* dictionary, int32_t characterId) {
    SetFilePath(path);
    if (!dictionary || m_conversion) return false;
    const int32_t videoId = dictionary->FindFreeIdAfter(characterId);
    const int32_t spriteId = dictionary->FindFreeIdAfter(videoId);
    if (!StartConversion(videoId, spriteId)) return false;
    VQRenderCodecVideoConverter& converter = m_conversion->GetConverter();
    const VQRenderVideoStreamDef* converting = converter.GetVideo();
    const VQRenderSpriteDef* convertingSprite = converter.GetSprite();
    if (!converting || !convertingSprite) {
        m_conversion.reset();
        return false;
    }
    VQCAssetSource::ImportFile(path, nullptr, characterId);
    // Until the video is converted the library holds an empty stream of its size and
    // length, and a sprite that shows it at its frame rate.
    auto* video = new VQRenderVideoStreamDef(videoId, dictionary, converting->GetFrameCount(), converting->GetWidth(),
                                             converting->GetHeight());
    video->SetRefCounted();
    video->SetCodec(converting->GetCodec());
    video->SetAssetKey(m_sourceId);
    dictionary->SetDefinition(videoId, video);
    VQRenderSpriteDef* sprite = video->CreateWrapperSprite(dictionary, spriteId, m_name, VQString(), VQRect(),
                                                           VQRect(), false);
    sprite->SetFrameRate(convertingSprite->GetFrameRate());
    sprite->SetAssetKey(m_sourceId);
    sprite->SetLinkageName(m_name);
    dictionary->SetExportName(m_name, spriteId);
    const VQRect& bounds = video->GetBoundsField();
    SetMediaRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
    Adopt(dictionary);
    return true;
}

bool VQCAssetSourceVideo::ReImport(VQRenderDictionary* dictionary) {
    if (!dictionary || m_conversion) return false;
    VQRenderSpriteDef* sprite = FindVideoSprite(dictionary, m_name);
    if (!sprite) return false;
    // The old video stays in the library until the new one is finished.
    if (!StartConversion(sprite->GetSingleVideo()->GetId(), sprite->GetId())) return false;
    RefreshFileStatus(static_cast<VQUndoObject*>(this));
    Adopt(dictionary);
    return true;
}

void VQCAssetSourceVideo::OnProgress(int percent) {
    m_progress = percent;
    if (m_progressCallback) m_progressCallback(m_progressContext, percent);
}

void VQCAssetSourceVideo::OnFinished(bool succeeded) {
    // Joins the worker, which ended with the post that called here.
    std::unique_ptr<VQVideoConversion> conversion = std::move(m_conversion);
    VQRenderDictionary* dictionary = std::exchange(m_target, nullptr);
    VQRenderCodecVideoConverter& converter = conversion->GetConverter();
    VQRenderVideoStreamDef* video = converter.GetVideo();
    VQRenderSpriteDef* sprite = converter.GetSprite();
    VQConversionHandOver& handOver = VQGetConversionHandOver();
    if (!succeeded || !video || !sprite) {
        handOver.ShowMessage(VQConversionFailureText(VQAssetPathName(GetFilePath()), conversion->GetError()),
                             kConversionMessageIcon);
    } else if (VQRenderSpriteDef* held = FindVideoSprite(dictionary, m_name)) {
        // Nothing to fill when the import was undone meanwhile (the name is unbound).
        const VQString exportName = held->GetExportName();
        VQMoveConvertedDefinitions({{video, held->GetSingleVideo()->GetId()}, {sprite, held->GetId()}}, dictionary);
        sprite->SetExportNameField(exportName);
        sprite->SetLinkageName(m_name);
        sprite->SetAssetKey(m_sourceId);
        video->SetAssetKey(m_sourceId);
        if (converter.GetMissingFrames() > 0 || converter.IsSoundIncomplete()) {
            VQString text;
            text.Format(VQAssetString(VQAssetText::kVideoDataMissing).c_str(), m_name.c_str());
            handOver.ShowMessage(text, kConversionMessageIcon);
        }
        if (VQCAsset* asset = FindOwnAsset()) {
            asset->UpdateDescription();
            asset->GeneratePreview();
        }
    }
    conversion.reset();
    dictionary->Release();
    OnProgress(100);
}

void VQCAssetSourceVideo::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kVersion);
        SerializeSource(ar);
        ar.WriteS32(int32_t(m_soundQuality));
        ar.WriteS32(int32_t(m_videoQuality));
        return;
    }
    if (ar.ReadU32() != kVersion) VQThrowArchiveException(VQArchiveException::badSchema);
    SerializeSource(ar);
    m_soundQuality = uint32_t(ar.ReadS32());
    m_videoQuality = uint32_t(ar.ReadS32());
}
