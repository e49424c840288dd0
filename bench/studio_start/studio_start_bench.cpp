// The Studio's start page and its first stage picture, without a display: the start page
// of eight recent presentations (each 200 scenes of the scale show on the sample theme)
// read and drawn as the frame's view shows it, and a 2,000-scene presentation opened
// from the page to its first stage picture (the document read, its stage laid out in the
// document's view of a 1000 x 600 client area and drawn once).
//
// Each benchmark does its work once before it is timed, as the document benchmarks do.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/theme/VQCAssetTheme.h"
#include "bench/document/bench_document_host.h"
#include "bench/presentation/scale_show.h"
#include "player/core/VQMovieDictionary.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/studio/VQCPresentation.h"
#include "presentation/testing/VQPresentationHarness.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/theme/VQThemeFile.h"
#include "studio/shell/frame/VQThemeViewLayout.h"
#include "studio/shell/looks/VQLookSurface.h"
#include "studio/shell/startpage/VQRecentFileList.h"
#include "studio/shell/startpage/VQStartPage.h"
#include "studio/shell/startpage/VQStartPageView.h"
#include "swf/core/VQRenderDictionary.h"

namespace {

using bench_document::BenchHost;

// A folder of this run with the sample theme file and saved presentations of the scale show.
struct StartBench {
    std::string folder;
    BenchHost host;
    StartBench() {
        folder = "/tmp/bench_studio_start_" + std::to_string(getpid()) + "/";
        std::filesystem::create_directories(folder);
        host.themes.path = folder + "sample.vqct";
        bench_document::WritePlainThemeFile(host.themes.path);
    }
    ~StartBench() { std::filesystem::remove_all(folder); }
    // A presentation of the scale show saved at folder/name.
    std::string Save(const std::string& name, int scenes) {
        VQAppThemeDoc doc(host);
        VQDocumentContents contents;
        VQThemeFile::Read(VQString::FromUtf8(host.themes.path), false, contents);
        contents.library = VQNewHeld<VQCAssetPresentation>();
        scale_bench::ScaleShow show(scenes);
        {
            VQUndoRecordingSuspender quiet;
            contents.presentation = VQNewHeld<VQCPresentation>();
            contents.presentation->AdoptContentOf(*show.p);
            contents.presentation->SetOperatingMode(11);
        }
        doc.TakeContents(contents);
        const std::string path = folder + name;
        if (!doc.OnSaveDocument(VQString::FromUtf8(path))) return {};
        return path;
    }
};

void BM_StartPageOfEightRecent(benchmark::State& state) {
    StartBench bench;
    VQRecentFileList list;
    for (int i = 0; i < 8; ++i) {
        const std::string path = bench.Save("show" + std::to_string(i) + ".vqcs", 200);
        if (path.empty()) state.SkipWithError("a save failed");
        list.Add(path);
    }
    VQStartPage page(list);
    VQStartPageView view(page);
    VQLookSurface surface(1000, 600);
    const auto show = [&] {
        page.Refresh();
        view.Draw(surface, VQRect(0, 0, 1000, 600));
    };
    show();
    for (auto _ : state) show();
    if (page.GetEntries().size() != 8 || !page.GetEntries().front().CanOpen()) state.SkipWithError("entries missing");
}

void BM_OpenToFirstStagePicture(benchmark::State& state) {
    StartBench bench;
    const std::string path = bench.Save("large.vqcs", int(state.range(0)));
    if (path.empty()) state.SkipWithError("the save failed");
    const auto open = [&] {
        auto doc = std::make_unique<VQAppThemeDoc>(bench.host);
        if (!doc->OnOpenDocument(VQString::FromUtf8(path)) || !doc->GetRenderer()) {
            state.SkipWithError("the open failed");
            return doc;
        }
        VQPresentationRenderer& renderer = *doc->GetRenderer();
        const VQRect movie = renderer.GetMovieFrameRect();
        const std::optional<VQRect> stage = VQThemeViewLayout::StageRect(
            1000, 600, movie.right - movie.left, movie.bottom - movie.top);
        if (stage) renderer.SetViewRect(VQRect(0, 0, stage->right - stage->left, stage->bottom - stage->top), true);
        renderer.Tick(renderer.GetTime(), true);
        return doc;
    };
    open();
    for (auto _ : state) {
        std::unique_ptr<VQAppThemeDoc> doc = open();
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_StartPageOfEightRecent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenToFirstStagePicture)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
