// The presentation renderer's stage operations beyond actors: opening a theme again or
// from a shared dictionary, reloading it, placing definitions, symbols and embedded
// movies fitted to the stage, the font specimen, simulated clicks, and where scripts may
// load movies from.
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/sound/VQRenderOfflineSoundMixer.h"
#include "player/core/VQMovieDictionary.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/display/VQRenderDisplayList.h"
#include "player/text/VQEngineFonts.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationMovieClip.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/testing/VQPresentationHarness.h"
#include "presentation/tests/previews_pictures.h"
#include "render/raster/VQRasterWorkers.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFDef.h"
#include "swf/sound/VQRenderSoundDef.h"
#include "swf/text/VQRenderFontDef.h"
#include "swf/text/VQRenderTextDef.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {

std::vector<uint8_t> PlacingFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}


std::string PlacingFixture(const char* name) { return std::string(VQ_PRESENTATION_TEST_MOVIES) + "/" + name + ".swf"; }

double PlacingNumber(VQPlayerDisplayObject* clip, int property) {
    VQRenderActionObject value;
    if (!clip || !clip->GetProperty(property, value)) return NAN;
    return value.ToNumber();
}

double PlacingRootNumber(VQPresentationRenderer& renderer, const char16_t* name) {
    VQRenderActionObject value;
    if (!renderer.GetRootMovie() || !renderer.GetRootMovie()->GetMember(name, value)) return NAN;
    return value.ToNumber();
}

class RendererPlacingTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitRasterWorkers(1);
        renderer.SetAntialiasFactor(1);
    }
    void TearDown() override {
        if (m_dictionary) m_dictionary->Release();
    }

    // Opens a movie at 24 frames a second on a 4:3 stage of 800 x 600 pixels, shown 1:1;
    // the dictionary stays readable as m_dictionary.
    VQRenderActionMovieClipEx* Open(const std::string& path) {
        if (m_dictionary) m_dictionary->Release();
        m_dictionary = VQReadMovieDictionary(path);
        if (!m_dictionary) {
            ADD_FAILURE() << path << ": the movie cannot be read";
            return nullptr;
        }
        renderer.SetMovieBounds(VQRect(0, 0, 16000, 12000));
        renderer.SetViewRect(VQRect(0, 0, 800, 600), false);
        return renderer.OpenMovie(m_dictionary, 24 << 8);
    }
    VQRenderActionMovieClipEx* OpenPlacing() { return Open(PlacingFixture("renderer_placing")); }

    VQPresentationRenderer renderer;
    VQRenderDictionary* m_dictionary = nullptr;
};

