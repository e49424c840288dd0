// A player without a mixer or the decoder library (this test links neither): a movie
// with video and streaming sound still plays, on its frame clock, and its video
// instances are there for scripts and the timeline though they show nothing.

#include <gtest/gtest.h>

#include "player/tests/PlayerTestSupport.h"
#include "player/video/VQRenderActionVideoStream.h"
#include "swf/sound/VQRenderSoundStreamBlock.h"
#include "swf/sound/VQRenderSoundStreamHead.h"
#include "swf/sound/VQRenderStartSound.h"
#include "swf/video/VQRenderVideoFrame.h"
#include "swf/video/VQRenderVideoStreamDef.h"

TEST(VideoWithoutDecoders, AMovieWithVideoAndSoundPlaysOnItsFrameClock) {
    TestMovie movie(6);
    auto* video = new VQRenderVideoStreamDef(3, movie.dictionary, 6, 32, 16);
    video->SetRefCounted();
    video->SetCodec(2);
    movie.dictionary->SetDefinition(3, video);
    movie.Place(movie.root, 0, 3, 1, "clip");
    const uint8_t junk[] = {0x00, 0x00, 0x84, 0x00, 0x12, 0x34};
    for (int f = 0; f < 6; ++f) {
        auto* frame = new VQRenderVideoFrame(junk, sizeof junk, 3, f);
        frame->SetRefCounted();
        video->AddFrameToTimeline(frame, f, movie.root);
    }
    auto* head = new VQRenderSoundStreamHead;
    head->SetRefCounted();
    head->SetFormats(0x0A, 0x3A, 1837, 0);
    movie.root->GetFrame(0)->AddTag(head);
    for (int f = 0; f < 6; ++f) {
        auto* block = new VQRenderSoundStreamBlock;
        const std::vector<uint8_t> silence(2 * 1837, 0);
        block->SetData(silence.data(), uint32_t(silence.size()));
        block->SetSamples(1837, 0);
        movie.root->SetCurrentFrame(f);
        movie.root->AddSoundStreamBlock(block);
    }
    auto* start = new VQRenderStartSound(3, 0);  // names the video: starts nothing
    start->SetRefCounted();
    movie.root->GetFrame(1)->AddTag(start);

    TracingPlayer player;
    ASSERT_EQ(player.GetSoundMixer(), nullptr);
    player.Load(movie);
    player.Frames(4);
    VQPlayerMovieClip* root = player.Root();
    EXPECT_EQ(root->GetCurrentFrame(), 3);
    auto* instance = dynamic_cast<VQRenderActionVideoStream*>(player.Child(root, "clip"));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetType(), kActionVideoStream);
    EXPECT_EQ(std::u16string(instance->TypeOf()), u"object");
    EXPECT_EQ(instance->GetPlacement().GetRatio(), 3);
    EXPECT_FALSE(instance->HasDecoder());
    EXPECT_EQ(instance->GetVideoFrame(), nullptr);
    EXPECT_EQ(instance->GetFrameShown(), -1);
    // Its bounds are the video's size.
    EXPECT_EQ(instance->GetBounds(), VQRect(0, 0, 640, 320));
}
