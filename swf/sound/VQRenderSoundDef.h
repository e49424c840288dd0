#pragma once
// VQRenderSoundDef (DefineSound, tag 14): an event sound. Body after the header: u8 sound
// format (bits 7..4 compression, 2 = MP3; 3..2 rate; 1 size; 0 channels), u32 sample
// count, u16 seek samples for MP3, then the sound data, kept as the raw tag body.

#include "swf/core/VQRenderDefinition.h"

class VQRenderSoundDef : public VQRenderDefinition {
    VQ_DECLARE_CLASS(VQRenderSoundDef)
public:
    static constexpr int32_t kTagCode = 14;

    VQRenderSoundDef();
    VQRenderSoundDef(int32_t id, VQRenderDictionary* dictionary, uint8_t format, uint32_t sampleCount,
                     uint16_t seekSamples);

    uint8_t GetFormat() const { return m_format; }
    uint32_t GetSampleCount() const { return m_sampleCount; }
    uint16_t GetSeekSamples() const { return m_seekSamples; }
    bool IsMP3() const { return (m_format & 0xF0) == 0x20; }
    // The sample data (the raw tag body).
    const std::vector<uint8_t>& GetSoundData() const { return m_tagBody; }
    // Replaces the sample data, keeping the buffer's capacity: a streaming sound's block
    // definition takes each block's data in turn on the sound output thread, which must
    // not allocate once the buffer is as large as the largest block.
    void SetSoundData(const uint8_t* bytes, uint32_t size) {
        if (bytes) m_tagBody.assign(bytes, bytes + size);
        else m_tagBody.clear();
    }
    void ReserveSoundData(uint32_t size) { m_tagBody.reserve(size); }

    void Serialize(VQArchive& archive) override;
    VQRenderDefinition* Clone() const override;

private:
    uint8_t m_format = 0;
    uint32_t m_sampleCount = 0;
    uint16_t m_seekSamples = 0;
};
