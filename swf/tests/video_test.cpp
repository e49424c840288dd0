#include <gtest/gtest.h>

#include <memory>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's count of the bytes its allocator holds.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "swf/tests/MovieFixture.h"
#include "swf/timeline/VQRenderPlaceObject.h"
#include "swf/video/VQRenderVideoFrame.h"
#include "swf/video/VQRenderVideoStreamDef.h"

TEST(VQRenderVideoStreamDef, BoundsAndFrames) {
    Bytes body = {0x03, 0x00};
    PutU16(body, 4);
    PutU16(body, 320);
    PutU16(body, 240);
    body.insert(body.end(), {0x02, 0x02});
    std::unique_ptr<VQRenderVideoStreamDef> stream(ReadTagAs<VQRenderVideoStreamDef>(60, body));
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->GetBoundsField(), VQRect(0, 0, 6400, 4800));
    EXPECT_EQ(stream->GetFrameCount(), 4);
    EXPECT_EQ(stream->GetCodec(), 2);
    EXPECT_EQ(stream->GetFrame(-1), nullptr);
    EXPECT_EQ(stream->GetFrame(4), nullptr);
    EXPECT_EQ(WrittenBody(*stream), body);
}

TEST(VQRenderVideoFrame, KeepsTailBytesAndWritesWithoutThem) {
    Bytes body = {0x03, 0x00, 0x01, 0x00};
    Bytes data(100, 0x5A);
    body.insert(body.end(), data.begin(), data.end());
    std::unique_ptr<VQRenderVideoFrame> frame(ReadTagAs<VQRenderVideoFrame>(61, body));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetDataSize(), 112);
    EXPECT_EQ(frame->GetEncodedSize(), 100);
    const uint8_t tail[12] = {0, 0, 0xFC, 0, 0, 0xFC, 0, 0, 0xFC, 0, 0, 0xFC};
    EXPECT_TRUE(std::equal(tail, tail + 12, frame->GetData() + 100));
    EXPECT_EQ(WrittenBody(*frame), body);
}

TEST(VQRenderVideoStreamDef, FramesRegisterWithTheirStreamAndClonesStartEmpty) {
    Bytes tags;
    Bytes stream = {0x03, 0x00, 0x02, 0x00, 0x40, 0x01, 0xF0, 0x00, 0x00, 0x02};
    PutTag(tags, 60, stream);
    PutTag(tags, 61, {0x03, 0x00, 0x00, 0x00, 0xAA});
    PutShowFrame(tags);
    PutTag(tags, 61, {0x03, 0x00, 0x01, 0x00, 0xBB});
    PutShowFrame(tags);
    PutEnd(tags);
    LoadedMovie movie;
    ASSERT_TRUE(movie.Load(MakeMovie(2, tags)));
    auto* video = VQDynamicCast<VQRenderVideoStreamDef>(movie.dictionary->GetDefinition(3));
    ASSERT_NE(video, nullptr);
    ASSERT_NE(video->GetFrame(1), nullptr);
    EXPECT_EQ(video->GetFrame(1)->GetData()[0], 0xBB);
    std::unique_ptr<VQRenderDefinition> clone(video->Clone());
    auto* copy = static_cast<VQRenderVideoStreamDef*>(clone.get());
    EXPECT_EQ(copy->GetFrameCount(), 2);
    EXPECT_EQ(copy->GetFrame(1), nullptr);
}

TEST(VQRenderVideoStreamDef, WrapperSpriteFitsTheTarget) {
    VQRenderDictionary* dictionary = new VQRenderDictionary;
    dictionary->SetRefCounted();
    dictionary->AddRef();
    auto* video = new VQRenderVideoStreamDef(5, dictionary, 1, 640, 480);
    video->SetRefCounted();
    dictionary->SetDefinition(5, video);
    VQRenderSpriteDef* sprite =
        video->CreateWrapperSprite(dictionary, 6, u"clip", VQString(), VQRect(), VQRect(0, 0, 320 * 20, 320 * 20),
                                   false);
    ASSERT_NE(sprite, nullptr);
    auto* place = VQDynamicCast<VQRenderPlaceObject>(sprite->GetFrame(0)->GetTag(0));
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->GetMatrix().a, 32768);
    EXPECT_EQ(place->GetMatrix().d, 32768);
    EXPECT_EQ(sprite->GetBoundsField(), VQRect(0, 0, 6400, 4800));
    EXPECT_EQ(dictionary->GetDefinition(6), sprite);
    EXPECT_TRUE(sprite->IsVideoOnly());
    dictionary->Release();
}

TEST(VQRenderVideoStreamDef, FramesOfAReplacedSpriteStayReadable) {
    // The frames of a sprite that a later sprite of the same id replaces go with it; the
    // stream that indexed them must still hold them.
    Bytes sprite = {0x05, 0x00, 0x01, 0x00};
    PutTag(sprite, 61, {0x03, 0x00, 0x00, 0x00, 0xAA});
    PutShowFrame(sprite);
    PutEnd(sprite);
    Bytes empty = {0x05, 0x00, 0x01, 0x00};
    PutShowFrame(empty);
    PutEnd(empty);
    Bytes tags;
    PutTag(tags, 60, {0x03, 0x00, 0x01, 0x00, 0x40, 0x01, 0xF0, 0x00, 0x00, 0x02});
    PutTag(tags, 39, sprite);
    PutTag(tags, 39, empty);
    PutShowFrame(tags);
    PutEnd(tags);
    LoadedMovie movie;
    ASSERT_TRUE(movie.Load(MakeMovie(1, tags)));
    auto* video = VQDynamicCast<VQRenderVideoStreamDef>(movie.dictionary->GetDefinition(3));
    ASSERT_NE(video, nullptr);
    ASSERT_NE(video->GetFrame(0), nullptr);
    EXPECT_EQ(video->GetFrame(0)->GetData()[0], 0xAA);
}

namespace {
size_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}
}  // namespace

TEST(VQRenderVideoStreamDef, DeclaredFrameCountsCostNothingUntilFramesArrive) {
    // Two hundred streams of 65535 declared frames each, in a movie of a few kilobytes.
    Bytes tags;
    for (int id = 1; id <= 200; ++id) {
        Bytes body;
        PutU16(body, uint16_t(id));
        PutU16(body, 65535);
        PutU16(body, 320);
        PutU16(body, 240);
        body.insert(body.end(), {0x00, 0x02});
        PutTag(tags, 60, body);
    }
    PutTag(tags, 61, {0x01, 0x00, 0x10, 0x00, 0xCC});  // frame 16 of stream 1
    PutShowFrame(tags);
    PutEnd(tags);
    Bytes file = MakeMovie(1, tags);
    size_t before = AllocatedBytes();
    LoadedMovie movie;
    ASSERT_TRUE(movie.Load(file));
    EXPECT_LT(AllocatedBytes() - before, size_t(4) << 20);
    auto* stream = VQDynamicCast<VQRenderVideoStreamDef>(movie.dictionary->GetDefinition(1));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetFrameCount(), 65535);
    EXPECT_EQ(stream->GetFrame(15), nullptr);
    ASSERT_NE(stream->GetFrame(16), nullptr);
    EXPECT_EQ(stream->GetFrame(65534), nullptr);
    Bytes body = WrittenBody(*stream);
    EXPECT_EQ(body[2] | body[3] << 8, 65535);
}
