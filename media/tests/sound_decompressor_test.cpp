// The sound decompressors against the ffmpeg command's decode of the same payloads.
// Payloads are made at test time: test tones with sox, MP3 with lame, Nellymoser with
// ffmpeg, ADPCM with the engine's own encoder (checked here by ffmpeg's decoder).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "media/adpcm/VQRenderCodecADPCMEncoder.h"
#include "media/codecs/VQADPCMDecompressor.h"
#include "media/codecs/VQPCMDecompressor.h"
#include "media/codecs/VQRenderCodecMP3.h"
#include "media/codecs/VQRenderCodecNellymoser.h"
#include "media/codecs/VQSoundFormat.h"
#include "media/tests/PlaybackFixtures.h"

namespace {
using Samples = std::vector<int16_t>;

// A two-channel test signal from sox: a sweep on the left, a tone on the right.
Samples SoxTone(const MediaSources& sources, int rate, int channels, double seconds) {
    std::string path = sources.PathOf("tone.raw");
    std::string command = "sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) +
                          " -b 16 -e signed -t raw '" + path + "' synth " + std::to_string(seconds) +
                          " sine 300-3000 sine 500 vol 0.8";
    // A failed command gives an empty signal, which the caller's size check turns into a test
    // failure.
    if (MediaSources::Run(command) != 0) return {};
    return SamplesOf(ReadBytes(path));
}

// Decodes a whole sound through Decompress calls of an awkward size.
Samples DecodeAll(VQSoundDecompressor& decompressor, int channels, int32_t chunk = 100) {
    Samples all;
    std::vector<int16_t> buffer(size_t(chunk * channels));
    for (;;) {
        int32_t got = decompressor.Decompress(buffer.data(), chunk);
        // Decompress counts frames, while the buffer holds interleaved samples, hence the factor
        // of channels.
        all.insert(all.end(), buffer.begin(), buffer.begin() + got * channels);
        // A short count marks the end. A sound of exactly 200 frames read by 100 needs a third
        // call, which returns 0.
        if (got < chunk) return all;
    }
}

// Looks at the common length alone, so callers compare the sizes separately. The subtraction is
// done in int and cannot overflow for 16-bit samples.
int MaxDifference(const Samples& a, const Samples& b) {
    int worst = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

// Packs a format byte: the codec already in the high four bits, the rate index in bits 2 and 3,
// then the 16-bit and stereo flags. Format(0x30, 3, true, true) is 0x30 + 12 + 2 + 1 = 0x3F.
uint8_t Format(uint8_t codec, int rateIndex, bool sixteen, bool stereo) {
    return uint8_t(codec | rateIndex << 2 | (sixteen ? 2 : 0) | (stereo ? 1 : 0));
}

// count samples spread over -span/2..span/2 by a multiplicative step.
Samples Scrambled(size_t count, size_t step, int span) {
    Samples samples(count);
    // With step 7919 and span 20000 the samples start -10000, -2081, 5838, -6243: big jumps
    // between neighbours, yet the same on each run. The span must not exceed 65536, or the values
    // leave the 16-bit range.
    for (size_t i = 0; i < count; ++i) samples[i] = int16_t(int((i * step) % size_t(span)) - span / 2);
    return samples;
}

std::vector<uint8_t> EncodeADPCM(const Samples& samples, int channels, int codeSize) {
    VQRenderCodecADPCMEncoder encoder(channels == 2, false, codeSize);
    // The encoder is given a count of frames, so the interleaved sample count is divided by the
    // channels.
    encoder.Encode(samples.data(), int(samples.size()) / channels, false);
    uint32_t size = 0;
    const uint8_t* data = encoder.GetData(size);
    // Copies the bytes out, because the encoder that supplied the pointer ends with this function.
    return std::vector<uint8_t>(data, data + size);
}
}  // namespace

TEST(VQPCMDecompressor, CopiesFramesAsStoredAndStopsAtTheEndOfTheData) {
    struct Case {
        uint8_t format;
        std::vector<uint8_t> data;
        int32_t asked;
        int32_t delivered;
    };
    const Case cases[] = {
        {Format(0x00, 0, false, false), {0, 128, 255}, 3, 3},                 // 8-bit unsigned passes as stored
        {Format(0x30, 3, true, true), {0x01, 0x80, 0xFF, 0x7F, 9, 9}, 1, 1},  // 16-bit stereo little-endian
        {Format(0x30, 3, true, true), {0x01, 0x80, 0xFF, 0x7F, 9}, 5, 1},     // a partial last frame is not read
        {Format(0x00, 1, true, false), {}, 4, 0},
    };
    for (const Case& c : cases) {
        // Ten frames are claimed in each case, more than any of the data holds, so it is the end
        // of the data that stops the decompressor and not the frame count.
        auto sound = MakeSound(c.format, 10, c.data);
        VQPCMDecompressor pcm;
        pcm.Init(sound.get(), true, 0);
        // The buffer is larger than the biggest request (5 frames of 4 bytes) and filled with a
        // marker, so that a write past the delivered frames shows.
        std::vector<uint8_t> out(64, 0xEE);
        EXPECT_EQ(pcm.Decompress(out.data(), c.asked), c.delivered);
        size_t bytes = size_t(c.delivered * VQSoundFormat::FrameBytes(c.format));
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + ptrdiff_t(bytes), c.data.begin()));
        // The first byte after the delivered frames must still hold the marker. For the case
        // without data this is the very first byte.
        EXPECT_EQ(out[bytes], 0xEE);
    }
}

