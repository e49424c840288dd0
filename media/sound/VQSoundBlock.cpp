/*
 * Reshapes and mixes blocks of sound samples inside the caller's own buffers. Convert runs its
 * rate, width and channel steps one after another on the same bytes, so its helpers walk forwards
 * where data shrinks and backwards where it grows. The envelope and factor routines then scale
 * samples about silence, and Sum adds finished blocks of one format into a separate output.
 * Nothing is kept here between calls: the envelope position and the last frame of the block before
 * belong to the caller.
 */
#include "media/sound/VQSoundBlock.h"

#include <algorithm>
#include <cstring>

#include "media/codecs/VQSoundFormat.h"

namespace VQSoundBlock {
namespace {
using namespace VQSoundFormat;

// Frames halve: stereo frames are averaged in pairs, mono keeps the even samples.
template <class T>
void Halve(T* s, int frames, int channels) {
    // Walking forwards works because each write lands at or before the samples being read, so
    // later input is still intact.
    for (int i = 0; i < frames / 2; ++i) {
        if (channels == 2) {
            T left = T((s[4 * i] + s[4 * i + 2]) / 2);
            T right = T((s[4 * i + 1] + s[4 * i + 3]) / 2);
            s[2 * i] = left;
            s[2 * i + 1] = right;
        } else {
            s[i] = s[2 * i];
        }
    }
}

// Frames double from the end backwards, so that nothing is overwritten before it is read.
template <class T>
void Double(T* s, int frames, int channels, const T* previous) {
    // With a previous sample of 0, the mono samples 100, 200 become 50, 100, 150, 200. The buffer
    // must have room for twice the frames.
    for (int k = frames - 1; k >= 0; --k)
        for (int c = 0; c < channels; ++c) {
            T current = s[k * channels + c];
            T before = k > 0 ? s[(k - 1) * channels + c] : previous[c];
            s[(2 * k + 1) * channels + c] = current;
            s[2 * k * channels + c] = T((before + current) / 2);
        }
}

template <class T>
void ChangeRate(uint8_t* block, int frames, int channels, int fromShift, int toShift, const uint8_t* previous) {
    T* s = reinterpret_cast<T*>(block);
    T last[2];
    // The copy is made even when the rate falls, so previous must be readable for one frame in the
    // source layout whenever the two rates differ.
    std::memcpy(last, previous, sizeof(T) * size_t(channels));
    for (; fromShift < toShift; ++fromShift, frames /= 2) Halve(s, frames, channels);
    // The frame before the block is the same at every doubled rate: its last sample.
    for (; fromShift > toShift; --fromShift, frames *= 2) Double(s, frames, channels, last);
}

void Widen(uint8_t* block, int samples) {
    auto* out = reinterpret_cast<int16_t*>(block);
    // Sample i fills bytes 2i and 2i + 1, so a forward walk would destroy 8-bit samples not yet
    // read. 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    for (int i = samples - 1; i >= 0; --i) out[i] = int16_t(block[i] * 256 - 32768);
}

void Narrow(uint8_t* block, int samples) {
    const auto* in = reinterpret_cast<const int16_t*>(block);
    // Byte i lies at or before the sample being read, so walking forwards is right here. The shift
    // rounds down: -1 gives 127 while 0 gives 128.
    for (int i = 0; i < samples; ++i) block[i] = uint8_t((in[i] >> 8) + 128);
}

template <class T>
void ToMono(uint8_t* block, int frames) {
    T* s = reinterpret_cast<T*>(block);
    for (int i = 0; i < frames; ++i) s[i] = T((s[2 * i] + s[2 * i + 1]) / 2);
}

template <class T>
void ToStereo(uint8_t* block, int frames) {
    T* s = reinterpret_cast<T*>(block);
    // Backwards again, since frame i spreads to samples 2i and 2i + 1.
    for (int i = frames - 1; i >= 0; --i) s[2 * i] = s[2 * i + 1] = s[i];
}

// Scales frames by levels in 17.15 that grow by a slope every frame.
template <class T>
void Shape(T* s, int frames, int channels, const int64_t* start, const int64_t* slope) {
    int64_t value[2] = {start[0], start[1]};
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            // The whole part of the level is the factor, with 32768 as full. At 16384 a 16-bit
            // sample of 1000 becomes 500, and an 8-bit 192, which is 64 above silence, becomes
            // 160.
            int64_t level = value[c] >> 15;
            T& sample = s[f * channels + c];
            if constexpr (sizeof(T) == 2)
                sample = T(std::clamp<int64_t>((sample * level) >> 15, -32768, 32767));
            else
                sample = T(std::clamp<int64_t>((((sample - 128) * level) >> 15) + 128, 0, 255));
            value[c] += slope[c];
        }
}
}  // namespace

