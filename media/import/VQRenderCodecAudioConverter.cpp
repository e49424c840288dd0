/*
 * Converts the sound of one file in two halves: decode it all to PCM in memory, then compress that
 * PCM. Convert resets the state, ReadSound fills m_pcm through a media reader, and CompressMP3 or
 * CompressADPCM turns m_pcm into the bytes of m_data and sets m_codec. The definition is built
 * from these members and entered in the dictionary last. SetSource and SetTarget come before
 * Convert, which needs a dictionary that is not null.
 */
#include "media/import/VQRenderCodecAudioConverter.h"

#include <algorithm>
#include <cstring>

#include "foundation/io/VQMemoryFile.h"
#include "media/adpcm/VQADPCMTables.h"
#include "media/adpcm/VQRenderCodecADPCMEncoder.h"
#include "media/import/VQImportSoundStreamBuilder.h"
#include "media/import/VQMediaSourceReader.h"
#include "media/import/VQRenderCodecCapabilities.h"
#include "media/import/VQRenderCodecMP3Encoder.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/sound/VQRenderSoundDef.h"

namespace {
constexpr uint32_t kSoundGrowth = 1u << 20;
// The codec takes the upper four bits of the SWF sound format byte: 0x10 is codec 1, ADPCM, and
// 0x20 is codec 2, MP3. Convert ORs it with the format's own bits.
constexpr uint8_t kCodecADPCM = 0x10;
constexpr uint8_t kCodecMP3 = 0x20;
}  // namespace

VQRenderCodecAudioConverter::VQRenderCodecAudioConverter() = default;
VQRenderCodecAudioConverter::~VQRenderCodecAudioConverter() = default;

const int16_t* VQRenderCodecAudioConverter::Samples() const {
    return reinterpret_cast<const int16_t*>(m_pcm->GetData());
}

// Counts single 16-bit values over all channels, not sample frames: one second of 22050 Hz stereo
// counts 44100. It gives 0 without PCM, while Samples needs m_pcm to exist.
size_t VQRenderCodecAudioConverter::SampleCount() const { return m_pcm ? size_t(m_pcm->GetLength()) / 2 : 0; }

void VQRenderCodecAudioConverter::SetSource(const VQString& path, bool preferADPCM, int quality) {
    m_path = path;
    m_preferADPCM = preferADPCM;
    m_quality = quality;
}

void VQRenderCodecAudioConverter::SetTarget(VQRenderDictionary* dictionary, int32_t characterId,
                                            VQRenderSoundDef* definition) {
    m_target.SetDictionary(dictionary);
    m_characterId = definition ? definition->GetId() : characterId;
    m_sound = nullptr;
}

int VQRenderCodecAudioConverter::ProbeFile(const VQString& path) {
    VQMediaSourceReader reader;
    if (!reader.Open(path)) return 0;
    return probeOpened | (reader.HasSound() ? probeHasSound : 0);
}

// The message kept here is also how Convert tells a real failure from an MP3 encoder that would
// not open.
bool VQRenderCodecAudioConverter::Fail(const std::string& error) {
    m_error = error;
    m_pcm.reset();
    m_data.clear();
    return false;
}

bool VQRenderCodecAudioConverter::ReadSound(const VQString& path) {
    VQMediaSourceReader reader;
    if (!reader.Open(path)) return Fail(reader.GetError());
    if (!reader.HasSound()) return Fail("the file has no sound");
    int64_t videoPackets = 0, soundPackets = 0;
    // This pass goes through the whole file before any decoding; its sound packet count is the
    // total that the progress below is measured against.
    if (!reader.CountPackets(videoPackets, soundPackets)) return Fail(reader.GetError());
    m_format.channels = std::min(reader.GetSoundChannels(), 2);
    reader.SelectStreams(false, true);
    reader.SetSoundOutput(m_format.Rate(), m_format.channels);
    for (;;) {
        VQMediaSourceReader::Event event = reader.ReadNext();
        if (event == VQMediaSourceReader::eventEnd) break;
        if (event == VQMediaSourceReader::eventError) return Fail(reader.GetError());
        if (event == VQMediaSourceReader::eventSound) {
            const std::vector<int16_t>& sound = reader.GetSound();
            m_pcm->Write(sound.data(), uint32_t(sound.size() * 2));
            // Reading is the first half of the work.
            double done = double(reader.GetSoundPacketsRead()) / double(std::max<int64_t>(soundPackets, 1));
            // With 50 of 200 packets read this reports 12.5 percent. The total is raised to at
            // least 1 so nothing is divided by zero, and the ratio is capped at 1.
            if (!m_progress.Update(std::min(done, 1.0) * 50.0)) return Fail("cancelled");
        }
    }
    if (SampleCount() == 0) return Fail("the file's sound is empty");
    return true;
}

