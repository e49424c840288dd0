// A stage larger than the largest picture, as a movie's header may declare it, is drawn
// scaled down to fit within the picture bounds instead of at its own size.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "player/headless/VQHeadlessPlayer.h"
#include "render/raster/VQRasterWorkers.h"

namespace {

// A valid movie of 32 bytes: a 16384 x 16384 pixel stage, a red background, one frame.
std::vector<uint8_t> HugeStageMovie() {
    return {'F', 'W', 'S', 8, 32, 0, 0, 0,
            // RECT of 20 bits a value: 0, 327680, 0, 327680 twips.
            0xA0, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00,
            0x00, 0x0C, 0x01, 0x00,    // 12 frames a second, one frame
            0x43, 0x02, 0xFF, 0x00, 0x00,  // SetBackgroundColor red
            0x40, 0x00,                // ShowFrame
            0x00, 0x00};               // End
}

}  // namespace

// Before, the picture was allocated at the stage's own size: 16384 x 16384 pixels, a
// gigabyte for a 32-byte movie.
TEST(LargeStage, IsDrawnScaledDownWithinTheLargestPicture) {
    InitRasterWorkers(2);
    const std::vector<uint8_t> bytes = HugeStageMovie();
    const std::string path = ::testing::TempDir() + "huge_stage_" + std::to_string(::getpid()) + ".swf";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    VQHeadlessPlayer stage;
    std::string error;
    ASSERT_TRUE(stage.Load(path, error)) << error;
    std::remove(path.c_str());
    ASSERT_EQ(stage.GetFrameRect().right, 327680);
    stage.PlayFrames(1);
    stage.Render(1.0, 1);
    const int64_t width = stage.GetPixelWidth(), height = stage.GetPixelHeight();
    EXPECT_EQ(width, height);  // the aspect is kept
    EXPECT_LE(width * height, VQHeadlessPlayer::kMaxPicturePixels);
    EXPECT_GT(width * height, VQHeadlessPlayer::kMaxPicturePixels * 99 / 100);
    ASSERT_EQ(stage.GetRGBA().size(), size_t(width * height * 4));
    ASSERT_EQ(stage.GetNotes().size(), 1u);
    EXPECT_NE(stage.GetNotes()[0].find("16384 x 16384"), std::string::npos) << stage.GetNotes()[0];
    // The whole stage is drawn, to its far corner.
    const uint8_t* last = &stage.GetRGBA()[stage.GetRGBA().size() - 4];
    EXPECT_EQ(last[0], 255);
    EXPECT_EQ(last[1], 0);
    EXPECT_EQ(last[3], 255);
    InitRasterWorkers(1);
}
