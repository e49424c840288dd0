// The gallery's thumbnails as a user sees them: the real program in a virtual X server,
// a picture or a movie dropped from the desktop on the Presentation Media page. Each
// cell, once its load is complete, shows what the engine's renderer draws of the asset
// headless (the same files imported in this process): never the face colour, never
// another frame or place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/core/VQCAsset.h"
#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/image/VQMemoryDIB.h"
#include "players/tests/gui_support.h"
#include "studio/shell/guitests/gui_studio_fixture.h"

namespace thumbnails_window_test {

using namespace gui_studio;

// A picture of two flat blocks (ImageMagick): a 200x150 dark blue one with a red band
// on its right. False when it could not be made.
bool MakePicture(const std::string& path) {
    std::string tool = "convert";
    for (const char* candidate : {"/usr/bin/convert-im6.q16", "/usr/bin/convert"})
        if (std::filesystem::exists(candidate)) tool = candidate;
    const std::string command =
        tool + " -size 200x150 xc:'#3A5A80' -fill '#C03020' -draw 'rectangle 140,0 199,149' '" + path + "' 2>/dev/null";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(path);
}

// The asset's preview fitted to the size, as RGB.
gui_test::Picture PreviewPicture(VQCAsset& asset, int width, int height) {
    gui_test::Picture out;
    asset.SetPreviewSize(width, height);
    const VQMemoryDIB* preview = asset.GetPreviewImage();
    if (!preview || preview->GetWidth() != width || std::abs(preview->GetHeight()) != height) return out;
    out.width = width;
    out.height = height;
    out.rgb.resize(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = preview->GetRow(y) + size_t(x) * 4;
            uint8_t* q = out.rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
            q[0] = p[2], q[1] = p[1], q[2] = p[0];
        }
    return out;
}

// Pixels of the expected picture whose neighbours all share their colour (edges may
// move by a pixel when a picture is fitted twice) that differ in the shown one by more
// than the tolerance, and how many were compared.
std::pair<int, int> InnerDifference(const gui_test::Picture& expected, const gui_test::Picture& shown) {
    int compared = 0, differing = 0;
    auto same = [&](int x, int y, int nx, int ny) {
        return nx >= 0 && ny >= 0 && nx < expected.width && ny < expected.height &&
               std::equal(expected.At(x, y), expected.At(x, y) + 3, expected.At(nx, ny));
    };
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) {
            bool inner = true;
            for (int dy = -1; dy <= 1 && inner; ++dy)
                for (int dx = -1; dx <= 1 && inner; ++dx) inner = same(x, y, x + dx, y + dy);
            if (!inner) continue;
            ++compared;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(expected.At(x, y)[c]) - int(shown.At(x, y)[c])) > 24) {
                    ++differing;
                    break;
                }
        }
    return {differing, compared};
}

// How many distinct colours the picture holds (a cell of one colour shows nothing).
size_t ColourCount(const gui_test::Picture& picture) {
    std::map<uint32_t, int> colours;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = picture.At(x, y);
            ++colours[uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]];
        }
    return colours.size();
}

class GuiThumbnailsTest : public StudioWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StudioWindowTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(LoadOwnPresentation());
        ASSERT_NO_FATAL_FAILURE(SaveDocument("Thumbnails.vqcs"));
    }
    void OpenPresentationMedia() {
        studio = StartOn("Thumbnails.vqcs");
        ASSERT_NE(display->WaitForWindow(" - Thumbnails\\.vqcs$", kWait), 0u) << studio->Log();
        ASSERT_NO_FATAL_FAILURE(WaitForPanes());
        ShowPresentationMedia();
    }
    // The same file imported here into the same category: the asset the headless
    // pictures are made of.
    VQCAsset* ImportHere(const std::string& file, const std::string& category) {
        VQCAsset* media = document->GetTheme()->GetPresentationLibrary()->GetDisplayedFolder();
        VQCAsset* into = media ? media->FindByName(VQString::FromUtf8(category)) : nullptr;
        if (!into || !document->ImportDroppedFiles({file}, into)) return nullptr;
        return into->FindBySymbolName(VQString::FromUtf8(std::filesystem::path(file).filename().string()));
    }
#ifdef VQ_XDNDDROP_PATH
    // Drops the file on the tab's page, waits until its cell says its picture is shown,
    // and compares the cell's inside with the headless picture of the same asset.
    void DropAndCompare(const std::string& file, const std::string& tab) {
        ShowTab(tab);
        ASSERT_EQ(State()["gallery-cells"], "0") << StateText();
        DropOnGalleryPage(file, *studio);
        ASSERT_TRUE(WaitForState("gallery-cells", "1")) << studio->Log() << StateText();
        ASSERT_TRUE(WaitForState("gallery-cell-loaded-0", "1")) << StateText();
        gui_test::Picture screen;
        std::string error;
        ASSERT_TRUE(display->Screenshot(screen, error)) << error;
        const std::vector<int> cell = Numbers(State()["gallery-cell-0"]);
        ASSERT_GE(cell.size(), 4u);
        // Inside the cell's one-pixel frame, as far as the page shows it (a narrow page
        // leaves part of a cell out).
        const int width = cell[2] - 2, height = cell[3] - 2;
        const std::vector<int> page = Numbers(State()["gallery-page"]), view = Numbers(State()["gallery-page-view"]);
        ASSERT_EQ(page.size(), 2u);
        ASSERT_EQ(view.size(), 2u);
        const int seenWidth = std::min(width, page[0] + view[0] - cell[0] - 1);
        const int seenHeight = std::min(height, page[1] + view[1] - cell[1] - 1);
        ASSERT_GT(seenWidth, width / 2);
        ASSERT_GT(seenHeight, height / 2);
        const gui_test::Picture shown = screen.Crop(cell[0] + 1, cell[1] + 1, seenWidth, seenHeight);

        VQCAsset* asset = ImportHere(file, tab);
        ASSERT_NE(asset, nullptr);
        const gui_test::Picture expected = PreviewPicture(*asset, width, height).Crop(0, 0, seenWidth, seenHeight);
        ASSERT_EQ(expected.width, seenWidth);
        EXPECT_GT(ColourCount(expected), 2u);
        const auto [differing, compared] = InnerDifference(expected, shown);
        EXPECT_GT(compared, seenWidth * seenHeight / 2);
        EXPECT_LE(differing, compared / 100)
            << "of " << compared << " (" << tab << ", " << width << "x" << height << ")";
    }
#endif

    std::unique_ptr<gui_test::Process> studio;
};

#ifdef VQ_XDNDDROP_PATH
TEST_F(GuiThumbnailsTest, ADroppedPictureShowsWhatTheEngineDrawsOfIt) {
    OpenPresentationMedia();
    const std::string picture = folder / "blocks.png";
    ASSERT_TRUE(MakePicture(picture));
    DropAndCompare(picture, "Pictures");
}

// A dropped movie's cell showed the face colour: no picture was made of it.
TEST_F(GuiThumbnailsTest, ADroppedMovieShowsWhatTheEngineDrawsOfIt) {
    OpenPresentationMedia();
    const std::string movie = folder / "clip.swf";
    std::filesystem::copy_file(std::string(VQ_THUMBNAIL_TEST_MOVIE), movie);
    DropAndCompare(movie, "Pictures");
}
#endif

}  // namespace thumbnails_window_test
