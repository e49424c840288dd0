#pragma once
// VQCAssetMovieClip: a movie clip of the library (a sprite, or a whole movie kept
// embedded). It remembers the frame at which it looks largest, shown in previews and
// when it is placed, and the time of one of its frames.

#include "assets/core/VQCAsset.h"

class VQAssetRenderer;

class VQCAssetMovieClip : public VQCAsset {
    VQ_DECLARE_CLASS(VQCAssetMovieClip)
public:
    static constexpr int32_t kClassId = VQAssetClassId::kMovieClip;
    static constexpr uint32_t kVersion = 1;
    // The frames ChooseBestFrame examines at least (short clips) and at most (unless a
    // single timeline is longer).
    static constexpr int kFewFrames = 100;
    static constexpr int kManyFrames = 1000;

    VQCAssetMovieClip();

    int32_t GetBestArea() const { return m_bestArea; }
    int32_t GetBestFrame() const { return m_bestFrame; }
    // Milliseconds per frame in the thumbnail renderer.
    int64_t GetFrameTime() const { return m_frameTime; }
    // The number of frames ChooseBestFrame looks at for these counts.
    static int FramesToExamine(int largest, int total);
    // Plays the clip in the thumbnail renderer and keeps the frame at which it covers
    // the largest area (stopping at the first frame that changes nothing). False
    // without a renderer, a definition or a timeline.
    bool ChooseBestFrame();
    // The frames ChooseBestFrame advanced in its last run.
    int GetFramesExamined() const { return m_framesExamined; }

    void Serialize(VQArchive& archive) override;
    bool CreateWrapperSymbol(VQString& symbolName, int32_t first, int32_t second, VQObject* owner) override;
    VQPlayerMovieClip* CreateStageInstance(VQPresentationRenderer* renderer, const VQPoint* position,
                                           VQPlayerMovieClip* parentClip) override;
    void UpdateFromDefinition() override;
    void UpdateDescription() override;
    void GeneratePreview() override;

private:
    // The instance a preview shows, at the centre of the renderer's view; null when none.
    VQPlayerMovieClip* PlacePreviewInstance(VQAssetRenderer& renderer, const VQPoint& centre);
    // Ticks the renderer through the frames before the best one.
    void AdvanceToBestFrame(VQPresentationRenderer* renderer);

    int32_t m_bestArea = 0;
    int32_t m_bestFrame = 0;
    int32_t m_frameTime = 0;
    int m_framesExamined = 0;
};
