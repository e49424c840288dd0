#pragma once
// VQBufferedDecompressor: the common part of the library-backed sound decompressors.
// The library decodes a whole codec frame (or chunk) at a time; its samples wait here,
// as 16-bit PCM in the definition's channel layout, until the mixer asks for them in
// whatever counts it needs.

#include <array>

#include "media/codecs/VQSoundDecompressor.h"

struct AVFrame;

class VQBufferedDecompressor : public VQSoundDecompressor {
public:
    // Drains the buffer, refilling it from the decoder while frames are wanted.
    int32_t Decompress(void* out, int32_t frameCount) override;

protected:
    // Decodes the next codec frame into the buffer (after DropBuffered); false when the
    // input is used up.
    virtual bool DecodeMore() = 0;
    void DropBuffered() { m_buffered = m_readPosition = 0; }
    bool HasBuffered() const { return m_buffered > 0; }
    // Appends a decoded frame's samples, converted to 16 bits as FFmpeg's own sample
    // conversion does (rounded to nearest, saturated), and fitted to m_channels: a mono
    // source is doubled, a stereo one averaged. Samples beyond the buffer are dropped.
    void AppendFrame(const AVFrame* frame);

    int32_t m_channels = 1;

private:
    std::array<int16_t, 8192> m_output{};  // 16384 bytes
    int32_t m_buffered = 0;                // samples, not frames
    int32_t m_readPosition = 0;
};
