#pragma once
// VQRenderSoundChannel: one playing sound of a mixer. Whatever makes a sound heard
// creates a channel (one reference for the creator), configures it (definition, owner,
// levels, start-sound record or stream fields, completion callback) and hands it to the
// mixer's StartChannel, which takes a second reference while the channel plays.
//
// An event channel plays a sound definition from its in point to its out point, looping
// as the start-sound record says. A streaming channel (one with a fetch callback) plays
// blocks that its stream source hands it one by one on the output thread.
//
// Threads: the channel is configured on the player's thread. Once started, the mixer's
// output thread reads and advances it under the mixer lock; the setters that may run
// while it plays (levels, stop, the completion callback, dropping the stream) take that
// lock themselves. The stop mark is a single atomic byte. A channel is released, and
// so destroyed, only on the player's thread (see VQRenderSoundMixer).

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "swf/core/VQRenderServices.h"
#include "swf/sound/VQRenderSoundStreamSource.h"
#include "swf/sound/VQRenderStartSound.h"
#include "swf/transform/VQRenderSoundTransform.h"

class VQRenderActionObject;
class VQRenderSoundMixer;
class VQSoundDecompressor;

class VQRenderSoundChannel final : public VQRenderSoundChannelServices {
public:
    static constexpr int kMaxBuffers = 64;

    // One reference, held by the caller.
    VQRenderSoundChannel();

    // --- VQRenderSoundChannelServices ----------------------------------------------
    void Release() override;
    void AssignStartSound(const VQRenderStartSound& info) override;
    // The owner is kept counted when it is a script object (SetOwner).
    void SetOwnerObject(VQRenderDisplayServices* owner) override;
    void SetSoundDef(VQRenderSoundDef* definition) override;
    void SetAverageBlockSamples(int64_t samplesTimes1024) override;
    void SetStreamStart(uint32_t blockSamples, int32_t startOffset, const uint8_t* data, uint32_t size) override;
    void SetSoundId(int32_t soundId) override;
    void SetLoopCount(int32_t loops) override;
    // In and out point in 44100-Hz frames (clamped to 0..0x7FFFFFFF).
    void SetPlayRange(int64_t start, int64_t end) override;
    void SetVolume(int32_t volume) override;
    void SetPan(int32_t pan) override;
    void SetTransform(int32_t ll, int32_t lr, int32_t rr, int32_t rl) override;
    // A callback is set once (later ones are ignored); a null callback removes it. It
    // runs once, on the player's thread, when the mixer retires the channel.
    void SetCompletionCallback(CompletionCallback callback, void* argument) override;
    // 44100-Hz frames: the decode position of an event sound, the samples an output
    // buffer played of a stream; and where the event sound ends.
    int64_t GetPlayedPosition() const override;
    int64_t GetEndPosition() const override;

    // The script object that started the sound (a display object, or null), counted.
    void SetOwner(VQRenderActionObject* owner);
    void AddRef() { ++m_references; }
    int32_t GetReferenceCount() const { return m_references; }

    // Marks the channel stopped and has its mixer collect it.
    void Stop();
    bool IsStopped() const { return m_stopMark.load(); }
    bool IsInMixer() const { return m_lockOwner != nullptr; }

    const VQRenderStartSound& GetStartSound() const { return m_startSound; }
    VQRenderSoundDef* GetSoundDef() const { return m_definition; }
    VQRenderActionObject* GetOwnerObject() const { return m_owner; }
    int32_t GetSoundId() const { return m_startSound.GetSoundId(); }
    int32_t GetVolume() const { return m_volume; }
    int32_t GetPan() const { return m_pan; }
    const VQRenderSoundTransform& GetMixFactors() const { return m_factors; }
    void* GetTarget() const { return m_target; }
    void SetTarget(void* target) { m_target = target; }

    // --- Streaming -----------------------------------------------------------------
    // A channel with a stream source is a streaming channel.
    void SetStreamSource(VQRenderSoundStreamSource* source) override;
    bool IsStreaming() const { return m_source != nullptr; }
    VQRenderSoundStreamSource* GetStreamSource() const { return m_source; }
    // The source is going away or drops the stream: under the mixer lock the channel
    // forgets it and is stopped and collected, so the output thread never calls it
    // again. The caller then releases its reference.
    void DetachStream() override;
    bool IsClipBehindStream() const override;
    int32_t GetStreamFrame() const override;
    bool IsPlaying() const override;

