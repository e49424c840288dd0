/*
 * Checks how the audio output handles its queue of buffers: the order they finish in, the
 * callbacks, taking them back, refusing bad calls and closing. Buffers supplies prepared headers
 * over its own storage, a test writes them to an open output, and DoneLog collects the user value
 * of each finished one. SDL's dummy driver takes the place of a device, so no sound hardware is
 * needed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/VQAudioOutput.h"

namespace {
// Records the completion callbacks; tests wait on it with a generous limit.
struct DoneLog {
    // Guards users, since callbacks may arrive on another thread while a test waits or counts.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<int> users;

    // The instance is the log given to Open. The tests declare the log before the output, so it is
    // destroyed after it.
    static void Callback(void* instance, VQAudioBuffer* buffer) {
        auto* log = static_cast<DoneLog*>(instance);
        std::lock_guard<std::mutex> guard(log->lock);
        log->users.push_back(buffer->user);
        log->changed.notify_all();
    }
    bool WaitFor(size_t count) {
        std::unique_lock<std::mutex> guard(lock);
        // The condition is checked before sleeping, so callbacks that came earlier count too.
        // False means the count was not reached within ten seconds.
        return changed.wait_for(guard, std::chrono::seconds(10), [&] { return users.size() >= count; });
    }
    size_t Count() {
        std::lock_guard<std::mutex> guard(lock);
        return users.size();
    }
};

// A set of buffers of one size, each with its index as user value.
struct Buffers {
    // Both vectors get their final size before any pointer is taken; growing them later would
    // leave data pointing at freed memory.
    Buffers(int count, uint32_t bytes) : storage(size_t(count), std::vector<uint8_t>(bytes)), headers(size_t(count)) {
        for (int i = 0; i < count; ++i) {
            headers[size_t(i)].data = storage[size_t(i)].data();
            headers[size_t(i)].bytes = bytes;
            headers[size_t(i)].user = i;
            VQAudioOutput::Prepare(headers[size_t(i)]);
        }
    }
    std::vector<std::vector<uint8_t>> storage;
    std::vector<VQAudioBuffer> headers;
};

class AudioOutputTest : public ::testing::Test {
protected:
    // Never a real device.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    VQAudioFormat format;  // 22050 Hz, 16-bit, stereo
};
}  // namespace

TEST_F(AudioOutputTest, BuffersFinishInTheOrderWrittenEachReportedOnceAndMarkedDone) {
    DoneLog log;
    VQAudioOutput output;
    ASSERT_TRUE(output.Open(format, &DoneLog::Callback, &log));
    // 2048 bytes at 4 bytes a frame are 512 frames, and 512 / 22050 is about 23 ms.
    Buffers buffers(4, 2048);  // one mix block each, about 23 ms
    for (auto& header : buffers.headers) ASSERT_TRUE(output.Write(header));
    ASSERT_TRUE(log.WaitFor(4));
    output.Close();
    // Read without the lock, which is fine only because Close has returned and no callback can
    // still be running.
    EXPECT_EQ(log.users, (std::vector<int>{0, 1, 2, 3}));
    // An exact comparison, so it also shows that the queued flag is gone.
    for (auto& header : buffers.headers) EXPECT_EQ(header.flags.load(), VQAudioBuffer::kDone | VQAudioBuffer::kPrepared);
}

TEST_F(AudioOutputTest, ResetTakesEveryQueuedBufferBackAsDoneWithoutCallbacks) {
    DoneLog log;
    VQAudioOutput output;
    ASSERT_TRUE(output.Open(format, &DoneLog::Callback, &log));
    Buffers buffers(3, 22050 * 4 * 10);  // ten seconds each: none can finish first
    for (auto& header : buffers.headers) ASSERT_TRUE(output.Write(header));
    output.Reset();
    EXPECT_EQ(output.QueuedCount(), 0);
    for (auto& header : buffers.headers) {
        EXPECT_TRUE(header.flags & VQAudioBuffer::kDone);
        EXPECT_FALSE(header.flags & VQAudioBuffer::kQueued);
    }
    output.Close();
    // Counted after Close, so that a callback made while closing would be noticed too.
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(AudioOutputTest, WriteRefusesUnpreparedQueuedAndClosedCases) {
    DoneLog log;
    VQAudioOutput output;
    // Ten seconds each, so the first buffer is still queued while the refusals are checked.
    Buffers buffers(2, 22050 * 4 * 10);
    EXPECT_FALSE(output.Write(buffers.headers[0]));  // not open
    ASSERT_TRUE(output.Open(format, &DoneLog::Callback, &log));
    ASSERT_TRUE(output.Write(buffers.headers[0]));
    EXPECT_FALSE(output.Write(buffers.headers[0]));           // already queued
    EXPECT_FALSE(VQAudioOutput::Unprepare(buffers.headers[0]));  // held by the device
    ASSERT_TRUE(VQAudioOutput::Unprepare(buffers.headers[1]));
    EXPECT_FALSE(output.Write(buffers.headers[1]));  // not prepared
    output.Close();
    EXPECT_FALSE(output.IsOpen());
}

TEST_F(AudioOutputTest, NoCallbackRunsOnceCloseHasReturned) {
    DoneLog log;
    VQAudioOutput output;
    ASSERT_TRUE(output.Open(format, &DoneLog::Callback, &log));
    // 256 bytes are 64 frames, about 2.9 ms, so all 16 last some 46 ms and the 50 ms pause below
    // outlasts the whole queue.
    Buffers buffers(16, 256);  // short buffers that finish while Close runs
    for (auto& header : buffers.headers) ASSERT_TRUE(output.Write(header));
    output.Close();
    // How many finish before Close returns depends on timing, so only a change after it counts as
    // a failure.
    size_t atClose = log.Count();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(log.Count(), atClose);
}

TEST_F(AudioOutputTest, EightBitAndMonoFormatsOpenAndBadFormatsDoNot) {
    VQAudioOutput output;
    // Opening without a callback is allowed.
    EXPECT_TRUE(output.Open({11025, 1, 8}, nullptr, nullptr));
    EXPECT_FALSE(output.Open({11025, 3, 8}, nullptr, nullptr));
    EXPECT_FALSE(output.Open({11025, 2, 12}, nullptr, nullptr));
    EXPECT_FALSE(output.Open({0, 2, 16}, nullptr, nullptr));
}
