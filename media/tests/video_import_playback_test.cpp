// Movies made by the engine's import play in the engine's player, as the import tool
// writes them: a video's wrapper sprite as the movie's timeline with its streaming sound,
// a sound started on the first frame. The sources are made at test time with ffmpeg (and
// espeak-ng for speech); the movie plays on a player without a device whose sound is
// recorded as the frames go (as swftrace --audio does), and a trace of frames and sound
// positions shows the timeline following its sound.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "foundation/text/VQPath.h"
#include "media/import/VQRenderCodecAudioConverter.h"
#include "media/sound/VQMovieSoundRecorder.h"
#include "media/sound/VQRenderOfflineSoundMixer.h"
#include "media/tests/PlaybackFixtures.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/headless/VQHeadlessPlayer.h"
#include "player/sound/VQPlayerClipStream.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/sound/VQRenderSoundStreamHead.h"
#include "swf/sound/VQRenderStartSound.h"
#include "swf/timeline/VQRenderFrame.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {
// What one frame played gave: the frame the timeline shows, the frame its sound has
// reached (-1 without a stream) and the loudness of the sound mixed for the frame.
struct TraceLine {
    int frame = 0;
    int streamFrame = -1;
    double rms = 0;
};

double Rms(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
    double sum = 0;
    size_t count = 0;
    for (size_t i = from; i + 1 < to && i + 1 < bytes.size(); i += 2, ++count) {
        const double s = int16_t(bytes[i] | bytes[i + 1] << 8);
        sum += s * s;
    }
    return count ? std::sqrt(sum / double(count)) : 0;
}

// Plays the movie frame by frame with its sound recorded to a WAV file beside it.
std::vector<TraceLine> PlayWithSound(const MediaSources& sources, const std::string& movie, int frames) {
    std::vector<TraceLine> trace;
    VQHeadlessPlayer player;
    std::string error;
    if (!player.Load(movie, error)) return trace;
    VQMovieSoundRecorder recorder(player.GetPlayer());
    if (!recorder.Open(sources.PathOf("played.wav"), error)) return trace;
    for (int i = 0; i < frames; ++i) {
        player.PlayFrames(1);
        TraceLine line;
        auto* root = dynamic_cast<VQPlayerMovieClip*>(player.GetPlayer().GetLevelInstance(0));
        line.frame = root ? root->GetCurrentFrame() : -1;
        if (VQPlayerClipStream* stream = root ? root->GetStream() : nullptr)
            if (stream->HasChannel()) line.streamFrame = stream->GetStreamFrame();
        // The sound of the frame's time, as the recorder mixes and writes it.
        recorder.GetMixer().RenderUntil(int64_t(player.GetFramesPlayed()) * player.GetFramePeriod() * 22050 / 1000);
        const std::vector<uint8_t>& captured = recorder.GetMixer().GetCaptured();
        line.rms = Rms(captured, 0, captured.size());
        trace.push_back(line);
        recorder.Advance(int64_t(player.GetFramesPlayed()) * player.GetFramePeriod());
    }
    recorder.Close(error);
    return trace;
}

std::string Describe(const std::vector<TraceLine>& trace) {
    std::string text;
    char line[64];
    for (size_t i = 0; i < trace.size(); ++i) {
        std::snprintf(line, sizeof line, "%zu: frame %d, sound at %d, rms %.0f\n", i + 1, trace[i].frame,
                      trace[i].streamFrame, trace[i].rms);
        text += line;
    }
    return text;
}

