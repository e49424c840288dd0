// Sound in the player on the real mixer: StartSound tags, the script Sound object and
// its completion on the player's thread, and a clip's streaming sound that its timeline
// follows, falling back to the frame clock when the output stalls, is absent or muted.
// The mixer is the one without a device, driven by the test: whatever it has mixed
// counts as played.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "media/sound/VQRenderNativeSoundMixer.h"
#include "media/sound/VQRenderOfflineSoundMixer.h"
#include "player/sound/VQPlayerClipStream.h"
#include "player/tests/PlayerTestSupport.h"
#include "swf/sound/VQRenderSoundDef.h"
#include "swf/sound/VQRenderSoundStreamBlock.h"
#include "swf/sound/VQRenderSoundStreamHead.h"
#include "swf/sound/VQRenderStartSound.h"

namespace {
constexpr uint8_t kPcm22kMono16 = 0x3A;  // little-endian PCM, 22050 Hz, 16-bit, mono
constexpr uint8_t kMp322kMono = 0x2A;
constexpr uint8_t kOut22kMono16 = 0x0A;
// Samples of a 22050-Hz stream in frame f of a 12-fps timeline: 1837 or 1838.
int32_t StreamSamples(int f) { return (f + 1) * 22050 / 12 - f * 22050 / 12; }
// The value every sample of frame f's block holds.
int16_t BlockValue(int f) { return int16_t(100 * (f + 1)); }

std::vector<uint8_t> Constant16(int32_t count, int16_t value) {
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < count; ++i) bytes.insert(bytes.end(), {uint8_t(value), uint8_t(uint16_t(value) >> 8)});
    return bytes;
}

// A streaming sound on the sprite: a head on its first frame and a block on each frame
// from first to last; PCM blocks hold BlockValue(frame), MP3 blocks the sample counts
// given (their data does not decode).
void AddStream(VQRenderSpriteDef* sprite, uint8_t format, int first, int last,
               const std::vector<uint16_t>& mp3Samples = {}) {
    auto* head = new VQRenderSoundStreamHead;
    head->SetRefCounted();
    head->SetFormats(format & 0x0F, format, 1837, 0);
    sprite->GetFrame(0)->AddTag(head);
    for (int f = first; f <= last; ++f) {
        auto* block = new VQRenderSoundStreamBlock;
        if (format == kMp322kMono) {
            const std::vector<uint8_t> junk(64, 0x55);
            block->SetData(junk.data(), uint32_t(junk.size()));
            block->SetSamples(mp3Samples[size_t(f - first)], 0);
        } else {
            const std::vector<uint8_t> bytes = Constant16(StreamSamples(f), BlockValue(f));
            block->SetData(bytes.data(), uint32_t(bytes.size()));
            block->SetSamples(uint16_t(StreamSamples(f)), 0);
        }
        sprite->SetCurrentFrame(f);
        sprite->AddSoundStreamBlock(block);
    }
}

// An exported event sound of count samples of one value.
VQRenderSoundDef* AddSound(TestMovie& movie, int32_t id, const char* name, int32_t count, int16_t value) {
    auto* sound = new VQRenderSoundDef(id, movie.dictionary, kPcm22kMono16, uint32_t(count), 0);
    sound->SetRefCounted();
    const std::vector<uint8_t> bytes = Constant16(count, value);
    sound->SetTagBody(bytes.data(), uint32_t(bytes.size()));
    movie.dictionary->SetDefinition(id, sound);
    movie.dictionary->SetExportName(VQString::FromUtf8(name), id);
    return sound;
}

// A tracing player whose mixer is one without a device, mixing 22050-Hz mono 16-bit.
class SoundPlayer : public TracingPlayer {
public:
    SoundPlayer() {
        auto owned = std::make_unique<VQRenderOfflineSoundMixer>(kOut22kMono16);
        mixer = owned.get();
        SetSoundMixer(std::move(owned));
    }
    // The sound of the first n frames of 12 fps counts as played.
    void Play(int frames) { mixer->RenderUntil(int64_t(frames) * 22050 / 12); }
    std::vector<int16_t> Output() const {
        const std::vector<uint8_t>& bytes = mixer->GetCaptured();
        std::vector<int16_t> samples(bytes.size() / 2);
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
        return samples;
    }
    VQRenderSoundChannelServices* StreamChannel() {
        VQPlayerClipStream* stream = Root() ? Root()->GetStream() : nullptr;
        return stream ? stream->GetChannel() : nullptr;
    }

    VQRenderOfflineSoundMixer* mixer;
};
}  // namespace

// A 40-frame movie whose root timeline streams PCM, on a player with its mixer.
class StreamingTimeline : public testing::Test {
protected:
    void SetUp() override { AddStream(movie.root, kPcm22kMono16, 0, 39); }
    // Loads the movie and plays its first frame: the stream starts.
    VQPlayerMovieClip* Start() {
        player.Load(movie);
        player.Frames(1);
        return player.Root();
    }

