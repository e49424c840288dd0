#pragma once
// VQMediaSourceReader: reads a video or sound file for the import converters through
// libavformat and libavcodec: its first video stream as 24-bit pictures at the source
// size, and its first sound stream as 16-bit PCM at the rate and channel count the
// converter asks for. Every container the import takes (AVI, WAV, ASF/WMV/WMA, MP3,
// QuickTime/MP4) goes the same way.
//
// Files come from other people: what is read is bounded (picture size, frame count,
// PCM length), and damaged or truncated data fails with a reason instead of being
// passed on: a decoder error, a read error, or a file that ends well before the length
// its header declares.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/image/VQMemoryDIB.h"
#include "foundation/text/VQString.h"
#include "platform/media/VQRenderCodecWMVStream.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

class VQMediaSourceReader {
public:
    // The bounds of what is read. Pictures larger than the encoder's largest (1408 x
    // 1152) are scaled down to fit, keeping their aspect; sources larger than 4096 on a
    // side (beyond 4K video) are refused, which bounds what the decoders hold.
    static constexpr int kMaxWidth = 1408;
    static constexpr int kMaxHeight = 1152;
    static constexpr int kMaxSourceWidth = 4096;
    static constexpr int kMaxSourceHeight = 4096;
    static constexpr int64_t kMaxFrames = 65535;
    static constexpr uint64_t kMaxSoundBytes = 512ull << 20;
    // Source sample rates: a few samples a second resampled to a SWF rate would swell a
    // small file into a huge sound.
    static constexpr int kMinSampleRate = 1000;
    static constexpr int kMaxSampleRate = 384000;

    enum Event { eventPicture, eventSound, eventEnd, eventError };

    VQMediaSourceReader();
    ~VQMediaSourceReader();
    VQMediaSourceReader(const VQMediaSourceReader&) = delete;
    VQMediaSourceReader& operator=(const VQMediaSourceReader&) = delete;

    // Opens the file and finds its streams; false with the reason in GetError.
    bool Open(const VQString& path);
    void Close();
    const std::string& GetError() const { return m_error; }

    bool HasVideo() const { return m_videoStream >= 0; }
    bool HasSound() const { return m_soundStream >= 0; }
    // The size of the pictures read: the source's, scaled down to fit the bounds.
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetSourceWidth() const { return m_sourceWidth; }
    int GetSourceHeight() const { return m_sourceHeight; }
    // The largest size within kMaxWidth x kMaxHeight of the aspect of width x height.
    static void FitPictureSize(int width, int height, int& fitWidth, int& fitHeight);
    // Frames a second of the video stream.
    double GetFrameRate() const { return m_frameRate; }
    int GetSoundChannels() const { return m_sourceChannels; }
    // The video frames the container's header declares; 0 when it declares none.
    int64_t GetDeclaredFrames() const;
    // With keep set (before Open), a file that ends before the length its header declares
    // is read as far as it goes instead of refused: IsCutShort then tells, and the frames
    // its header declares count those it lacks.
    void SetKeepCutShort(bool keep) { m_keepCutShort = keep; }
    bool IsCutShort() const { return m_cutShort; }

    // Reads the whole file once, counting the packets of each stream, and fails when it
    // ends well before its declared length; then opens it again for decoding.
    bool CountPackets(int64_t& videoPackets, int64_t& soundPackets);
    // The time of the latest picture that CountPackets met, in seconds from the video's
    // start; negative when some picture has no time.
    double GetLastPictureTime() const { return m_lastPictureTime; }