// False with m_error empty means only that the encoder did not open, and Convert then turns to
// ADPCM. The later failures go through Fail and end the conversion.
bool VQRenderCodecAudioConverter::CompressMP3() {
    const int rate = m_format.Rate();
    VQRenderCodecMP3Encoder encoder;
    if (!encoder.Open(rate, m_format.channels, m_format.Selector() / 1000 * m_format.channels)) return false;
    const int samplesPerBlock = VQImportSoundStreamBuilder::MP3SamplesPerBlock(m_format.Selector());
    const size_t blockValues = size_t(samplesPerBlock) * size_t(m_format.channels);
    // Always one block more than the full ones. With 2304 values a block, 5000 values make 3
    // blocks, the last taking 392; exactly 4608 also make 3, the last all silence, which is why
    // take can be 0.
    const size_t blocks = SampleCount() / blockValues + 1;
    std::vector<int16_t> input(blockValues);
    for (size_t i = 0; i < blocks; ++i) {
        // The last block is padded with silence.
        size_t start = i * blockValues;
        size_t take = start < SampleCount() ? std::min(blockValues, SampleCount() - start) : 0;
        std::fill(input.begin(), input.end(), int16_t(0));
        std::copy_n(Samples() + start, take, input.begin());
        if (!encoder.Encode(input.data(), samplesPerBlock, m_data)) return Fail("the MP3 encoder failed");
        if (!m_progress.Update((double(i) / double(blocks) * 0.5 + 0.5) * 100.0)) return Fail("cancelled");
    }
    // The frames the encoder holds back end the sound, so its last samples are heard.
    if (!encoder.Flush(m_data)) return Fail("the MP3 encoder failed");
    m_codec = kCodecMP3;
    // Read while the encoder is still open, as GetDelay gives 0 otherwise. An encoder delay of 576
    // samples would give 576 + 529 = 1105.
    m_seekSamples = uint16_t(encoder.GetDelay());
    return true;
}

bool VQRenderCodecAudioConverter::CompressADPCM() {
    VQRenderCodecADPCMEncoder encoder(m_format.channels == 2, false, m_format.rateIndex + 2);
    const int64_t frames = int64_t(SampleCount()) / m_format.channels;
    // Rounds up so that a short tail gets a packet of its own: one frame more than two full
    // packets makes three blocks, the last with a count of 1.
    const int64_t blocks = (frames + kADPCMPacketFrames - 1) / kADPCMPacketFrames;
    for (int64_t i = 0; i < blocks; ++i) {
        int64_t start = i * kADPCMPacketFrames;
        int count = int(std::min<int64_t>(kADPCMPacketFrames, frames - start));
        encoder.Encode(Samples() + start * m_format.channels, count, true);
        if (!m_progress.Update((double(i) / double(blocks) * 0.5 + 0.5) * 100.0)) return Fail("cancelled");
    }
    uint32_t size = 0;
    const uint8_t* data = encoder.GetData(size);
    m_data.assign(data, data + size);
    m_codec = kCodecADPCM;
    return true;
}

bool VQRenderCodecAudioConverter::Convert() {
    m_progress.Restart();
    m_error.clear();
    m_sound = nullptr;
    m_pcm = std::make_unique<VQMemoryFile>(kSoundGrowth);
    m_data.clear();
    m_seekSamples = 0;
    m_format = VQImportSoundFormat{};
    if (m_quality >= 0 && m_quality <= 3) m_format.rateIndex = m_quality;
    if (m_quality == 4) m_format.rateIndex = 0;
    if (!ReadSound(m_path)) return false;

    bool mp3 = !m_preferADPCM && VQRenderCodecCapabilities::CanEncodeMP3(m_format.Rate(), m_format.channels);
    if (!(mp3 && CompressMP3())) {
        // A cancelled or failed MP3 run ends here. Only an encoder that did not open, or MP3 not
        // being chosen at all, goes on to ADPCM.
        if (m_progress.IsCancelled() || !m_error.empty()) return false;
        m_data.clear();
        if (!CompressADPCM()) return false;
    }
    // Taken before the PCM is released, since SampleCount would then give 0. The definition counts
    // samples per channel: 5000 stereo values are 2500.
    const uint32_t sampleCount = uint32_t(SampleCount() / size_t(m_format.channels));
    m_pcm.reset();

    VQRenderDictionary* dictionary = m_target.GetDictionary();
    if (m_characterId == -1) m_characterId = dictionary->FindFreeId();
    if (m_characterId == -1) return Fail("the dictionary has no free id");
    // An MP3 sound's decoder skips the encoder's delay, so the sound starts on time and
    // its last samples are within its sample count.
    m_sound = new VQRenderSoundDef(m_characterId, dictionary, uint8_t(m_format.FormatBits() | m_codec), sampleCount,
                                   m_codec == kCodecMP3 ? m_seekSamples : 0);
    m_sound->SetRefCounted();
    m_sound->SetTagBody(m_data.data(), uint32_t(m_data.size()));
    m_data.clear();
    // The sound is entered after its tag body is set, so a lookup by id does not meet it half
    // built.
    dictionary->SetDefinition(m_characterId, m_sound);
    m_progress.Finish();
    return true;
}