TEST(VQPCMDecompressor, SkippingMovesThePosition) {
    auto sound = MakeSound(Format(0x00, 0, false, false), 5, {10, 11, 12, 13, 14});
    VQPCMDecompressor pcm;
    pcm.Init(sound.get(), true, 0);
    // A null buffer asks for frames to be passed over: they are counted in the result but written
    // nowhere.
    EXPECT_EQ(pcm.Decompress(nullptr, 3), 3);
    uint8_t out[4] = {};
    // Four frames are asked for but two of the five remain; the values 13 and 14 show that reading
    // went on at position 3.
    EXPECT_EQ(pcm.Decompress(out, 4), 2);
    EXPECT_EQ(out[0], 13);
    EXPECT_EQ(out[1], 14);
}

TEST(CreateSoundDecompressor, GivesADecompressorForThePlayedCodecsOnly) {
    for (int nibble = 0; nibble < 16; ++nibble) {
        // The low four bits stay fixed, so the codec in the high four bits is the one thing that
        // varies.
        auto decompressor = CreateSoundDecompressor(uint8_t(nibble << 4 | 0x0F));
        bool pcm = nibble == 0 || nibble == 3;
        EXPECT_EQ(dynamic_cast<VQPCMDecompressor*>(decompressor.get()) != nullptr, pcm) << nibble;
        EXPECT_EQ(dynamic_cast<VQADPCMDecompressor*>(decompressor.get()) != nullptr, nibble == 1) << nibble;
        EXPECT_EQ(dynamic_cast<VQRenderCodecMP3*>(decompressor.get()) != nullptr, nibble == 2) << nibble;
        EXPECT_EQ(dynamic_cast<VQRenderCodecNellymoser*>(decompressor.get()) != nullptr, nibble == 6) << nibble;
        // The casts above also give null for a decompressor of some other class. This check makes
        // sure that the remaining codecs get no object at all.
        EXPECT_EQ(decompressor != nullptr, pcm || nibble == 1 || nibble == 2 || nibble == 6) << nibble;
    }
}

