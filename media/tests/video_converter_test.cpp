/*
 * Imports whole media files and checks the video stream, the sprite and the streaming sound that
 * result, or the error and the unchanged dictionary when an import fails. The fixture has ffmpeg
 * make a set of small sources once for the suite; single tests cut or damage copies of these or
 * have further files made. A conversion is set up with SetSource and SetTarget, plus any options,
 * before Convert runs, and its outcome is then read from the converter or the target dictionary.
 * Pictures and sound are decoded again, so the expected sizes, rates and lengths come from how the
 * sources were made.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/VQPath.h"
#include "media/import/VQMediaSourceReader.h"
#include "media/import/VQRenderCodecMP3Encoder.h"
#include "media/import/VQRenderCodecVideoConverter.h"
#include "media/tests/FFmpegOracle.h"
#include "media/tests/MediaSources.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/sound/VQRenderSoundStreamBlock.h"
#include "swf/sound/VQRenderSoundStreamHead.h"
#include "swf/timeline/VQRenderPlaceObject.h"
#include "swf/timeline/VQRenderSpriteDef.h"
#include "swf/video/VQRenderVideoFrame.h"
#include "swf/video/VQRenderVideoStreamDef.h"

namespace {
using Converter = VQRenderCodecVideoConverter;

// A dictionary of the test's own, released at the end.
struct Dictionary {
    // The reference taken here is the test's own, so the dictionary can be examined after a
    // conversion has succeeded, failed or been cancelled.
    Dictionary() {
        d = new VQRenderDictionary;
        d->SetRefCounted();
        d->AddRef();
    }
    ~Dictionary() { d->Release(); }
    VQRenderDictionary* d;
};

// Null means frame 0 has no stream head, which is how the tests tell that a sprite was given no
// sound.
VQRenderSoundStreamHead* StreamHead(VQRenderSpriteDef* sprite) {
    const VQRenderFrame* frame = sprite->PeekFrame(0);
    for (int i = 0; frame && i < frame->GetTagCount(); ++i)
        if (auto* head = VQDynamicCast<VQRenderSoundStreamHead>(frame->GetTag(i))) return head;
    return nullptr;
}

// Filler that is the same on every run, so a damaged file is damaged alike each time. With seed 1
// it starts at 101 and goes up by 37, modulo 256.
std::string Bytes(size_t count, unsigned seed) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i) bytes[i] = char((i * 37 + seed * 101) & 0xFF);
    return bytes;
}

// The offset of the first video frame's picture data in an MJPEG AVI.
size_t FirstJPEG(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Searching from the movi list on keeps a chance match in the headers out of it. 00dc names a
    // compressed video chunk of stream 0, and FF D8 is the marker that opens a JPEG picture.
    size_t chunk = bytes.find("00dc", bytes.find("movi"));
    return bytes.find("\xFF\xD8", chunk);
}

// The offset of the sound format's tag (the first field of its WAVEFORMATEX) in an AVI.
size_t SoundFormatTag(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Finding auds first passes over the video stream's own strf chunk. The chunk's four-byte name
    // and four-byte size come before its content, hence the 8.
    return bytes.find("strf", bytes.find("auds")) + 8;
}

// Shared by the whole file because Record ignores its context, so a test must clear it before
// converting.
std::vector<int> g_reports;
int Record(void*, int percent) {
    g_reports.push_back(percent);
    return 1;
}
// Lets every report up to 49 pass and cancels from 50 on, when part of the work is already done.
int CancelAtHalf(void*, int percent) { return percent >= 50 ? 0 : 1; }
}  // namespace

class VideoImport : public testing::Test {
protected:
    // Without ffmpeg the sources stay null and the paths empty; SetUp checks for the command again
    // before a test body can use them.
    static void SetUpTestSuite() {
        if (!MediaSources::HaveCommand("ffmpeg")) return;
        sources = new MediaSources;
        const std::string test = "-f lavfi -i testsrc2=size=";
        rawAvi = sources->FFmpeg("raw.avi", test + "160x120:rate=10:duration=2 -f lavfi -i "
                                                  "sine=frequency=440:duration=2:sample_rate=22050 "
                                                  "-c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le");
        mjpegAvi = sources->FFmpeg("mjpeg.avi", test + "96x64:rate=25:duration=1.6 -f lavfi -i "
                                                       "sine=frequency=300:duration=1.6:sample_rate=44100 "
                                                       "-ac 2 -c:v mjpeg -q:v 5 -c:a pcm_s16le");
        wmv = sources->FFmpeg("clip.wmv", test + "176x144:rate=15:duration=2 -f lavfi -i "
                                                 "sine=frequency=500:duration=2:sample_rate=22050 "
                                                 "-c:v wmv2 -c:a wmav2 -b:a 64k");
        // The rate is the exact NTSC fraction, not a rounded 29.97, and there is no sound track.
        silentAvi = sources->FFmpeg("silent.avi", test + "64x48:rate=30000/1001:duration=1 -c:v mjpeg -an");
        wav = sources->FFmpeg("tone.wav", "-f lavfi -i sine=frequency=440:duration=0.5 -c:a pcm_s16le");
    }
    // Deleting null does nothing, so this also fits a run in which no sources were made.
    static void TearDownTestSuite() {
        delete sources;
        sources = nullptr;
    }
    // The command check has to come first, since without ffmpeg every path is empty. After it, an
    // empty path means that a source could not be made.
    void SetUp() override {
        VQ_REQUIRE_COMMAND("ffmpeg");
        ASSERT_FALSE(rawAvi.empty() || mjpegAvi.empty() || wmv.empty() || silentAvi.empty() || wav.empty());
    }

    static MediaSources* sources;
    static std::string rawAvi, mjpegAvi, wmv, silentAvi, wav;
};
MediaSources* VideoImport::sources = nullptr;
std::string VideoImport::rawAvi, VideoImport::mjpegAvi, VideoImport::wmv, VideoImport::silentAvi, VideoImport::wav;

TEST_F(VideoImport, ImportsEveryKindOfSource) {
    // The frame count is rate times length, as in 25 * 1.6 = 40, and the frame rate is 8.8 fixed
    // point, as in 25 * 256 = 6400.
    struct Case {
        std::string path;
        int frames, width, height, frameRate8_8, channels;
        double seconds;
    } cases[] = {
        {rawAvi, 20, 160, 120, 2560, 1, 2.0},
        {mjpegAvi, 40, 96, 64, 6400, 2, 1.6},
        {wmv, 30, 176, 144, 3840, 1, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Converter converter;
        // The last argument is the sound rate index; 2 stands for the 22050 Hz expected below.
        converter.SetSource(VQPathFromNative(c.path), Converter::videoH263, 2, Converter::soundMP3, 2);
        // With no dictionary given, the results go into one that the converter provides, the video
        // under id 1 and the sprite under id 2.
        converter.SetTarget(nullptr, -1, 1, 2);
        ASSERT_TRUE(converter.Convert()) << converter.GetError();
        EXPECT_EQ(converter.GetMissingFrames(), 0);
        EXPECT_FALSE(converter.IsSoundIncomplete());
        EXPECT_EQ(converter.GetFirstFrame().GetWidth(), c.width);

        VQRenderVideoStreamDef* video = converter.GetVideo();
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(converter.GetDictionary()->GetDefinition(1), video);
        EXPECT_EQ(video->GetCodec(), Converter::kCodecSorenson);
        EXPECT_EQ(video->GetWidth(), c.width);
        EXPECT_EQ(video->GetHeight(), c.height);
        EXPECT_EQ(video->GetFrameCount(), c.frames);
        // One decoder serves all frames in order, because a predicted picture can only be decoded
        // on top of the one before it.
        SorensonDecoder decoder;
        for (int f = 0; f < c.frames; ++f) {
            VQRenderVideoFrame* frame = video->GetFrame(f);
            ASSERT_NE(frame, nullptr) << f;
            DecodedPicture picture;
            ASSERT_TRUE(decoder.Decode(frame->GetData(), size_t(frame->GetEncodedSize()), picture)) << f;
            EXPECT_EQ(picture.width, c.width);
        }

        VQRenderSpriteDef* sprite = converter.GetSprite();
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(converter.GetDictionary()->GetDefinition(2), sprite);
        EXPECT_EQ(sprite->GetFrameCount(), c.frames);
        EXPECT_EQ(sprite->GetFrameRate(), c.frameRate8_8);
        // The sprite shows the video only if its first frame places it, so the very first tag must
        // be the placement of character 1.
        auto* place = VQDynamicCast<VQRenderPlaceObject>(sprite->GetFrame(0)->GetTag(0));
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->GetCharacterId(), 1);

        // The sound: MP3 at 22050 Hz in one block a frame, as long as the video.
        VQRenderSoundStreamHead* head = StreamHead(sprite);
        ASSERT_NE(head, nullptr);
        // The high four bits are the codec (2 for MP3), the next two the rate index, then one bit
        // for 16-bit samples and one for stereo: 0x2A for mono and 0x2B for the stereo AVI.
        EXPECT_EQ(head->GetStreamFormat(), 0x2A | (c.channels == 2 ? 1 : 0));
        int samples = 0;
        std::vector<uint8_t> stream;
        for (int f = 0; f < c.frames; ++f) {
            VQRenderSoundStreamBlock* block = sprite->GetSoundStreamBlock(f);
            ASSERT_NE(block, nullptr) << f;
            samples += block->GetSampleCount();
            stream.insert(stream.end(), block->GetData().begin(), block->GetData().end());
        }
        // MP3 data comes in whole blocks, so the length can only be near the video's: 35280
        // samples for the 1.6 s source, give or take two blocks of 1152.
        EXPECT_NEAR(samples, c.seconds * 22050, 2 * 1152);
        int channels = 0, rate = 0;
        EXPECT_EQ(DecodeMP3(stream, channels, rate).size(), size_t(samples) * size_t(c.channels));
        EXPECT_EQ(channels, c.channels);
    }
}

TEST_F(VideoImport, VideoWithoutSoundHasNoStream) {
    Converter converter;
    // MP3 sound is still asked for, so the missing stream is due to the source and not to the
    // settings.
    converter.SetSource(VQPathFromNative(silentAvi), Converter::videoH263, 0, Converter::soundMP3, 2);
    converter.SetTarget(nullptr, -1, 1, 2);
    ASSERT_TRUE(converter.Convert()) << converter.GetError();
    VQRenderSpriteDef* sprite = converter.GetSprite();
    // 30000 / 1001 * 256 is 7672.3, of which the whole part is kept.
    EXPECT_EQ(sprite->GetFrameRate(), 7672);  // 29.97 fps in 8.8
    EXPECT_EQ(StreamHead(sprite), nullptr);
    for (int f = 0; f < sprite->GetFrameCount(); ++f) EXPECT_EQ(sprite->GetSoundStreamBlock(f), nullptr);
}

TEST_F(VideoImport, SoundThatCannotBeDecodedIsDroppedAndSaidSo) {
    // A sound format tag that no decoder knows.
    std::string path = sources->Damaged(rawAvi, "strange_sound.avi", SoundFormatTag(rawAvi), "\x5A\x5A");
    Converter converter;
    converter.SetSource(VQPathFromNative(path), Converter::videoH263, 2, Converter::soundMP3, 2);
    converter.SetTarget(nullptr, -1, 1, 2);
    // Sound that cannot be read does not fail the import: the pictures are kept in full, and only
    // IsSoundIncomplete tells the caller of the loss.
    ASSERT_TRUE(converter.Convert()) << converter.GetError();
    EXPECT_TRUE(converter.IsSoundIncomplete());
    EXPECT_EQ(converter.GetSprite()->GetFrameCount(), 20);
    EXPECT_EQ(StreamHead(converter.GetSprite()), nullptr);
}

TEST_F(VideoImport, CodecsFallBackToWhatCanBeMade) {
    // No VP6 encoder: Sorenson H.263. No MP3 at 5512 Hz: ADPCM with 2-bit codes.
    Converter converter;
    converter.SetSource(VQPathFromNative(mjpegAvi), Converter::videoVP6, 1, Converter::soundMP3, 0);
    converter.SetTarget(nullptr, -1, 1, 2);
    ASSERT_TRUE(converter.Convert()) << converter.GetError();
    EXPECT_EQ(converter.GetVideo()->GetCodec(), Converter::kCodecSorenson);
    // This reports the codec that was used, not the one SetSource asked for.
    EXPECT_EQ(converter.GetSoundCodec(), Converter::soundADPCM);
    VQRenderSoundStreamHead* head = StreamHead(converter.GetSprite());
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->GetStreamFormat(), 0x13);  // ADPCM, 5512 Hz, 16-bit, stereo
    // The top two bits of an ADPCM block hold the code width less 2, so 0 means 2-bit codes.
    EXPECT_EQ(converter.GetSprite()->GetSoundStreamBlock(0)->GetData()[0] >> 6, 0);
    // A rate index out of range keeps the rate of the run before.
    converter.SetSource(VQPathFromNative(mjpegAvi), Converter::videoH263, 1, Converter::soundADPCM, 4);
    converter.SetTarget(nullptr, -1, 1, 2);
    ASSERT_TRUE(converter.Convert()) << converter.GetError();
    // The check depends on using the same converter again: index 4 is past the last rate, 3, so
    // the 0 of the first run stays.
    EXPECT_EQ(converter.GetSoundRateIndex(), 0);
}

TEST_F(VideoImport, ProgressRisesOncePerPercentAndEndsAt100) {
    g_reports.clear();
    Converter converter;
    converter.SetSource(VQPathFromNative(rawAvi), Converter::videoH263, 2, Converter::soundMP3, 2);
    converter.SetTarget(nullptr, -1, 1, 2);
    converter.SetProgressCallback(Record, nullptr);
    ASSERT_TRUE(converter.Convert()) << converter.GetError();
    // Twenty reports are few enough for any steady progress, and they make the index size() - 2
    // below valid.
    ASSERT_GE(g_reports.size(), 20u);
    // Strictly rising means that no percentage is reported twice and that none goes back.
    for (size_t i = 1; i < g_reports.size(); ++i) EXPECT_GT(g_reports[i], g_reports[i - 1]) << i;
    EXPECT_EQ(g_reports.back(), 100);
    EXPECT_LT(g_reports[g_reports.size() - 2], 100);
}

TEST_F(VideoImport, IdsFollowTheTargetOrReplaceWhatIsThere) {
    Dictionary dictionary;
    // These ids are taken beforehand, leaving gaps at 7 and 9 for the search below to find.
    for (int32_t id : {5, 6, 8}) {
        auto* placeholder = new VQRenderSpriteDef(id, 1, dictionary.d);
        placeholder->SetRefCounted();
        dictionary.d->SetDefinition(id, placeholder);
    }
    Converter converter;
    converter.SetSource(VQPathFromNative(silentAvi), Converter::videoH263, 2, Converter::soundMP3, 2);
    // With ids of 0 the converter looks for free ones after the target 5: 6 is taken, so the video
    // gets 7; 8 is taken, so the sprite gets 9.
    converter.SetTarget(dictionary.d, 5, 0, 0);
    ASSERT_TRUE(converter.Convert()) << converter.GetError();
    EXPECT_EQ(converter.GetVideoId(), 7);
    EXPECT_EQ(converter.GetSpriteId(), 9);
    EXPECT_EQ(dictionary.d->GetDefinition(7), converter.GetVideo());
    EXPECT_EQ(dictionary.d->GetDefinition(9), converter.GetSprite());

    // The source stays set from the first run. Ids given outright are used even when taken, so the
    // placeholders 6 and 8 give way to the new video and sprite.
    converter.SetTarget(dictionary.d, -1, 6, 8);
    ASSERT_TRUE(converter.Convert()) << converter.GetError();
    EXPECT_EQ(dictionary.d->GetDefinition(6), converter.GetVideo());
    EXPECT_EQ(dictionary.d->GetDefinition(8), converter.GetSprite());
}

TEST_F(VideoImport, CancelledOrFailedImportLeavesTheDictionaryAsItWas) {
    Dictionary dictionary;
    // It sits at the id meant for the video, so an import that replaced the definition before it
    // was sure to succeed would be noticed.
    auto* kept = new VQRenderSpriteDef(6, 1, dictionary.d);
    kept->SetRefCounted();
    dictionary.d->SetDefinition(6, kept);
    // In the damaged AVI the filler starts just after the two-byte JPEG marker, so the picture is
    // still found but its content is spoilt. The file of letters has an AVI name, yet it must be
    // refused for its content.
    struct Case {
        std::string path;
        bool cancel;
        std::string reason;
    } cases[] = {
        {rawAvi, true, "cancelled"},
        {sources->Truncated(rawAvi, "half.avi"), false, "truncated"},
        {sources->Truncated(wmv, "half.wmv"), false, "truncated"},
        {sources->Damaged(mjpegAvi, "damaged.avi", FirstJPEG(mjpegAvi) + 2, Bytes(198, 1)), false, "damaged"},
        {wav, false, "no video"},
        {sources->Damaged(wav, "text.avi", 0, std::string(4096, 'x')), false, "not a video or sound file"},
        {sources->PathOf("missing.avi"), false, "cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Converter converter;
        converter.SetSource(VQPathFromNative(c.path), Converter::videoH263, 2, Converter::soundMP3, 2);
        converter.SetTarget(dictionary.d, -1, 6, 7);
        // Only the first case cancels; the others have to fail by themselves, with no callback
        // set.
        if (c.cancel) converter.SetProgressCallback(CancelAtHalf, nullptr);
        EXPECT_FALSE(converter.Convert());
        // Only a part of the message is compared, enough to tell the reasons apart.
        EXPECT_NE(converter.GetError().find(c.reason), std::string::npos) << converter.GetError();
        EXPECT_EQ(converter.GetSprite(), nullptr);
        EXPECT_EQ(converter.GetVideo(), nullptr);
        EXPECT_EQ(dictionary.d->GetDefinition(6), kept);
        EXPECT_EQ(dictionary.d->GetDefinition(7), nullptr);
        // Besides ids 6 and 7, nothing may have been left under any other id either. The
        // dictionary is shared by all cases, so a leftover would also fail the cases after it.
        EXPECT_EQ(dictionary.d->GetDefinitionCount(), 1);
    }
}

TEST_F(VideoImport, AFileCutShortConvertsAsFarAsItGoesWhenAskedAndTellsWhatItLacks) {
    // The AVI header's frame count survives the cut; the Windows Media reader gives no
    // length for a file cut short, so only its incomplete sound tells.
    struct Case {
        std::string path;
        int declaredFrames;  // 0: the length is not known
    } cases[] = {
        {sources->Truncated(rawAvi, "kept_half.avi"), 20},
        {sources->Truncated(wmv, "kept_half.wmv"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Converter converter;
        converter.SetSource(VQPathFromNative(c.path), Converter::videoH263, 2, Converter::soundMP3, 2);
        converter.SetTarget(nullptr, -1, 1, 2);
        // Without this option the same kind of half file makes Convert fail as truncated, as the
        // test above expects.
        converter.SetKeepCutShort(true);
        ASSERT_TRUE(converter.Convert()) << converter.GetError();
        // The frames the header declares stay in the sprite; those the file lacks are
        // missing, and the sound ends early.
        ASSERT_NE(converter.GetSprite(), nullptr);
        EXPECT_TRUE(converter.IsSoundIncomplete());
        EXPECT_NE(converter.GetVideo()->GetFrame(0), nullptr);
        if (c.declaredFrames > 0) {
            EXPECT_EQ(converter.GetSprite()->GetFrameCount(), c.declaredFrames);
            // Some frames must be missing but not all: between 1 and 19 of the 20 declared.
            EXPECT_GT(converter.GetMissingFrames(), 0);
            EXPECT_LT(converter.GetMissingFrames(), c.declaredFrames);
            // The cut takes the end of the file, so the last declared frame has no picture
            // although the sprite still counts it.
            EXPECT_EQ(converter.GetVideo()->GetFrame(c.declaredFrames - 1), nullptr);
        }
    }
}

TEST_F(VideoImport, ProbeTellsWhatAFileHolds) {
    Converter converter;
    // The results read as bits: 1 for a file that can be read, 2 for sound and 4 for video. Both
    // tracks give 7, video alone 5, sound alone 3, and a file that is not there 0.
    EXPECT_EQ(converter.ProbeFile(VQPathFromNative(rawAvi)), 7);
    EXPECT_EQ(converter.ProbeFile(VQPathFromNative(silentAvi)), 5);
    EXPECT_EQ(converter.ProbeFile(VQPathFromNative(wav)), 3);
    EXPECT_EQ(converter.ProbeFile(VQPathFromNative(sources->PathOf("missing.wmv"))), 0);
}

TEST_F(VideoImport, ContainersTheImportDoesNotTakeAreNamed) {
    const std::string picture = "-f lavfi -i testsrc2=size=64x48:rate=10:duration=0.3 ";
    const std::string tone = "-f lavfi -i sine=frequency=440:duration=0.3 ";
    // Used by both MP4 cases. By default ffmpeg writes the index after the media data, while
    // +faststart moves it to the front, so the two cut files differ in what is left to read.
    const std::string mp4 = picture + tone + "-c:v mpeg4 -c:a aac";
    struct Case {
        std::string path;
        std::string reason;
    } cases[] = {
        {sources->FFmpeg("clip.webm", picture + "-c:v libvpx -deadline realtime -an"), "WebM"},
        {sources->FFmpeg("clip.mkv", picture + "-c:v mjpeg -an"), "Matroska"},
        {sources->FFmpeg("clip.ogg", picture + "-c:v libtheora -an"), "Ogg"},
        // The box of the media data, or the index at the end, runs past the end of the file.
        {sources->Truncated(sources->FFmpeg("clip.mp4", mp4), "half.mp4"), "truncated"},
        {sources->Truncated(sources->FFmpeg("fast.mp4", mp4 + " -movflags +faststart"), "fast_half.mp4"), "truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // An empty path means ffmpeg did not make the file; the conversion would then fail for the
        // wrong reason.
        ASSERT_FALSE(c.path.empty());
        Converter converter;
        converter.SetSource(VQPathFromNative(c.path), Converter::videoH263, 2, Converter::soundMP3, 2);
        converter.SetTarget(nullptr, -1, 1, 2);
        EXPECT_FALSE(converter.Convert());
        EXPECT_NE(converter.GetError().find(c.reason), std::string::npos) << converter.GetError();
        // The cut MP4 files are of a kind that is taken, so their message has no need to list the
        // accepted ones.
        if (c.reason != "truncated") {
            // The message says what is taken.
            EXPECT_NE(converter.GetError().find("AVI, WAV, Windows Media"), std::string::npos) << converter.GetError();
        }
    }
}

TEST_F(VideoImport, PicturesLargerThanTheEncoderTakesAreScaledDownKeepingTheAspect) {
    // The limit is 1408 x 1152, and the side that exceeds it more sets the scale for both. 1080 *
    // 1408 / 1920 is 792; for the tall picture 600 * 1152 / 2000 is 345.6, which becomes 346.
    struct Case {
        int width, height;
        int fitWidth, fitHeight;
    } cases[] = {
        {1920, 1080, 1408, 792},  // every 1080p video
        {600, 2000, 346, 1152},   // taller than wide: the height decides
        {1408, 1152, 1408, 1152}, // the largest size stays as it is
    };
    for (const Case& c : cases) {
        int width = 0, height = 0;
        VQMediaSourceReader::FitPictureSize(c.width, c.height, width, height);
        EXPECT_EQ(width, c.fitWidth) << c.width << " x " << c.height;
        EXPECT_EQ(height, c.fitHeight) << c.width << " x " << c.height;
    }
    // A 1080p source imports as 1408 x 792 pictures.
    const std::string path = sources->FFmpeg(
        "full_hd.avi", "-f lavfi -i testsrc2=size=1920x1080:rate=10:duration=0.1 -c:v mjpeg -q:v 20 -an");
    ASSERT_FALSE(path.empty());
    Converter converter;
    converter.SetSource(VQPathFromNative(path), Converter::videoH263, 0, Converter::soundMP3, 2);
    converter.SetTarget(nullptr, -1, 1, 2);
    ASSERT_TRUE(converter.Convert()) << converter.GetError();
    VQRenderVideoStreamDef* video = converter.GetVideo();
    EXPECT_EQ(video->GetWidth(), 1408);
    EXPECT_EQ(video->GetHeight(), 792);
    // The first frame kept by the converter is the scaled picture too, not one of the source's
    // size.
    EXPECT_EQ(converter.GetFirstFrame().GetWidth(), 1408);
    EXPECT_EQ(converter.GetFirstFrame().GetHeight(), 792);
    // A tenth of a second at 10 fps is a single picture.
    ASSERT_EQ(video->GetFrameCount(), 1);
    SorensonDecoder decoder;
    DecodedPicture picture;
    ASSERT_TRUE(decoder.Decode(video->GetFrame(0)->GetData(), size_t(video->GetFrame(0)->GetEncodedSize()), picture));
    // The size coded in the picture itself must agree with the one the stream definition declares.
    EXPECT_EQ(picture.width, 1408);
    EXPECT_EQ(picture.height, 792);
}

TEST_F(VideoImport, PicturesOfAVariableFrameRateArePlacedByTheirTimes) {
    // A second at 30 fps, then a second at 10 fps (a mean of about 20.7 fps); each
    // picture's grey level tells the source picture it was made from (16 + 3 n for
    // picture n of the 30-fps source).
    const std::string path = sources->FFmpeg(
        "variable.mp4", "-f lavfi -i color=black:size=64x48:rate=30:duration=2 -vf "
                        "\"geq=lum='16+3*N':cb=128:cr=128,select='lt(n\\,30)+not(mod(n\\,3))'\" "
                        "-fps_mode vfr -c:v mpeg4 -q:v 2");
    ASSERT_FALSE(path.empty());
    Converter converter;
    converter.SetSource(VQPathFromNative(path), Converter::videoH263, 4, Converter::soundMP3, 2);
    converter.SetTarget(nullptr, -1, 1, 2);
    ASSERT_TRUE(converter.Convert()) << converter.GetError();
    EXPECT_EQ(converter.GetMissingFrames(), 0);
    // The converter's own rate is used, since the source has no single one; below it turns frame
    // numbers into times.
    const double rate = converter.GetFrameRate();
    VQRenderVideoStreamDef* video = converter.GetVideo();
    // The last source picture is number 57, at 57 / 30 = 1.9 s. Reaching it takes 1.9 * rate
    // frames and showing it one more, about 40 at 20.7 fps.
    ASSERT_NEAR(video->GetFrameCount(), 1.9 * rate + 1, 1);

    // The time of the source picture each sprite frame shows.
    SorensonDecoder decoder;
    // Starts at -1 so that a first frame without a picture fails the comparison: it would be a
    // whole second off.
    double shown = -1;
    std::string text;
    // At 20.7 fps the tolerance below is about 0.13 s. Pictures laid out one a frame regardless of
    // time would fail it: frame 29, due at 1.40 s, would show the picture of 0.97 s.
    for (int f = 0; f < video->GetFrameCount(); ++f) {
        // A frame without a picture of its own goes on showing the last one, so shown keeps its
        // value.
        if (VQRenderVideoFrame* frame = video->GetFrame(f)) {
            DecodedPicture picture;
            ASSERT_TRUE(decoder.Decode(frame->GetData(), size_t(frame->GetEncodedSize()), picture)) << f;
            double sum = 0;
            for (uint8_t y : picture.y) sum += y;
            // Undoes the grey scale of the source: a mean of 46 gives (46 - 16) / 3 = picture 10,
            // at 0.333 s. Rounding absorbs coding errors of up to about 1.5 levels.
            shown = std::round((sum / double(picture.y.size()) - 16) / 3) / 30;
        }
        // Collects every frame so far, so that a failure prints the whole run of times and not
        // just the one that is off.
        text += std::to_string(f) + ": " + std::to_string(shown) + "\n";
        // Within a frame of the sprite and the gap between the slow pictures.
        EXPECT_NEAR(shown, f / rate, 0.1 + 0.6 / rate) << "frame " << f << "\n" << text;
    }
}