TEST_F(RendererPlacingTest, PlacedDefinitionsShrinkToTheStageAndNeverGrow) {
    ASSERT_NE(OpenPlacing(), nullptr);
    const struct {
        const char16_t* symbol;
        double xscale, yscale;
        double x, y;  // where the clip's origin ends
    } cases[] = {
        // Centred on the view's centre at its own size.
        {u"SmallPanel", 100, 100, 400, 300},
        // Twice as wide and as high as the stage: half size, its centre on the view's.
        {u"WidePanel", 50, 50, 400 - 400, 300 - 300},
        // A bar without height: its width alone decides; it is still centred.
        {u"FlatBar", 50, 50, 400 - 400, 300},
        // No content: nothing to fit or centre.
        {u"NothingAtAll", 100, 100, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(VQString(c.symbol).ToUtf8());
        VQPlayerDisplayObject* clip = renderer.PlaceDefinition(m_dictionary->FindByName(c.symbol), true, nullptr);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->GetParent(), renderer.GetPresentationClip());
        EXPECT_DOUBLE_EQ(PlacingNumber(clip, 2), c.xscale);
        EXPECT_DOUBLE_EQ(PlacingNumber(clip, 3), c.yscale);
        EXPECT_DOUBLE_EQ(PlacingNumber(clip, 0), c.x);
        EXPECT_DOUBLE_EQ(PlacingNumber(clip, 1), c.y);
    }
    // Without fit the clip stays where and as it was placed.
    VQPlayerDisplayObject* loose = renderer.PlaceDefinition(m_dictionary->FindByName(u"WidePanel"), false, nullptr);
    ASSERT_NE(loose, nullptr);
    EXPECT_DOUBLE_EQ(PlacingNumber(loose, 2), 100);
    EXPECT_DOUBLE_EQ(PlacingNumber(loose, 0), 0);
    // Stacked above what is there.
    EXPECT_EQ(loose->GetDepth(), 5);
    // A definition of another dictionary under an id of this one is not placed.
    VQRenderDictionary* other = VQReadMovieDictionary(PlacingFixture("renderer_placing"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(renderer.PlaceDefinition(other->FindByName(u"SmallPanel"), true, nullptr), nullptr);
    other->Release();
    EXPECT_EQ(renderer.PlaceDefinition(nullptr, true, nullptr), nullptr);
}

// A stage without area gives no ratio to fit by: the clip keeps its size.
TEST_F(RendererPlacingTest, AStageWithoutAreaLeavesPlacedDefinitionsAtTheirSize) {
    ASSERT_NE(OpenPlacing(), nullptr);
    for (const VQRect& stage : {VQRect(0, 0, 0, 0), VQRect(0, 0, 16000, 0), VQRect()}) {
        renderer.SetMovieBounds(stage);
        VQPlayerDisplayObject* clip = renderer.PlaceDefinition(m_dictionary->FindByName(u"WidePanel"), true, nullptr);
        ASSERT_NE(clip, nullptr);
        EXPECT_DOUBLE_EQ(PlacingNumber(clip, 2), 100);
        EXPECT_DOUBLE_EQ(PlacingNumber(clip, 3), 100);
        EXPECT_TRUE(std::isfinite(PlacingNumber(clip, 0)));
        EXPECT_TRUE(std::isfinite(PlacingNumber(clip, 1)));
    }
}

TEST_F(RendererPlacingTest, PlacedSymbolsTakeTheirScalesBeforeTheFit) {
    ASSERT_NE(OpenPlacing(), nullptr);
    const VQPoint corner(200, 100);
    VQPlayerDisplayObject* small = renderer.PlaceSymbol(u"SmallPanel", &corner, 200, 150);
    ASSERT_NE(small, nullptr);
    EXPECT_DOUBLE_EQ(PlacingNumber(small, 2), 200);
    EXPECT_DOUBLE_EQ(PlacingNumber(small, 3), 150);
    EXPECT_DOUBLE_EQ(PlacingNumber(small, 0), 200);
    EXPECT_DOUBLE_EQ(PlacingNumber(small, 1), 100);
    // The fit replaces scales that make the clip larger than the stage.
    VQPlayerDisplayObject* wide = renderer.PlaceSymbol(u"SmallPanel", nullptr, 2000, 100);
    ASSERT_NE(wide, nullptr);
    EXPECT_DOUBLE_EQ(PlacingNumber(wide, 2), 40);
    EXPECT_DOUBLE_EQ(PlacingNumber(wide, 3), 40);
    // Scales that are no number leave the symbol at its size.
    VQPlayerDisplayObject* odd = renderer.PlaceSymbol(u"SmallPanel", nullptr, NAN, INFINITY);
    ASSERT_NE(odd, nullptr);
    EXPECT_DOUBLE_EQ(PlacingNumber(odd, 2), 100);
    EXPECT_DOUBLE_EQ(PlacingNumber(odd, 3), 100);
    EXPECT_EQ(renderer.PlaceSymbol(u"NoSuchSymbol", nullptr, 100, 100), nullptr);
}

// An embedded movie is shown on its own stage: its frame becomes the movie bounds.
TEST_F(RendererPlacingTest, EmbeddedMoviesAreShownOnTheirOwnStage) {
    ASSERT_NE(OpenPlacing(), nullptr);
    const std::vector<uint8_t> bytes = PlacingFileBytes(PlacingFixture("renderer_placed"));
    ASSERT_FALSE(bytes.empty());
    const int32_t id = m_dictionary->FindFreeId();
    auto* movie = new VQRenderSWFDef(id, m_dictionary, bytes.data(), uint32_t(bytes.size()));
    movie->SetRefCounted();
    m_dictionary->SetDefinition(id, movie);
    m_dictionary->SetExportName(u"inner.swf", id);

    renderer.SetMovieBounds(VQRect(0, 0, 8000, 6000));
    VQPlayerDisplayObject* shown = renderer.PlaceSymbol(u"inner.swf", nullptr, 10, 10);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetName(), VQString(u"inner.swf"));
    EXPECT_EQ(shown->GetParent(), renderer.GetPresentationClip());
    EXPECT_EQ(shown->GetDefinition(), movie->GetRootSprite());
    EXPECT_EQ(renderer.GetMovieFrameRect(), VQRect(0, 0, 16000, 12000));
    // The scales were not applied.
    EXPECT_DOUBLE_EQ(PlacingNumber(shown, 2), 100);

    // A movie whose bytes are no movie has no frame: the stage stays as it is.
    const uint8_t junk[] = {'F', 'W', 'S', 8, 0, 0, 0, 0};
    const int32_t junkId = m_dictionary->FindFreeId();
    auto* broken = new VQRenderSWFDef(junkId, m_dictionary, junk, uint32_t(sizeof junk));
    broken->SetRefCounted();
    m_dictionary->SetDefinition(junkId, broken);
    renderer.ShowEmbeddedMovie(broken);
    EXPECT_EQ(renderer.GetMovieFrameRect(), VQRect(0, 0, 16000, 12000));
    renderer.Tick(100, true);
}

TEST_F(RendererPlacingTest, FontSpecimenIsDrawnInTheBackgroundsInverse) {
    // Without a stage there is no specimen.
    EXPECT_EQ(renderer.ShowFontPreview(nullptr), nullptr);
    ASSERT_NE(OpenPlacing(), nullptr);
    VQRenderFontDef* serif = VQFindEngineFont(u"_serif", false, false);
    ASSERT_NE(serif, nullptr);
    VQRenderDefinition* font = serif->Clone();
    const int32_t fontId = m_dictionary->FindFreeId();
    font->SetId(fontId);
    font->SetDictionary(m_dictionary);
    m_dictionary->SetDefinition(fontId, font);

    renderer.SetBackgroundColor(0xFFFFFFFF, true);
    VQPlayerMovieClip* specimen = renderer.ShowFontPreview(font);
    ASSERT_NE(specimen, nullptr);
    EXPECT_EQ(specimen->GetName(), VQString(u"mFontDisplayMC"));
    EXPECT_EQ(specimen->GetDepth(), 1);
    EXPECT_EQ(specimen->GetParent(), renderer.GetPresentationClip());
    for (const char16_t* name : {u"FontDescription", u"FontTextDefinition"}) {
        auto* text = VQDynamicCast<VQRenderTextDef>(m_dictionary->FindByName(name));
        ASSERT_NE(text, nullptr) << VQString(name).ToUtf8();
        ASSERT_FALSE(text->GetRecords().empty());
        for (const VQTextRecord& record : text->GetRecords()) EXPECT_EQ(record.color, 0x000000FFu);
    }
    auto* sample = VQDynamicCast<VQRenderTextDef>(m_dictionary->FindByName(u"FontTextDefinition"));
    // Three alphabet lines and six sample sentences, the largest 72 points high.
    ASSERT_EQ(sample->GetRecords().size(), 9u);
    EXPECT_EQ(sample->GetRecords().back().height, 1440);
    EXPECT_EQ(sample->GetRecords().back().font, font);
    EXPECT_NE(m_dictionary->FindByName(u"DescriptionFont"), nullptr);

    // A second specimen replaces the first one's definitions; a dark background gives
    // light text.
    const int definitions = m_dictionary->GetDefinitionCount();
    renderer.SetBackgroundColor(0x102030FF, true);
    ASSERT_NE(renderer.ShowFontPreview(font), nullptr);
    EXPECT_EQ(m_dictionary->GetDefinitionCount(), definitions);
    sample = VQDynamicCast<VQRenderTextDef>(m_dictionary->FindByName(u"FontTextDefinition"));
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->GetRecords().front().color, 0xEFDFCFFFu);
    renderer.Tick(100, true);

    // The specimen as the stage shows it: the font's name large, its notices with tab
    // stops, the alphabets, and the sample sentence at six sizes beside their labels.
    renderer.SetBackgroundColor(0xFFFFFFFF, true);
    ASSERT_NE(renderer.ShowFontPreview(font), nullptr);
    renderer.SetViewRect(VQRect(0, 0, 400, 300), false);
    renderer.Tick(0, false);
    renderer.RenderAll();
    VQMemoryDIB picture;
    ASSERT_TRUE(picture.Create(400, 300, 32));
    for (int32_t y = 0; y < 300; ++y)
        std::memcpy(picture.GetRow(y), renderer.GetMainRasterizer().GetTargetRow(y), 400 * 4);
    EXPECT_TRUE(previews_test::MatchesPicture(picture, "font_specimen"));

    // Something that is no font shows nothing and keeps the font.
    EXPECT_EQ(renderer.ShowFontPreview(m_dictionary->FindByName(u"SmallPanel")), nullptr);
    EXPECT_EQ(m_dictionary->GetDefinition(fontId), font);
}

