#pragma once
// What the SWF content model asks of the movie player, of its display objects and of the
// sound channels. The player, the display objects and the sound mixer live in higher
// layers and implement these interfaces; the definitions and control tags only call them.
//
//  - VQRenderPlayerServices: the player that a display object belongs to.
//  - VQRenderDisplayServices: a display object (movie clip, button, ...) that control tags
//    are executed on and that definitions draw for.
//  - VQRenderSoundChannelServices: one playing sound of the mixer, reference-counted.
//
// Every pointer handed across may be null where the comment says so; the SWF code checks.

#include <cstdint>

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

protected:
    virtual ~VQRenderSoundChannelServices() = default;
};
