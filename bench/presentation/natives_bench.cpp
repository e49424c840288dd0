// N extended clips each running a one-second transform tween (x, y, alpha and rotation,
// quadratic in-out) on a 24-frame-a-second stage: the cost of the frames that second
// takes, per frame. Run with N = 100 to 8,000 to see how the cost grows with the number
// of clips.
#include <benchmark/benchmark.h>

#include <memory>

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
}  // namespace
BENCHMARK_MAIN();