    TestMovie movie{40};
    SoundPlayer player;
};

TEST_F(StreamingTimeline, AStreamingTimelineFollowsTheSamplesPlayed) {
    VQPlayerMovieClip* root = Start();
    ASSERT_NE(player.StreamChannel(), nullptr);
    // Nothing played yet: the clock's frames come and the clip waits for its sound.
    player.Frames(3);
    EXPECT_EQ(root->GetCurrentFrame(), 0);
    // Three frames' sound played (in whole mix blocks, a little more): the clip jumps there.
    player.Play(3);
    player.Frames(1);
    EXPECT_EQ(root->GetCurrentFrame(), 3);
    EXPECT_EQ(player.StreamChannel()->GetStreamFrame(), 3);
    // The sound between the clock's frames still moves the clip on.
    player.Play(5);
    EXPECT_TRUE(player.GetSoundMixer()->IsAnyClipBehindStream());
    player.Frames(1);
    EXPECT_EQ(root->GetCurrentFrame(), 5);
    // The blocks played in the order of their frames, the first fading in.
    const std::vector<int16_t> out = player.Output();
    ASSERT_GE(out.size(), size_t(4 * 1838));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[600], BlockValue(0));
    EXPECT_EQ(out[2000], BlockValue(1));
    EXPECT_EQ(out[4000], BlockValue(2));
}

TEST_F(StreamingTimeline, AStalledOutputLeavesTheClipToItsFrameClockUntilItPlaysAgain) {
    VQPlayerMovieClip* root = Start();
    // Half a second and two frames without a sample played: the stream counts as stalled.
    const int patience = VQPlayerClipStream::kStallTicks + (VQPlayerClipStream::kStallMs + 82) / 83;
    player.Frames(patience);
    EXPECT_EQ(root->GetCurrentFrame(), 0);
    player.Frames(5);
    EXPECT_EQ(root->GetCurrentFrame(), 5);
    ASSERT_NE(player.StreamChannel(), nullptr);
    // The output plays again, behind the clip: the stream starts afresh at the clip's
    // next frame and the clip follows it from there.
    VQRenderSoundChannelServices* stalled = player.StreamChannel();
    player.Play(1);
    player.Frames(1);
    EXPECT_EQ(root->GetCurrentFrame(), 6);
    ASSERT_NE(player.StreamChannel(), nullptr);
    EXPECT_NE(player.StreamChannel(), stalled);
    EXPECT_EQ(player.StreamChannel()->GetStreamFrame(), 6);
    player.Frames(2);
    EXPECT_EQ(root->GetCurrentFrame(), 6);
    player.Play(1 + 3);
    player.Frames(1);
    EXPECT_EQ(root->GetCurrentFrame(), 9);
}

TEST(SoundPlayer, WithoutAnOutputTheClipFollowsItsFrameClock) {
    enum Case { kNoDevice, kMuted, kNoMixer };
    for (Case c : {kNoDevice, kMuted, kNoMixer}) {
        TestMovie movie(40);
        AddStream(movie.root, kPcm22kMono16, 0, 39);
        SoundPlayer player;
        if (c == kNoDevice) player.mixer->SetDeviceAvailable(false);
        if (c == kMuted) player.mixer->SetMuted(true);
        if (c == kNoMixer) player.SetSoundMixer(nullptr);
        player.Load(movie);
        player.Frames(6);
        EXPECT_EQ(player.Root()->GetCurrentFrame(), 5) << c;
        // A muted mixer still plays the stream (silently); the others play none.
        VQRenderSoundChannelServices* channel = player.StreamChannel();
        EXPECT_EQ(channel && channel->IsPlaying(), c == kMuted) << c;
    }
}

TEST_F(StreamingTimeline, AGotoFromScriptRestartsTheStreamAtItsTarget) {
    Start();
    player.Play(2);
    player.Frames(1);
    VQRenderSoundChannelServices* first = player.StreamChannel();
    ASSERT_NE(first, nullptr);
    player.Root()->GotoFrame(20, 0);
    VQRenderSoundChannelServices* second = player.StreamChannel();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetStreamFrame(), 20);
    // Its blocks are those from the target on.
    player.mixer->ClearCaptured();
    player.Play(2 + 1);
    EXPECT_EQ(player.Output().back(), BlockValue(20));
    // gotoAndStop stops it for good.
    player.Root()->GotoAndStop(VQRenderActionObject(10));
    EXPECT_EQ(player.StreamChannel(), nullptr);
}

