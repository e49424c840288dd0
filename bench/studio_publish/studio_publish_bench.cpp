// The Studio's publishing of the show of bench/presentation/scale_show.h on the sample
// theme, at 200 and 2,000 scenes: the scene pictures alone (every publish renders them
// once, at the preview base size), and each output written whole through its writer: the
// viewer file, the projector (a 2 MB program), the take-away (its default record, with a
// small and a large picture of every scene) and the SWF with its page. Each should grow
// near linearly; the pictures' share is the first figure.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/presentation/scale_show.h"
#include "player/core/VQMovieDictionary.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/testing/VQPresentationHarness.h"
#include "studio/document/publish/VQPublishDictionary.h"
#include "studio/document/publish/VQPublishFlash.h"
#include "studio/document/publish/VQPublishImage.h"
#include "studio/document/publish/VQPublishTakeAway.h"
#include "studio/document/publish/VQStageRenderer.h"
#include "swf/core/VQRenderDictionary.h"

namespace {

// The show on the sample theme with its stage renderer.
struct PublishBench {
    scale_bench::ScaleShow show;
    VQRenderDictionary* theme = nullptr;
    std::unique_ptr<VQPresentationRenderer> renderer;
    VQPublishContext context;
    std::string folder;

    explicit PublishBench(int scenes) : show(scenes) {
        theme = VQReadMovieDictionary(VQPresentationHarness::ThemePath("plain"));
        if (!theme) return;
        renderer = VQMakeStageRenderer(show.p, theme, 7680, 0);
        context.presentation = show.p;
        context.themeDictionary = theme;
        context.renderer = renderer.get();
        context.frameRate = 7680;
        folder = "/tmp/bench_studio_publish_" + std::to_string(::getpid()) + "/";
        std::filesystem::create_directories(folder);
        // Stand-ins for the programs the projector and the take-away copy.
        std::vector<char> program(2 << 20);
        for (size_t i = 0; i < program.size(); ++i) program[i] = char((i * 2654435761u) >> 13);
        std::ofstream(folder + "program", std::ios::binary).write(program.data(), std::streamsize(program.size()));
    }
    ~PublishBench() {
        renderer.reset();
        if (theme) theme->Release();
        std::filesystem::remove_all(folder);
    }
};

void RunPublish(benchmark::State& state, const std::function<bool(PublishBench&)>& publish) {
    // The first drawing of the process pays for the renderer's caches; one small publish
    // before the timing keeps that out of whichever benchmark runs first. It comes before
    // the benchmark's own show: both use the process's folder, which the small one removes.
    static const bool warmed = [] {
        PublishBench small(20);
        return small.theme && VQPublisher::WriteViewerFile(small.context, small.folder + "warm.vqcv");
    }();
    (void)warmed;
    PublishBench bench(int(state.range(0)));
    if (!bench.theme) {
        state.SkipWithError("the sample theme cannot be read");
        return;
    }
    for (auto _ : state) {
        if (!publish(bench)) {
            state.SkipWithError("the publish failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The pictures as a publish renders them: at the preview base size.
void BM_ScenePictures(benchmark::State& state) {
    RunPublish(state, [](PublishBench& b) {
        const VQRect view = b.renderer->GetViewRect();
        const VQPoint base = b.show.p->GetPreviewBaseSize();
        b.renderer->SetViewRect(VQRect(0, 0, base.x - 1, base.y - 1), false);
        b.show.p->CreatePointPreviews(b.renderer.get(), nullptr, 1.0, 0.0, false);
        b.show.p->FreePointPreviews();
        b.renderer->SetViewRect(view, false);
        return true;
    });
}

void BM_PublishViewerFile(benchmark::State& state) {
    RunPublish(state, [](PublishBench& b) {
        VQPublishFailure failure;
        const bool written = VQPublisher::WriteViewerFile(b.context, b.folder + "show.vqcv", &failure);
        if (!written) std::fprintf(stderr, "%s\n", failure.reason.ToUtf8().c_str());
        return written;
    });
}

void BM_PublishProjector(benchmark::State& state) {
    RunPublish(state, [](PublishBench& b) {
        return VQPublisher::WriteProjectorExecutable(b.context, b.folder + "program", b.folder + "show");
    });
}

void BM_PublishTakeAway(benchmark::State& state) {
    RunPublish(state, [](PublishBench& b) {
        const bool written = VQPublishTakeAway::PublishWayfoldExecutable(b.context, b.folder + "program",
                                                                         b.folder + "program", b.folder + "take");
        b.show.p->FreePointPreviews();
        return written;
    });
}

void BM_PublishSwf(benchmark::State& state) {
    RunPublish(state, [](PublishBench& b) { return VQPublishFlash::WriteFlashMovie(b.context, b.folder + "show.swf"); });
}

}  // namespace

BENCHMARK(BM_ScenePictures)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PublishViewerFile)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PublishProjector)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PublishTakeAway)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PublishSwf)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