TEST(VQADPCMDecompressor, DecodesEveryCodeSizeAsFFmpegDoes) {
    VQ_REQUIRE_COMMAND("sox");
    VQ_REQUIRE_COMMAND("ffmpeg");
    MediaSources sources;
    for (int channels : {1, 2}) {
        // Three packets and a part: packet seams in the middle of bytes are crossed.
        Samples source = SoxTone(sources, 22050, channels, 0.6);
        // 0.6 seconds at 22050 Hz is 13230 frames, against 12288 in three packets of 4096, which
        // leaves 942 for the fourth. An empty signal from a failed sox also stops here.
        ASSERT_GT(source.size(), size_t(3 * 4096 * channels));
        for (int codeSize = 2; codeSize <= 5; ++codeSize) {
            std::vector<uint8_t> payload = EncodeADPCM(source, channels, codeSize);
            uint8_t format = Format(0x10, 2, true, channels == 2);
            // Tag type 8 is audio in FLV. Its data starts with the same format byte as the sound
            // definition, followed by the payload, so both decoders read identical codes.
            FlvTag tag{8, {format}};
            tag.data.insert(tag.data.end(), payload.begin(), payload.end());
            std::string flv = sources.PathOf("adpcm.flv");
            WriteFlv(flv, {tag});
            Samples expected = FFmpegDecodeSamples(sources, flv);

            auto sound = MakeSound(format, uint32_t(source.size() / size_t(channels)), payload);
            VQADPCMDecompressor adpcm;
            adpcm.Init(sound.get(), true, 0);
            Samples decoded = DecodeAll(adpcm, channels);
            // The last byte's padding bits may decode to a few more frames in FFmpeg.
            ASSERT_GE(decoded.size(), source.size()) << codeSize;
            ASSERT_GE(expected.size(), source.size()) << codeSize;
            // The checks above ensure that resize only shortens here; on a decode that is too
            // short it would add zeros and blur the cause of the failure.
            decoded.resize(source.size());
            expected.resize(source.size());
            EXPECT_EQ(decoded, expected) << "code size " << codeSize << ", channels " << channels;
        }
    }
}

TEST(VQADPCMDecompressor, ASecondPacketStartsWithItsLiteralSamples) {
    // Stereo 5-bit codes, 4097 frames: two packets.
    Samples source = Scrambled(4097 * 2, 7919, 20000);
    std::vector<uint8_t> payload = EncodeADPCM(source, 2, 5);
    auto sound = MakeSound(Format(0x10, 3, true, true), 4097, payload);
    VQADPCMDecompressor adpcm;
    adpcm.Init(sound.get(), true, 0);
    Samples decoded = DecodeAll(adpcm, 2);
    ASSERT_EQ(decoded.size(), source.size());
    EXPECT_EQ(decoded[0], source[0]);
    EXPECT_EQ(decoded[1], source[1]);
    // A packet holds 4096 frames, so in interleaved stereo index 8192 is the left sample of the
    // second packet's first frame and 8193 its right one. These are stored in full and must match
    // exactly, unlike the samples rebuilt from codes, which are approximations.
    EXPECT_EQ(decoded[8192], source[8192]);
    EXPECT_EQ(decoded[8193], source[8193]);
}

TEST(VQADPCMDecompressor, SkippingGivesTheSameFramesAsDecodingThrough) {
    Samples source = Scrambled(12000, 104729, 30000);
    std::vector<uint8_t> payload = EncodeADPCM(source, 1, 4);
    auto sound = MakeSound(Format(0x10, 3, true, false), 12000, payload);
    VQADPCMDecompressor whole;
    whole.Init(sound.get(), true, 0);
    Samples all = DecodeAll(whole, 1);
    // The three skips end exactly on a packet seam (2 * 4096), inside the third packet, and one
    // frame before the first seam.
    for (int32_t skip : {8192, 10000, 4095}) {
        VQADPCMDecompressor skipping;
        skipping.Init(sound.get(), true, 0);
        // 10000 frames: two whole packets passed over, 1808 frames decoded and dropped.
        EXPECT_EQ(skipping.Decompress(nullptr, skip), skip);
        Samples rest = DecodeAll(skipping, 1);
        // Each ADPCM sample builds on the one before, so equality over the whole rest shows that
        // skipping leaves the decoder in the same state as decoding does.
        EXPECT_EQ(rest, Samples(all.begin() + skip, all.end())) << skip;
    }
}

