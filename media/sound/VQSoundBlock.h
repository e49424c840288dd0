#pragma once
// The sample work on one mix block, in place in a channel's scratch buffer: the
// conversion from a sound's own layout to the output format, the volume envelope, the
// stereo mix factors, and the saturating sum of the channels into an output buffer.
// Formats are sound format bytes without codec bits; 16-bit samples are signed, 8-bit
// samples unsigned with 128 as silence. Every routine works on whole mix blocks:
// 1024 >> shift frames of its format.

#include <cstdint>

#include "swf/sound/VQRenderStartSound.h"
#include "swf/transform/VQRenderSoundTransform.h"

namespace VQSoundBlock {
// The largest block: 1024 frames of 16-bit stereo.
inline constexpr int kMaxBytes = 4096;

// Writes frameCount frames of silence.
void Silence(uint8_t* block, int frameCount, uint8_t format);

// Converts a block of `from` (1024 >> shift(from) frames) into a block of `to`, in
// place, in three steps. Rate: halved once per step of difference (stereo frames
// averaged in pairs, mono keeping every other sample) or doubled once per step, each
// sample s(k) giving (s(k-1) + s(k)) / 2 and s(k), where s(-1) is `previous`, the last
// frame of the block before. Width: 8 to 16 bits as x * 256 - 32768, 16 to 8 bits as
// the high byte plus 128. Channels: stereo to mono averaged, mono to stereo doubled.
void Convert(uint8_t* block, uint8_t from, uint8_t to, const uint8_t* previous);

// Shapes a block by the envelope at position (44100-Hz frames; advanced by the frames
// shaped). Levels run from 0 to 32768 (full); between two points they change linearly,
// before the first and after the last they hold. Stereo blocks take the left and right
// levels, mono blocks their mean.
void ApplyEnvelope(uint8_t* block, uint8_t format, int64_t& position, const VQRenderStartSound::EnvelopePoint* points,
                   int pointCount);

// Applies the mix factors (nothing for the identity): mono blocks scale by leftToLeft;
// 8-bit samples are scaled about 128.
void ApplyFactors(uint8_t* block, uint8_t format, const VQRenderSoundTransform& factors);

// The saturating sum of count blocks into out: silence for none, a copy for one.
void Sum(uint8_t* out, uint8_t format, uint8_t* const* blocks, int count);
}  // namespace VQSoundBlock
