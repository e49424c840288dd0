// The theme library at the sizes of a large theme: storing and loading a theme of
// 1,000 assets and 100 sources (and a quarter, four times and twenty times that, to see
// how the costs grow), the same with a preview picture on every asset as an import leaves
// it, and the rebuilds of its font table and id map.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "assets/core/VQAssetStrings.h"
#include "assets/source/VQCAssetSource.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/image/VQMemoryDIB.h"
#include "foundation/image/VQPackedDIB.h"
#include "foundation/io/VQMemoryFile.h"
#include "foundation/undo/containers/VQUndoMapStringToUndoObject.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/text/VQRenderFontDef.h"

namespace {

struct Theme {
    VQCAssetTheme* p = new VQCAssetTheme;
    Theme() {
        p->SetRefCounted();
        p->AddRef();
    }
    ~Theme() { p->Release(); }
};

// A theme with assets media assets in its pictures folder (each in the name map) and one
// source for every ten assets; every tenth asset is a library font.
void Fill(VQCAssetTheme& theme, int assets) {
    theme.Initialize();
    VQCAsset* pictures = theme.GetFolder(VQCAssetBase::kPicturesSlot);
    for (int i = 0; i < assets / 10; ++i) {
        auto* source = new VQCAssetSource;
        source->SetRefCounted();
        source->AddRef();
        source->SetSourceId(int32_t(theme.TakeNextSourceId()));
        source->SetName(VQString::Formatted(u"source %05d.png", i).c_str());
        source->SetStoredPath(VQString::Formatted(u".\\media\\source %05d.png", i));
        theme.GetOwnSourceFolder()->AddChild(source, false);
        source->Release();
    }
    for (int i = 0; i < assets; ++i) {
        auto* asset = new VQCAsset;
        asset->SetRefCounted();
        asset->AddRef();
        asset->SetType(VQAssetType::kImage);
        asset->SetName(VQString::Formatted(u"Picture %05d", i).c_str());
        asset->SetSymbolName(VQString::Formatted(u"Symbol%05d", i));
        asset->SetSourceId(int32_t(VQAssetIds::kFirstSourceId) + i / 10);
        pictures->AddChild(asset, false);
        theme.GetNameMap()->SetAt(asset->GetSymbolName(), asset);
        asset->Release();
        if (i % 10 == 0) {
            const int32_t id = 1 + i / 10;
            auto* font = new VQRenderFontDef(id, theme.GetDictionary());
            font->SetRefCounted();
            font->SetFontName(VQString::Formatted(u"Family %d", i / 40));
            font->SetFontFlags(0x1 | ((i / 10) % 4 == 1 ? 0x80u : 0u) | ((i / 10) % 4 == 2 ? 0x40u : 0u));
            theme.GetDictionary()->SetDefinition(id, font);
            theme.GetDictionary()->SetExportName(VQString::Formatted(u"Font%05d", i), id);
        }
    }
}

// A picture like the preview an import draws of a movie clip: the theme's white
// background at the thumbnail renderer's size for a 4:3 stage (256 x 192), with a box of
// the clip's colour whose size and place vary with the index.
void DrawPreview(VQMemoryDIB& picture, int index) {
    picture.Create(256, 192, 32);
    picture.Fill(0xFFFFFFFFu);
    const int side = 24 + index % 120;
    const int left = 128 - side / 2 + index % 7, top = 96 - side * 3 / 8;
    const uint32_t colour = 0xFF000000u | uint32_t(0x3A5A80 + (index % 5) * 0x080808);
    for (int y = std::max(top, 0); y < std::min(top + side * 3 / 4, 192); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(picture.GetRow(y));
        for (int x = std::max(left, 0); x < std::min(left + side, 256); ++x) row[x] = colour;
    }
}

void GivePreviews(VQCAssetTheme& theme) {
    int index = 0;
    for (VQUndoObject* element : *theme.GetFolder(VQCAssetBase::kPicturesSlot)->GetChildren()) {
        VQMemoryDIB picture;
        DrawPreview(picture, index++);
        static_cast<VQCAsset*>(element)->SetPreviewPicture(std::move(picture));
    }
}

// The heap in use (glibc's count, small blocks and mapped ones).
double HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

std::vector<uint8_t> Store(VQCAssetTheme& theme) {
    VQMemoryFile file(1 << 20);
    {
        VQArchive archive(&file, VQArchive::store);
        archive.WriteObject(&theme);
        archive.Close();
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

void BM_ThemeStore(benchmark::State& state) {
    Theme theme;
    Fill(*theme.p, int(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) bytes = Store(*theme.p).size();
    state.counters["bytes"] = double(bytes);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ThemeStore)->Arg(250)->Arg(1000)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ThemeLoad(benchmark::State& state) {
    std::vector<uint8_t> stored;
    {
        Theme theme;
        Fill(*theme.p, int(state.range(0)));
        stored = Store(*theme.p);
    }
    for (auto _ : state) {
        VQMemoryFile file(stored.data(), uint32_t(stored.size()), false, 0);
        VQArchive archive(&file, VQArchive::load);
        auto* loaded = static_cast<VQCAssetTheme*>(archive.ReadObject(VQ_RUNTIME_CLASS(VQCAssetTheme)));
        loaded->SetRefCounted();
        loaded->AddRef();
        loaded->Release();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ThemeLoad)->Arg(250)->Arg(1000)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

// With previews: a save writes every asset's picture, and the theme holds them all.
void BM_ThemeStoreWithPreviews(benchmark::State& state) {
    const double heapBefore = HeapInUse();
    Theme theme;
    Fill(*theme.p, int(state.range(0)));
    GivePreviews(*theme.p);
    state.counters["heap_per_asset"] = (HeapInUse() - heapBefore) / double(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) bytes = Store(*theme.p).size();
    state.counters["bytes"] = double(bytes);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ThemeStoreWithPreviews)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ThemeLoadWithPreviews(benchmark::State& state) {
    std::vector<uint8_t> stored;
    {
        Theme theme;
        Fill(*theme.p, int(state.range(0)));
        GivePreviews(*theme.p);
        stored = Store(*theme.p);
    }
    double heap = 0;
    for (auto _ : state) {
        const double heapBefore = HeapInUse();
        VQMemoryFile file(stored.data(), uint32_t(stored.size()), false, 0);
        VQArchive archive(&file, VQArchive::load);
        auto* loaded = static_cast<VQCAssetTheme*>(archive.ReadObject(VQ_RUNTIME_CLASS(VQCAssetTheme)));
        loaded->SetRefCounted();
        loaded->AddRef();
        heap = HeapInUse() - heapBefore;
        loaded->Release();
    }
    state.counters["heap_per_asset"] = heap / double(state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ThemeLoadWithPreviews)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

// What keeping one drawn preview costs: packing it (the import pays this once a preview)
// and unpacking it (a thumbnail pays this when it is shown at a new size).
void BM_PackPreview(benchmark::State& state) {
    VQMemoryDIB picture;
    DrawPreview(picture, 77);
    VQPackedDIB packed;
    for (auto _ : state) packed.Pack(picture);
    state.counters["packed_bytes"] = double(packed.GetHeldBytes());
}
BENCHMARK(BM_PackPreview)->Unit(benchmark::kMicrosecond);

void BM_UnpackPreview(benchmark::State& state) {
    VQMemoryDIB picture;
    DrawPreview(picture, 77);
    VQPackedDIB packed;
    packed.Pack(picture);
    for (auto _ : state) {
        VQMemoryDIB out;
        packed.Unpack(out);
        benchmark::DoNotOptimize(out.GetBits());
    }
}
BENCHMARK(BM_UnpackPreview)->Unit(benchmark::kMicrosecond);

void BM_RebuildFontTable(benchmark::State& state) {
    Theme theme;
    Fill(*theme.p, int(state.range(0)));
    for (auto _ : state) theme.p->RebuildFontTable();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RebuildFontTable)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_RebuildIdMap(benchmark::State& state) {
    Theme theme;
    Fill(*theme.p, int(state.range(0)));
    for (auto _ : state) theme.p->RebuildIdMap();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RebuildIdMap)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
