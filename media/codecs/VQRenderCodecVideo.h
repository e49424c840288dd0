#pragma once
// VQRenderCodecVideo: the video decoder that a video display object drives frame by
// frame into its frame bitmap. The display object makes one with Create from the
// stream's codec id, gives it the bitmap (SetTargetBitmap), opens it, and decodes each
// frame to show; DecodeFrame returns the rectangle of the bitmap that changed, in
// pixels, or the empty rectangle when nothing did (no bitmap, a frame that does not
// decode). A frame that does not decode leaves the bitmap as it was.

#include <cstdint>
#include <memory>

#include "foundation/geometry/VQRect.h"

class VQRenderBitmap;
class VQRenderVideoFrame;

class VQRenderCodecVideo {
public:
    // Codec ids of DefineVideoStream.
    enum Codec : int {
        kCodecSorenson = 2,
        kCodecScreenVideo = 3,
        kCodecVP6 = 4,
        kCodecVP6Alpha = 5,
    };
    // Option bit 0: the stream carries an alpha plane (VP6 only).
    static constexpr int32_t kOptionAlpha = 1;

    VQRenderCodecVideo() = default;
    virtual ~VQRenderCodecVideo() = default;
    VQRenderCodecVideo(const VQRenderCodecVideo&) = delete;
    VQRenderCodecVideo& operator=(const VQRenderCodecVideo&) = delete;

    // The decoder for a codec id, or null for a codec that has none.
    static std::unique_ptr<VQRenderCodecVideo> Create(int codecId);
    // Whether a frame of the codec stands alone (decodes without the frames before it),
    // read from its header; false when the header cannot be read.
    static bool IsKeyFrame(int codecId, const uint8_t* data, int32_t size);

    virtual void Close() {}
    virtual bool Open() { return true; }
    virtual VQRect DecodeFrame(const VQRenderVideoFrame* frame, int32_t frameNumber);

    // The bitmap the pictures go into (not owned); its size is the picture's size.
    void SetTargetBitmap(VQRenderBitmap* bitmap);
    VQRenderBitmap* GetTargetBitmap() const { return m_bitmap; }
    int32_t GetOptions() const { return m_options; }
    void SetOptions(int32_t options) { m_options = options; }
    // The size of the last decoded picture in pixels.
    int32_t GetDecodedWidth() const { return m_decodedWidth; }
    int32_t GetDecodedHeight() const { return m_decodedHeight; }

protected:
    VQRenderBitmap* m_bitmap = nullptr;
    VQRect m_changed;
    uint16_t m_height = 0;
    uint16_t m_width = 0;
    int32_t m_options = 0;
    int32_t m_decodedWidth = 0;
    int32_t m_decodedHeight = 0;
};
