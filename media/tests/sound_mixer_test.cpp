// The mixer's sample tables, read from the offline mixer: saturation, levels, rate and
// width conversion, envelopes, loops, starts and stops, streaming accounting, and the
// channel lifetime rules between the output side and the player's thread.

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "media/sound/VQRenderNativeSoundMixer.h"
#include "media/sound/VQRenderOfflineSoundMixer.h"
#include "media/sound/VQRenderSoundChannel.h"
#include "media/tests/PlaybackFixtures.h"
#include "script/testing/VQTestPlayer.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {
using Samples = std::vector<int16_t>;

// Format bytes of uncompressed sounds (codec 3, little-endian).
constexpr uint8_t kMono16At22k = 0x3A;
constexpr uint8_t kStereo16At22k = 0x3B;
constexpr uint8_t kStereo16At44k = 0x3F;
constexpr uint8_t kMono16At44k = 0x3E;
constexpr uint8_t kMono8At5k = 0x30;
constexpr uint8_t kStereo8At11k = 0x35;
// Output formats.
constexpr uint8_t kOut22kStereo16 = 0x0B;
constexpr uint8_t kOut22kMono16 = 0x0A;
constexpr uint8_t kOut11kStereo8 = 0x05;

std::vector<uint8_t> Bytes16(const Samples& samples) {
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

// A counted channel of a sound; the test releases it.
VQRenderSoundChannel* NewChannel(VQRenderSoundDef* sound) {
    auto* channel = new VQRenderSoundChannel;
    channel->SetSoundDef(sound);
    return channel;
}

// Starts a channel and gives the caller's reference to the mixer.
bool Start(VQRenderSoundMixer& mixer, VQRenderSoundChannel* channel) {
    bool started = mixer.StartChannel(channel);
    channel->Release();
    return started;
}

Samples Captured16(const VQRenderOfflineSoundMixer& mixer) { return SamplesOf(mixer.GetCaptured()); }

// A start-sound record read from its SOUNDINFO bytes.
VQRenderStartSound StartRecord(int32_t soundId, const std::vector<uint8_t>& info) {
    VQRenderStartSound record(soundId, 0);
    VQMemoryFile file;
    file.Write(info.data(), uint32_t(info.size()));
    file.Seek(0, VQFile::begin);
    VQArchive archive(&file, VQArchive::load);
    record.ReadSoundInfo(archive);
    return record;
}
}  // namespace

TEST(VQRenderSoundChannel, MixFactorsFollowVolumePanAndTransform) {
    struct Case {
        int32_t volume, pan, ll, lr, rr, rl;
        VQRenderSoundTransform expected;
    };
    const Case cases[] = {
        {100, 0, 100, 0, 100, 0, {256, 0, 0, 256}},
        {100, 100, 100, 0, 100, 0, {0, 0, 0, 256}},  // left level 0, right 100
        {80, -50, 100, 0, 100, 0, {204, 0, 0, 102}},  // left 80, right 40
        {100, 0, 50, 50, 50, 50, {128, 128, 128, 128}},
        {100, 0, 0, 100, 0, 100, {0, 256, 256, 0}},  // the channels swapped
        {50, 0, 100, 0, 100, 0, {128, 0, 0, 128}},
    };
    for (const Case& c : cases) {
        auto* channel = new VQRenderSoundChannel;
        channel->SetVolume(c.volume);
        channel->SetPan(c.pan);
        channel->SetTransform(c.ll, c.lr, c.rr, c.rl);
        const VQRenderSoundTransform& f = channel->GetMixFactors();
        EXPECT_EQ(f.leftToLeft, c.expected.leftToLeft) << c.volume << " " << c.pan;
        EXPECT_EQ(f.leftToRight, c.expected.leftToRight) << c.volume << " " << c.pan;
        EXPECT_EQ(f.rightToLeft, c.expected.rightToLeft) << c.volume << " " << c.pan;
        EXPECT_EQ(f.rightToRight, c.expected.rightToRight) << c.volume << " " << c.pan;
        channel->Release();
    }
    auto* channel = new VQRenderSoundChannel;
    channel->SetPan(250);
    EXPECT_EQ(channel->GetPan(), 100);
    channel->Release();
}

