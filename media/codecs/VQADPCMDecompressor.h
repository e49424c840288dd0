#pragma once
// VQADPCMDecompressor: the SWF ADPCM decoder. The stream is a 2-bit code-size field
// (code size = value + 2, 2 to 5 bits) followed by packets of 4096 frames, read most
// significant bit first and not aligned to bytes. A packet opens, for each channel, with
// a 16-bit signed sample and a 6-bit step index (its first frame); its other 4095 frames
// are codes, interleaved left, right for stereo. Output is 16-bit.

#include "media/codecs/VQSoundDecompressor.h"

class VQADPCMDecompressor : public VQSoundDecompressor {
public:
    // Decodes; with a null out, whole packets are passed over without decoding (each is
    // (code size x 4095 + 22) bits a channel) and the rest is decoded and dropped.
    int32_t Decompress(void* out, int32_t frameCount) override;
    // Back to the start of the definition's data; reset and skip are not used.
    void Init(const VQRenderSoundDef* definition, bool reset, int32_t skipFrames) override;

private:
    bool ReadBits(int count, uint32_t& value);
    bool SkipBits(int64_t count);
    bool ReadCodeSize();
    // Decodes up to frameCount frames (null out: dropped); the frames decoded.
    int32_t DecodeFrames(int16_t* out, int32_t frameCount);
    int32_t SkipFrames(int32_t frameCount);

    uint8_t m_stereo = 0;
    int32_t m_codeSize = 0;  // 0 until read
    int32_t m_predicted[2] = {0, 0};
    int32_t m_stepIndex[2] = {0, 0};
    int32_t m_framesDecoded = 0;
    const uint8_t* m_read = nullptr;
    const uint8_t* m_end = nullptr;
    uint32_t m_bits = 0;
    int32_t m_bitCount = 0;  // unread bits at the low end of m_bits
};
