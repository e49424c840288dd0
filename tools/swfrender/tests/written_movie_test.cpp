// A movie made in memory, written by the SWF writer, read back and played: what a script
// asks for by name is in the file where a player finds it.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "player/headless/VQHeadlessPlayer.h"
#include "player/tests/PlayerTestSupport.h"
#include "swf/movie/VQRenderSWFFilter.h"

// A symbol exported by code that only a script of the first frame attaches is drawn when
// the written movie plays (before, it was written after the last ShowFrame).
TEST(WrittenMovie, ASymbolExportedByCodeIsAttachedInTheFirstFrame) {
    InitRasterWorkers(1);
    TestMovie movie(2);
    movie.Rectangle(1, VQRect(0, 0, 1000, 1000), 0xFF0000FF);
    VQRenderSpriteDef* picture = movie.Sprite(2, 1, "picture");
    movie.Place(picture, 0, 1, 1);
    VQActionAssembler attach;
    attach.PushInt(1).Push("p").Push("picture").PushInt(3).Push("_root").GetVariable();
    attach.Push("attachMovie").CallMethod().Pop();
    movie.Script(movie.root, 0, attach);

    const std::string path = ::testing::TempDir() + "written_movie_" + std::to_string(::getpid()) + ".swf";
    VQRenderSWFFilter writer;
    ASSERT_TRUE(writer.SaveFile(VQString::FromUtf8(path), movie.dictionary, 0xFFFFFFFF, VQRect(0, 0, 2000, 2000),
                                false, false));
    VQHeadlessPlayer stage;
    std::string error;
    ASSERT_TRUE(stage.Load(path, error)) << error;
    std::remove(path.c_str());
    stage.PlayFrames(1);
    stage.Render(1.0, 4);
    ASSERT_EQ(stage.GetPixelWidth(), 100);
    const uint8_t* inside = &stage.GetRGBA()[size_t(4 * (20 * 100 + 20))];
    EXPECT_EQ(inside[0], 255);  // red
    EXPECT_EQ(inside[1], 0);
    const uint8_t* outside = &stage.GetRGBA()[size_t(4 * (80 * 100 + 80))];
    EXPECT_EQ(outside[1], 255);  // the white background
}
