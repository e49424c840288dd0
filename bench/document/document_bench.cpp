// The presentation document at 200, 2,000 and 20,000 scenes (the show of
// bench/presentation/scale_show.h on the sample theme): a save, which publishes the
// image the file carries; a save after one scene changed, as the author waits for it;
// the publish part alone; the rest of the save alone (with an image made beforehand);
// and an open, whose theme is read from an installed theme file.
//
// Each benchmark does its work once before it is timed, as the scale benchmarks do: the
// larger shows are timed once or twice, and a first run also pays for the process's fresh
// memory (page faults that a virtual machine makes costly), which the many runs of the
// smaller shows share out; without it 2,000 scenes looked 28 times as slow as 200.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/theme/VQCAssetTheme.h"
#include "bench/document/bench_document_host.h"
#include "bench/presentation/scale_show.h"
#include "player/core/VQMovieDictionary.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/testing/VQPresentationHarness.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/publish/VQPublishImage.h"
#include "studio/document/theme/VQThemeFile.h"
#include "swf/core/VQRenderDictionary.h"

namespace {

using bench_document::BenchHost;

// A document whose save may take a published image made beforehand, so that the rest
// of the save is timed alone.
class BenchDocument : public VQAppThemeDoc {
public:
    using VQAppThemeDoc::VQAppThemeDoc;
    bool reuseImage = false;
    VQCompressedImage image;

protected:
    bool BuildPublishedImage(VQCompressedImage& out) override {
        if (!reuseImage) return VQAppThemeDoc::BuildPublishedImage(out);
        out = image;
        return true;
    }
};

// A folder of this run with the sample theme file, and a document of the scale show.
struct DocumentBench {
    std::string folder;
    BenchHost host;
    std::unique_ptr<BenchDocument> doc;
    explicit DocumentBench(int scenes) {
        folder = "/tmp/bench_document_" + std::to_string(getpid()) + "/";
        std::filesystem::create_directories(folder);
        host.themes.path = folder + "sample.vqct";
        bench_document::WritePlainThemeFile(host.themes.path);

        doc = std::make_unique<BenchDocument>(host);
        VQDocumentContents contents;
        VQThemeFile::Read(VQString::FromUtf8(host.themes.path), false, contents);
        contents.library = VQNewHeld<VQCAssetPresentation>();
        scale_bench::ScaleShow show(scenes);
        {
            VQUndoRecordingSuspender quiet;
            contents.presentation = VQNewHeld<VQCPresentation>();
            contents.presentation->AdoptContentOf(*show.p);
        }
        doc->TakeContents(contents);
    }
    ~DocumentBench() {
        doc.reset();
        std::filesystem::remove_all(folder);
    }
    VQString DocPath() const { return VQString::FromUtf8(folder + "show.vqcs"); }
};

void BM_DocumentSave(benchmark::State& state) {
    DocumentBench bench(int(state.range(0)));
    if (!bench.doc->OnSaveDocument(bench.DocPath())) state.SkipWithError("the save failed");
    for (auto _ : state)
        if (!bench.doc->OnSaveDocument(bench.DocPath())) state.SkipWithError("the save failed");
    state.counters["bytes"] = double(std::filesystem::file_size(bench.DocPath().ToUtf8()));
}

// The save as the author waits for it: between two saves one scene in the middle of the
// main line changes (an actor of it moves by a pixel, back and forth), so the save draws
// that scene's picture and those of the scenes the actor stays on, and keeps the others.
void BM_DocumentSaveAfterAnEdit(benchmark::State& state) {
    DocumentBench bench(int(state.range(0)));
    VQPresentationPlaybackPoint* scene = bench.doc->GetPresentation()->GetHeadPoint();
    for (int64_t i = state.range(0) / 2; i > 0 && scene && scene->GetNext(); --i) scene = scene->GetNext();
    if (!scene || !scene->GetActions() || scene->GetActions()->IsEmpty()) {
        state.SkipWithError("no scene to change");
        return;
    }
    auto* action = static_cast<VQPresentationPointAction*>(scene->GetActions()->GetHead());
    int step = 1;
    const auto edit = [&] {
        VQUndoRecordingSuspender quiet;
        action->OffsetPositionPixels(step, 0);
        step = -step;
    };
    if (!bench.doc->OnSaveDocument(bench.DocPath())) state.SkipWithError("the save failed");
    edit();
    if (!bench.doc->OnSaveDocument(bench.DocPath())) state.SkipWithError("the save failed");
    int drawn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        edit();
        state.ResumeTiming();
        if (!bench.doc->OnSaveDocument(bench.DocPath())) state.SkipWithError("the save failed");
        drawn = bench.doc->GetPresentation()->GetScenePictures().GetDrawnCount();
    }
    state.counters["drawn"] = double(drawn);
    state.counters["bytes"] = double(std::filesystem::file_size(bench.DocPath().ToUtf8()));
}

// The save without its publish: the image is made once, before the timing.
void BM_DocumentSaveRest(benchmark::State& state) {
    DocumentBench bench(int(state.range(0)));
    const VQPublishSource source{bench.doc->GetTheme()->GetDictionary(),
                                 bench.doc->GetPresentation()->GetBackgroundColor(),
                                 int32_t(bench.doc->GetTheme()->GetFrameRate()), bench.doc->GetPresentation()};
    if (!VQPublisher::CompressPublishImage(source, bench.doc->image)) state.SkipWithError("the image failed");
    bench.doc->reuseImage = true;
    if (!bench.doc->OnSaveDocument(bench.DocPath())) state.SkipWithError("the save failed");
    for (auto _ : state)
        if (!bench.doc->OnSaveDocument(bench.DocPath())) state.SkipWithError("the save failed");
}

void BM_DocumentPublishPart(benchmark::State& state) {
    DocumentBench bench(int(state.range(0)));
    const VQPublishSource source{bench.doc->GetTheme()->GetDictionary(),
                                 bench.doc->GetPresentation()->GetBackgroundColor(),
                                 int32_t(bench.doc->GetTheme()->GetFrameRate()), bench.doc->GetPresentation()};
    VQCompressedImage image;
    if (!VQPublisher::CompressPublishImage(source, image)) state.SkipWithError("the image failed");
    for (auto _ : state)
        if (!VQPublisher::CompressPublishImage(source, image)) state.SkipWithError("the image failed");
    state.counters["raw"] = double(image.rawSize);
    state.counters["stored"] = double(image.storedSize);
}

void BM_DocumentOpen(benchmark::State& state) {
    DocumentBench bench(int(state.range(0)));
    if (!bench.doc->OnSaveDocument(bench.DocPath())) state.SkipWithError("the save failed");
    auto open = [&] {
        auto opened = std::make_unique<VQAppThemeDoc>(bench.host);
        if (!opened->OnOpenDocument(bench.DocPath())) state.SkipWithError("the open failed");
        return opened;
    };
    open();
    for (auto _ : state) {
        std::unique_ptr<VQAppThemeDoc> opened = open();
        // Closing is not part of the open.
        state.PauseTiming();
        opened.reset();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_DocumentSave)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentSaveAfterAnEdit)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentSaveRest)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentPublishPart)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentOpen)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
