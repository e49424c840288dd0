// Video in the player: a movie with Sorenson H.263 video made by the engine's import
// plays its frames in a video display object, each picture equal to the ffmpeg
// command's decode of the same frame, also after a jump onto an inter frame, and the
// stage shows the picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "media/codecs/VQRenderCodecVideo.h"
#include "media/tests/PlaybackFixtures.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/display/VQRenderDisplayList.h"
#include "player/headless/VQHeadlessPlayer.h"
#include "player/video/VQRenderActionVideoStream.h"
#include "render/surface/VQRenderBitmap.h"
#include "swf/video/VQRenderVideoFrame.h"
#include "swf/video/VQRenderVideoStreamDef.h"

namespace {
constexpr int kWidth = 96, kHeight = 64, kFrames = 12;

std::string TestMovie(const MediaSources& sources) {
    return ImportVideoMovie(sources,
                            sources.FFmpeg("source.avi", "-f lavfi -i testsrc=size=96x64:rate=10 -frames:v " +
                                                             std::to_string(kFrames)),
                            "h263.swf");
}

// The video instance on level 0's timeline.
VQRenderActionVideoStream* FindVideo(VQHeadlessPlayer& player) {
    auto* root = dynamic_cast<VQPlayerMovieClip*>(player.GetPlayer().GetLevelInstance(0));
    if (!root) return nullptr;
    for (VQRenderDisplayList::Entry* e = root->GetChildren().GetHead(); e; e = e->next)
        if (auto* video = dynamic_cast<VQRenderActionVideoStream*>(e->instance)) return video;
    return nullptr;
}

std::vector<uint8_t> Picture(VQRenderActionVideoStream* video) {
    const VQRenderBitmap* picture = video ? video->GetVideoFrame() : nullptr;
    return picture ? BitmapBytes(*picture) : std::vector<uint8_t>();
}
}  // namespace

// The movie loaded on a player, and ffmpeg's decode of its frames.
class VideoPlayer : public testing::Test {
protected:
    void SetUp() override {
        VQ_REQUIRE_COMMAND("ffmpeg");
        const std::string path = TestMovie(sources);
        ASSERT_FALSE(path.empty());
        expected = FFmpegDecodePictures(sources, path, kWidth, kHeight);
        ASSERT_EQ(expected.size(), size_t(kFrames));
        std::string error;
        ASSERT_TRUE(player.Load(path, error)) << error;
    }

    MediaSources sources;
    std::vector<std::vector<uint8_t>> expected;
    VQHeadlessPlayer player;
};

TEST_F(VideoPlayer, EachFramePlayedShowsFFmpegsDecodeOfIt) {
    for (int frame = 0; frame < kFrames; ++frame) {
        player.PlayFrames(1);
        VQRenderActionVideoStream* video = FindVideo(player);
        ASSERT_NE(video, nullptr) << frame;
        EXPECT_TRUE(video->HasDecoder());
        EXPECT_EQ(video->GetFrameShown(), frame);
        EXPECT_EQ(Picture(video), expected[size_t(frame)]) << "frame " << frame;
        EXPECT_EQ(std::u16string(video->TypeOf()), u"object") << frame;
    }
    // The stage shows the picture (drawn without anti-aliasing, pixel for pixel).
    player.Render(1.0, 1);
    const std::vector<uint8_t> stage = player.GetRGBA();
    const std::vector<uint8_t>& last = expected.back();
    int worst = 0;
    for (size_t i = 0; i < last.size(); i += 4) {
        // BGRA against RGBA.
        worst = std::max({worst, std::abs(int(last[i]) - int(stage[i + 2])), std::abs(int(last[i + 1]) - int(stage[i + 1])),
                          std::abs(int(last[i + 2]) - int(stage[i]))});
    }
    EXPECT_LE(worst, 1);
}

TEST_F(VideoPlayer, APlacementThatJumpsOntoAnInterFrameShowsTheRightPicture) {
    player.PlayFrames(3);
    VQRenderActionVideoStream* video = FindVideo(player);
    ASSERT_NE(video, nullptr);
    auto* stream = VQDynamicCast<VQRenderVideoStreamDef>(video->GetDefinition());
    ASSERT_NE(stream, nullptr);
    const VQRenderVideoFrame* target = stream->GetFrame(7);
    ASSERT_FALSE(VQRenderCodecVideo::IsKeyFrame(2, target->GetData(), target->GetEncodedSize()));
    // A timeline placement that moves the ratio from 2 to 7 at once, then back to 3:
    // without decoding from the key frame before, frame 7's changes would land on
    // frame 2's picture.
    for (int ratio : {7, 3, 4}) {
        VQRenderPlaceObject move;
        move.SetPlaceFlags(VQRenderPlaceObject::flagMove | VQRenderPlaceObject::flagHasRatio);
        move.SetDepth(video->GetDepth() + VQPlayerDisplayObject::kDepthOffset);
        move.SetRatio(uint16_t(ratio));
        video->ApplyPlaceObject(move, nullptr);
        EXPECT_EQ(video->GetFrameShown(), ratio);
        EXPECT_EQ(Picture(video), expected[size_t(ratio)]) << "ratio " << ratio;
    }
    // A timeline jump back rebuilds the frame it lands on.
    auto* root = dynamic_cast<VQPlayerMovieClip*>(player.GetPlayer().GetLevelInstance(0));
    root->GotoFrame(1, 0);
    EXPECT_EQ(Picture(FindVideo(player)), expected[1]);
}

// A clip of many macroblock rows, moving over more than one key-frame interval, made by
// the import (whose encoder works on the raster workers): every picture the player shows
// is ffmpeg's decode of the movie's frame, and stays close to the source's picture, so
// the encoder's own reconstruction never drifts from what a decoder rebuilds.
TEST(ImportedVideoPlayback, AMovingClipPlaysBackCloseToItsSource) {
    VQ_REQUIRE_COMMAND("ffmpeg");
    constexpr int width = 320, height = 240, frames = 24;
    MediaSources sources;
    const std::string source =
        sources.FFmpeg("moving.avi", "-f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 24 -q:v 2");
    ASSERT_FALSE(source.empty());
    const std::vector<std::vector<uint8_t>> original = FFmpegDecodePictures(sources, source, width, height);
    const std::string path = ImportVideoMovie(sources, source, "moving.swf");
    ASSERT_FALSE(path.empty());
    const std::vector<std::vector<uint8_t>> decoded = FFmpegDecodePictures(sources, path, width, height);
    ASSERT_EQ(original.size(), size_t(frames));
    ASSERT_EQ(decoded.size(), size_t(frames));

    VQHeadlessPlayer player;
    std::string error;
    ASSERT_TRUE(player.Load(path, error)) << error;
    double worst = 1000;
    for (int frame = 0; frame < frames; ++frame) {
        player.PlayFrames(1);
        const std::vector<uint8_t> shown = Picture(FindVideo(player));
        ASSERT_EQ(shown, decoded[size_t(frame)]) << "frame " << frame;
        double squares = 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            if (i % 4 == 3) continue;  // alpha
            const double difference = double(shown[i]) - double(original[size_t(frame)][i]);
            squares += difference * difference;
        }
        const double psnr = 10 * std::log10(255.0 * 255.0 / (squares / double(width * height * 3)));
        worst = std::min(worst, psnr);
    }
    EXPECT_GE(worst, 28.0);  // 30.4 dB when it was written
}
