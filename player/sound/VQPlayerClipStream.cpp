/*
 * Turns a clip's per-frame sound blocks into one running mixer channel and tells the clip whether
 * to keep time with it. SetHead supplies the format, then FeedBlock starts a channel through
 * Start, which lists the blocks from there to the sprite's last frame. From then on
 * FetchStreamBlock pulls from that list by the channel's own index, while later FeedBlock calls
 * only keep the channel or drop it. The channel ends through Drop or OnStreamChannelRetired, and
 * both give back what Start took.
 */
#include "player/sound/VQPlayerClipStream.h"

#include <algorithm>

#include "player/core/VQPlayerFrameClock.h"
#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerMovieClip.h"
#include "swf/sound/VQRenderSoundDef.h"
#include "swf/sound/VQRenderSoundStreamBlock.h"
#include "swf/sound/VQRenderSoundStreamHead.h"
#include "swf/timeline/VQRenderSpriteDef.h"

VQPlayerClipStream::VQPlayerClipStream(VQPlayerMovieClip& clip) : m_clip(clip) {}

VQPlayerClipStream::~VQPlayerClipStream() { Drop(); }

void VQPlayerClipStream::SetHead(const VQRenderSoundStreamHead& head) {
    // Comes first because FetchStreamBlock reads m_format through IsMP3 on the output thread while
    // a channel plays.
    Drop();
    m_format = head.GetStreamFormat();
    m_samplesPerBlock = head.GetSampleCount();
    m_latencySeek = head.GetLatencySeek();
}

void VQPlayerClipStream::FeedBlock(VQRenderSoundStreamBlock* block, int frame, bool skipping) {
    // A stopped clip returns before the null test, so a frame without a block does not drop the
    // channel here.
    if (m_clip.IsStopped() || (skipping && !(m_clip.m_clipFlags & VQPlayerMovieClip::kAdvancing))) return;
    if (!block) {
        Drop();
        return;
    }
    if (m_channel) return;
    if (IsMP3() && block->GetSampleCount() == 0) {
        // An MP3 stream starts where its samples do.
        VQRenderSpriteDef* sprite = m_clip.GetSprite();
        // With sample counts 0, 0, 1152 on frames 4, 5, 6, frame 4 is passed over and frame 5
        // starts the channel.
        const VQRenderSoundStreamBlock* next = sprite ? sprite->GetSoundStreamBlock(frame + 1) : nullptr;
        if (!next || next->GetSampleCount() == 0) return;
    }
    Start(frame);
}

bool VQPlayerClipStream::Start(int frame) {
    VQRenderer* player = m_clip.GetRenderer();
    VQRenderSpriteDef* sprite = m_clip.GetSprite();
    if (!player || !sprite) return false;
    VQRenderSoundChannelServices* channel = player->CreateSoundChannel();
    if (!channel) return false;

    auto* definition = new VQRenderSoundDef(-1, nullptr, m_format, m_samplesPerBlock, 0);
    definition->SetRefCounted();
    definition->AddRef();
    definition->ReserveSoundData(VQRenderSoundStreamBlock::kMaxDataSize);
    channel->SetStreamSource(this);
    channel->SetDecoderReset(true);
    channel->SetOwnerObject(&m_clip);
    channel->SetSoundDef(definition);
    channel->SetTransform(m_ll, m_lr, m_rr, m_rl);
    channel->SetPan(m_pan);
    channel->SetVolume(m_volume);

    // The result may be a frame before the requested one; a negative result means there is nothing
    // to start from.
    const int first = sprite->GatherStreamBlocks(channel, frame, m_latencySeek);
    if (first >= 0) {
        // An MP3 stream that starts from its beginning skips its latency: the samples of
        // the encoder's delay before its sound.
        const VQRenderSoundStreamBlock* start = sprite->GetSoundStreamBlock(first);
        m_startSkip = IsMP3() && first == frame && start && start->IsFirstBlock() ? std::max(m_latencySeek, 0) : 0;
        // Blocks without samples leave the average at 0: the head's block length then
        // counts, in the channel's fixed-point unit.
        if (channel->GetSamplesPerFrame1024() == 0) channel->SetSamplesPerFrame(m_samplesPerBlock);
        channel->SetStartFrame(frame);
        // Index 0 is the block of frame first, not of the sprite's frame 0.
        channel->SetBlockIndex(0);
        // Everything the output thread reads is in place before the channel starts.
        m_blocks.clear();
        // Null entries are kept so that entry i stays the block of frame first + i.
        for (int i = first; i < sprite->GetFrameCount(); ++i) m_blocks.push_back(sprite->GetSoundStreamBlock(i));
        m_sprite = sprite;
        sprite->AddRef();
        sprite->Lock();
        m_definition = definition;
        m_channel = channel;
        m_lastStreamFrame = frame;
        m_ticksStill = 0;
        m_stalled = false;
        if (player->StartSoundChannel(channel)) return true;
        // Undoes the fields set above; the channel itself is released below, as it is when the
        // gathering fails.
        m_channel = nullptr;
        ReleasePlayed();
    } else {
        definition->Release();
    }
    channel->SetStreamSource(nullptr);
    channel->Release();
    return false;
}

