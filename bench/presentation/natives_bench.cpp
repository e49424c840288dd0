// N extended clips each running a one-second transform tween (x, y, alpha and rotation,
// quadratic in-out) on a 24-frame-a-second stage: the cost of the frames that second
// takes, per frame. Run with N = 100 to 8,000 to see how the cost grows with the number
// of clips. Beside it: the same clips idle, the three kinds of frame of a tween (the
// first, a step, the one where every tween ends) timed apart, and the heap an empty and a
// tweening clip take.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerMovieClip.h"
#include "presentation/extensions/VQScriptExtensions.h"
#include "presentation/natives/VQPresentationNatives.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "script/exec/VQActionCalls.h"

namespace {
class TweenBenchRenderer : public VQRenderer {
public:
    TweenBenchRenderer() {
        VQInstallScriptExtensions(*this);
        VQInstallPresentationNatives(*this);
    }
    VQPlayerMovieClip* CreateMovieClip(VQRenderActionButton* parent, const VQRenderPlaceObject& placement,
                                       VQRenderDictionary* dictionary) override {
        return VQRenderActionMovieClipEx::Create(this, parent, placement, dictionary);
    }
};

constexpr int32_t kRate = 24 * 256;  // 8.8 frames a second
constexpr int64_t kFramePeriod = 256000 / kRate;

void StartTransform(VQRenderer& player, VQPlayerMovieClip* clip, int index) {
    VQRenderActionObject* parameters = VQRenderActionObject::NewObject(&player);
    VQRenderActionObject held(parameters);
    parameters->SetMember(u"VQTransformName", VQRenderActionObject(u"move"));
    parameters->SetMember(u"VQTransformDuration", VQRenderActionObject(1.0));
    parameters->SetMember(u"VQTransformX", VQRenderActionObject(double(index % 500)));
    parameters->SetMember(u"VQTransformY", VQRenderActionObject(200.0));
    parameters->SetMember(u"VQTransformAlpha", VQRenderActionObject(30.0));
    parameters->SetMember(u"VQTransformRotation", VQRenderActionObject(90.0));
    parameters->SetMember(u"VQTransformEquation", VQRenderActionObject(u"Quad"));
    player.GetContext().GetStack().PushValue(held);
    CallMethodByNameWithResult(VQString(u"VQTransformActor"), clip, 1, nullptr);
}

// A stage of N empty extended clips on a fresh player.
struct ClipStage {
    std::unique_ptr<TweenBenchRenderer> player = std::make_unique<TweenBenchRenderer>();
    VQPlayerMovieClip* root = nullptr;
    std::vector<VQPlayerMovieClip*> clips;

    explicit ClipStage(int count) {
        player->CreateEmptyLevel(0, kRate, nullptr, nullptr, &root);
        player->Tick(0, false);
        clips.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            if (VQPlayerMovieClip* clip = root->CreateEmptyMovieClip(VQString::Formatted(u"c%d", i), i + 1))
                clips.push_back(clip);
    }
    void StartTweens() {
        for (size_t i = 0; i < clips.size(); ++i) StartTransform(*player, clips[i], int(i));
    }
};

// The heap in use (the C library's count).
size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_TransformTweens(benchmark::State& state) {
    const int clips = int(state.range(0));
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto player = std::make_unique<TweenBenchRenderer>();
        VQPlayerMovieClip* root = nullptr;
        player->CreateEmptyLevel(0, kRate, nullptr, nullptr, &root);
        player->Tick(0, false);
        for (int i = 0; i < clips; ++i) {
            VQPlayerMovieClip* clip = root->CreateEmptyMovieClip(VQString::Formatted(u"c%d", i), i + 1);
            if (clip) StartTransform(*player, clip, i);
        }
        state.ResumeTiming();
        // One second of frames, and one more for the stops.
        for (int64_t frame = 1; frame <= 25; ++frame) player->Tick(frame * kFramePeriod, false);
        frames += 25;
        state.PauseTiming();
        player.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = double(frames);
    state.counters["per_frame"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate |
                                                                         benchmark::Counter::kInvert);
    state.SetComplexityN(clips);
}
BENCHMARK(BM_TransformTweens)->Arg(100)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

// N clips that do nothing: a second of frames.
void BM_IdleClips(benchmark::State& state) {
    const int count = int(state.range(0));
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto stage = std::make_unique<ClipStage>(count);
        stage->player->Tick(kFramePeriod, false);  // the clips' load frame
        state.ResumeTiming();
        for (int64_t frame = 2; frame <= 25; ++frame) stage->player->Tick(frame * kFramePeriod, false);
        frames += 24;
        state.PauseTiming();
        stage.reset();
        state.ResumeTiming();
    }
    state.counters["per_frame"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate |
                                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_IdleClips)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

// The frames of the tween timed one by one: the first (load events and first steps), the
// median step frame, and the frame where every tween ends (milliseconds, mean over runs).
void BM_TweenFrameKinds(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int count = int(state.range(0));
    double first = 0, step = 0, last = 0;
    int runs = 0;
    for (auto _ : state) {
        ClipStage stage(count);
        stage.StartTweens();
        std::vector<double> times;
        for (int64_t frame = 1; frame <= 25; ++frame) {
            const auto begin = Clock::now();
            stage.player->Tick(frame * kFramePeriod, false);
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
        }
        // The tweens end in the frame that passes their second.
        const size_t end = size_t(std::max_element(times.begin() + 1, times.end()) - times.begin());
        first += times[0];
        last += times[end];
        std::vector<double> steps(times.begin() + 1, times.begin() + std::ptrdiff_t(end));
        if (!steps.empty()) {
            std::nth_element(steps.begin(), steps.begin() + std::ptrdiff_t(steps.size() / 2), steps.end());
            step += steps[steps.size() / 2];
        }
        ++runs;
    }
    state.counters["first_ms"] = first / runs;
    state.counters["step_ms"] = step / runs;
    state.counters["end_ms"] = last / runs;
}
BENCHMARK(BM_TweenFrameKinds)->Arg(1000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The heap an empty clip takes, and what a running transform adds to it (its parameter
// object included, as a theme's script makes one for each call).
void BM_HeapPerClip(benchmark::State& state) {
    const int count = int(state.range(0));
    double empty = 0, tweening = 0;
    for (auto _ : state) {
        auto player = std::make_unique<TweenBenchRenderer>();
        VQPlayerMovieClip* root = nullptr;
        player->CreateEmptyLevel(0, kRate, nullptr, nullptr, &root);
        player->Tick(0, false);
        std::vector<VQPlayerMovieClip*> clips;
        clips.reserve(size_t(count));
        const size_t reserved = HeapInUse();
        for (int i = 0; i < count; ++i)
            clips.push_back(root->CreateEmptyMovieClip(VQString::Formatted(u"c%d", i), i + 1));
        player->Tick(kFramePeriod, false);  // the clips' load frame
        const size_t made = HeapInUse();
        for (int i = 0; i < count; ++i) StartTransform(*player, clips[size_t(i)], i);
        player->Tick(2 * kFramePeriod, false);  // a step of every tween
        const size_t moving = HeapInUse();
        empty = (double(made) - double(reserved)) / count;
        tweening = (double(moving) - double(reserved)) / count;
    }
    state.counters["empty_bytes"] = empty;
    state.counters["tweening_bytes"] = tweening;
}
BENCHMARK(BM_HeapPerClip)->Arg(4000)->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace
BENCHMARK_MAIN();
