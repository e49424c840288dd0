#pragma once
// VQRenderCodecMP3Encoder: MPEG layer 3 encoding of 16-bit PCM at the sound's own rate,
// constant bit rate, through LAME. Frames hold 1152 samples at 32 kHz and above and 576
// below. The encoder hands its bytes out as they are final, not frame by frame; this
// class holds a partly given frame back, so every call's output is whole frames only
// and can be cut into stream blocks as it comes.

#include <cstddef>
#include <cstdint>
#include <vector>

class VQRenderCodecMP3Encoder {
public:
    VQRenderCodecMP3Encoder() = default;
    ~VQRenderCodecMP3Encoder();
    VQRenderCodecMP3Encoder(const VQRenderCodecMP3Encoder&) = delete;
    VQRenderCodecMP3Encoder& operator=(const VQRenderCodecMP3Encoder&) = delete;

    // False when the rate, channel count or bit rate cannot be encoded.
    bool Open(int rate, int channels, int kilobitsPerSecond);
    bool IsOpen() const { return m_lame != nullptr; }
    // Encodes frames of interleaved samples and appends the MP3 bytes produced (possibly
    // none while the encoder looks ahead). False on an encoder error.
    bool Encode(const int16_t* samples, int frames, std::vector<uint8_t>& out);
    // Appends the frames still held back for the samples given so far.
    bool Flush(std::vector<uint8_t>& out);

    // The samples of silence that come before the sound when the MP3 is decoded: the
    // encoder's own delay and an MP3 decoder's synthesis delay. Written as the seek
    // samples of an MP3 sound and the latency seek of an MP3 stream, so that a player
    // skips them. 0 when the encoder is not open.
    int GetDelay() const;
    static constexpr int kDecoderDelay = 529;

    // Samples in one MP3 frame at the rate.
    static int SamplesPerFrame(int rate) { return rate >= 32000 ? 1152 : 576; }
    // The MP3 rates: every one of MPEG-1, 2 and 2.5 (8000 Hz and up).
    static bool IsEncodableRate(int rate);
    // The layer 3 frames that data of whole frames holds (-1 when a header is not one).
    static int CountFrames(const uint8_t* data, size_t size);
    // The length of the layer 3 frame whose header starts the data, or -1.
    static int FrameLength(const uint8_t* data, size_t size);

private:
    // Moves the whole frames of the pending bytes to out.
    bool TakeWholeFrames(std::vector<uint8_t>& out);

    void* m_lame = nullptr;
    int m_channels = 0;
    std::vector<uint8_t> m_pending;
};
