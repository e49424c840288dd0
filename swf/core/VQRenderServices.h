#pragma once
// What the SWF content model asks of the movie player, of its display objects and of the
// sound channels. The player, the display objects and the sound mixer live in higher
// layers and implement these interfaces; the definitions and control tags only call them.
//
//  - VQRenderPlayerServices: the player that a display object belongs to.
//  - VQRenderDisplayServices: a display object (movie clip, button, ...) that control tags
//    are executed on and that definitions draw for.
//  - VQRenderSoundChannelServices: one playing sound of the mixer, reference-counted.
//  - VQRenderSoundMixerServices: the mixer of one player, which the program gives it.
//  - VQRenderVideoSourceServices: the frame bitmap and decoder of a placed video stream,
//    made by the decoder library when one is linked in (VQRenderMediaHooks).
//
// Every pointer handed across may be null where the comment says so; the SWF code checks.

#include <cstdint>
#include <memory>

#include "foundation/geometry/VQRect.h"

class VQRenderDefinition;
class VQRenderSpriteDef;
class VQRenderSoundDef;
class VQRenderStartSound;
class VQRenderPlaceObject;
class VQRenderRemoveObject;
class VQRenderDoAction;
class VQRenderSoundStreamBlock;
class VQRenderSoundStreamHead;
class VQRenderSoundChannelServices;
class VQRenderSoundStreamSource;
class VQRenderVideoStreamDef;
class VQRenderBitmap;  // the renderer's picture: only pointers cross here
class VQRenderActionObject;  // the script engine's value: only pointers cross here

class VQRenderPlayerServices {
public:
    virtual ~VQRenderPlayerServices() = default;

    // Movie header read by the SWF reader: the stage rectangle in twips, the view
    // rectangle in pixels (the reader passes render-now false), the background colour
    // 0xRRGGBBAA (once set, later calls without force change nothing).
    virtual void SetMovieBounds(const VQRect& twips) = 0;
    virtual void SetViewRect(const VQRect& pixels, bool renderNow) = 0;
    virtual void SetBackgroundColor(uint32_t rgba, bool force) = 0;

    // The set of sprites whose init action already ran in this player.
    virtual bool IsInitActionDone(const VQRenderSpriteDef* sprite) const = 0;
    virtual void MarkInitActionDone(const VQRenderSpriteDef* sprite) = 0;
    // The class (a constructor value of the script engine) registered for a symbol, or
    // null; registering null takes the registration away.
    virtual VQRenderActionObject* GetRegisteredClass(const VQRenderSpriteDef*) const { return nullptr; }
    virtual void RegisterClass(const VQRenderSpriteDef*, const VQRenderActionObject*) {}

    // Event sounds: a new idle channel holding one reference (null when none can be
    // made), and handing a prepared channel to the mixer (false when it refuses it, for
    // example because eight channels are already playing). While the start-sound
    // suppression switch is on, StartSound tags start nothing.
    virtual VQRenderSoundChannelServices* CreateSoundChannel() = 0;
    virtual bool StartSoundChannel(VQRenderSoundChannelServices* channel) = 0;
    virtual bool IsStartSoundSuppressed() const = 0;

    // Button hit areas: whether the second rasterizer is in use (the player's flag 0x20)
    // and the depth counter of the rasterizer in use, incremented (returning the new
    // value) and set.
    virtual bool IsSecondRasterizerActive() const = 0;
    virtual int32_t IncrementDepthCounter() = 0;
    virtual void SetDepthCounter(int32_t value) = 0;
};

class VQRenderDisplayServices {
public:
    virtual ~VQRenderDisplayServices() = default;

    // The player the object belongs to, or null.
    virtual VQRenderPlayerServices* GetPlayer() = 0;
    // The definition under the id in the object's own dictionary (-1: the movie's root
    // sprite); null without a dictionary or when nothing is stored there.
    virtual VQRenderDefinition* FindCharacterById(int32_t id) = 0;
    // The root of the movie the object belongs to; null without a player or dictionary.
    virtual VQRenderDisplayServices* GetMovieRoot() = 0;
    // True for movie clips (script type 18): only they take stream heads and actions.
    virtual bool IsMovieClip() const = 0;