TEST_F(RendererPlacingTest, ASimulatedClickReachesTheClipUnderThePoint) {
    ASSERT_NE(OpenPlacing(), nullptr);
    ASSERT_NE(renderer.PlaceSymbol(u"ClickPanel", nullptr, 100, 100), nullptr);
    renderer.Tick(0, true);
    renderer.SimulateMouseClick(VQPoint(400, 300), true);
    EXPECT_EQ(PlacingRootNumber(renderer, u"clicks"), 1);
    // Beside the panel, nothing.
    renderer.SimulateMouseClick(VQPoint(10, 10), false);
    EXPECT_EQ(PlacingRootNumber(renderer, u"clicks"), 1);
}

// A sound definition plays once on the player's mixer; anything else plays nothing.
TEST_F(RendererPlacingTest, PlaySoundStartsTheDefinitionOnTheMixer) {
    ASSERT_NE(OpenPlacing(), nullptr);
    renderer.PlaySound(m_dictionary->FindByName(u"SmallPanel"));  // no mixer, no sound: nothing
    auto owned = std::make_unique<VQRenderOfflineSoundMixer>();
    VQRenderOfflineSoundMixer* mixer = owned.get();
    renderer.SetSoundMixer(std::move(owned));
    // A second of silence (16-bit PCM, 22050 Hz, mono).
    constexpr uint32_t kSamples = 22050;
    const int32_t id = m_dictionary->FindFreeId();
    auto* sound = new VQRenderSoundDef(id, m_dictionary, 0x3A, kSamples, 0);
    sound->SetRefCounted();
    const std::vector<uint8_t> bytes(size_t(kSamples) * 2, 0);
    sound->SetTagBody(bytes.data(), uint32_t(bytes.size()));
    m_dictionary->SetDefinition(id, sound);
    renderer.PlaySound(m_dictionary->FindByName(u"SmallPanel"));
    EXPECT_EQ(mixer->GetActiveCount(), 0);
    renderer.PlaySound(sound);
    EXPECT_TRUE(mixer->IsPlaying(sound));
    EXPECT_EQ(mixer->GetActiveCount(), 1);
    renderer.PlaySound(nullptr);
    EXPECT_EQ(mixer->GetActiveCount(), 1);
}

