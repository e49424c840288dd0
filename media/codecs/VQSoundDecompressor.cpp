/*
 * Maps a codec nibble to the class that decodes it, and gives the base class do-nothing defaults:
 * Init ignores the sound and Decompress reports 0 frames.
 */
#include "media/codecs/VQSoundDecompressor.h"

#include "media/codecs/VQADPCMDecompressor.h"
#include "media/codecs/VQPCMDecompressor.h"
#include "media/codecs/VQRenderCodecMP3.h"
#include "media/codecs/VQRenderCodecNellymoser.h"
#include "media/codecs/VQSoundFormat.h"

int32_t VQSoundDecompressor::Decompress(void*, int32_t) { return 0; }

void VQSoundDecompressor::Init(const VQRenderSoundDef*, bool, int32_t) {}

std::unique_ptr<VQSoundDecompressor> CreateSoundDecompressor(uint8_t codec) {
    // The mask drops the rate, size and stereo bits, so a whole format byte may be passed: 0x2F
    // gives 0x20, MP3.
    switch (codec & VQSoundFormat::kCodecMask) {
        case VQSoundFormat::kCodecPCM:
        case VQSoundFormat::kCodecPCMLittleEndian:
            return std::make_unique<VQPCMDecompressor>();
        case VQSoundFormat::kCodecADPCM:
            return std::make_unique<VQADPCMDecompressor>();
        case VQSoundFormat::kCodecMP3:
            return std::make_unique<VQRenderCodecMP3>();
        case VQSoundFormat::kCodecNellymoser:
            return std::make_unique<VQRenderCodecNellymoser>();
        default:
            return nullptr;
    }
}
