// Sorted insertion into one folder, as an import of thousands of symbols does it: the
// children come in the dictionary's order (here shuffled) inside one undo step. The
// index of the folder's children against the plain form (the list's walks), at 1,250,
// 5,000 and 20,000 children; the plain form grows with the square of the count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "assets/core/VQAssetChildIndex.h"
#include "assets/core/VQCAsset.h"
#include "foundation/undo/VQUndoHistory.h"
#include "foundation/undo/VQUndoManager.h"

namespace {

VQCAsset* NewAsset(const VQString& name) {
    auto* asset = new VQCAsset;
    asset->SetRefCounted();
    asset->AddRef();
    asset->SetName(name.c_str());
    return asset;
}

void AddChildren(benchmark::State& state, int threshold) {
    const int count = int(state.range(0));
    std::vector<VQString> names;
    for (int i = 0; i < count; ++i) names.push_back(VQString::Formatted(u"Symbol %06d", i * 7919 % 1000003));
    std::shuffle(names.begin(), names.end(), std::mt19937(7));
    const int saved = VQAssetChildIndex::SetThreshold(threshold);
    for (auto _ : state) {
        state.PauseTiming();
        VQUndoHistory history;
        history.Activate();
        VQCAsset* folder = NewAsset(u"Movie Clips");
        std::vector<VQCAsset*> children;
        for (const VQString& name : names) children.push_back(NewAsset(name));
        state.ResumeTiming();
        {
            VQUndoTransaction import(u"Import");
            for (VQCAsset* child : children) folder->AddChild(child, true);
        }
        state.PauseTiming();
        for (VQCAsset* child : children) child->Release();
        folder->Release();
        history.Deactivate();
        state.ResumeTiming();
    }
    VQAssetChildIndex::SetThreshold(saved);
    state.SetComplexityN(count);
}

void BM_AddChildrenIndexed(benchmark::State& state) { AddChildren(state, VQAssetChildIndex::GetThreshold()); }
void BM_AddChildrenPlain(benchmark::State& state) { AddChildren(state, INT_MAX); }

}  // namespace

BENCHMARK(BM_AddChildrenIndexed)->Arg(1250)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_AddChildrenPlain)->Arg(1250)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