// Reload builds the stage again from the same dictionary; the presentation clip keeps
// what its first frame placed this time.
TEST_F(RendererPlacingTest, ReloadRebuildsTheStageAndKeepsTheFirstFrame) {
    renderer.Reload();  // no stage: nothing to rebuild
    EXPECT_EQ(renderer.GetPresentationClip(), nullptr);
    VQRenderActionMovieClipEx* opened = Open(PlacingFixture("renderer_placed"));
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->GetChildren().IsEmpty());
    EXPECT_NE(VQPresentationMovieClip::From(opened), nullptr);
    renderer.Reload();
    VQRenderActionMovieClipEx* clip = renderer.GetPresentationClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_NE(VQPresentationMovieClip::From(clip), nullptr);
    EXPECT_EQ(clip->GetDictionary(), m_dictionary);
    EXPECT_FALSE(clip->GetChildren().IsEmpty());
    VQRenderActionObject marker;
    EXPECT_TRUE(clip->GetMember(u"mMarker", marker));
    // Only the first of the theme's instances of that name is the presentation clip.
    int presentationKinds = 0;
    renderer.GetRootMovie()->GetChildren().ForEachByDepth([&](VQPlayerDisplayObject& child) {
        if (dynamic_cast<VQPresentationMovieClip*>(&child)) ++presentationKinds;
    });
    EXPECT_EQ(presentationKinds, 1);
}

