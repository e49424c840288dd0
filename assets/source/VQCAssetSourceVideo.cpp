/*
 * Supplies the video-specific steps of a conversion that runs on a worker. Two definitions belong
 * together throughout: a video stream and the sprite that shows it, the sprite being the one bound
 * to the source's name. An import chooses an id for both and fills them with an empty stream and
 * its sprite; a re-import and the placing of the result find the pair again through the name and
 * reuse its ids. Missing frames or sound do not refuse a result, they add a message for the
 * author.
 */
#include "assets/source/VQCAssetSourceVideo.h"

#include "assets/conversion/VQConversionResults.h"
#include "assets/core/VQAssetStrings.h"
#include "assets/library/VQAssetPaths.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/text/VQPath.h"
#include "media/import/VQRenderCodecVideoConverter.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/timeline/VQRenderSpriteDef.h"
#include "swf/video/VQRenderVideoStreamDef.h"

VQ_IMPLEMENT_CLASS(VQCAssetSourceVideo, VQCAssetSource, VQCAssetSourceVideo::kClassId,
                   VQSchemaVersionable | VQCAssetSourceVideo::kVersion)

namespace {
// The sprite of the dictionary bound to name, when its first frame shows one video.
VQRenderSpriteDef* FindVideoSprite(VQRenderDictionary* dictionary, const VQString& name) {
    // The cast gives null both for an unbound name and for a definition that is no sprite, so
    // callers have one null case to handle.
    auto* sprite = VQDynamicCast<VQRenderSpriteDef>(dictionary->FindByName(name));
    return sprite && sprite->GetSingleVideo() ? sprite : nullptr;
}
}  // namespace

VQCAssetSourceVideo::VQCAssetSourceVideo() { m_kindText = VQAssetString(VQAssetText::kVideo); }

bool VQCAssetSourceVideo::StartVideoConversion(int32_t videoId, int32_t spriteId) {
    return StartConversion([&](VQRenderCodecVideoConverter& converter) {
        converter.SetSource(VQPathFromNative(GetNativePath()), VQRenderCodecVideoConverter::videoVP6,
                            int(m_videoQuality), VQRenderCodecVideoConverter::soundMP3, int(m_soundQuality));
        // The converter fills a dictionary of its own, under the ids the library gives.
        converter.SetTarget(nullptr, -1, videoId, spriteId);
        converter.SetSpriteName(VQAssetPathName(GetFilePath()));
        // A file cut short imports as far as it goes, and the author is told what it lacks.
        converter.SetKeepCutShort(true);
    });
}

bool VQCAssetSourceVideo::BeginImport(const VQString& path, VQRenderDictionary* dictionary, int32_t characterId) {
    const int32_t videoId = dictionary->FindFreeIdAfter(characterId);
    // The second search starts after videoId, which keeps the two ids apart although neither is in
    // the dictionary yet. With 20 passed in and the next ids free, the stream gets 21 and the
    // sprite 22.
    const int32_t spriteId = dictionary->FindFreeIdAfter(videoId);
    if (!StartVideoConversion(videoId, spriteId)) return false;
    VQRenderCodecVideoConverter& converter = GetConverter();
    const VQRenderVideoStreamDef* converting = converter.GetVideo();
    const VQRenderSpriteDef* convertingSprite = converter.GetSprite();
    // The empty definitions take their size, length and frame rate from the converter's own, so
    // without both there is nothing to build from. The running conversion is dropped before the
    // dictionary has been touched.
    if (!converting || !convertingSprite) {
        DropConversion();
        return false;
    }
    RecordImport(path, characterId);
    // Until the video is converted the library holds an empty stream of its size and
    // length, and a sprite that shows it at its frame rate.
    auto* video = new VQRenderVideoStreamDef(videoId, dictionary, converting->GetFrameCount(), converting->GetWidth(),
                                             converting->GetHeight());
    video->SetRefCounted();
    video->SetCodec(converting->GetCodec());
    video->SetAssetKey(m_sourceId);
    dictionary->SetDefinition(videoId, video);
    // The stream has to be complete before this call, which builds the sprite from it. The sprite
    // receives the dictionary and its id here, so there is no separate SetDefinition for it.
    VQRenderSpriteDef* sprite = video->CreateWrapperSprite(dictionary, spriteId, m_name, VQString(), VQRect(),
                                                           VQRect(), false);
    sprite->SetFrameRate(convertingSprite->GetFrameRate());
    sprite->SetAssetKey(m_sourceId);
    sprite->SetLinkageName(m_name);
    dictionary->SetExportName(m_name, spriteId);
    // The bounds are in twips, twenty to a pixel: a video 160 pixels wide gives a media rectangle
    // 3200 wide.
    const VQRect& bounds = video->GetBoundsField();
    SetMediaRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
    return true;
}

bool VQCAssetSourceVideo::BeginReImport(VQRenderDictionary* dictionary) {
    VQRenderSpriteDef* sprite = FindVideoSprite(dictionary, m_name);
    // Both existing ids are passed on, so whatever refers to the old stream or sprite by id
    // reaches the new one later.
    return sprite && StartVideoConversion(sprite->GetSingleVideo()->GetId(), sprite->GetId());
}

bool VQCAssetSourceVideo::HasResult(VQRenderCodecVideoConverter& converter) const {
    // Both are required because PlaceResult uses them without testing for null.
    return converter.GetVideo() && converter.GetSprite();
}

bool VQCAssetSourceVideo::PlaceResult(VQRenderCodecVideoConverter& converter, VQRenderDictionary* library) {
    VQRenderSpriteDef* held = FindVideoSprite(library, m_name);
    if (!held) return false;
    VQRenderVideoStreamDef* video = converter.GetVideo();
    VQRenderSpriteDef* sprite = converter.GetSprite();
    // The name is copied and both ids are read from held before the move begins, because the move
    // replaces the definitions they come from.
    const VQString exportName = held->GetExportName();
    VQMoveConvertedDefinitions({{video, held->GetSingleVideo()->GetId()}, {sprite, held->GetId()}}, library);
    NameResult(sprite, exportName);
    video->SetAssetKey(m_sourceId);
    // The message follows the placing, so an incomplete video is already in the library when the
    // author hears of it, and the result still counts as placed.
    if (converter.GetMissingFrames() > 0 || converter.IsSoundIncomplete()) {
        VQString text;
        text.Format(VQAssetString(VQAssetText::kVideoDataMissing).c_str(), m_name.c_str());
        VQGetConversionHandOver().ShowMessage(text, kConversionMessageIcon);
    }
    return true;
}

void VQCAssetSourceVideo::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kVersion);
        SerializeSource(ar);
        // The sound quality is stored before the video quality, and loading depends on that order:
        // qualities 1 and 4 swapped would load without an error.
        ar.WriteS32(int32_t(m_soundQuality));
        ar.WriteS32(int32_t(m_videoQuality));
        return;
    }
    if (ar.ReadU32() != kVersion) VQThrowArchiveException(VQArchiveException::badSchema);
    SerializeSource(ar);
    m_soundQuality = uint32_t(ar.ReadS32());
    m_videoQuality = uint32_t(ar.ReadS32());
}
