// What the stage editor and the presentation renderer use of the player: the background
// instance, stage rectangles in view pixels, the content-bounds markers and actor picking,
// the highlight flag, the actor helpers of instances and a clip whose setMask clip takes
// its mouse events.

#include <gtest/gtest.h>

#include "player/core/VQRenderEngine.h"
#include "player/display/VQPlayerBackground.h"
#include "player/tests/PlayerTestSupport.h"
#include "resources/VQBuiltinMovies.h"
#include "script/builtins/VQRenderActionStage.h"

namespace {
constexpr int32_t kStagePx = 20;  // twips a pixel

VQRenderMatrix StageAt(int32_t x, int32_t y) { return VQRenderMatrix(65536, 0, 0, 65536, x * kStagePx, y * kStagePx); }

uint32_t StagePixel(VQRenderer& player, int x, int y) {
    const uint8_t* p = player.GetMainRasterizer().GetTargetRow(y) + 4 * x;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The engine with its support movie (the marker shape) for one test.
class StageEditorTest : public testing::Test {
protected:
    void SetUp() override {
        VQBuiltinMovies::Register();
        const VQResourceData* fonts = VQFindResource(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kType);
        const VQResourceData* support = VQFindResource(VQBuiltinMovies::kSupportShapesId, VQBuiltinMovies::kType);
        ASSERT_TRUE(fonts && support);
        ASSERT_TRUE(RenderEngineInit(96, fonts->data, fonts->size));
        ASSERT_TRUE(RenderEngineLoadSupportShapes(support->data, support->size));
    }
    void TearDown() override { RenderEngineShutdown(); }
};

// A stage clip "stage" at (0, 0) playing a sprite with the content-bounds mark; in it the
// actor "actor" at (100, 100) px: a grey square at (150..250, 150..250) px of the stage
// (away from its registration point) inside a named part "part", and its content bounds
// "mContentBounds", a clip with a square at (100..300, 100..300) px.
struct ActorMovie {
    TestMovie movie{1};
    ActorMovie() {
        movie.Rectangle(1, VQRect(50 * kStagePx, 50 * kStagePx, 150 * kStagePx, 150 * kStagePx), 0x808080FF);
        movie.Rectangle(2, VQRect(0, 0, 200 * kStagePx, 200 * kStagePx), 0x00000000);
        VQRenderSpriteDef* part = movie.Sprite(3, 1);
        movie.Place(part, 0, 1, 1);
        VQRenderSpriteDef* bounds = movie.Sprite(4, 1);
        movie.Place(bounds, 0, 2, 1);
        VQRenderSpriteDef* actor = movie.Sprite(5, 1);
        movie.Place(actor, 0, 3, 1, "part");
        movie.Place(actor, 0, 4, 2, "mContentBounds");
        VQRenderSpriteDef* stage = movie.Sprite(6, 1);
        stage->SetOptions(stage->GetOptions() | VQRenderSpriteDef::kOptionPlayerFlag);
        movie.Place(stage, 0, 5, 1, "actor", StageAt(100, 100));
        movie.Place(movie.root, 0, 6, 1, "stage");
    }
};
}  // namespace

// The background is an instance of the levels list, named "__background__", that shows
// the background colour, is never a level, never hit, and outlives a new level 0.
TEST(StageServices, TheBackgroundInstanceStaysBeneathTheLevels) {
    TestMovie movie(1);
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    VQPlayerDisplayObject* background = player.GetBackgroundInstance();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetName().ToUtf8(), "__background__");
    EXPECT_EQ(background->GetCharacterId(), VQPlayerBackground::kCharacterId);
    EXPECT_EQ(background->GetDepth(), VQRenderer::kBackgroundDepth);
    EXPECT_EQ(player.GetLevelInstance(VQRenderer::kBackgroundDepth), nullptr);
    EXPECT_EQ(background->GetDefinition(), player.GetBackgroundShape());

    player.SetBackgroundColor(0x336699FF, true);
    player.RenderAll();
    EXPECT_EQ(StagePixel(player, 10, 10), 0x336699u);
    EXPECT_EQ(StagePixel(player, 549, 399), 0x336699u);
    EXPECT_EQ(player.GetBackgroundShape()->GetFillStyles().at(0)->GetColor(), 0x336699FFu);
    EXPECT_EQ(player.HitTestButton(10, 10), nullptr);

    TestMovie other(1);
    player.LoadDictionaryIntoLevel(0, other.dictionary, 12 << 8);
    EXPECT_EQ(player.GetBackgroundInstance(), background);
    EXPECT_FALSE(background->IsRemoved());
}

