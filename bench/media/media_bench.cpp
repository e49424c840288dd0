// Playback costs as a share of real time (the counter "realtime_share": this thread's
// processor time over the duration of what was produced; below 1 keeps up):
//  - mixing 32 channels of 44.1 kHz 16-bit stereo (four mixers of eight channels, the
//    mixer's limit) into the 22050 Hz stereo device format, from PCM and from MP3;
//  - decoding a Sorenson H.263 stream of 320 x 240 at 25 frames a second into a frame
//    bitmap.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/io/VQMemoryFile.h"
#include "foundation/text/VQString.h"
#include "media/codecs/VQRenderCodecVideo.h"
#include "media/h263/VQRenderCodecH263Encoder.h"
#include "media/import/VQRenderCodecMP3Encoder.h"
#include "media/sound/VQRenderOfflineSoundMixer.h"
#include "media/sound/VQRenderSoundChannel.h"
#include "render/surface/VQRenderBitmap.h"
#include "swf/sound/VQRenderSoundDef.h"
#include "swf/video/VQRenderVideoFrame.h"

namespace {
constexpr int kRate = 44100;

// Processor time of this thread in seconds: the share stays true on a loaded machine.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}
constexpr int kSeconds = 10;

// Ten seconds of two tones, one on each side, as interleaved 16-bit samples.
std::vector<int16_t> Tones(double leftHz, double rightHz) {
    std::vector<int16_t> samples(size_t(kRate) * kSeconds * 2);
    for (size_t i = 0; i < samples.size() / 2; ++i) {
        samples[2 * i] = int16_t(9000 * std::sin(2 * M_PI * leftHz * double(i) / kRate));
        samples[2 * i + 1] = int16_t(9000 * std::sin(2 * M_PI * rightHz * double(i) / kRate));
    }
    return samples;
}

std::unique_ptr<VQRenderSoundDef> Sound(uint8_t format, const std::vector<uint8_t>& bytes) {
    auto sound = std::make_unique<VQRenderSoundDef>(1, nullptr, format, uint32_t(kRate * kSeconds), 0);
    sound->SetTagBody(bytes.data(), uint32_t(bytes.size()));
    return sound;
}

std::unique_ptr<VQRenderSoundDef> PCMSound(int voice) {
    std::vector<int16_t> samples = Tones(220.0 + 30 * voice, 330.0 + 20 * voice);
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return Sound(0x3F, bytes);
}

std::unique_ptr<VQRenderSoundDef> MP3Sound(int voice) {
    std::vector<int16_t> samples = Tones(220.0 + 30 * voice, 330.0 + 20 * voice);
    VQRenderCodecMP3Encoder encoder;
    std::vector<uint8_t> bytes;
    if (!encoder.Open(kRate, 2, 128)) return nullptr;
    encoder.Encode(samples.data(), int(samples.size() / 2), bytes);
    encoder.Flush(bytes);
    return Sound(0x2F, bytes);
}

void MixThirtyTwoChannels(benchmark::State& state, std::unique_ptr<VQRenderSoundDef> (*make)(int)) {
    std::vector<std::unique_ptr<VQRenderSoundDef>> sounds;
    for (int voice = 0; voice < 32; ++voice) sounds.push_back(make(voice));
    if (!sounds.back()) {
        state.SkipWithError("no sound");
        return;
    }
    // A mix block is 1024 frames at 44100 Hz; ten seconds hold 430 of them.
    const int blocks = kRate * kSeconds / 1024;
    double produced = 0;
    const double start = ThreadSeconds();
    for (auto _ : state) {
        std::vector<std::unique_ptr<VQRenderOfflineSoundMixer>> mixers;
        for (int m = 0; m < 4; ++m) {
            mixers.push_back(std::make_unique<VQRenderOfflineSoundMixer>(0x0B));
            for (int c = 0; c < 8; ++c) {
                auto* channel = new VQRenderSoundChannel;
                channel->SetSoundDef(sounds[size_t(m * 8 + c)].get());
                channel->SetPan(c * 25 - 100);
                mixers.back()->StartChannel(channel);
                channel->Release();
            }
        }
        for (auto& mixer : mixers) mixer->Render(blocks);
        produced += double(blocks) * 1024 / kRate;
        benchmark::DoNotOptimize(mixers.front()->GetCaptured().data());
    }
    const double elapsed = ThreadSeconds() - start;
    state.counters["realtime_share"] = elapsed / produced;
}

void BM_Mix32ChannelsPCM(benchmark::State& state) { MixThirtyTwoChannels(state, &PCMSound); }
void BM_Mix32ChannelsMP3(benchmark::State& state) { MixThirtyTwoChannels(state, &MP3Sound); }
BENCHMARK(BM_Mix32ChannelsPCM)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix32ChannelsMP3)->Unit(benchmark::kMillisecond);

void BM_DecodeFLV1(benchmark::State& state) {
    constexpr int kWidth = 320, kHeight = 240, kFrames = 50, kFrameRate = 25;
    // A moving picture encoded by the built-in encoder, a key frame every 25 frames.
    VQRenderCodecH263Encoder encoder(kFrameRate);
    encoder.SetSourceSize(kWidth, kHeight);
    encoder.SetQuantizer(6);
    encoder.SetKeyFrameInterval(25);
    if (!encoder.Initialize(VQString())) {
        state.SkipWithError("encoder");
        return;
    }
    std::vector<uint8_t> y(kWidth * kHeight), cb(kWidth * kHeight / 4), cr(kWidth * kHeight / 4);
    std::vector<std::unique_ptr<VQRenderVideoFrame>> frames;
    for (int f = 0; f < kFrames; ++f) {
        for (int row = 0; row < kHeight; ++row)
            for (int x = 0; x < kWidth; ++x)
                y[size_t(row * kWidth + x)] = uint8_t(128 + 100 * std::sin((x + 3 * f) / 9.0) * std::cos((row - 2 * f) / 13.0));
        for (size_t i = 0; i < cb.size(); ++i) {
            cb[i] = uint8_t(128 + (int(i) + f) % 40);
            cr[i] = uint8_t(128 - (int(i) / 7 + f) % 40);
        }
        VQMemoryFile output;
        encoder.EncodePlanes(y.data(), cb.data(), cr.data(), &output);
        frames.push_back(std::make_unique<VQRenderVideoFrame>(output.GetData(), uint32_t(output.GetLength()), 1, f));
    }
    VQRenderBitmap bitmap;
    bitmap.Resize(kWidth, kHeight);
    double produced = 0;
    const double start = ThreadSeconds();
    for (auto _ : state) {
        auto decoder = VQRenderCodecVideo::Create(VQRenderCodecVideo::kCodecSorenson);
        decoder->SetTargetBitmap(&bitmap);
        decoder->Open();
        for (int f = 0; f < kFrames; ++f) benchmark::DoNotOptimize(decoder->DecodeFrame(frames[size_t(f)].get(), f));
        produced += double(kFrames) / kFrameRate;
    }
    const double elapsed = ThreadSeconds() - start;
    state.counters["realtime_share"] = elapsed / produced;
}
BENCHMARK(BM_DecodeFLV1)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
