/*
 * Keeps the sounds of a player in a linked list of active channels and sums them, block by block,
 * into a ring of output buffers. StartChannel appends a channel, MixBuffer decodes, converts and
 * shapes a block for it, and OnBufferDone later credits a stream with what was heard. Stopping
 * goes in two steps: a stop mark is set, then CollectStoppedChannels moves the channel to the
 * finished list, from which RetireFinishedChannels releases it. The list heads and the mixing
 * state are shared between threads and guarded by the mixer lock, while callbacks and the opening
 * of the device stay outside it.
 */
#include "media/sound/VQRenderSoundMixer.h"

#include <algorithm>
#include <cstring>

#include "media/codecs/VQSoundDecompressor.h"
#include "media/sound/VQRenderSoundChannel.h"
#include "media/sound/VQSoundBlock.h"
#include "script/player/VQRenderActionDisplayObject.h"
#include "swf/sound/VQRenderSoundDef.h"

namespace {
// Holds the mixer lock for a scope, so early returns release it too. Scopes nest: StopAll,
// StopWhere and CollectStoppedChannels take the lock three deep on one thread, which works only
// with a re-entrant Lock.
class MixerLock {
public:
    explicit MixerLock(VQRenderSoundMixer* mixer) : m_mixer(mixer) { m_mixer->Lock(); }
    ~MixerLock() { m_mixer->Unlock(); }
    MixerLock(const MixerLock&) = delete;
    MixerLock& operator=(const MixerLock&) = delete;

private:
    VQRenderSoundMixer* m_mixer;
};

// A null object is not a button, so a channel without owner is not excluded by this test.
bool IsButton(const VQRenderActionObject* object) { return object && object->GetType() == kActionButton; }

// Whether the object is the ancestor or lies below it in the clip tree.
bool IsWithin(VQRenderActionObject* object, VQRenderActionObject* ancestor) {
    // An object that is not a movie clip can match only itself, since the walk up needs a clip to
    // ask for its parent. The limit of 4096 steps ends the walk even if the parent chain were
    // circular.
    for (int depth = 0; object && depth < 4096; ++depth) {
        if (object == ancestor) return true;
        VQRenderActionMovieClip* clip = VQAsMovieClip(object);
        object = clip ? clip->GetParentClip() : nullptr;
    }
    return false;
}

// The decoded layout of a channel's sound.
uint8_t SourceFormat(const VQRenderSoundChannel* channel) {
    return VQSoundFormat::DecodedFormat(channel->GetSoundDef()->GetFormat());
}

// A fade-in over one mix block, for the first block of a stream.
constexpr VQRenderStartSound::EnvelopePoint kFadeIn[2] = {{0, 0, 0}, {1024, 32768, 32768}};
}  // namespace

VQRenderSoundMixer::~VQRenderSoundMixer() = default;

// The list heads are overwritten without releasing anything, so this must run before a channel has
// been started.
void VQRenderSoundMixer::Initialize() {
    m_activeCount = 0;
    m_activeHead = m_finishedHead = nullptr;
    m_buffersInUse = kInitialBuffers;
    m_muted = false;
    m_samplesPerBuffer = 0;
    FreeBuffers();
    Init();
}

// The order matters: StopAll may still queue silence from the buffers, and the device is closed
// before the memory it plays from is freed.
void VQRenderSoundMixer::Shutdown() {
    StopAll();
    CloseDevice();
    FreeBuffers();
    Cleanup();
}

const uint8_t* VQRenderSoundMixer::GetBuffer(int32_t index) const {
    return index >= 0 && index < kMaxBuffers ? m_buffers[size_t(index)].get() : nullptr;
}

// Allocated on first use, one block for each channel mixed at once, because Sum reads all of them
// together at the end. The 4096 bytes hold 1024 frames of 16-bit stereo (1024 x 2 x 2).
uint8_t* VQRenderSoundMixer::Scratch(int index) {
    auto& scratch = m_scratch[size_t(index)];
    if (!scratch) scratch = std::make_unique<int16_t[]>(size_t(m_scratchSize / 2));
    return reinterpret_cast<uint8_t*>(scratch.get());
}

// --- Starting and stopping -------------------------------------------------------------

