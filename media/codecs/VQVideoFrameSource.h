#pragma once
// VQVideoFrameSource: the frame bitmap of a placed video stream and the decoder that
// fills it, as a video display object uses them. Attaching a stream closes the decoder
// of the stream before, sizes the bitmap to the new stream and clears it to transparent
// (what shows until the first frame decodes, and for codecs without a decoder), then
// opens the decoder of the new codec. Showing a frame that does not follow the one shown
// last (a seek, a jump back) decodes from the key frame at or before it, so an inter
// frame is never drawn over the wrong picture.

#include <memory>

#include "foundation/geometry/VQRect.h"
#include "media/codecs/VQRenderCodecVideo.h"
#include "render/surface/VQRenderBitmap.h"
#include "swf/core/VQRenderServices.h"

class VQRenderVideoStreamDef;

class VQVideoFrameSource final : public VQRenderVideoSourceServices {
public:
    VQVideoFrameSource() = default;
    ~VQVideoFrameSource() override;
    VQVideoFrameSource(const VQVideoFrameSource&) = delete;
    VQVideoFrameSource& operator=(const VQVideoFrameSource&) = delete;

    // Attaches a stream (null detaches and frees the bitmap); false when it is the
    // stream already attached. The stream is referenced while attached.
    bool SetStream(VQRenderVideoStreamDef* stream) override;
    VQRenderVideoStreamDef* GetStream() const { return m_stream; }

    // Shows frame index and returns the rectangle of the bitmap it changed, in pixels;
    // empty when nothing changed (the frame shown already, no such frame, no decoder, a
    // frame that does not decode), the previous picture staying.
    VQRect ShowFrame(int index) override;
    // The frame the bitmap shows, -1 before the first.
    int GetFrameShown() const override { return m_shown; }
    bool HasDecoder() const override { return m_decoder != nullptr; }
    const VQRenderBitmap* GetPicture() const override { return m_bitmap.IsEmpty() ? nullptr : &m_bitmap; }

    VQRenderBitmap& GetBitmap() { return m_bitmap; }
    VQRenderCodecVideo* GetDecoder() const { return m_decoder.get(); }

private:
    // The key frame at or before index (frames without a header that says so count
    // as key frames only at 0).
    int FindKeyFrame(int index) const;
    // Decodes one frame; false when it does not decode.
    bool Decode(int index);

    VQRenderVideoStreamDef* m_stream = nullptr;  // referenced
    std::unique_ptr<VQRenderCodecVideo> m_decoder;
    VQRenderBitmap m_bitmap;
    int m_shown = -1;
};