    // Places or updates the child for a placement at its depth (timeline depths are
    // offset by -0x4000 unless absoluteDepth); returns the child or null.
    virtual VQRenderDisplayServices* CreateChild(VQRenderPlaceObject& placement, bool keepDepth, bool absoluteDepth) = 0;
    // Removes the child at the tag's depth; 0 when there is none. During a replay (flags
    // set) a child with its keep flag stays.
    virtual int RemoveRecordInstance(VQRenderRemoveObject& tag, int flags) = 0;
    // Appends (this clip, tag) to the player's action queue; the player later calls the
    // tag's Execute(clip, 0, 0).
    virtual void QueueActions(VQRenderDoAction& tag) = 0;
    // Starts or feeds the clip's stream sound from a frame's block (null stops it).
    virtual void FeedStreamBlock(VQRenderSoundStreamBlock* block, int frameIndex, bool skip) = 0;
    // Stops the clip's stream channel and takes the head's stream format.
    virtual void SetStreamSoundHead(VQRenderSoundStreamHead& head, int frameIndex, bool skip) = 0;
};

class VQRenderSoundChannelServices {
public:
    // Drops one reference; at zero the channel releases its definition and owner and is freed.
    virtual void Release() = 0;
    // Copies the sound info of a start-sound tag (in and out points, loops, envelope, flags).
    virtual void AssignStartSound(const VQRenderStartSound& info) = 0;
    virtual void SetOwnerObject(VQRenderDisplayServices* owner) = 0;
    // Locks and references the definition (and unlocks and releases the previous one).
    virtual void SetSoundDef(VQRenderSoundDef* definition) = 0;
    // Stream channels: the average samples per block times 1024, and the block the
    // stream starts with (its sample count, the sample offset into it, its data).
    virtual void SetAverageBlockSamples(int64_t samplesTimes1024) = 0;
    virtual void SetStreamStart(uint32_t blockSamples, int32_t startOffset, const uint8_t* data, uint32_t size) = 0;

    // Event channels started by a script's Sound object. Positions count samples at
    // 44100 Hz. The loop count, the sound id (the definition's character id) and the
    // range to play.
    virtual void SetSoundId(int32_t soundId) = 0;
    virtual void SetLoopCount(int32_t loops) = 0;
    virtual void SetPlayRange(int64_t start, int64_t end) = 0;
    // Mix settings; each recomputes the channel's mix levels. The pan is clamped to
    // -100..100; the transform gives left-to-left, left-to-right, right-to-right and
    // right-to-left percentages.
    virtual void SetVolume(int32_t volume) = 0;
    virtual void SetPan(int32_t pan) = 0;
    virtual void SetTransform(int32_t ll, int32_t lr, int32_t rr, int32_t rl) = 0;
    // The callback the mixer calls once, on the thread that ticks the player, when the
    // channel ends or is dropped; a null callback removes it (its owner goes away first).
    using CompletionCallback = void (*)(VQRenderSoundChannelServices* channel, void* argument);
    virtual void SetCompletionCallback(CompletionCallback callback, void* argument) = 0;
    // How far the channel has played, and where it ends.
    virtual int64_t GetPlayedPosition() const = 0;
    virtual int64_t GetEndPosition() const = 0;

    // --- Streaming channels -----------------------------------------------------------
    // A timeline's streaming sound plays through a channel fed block by block by its
    // stream source. A channel that cannot stream ignores these and answers as an idle
    // channel does.
    //
    // Player's thread, before the start: the source that feeds the channel (not counted;
    // DetachStream forgets it before the source goes), the mark that has the first block
    // start the decoder afresh, the timeline frame the stream starts at, the index of the
    // first block to fetch, and the average block length as a plain sample count (kept in
    // the channel's 22.10 fixed point).
    virtual void SetStreamSource(VQRenderSoundStreamSource*) {}
    virtual void SetDecoderReset(bool) {}
    virtual void SetStartFrame(int32_t) {}
    virtual void SetBlockIndex(int32_t) {}
    virtual void SetSamplesPerFrame(int32_t) {}
    virtual int64_t GetSamplesPerFrame1024() const { return 0; }
    // Player's thread, at any time: stops the channel and forgets its source under the
    // mixer lock, so the output thread never reaches the source again.
    virtual void DetachStream() {}
    // Player's thread: the timeline frame that the sound played so far has reached, and
    // whether the source's clip shows a frame below it; whether the channel is still in
    // its mixer and not stopped.
    virtual int32_t GetStreamFrame() const { return 0; }
    virtual bool IsClipBehindStream() const { return false; }
    virtual bool IsPlaying() const { return false; }