TEST(VQADPCMDecompressor, StopsAtTheEndOfItsDataAndWithoutData) {
    Samples source(9000);
    // The ramp ends at 8999 * 3 = 26997, which still fits 16 bits.
    for (size_t i = 0; i < source.size(); ++i) source[i] = int16_t(i * 3);
    std::vector<uint8_t> payload = EncodeADPCM(source, 1, 3);
    payload.resize(700);  // cut inside the first packet
    auto sound = MakeSound(Format(0x10, 3, true, false), 9000, payload);
    VQADPCMDecompressor adpcm;
    adpcm.Init(sound.get(), true, 0);
    std::vector<int16_t> out(9000);
    int32_t got = adpcm.Decompress(out.data(), 9000);
    // 700 bytes are 5600 bits. Two give the code size and 22 the packet's start, a 16-bit sample
    // and a 6-bit step index, which is one frame by itself. The other 5576 bits hold 1858 whole
    // 3-bit codes, so 1859 frames come out and two bits are left over.
    EXPECT_EQ(got, 1 + (700 * 8 - 2 - 22) / 3);
    // Init on the same decompressor starts the sound over, so the skip below covers the same data
    // as the decode above.
    adpcm.Init(sound.get(), true, 0);
    EXPECT_EQ(adpcm.Decompress(nullptr, 9000), got);  // skipping stops there too

    // Without data there is not even a code size to read; the decoder must report 0 frames
    // although the sound claims 9000.
    auto empty = MakeSound(Format(0x10, 3, true, false), 9000, {});
    adpcm.Init(empty.get(), true, 0);
    EXPECT_EQ(adpcm.Decompress(out.data(), 10), 0);
}

namespace {
// An MP3 of the sox tone made by lame, without the encoder's info frame.
std::string LameTone(const MediaSources& sources, int rate, int channels) {
    std::string wav = sources.PathOf("tone.wav");
    std::string mp3 = sources.PathOf("tone.mp3");
    std::string make = "sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b 16 '" + wav +
                       "' synth 0.4 sine 300-3000 sine 500 vol 0.8";
    // The second command runs only if the first succeeded, and either failure returns an empty
    // path that the tests assert against.
    if (MediaSources::Run(make) != 0 || MediaSources::Run("lame -t --quiet -b 64 '" + wav + "' '" + mp3 + "'") != 0)
        return {};
    return mp3;
}
}  // namespace

TEST(VQRenderCodecMP3, DecodesAsFFmpegDoesInWhateverCountsItIsAskedFor) {
    VQ_REQUIRE_COMMAND("sox");
    VQ_REQUIRE_COMMAND("lame");
    VQ_REQUIRE_COMMAND("ffmpeg");
    MediaSources sources;
    struct Case {
        int rate, channels, rateIndex;
    };
    // The cases cover both frame lengths of Layer III: 1152 samples at 44100 Hz, and 576 at the
    // two lower rates.
    for (const Case& c : {Case{22050, 1, 2}, Case{44100, 2, 3}, Case{11025, 2, 1}}) {
        std::string mp3 = LameTone(sources, c.rate, c.channels);
        ASSERT_FALSE(mp3.empty());
        Samples expected = FFmpegDecodeSamples(sources, mp3);
        ASSERT_FALSE(expected.empty());
        auto sound = MakeSound(Format(0x20, c.rateIndex, true, c.channels == 2),
                               uint32_t(expected.size() / size_t(c.channels)), ReadBytes(mp3));
        VQRenderCodecMP3 decoder;
        decoder.Init(sound.get(), true, 0);
        // 100 frames at a time: a decoded MP3 frame is handed out over several calls.
        Samples decoded = DecodeAll(decoder, c.channels, 100);
        EXPECT_EQ(decoded.size(), expected.size()) << c.rate;
        // Two correct decoders may round a sample differently when reducing it to 16 bits, so a
        // difference of 1 is accepted. The size check above covers what MaxDifference leaves out.
        EXPECT_LE(MaxDifference(decoded, expected), 1) << c.rate;
    }
}

