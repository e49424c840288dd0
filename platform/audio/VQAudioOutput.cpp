/*
 * Plays caller-owned PCM buffers through an SDL device opened in callback mode. Write adds buffers
 * to a fixed ring, and SDL's device thread drains it in Fill, which copies bytes, pads with
 * silence and then reports finished buffers through the caller's callback. The ring, its count and
 * the offset into the head buffer are shared between the threads under m_queueLock. A buffer goes
 * through Prepare, Write and then done, and Write works only between Open and Close.
 */
#include "platform/audio/VQAudioOutput.h"

#include <SDL.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstring>

namespace {
// SDL's subsystem start and stop are not thread-safe; every user goes through these.
std::mutex& SdlLock() {
    static std::mutex lock;
    return lock;
}

// SDL counts subsystem starts, so each success here needs one StopSdlAudio; a failed start needs
// none.
bool StartSdlAudio() {
    std::lock_guard<std::mutex> guard(SdlLock());
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

void StopSdlAudio() {
    std::lock_guard<std::mutex> guard(SdlLock());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
}  // namespace

VQAudioOutput::~VQAudioOutput() { Close(); }

VQAudioOutput::Capabilities VQAudioOutput::QueryCapabilities() {
    Capabilities caps;
    if (!StartSdlAudio()) return caps;
    char* name = nullptr;
    // The defaults stay when the query fails, and name stays null unless SDL allocates it, so the
    // free below fits both outcomes.
    SDL_AudioSpec format{};
    // Only a device that is known to be mono takes the stereo bit away; SDL converts
    // sample widths and rates itself.
    if (SDL_GetDefaultAudioInfo(&name, &format, 0) == 0 && format.channels == 1) caps.stereo16 = false;
    SDL_free(name);
    StopSdlAudio();
    return caps;
}

bool VQAudioOutput::Open(const VQAudioFormat& format, DoneCallback callback, void* instance) {
    Close();
    if ((format.bits != 8 && format.bits != 16) || (format.channels != 1 && format.channels != 2) ||
        format.rate <= 0)
        return false;
    if (!StartSdlAudio()) return false;
    SDL_AudioSpec want{};
    want.freq = format.rate;
    want.format = format.bits == 16 ? AUDIO_S16LSB : AUDIO_U8;
    want.channels = uint8_t(format.channels);
    // About one mix block a call, so buffers finish at the pace they were written.
    want.samples = uint16_t(std::clamp(format.rate / 43, 128, 4096));
    want.callback = &VQAudioOutput::DeviceCallback;
    want.userdata = this;
    // Format, callback and instance are stored before the device opens, because the device thread
    // reads them.
    m_format = format;
    m_callback = callback;
    m_instance = instance;
    SDL_AudioSpec have{};
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        StopSdlAudio();
        return false;
    }
    // SDL opens devices paused. The id is stored before playback starts, since Write refuses while
    // it is zero.
    m_device = device;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void VQAudioOutput::Close() {
    if (m_device == 0) return;
    // Joins the device thread: no callback runs after this.
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
    StopSdlAudio();
    DropQueue();
}

void VQAudioOutput::Reset() { DropQueue(); }

// Walks the ring from the head, so with head 62 and count 4 it visits slots 62, 63, 0 and 1.
// Prepared stays set, so the caller may write the buffers again.
void VQAudioOutput::DropQueue() {
    std::lock_guard<std::mutex> guard(m_queueLock);
    for (int i = 0; i < m_count; ++i) {
        VQAudioBuffer* buffer = m_queue[size_t((m_head + i) % kMaxQueued)];
        buffer->flags = (buffer->flags & ~uint32_t(VQAudioBuffer::kQueued)) | VQAudioBuffer::kDone;
    }
    m_head = m_count = 0;
    m_offset = 0;
}

void VQAudioOutput::Prepare(VQAudioBuffer& buffer) {
    buffer.flags = (buffer.flags & ~uint32_t(VQAudioBuffer::kDone)) | VQAudioBuffer::kPrepared;
}

bool VQAudioOutput::Unprepare(VQAudioBuffer& buffer) {
    if (buffer.flags & VQAudioBuffer::kQueued) return false;
    buffer.flags &= ~uint32_t(VQAudioBuffer::kPrepared);
    return true;
}

bool VQAudioOutput::Write(VQAudioBuffer& buffer) {
    if (m_device == 0 || !buffer.data) return false;
    std::lock_guard<std::mutex> guard(m_queueLock);
    uint32_t flags = buffer.flags;
    if (!(flags & VQAudioBuffer::kPrepared) || (flags & VQAudioBuffer::kQueued) || m_count == kMaxQueued) return false;
    // Prepared is kept, so a finished buffer can be written again without another Prepare. The
    // flags change before the buffer enters the ring.
    buffer.flags = (flags & ~uint32_t(VQAudioBuffer::kDone)) | VQAudioBuffer::kQueued;
    m_queue[size_t((m_head + m_count) % kMaxQueued)] = &buffer;
    ++m_count;
    return true;
}

int VQAudioOutput::QueuedCount() const {
    std::lock_guard<std::mutex> guard(m_queueLock);
    return m_count;
}

void VQAudioOutput::DeviceCallback(void* self, uint8_t* stream, int length) {
    static_cast<VQAudioOutput*>(self)->Fill(stream, length);
}

// One request may span several buffers. With 1024 bytes wanted and 500 left in the head, it takes
// those 500, retires the head and takes 524 from the next, leaving m_offset at 524.
void VQAudioOutput::Fill(uint8_t* stream, int length) {
    // Cannot overflow: the lock is held for the whole drain, so at most the kMaxQueued buffers
    // already waiting can finish.
    std::array<VQAudioBuffer*, kMaxQueued> finished;
    int finishedCount = 0;
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        while (length > 0 && m_count > 0) {
            VQAudioBuffer* buffer = m_queue[size_t(m_head)];
            uint32_t take = std::min(uint32_t(length), buffer->bytes - m_offset);
            std::memcpy(stream, buffer->data + m_offset, take);
            stream += take;
            length -= int(take);
            m_offset += take;
            // The request is full but the head is not used up, so it stays queued. A buffer of
            // zero bytes passes this test and finishes at once.
            if (m_offset < buffer->bytes) break;
            m_offset = 0;
            m_head = (m_head + 1) % kMaxQueued;
            --m_count;
            buffer->flags = (buffer->flags & ~uint32_t(VQAudioBuffer::kQueued)) | VQAudioBuffer::kDone;
            finished[size_t(finishedCount++)] = buffer;
        }
        if (length > 0) std::memset(stream, m_format.bits == 8 ? 128 : 0, size_t(length));
    }
    // Runs after the lock is released, so the callback can call Write, which takes the same
    // non-recursive mutex.
    for (int i = 0; i < finishedCount; ++i)
        if (m_callback) m_callback(m_instance, finished[size_t(i)]);
}

void VQAudioOutput::RaiseThreadPriority() {
    sched_param parameter{};
    // Even the lowest round-robin priority runs ahead of threads under the normal scheduling
    // policy.
    parameter.sched_priority = sched_get_priority_min(SCHED_RR);
    pthread_setschedparam(pthread_self(), SCHED_RR, &parameter);
}
