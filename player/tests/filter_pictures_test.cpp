// Filters on the stage: a drop shadow's flags decide what of the object and its shadow
// shows.

#include <gtest/gtest.h>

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
