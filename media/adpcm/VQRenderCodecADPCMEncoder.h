#pragma once
// VQRenderCodecADPCMEncoder: compresses 16-bit (or unsigned 8-bit) PCM into the SWF
// ADPCM bit stream: a 2-bit code-size field (code size - 2), then packets of 4096
// frames, each opening with a 16-bit sample and a 6-bit step index per channel and
// continuing with 4095 codes per channel (left, right interleaved), most significant
// bit first. The whole sound is written as one contiguous byte stream into a growing
// memory file.

#include <cstdint>
#include <memory>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"

class VQRenderCodecADPCMEncoder {
public:
    // Code size in bits a sample, 2..5 (out-of-range values are clamped).
    VQRenderCodecADPCMEncoder(bool stereo, bool eightBitInput, int codeSize);
    virtual ~VQRenderCodecADPCMEncoder();
    VQRenderCodecADPCMEncoder(const VQRenderCodecADPCMEncoder&) = delete;
    VQRenderCodecADPCMEncoder& operator=(const VQRenderCodecADPCMEncoder&) = delete;

    // Encodes frameCount frames (int16_t samples, or uint8_t with 8-bit input; stereo
    // interleaved). Without keepOpen the bit writer is flushed to a byte boundary after.
    void Encode(const void* samples, int frameCount, bool keepOpen);
    // Flushes to a byte boundary (the last byte's unused bits are 0) and gives the bytes
    // written so far and their count; the encoder keeps them.
    const uint8_t* GetData(uint32_t& size);
    // Starts a new stream: no frames, empty output.
    void Reset();

    int GetCodeSize() const { return m_codeSize; }
    int GetFramesEncoded() const { return m_framesEncoded; }

private:
    void EncodeFrames(const int16_t* samples, int frameCount);
    void EncodeCode(int channel, int sample);

    uint8_t m_stereo;
    uint8_t m_eightBitInput;
    int32_t m_codeSize;
    int32_t m_framesEncoded = 0;
    int32_t m_predicted[2] = {0, 0};
    int32_t m_stepIndex[2] = {0, 0};
    std::unique_ptr<VQMemoryFile> m_output;
    std::unique_ptr<VQArchive> m_archive;
};
