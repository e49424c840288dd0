#pragma once
// VQRenderCodecVideoConverter: turns a video file into SWF content inside a caller's
// dictionary: a DefineVideoStream holding one VideoFrame per picture, a sprite that
// shows the video frame by frame, and, when the file has sound, a streaming sound
// (SoundStreamHead2 and one SoundStreamBlock per sprite frame) in that sprite.
//
// Pictures are compressed by the built-in Sorenson H.263 encoder (no VP6 encoder exists
// here, so a VP6 request is made H.263); sound goes to MP3 when it can be encoded at
// the chosen rate, else to SWF ADPCM. The converter writes no file.
//
// The definitions enter the dictionary before the first picture is compressed, so the
// caller may take them at the first progress report while frames fill in. A failed or
// cancelled conversion takes them out again and puts back what their ids held: nothing
// half-made is left behind. Failures come with a reason (GetError).

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/image/VQMemoryDIB.h"
#include "foundation/text/VQString.h"
#include "media/import/VQImportProgress.h"
#include "media/import/VQImportTarget.h"

class VQMediaSourceReader;
class VQMemoryFile;
class VQRenderCodecH263Encoder;
class VQRenderDictionary;
class VQRenderSpriteDef;
class VQRenderVideoStreamDef;

class VQRenderCodecVideoConverter {
public:
    enum VideoCodec { videoVP6 = 0, videoH263 = 1 };
    enum SoundCodec { soundMP3 = 0, soundADPCM = 1 };
    // Probe flags.
    enum { probeOpened = 0x1, probeHasSound = 0x2, probeHasVideo = 0x4 };
    // The H.263 settings of each quality index, lowest first.
    struct QualityStep {
        int keyFrameInterval;
        int quantizer;
        int bitRate;
    };
    static constexpr QualityStep kQualitySteps[5] = {
        {32, 16, 300000}, {24, 12, 600000}, {18, 8, 900000}, {12, 3, 1250000}, {6, 1, 2500000}};
    static constexpr uint8_t kCodecSorenson = 2;

    VQRenderCodecVideoConverter();
    virtual ~VQRenderCodecVideoConverter();
    VQRenderCodecVideoConverter(const VQRenderCodecVideoConverter&) = delete;
    VQRenderCodecVideoConverter& operator=(const VQRenderCodecVideoConverter&) = delete;

    // Quality index 0..4 (others keep the encoder's defaults); rate index 0..3 (others
    // keep the current rate, 22050 Hz at first).
    void SetSource(const VQString& path, int videoCodec, int qualityIndex, int soundCodec, int rateIndex);
    // With a target id other than -1 the video takes the first free id above it and the
    // sprite the first free id above the video's; with -1 the given ids are used and
    // what they held is replaced. A null dictionary makes the converter a new one.
    void SetTarget(VQRenderDictionary* dictionary, int32_t targetId, int32_t videoId, int32_t spriteId);
    void SetProgressCallback(VQImportProgressCallback callback, void* context) {
        m_progress.SetCallback(callback, context);
    }
    void SetSpriteName(const VQString& name) { m_spriteName = name; }
    // With keep set, a file cut short converts as far as it goes; what its header
    // declares beyond that counts as missing frames and incomplete sound.
    void SetKeepCutShort(bool keep) { m_keepCutShort = keep; }

    // What the file holds: probe flags.
    int ProbeFile(const VQString& path);
    // One conversion from the source into the target; false with a reason in GetError.
    bool Convert();

    // ---- results ----
    const std::string& GetError() const { return m_error; }
    VQRenderDictionary* GetDictionary() { return m_target.GetDictionary(); }
    VQRenderSpriteDef* GetSprite() const { return m_sprite; }
    VQRenderVideoStreamDef* GetVideo() const { return m_video; }
    int32_t GetVideoId() const { return m_videoId; }
    int32_t GetSpriteId() const { return m_spriteId; }
    // A copy of the first picture, kept after the conversion.
    const VQMemoryDIB& GetFirstFrame() const { return m_firstFrame; }
    // Pictures the file declares that its decoder did not deliver.
    int GetMissingFrames() const { return m_missingFrames; }
    // The file has sound that could not be decoded: the video has none.
    bool IsSoundIncomplete() const { return m_soundIncomplete; }
    double GetFrameRate() const { return m_frameRate; }
    int GetFrameCount() const { return m_frameCount; }
    int GetVideoCodec() const { return m_videoCodec; }
    // The codec the sound stream was made with (after the fallbacks), and its rate index.
    int GetSoundCodec() const { return m_soundCodec; }
    int GetSoundRateIndex() const { return m_rateIndex; }

private:
    bool Fail(const std::string& error);
    bool MakeDefinitions(int frameCount, int width, int height);
    bool StartCompressor(int width, int height);
    // The sprite frame of a picture shown at the time (seconds from the video's start).
    int PlacePicture(double time) const;
    // Compresses the reader's last picture and places it.
    bool AddPicture(double time);
    bool BuildSoundStream(int channels);

    VQString m_path;
    VQString m_spriteName;
    int m_videoCodec = videoVP6;
    int m_qualityIndex = -1;
    int m_soundCodec = soundMP3;
    int m_requestedRateIndex = -1;
    int m_rateIndex = 2;

    VQImportTarget m_target;
    int32_t m_videoId = 0;
    int32_t m_spriteId = 0;
    VQRenderVideoStreamDef* m_video = nullptr;
    VQRenderSpriteDef* m_sprite = nullptr;

    VQImportProgress m_progress;
    std::unique_ptr<VQMediaSourceReader> m_reader;
    std::unique_ptr<VQRenderCodecH263Encoder> m_encoder;
    std::unique_ptr<VQMemoryFile> m_compressed;
    std::unique_ptr<VQMemoryFile> m_pcm;
    VQMemoryDIB m_firstFrame;
    double m_frameRate = 0;
    int m_frameCount = 0;
    int m_framesAdded = 0;
    int m_picturesExpected = 0;
    int m_picturesRead = 0;
    // The frame of the last picture added, and whether pictures are placed by time.
    int m_lastSlot = -1;
    bool m_timed = false;
    int m_missingFrames = 0;
    bool m_soundIncomplete = false;
    bool m_keepCutShort = false;
    std::string m_error;
};
