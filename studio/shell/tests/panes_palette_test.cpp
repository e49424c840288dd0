// The thumbnail page's model over a real theme folder: cells in list order, sizes at the
// theme's aspect, one rebuild per operation, and load progress that only queues a
// repaint.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "assets/core/VQCAsset.h"
#include "assets/source/VQCAssetSource.h"
#include "assets/tests/asset_test_support.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/undo/containers/VQUndoMapDWORDToUndoObject.h"
#include "presentation/section/VQPresentationAspect.h"
#include "foundation/image/VQMemoryDIB.h"
#include "studio/shell/panes/VQThumbnailPalette.h"

using namespace asset_test;

namespace panes_palette_test {

struct PaletteHost : VQThumbnailPaletteHost {
    int repaints = 0;
    int rebuildPosts = 0;
    std::vector<int32_t> cellPosts;
    void RepaintAll() override { ++repaints; }
    void PostCellRepaint(int32_t index) override { cellPosts.push_back(index); }
    void PostRebuild() override { ++rebuildPosts; }
};

// A source whose conversion the test drives.
class LoadingSource : public VQCAssetSource {
public:
    void StartLoading(int32_t percent) { m_progress = percent; }
    void Report(int32_t percent) {
        m_progress = percent;
        if (m_progressCallback) m_progressCallback(m_progressContext, percent);
    }
    bool HasCallback() const { return m_progressCallback != nullptr; }
};

Held<VQCAsset> NamedImage(const char16_t* name) {
    Held<VQCAsset> asset;
    asset->SetName(name);
    asset->SetType(VQAssetType::kImage);
    return asset;
}

struct PaletteFixture : testing::Test {
    ActiveHistory history;
    Held<VQCAssetTheme> theme;
    VQCAsset* folder = nullptr;
    PaletteHost host;
    void SetUp() override {
        theme->Initialize();
        theme->SetName(u"Plain");
        folder = theme->AddFolder(VQAssetType::kFolder, 644);
        ASSERT_NE(folder, nullptr);
    }
};

TEST_F(PaletteFixture, ShowsTheFoldersChildrenInListOrderAtTheThemesAspect) {
    auto b = NamedImage(u"Bravo"), a = NamedImage(u"Alpha"), c = NamedImage(u"Charlie");
    for (auto* asset : {b.get(), a.get(), c.get()}) folder->AddChild(asset);
    VQThumbnailPalette palette(&host);
    palette.SetScrollBarWidth(16);
    palette.Resize(300, 400);
    palette.SetSource(folder);
    ASSERT_EQ(palette.GetItemCount(), 3);
    EXPECT_EQ(palette.GetCells()[0].caption, VQString(u"Alpha"));
    EXPECT_EQ(palette.GetCells()[2].asset, c.get());
    // The theme's default aspect decides the height (4:3 unless the theme says).
    const VQPresentationAspect* aspect = theme->GetDefaultAspect();
    ASSERT_NE(aspect, nullptr);
    // 300 - 16 - 10 = 274: two columns of 137 - 6.
    int32_t w = 131, h = 32000;
    aspect->FitSize(w, h);
    EXPECT_EQ(palette.GetGrid().GetThumbnailSize(), (VQPaneSize{w + 2, h + 2}));
    // The asset is told the size its picture is shown at once its cell is to be drawn.
    EXPECT_EQ(a->GetPreviewWidth(), 0);
    palette.PrepareCells(0, 400);
    EXPECT_EQ(a->GetPreviewWidth(), w + 2);
    EXPECT_EQ(a->GetPreviewHeight(), h + 2);
    const VQPaneRect second = palette.GetGrid().CellRect(1);
    EXPECT_EQ(palette.AssetAt(second.x + 3, second.y + 3), b.get());
    EXPECT_EQ(palette.AssetAt(1, 1), nullptr);
    palette.SetSource(nullptr);
    EXPECT_EQ(palette.GetItemCount(), 0);
}

TEST_F(PaletteFixture, ManyEditsInOneOperationRebuildOnce) {
    VQThumbnailPalette palette(&host);
    palette.Resize(300, 400);
    palette.SetSource(folder);
    const int before = palette.GetRebuildCount();
    std::vector<Held<VQCAsset>> assets;
    for (int i = 0; i < 6; ++i) {
        std::u16string name = u"Asset " + std::u16string(1, char16_t(u'A' + i));
        assets.push_back(NamedImage(name.c_str()));
        folder->AddChild(assets.back().get());
    }
    theme->GetDefaultAspect()->SetSizeTwips(19200, 10800);
    theme->NotifyChange(VQCAssetTheme::kChangeDefaultAspect);
    EXPECT_EQ(host.rebuildPosts, 1);
    EXPECT_EQ(palette.GetRebuildCount(), before);
    EXPECT_TRUE(palette.RunRequestedRebuild());
    EXPECT_FALSE(palette.RunRequestedRebuild());
    EXPECT_EQ(palette.GetRebuildCount(), before + 1);
    EXPECT_EQ(palette.GetItemCount(), 6);
    // The next operation posts again.
    folder->RemoveChild(assets[0].get());
    EXPECT_EQ(host.rebuildPosts, 2);
}

// Regression: a rebuild over a list node holding no asset left that thumbnail showing
// the asset it had before.
TEST_F(PaletteFixture, ANodeWithoutAnAssetClearsItsThumbnail) {
    auto a = NamedImage(u"Alpha"), b = NamedImage(u"Bravo");
    folder->AddChild(a.get());
    folder->AddChild(b.get());
    VQThumbnailPalette palette(&host);
    palette.Resize(300, 400);
    palette.SetSource(folder);
    ASSERT_EQ(palette.GetCells()[0].asset, a.get());
    VQCAssetList* list = folder->GetChildren();
    list->SetAt(list->GetHeadPosition(), nullptr);
    palette.RunRequestedRebuild();
    ASSERT_EQ(palette.GetItemCount(), 2);
    EXPECT_EQ(palette.GetCells()[0].asset, nullptr);
    EXPECT_TRUE(palette.GetCells()[0].caption.IsEmpty());
    EXPECT_EQ(palette.GetCells()[1].asset, b.get());
    // The asset model's own walks expect every node to hold an asset.
    list->SetAt(list->GetHeadPosition(), a.get());
}

TEST_F(PaletteFixture, ProgressIsStoredAndARepaintQueuedNeverPaintedThere) {
    Held<LoadingSource> source(new LoadingSource);
    source->SetName(u"clip.wav");
    source->SetSourceId(0x10000005);
    theme->GetIdMap()->SetAt(0x10000005u, source.get());
    source->StartLoading(40);
    auto sound = NamedImage(u"clip");
    sound->SetSourceId(0x10000005);
    folder->AddChild(sound.get());
    VQThumbnailPalette palette(&host);
    palette.Resize(300, 400);
    palette.SetSource(folder);
    ASSERT_EQ(palette.GetItemCount(), 1);
    EXPECT_EQ(palette.GetCells()[0].GetProgress(), 40);
    ASSERT_TRUE(source->HasCallback());
    const int repaints = host.repaints;
    // Reported from another thread: stored and queued, nothing drawn there.
    std::thread worker([&] { source->Report(75); });
    worker.join();
    EXPECT_EQ(palette.GetCells()[0].GetProgress(), 75);
    EXPECT_EQ(host.cellPosts, std::vector<int32_t>{0});
    EXPECT_EQ(host.repaints, repaints);
    source->Report(100);
    EXPECT_EQ(palette.GetCells()[0].GetProgress(), 100);
    // Leaving the folder takes the callback out of the source.
    palette.SetSource(nullptr);
    EXPECT_FALSE(source->HasCallback());
    theme->GetIdMap()->RemoveKey(0x10000005u);
}

}  // namespace panes_palette_test