TEST(VQRenderSoundMixer, ChannelsSumWithSaturation) {
    struct Case {
        uint8_t soundFormat, outputFormat;
        int a, b, expected;
    };
    const Case cases[] = {
        {kStereo16At22k, kOut22kStereo16, 30000, 30000, 32767},
        {kStereo16At22k, kOut22kStereo16, -30000, -30000, -32768},
        {kStereo16At22k, kOut22kStereo16, 1000, -3000, -2000},
        {kStereo8At11k, kOut11kStereo8, 255, 255, 255},
        {kStereo8At11k, kOut11kStereo8, 0, 0, 0},
        {kStereo8At11k, kOut11kStereo8, 200, 100, 172},  // a + b - 128
    };
    for (const Case& c : cases) {
        const bool sixteen = c.soundFormat & 2;
        auto constant = [&](int value) {
            return sixteen ? Bytes16(Samples(2 * 1024, int16_t(value))) : std::vector<uint8_t>(2 * 1024, uint8_t(value));
        };
        auto first = MakeSound(c.soundFormat, 1024, constant(c.a));
        auto second = MakeSound(c.soundFormat, 1024, constant(c.b));
        VQRenderOfflineSoundMixer mixer(c.outputFormat);
        ASSERT_TRUE(Start(mixer, NewChannel(first.get())));
        ASSERT_TRUE(Start(mixer, NewChannel(second.get())));
        mixer.Render(1);
        const auto& out = mixer.GetCaptured();
        int got = sixteen ? Captured16(mixer)[5] : out[5];
        EXPECT_EQ(got, c.expected) << c.a << " + " << c.b;
    }
}

TEST(VQRenderSoundMixer, EightBitSamplesAreScaledAboutTheirSilence) {
    // Scaled about 0, half volume turned silence (128) into 64: a step in the output.
    struct Case {
        int value, expected;
    };
    const Case cases[] = {{128, 128}, {228, 178}, {28, 78}, {255, 191}};
    for (const Case& c : cases) {
        auto sound = MakeSound(kStereo8At11k, 1024, std::vector<uint8_t>(2 * 1024, uint8_t(c.value)));
        VQRenderOfflineSoundMixer mixer(kOut11kStereo8);
        VQRenderSoundChannel* channel = NewChannel(sound.get());
        channel->SetVolume(50);
        ASSERT_TRUE(Start(mixer, channel));
        mixer.Render(1);
        EXPECT_EQ(mixer.GetCaptured()[5], c.expected) << c.value;
    }
}

TEST(VQRenderSoundMixer, PanAndVolumeScaleAMonoSoundIntoStereo) {
    struct Case {
        int32_t volume, pan;
        int16_t left, right;
    };
    // 10000 scaled by the 8.8 factors of the channel test above.
    const Case cases[] = {{100, 0, 10000, 10000}, {100, 100, 0, 10000}, {80, -50, 7968, 3984}, {100, -100, 10000, 0}};
    auto sound = MakeSound(kMono16At22k, 2048, Bytes16(Samples(2048, 10000)));
    for (const Case& c : cases) {
        VQRenderOfflineSoundMixer mixer(kOut22kStereo16);
        VQRenderSoundChannel* channel = NewChannel(sound.get());
        channel->SetVolume(c.volume);
        channel->SetPan(c.pan);
        ASSERT_TRUE(Start(mixer, channel));
        mixer.Render(1);
        Samples out = Captured16(mixer);
        ASSERT_EQ(out.size(), 1024u);  // one block: 512 frames at 22050 Hz
        EXPECT_EQ(out[100], c.left) << c.pan;
        EXPECT_EQ(out[101], c.right) << c.pan;
    }
}

