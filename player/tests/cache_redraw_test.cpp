// Cache pictures (cacheAsBitmap, filters) follow what their clip's children draw: a
// child's drawing-API shape or a child's timeline changing its content makes the picture
// again.

#include <gtest/gtest.h>

#include "player/tests/text_test_support.h"

namespace {
constexpr int32_t kCachePx = 20;  // twips a pixel

uint32_t CachePixel(VQRenderer& player, int x, int y) {
    const uint8_t* p = player.GetMainRasterizer().GetTargetRow(y) + 4 * x;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
}  // namespace

// A cached clip "holder" shows a blue square (0..40 px) and a child clip "child". The
// child then puts red over the square's middle, by the drawing API or by its own next
// frame; the picture shows it.
TEST(CachedPictures, AChildsNewContentRemakesTheCachedPicture) {
    for (const char* how : {"drawing", "timeline"}) {
        TestMovie movie(1);
        movie.Rectangle(1, VQRect(0, 0, 40 * kCachePx, 40 * kCachePx), 0x0000FFFF);
        movie.Rectangle(2, VQRect(10 * kCachePx, 10 * kCachePx, 30 * kCachePx, 30 * kCachePx), 0xFF0000FF);
        VQRenderSpriteDef* child = movie.Sprite(3, 2);
        movie.Place(child, 1, 2, 1);
        VQRenderSpriteDef* holder = movie.Sprite(4, 1);
        movie.Place(holder, 0, 1, 1);
        movie.Place(holder, 0, 3, 2, "child");
        VQRenderPlaceObject* place = movie.Place(movie.root, 0, 4, 1, "holder");
        place->SetPlaceFlags(place->GetPlaceFlags() | VQRenderPlaceObject::flagHasCacheAsBitmap);
        TracingPlayer player;
        player.Load(movie);
        player.Frames(1);
        auto* holderClip = dynamic_cast<VQPlayerMovieClip*>(player.Child(player.Root(), "holder"));
        ASSERT_NE(holderClip, nullptr);
        auto* childClip = dynamic_cast<VQPlayerMovieClip*>(player.Child(holderClip, "child"));
        ASSERT_NE(childClip, nullptr);
        ASSERT_NE(holderClip->GetCachePicture(), nullptr);
        EXPECT_EQ(CachePixel(player, 20, 20), 0x0000FFu) << how;
        if (std::string(how) == "drawing") {
            childClip->Stop();
            CallMethod(player, childClip, u"beginFill", {VQRenderActionObject(0xFF0000)});
            CallMethod(player, childClip, u"moveTo", {VQRenderActionObject(10), VQRenderActionObject(10)});
            CallMethod(player, childClip, u"lineTo", {VQRenderActionObject(30), VQRenderActionObject(10)});
            CallMethod(player, childClip, u"lineTo", {VQRenderActionObject(30), VQRenderActionObject(30)});
            CallMethod(player, childClip, u"lineTo", {VQRenderActionObject(10), VQRenderActionObject(30)});
            CallMethod(player, childClip, u"endFill", {});
        }
        player.Frames(1);
        EXPECT_EQ(CachePixel(player, 20, 20), 0xFF0000u) << how;
        EXPECT_EQ(CachePixel(player, 5, 5), 0x0000FFu) << how;
    }
}

// A cached clip's own timeline: stepping back rebuilds its children (their invalidation is
// held while the clip rebuilds); the picture shows the rebuilt children. And a child's
// drawing beyond what the picture held before grows the picture.
TEST(CachedPictures, ARebuiltOrGrownClipRemakesItsPicture) {
    TestMovie movie(1);
    movie.Rectangle(1, VQRect(0, 0, 40 * kCachePx, 40 * kCachePx), 0x0000FFFF);
    movie.Rectangle(2, VQRect(10 * kCachePx, 10 * kCachePx, 30 * kCachePx, 30 * kCachePx), 0xFF0000FF);
    VQRenderSpriteDef* empty = movie.Sprite(3, 1);
    (void)empty;
    VQRenderSpriteDef* holder = movie.Sprite(4, 2);
    movie.Place(holder, 0, 1, 1);
    movie.Place(holder, 0, 3, 3, "child");
    movie.Remove(holder, 1, 1);
    movie.Place(holder, 1, 2, 2);
    VQRenderPlaceObject* place = movie.Place(movie.root, 0, 4, 1, "holder");
    place->SetPlaceFlags(place->GetPlaceFlags() | VQRenderPlaceObject::flagHasCacheAsBitmap);
    TracingPlayer player;
    player.Load(movie);
    player.Frames(2);
    auto* holderClip = dynamic_cast<VQPlayerMovieClip*>(player.Child(player.Root(), "holder"));
    ASSERT_NE(holderClip, nullptr);
    ASSERT_NE(holderClip->GetCachePicture(), nullptr);
    EXPECT_EQ(CachePixel(player, 20, 20), 0xFF0000u);
    EXPECT_EQ(CachePixel(player, 5, 5), 0xFFFFFFu);
    CallMethod(player, holderClip, u"gotoAndStop", {VQRenderActionObject(1)});
    player.Frames(1);
    EXPECT_EQ(CachePixel(player, 20, 20), 0x0000FFu);
    EXPECT_EQ(CachePixel(player, 5, 5), 0x0000FFu);

    // The child draws a red square right of the blue one, outside the old picture.
    auto* childClip = dynamic_cast<VQPlayerMovieClip*>(player.Child(holderClip, "child"));
    ASSERT_NE(childClip, nullptr);
    CallMethod(player, childClip, u"beginFill", {VQRenderActionObject(0xFF0000)});
    CallMethod(player, childClip, u"moveTo", {VQRenderActionObject(60), VQRenderActionObject(10)});
    CallMethod(player, childClip, u"lineTo", {VQRenderActionObject(90), VQRenderActionObject(10)});
    CallMethod(player, childClip, u"lineTo", {VQRenderActionObject(90), VQRenderActionObject(30)});
    CallMethod(player, childClip, u"lineTo", {VQRenderActionObject(60), VQRenderActionObject(30)});
    CallMethod(player, childClip, u"endFill", {});
    player.Frames(1);
    EXPECT_EQ(CachePixel(player, 75, 20), 0xFF0000u);
    EXPECT_EQ(CachePixel(player, 20, 20), 0x0000FFu);
}