// A private copy of the root sprite takes the frame rate; a sprite the dictionary shares
// with another keeps its own.
TEST_F(RendererPlacingTest, APrivateRootCopyKeepsASharedSpriteAsItWas) {
    VQRenderDictionary* source = VQReadMovieDictionary(PlacingFixture("renderer_placing"));
    ASSERT_NE(source, nullptr);
    auto* sourceRoot = VQDynamicCast<VQRenderSpriteDef>(source->GetDefinition(-1));
    ASSERT_NE(sourceRoot, nullptr);
    const int32_t sourceRate = sourceRoot->GetFrameRate();
    VQRenderDictionary* shared = source->CreateShallowCopy();  // the source's to release
    ASSERT_EQ(shared->GetDefinition(-1), sourceRoot);
    ASSERT_NE(renderer.OpenMovie(nullptr, shared, 10 << 8, true), nullptr);
    auto* copy = VQDynamicCast<VQRenderSpriteDef>(shared->GetDefinition(-1));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, sourceRoot);
    EXPECT_EQ(copy->GetFrameRate(), 10 << 8);
    EXPECT_EQ(copy->GetLinkageName(), VQString(u"__VQBaseMovie__"));
    EXPECT_EQ(sourceRoot->GetFrameRate(), sourceRate);
    EXPECT_EQ(renderer.GetRootMovie()->GetDefinition(), copy);
    EXPECT_EQ(renderer.GetHostTimerPeriod(), 32000 / (10 << 8));
    // Without the copy, the dictionary's own sprite takes the rate.
    ASSERT_NE(renderer.OpenMovie(nullptr, source, 12 << 8, false), nullptr);
    EXPECT_EQ(sourceRoot->GetFrameRate(), 12 << 8);
    // An empty dictionary at rate 0 plays without dividing by zero.
    VQRenderDictionary* empty = VQNewMovieDictionary();
    ASSERT_NE(renderer.OpenMovie(nullptr, empty, 0, true), nullptr);
    renderer.Tick(500, true);
    empty->Release();
    source->Release();
}

