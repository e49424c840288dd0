// The presentation renderer builds its stage from theme movies: the sample theme and the
// hostile ones made at build time under resources/themes.
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "player/core/VQMovieDictionary.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/display/VQRenderDisplayList.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/renderer/VQThemeProtocol.h"
#include "presentation/testing/VQPresentationHarness.h"
#include "render/raster/VQRasterWorkers.h"
#include "script/exec/VQActionEngine.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFDef.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {

VQRenderDictionary* RendererReadMovie(const std::string& path) { return VQReadMovieDictionary(path); }

VQRenderDictionary* RendererReadTheme(const std::string& name) {
    return RendererReadMovie(std::string(VQ_THEME_MOVIES) + "/" + name + ".swf");
}

class RendererStageTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitRasterWorkers(1);
        renderer.SetAntialiasFactor(1);
        m_savedLimit = VQActionEngine::Get().GetTimeLimit();
    }
    void TearDown() override { VQActionEngine::Get().SetTimeLimit(m_savedLimit); }

    // Opens the theme at 24 frames a second on a 4:3 stage of 800 x 600 pixels, shown 1:1.
    VQRenderActionMovieClipEx* Open(const std::string& name) {
        return OpenPath(std::string(VQ_THEME_MOVIES) + "/" + name + ".swf");
    }
    // The same for a test movie of this folder's fixtures.
    VQRenderActionMovieClipEx* OpenFixture(const std::string& name) {
        return OpenPath(std::string(VQ_PRESENTATION_TEST_MOVIES) + "/" + name + ".swf");
    }
    VQRenderActionMovieClipEx* OpenPath(const std::string& name) {
        VQRenderDictionary* dictionary = RendererReadMovie(name);
        if (!dictionary) {
            ADD_FAILURE() << name << ": the theme movie cannot be read";
            return nullptr;
        }
        renderer.SetMovieBounds(VQRect(0, 0, 16000, 12000));
        renderer.SetViewRect(VQRect(0, 0, 800, 600), false);
        VQRenderActionMovieClipEx* clip = renderer.OpenMovie(dictionary, 24 << 8);
        dictionary->Release();
        return clip;
    }

    VQPresentationRenderer renderer;
    std::chrono::milliseconds m_savedLimit{};
};

bool RendererIsFunction(VQRenderActionObject* object, const char16_t* name) {
    VQRenderActionObject value;
    if (!object || !object->GetMember(name, value)) return false;
    const int type = value.Dereference()->GetType();
    return type == kActionFunction || type == kActionNativeFunction;
}

TEST_F(RendererStageTest, PlainThemeBuildsTheStageWithTheEngineClasses) {
    VQRenderActionMovieClipEx* clip = Open("plain");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetName(), VQString(u"mPresentationMovieClip"));
    EXPECT_EQ(renderer.GetPresentationClip(), clip);
    EXPECT_TRUE(clip->GetChildren().IsEmpty());
    VQRenderActionMovieClipEx* root = renderer.GetRootMovie();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(clip->GetParent(), root);
    // Script code reaches the presentation clip through the root movie.
    VQRenderActionObject member;
    ASSERT_TRUE(root->GetMember(VQThemeNames::kPresentationClip, member));
    EXPECT_EQ(VQRenderActionMovieClipEx::From(&member), clip);
    VQRenderActionObject version;
    ASSERT_TRUE(clip->GetMember(VQThemeNames::kVersion, version));
    EXPECT_EQ(version.ToText(), renderer.m_version);
    EXPECT_EQ(renderer.FindClipByPath(root->GetName() + u".mPresentationMovieClip"), clip);
    EXPECT_EQ(renderer.FindClipByPath(u"elsewhere.mPresentationMovieClip"), nullptr);

    // The five classes and their prototypes.
    for (const char16_t* name : {VQThemeNames::kMovieClipClass, VQThemeNames::kActorClass, VQThemeNames::kSoundClass,
                                 VQThemeNames::kMathClass, VQThemeNames::kPointClass}) {
        VQRenderActionObject cls, prototype;
        ASSERT_TRUE(renderer.GetGlobalObject()->GetMember(name, cls)) << VQString(name).ToUtf8();
        EXPECT_TRUE(cls.Dereference()->GetMember(u"prototype", prototype)) << VQString(name).ToUtf8();
    }
    // The natives a theme calls answer on every clip.
    for (const char16_t* name : {VQThemeNames::kCallSequenceCallback, VQThemeNames::kAddActorInterval,
                                 VQThemeNames::kExecuteAddActor, VQThemeNames::kTransformActor,
                                 VQThemeNames::kIsPlayingPresentation, VQThemeNames::kIgnoreMouseClick})
        EXPECT_TRUE(RendererIsFunction(clip, name)) << VQString(name).ToUtf8();
}

