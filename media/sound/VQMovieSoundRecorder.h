#pragma once
// VQMovieSoundRecorder: what a movie sounds like on a player without a sound device.
// It gives the player a mixer without a device and, as the caller plays frames, mixes
// the sound of the time they cover and writes it to a WAV file, so that the sound
// follows the frames as a device would have played it beside them (and a streaming
// clip follows the sound mixed so far).

#include <cstdint>
#include <string>

#include "media/sound/VQWaveWriter.h"

class VQRenderOfflineSoundMixer;
class VQRenderer;

class VQMovieSoundRecorder {
public:
    // The player's mixer from now on: one without a device, of the output format
    // (22050 Hz, 16-bit, stereo by default).
    explicit VQMovieSoundRecorder(VQRenderer& player, uint8_t format = 0x0B);

    // The WAV file the sound goes to; false with a message.
    bool Open(const std::string& path, std::string& error);
    // The player has played up to its time (ms): the sound of that time is mixed (in
    // whole mix blocks) and written.
    void Advance(int64_t timeMs);
    // Completes the file; false with a message.
    bool Close(std::string& error);

    VQRenderOfflineSoundMixer& GetMixer() { return *m_mixer; }

private:
    VQRenderOfflineSoundMixer* m_mixer;  // owned by the player
    uint8_t m_format;
    VQWaveWriter m_writer;
};
