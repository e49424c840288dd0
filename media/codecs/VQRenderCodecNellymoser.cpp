/*
 * Decodes Nellymoser blocks that may arrive split across several definitions. Init appends a copy
 * of each definition's bytes to a queue, and DecodeMore takes whole blocks from its front, leaving
 * a partial block for the next Init. Without reset, samples already decoded are still delivered
 * first.
 */
#include "media/codecs/VQRenderCodecNellymoser.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "media/codecs/VQSoundFormat.h"
#include "swf/sound/VQRenderSoundDef.h"

VQRenderCodecNellymoser::VQRenderCodecNellymoser() {
    // The decoder does not depend on the rate, but needs one to open.
    m_decoder.Open(AV_CODEC_ID_NELLYMOSER, {1, 22050, 0, 0});
}

VQRenderCodecNellymoser::~VQRenderCodecNellymoser() = default;

int VQRenderCodecNellymoser::ChunkSize(uint8_t format) {
    static constexpr int kChunks[4] = {64, 128, 256, 512};
    return kChunks[VQSoundFormat::RateIndex(format)];
}

void VQRenderCodecNellymoser::Init(const VQRenderSoundDef* definition, bool reset, int32_t skipFrames) {
    // The unconsumed input moves to the front; the new data follows it.
    m_input.erase(m_input.begin(), m_input.begin() + ptrdiff_t(std::min(m_inputOffset, m_input.size())));
    m_inputOffset = 0;
    if (reset) {
        m_input.clear();
        DropBuffered();
    }
    if (!definition) return;
    const std::vector<uint8_t>& data = definition->GetSoundData();
    m_input.insert(m_input.end(), data.begin(), data.end());
    m_chunkSize = ChunkSize(definition->GetFormat());
    if (skipFrames > 0) Decompress(nullptr, skipFrames);
}

bool VQRenderCodecNellymoser::DecodeMore() {
    while (m_input.size() - m_inputOffset >= size_t(kBlockBytes)) {
        // With 200 bytes waiting and a chunk of 128, the calls take 128 and then 64 bytes, and 8
        // stay queued. The offset thus never passes the end, and the unsigned subtraction cannot
        // wrap.
        size_t wholeBlocks = (m_input.size() - m_inputOffset) / kBlockBytes * kBlockBytes;
        size_t take = std::min(wholeBlocks, size_t(m_chunkSize));
        const uint8_t* at = m_input.data() + m_inputOffset;
        m_inputOffset += take;
        if (!m_decoder.Send(at, take)) continue;
        while (const AVFrame* frame = m_decoder.Receive()) AppendFrame(frame);
        if (HasBuffered()) return true;
    }
    return false;
}
