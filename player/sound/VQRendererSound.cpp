// The player's sound: the mixer the program gives it and the operations that every sound
// start, stop and volume change goes through.

#include "player/core/VQRenderer.h"
#include "swf/sound/VQRenderSoundDef.h"
#include "swf/sound/VQRenderStartSound.h"

void VQRenderer::SetSoundMixer(std::unique_ptr<VQRenderSoundMixerServices> mixer) {
    ShutdownSound();
    m_mixer = std::move(mixer);
    if (m_mixer && IsPaused()) m_mixer->Pause();
}

void VQRenderer::ShutdownSound() {
    // Taken out first: a completion callback that starts a sound finds no mixer.
    std::unique_ptr<VQRenderSoundMixerServices> mixer = std::move(m_mixer);
    if (!mixer) return;
    mixer->Shutdown();
    mixer->RetireFinishedChannels();
}

VQRenderSoundChannelServices* VQRenderer::CreateSoundChannel() { return m_mixer ? m_mixer->CreateChannel() : nullptr; }

bool VQRenderer::StartSoundChannel(VQRenderSoundChannelServices* channel) {
    return m_mixer && channel && m_mixer->StartChannel(channel);
}

bool VQRenderer::StartEventSound(VQRenderSoundDef* sound, const VQRenderStartSound& info,
                                 VQRenderDisplayServices* owner) {
    if (!sound) return false;
    VQRenderSoundChannelServices* channel = CreateSoundChannel();
    if (!channel) return false;
    channel->AssignStartSound(info);
    channel->SetOwnerObject(owner);
    channel->SetSoundDef(sound);
    const bool started = StartSoundChannel(channel);
    channel->Release();
    return started;
}

namespace {
// The display object an owner value stands for; false for a value that is none (it owns
// no channel). Null stands for every owner.
bool SoundOwnerOf(VQRenderActionObject* owner, VQRenderDisplayServices*& display) {
    VQRenderActionObject* target = owner ? owner->Dereference() : nullptr;
    display = dynamic_cast<VQRenderDisplayServices*>(target);
    return !target || display;
}
}  // namespace

void VQRenderer::StopSounds(VQRenderActionObject* owner, int32_t soundId) {
    VQRenderDisplayServices* display;
    if (m_mixer && SoundOwnerOf(owner, display)) m_mixer->StopSounds(display, soundId);
}

void VQRenderer::SetOwnerVolume(VQRenderActionObject* owner, int32_t volume) {
    VQRenderDisplayServices* display;
    if (m_mixer && SoundOwnerOf(owner, display)) m_mixer->SetOwnerVolume(display, volume);
}

void VQRenderer::StopAllSounds() {
    if (m_mixer) m_mixer->StopAll();
}

bool VQRenderer::IsStartSoundSuppressed() const { return m_mixer && m_mixer->IsMuted(); }
