#pragma once
// The SWF sound format byte: bit 0 stereo, bit 1 16-bit samples, bits 2-3 the rate
// index (5512, 11025, 22050, 44100 Hz), bits 4-7 the codec. All sound work is done in
// mix blocks of 1024 sample frames at 44100 Hz; at a format's rate a block is
// 1024 >> shift frames, the shift being 3 minus the rate index.

#include <bit>
#include <cstdint>

// Samples are handled as host integers and stored little-endian.
static_assert(std::endian::native == std::endian::little, "the sound code assumes a little-endian machine");

namespace VQSoundFormat {
inline constexpr uint8_t kStereo = 0x01;
inline constexpr uint8_t k16Bit = 0x02;
inline constexpr uint8_t kRateMask = 0x0C;
inline constexpr uint8_t kCodecMask = 0xF0;

inline constexpr uint8_t kCodecPCM = 0x00;  // native byte order (little-endian in practice)
inline constexpr uint8_t kCodecADPCM = 0x10;
inline constexpr uint8_t kCodecMP3 = 0x20;
inline constexpr uint8_t kCodecPCMLittleEndian = 0x30;
inline constexpr uint8_t kCodecNellymoser = 0x60;

inline constexpr int kBlockFrames = 1024;  // a mix block at 44100 Hz

inline constexpr int RateIndex(uint8_t format) { return (format >> 2) & 3; }
inline constexpr int Shift(uint8_t format) { return 3 - RateIndex(format); }
inline constexpr int32_t Rate(uint8_t format) {
    constexpr int32_t rates[4] = {5512, 11025, 22050, 44100};
    return rates[RateIndex(format)];
}
inline constexpr bool IsStereo(uint8_t format) { return (format & kStereo) != 0; }
inline constexpr bool Is16Bit(uint8_t format) { return (format & k16Bit) != 0; }
inline constexpr int Channels(uint8_t format) { return IsStereo(format) ? 2 : 1; }
inline constexpr int FrameBytes(uint8_t format) { return (Is16Bit(format) ? 2 : 1) * Channels(format); }
inline constexpr int BlockFrames(uint8_t format) { return kBlockFrames >> Shift(format); }
inline constexpr uint8_t SilenceByte(uint8_t format) { return Is16Bit(format) ? 0 : 128; }

// The layout of the samples a decompressor delivers for a stored format (codec bits
// removed). Compressed sounds always decode to 16-bit samples, whatever the size bit
// says, and Nellymoser is mono only; uncompressed sounds are as stored.
inline constexpr uint8_t DecodedFormat(uint8_t format) {
    uint8_t codec = format & kCodecMask;
    uint8_t layout = uint8_t(format & ~kCodecMask);
    if (codec == kCodecADPCM || codec == kCodecMP3) return uint8_t(layout | k16Bit);
    if (codec == kCodecNellymoser) return uint8_t((layout | k16Bit) & ~kStereo);
    return layout;
}
}  // namespace VQSoundFormat
