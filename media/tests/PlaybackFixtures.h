#pragma once
// Fixtures of the playback tests: sound definitions over given bytes, FLV files to hand
// payloads to the ffmpeg command (which decodes them as the reference), movies of the
// corpus loaded with the SWF reader.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/tests/MediaSources.h"
#include "swf/sound/VQRenderSoundDef.h"

class VQRenderBitmap;
class VQRenderDictionary;
class VQRenderSpriteDef;
class VQRenderVideoStreamDef;

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// A sound definition holding a copy of the bytes.
std::unique_ptr<VQRenderSoundDef> MakeSound(uint8_t format, uint32_t sampleCount, const std::vector<uint8_t>& bytes,
                                            uint16_t seekSamples = 0);

// One tag of an FLV file: 8 audio, 9 video; data starts with the tag's flags byte.
struct FlvTag {
    int type = 8;
    std::vector<uint8_t> data;
};
void WriteFlv(const std::string& path, const std::vector<FlvTag>& tags);
std::vector<FlvTag> ReadFlv(const std::string& path);

// The ffmpeg command's decode of a file as interleaved signed 16-bit samples of its own
// channel count; empty when ffmpeg fails.
std::vector<int16_t> FFmpegDecodeSamples(const MediaSources& sources, const std::string& input);
// The ffmpeg command's decode of the first video stream of a file as BGRA pictures, each
// width x height x 4 bytes; empty when ffmpeg fails.
std::vector<std::vector<uint8_t>> FFmpegDecodePictures(const MediaSources& sources, const std::string& input,
                                                       int width, int height);

// Interleaved samples of a little-endian signed 16-bit PCM byte string.
std::vector<int16_t> SamplesOf(const std::vector<uint8_t>& bytes);

// A movie read with the SWF reader (the dictionary holds its definitions).
struct PlaybackMovie {
    PlaybackMovie();
    ~PlaybackMovie();
    PlaybackMovie(const PlaybackMovie&) = delete;
    PlaybackMovie& operator=(const PlaybackMovie&) = delete;
    bool Load(const std::string& path);
    // The first video stream definition, or null.
    VQRenderVideoStreamDef* FindVideo() const;

    VQRenderDictionary* dictionary = nullptr;
    VQRenderSpriteDef* root = nullptr;
};

std::string CorpusPath(const std::string& relative);

// The bitmap's lanes as BGRA bytes, width x height from the top left.
std::vector<uint8_t> BitmapBytes(const VQRenderBitmap& bitmap);

// A movie made by the engine's video import from a source file: the wrapper sprite of
// its Sorenson H.263 video (with its sound as MP3 or ADPCM, at 22050 Hz, when the source
// has sound) as the movie's own timeline, written under name. Empty when the import or
// the writing failed.
std::string ImportVideoMovie(const MediaSources& sources, const std::string& source, const std::string& name,
                             int soundCodec = 0);
