/*
 * Copies stored frames straight out of the definition's data, which is referenced and not
 * duplicated. Init works out how many whole frames there are, and Decompress moves a frame
 * position through them.
 */
#include "media/codecs/VQPCMDecompressor.h"

#include <algorithm>
#include <cstring>

#include "media/codecs/VQSoundFormat.h"
#include "swf/sound/VQRenderSoundDef.h"

void VQPCMDecompressor::Init(const VQRenderSoundDef* definition, bool, int32_t) {
    m_position = 0;
    m_data = nullptr;
    m_frameCount = 0;
    if (!definition) return;
    const std::vector<uint8_t>& data = definition->GetSoundData();
    m_frameSize = VQSoundFormat::FrameBytes(definition->GetFormat());
    m_data = data.empty() ? nullptr : data.data();
    // Trailing bytes short of a frame are ignored: 10 bytes at 4 a frame make 2 frames.
    m_frameCount = int32_t(std::min<size_t>(data.size() / size_t(m_frameSize), INT32_MAX));
}

int32_t VQPCMDecompressor::Decompress(void* out, int32_t frameCount) {
    // A null out still advances the position.
    int32_t count = std::clamp(m_frameCount - m_position, 0, std::max(frameCount, 0));
    if (out && count > 0) {
        const uint8_t* from = m_data + size_t(m_position) * size_t(m_frameSize);
        size_t bytes = size_t(count) * size_t(m_frameSize);
        std::memcpy(out, from, bytes);
    }
    m_position += count;
    return count;
}
