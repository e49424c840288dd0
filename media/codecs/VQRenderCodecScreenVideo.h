#pragma once
// VQRenderCodecScreenVideo: screen video (codec id 3, FFmpeg's screen-video decoder): a grid of
// zlib-compressed blocks, a block of size 0 keeping the previous picture's pixels.

#include "media/codecs/VQRenderCodecAVVideo.h"

class VQRenderCodecScreenVideo : public VQRenderCodecAVVideo {
protected:
    int GetCodecId() const override;
};
