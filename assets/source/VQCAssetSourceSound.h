#pragma once
// VQCAssetSourceSound: an imported sound file (MP3, WAV, WMA, the sound of a video),
// converted into an MP3 (or ADPCM) sound definition on a worker thread. The import
// returns once the converter has reported progress: the library then holds an empty
// sound definition under the source's name, and the finished sound replaces it on the
// user-interface thread when the hand-over is drained.

#include "assets/source/VQCAssetSourceConverted.h"

class VQCAssetSourceSound : public VQCAssetSourceConverted<VQRenderCodecAudioConverter> {
    VQ_DECLARE_CLASS(VQCAssetSourceSound)
public:
    static constexpr int32_t kClassId = VQAssetClassId::kSourceSound;
    static constexpr uint32_t kVersion = 1;

    VQCAssetSourceSound();

    uint32_t GetQuality() const { return m_quality; }
    void SetQuality(uint32_t quality) { m_quality = quality; }

    void Serialize(VQArchive& archive) override;

private:
    // Starts the conversion of the full path into a sound of the id.
    bool StartSoundConversion(int32_t soundId);
    bool BeginImport(const VQString& path, VQRenderDictionary* dictionary, int32_t characterId) override;
    bool BeginReImport(VQRenderDictionary* dictionary) override;
    bool HasResult(VQRenderCodecAudioConverter& converter) const override;
    bool PlaceResult(VQRenderCodecAudioConverter& converter, VQRenderDictionary* library) override;

    uint32_t m_quality = kDefaultQuality;
};
