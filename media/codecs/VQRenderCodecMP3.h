#pragma once
// VQRenderCodecMP3: MP3 sounds through libavcodec's decoder. The definition's bytes are
// cut into frames by their headers, bounded by the data (a frame that does not fit
// whole is not decoded; bytes that are no header are passed over), and each frame is
// decoded on its own. The output has the definition's channel count.

#include "media/codecs/VQAVDecoder.h"
#include "media/codecs/VQBufferedDecompressor.h"

class VQRenderCodecMP3 : public VQBufferedDecompressor {
public:
    VQRenderCodecMP3();
    ~VQRenderCodecMP3() override;

    // Reads the definition's bytes from their start; decoded samples still buffered are
    // dropped. With reset the decoder forgets the earlier frames (its bit reservoir);
    // without, a stream's next block continues them. skipFrames (an event sound's seek
    // samples) are decoded and dropped.
    void Init(const VQRenderSoundDef* definition, bool reset, int32_t skipFrames) override;

    // The size of the MPEG audio layer III frame whose header starts at data, or 0 when
    // the bytes there are no such header.
    static uint32_t FrameSize(const uint8_t* data, size_t available);

protected:
    bool DecodeMore() override;

private:
    const uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
    uint32_t m_inputOffset = 0;
    VQAVDecoder m_decoder;
};
