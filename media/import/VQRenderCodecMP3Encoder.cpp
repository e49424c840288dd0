/*
 * Feeds PCM to LAME and passes on only complete MP3 frames. Encode and Flush let LAME write at the
 * end of m_pending, Append trims that buffer to what was really written, and TakeWholeFrames walks
 * the frame headers and moves the finished frames to the caller. The order is one Open, any number
 * of Encode calls, then Flush.
 */
#include "media/import/VQRenderCodecMP3Encoder.h"

#include <lame/lame.h>

namespace {
lame_global_flags* Flags(void* lame) { return static_cast<lame_global_flags*>(lame); }

// Worst-case output of LAME for a number of samples.
size_t OutputBound(int frames) { return size_t(frames) * 5 / 4 + 7200; }

// The buffer was grown by the worst case before the LAME call. A negative result is a LAME error,
// and the buffer goes back to its earlier size.
bool Append(int produced, std::vector<uint8_t>& out, size_t start) {
    if (produced < 0) {
        out.resize(start);
        return false;
    }
    out.resize(start + size_t(produced));
    return true;
}

constexpr int kRatesMPEG1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr int kRatesMPEG2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
constexpr int kSampleRates[3] = {44100, 48000, 32000};
}  // namespace

VQRenderCodecMP3Encoder::~VQRenderCodecMP3Encoder() {
    if (m_lame) lame_close(Flags(m_lame));
}

bool VQRenderCodecMP3Encoder::IsEncodableRate(int rate) {
    switch (rate) {
    case 8000: case 11025: case 12000: case 16000: case 22050: case 24000: case 32000: case 44100: case 48000:
        return true;
    default:
        return false;
    }
}

bool VQRenderCodecMP3Encoder::Open(int rate, int channels, int kilobitsPerSecond) {
    if (m_lame || !IsEncodableRate(rate) || channels < 1 || channels > 2) return false;
    lame_global_flags* flags = lame_init();
    if (!flags) return false;
    lame_set_in_samplerate(flags, rate);
    lame_set_out_samplerate(flags, rate);
    lame_set_num_channels(flags, channels);
    lame_set_mode(flags, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_VBR(flags, vbr_off);
    lame_set_brate(flags, kilobitsPerSecond);
    // No information frame at the start: the stream is cut into blocks as it comes.
    lame_set_bWriteVbrTag(flags, 0);
    // LAME may pick another output rate to suit the bit rate. That is refused, because callers cut
    // blocks and count samples at the rate they asked for.
    if (lame_init_params(flags) < 0 || lame_get_out_samplerate(flags) != rate) {
        lame_close(flags);
        return false;
    }
    m_lame = flags;
    m_channels = channels;
    return true;
}

int VQRenderCodecMP3Encoder::GetDelay() const {
    return m_lame ? lame_get_encoder_delay(Flags(m_lame)) + kDecoderDelay : 0;
}

bool VQRenderCodecMP3Encoder::Encode(const int16_t* samples, int frames, std::vector<uint8_t>& out) {
    if (!m_lame || frames < 0) return false;
    if (frames == 0) return true;
    size_t start = m_pending.size();
    size_t bound = OutputBound(frames);
    m_pending.resize(start + bound);
    int produced;
    if (m_channels == 2) {
        produced = lame_encode_buffer_interleaved(Flags(m_lame), const_cast<short*>(samples), frames,
                                                  &m_pending[start], int(bound));
    } else {
        // The interleaved call reads two values a frame, which would overrun mono input, so mono
        // takes this call with the same buffer for both sides.
        produced = lame_encode_buffer(Flags(m_lame), samples, samples, frames, &m_pending[start], int(bound));
    }
    return Append(produced, m_pending, start) && TakeWholeFrames(out);
}

bool VQRenderCodecMP3Encoder::Flush(std::vector<uint8_t>& out) {
    if (!m_lame) return false;
    size_t start = m_pending.size();
    size_t bound = OutputBound(0);
    m_pending.resize(start + bound);
    // What stays pending after the last frame is not a frame.
    return Append(lame_encode_flush(Flags(m_lame), &m_pending[start], int(bound)), m_pending, start) &&
           TakeWholeFrames(out) && m_pending.empty();
}

// With 900 pending bytes and frames of 417, two frames (834 bytes) move to out and 66 bytes wait
// for the next call. Bytes that do not start with a valid header fail, and nothing is moved.
bool VQRenderCodecMP3Encoder::TakeWholeFrames(std::vector<uint8_t>& out) {
    size_t at = 0;
    while (m_pending.size() - at >= 4) {
        int length = FrameLength(&m_pending[at], m_pending.size() - at);
        if (length < 0) return false;
        if (m_pending.size() - at < size_t(length)) break;
        at += size_t(length);
    }
    out.insert(out.end(), m_pending.begin(), m_pending.begin() + ptrdiff_t(at));
    m_pending.erase(m_pending.begin(), m_pending.begin() + ptrdiff_t(at));
    return true;
}

int VQRenderCodecMP3Encoder::FrameLength(const uint8_t* data, size_t size) {
    if (size < 4 || data[0] != 0xFF || (data[1] & 0xE0) != 0xE0) return -1;
    int version = (data[1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    int layer = (data[1] >> 1) & 3;    // 1 layer 3
    int rateIndex = data[2] >> 4;
    int sampleIndex = (data[2] >> 2) & 3;
    int padding = (data[2] >> 1) & 1;
    if (version == 1 || layer != 1 || rateIndex == 0 || rateIndex == 15 || sampleIndex == 3) return -1;
    // The table holds MPEG-1 rates; MPEG-2 has half and MPEG-2.5 a quarter, so 44100 becomes 22050
    // or 11025.
    int sampleRate = kSampleRates[sampleIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    int kbps = version == 3 ? kRatesMPEG1[rateIndex] : kRatesMPEG2[rateIndex];
    // A frame of 1152 samples is 144 bytes for each bit per sample, one of 576 is 72, and kbps
    // adds the factor 1000. At 128 kbps and 44100 Hz this gives 417, or 418 with padding.
    return (version == 3 ? 144000 : 72000) * kbps / sampleRate + padding;
}

// Empty data holds 0 frames. A last frame that runs past the end gives -1, as the walk must stop
// exactly at size.
int VQRenderCodecMP3Encoder::CountFrames(const uint8_t* data, size_t size) {
    int frames = 0;
    size_t at = 0;
    while (at < size) {
        int length = FrameLength(data + at, size - at);
        if (length <= 0) return -1;
        at += size_t(length);
        ++frames;
    }
    return at == size ? frames : -1;
}