    // Output thread, inside the mixer lock (the source's fetch): the block to play next.
    // The pending block is the one SetStreamStart gave, handed over once.
    struct PendingBlock {
        const uint8_t* data = nullptr;
        int32_t length = 0;
        int32_t sampleCount = 0;
        int32_t seekSamples = 0;
    };
    virtual PendingBlock TakePendingBlock() { return PendingBlock(); }
    virtual bool GetDecoderReset() const { return false; }
    virtual int32_t GetBlockIndex() const { return -1; }
    virtual void SetSeekPending(bool) {}
    // Its sample count and seek samples; then the decoder starts again on the definition
    // (whose data the source has set to the block's), afresh when reset is set, and
    // passes over the first skip samples it decodes.
    virtual void BeginBlock(int32_t, int32_t) {}
    virtual void ReinitDecompressor(const VQRenderSoundDef*, bool, int32_t) {}

protected:
    virtual ~VQRenderSoundChannelServices() = default;
};

// The mixer of one player. The program gives its player one (VQRenderer::SetSoundMixer);
// a player without one plays silently and its streaming clips follow their frame clocks.
// Owners are the display objects that started the sounds (buttons' sounds are left out
// of owner-wide stops and volumes). Everything here runs on the player's thread.
class VQRenderSoundMixerServices {
public:
    virtual ~VQRenderSoundMixerServices() = default;

    // A new idle channel holding one reference for the caller.
    virtual VQRenderSoundChannelServices* CreateChannel() = 0;
    // Takes a reference and starts the channel; false when it is refused (eight channels
    // play, a codec that does not play, a sync-stop or no-multiple start).
    virtual bool StartChannel(VQRenderSoundChannelServices* channel) = 0;
    virtual void StopAll() = 0;
    // The owner's channels (every channel for null) of the sound id, or all for -1.
    virtual void StopSounds(VQRenderDisplayServices* owner, int32_t soundId) = 0;
    // The volume of the channels started by the owner or below it (every channel for null).
    virtual void SetOwnerVolume(VQRenderDisplayServices* owner, int32_t volume) = 0;
    // The output stops refilling, and starts again.
    virtual void Pause() = 0;
    virtual bool Resume() = 0;
    // Runs the completion callbacks of the channels that ended and lets them go.
    virtual void RetireFinishedChannels() = 0;
    // Some streaming channel's sound is ahead of the clip it drives.
    virtual bool IsAnyClipBehindStream() = 0;
    // A muted mixer writes silence, StartSound tags start nothing and clips follow their
    // frame clocks.
    virtual void SetMuted(bool muted) = 0;
    virtual bool IsMuted() const = 0;
    // Stops everything and closes the output; the caller retires the channels after.
    virtual void Shutdown() = 0;
};

// The frame bitmap of a placed video stream and the decoder that fills it.
class VQRenderVideoSourceServices {
public:
    virtual ~VQRenderVideoSourceServices() = default;

    // Attaches a stream (null detaches); false when it is the one attached. The old
    // decoder closes first, the bitmap is sized to the stream and starts transparent.
    virtual bool SetStream(VQRenderVideoStreamDef* stream) = 0;
    // Shows a frame; the rectangle of the bitmap that changed, in pixels (empty when
    // nothing did). A frame that does not follow the one shown decodes from the key
    // frame before it.
    virtual VQRect ShowFrame(int index) = 0;
    // The frame shown, -1 before the first.
    virtual int GetFrameShown() const = 0;
    // Whether the stream's codec has a decoder here.
    virtual bool HasDecoder() const = 0;
    // The picture, or null while it has no pixels.
    virtual const VQRenderBitmap* GetPicture() const = 0;
};

// What the decoder library offers the player when it is linked in: it installs itself
// when it is loaded. Without it, video instances show nothing.
class VQRenderMediaHooks {
public:
    virtual ~VQRenderMediaHooks() = default;
    virtual std::unique_ptr<VQRenderVideoSourceServices> CreateVideoSource() = 0;

    static VQRenderMediaHooks*& Installed() {
        static VQRenderMediaHooks* hooks = nullptr;
        return hooks;
    }
    static VQRenderMediaHooks* Get() { return Installed(); }
    static void Install(VQRenderMediaHooks* hooks) { Installed() = hooks; }
};
