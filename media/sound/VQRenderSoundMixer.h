#pragma once
// VQRenderSoundMixer: the channels of one player and their mixing. At most eight
// channels play at once. Whenever the output side has an empty output buffer it calls
// MixBuffer: every playing channel decodes one mix block (1024 frames at 44100 Hz),
// which is converted to the output format, shaped by its envelope and its volume, pan
// and transform, and the channels are summed with saturation.
//
// The output device, the output thread and the lock are the implementation's abstract
// operations: VQRenderNativeSoundMixer plays through the sound device with a thread of
// its own; VQRenderOfflineSoundMixer mixes on request, without a device.
//
// Threads. The player's thread starts, stops and adjusts channels, pauses and resumes,
// and retires finished channels; the output thread mixes under the lock; the device's
// thread reports played buffers (OnBufferDone, under the lock too). The output thread
// never releases a channel and never calls into a clip or a script object: a channel
// that stops is only unlinked there and put on the finished list, and the player's
// thread releases it in RetireFinishedChannels (running its completion callback and
// telling its stream clip), so everything a channel holds is let go on that thread.
// A streaming channel's fetch from its stream source is the one call the output thread
// makes into the player, and a source drops its channel under the lock (DetachStream)
// before it goes away.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "media/codecs/VQSoundFormat.h"
#include "swf/core/VQRenderServices.h"

class VQRenderActionObject;
class VQRenderSoundChannel;
class VQRenderSoundDef;

class VQRenderSoundMixer : public VQRenderSoundMixerServices {
public:
    static constexpr int kMaxChannels = 8;
    static constexpr int kMaxBuffers = 64;
    static constexpr int kInitialBuffers = 8;
    static constexpr int kScratchSize = 4096;

    // An output buffer and its index.
    struct BufferDescriptor {
        uint8_t* buffer = nullptr;
        int32_t index = 0;
    };

    VQRenderSoundMixer() = default;
    ~VQRenderSoundMixer() override;
    VQRenderSoundMixer(const VQRenderSoundMixer&) = delete;
    VQRenderSoundMixer& operator=(const VQRenderSoundMixer&) = delete;

    // Empty lists, 8 buffers in use, not muted, nothing allocated; then Init.
    void Initialize();
    // StopAll, the device closed, the buffers freed, then Cleanup. The caller retires the
    // finished channels afterwards.
    void Shutdown() override;

    // Takes the channel (a reference) and starts it; false when it is refused: eight
    // channels play, its codec has no decompressor, a sync-stop or no-multiple start, an
    // in point at or past the end. When no device opens, every channel is stopped (their
    // completion callbacks still run) and the start counts as made.
    bool StartChannel(VQRenderSoundChannel* channel);
    // The player's side: a new VQRenderSoundChannel; channels of another kind are refused.
    VQRenderSoundChannelServices* CreateChannel() override;
    bool StartChannel(VQRenderSoundChannelServices* channel) override;
    // Fills output buffer bufferIndex; false (nothing written) when no channel plays.
    // Called with the lock held.
    bool MixBuffer(int32_t bufferIndex);
    // The device has played buffer bufferIndex: streaming channels account its samples.
    void OnBufferDone(int32_t bufferIndex);

    void StopAll() override;
    void StopSoundDef(const VQRenderSoundDef* definition);
    // With an owner: that owner's channels (none for a button) of the sound id, or all of
    // them for a negative id; without: every channel for a negative id, else the channels
    // without owner of that sound id.
    void StopSounds(VQRenderActionObject* owner, int32_t soundId);
    void StopSounds(VQRenderDisplayServices* owner, int32_t soundId) override;
    // The volume of every channel whose owner is the object or lies below it, buttons'
    // channels excepted; without an object, every channel not owned by a button.
    void SetOwnerVolume(VQRenderActionObject* owner, int32_t volume);
    void SetOwnerVolume(VQRenderDisplayServices* owner, int32_t volume) override;
    bool IsPlaying(const VQRenderSoundDef* definition);
    bool IsAnyClipBehindStream() override;

