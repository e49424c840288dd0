#pragma once
// VQRenderCodecAVVideo: a video decoder of libavcodec behind VQRenderCodecVideo. Each
// frame's encoded bytes go to the decoder (padded, see VQAVDecoder); the picture is
// converted by libswscale into 32-bit pixels (blue in bits 0-7, green 8-15, red 16-23,
// alpha 24-31) and written upright into the bitmap's lanes as values 0..255. Only the
// part of the picture that fits the bitmap is written; a picture smaller than the bitmap
// leaves the rest as it was.

#include <vector>

#include "media/codecs/VQAVDecoder.h"
#include "media/codecs/VQRenderCodecVideo.h"

struct SwsContext;

class VQRenderCodecAVVideo : public VQRenderCodecVideo {
public:
    ~VQRenderCodecAVVideo() override;

    void Close() override;
    bool Open() override;
    VQRect DecodeFrame(const VQRenderVideoFrame* frame, int32_t frameNumber) override;

protected:
    // The AVCodecID to open and the settings to open it with.
    virtual int GetCodecId() const = 0;
    virtual VQAVDecoder::Settings GetSettings() const { return {}; }
    // Whether the picture's alpha counts: when it does and some pixel is not opaque, the
    // bitmap is marked transparent and premultiplied; otherwise it is marked opaque.
    virtual bool UsesAlpha() const { return false; }

private:
    bool ConvertPicture(const struct AVFrame* picture);
    void WriteBitmap();

    VQAVDecoder m_decoder;
    SwsContext* m_scaler = nullptr;
    std::vector<uint32_t> m_pixels;  // the converted picture, rows m_stride pixels apart
    int m_stride = 0;
};