TEST_F(RendererStageTest, ActorOfTheThemeSymbolIsCreatedAndFound) {
    VQRenderActionMovieClipEx* clip = Open("plain");
    ASSERT_NE(clip, nullptr);
    VQPlayerMovieClip* first = renderer.CreateActorInstance(u"PlainPanel", 7, nullptr, nullptr, true, true);
    ASSERT_NE(first, nullptr);
    VQPlayerMovieClip* second = renderer.CreateActorInstance(u"PlainPanel", 3, nullptr, nullptr, false, true);
    ASSERT_NE(second, nullptr);
    // Named by the actor instance id, stacked in creation order from depth 1.
    EXPECT_EQ(first->GetName(), VQString(u"VQA7"));
    EXPECT_EQ(first->GetDepth(), 1);
    EXPECT_EQ(second->GetName(), VQString(u"VQA3"));
    EXPECT_EQ(second->GetDepth(), 2);
    EXPECT_EQ(first->GetParent(), clip);
    EXPECT_NE(VQRenderActionMovieClipEx::From(first), nullptr);
    VQRenderActionObject actor;
    ASSERT_TRUE(first->GetMember(VQThemeNames::kActor, actor));
    EXPECT_TRUE(actor.ToBoolean());
    // The theme's class ran: the actor members of "__VQActor" are there.
    VQRenderActionObject interval;
    ASSERT_TRUE(first->GetMember(VQThemeNames::kSequenceIntervalID, interval));
    EXPECT_EQ(interval.ToNumber(), -1);
    EXPECT_EQ(renderer.FindActorClip(7), first);
    EXPECT_EQ(renderer.FindActorClip(3), second);
    EXPECT_EQ(renderer.FindActorClip(4), nullptr);
    // Centred on its origin: the origin lands under the view's centre, or the point given.
    EXPECT_EQ(first->GetX(), 400);
    EXPECT_EQ(first->GetY(), 300);
    const VQPoint corner(100, 50);
    VQPlayerMovieClip* third = renderer.CreateActorInstance(u"PlainPanel", 8, &corner, nullptr, true, true);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetX(), 100);
    EXPECT_EQ(third->GetY(), 50);
    // A symbol the theme lacks makes no actor.
    EXPECT_EQ(renderer.CreateActorInstance(u"NoSuchSymbol", 9, nullptr, nullptr, true, true), nullptr);
    EXPECT_EQ(renderer.FindActorClip(9), nullptr);
}

TEST_F(RendererStageTest, OpeningAgainReplacesTheStage) {
    ASSERT_NE(Open("plain"), nullptr);
    ASSERT_NE(renderer.CreateActorInstance(u"PlainPanel", 1, nullptr, nullptr, true, true), nullptr);
    VQRenderActionMovieClipEx* clip = Open("plain");
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->GetChildren().IsEmpty());
    EXPECT_EQ(renderer.FindActorClip(1), nullptr);
    EXPECT_EQ(renderer.GetPresentationClip(), clip);
    // A symbol instantiated by name joins the presentation clip instead of replacing the stage.
    VQPlayerDisplayObject* symbol = renderer.InstantiateSymbol(clip->GetDictionary(), u"PlainPanel");
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->GetParent(), clip);
    EXPECT_EQ(symbol->GetName(), VQString(u"PlainPanel"));
    EXPECT_EQ(symbol->GetDepth(), 1);
    EXPECT_EQ(renderer.GetRootMovie()->GetParent(), nullptr);
}

TEST_F(RendererStageTest, DictionaryWithoutRootOrPresentationSpriteStillMakesAStage) {
    // A dictionary of nothing at all: no root sprite, no presentation sprite.
    VQRenderDictionary* dictionary = VQNewMovieDictionary();
    dictionary->RemoveDefinition(-1);
    ASSERT_EQ(dictionary->GetDefinition(-1), nullptr);
    VQRenderActionMovieClipEx* clip = renderer.OpenMovie(dictionary, 0);
    ASSERT_NE(clip, nullptr);
    auto* root = VQDynamicCast<VQRenderSpriteDef>(dictionary->GetDefinition(-1));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetLinkageName(), VQString(u"__VQBaseMovie__"));
    EXPECT_NE(dictionary->FindByName(u"__VQPresentationMovieClip"), nullptr);
    // A frame rate of 0 ticks without dividing by zero.
    renderer.Tick(1000, false);
    dictionary->Release();
}

