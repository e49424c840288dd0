// Save, load and playback-chain rebuild of a presentation with N scenes of 10 actions
// each: acts of 20 scenes on the main line, every act with a two-scene branch at its
// fifth scene. Run with N = 200 and N = 2,000 to see how the cost grows.
//
// Every playback point keeps the whole stage state after it (the actors on the stage),
// so the cost of a chain grows with scenes x actors on the stage: a show whose stage only
// fills up is quadratic by the model's nature. The actors here leave two scenes after
// they enter.
#include <benchmark/benchmark.h>

#include <memory>

#include "presentation/tests/document_fixture.h"

using namespace pres_test;

namespace {

struct BigShow {
    PresentationHolder holder;
    VQPresentation& p = *holder;

    explicit BigShow(int scenes) {
        VQPresentationSection* branchAct = p.AddNewSection();
        branchAct->AddNewPoint();
        branchAct->AddNewPoint();
        VQPresentationLayout* last = nullptr;
        int actor = 1;
        for (int made = 0; made < scenes;) {
            VQPresentationSection* act = p.AddNewSection();
            for (int i = 0; i < 20 && made < scenes; ++i, ++made) {
                VQPresentationPoint* scene = act->AddNewPoint();
                // Ten actions: four actors enter, the four that entered two scenes
                // earlier leave, and two of those on the stage move; the stage holds
                // about a dozen actors at every scene, as a real show does.
                for (int k = 0; k < 4; ++k) AddAction(p, scene, actor + k, u"VQAddActor", 100 * k, 400);
                for (int k = 0; k < 4; ++k)
                    if (actor - 8 + k > 0) AddAction(p, scene, actor - 8 + k, u"VQRemoveActor", 50 * k, 300);
                    else AddAction(p, scene, actor + k, u"VQTransformActor", 50 * k, 300);
                for (int k = 0; k < 2; ++k) AddAction(p, scene, actor - 4 + k > 0 ? actor - 4 + k : actor + k,
                                                      u"VQTransformActor", 500, 250);
                actor += 4;
            }
            VQPresentationLayout* layout = nullptr;
            if (!last) {
                layout = p.CreateLayout(act, true);
                p.SetRootLayout(layout);
            } else {
                layout = last->AppendChildForSection(act);
            }
            if (act->GetPointCount() >= 5) layout->AddNewLayoutToContext(act->GetPointAt(4), branchAct);
            last = layout;
        }
        p.RebuildPlaybackChain();
    }
};

void BM_SaveDocument(benchmark::State& state) {
    BigShow show(int(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) bytes = SaveDocument(show.p).size();
    state.counters["bytes"] = double(bytes);
}

void BM_LoadDocument(benchmark::State& state) {
    BigShow show(int(state.range(0)));
    Bytes stored = SaveDocument(show.p);
    for (auto _ : state) {
        PresentationHolder loaded;
        LoadDocument(*loaded, stored);
        benchmark::DoNotOptimize(loaded->GetHeadPoint());
    }
}

void BM_SavePlayback(benchmark::State& state) {
    BigShow show(int(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) bytes = SavePlayback(show.p).size();
    state.counters["bytes"] = double(bytes);
}

void BM_LoadPlayback(benchmark::State& state) {
    BigShow show(int(state.range(0)));
    Bytes stored = SavePlayback(show.p);
    for (auto _ : state) {
        PresentationHolder loaded;
        LoadPlayback(*loaded, stored);
        benchmark::DoNotOptimize(loaded->GetHeadPoint());
    }
}

void BM_RebuildChain(benchmark::State& state) {
    BigShow show(int(state.range(0)));
    for (auto _ : state) {
        show.p.RebuildPlaybackChain();
        benchmark::DoNotOptimize(show.p.GetHeadPoint());
    }
}

}  // namespace

BENCHMARK(BM_SaveDocument)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDocument)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePlayback)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPlayback)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildChain)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