TEST(VQRenderSoundMixer, ALowRateSoundIsDoubledFromThePreviousBlocksLastFrame) {
    // 5512 Hz 8-bit mono, a ramp s(k) = 20 + k over two blocks of 128 frames, to 22050 Hz
    // 16-bit stereo: doubled twice, widened and duplicated.
    std::vector<uint8_t> ramp(256);
    for (size_t k = 0; k < ramp.size(); ++k) ramp[k] = uint8_t(20 + k);
    auto sound = MakeSound(kMono8At5k, 256, ramp);
    VQRenderOfflineSoundMixer mixer(kOut22kStereo16);
    ASSERT_TRUE(Start(mixer, NewChannel(sound.get())));
    mixer.Render(2);
    Samples out = Captured16(mixer);
    ASSERT_EQ(out.size(), 2048u);
    auto wide = [](int x) { return int16_t(x * 256 - 32768); };
    // The first block starts from its own first frame.
    const int start[] = {20, 20, 20, 20, 20, 20, 20, 21, 21, 21, 21, 22};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(out[size_t(2 * i)], wide(start[i])) << i;
        EXPECT_EQ(out[size_t(2 * i + 1)], wide(start[i])) << i;
    }
    // The seam: ... 146, 147 | 147, 147, 147, 148 ... and no step towards silence.
    const int seam[] = {146, 147, 147, 147, 147, 148};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[size_t(2 * (510 + i))], wide(seam[i])) << i;
}

TEST(VQRenderSoundMixer, HigherRatesAreHalvedAndWidthsAndChannelsConverted) {
    struct Case {
        uint8_t soundFormat, outputFormat;
        std::vector<int> source;  // samples of one frame pair (or two frames)
        std::vector<int> expected;
    };
    const Case cases[] = {
        // 44100 Hz stereo halved: frames averaged in pairs, truncating toward zero.
        {kStereo16At44k, kOut22kStereo16, {100, -100, 201, -201}, {150, -150}},
        // 44100 Hz mono halved: every other sample kept.
        {kMono16At44k, kOut22kMono16, {7, 9}, {7}},
        // Stereo to mono averages the channels.
        {kStereo16At22k, kOut22kMono16, {1000, -3001}, {-1000}},
        // 16 to 8 bits: the high byte plus 128.
        {0x37, kOut11kStereo8, {32767, -32768, 256, -1}, {255, 0, 129, 127}},
    };
    for (const Case& c : cases) {
        const int frames = 1024;
        Samples data;
        for (int i = 0; i < frames * 2; ++i) data.push_back(int16_t(c.source[size_t(i) % c.source.size()]));
        auto sound = MakeSound(c.soundFormat, uint32_t(frames), Bytes16(data));
        VQRenderOfflineSoundMixer mixer(c.outputFormat);
        ASSERT_TRUE(Start(mixer, NewChannel(sound.get())));
        mixer.Render(1);
        std::vector<int> got;
        if (c.outputFormat & 2) {
            Samples out = Captured16(mixer);
            got.assign(out.begin(), out.begin() + ptrdiff_t(c.expected.size()));
        } else {
            got.assign(mixer.GetCaptured().begin(), mixer.GetCaptured().begin() + ptrdiff_t(c.expected.size()));
        }
        EXPECT_EQ(got, c.expected) << int(c.soundFormat) << " to " << int(c.outputFormat);
    }
}

TEST(VQRenderSoundMixer, EnvelopesShapeTheBlocksTheyCover) {
    // 16000 at 22050 Hz mono into 22050 Hz mono: a block is 512 frames, 1024 envelope
    // positions.
    auto sound = MakeSound(kMono16At22k, 4096, Bytes16(Samples(4096, 16000)));
    struct Case {
        std::vector<uint8_t> info;  // SOUNDINFO: flags 0x08, count, points
        std::vector<std::pair<int, int>> expected;  // (frame, sample)
    };
    const Case cases[] = {
        // A rise from 0 to full over the first block, then full.
        {{0x08, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x04, 0, 0, 0, 0x80, 0, 0x80},
         {{0, 0}, {256, 8000}, {511, 15968}, {512, 16000}, {1000, 16000}}},
        // The next point inside the block: down to 0 over 256 frames, then silent.
        {{0x08, 3, 0, 0, 0, 0, 0, 0x80, 0, 0x80, 0x00, 0x02, 0, 0, 0, 0, 0, 0, 0x00, 0x10, 0, 0, 0, 0, 0, 0},
         {{0, 16000}, {128, 8000}, {255, 62}, {256, 0}, {511, 0}, {700, 0}}},
        // Before the first point its level holds.
        {{0x08, 1, 0x00, 0x08, 0, 0, 0, 0x40, 0, 0x40}, {{0, 8000}, {1500, 8000}}},
        // Two points within one frame of the output rate: the segment between them is
        // stepped over (it divided by a length of 0).
        {{0x08, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0x80, 0, 0x80}, {{0, 16000}, {511, 16000}}},
    };
    for (const Case& c : cases) {
        VQRenderOfflineSoundMixer mixer(kOut22kMono16);
        VQRenderSoundChannel* channel = NewChannel(sound.get());
        channel->AssignStartSound(StartRecord(1, c.info));
        ASSERT_TRUE(Start(mixer, channel));
        mixer.Render(3);
        Samples out = Captured16(mixer);
        for (auto [frame, sample] : c.expected) EXPECT_EQ(out[size_t(frame)], sample) << "frame " << frame;
    }
}

