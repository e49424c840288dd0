// N new acts added one after another, with an act-name format that has no number (the
// acts are numbered after its text) and with one that has. Run with N = 800 and 8,000:
// every name is found in one walk over the acts, so the time per act grows with the
// acts already there (the name-ordered list's insertion walks them too), not with the
// names tried.
#include <benchmark/benchmark.h>

#include "presentation/document/VQPresentation.h"
#include "presentation/section/VQPresentationLists.h"

namespace {

void AddActs(benchmark::State& state, const char16_t* format) {
    const int acts = int(state.range(0));
    for (auto _ : state) {
        auto* p = new VQPresentation;
        p->SetRefCounted();
        p->AddRef();
        p->SetActNameFormat(VQString(format));
        for (int i = 0; i < acts; ++i) benchmark::DoNotOptimize(p->AddNewSection());
        state.PauseTiming();
        p->Release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * acts);
}

void BM_AddActsWithoutANumberInTheFormat(benchmark::State& state) { AddActs(state, u"Act"); }
void BM_AddActsWithANumberInTheFormat(benchmark::State& state) { AddActs(state, u"Act %d"); }

}  // namespace

BENCHMARK(BM_AddActsWithoutANumberInTheFormat)->Arg(800)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddActsWithANumberInTheFormat)->Arg(800)->Arg(8000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