void VQRenderSoundMixer::RewindEventSound(VQRenderSoundChannel* channel) {
    const VQRenderSoundDef* definition = channel->GetSoundDef();
    // The in point counts 44100-Hz frames and the shift brings it to the sound's own rate: with a
    // shift of 1, in point 1000 becomes frame 500.
    channel->m_position = int32_t(channel->m_inPoint >> VQSoundFormat::Shift(definition->GetFormat()));
    channel->m_decompressor->Init(definition, true, definition->GetSeekSamples());
    // The decoder starts at the beginning of the data, so it is run forward to the in point with
    // no output block. This happens again on each loop.
    if (channel->m_position > 0) channel->m_decompressor->Decompress(nullptr, channel->m_position);
}

bool VQRenderSoundMixer::StartChannel(VQRenderSoundChannel* channel) {
    // m_lockOwner stays set until RetireFinishedChannels, so a channel that has ended but is not
    // yet retired is refused as well.
    if (!channel || channel->m_lockOwner) return false;
    {
        // Only this thread adds channels: the count can only fall until they are linked.
        MixerLock lock(this);
        // Channels already marked as stopped give up their places before the limit is checked.
        CollectStoppedChannels();
        if (m_activeCount >= kMaxChannels) return false;
    }
    VQRenderSoundDef* definition = channel->GetSoundDef();
    if (!definition) return false;
    // Created without the lock: the channel is not linked yet, so the output thread cannot reach
    // it.
    channel->m_decompressor = CreateSoundDecompressor(definition->GetFormat());
    if (!channel->m_decompressor) return false;
    if (channel->IsStreaming()) {
        channel->m_bufferSamples.fill(0);
    } else {
        uint32_t flags = channel->m_startSound.GetInfoFlags();
        // Such a start acts as a stop command: it ends the playing channels of this definition and
        // the new channel never enters the list.
        if (flags & VQRenderStartSound::flagStop) {
            StopSoundDef(definition);
            return false;
        }
        if ((flags & VQRenderStartSound::flagNoMultiple) && IsPlaying(definition)) return false;
        const int shift = VQSoundFormat::Shift(definition->GetFormat());
        // The end is the nearer of out point and sound length, in frames at the sound's own rate.
        // With a shift of 1, an out point of 88200 gives 44100, but a sound of 30000 frames ends
        // at 30000.
        channel->m_end = int32_t(std::min<uint32_t>(channel->m_outPoint >> shift, definition->GetSampleCount()));
        channel->m_envelopePosition = 0;
        // An empty range is refused here, so ProduceEventBlock finds at least one frame to play
        // after each rewind.
        if (int64_t(channel->m_inPoint >> shift) >= channel->m_end) return false;
        RewindEventSound(channel);
    }
    channel->m_hasPreviousFrame = false;
    // A mark left from before the start would make the next collection remove the channel at once.
    channel->m_stopMark = false;

    bool wasOpen;
    {
        // The channel is complete by now. From the moment it is linked, the output thread may mix
        // it as soon as this scope ends.
        MixerLock lock(this);
        CollectStoppedChannels();
        const bool wasIdle = m_activeHead == nullptr;
        channel->AddRef();
        channel->m_mixer = this;
        channel->m_lockOwner = this;
        channel->m_next = nullptr;
        // Appended at the tail, so the list keeps the order in which channels were started.
        VQRenderSoundChannel** tail = &m_activeHead;
        while (*tail) tail = &(*tail)->m_next;
        *tail = channel;
        ++m_activeCount;
        wasOpen = IsOpen();
        // Resume is needed only when the list was empty before; with other channels playing, the
        // output is left as it is.
        if (wasOpen && wasIdle) Resume();
    }
    // The lock has been released by here, as OpenOutput requires. If the device stays closed,
    // StopAll puts the new channel on the finished list, and its callback runs at the next
    // RetireFinishedChannels.
    if (!wasOpen) {
        OpenOutput();
        if (!IsOpen()) StopAll();
    }
    return true;
}

void VQRenderSoundMixer::CollectStoppedChannels() {
    MixerLock lock(this);
    // Points at the link that leads to the current channel, so the head and a middle entry are
    // unlinked in the same way. After an unlink it stays put, as it already leads to the next
    // channel.
    VQRenderSoundChannel** link = &m_activeHead;
    while (VQRenderSoundChannel* channel = *link) {
        if (!channel->m_stopMark) {
            link = &channel->m_next;
            continue;
        }
        *link = channel->m_next;
        // The mixer's reference moves to the finished list; the player's thread releases
        // it, so nothing the channel holds is let go on the output thread.
        channel->m_stopMark = false;
        // A null m_mixer says the channel has left the active list. m_lockOwner is kept, so the
        // channel's guarded setters still have a lock to take until it is retired.
        channel->m_mixer = nullptr;
        channel->m_next = m_finishedHead;
        m_finishedHead = channel;
        --m_activeCount;
    }
}

