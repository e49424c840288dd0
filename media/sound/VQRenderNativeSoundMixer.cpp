/*
 * Keeps the sound device fed from a thread of its own. The thread mixes into each free buffer and
 * writes it out; when the device has played it, the callback accounts it, clears its
 * m_awaitingDone flag and wakes the thread for another pass. Both work on the headers and flags
 * under m_lock, which is recursive because CloseDevice calls Reset while holding it and Reset
 * locks again.
 */
#include "media/sound/VQRenderNativeSoundMixer.h"

VQRenderNativeSoundMixer::VQRenderNativeSoundMixer() { Initialize(); }

VQRenderNativeSoundMixer::~VQRenderNativeSoundMixer() {
    Shutdown();
    RetireFinishedChannels();
}

void VQRenderNativeSoundMixer::Init() {
    m_open = false;
    for (VQAudioBuffer& header : m_headers) {
        header.data = nullptr;
        header.bytes = 0;
        header.user = 0;
        // Zero flags mark a header neither queued nor prepared, which ThreadLoop takes as free to
        // fill.
        header.flags = 0;
    }
    m_awaitingDone.fill(false);
}

void VQRenderNativeSoundMixer::Cleanup() {}

// With both capabilities the result is 11, without stereo16 it is 10, without mono16 5, and with
// neither 4.
uint8_t VQRenderNativeSoundMixer::FormatFor(const VQAudioOutput::Capabilities& capabilities) {
    uint8_t format = 0x0B;  // 22050 Hz, 16-bit, stereo
    if (!capabilities.mono16) format = 0x07 & ~VQSoundFormat::k16Bit;  // 11025 Hz, 8-bit
    if (!capabilities.stereo16) format &= uint8_t(~VQSoundFormat::kStereo);
    return format;
}

void VQRenderNativeSoundMixer::GetOutputFormat(uint8_t& format) {
    format = FormatFor(m_capabilities ? *m_capabilities : VQAudioOutput::QueryCapabilities());
}

bool VQRenderNativeSoundMixer::OpenDevice(uint8_t format) {
    if (m_open) return true;
    VQAudioFormat device;
    device.rate = VQSoundFormat::Rate(format);
    device.channels = VQSoundFormat::Channels(format);
    device.bits = VQSoundFormat::Is16Bit(format) ? 16 : 8;
    if (!m_output.Open(device, &SoundOutputCallback, this)) return false;
    m_open = true;
    return true;
}

void VQRenderNativeSoundMixer::StartThread() {
    // A quit signal left from an earlier close would end the new thread on its first pass. The
    // earlier thread must have been joined, since assigning over a joinable std::thread terminates
    // the program.
    m_quit.Reset();
    m_thread = std::thread([this] { ThreadLoop(); });
}

void VQRenderNativeSoundMixer::CloseDevice() {
    if (!m_open) return;
    // Quit is set first: the thread checks it only after waking from the other two waits, and
    // could otherwise go back to sleep and leave the join hanging.
    m_quit.Set();
    m_bufferDone.Set();
    m_running.Set();
    if (m_thread.joinable()) m_thread.join();
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (!m_open) return;
        // Reset returns early once m_open is false, so it runs before the flag is cleared.
        Reset();
        m_open = false;
    }
    // Outside the lock: closing waits for the device's thread, whose completion
    // callback may be waiting for the lock.
    m_output.Close();
}

void VQRenderNativeSoundMixer::InitHeaders() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (int32_t i = 0; i < kMaxBuffers; ++i) {
        VQAudioBuffer& header = m_headers[size_t(i)];
        uint8_t* data = GetBufferPointer(i);
        // A queued header is being read by the device: it keeps its (unchanged) fields.
        if (header.data == data && header.bytes == uint32_t(GetBytesPerBuffer())) continue;
        header.data = data;
        header.bytes = uint32_t(GetBytesPerBuffer());
        header.user = i;
    }
}

void VQRenderNativeSoundMixer::Pause() { m_running.Reset(); }

bool VQRenderNativeSoundMixer::Resume() {
    Reset();
    // Reset has just emptied the device, so no completion would wake the thread for its first
    // pass.
    m_bufferDone.Set();
    m_running.Set();
    return true;
}

void VQRenderNativeSoundMixer::Reset() {
    if (!m_open) return;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_output.Reset();
    for (int32_t i = 0; i < GetBuffersInUse(); ++i) {
        VQAudioOutput::Unprepare(m_headers[size_t(i)]);
        m_awaitingDone[size_t(i)] = false;
    }
}

void VQRenderNativeSoundMixer::WriteBuffer(const BufferDescriptor& descriptor) {
    VQAudioBuffer& header = m_headers[size_t(descriptor.index)];
    VQAudioOutput::Prepare(header);
    // A buffer the device refuses is not awaited. The thread gets here with m_lock held, so a
    // completion on the device's thread cannot clear the flag before it is set.
    m_awaitingDone[size_t(descriptor.index)] = m_output.Write(header);
}

bool VQRenderNativeSoundMixer::RefillBuffer(const BufferDescriptor& descriptor) {
    if (!VQAudioOutput::Unprepare(m_headers[size_t(descriptor.index)])) return false;
    if (!MixBuffer(descriptor.index)) return false;
    WriteBuffer(descriptor);
    return true;
}

void VQRenderNativeSoundMixer::SoundOutputCallback(void* instance, VQAudioBuffer* buffer) {
    auto* mixer = static_cast<VQRenderNativeSoundMixer*>(instance);
    const int32_t index = buffer->user;
    {
        std::lock_guard<std::recursive_mutex> guard(mixer->m_lock);
        mixer->OnBufferDone(index);
        if (index >= 0 && index < kMaxBuffers) mixer->m_awaitingDone[size_t(index)] = false;
    }
    mixer->m_bufferDone.Set();
}

void VQRenderNativeSoundMixer::ThreadLoop() {
    VQAudioOutput::RaiseThreadPriority();
    for (;;) {
        m_bufferDone.Wait();
        m_running.Wait();
        if (m_quit.TryWait()) return;
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        const int32_t inUse = GetBuffersInUse();
        int32_t handled = 0;
        for (int32_t j = 0; j < inUse; ++j) {
            const uint32_t flags = m_headers[size_t(j)].flags;
            const bool played = (flags & VQAudioBuffer::kDone) && !m_awaitingDone[size_t(j)];
            // Unprepared buffers count as free too: on the first pass after Init or Resume none
            // has been played yet.
            const bool free = !(flags & VQAudioBuffer::kQueued) && (played || !(flags & VQAudioBuffer::kPrepared));
            if (!free || !GetBufferPointer(j)) continue;
            if (!RefillBuffer(GetDescriptor(j))) break;
            ++handled;
        }
        // With 8 buffers in use, refilling 7 or 8 in one pass adds another; refilling 6 does not.
        if (handled > inUse - 2) AddBuffer();
    }
}
