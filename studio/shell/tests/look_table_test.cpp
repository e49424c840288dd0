// The looks' bars against the colours worked out by hand (look_table.h), over the real
// brushed-steel picture and over a black and a white one, so that both the gradient and
// the opacity it is laid over with are pinned.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "resources/studio/VQStudioResources.h"
#include "studio/shell/looks/VQLookPictureResource.h"
#include "studio/shell/tests/look_table.h"

namespace {

constexpr int32_t kColumns[] = {0, 3, 7};

// A flat picture of the resource's size.
VQLookPicture::Loader FlatPicture(uint32_t rgb) {
    return [rgb](VQLookSurface& picture) {
        picture.Resize(1920, 241, rgb);
        return true;
    };
}

std::string Hex(uint32_t rgb) {
    char text[8];
    snprintf(text, sizeof text, "%06X", rgb);
    return text;
}

}  // namespace

TEST(LookTable, EveryOwnLookPaintsItsBarsInTheColoursWorkedOutByHand) {
    VQStudioResources::Register();
    VQLookSurface resource;
    ASSERT_TRUE(
        VQLookPictureFromResource(VQStudioResources::kStainlessPicture, VQStudioResources::kPictureType)(resource));
    ASSERT_EQ(resource.Width(), 1920);
    ASSERT_EQ(resource.Height(), 241);
    // Each picture with the colour it shows at a point of the buffer.
    struct Picture {
        const char* name;
        VQLookPicture::Loader loader;
        std::function<uint32_t(int32_t x, int32_t bufferRow)> at;
    };
    const Picture pictures[] = {
        {"the brushed steel",
         VQLookPictureFromResource(VQStudioResources::kStainlessPicture, VQStudioResources::kPictureType),
         [&resource](int32_t x, int32_t row) { return resource.Rgb(x, look_table::PictureRow(row)); }},
        {"black", FlatPicture(0x000000), [](int32_t, int32_t) { return 0x000000u; }},
        {"white", FlatPicture(0xFFFFFF), [](int32_t, int32_t) { return 0xFFFFFFu; }},
    };
    // Where the bar lies in the frame: the picture under it is the frame's.
    const int32_t frameX = 700, frameY = 491;
    for (const Picture& picture : pictures) {
        // One picture for all the looks, as in the program: it is stretched once.
        const auto shared = std::make_shared<VQLookPicture>(picture.loader);
        for (const look_table::Point& point : look_table::Points()) {
            VQLookState state;
            state.picture = shared;
            const auto look = VQVisualManager::Create(point.look, state);
            ASSERT_NE(look, nullptr);
            VQLookSurface bar(8, point.height);
            look->FillBar(bar, point.bar, {VQRect(0, 0, 8, point.height), frameX, frameY});
            for (int32_t x : kColumns) {
                const uint32_t under = picture.at(frameX + x, frameY + point.row);
                EXPECT_EQ(Hex(bar.Rgb(x, point.row)), Hex(look_table::Expected(point, under)))
                    << "look " << point.look << (point.bar == look_table::Bar::status ? " status" : " ribbon")
                    << " row " << point.row << " column " << x << " over " << picture.name;
            }
        }
    }
}
