#pragma once
// VQCAssetSourceSound: an imported sound file (MP3, WAV, WMA, the sound of a video),
// converted into an MP3 (or ADPCM) sound definition on a worker thread. The import
// returns once the converter has reported progress: the library then holds an empty
// sound definition under the source's name, and the finished sound replaces it on the
// user-interface thread when the hand-over is drained.

#include <memory>

#include "assets/source/VQCAssetSource.h"

class VQSoundConversion;

class VQCAssetSourceSound : public VQCAssetSource {
    VQ_DECLARE_CLASS(VQCAssetSourceSound)
public:
    static constexpr int32_t kClassId = VQAssetClassId::kSourceSound;
    static constexpr uint32_t kVersion = 1;
    // 22050 Hz at 32000 bits a second.
    static constexpr uint32_t kDefaultQuality = 2;

    VQCAssetSourceSound();
    // Stops a running conversion and waits for its worker.
    ~VQCAssetSourceSound() override;

    uint32_t GetQuality() const { return m_quality; }
    void SetQuality(uint32_t quality) { m_quality = quality; }
    // What the audio converter finds in the file (its probe flags; 0 when it cannot
    // open it).
    static int ProbeFile(const VQString& path);

    // True from the start of a conversion until its result is in the library.
    bool IsImporting() const override { return m_conversion != nullptr; }
    bool ImportFile(const VQString& path, VQRenderDictionary* dictionary, int32_t characterId) override;
    bool ReImport(VQRenderDictionary* dictionary) override;
    void Serialize(VQArchive& archive) override;

private:
    // Starts the conversion of the full path into a sound of the id; true when the
    // converter reported (the worker is parked until Adopt).
    bool StartConversion(int32_t soundId);
    // Takes the running conversion into the source: its reports now reach the source.
    void Adopt(VQRenderDictionary* dictionary);
    void OnProgress(int percent);
    void OnFinished(bool succeeded);

    uint32_t m_quality = kDefaultQuality;
    std::unique_ptr<VQSoundConversion> m_conversion;
    // The dictionary the running conversion's result goes to (referenced).
    VQRenderDictionary* m_target = nullptr;
    // The id the sound takes in the converter's dictionary.
    int32_t m_convertedId = -1;
};
