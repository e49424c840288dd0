#pragma once
// VQPlayerClipStream: a movie clip's streaming sound. A sprite may carry a SoundStreamHead
// and one SoundStreamBlock per frame; while the clip plays such frames it feeds them to
// one streaming channel of the player's mixer, and while that channel plays the clip's
// timeline follows the sound instead of its frame clock: the clip advances only while
// it lags the frame that the samples played so far have reached.
//
// The clip keeps one of these from its first stream head on. It holds the head's format,
// the sound transform, pan and volume that a script Sound object sets on the clip, and
// the channel (counted) with what the channel plays from: the sprite (counted) and the
// list of its blocks from the frame the stream starts at, and a block definition of its
// own (counted, shared with the channel) whose data is the block being played.
//
// Threads. Everything runs on the player's thread except FetchStreamBlock, which the
// mixer's output thread calls inside the mixer lock; it reads only the block list and
// the sprite's blocks, which stay as they are while the channel plays, and writes only
// the block definition and the channel's block fields. Dropping the channel detaches it
// under the mixer lock first (DetachStream), so the output thread never reaches this
// object, the clip or the sprite once they may go.
//
// Falling back to the frame clock: a muted mixer, a channel that was stopped, and a
// device that plays nothing (no sample has been played for a while, so the sound's frame
// stands still) let the clip follow its frame clock. When a stalled device plays again,
// its sound is behind the clip: the channel is dropped and the next frame's block starts
// a new one in step with the clip.

#include <cstdint>
#include <vector>

#include "swf/core/VQRenderServices.h"
#include "swf/sound/VQRenderSoundStreamSource.h"

class VQPlayerMovieClip;
class VQRenderSoundDef;
class VQRenderSoundStreamBlock;
class VQRenderSoundStreamHead;
class VQRenderSpriteDef;

class VQPlayerClipStream final : public VQRenderSoundStreamSource {
public:
    // Clock ticks without a sound frame played before the stream counts as stalled: this
    // many beyond the ticks of half a second (the output runs up to 186 ms ahead at
    // first, so a stream that has just started is not taken for a stalled one).
    static constexpr int kStallTicks = 2;
    static constexpr int32_t kStallMs = 500;

    explicit VQPlayerClipStream(VQPlayerMovieClip& clip);
    ~VQPlayerClipStream();
    VQPlayerClipStream(const VQPlayerClipStream&) = delete;
    VQPlayerClipStream& operator=(const VQPlayerClipStream&) = delete;

    // The sprite's SoundStreamHead: drops the channel and keeps the stream's format,
    // samples per block and latency seek.
    void SetHead(const VQRenderSoundStreamHead& head);
    // A replayed frame's block (null when the frame has none): starts a channel at the
    // frame when there is none, drops it when the frame has no block.
    void FeedBlock(VQRenderSoundStreamBlock* block, int frame, bool skipping);
    // Stops the channel and lets it go (nothing without one).
    void Drop();
    bool HasChannel() const { return m_channel != nullptr; }
    VQRenderSoundChannelServices* GetChannel() const { return m_channel; }

    // Called by every per-frame step of the clip (clockReady: the clip's frame clock is
    // ready this tick): whether the timeline follows the sound now. It keeps the stall
    // watch and may drop a channel that plays again after a stall.
    bool FollowsSound(bool clockReady);
    // Whether the clip shows a frame below the sound's, and the sound's frame.
    bool IsClipBehind() const;
    int32_t GetStreamFrame() const;

    // The settings of the script Sound object that targets the clip, passed on to the
    // channel; the transform in the channel's order: left-to-left, left-to-right,
    // right-to-right, right-to-left.
    void SetTransform(int32_t ll, int32_t lr, int32_t rr, int32_t rl);
    void SetPan(int32_t pan);
    void SetVolume(int32_t volume);

    // --- VQRenderSoundStreamSource -------------------------------------------------
    bool FetchStreamBlock(VQRenderSoundChannelServices& channel) override;
    int32_t GetClipFrame() const override;
    void OnStreamChannelRetired(VQRenderSoundChannelServices& channel) override;

private:
    bool IsMP3() const { return (m_format & 0xF0) == 0x20; }
    // Starts a channel at the frame; false when none starts.
    bool Start(int frame);
    // Lets go of the sprite and the block definition of the channel before.
    void ReleasePlayed();

    VQPlayerMovieClip& m_clip;

    // The head.
    uint8_t m_format = 0;
    uint16_t m_samplesPerBlock = 0;
    int32_t m_latencySeek = 0;

    // The script Sound object's settings.
    int32_t m_ll = 100, m_lr = 0, m_rl = 0, m_rr = 100;
    int32_t m_pan = 0;
    int32_t m_volume = 100;

    VQRenderSoundChannelServices* m_channel = nullptr;  // counted
    // What the channel plays from (read by the output thread while it plays).
    VQRenderSpriteDef* m_sprite = nullptr;      // referenced and locked
    VQRenderSoundDef* m_definition = nullptr;   // referenced; its data is the current block
    std::vector<const VQRenderSoundStreamBlock*> m_blocks;  // from the start frame on
    // Decoded samples still to pass over before the sound (the output thread's, once
    // the channel plays).
    int32_t m_startSkip = 0;

    // The stall watch.
    int32_t m_lastStreamFrame = 0;
    int m_ticksStill = 0;
    bool m_stalled = false;
};