// The seconds of sound in a WAV file, as ffprobe reads it; negative when it cannot.
double WavSeconds(const std::string& path) {
    std::string output;
    if (MediaSources::Run("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path + "'", &output) != 0)
        return -1;
    return std::atof(output.c_str());
}
// A movie as the import tool writes a sound: the sound, started on the first of one
// 12-fps frame. Empty when the import or the writing failed; seconds is the sound's length.
std::string ImportSoundMovie(const MediaSources& sources, const std::string& source, bool adpcm, double* seconds) {
    auto* dictionary = new VQRenderDictionary;
    dictionary->SetRefCounted();
    dictionary->AddRef();
    auto* root = new VQRenderSpriteDef(-1, 1, dictionary);
    root->SetRefCounted();
    root->SetFrameRate(12 * 256);
    dictionary->SetDefinition(-1, root);
    VQRenderCodecAudioConverter converter;
    converter.SetSource(VQPathFromNative(source), adpcm, 2);
    converter.SetTarget(dictionary, 1, nullptr);
    std::string movie;
    if (converter.Convert()) {
        auto* start = new VQRenderStartSound(converter.GetCharacterId(), 0);
        start->SetRefCounted();
        root->SetCurrentFrame(0);
        root->AddControlTag(start);
        movie = sources.PathOf("sound.swf");
        VQRenderSWFFilter writer;
        if (!writer.SaveFile(VQPathFromNative(movie), dictionary, 0xFFFFFFFF, VQRect(0, 0, 2000, 2000), false, false))
            movie.clear();
        const VQRenderSoundDef* sound = converter.GetSound();
        *seconds = double(sound->GetSampleCount()) / converter.GetFormat().Rate();
    }
    dictionary->Release();
    return movie;
}

// The first and the last sample frame of a recording whose level passes the threshold;
// -1 when none does.
std::pair<int64_t, int64_t> LoudSpan(const std::vector<int16_t>& stereo, int threshold) {
    int64_t first = -1, last = -1;
    for (size_t i = 0; i < stereo.size(); ++i) {
        if (std::abs(int(stereo[i])) <= threshold) continue;
        if (first < 0) first = int64_t(i / 2);
        last = int64_t(i / 2);
    }
    return {first, last};
}
}  // namespace

TEST(ImportedMoviePlayback, AVideoPlaysInStepWithItsStreamingSound) {
    VQ_REQUIRE_COMMAND("ffmpeg");
    VQ_REQUIRE_COMMAND("ffprobe");
    MediaSources sources;
    const std::string video = "-f lavfi -i testsrc2=size=64x48:rate=12:duration=1.5 -f lavfi -i "
                              "sine=frequency=440:duration=1.5:sample_rate=22050 ";
    const struct {
        const char* name;
        std::string source;
    } cases[] = {
        {"raw AVI with PCM", sources.FFmpeg("raw.avi", video + "-c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le")},
        {"WMV with WMA", sources.FFmpeg("clip.wmv", video + "-c:v wmv2 -c:a wmav2 -b:a 64k")},
    };
    for (const auto& c : cases) {
        const std::string movie = ImportVideoMovie(sources, c.source, "imported.swf");
        ASSERT_FALSE(movie.empty()) << c.name;
        const int frames = 18;
        const std::vector<TraceLine> trace = PlayWithSound(sources, movie, frames);
        ASSERT_EQ(trace.size(), size_t(frames)) << c.name;
        const std::string text = Describe(trace);
        for (int i = 1; i < frames; ++i) {
            const TraceLine& line = trace[size_t(i)];
            // The timeline follows its sound: it shows the frame the sound has reached.
            EXPECT_GE(line.streamFrame, 0) << c.name << "\n" << text;
            EXPECT_EQ(line.frame, line.streamFrame) << c.name << ", frame " << i + 1 << "\n" << text;
            EXPECT_GE(line.frame, trace[size_t(i - 1)].frame) << c.name << "\n" << text;
            // The tone is heard (its level is an eighth of full scale, about 2900 rms).
            if (i >= 2) {
                EXPECT_GT(line.rms, 1500) << c.name << ", frame " << i + 1 << "\n" << text;
            }
        }
        EXPECT_GE(trace.back().frame, frames - 3) << c.name << "\n" << text;
        // The recording covers the frames played.
        EXPECT_NEAR(WavSeconds(sources.PathOf("played.wav")), frames / 12.0, 0.05) << c.name;
    }
}

TEST(ImportedMoviePlayback, AVideoWhoseSoundEndsEarlyPlaysAtItsPicturesRate) {
    VQ_REQUIRE_COMMAND("ffmpeg");
    MediaSources sources;
    // Three seconds of pictures at 12 fps, one second of sound.
    const std::string source = sources.FFmpeg(
        "short_sound.avi", "-f lavfi -i testsrc2=size=64x48:rate=12:duration=3 -f lavfi -i "
                           "sine=frequency=440:duration=1:sample_rate=22050 -c:v mjpeg -c:a pcm_s16le");
    ASSERT_FALSE(source.empty());
    for (int codec : {0, 1}) {
        const char* name = codec == 0 ? "MP3" : "ADPCM";
        const std::string movie = ImportVideoMovie(sources, source, "short_sound.swf", codec);
        ASSERT_FALSE(movie.empty()) << name;
        PlaybackMovie written;
        ASSERT_TRUE(written.Load(movie)) << name;
        ASSERT_EQ(written.root->GetFrameCount(), 36) << name;
        // The head gives the share of a frame while the sound lasts: 22050 / 12.
        const VQRenderSoundStreamHead* head = nullptr;
        const VQRenderFrame* first = written.root->PeekFrame(0);
        for (int i = 0; first && i < first->GetTagCount() && !head; ++i)
            head = VQDynamicCast<VQRenderSoundStreamHead>(first->GetTag(i));
        ASSERT_NE(head, nullptr) << name;
        EXPECT_EQ(head->GetSampleCount(), 1837) << name;

        const int frames = 34;
        const std::vector<TraceLine> trace = PlayWithSound(sources, movie, frames);
        ASSERT_EQ(trace.size(), size_t(frames)) << name;
        const std::string text = Describe(trace);
        for (int i = 1; i < frames; ++i) {
            // One picture a frame, never starting over, while the sound plays and after
            // (the sound's frame may lag its clock by the output's buffering).
            EXPECT_LE(trace[size_t(i)].frame, i) << name << ", frame " << i + 1 << "\n" << text;
            EXPECT_GE(trace[size_t(i)].frame, i - 3) << name << ", frame " << i + 1 << "\n" << text;
            EXPECT_GE(trace[size_t(i)].frame, trace[size_t(i - 1)].frame) << name << "\n" << text;
        }
        for (int i = 2; i < 10; ++i) EXPECT_GT(trace[size_t(i)].rms, 1500) << name << ", frame " << i + 1 << "\n" << text;
        for (int i = 16; i < frames; ++i) EXPECT_EQ(trace[size_t(i)].rms, 0) << name << ", frame " << i + 1 << "\n" << text;
    }
}

TEST(ImportedMoviePlayback, ImportedMP3StartsOnTime) {
    VQ_REQUIRE_COMMAND("ffmpeg");
    MediaSources sources;
    // A quarter second of silence, a loud tone to 0.9 s, silence to the end of the second.
    const std::string tone =
        "-f lavfi -i aevalsrc='if(between(t\\,0.25\\,0.9)\\,0.5*sin(2*PI*440*t)\\,0)':s=22050:d=1 ";
    const std::string sound = sources.FFmpeg("onset.wav", tone + "-c:a pcm_s16le");
    const std::string video = sources.FFmpeg(
        "onset.avi", "-f lavfi -i testsrc2=size=64x48:rate=12:duration=1 " + tone + "-c:v mjpeg -c:a pcm_s16le");
    ASSERT_FALSE(sound.empty() || video.empty());
    double seconds = 0;
    const struct {
        const char* name;
        std::string movie;
        int frames;  // the video's frames (it loops after them); the sound's and a few more
    } cases[] = {
        {"streaming sound of a video", ImportVideoMovie(sources, video, "onset_video.swf", 0), 12},
        {"event sound", ImportSoundMovie(sources, sound, false, &seconds), 15},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.movie.empty()) << c.name;
        ASSERT_EQ(PlayWithSound(sources, c.movie, c.frames).size(), size_t(c.frames)) << c.name;
        const std::vector<int16_t> played = FFmpegDecodeSamples(sources, sources.PathOf("played.wav"));
        const auto [first, last] = LoudSpan(played, 4000);
        // Heard from a quarter second to 0.9 s, to a few milliseconds.
        EXPECT_NEAR(first, 0.25 * 22050, 80) << c.name;
        EXPECT_NEAR(last, 0.9 * 22050, 80) << c.name;
    }
}

