// Imports a 640 x 480, 25 fps, 10 s clip (MJPEG with PCM sound, made with ffmpeg's test
// source) with the video converter at quality 2, and converts the same clip to Sorenson
// H.263 with MP3 sound with the ffmpeg command at the same key-frame interval and bit
// rate. Both report frames a second; the last line gives their ratio.
//
// Run: build/bench/media_import_bench [--benchmark_repetitions=N]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

#include "foundation/text/VQPath.h"
#include "media/import/VQRenderCodecVideoConverter.h"

namespace {
constexpr int kFrames = 250;
std::string g_folder;
std::string g_clip;

bool MakeClip() {
    char pattern[] = "/tmp/vq_import_bench_XXXXXX";
    if (!mkdtemp(pattern)) return false;
    g_folder = pattern;
    g_clip = g_folder + "/clip.avi";
    std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=640x480:rate=25:duration=10 "
                          "-f lavfi -i sine=frequency=440:duration=10:sample_rate=44100 -c:v mjpeg -q:v 4 "
                          "-c:a pcm_s16le '" + g_clip + "'";
    return std::system(command.c_str()) == 0;
}

void OurImport(benchmark::State& state) {
    for (auto _ : state) {
        VQRenderCodecVideoConverter converter;
        converter.SetSource(VQPathFromNative(g_clip), VQRenderCodecVideoConverter::videoH263, 2,
                            VQRenderCodecVideoConverter::soundMP3, 2);
        converter.SetTarget(nullptr, -1, 1, 2);
        if (!converter.Convert() || converter.GetFrameCount() != kFrames) {
            state.SkipWithError(converter.GetError().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void FFmpegSorenson(benchmark::State& state) {
    // Quality 2 of the converter: a key frame every 18 pictures, 900 kbit/s, MP3 at 22050 Hz.
    std::string command = "ffmpeg -nostdin -v error -y -threads 1 -i '" + g_clip +
                          "' -c:v flv -g 18 -b:v 900k -c:a libmp3lame -ar 22050 -f flv '" + g_folder + "/out.flv'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// Keeps the frames a second of each benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            auto rate = run.counters.find("items_per_second");
            if (rate != run.counters.end()) framesPerSecond[run.run_name.function_name] = rate->second.value;
        }
    }
    std::map<std::string, double> framesPerSecond;
};
}  // namespace

BENCHMARK(OurImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(FFmpegSorenson)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!MakeClip()) {
        std::fprintf(stderr, "the clip cannot be made: is ffmpeg installed?\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ours = reporter.framesPerSecond["OurImport"], theirs = reporter.framesPerSecond["FFmpegSorenson"];
    if (ours > 0 && theirs > 0)
        std::printf("frames a second: ours %.1f, ffmpeg -c:v flv %.1f, ratio ours/ffmpeg %.3f\n", ours, theirs,
                    ours / theirs);
    std::system(("rm -rf '" + g_folder + "'").c_str());
    benchmark::Shutdown();
    return 0;
}