TEST_F(RendererStageTest, RemovedPresentationClipIsForgotten) {
    VQRenderActionMovieClipEx* clip = Open("plain");
    ASSERT_NE(clip, nullptr);
    clip->Remove(false, true);
    EXPECT_EQ(renderer.GetPresentationClip(), nullptr);
    EXPECT_EQ(renderer.CreateActorInstance(u"PlainPanel", 1, nullptr, nullptr, true, true), nullptr);
}

// Themes that break the contract: the stage is built, actors come and the player stays sound.
TEST_F(RendererStageTest, HostileThemesFailCleanly) {
    VQActionEngine::Get().SetTimeLimit(std::chrono::milliseconds(200));
    const struct {
        const char* theme;
        const char16_t* actor;
    } cases[] = {
        {"missing_functions", u"BareActor"},
        {"no_interval_id", u"LoneActor"},
        {"cycle_next", u"QuickActor"},
        {"endless_frame", u"EndlessActor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.theme);
        VQRenderActionMovieClipEx* clip = Open(c.theme);
        ASSERT_NE(clip, nullptr);
        VQPlayerMovieClip* actor = renderer.CreateActorInstance(c.actor, 5, nullptr, nullptr, true, false);
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(renderer.FindActorClip(5), actor);
        for (int64_t time = 100; time <= 500; time += 100) renderer.Tick(time, true);
    }
}

}  // namespace

namespace {

// The theme's own first instance named "mPresentationMovieClip" becomes the presentation
// clip, emptied of what its first frame placed; later ones are ordinary extended clips.
TEST_F(RendererStageTest, ThemePlacedPresentationClipIsTheFirstAndStartsEmpty) {
    const std::string path = std::string(VQ_PRESENTATION_TEST_MOVIES) + "/renderer_placed.swf";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    VQRenderDictionary* dictionary = VQNewMovieDictionary();
    VQRenderSWFFilter reader;
    ASSERT_TRUE(reader.LoadMemory(bytes.data(), uint32_t(bytes.size()), -1, nullptr, dictionary,
                                  dictionary->GetRootSprite(), false));
    VQRenderActionMovieClipEx* clip = renderer.OpenMovie(dictionary, 24 << 8);
    dictionary->Release();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetDepth(), VQRenderer::kBackgroundDepth + 1);
    EXPECT_TRUE(clip->GetChildren().IsEmpty());
    // Every instance of that name below the root is an extended clip, the presentation clip one of them.
    int named = 0;
    renderer.GetRootMovie()->GetChildren().ForEachByDepth([&](VQPlayerDisplayObject& child) {
        if (child.GetName() != VQString(u"mPresentationMovieClip")) return;
        ++named;
        EXPECT_NE(VQRenderActionMovieClipEx::From(&child), nullptr);
    });
    EXPECT_EQ(named, 3);
    EXPECT_EQ(renderer.GetPresentationClip(), clip);
}

}  // namespace

