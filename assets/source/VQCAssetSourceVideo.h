#pragma once
// VQCAssetSourceVideo: an imported video file (AVI, WMV/ASF, MP4), converted on a
// worker thread into a video stream definition and a sprite that plays it with its
// sound. The import returns once the converter has reported progress: the library then
// holds an empty stream and sprite of the video's size, length and frame rate under
// the source's name, and the finished ones replace them on the user-interface thread
// when the hand-over is drained.

#include <memory>

#include "assets/source/VQCAssetSource.h"

class VQVideoConversion;

class VQCAssetSourceVideo : public VQCAssetSource {
    VQ_DECLARE_CLASS(VQCAssetSourceVideo)
public:
    static constexpr int32_t kClassId = VQAssetClassId::kSourceVideo;
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kDefaultQuality = 2;

    VQCAssetSourceVideo();
    // Stops a running conversion and waits for its worker.
    ~VQCAssetSourceVideo() override;

    uint32_t GetSoundQuality() const { return m_soundQuality; }
    void SetSoundQuality(uint32_t quality) { m_soundQuality = quality; }
    uint32_t GetVideoQuality() const { return m_videoQuality; }
    void SetVideoQuality(uint32_t quality) { m_videoQuality = quality; }
    // What the video converter finds in the file (its probe flags; 0 when it cannot
    // open it).
    static int ProbeFile(const VQString& path);

    // True from the start of a conversion until its result is in the library.
    bool IsImporting() const override { return m_conversion != nullptr; }
    bool ImportFile(const VQString& path, VQRenderDictionary* dictionary, int32_t characterId) override;
    bool ReImport(VQRenderDictionary* dictionary) override;
    void Serialize(VQArchive& archive) override;

private:
    bool StartConversion(int32_t videoId, int32_t spriteId);
    void Adopt(VQRenderDictionary* dictionary);
    void OnProgress(int percent);
    void OnFinished(bool succeeded);

    uint32_t m_soundQuality = kDefaultQuality;
    uint32_t m_videoQuality = kDefaultQuality;
    std::unique_ptr<VQVideoConversion> m_conversion;
    // The dictionary the running conversion's result goes to (referenced).
    VQRenderDictionary* m_target = nullptr;
};