void VQRenderSoundMixer::RetireFinishedChannels() {
    VQRenderSoundChannel* finished;
    {
        // The whole list is taken in one step, so the callbacks below run without the lock.
        // Channels that finish meanwhile form a new list for the next call.
        MixerLock lock(this);
        finished = m_finishedHead;
        m_finishedHead = nullptr;
    }
    // The list was built newest first; callbacks run in the order the channels ended.
    VQRenderSoundChannel* ordered = nullptr;
    while (finished) {
        VQRenderSoundChannel* next = finished->m_next;
        finished->m_next = ordered;
        ordered = finished;
        finished = next;
    }
    while (VQRenderSoundChannel* channel = ordered) {
        ordered = channel->m_next;
        channel->m_next = nullptr;
        // With this and m_next cleared, StartChannel would accept the channel again, even from its
        // own completion callback.
        channel->m_lockOwner = nullptr;
        // A source that dropped its stream first has detached itself. The channel
        // forgets its source before telling it, as the source may go at once.
        if (VQRenderSoundStreamSource* source = channel->m_source) {
            channel->m_source = nullptr;
            source->OnStreamChannelRetired(*channel);
        }
        if (VQRenderSoundChannel::CompletionCallback callback = channel->m_completion) {
            // Cleared before the call, so the callback cannot run a second time for this
            // registration.
            channel->m_completion = nullptr;
            callback(channel, channel->m_completionArgument);
        }
        // This may destroy the channel, so it comes last and the next link was read beforehand.
        channel->Release();
    }
}

namespace {
bool MatchAll(VQRenderSoundChannel*, const void*) { return true; }
bool MatchDefinition(VQRenderSoundChannel* channel, const void* definition) {
    return channel->GetSoundDef() == definition;
}
// Passed through StopWhere's untyped context. It can live on the caller's stack because the
// matching is finished when StopWhere returns.
struct OwnerAndId {
    VQRenderActionObject* owner;
    int32_t soundId;
};
bool MatchOwnerAndId(VQRenderSoundChannel* channel, const void* context) {
    const auto* wanted = static_cast<const OwnerAndId*>(context);
    if (wanted->owner)
        return channel->GetOwnerObject() == wanted->owner && !IsButton(wanted->owner) &&
               (wanted->soundId < 0 || channel->GetSoundId() == wanted->soundId);
    // With no owner given and sound id 5, a channel that plays id 5 for some owner keeps playing.
    return wanted->soundId < 0 || (!channel->GetOwnerObject() && channel->GetSoundId() == wanted->soundId);
}
}  // namespace

void VQRenderSoundMixer::StopWhere(bool (*match)(VQRenderSoundChannel*, const void*), const void* context) {
    MixerLock lock(this);
    // The walk only sets marks and leaves the links alone; unlinking waits for the collection
    // after it.
    for (VQRenderSoundChannel* channel = m_activeHead; channel; channel = channel->m_next)
        if (match(channel, context)) channel->m_stopMark = true;
    CollectStoppedChannels();
}

void VQRenderSoundMixer::StopAll() {
    MixerLock lock(this);
    StopWhere(&MatchAll, nullptr);
    Reset();
    // Buffers added by AddBuffer stay allocated but drop out of use; AddBuffer takes them up again
    // when the ring grows.
    m_buffersInUse = kInitialBuffers;
    if (IsOpen()) {
        for (int32_t i = 0; i < m_buffersInUse; ++i) {
            // Before the ring is allocated the pointers are null, and there is nothing to queue.
            if (!m_buffers[size_t(i)]) continue;
            VQSoundBlock::Silence(m_buffers[size_t(i)].get(), m_samplesPerBuffer, m_outputFormat);
            WriteBuffer(m_descriptors[size_t(i)]);
        }
    }
}

void VQRenderSoundMixer::StopSoundDef(const VQRenderSoundDef* definition) { StopWhere(&MatchDefinition, definition); }

VQRenderSoundChannelServices* VQRenderSoundMixer::CreateChannel() { return new VQRenderSoundChannel; }

bool VQRenderSoundMixer::StartChannel(VQRenderSoundChannelServices* channel) {
    return StartChannel(dynamic_cast<VQRenderSoundChannel*>(channel));
}

void VQRenderSoundMixer::StopSounds(VQRenderDisplayServices* owner, int32_t soundId) {
    // The cast gives null for an object of another kind, and null then counts as no owner.
    StopSounds(dynamic_cast<VQRenderActionObject*>(owner), soundId);
}