TEST(VQRenderCodecMP3, InitDropsBufferedSamplesAndSkipsSeekSamples) {
    VQ_REQUIRE_COMMAND("sox");
    VQ_REQUIRE_COMMAND("lame");
    MediaSources sources;
    std::string mp3 = LameTone(sources, 22050, 1);
    ASSERT_FALSE(mp3.empty());
    // The frame count is 0 here, yet decoding runs to the end of the data: the decoder goes by the
    // MP3 frames and not by the sound's count.
    auto sound = MakeSound(Format(0x20, 2, true, false), 0, ReadBytes(mp3));
    VQRenderCodecMP3 decoder;
    decoder.Init(sound.get(), true, 0);
    Samples all = DecodeAll(decoder, 1);

    Samples first(100), again(100), skipped(100);
    decoder.Init(sound.get(), true, 0);
    EXPECT_EQ(decoder.Decompress(first.data(), 100), 100);  // 476 of 576 frames stay buffered
    decoder.Init(sound.get(), true, 0);                         // and are dropped
    EXPECT_EQ(decoder.Decompress(again.data(), 100), 100);
    EXPECT_EQ(again, first);

    // The last argument of Init is a number of samples to drop first. 1300 lies 148 samples into
    // the third 576-sample frame, so whole frames and a part of one are both skipped.
    decoder.Init(sound.get(), true, 1300);
    EXPECT_EQ(decoder.Decompress(skipped.data(), 100), 100);
    EXPECT_EQ(skipped, Samples(all.begin() + 1300, all.begin() + 1400));
}

TEST(VQRenderCodecMP3, ReadsOnlyWholeFramesOfItsData) {
    VQ_REQUIRE_COMMAND("sox");
    VQ_REQUIRE_COMMAND("lame");
    MediaSources sources;
    std::string mp3 = LameTone(sources, 22050, 1);
    ASSERT_FALSE(mp3.empty());
    std::vector<uint8_t> bytes = ReadBytes(mp3);
    uint32_t first = VQRenderCodecMP3::FrameSize(bytes.data(), bytes.size());
    // An MP3 frame header is 4 bytes long, so a larger size means that a real frame was recognised
    // at the start of the file.
    ASSERT_GT(first, 4u);
    // One frame and a half: the second frame does not fit and is not decoded.
    bytes.resize(first + first / 2);
    auto sound = MakeSound(Format(0x20, 2, true, false), 0, bytes);
    VQRenderCodecMP3 decoder;
    decoder.Init(sound.get(), true, 0);
    // One frame at 22050 Hz holds 576 samples; anything more would mean that the cut second frame
    // was read.
    EXPECT_EQ(DecodeAll(decoder, 1).size(), 576u);
    // Bytes that are no frame header decode to nothing.
    auto noise = MakeSound(Format(0x20, 2, true, false), 0, std::vector<uint8_t>(3000, 0xFF));
    // Bytes of 0xFF do match the sync bits that open a frame header, but the bit rate and sample
    // rate fields are then invalid, so the sync pattern alone must not be accepted.
    decoder.Init(noise.get(), true, 0);
    EXPECT_TRUE(DecodeAll(decoder, 1).empty());
}

