// Movies made by the engine's import play in the engine's player, as the import tool
// writes them: a video's wrapper sprite as the movie's timeline with its streaming sound,
// a sound started on the first frame. The sources are made at test time with ffmpeg (and
// espeak-ng for speech); the movie plays on a player without a device whose sound is
// recorded as the frames go (as swftrace --audio does), and a trace of frames and sound
// positions shows the timeline following its sound.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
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
#include "swf/sound/VQRenderStartSound.h"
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

TEST(ImportedMoviePlayback, AnImportedSoundIsHeardFromTheFirstFrame) {
    VQ_REQUIRE_COMMAND("ffmpeg");
    MediaSources sources;
    std::string source = MediaSources::HaveCommand("espeak-ng") ? sources.Speech("speech.wav", "Playing a sound")
                                                                 : std::string();
    if (source.empty())
        source = sources.FFmpeg("tone.wav", "-f lavfi -i sine=frequency=440:duration=1:sample_rate=22050 -c:a pcm_s16le");
    ASSERT_FALSE(source.empty());
    for (bool adpcm : {false, true}) {
        // As the import tool writes it: the sound, started on the first of one 12-fps frame.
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
        ASSERT_TRUE(converter.Convert()) << converter.GetError();
        auto* start = new VQRenderStartSound(converter.GetCharacterId(), 0);
        start->SetRefCounted();
        root->SetCurrentFrame(0);
        root->AddControlTag(start);
        const std::string movie = sources.PathOf("sound.swf");
        VQRenderSWFFilter writer;
        ASSERT_TRUE(writer.SaveFile(VQPathFromNative(movie), dictionary, 0xFFFFFFFF, VQRect(0, 0, 2000, 2000), false,
                                    false));
        const VQRenderSoundDef* sound = converter.GetSound();
        const double seconds = double(sound->GetSampleCount()) / converter.GetFormat().Rate();
        dictionary->Release();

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
