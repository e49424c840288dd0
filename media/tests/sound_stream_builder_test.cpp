/*
 * Builds streaming sound from synthesised PCM on sprites made for the purpose and reads back what
 * landed on their frames. Two tests check the sharing of samples and MP3 blocks among frames by
 * numbers alone. The others run a whole ADPCM or MP3 build, then take the stream head from frame 0
 * and the blocks from each frame and compare them with the tone that went in. Decoding goes
 * through the shared test helpers, so the builder's own sample counts are held against what the
 * data really yields.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "media/import/VQImportProgress.h"
#include "media/import/VQImportSoundStreamBuilder.h"
#include "media/import/VQRenderCodecMP3Encoder.h"
#include "media/tests/FFmpegOracle.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/sound/VQRenderSoundStreamBlock.h"
#include "swf/sound/VQRenderSoundStreamHead.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {
using Builder = VQImportSoundStreamBuilder;

// A sprite of some frames in a dictionary of its own.
struct SpriteFixture {
    // The fixture takes one reference to the dictionary here and gives it back in the destructor.
    // It never releases the sprite itself, which is registered in the dictionary under id 2.
    explicit SpriteFixture(int frames) {
        dictionary = new VQRenderDictionary;
        dictionary->SetRefCounted();
        dictionary->AddRef();
        sprite = new VQRenderSpriteDef(2, frames, dictionary);
        sprite->SetRefCounted();
        dictionary->SetDefinition(2, sprite);
    }
    ~SpriteFixture() { dictionary->Release(); }
    // Returns the first stream head on frame 0, or null if the frame is absent or has none; the
    // cancel test needs that null to show that nothing was added.
    VQRenderSoundStreamHead* Head() const {
        const VQRenderFrame* frame = sprite->PeekFrame(0);
        for (int i = 0; frame && i < frame->GetTagCount(); ++i)
            if (auto* head = VQDynamicCast<VQRenderSoundStreamHead>(frame->GetTag(i))) return head;
        return nullptr;
    }
    VQRenderDictionary* dictionary;
    VQRenderSpriteDef* sprite;
};

// Samples are interleaved: dividing i by the channel count gives both channels of a pair the same
// value. The length is cut to whole samples, so 11025 Hz for 0.25 s makes 2756 a channel, not
// 2756.25.
std::vector<int16_t> Tone(int rate, int channels, double seconds) {
    std::vector<int16_t> pcm(size_t(rate * seconds) * size_t(channels));
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(8000 * std::sin(double(i / size_t(channels)) * 2 * M_PI * 440.0 / rate));
    return pcm;
}

// Only a view of the vector's memory, so the vector must outlive the build that reads it.
const uint8_t* Bytes(const std::vector<int16_t>& pcm) { return reinterpret_cast<const uint8_t*>(pcm.data()); }
uint32_t Length(const std::vector<int16_t>& pcm) { return uint32_t(pcm.size() * 2); }

// Returns 1 to carry on and 0 to cancel. The context points to the threshold: with 97, a report of
// 96 continues and one of 97 stops.
int CancelAt(void* context, int percent) { return percent < *static_cast<int*>(context) ? 1 : 0; }
}  // namespace

// Each share is the difference of two rounded-down running totals, so no fraction is lost over
// time. At 11025 Hz and 30 fps a frame is 367.5 samples: the totals 367, 735, 1102, 1470 give 367,
// 368, 367, 368.
TEST(VQImportSoundStreamBuilder, ADPCMFramesTakeTheWholePartOfTheirExactShare) {
    struct Case {
        int rate;
        double frameRate;
        std::vector<int> expected;
    } cases[] = {
        {11025, 30, {367, 368, 367, 368}},
        {22050, 25, {882, 882, 882}},
        {44100, 29.97, {1471, 1471, 1472, 1471, 1472}},
        {5512, 12, {459, 459, 460, 459}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Builder::ADPCMFrameSamples(c.rate, c.frameRate, int(c.expected.size())), c.expected)
            << c.rate << " Hz at " << c.frameRate;
}

TEST(VQImportSoundStreamBuilder, MP3BlocksGoToTheFrameTheyCompleteAndJoinWhenBehind) {
    // 22050 Hz at 25 fps: 882 samples a frame; 1152-sample blocks.
    std::vector<Builder::FrameBlock> frames = Builder::DistributeMP3Blocks({1152, 1152, 1152}, 1152, 22050, 25, 5);
    // The frames end at 882, 1764, 2646 and 3528 samples, and the blocks at 1152, 2304 and 3456,
    // so frames 1, 2 and 3 complete one block each.
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[0].firstBlock, -1);  // exact 882 does not pass a whole block
    EXPECT_EQ(frames[1].firstBlock, 0);   // exact 1764 > 1152
    EXPECT_EQ(frames[1].samples, 1152);
    EXPECT_EQ(frames[1].seekSamples, 1764 - 1152);
    EXPECT_EQ(frames[2].firstBlock, 1);
    EXPECT_EQ(frames[3].firstBlock, 2);
    EXPECT_EQ(frames[4].firstBlock, -1);  // no blocks left: sound shorter than the video

    // A block that produced nothing counts no samples, so the next block joins the frame.
    frames = Builder::DistributeMP3Blocks({0, 1152, 1152}, 1152, 44100, 25, 2);
    // A frame is 1764 samples here. Frame 0 has room for the empty block and one of 1152; the
    // third block ends at 2304 and has to wait for frame 1, which ends at 3528.
    EXPECT_EQ(frames[0].firstBlock, 0);
    EXPECT_EQ(frames[0].blockCount, 2);
    EXPECT_EQ(frames[0].samples, 1152);
    EXPECT_EQ(frames[1].firstBlock, 2);
    EXPECT_EQ(frames[1].blockCount, 1);
}

TEST(VQImportSoundStreamBuilder, ADPCMStreamHasAHeadAndOneDecodableBlockAFrame) {
    // 11025 Hz stereo at 30 fps, 10 frames; the sound lasts 7.5 frames.
    SpriteFixture fixture(10);
    std::vector<int16_t> pcm = Tone(11025, 2, 0.25);
    VQImportProgress progress;
    // Channel count, then rate index: 1 goes with 11025 Hz here, 2 with 22050 and 3 with 44100 in
    // the tests below.
    VQImportSoundFormat format{2, 1};
    Builder builder(progress, format, 30);
    ASSERT_TRUE(builder.BuildADPCMSoundStream(fixture.sprite, Bytes(pcm), Length(pcm))) << builder.GetError();

    VQRenderSoundStreamHead* head = fixture.Head();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->GetPlaybackFormat(), 0x07);  // stereo, 16-bit, 11025 Hz
    EXPECT_EQ(head->GetStreamFormat(), 0x17);    // ADPCM
    EXPECT_EQ(head->GetSampleCount(), 367);      // 3675 / 10
    std::vector<int> shares = Builder::ADPCMFrameSamples(11025, 30, 10);
    // Counts interleaved values, not samples a channel, hence the factor of two wherever it
    // advances.
    size_t at = 0;
    for (int f = 0; f < 10; ++f) {
        SCOPED_TRACE(f);
        VQRenderSoundStreamBlock* block = fixture.sprite->GetSoundStreamBlock(f);
        if (f >= 8) {  // after the sound: an ADPCM block would hold the head's share
            EXPECT_EQ(block, nullptr);
            continue;
        }
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->IsFirstBlock(), f == 0);
        EXPECT_EQ(block->GetSampleCount(), shares[size_t(f)]);
        // Each block is an ADPCM stream of its own: 3-bit codes for 11025 Hz.
        EXPECT_EQ(block->GetData()[0] >> 6, 1);
        std::vector<int16_t> decoded = DecodeSwfADPCM(block->GetData(), 2, 11025);
        ASSERT_GE(decoded.size(), size_t(shares[size_t(f)]) * 2);
        // An ADPCM block opens with a raw 16-bit sample, so the first value must match exactly;
        // the later ones are coded as differences and get a tolerance.
        EXPECT_EQ(decoded[0], pcm[at]);
        // Frame 7 announces its full share of 368 samples, but the tone has only 184 left by then
        // (2756 - 2572), so the bound on at + i ends the comparison there.
        for (size_t i = 0; i < size_t(shares[size_t(f)]) * 2 && at + i < pcm.size(); ++i)
            EXPECT_NEAR(decoded[i], pcm[at + i], 3000) << i;
        at += size_t(shares[size_t(f)]) * 2;
    }
}

TEST(VQImportSoundStreamBuilder, MP3StreamBlocksHoldWholeFramesOfTheSound) {
    SpriteFixture fixture(50);
    std::vector<int16_t> pcm = Tone(22050, 2, 2.0);
    VQImportProgress progress;
    Builder builder(progress, VQImportSoundFormat{2, 2}, 25);
    ASSERT_TRUE(builder.BuildMP3SoundStream(fixture.sprite, Bytes(pcm), Length(pcm))) << builder.GetError();

    VQRenderSoundStreamHead* head = fixture.Head();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->GetStreamFormat(), 0x2B);  // MP3, 22050 Hz, 16-bit, stereo
    // Frame 0 carries a block without data rather than no block, so the loop below can demand one
    // on every frame.
    ASSERT_NE(fixture.sprite->GetSoundStreamBlock(0), nullptr);
    EXPECT_TRUE(fixture.sprite->GetSoundStreamBlock(0)->GetData().empty());
    std::vector<uint8_t> stream;
    int samples = 0;
    for (int f = 0; f < 50; ++f) {
        VQRenderSoundStreamBlock* block = fixture.sprite->GetSoundStreamBlock(f);
        ASSERT_NE(block, nullptr);
        const std::vector<uint8_t>& data = block->GetData();
        int frames = VQRenderCodecMP3Encoder::CountFrames(data.data(), data.size());
        ASSERT_GE(frames, 0) << f;
        // At 22050 Hz an MP3 frame holds 576 samples a channel, half of the 1152 at 44100 Hz.
        EXPECT_EQ(block->GetSampleCount(), frames * 576) << f;
        samples += block->GetSampleCount();
        stream.insert(stream.end(), data.begin(), data.end());
    }
    // The blocks keep pace with the frames: what 50 frames play, within a block.
    EXPECT_NEAR(samples, 44100, 1152);
    // The head's share of a frame is the exact share, 22050 / 25.
    EXPECT_EQ(head->GetSampleCount(), 882);
    int channels = 0, rate = 0;
    std::vector<int16_t> decoded = DecodeMP3(stream, channels, rate);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 22050);
    // The blocks joined in frame order must form one continuous stream: decoding gives exactly the
    // announced samples, times two channels.
    EXPECT_EQ(decoded.size(), size_t(samples) * 2);
}

TEST(VQImportSoundStreamBuilder, CancelledBuildLeavesTheSpriteAlone) {
    for (bool mp3 : {true, false}) {
        SpriteFixture fixture(40);
        std::vector<int16_t> pcm = Tone(44100, 1, 1.6);
        // Cancelling as late as 97 percent catches a build that puts its head or blocks on the
        // sprite while it is still encoding.
        int stopAt = 97;
        VQImportProgress progress;
        progress.SetCallback(CancelAt, &stopAt);
        Builder builder(progress, VQImportSoundFormat{1, 3}, 25);
        bool built = mp3 ? builder.BuildMP3SoundStream(fixture.sprite, Bytes(pcm), Length(pcm))
                         : builder.BuildADPCMSoundStream(fixture.sprite, Bytes(pcm), Length(pcm));
        EXPECT_FALSE(built) << mp3;
        EXPECT_TRUE(progress.IsCancelled());
        EXPECT_EQ(fixture.Head(), nullptr);
        for (int f = 0; f < 40; ++f) EXPECT_EQ(fixture.sprite->GetSoundStreamBlock(f), nullptr);
    }
}

TEST(VQImportSoundStreamBuilder, MP3LatencySeekIsTheDelayBeforeTheSound) {
    // Silence, then a loud tone: decoded, the tone starts the latency seek late.
    for (int channels : {1, 2}) {
        SpriteFixture fixture(12);
        std::vector<int16_t> pcm = Tone(22050, channels, 1.0);
        for (size_t i = 0; i < 4000 * size_t(channels); ++i) pcm[i] = 0;
        // The tone peaks at 8000, so doubling it stays within 16 bits.
        for (size_t i = 4000 * size_t(channels); i < pcm.size(); ++i) pcm[i] = int16_t(pcm[i] * 2);
        VQImportProgress progress;
        Builder builder(progress, VQImportSoundFormat{channels, 2}, 12);
        ASSERT_TRUE(builder.BuildMP3SoundStream(fixture.sprite, Bytes(pcm), Length(pcm))) << builder.GetError();
        std::vector<uint8_t> stream;
        for (int f = 0; f < 12; ++f) {
            const std::vector<uint8_t>& data = fixture.sprite->GetSoundStreamBlock(f)->GetData();
            stream.insert(stream.end(), data.begin(), data.end());
        }
        int decodedChannels = 0, rate = 0;
        std::vector<int16_t> decoded = DecodeMP3(stream, decodedChannels, rate);
        // An index into interleaved values, divided by the channel count below. The tone has about
        // 50 samples a period and peaks near 16000, so it passes 5000 within a few samples of its
        // start, well inside the tolerance of 30.
        size_t onset = 0;
        while (onset < decoded.size() && std::abs(int(decoded[onset])) < 5000) ++onset;
        ASSERT_LT(onset, decoded.size());
        const int latency = fixture.Head()->GetLatencySeek();
        EXPECT_NEAR(int(onset) / channels - latency, 4000, 30) << channels;
    }
}
