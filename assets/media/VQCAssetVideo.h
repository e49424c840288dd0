#pragma once
// VQCAssetVideo: a video of the library (a sprite whose first frame shows one video
// stream, or the stream itself). It knows its duration, describes itself and is shown
// on a stage through the theme's media player actor.

#include "assets/core/VQCAsset.h"

class VQCAssetVideo : public VQCAsset {
    VQ_DECLARE_CLASS(VQCAssetVideo)
public:
    static constexpr int32_t kClassId = VQAssetClassId::kVideo;
    static constexpr uint32_t kVersion = 1;

    VQCAssetVideo();

    void Serialize(VQArchive& archive) override;
    VQPlayerMovieClip* CreateStageInstance(VQPresentationRenderer* renderer, const VQPoint* position,
                                           VQPlayerMovieClip* parentClip) override;
    // Milliseconds of the sprite's frames at its frame rate; 0 for a rate of 0.
    int32_t GetDuration() const override;
    void UpdateFromDefinition() override;
    void UpdateDescription() override;
    void GeneratePreview() override;
};
