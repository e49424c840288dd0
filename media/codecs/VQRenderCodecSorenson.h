#pragma once
// VQRenderCodecSorenson: Sorenson H.263 video (codec id 2, FFmpeg's FLV1). The picture
// size comes from each frame's header.

#include "media/codecs/VQRenderCodecAVVideo.h"

class VQRenderCodecSorenson : public VQRenderCodecAVVideo {
protected:
    int GetCodecId() const override;
};
