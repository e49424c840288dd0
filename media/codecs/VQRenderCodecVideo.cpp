/*
 * Builds the decoder for a stream's codec id and tells from a frame's own bytes whether it decodes
 * without earlier frames. The key frame test is static and needs no decoder: VP6 is settled by one
 * bit, while the Sorenson and screen video checks walk the data through a bounded bit reader. The
 * base class also keeps the target bitmap and a copy of its size for the derived codecs.
 */
#include "media/codecs/VQRenderCodecVideo.h"

#include "media/codecs/VQRenderCodecScreenVideo.h"
#include "media/codecs/VQRenderCodecSorenson.h"
#include "media/codecs/VQRenderCodecVP6.h"
#include "render/surface/VQRenderBitmap.h"

namespace {
// Reads bits most significant first; a read past the end fails.
class HeaderBits {
public:
    // A negative size counts as zero, so the first read fails.
    HeaderBits(const uint8_t* data, int32_t size) : m_data(data), m_size(size > 0 ? size : 0) {}
    bool Read(int count, uint32_t& value) {
        value = 0;
        for (int i = 0; i < count; ++i, ++m_position) {
            if (m_position >= int64_t(m_size) * 8) return false;
            // The byte is position / 8 and the bit counts down from 7: position 10 reads bit 5 of
            // byte 1.
            value = (value << 1) | ((m_data[m_position >> 3] >> (7 - (m_position & 7))) & 1);
        }
        return true;
    }
    bool Skip(int64_t count) {
        m_position += count;
        return m_position <= int64_t(m_size) * 8;
    }

private:
    const uint8_t* m_data;
    int32_t m_size;
    int64_t m_position = 0;
};

// The picture type of a Sorenson H.263 header: 0 intra, 1 inter, 2 disposable inter.
bool SorensonIsKeyFrame(const uint8_t* data, int32_t size) {
    HeaderBits bits(data, size);
    uint32_t startCode, skipped, sizeCode, type;
    if (!bits.Read(17, startCode) || startCode != 1 || !bits.Read(13, skipped) || !bits.Read(3, sizeCode)) return false;
    // Size code 0 is followed by an 8-bit width and height, 1 by 16-bit ones; after other codes
    // the type is read at once.
    if (sizeCode == 0 && !bits.Skip(16)) return false;
    if (sizeCode == 1 && !bits.Skip(32)) return false;
    return bits.Read(2, type) && type == 0;
}

// A screen-video frame stands alone when none of its blocks is empty (an empty block
// keeps the previous picture's pixels).
bool ScreenVideoIsKeyFrame(const uint8_t* data, int32_t size) {
    HeaderBits bits(data, size);
    uint32_t blockWidth, width, blockHeight, height;
    if (!bits.Read(4, blockWidth) || !bits.Read(12, width) || !bits.Read(4, blockHeight) || !bits.Read(12, height))
        return false;
    blockWidth = (blockWidth + 1) * 16;
    blockHeight = (blockHeight + 1) * 16;
    // Rounds up so that partial blocks at the edges count: 330 pixels in blocks of 64 give 393 /
    // 64 = 6 columns.
    uint32_t blocks = ((width + blockWidth - 1) / blockWidth) * ((height + blockHeight - 1) / blockHeight);
    for (uint32_t i = 0; i < blocks; ++i) {
        uint32_t blockSize;
        // A block that runs past the data fails too, so a truncated frame is not taken for a key
        // frame.
        if (!bits.Read(16, blockSize) || blockSize == 0 || !bits.Skip(int64_t(blockSize) * 8)) return false;
    }
    return blocks > 0;
}
}  // namespace

std::unique_ptr<VQRenderCodecVideo> VQRenderCodecVideo::Create(int codecId) {
    switch (codecId) {
        case kCodecSorenson:
            return std::make_unique<VQRenderCodecSorenson>();
        case kCodecScreenVideo:
            return std::make_unique<VQRenderCodecScreenVideo>();
        case kCodecVP6:
            return std::make_unique<VQRenderCodecVP6>();
        case kCodecVP6Alpha: {
            auto decoder = std::make_unique<VQRenderCodecVP6>();
            // GetCodecId chooses the alpha decoder by this option, so it is set before the caller
            // gets the object.
            decoder->SetOptions(kOptionAlpha);
            return decoder;
        }
        default:
            return nullptr;
    }
}

bool VQRenderCodecVideo::IsKeyFrame(int codecId, const uint8_t* data, int32_t size) {
    if (!data || size <= 0) return false;
    switch (codecId) {
        case kCodecSorenson:
            return SorensonIsKeyFrame(data, size);
        case kCodecScreenVideo:
            return ScreenVideoIsKeyFrame(data, size);
        case kCodecVP6:
            return (data[0] & 0x80) == 0;
        case kCodecVP6Alpha:
            // After the 24-bit offset of the alpha data.
            return size > 3 && (data[3] & 0x80) == 0;
        default:
            return false;
    }
}

VQRect VQRenderCodecVideo::DecodeFrame(const VQRenderVideoFrame*, int32_t) { return m_changed; }

void VQRenderCodecVideo::SetTargetBitmap(VQRenderBitmap* bitmap) {
    m_bitmap = bitmap;
    m_width = bitmap ? uint16_t(bitmap->GetWidth()) : 0;
    m_height = bitmap ? uint16_t(bitmap->GetHeight()) : 0;
}