// Both corners of a stage rectangle as StageToView maps them, in every scale mode.
TEST(StageServices, StageRectToViewMapsBothCorners) {
    struct Case {
        const char16_t* scaleMode;
        VQRect view;
        VQRect stage;
        VQRect expected;
    } cases[] = {
        {u"showAll", VQRect(0, 0, 550, 400), VQRect(200, 400, 2000, 4000), VQRect(10, 20, 100, 200)},
        // The stage fills the view's height and is centred across: 275 px on each side.
        {u"showAll", VQRect(0, 0, 1100, 400), VQRect(0, 0, 11000, 8000), VQRect(275, 0, 825, 400)},
        {u"exactFit", VQRect(0, 0, 1100, 400), VQRect(0, 0, 11000, 8000), VQRect(0, 0, 1100, 400)},
        {u"noScale", VQRect(0, 0, 1100, 800), VQRect(0, 0, 11000, 8000), VQRect(275, 200, 825, 600)},
    };
    for (const Case& c : cases) {
        TestMovie movie(1);
        TracingPlayer player;
        player.GetStageObject()->SetMember(u"scaleMode", VQRenderActionObject(c.scaleMode));
        player.SetViewRect(c.view, false);
        player.Load(movie);
        const VQRect view = player.StageRectToView(c.stage);
        EXPECT_EQ(view, c.expected) << VQString(c.scaleMode).ToUtf8() << " " << view.left << "," << view.top << ","
                                    << view.right << "," << view.bottom;
        EXPECT_EQ(player.StageToView(VQPoint(c.stage.left, c.stage.top)), VQPoint(view.left, view.top));
    }
}

// The markers are drawn at the registration points of the clips of marked sprites only
// while the stage editor asks for them (0x80000); actor picking hits the markers, not the
// content, and answers the actor's content bounds.
TEST_F(StageEditorTest, MarkersShowOnRequestAndActorPickingHitsThem) {
    ActorMovie source;
    TracingPlayer player;
    player.Load(source.movie);
    player.Frames(1);
    player.RenderAll();
    EXPECT_EQ(StagePixel(player, 101, 101), 0xFFFFFFu);
    player.m_stateFlags |= VQRenderer::kDrawContentMarkers;
    player.RenderAll();
    EXPECT_NE(StagePixel(player, 101, 101), 0xFFFFFFu);
    // Only the actor's clip lies in the marked sprite: no marker at the stage clip's origin.
    EXPECT_EQ(StagePixel(player, 2, 2), 0xFFFFFFu);
    player.m_stateFlags &= ~VQRenderer::kDrawContentMarkers;

    VQPlayerDisplayObject* actor = player.Child(dynamic_cast<VQRenderActionButton*>(player.Child(player.Root(), "stage")),
                                                "actor");
    ASSERT_NE(actor, nullptr);
    actor->SetMember(u"mContentBounds",
                     VQRenderActionObject(player.Child(static_cast<VQRenderActionButton*>(actor), "mContentBounds")));
    VQRect bounds;
    EXPECT_EQ(player.HitTestWithBounds(101, 101, &bounds), actor);
    EXPECT_EQ(bounds, VQRect(100 * kStagePx, 100 * kStagePx, 300 * kStagePx, 300 * kStagePx));
    // The content itself is not picked; the plain hit test still finds it.
    EXPECT_EQ(player.HitTestWithBounds(200, 200, &bounds), nullptr);
    EXPECT_TRUE(bounds.IsEmpty());
    EXPECT_NE(player.HitTestButton(200, 200), nullptr);
    EXPECT_EQ(player.m_stateFlags & (VQRenderer::kActorPicking | VQRenderer::kHitTesting), 0u);
}

// Previews (0x100000) leave the highlight shape out.
TEST(StageServices, TheHighlightIsLeftOutWhileThePlayerAsksSo) {
    ActorMovie source;
    TracingPlayer player;
    player.Load(source.movie);
    player.Frames(1);
    VQPlayerDisplayObject* stage = player.Child(player.Root(), "stage");
    ASSERT_NE(stage, nullptr);
    stage->BuildHighlightShape();
    // Inside the clip's bounds, beside its grey square.
    player.RenderAll();
    EXPECT_NE(StagePixel(player, 120, 120), 0xFFFFFFu);
    player.m_stateFlags |= VQRenderer::kNoHighlight;
    player.RenderAll();
    EXPECT_EQ(StagePixel(player, 120, 120), 0xFFFFFFu);
}