void Silence(uint8_t* block, int frameCount, uint8_t format) {
    // The test also stops a negative count, which would turn into a huge size_t.
    if (frameCount > 0) std::memset(block, SilenceByte(format), size_t(frameCount) * size_t(FrameBytes(format)));
}

void Convert(uint8_t* block, uint8_t from, uint8_t to, const uint8_t* previous) {
    // Without the codec bits, two formats that differ only in codec compare equal and the block is
    // left as it is.
    from &= uint8_t(~kCodecMask);
    to &= uint8_t(~kCodecMask);
    if (from == to) return;
    int frames = BlockFrames(from);
    int channels = Channels(from);
    // The rate step has to come first: previous is in the layout of `from`, so it fits only while
    // the block still has that width and channel count.
    if (Shift(from) != Shift(to)) {
        if (Is16Bit(from))
            ChangeRate<int16_t>(block, frames, channels, Shift(from), Shift(to), previous);
        else
            ChangeRate<uint8_t>(block, frames, channels, Shift(from), Shift(to), previous);
        // The later steps must cover the new frame count: going from shift 2 to shift 0 turns 256
        // frames into 1024.
        frames = BlockFrames(to);
    }
    if (Is16Bit(from) != Is16Bit(to)) {
        if (Is16Bit(to))
            Widen(block, frames * channels);
        else
            Narrow(block, frames * channels);
    }
    if (IsStereo(from) != IsStereo(to)) {
        // The width step is done by now, so the sample type follows `to`, while the direction
        // still follows `from`.
        bool sixteen = Is16Bit(to);
        if (IsStereo(from))
            sixteen ? ToMono<int16_t>(block, frames) : ToMono<uint8_t>(block, frames);
        else
            sixteen ? ToStereo<int16_t>(block, frames) : ToStereo<uint8_t>(block, frames);
    }
}

void ApplyEnvelope(uint8_t* block, uint8_t format, int64_t& position, const VQRenderStartSound::EnvelopePoint* points,
                   int pointCount) {
    if (pointCount <= 0) return;
    const int shift = Shift(format);
    const int channels = Channels(format);
    int left = BlockFrames(format);
    uint8_t* at = block;
    // Each turn shapes one run of frames under a single pair of slopes, so a block that crosses
    // envelope points is handled in pieces.
    while (left > 0) {
        // Finds the first point beyond position. When several points share a position, the last of
        // them becomes the start of the segment, which makes the level jump there.
        int i = 0;
        while (i < pointCount && int64_t(points[i].position) <= position) ++i;
        int64_t start[2], slope[2] = {0, 0};
        int frames = left;
        if (i == 0 || i == pointCount) {
            const auto& point = points[i == 0 ? 0 : pointCount - 1];
            start[0] = int64_t(point.leftLevel) << 15;
            start[1] = int64_t(point.rightLevel) << 15;
        } else {
            const auto& a = points[i - 1];
            const auto& b = points[i];
            // Lengths are counted in frames of this block's rate, while positions stay in 44100-Hz
            // frames.
            int64_t length = (int64_t(b.position) - a.position) >> shift;
            frames = int(std::min<int64_t>(left, (int64_t(b.position) - position) >> shift));
            if (length <= 0 || frames <= 0) {
                // The next point lies within one frame of this rate: go on from it.
                position = b.position;
                continue;
            }
            int64_t offset = (position >> shift) - (int64_t(a.position) >> shift);
            // Rising from 0 to 32768 over 1024 positions at shift 2 takes 256 frames, a slope of
            // 128 levels a frame, held with 15 fraction bits.
            slope[0] = ((int64_t(b.leftLevel) - a.leftLevel) << 15) / length;
            slope[1] = ((int64_t(b.rightLevel) - a.rightLevel) << 15) / length;
            start[0] = offset * slope[0] + (int64_t(a.leftLevel) << 15);
            start[1] = offset * slope[1] + (int64_t(a.rightLevel) << 15);
        }
        if (channels == 1) {
            // Shape reads only the first entry for mono, and averaging start and slope alike keeps
            // it near the mean of both sides on every frame.
            start[0] = (start[0] + start[1]) / 2;
            slope[0] = (slope[0] + slope[1]) / 2;
        }
        if (Is16Bit(format))
            Shape(reinterpret_cast<int16_t*>(at), frames, channels, start, slope);
        else
            Shape(at, frames, channels, start, slope);
        at += size_t(frames) * size_t(FrameBytes(format));
        // Goes back to 44100-Hz units: 256 frames at shift 2 advance it by 1024.
        position += int64_t(frames) << shift;
        left -= frames;
    }
}