void VQRenderSoundMixer::SetOwnerVolume(VQRenderDisplayServices* owner, int32_t volume) {
    SetOwnerVolume(dynamic_cast<VQRenderActionObject*>(owner), volume);
}

void VQRenderSoundMixer::StopSounds(VQRenderActionObject* owner, int32_t soundId) {
    // Owners are compared by pointer, so the dereferenced object is the one looked for.
    OwnerAndId wanted{owner ? owner->Dereference() : nullptr, soundId};
    StopWhere(&MatchOwnerAndId, &wanted);
}

void VQRenderSoundMixer::SetOwnerVolume(VQRenderActionObject* owner, int32_t volume) {
    MixerLock lock(this);
    if (owner) owner = owner->Dereference();
    for (VQRenderSoundChannel* channel = m_activeHead; channel; channel = channel->m_next) {
        VQRenderActionObject* channelOwner = channel->GetOwnerObject();
        if (IsButton(channelOwner)) continue;
        // SetVolume takes the mixer lock itself, which nests inside the one held here. A channel
        // without owner is reached only when no object is given.
        if (!owner || IsWithin(channelOwner, owner)) channel->SetVolume(volume);
    }
}

bool VQRenderSoundMixer::IsPlaying(const VQRenderSoundDef* definition) {
    MixerLock lock(this);
    // A channel that is marked but not yet collected no longer counts as playing, so a no-multiple
    // start can follow a stop at once.
    for (VQRenderSoundChannel* channel = m_activeHead; channel; channel = channel->m_next)
        if (!channel->m_stopMark && channel->GetSoundDef() == definition) return true;
    return false;
}

bool VQRenderSoundMixer::IsAnyClipBehindStream() {
    MixerLock lock(this);
    for (VQRenderSoundChannel* channel = m_activeHead; channel; channel = channel->m_next)
        if (channel->IsClipBehindStream()) return true;
    return false;
}

// --- Mixing ----------------------------------------------------------------------------

void VQRenderSoundMixer::ProduceEventBlock(VQRenderSoundChannel* channel, uint8_t* block) {
    const uint8_t format = SourceFormat(channel);
    const int frameBytes = VQSoundFormat::FrameBytes(format);
    int32_t wanted = VQSoundFormat::BlockFrames(format);
    while (wanted > 0) {
        // One block may span the end of a pass. With 512 frames wanted, position 1900 and end
        // 2000, 100 frames are taken, the sound rewinds and the other 412 come from the in point.
        int32_t take = std::min(wanted, channel->m_end - channel->m_position);
        if (take <= 0) {
            // "Loop count" plays: 0 and 1 both play once.
            if (--channel->m_loopsLeft < 1) {
                VQSoundBlock::Silence(block, wanted, format);
                channel->m_stopMark = true;
                return;
            }
            RewindEventSound(channel);
            continue;
        }
        // A negative result counts as no frames. The position below still moves by the full take,
        // so bad or short data cannot keep the loop from ending.
        int32_t got = std::max(channel->m_decompressor->Decompress(block, take), 0);
        // Data that runs out early plays as silence: the scratch buffer holds an earlier
        // block's samples.
        VQSoundBlock::Silence(block + size_t(got) * size_t(frameBytes), take - got, format);
        block += size_t(take) * size_t(frameBytes);
        wanted -= take;
        channel->m_position += take;
    }
}

