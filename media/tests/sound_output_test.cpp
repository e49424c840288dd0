// The mixer on the sound device, with its output thread, on SDL's dummy driver (never a
// real device): sounds end, pausing stops the refills, a stream removed while the thread
// runs is never touched again, shutdown while sound plays.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "media/sound/VQRenderNativeSoundMixer.h"
#include "media/sound/VQRenderSoundChannel.h"
#include "media/tests/PlaybackFixtures.h"

namespace {
using namespace std::chrono_literals;
using Samples = std::vector<int16_t>;
constexpr uint8_t kMono16At22k = 0x3A;

std::vector<uint8_t> Bytes16(const Samples& samples) {
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

// Waits until the condition holds, up to ten seconds.
template <class Condition>
bool WaitUntil(Condition condition) {
    auto limit = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

class SoundOutputTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};
}  // namespace

TEST_F(SoundOutputTest, ASoundPlaysOutAndItsCallbackRunsOnRetire) {
    auto sound = MakeSound(kMono16At22k, 2205, Bytes16(Samples(2205, 1000)));  // 0.1 s
    VQRenderNativeSoundMixer mixer;
    for (int round = 0; round < 2; ++round) {  // the second start wakes an idle mixer
        bool ended = false;
        auto* channel = new VQRenderSoundChannel;
        channel->SetSoundDef(sound.get());
        channel->SetCompletionCallback([](VQRenderSoundChannelServices*, void* flag) { *static_cast<bool*>(flag) = true; },
                                       &ended);
        ASSERT_TRUE(mixer.StartChannel(channel));
        channel->Release();
        ASSERT_TRUE(mixer.IsOpen());
        EXPECT_EQ(mixer.GetFormat(), 0x0B);
        EXPECT_TRUE(WaitUntil([&] {
            mixer.RetireFinishedChannels();
            return ended;
        })) << round;
        EXPECT_EQ(mixer.GetActiveCount(), 0);
    }
    mixer.Shutdown();
    EXPECT_FALSE(mixer.IsOpen());
}

TEST_F(SoundOutputTest, PausingStopsTheRefillsAndResumingRefillsTheWholeRing) {
    auto sound = MakeSound(kMono16At22k, 22050 * 30, Bytes16(Samples(22050 * 30, 1000)));
    VQRenderNativeSoundMixer mixer;
    auto* channel = new VQRenderSoundChannel;
    channel->SetSoundDef(sound.get());
    ASSERT_TRUE(mixer.StartChannel(channel));
    ASSERT_TRUE(WaitUntil([&] { return channel->GetPlayedPosition() > 0; }));
    mixer.Pause();
    std::this_thread::sleep_for(400ms);  // the queued 186 ms play out
    const int64_t paused = channel->GetPlayedPosition();
    const int32_t ring = mixer.GetBuffersInUse();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(channel->GetPlayedPosition(), paused);
    mixer.Resume();
    EXPECT_TRUE(WaitUntil([&] { return channel->GetPlayedPosition() > paused; }));
    // Every buffer came back at once: the pass refilled them all and the ring grew by one.
    EXPECT_TRUE(WaitUntil([&] { return mixer.GetBuffersInUse() == ring + 1; }));
    mixer.StopAll();
    EXPECT_EQ(mixer.GetBuffersInUse(), VQRenderSoundMixer::kInitialBuffers);
    mixer.RetireFinishedChannels();
    channel->Release();
}

namespace {
// The source a streaming channel reads from while the output thread runs: it stands
// for a clip and its sprite, which the player frees once the clip has dropped its stream.
struct StreamSource final : VQRenderSoundStreamSource {
    std::unique_ptr<VQRenderSoundDef> definition = MakeSound(kMono16At22k, 512, {});
    std::vector<uint8_t> block = Bytes16(Samples(512, 2000));
    std::atomic<bool> inFetch{false};
    std::atomic<int> fetches{0};
    int stopAtFetch = -1;  // the fetch that stops the channel, as a clip that stops does
    std::thread::id releasedOn;
    int released = 0;

