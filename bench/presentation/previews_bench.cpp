// RenderPreviews of a whole chain on the sample theme: every scene's preview (and the act
// strips) drawn from an empty set, for presentations of 200 and 2,000 scenes in acts of
// 20 scenes. Each scene brings two panels on and takes the two of the scene before last
// off, so about four panels stand on the stage at every scene, as in a real show. Run
// both sizes to see how the cost grows with the chain.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "player/core/VQMovieDictionary.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/testing/VQPresentationHarness.h"
#include "presentation/tests/document_fixture.h"
#include "render/raster/VQRasterWorkers.h"
#include "swf/core/VQRenderDictionary.h"

using pres_test::AddAction;
using pres_test::PresentationHolder;

namespace {

VQRenderDictionary* BenchReadTheme() {
    return VQReadMovieDictionary(std::string(VQ_THEME_MOVIES) + "/plain.swf");
}

struct PanelShow {
    PresentationHolder holder;
    VQPresentation& p = *holder;

    explicit PanelShow(int scenes) {
        p.UpdatePreviewSize();
        VQPresentationLayout* last = nullptr;
        int actor = 1;
        for (int made = 0; made < scenes;) {
            VQPresentationSection* act = p.AddNewSection();
            for (int i = 0; i < 20 && made < scenes; ++i, ++made) {
                VQPresentationPoint* scene = act->AddNewPoint();
                for (int k = 0; k < 2; ++k) {
                    VQPresentationPointAction* add = AddAction(p, scene, actor + k, u"VQAddActor", 0, 0);
                    add->SetSymbolName(u"PlainPanel");
                    add->SetPosition((100 + 150 * ((actor + k) % 5)) * 20, (100 + 100 * ((actor + k) % 4)) * 20);
                    if (actor - 4 + k > 0) AddAction(p, scene, actor - 4 + k, u"VQRemoveActor", 0, 0);
                }
                actor += 2;
            }
            VQPresentationLayout* layout = nullptr;
            if (!last) {
                layout = p.CreateLayout(act, true);
                p.SetRootLayout(layout);
            } else {
                layout = last->AppendChildForSection(act);
            }
            last = layout;
        }
        p.RebuildPlaybackChain();
    }
};

void BM_RenderPreviewsOfTheChain(benchmark::State& state) {
    InitRasterWorkers(1);
    PanelShow show(int(state.range(0)));
    VQPresentationRenderer renderer;
    VQRenderDictionary* theme = BenchReadTheme();
    if (!theme) {
        state.SkipWithError("the sample theme is missing");
        return;
    }
    renderer.SetMovieBounds(VQRect(0, 0, 16000, 12000));
    renderer.SetViewRect(VQRect(0, 0, 800, 600), false);
    renderer.OpenMovie(theme, 24 << 8);
    theme->Release();
    renderer.SetPresentation(&show.p);
    int rendered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        show.p.InvalidateActorPreviews(-1, true);
        state.ResumeTiming();
        rendered = show.p.RenderPreviews(&renderer, false, false);
        benchmark::DoNotOptimize(rendered);
    }
    state.counters["previews"] = rendered;
    // Seconds a preview takes (the run's time over the previews it drew).
    state.counters["per_preview"] = benchmark::Counter(double(rendered) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    renderer.SetPresentation(nullptr);
}
BENCHMARK(BM_RenderPreviewsOfTheChain)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