TEST(VQRenderSoundMixer, StereoEnvelopesTakeEachSidesLevel) {
    auto sound = MakeSound(kStereo16At22k, 1024, Bytes16(Samples(2048, 10000)));
    VQRenderOfflineSoundMixer mixer(kOut22kStereo16);
    VQRenderSoundChannel* channel = NewChannel(sound.get());
    // One point: left full, right silent.
    channel->AssignStartSound(StartRecord(1, {0x08, 1, 0, 0, 0, 0, 0, 0x80, 0, 0}));
    ASSERT_TRUE(Start(mixer, channel));
    mixer.Render(1);
    Samples out = Captured16(mixer);
    EXPECT_EQ(out[10], 10000);
    EXPECT_EQ(out[11], 0);
}

TEST(VQRenderSoundMixer, LoopCountsPlayThatManyTimesFromTheInPoint) {
    // 300 frames numbered 1..300 at 22050 Hz.
    Samples numbered(300);
    for (int i = 0; i < 300; ++i) numbered[size_t(i)] = int16_t(i + 1);
    auto sound = MakeSound(kMono16At22k, 300, Bytes16(numbered));
    struct Case {
        std::vector<uint8_t> info;
        int first, plays;
    };
    const Case cases[] = {
        {{0x00}, 1, 1},
        {{0x04, 0, 0}, 1, 1},          // loop count 0
        {{0x04, 1, 0}, 1, 1},          // loop count 1
        {{0x04, 3, 0}, 1, 3},          // loop count 3
        {{0x05, 100, 0, 0, 0, 2, 0}, 51, 2},  // in point 100 (50 frames at 22050 Hz), twice
    };
    for (const Case& c : cases) {
        VQRenderOfflineSoundMixer mixer(kOut22kMono16);
        VQRenderSoundChannel* channel = NewChannel(sound.get());
        channel->AssignStartSound(StartRecord(1, c.info));
        ASSERT_TRUE(Start(mixer, channel));
        mixer.Render(4);
        Samples expected;
        for (int p = 0; p < c.plays; ++p)
            for (int v = c.first; v <= 300; ++v) expected.push_back(int16_t(v));
        expected.resize(4 * 512, 0);
        EXPECT_EQ(Captured16(mixer), expected) << int(c.info[0]) << " plays " << c.plays;
        EXPECT_EQ(mixer.GetActiveCount(), 0);
    }
}

TEST(VQRenderSoundMixer, StartsAreRefusedAsTheirRecordsAndCodecsSay) {
    auto sound = MakeSound(kMono16At22k, 4096, Bytes16(Samples(4096, 100)));
    VQRenderOfflineSoundMixer mixer(kOut22kMono16);
    ASSERT_TRUE(Start(mixer, NewChannel(sound.get())));
    // No-multiple: refused while the sound plays.
    VQRenderSoundChannel* second = NewChannel(sound.get());
    second->AssignStartSound(StartRecord(1, {0x10}));
    EXPECT_FALSE(Start(mixer, second));
    EXPECT_TRUE(mixer.IsPlaying(sound.get()));
    // Sync-stop: stops the sound and plays nothing.
    VQRenderSoundChannel* stop = NewChannel(sound.get());
    stop->AssignStartSound(StartRecord(1, {0x20}));
    EXPECT_FALSE(Start(mixer, stop));
    EXPECT_FALSE(mixer.IsPlaying(sound.get()));
    EXPECT_EQ(mixer.GetActiveCount(), 0);
    // An in point at the end.
    VQRenderSoundChannel* late = NewChannel(sound.get());
    late->SetPlayRange(4096 * 2, 0x7FFFFFFF);
    EXPECT_FALSE(Start(mixer, late));
    // Nellymoser at fixed rates and unassigned codecs have no decompressor.
    for (uint8_t codec : {0x40, 0x50, 0x70, 0xF0}) {
        auto other = MakeSound(uint8_t(codec | 0x0A), 100, std::vector<uint8_t>(200));
        EXPECT_FALSE(Start(mixer, NewChannel(other.get()))) << int(codec);
    }
    // A ninth channel.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(Start(mixer, NewChannel(sound.get())));
    EXPECT_FALSE(Start(mixer, NewChannel(sound.get())));
    mixer.StopAll();
    mixer.RetireFinishedChannels();
}