namespace {

// loadMovie of an embedded movie's name plays it from the theme's library; other names
// reach only files below the theme's folder.
TEST_F(RendererStageTest, MovieLoadingReachesEmbeddedMoviesAndTheThemeFolderOnly) {
    VQRenderDictionary* dictionary = RendererReadTheme("plain");
    ASSERT_NE(dictionary, nullptr);
    const std::string innerPath = std::string(VQ_PRESENTATION_TEST_MOVIES) + "/renderer_placed.swf";
    std::ifstream in(innerPath, std::ios::binary);
    ASSERT_TRUE(in);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int32_t id = dictionary->FindFreeId();
    auto* movie = new VQRenderSWFDef(id, dictionary, bytes.data(), uint32_t(bytes.size()));
    movie->SetRefCounted();
    dictionary->SetDefinition(id, movie);
    dictionary->SetExportName(u"inner.swf", id);
    renderer.SetViewRect(VQRect(0, 0, 800, 600), false);
    VQRenderActionMovieClipEx* stage = renderer.OpenMovie(dictionary, 24 << 8);
    dictionary->Release();
    ASSERT_NE(stage, nullptr);

    VQPlayerMovieClip* slot = stage->CreateEmptyMovieClip(u"slot", 1);
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(renderer.LoadMovieIntoClip(u"inner.swf", slot));
    EXPECT_NE(slot->GetDictionary(), stage->GetDictionary());
    EXPECT_EQ(slot->GetDefinition(), movie->GetRootSprite());
    EXPECT_EQ(slot->m_bytesTotal, int64_t(bytes.size()));
    renderer.Tick(100, false);
    // The embedded movie's own presentation-clip symbol now plays in the slot.
    EXPECT_FALSE(slot->GetChildren().IsEmpty());

    // Names outside the theme's folder are refused and leave the clip as it was.
    VQPlayerMovieClip* other = stage->CreateEmptyMovieClip(u"other", 2);
    ASSERT_NE(other, nullptr);
    for (const char16_t* url : {u"../easing/none.swf", u"/etc/passwd", u"file:///etc/passwd", u"missing.swf"}) {
        EXPECT_FALSE(renderer.LoadMovieIntoClip(url, other)) << VQString(url).ToUtf8();
        EXPECT_EQ(other->GetDictionary(), stage->GetDictionary());
    }
}

}  // namespace

namespace {

VQString RendererRootText(VQPresentationRenderer& renderer, const char16_t* name) {
    VQRenderActionObject value;
    if (!renderer.GetRootMovie()->GetMember(name, value)) return u"(missing)";
    return value.ToText();
}

TEST_F(RendererStageTest, PreviewsAndNotificationsReachTheActors) {
    VQRenderActionMovieClipEx* stage = OpenFixture("renderer_notify");
    ASSERT_NE(stage, nullptr);
    // A preview is named by its depth; its "VQPreview" gets the analysis argument.
    VQPlayerMovieClip* preview = renderer.CreateActorPreview(u"NotifyActor", nullptr, nullptr, true);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetName(), VQString(u"VQA1"));
    EXPECT_EQ(RendererRootText(renderer, u"previews"), VQString(u"1"));
    EXPECT_EQ(RendererRootText(renderer, u"previewArgument"), VQString(u"__VQAnalyzing__"));
    // Its bounds lie right of and below its origin: it moves by half its size.
    EXPECT_EQ(preview->GetX(), 400 - 50);
    EXPECT_EQ(preview->GetY(), 300 - 20);
    VQPlayerMovieClip* still = renderer.CreateActorPreview(u"NotifyActor", nullptr, nullptr, false);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->GetName(), VQString(u"VQA2"));
    EXPECT_EQ(RendererRootText(renderer, u"previews"), VQString(u"1"));

    renderer.NotifyBeginTextEditing(preview, u"Héllo");
    EXPECT_EQ(RendererRootText(renderer, u"edited"), VQString(u"Héllo"));
    renderer.NotifyBeginTextEditing(nullptr, u"ignored");

    // Only clips marked as actors hear of a drag.
    ASSERT_NE(renderer.AttachToPresentationClip(u"NotifyActor", u"loose", 10, nullptr), nullptr);
    renderer.Tick(0, false);
    renderer.NotifyBeginDragMedia();
    EXPECT_EQ(RendererRootText(renderer, u"drags"), VQString(u"2"));
    EXPECT_EQ(RendererRootText(renderer, u"dragValue"), VQString(u"undefined"));
}

}  // namespace

namespace {

TEST_F(RendererStageTest, ResetStageEmptiesThePresentationClipAndKeepsIt) {
    VQRenderActionMovieClipEx* clip = Open("plain");
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(renderer.CreateActorInstance(u"PlainPanel", 1, nullptr, nullptr, true, true), nullptr);
    ASSERT_NE(renderer.CreateActorInstance(u"PlainText", 2, nullptr, nullptr, true, true), nullptr);
    EXPECT_EQ(renderer.ResetStage(), VQRect(0, 0, 800, 600));
    EXPECT_EQ(renderer.GetPresentationClip(), clip);
    EXPECT_TRUE(clip->GetChildren().IsEmpty());
    EXPECT_EQ(renderer.FindActorClip(1), nullptr);
    // The theme's classes still work: a new actor is built as before.
    VQPlayerMovieClip* again = renderer.CreateActorInstance(u"PlainPanel", 1, nullptr, nullptr, true, true);
    ASSERT_NE(again, nullptr);
    VQRenderActionObject interval;
    EXPECT_TRUE(again->GetMember(VQThemeNames::kSequenceIntervalID, interval));
}

TEST_F(RendererStageTest, ResetStageWithoutAStageDoesNothing) { EXPECT_TRUE(renderer.ResetStage().IsEmpty()); }

}  // namespace

