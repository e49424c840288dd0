// Reading and writing movies: the largest movies of the corpus (as they are, and
// rewritten uncompressed), and two made-up movies of the same size, one of many tiny
// tags and one of a few large ones, to show how much of a read is per-tag work; and
// movies of 5,000 and 50,000 named definitions, whose time per definition shows
// whether reading and writing scale linearly with the dictionary.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Movie {
    Movie() {
        dictionary = new VQRenderDictionary;
        dictionary->SetRefCounted();
        dictionary->AddRef();
        root = new VQRenderSpriteDef(-1, 0, dictionary);
        root->SetRefCounted();
        dictionary->SetDefinition(-1, root);
    }
    ~Movie() { dictionary->Release(); }
    bool Load(const Bytes& bytes) {
        return filter.LoadMemory(bytes.data(), uint32_t(bytes.size()), -1, nullptr, dictionary, root, false);
    }
    Bytes Save(bool compress) {
        VQMemoryFile memory(1 << 20);
        {
            VQArchive archive(&memory, VQArchive::store | VQArchive::swfTagMode);
            VQRenderSWFFilter writer;
            writer.SaveToArchive(archive, dictionary, filter.GetBackgroundColor(), filter.GetFrameRect(), compress,
                                 false);
            archive.Close();
        }
        return Bytes(memory.GetData(), memory.GetData() + memory.GetLength());
    }
    VQRenderDictionary* dictionary;
    VQRenderSpriteDef* root;
    VQRenderSWFFilter filter;
};

uint64_t DeclaredLength(const Bytes& file) {
    return file.size() < 8 ? 0 : uint32_t(file[4] | file[5] << 8 | file[6] << 16 | uint32_t(file[7]) << 24);
}

void BM_Read(benchmark::State& state, Bytes file) {
    for (auto _ : state) {
        auto* movie = new Movie;
        benchmark::DoNotOptimize(movie->Load(file));
        state.PauseTiming();  // freeing the movie is not part of reading it
        delete movie;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * DeclaredLength(file)));
}

void BM_Write(benchmark::State& state, Bytes file, bool compress) {
    Movie movie;
    movie.Load(file);
    size_t written = 0;
    for (auto _ : state) written = movie.Save(compress).size();
    state.SetBytesProcessed(int64_t(state.iterations() * (compress ? DeclaredLength(file) : written)));
}

void PutTag(Bytes& b, int code, const Bytes& body) {
    uint16_t head = uint16_t(code << 6 | 0x3F);
    b.push_back(uint8_t(head));
    b.push_back(uint8_t(head >> 8));
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(body.size() >> (8 * i)));
    b.insert(b.end(), body.begin(), body.end());
}

// An uncompressed movie (SWF 8) of the given tags, ShowFrame and End included.
Bytes MovieOf(const Bytes& tags, uint16_t frames) {
    static const uint8_t kHeader[] = {'F', 'W', 'S', 8, 0, 0, 0, 0, 0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0, 24};
    Bytes movie(sizeof kHeader + 2 + tags.size());
    std::memcpy(movie.data(), kHeader, sizeof kHeader);
    movie[sizeof kHeader] = uint8_t(frames);
    movie[sizeof kHeader + 1] = uint8_t(frames >> 8);
    std::memcpy(movie.data() + sizeof kHeader + 2, tags.data(), tags.size());
    uint32_t length = uint32_t(movie.size());
    for (int i = 0; i < 4; ++i) movie[size_t(4 + i)] = uint8_t(length >> (8 * i));
    return movie;
}

// An uncompressed movie of about 8 MB: tags of the given body size, a frame each 64 tags.
Bytes MadeUpMovie(size_t tagBody) {
    Bytes tags;
    Bytes body(tagBody, 0x07);
    body.back() = 0;
    size_t count = (8u << 20) / (tagBody + 6);
    for (size_t i = 0; i < count; ++i) {
        PutTag(tags, 12, body);  // DoAction
        if (i % 64 == 63) PutTag(tags, 1, {});
    }
    PutTag(tags, 1, {});
    PutTag(tags, 0, {});
    return MovieOf(tags, uint16_t(std::min<size_t>(count / 64 + 1, 65535)));
}

// Definitions 1..count whose bodies the library keeps whole (shapes, when the renderer
// is not linked), then a placement of each.
Bytes DefinedAndPlaced(int count) {
    Bytes tags;
    for (int id = 1; id <= count; ++id) PutTag(tags, 2, {uint8_t(id), uint8_t(id >> 8), 0, 0, 0, 0});
    for (int id = 1; id <= count; ++id) PutTag(tags, 26, {0x02, uint8_t(id), uint8_t(id >> 8), uint8_t(id), uint8_t(id >> 8)});
    return tags;
}

