#pragma once
// VQRenderVideoStreamDef (DefineVideoStream, tag 60): an embedded video stream. Body
// after the header: u16 frame count, u16 width, u16 height, the flags byte (deblocking,
// smoothing), u8 codec (2 Sorenson H.263, 4 VP6, 5 VP6 with alpha). It indexes its
// VideoFrame tags by frame number; the tags belong to the timeline frames, and the index
// holds a reference on each, so a frame that leaves its timeline (a sprite replaced by a
// later one of the same id) stays readable.

#include <algorithm>
#include <vector>

#include "swf/core/VQRenderDefinition.h"

class VQRenderVideoFrame;

class VQRenderVideoStreamDef : public VQRenderDefinition {
    VQ_DECLARE_CLASS(VQRenderVideoStreamDef)
public:
    static constexpr int32_t kTagCode = 60;
    // Frame numbers are 16-bit.
    static constexpr int kMaxIndexedFrames = 65535;

    VQRenderVideoStreamDef();
    VQRenderVideoStreamDef(int32_t id, VQRenderDictionary* dictionary, int frameCount, int width, int height);
    ~VQRenderVideoStreamDef() override;

    uint8_t GetCodec() const { return m_codec; }
    void SetCodec(uint8_t codec) { m_codec = codec; }
    uint8_t GetVideoFlags() const { return m_videoFlags; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    // Null outside 0..count-1 or where no frame is known.
    VQRenderVideoFrame* GetFrame(int index) const;
    // The declared frame count, or more when frames were registered past it.
    int GetFrameCount() const { return std::max(m_frameCount, int(m_frames.size())); }
    // Indexes the tag under the frame number, growing the index.
    void SetFrame(VQRenderVideoFrame* frame, int frameNumber);
    // Indexes the tag and adds it to the sprite's frame of that number, after a placement
    // that moves the video to that ratio (for frames after the first).
    void AddFrameToTimeline(VQRenderVideoFrame* frame, int frameNumber, VQRenderSpriteDef* sprite);

    void Serialize(VQArchive& archive) override;
    VQRenderDefinition* Clone() const override;
    bool Render(VQRenderDisplayServices* displayObject, const VQRenderMatrix& matrix,
                const VQRenderColorTransform* colorTransform, bool clip, VQRasterFillStyle* clipChain,
                VQRasterFillStyle* maskStyle) override;
    VQRenderSpriteDef* CreateWrapperSprite(VQRenderDictionary* dictionary, int32_t spriteId, const VQString& name,
                                           const VQString& linkageName, const VQRect& bounds, const VQRect& targetRect,
                                           bool downscale) override;
    void ApplyIdRemap(const VQMapDWordToDWord& idMap) override;

private:
    void UpdateBounds();

    uint8_t m_codec = 0;
    uint8_t m_videoFlags = 0;
    // The index holds only as many entries as the highest registered frame needs: the
    // declared count costs nothing until frames arrive.
    int m_frameCount = 0;
    std::vector<VQRenderVideoFrame*> m_frames;  // referenced
    int m_height = 0;
    int m_width = 0;
};
