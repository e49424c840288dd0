#include "media/adpcm/VQRenderCodecADPCMEncoder.h"

#include <algorithm>
#include <cstdlib>

#include "media/adpcm/VQADPCMTables.h"

namespace {
constexpr uint32_t kOutputGrowth = 0x80000;

// The smallest step index whose step covers the jump to the next frame, at most 63
// (the widest value of the 6-bit field).
int InitialStepIndex(int sample, int next) {
    int jump = std::abs(next - sample);
    int index = 0;
    while (index < 63 && kADPCMSteps[index] < jump) ++index;
    return index;
}
}  // namespace

VQRenderCodecADPCMEncoder::VQRenderCodecADPCMEncoder(bool stereo, bool eightBitInput, int codeSize)
    : m_stereo(stereo ? 1 : 0),
      m_eightBitInput(eightBitInput ? 1 : 0),
      m_codeSize(std::clamp(codeSize, 2, 5)),
      m_output(std::make_unique<VQMemoryFile>(kOutputGrowth)),
      m_archive(std::make_unique<VQArchive>(m_output.get(), VQArchive::store)) {}

VQRenderCodecADPCMEncoder::~VQRenderCodecADPCMEncoder() {
    m_archive->Close();
    m_archive.reset();
}

void VQRenderCodecADPCMEncoder::Encode(const void* samples, int frameCount, bool keepOpen) {
    if (!samples || frameCount <= 0) {
        if (!keepOpen) m_archive->FlushBits();
        return;
    }
    if (m_eightBitInput) {
        // Widened in chunks: x * 256 - 32768.
        const int channels = m_stereo ? 2 : 1;
        int16_t wide[kADPCMPacketFrames * 2];
        const auto* bytes = static_cast<const uint8_t*>(samples);
        for (int done = 0; done < frameCount;) {
            int chunk = std::min(kADPCMPacketFrames, frameCount - done);
            for (int i = 0; i < chunk * channels; ++i) wide[i] = int16_t(bytes[size_t(done * channels + i)] * 256 - 32768);
            EncodeFrames(wide, chunk);
            done += chunk;
        }
    } else {
        EncodeFrames(static_cast<const int16_t*>(samples), frameCount);
    }
    if (!keepOpen) m_archive->FlushBits();
}

void VQRenderCodecADPCMEncoder::EncodeFrames(const int16_t* samples, int frameCount) {
    const int channels = m_stereo ? 2 : 1;
    for (int frame = 0; frame < frameCount; ++frame) {
        if (m_framesEncoded == 0) m_archive->WriteBits(m_codeSize - 2, 2);
        const int16_t* current = samples + size_t(frame) * size_t(channels);
        if (m_framesEncoded % kADPCMPacketFrames == 0) {
            // The last frame handed in has no next frame here: it stands in for itself.
            const int16_t* next = frame + 1 < frameCount ? current + channels : current;
            for (int c = 0; c < channels; ++c) {
                m_predicted[c] = current[c];
                m_stepIndex[c] = InitialStepIndex(current[c], next[c]);
                m_archive->WriteBits(current[c], 16);
                m_archive->WriteBits(m_stepIndex[c], 6);
            }
        } else {
            for (int c = 0; c < channels; ++c) EncodeCode(c, current[c]);
        }
        ++m_framesEncoded;
    }
}

void VQRenderCodecADPCMEncoder::EncodeCode(int channel, int sample) {
    const int signBit = 1 << (m_codeSize - 1);
    int difference = sample - m_predicted[channel];
    int code = 0;
    if (difference < 0) {
        code = signBit;
        difference = -difference;
    }
    int step = kADPCMSteps[m_stepIndex[channel]];
    int change = 0;
    for (int bit = signBit >> 1; bit; bit >>= 1) {
        if (difference >= step) {
            code |= bit;
            change += step;
            difference -= step;
        }
        step >>= 1;
    }
    change += step;
    int predicted = m_predicted[channel] + ((code & signBit) ? -change : change);
    m_predicted[channel] = std::clamp(predicted, -32768, 32767);
    m_stepIndex[channel] =
        std::clamp(m_stepIndex[channel] + kADPCMIndexChanges[m_codeSize - 2][code & (signBit - 1)], 0, 88);
    m_archive->WriteBits(code, m_codeSize);
}

const uint8_t* VQRenderCodecADPCMEncoder::GetData(uint32_t& size) {
    m_archive->Flush();
    size = uint32_t(m_output->GetLength());
    return m_output->GetData();
}

void VQRenderCodecADPCMEncoder::Reset() {
    m_framesEncoded = 0;
    m_archive->Seek(0, 0);
    m_output->SetLength(0);
}