// A movie of many definitions kept whole, each placed once: the writer's dependency
// walk over them.
Bytes KeptWholeDefinitions(int count) {
    Bytes tags = DefinedAndPlaced(count);
    PutTag(tags, 1, {});
    PutTag(tags, 0, {});
    return MovieOf(tags, 1);
}

void PutU16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void PutText(Bytes& b, const std::string& text) {
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
}

std::string SymbolName(int id) { return "symbol_" + std::to_string(id); }

// A movie of count named definitions (kept whole), each placed once, with action
// blocks whose constant pools name every symbol: reading enters every name, writing
// looks every pool entry up by name.
Bytes NamedDefinitions(int count) {
    Bytes tags = DefinedAndPlaced(count);
    Bytes exports;
    PutU16(exports, uint32_t(count));
    for (int id = 1; id <= count; ++id) {
        PutU16(exports, uint32_t(id));
        PutText(exports, SymbolName(id));
    }
    PutTag(tags, 56, exports);
    constexpr int kNamesPerBlock = 100;
    for (int first = 1; first <= count; first += kNamesPerBlock) {
        int last = std::min(count, first + kNamesPerBlock - 1);
        Bytes pool;
        PutU16(pool, uint32_t(last - first + 1));
        for (int id = first; id <= last; ++id) PutText(pool, SymbolName(id));
        Bytes action{0x88};
        PutU16(action, uint32_t(pool.size()));
        action.insert(action.end(), pool.begin(), pool.end());
        action.push_back(0);  // end of the actions
        PutTag(tags, 12, action);
    }
    PutTag(tags, 1, {});
    PutTag(tags, 0, {});
    return MovieOf(tags, 1);
}

// Time per definition: constant when reading and writing scale linearly.
void BM_ReadNamed(benchmark::State& state, Bytes file, int count) {
    BM_Read(state, std::move(file));
    state.counters["per definition"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WriteNamed(benchmark::State& state, Bytes file, int count) {
    BM_Write(state, std::move(file), false);
    state.counters["per definition"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void RegisterAll() {
    namespace fs = std::filesystem;
    std::vector<std::pair<uintmax_t, fs::path>> files;
    std::error_code error;
    if (fs::is_directory(VQ_CORPUS_DIR, error))
        for (const auto& e : fs::recursive_directory_iterator(VQ_CORPUS_DIR, error))
            if (e.is_regular_file() && e.path().extension() == ".swf") files.emplace_back(e.file_size(), e.path());
    std::sort(files.rbegin(), files.rend());
    int taken = 0;
    for (const auto& [size, path] : files) {
        if (taken == 4) break;
        std::ifstream in(path, std::ios::binary);
        Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Movie probe;
        if (!probe.Load(file)) continue;
        ++taken;
        std::string name = path.parent_path().filename().string();
        Bytes plain = probe.Save(false);
        benchmark::RegisterBenchmark(("Read/" + name + (file[0] == 'C' ? "/CWS" : "/FWS")).c_str(), BM_Read, file);
        benchmark::RegisterBenchmark(("Read/" + name + "/uncompressed").c_str(), BM_Read, plain);
        benchmark::RegisterBenchmark(("Write/" + name + "/uncompressed").c_str(), BM_Write, file, false);
        benchmark::RegisterBenchmark(("Write/" + name + "/compressed").c_str(), BM_Write, file, true);
    }
    Bytes tiny = MadeUpMovie(8), large = MadeUpMovie(1 << 20);
    benchmark::RegisterBenchmark("Read/8MB of 8-byte tags", BM_Read, tiny);
    benchmark::RegisterBenchmark("Read/8MB of 1MB tags", BM_Read, large);
    benchmark::RegisterBenchmark("Write/8MB of 8-byte tags", BM_Write, tiny, false);
    benchmark::RegisterBenchmark("Write/8MB of 1MB tags", BM_Write, large, false);
    Bytes keptWhole = KeptWholeDefinitions(5000);
    benchmark::RegisterBenchmark("Read/5000 definitions kept whole", BM_Read, keptWhole);
    benchmark::RegisterBenchmark("Write/5000 definitions kept whole", BM_Write, keptWhole, false);
    for (int count : {5000, 50000}) {
        Bytes named = NamedDefinitions(count);
        std::string size = std::to_string(count);
        Movie probe;
        if (!probe.Load(named) || probe.dictionary->GetNameCount() != count) {
            std::fprintf(stderr, "the movie of %d named definitions did not read back whole\n", count);
            continue;
        }
        benchmark::RegisterBenchmark(("Read/" + size + " named definitions").c_str(), BM_ReadNamed, named, count);
        benchmark::RegisterBenchmark(("Write/" + size + " named definitions").c_str(), BM_WriteNamed, named, count);
    }
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
