// The Designer's file and output history at the sizes a theme author meets.
//
//   BM_OpenDesign200          open a .vqcd of 200 design elements (the open analyses them)
//   BM_PublishDesign200       publish that design as a .vqct
//   BM_OpenAnalysePublish200  both, as the batch pass does for each design
//   BM_OutputAppend100k       100,000 trace reports appended to one line list
//   BM_OutputScroll100k       that list scrolled in its text window: to the top, page by
//                             page to the end, and to the top again; each step paints
//                             the visible lines as the window does (time per step, and
//                             the list's heap)
//   BM_NewDesign              a new design (the support elements read from the program)
//   BM_PublishForStudio200    Publish for Studio: the design's .vqct into a Themes folder
//   BM_ProgramStartBatch      the program started and ended without a window (/D2T over an
//                             empty Themes folder): its start-up without the toolkit
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/theme/VQCAssetTheme.h"
#include "designer/document/VQDesignerDoc.h"
#include "designer/output/VQAppOutputLineList.h"
#include "designer/output/VQAppTextWindowState.h"
#include "foundation/undo/VQUndoManager.h"
#include "player/core/VQMovieDictionary.h"
#include "studio/document/theme/VQThemeFile.h"
#include "swf/core/VQRenderDefinition.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"

namespace {

constexpr int kElements = 200;

std::string BenchFolder() {
    static const std::string folder = [] {
        const std::string path = "/tmp/bench_designer_" + std::to_string(getpid()) + "/";
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// The sample theme movie with its first exported clip copied under new export names until
// the theme holds kElements exported design elements; saved once as a design.
const std::string& Design200() {
    static const std::string path = [] {
        std::ifstream in(std::string(VQ_THEME_MOVIES_DIR) + "/plain.swf", std::ios::binary);
        const std::vector<uint8_t> movie{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        VQRenderDictionary* dictionary = VQNewMovieDictionary();
        VQRenderSWFFilter reader;
        reader.LoadMemory(movie.data(), uint32_t(movie.size()), -1, nullptr, dictionary, dictionary->GetRootSprite(),
                          false);
        int32_t model = -1, nextId = 1;
        dictionary->ForEachDefinition([&](int32_t id, VQRenderDefinition*) { nextId = std::max(nextId, id + 1); });
        dictionary->ForEachName([&](const VQString&, int32_t id) {
            if (model < 0 && id > 0) model = id;
        });
        for (int added = dictionary->GetNameCount(); added < kElements && model > 0; ++added, ++nextId) {
            VQRenderDefinition* clone = dictionary->GetDefinition(model)->Clone();
            clone->SetId(nextId);
            clone->SetDictionary(dictionary);
            dictionary->SetDefinition(nextId, clone);
            dictionary->SetExportName(VQString::Formatted(u"BenchElement%d", added), nextId);
        }
        VQDocumentContents contents;
        contents.theme = VQThemeFile::NewThemeFromMovie(*dictionary, VQString(u"Bench"));
        dictionary->Release();
        contents.library = VQNewHeld<VQCAssetPresentation>();
        contents.presentation = VQNewHeld<VQCPresentation>();
        VQDocumentHost host;
        VQDesignerDoc doc(host);
        doc.TakeContents(contents);
        doc.GetTheme()->Refresh(doc.GetTheme(), -1);
        const VQString target = VQString::FromUtf8(BenchFolder() + "bench.vqcd");
        doc.DoSave(&target, true);
        return BenchFolder() + "bench.vqcd";
    }();
    return path;
}

void BM_OpenDesign200(benchmark::State& state) {
    const VQString path = VQString::FromUtf8(Design200());
    VQDocumentHost host;
    for (auto _ : state) {
        VQDesignerDoc doc(host);
        if (!doc.OnOpenDocument(path)) state.SkipWithError("the design does not open");
        benchmark::DoNotOptimize(doc.GetTheme());
    }
}
BENCHMARK(BM_OpenDesign200)->Unit(benchmark::kMillisecond);

void BM_PublishDesign200(benchmark::State& state) {
    VQDocumentHost host;
    VQDesignerDoc doc(host);
    if (!doc.OnOpenDocument(VQString::FromUtf8(Design200()))) state.SkipWithError("the design does not open");
    const VQString out = VQString::FromUtf8(BenchFolder() + "bench.vqct");
    VQString error;
    for (auto _ : state)
        if (!doc.PublishTheme(out, error)) state.SkipWithError("the theme is not published");
}
BENCHMARK(BM_PublishDesign200)->Unit(benchmark::kMillisecond);

void BM_OpenAnalysePublish200(benchmark::State& state) {
    const VQString path = VQString::FromUtf8(Design200());
    const VQString out = VQString::FromUtf8(BenchFolder() + "bench.vqct");
    VQDocumentHost host;
    VQString error;
    for (auto _ : state) {
        VQDesignerDoc doc(host);
        if (!doc.OnOpenDocument(path) || !doc.PublishTheme(out, error)) state.SkipWithError("open or publish failed");
    }
}
BENCHMARK(BM_OpenAnalysePublish200)->Unit(benchmark::kMillisecond);

void BM_OutputAppend100k(benchmark::State& state) {
    for (auto _ : state) {
        VQAppOutputLineList list;
        for (int i = 0; i < 100000; ++i) list.Append(u"Sequence Action Complete: VQAddActor (PlainTitleActor)\n", 0x80);
        benchmark::DoNotOptimize(list.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_OutputAppend100k)->Unit(benchmark::kMillisecond);

// The heap in use (glibc's count, small blocks and mapped ones).
double HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// What the window does for each scroll step: the bar's code, then the visible lines'
// texts and colours fetched for drawing. The bytes fetched, so nothing is optimised away.
size_t PaintVisible(const VQAppOutputLineList& list, const VQAppTextWindowState& window) {
    int32_t first = 0, end = 0;
    window.GetPaintRange(first, end);
    size_t bytes = 0;
    for (int32_t line = first; line < end; ++line)
        bytes += list.GetText(line).ToUtf8().size() + list.GetLine(line).colour;
    return bytes;
}

void BM_OutputScroll100k(benchmark::State& state) {
    const double heapBefore = HeapInUse();
    VQAppOutputLineList list;
    for (int i = 0; i < 100000; ++i) list.Append(u"Sequence Action Complete: VQAddActor (PlainTitleActor)\n", 0x80);
    const double listBytes = HeapInUse() - heapBefore;
    // "Courier New" 14 pixels high: 8 x 14 per character; a pane of 1,000 x 300 pixels.
    constexpr int32_t kCharWidth = 8, kLineHeight = 14;
    VQAppTextWindowState window(kCharWidth, kLineHeight,
                                [](const VQAppOutputLine& line, int32_t) { return line.length * kCharWidth; });
    window.Resize(1000, 300);
    window.Attach(&list);
    window.Refresh(true);
    using Bar = VQAppTextWindowState::Bar;
    using Code = VQAppTextWindowState::ScrollCode;
    int64_t steps = 0;
    size_t painted = 0;
    for (auto _ : state) {
        window.Scroll(Bar::vertical, Code::thumbTrack, 0);
        painted += PaintVisible(list, window);
        ++steps;
        while (window.Scroll(Bar::vertical, Code::pageForward)) {
            painted += PaintVisible(list, window);
            ++steps;
        }
        window.Scroll(Bar::vertical, Code::thumbTrack, window.GetScrollBar(Bar::vertical).range);
        painted += PaintVisible(list, window);
        ++steps;
    }
    benchmark::DoNotOptimize(painted);
    state.counters["steps"] = double(steps) / double(state.iterations());
    state.counters["per_step"] =
        benchmark::Counter(double(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["list_heap_MB"] = listBytes / 1e6;
    state.counters["bytes_per_line"] = listBytes / double(list.GetCount());
}
BENCHMARK(BM_OutputScroll100k)->Unit(benchmark::kMillisecond);

void BM_NewDesign(benchmark::State& state) {
    VQDocumentHost host;
    for (auto _ : state) {
        VQDesignerDoc doc(host);
        if (!doc.OnNewDocument()) state.SkipWithError("no new design");
        benchmark::DoNotOptimize(doc.GetTheme());
    }
}
BENCHMARK(BM_NewDesign)->Unit(benchmark::kMillisecond);

void BM_PublishForStudio200(benchmark::State& state) {
    VQDocumentHost host;
    VQDesignerDoc doc(host);
    if (!doc.OnOpenDocument(VQString::FromUtf8(Design200()))) state.SkipWithError("the design does not open");
    const std::string themes = BenchFolder() + "Themes";
    VQString published, error;
    for (auto _ : state)
        if (!doc.PublishForStudio(themes, published, error)) state.SkipWithError("the theme is not published");
}
BENCHMARK(BM_PublishForStudio200)->Unit(benchmark::kMillisecond);

// Wall time of a whole process: the start-up is mostly the dynamic loader and the
// engine's session, which the process's own CPU time would leave out.
void BM_ProgramStartBatch(benchmark::State& state) {
    const std::string folder = BenchFolder() + "program";
    std::filesystem::create_directories(folder + "/Themes");
    const std::string variable = "VQ_DESIGNER_PROGRAM_FOLDER=" + folder;
    std::vector<char*> environment;
    for (char** at = environ; *at; ++at)
        if (std::strncmp(*at, "VQ_DESIGNER_PROGRAM_FOLDER=", 27) != 0) environment.push_back(*at);
    environment.push_back(const_cast<char*>(variable.c_str()));
    environment.push_back(nullptr);
    char program[] = VQ_DESIGNER_PATH;
    char batch[] = "/D2T";
    char* arguments[] = {program, batch, nullptr};
    for (auto _ : state) {
        pid_t child = 0;
        int status = 0;
        if (posix_spawn(&child, program, nullptr, nullptr, arguments, environment.data()) != 0 ||
            waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("the program did not run to a clean end");
    }
}
BENCHMARK(BM_ProgramStartBatch)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
