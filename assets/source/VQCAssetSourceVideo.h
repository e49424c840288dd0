#pragma once
// VQCAssetSourceVideo: an imported video file (AVI, WMV/ASF, MP4), converted on a
// worker thread into a video stream definition and a sprite that plays it with its
// sound. The import returns once the converter has reported progress: the library then
// holds an empty stream and sprite of the video's size, length and frame rate under
// the source's name, and the finished ones replace them on the user-interface thread
// when the hand-over is drained.

#include "assets/source/VQCAssetSourceConverted.h"

class VQCAssetSourceVideo : public VQCAssetSourceConverted<VQRenderCodecVideoConverter> {
    VQ_DECLARE_CLASS(VQCAssetSourceVideo)
public:
    static constexpr int32_t kClassId = VQAssetClassId::kSourceVideo;
    static constexpr uint32_t kVersion = 1;

    VQCAssetSourceVideo();

    uint32_t GetSoundQuality() const { return m_soundQuality; }
    void SetSoundQuality(uint32_t quality) { m_soundQuality = quality; }
    uint32_t GetVideoQuality() const { return m_videoQuality; }
    void SetVideoQuality(uint32_t quality) { m_videoQuality = quality; }

    void Serialize(VQArchive& archive) override;

private:
    bool StartVideoConversion(int32_t videoId, int32_t spriteId);
    bool BeginImport(const VQString& path, VQRenderDictionary* dictionary, int32_t characterId) override;
    bool BeginReImport(VQRenderDictionary* dictionary) override;
    bool HasResult(VQRenderCodecVideoConverter& converter) const override;
    bool PlaceResult(VQRenderCodecVideoConverter& converter, VQRenderDictionary* library) override;

    uint32_t m_soundQuality = kDefaultQuality;
    uint32_t m_videoQuality = kDefaultQuality;
};
