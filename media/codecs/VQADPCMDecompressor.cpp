/*
 * Expands an ADPCM bit stream into 16-bit samples, in whatever frame counts the caller asks for.
 * Init points at the definition's bytes without copying them, so they must stay in place while
 * decoding goes on. Decompress takes the code size from the stream once, then decodes or skips;
 * both paths share the bit reader, the predictors and the running frame count, which tells when
 * the next packet header is due.
 */
#include "media/codecs/VQADPCMDecompressor.h"

#include <algorithm>

#include "media/adpcm/VQADPCMTables.h"
#include "media/codecs/VQSoundFormat.h"
#include "swf/sound/VQRenderSoundDef.h"

void VQADPCMDecompressor::Init(const VQRenderSoundDef* definition, bool, int32_t) {
    m_codeSize = 0;
    m_framesDecoded = 0;
    m_bits = 0;
    m_bitCount = 0;
    m_predicted[0] = m_predicted[1] = 0;
    m_stepIndex[0] = m_stepIndex[1] = 0;
    m_read = m_end = nullptr;
    if (!definition) return;
    m_stereo = VQSoundFormat::IsStereo(definition->GetFormat()) ? 1 : 0;
    const std::vector<uint8_t>& data = definition->GetSoundData();
    if (data.empty()) return;
    m_read = data.data();
    m_end = data.data() + data.size();
}

// Gives the next count bits, right-aligned in value. Refilling stops at 25 or more waiting bits,
// because another byte would then overflow the 32-bit word. On false the bits already gathered
// stay unread.
bool VQADPCMDecompressor::ReadBits(int count, uint32_t& value) {
    if (m_bitCount < count) {
        while (m_bitCount < 25 && m_read < m_end) {
            m_bits = (m_bits << 8) | *m_read++;
            m_bitCount += 8;
        }
        if (m_bitCount < count) return false;
    }
    m_bitCount -= count;
    value = (m_bits >> m_bitCount) & ((uint32_t(1) << count) - 1);
    return true;
}

// Drops the waiting bits first, then whole bytes, then reads the odd bits: with 5 bits waiting, a
// skip of 30 leaves 25, which is 3 bytes and 1 bit.
bool VQADPCMDecompressor::SkipBits(int64_t count) {
    if (count <= m_bitCount) {
        m_bitCount -= int32_t(count);
        return true;
    }
    count -= m_bitCount;
    m_bitCount = 0;
    int64_t bytes = count / 8;
    if (bytes > m_end - m_read) {
        m_read = m_end;
        return false;
    }
    m_read += bytes;
    uint32_t ignored;
    return count % 8 == 0 || ReadBits(int(count % 8), ignored);
}

bool VQADPCMDecompressor::ReadCodeSize() {
    if (m_codeSize != 0) return true;
    uint32_t field;
    if (!ReadBits(2, field)) return false;
    m_codeSize = int32_t(field) + 2;
    return true;
}

int32_t VQADPCMDecompressor::DecodeFrames(int16_t* out, int32_t frameCount) {
    const int channels = m_stereo ? 2 : 1;
    // The shift and the table row below need a code size of at least 2, so ReadCodeSize must have
    // succeeded before this is called.
    const uint32_t signBit = uint32_t(1) << (m_codeSize - 1);
    const int8_t* indexChanges = kADPCMIndexChanges[m_codeSize - 2];
    int32_t done = 0;
    for (; done < frameCount; ++done) {
        if (m_framesDecoded % kADPCMPacketFrames == 0) {
            // The packet's first frame is stored whole.
            for (int c = 0; c < channels; ++c) {
                uint32_t sample, index;
                // Data that ends inside a frame leaves that frame uncounted and unwritten.
                if (!ReadBits(16, sample) || !ReadBits(6, index)) return done;
                m_predicted[c] = int16_t(sample);
                m_stepIndex[c] = int32_t(index);
            }
        } else {
            for (int c = 0; c < channels; ++c) {
                uint32_t code;
                if (!ReadBits(m_codeSize, code)) return done;
                int32_t step = kADPCMSteps[m_stepIndex[c]];
                // The top magnitude bit adds the whole step, each lower one half the
                // one above it; half a step of the smallest size is always added.
                int32_t delta = step >> (m_codeSize - 1);
                // With 4-bit codes and a step of 16, code 5 (binary 0101) gives 2 + 16 + 4 = 22;
                // code 13 has the sign bit as well and gives -22.
                int32_t part = step;
                for (uint32_t mask = signBit >> 1; mask != 0; mask >>= 1, part >>= 1)
                    if (code & mask) delta += part;
                int32_t sample = (code & signBit) ? m_predicted[c] - delta : m_predicted[c] + delta;
                m_predicted[c] = std::clamp(sample, -32768, 32767);
                // The magnitude bits alone choose the index change, and the clamp keeps the index
                // inside the step table for the next code.
                m_stepIndex[c] = std::clamp(m_stepIndex[c] + indexChanges[code & (signBit - 1)], 0, kADPCMStepCount - 1);
            }
        }
        ++m_framesDecoded;
        if (out) {
            for (int c = 0; c < channels; ++c) *out++ = int16_t(m_predicted[c]);
        }
    }
    return done;
}

int32_t VQADPCMDecompressor::SkipFrames(int32_t frameCount) {
    const int channels = m_stereo ? 2 : 1;
    int32_t done = 0;
    // Whole packets from a packet boundary are passed over bit for bit.
    if (m_framesDecoded % kADPCMPacketFrames == 0) {
        // With 4-bit codes a mono packet takes 4 x 4095 + 22 = 16402 bits and a stereo one 32804.
        // No state is lost by the jump, since the next packet header replaces predictor and index.
        const int64_t packetBits = int64_t(m_codeSize * (kADPCMPacketFrames - 1) + 22) * channels;
        // A packet cut short by the end of the data is decoded as far as it goes.
        while (frameCount - done >= kADPCMPacketFrames && packetBits <= m_bitCount + (m_end - m_read) * 8) {
            SkipBits(packetBits);
            done += kADPCMPacketFrames;
            m_framesDecoded += kADPCMPacketFrames;
        }
    }
    int16_t scratch[1024];
    const int32_t chunk = 1024 / channels;
    while (done < frameCount) {
        int32_t want = std::min(chunk, frameCount - done);
        int32_t got = DecodeFrames(scratch, want);
        done += got;
        if (got < want) break;
    }
    return done;
}

int32_t VQADPCMDecompressor::Decompress(void* out, int32_t frameCount) {
    if (!m_read || frameCount <= 0 || !ReadCodeSize()) return 0;
    if (!out) return SkipFrames(frameCount);
    return DecodeFrames(static_cast<int16_t*>(out), frameCount);
}