TEST(VQRenderSoundMixer, OneBufferHoldsOneMixBlockOfTheOutputFormat) {
    struct Case {
        uint8_t format;
        int32_t samples, bytes;
    };
    const Case cases[] = {{0x0B, 512, 2048}, {0x0A, 512, 1024}, {0x05, 256, 512}, {0x04, 256, 256}, {0x0F, 1024, 4096}};
    auto sound = MakeSound(kMono16At22k, 100000, Bytes16(Samples(100000, 1)));
    for (const Case& c : cases) {
        VQRenderOfflineSoundMixer mixer(c.format);
        ASSERT_TRUE(Start(mixer, NewChannel(sound.get())));
        EXPECT_EQ(mixer.GetSamplesPerBuffer(), c.samples) << int(c.format);
        EXPECT_EQ(mixer.GetBytesPerBuffer(), c.bytes) << int(c.format);
        mixer.Render(3);
        EXPECT_EQ(mixer.GetCaptured().size(), size_t(3 * c.bytes)) << int(c.format);
    }
}

TEST(VQRenderSoundMixer, DataThatRunsOutEarlyPlaysAsSilence) {
    // The sound claims 2000 frames but holds 100: the rest of its block is silence, not
    // the scratch buffer's earlier contents.
    auto loud = MakeSound(kMono16At22k, 512, Bytes16(Samples(512, 9000)));
    auto shortSound = MakeSound(kMono16At22k, 2000, Bytes16(Samples(100, 500)));
    VQRenderOfflineSoundMixer mixer(kOut22kMono16);
    ASSERT_TRUE(Start(mixer, NewChannel(loud.get())));
    mixer.Render(1);  // the scratch buffer now holds 9000s
    mixer.ClearCaptured();
    mixer.StopAll();
    mixer.RetireFinishedChannels();
    ASSERT_TRUE(Start(mixer, NewChannel(shortSound.get())));
    mixer.Render(1);
    Samples out = Captured16(mixer);
    EXPECT_EQ(out[99], 500);
    EXPECT_EQ(out[100], 0);
    EXPECT_EQ(out[511], 0);
}

namespace {
// The owners of the StopSounds and SetOwnerVolume table: the root, a child clip, its
// grandchild, and a button.
struct Owners {
    Owners() {
        root = player.GetRoot();
        child = root->AddChildClip(VQString(u"child"), 1);
        grandchild = child->AddChildClip(VQString(u"grandchild"), 1);
        button = root->AddChildObject(kActionButton, VQString(u"button"), 2);
    }
    VQTestPlayer player;
    VQTestMovieClip* root;
    VQTestMovieClip* child;
    VQTestMovieClip* grandchild;
    VQTestDisplayObject* button;
};
}  // namespace

