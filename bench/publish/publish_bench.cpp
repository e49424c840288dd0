// Publishing: the published classes of a straight line of scenes, each with a text
// action, generated into a movie dictionary; and the show of scale_show.h published as a
// movie of the sample theme (its classes generated and the movie written) and as the
// players' form of a viewer file. Run at 200, 2,000 and 20,000 scenes: each should grow
// near linearly.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/presentation/scale_show.h"
#include "player/core/VQMovieDictionary.h"
#include "presentation/testing/VQPresentationHarness.h"
#include "swf/movie/VQRenderSWFFilter.h"

#include "foundation/uniqueid/VQUniqueID.h"
#include "player/text/VQRenderActionTextFormatBlockList.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/data/VQActionTextFieldData.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/publish/VQSceneCodeGenerator.h"
#include "presentation/section/VQPresentationLists.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {

VQPresentationPlaybackPoint* MakeLine(int scenes) {
    VQPresentationPlaybackPoint* head = nullptr;
    VQPresentationPlaybackPoint* last = nullptr;
    for (int i = 0; i < scenes; ++i) {
        VQUniqueID id;
        auto* point = VQPresentationPlaybackPoint::ConstructWithId(id, last);
        auto* action = new VQPresentationPointAction(i, i, VQString(u"VQAddActor"), nullptr, nullptr);
        action->SetRefCounted();
        auto* text = new VQActionTextFieldData;
        text->SetName(u"mTitle");
        VQRenderActionTextFormatBlockList runs;
        runs.text = VQString::FromUtf8("Scene " + std::to_string(i) + ": d\xC3\xA9j\xC3\xA0 vu, gr\xC3\xBC\xC3\x9F" "e");
        runs.AddBlock()->end = runs.text.GetLength();
        text->SetTextFormat(runs);
        action->AddActionData(text);
        point->GetActions()->AddHead(action);
        if (last) last->SetNext(point);
        else head = point;
        last = point;
    }
    return head;
}

// The classes of the line generated into a new dictionary with only a root sprite.
void GenerateIntoNewDictionary(VQPresentationPlaybackPoint& head) {
    auto* dictionary = new VQRenderDictionary;
    dictionary->SetRefCounted();
    dictionary->AddRef();
    auto* root = new VQRenderSpriteDef(VQRenderDictionary::kRootId, 1, dictionary);
    root->SetRefCounted();
    dictionary->SetDefinition(VQRenderDictionary::kRootId, root);
    benchmark::DoNotOptimize(VQSceneCodeGenerator::GenerateSceneClass(head, dictionary));
    dictionary->ReleaseAll();
    dictionary->Release();
}

// Each benchmark works once before it is timed, so that a size timed once pays no more
// for the process's fresh memory than the sizes timed many times.
void BM_GenerateSceneClasses(benchmark::State& state) {
    std::unique_ptr<VQPresentationPlaybackPoint> head(MakeLine(int(state.range(0))));
    GenerateIntoNewDictionary(*head);
    for (auto _ : state) GenerateIntoNewDictionary(*head);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GenerateSceneClasses)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The sample theme with the show's classes, written as a movie file.
// The sample theme's dictionary, or null when the theme cannot be read.
VQRenderDictionary* ReadSampleTheme() { return VQReadMovieDictionary(VQPresentationHarness::ThemePath("plain")); }

// The show's classes generated into the theme and the movie written; false when no
// classes were generated.
bool PublishInto(VQPresentation& presentation, VQRenderDictionary* dictionary, const std::string& path) {
    if (VQSceneCodeGenerator::GenerateSceneCode(presentation, dictionary) != VQSceneCodeGenerator::kGenerated)
        return false;
    VQRenderSWFFilter writer;
    return writer.SaveFile(VQString::FromUtf8(path), dictionary, 0xFFFFFFFF, VQRect(0, 0, 16000, 12000), false,
                           false);
}

void BM_PublishMovie(benchmark::State& state) {
    scale_bench::ScaleShow show(int(state.range(0)));
    const std::string path = "/tmp/bench_publish_" + std::to_string(::getpid()) + ".swf";
    VQRenderDictionary* dictionary = ReadSampleTheme();
    if (!dictionary || !PublishInto(*show.p, dictionary, path)) state.SkipWithError("the sample theme does not publish");
    if (dictionary) dictionary->Release();
    for (auto _ : state) {
        state.PauseTiming();
        dictionary = ReadSampleTheme();
        state.ResumeTiming();
        if (dictionary) PublishInto(*show.p, dictionary, path);
        state.PauseTiming();
        if (dictionary) dictionary->Release();
        state.ResumeTiming();
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_PublishMovie)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The players' form a viewer file carries.
void BM_PublishPlayersForm(benchmark::State& state) {
    scale_bench::ScaleShow show(int(state.range(0)));
    size_t bytes = scale_bench::StorePlayback(*show.p).size();
    for (auto _ : state) bytes = scale_bench::StorePlayback(*show.p).size();
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_PublishPlayersForm)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