    void SetDecoderReset(bool on) override { m_decoderReset = on; }
    bool GetDecoderReset() const override { return m_decoderReset; }
    // The sound heard so far (none yet) corresponds to the start frame.
    void SetStartFrame(int32_t frame) override { m_startFrame = m_streamFrame = frame; }
    int32_t GetStartFrame() const { return m_startFrame; }
    void SetBlockIndex(int32_t index) override { m_blockIndex = index; }
    int32_t GetBlockIndex() const override { return m_blockIndex; }
    void SetSeekPending(bool on) override { m_seekPending = on; }
    bool IsSeekPending() const { return m_seekPending; }
    int64_t GetSamplesPerFrame1024() const override { return m_samplesPerFrame1024; }
    // The same from a plain count of samples a frame (a stream head's samples per block,
    // when the gathered blocks hold none): kept in the 22.10 unit as well.
    void SetSamplesPerFrame(int32_t samples) override { m_samplesPerFrame1024 = int64_t(samples) * 1024; }
    // The pending block, handed over once: the second call gives an empty block.
    PendingBlock TakePendingBlock() override;
    // The block to play now: its sample count and seek samples.
    void BeginBlock(int32_t sampleCount, int32_t seekSamples) override;
    // Starts the decompressor again on the definition (the stream's current block).
    void ReinitDecompressor(const VQRenderSoundDef* definition, bool reset, int32_t skip) override;

private:
    friend class VQRenderSoundMixer;
    ~VQRenderSoundChannel() override;

    // The mixer lock while the channel is in a mixer; nothing otherwise.
    class Guard;
    void UpdateFactors();

    // Set and read under the mixer lock.
    VQRenderSoundMixer* m_mixer = nullptr;  // the active list the channel is in
    VQRenderSoundChannel* m_next = nullptr;
    // The mixer whose lock guards the channel: set by StartChannel, cleared when the
    // channel is retired; only the player's thread touches it.
    VQRenderSoundMixer* m_lockOwner = nullptr;
    int32_t m_references = 1;
    std::atomic<bool> m_stopMark{false};
    void* m_target = nullptr;
    bool m_decoderReset = false;
    VQRenderStartSound m_startSound;

    // Set and cleared on the player's thread under the mixer lock; the output thread
    // fetches through it under the same lock.
    VQRenderSoundStreamSource* m_source = nullptr;
    std::array<int32_t, kMaxBuffers> m_bufferSamples{};
    int64_t m_samplesPlayed = 0;
    int32_t m_blockIndex = -1;
    int32_t m_streamFrame = 0;
    int32_t m_startFrame = -1;
    int64_t m_samplesPerFrame1024 = 0;
    PendingBlock m_pending;
    int32_t m_samplesLeft = 0;
    int32_t m_seekSamples = 0;
    bool m_seekPending = false;
    bool m_fadeInPending = true;
    bool m_silenceMode = false;
    bool m_noBlock = false;

    uint32_t m_inPoint = 0;  // 44100-Hz frames
    uint32_t m_outPoint = 0x7FFFFFFF;
    int64_t m_envelopePosition = 0;
    int32_t m_position = 0;  // frames at the sound's own rate
    int32_t m_end = 0;
    int32_t m_loopsLeft = 0;
    bool m_hasPreviousFrame = false;
    uint8_t m_previousFrame[4] = {};
    std::unique_ptr<VQSoundDecompressor> m_decompressor;

    int32_t m_ll = 100, m_lr = 0, m_rl = 0, m_rr = 100;
    int32_t m_pan = 0;
    int32_t m_volume = 100;
    VQRenderSoundTransform m_factors;

    VQRenderActionObject* m_owner = nullptr;  // counted
    VQRenderSoundDef* m_definition = nullptr;  // counted and locked
    CompletionCallback m_completion = nullptr;
    void* m_completionArgument = nullptr;
    bool m_completionSet = false;
};