TEST(VQRenderSoundMixer, StopSoundsAndOwnerVolumesFollowOwnersAndIds) {
    Owners owners;
    auto sound = MakeSound(kMono16At22k, 100000, Bytes16(Samples(100000, 1)));
    VQRenderActionObject* objects[] = {nullptr, owners.child, owners.grandchild, owners.button};
    // Channels: (owner index, sound id).
    const std::pair<int, int32_t> channels[] = {{0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 1}, {3, 1}};
    struct Case {
        const char* what;
        int owner;  // index into objects, 0 = none
        int32_t id;
        std::vector<bool> stopped;  // by channel
    };
    const Case stops[] = {
        {"everything", 0, -1, {1, 1, 1, 1, 1, 1}},
        {"owner-less of id 1", 0, 1, {1, 0, 0, 0, 0, 0}},
        {"the child's", 1, -1, {0, 0, 1, 1, 0, 0}},
        {"the child's of id 2", 1, 2, {0, 0, 0, 1, 0, 0}},
        {"a button's: none", 3, -1, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : stops) {
        VQRenderOfflineSoundMixer mixer(kOut22kMono16);
        std::vector<VQRenderSoundChannel*> started;
        for (auto [owner, id] : channels) {
            VQRenderSoundChannel* channel = NewChannel(sound.get());
            channel->SetOwner(objects[owner]);
            channel->SetSoundId(id);
            ASSERT_TRUE(mixer.StartChannel(channel));
            started.push_back(channel);
        }
        mixer.StopSounds(objects[c.owner], c.id);
        mixer.RetireFinishedChannels();
        for (size_t i = 0; i < started.size(); ++i) {
            EXPECT_EQ(!started[i]->IsInMixer(), c.stopped[i]) << c.what << ", channel " << i;
            started[i]->Release();
        }
    }
    const Case volumes[] = {
        {"everything but buttons", 0, 0, {1, 1, 1, 1, 1, 0}},
        {"the child and below", 1, 0, {0, 0, 1, 1, 1, 0}},
        {"the grandchild", 2, 0, {0, 0, 0, 0, 1, 0}},
        {"a button: none", 3, 0, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : volumes) {
        VQRenderOfflineSoundMixer mixer(kOut22kMono16);
        std::vector<VQRenderSoundChannel*> started;
        for (auto [owner, id] : channels) {
            VQRenderSoundChannel* channel = NewChannel(sound.get());
            channel->SetOwner(objects[owner]);
            ASSERT_TRUE(mixer.StartChannel(channel));
            started.push_back(channel);
        }
        mixer.SetOwnerVolume(objects[c.owner], 30);
        for (size_t i = 0; i < started.size(); ++i) {
            EXPECT_EQ(started[i]->GetVolume() == 30, c.stopped[i]) << c.what << ", channel " << i;
            started[i]->Release();
        }
    }
}

TEST(VQRenderSoundMixer, FinishedChannelsRunTheirCallbacksOnRetireInTheOrderTheyEnded) {
    auto shortSound = MakeSound(kMono16At22k, 100, Bytes16(Samples(100, 1)));
    auto longSound = MakeSound(kMono16At22k, 1500, Bytes16(Samples(1500, 1)));
    std::vector<int> ended;
    auto callback = [](VQRenderSoundChannelServices*, void* argument) {
        auto* pair = static_cast<std::pair<std::vector<int>*, int>*>(argument);
        pair->first->push_back(pair->second);
    };
    std::pair<std::vector<int>*, int> first{&ended, 1}, second{&ended, 2}, detached{&ended, 3};
    VQRenderOfflineSoundMixer mixer(kOut22kMono16);
    VQRenderSoundChannel* a = NewChannel(longSound.get());
    a->SetCompletionCallback(callback, &first);
    a->SetCompletionCallback(callback, &detached);  // only the first callback counts
    VQRenderSoundChannel* b = NewChannel(shortSound.get());
    b->SetCompletionCallback(callback, &second);
    VQRenderSoundChannel* c = NewChannel(shortSound.get());
    c->SetCompletionCallback(callback, &detached);
    ASSERT_TRUE(Start(mixer, a));
    ASSERT_TRUE(Start(mixer, b));
    ASSERT_TRUE(mixer.StartChannel(c));
    c->SetCompletionCallback(nullptr, nullptr);  // its owner goes away first
    c->Release();
    mixer.Render(2);
    EXPECT_TRUE(ended.empty());  // nothing runs on the output side
    mixer.RetireFinishedChannels();
    EXPECT_EQ(ended, (std::vector<int>{2}));
    mixer.Render(3);
    mixer.RetireFinishedChannels();
    EXPECT_EQ(ended, (std::vector<int>{2, 1}));
}

TEST(VQRenderSoundMixer, WithoutADeviceEveryChannelStopsAndItsCallbackStillRuns) {
    auto sound = MakeSound(kMono16At22k, 100000, Bytes16(Samples(100000, 1)));
    VQRenderOfflineSoundMixer mixer(kOut22kMono16);
    mixer.SetDeviceAvailable(false);
    bool called = false;
    VQRenderSoundChannel* channel = NewChannel(sound.get());
    channel->SetCompletionCallback([](VQRenderSoundChannelServices*, void* flag) { *static_cast<bool*>(flag) = true; },
                                   &called);
    EXPECT_TRUE(Start(mixer, channel));
    EXPECT_EQ(mixer.GetActiveCount(), 0);
    mixer.RetireFinishedChannels();
    EXPECT_TRUE(called);
    mixer.Render(1);  // nothing plays, nothing breaks
    EXPECT_EQ(Captured16(mixer), Samples(512, 0));
}

TEST(VQRenderNativeSoundMixer, OutputFormatFollowsWhatTheDeviceOffers) {
    struct Case {
        bool mono16, stereo16;
        uint8_t format;
    };
    const Case cases[] = {{true, true, 0x0B}, {true, false, 0x0A}, {false, true, 0x05}, {false, false, 0x04}};
    for (const Case& c : cases) {
        VQAudioOutput::Capabilities capabilities;
        capabilities.mono16 = c.mono16;
        capabilities.stereo16 = c.stereo16;
        EXPECT_EQ(VQRenderNativeSoundMixer::FormatFor(capabilities), c.format);
    }
}

namespace {
// A stream clip's side for the tests: blocks of a PCM stream handed out in turn, and
// the frame of a clip the test moves.
struct TestStream final : VQRenderSoundStreamSource {
    std::unique_ptr<VQRenderSoundDef> definition;  // the block being played
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<int32_t> sampleCounts;
    VQRenderActionMovieClip* clip = nullptr;
    int fetches = 0;
    int released = 0;

    bool FetchStreamBlock(VQRenderSoundChannelServices& channel) override {
        ++fetches;
        int32_t index = channel.GetBlockIndex();
        if (index < 0 || index >= int32_t(blocks.size())) return false;
        channel.SetBlockIndex(index + 1);
        const auto& block = blocks[size_t(index)];
        definition->SetTagBody(block.data(), uint32_t(block.size()));
        channel.BeginBlock(sampleCounts[size_t(index)], 0);
        channel.ReinitDecompressor(definition.get(), channel.GetDecoderReset(), 0);
        channel.SetDecoderReset(false);
        return true;
    }
    int32_t GetClipFrame() const override { return clip ? clip->GetCurrentFrame() : 0; }
    void OnStreamChannelRetired(VQRenderSoundChannelServices&) override { ++released; }
};

// A clip whose frame the test sets, through a sprite of empty frames.
VQTestMovieClip* ClipWithFrames(VQTestPlayer& player, VQRenderDictionary* dictionary, int frames) {
    auto* sprite = new VQRenderSpriteDef(5, frames, dictionary);
    sprite->SetRefCounted();
    dictionary->SetDefinition(5, sprite);
    return VQTestMovieClip::Create(&player, sprite, VQString(u"streamer"), player.GetRoot());
}
}  // namespace

TEST(VQRenderSoundMixer, AStreamFadesInAndItsFrameFollowsTheSamplesPlayed) {
    VQTestPlayer player;
    auto* dictionary = new VQRenderDictionary;
    dictionary->SetRefCounted();
    dictionary->AddRef();
    VQTestMovieClip* clip = ClipWithFrames(player, dictionary, 50);
    clip->AddRef();

    TestStream stream;
    stream.definition = MakeSound(kMono16At22k, 1024, {});
    for (int i = 0; i < 40; ++i) {
        stream.blocks.push_back(Bytes16(Samples(1024, 12000)));
        stream.sampleCounts.push_back(1024);
    }
    for (bool muted : {false, true}) {
        VQRenderOfflineSoundMixer mixer(kOut22kMono16);
        mixer.SetMuted(muted);
        VQRenderSoundChannel* channel = NewChannel(stream.definition.get());
        stream.clip = clip;
        channel->SetStreamSource(&stream);
        channel->SetDecoderReset(true);
        // A head's plain samples per block, kept in the 22.10 unit the accounting reads;
        // stored as a plain count it made the stream frame run 1024 times too fast.
        channel->SetSamplesPerFrame(1024);
        channel->SetStartFrame(3);
        channel->SetBlockIndex(0);
        ASSERT_TRUE(mixer.StartChannel(channel));
        mixer.Render(1);
        Samples out = Captured16(mixer);
        if (muted) {
            EXPECT_EQ(out, Samples(512, 0));
        } else {
            // The first block fades in: a two-point envelope from 0 to full over it.
            EXPECT_EQ(out[0], 0);
            EXPECT_EQ(out[256], 6000);
            EXPECT_EQ(out[511], 11976);
        }
        EXPECT_EQ(channel->GetStreamFrame(), 3);  // 512 samples: half a frame
        mixer.Render(5);
        // 3072 samples of 1024 a frame, from frame 3: frame 6; a clip at frame 0 lags it.
        EXPECT_EQ(channel->GetStreamFrame(), 6);
        EXPECT_TRUE(channel->IsClipBehindStream());
        EXPECT_TRUE(mixer.IsAnyClipBehindStream());
        clip->GotoFrame(6, 0);
        EXPECT_FALSE(channel->IsClipBehindStream());
        clip->GotoFrame(0, 0);
        // Past its blocks the stream plays silence until it is stopped; the clip hears
        // of the stop on retire.
        mixer.Render(100);
        EXPECT_EQ(Captured16(mixer).back(), 0);
        EXPECT_TRUE(channel->IsInMixer());
        channel->Stop();
        EXPECT_EQ(stream.released, muted ? 1 : 0);
        mixer.RetireFinishedChannels();
        EXPECT_FALSE(channel->IsInMixer());
        channel->Release();
    }
    EXPECT_EQ(stream.released, 2);
    clip->Release();
    dictionary->Release();
}

TEST(VQRenderSoundMixer, ADetachedStreamIsNeverFetchedOrReleasedThroughItsClipAgain) {
    TestStream stream;
    stream.definition = MakeSound(kMono16At22k, 256, {});
    for (int i = 0; i < 100; ++i) {
        stream.blocks.push_back(Bytes16(Samples(256, 100)));
        stream.sampleCounts.push_back(256);
    }
    VQRenderOfflineSoundMixer mixer(kOut22kMono16);
    VQRenderSoundChannel* channel = NewChannel(stream.definition.get());
    channel->SetStreamSource(&stream);
    channel->SetBlockIndex(0);
    ASSERT_TRUE(mixer.StartChannel(channel));
    mixer.Render(2);
    const int fetches = stream.fetches;
    EXPECT_GT(fetches, 0);
    channel->DetachStream();
    EXPECT_FALSE(channel->IsInMixer() && channel->GetStreamSource());
    mixer.Render(4);
    mixer.RetireFinishedChannels();
    EXPECT_EQ(stream.fetches, fetches);
    EXPECT_EQ(stream.released, 0);
    EXPECT_FALSE(channel->IsInMixer());
    channel->Release();
}

TEST(VQRenderSoundMixer, AStreamWithoutSamplesOrBlockLengthPlaysSilenceAndReturns) {
    // Blocks of no samples and a head of no block length: the mix looped for ever under
    // the lock, hanging the output thread and the player with it.
    auto definition = MakeSound(kMono16At22k, 0, {});
    VQRenderOfflineSoundMixer mixer(kOut22kMono16);
    VQRenderSoundChannel* channel = NewChannel(definition.get());
    struct Silent final : VQRenderSoundStreamSource {
        bool FetchStreamBlock(VQRenderSoundChannelServices&) override { return true; }
        int32_t GetClipFrame() const override { return 0; }
        void OnStreamChannelRetired(VQRenderSoundChannelServices&) override {}
    } source;
    channel->SetStreamSource(&source);
    ASSERT_TRUE(mixer.StartChannel(channel));
    mixer.Render(3);
    EXPECT_EQ(Captured16(mixer), Samples(3 * 512, 0));
    channel->Stop();
    mixer.RetireFinishedChannels();
    channel->Release();
}
