#pragma once
// The sound of an import on its way to SWF: 16-bit PCM, interleaved, at one of the four
// SWF rates. The rate index is the SWF rate code; its selector (8000, 16000, 32000,
// 64000) chooses the MP3 block length and, as bits a second per channel, the MP3 rate.

#include <cstdint>

inline constexpr int kImportSoundRates[4] = {5512, 11025, 22050, 44100};
inline constexpr int kImportRateSelectors[4] = {8000, 16000, 32000, 64000};

struct VQImportSoundFormat {
    int channels = 1;   // 1 or 2
    int rateIndex = 2;  // 0..3
    int Rate() const { return kImportSoundRates[rateIndex]; }
    int Selector() const { return kImportRateSelectors[rateIndex]; }
    int FrameBytes() const { return channels * 2; }
    // The SWF sound format byte without the codec: bit 0 stereo, bit 1 16-bit, bits 2-3 rate.
    uint8_t FormatBits() const { return uint8_t((channels == 2 ? 1 : 0) | 2 | rateIndex << 2); }
};
