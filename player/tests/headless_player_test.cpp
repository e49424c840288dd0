// The headless player: movies it cannot read are refused with a message, a frame is the
// same, bit for bit, whatever the number of raster workers, and pictures larger than the
// rasterizer's target are drawn in tiles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "player/headless/VQHeadlessPlayer.h"
#include "render/raster/VQRasterWorkers.h"
#include "render/raster/VQRasterizer.h"

namespace {

std::string WriteTemporary(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_" + name);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(HeadlessPlayer, MoviesThatCannotBeReadAreRefusedWithAMessage) {
    const std::filesystem::path root(VQ_CORPUS_DIR);
    std::vector<uint8_t> truncated;
    if (std::filesystem::exists(root)) {
        truncated = ReadAll(root / "visual/filters/bevel/test.swf");
        truncated.resize(30);  // a compressed movie cut inside its body
    }
    struct Case {
        std::string path;
        const char* message;
    } cases[] = {
        {"/nonexistent/movie.swf", "cannot open the movie"},
        {WriteTemporary("vq_stage_text.swf", {'h', 'e', 'l', 'l', 'o', '\n'}), "cannot read the movie"},
        {WriteTemporary("vq_stage_empty.swf", {}), "cannot read the movie"},
        {WriteTemporary("vq_stage_short.swf", {'F', 'W', 'S', 6}), "cannot read the movie"},
    };
    for (const Case& c : cases) {
        VQHeadlessPlayer stage;
        std::string error;
        EXPECT_FALSE(stage.Load(c.path, error)) << c.path;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.path << ": " << error;
        stage.PlayFrames(3);  // harmless on a player without a movie
        stage.Render(1.0, 4);
    }
    if (!truncated.empty()) {
        VQHeadlessPlayer stage;
        std::string error;
        EXPECT_FALSE(stage.Load(WriteTemporary("vq_stage_truncated.swf", truncated), error));
        EXPECT_FALSE(error.empty());
    }
}

// Sprite 4 of this movie declares 0 frames in its header, yet places the same six fields as
// the root does, 25 pixels lower: its copies are drawn as the root's are.
TEST(HeadlessPlayer, ASpriteDeclaringNoFramesShowsItsFirstFrame) {
    const std::filesystem::path movie =
        std::filesystem::path(VQ_CORPUS_DIR) / "visual/edittext/edittext_bounds_vs_position/test.swf";
    if (!std::filesystem::exists(movie)) GTEST_SKIP() << "no corpus movie " << movie;
    VQHeadlessPlayer stage;
    std::string error;
    ASSERT_TRUE(stage.Load(movie.string(), error)) << error;
    stage.PlayFrames(1);
    stage.Render(1.0, 1);
    ASSERT_EQ(stage.GetPixelWidth(), 50);
    ASSERT_EQ(stage.GetPixelHeight(), 50);
    const std::vector<uint8_t> rgba = stage.GetRGBA();
    // Rows 1 to 23 against rows 26 to 48 (a border on row -1 of the root's copies is cut off).
    const size_t row = 50 * 4;
    const std::vector<uint8_t> top(rgba.begin() + std::ptrdiff_t(1 * row), rgba.begin() + std::ptrdiff_t(24 * row));
    const std::vector<uint8_t> bottom(rgba.begin() + std::ptrdiff_t(26 * row), rgba.begin() + std::ptrdiff_t(49 * row));
    EXPECT_NE(std::count(top.begin(), top.end(), uint8_t(0xFF)), std::ptrdiff_t(top.size()));  // something drawn
    EXPECT_EQ(top, bottom);
}

// Movies with filters, blend layers, masks, gradients, bitmaps and strokes, drawn on one
// worker and on several: the pictures are the same bit for bit.
TEST(HeadlessPlayer, FramesAreTheSameOnAnyNumberOfWorkers) {
    const std::filesystem::path root(VQ_CORPUS_DIR);
    if (!std::filesystem::exists(root)) GTEST_SKIP() << "no corpus at " << VQ_CORPUS_DIR;
    const char* const movies[] = {"visual/filters/bevel",        "visual/filters/drop_shadow",
                                  "visual/blend_modes/overlay",  "visual/simple_shapes/masks",
                                  "visual/gradient_issue_9892",  "from_shumway/gradientTransform",
                                  "visual/simple_shapes/winding_rule", "avm1/movieclip_methods_with_loaded_image"};
    for (const char* movie : movies) {
        std::vector<std::vector<uint8_t>> pictures;
        for (int workers : {1, 5, 16}) {
            InitRasterWorkers(workers);
            VQHeadlessPlayer stage;
            std::string error;
            ASSERT_TRUE(stage.Load((root / movie / "test.swf").string(), error)) << error;
            stage.PlayFrames(1);
            stage.Render(0.5, 4);
            pictures.push_back(stage.GetRGBA());
        }
        EXPECT_EQ(pictures[0], pictures[1]) << movie;
        EXPECT_EQ(pictures[0], pictures[2]) << movie;
    }
    InitRasterWorkers(1);
}

// A sprite that places itself twice, and a button that shows itself twice: each level of
// nesting doubled the objects until the nesting limit, and the stage never finished; then
// until the instance cap (100,000 instances, minutes under the sanitizers). A timeline
// never places what it or an enclosing timeline shows: the stage holds a handful.
TEST(HeadlessPlayer, SpritesAndButtonsContainingThemselvesAreShownOnce) {
    const std::vector<uint8_t> movies[] = {
        {0x46, 0x57, 0x53, 0x08, 0x3B, 0x00, 0x00, 0x00, 0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F,
         0xA0, 0x00, 0x00, 0x18, 0x01, 0x00, 0xD8, 0x09, 0x01, 0x00, 0x01, 0x00, 0x86, 0x06, 0x06,
         0x01, 0x00, 0x01, 0x00, 0x00, 0x86, 0x06, 0x06, 0x02, 0x00, 0x01, 0x00, 0x00, 0x40, 0x00,
         0x00, 0x00, 0x86, 0x06, 0x06, 0x01, 0x00, 0x01, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00},
        {0x46, 0x57, 0x53, 0x08, 0x37, 0x00, 0x00, 0x00, 0x78, 0x00, 0x05, 0x5F, 0x00, 0x00,
         0x0F, 0xA0, 0x00, 0x00, 0x18, 0x01, 0x00, 0x94, 0x08, 0x01, 0x00, 0x00, 0x00, 0x00,
         0x0F, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0F, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00,
         0x00, 0x86, 0x06, 0x06, 0x01, 0x00, 0x01, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00},
    };
    int index = 0;
    for (const std::vector<uint8_t>& bytes : movies) {
        VQHeadlessPlayer stage;
        std::string error;
        ASSERT_TRUE(stage.Load(WriteTemporary("vq_stage_self_" + std::to_string(index++) + ".swf", bytes), error))
            << error;
        stage.PlayFrames(2);
        EXPECT_LE(stage.GetPlayer().m_instanceCount, 4) << index;
        stage.Render(0.1, 1);
        EXPECT_EQ(stage.GetPixelWidth(), 55);
    }
}

// A picture larger than a tile is drawn tile by tile: the tiles meet without seams, even
// where filtered objects, blend layers, masks, bitmaps and strokes cross them. (A run of
// pixels cut at a seam may weigh its sub-samples one step differently, and a gradient's
// ramp index may fall the other way where the tile moves the origin of its matrix, so
// movies with hard gradient steps are not compared here.)
TEST(HeadlessPlayer, TilesMeetWithoutSeams) {
    const std::filesystem::path root(VQ_CORPUS_DIR);
    if (!std::filesystem::exists(root)) GTEST_SKIP() << "no corpus at " << VQ_CORPUS_DIR;
    InitRasterWorkers(4);
    const char* const movies[] = {"visual/filters/bevel",           "visual/filters/blur_size_grows",
                                  "visual/filters/drop_shadow",     "visual/blend_modes/overlay",
                                  "visual/simple_shapes/masks",     "from_shumway/gradientTransform",
                                  "avm1/movieclip_methods_with_loaded_image"};
    for (const char* movie : movies) {
        std::vector<std::vector<uint8_t>> pictures;
        // A third of the size the picture once had (1.5 times the stage: minutes under the
        // sanitizers): still three tiles across and two down, the same seams.
        for (int32_t tile : {0, 100}) {
            VQHeadlessPlayer stage;
            std::string error;
            ASSERT_TRUE(stage.Load((root / movie / "test.swf").string(), error)) << error;
            stage.SetTileSide(tile);
            stage.PlayFrames(1);
            stage.Render(0.5, 4);
            EXPECT_TRUE(stage.GetNotes().empty()) << movie;
            pictures.push_back(stage.GetRGBA());
        }
        ASSERT_EQ(pictures[0].size(), pictures[1].size());
        int worst = 0;
        for (size_t i = 0; i < pictures[0].size(); ++i) worst = std::max(worst, std::abs(pictures[0][i] - pictures[1][i]));
        EXPECT_LE(worst, 1) << movie;
    }
    InitRasterWorkers(1);
}

// Regression: a picture larger than the rasterizer's target was cut without a word; now
// pictures are drawn in tiles, and only one beyond the largest picture is cut, with a note.
TEST(HeadlessPlayer, APictureBeyondTheLargestIsCutWithANote) {
    const std::filesystem::path movie =
        std::filesystem::path(VQ_CORPUS_DIR) / "visual/edittext/edittext_bounds_vs_position/test.swf";
    if (!std::filesystem::exists(movie)) GTEST_SKIP() << "no corpus movie " << movie;
    for (const double scale : {3.0, 4.0}) {
        VQHeadlessPlayer stage;
        std::string error;
        ASSERT_TRUE(stage.Load(movie.string(), error)) << error;
        stage.SetTileSide(64);
        stage.SetMaxPictureSide(150);
        stage.PlayFrames(1);
        stage.Render(scale, 1);
        EXPECT_EQ(stage.GetPixelWidth(), 150);
        EXPECT_EQ(stage.GetPixelHeight(), 150);
        EXPECT_EQ(stage.GetRGBA().size(), size_t(150 * 150 * 4));
        if (scale == 3.0) {
            EXPECT_TRUE(stage.GetNotes().empty());
        } else {
            ASSERT_EQ(stage.GetNotes().size(), 1u);
            EXPECT_NE(stage.GetNotes()[0].find("200 x 200"), std::string::npos) << stage.GetNotes()[0];
        }
    }
}

// Regression: the picture was cut at the rasterizer's largest target (4096 pixels); now
// it is drawn in tiles of that size, and the tile past the seam shows the stage as well.
TEST(HeadlessPlayer, APictureWiderThanTheRasterizerIsDrawnWhole) {
    const std::filesystem::path movie =
        std::filesystem::path(VQ_CORPUS_DIR) / "visual/edittext/edittext_bounds_vs_position/test.swf";
    if (!std::filesystem::exists(movie)) GTEST_SKIP() << "no corpus movie " << movie;
    VQHeadlessPlayer stage;
    std::string error;
    ASSERT_TRUE(stage.Load(movie.string(), error)) << error;
    stage.PlayFrames(1);
    const int32_t side = VQRasterizer::kMaxTargetSide + 100;
    stage.Render(side / 50.0, 1);
    EXPECT_EQ(stage.GetPixelWidth(), side);
    EXPECT_EQ(stage.GetPixelHeight(), side);
    EXPECT_TRUE(stage.GetNotes().empty());
    ASSERT_EQ(stage.GetRGBA().size(), size_t(side) * size_t(side) * 4);
    // The bottom-right corner (in the last tile) is the background, drawn and opaque.
    EXPECT_EQ(stage.GetRGBA().back(), 0xFF);
}