TEST(SoundPlayer, AnMp3StreamStartsWithTheBlockBeforeItsFirstSamples) {
    TestMovie movie(10);
    AddStream(movie.root, kMp322kMono, 0, 5, {0, 0, 1152, 1152, 1152, 1152});
    SoundPlayer player;
    player.Load(movie);
    player.Frames(1);
    EXPECT_EQ(player.StreamChannel(), nullptr);
    player.Frames(1);
    ASSERT_NE(player.StreamChannel(), nullptr);
    EXPECT_EQ(player.StreamChannel()->GetStreamFrame(), 1);
    player.Play(3);  // data that does not decode plays nothing and is passed over
    player.Frames(1);
}

TEST(SoundPlayer, StartSoundTagsMixTheirSoundFromTheirFrame) {
    TestMovie movie(4);
    AddSound(movie, 7, "beep", 2000, 3000);
    auto* start = new VQRenderStartSound(7, 0);
    start->SetRefCounted();
    movie.root->GetFrame(1)->AddTag(start);
    SoundPlayer player;
    player.Load(movie);
    player.Frames(1);
    player.Play(1);
    player.Frames(1);
    player.Play(3);
    const std::vector<int16_t> out = player.Output();
    const size_t from = size_t(22050 / 12 / 512 + 1) * 512;  // the first mix block after frame 2 began
    ASSERT_GE(out.size(), from + 2000);
    EXPECT_EQ(out[from - 1], 0);
    EXPECT_EQ(out[from], 3000);
    EXPECT_EQ(out[from + 1999], 3000);
    EXPECT_EQ(out[from + 2000], 0);
}

TEST(SoundPlayer, ASoundObjectCompletesOnThePlayersThreadDuringItsTick) {
    TestMovie movie(1);
    AddSound(movie, 7, "beep", 2205, 1000);
    VQActionAssembler code;
    code.Push("s").Push(0).Push("Sound").NewObject().SetVariable();
    code.Push("beep").Push(1).Push("s").GetVariable().Push("attachSound").CallMethod().Pop();
    SetHandler(code, "s", "onSoundComplete",
               VQActionAssembler().Push("complete ").Push("s").GetVariable().Push("position").GetMember().Add2().Trace());
    code.Push(0).Push("s").GetVariable().Push("start").CallMethod().Pop();
    code.Push("s").GetVariable().Push("duration").GetMember().Trace();
    movie.Script(movie.root, 0, code);
    SoundPlayer player;
    player.Load(movie);
    player.Frames(1);
    EXPECT_EQ(player.TakeText(), "100\n");
    player.Play(3);
    // The sound has ended on the mixer's side; its handler waits for the player's tick.
    EXPECT_EQ(player.TakeText(), "");
    player.Frames(1);
    EXPECT_EQ(player.TakeText(), "complete 100\n");
}

TEST(SoundPlayer, AStreamingClipStoppedOrRemovedWhileTheOutputThreadRunsIsNeverReachedAgain) {
    // The clip drops its channel under the mixer lock when it stops or goes, before the
    // player frees it and its movie: the output thread, fetching its blocks meanwhile,
    // never reads a freed clip, sprite or block (AddressSanitizer and ThreadSanitizer
    // watch), and the sound stops with the clip. Without the drop under the lock a
    // stopped clip's sound played on from a block list the player had emptied.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SoundPlayer player;
    auto owned = std::make_unique<VQRenderNativeSoundMixer>();
    VQRenderNativeSoundMixer* mixer = owned.get();
    player.SetSoundMixer(std::move(owned));
    for (int round = 0; round < 30; ++round) {
        auto movie = std::make_unique<TestMovie>(3);
        VQRenderSpriteDef* sprite = movie->Sprite(5, 40);
        AddStream(sprite, kPcm22kMono16, 0, 39);
        movie->Place(movie->root, 0, 5, 1, "streamer");
        movie->Remove(movie->root, 1, 1);
        player.Load(*movie);
        player.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(round));
        ASSERT_EQ(mixer->GetActiveCount(), 1);
        if (round % 2) {
            auto* clip = dynamic_cast<VQPlayerMovieClip*>(player.Child(player.Root(), "streamer"));
            ASSERT_NE(clip, nullptr);
            clip->Stop();
            EXPECT_EQ(mixer->GetActiveCount(), 0);
        }
        player.Frames(1);  // the clip goes; the player frees it at the end of the tick
        EXPECT_EQ(mixer->GetActiveCount(), 0);
        movie.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    player.Frames(1);
    EXPECT_FALSE(player.GetSoundMixer()->IsAnyClipBehindStream());
}

TEST_F(StreamingTimeline, PausingThePlayerPausesItsOutputAndMayStopItsSounds) {
    Start();
    player.PausePlayback(false);
    EXPECT_TRUE(player.mixer->IsPaused());
    EXPECT_EQ(player.mixer->GetActiveCount(), 1);
    player.ResumePlayback();
    EXPECT_FALSE(player.mixer->IsPaused());
    player.PausePlayback(true);
    EXPECT_EQ(player.mixer->GetActiveCount(), 0);
}
