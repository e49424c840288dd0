/*
 * Mixes on the calling thread whenever asked, moving round the ring of buffers and gathering the
 * result in memory. Silent blocks are captured and counted like mixed ones, so the length of the
 * output follows the time asked for.
 */
#include "media/sound/VQRenderOfflineSoundMixer.h"

#include "media/sound/VQSoundBlock.h"

VQRenderOfflineSoundMixer::VQRenderOfflineSoundMixer(uint8_t outputFormat) : m_format(outputFormat) { Initialize(); }

VQRenderOfflineSoundMixer::~VQRenderOfflineSoundMixer() {
    Shutdown();
    RetireFinishedChannels();
}

void VQRenderOfflineSoundMixer::Init() {
    m_open = false;
    m_paused = false;
    m_nextBuffer = 0;
}

bool VQRenderOfflineSoundMixer::OpenDevice(uint8_t) {
    m_open = m_deviceAvailable;
    return m_open;
}

bool VQRenderOfflineSoundMixer::Resume() {
    m_paused = false;
    return true;
}

bool VQRenderOfflineSoundMixer::RefillBuffer(const BufferDescriptor& descriptor) {
    return MixBuffer(descriptor.index);
}

void VQRenderOfflineSoundMixer::Render(int count) {
    const size_t bytes = size_t(VQSoundFormat::BlockFrames(m_format)) * size_t(VQSoundFormat::FrameBytes(m_format));
    for (int i = 0; i < count; ++i) {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        const int32_t index = m_nextBuffer++ % GetBuffersInUse();
        const size_t at = m_captured.size();
        // The space is added first, so that either branch below fills the same number of bytes.
        m_captured.resize(at + bytes);
        if (!m_paused && IsOpen() && RefillBuffer(GetDescriptor(index)))
            std::copy(GetBuffer(index), GetBuffer(index) + bytes, m_captured.begin() + ptrdiff_t(at));
        else
            VQSoundBlock::Silence(m_captured.data() + at, VQSoundFormat::BlockFrames(m_format), m_format);
        OnBufferDone(index);
        m_rendered += VQSoundFormat::BlockFrames(m_format);
    }
}

// Whole blocks can overshoot: if a block held 512 frames, a target of 1000 would mix 1024, and a
// following target of 1024 would mix nothing.
void VQRenderOfflineSoundMixer::RenderUntil(int64_t frames) {
    while (m_rendered < frames) Render(1);
}