#include "studio/shell/panes/VQThumbnailPainter.h"

namespace panes_palette_test {

void SetSolidPreview(VQCAsset& asset, int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b) {
    VQMemoryDIB picture;
    EXPECT_TRUE(picture.Create(width, height, 24));
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = picture.GetRow(y);
        for (int32_t x = 0; x < width; ++x) {
            row[3 * x] = b;
            row[3 * x + 1] = g;
            row[3 * x + 2] = r;
        }
    }
    asset.SetPreviewPicture(std::move(picture));
}

// Regression: a preview made after its cell was painted showed only at the next repaint
// of the page, since nothing told the page.
TEST_F(PaletteFixture, ANewPreviewQueuesARepaintOfItsCellOnly) {
    auto a = NamedImage(u"Alpha"), b = NamedImage(u"Bravo");
    folder->AddChild(a.get());
    folder->AddChild(b.get());
    {
        VQThumbnailPalette palette(&host);
        palette.Resize(300, 400);
        palette.SetSource(folder);
        palette.PrepareCells(0, 400);
        const int repaints = host.repaints;
        SetSolidPreview(*b, 64, 48, 1, 2, 3);
        EXPECT_EQ(host.cellPosts, std::vector<int32_t>{1});
        EXPECT_EQ(host.repaints, repaints);
        // Fitting the picture to a new size while painting is no new preview.
        b->SetPreviewSize(20, 15);
        EXPECT_EQ(host.cellPosts, std::vector<int32_t>{1});
        // After a rebuild the cell's new place is the one told.
        folder->RemoveChild(a.get());
        ASSERT_TRUE(palette.RunRequestedRebuild());
        SetSolidPreview(*b, 64, 48, 1, 2, 3);
        EXPECT_EQ(host.cellPosts, (std::vector<int32_t>{1, 0}));
        // A page that shows the asset since keeps its callback when this one lets go.
        PaletteHost otherHost;
        VQThumbnailPalette other(&otherHost);
        other.Resize(300, 400);
        other.SetSource(folder);
        palette.SetSource(nullptr);
        SetSolidPreview(*b, 64, 48, 1, 2, 3);
        EXPECT_EQ(otherHost.cellPosts, std::vector<int32_t>{0});
        EXPECT_EQ(host.cellPosts.size(), 2u);
    }
    // Gone with its pages: a preview made later tells no one.
    EXPECT_EQ(b->GetPreviewChangedContext(), nullptr);
    SetSolidPreview(*b, 64, 48, 1, 2, 3);
    EXPECT_EQ(host.cellPosts.size(), 2u);
}

