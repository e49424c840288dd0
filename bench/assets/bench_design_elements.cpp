// The analysis of actors: the test actor movie's actors analysed one by one as the
// import does (the element's preview actor made, every sequence function run to its
// report, the slots classified), the classification of one actor's slots alone, and the
// sample theme's seven actors analysed as a theme built from its asset data does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "assets/content/VQCAssetContentContainer.h"
#include "assets/core/VQAssetRenderers.h"
#include "assets/design/VQCAssetDesignElement.h"
#include "assets/design/VQSequenceActionOperations.h"
#include "assets/tests/sample_theme_support.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "player/display/VQPlayerMovieClip.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {

// The table the process starts with: the media assets' own sequence actions.
const VQSequenceActionOperations& MediaActions() {
    static const VQSequenceActionOperations operations = VQGetSequenceActionOperations();
    return operations;
}

// The analysis makes its actions through the table; plain assets stand in for them.
void InstallPlainActions() {
    MediaActions();
    VQSequenceActionOperations operations;
    operations.create = [] {
        auto* action = new VQCAsset;
        action->SetRefCounted();
        action->AddRef();
        return action;
    };
    operations.setDuration = [](VQCAsset*, int32_t) {};
    operations.setMenuPrompt = [](VQCAsset*, const VQString&) {};
    operations.setShortName = [](VQCAsset*, const VQString&) {};
    operations.setParseContainers = [](VQCAsset*, bool) {};
    VQSetSequenceActionOperations(operations);
}

struct Theme {
    VQCAssetTheme* p = new VQCAssetTheme;
    bool loaded = false;
    Theme() {
        p->SetRefCounted();
        p->AddRef();
        p->Initialize();
        VQRenderDictionary* dictionary = p->GetDictionary();
        auto* root = new VQRenderSpriteDef(-1, 0, dictionary);
        root->SetRefCounted();
        dictionary->SetDefinition(-1, root);
        const std::filesystem::path movie = std::filesystem::path(VQ_ASSET_BENCH_MOVIES) / "actors.swf";
        VQRenderSWFFilter filter;
        loaded = filter.LoadFile(VQString::FromUtf8(movie.string()), 1, nullptr, dictionary, root, false);
        if (loaded) p->OnDictionaryLoaded();
    }
    ~Theme() { p->Release(); }
};

// One element of the symbol, analysed and dropped again, each iteration.
void AnalyseActor(benchmark::State& state, const char16_t* symbol) {
    InstallPlainActions();
    Theme theme;
    if (!theme.loaded) {
        state.SkipWithError("the actor movie was not built");
        return;
    }
    VQCAsset* actors = theme.p->GetFolder(VQCAssetBase::kActorsSlot);
    for (auto _ : state) {
        auto* element = new VQCAssetDesignElement;
        element->SetRefCounted();
        element->AddRef();
        element->SetName(symbol);
        element->SetSymbolName(VQString(symbol));
        actors->AddChild(element, true);
        benchmark::DoNotOptimize(element->ReadDescriptor(nullptr, false));
        actors->RemoveChild(element);
        element->Release();
    }
}

// Every action of the full actor: about 10 s of movie time in 10 ms ticks.
void BM_AnalyseFullActor(benchmark::State& state) { AnalyseActor(state, u"FullActor"); }
BENCHMARK(BM_AnalyseFullActor)->Unit(benchmark::kMillisecond);

// An actor whose entrance never reports: 30 s of movie time waited out.
void BM_AnalyseSilentActor(benchmark::State& state) { AnalyseActor(state, u"SilentActor"); }
BENCHMARK(BM_AnalyseSilentActor)->Unit(benchmark::kMillisecond);

// A thousand custom actions read (the most one actor may list).
void BM_AnalyseCrowdActor(benchmark::State& state) { AnalyseActor(state, u"CrowdActor"); }
BENCHMARK(BM_AnalyseCrowdActor)->Unit(benchmark::kMillisecond)->Iterations(2);

// The slots of the full actor found again (what an update does for the containers).
void BM_UpdateContainers(benchmark::State& state) {
    InstallPlainActions();
    Theme theme;
    if (!theme.loaded) {
        state.SkipWithError("the actor movie was not built");
        return;
    }
    auto* element = new VQCAssetDesignElement;
    element->SetRefCounted();
    element->AddRef();
    element->SetSymbolName(VQString(u"FullActor"));
    theme.p->GetFolder(VQCAssetBase::kActorsSlot)->AddChild(element, true);
    VQPlayerMovieClip* instance =
        theme.p->GetActorRenderer()->CreateActorPreview(VQString(u"FullActor"), nullptr, nullptr, true);
    VQRenderActionObject hold(instance);
    VQCAssetContentContainer::CreateContentContainers(element, instance);
    for (auto _ : state) VQCAssetContentContainer::UpdateContentContainers(instance, element);
    element->Release();
}
BENCHMARK(BM_UpdateContainers)->Unit(benchmark::kMicrosecond);

// A theme built from the sample theme's asset data: an asset of every symbol, the seven
// actors analysed (their previews drawn too) with the media assets' own sequence actions.
void BM_ReadSampleTheme(benchmark::State& state) {
    VQSetSequenceActionOperations(MediaActions());
    const std::vector<uint8_t> data = sample_theme::SampleThemeAssetData();
    if (data.empty()) {
        state.SkipWithError("the sample theme was not built");
        return;
    }
    int assets = 0;
    for (auto _ : state) {
        auto* theme = new VQCAssetTheme;
        theme->SetRefCounted();
        theme->AddRef();
        std::vector<uint8_t> copy(data);
        VQMemoryFile file(copy.data(), uint32_t(copy.size()), false, 0);
        VQArchive archive(&file, VQArchive::load);
        theme->ReadAssetFile(archive);
        assets = theme->GetDescendantCount();
        theme->Release();
    }
    // The assets made (folders, actors, their actions and containers), to see that the
    // actors were analysed.
    state.counters["assets"] = assets;
}
BENCHMARK(BM_ReadSampleTheme)->Unit(benchmark::kMillisecond);

}  // namespace
