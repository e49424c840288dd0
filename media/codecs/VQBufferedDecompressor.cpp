/*
 * Bridges decoders that produce whole codec frames and a caller that wants arbitrary counts.
 * Decompress empties the sample buffer and, once it is used up, calls the subclass's DecodeMore,
 * which fills it again through AppendFrame. Positions count single samples, while the public calls
 * count frames.
 */
#include "media/codecs/VQBufferedDecompressor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

namespace {
// Full scale is 32768, so 0.5 becomes 16384 and 1.0, one past the range, is clamped to 32767.
int16_t FloatToSample(float value) {
    return int16_t(std::clamp<long>(std::lrintf(value * 32768.0f), -32768, 32767));
}

// Sample i of channel c of a decoded frame, as 16-bit.
int16_t SampleOf(const AVFrame* frame, int c, int i) {
    // Interleaved formats need the frame's true channel count as stride, even when only two
    // channels are used: in stereo, sample 3 of channel 1 is at index 7.
    const int channels = frame->ch_layout.nb_channels;
    switch (frame->format) {
        case AV_SAMPLE_FMT_FLTP:
            return FloatToSample(reinterpret_cast<const float*>(frame->extended_data[c])[i]);
        case AV_SAMPLE_FMT_FLT:
            return FloatToSample(reinterpret_cast<const float*>(frame->data[0])[i * channels + c]);
        case AV_SAMPLE_FMT_S16P:
            return reinterpret_cast<const int16_t*>(frame->extended_data[c])[i];
        case AV_SAMPLE_FMT_S16:
            return reinterpret_cast<const int16_t*>(frame->data[0])[i * channels + c];
        default:
            return 0;
    }
}
}  // namespace

void VQBufferedDecompressor::AppendFrame(const AVFrame* frame) {
    const int sourceChannels = std::min(frame->ch_layout.nb_channels, 2);
    if (sourceChannels < 1 || frame->nb_samples < 1) return;
    const int room = (int(m_output.size()) - m_buffered) / m_channels;
    const int count = std::min(frame->nb_samples, room);
    int16_t* out = m_output.data() + m_buffered;
    for (int i = 0; i < count; ++i) {
        int16_t left = SampleOf(frame, 0, i);
        int16_t right = sourceChannels == 2 ? SampleOf(frame, 1, i) : left;
        if (m_channels == 2) {
            *out++ = left;
            *out++ = right;
        } else {
            *out++ = sourceChannels == 2 ? int16_t((left + right) / 2) : left;
        }
    }
    m_buffered += count * m_channels;
}

int32_t VQBufferedDecompressor::Decompress(void* out, int32_t frameCount) {
    auto* target = static_cast<int16_t*>(out);
    int32_t wanted = std::max(frameCount, 0) * m_channels;
    int32_t delivered = 0;
    while (wanted > 0) {
        // Leftovers are served before new input is decoded: 1152 buffered frames and a request for
        // 1000 leave 152 for the next call. Dropping first lets AppendFrame start at the front
        // with the full room.
        if (m_readPosition >= m_buffered) {
            DropBuffered();
            if (!DecodeMore()) break;
        }
        int32_t take = std::min(wanted, m_buffered - m_readPosition);
        if (target) {
            std::memcpy(target, m_output.data() + m_readPosition, size_t(take) * sizeof(int16_t));
            target += take;
        }
        m_readPosition += take;
        wanted -= take;
        delivered += take;
    }
    return delivered / m_channels;
}
