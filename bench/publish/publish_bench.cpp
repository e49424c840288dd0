// Generation time of the published classes of a straight line of scenes, each with a
// text action, into a movie dictionary.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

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

void BM_GenerateSceneClasses(benchmark::State& state) {
    std::unique_ptr<VQPresentationPlaybackPoint> head(MakeLine(int(state.range(0))));
    for (auto _ : state) {
        auto* dictionary = new VQRenderDictionary;
        dictionary->SetRefCounted();
        dictionary->AddRef();
        auto* root = new VQRenderSpriteDef(VQRenderDictionary::kRootId, 1, dictionary);
        root->SetRefCounted();
        dictionary->SetDefinition(VQRenderDictionary::kRootId, root);
        benchmark::DoNotOptimize(VQSceneCodeGenerator::GenerateSceneClass(*head, dictionary));
        dictionary->ReleaseAll();
        dictionary->Release();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GenerateSceneClasses)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
