// Drawing: shapes on the stage, clipping layers, cache pictures and their size cap, and
// dragging.

#include <gtest/gtest.h>

#include "player/tests/PlayerTestSupport.h"
#include "player/tests/text_test_support.h"
#include "script/builtins/VQRenderActionStage.h"

namespace {
// The colour of a view pixel as 0xRRGGBB.
uint32_t Pixel(VQRenderer& player, int x, int y) {
    const uint8_t* p = player.GetMainRasterizer().GetTargetRow(y) + 4 * x;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

std::vector<uint8_t> Picture(VQRenderer& player) {
    const VQRasterizer& r = player.GetMainRasterizer();
    std::vector<uint8_t> bytes;
    for (int y = 0; y < r.GetHeight(); ++y) bytes.insert(bytes.end(), r.GetTargetRow(y), r.GetTargetRow(y) + 4 * r.GetWidth());
    return bytes;
}

// Red square at (20, 20)-(60, 60) pixels inside a clip at depth 2; a clipping layer
// (40 px square at the origin) at depth 1 masking up to depth 2 when masked.
void BuildSquares(TestMovie& movie, bool masked, bool cached) {
    movie.Rectangle(1, VQRect(400, 400, 1200, 1200), 0xFF0000FF);
    movie.Rectangle(2, VQRect(0, 0, 800, 800), 0x0000FFFF);
    VQRenderSpriteDef* holder = movie.Sprite(3, 1);
    movie.Place(holder, 0, 1, 1);
    VQRenderPlaceObject* clip = movie.Place(movie.root, 0, 3, 2, "squares");
    if (cached) clip->SetPlaceFlags(clip->GetPlaceFlags() | VQRenderPlaceObject::flagHasCacheAsBitmap);
    if (masked) {
        VQRenderPlaceObject* layer = movie.Place(movie.root, 0, 2, 1);
        layer->SetPlaceFlags(layer->GetPlaceFlags() | VQRenderPlaceObject::flagHasClipDepth);
        layer->SetClipDepth(2);
    }
}
}  // namespace

// The square where its placement puts it; with the clipping layer, only inside the
// layer's shape (the layer itself is not drawn).
TEST(Drawing, ShapesAndClippingLayers) {
    struct Case {
        bool masked;
        int x, y;
        uint32_t expected;
    } cases[] = {
        {false, 40, 40, 0xFF0000}, {false, 10, 10, 0xFFFFFF}, {false, 70, 70, 0xFFFFFF},
        {true, 30, 30, 0xFF0000},  {true, 50, 50, 0xFFFFFF},  {true, 5, 5, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        TestMovie movie(1);
        BuildSquares(movie, c.masked, false);
        TracingPlayer player;
        player.Load(movie);
        player.Frames(1);
        EXPECT_EQ(Pixel(player, c.x, c.y), c.expected) << c.masked << " " << c.x << "," << c.y;
    }
}

TEST(Drawing, ACachedClipLooksAsItWouldDrawn) {
    for (const char* mode : {"showAll", "noScale", "low"}) {
        std::vector<uint8_t> pictures[2];
        for (int cached = 0; cached < 2; ++cached) {
            TestMovie movie(1);
            BuildSquares(movie, true, cached != 0);
            TracingPlayer player;
            // Low quality: no anti-aliasing, and the clip half a pixel off the grid. Its
            // picture is placed on the nearest whole pixel (half rounds up): it looks as the
            // clip drawn a whole pixel further does.
            if (std::string(mode) == "low") {
                player.SetAntialiasFactor(1);
                VQRenderPlaceObject* clip = nullptr;
                for (VQRenderControlTag* tag : movie.root->GetFrame(0)->GetTags())
                    if (auto* p = VQDynamicCast<VQRenderPlaceObject>(tag); p && p->GetDepth() == 2) clip = p;
                const int32_t offset = cached ? 10 : 20;
                clip->SetMatrix(VQRenderMatrix(65536, 0, 0, 65536, offset, offset));
            }
            player.GetStageObject()->SetMember(u"scaleMode", VQRenderActionObject(VQString::FromUtf8(mode)));
            player.GetStageObject()->SetMember(u"align", VQRenderActionObject(u"TL"));
            // A view larger than the stage: noScale keeps one pixel per 20 twips.
            if (std::string(mode) != "low") player.SetViewRect(VQRect(0, 0, 1100, 800), false);
            player.Load(movie);
            player.Frames(1);
            player.RenderAll();
            VQPlayerDisplayObject* squares = player.Child(player.Root(), "squares");
            ASSERT_NE(squares, nullptr);
            EXPECT_EQ(squares->GetCachePicture() != nullptr, cached != 0) << mode;
            pictures[cached] = Picture(player);
        }
        // The cache picture is made in view pixels, at the full resolution of the view in
        // every scale mode (a noScale stage used to cache at a quarter of it).
        EXPECT_EQ(pictures[0], pictures[1]) << mode;
    }
}

// A clip whose picture would exceed the cap draws uncached rather than allocating it.
TEST(Drawing, ATooLargeCachePictureDrawsUncached) {
    TestMovie movie(1);
    movie.Rectangle(1, VQRect(0, 0, 20 * 20000, 20 * 20000), 0x00FF00FF);
    VQRenderSpriteDef* holder = movie.Sprite(3, 1);
    movie.Place(holder, 0, 1, 1);
    VQRenderPlaceObject* clip = movie.Place(movie.root, 0, 3, 1, "big");
    clip->SetPlaceFlags(clip->GetPlaceFlags() | VQRenderPlaceObject::flagHasCacheAsBitmap);
    TracingPlayer player;
    player.SetViewRect(VQRect(0, 0, 550, 400), false);
    player.Load(movie);
    player.Frames(1);
    // A view so large that the visible part with its margins is over the cap.
    player.SetViewRect(VQRect(0, 0, 4096, 4096), false);
    player.GetStageObject()->SetMember(u"scaleMode", VQRenderActionObject(u"noBorder"));
    player.RenderAll();
    VQPlayerDisplayObject* big = player.Child(player.Root(), "big");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->GetCachePicture(), nullptr);
    EXPECT_EQ(Pixel(player, 100, 100), 0x00FF00u);
}

// Starting a drag of a clip far outside the int32 range of twips: the offset and the
// widened constraint saturate. Without the mend the subtraction overflowed and the
// constraint could become the empty-rectangle marker (unconstrained).
TEST(Drawing, StartDragNeverOverflowsNorEmptiesItsConstraint) {
    TestMovie movie(1);
    movie.Sprite(1, 1);
    movie.Place(movie.root, 0, 1, 1, "far");
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    VQPlayerDisplayObject* far = player.Child(player.Root(), "far");
    ASSERT_NE(far, nullptr);
    far->SetX(-1.0e9);
    player.SetStageMousePosition(VQPoint(INT32_MAX - 5, 0));
    VQActionDragRect constraint;
    constraint.left = INT32_MIN + 1;
    constraint.top = 0;
    constraint.right = INT32_MAX;
    constraint.bottom = 100;
    far->StartDrag(false, constraint);
    EXPECT_FALSE(far->GetDragConstraint().IsEmpty());
    far->DragUpdate(VQPoint(0, 0));
    EXPECT_TRUE(far->HasFlag(VQPlayerDisplayObject::kDragging));
    player.SetDragTarget(nullptr);
    EXPECT_FALSE(far->HasFlag(VQPlayerDisplayObject::kDragging));
}

// Regression: a clip whose registered class does not extend MovieClip has no display
// accessors on its prototype chain, so writing _x, _y or _rotation made plain members
// of those names: the value read back and the clip was drawn where it was.
TEST(Drawing, DisplayPropertiesOfAClipWhoseClassIsNoMovieClipMoveItsPicture) {
    TestMovie movie(1);
    movie.Rectangle(1, VQRect(0, 0, 400, 400), 0xFF0000FF);  // a red square of 20 pixels
    movie.Place(movie.Sprite(2, 1, "Box"), 0, 1, 1);
    // function Plain() {} Object.registerClass("Box", Plain);
    // attachMovie("Box", "box", 1); box._x = 100; box._y = 50;
    VQActionAssembler code;
    code.Push("Plain").DefineFunction("", {}, VQActionAssembler()).SetVariable();
    code.Push("Plain").GetVariable().Push("Box").Push(2).Push("Object").GetVariable().Push("registerClass").CallMethod().Pop();
    code.Push(1).Push("box").Push("Box").Push(3).Push("this").GetVariable().Push("attachMovie").CallMethod().Pop();
    code.Push("box").GetVariable().Push("_x").Push(100).SetMember();
    code.Push("box").GetVariable().Push("_y").Push(50).SetMember();
    movie.Script(movie.root, 0, code);
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    player.RenderAll();
    VQPlayerDisplayObject* box = player.Child(player.Root(), "box");
    ASSERT_NE(box, nullptr);
    const VQRenderActionObject constructor = MemberOf(box, u"constructor"), plain = MemberOf(player.Root(), u"Plain");
    ASSERT_TRUE(plain.Dereference()->IsFunction());
    ASSERT_EQ(constructor.Dereference(), plain.Dereference());
    EXPECT_EQ(Pixel(player, 110, 60), 0xFF0000u);
    EXPECT_EQ(Pixel(player, 10, 10), 0xFFFFFFu);
    // A quarter turn about the clip's origin puts the square left of it.
    box->SetMember(u"_rotation", VQRenderActionObject(90));
    player.RenderAll();
    EXPECT_EQ(Pixel(player, 90, 60), 0xFF0000u);
    EXPECT_EQ(Pixel(player, 110, 60), 0xFFFFFFu);
    EXPECT_EQ(MemberOf(box, u"_rotation").ToNumber(), 90);
    EXPECT_EQ(box->FindOwnMember(u"_rotation"), nullptr);
}
