#pragma once
// VQSoundDecompressor: turns a sound definition's stored bytes into interleaved PCM
// frames in the definition's decoded layout (VQSoundFormat::DecodedFormat: its own
// rate and channel count; 16-bit signed little-endian, or unsigned 8-bit for 8-bit
// uncompressed sounds). The mixer converts them to the output format afterwards.
//
// Every decompressor reads only the definition's bytes: a sound whose data runs out
// delivers fewer frames than asked.

#include <cstdint>
#include <memory>

class VQRenderSoundDef;

class VQSoundDecompressor {
public:
    virtual ~VQSoundDecompressor() = default;

    // Produces up to frameCount frames into out, or with a null out passes over them
    // without writing ("skip"). Returns the frames produced or passed over.
    virtual int32_t Decompress(void* out, int32_t frameCount);
    // Starts reading the definition's bytes. reset: the sound starts afresh (a new
    // stream, an event sound's start or loop), so nothing carries over from earlier
    // data; otherwise a codec with state (MP3's bit reservoir, Nellymoser's partial
    // block) continues from the previous block. skipFrames are passed over at once.
    virtual void Init(const VQRenderSoundDef* definition, bool reset, int32_t skipFrames);
};

// The decompressor for the codec nibble of a format byte (format & 0xF0): PCM (0x00 and
// 0x30), ADPCM (0x10), MP3 (0x20), Nellymoser (0x60); null for any other codec, which
// does not play.
std::unique_ptr<VQSoundDecompressor> CreateSoundDecompressor(uint8_t codec);