    // Unlinks the stopped channels onto the finished list (any thread, under the lock).
    void CollectStoppedChannels();
    // Player's thread: the finished channels' stream clips let go, their completion
    // callbacks run, outside the lock, and the mixer's references are released.
    void RetireFinishedChannels() override;

    // A muted mixer writes silence and starts no StartSound tags; its streams still count.
    void SetMuted(bool muted) override { m_muted = muted; }
    bool IsMuted() const override { return m_muted; }
    int32_t GetActiveCount() const { return m_activeCount; }
    int32_t GetBuffersInUse() const { return m_buffersInUse; }
    int32_t GetSamplesPerBuffer() const { return m_samplesPerBuffer; }
    int32_t GetBytesPerBuffer() const { return m_bytesPerBuffer; }
    uint8_t GetFormat() const { return m_outputFormat; }
    const uint8_t* GetBuffer(int32_t index) const;

    // --- Abstract operations -------------------------------------------------------
    // An implementation calls Initialize in its constructor, and Shutdown and
    // RetireFinishedChannels in its destructor (they need its operations).
    virtual void Init() = 0;
    virtual void Cleanup() = 0;
    // A re-entrant lock over the channel lists and the mixing.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // Mixes into the buffer and hands it to the device; false when no channel plays.
    virtual bool RefillBuffer(const BufferDescriptor& descriptor) = 0;
    virtual void GetOutputFormat(uint8_t& format) = 0;
    virtual bool OpenDevice(uint8_t format) = 0;
    virtual void StartThread() = 0;
    virtual void CloseDevice() = 0;
    virtual bool IsOpen() = 0;
    virtual void InitHeaders() = 0;
    void Pause() override = 0;
    bool Resume() override = 0;
    virtual void Reset() = 0;
    virtual void WriteBuffer(const BufferDescriptor& descriptor) = 0;

protected:
    // Sizes the ring for the output format (one mix block a buffer) and allocates the
    // buffers in use; nothing when it is already sized so.
    void AllocateBuffers();
    // Opens the device when it is closed: output format, device, buffers, silence queued
    // on every buffer in use, the thread started. Not called with the lock held.
    void OpenOutput();
    // One more buffer in use, up to 64.
    void AddBuffer();
    void FreeBuffers();
    const BufferDescriptor& GetDescriptor(int32_t index) const { return m_descriptors[size_t(index)]; }
    uint8_t* GetBufferPointer(int32_t index) const { return m_buffers[size_t(index)].get(); }

    uint8_t m_outputFormat = 0x0B;  // 22050 Hz, 16-bit, stereo

private:
    void ProduceEventBlock(VQRenderSoundChannel* channel, uint8_t* block);
    void ProduceStreamBlock(VQRenderSoundChannel* channel, int32_t bufferIndex, uint8_t* block);
    // Starts (or restarts, for a loop) an event sound at its in point.
    void RewindEventSound(VQRenderSoundChannel* channel);
    uint8_t* Scratch(int index);
    void StopWhere(bool (*match)(VQRenderSoundChannel*, const void*), const void* context);

    // Changed under the lock; read without it by the accessors.
    std::atomic<int32_t> m_activeCount{0};
    VQRenderSoundChannel* m_activeHead = nullptr;
    VQRenderSoundChannel* m_finishedHead = nullptr;
    std::atomic<int32_t> m_buffersInUse{kInitialBuffers};
    int32_t m_samplesPerBuffer = 0;
    int32_t m_bytesPerBuffer = 0;
    std::array<std::unique_ptr<uint8_t[]>, kMaxBuffers> m_buffers;
    int32_t m_scratchSize = kScratchSize;
    std::array<std::unique_ptr<int16_t[]>, kMaxChannels> m_scratch;  // int16_t for alignment
    std::array<BufferDescriptor, kMaxBuffers> m_descriptors{};
    std::atomic<bool> m_muted{false};
};
