#pragma once
// VQRenderActionSound: a Sound object (type 23). It attaches an exported sound
// definition, starts it on a channel of the player's mixer and stops it, and keeps the
// volume, pan and four-way transform it passes to its channel and to its target's
// streaming sound. Its target (a movie clip or button, counted) decides whose sounds it
// controls; without one it controls the whole player's.
//
// A started Sound holds a count on itself for every channel that still carries its
// completion callback, so it stays alive until the mixer reports the end. Clearing the
// Sound (the player tearing down) removes its callback from those channels first.

#include <cstdint>
#include <vector>

#include "swf/core/VQRenderServices.h"
#include "script/value/VQRenderActionObject.h"

class VQRenderActionDisplayObject;
class VQRenderSoundDef;

class VQRenderActionSound : public VQRenderActionObject {
public:
    VQRenderActionSound();
    ~VQRenderActionSound() override;

    void Clear() override;
    void VisitReferences(VQActionReferenceVisitor& visitor) override;
    bool ToBoolean() const override { return true; }
    double ToNumber() const override { return kNaN; }
    void ToString(VQString& out) const override { out = u"[object Object]"; }
    const char16_t* TypeOf() const override { return u"object"; }

    // The target: a movie clip or button, or null.
    VQRenderActionDisplayObject* GetTarget() const;
    void SetTarget(VQRenderActionObject* target);
    VQRenderSoundDef* GetSound() const { return m_sound; }
    VQRenderSoundChannelServices* GetChannel() const { return m_channel; }

    // Attaches a sound definition (null detaches): duration from its samples, position 0.
    void AttachSound(VQRenderSoundDef* sound);
    // Starts the attached sound on a new channel; see the .cpp for the steps.
    void Start(double seconds, int32_t loops);
    // Stops the target's channels (every channel without a target) of the sound id, or
    // all of them for -1.
    void Stop(int32_t soundId);
    void SetPan(int32_t pan);
    void SetVolume(int32_t volume);
    void SetTransform(int32_t ll, int32_t lr, int32_t rr, int32_t rl);
    // Recomputes the position from the channel (milliseconds played).
    void UpdatePosition();

    const VQRenderActionObject& GetDurationValue() const { return m_duration; }
    const VQRenderActionObject& GetPositionValue() const { return m_position; }
    const VQRenderActionObject& GetPanValue() const { return m_pan; }
    const VQRenderActionObject& GetVolumeValue() const { return m_volume; }
    const VQRenderActionObject& GetTransformObject() const { return m_transform; }

    // The sample rate of a definition (5512, 11025, 22050 or 44100 Hz by its rate bits)
    // and the shift that turns its samples into samples at 44100 Hz.
    static int32_t SampleRate(const VQRenderSoundDef* sound);
    static int SampleShift(const VQRenderSoundDef* sound);

    static void InitPrototype(VQRenderActionObject* prototype);
    // The allocator and the constructor of the class "Sound".
    static void NativeSound(VQRenderActionContext& context, int argumentCount);
    static void NativeSoundFunction(VQRenderActionContext& context, int argumentCount);
    // The Sound a value refers to, or null.
    static VQRenderActionSound* From(VQRenderActionObject* value);

private:
    static void OnChannelComplete(VQRenderSoundChannelServices* channel, void* argument);
    void ChannelComplete(VQRenderSoundChannelServices* channel);
    void ReleaseChannel();
    // Takes the callback off every channel that still carries it and gives back the
    // counts those channels held on this Sound.
    void DetachChannels();

    VQRenderSoundChannelServices* m_channel = nullptr;  // counted
    VQRenderSoundDef* m_sound = nullptr;                // counted
    VQRenderActionObject m_target;                      // a reference, or undefined
    VQRenderActionObject m_duration;
    VQRenderActionObject m_pan;
    VQRenderActionObject m_position;
    VQRenderActionObject m_transform;  // members "ll", "lr", "rr", "rl"
    VQRenderActionObject m_volume;
    VQRenderActionObject m_loadHandler;
    VQRenderActionObject m_completionHandler;
    // Channels started here whose completion callback is still to come.
    std::vector<VQRenderSoundChannelServices*> m_pending;

    friend struct VQRenderActionSoundNatives;
};
