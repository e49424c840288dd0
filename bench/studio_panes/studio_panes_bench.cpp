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

std::u16string PictureName(int i) {
    const std::string digits = std::to_string(100000 + i);
    return u"Picture " + std::u16string(digits.begin(), digits.end());
}

// A picture asset with a 256 x 192 preview, each asset's its own shade.
void MakePicture(VQCAsset* asset, int i) {
    asset->SetName(PictureName(i).c_str());
    asset->SetType(VQAssetType::kImage);
    asset->SetPreviewSize(130, 98);
    VQMemoryDIB picture;
    picture.Create(256, 192, 24);
    for (int32_t y = 0; y < 192; ++y) std::fill_n(picture.GetRow(y), 256 * 3, uint8_t(i * 7 + y));
    asset->SetPreviewPicture(std::move(picture));
}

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
            MakePicture(asset, i);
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

// One asset updated from its source: its new picture (made with the clock stopped), the
// rebuild the update asks for, then the screen drawn with the new picture fitted.
void BM_RebuildAfterOneAssetChanged(benchmark::State& state) {
    Category category(int(state.range(0)));
    QuietHost host;
    std::vector<uint8_t> rgb(size_t(kWidth) * 3 * kHeight);
    VQThumbnailPalette palette(&host);
    palette.SetScrollBarWidth(16);
    palette.Resize(kWidth, kHeight);
    palette.SetSource(category.folder);
    Paint(palette, rgb);
    int updates = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The first asset: always on the screen drawn.
        MakePicture(category.assets.front().get(), ++updates);
        state.ResumeTiming();
        category.theme->NotifyChange(7102);
        palette.RunRequestedRebuild();
        Paint(palette, rgb);
        benchmark::DoNotOptimize(rgb.data());
    }
}
BENCHMARK(BM_RebuildAfterOneAssetChanged)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

// A theme of count picture assets in ten categories of the media folder.
struct GalleryTheme {
    static constexpr int kCategories = 10;
    asset_test::ActiveHistory history;
    Held<VQCAssetTheme> theme;
    VQCAsset* media = nullptr;
    std::vector<Held<VQCAsset>> held;
    explicit GalleryTheme(int count) {
        theme->Initialize();
        media = theme->AddFolder(VQAssetType::kFolder, 614);
        for (int c = 0; c < kCategories; ++c) {
            held.emplace_back();
            VQCAsset* category = held.back().get();
            const std::string digits = std::to_string(c);
            category->SetName((u"Category " + std::u16string(digits.begin(), digits.end())).c_str());
            category->SetType(VQAssetType::kFolder);
            media->AddChild(category);
            for (int i = c; i < count; i += kCategories) {
                held.emplace_back();
                MakePicture(held.back().get(), i);
                category->AddChild(held.back().get());
            }
        }
    }
};

// A theme shown in the gallery for the first time, as a user clicking through every tab:
// the tabs read from the folder (a category without assets gets none) and each tab's page
// laid out, bound and first drawn, its pictures fitted. A fresh theme each time, made
// while the clock is stopped, so that no picture is already fitted.
void BM_ThemeShownTabByTabInTheGallery(benchmark::State& state) {
    const int count = int(state.range(0));
    QuietHost host;
    std::vector<uint8_t> rgb(size_t(kWidth) * 3 * kHeight);
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<GalleryTheme>(count);
        state.ResumeTiming();
        std::vector<VQCAsset*> tabs;
        VQCAssetList* list = fresh->media->GetChildren();
        for (VQPosition position = list->GetHeadPosition(); position;) {
            auto* category = dynamic_cast<VQCAsset*>(list->GetNext(position));
            const VQCAssetList* children = category ? category->GetChildren() : nullptr;
            if (children && !children->IsEmpty()) tabs.push_back(category);
        }
        VQThumbnailPalette palette(&host);
        palette.SetScrollBarWidth(16);
        palette.Resize(kWidth, kHeight);
        for (VQCAsset* tab : tabs) {
            palette.SetSource(tab);
            Paint(palette, rgb);
        }
        benchmark::DoNotOptimize(rgb.data());
        state.PauseTiming();
        palette.SetSource(nullptr);
        fresh.reset();
        state.ResumeTiming();
    }
    state.counters["assets"] = double(count);
}
BENCHMARK(BM_ThemeShownTabByTabInTheGallery)->Arg(500)->Unit(benchmark::kMillisecond);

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