void VQRenderSoundMixer::ProduceStreamBlock(VQRenderSoundChannel* channel, int32_t bufferIndex, uint8_t* block) {
    const uint8_t format = SourceFormat(channel);
    const int frameBytes = VQSoundFormat::FrameBytes(format);
    // Remembers how many samples of this stream went into this output buffer. OnBufferDone adds
    // them to the played total once the device is done with it.
    int32_t& counted = channel->m_bufferSamples[size_t(bufferIndex)];
    counted = 0;
    int32_t wanted = VQSoundFormat::BlockFrames(format);
    while (wanted > 0) {
        int32_t take = std::min(wanted, channel->m_samplesLeft);
        if (take <= 0) {
            // A failed fetch sets m_noBlock, and the silence that fills the gap is then left out
            // of the count, so the stream's frame does not run ahead. Silence for a fetched block
            // without samples is counted.
            channel->m_noBlock = !channel->m_source->FetchStreamBlock(*channel);
            if (channel->m_stopMark) {
                VQSoundBlock::Silence(block, wanted, format);
                return;
            }
            if (channel->m_samplesLeft > 0) {
                channel->m_silenceMode = false;
                continue;
            }
            // A pending seek is used up once. Negative seek samples become a lead of silence: -300
            // gives 300 silent samples. Otherwise the loop simply fetches again.
            if (channel->m_seekPending) {
                channel->m_seekPending = false;
                if (channel->m_seekSamples >= 0) continue;
                channel->m_samplesLeft = -channel->m_seekSamples;
                channel->m_seekSamples = 0;
            } else {
                // A block without samples plays one block length of silence; a stream
                // that names no length fills the rest of this buffer, never looping here.
                int32_t length = int32_t(std::min<uint32_t>(channel->GetSoundDef()->GetSampleCount(), INT32_MAX));
                channel->m_samplesLeft = length > 0 ? length : wanted;
            }
            channel->m_silenceMode = true;
            continue;
        }
        int32_t got = take;
        if (channel->m_silenceMode)
            VQSoundBlock::Silence(block, take, format);
        else
            got = std::clamp(channel->m_decompressor->Decompress(block, take), 0, take);
        if (!channel->m_noBlock) counted += got;
        block += size_t(got) * size_t(frameBytes);
        wanted -= got;
        channel->m_samplesLeft -= got;
        // Only what was decoded has been taken off wanted, so the next block follows without a
        // gap. With 1000 samples left, 512 asked for and 200 decoded, the other 800 are added to
        // the played total at once, without waiting for OnBufferDone.
        if (got < take) {
            // The decoder ran out: the rest of the block counts as played and is dropped.
            channel->m_samplesPlayed += channel->m_samplesLeft;
            channel->m_samplesLeft = 0;
        }
    }
}

bool VQRenderSoundMixer::MixBuffer(int32_t bufferIndex) {
    CollectStoppedChannels();
    // An empty list returns false before the buffer is touched, so the caller can tell idleness
    // from a mix that happens to be silent.
    if (!m_activeHead || bufferIndex < 0 || bufferIndex >= kMaxBuffers || !m_buffers[size_t(bufferIndex)]) return false;
    std::array<uint8_t*, kMaxChannels> blocks{};
    int count = 0;
    for (VQRenderSoundChannel* channel = m_activeHead; channel && count < kMaxChannels; channel = channel->m_next) {
        if (channel->m_stopMark || !channel->GetSoundDef()) continue;
        uint8_t* block = Scratch(count);
        const uint8_t format = SourceFormat(channel);
        if (channel->IsStreaming()) {
            ProduceStreamBlock(channel, bufferIndex, block);
            if (channel->m_fadeInPending) {
                // Cleared after the first block, so later blocks are not faded. The envelope works
                // on the source format, before the conversion.
                channel->m_fadeInPending = false;
                int64_t position = 0;
                VQSoundBlock::ApplyEnvelope(block, format, position, kFadeIn, 2);
            }
        } else {
            ProduceEventBlock(channel, block);
        }
        // The frame before the next block, for the rate doubling.
        const int frameBytes = VQSoundFormat::FrameBytes(format);
        // Saved before Convert, which rewrites the block in place. Four bytes hold the largest
        // frame, 16-bit stereo.
        uint8_t last[4];
        std::memcpy(last, block + size_t(VQSoundFormat::BlockFrames(format) - 1) * size_t(frameBytes), size_t(frameBytes));
        // The first block has no predecessor, so its own first frame stands in for one.
        if (!channel->m_hasPreviousFrame) {
            std::memcpy(channel->m_previousFrame, block, size_t(frameBytes));
            channel->m_hasPreviousFrame = true;
        }
        VQSoundBlock::Convert(block, format, m_outputFormat, channel->m_previousFrame);
        std::memcpy(channel->m_previousFrame, last, size_t(frameBytes));

        const VQRenderStartSound& info = channel->m_startSound;
        // The channel's own envelope position is passed. StartChannel sets it to zero and a loop
        // rewind leaves it alone, so the envelope is not started over for each loop.
        if (info.GetEnvelopeCount() > 0)
            VQSoundBlock::ApplyEnvelope(block, m_outputFormat, channel->m_envelopePosition, &info.GetEnvelopePoint(0),
                                        int(info.GetEnvelopeCount()));
        VQSoundBlock::ApplyFactors(block, m_outputFormat, channel->m_factors);
        blocks[size_t(count++)] = block;
    }
    // When muted, no blocks are summed, but the channels have been decoded all the same, so they
    // keep their place in time.
    VQSoundBlock::Sum(m_buffers[size_t(bufferIndex)].get(), m_outputFormat, blocks.data(), m_muted ? 0 : count);
    return true;
}

