// Filters on the stage: a drop shadow's flags decide what of the object and its shadow
// shows.

#include <gtest/gtest.h>

#include <string>

#include "player/tests/PlayerTestSupport.h"

namespace {
constexpr int32_t kFilterPx = 20;  // twips a pixel

uint32_t FilterPixel(VQRenderer& player, int x, int y) {
    const uint8_t* p = player.GetMainRasterizer().GetTargetRow(y) + 4 * x;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// A drop shadow record: black, blur 2 x 2, 45 degrees, distance 8, strength 1, one pass.
VQRenderFilterRecord DropShadow(uint8_t flags) {
    VQRenderFilterRecord record;
    record.present = true;
    record.filterId = 0;
    record.bytes = {0x00, 0x00, 0x00, 0xFF,  0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x0F, 0xC9,
                    0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x01, uint8_t(flags | 0x01)};
    return record;
}
}  // namespace

// A red square (40..80 px) with a drop shadow 8 px down and right: the plain shadow lies
// beneath the square; knockout leaves the shadow outside the square alone (the square's
// place shows the stage); inner shadows fall inside the square, knocked out without it.
TEST(FilterPictures, DropShadowFlagsChooseWhatShows) {
    struct Case {
        const char* what;
        uint8_t flags;
        uint32_t inside;  // at (60, 60) px; the shadow at (83, 83) px is dark in every case
    } cases[] = {
        {"plain", 0x20, 0xFF0000},
        {"knockout", 0x60, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        TestMovie movie(1);
        movie.Rectangle(1, VQRect(40 * kFilterPx, 40 * kFilterPx, 80 * kFilterPx, 80 * kFilterPx), 0xFF0000FF);
        VQRenderSpriteDef* square = movie.Sprite(2, 1);
        movie.Place(square, 0, 1, 1);
        VQRenderPlaceObject* place = movie.Place(movie.root, 0, 2, 1, "s");
        place->SetFilters({DropShadow(c.flags)});
        place->SetPlaceFlags(place->GetPlaceFlags() | VQRenderPlaceObject::flagHasFilters);
        TracingPlayer player;
        player.Load(movie);
        player.Frames(2);
        player.RenderAll();
        EXPECT_EQ(FilterPixel(player, 60, 60), c.inside) << c.what;
        EXPECT_LT(FilterPixel(player, 83, 83) & 0xFF, 0x40u) << c.what;
        EXPECT_EQ(FilterPixel(player, 30, 30), 0xFFFFFFu) << c.what;
    }
}

// A move placement that brings filters, a blend mode that mixes the whole picture or the
// cache flag to a clip placed plainly makes it draw through a picture from that frame;
// one that takes the filters away draws it plainly again (no shadow).
TEST(FilterPictures, AMoveThatBringsOrTakesAwayWhatNeedsAPictureIsFollowed) {
    struct Case {
        const char* what;
        void (*bring)(VQRenderPlaceObject& move);
    } cases[] = {
        {"filters",
         [](VQRenderPlaceObject& move) {
             move.SetFilters({DropShadow(0x20)});
             move.SetPlaceFlags(move.GetPlaceFlags() | VQRenderPlaceObject::flagHasFilters);
         }},
        {"blend mode",
         [](VQRenderPlaceObject& move) {
             move.SetBlendMode(3);  // multiply
             move.SetPlaceFlags(move.GetPlaceFlags() | VQRenderPlaceObject::flagHasBlendMode);
         }},
        {"cache flag",
         [](VQRenderPlaceObject& move) {
             move.SetPlaceFlags(move.GetPlaceFlags() | VQRenderPlaceObject::flagHasCacheAsBitmap);
         }},
    };
    for (const Case& c : cases) {
        TestMovie movie(3);
        movie.Rectangle(1, VQRect(40 * kFilterPx, 40 * kFilterPx, 80 * kFilterPx, 80 * kFilterPx), 0xFF0000FF);
        VQRenderSpriteDef* square = movie.Sprite(2, 1);
        movie.Place(square, 0, 1, 1);
        movie.Place(movie.root, 0, 2, 1, "s");
        VQRenderPlaceObject* bring = movie.Place(movie.root, 1, 0, 1);
        bring->SetPlaceFlags(VQRenderPlaceObject::flagMove);
        c.bring(*bring);
        VQRenderPlaceObject* plain = movie.Place(movie.root, 2, 0, 1);
        plain->SetPlaceFlags(VQRenderPlaceObject::flagMove);
        TracingPlayer player;
        player.Load(movie);
        player.Frames(1);
        player.RenderAll();
        VQPlayerDisplayObject* clip = player.Child(player.Root(), "s");
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->GetCachePicture(), nullptr) << c.what;
        player.Frames(1);
        player.RenderAll();
        EXPECT_NE(clip->GetCachePicture(), nullptr) << c.what;
        EXPECT_EQ(FilterPixel(player, 60, 60), 0xFF0000u) << c.what;
        const bool shadow = std::string(c.what) == "filters";
        if (shadow) {
            EXPECT_LT(FilterPixel(player, 83, 83) & 0xFF, 0x40u);
            player.Frames(1);
            player.RenderAll();
            EXPECT_EQ(FilterPixel(player, 83, 83), 0xFFFFFFu);
        }
    }
}
