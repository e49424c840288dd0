#pragma once
// VQRenderOfflineSoundMixer: a mixer without a device or thread. Each Render call mixes
// the next output buffers on the caller's thread, as if a device had played each one at
// once, and keeps the samples: a headless run hears a movie this way, and tests read
// exact sample tables from it.

#include <mutex>
#include <vector>

#include "media/sound/VQRenderSoundMixer.h"

class VQRenderOfflineSoundMixer : public VQRenderSoundMixer {
public:
    explicit VQRenderOfflineSoundMixer(uint8_t outputFormat = 0x0B);
    ~VQRenderOfflineSoundMixer() override;

    // Mixes count buffers in turn (silence while no channel plays), appends each to the
    // captured output and reports it played.
    void Render(int count);
    // Mixes whole buffers until at least frames sample frames of the output format have
    // been mixed since the mixer was made: a headless player's sound, paced by the
    // frames it plays.
    void RenderUntil(int64_t frames);
    int64_t GetRenderedFrames() const { return m_rendered; }
    const std::vector<uint8_t>& GetCaptured() const { return m_captured; }
    void ClearCaptured() { m_captured.clear(); }
    // A device that does not open, as on a machine without sound.
    void SetDeviceAvailable(bool available) { m_deviceAvailable = available; }
    bool IsPaused() const { return m_paused; }

    void Init() override;
    void Cleanup() override {}
    void Lock() override { m_lock.lock(); }
    void Unlock() override { m_lock.unlock(); }
    bool RefillBuffer(const BufferDescriptor& descriptor) override;
    void GetOutputFormat(uint8_t& format) override { format = m_format; }
    bool OpenDevice(uint8_t) override;
    void StartThread() override {}
    void CloseDevice() override { m_open = false; }
    bool IsOpen() override { return m_open; }
    void InitHeaders() override {}
    void Pause() override { m_paused = true; }
    bool Resume() override;
    void Reset() override {}
    void WriteBuffer(const BufferDescriptor&) override {}

private:
    std::recursive_mutex m_lock;
    uint8_t m_format;
    bool m_open = false;
    bool m_deviceAvailable = true;
    bool m_paused = false;
    int32_t m_nextBuffer = 0;
    int64_t m_rendered = 0;
    std::vector<uint8_t> m_captured;
};
