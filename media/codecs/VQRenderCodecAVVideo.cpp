/*
 * Turns encoded video frames into bitmap pixels. DecodeFrame sends the bytes to the decoder,
 * ConvertPicture brings the picture into a 32-bit buffer, and WriteBitmap copies from there into
 * the target bitmap. Open must have succeeded first; a failure at any stage leaves the bitmap's
 * pixels alone and returns an empty change.
 */
#include "media/codecs/VQRenderCodecAVVideo.h"

#include <algorithm>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "render/surface/VQRenderBitmap.h"
#include "swf/video/VQRenderVideoFrame.h"

VQRenderCodecAVVideo::~VQRenderCodecAVVideo() { Close(); }

bool VQRenderCodecAVVideo::Open() {
    Close();
    return m_decoder.Open(GetCodecId(), GetSettings());
}

void VQRenderCodecAVVideo::Close() {
    m_decoder.Close();
    sws_freeContext(m_scaler);
    m_scaler = nullptr;
    m_pixels.clear();
    m_pixels.shrink_to_fit();
}

bool VQRenderCodecAVVideo::ConvertPicture(const AVFrame* picture) {
    const int width = picture->width;
    const int height = picture->height;
    // The size comes from the stream, so it is checked before any buffer is sized by it.
    if (width <= 0 || height <= 0 || !VQRenderBitmap::IsSizeAllowed(width, height)) return false;
    // The context is reused while size and format stay the same; otherwise libswscale frees it and
    // makes another, so the old pointer must be replaced by the result.
    m_scaler = sws_getCachedContext(m_scaler, width, height, AVPixelFormat(picture->format), width, height,
                                    AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!m_scaler) return false;
    // libswscale writes rows in whole vector widths: each row is padded to 64 pixels and
    // one row more is kept, so no row of any width runs past the buffer.
    m_stride = (width + 63) & ~63;
    m_pixels.resize(size_t(m_stride) * size_t(height + 1));
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(m_pixels.data()), nullptr, nullptr, nullptr};
    int strides[4] = {m_stride * 4, 0, 0, 0};
    if (sws_scale(m_scaler, picture->data, picture->linesize, 0, height, planes, strides) != height) return false;
    m_decodedWidth = width;
    m_decodedHeight = height;
    return true;
}

void VQRenderCodecAVVideo::WriteBitmap() {
    const int width = std::min<int>(m_width, m_decodedWidth);
    const int height = std::min<int>(m_height, m_decodedHeight);
    bool transparent = false;
    for (int y = 0; y < height; ++y) {
        const uint32_t* from = m_pixels.data() + size_t(y) * size_t(m_stride);
        VQPixel* to = m_bitmap->GetRow(y);
        for (int x = 0; x < width; ++x) {
            uint32_t word = from[x];
            // The word 0x80FF4020 splits into blue 32, green 64, red 255 and alpha 128; without
            // UsesAlpha the alpha becomes 255.
            VQPixel pixel(uint16_t(word & 0xFF), uint16_t((word >> 8) & 0xFF), uint16_t((word >> 16) & 0xFF),
                          UsesAlpha() ? uint16_t(word >> 24) : uint16_t(255));
            if (pixel.a < 255) {
                transparent = true;
                PremultiplyPixel(pixel);
            }
            to[x] = pixel;
        }
    }
    m_bitmap->SetTransparency(transparent);
}

VQRect VQRenderCodecAVVideo::DecodeFrame(const VQRenderVideoFrame* frame, int32_t) {
    m_changed = VQRect();
    if (!m_bitmap || m_bitmap->IsEmpty() || !frame || frame->GetEncodedSize() <= 0) return m_changed;
    // WriteBitmap clips to m_width and m_height, so a bitmap that no longer matches them is set as
    // the target again first.
    if (m_width != m_bitmap->GetWidth() || m_height != m_bitmap->GetHeight()) SetTargetBitmap(m_bitmap);
    if (!m_decoder.Send(frame->GetData(), size_t(frame->GetEncodedSize()))) return m_changed;
    const AVFrame* picture = m_decoder.Receive();
    if (!picture || !ConvertPicture(picture)) return m_changed;
    WriteBitmap();
    m_changed = VQRect(0, 0, m_width, m_height);
    return m_changed;
}