TEST(ImportedMoviePlayback, AnImportedSoundIsHeardFromTheFirstFrame) {
    VQ_REQUIRE_COMMAND("ffmpeg");
    MediaSources sources;
    std::string source = MediaSources::HaveCommand("espeak-ng") ? sources.Speech("speech.wav", "Playing a sound")
                                                                 : std::string();
    if (source.empty())
        source = sources.FFmpeg("tone.wav", "-f lavfi -i sine=frequency=440:duration=1:sample_rate=22050 -c:a pcm_s16le");
    ASSERT_FALSE(source.empty());
    for (bool adpcm : {false, true}) {
        double seconds = 0;
        const std::string movie = ImportSoundMovie(sources, source, adpcm, &seconds);
        ASSERT_FALSE(movie.empty());

        // Played a second longer than the sound lasts: loud while it lasts, silent after.
        const int frames = int(seconds * 12) + 12;
        const std::vector<TraceLine> trace = PlayWithSound(sources, movie, frames);
        ASSERT_EQ(trace.size(), size_t(frames));
        const std::string text = Describe(trace);
        double loudest = 0;
        for (int i = 0; i < int(seconds * 12) - 1; ++i) loudest = std::max(loudest, trace[size_t(i)].rms);
        EXPECT_GT(loudest, 500) << (adpcm ? "ADPCM" : "MP3") << "\n" << text;
        for (int i = int(seconds * 12) + 2; i < frames; ++i) {
            EXPECT_EQ(trace[size_t(i)].rms, 0) << (adpcm ? "ADPCM" : "MP3") << ", frame " << i + 1 << "\n" << text;
        }
    }
}
