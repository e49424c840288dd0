/*
 * Imports sound files made by ffmpeg and espeak-ng and checks the sound definition that comes out.
 * The files are made once for the whole suite and shared by the tests, which derive cut or damaged
 * copies under other names. Each import follows the same order: set the source, set the target,
 * convert, then ask for the sound, its id or the error. The results are checked by their format
 * byte and sample count, and in the main test also by decoding them again outside the importer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/VQPath.h"
#include "media/import/VQRenderCodecAudioConverter.h"
#include "media/import/VQRenderCodecMP3Encoder.h"
#include "media/tests/FFmpegOracle.h"
#include "media/tests/MediaSources.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/sound/VQRenderSoundDef.h"

namespace {
using Converter = VQRenderCodecAudioConverter;

// Returning 0 stops the import. The test is for 60 or more, since progress may step over the exact
// value.
int CancelAt60(void*, int percent) { return percent >= 60 ? 0 : 1; }

std::vector<uint8_t> SoundData(const VQRenderSoundDef* sound) { return sound->GetSoundData(); }
}  // namespace

class AudioImport : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Leaves sources null, which is harmless: SetUp then skips each test before its body runs,
        // and deleting null at the end does nothing.
        if (!MediaSources::HaveCommand("ffmpeg")) return;
        sources = new MediaSources;
        // The sources differ on purpose in codec, channels and rate, and the last one has a
        // picture but no sound.
        wma = sources->FFmpeg("tone.wma", "-f lavfi -i sine=frequency=500:duration=1.5:sample_rate=44100 -ac 2 "
                                          "-c:a wmav2");
        mp3 = sources->FFmpeg("tone.mp3", "-f lavfi -i sine=frequency=600:duration=1.5:sample_rate=44100 "
                                          "-c:a libmp3lame");
        wav = sources->FFmpeg("tone.wav", "-f lavfi -i sine=frequency=440:duration=1:sample_rate=22050 -c:a pcm_s16le");
        silentAvi = sources->FFmpeg("silent.avi", "-f lavfi -i testsrc2=size=64x48:rate=10:duration=1 -c:v mjpeg");
        if (MediaSources::HaveCommand("espeak-ng")) speech = sources->Speech("speech.wav", "Importing a spoken sentence");
    }
    static void TearDownTestSuite() {
        delete sources;
        sources = nullptr;
    }
    void SetUp() override {
        VQ_REQUIRE_COMMAND("ffmpeg");
        // Speech is left out because espeak-ng may be missing while ffmpeg is there; the one test
        // that needs it checks for itself.
        ASSERT_FALSE(wma.empty() || mp3.empty() || wav.empty() || silentAvi.empty());
    }

    static MediaSources* sources;
    static std::string wma, mp3, wav, silentAvi, speech;
};
MediaSources* AudioImport::sources = nullptr;
std::string AudioImport::wma, AudioImport::mp3, AudioImport::wav, AudioImport::silentAvi, AudioImport::speech;

TEST_F(AudioImport, SoundsBecomeMP3OrADPCMAtTheChosenRate) {
    struct Case {
        std::string path;
        bool preferADPCM;
        int quality;
        // From the top: four bits of codec, two of rate, one for 16-bit samples, one for stereo.
        // So 0x2F is MP3 (2) at rate index 3, 44100 Hz, 16-bit stereo, and 0x1A is ADPCM (1) at
        // index 2, 22050 Hz, 16-bit mono.
        uint8_t format;  // codec, rate, 16-bit, stereo
        int channels, rate;
        double seconds;
    } cases[] = {
        // 44100 Hz stereo: MP3 frames of 1152 samples.
        {wma, false, 3, 0x2F, 2, 44100, 1.5},
        {mp3, false, 1, 0x26, 1, 11025, 1.5},
        {wav, false, -1, 0x2A, 1, 22050, 1.0},
        // Preferring ADPCM at quality 2: 4-bit ADPCM at 22050 Hz.
        {wav, true, 2, 0x1A, 1, 22050, 1.0},
        // 8000 Hz is no SWF rate: the lowest one, where MP3 cannot go, so ADPCM.
        {wma, false, 4, 0x13, 2, 5512, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " quality " << c.quality << (c.preferADPCM ? " ADPCM" : ""));
        Converter converter;
        converter.SetSource(VQPathFromNative(c.path), c.preferADPCM, c.quality);
        // With no dictionary given, the converter supplies one, and the sound is looked up there
        // under id 3 below.
        converter.SetTarget(nullptr, 3, nullptr);
        ASSERT_TRUE(converter.Convert()) << converter.GetError();
        VQRenderSoundDef* sound = converter.GetSound();
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(converter.GetDictionary()->GetDefinition(3), sound);
        EXPECT_EQ(sound->GetFormat(), c.format);
        // Within the priming and tail of the source's own codec.
        EXPECT_NEAR(double(sound->GetSampleCount()), c.seconds * c.rate, c.rate * 0.05);
        std::vector<uint8_t> data = SoundData(sound);
        if (sound->IsMP3()) {
            int frames = VQRenderCodecMP3Encoder::CountFrames(data.data(), data.size());
            ASSERT_GT(frames, 0);
            int channels = 0, rate = 0;
            std::vector<int16_t> decoded = DecodeMP3(data, channels, rate);
            EXPECT_EQ(rate, c.rate);
            EXPECT_EQ(channels, c.channels);
            // Every sample is there: the encoder's held-back frames end the sound.
            EXPECT_GE(decoded.size() / size_t(channels), size_t(sound->GetSampleCount()));
        } else {
            // The stream's first two bits hold the code size less 2, and the format byte holds the
            // rate index in bits 2 and 3. For 0x1A both are 2, which means 4-bit codes.
            EXPECT_EQ(data[0] >> 6, (c.format >> 2 & 3));  // code size = rate index + 2
            std::vector<int16_t> decoded = DecodeSwfADPCM(data, c.channels, c.rate);
            // At least, not exactly, because the padding bits of the last byte may decode as one
            // more frame.
            EXPECT_GE(decoded.size() / size_t(c.channels), size_t(sound->GetSampleCount()));
        }
    }
}

TEST_F(AudioImport, SoundThatChangesItsChannelsMidwayImportsWhole) {
    // Stereo MP3 frames, then mono ones: the mono frames once crashed the resampler made
    // for two channels.
    std::string options = "-c:a libmp3lame -write_xing 0 -id3v2_version 0";
    std::string stereo = sources->FFmpeg("stereo.mp3", "-f lavfi -i sine=duration=0.5:sample_rate=22050 -ac 2 " + options);
    std::string mono = sources->FFmpeg("mono.mp3", "-f lavfi -i sine=duration=0.5:sample_rate=22050 -ac 1 " + options);
    ASSERT_EQ(MediaSources::Run("cat '" + stereo + "' '" + mono + "' > '" + sources->PathOf("mixed.mp3") + "'"), 0);
    Converter converter;
    converter.SetSource(VQPathFromNative(sources->PathOf("mixed.mp3")), true, 2);
    converter.SetTarget(nullptr, 1, nullptr);
    ASSERT_TRUE(converter.Convert()) << converter.GetError();
    // The format is that of the first frames; the mono half has to be brought to two channels.
    EXPECT_EQ(converter.GetFormat().channels, 2);
    // Both halves, each with its encoder's priming and padding (no information frame
    // tells the decoder to drop them).
    EXPECT_GE(converter.GetSound()->GetSampleCount(), 22050u);
    // The two halves hold 11025 samples each, 22050 together, and the allowance adds 4608.
    EXPECT_LE(converter.GetSound()->GetSampleCount(), 22050u + 2 * 2 * 1152);
}

TEST_F(AudioImport, SpeechImports) {
    VQ_REQUIRE_COMMAND("espeak-ng");
    ASSERT_FALSE(speech.empty());
    Converter converter;
    converter.SetSource(VQPathFromNative(speech), false, 2);
    converter.SetTarget(nullptr, -1, nullptr);
    ASSERT_TRUE(converter.Convert()) << converter.GetError();
    // An id of -1 lets the converter choose, and with nothing else in the dictionary it takes 1.
    EXPECT_EQ(converter.GetCharacterId(), 1);
    // More than half a second of sound at 22050 Hz.
    EXPECT_GT(converter.GetSound()->GetSampleCount(), 22050u / 2);
}

TEST_F(AudioImport, CancelledOrFailedImportLeavesNothing) {
    // One dictionary serves all the cases, so a definition left behind by one of them would also
    // show in the cases after it.
    VQRenderDictionary* dictionary = new VQRenderDictionary;
    dictionary->SetRefCounted();
    dictionary->AddRef();
    std::string damaged;
    // A fixed pattern of mixed bytes, starting 7, 158, 53, so that the damage is the same on each
    // run.
    for (int i = 0; i < 300; ++i) damaged += char((i * 151 + 7) & 0xFF);
    // Each reason is a piece of the error message, enough to show that the import stopped for the
    // expected cause and not for some other. The last case overwrites bytes 24 to 27 of the WAV
    // header, the sample rate, with 1 in little-endian order; the explicit length of 4 is needed
    // because the string would otherwise end at its first zero.
    struct Case {
        std::string path;
        bool cancel;
        std::string reason;
    } cases[] = {
        {mp3, true, "cancelled"},  // at 60 percent, in the MP3 compression
        {sources->Truncated(wav, "half.wav"), false, "truncated"},
        {sources->Truncated(wma, "half.wma"), false, "truncated"},
        {sources->Truncated(mp3, "half.mp3"), false, "truncated"},
        {sources->Damaged(mp3, "damaged.mp3", 6000, damaged), false, "damaged"},
        {silentAvi, false, "no sound"},
        // One sample a second, resampled to a SWF rate, would swell a small file.
        {sources->Damaged(wav, "one_hertz.wav", 24, std::string("\x01\x00\x00\x00", 4)), false, "sample rate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Converter converter;
        converter.SetSource(VQPathFromNative(c.path), false, 2);
        converter.SetTarget(dictionary, 4, nullptr);
        // The other cases must fail by themselves, with no callback set.
        if (c.cancel) converter.SetProgressCallback(CancelAt60, nullptr);
        EXPECT_FALSE(converter.Convert());
        EXPECT_NE(converter.GetError().find(c.reason), std::string::npos) << converter.GetError();
        EXPECT_EQ(converter.GetSound(), nullptr);
        EXPECT_EQ(dictionary->GetDefinitionCount(), 0);
    }
    dictionary->Release();
}

TEST_F(AudioImport, GivenDefinitionIsReplacedUnderItsId) {
    VQRenderDictionary* dictionary = new VQRenderDictionary;
    dictionary->SetRefCounted();
    dictionary->AddRef();
    // The old format, 0x3A, differs from the 0x16 expected below, so a definition left in place
    // would not pass for the new one.
    auto* old = new VQRenderSoundDef(9, dictionary, 0x3A, 10, 0);
    old->SetRefCounted();
    dictionary->SetDefinition(9, old);
    Converter converter;
    converter.SetSource(VQPathFromNative(wav), true, 1);
    // The id is given as -1, so the 9 checked below has to come from the old definition.
    converter.SetTarget(dictionary, -1, old);
    ASSERT_TRUE(converter.Convert()) << converter.GetError();
    EXPECT_EQ(converter.GetCharacterId(), 9);
    EXPECT_EQ(dictionary->GetDefinition(9), converter.GetSound());
    EXPECT_EQ(converter.GetSound()->GetFormat(), 0x16);
    // Probing is done on the converter that has just finished an import.
    EXPECT_EQ(converter.ProbeFile(VQPathFromNative(wav)), 3);
    EXPECT_EQ(converter.ProbeFile(VQPathFromNative(silentAvi)), 1);
    dictionary->Release();
}
