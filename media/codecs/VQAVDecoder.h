#pragma once
// VQAVDecoder: one libavcodec decoder behind the sound and video wrappers. Every packet
// is copied into a buffer of its own with the zeroed tail that libavcodec requires (its
// readers may run a few bytes past the end), so no decoder ever reads beyond the bytes
// of a definition or a frame.

#include <cstddef>
#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

class VQAVDecoder {
public:
    struct Settings {
        int channels = 0;    // audio: the channel count, 0 to let the stream say
        int sampleRate = 0;  // audio: Hz, 0 to let the stream say
        int width = 0;       // video: the coded size when the stream does not carry it
        int height = 0;
    };

    VQAVDecoder() = default;
    ~VQAVDecoder();
    VQAVDecoder(const VQAVDecoder&) = delete;
    VQAVDecoder& operator=(const VQAVDecoder&) = delete;

    // Opens the decoder of an AVCodecID; false (closed) when FFmpeg has none or refuses.
    // An open decoder is closed first.
    bool Open(int codecId, const Settings& settings);
    void Close();
    bool IsOpen() const { return m_context != nullptr; }
    // Forgets every frame held inside the decoder (an MP3 bit reservoir, a reference
    // picture).
    void Flush();

    // Hands one packet to the decoder; false when it refuses it.
    bool Send(const uint8_t* data, size_t size);
    // The next decoded frame (valid until the next call), or null when none is ready.
    AVFrame* Receive();

private:
    AVCodecContext* m_context = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    std::vector<uint8_t> m_padded;
};
