// The engine's start-up: the built-in movies (default fonts and the support shape) read
// through the resource table, and the lookup of default fonts.

#include <gtest/gtest.h>

#include "player/core/VQRenderEngine.h"
#include "player/tests/PlayerTestSupport.h"
#include "resources/VQBuiltinMovies.h"
#include "swf/text/VQRenderFontDef.h"

namespace {
// Starts the engine from the built-in movies for one test and shuts it down after.
class EngineTest : public testing::Test {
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
}  // namespace

TEST_F(EngineTest, TheDefaultFontsAreFoundByNameAndStyle) {
    struct Case {
        const char16_t* name;
        bool bold;
        const char* expectedName;
        bool expectedBold;
    } cases[] = {
        {u"_sans", false, "_sans", false},      {u"_sans", true, "_sans", true},
        {u"_serif", false, "_serif", false},    {u"_typewriter", true, "_typewriter", true},
        // No italic font: the font of that name in another style answers.
        {u"_typewriter", false, "_typewriter", false},
    };
    for (const Case& c : cases) {
        VQRenderFontDef* font = RenderEngineFindFont(c.name, c.bold, false);
        ASSERT_NE(font, nullptr) << VQString(c.name).ToUtf8();
        EXPECT_EQ(font->GetFontName().ToUtf8(), c.expectedName);
        EXPECT_EQ(font->IsBold(), c.expectedBold) << c.expectedName;
        EXPECT_EQ(font->GetTagCode(), VQRenderFontDef::kTagFont3);
    }
    VQRenderFontDef* italic = RenderEngineFindFont(u"_serif", false, true);
    ASSERT_NE(italic, nullptr);
    EXPECT_EQ(italic->GetFontName().ToUtf8(), "_serif");
    EXPECT_EQ(RenderEngineFindFont(u"Nothing", false, false), nullptr);
    // The glyphs of the single-byte characters are there, in twentieths of the em.
    VQRenderFontDef* sans = RenderEngineFindFont(u"_sans", false, false);
    sans->Lock();
    EXPECT_TRUE(sans->HasCode('A'));
    EXPECT_TRUE(sans->HasCode(0xE9));
    EXPECT_GT(sans->GetAdvance(sans->GlyphIndexOfCode('M')), 500);
    EXPECT_LT(sans->GetAdvance(sans->GlyphIndexOfCode('M')), 1200);
    sans->Unlock();
}

TEST_F(EngineTest, TheSupportMovieGivesTheMarkerShape) {
    VQRenderDefinition* marker = RenderEngineGetMarkerShape();
    ASSERT_NE(marker, nullptr);
    VQRect bounds;
    marker->GetBounds(bounds);
    EXPECT_FALSE(bounds.IsEmpty());
    EXPECT_TRUE(bounds.left < 0 && bounds.right > 0);
    VQRenderActionObject value;
    ASSERT_TRUE(RenderEngineGetPlaceholder()->GetMember(u"__", value));
    EXPECT_EQ(value.GetInteger(), 0);
}

TEST_F(EngineTest, AMovieOfTheProgramsResourcesLoadsIntoALevel) {
    TestMovie movie(1);
    TracingPlayer player;
    VQPlayerMovieClip* level0 = player.Load(movie);
    VQRect frame;
    VQPlayerMovieClip* instance = nullptr;
    ASSERT_TRUE(player.LoadMovieFromMemory(&frame, VQBuiltinMovies::kSupportShapesId, VQBuiltinMovies::kType, 2,
                                           &instance, false));
    EXPECT_EQ(frame, VQRect(0, 0, 2000, 2000));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance, player.GetLevelInstance(2));
    // A resource that is not there keeps the level as it was.
    EXPECT_FALSE(player.LoadMovieFromMemory(&frame, 9999, VQBuiltinMovies::kType, 0, nullptr, false));
    EXPECT_EQ(player.GetLevelInstance(0), level0);
}