// With an instance only that one leaves the levels; without one every level goes.
TEST_F(RendererPlacingTest, OpeningOverAnInstanceKeepsTheOtherLevels) {
    ASSERT_NE(OpenPlacing(), nullptr);
    VQRenderActionMovieClipEx* oldRoot = renderer.GetRootMovie();
    renderer.CreateEmptyLevel(1, 12 << 8, nullptr, nullptr, nullptr);
    ASSERT_NE(renderer.GetLevelInstance(1), nullptr);
    ASSERT_NE(renderer.OpenMovie(oldRoot, m_dictionary, 24 << 8, false), nullptr);
    EXPECT_NE(renderer.GetLevelInstance(1), nullptr);
    EXPECT_NE(renderer.GetRootMovie(), nullptr);
    EXPECT_NE(renderer.GetPresentationClip(), nullptr);
    ASSERT_NE(renderer.OpenMovie(nullptr, m_dictionary, 24 << 8, false), nullptr);
    EXPECT_EQ(renderer.GetLevelInstance(1), nullptr);
}

// The presentation clip is forgotten as soon as a clip above it leaves the stage, not
// only when it leaves itself.
TEST_F(RendererPlacingTest, PresentationClipIsForgottenWhenItsRootLeaves) {
    ASSERT_NE(OpenPlacing(), nullptr);
    VQRenderActionMovieClipEx* root = renderer.GetRootMovie();
    ASSERT_NE(root, nullptr);
    root->Remove(false, true);
    EXPECT_EQ(renderer.GetPresentationClip(), nullptr);
    EXPECT_EQ(renderer.PlaceSymbol(u"SmallPanel", nullptr, 100, 100), nullptr);
    EXPECT_EQ(renderer.CreateActorPreview(u"SmallPanel", nullptr, nullptr, true), nullptr);
    renderer.Tick(100, true);
    EXPECT_EQ(renderer.GetPresentationClip(), nullptr);
}

// Scripts load files from the folder of the theme on the stage only: a theme without a
// folder loads none, whatever folder an earlier theme had; while a show plays the host's
// own movie source is not asked either.
TEST_F(RendererPlacingTest, MovieLoadingKeepsToTheCurrentThemesFolder) {
    ASSERT_NE(Open(std::string(VQ_THEME_MOVIES) + "/plain.swf"), nullptr);
    VQPlayerMovieClip* slot = renderer.GetPresentationClip()->CreateEmptyMovieClip(u"slot", 1);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(renderer.LoadMovieIntoClip(u"missing_functions.swf", slot));

    VQRenderDictionary* folderless = VQNewMovieDictionary();
    VQRenderActionMovieClipEx* stage = renderer.OpenMovie(folderless, 24 << 8);
    folderless->Release();
    ASSERT_NE(stage, nullptr);
    slot = stage->CreateEmptyMovieClip(u"slot", 1);
    ASSERT_NE(slot, nullptr);
    EXPECT_FALSE(renderer.LoadMovieIntoClip(u"missing_functions.swf", slot));

    // The host's source answers every name with its one movie.
    struct HostSource {
        VQRenderDictionary* movie = VQNewMovieDictionary();
        int asked = 0;
        ~HostSource() { movie->Release(); }
    } host;
    int& asked = host.asked;
    renderer.m_host.cookie = &host;
    renderer.m_host.dictionaryProvider = [](void* cookie, const VQString&) -> VQRenderDictionary* {
        auto* source = static_cast<HostSource*>(cookie);
        ++source->asked;
        return source->movie;
    };
    renderer.SetPlaying(true);
    EXPECT_FALSE(renderer.LoadMovieIntoClip(u"from_the_host.swf", slot));
    EXPECT_EQ(asked, 0);
    renderer.SetPlaying(false);
    EXPECT_TRUE(renderer.LoadMovieIntoClip(u"from_the_host.swf", slot));
    EXPECT_EQ(asked, 1);
    renderer.m_host.dictionaryProvider = nullptr;
    renderer.m_host.cookie = nullptr;
}

}  // namespace