TEST_F(PaletteFixture, PaintsEachCellsPictureInsideItsFrameOnTheFace) {
    auto a = NamedImage(u"Alpha"), b = NamedImage(u"Bravo");
    folder->AddChild(a.get());
    folder->AddChild(b.get());
    VQThumbnailPalette palette(&host);
    palette.SetScrollBarWidth(16);
    palette.Resize(300, 200);
    palette.SetSource(folder);
    palette.PrepareCells(0, 200);
    // Pictures drawn after the page told the assets its size are fitted to it.
    SetSolidPreview(*a, 256, 192, 200, 10, 20);
    SetSolidPreview(*b, 256, 192, 10, 200, 20);
    const int32_t width = 300, height = 200;
    const size_t stride = size_t(width) * 3;
    std::vector<uint8_t> rgb(stride * size_t(height), 0);
    VQPaintThumbnailPage(palette, 0, 0, width, height, rgb.data(), stride);
    auto pixel = [&](int32_t x, int32_t y) {
        const uint8_t* p = &rgb[size_t(y) * stride + size_t(x) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    const VQPaneRect first = palette.GetGrid().CellRect(0), second = palette.GetGrid().CellRect(1);
    EXPECT_EQ(pixel(first.x + first.width / 2, first.y + first.height / 2), 0xC80A14u);
    EXPECT_EQ(pixel(second.x + second.width / 2, second.y + second.height / 2), 0x0AC814u);
    EXPECT_EQ(pixel(first.x, first.y), VQThumbnailColours::kDarkShadow);
    EXPECT_EQ(pixel(first.x + first.width - 1, first.y + first.height - 1), VQThumbnailColours::kLight);
    EXPECT_EQ(pixel(2, 2), VQThumbnailColours::kFace);
    // A band of the page draws the same pixels as the whole page there.
    std::vector<uint8_t> band(stride * 20, 0);
    VQPaintThumbnailPage(palette, 0, first.y + 10, width, 20, band.data(), stride);
    EXPECT_TRUE(std::equal(band.begin(), band.end(), rgb.begin() + ptrdiff_t(stride) * (first.y + 10)));
}

// A cell whose source file changed since it was read shows its picture at half opacity
// over RGB(128, 64, 64); one still loading shows its picture up to its percentage and
// the progress strip at 192/255 over the rest.
TEST_F(PaletteFixture, AnOutdatedSourceIsTintedAndALoadingOneShowsItsStrip) {
    TempFolder files("palette-outdated");
    const std::filesystem::path file = files.path / "picture.bin";
    std::ofstream(file) << "abcdef";
    Held<LoadingSource> changed(new LoadingSource), loading(new LoadingSource);
    changed->SetSourceId(0x10000006);
    loading->SetSourceId(0x10000007);
    theme->GetIdMap()->SetAt(0x10000006u, changed.get());
    theme->GetIdMap()->SetAt(0x10000007u, loading.get());
    changed->SetFilePath(Text(file));
    changed->RefreshFileStatus(nullptr);
    std::ofstream(file) << "abcdefgh";  // another size: the file changed
    ASSERT_TRUE(changed->IsOutdated());
    loading->StartLoading(40);
    auto a = NamedImage(u"Alpha"), b = NamedImage(u"Bravo");
    a->SetSourceId(0x10000006);
    b->SetSourceId(0x10000007);
    folder->AddChild(a.get());
    folder->AddChild(b.get());
    VQThumbnailPalette palette(&host);
    palette.SetScrollBarWidth(16);
    palette.Resize(300, 200);
    palette.SetSource(folder);
    palette.PrepareCells(0, 200);
    SetSolidPreview(*a, 256, 192, 200, 10, 20);
    SetSolidPreview(*b, 256, 192, 10, 200, 20);
    const int32_t width = 300, height = 200;
    const size_t stride = size_t(width) * 3;
    std::vector<uint8_t> rgb(stride * size_t(height), 0);
    VQPaintThumbnailPage(palette, 0, 0, width, height, rgb.data(), stride);
    auto channels = [&](int32_t x, int32_t y) {
        const uint8_t* p = &rgb[size_t(y) * stride + size_t(x) * 3];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    auto expectNear = [](std::array<int, 3> shown, std::array<int, 3> expected, const char* what) {
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(shown[i], expected[i], 1) << what << " channel " << i;
    };
    auto over = [](int top, int under, int alpha) { return (top * alpha + under * (255 - alpha)) / 255; };
    const VQPaneRect first = palette.GetGrid().CellRect(0), second = palette.GetGrid().CellRect(1);
    expectNear(channels(first.x + first.width / 2, first.y + first.height / 2),
               {over(200, 128, 128), over(10, 64, 128), over(20, 64, 128)}, "outdated");
    // The inner picture area is the cell less its one-pixel frame.
    const int32_t inner = second.width - 2, left = second.x + 1, middle = second.y + second.height / 2;
    const int32_t edge = left + inner * 40 / 100;
    expectNear(channels(left + inner * 20 / 100, middle), {10, 200, 20}, "loaded part");
    expectNear(channels(edge - 1, middle), {10, 200, 20}, "just left of 40 %");
    expectNear(channels(left + inner * 80 / 100, middle),
               {over(0xD8, 10, 192), over(0xD8, 200, 192), over(0xD8, 20, 192)}, "strip");
    // Loaded at last: the strip goes with the next paint.
    loading->Report(100);
    VQPaintThumbnailPage(palette, 0, 0, width, height, rgb.data(), stride);
    expectNear(channels(left + inner * 80 / 100, middle), {10, 200, 20}, "loaded");
    palette.SetSource(nullptr);
    theme->GetIdMap()->RemoveKey(0x10000006u);
    theme->GetIdMap()->RemoveKey(0x10000007u);
}

}  // namespace panes_palette_test