    bool FetchStreamBlock(VQRenderSoundChannelServices& services) override {
        auto& channel = static_cast<VQRenderSoundChannel&>(services);
        inFetch = true;
        // Long enough that a drop racing the fetch would free the source under it.
        std::this_thread::sleep_for(3ms);
        definition->SetTagBody(block.data(), uint32_t(block.size()));
        channel.BeginBlock(512, 0);
        channel.ReinitDecompressor(definition.get(), false, 0);
        if (++fetches == stopAtFetch) channel.Stop();
        inFetch = false;
        return true;
    }
    int32_t GetClipFrame() const override { return 0; }
    void OnStreamChannelRetired(VQRenderSoundChannelServices&) override {
        releasedOn = std::this_thread::get_id();
        ++released;
    }
    VQRenderSoundChannel* Start(VQRenderSoundMixer& mixer) {
        auto* channel = new VQRenderSoundChannel;
        channel->SetSoundDef(definition.get());
        channel->SetStreamSource(this);
        channel->SetBlockIndex(0);
        if (mixer.StartChannel(channel)) return channel;
        channel->Release();
        return nullptr;
    }
};
}  // namespace

TEST_F(SoundOutputTest, AStreamRemovedWhileTheOutputThreadRunsIsNeverTouchedAgain) {
    VQRenderNativeSoundMixer mixer;
    for (int round = 0; round < 20; ++round) {
        auto* source = new StreamSource;
        VQRenderSoundChannel* channel = source->Start(mixer);
        ASSERT_NE(channel, nullptr);
        // The clip goes away while the output thread is inside its fetch: it drops the
        // stream, then the player frees it. Neither a fetch nor the retire may reach it
        // after that (without the drop under the lock, the retire would call its release
        // hook on freed memory).
        ASSERT_TRUE(WaitUntil([&] { return source->inFetch.load(); }));
        channel->DetachStream();
        EXPECT_FALSE(source->inFetch.load());
        EXPECT_EQ(source->released, 0);
        channel->SetSoundDef(nullptr);
        delete source;
        channel->Release();
        std::this_thread::sleep_for(5ms);
        mixer.RetireFinishedChannels();
    }
    EXPECT_EQ(mixer.GetActiveCount(), 0);
}

TEST_F(SoundOutputTest, AStreamThatStopsOnTheOutputThreadReachesItsClipOnThePlayersThread) {
    // Without the hand-over to the player's thread, the output thread's collection would
    // release the channel and call into the clip itself.
    VQRenderNativeSoundMixer mixer;
    StreamSource source;
    source.stopAtFetch = 3;
    VQRenderSoundChannel* channel = source.Start(mixer);
    ASSERT_NE(channel, nullptr);
    channel->Release();  // the mixer's reference is the last
    ASSERT_TRUE(WaitUntil([&] { return mixer.GetActiveCount() == 0; }));
    EXPECT_EQ(source.released, 0);
    mixer.RetireFinishedChannels();
    EXPECT_EQ(source.released, 1);
    EXPECT_EQ(source.releasedOn, std::this_thread::get_id());
}

TEST_F(SoundOutputTest, ShutdownWhileSoundPlaysEndsTheThreadBeforeTheDeviceCloses) {
    auto sound = MakeSound(kMono16At22k, 22050 * 10, Bytes16(Samples(22050 * 10, 1000)));
    for (int round = 0; round < 3; ++round) {
        bool ended = false;
        auto mixer = std::make_unique<VQRenderNativeSoundMixer>();
        auto* channel = new VQRenderSoundChannel;
        channel->SetSoundDef(sound.get());
        channel->SetCompletionCallback([](VQRenderSoundChannelServices*, void* flag) { *static_cast<bool*>(flag) = true; },
                                       &ended);
        ASSERT_TRUE(mixer->StartChannel(channel));
        channel->Release();
        std::this_thread::sleep_for(std::chrono::milliseconds(20 * round));
        mixer->Shutdown();
        mixer->RetireFinishedChannels();
        EXPECT_TRUE(ended);
        mixer.reset();
    }
}