    // What the decoding gives: the streams to decode, and the sound's rate and channels.
    void SelectStreams(bool video, bool sound);
    void SetSoundOutput(int rate, int channels);
    // Opens the decoders of the selected streams. A sound that cannot be decoded beside
    // a video only drops the sound (IsSoundDropped); anything else fails.
    bool OpenDecoders();
    bool IsSoundDropped() const { return m_soundDropped; }
    // Decodes until a picture or some sound is ready, the file ends, or an error.
    Event ReadNext();
    // The last picture: 24 bits, GetWidth x GetHeight (in planar mode only while asked
    // for with SetPictureWanted).
    const VQMemoryDIB& GetPicture() const { return m_picture; }
    // Planar mode: each picture also (or, without SetPictureWanted, only) as YUV 4:2:0
    // in studio range, at the top left of planes of planeWidth x planeHeight (even, at
    // least the picture size) whose other samples are black. Set before the decoding.
    void SetPlanarOutput(int planeWidth, int planeHeight);
    void SetPictureWanted(bool wanted) { m_pictureWanted = wanted; }
    // Plane 0 luma (planeWidth a row), 1 Cb and 2 Cr (planeWidth / 2 a row), until the
    // next ReadNext.
    const uint8_t* GetPlane(int plane) const { return m_planePointers[plane]; }
    // When the last picture is shown, in seconds from the video's start; negative when
    // the file does not say.
    double GetPictureTime() const { return m_pictureTime; }
    // The last sound: interleaved 16-bit samples at the output rate.
    const std::vector<int16_t>& GetSound() const { return m_sound; }
    // Packets of the sound stream read so far in the decoding pass.
    int64_t GetSoundPacketsRead() const { return m_soundPacketsRead; }

private:
    bool Fail(const std::string& error);
    bool OpenContainer();
    // No more packets: the decoders are flushed for what they still hold.
    void FlushAtEnd();
    // A video timestamp in seconds from the video's start, or -1.
    double PictureTime(int64_t timestamp) const;
    void CloseDecoders();
    bool OpenDecoder(int stream, AVCodecContext*& decoder);
    Event Drain(AVCodecContext* decoder, bool& pending, bool video);
    bool ConvertPicture();
    // The decoded frame into the planes (planar mode).
    bool ConvertPlanes(int format, bool fullRange);
    // Converts a decoded frame of sound (null: what the resampler still holds).
    bool ConvertSound(const AVFrame* frame);
    bool StartResampler(const AVFrame* frame);
    bool Resample(const AVFrame* frame);

    VQString m_path;
    VQRenderCodecWMVStream m_stream;
    AVFormatContext* m_container = nullptr;
    AVCodecContext* m_videoDecoder = nullptr;
    AVCodecContext* m_soundDecoder = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    SwsContext* m_scaler = nullptr;
    SwsContext* m_planarScaler = nullptr;
    SwrContext* m_resampler = nullptr;
    // The input the resampler was made for.
    int m_resamplerRate = 0;
    int m_resamplerFormat = -1;
    AVChannelLayout m_resamplerLayout{};
    std::string m_error;

    int m_videoStream = -1;
    int m_soundStream = -1;
    int m_width = 0;
    int m_height = 0;
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
    double m_frameRate = 0;
    int m_sourceChannels = 0;

    bool m_decodeVideo = true;
    bool m_decodeSound = true;
    int m_outputRate = 22050;
    int m_outputChannels = 2;
    bool m_videoPending = false;
    bool m_soundPending = false;
    bool m_endOfFile = false;
    bool m_soundDropped = false;
    bool m_keepCutShort = false;
    bool m_cutShort = false;
    bool m_soundFlushed = false;
    int64_t m_soundPacketsRead = 0;
    uint64_t m_soundBytes = 0;

    double m_lastPictureTime = -1;
    double m_pictureTime = -1;
    VQMemoryDIB m_picture;
    bool m_planar = false;
    bool m_pictureWanted = true;
    int m_planeWidth = 0;
    int m_planeHeight = 0;
    std::vector<uint8_t> m_planes[3];
    // Where the planes of the last picture lie: m_planes, or the decoder's own picture
    // (kept in m_decoded) when it is already YUV 4:2:0 of the plane size and strides.
    const uint8_t* m_planePointers[3] = {};
    AVFrame* m_decoded = nullptr;
    std::vector<int16_t> m_sound;
};
