#pragma once
// VQPCMDecompressor: uncompressed sounds. 16-bit samples are stored little-endian (the
// "native order" codec was always written by little-endian machines), 8-bit samples
// unsigned; frames are copied as stored.

#include "media/codecs/VQSoundDecompressor.h"

class VQPCMDecompressor : public VQSoundDecompressor {
public:
    int32_t Decompress(void* out, int32_t frameCount) override;
    // Position 0 at the start of the data; reset and skip are not used.
    void Init(const VQRenderSoundDef* definition, bool reset, int32_t skipFrames) override;

private:
    int32_t m_position = 0;   // frames
    int32_t m_frameSize = 0;  // bytes
    int32_t m_frameCount = 0;  // whole frames in the data
    const uint8_t* m_data = nullptr;
};
