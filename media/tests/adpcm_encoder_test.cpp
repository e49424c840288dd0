/*
 * Encodes made-up signals as SWF ADPCM and checks the resulting stream from several sides. One
 * test decodes it whole, through the small decoder below and through FFmpeg, and the two must
 * agree sample for sample. Others read single header fields with the decoder's bit reader, or
 * compare bytes with what Encode makes of the same samples in one call on a fresh encoder. That
 * one-call stream is thus the yardstick for block-wise input, 8-bit input and reuse after a reset.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "media/adpcm/VQADPCMTables.h"
#include "media/adpcm/VQRenderCodecADPCMEncoder.h"
#include "media/tests/FFmpegOracle.h"

namespace {
// A plain SWF ADPCM decoder written from the format: the reference the encoder's
// stream must decode through exactly as through FFmpeg's.
class ReferenceDecoder {
public:
    ReferenceDecoder(const std::vector<uint8_t>& data) : m_data(data) {}

    // Reads the stream from the current bit position, so it must be called on a fresh decoder: the
    // two-bit code size stands once, at the very start. Its values 0 to 3 mean codes of 2 to 5
    // bits.
    std::vector<int16_t> Decode(int channels, size_t frames) {
        std::vector<int16_t> out;
        int codeSize = int(Bits(2)) + 2;
        int predicted[2] = {0, 0}, index[2] = {0, 0};
        for (size_t frame = 0; frame < frames; ++frame) {
            for (int c = 0; c < channels; ++c) {
                // A packet opens with a 16-bit sample and a 6-bit step index for each channel in
                // turn. That sample is put out as it stands, so the packet's first frame has no
                // codes, and errors from the packet before do not carry over.
                if (frame % kADPCMPacketFrames == 0) {
                    predicted[c] = int16_t(Bits(16));
                    index[c] = int(Bits(6));
                } else {
                    int code = int(Bits(codeSize));
                    int sign = 1 << (codeSize - 1);
                    int step = kADPCMSteps[index[c]], change = 0;
                    // Each magnitude bit, from the highest down, adds the step halved once more,
                    // and the line after the loop adds the last half. With 4-bit codes, step 16
                    // and code 5 this gives 16 + 4 + 2 = 22; code 13 has the sign bit as well and
                    // gives -22.
                    for (int bit = sign >> 1; bit; bit >>= 1, step >>= 1)
                        if (code & bit) change += step;
                    change += step;
                    predicted[c] = std::clamp(predicted[c] + ((code & sign) ? -change : change), -32768, 32767);
                    // The row is chosen by the code size and the column by the code without its
                    // sign. The new index takes effect with this channel's next code, as the step
                    // was read above.
                    index[c] = std::clamp(index[c] + kADPCMIndexChanges[codeSize - 2][code & (sign - 1)], 0, 88);
                }
                out.push_back(int16_t(predicted[c]));
            }
        }
        return out;
    }

    // Takes the highest bit of each byte first. Past the end of the data it yields zeros instead
    // of reading out of bounds. A count above 32 serves to skip ahead, as the value then keeps
    // just the last 32 bits.
    uint32_t Bits(int n) {
        uint32_t value = 0;
        for (int i = 0; i < n; ++i, ++m_bit) {
            size_t byte = m_bit / 8;
            int bit = byte < m_data.size() ? (m_data[byte] >> (7 - m_bit % 8)) & 1 : 0;
            value = value << 1 | uint32_t(bit);
        }
        return value;
    }

private:
    // Refers to the caller's vector, which must outlive the decoder.
    const std::vector<uint8_t>& m_data;
    size_t m_bit = 0;
};

std::vector<uint8_t> Encode(const std::vector<int16_t>& samples, int channels, int codeSize) {
    VQRenderCodecADPCMEncoder encoder(channels == 2, false, codeSize);
    // The encoder counts frames, not samples, so interleaved stereo is halved. The final false
    // ends the stream with this block.
    encoder.Encode(samples.data(), int(samples.size()) / channels, false);
    uint32_t size = 0;
    const uint8_t* data = encoder.GetData(size);
    return std::vector<uint8_t>(data, data + size);
}

std::vector<int16_t> Signal(const char* kind, int channels, int frames) {
    std::vector<int16_t> s(size_t(frames) * size_t(channels));
    // A fixed start value makes the noise, and so the encoded bytes, the same on each run.
    uint32_t noise = 12345;
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            double v = 0;
            std::string k = kind;
            if (k == "speech") {
                noise = noise * 1103515245u + 12345u;
                // The first sine runs at a different speed in each channel, so swapped or mixed
                // channels would show. The noise term lies between -1000 and 1000.
                v = 9000 * std::sin(i * (0.03 + 0.01 * c)) * std::sin(i * 0.0007) + 2000 * std::sin(i * 0.4) +
                    double(int(noise >> 16) % 2001 - 1000);
            } else if (k == "square") {
                // Jumps over the full 16-bit range every 37 frames, starting low, which drives the
                // predictor into its limits.
                v = ((i / 37) % 2) ? 32767 : -32768;
            } else if (k == "silence") {
                v = 0;
            }
            s[size_t(i * channels + c)] = int16_t(std::clamp(v, -32768.0, 32767.0));
        }
    }
    return s;
}
}  // namespace

TEST(VQRenderCodecADPCMEncoder, DecodesExactlyThroughTheReferenceAndFFmpeg) {
    // The lengths matter: 5000 and 9000 frames run over the packet length of 4096, 4096 fills one
    // packet exactly, and a single frame is a header with no codes. A minSnr of 0 switches the
    // quality check off.
    struct Case {
        const char* signal;
        int channels, codeSize, frames;
        double minSnr;  // decoded against the source, in dB
    } cases[] = {
        {"speech", 1, 2, 9000, 0},  {"speech", 1, 3, 9000, 10}, {"speech", 1, 4, 9000, 18},
        {"speech", 2, 5, 9000, 24}, {"speech", 2, 4, 4096, 18}, {"square", 1, 5, 5000, 0},
        {"square", 2, 2, 5000, 0},  {"silence", 2, 3, 100, 0},  {"speech", 1, 4, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.signal << " " << c.channels << "ch " << c.codeSize << " bits "
                                        << c.frames << " frames");
        std::vector<int16_t> source = Signal(c.signal, c.channels, c.frames);
        std::vector<uint8_t> data = Encode(source, c.channels, c.codeSize);
        std::vector<int16_t> reference = ReferenceDecoder(data).Decode(c.channels, size_t(c.frames));
        std::vector<int16_t> ffmpeg = DecodeSwfADPCM(data, c.channels, 22050);
        // FFmpeg may read one more frame out of the padding bits of the last byte.
        ASSERT_GE(ffmpeg.size(), reference.size());
        ffmpeg.resize(reference.size());
        EXPECT_EQ(ffmpeg, reference);
        double signal = 0, error = 0;
        for (size_t i = 0; i < source.size(); ++i) {
            signal += double(source[i]) * source[i];
            error += (double(source[i]) - reference[i]) * (double(source[i]) - reference[i]);
        }
        if (c.minSnr > 0) {
            // The floor of 1 keeps a perfect decode from dividing by zero.
            EXPECT_GT(10 * std::log10(signal / std::max(error, 1.0)), c.minSnr);
        }
    }
}

TEST(VQRenderCodecADPCMEncoder, EveryPacketOpensWithItsSampleStoredWhole) {
    // Mono, 4 bits: 2 + (16 + 6) + 4095 x 4 bits, then the second packet's header.
    std::vector<int16_t> source(4097, 100);
    // Index 4096 is the first frame of the second packet, so this value must appear there uncoded,
    // although it lies far from the 100s before it.
    source[4096] = -1234;
    std::vector<uint8_t> data = Encode(source, 1, 4);
    ReferenceDecoder bits(data);
    EXPECT_EQ(bits.Bits(2), 2u);
    EXPECT_EQ(bits.Bits(16), 100u);
    EXPECT_EQ(bits.Bits(6), 0u);  // the next sample is equal: the smallest step
    bits.Bits(4095 * 4);
    EXPECT_EQ(int16_t(bits.Bits(16)), -1234);
    // That is 16426 bits, rounded up to 2054 bytes.
    EXPECT_EQ(data.size(), size_t((2 + 22 + 4095 * 4 + 22 + 7) / 8));
}

TEST(VQRenderCodecADPCMEncoder, InitialStepIndexCoversTheJumpToTheNextFrame) {
    struct Case {
        // The index depends on the distance, not its direction. A jump of 7 is still covered by
        // index 0, while 8 needs index 1; the full-range jump gets 63, the largest value six bits
        // can hold.
        int16_t first, second;
        uint32_t index;
    } cases[] = {{5, 5, 0}, {0, 7, 0}, {0, 8, 1}, {0, -100, 28}, {-32768, 32767, 63}};
    for (const Case& c : cases) {
        std::vector<uint8_t> data = Encode({c.first, c.second}, 1, 2);
        ReferenceDecoder bits(data);
        bits.Bits(2 + 16);
        EXPECT_EQ(bits.Bits(6), c.index) << c.first << " -> " << c.second;
    }
}

TEST(VQRenderCodecADPCMEncoder, LastByteIsPaddedWithZeroBits) {
    // Mono, 3 bits, two frames: 2 + 22 + 3 = 27 bits, five zero bits of padding.
    std::vector<uint8_t> data = Encode({-1, 32767}, 1, 3);
    ASSERT_EQ(data.size(), 4u);
    EXPECT_EQ(data[3] & 0x1F, 0);
}

TEST(VQRenderCodecADPCMEncoder, BlocksKeptOpenMatchOneCall) {
    std::vector<int16_t> source = Signal("speech", 2, 10000);
    VQRenderCodecADPCMEncoder blocks(true, false, 4);
    // Blocks of 4096, 4096 and 1808 frames. The true keeps the stream open after each one, and
    // GetData is called with no closing block in between.
    for (int start = 0; start < 10000; start += 4096)
        blocks.Encode(&source[size_t(start) * 2], std::min(4096, 10000 - start), true);
    uint32_t size = 0;
    const uint8_t* data = blocks.GetData(size);
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), Encode(source, 2, 4));
}

TEST(VQRenderCodecADPCMEncoder, EightBitInputIsWidenedAboutItsMidpoint) {
    std::vector<uint8_t> narrow(5000);
    std::vector<int16_t> wide(5000);
    for (size_t i = 0; i < narrow.size(); ++i) {
        narrow[i] = uint8_t(128 + 100 * std::sin(double(i) * 0.05));
        // Maps 128 to 0, 0 to -32768 and 255 to 32512.
        wide[i] = int16_t(narrow[i] * 256 - 32768);
    }
    VQRenderCodecADPCMEncoder encoder(false, true, 5);
    encoder.Encode(narrow.data(), int(narrow.size()), false);
    uint32_t size = 0;
    const uint8_t* data = encoder.GetData(size);
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), Encode(wide, 1, 5));
}

TEST(VQRenderCodecADPCMEncoder, ResetStartsANewStream) {
    std::vector<int16_t> first = Signal("speech", 1, 3000), second = Signal("square", 1, 200);
    VQRenderCodecADPCMEncoder encoder(false, false, 3);
    encoder.Encode(first.data(), 3000, false);
    // Without this the second signal would go on from the first one's predictor and bits; the
    // comparison below is with an encoder that has seen the second signal alone.
    encoder.Reset();
    EXPECT_EQ(encoder.GetFramesEncoded(), 0);
    encoder.Encode(second.data(), 200, false);
    uint32_t size = 0;
    const uint8_t* data = encoder.GetData(size);
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), Encode(second, 1, 3));
}
