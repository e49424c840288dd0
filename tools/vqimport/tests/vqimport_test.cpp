/*
 * Runs the built vqimport program as a separate process on short clips that ffmpeg makes, then
 * checks its exit status, its messages and the movie it wrote. A movie from a successful import is
 * first read by swfinfo and ffmpeg; in the two table-driven tests it is then loaded through the
 * SWF library, so that frames, sound blocks and formats can be compared with the source clip. The
 * failure test instead compares the number of files in the folder before and after.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>

#include "media/tests/MediaSources.h"
#include "swf/sound/VQRenderSoundDef.h"
#include "swf/sound/VQRenderSoundStreamBlock.h"
#include "swf/tests/MovieFixture.h"
#include "swf/video/VQRenderVideoStreamDef.h"

namespace {
// A movie read back through the SWF library.
struct Movie : LoadedMovie {
    // A file that cannot be opened gives an empty buffer, so a missing movie shows up through ok,
    // which callers check before they use the root or the dictionary.
    explicit Movie(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        ok = Load(Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        frameRate = filter.GetFrameRate();
    }
    int32_t frameRate = 0;
};

// Returns the exit status: 0 for a written movie, 1 for a failed import, 2 for a usage error. The
// tests look in output both for the summary, printed on stdout, and for errors, printed on stderr,
// so it has to carry both streams.
int Import(const std::string& arguments, std::string* output = nullptr) {
    return MediaSources::Run(std::string(VQ_VQIMPORT_PATH) + " " + arguments, output);
}

// swfinfo reads, writes and reads again without a difference; ffmpeg reads every
// stream of the movie without a word.
void ExpectReadableElsewhere(const std::string& movie) {
    std::string report;
    EXPECT_EQ(MediaSources::Run(std::string(VQ_SWFINFO_PATH) + " --roundtrip '" + movie + "'", &report), 0);
    EXPECT_NE(report.find("round trip equal"), std::string::npos) << report;
    std::string errors;
    // ffmpeg can report damaged data and still exit with 0, so its messages must be empty as well.
    EXPECT_EQ(MediaSources::Run("ffmpeg -nostdin -v error -i '" + movie + "' -f null -", &errors), 0);
    EXPECT_EQ(errors, "");
}

// Names starting with a dot are skipped, which leaves out the folder's own "." and ".." entries. A
// folder that does not open counts as 0.
int FileCount(const std::string& folder) {
    int count = 0;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
        closedir(dir);
    }
    return count;
}
}  // namespace

TEST(VQImportTool, VideoMoviesPlayTheirFramesAndSound) {
    VQ_REQUIRE_COMMAND("ffmpeg");
    MediaSources sources;
    const std::string test = "-f lavfi -i testsrc2=size=";
    struct Case {
        std::string source;
        // The frame rate is 8.8 fixed point: 10 fps is 10 * 256 = 2560. The sound rate is the
        // movie's, not the source's: the tool asks for 22050 Hz for a video whatever --quality
        // says, so the 44100 Hz clip also expects 22050.
        int frames, frameRate8_8, rate;
        double seconds;
        std::string quality;
    } cases[] = {
        {sources.FFmpeg("raw.avi", test + "96x64:rate=10:duration=2 -f lavfi -i sine=duration=2:sample_rate=22050 "
                                          "-c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le"),
         20, 2560, 22050, 2.0, "0"},
        {sources.FFmpeg("mjpeg.avi", test + "96x64:rate=25:duration=1.2 -f lavfi -i "
                                            "sine=duration=1.2:sample_rate=44100 -ac 2 -c:v mjpeg -c:a pcm_s16le"),
         30, 6400, 22050, 1.2, "4"},
        {sources.FFmpeg("clip.wmv", test + "176x144:rate=15:duration=2 -f lavfi -i sine=duration=2:sample_rate=22050 "
                                           "-c:v wmv2 -c:a wmav2 -b:a 64k"),
         30, 3840, 22050, 2.0, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        ASSERT_FALSE(c.source.empty());
        std::string movie = c.source + ".swf";
        std::string output;
        ASSERT_EQ(Import("video '" + c.source + "' '" + movie + "' --quality " + c.quality, &output), 0) << output;
        EXPECT_NE(output.find(std::to_string(c.frames) + " frames"), std::string::npos) << output;
        ExpectReadableElsewhere(movie);

        Movie read(movie);
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.frameRate, c.frameRate8_8);
        EXPECT_EQ(read.root->GetFrameCount(), c.frames);
        // The tool stores the video stream as character 1 and makes the wrapper sprite the root
        // timeline.
        auto* video = VQDynamicCast<VQRenderVideoStreamDef>(read.dictionary->GetDefinition(1));
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->GetFrameCount(), c.frames);
        int samples = 0;
        for (int f = 0; f < c.frames; ++f) {
            EXPECT_NE(video->GetFrame(f), nullptr) << f;
            VQRenderSoundStreamBlock* block = read.root->GetSoundStreamBlock(f);
            ASSERT_NE(block, nullptr) << f;
            samples += block->GetSampleCount();
        }
        // For 2 s at 22050 Hz this expects 44100 samples, give or take 2304, about a tenth of a
        // second.
        EXPECT_NEAR(samples, c.seconds * c.rate, 2 * 1152);
    }
}

TEST(VQImportTool, SoundMoviesHoldTheirSound) {
    VQ_REQUIRE_COMMAND("ffmpeg");
    MediaSources sources;
    struct Case {
        std::string source, options;
        // The SWF sound format byte: codec in the top four bits, then two bits of rate, one of
        // sample size, one for stereo. 0x2B is 0010 10 1 1: MP3, 22050 Hz, 16-bit, stereo; 0x16 is
        // ADPCM, 11025 Hz, 16-bit, mono.
        uint8_t format;
        double seconds;
        int rate;
    } cases[] = {
        {sources.FFmpeg("tone.wma", "-f lavfi -i sine=duration=1:sample_rate=44100 -ac 2 -c:a wmav2"), "", 0x2B, 1.0,
         22050},
        {sources.FFmpeg("tone.mp3", "-f lavfi -i sine=duration=1:sample_rate=44100 -c:a libmp3lame"), "--quality 3",
         0x2E, 1.0, 44100},
        {sources.FFmpeg("tone.wav", "-f lavfi -i sine=duration=1:sample_rate=11025 -c:a pcm_s16le"),
         "--adpcm --quality 1", 0x16, 1.0, 11025},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        ASSERT_FALSE(c.source.empty());
        std::string movie = c.source + ".swf";
        std::string output;
        ASSERT_EQ(Import("audio '" + c.source + "' '" + movie + "' " + c.options, &output), 0) << output;
        ExpectReadableElsewhere(movie);
        Movie read(movie);
        ASSERT_TRUE(read.ok);
        auto* sound = VQDynamicCast<VQRenderSoundDef>(read.dictionary->GetDefinition(1));
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->GetFormat(), c.format);
        EXPECT_NEAR(double(sound->GetSampleCount()), c.seconds * c.rate, c.rate * 0.05);
    }
    if (MediaSources::HaveCommand("espeak-ng")) {
        std::string speech = sources.Speech("speech.wav", "A sentence to import");
        ASSERT_EQ(Import("audio '" + speech + "' '" + speech + ".swf'"), 0);
        ExpectReadableElsewhere(speech + ".swf");
    }
}

TEST(VQImportTool, FailureWritesNothing) {
    VQ_REQUIRE_COMMAND("ffmpeg");
    MediaSources sources;
    std::string avi = sources.FFmpeg("clip.avi", "-f lavfi -i testsrc2=size=64x48:rate=10:duration=1 -c:v mjpeg");
    std::string half = sources.Truncated(avi, "half.avi");
    // Counted after both clips are made, so a later difference can only come from the imports,
    // under whatever name a file was left.
    int files = FileCount(sources.Folder());
    std::string output;
    EXPECT_EQ(Import("video '" + half + "' '" + sources.PathOf("out.swf") + "'", &output), 1);
    EXPECT_NE(output.find("truncated"), std::string::npos) << output;
    // The clip was made from a video source alone, so it has no sound to import.
    EXPECT_EQ(Import("audio '" + avi + "' '" + sources.PathOf("out.swf") + "'", &output), 1);
    EXPECT_NE(output.find("no sound"), std::string::npos) << output;
    EXPECT_EQ(FileCount(sources.Folder()), files);
    // Bad arguments end with status 2 before a converter is set up: 9 is outside 0 to 4, and
    // "picture" is neither video nor audio.
    EXPECT_EQ(Import("video '" + avi + "' '" + sources.PathOf("out.swf") + "' --quality 9"), 2);
    EXPECT_EQ(Import("picture '" + avi + "' '" + sources.PathOf("out.swf") + "'"), 2);
}
