#pragma once
// VQRenderCodecNellymoser: Nellymoser sounds through libavcodec's decoder. The input is
// 64-byte blocks of 256 mono samples each; the decoder is given up to one chunk of
// whole blocks a call (2, 4 or 8 blocks at 11025, 22050 and 44100 Hz, one block at
// 5512 Hz). Bytes of an incomplete block wait for the next stream block's data.

#include <vector>

#include "media/codecs/VQAVDecoder.h"
#include "media/codecs/VQBufferedDecompressor.h"

class VQRenderCodecNellymoser : public VQBufferedDecompressor {
public:
    static constexpr int kBlockBytes = 64;
    static constexpr int kBlockSamples = 256;

    VQRenderCodecNellymoser();
    ~VQRenderCodecNellymoser() override;

    // Appends the definition's bytes to the input not yet decoded. With reset, the
    // earlier input and the decoded samples still buffered are dropped first.
    void Init(const VQRenderSoundDef* definition, bool reset, int32_t skipFrames) override;

    // Bytes of input a decoder call takes at a format's rate.
    static int ChunkSize(uint8_t format);

protected:
    bool DecodeMore() override;

private:
    int32_t m_chunkSize = kBlockBytes;
    std::vector<uint8_t> m_input;
    size_t m_inputOffset = 0;
    VQAVDecoder m_decoder;
};
