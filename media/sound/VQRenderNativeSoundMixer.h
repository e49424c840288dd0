#pragma once
// VQRenderNativeSoundMixer: the mixer playing through the sound device. It chooses the
// output format from what the device offers (22050 Hz 16-bit stereo at best, never
// 44100 Hz), keeps a ring of one-block buffers queued on the device, and runs one
// high-priority thread that refills each buffer the device has finished with. The ring
// starts with 8 buffers (about 186 ms ahead) and grows by one, up to 64, whenever a
// refill pass finds almost every buffer drained.
//
// The thread sleeps on three events: buffer-done (auto-reset, set by the device's
// completion callback), running (manual-reset: cleared while the player is paused) and
// quit. A buffer is refilled only once the completion callback has accounted its
// samples, so stream positions never lose a buffer to a refill that came first.
//
// When no device opens, nothing plays: starting a channel stops every channel (their
// completion callbacks still run), and a clip's streaming sound, having no channel,
// follows its frame clock.

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include "media/sound/VQMixerEvent.h"
#include "media/sound/VQRenderSoundMixer.h"
#include "platform/audio/VQAudioOutput.h"

class VQRenderNativeSoundMixer : public VQRenderSoundMixer {
public:
    VQRenderNativeSoundMixer();
    ~VQRenderNativeSoundMixer() override;

    // The device's capabilities to choose the format from, in place of asking it.
    void SetCapabilities(const VQAudioOutput::Capabilities& capabilities) { m_capabilities = capabilities; }
    // The format chosen for capabilities: 11, 10, 5 or 4.
    static uint8_t FormatFor(const VQAudioOutput::Capabilities& capabilities);

    void Init() override;
    void Cleanup() override;
    void Lock() override { m_lock.lock(); }
    void Unlock() override { m_lock.unlock(); }
    bool RefillBuffer(const BufferDescriptor& descriptor) override;
    void GetOutputFormat(uint8_t& format) override;
    bool OpenDevice(uint8_t format) override;
    void StartThread() override;
    void CloseDevice() override;
    bool IsOpen() override { return m_open; }
    void InitHeaders() override;
    void Pause() override;
    bool Resume() override;
    void Reset() override;
    void WriteBuffer(const BufferDescriptor& descriptor) override;

private:
    static void SoundOutputCallback(void* instance, VQAudioBuffer* buffer);
    void ThreadLoop();

    VQAudioOutput m_output;
    std::array<VQAudioBuffer, kMaxBuffers> m_headers;
    // Written to the device and not yet accounted by the completion callback.
    std::array<bool, kMaxBuffers> m_awaitingDone{};
    std::recursive_mutex m_lock;
    std::thread m_thread;
    VQMixerEvent m_bufferDone{false};
    VQMixerEvent m_running{true, true};
    VQMixerEvent m_quit{false};
    std::atomic<bool> m_open{false};
    std::optional<VQAudioOutput::Capabilities> m_capabilities;
};
