/*
 * Holds the playing state of one sound, such as its definition, range, loops and levels, for a
 * mixer to work from. Volume, pan and transform are folded into four factors whenever one of them
 * changes. State shared with a mixing thread is reached under the mixer's lock, taken through
 * Guard. Stopping sets a mark and asks the mixer to collect marked channels, while streamed data
 * waits in a single pending slot until it is taken.
 */
#include "media/sound/VQRenderSoundChannel.h"

#include <algorithm>
#include <limits>

#include "media/codecs/VQSoundDecompressor.h"
#include "media/codecs/VQSoundFormat.h"
#include "media/sound/VQRenderSoundMixer.h"
#include "script/value/VQRenderActionObject.h"
#include "swf/sound/VQRenderSoundDef.h"
#include "swf/transform/VQRenderMatrix.h"

// Does nothing while the channel has no mixer. The pointer is copied so that the unlock reaches
// the mixer that was locked, even if the channel has left it or been freed meanwhile.
class VQRenderSoundChannel::Guard {
public:
    explicit Guard(const VQRenderSoundChannel* channel) : m_mixer(channel->m_lockOwner) {
        if (m_mixer) m_mixer->Lock();
    }
    ~Guard() {
        if (m_mixer) m_mixer->Unlock();
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    VQRenderSoundMixer* m_mixer;
};

namespace {
// A percentage as a 16.16 value: p / 100 in single precision, times 65536, truncated
// (held within 32 bits).
int32_t PercentToFixed(int64_t percent) {
    float value = float(double(percent) / 100.0) * 65536.0f;
    // 2147483520 is the largest float below 2^31; the int32 maximum would round up to 2^31 as a
    // float and overflow the conversion.
    return int32_t(std::clamp<float>(value, float(std::numeric_limits<int32_t>::min()), 2147483520.0f));
}
}  // namespace

VQRenderSoundChannel::VQRenderSoundChannel() { UpdateFactors(); }

VQRenderSoundChannel::~VQRenderSoundChannel() {
    SetSoundDef(nullptr);
    if (m_owner) m_owner->Release();
}

void VQRenderSoundChannel::Release() {
    if (--m_references > 0) return;
    // A channel in a mixer is held there; a count that reaches zero first is a caller's
    // fault, and the mixer must not keep a freed channel.
    if (m_lockOwner) {
        m_references = 1;
        Stop();
        return;
    }
    delete this;
}

void VQRenderSoundChannel::AssignStartSound(const VQRenderStartSound& info) {
    m_startSound.Assign(info);
    uint32_t flags = info.GetInfoFlags();
    m_inPoint = (flags & VQRenderStartSound::flagHasInPoint) ? info.GetInPoint() : 0;
    // Without an out point the limit is the largest signed 32-bit position, the same ceiling
    // SetPlayRange clamps to.
    m_outPoint = (flags & VQRenderStartSound::flagHasOutPoint) ? info.GetOutPoint() : 0x7FFFFFFF;
    m_loopsLeft = int32_t(info.GetLoopCount());
}

void VQRenderSoundChannel::SetOwnerObject(VQRenderDisplayServices* owner) {
    // An owner that is not an action object casts to null, which clears the present one.
    SetOwner(dynamic_cast<VQRenderActionObject*>(owner));
}

void VQRenderSoundChannel::SetOwner(VQRenderActionObject* object) {
    // The new reference is taken before the old one is dropped, so that setting the same object
    // again cannot free it.
    if (object) object->AddRef();
    if (m_owner) m_owner->Release();
    m_owner = object;
}

void VQRenderSoundChannel::SetSoundDef(VQRenderSoundDef* definition) {
    if (definition) {
        definition->AddRef();
        definition->Lock();
    }
    if (m_definition) {
        m_definition->Unlock();
        m_definition->Release();
    }
    m_definition = definition;
}

void VQRenderSoundChannel::SetAverageBlockSamples(int64_t samplesTimes1024) { m_samplesPerFrame1024 = samplesTimes1024; }

void VQRenderSoundChannel::SetStreamStart(uint32_t blockSamples, int32_t startOffset, const uint8_t* data,
                                          uint32_t size) {
    // The pointer is kept, not the data, which must stay valid until the block is used; a second
    // call before TakePendingBlock replaces the first.
    m_pending.data = data;
    m_pending.length = int32_t(std::min<uint32_t>(size, INT32_MAX));
    m_pending.sampleCount = int32_t(std::min<uint32_t>(blockSamples, INT32_MAX));
    m_pending.seekSamples = startOffset;
}

void VQRenderSoundChannel::SetSoundId(int32_t soundId) { m_startSound.SetSoundId(soundId); }

void VQRenderSoundChannel::SetLoopCount(int32_t loops) { m_loopsLeft = loops; }

void VQRenderSoundChannel::SetPlayRange(int64_t start, int64_t end) {
    m_inPoint = uint32_t(std::clamp<int64_t>(start, 0, 0x7FFFFFFF));
    m_outPoint = uint32_t(std::clamp<int64_t>(end, 0, 0x7FFFFFFF));
}

void VQRenderSoundChannel::SetVolume(int32_t volume) {
    Guard guard(this);
    m_volume = volume;
    UpdateFactors();
}

void VQRenderSoundChannel::SetPan(int32_t pan) {
    Guard guard(this);
    m_pan = std::clamp(pan, -100, 100);
    UpdateFactors();
}

void VQRenderSoundChannel::SetTransform(int32_t ll, int32_t lr, int32_t rr, int32_t rl) {
    Guard guard(this);
    m_ll = ll, m_lr = lr, m_rr = rr, m_rl = rl;
    UpdateFactors();
}

// Pan lowers only the far side: volume 80 with pan 50 gives left 40 and right 80, and with pan -25
// left 80 and right 60. The 16.16 product is shifted down to factors where 256 is full level, so
// with an identity transform 40 percent becomes 26214 and then 102. Scaling follows the transform,
// so lr, which carries right input to the left output, obeys the left level.
void VQRenderSoundChannel::UpdateFactors() {
    int64_t left = m_volume, right = m_volume;
    if (m_pan > 0) left = (100 - m_pan) * int64_t(m_volume) / 100;
    if (m_pan < 0) right = (m_pan + 100) * int64_t(m_volume) / 100;
    // The transform (a = ll, b = rl, c = lr, d = rr) followed by the scale (left, right).
    VQRenderMatrix transform(PercentToFixed(m_ll), PercentToFixed(m_rl), PercentToFixed(m_lr), PercentToFixed(m_rr), 0,
                             0);
    VQRenderMatrix scale(PercentToFixed(left), 0, 0, PercentToFixed(right), 0, 0);
    VQRenderMatrix product;
    transform.Concat(product, scale);
    m_factors.leftToLeft = product.a >> 8;
    m_factors.leftToRight = product.b >> 8;
    m_factors.rightToLeft = product.c >> 8;
    m_factors.rightToRight = product.d >> 8;
}

void VQRenderSoundChannel::SetCompletionCallback(CompletionCallback callback, void* argument) {
    Guard guard(this);
    if (!callback) {
        m_completion = nullptr;
        m_completionArgument = nullptr;
        return;
    }
    // Only the first callback is taken; clearing it leaves m_completionSet as it is, so a later
    // one is ignored too.
    if (m_completionSet) return;
    m_completionSet = true;
    m_completion = callback;
    m_completionArgument = argument;
}

int64_t VQRenderSoundChannel::GetPlayedPosition() const {
    Guard guard(this);
    int shift = m_definition ? VQSoundFormat::Shift(m_definition->GetFormat()) : 0;
    // A stream reports its samples played and other sounds their position, widened to 64 bits
    // before the shift: with a shift of 1, 1000 becomes 2000.
    return (IsStreaming() ? m_samplesPlayed : int64_t(m_position)) << shift;
}

int64_t VQRenderSoundChannel::GetEndPosition() const {
    Guard guard(this);
    int shift = m_definition ? VQSoundFormat::Shift(m_definition->GetFormat()) : 0;
    return int64_t(m_end) << shift;
}

void VQRenderSoundChannel::Stop() {
    m_stopMark = true;
    if (VQRenderSoundMixer* mixer = m_lockOwner) mixer->CollectStoppedChannels();
}

void VQRenderSoundChannel::SetStreamSource(VQRenderSoundStreamSource* source) {
    Guard guard(this);
    m_source = source;
}

void VQRenderSoundChannel::DetachStream() {
    Guard guard(this);
    // The source is dropped under the lock, so a mixing pass that holds the lock cannot lose it
    // halfway.
    m_source = nullptr;
    m_stopMark = true;
    if (m_lockOwner) m_lockOwner->CollectStoppedChannels();
}

bool VQRenderSoundChannel::IsClipBehindStream() const {
    Guard guard(this);
    return m_source && m_source->GetClipFrame() < m_streamFrame;
}

int32_t VQRenderSoundChannel::GetStreamFrame() const {
    Guard guard(this);
    return m_streamFrame;
}

bool VQRenderSoundChannel::IsPlaying() const {
    Guard guard(this);
    return m_mixer != nullptr && !m_stopMark;
}

VQRenderSoundChannel::PendingBlock VQRenderSoundChannel::TakePendingBlock() {
    PendingBlock block = m_pending;
    // Emptied so that the same block is not started twice.
    m_pending = PendingBlock();
    return block;
}

void VQRenderSoundChannel::BeginBlock(int32_t sampleCount, int32_t seekSamples) {
    m_samplesLeft = sampleCount;
    m_seekSamples = seekSamples;
}

void VQRenderSoundChannel::ReinitDecompressor(const VQRenderSoundDef* definition, bool reset, int32_t skip) {
    // A negative skip counts as none.
    if (m_decompressor) m_decompressor->Init(definition, reset, std::max(skip, 0));
}
