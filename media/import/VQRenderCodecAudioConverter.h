#pragma once
// VQRenderCodecAudioConverter: turns a sound file (or the sound of a video file) into one
// SWF sound definition in a dictionary. The sound is decoded to 16-bit PCM at one of
// the SWF rates and compressed to MP3, or to SWF ADPCM when no MP3 can be made at that
// rate or the caller prefers it.
//
// The definition enters the dictionary only when the whole sound is converted; a failed
// or cancelled conversion leaves the dictionary as it was and says why (GetError).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/VQString.h"
#include "media/import/VQImportProgress.h"
#include "media/import/VQImportSoundFormat.h"
#include "media/import/VQImportTarget.h"

class VQMemoryFile;
class VQRenderDictionary;
class VQRenderSoundDef;

class VQRenderCodecAudioConverter {
public:
    // Probe flags.
    enum { probeOpened = 0x1, probeHasSound = 0x2 };

    VQRenderCodecAudioConverter();
    virtual ~VQRenderCodecAudioConverter();
    VQRenderCodecAudioConverter(const VQRenderCodecAudioConverter&) = delete;
    VQRenderCodecAudioConverter& operator=(const VQRenderCodecAudioConverter&) = delete;

    // Quality 0..3 chooses the rate index (5512, 11025, 22050, 44100 Hz); 4, which asks
    // for 8000 Hz, a rate SWF sounds do not have, takes the lowest SWF rate; others keep
    // 22050 Hz.
    void SetSource(const VQString& path, bool preferADPCM, int quality);
    // The sound takes the character id (-1: the first free id); a definition given here
    // is replaced by the converted one under its own id.
    void SetTarget(VQRenderDictionary* dictionary, int32_t characterId, VQRenderSoundDef* definition);
    void SetProgressCallback(VQImportProgressCallback callback, void* context) {
        m_progress.SetCallback(callback, context);
    }

    int ProbeFile(const VQString& path);
    bool Convert();

    const std::string& GetError() const { return m_error; }
    VQRenderDictionary* GetDictionary() { return m_target.GetDictionary(); }
    VQRenderSoundDef* GetSound() const { return m_sound; }
    int32_t GetCharacterId() const { return m_characterId; }
    const VQImportSoundFormat& GetFormat() const { return m_format; }

private:
    bool Fail(const std::string& error);
    bool ReadSound(const VQString& path);
    // Each fills m_data; MP3 gives false (and no error) when the encoder refuses the sound.
    bool CompressMP3();
    bool CompressADPCM();

    VQString m_path;
    bool m_preferADPCM = false;
    int m_quality = -1;
    VQImportTarget m_target;
    int32_t m_characterId = -1;
    VQRenderSoundDef* m_sound = nullptr;

    VQImportProgress m_progress;
    VQImportSoundFormat m_format;
    // The decoded sound; a memory file grows in steps without doubling its memory.
    std::unique_ptr<VQMemoryFile> m_pcm;
    const int16_t* Samples() const;
    size_t SampleCount() const;
    std::vector<uint8_t> m_data;
    uint8_t m_codec = 0;
    uint16_t m_seekSamples = 0;
    std::string m_error;
};