namespace {
// A Nellymoser payload made by ffmpeg, with the ffmpeg command's decode of it.
struct NellymoserPayload {
    // The codec's blocks alone, 64 bytes each, without the FLV container around them.
    std::vector<uint8_t> bytes;
    Samples expected;
};
// Makes a tone with sox, encodes it to FLV at the wanted rate, then copies the bare codec data out
// of that file. If a step fails, the fields not yet filled stay empty, and the tests assert on
// them.
NellymoserPayload MakeNellymoser(const MediaSources& sources, int rate) {
    NellymoserPayload payload;
    std::string wav = sources.PathOf("speech.wav");
    if (MediaSources::Run("sox -n -r 22050 -c 1 -b 16 '" + wav + "' synth 0.5 sine 200-2000 vol 0.7") != 0) return payload;
    std::string flv = sources.FFmpeg("nelly.flv", "-i '" + wav + "' -ar " + std::to_string(rate) + " -c:a nellymoser");
    // An empty flv path is passed on as an empty raw path, so the single check below catches a
    // failure of either command.
    std::string raw = flv.empty() ? flv : sources.FFmpeg("nelly.raw", "-i '" + flv + "' -map 0:a -c copy -f data");
    if (raw.empty()) return payload;
    payload.bytes = ReadBytes(raw);
    // The reference is decoded from the FLV, because the raw data carries neither codec nor sample
    // rate.
    payload.expected = FFmpegDecodeSamples(sources, flv);
    return payload;
}
}  // namespace

TEST(VQRenderCodecNellymoser, DecodesAsFFmpegDoesAtEachRate) {
    VQ_REQUIRE_COMMAND("sox");
    VQ_REQUIRE_COMMAND("ffmpeg");
    MediaSources sources;
    for (auto [rate, rateIndex] : {std::pair{11025, 1}, std::pair{22050, 2}, std::pair{44100, 3}}) {
        NellymoserPayload payload = MakeNellymoser(sources, rate);
        ASSERT_FALSE(payload.expected.empty()) << rate;
        auto sound = MakeSound(Format(0x60, rateIndex, true, false), 0, payload.bytes);
        VQRenderCodecNellymoser decoder;
        decoder.Init(sound.get(), true, 0);
        // A block decodes to 256 samples and 333 is no multiple of that, so calls end inside
        // blocks and the remainder has to be carried to the next call.
        Samples decoded = DecodeAll(decoder, 1, 333);
        EXPECT_EQ(decoded.size(), payload.expected.size()) << rate;
        EXPECT_LE(MaxDifference(decoded, payload.expected), 1) << rate;
    }
}

TEST(VQRenderCodecNellymoser, KeepsAnIncompleteBlockForTheNextStreamBlock) {
    VQ_REQUIRE_COMMAND("sox");
    VQ_REQUIRE_COMMAND("ffmpeg");
    MediaSources sources;
    NellymoserPayload payload = MakeNellymoser(sources, 22050);
    // The split below is at byte 350, so this keeps it well inside the payload and leaves whole
    // blocks for the second part.
    ASSERT_GT(payload.bytes.size(), 1000u);
    // Two stream blocks split inside a 64-byte block.
    const size_t split = 64 * 5 + 30;
    // 0x68 | 2 is 0x6A, the same byte as Format(0x60, 2, true, false): Nellymoser, 22050 Hz,
    // 16-bit mono.
    auto first = MakeSound(0x68 | 2, 0, std::vector<uint8_t>(payload.bytes.begin(), payload.bytes.begin() + split));
    auto second = MakeSound(0x68 | 2, 0, std::vector<uint8_t>(payload.bytes.begin() + split, payload.bytes.end()));
    VQRenderCodecNellymoser decoder;
    decoder.Init(first.get(), true, 0);
    Samples decoded = DecodeAll(decoder, 1);
    // Five whole blocks give 5 * 256 = 1280 samples; the 30 bytes after them cannot be decoded
    // yet.
    EXPECT_EQ(decoded.size(), 5u * 256);
    // Passing false carries the decoder's state over, with the 30 waiting bytes. The first 34
    // bytes of the second part complete that block; with a reset, decoding would start in the
    // middle of it.
    decoder.Init(second.get(), false, 0);
    Samples rest = DecodeAll(decoder, 1);
    decoded.insert(decoded.end(), rest.begin(), rest.end());
    // The joined halves must have the length of the unsplit decode: a lost block would leave them
    // 256 samples short.
    EXPECT_EQ(decoded.size(), payload.expected.size());
    EXPECT_LE(MaxDifference(decoded, payload.expected), 1);
}