void ApplyFactors(uint8_t* block, uint8_t format, const VQRenderSoundTransform& factors) {
    if (factors.IsIdentity()) return;
    const int frames = BlockFrames(format);
    if (Is16Bit(format)) {
        auto* s = reinterpret_cast<int16_t*>(block);
        IsStereo(format) ? factors.ApplyStereo16(frames, s) : factors.ApplyMono16(frames, s);
        return;
    }
    // Takes a value centred on 0 and puts the 128 back before clamping. A factor of 256 is unity:
    // at 128, a sample of 200 becomes 72 / 2 + 128 = 164.
    auto clamp8 = [](int64_t v) { return uint8_t(std::clamp<int64_t>(v + 128, 0, 255)); };
    if (!IsStereo(format)) {
        for (int i = 0; i < frames; ++i) block[i] = clamp8(((int64_t(block[i]) - 128) * factors.leftToLeft) >> 8);
        return;
    }
    for (int i = 0; i < frames; ++i) {
        // Both sides are read before either is written, as each output mixes the two.
        int64_t l = int64_t(block[2 * i]) - 128, r = int64_t(block[2 * i + 1]) - 128;
        block[2 * i] = clamp8((l * factors.leftToLeft + r * factors.rightToLeft) >> 8);
        block[2 * i + 1] = clamp8((l * factors.leftToRight + r * factors.rightToRight) >> 8);
    }
}

void Sum(uint8_t* out, uint8_t format, uint8_t* const* blocks, int count) {
    const int samples = BlockFrames(format) * Channels(format);
    if (count <= 0) {
        Silence(out, BlockFrames(format), format);
    } else if (count == 1) {
        // Being a memcpy, this needs out and the block not to overlap.
        std::memcpy(out, blocks[0], size_t(samples) * (Is16Bit(format) ? 2 : 1));
    } else if (Is16Bit(format)) {
        auto* o = reinterpret_cast<int16_t*>(out);
        for (int i = 0; i < samples; ++i) {
            int32_t sum = 0;
            for (int b = 0; b < count; ++b) sum += reinterpret_cast<const int16_t*>(blocks[b])[i];
            o[i] = int16_t(std::clamp(sum, -32768, 32767));
        }
    } else {
        for (int i = 0; i < samples; ++i) {
            // Each 8-bit sample carries its own 128, and only one may remain in the sum: 200 and
            // 100 give 300 - 128 = 172, which is 72 above silence plus 28 below.
            int32_t sum = -128 * (count - 1);
            for (int b = 0; b < count; ++b) sum += blocks[b][i];
            out[i] = uint8_t(std::clamp(sum, 0, 255));
        }
    }
}
}  // namespace VQSoundBlock
