// Importing a movie of many symbols into a theme: the merge, the classification of
// every symbol in the analysis renderer, the best frame of every movie clip and its
// preview. 125, 500, 2,000 and 8,000 symbols show how the cost grows. The previews render
// on the importing thread alone: raster workers waiting for bands would add processor
// time that grows with the machine's load, not with the symbols.
//
// Besides the time, each size reports the processor time of the whole process (previews
// are packed on a thread of their own), what the imported theme costs in memory and in a
// save: the heap the import left in use and the resident memory it added, per symbol, and
// the time and size of storing the theme afterwards (not part of the timed import).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <time.h>
#include <unistd.h>

#include "assets/theme/VQCAssetTheme.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "render/raster/VQRasterWorkers.h"
#include "foundation/undo/VQUndoHistory.h"

namespace {

namespace fs = std::filesystem;

// A movie of that many exported sprites, each a shape that grows over three frames and
// stands still from the fourth; built once per size.
fs::path SymbolMovie(int symbols) {
    const fs::path folder = fs::temp_directory_path() / ("bench-asset-import-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path movie = folder / ("symbols" + std::to_string(symbols) + ".swf");
    if (fs::exists(movie)) return movie;
    const fs::path description = folder / ("symbols" + std::to_string(symbols) + ".movie");
    {
        std::ofstream out(description);
        out << "movie size=640x480 rate=24 background=#FFFFFF version=8\n"
               "shape Box\n    fill solid #3A5A80\n    path fill=1 \"M-20 -20 H20 V20 H-20 Z\"\n";
        for (int i = 0; i < symbols; ++i) {
            out << "sprite Clip" << i << " frames=4\n"
                << "    frame 1\n        place Box depth=1 scale=" << 1 + i % 3 << "\n"
                << "    frame 2\n        move depth=1 scale=2\n"
                << "    frame 3\n        move depth=1 scale=3\n"
                << "    frame 4\n        script \"stop();\"\n"
                << "export Clip" << i << "\n";
        }
        out << "frame 1\n    script \"stop();\"\n";
    }
    const std::string command = std::string(VQ_SWFBUILD) + " -o '" + movie.string() + "' '" + description.string() + "'";
    if (std::system(command.c_str()) != 0) return {};
    return movie;
}

// The heap in use (glibc's count, small blocks and mapped ones).
double HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// The process's resident memory in bytes.
double Resident() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(::sysconf(_SC_PAGESIZE));
}

// Processor time of the whole process (the importing thread and any helper threads).
double ProcessSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Stores the theme as a save does (into memory); the bytes written.
size_t StoreTheme(VQCAssetTheme& theme) {
    VQMemoryFile file(1 << 20);
    VQArchive archive(&file, VQArchive::store);
    archive.WriteObject(&theme);
    archive.Close();
    return size_t(file.GetLength());
}

void BM_ImportSymbolMovie(benchmark::State& state) {
    InitRasterWorkers(1);
    const fs::path movie = SymbolMovie(int(state.range(0)));
    if (movie.empty()) {
        state.SkipWithError("swfbuild failed");
        return;
    }
    const VQString path = VQString::FromUtf8(movie.string());
    const VQString themeFile = VQString::FromUtf8((movie.parent_path() / "theme.vqct").string());
    const double symbols = double(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        VQUndoHistory history;
        history.Activate();
        auto* theme = new VQCAssetTheme;
        theme->SetRefCounted();
        theme->AddRef();
        theme->Initialize();
        theme->SetBasePath(themeFile);
        const double heapBefore = HeapInUse();
        const double residentBefore = Resident();
        const double processBefore = ProcessSeconds();
        state.ResumeTiming();
        const bool imported = theme->ImportSourceFile(path, 2, nullptr, nullptr, false, false);
        state.PauseTiming();
        state.counters["process_cpu_s"] = ProcessSeconds() - processBefore;
        if (!imported) state.SkipWithError("the import failed");
        state.counters["heap_per_symbol"] = (HeapInUse() - heapBefore) / symbols;
        state.counters["resident_per_symbol"] = (Resident() - residentBefore) / symbols;
        const auto storeStart = std::chrono::steady_clock::now();
        state.counters["stored_bytes"] = double(StoreTheme(*theme));
        state.counters["store_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - storeStart).count();
        theme->Release();
        history.Deactivate();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    ShutdownRasterWorkers();
}
// One import a size: a later import of the same size reuses the memory the earlier one
// freed (every symbol keeps a preview picture), which would flatter the small sizes.
BENCHMARK(BM_ImportSymbolMovie)->Arg(125)->Arg(500)->Arg(2000)->Arg(8000)->Iterations(1)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
