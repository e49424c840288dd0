/*
 * Finds MP3 frames in a definition's bytes and decodes them one by one into the shared sample
 * buffer. Init sets the input and DecodeMore walks it from header to header, using FrameSize for
 * the distance. The bytes are not copied and must outlive their use.
 */
#include "media/codecs/VQRenderCodecMP3.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "media/codecs/VQSoundFormat.h"
#include "swf/sound/VQRenderSoundDef.h"

VQRenderCodecMP3::VQRenderCodecMP3() { m_decoder.Open(AV_CODEC_ID_MP3, {}); }

VQRenderCodecMP3::~VQRenderCodecMP3() = default;

uint32_t VQRenderCodecMP3::FrameSize(const uint8_t* h, size_t available) {
    if (available < 4 || h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return 0;
    int version = (h[1] >> 3) & 3;  // 0: MPEG 2.5, 2: MPEG 2, 3: MPEG 1
    int layer = (h[1] >> 1) & 3;    // 1: layer III
    int bitrateIndex = h[2] >> 4;
    int rateIndex = (h[2] >> 2) & 3;
    // Refuses reserved values and the free bitrate, whose frame size the header does not give;
    // this also keeps both table lookups in range.
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return 0;
    static constexpr int kBitratesV1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr int kBitratesV2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static constexpr int kRates[3] = {44100, 48000, 32000};
    int rate = kRates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    int bitrate = (version == 3 ? kBitratesV1 : kBitratesV2)[bitrateIndex] * 1000;
    int padding = (h[2] >> 1) & 1;
    // MPEG 1 at 128 kbit/s and 44100 Hz gives 144 x 128000 / 44100 = 417 bytes, or 418 with
    // padding.
    return uint32_t((version == 3 ? 144 : 72) * bitrate / rate + padding);
}

void VQRenderCodecMP3::Init(const VQRenderSoundDef* definition, bool reset, int32_t skipFrames) {
    m_data = nullptr;
    m_size = 0;
    m_inputOffset = 0;
    DropBuffered();
    if (reset) m_decoder.Flush();
    if (!definition) return;
    m_channels = VQSoundFormat::Channels(definition->GetFormat());
    const std::vector<uint8_t>& data = definition->GetSoundData();
    m_data = data.empty() ? nullptr : data.data();
    m_size = uint32_t(std::min<size_t>(data.size(), UINT32_MAX));
    // Skipped frames are really decoded, as later ones may draw on their bits in the reservoir.
    // The channel count must be set by now.
    if (skipFrames > 0) Decompress(nullptr, skipFrames);
}

bool VQRenderCodecMP3::DecodeMore() {
    while (m_data && m_inputOffset < m_size) {
        size_t available = m_size - m_inputOffset;
        const uint8_t* at = m_data + m_inputOffset;
        uint32_t frameSize = FrameSize(at, available);
        if (frameSize == 0) {
            ++m_inputOffset;
            continue;
        }
        if (frameSize > available) {
            m_inputOffset = m_size;
            return false;
        }
        // Moving on before Send means a refused frame is passed over and not tried again forever.
        m_inputOffset += frameSize;
        if (!m_decoder.Send(at, frameSize)) continue;
        while (const AVFrame* frame = m_decoder.Receive()) AppendFrame(frame);
        // A frame that decodes to nothing is passed over.
        if (HasBuffered()) return true;
    }
    return false;
}