void VQRenderSoundMixer::OnBufferDone(int32_t bufferIndex) {
    if (bufferIndex < 0 || bufferIndex >= kMaxBuffers) return;
    MixerLock lock(this);
    for (VQRenderSoundChannel* channel = m_activeHead; channel; channel = channel->m_next) {
        // Event channels leave this count at zero. It is cleared after use so that a buffer
        // reported again without new samples adds nothing.
        int32_t& counted = channel->m_bufferSamples[size_t(bufferIndex)];
        channel->m_samplesPlayed += counted;
        counted = 0;
        // Both sides carry ten fraction bits, so a frame length such as 1837.5 samples stays
        // exact. It is stored as 1881600; with 18375 samples played and start frame 5, 18816000 /
        // 1881600 gives 10, so frame 15. A zero length means the rate is unknown and would divide
        // by zero.
        if (channel->m_mixer && channel->m_samplesPerFrame1024 != 0)
            channel->m_streamFrame =
                int32_t((channel->m_samplesPlayed << 10) / channel->m_samplesPerFrame1024 + channel->m_startFrame);
    }
}

// --- The output buffers ----------------------------------------------------------------

void VQRenderSoundMixer::AllocateBuffers() {
    const int32_t samples = VQSoundFormat::BlockFrames(m_outputFormat);
    if (m_buffers[0] && m_samplesPerBuffer == samples) return;
    // All 64 are dropped, including those AddBuffer brought in, since their size no longer fits.
    for (auto& buffer : m_buffers) buffer.reset();
    m_samplesPerBuffer = samples;
    m_bytesPerBuffer = samples * VQSoundFormat::FrameBytes(m_outputFormat);
    for (int32_t i = 0; i < m_buffersInUse; ++i) m_buffers[size_t(i)] = std::make_unique<uint8_t[]>(size_t(m_bytesPerBuffer));
    m_scratchSize = kScratchSize;
    // Descriptors are set for the whole ring; those beyond the buffers in use get a null pointer
    // until AddBuffer fills them in.
    for (int32_t i = 0; i < kMaxBuffers; ++i) m_descriptors[size_t(i)] = {m_buffers[size_t(i)].get(), i};
    InitHeaders();
}

void VQRenderSoundMixer::OpenOutput() {
    if (IsOpen()) return;
    // The device opens outside the lock: its completion callback takes the lock while
    // the device holds locks of its own, so the lock never waits on the device.
    uint8_t format = m_outputFormat;
    // Works on a copy that the implementation may change. The member is updated only after the
    // device has opened, so a failed open keeps the old format.
    GetOutputFormat(format);
    if (!OpenDevice(format)) return;
    MixerLock lock(this);
    m_outputFormat = format;
    AllocateBuffers();
    if (!m_buffers[0] || !m_buffers[1]) {
        CloseDevice();
        return;
    }
    // The silence is queued before the thread starts, so the device has the whole ring to play
    // while the first mix is made.
    for (int32_t i = 0; i < m_buffersInUse; ++i) {
        VQSoundBlock::Silence(m_buffers[size_t(i)].get(), m_samplesPerBuffer, m_outputFormat);
        WriteBuffer(m_descriptors[size_t(i)]);
    }
    StartThread();
}

void VQRenderSoundMixer::AddBuffer() {
    // A size of zero means the ring has not been allocated yet, so there is nothing to extend. The
    // count is raised last, when the buffer and its descriptor are ready.
    if (m_buffersInUse < kMaxBuffers && m_bytesPerBuffer > 0) {
        auto& buffer = m_buffers[size_t(m_buffersInUse)];
        if (!buffer) buffer = std::make_unique<uint8_t[]>(size_t(m_bytesPerBuffer));
        m_descriptors[size_t(m_buffersInUse)] = {buffer.get(), m_buffersInUse};
        ++m_buffersInUse;
    }
    InitHeaders();
}

void VQRenderSoundMixer::FreeBuffers() {
    for (auto& buffer : m_buffers) buffer.reset();
    for (auto& scratch : m_scratch) scratch.reset();
    for (auto& descriptor : m_descriptors) descriptor.buffer = nullptr;
    // With the size at zero, AllocateBuffers builds the ring anew and AddBuffer adds nothing until
    // then.
    m_samplesPerBuffer = m_bytesPerBuffer = 0;
}
