#pragma once
// VQAudioOutput: the sound device as the mixer drives it. It is opened for one PCM
// format, is handed whole buffers that it plays in the order given, and reports each
// buffer as it finishes through a completion callback that runs on the device's own
// thread. A buffer is described by a header that the caller owns and keeps alive while
// the device holds it: prepared before it is written, marked done when it has played or
// was taken back by Reset.
//
// Built on SDL2 audio in callback mode. SDL converts our format to whatever the device
// wants, so every format opens on every device. SDL's dummy driver
// (SDL_AUDIODRIVER=dummy) plays into nothing at the real pace; tests use it.
//
// Locks: the device thread copies from the queue under the output's own mutex and calls
// the completion callback after leaving it, so a callback may take the caller's locks
// while the caller writes buffers under them. Close waits for the device thread, so it
// must not be called while holding a lock that the callback takes.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

struct VQAudioFormat {
    int32_t rate = 22050;
    int32_t channels = 2;
    int32_t bits = 16;  // 16: signed, 8: unsigned (128 is silence)
    int32_t BytesPerFrame() const { return channels * bits / 8; }
};

struct VQAudioBuffer {
    enum Flags : uint32_t {
        kDone = 0x1,      // played, or returned by Reset
        kPrepared = 0x2,  // may be written
        kQueued = 0x10,   // held by the device
    };
    uint8_t* data = nullptr;
    uint32_t bytes = 0;
    int32_t user = 0;  // the caller's value, typically the buffer's index
    std::atomic<uint32_t> flags{0};
};

class VQAudioOutput {
public:
    // What the default device can play; all set when the device cannot be asked.
    struct Capabilities {
        bool mono16 = true;    // 16-bit samples at 22050 Hz, mono
        bool stereo16 = true;  // 16-bit samples at 22050 Hz, stereo
    };
    using DoneCallback = void (*)(void* instance, VQAudioBuffer* buffer);

    static constexpr int kMaxQueued = 64;

    VQAudioOutput() = default;
    ~VQAudioOutput();
    VQAudioOutput(const VQAudioOutput&) = delete;
    VQAudioOutput& operator=(const VQAudioOutput&) = delete;

    static Capabilities QueryCapabilities();

    // False (and closed) when no device opens. An open output is closed first.
    bool Open(const VQAudioFormat& format, DoneCallback callback, void* instance);
    bool IsOpen() const { return m_device != 0; }
    const VQAudioFormat& GetFormat() const { return m_format; }
    // Stops at once: every queued buffer comes back done, without callbacks, and the
    // device plays silence until the next Write.
    void Reset();
    // Resets and closes; no callback runs once it has returned.
    void Close();

    // Prepare sets prepared and clears done; Unprepare clears prepared unless the buffer
    // is queued (false then).
    static void Prepare(VQAudioBuffer& buffer);
    static bool Unprepare(VQAudioBuffer& buffer);
    // Queues a prepared buffer at the end; false when the output is closed, the buffer is
    // not prepared or already queued, or kMaxQueued buffers are waiting.
    bool Write(VQAudioBuffer& buffer);
    // Buffers waiting or playing.
    int QueuedCount() const;

    // Asks for real-time scheduling for the calling thread; quietly keeps the normal
    // priority where the system refuses (an unprivileged process).
    static void RaiseThreadPriority();

private:
    static void DeviceCallback(void* self, uint8_t* stream, int length);
    void Fill(uint8_t* stream, int length);
    void DropQueue();

    uint32_t m_device = 0;
    VQAudioFormat m_format;
    DoneCallback m_callback = nullptr;
    void* m_instance = nullptr;

    mutable std::mutex m_queueLock;
    std::array<VQAudioBuffer*, kMaxQueued> m_queue{};  // a ring: m_head, m_count
    int m_head = 0;
    int m_count = 0;
    uint32_t m_offset = 0;  // bytes of the head buffer already played
};
