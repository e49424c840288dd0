// The Studio's panes without a display.
//   bench_studio_panes [benchmark options]
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/core/VQCAsset.h"
#include "assets/tests/asset_test_support.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/image/VQMemoryDIB.h"
#include "studio/shell/panes/VQThumbnailPainter.h"
#include "studio/shell/panes/VQThumbnailPalette.h"

namespace {

using asset_test::Held;

struct QuietHost : VQThumbnailPaletteHost {
    void RepaintAll() override {}
    void PostCellRepaint(int32_t) override {}
    void PostRebuild() override {}
};

// A theme folder of count picture assets, each with a 256 x 192 preview drawn.
struct Category {
    asset_test::ActiveHistory history;
    Held<VQCAssetTheme> theme;
    VQCAsset* folder = nullptr;
    std::vector<Held<VQCAsset>> assets;
    explicit Category(int count) {
        theme->Initialize();
        folder = theme->AddFolder(VQAssetType::kFolder, 614);
        for (int i = 0; i < count; ++i) {
            assets.emplace_back();
            VQCAsset* asset = assets.back().get();
            const std::string digits = std::to_string(100000 + i);
            const std::u16string name = u"Picture " + std::u16string(digits.begin(), digits.end());
            asset->SetName(name.c_str());
            asset->SetType(VQAssetType::kImage);
            asset->SetPreviewSize(130, 98);
            VQMemoryDIB picture;
            picture.Create(256, 192, 24);
            for (int32_t y = 0; y < 192; ++y) std::fill_n(picture.GetRow(y), 256 * 3, uint8_t(i * 7 + y));
            asset->SetPreviewPicture(std::move(picture));
            folder->AddChild(asset);
        }
    }
};

constexpr int32_t kWidth = 420, kHeight = 900;

void Paint(VQThumbnailPalette& palette, std::vector<uint8_t>& rgb) {
    palette.PrepareCells(0, kHeight);
    VQPaintThumbnailPage(palette, 0, 0, kWidth, kHeight, rgb.data(), size_t(kWidth) * 3);
}

// A page shows a category for the first time: the grid laid out, every cell bound to its
// asset, and the first screen drawn.
void BM_PageOfThumbnailsLaidOutAndFirstDrawn(benchmark::State& state) {
    Category category(int(state.range(0)));
    QuietHost host;
    std::vector<uint8_t> rgb(size_t(kWidth) * 3 * kHeight);
    for (auto _ : state) {
        VQThumbnailPalette palette(&host);
        palette.SetScrollBarWidth(16);
        palette.Resize(kWidth, kHeight);
        palette.SetSource(category.folder);
        Paint(palette, rgb);
        benchmark::DoNotOptimize(rgb.data());
    }
    state.counters["thumbnails"] = double(state.range(0));
}
BENCHMARK(BM_PageOfThumbnailsLaidOutAndFirstDrawn)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

// One asset updated from its source: the rebuild it asks for, then the screen drawn.
void BM_RebuildAfterOneAssetChanged(benchmark::State& state) {
    Category category(int(state.range(0)));
    QuietHost host;
    std::vector<uint8_t> rgb(size_t(kWidth) * 3 * kHeight);
    VQThumbnailPalette palette(&host);
    palette.SetScrollBarWidth(16);
    palette.Resize(kWidth, kHeight);
    palette.SetSource(category.folder);
    for (auto _ : state) {
        category.theme->NotifyChange(7102);
        palette.RunRequestedRebuild();
        Paint(palette, rgb);
        benchmark::DoNotOptimize(rgb.data());
    }
}
BENCHMARK(BM_RebuildAfterOneAssetChanged)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

// Scrolling a page of 2,000 down by a screen and drawing it.
void BM_ScrollAPageAndDraw(benchmark::State& state) {
    Category category(2000);
    QuietHost host;
    std::vector<uint8_t> rgb(size_t(kWidth) * 3 * kHeight);
    VQThumbnailPalette palette(&host);
    palette.SetScrollBarWidth(16);
    palette.Resize(kWidth, kHeight);
    palette.SetSource(category.folder);
    for (auto _ : state) {
        VQPaneScroll& scroll = palette.GetGrid().Scroll();
        if (scroll.Scroll(VQPaneScroll::Step::kPageForward, 0) == 0) scroll.Reset();
        Paint(palette, rgb);
        benchmark::DoNotOptimize(rgb.data());
    }
}
BENCHMARK(BM_ScrollAPageAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