namespace {

// The natives' questions about the show are answered from the attached presentation's
// run bits; without one, from the renderer's own playing flag.
TEST_F(RendererStageTest, ShowStateComesFromTheAttachedPresentation) {
    EXPECT_FALSE(renderer.IsPlayingPresentation());
    renderer.SetPlaying(true);
    EXPECT_TRUE(renderer.IsPlayingPresentation());
    renderer.IgnoreNextMouseClick();  // no presentation: nothing to swallow for

    auto* presentation = new VQPresentation;
    presentation->SetRefCounted();
    presentation->AddRef();
    renderer.SetPresentation(presentation);
    renderer.SetPresentation(presentation);
    EXPECT_EQ(renderer.GetPresentation(), presentation);
    EXPECT_FALSE(renderer.IsPlayingPresentation());
    const struct {
        uint32_t flags;
        bool playing;
    } cases[] = {
        {VQPresentation::kRunShowRunning, true},
        {VQPresentation::kRunRenderingChain, true},
        {VQPresentation::kRunPlaying, false},
        {VQPresentation::kRunTimeFrozen, false},
    };
    for (const auto& c : cases) {
        presentation->SetRunFlags(c.flags);
        EXPECT_EQ(renderer.IsPlayingPresentation(), c.playing) << c.flags;
    }
    // Only a running show swallows the next click.
    presentation->SetRunFlags(0);
    renderer.IgnoreNextMouseClick();
    EXPECT_EQ(presentation->GetRunFlags(), 0u);
    presentation->SetRunFlags(VQPresentation::kRunShowRunning);
    renderer.IgnoreNextMouseClick();
    EXPECT_EQ(presentation->GetRunFlags(), VQPresentation::kRunShowRunning | VQPresentation::kRunSwallowMouse);

    // A frozen show stops the movie clock at the last tick.
    int64_t hostTime = 0;
    renderer.m_host.time = [&hostTime] { return hostTime; };
    ASSERT_NE(Open("plain"), nullptr);
    hostTime = 500;
    renderer.Tick(500, false);
    hostTime = 900;
    presentation->SetRunFlags(VQPresentation::kRunTimeFrozen);
    EXPECT_EQ(renderer.GetTime(), 500);
    presentation->SetRunFlags(0);
    EXPECT_EQ(renderer.GetTime(), 900);

    renderer.SetPresentation(nullptr);
    EXPECT_EQ(renderer.GetPresentation(), nullptr);
    EXPECT_TRUE(renderer.IsPlayingPresentation());
    // The renderer held its own reference: the presentation is still ours to release.
    EXPECT_EQ(presentation->Release(), 0u);
}

}  // namespace

namespace {

// A clip that shows nothing yet (the theme's movie player before its movie has loaded)
// was centred on the sentinel of its empty bounds and moved about 10^8 pixels away.
TEST_F(RendererStageTest, AClipShowingNothingIsCentredByItsOrigin) {
    VQRenderDictionary* dictionary = RendererReadTheme("plain");
    ASSERT_NE(dictionary, nullptr);
    renderer.SetViewRect(VQRect(0, 0, 800, 600), false);
    VQRenderActionMovieClipEx* stage = renderer.OpenMovie(dictionary, 24 << 8);
    dictionary->Release();
    ASSERT_NE(stage, nullptr);
    VQPlayerMovieClip* empty = stage->CreateEmptyMovieClip(u"empty", 7);
    ASSERT_NE(empty, nullptr);
    const VQPoint point(300, 200);
    renderer.CentreClip(empty, &point);
    const VQPoint expected = renderer.ViewToStage(point);
    VQRenderActionObject x, y;
    ASSERT_TRUE(empty->GetProperty(0, x));
    ASSERT_TRUE(empty->GetProperty(1, y));
    EXPECT_EQ(x.ToText(), VQString::Formatted(u"%d", int(expected.x / 20)));
    EXPECT_EQ(y.ToText(), VQString::Formatted(u"%d", int(expected.y / 20)));
}

}  // namespace