void VQPlayerClipStream::Drop() {
    VQRenderSoundChannelServices* channel = m_channel;
    if (!channel) return;
    // Cleared before the calls below, so a retirement notice for this channel arriving during them
    // fails its comparison and the reference is released only once.
    m_channel = nullptr;
    // Under the mixer lock: the output thread is out of FetchStreamBlock and never
    // enters it again for this channel.
    channel->DetachStream();
    channel->Release();
    ReleasePlayed();
    m_stalled = false;
    m_ticksStill = 0;
}

// Call it only once the output thread can no longer fetch, since it empties the list and
// definition that FetchStreamBlock uses. Calling it with nothing held is harmless.
void VQPlayerClipStream::ReleasePlayed() {
    m_blocks.clear();
    if (VQRenderSpriteDef* sprite = m_sprite) {
        m_sprite = nullptr;
        sprite->Unlock();
        sprite->Release();
    }
    if (VQRenderSoundDef* definition = m_definition) {
        m_definition = nullptr;
        definition->Release();
    }
}

bool VQPlayerClipStream::FollowsSound(bool clockReady) {
    if (!m_channel) return false;
    VQRenderer* player = m_clip.GetRenderer();
    VQRenderSoundMixerServices* mixer = player ? player->GetSoundMixer() : nullptr;
    if (!mixer || mixer->IsMuted() || !m_channel->IsPlaying()) return false;
    const int32_t frame = m_channel->GetStreamFrame();
    if (frame != m_lastStreamFrame) {
        m_lastStreamFrame = frame;
        m_ticksStill = 0;
        if (!m_stalled) return true;
        // Played again after a stall, behind the clip: the next block starts afresh.
        Drop();
        return false;
    }
    // Only ticks with a ready clock count, so the watch measures frame periods however often the
    // clip asks.
    if (clockReady && !m_stalled) {
        const VQFrameClock* clock = m_clip.GetFrameClock();
        const int32_t period = clock ? clock->GetPeriod() : VQPlayerFrameClock::PeriodOf(12 * 256);
        // Half a second in periods, rounded up, plus the margin: a period of 83 ms gives 2 + 7 =
        // 9, so the tenth still tick marks the stall.
        const int limit = kStallTicks + (kStallMs + period - 1) / period;
        if (++m_ticksStill > limit) m_stalled = true;
    }
    return !m_stalled;
}

bool VQPlayerClipStream::IsClipBehind() const { return m_channel && m_channel->IsClipBehindStream(); }

// The 0 given without a channel looks like a real frame 0; HasChannel tells them apart.
int32_t VQPlayerClipStream::GetStreamFrame() const { return m_channel ? m_channel->GetStreamFrame() : 0; }

// The values are kept even without a channel, because Start applies them to the next one; pan and
// volume work the same way.
void VQPlayerClipStream::SetTransform(int32_t ll, int32_t lr, int32_t rr, int32_t rl) {
    m_ll = ll, m_lr = lr, m_rr = rr, m_rl = rl;
    if (m_channel) m_channel->SetTransform(ll, lr, rr, rl);
}

void VQPlayerClipStream::SetPan(int32_t pan) {
    m_pan = pan;
    if (m_channel) m_channel->SetPan(pan);
}

void VQPlayerClipStream::SetVolume(int32_t volume) {
    m_volume = volume;
    if (m_channel) m_channel->SetVolume(volume);
}

// --- The channel's side ----------------------------------------------------------------

bool VQPlayerClipStream::FetchStreamBlock(VQRenderSoundChannelServices& channel) {
    const int32_t index = channel.GetBlockIndex();
    // Past the end of the list the channel's index and block fields are left as they are, and the
    // answer is still true.
    if (!m_definition || index < 0 || size_t(index) >= m_blocks.size()) return true;
    const bool reset = channel.GetDecoderReset();
    bool present = true;
    int32_t samples = 0, seek = 0;
    if (reset) {
        // The first fetch plays the block the gathering chose (it may lie before the
        // start frame, by the stream's latency).
        const VQRenderSoundChannelServices::PendingBlock pending = channel.TakePendingBlock();
        m_definition->SetSoundData(pending.data, uint32_t(pending.length));
        samples = pending.sampleCount, seek = pending.seekSamples;
    } else if (const VQRenderSoundStreamBlock* block = m_blocks[size_t(index)]) {
        m_definition->SetSoundData(block->GetData().data(), block->GetDataSize());
        samples = block->GetSampleCount(), seek = block->GetSeekSamples();
    } else {
        // A frame without a block counts as 0 samples, so it uses up none of m_startSkip.
        m_definition->SetSoundData(nullptr, 0);
        present = false;
    }
    // The encoder's delay before the stream's first sound is passed over.
    const int32_t skip = std::clamp(m_startSkip, 0, std::max(samples, 0));
    m_startSkip -= skip;
    channel.BeginBlock(samples - skip, seek);
    channel.SetBlockIndex(index + 1);
    channel.SetSeekPending(IsMP3() || !present);
    // Needs the data set above, and the reset flag as read on entry, which is cleared only
    // afterwards.
    channel.ReinitDecompressor(m_definition, reset, skip);
    channel.SetDecoderReset(false);
    return true;
}

int32_t VQPlayerClipStream::GetClipFrame() const { return m_clip.GetCurrentFrame(); }

void VQPlayerClipStream::OnStreamChannelRetired(VQRenderSoundChannelServices& channel) {
    // A channel that was already dropped or replaced is ignored, as its reference is no longer
    // held here.
    if (&channel != m_channel) return;
    m_channel = nullptr;
    channel.Release();
    ReleasePlayed();
    m_stalled = false;
    m_ticksStill = 0;
}