// The actor that owns an instance, the part the author named inside it, members along the
// parent chain, script functions and the mask that applies.
TEST(StageServices, ActorHelpersWalkUpTheParents) {
    ActorMovie source;
    VQActionAssembler code;
    SetHandler(code, "stage.actor", "VQRun", VQActionAssembler());
    source.movie.Script(source.movie.root, 0, code);
    TracingPlayer player;
    player.Load(source.movie);
    player.Frames(1);
    auto* stage = dynamic_cast<VQRenderActionButton*>(player.Child(player.Root(), "stage"));
    auto* actor = dynamic_cast<VQRenderActionButton*>(player.Child(stage, "actor"));
    auto* part = dynamic_cast<VQRenderActionButton*>(player.Child(actor, "part"));
    ASSERT_TRUE(stage && actor && part);
    VQPlayerDisplayObject* square = part->GetChildren().GetHead()->instance;
    ASSERT_TRUE(square->HasFlag(VQPlayerDisplayObject::kAutoNamed));
    actor->SetMember(u"VQActor", VQRenderActionObject(true));
    // Picking actors, a clip takes the mouse when it is a part inside an actor.
    player.m_stateFlags |= VQRenderer::kActorPicking;
    EXPECT_TRUE(part->IsMouseTarget());
    EXPECT_FALSE(actor->IsMouseTarget());
    EXPECT_FALSE(stage->IsMouseTarget());
    part->SetProperty(7, VQRenderActionObject(false));
    EXPECT_FALSE(part->IsMouseTarget());
    part->SetProperty(7, VQRenderActionObject(true));
    player.m_stateFlags &= ~VQRenderer::kActorPicking;
    stage->SetMember(u"VQActor", VQRenderActionObject(true));

    VQPlayerDisplayObject* found = nullptr;
    EXPECT_EQ(square->FindActorAncestor(&found), part);
    EXPECT_EQ(found, actor);
    EXPECT_EQ(part->FindActorAncestor(&found), part);
    // The actor itself is no part of itself.
    EXPECT_EQ(actor->FindActorAncestor(&found), nullptr);
    EXPECT_EQ(found, actor);
    EXPECT_EQ(player.Root()->FindActorAncestor(&found), nullptr);
    EXPECT_EQ(found, nullptr);

    const VQString member(u"VQActor");
    EXPECT_EQ(part->FindAncestorWithMember(member, true, false), actor);
    EXPECT_EQ(part->FindAncestorWithMember(member, true, true), stage);
    EXPECT_EQ(actor->FindAncestorWithMember(member, true, false), actor);
    EXPECT_EQ(actor->FindAncestorWithMember(member, false, false), stage);
    // A plain instance starts at its parent.
    EXPECT_EQ(square->FindAncestorWithMember(member, true, false), actor);

    EXPECT_TRUE(actor->HasScriptFunction(u"VQRun"));
    EXPECT_FALSE(actor->HasScriptFunction(u"VQActor"));
    EXPECT_FALSE(actor->HasScriptFunction(u"missing"));

    EXPECT_EQ(square->GetActiveMaskValue(), nullptr);
    ASSERT_TRUE(part->SetScriptMask(player.Child(actor, "mContentBounds")));
    EXPECT_EQ(square->GetActiveMaskValue(), player.Child(actor, "mContentBounds"));
}

// A clip whose setMask clip takes mouse events hands its transitions to the mask: the
// mask's handlers run, standing in for the clip under the pointer.
TEST(StageServices, AClipHandsItsMouseEventsToItsScriptMask) {
    TestMovie movie(1);
    movie.Rectangle(1, VQRect(0, 0, 100 * kStagePx, 100 * kStagePx), 0xFF0000FF);
    VQRenderSpriteDef* square = movie.Sprite(2, 1);
    movie.Place(square, 0, 1, 1);
    movie.Place(movie.root, 0, 2, 1, "a");
    movie.Place(movie.root, 0, 2, 2, "m", StageAt(50, 50));
    VQActionAssembler code;
    for (const char* target : {"a", "m"})
        for (const char* name : {"onRollOver", "onPress", "onRelease", "onRollOut"}) {
            VQActionAssembler body;
            body.Push((std::string(target) + " " + name).c_str()).Trace();
            SetHandler(code, target, name, body);
        }
    movie.Script(movie.root, 0, code);
    TracingPlayer player;
    player.Load(movie);
    player.Frames(1);
    // The mask is drawn only as a's shape: the pointer finds a, where both squares meet.
    ASSERT_TRUE(player.Child(player.Root(), "a")->SetScriptMask(player.Child(player.Root(), "m")));
    player.TakeText();
    for (int event : {3, 4, 5}) player.OnMouse(VQPoint(75, 75), event, event == 4, false, nullptr);
    player.OnMouse(VQPoint(300, 300), 3, false, false, nullptr);
    EXPECT_EQ(player.TakeText(), "m onRollOver\nm onPress\nm onRelease\nm onRollOut\n");
}
