// Rebuilding the stage of the sample theme for a scene (ApplyCurrentPoint) in a show of
// N scenes x 10 actions: five actors enter at every scene and the five of the scene
// before leave, so the stage holds five to ten actors wherever the show is. "Jump" goes to
// the last scene; "Step" moves one scene on near the end. A rebuild replays the scenes
// from the earliest one at which an actor on the stage came on, so neither grows with N.
// Run with N = 200 and N = 2,000.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "presentation/document/VQPresentation.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/testing/VQPresentationHarness.h"

namespace {

std::vector<VQHarnessScene> PlayBenchShow(int scenes) {
    std::vector<VQHarnessScene> show;
    for (int s = 0; s < scenes; ++s) {
        VQHarnessScene scene;
        for (int k = 0; k < 5; ++k) {
            VQHarnessAction add;
            add.actorId = 1 + s * 5 + k;
            add.depth = add.actorId;
            add.x = 100 + 120 * k;
            add.y = 300;
            add.seconds = 0.2;
            add.startTime = 100 * k;
            scene.actions.push_back(add);
        }
        for (int k = 0; k < 5 && s > 0; ++k) {
            VQHarnessAction remove;
            remove.name = u"VQRemoveActor";
            remove.actorId = 1 + (s - 1) * 5 + k;
            const std::string digits = std::to_string(remove.actorId);
            remove.targetPath = u"VQA" + std::u16string(digits.begin(), digits.end());
            remove.seconds = 0.2;
            scene.actions.push_back(remove);
        }
        show.push_back(scene);
    }
    return show;
}

struct PlayBenchStage {
    VQPresentationHarness h;
    std::vector<VQPresentationPlaybackPoint*> points;
    explicit PlayBenchStage(int scenes) {
        h.OpenTheme(VQPresentationHarness::ThemePath("plain"));
        h.Load(PlayBenchShow(scenes));
        for (VQPresentationPlaybackPoint* p = h.Presentation()->GetHeadPoint(); p; p = p->GetNext()) points.push_back(p);
    }
    void ApplyAt(size_t index) {
        h.Presentation()->SetCurrentPlaybackPoint(points[index]);
        h.Presentation()->ApplyCurrentPoint(&h.Renderer(), true, nullptr);
    }
};

void BM_ApplyCurrentPointJumpToLast(benchmark::State& state) {
    PlayBenchStage stage(int(state.range(0)));
    for (auto _ : state) {
        stage.h.Presentation()->SetCurrentPlaybackPoint(stage.points.front());
        stage.ApplyAt(stage.points.size() - 1);
    }
    state.SetComplexityN(state.range(0));
}

void BM_ApplyCurrentPointStep(benchmark::State& state) {
    PlayBenchStage stage(int(state.range(0)));
    size_t at = stage.points.size() - 2;
    for (auto _ : state) {
        stage.ApplyAt(at);
        at = at == stage.points.size() - 2 ? stage.points.size() - 1 : stage.points.size() - 2;
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_ApplyCurrentPointJumpToLast)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ApplyCurrentPointStep)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_MAIN();
