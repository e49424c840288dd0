/*
 * Paces a deviceless mixer by the time the player has reached and moves what it mixes into a WAV
 * writer.
 */
#include "media/sound/VQMovieSoundRecorder.h"

#include <memory>

#include "media/codecs/VQSoundFormat.h"
#include "media/sound/VQRenderOfflineSoundMixer.h"
#include "player/core/VQRenderer.h"

VQMovieSoundRecorder::VQMovieSoundRecorder(VQRenderer& player, uint8_t format) : m_format(format) {
    auto mixer = std::make_unique<VQRenderOfflineSoundMixer>(format);
    m_mixer = mixer.get();
    player.SetSoundMixer(std::move(mixer));
}

bool VQMovieSoundRecorder::Open(const std::string& path, std::string& error) {
    return m_writer.Open(path, m_format, error);
}

void VQMovieSoundRecorder::Advance(int64_t timeMs) {
    // The time is a total, not a step: at 22050 Hz, 2000 ms asks for 44100 frames since the start,
    // and RenderUntil mixes blocks until that total is reached.
    m_mixer->RenderUntil(timeMs * VQSoundFormat::Rate(m_format) / 1000);
    const std::vector<uint8_t>& captured = m_mixer->GetCaptured();
    m_writer.Append(captured.data(), captured.size());
    m_mixer->ClearCaptured();
}

bool VQMovieSoundRecorder::Close(std::string& error) { return m_writer.Close(error); }
