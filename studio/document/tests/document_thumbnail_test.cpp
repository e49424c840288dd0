// The thumbnail of a movie dropped on the Presentation Media palette shows the movie
// itself: its first frame as the player draws it, at its size on the stage.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "assets/core/VQCAsset.h"
#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/theme/VQCAssetTheme.h"
#include "document_test_support.h"
#include "foundation/image/VQMemoryDIB.h"
#include "player/headless/VQHeadlessPlayer.h"
#include "presentation/section/VQPresentationAspect.h"
#include "studio/document/document/VQAppThemeDoc.h"

namespace thumbnail_test {

using namespace doc_test;

// 0xRRGGBB of a pixel of a 32-bit picture (blue first).
uint32_t ThumbnailPixel(const VQMemoryDIB& picture, int x, int y) {
    const uint8_t* p = picture.GetRow(y) + size_t(x) * 4;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

int ChannelDistance(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

// The sample presentation on its theme (which has no movie player actor), in a folder of
// its own beside the files to drop.
struct DroppedMediaThumbnail : ::testing::Test {
    RecordingHost host;
    std::unique_ptr<VQAppThemeDoc> doc;
    std::string folder;

    void SetUp() override {
        folder = TestFolder("thumbnail");
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder + "sample.vqct");
        doc = std::make_unique<VQAppThemeDoc>(host);
        ASSERT_TRUE(doc->LoadThemeFile(Path(folder + "sample.vqct"), true, true));
        ASSERT_NE(doc->GetTheme(), nullptr);
    }
    void TearDown() override { doc.reset(); }
    // Drops the file on the Presentation Media palette: the asset made of it, or null.
    VQCAsset* Drop(const std::string& path, const char16_t* symbol) {
        VQCAsset* media = doc->GetTheme()->GetPresentationLibrary()->GetDisplayedFolder();
        if (!media || !doc->ImportDroppedFiles({path}, media)) return nullptr;
        return media->FindBySymbolName(VQString(symbol));
    }
};

// Without a movie player actor no picture was made at all (the gallery showed the face
// colour); a picture taken a tick late showed the movie's second frame, without the box.
TEST_F(DroppedMediaThumbnail, AMoviesThumbnailIsItsFirstFrameAsThePlayerDrawsIt) {
    const std::string source = std::string(VQ_DOCUMENT_TEST_MOVIES) + "/thumbnail_movie.swf";
    std::filesystem::copy_file(source, folder + "clip.swf");
    VQCAsset* movie = Drop(folder + "clip.swf", u"clip.swf");
    ASSERT_NE(movie, nullptr);
    const VQPresentationAspect* aspect = doc->GetTheme()->GetDefaultAspect();
    ASSERT_NE(aspect, nullptr);
    // A thumbnail a fifth of the 800x600 stage: the 400x300 movie covers 80x60 of it.
    const int stageWidth = aspect->GetWidth() / 20, stageHeight = aspect->GetHeight() / 20;
    ASSERT_EQ(stageWidth * 3, stageHeight * 4);
    const int width = 160, height = 120;
    const double scale = double(width) / stageWidth;
    movie->SetPreviewSize(width, height);
    const VQMemoryDIB* thumbnail = movie->GetPreviewImage();
    ASSERT_NE(thumbnail, nullptr);
    ASSERT_EQ(thumbnail->GetWidth(), width);
    ASSERT_EQ(std::abs(thumbnail->GetHeight()), height);

    VQHeadlessPlayer player;
    std::string error;
    ASSERT_TRUE(player.Load(source, error)) << error;
    player.PlayFrames(1);
    player.Render(scale, 4);
    const int movieWidth = player.GetPixelWidth(), movieHeight = player.GetPixelHeight();
    ASSERT_EQ(movieWidth, 80);
    ASSERT_EQ(movieHeight, 60);
    const std::vector<uint8_t>& rgba = player.GetRGBA();
    auto engine = [&](int x, int y) {
        const uint8_t* p = rgba.data() + (size_t(y) * size_t(movieWidth) + size_t(x)) * 4;
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };

    // Where the engine drew the movie's shapes the thumbnail shows the same colours, the
    // movie's frame centred; elsewhere it shows the stage's background. Pixels next to
    // an edge are left out: resampling the picture to the thumbnail's size blurs them.
    const int left = (width - movieWidth) / 2, top = (height - movieHeight) / 2;
    const uint32_t movieBackground = engine(0, 0), stageBackground = ThumbnailPixel(*thumbnail, 0, 0);
    auto inner = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= movieWidth || ny >= movieHeight || engine(nx, ny) != engine(x, y))
                    return false;
            }
        return true;
    };
    int box = 0, bar = 0, compared = 0, differing = 0;
    for (int y = 0; y < movieHeight; ++y)
        for (int x = 0; x < movieWidth; ++x) {
            if (!inner(x, y)) continue;
            ++compared;
            box += engine(x, y) == 0x3A5A80;
            bar += engine(x, y) == 0xC03020;
            const uint32_t expected = engine(x, y) == movieBackground ? stageBackground : engine(x, y);
            if (ChannelDistance(expected, ThumbnailPixel(*thumbnail, left + x, top + y)) > 24) ++differing;
        }
    // The box (32x24) and the bar (8x60) of the first frame, less their edges.
    EXPECT_EQ(box, 30 * 22);
    EXPECT_EQ(bar, 6 * 58);
    EXPECT_LE(differing, compared / 100) << "of " << compared;
    // Outside the movie's frame (and the pixel the resampling blurs) only the stage.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (x >= left - 1 && x <= left + movieWidth && y >= top - 1 && y <= top + movieHeight) continue;
            ASSERT_LE(ChannelDistance(ThumbnailPixel(*thumbnail, x, y), stageBackground), 8) << x << "," << y;
        }
}

}  // namespace thumbnail_test
