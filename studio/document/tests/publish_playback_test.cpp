// A presentation published from the Studio plays as its stage shows it: the sample opened
// from the sample theme file as the Studio opens it, written as a viewer file through the
// document's own publish path, read back as the Viewer reads it and played scene by scene
// in the players' playback view. Each scene, once played to its end, is compared with the
// picture the document's own stage draws of it (no overlays: the editor draws those
// over the stage in its window), and its texts are read from the actors' fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document_test_support.h"
#include "foundation/undo/VQUndoManager.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/headless/VQEngineSession.h"
#include "player/headless/VQHeadlessPlayer.h"
#include "player/text/VQRenderActionTextField.h"
#include "players/tests/view_test_support.h"
#include "players/view/VQPlaybackView.h"
#include "players/viewer/VQViewerDocument.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/data/VQActionTextFieldData.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/extensions/VQRenderActionExtendedObjects.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/studio/VQCPresentation.h"
#include "render/bitmap/VQRenderBitmapDef.h"
#include "render/surface/VQRenderBitmap.h"
#include "resources/VQBuiltinMovies.h"
#include "stage_scene_picture.h"
#include "studio/document/publish/VQPublishDictionary.h"
#include "studio/document/publish/VQPublishImage.h"
#include "swf/action/VQRenderDoInitAction.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/timeline/VQRenderSpriteDef.h"

using namespace doc_test;

namespace {

// The toolkit's key codes of the keys the tests press.
constexpr int kRightKey = 316, kLeftKey = 314, kDownKey = 317, kReturnKey = 13, kSpaceKey = 32, kBKey = 'B';
// The same engine draws both pictures from the same definitions: they differ in no more
// pixels than a rounding might touch. A missing text, marker or picture differs in
// thousands.
constexpr size_t kDifferingPixels = 16;
// A published scene picture is stored as a JPEG: its sharp edges move by up to this much.
constexpr int kJpegLevels = 64;

// The main line, then each branch's line after the scene it leaves from: the same list for
// the document's presentation and the one read back, so that an index names one scene in
// both.
std::vector<VQPresentationPlaybackPoint*> ScenesOf(VQPresentation* presentation) {
    std::vector<VQPresentationPlaybackPoint*> scenes;
    for (VQPresentationPlaybackPoint* p = presentation->GetHeadPoint(); p; p = p->GetNext()) scenes.push_back(p);
    const size_t mainLine = scenes.size();
    for (size_t i = 0; i < mainLine; ++i)
        for (VQPresentationPlaybackPoint* p = scenes[i]->GetFirstBranch(); p; p = p->GetNext()) scenes.push_back(p);
    return scenes;
}

// The texts the scene's actions give their actors' fields, with the actor, slot and field.
struct SceneText {
    int32_t actorId;
    VQString slot, field, text;
};

std::vector<SceneText> TextsOf(VQPresentationPlaybackPoint* point) {
    std::vector<SceneText> texts;
    VQPresentationPointActionList* list = point->GetActions();
    for (VQPosition pos = list->GetTailPosition(); pos;) {
        auto* action = static_cast<VQPresentationPointAction*>(list->GetPrev(pos));
        for (VQUndoObject* element : action->GetActionDataList())
            if (auto* data = VQDynamicCast<VQActionTextFieldData>(element))
                texts.push_back(
                    {action->GetActorId(), data->GetContentName(), data->GetName(), data->GetTextFormat().text});
    }
    return texts;
}

// The text of a field in an actor's slot, as scripts read it; "(none)" when the actor,
// the slot or the field is missing.
std::string FieldText(VQPresentationRenderer* player, const SceneText& text) {
    VQPlayerMovieClip* actor = player->FindActorClip(text.actorId);
    VQRenderActionObject slot, field;
    if (!actor || !actor->GetMember(VQRenderActionObject(text.slot), slot) || !slot.Dereference() ||
        !slot.Dereference()->GetMember(VQRenderActionObject(text.field), field))
        return "(none)";
    auto* shown = dynamic_cast<VQRenderActionTextField*>(field.Dereference());
    return shown ? shown->GetText().ToUtf8() : "(none)";
}

// The text as a field gives it back: paragraphs end in line feeds.
std::string Lines(const VQString& text) {
    std::string lines = text.ToUtf8();
    std::replace(lines.begin(), lines.end(), '\r', '\n');
    return lines;
}

// Pixels that differ by more than a few levels in a channel (16 unless given), outside
// what the stage's picture leaves out.
size_t DifferingPixels(const std::vector<uint8_t>& shown, const stage_picture::ScenePicture& stage, int levels = 16) {
    if (shown.size() != stage.rgb.size()) return std::max(shown.size(), stage.rgb.size()) / 3;
    size_t differing = 0;
    for (size_t i = 0; i + 2 < shown.size(); i += 3) {
        if (stage.LeftOut(int32_t(i / 3 % size_t(stage.width)), int32_t(i / 3 / size_t(stage.width)))) continue;
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(shown[i + c]) - int(stage.rgb[i + c])) > levels) {
                ++differing;
                break;
            }
    }
    return differing;
}

// The sample opened from the sample theme file as the Studio opens it.
class SampleDocument : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine as a player program starts it: the default fonts show the device
        // texts of the theme.
        VQBuiltinMovies::Register();
        engine = std::make_unique<VQEngineSession>(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                                                   VQBuiltinMovies::kType, 1);
        ASSERT_TRUE(engine->IsComplete());
        folder = TestFolder("published");
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder + "sample.vqct");
        doc = std::make_unique<VQAppThemeDoc>(documentHost);
        ASSERT_TRUE(doc->LoadThemeFile(Path(folder + "sample.vqct"), true, true));
        ASSERT_NE(doc->GetRenderer(), nullptr);
    }
    void TearDown() override {
        doc.reset();
        engine.reset();
    }

    std::unique_ptr<VQEngineSession> engine;
    std::string folder;
    RecordingHost documentHost;
    std::unique_ptr<VQAppThemeDoc> doc;
};

// The encoded picture of every scene in a publish dictionary, by scene id.
std::map<std::string, std::vector<uint8_t>> ScenePictures(VQRenderDictionary* published, VQPresentation* p) {
    std::map<std::string, std::vector<uint8_t>> pictures;
    p->GetHeadPoint()->ForEach([&](VQPresentationPlaybackPoint* point) {
        const int32_t sprite = published->LookupName(point->GetPreviewName());
        if (sprite < 0) return;
        // The wrapper sprite is made right after its bitmap.
        const VQRenderDefinition* bitmap = published->GetDefinition(sprite - 1);
        if (!bitmap || bitmap->GetTagBody().empty()) return;
        pictures[point->GetPreviewName().ToUtf8()] = bitmap->GetTagBody();
    });
    return pictures;
}

// Every publish (and every save, whose image holds them too) keeps the scene pictures it
// drew: the next one draws only the scenes whose stage changed, an undo finds the earlier
// pictures again, and what is stored is what a drawing of every scene stores.
TEST_F(SampleDocument, AChangedScenesPictureIsDrawnAgainAndTheOthersAreKept) {
    VQPresentation* p = doc->GetPresentation();
    const auto publish = [&] {
        VQRenderDictionary* published = doc->BuildPublishSprite(false);
        auto pictures = ScenePictures(published, p);
        published->Release();
        return pictures;
    };
    const auto drawn = [p] { return p->GetScenePictures().GetDrawnCount(); };
    const auto first = publish();
    const int scenes = int(first.size());
    ASSERT_GT(scenes, 4);
    EXPECT_EQ(drawn(), scenes);
    EXPECT_EQ(publish(), first);
    EXPECT_EQ(drawn(), 0);

    // An actor that comes on in a scene after the first moves.
    VQPresentationPlaybackPoint* scene = nullptr;
    VQPresentationPointAction* action = nullptr;
    for (VQPresentationPlaybackPoint* q = p->GetHeadPoint()->GetNext(); q && !action; q = q->GetNext()) {
        if (q == p->GetHeadPoint()->GetNext() || !q->GetActions()) continue;
        for (VQUndoObject* object : *q->GetActions()) {
            auto* candidate = static_cast<VQPresentationPointAction*>(object);
            if (candidate->GetActionName() == VQString(u"VQAddActor")) {
                scene = q;
                action = candidate;
                break;
            }
        }
    }
    ASSERT_NE(action, nullptr);
    {
        VQUndoTransaction step(u"Move", doc.get());
        action->OffsetPositionPixels(60, 40);
    }
    const auto moved = publish();
    const std::string name = scene->GetPreviewName().ToUtf8();
    EXPECT_NE(moved.at(name), first.at(name));
    int differing = 0;
    for (const auto& [id, picture] : moved) differing += picture != first.at(id) ? 1 : 0;
    EXPECT_GE(drawn(), differing);
    EXPECT_LT(drawn(), scenes);

    // The same pictures as a drawing of every scene, and the same saved file.
    const std::string kept = folder + "kept.vqcs", fresh = folder + "fresh.vqcs";
    ASSERT_TRUE(doc->OnSaveDocument(Path(kept)));
    EXPECT_EQ(drawn(), 0);
    p->ForgetScenePictures();
    EXPECT_EQ(publish(), moved);
    EXPECT_EQ(drawn(), scenes);
    ASSERT_TRUE(doc->OnSaveDocument(Path(fresh)));
    EXPECT_EQ(ReadAll(kept), ReadAll(fresh));

    doc->OnUndo(-1);
    EXPECT_EQ(publish(), first);
    EXPECT_GE(drawn(), 1);
    EXPECT_LT(drawn(), scenes);
}

// The sample published as a viewer file and playing in the playback view.
class PublishedSample : public SampleDocument {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SampleDocument::SetUp());
        const VQPresentationAspect& aspect = doc->GetPresentation()->GetAspect();
        width = aspect.GetWidth() / 20;
        height = aspect.GetHeight() / 20;
        viewHost.clientWidth = width;
        viewHost.clientHeight = height;
        // Published as the Studio's Publish to Viewer command writes it.
        const std::string path = folder + "Sample.vqcv";
        VQPublishFailure failure;
        ASSERT_TRUE(doc->WriteViewerFile(path, &failure)) << failure.reason.ToUtf8();
        ASSERT_TRUE(viewer.OpenDocument(path)) << viewer.GetError();
        viewHost.view = &view;
        ASSERT_TRUE(view.Play(viewer.GetContent(), "0.1.001"));
        view.OnSize(width, height);
        scenes = ScenesOf(viewer.GetContent().GetPresentation());
        stageScenes = ScenesOf(doc->GetPresentation());
        ASSERT_EQ(scenes.size(), stageScenes.size());
        ASSERT_GE(scenes.size(), 2u);
    }
    void TearDown() override {
        view.Close();
        SampleDocument::TearDown();
    }

    VQPresentation* Shown() const { return view.GetPresentation(); }
    int SceneIndex() const {
        const auto at = std::find(scenes.begin(), scenes.end(), Shown()->GetCurrentPlaybackPoint());
        return at == scenes.end() ? -1 : int(at - scenes.begin());
    }
    // Runs the view as the program's loop does, 10 ms at a time, until the scene's
    // actions are done (at most 20 s of show); false when they never end.
    bool PlaySceneToItsEnd() {
        for (int step = 0; step < 2000; ++step) {
            viewHost.clock.AdvanceMilliseconds(10);
            viewHost.timer.Poll();
            viewHost.RunPendingTick();
            // A scene reached by a key starts its actions at a tick: the first ticks are
            // waited for before its end is.
            if (step >= 10 && !(Shown()->GetRunFlags() & VQPresentation::kRunPointInProgress)) {
                // A frame more, so that the last step is drawn.
                viewHost.clock.AdvanceMilliseconds(100);
                viewHost.timer.Poll();
                viewHost.RunPendingTick();
                view.OnTick();
                return true;
            }
        }
        return false;
    }
    void Press(int key, uint32_t character) {
        view.OnKey(key, character, true);
        view.OnKey(key, character, false);
    }
    void Click() {
        view.OnMouse(width / 2, height - 8, VQPlaybackView::kMouseMove, false, false);
        view.OnMouse(width / 2, height - 8, VQPlaybackView::kMouseDown, true, false);
        view.OnMouse(width / 2, height - 8, VQPlaybackView::kMouseUp, false, false);
    }
    // The scene shown, played to its end: its picture is the stage's, and every text its
    // actions give is in its actor's field.
    void ExpectSceneAsOnTheStage(const std::string& step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(PlaySceneToItsEnd()) << "the scene's actions never end";
        const int index = SceneIndex();
        ASSERT_GE(index, 0);
        for (const SceneText& text : TextsOf(scenes[size_t(index)]))
            EXPECT_EQ(FieldText(view.GetPlayer(), text), Lines(text.text))
                << "scene " << index << " " << text.slot.ToUtf8() << "." << text.field.ToUtf8();
        const stage_picture::ScenePicture stage =
            stage_picture::DrawStageScene(*doc, stageScenes[size_t(index)], width, height);
        const size_t differing = DifferingPixels(view_test::ViewPicture(view, width, height), stage);
        EXPECT_LE(differing, kDifferingPixels) << "scene " << index;
    }

    int32_t width = 0, height = 0;
    view_test::RecordingHost viewHost;
    VQViewerDocument viewer{VQPlayerProgram::viewer};
    VQPlaybackView view{viewHost, viewHost.clock};
    std::vector<VQPresentationPlaybackPoint*> scenes, stageScenes;
};

}  // namespace

// What the viewer file's dictionary holds of the theme: every symbol the sample's actors
// are made of, the class each symbol registers (its package named after the class, not
// after the symbol) with its bases and the helpers their code names, the markers the
// highlight attaches; and not what no actor of the sample uses.
TEST_F(SampleDocument, ThePublishDictionaryHoldsEveryClassAndSymbolTheActorsUse) {
    VQRenderDictionary* published = doc->BuildPublishSprite(false);
    ASSERT_NE(published, nullptr);
    struct Row {
        const char16_t* name;
        bool held;
        const char* why;
    };
    const Row rows[] = {
        {u"PlainTitle", true, "the title slide"},
        {u"__Packages.PlainTitleActor", true, "its class, which the slide registers"},
        {u"__Packages.PlainTextActor", true, "the title's and the bullet slide's base class"},
        {u"__Packages.PlainActor", true, "the base of every actor class"},
        {u"__Packages.PlainStyle", true, "the helper the texts are formatted with"},
        {u"__Packages.PlainPanels", true, "the helper the actions are described with"},
        {u"PlainTitleSlot", true, "the title slide's slot"},
        {u"PlainBulletSlide", true, "the bullet slide"},
        {u"__Packages.PlainBulletActor", true, "its class"},
        {u"PlainListSlot", true, "its list's slot"},
        {u"PlainMarkerBlueMark", true, "a marker the highlight attaches"},
        {u"PlainMarkerAmberMark", true, "another"},
        {u"PlainMarkerGreen", true, "a bitmap of the marker gallery"},
        {u"_VQImageActor", true, "the picture actor"},
        {u"__Packages.PlainImageActor", true, "its class"},
        {u"SamplePicture", true, "a picture of the show"},
        {u"SampleChime", true, "the show's sound"},
        {u"VQSoundActor", true, "the sound actor, always carried"},
        {u"__Packages.PlainSoundActor", true, "its class"},
        {u"VQPresentationPointPicker", true, "the scene picker, always carried"},
        {u"__Packages.PlainPointPicker", true, "its class"},
        {u"PlainPanel", false, "an actor the sample does not use"},
        {u"_VQMediaPlayer", false, "the video actor, unused"},
        {u"__Packages.PlainMediaPlayer", false, "its class"},
        {u"__Packages.PlainSWFPlayer", false, "the movie actor's class, unused"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(published->FindByName(VQString(row.name)) != nullptr, row.held)
            << VQString(row.name).ToUtf8() << ": " << row.why;
    // Every class package copied defines its class at the start, base classes first.
    std::vector<VQString> defined;
    for (VQRenderControlTag* tag : published->GetRootSprite()->GetFrame(0)->GetTags()) {
        auto* init = VQDynamicCast<VQRenderDoInitAction>(tag);
        if (!init) continue;
        if (!init->GetDependencyName().IsEmpty() && published->FindByName(u"__Packages." + init->GetDependencyName())) {
            EXPECT_NE(std::find(defined.begin(), defined.end(), init->GetDependencyName()), defined.end())
                << init->GetClassName().ToUtf8() << " before " << init->GetDependencyName().ToUtf8();
        }
        if (!init->GetClassName().IsEmpty()) defined.push_back(init->GetClassName());
    }
    int packages = 0;
    published->ForEachName([&](const VQString& name, int32_t id) {
        if (name.Find(u"__Packages.") != 0) return;
        ++packages;
        EXPECT_NE(std::find(defined.begin(), defined.end(), name.Mid(11)), defined.end()) << name.ToUtf8() << " " << id;
    });
    EXPECT_EQ(packages, 9);
    published->Release();
}

// The published picture of a scene that sounds its chime shows the scene as a show shows
// it: the sound actor's speaker and its label, which the stage shows its author, are not
// in it. (Every output carries these pictures: the SWF, the take-away and the printouts.)
TEST_F(SampleDocument, APublishedScenePictureLeavesTheStagesSpeakersOut) {
    VQPresentationPlaybackPoint* chime = doc->GetPresentation()->GetHeadPoint();
    ASSERT_NE(chime, nullptr);
    VQRenderDictionary* published = doc->BuildPublishSprite(false);
    ASSERT_NE(published, nullptr);
    // The scene's picture as published: the bitmap right before its wrapper sprite.
    const int32_t sprite = published->LookupName(chime->GetPreviewName());
    ASSERT_GT(sprite, 0);
    auto* bitmap = dynamic_cast<VQRenderBitmapDef*>(published->GetDefinition(sprite - 1));
    ASSERT_NE(bitmap, nullptr);
    bitmap->Lock();
    const VQRenderBitmap* decoded = bitmap->GetBitmap();
    ASSERT_TRUE(decoded && !decoded->IsEmpty());
    const int32_t width = decoded->GetWidth(), height = decoded->GetHeight();
    std::vector<uint8_t> shown(size_t(width) * size_t(height) * 3);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const VQPixel& in = decoded->GetRow(y)[x];
            uint8_t* out = shown.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
            out[0] = uint8_t(in.r);
            out[1] = uint8_t(in.g);
            out[2] = uint8_t(in.b);
        }
    bitmap->Unlock();
    published->Release();
    const stage_picture::ScenePicture withSpeakers = stage_picture::DrawStageScene(*doc, chime, width, height);
    stage_picture::ScenePicture withoutSpeakers = stage_picture::DrawStageScene(*doc, chime, width, height, false);
    ASSERT_FALSE(withSpeakers.soundActors.empty()) << "the first scene sounds its chime";
    // Pixels compared inside the speakers' places only: the stage's own picture without
    // them matches; with them it differs by the speaker's drawing.
    auto differingAtSpeakers = [&](const stage_picture::ScenePicture& stage) {
        size_t differing = 0;
        for (const VQRect& speaker : withSpeakers.soundActors) {
            for (int32_t y = std::max(0, speaker.top); y < std::min(height, speaker.bottom); ++y)
                for (int32_t x = std::max(0, speaker.left); x < std::min(width, speaker.right); ++x) {
                    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
                    for (size_t c = 0; c < 3; ++c)
                        if (std::abs(int(shown[i + c]) - int(stage.rgb[i + c])) > 16) {
                            ++differing;
                            break;
                        }
                }
        }
        return differing;
    };
    EXPECT_GT(differingAtSpeakers(withSpeakers), 20u) << "the stage shows a speaker there";
    EXPECT_LE(differingAtSpeakers(withoutSpeakers), kDifferingPixels);
    // And the whole picture is the stage's without its speakers, within what the picture's
    // JPEG coding changes at sharp edges.
    withoutSpeakers.soundActors.clear();
    EXPECT_LE(DifferingPixels(shown, withoutSpeakers, kJpegLevels), kDifferingPixels);
}

// Every scene of the main line and of its branch, reached with the arrows and Enter.
TEST_F(PublishedSample, EverySceneEndsWithItsTextsAndLooksAsOnTheStage) {
    ExpectSceneAsOnTheStage("the first scene");
    EXPECT_EQ(SceneIndex(), 0);
    VQPresentationPlaybackPoint* fork = nullptr;
    for (VQPresentationPlaybackPoint* scene : scenes)
        if (scene->GetFirstBranch()) fork = scene;
    ASSERT_NE(fork, nullptr) << "the sample has a branch";
    // On along the main line to the fork, into the branch to its end, back out of it with
    // Left, and on to the main line's end.
    while (Shown()->GetCurrentPlaybackPoint() != fork) {
        const int before = SceneIndex();
        Press(kRightKey, 0);
        ASSERT_EQ(SceneIndex(), before + 1);
        ExpectSceneAsOnTheStage("Right to scene " + std::to_string(before + 1));
    }
    Press(kReturnKey, 13);
    ASSERT_EQ(Shown()->GetCurrentPlaybackPoint(), fork->GetFirstBranch());
    ExpectSceneAsOnTheStage("Enter into the branch");
    while (Shown()->GetCurrentPlaybackPoint()->GetNext()) {
        Press(kRightKey, 0);
        ExpectSceneAsOnTheStage("Right in the branch");
    }
    while (Shown()->GetCurrentPlaybackPoint() != fork) {
        Press(kLeftKey, 0);
        ExpectSceneAsOnTheStage("Left back");
    }
    while (Shown()->GetCurrentPlaybackPoint()->GetNext()) {
        const int before = SceneIndex();
        Press(kRightKey, 0);
        ASSERT_EQ(SceneIndex(), before + 1);
        ExpectSceneAsOnTheStage("Right to scene " + std::to_string(before + 1));
    }
}

// A click and Space move on from a scene that has ended, as Right does.
TEST_F(PublishedSample, AClickAndSpaceMoveOnAsRightDoes) {
    ASSERT_GE(scenes.size(), 4u);
    struct Step {
        const char* what;
        std::function<void()> press;
    };
    const Step steps[] = {{"Space", [&] { Press(kSpaceKey, ' '); }},
                          {"a click", [&] { Click(); }},
                          {"Right", [&] { Press(kRightKey, 0); }}};
    for (const Step& step : steps) {
        ASSERT_TRUE(PlaySceneToItsEnd()) << step.what;
        const int before = SceneIndex();
        step.press();
        EXPECT_EQ(SceneIndex(), before + 1) << step.what;
    }
}

// The theme's sound actor and scene picker play with their classes: the sound actor holds
// the sound it plays, and the picker, opened with B, moves its choice with Down and takes
// the show there with Enter.
TEST_F(PublishedSample, TheSoundActorAndTheScenePickerPlayWithTheirClasses) {
    EXPECT_TRUE(PlaySceneToItsEnd());
    int32_t chime = -1;
    VQPresentationPointActionList* list = scenes[0]->GetActions();
    for (VQPosition pos = list->GetHeadPosition(); pos;) {
        auto* action = static_cast<VQPresentationPointAction*>(list->GetNext(pos));
        if (action->GetActionName() == VQString(u"VQAddSound")) chime = action->GetActorId();
    }
    ASSERT_NE(chime, -1) << "the sample's first scene sounds its chime";
    VQPlayerMovieClip* speaker = view.GetPlayer()->FindActorClip(chime);
    ASSERT_NE(speaker, nullptr);
    VQRenderActionObject sound;
    EXPECT_TRUE(speaker->GetMember(u"mSound", sound) && dynamic_cast<VQRenderActionSoundEx*>(sound.Dereference()));

    Press(kBKey, 'b');
    ASSERT_NE(Shown()->GetRunFlags() & VQPresentation::kRunPickerShown, 0u);
    Press(kDownKey, 0);
    Press(kReturnKey, 13);
    EXPECT_EQ(Shown()->GetRunFlags() & VQPresentation::kRunPickerShown, 0u);
    EXPECT_EQ(SceneIndex(), 1);
    ExpectSceneAsOnTheStage("the scene the picker chose");
}

// The sample published as a SWF plays in a player without the engine's natives as its
// stage shows it: the movie's own classes run the actors, and each scene of the main line,
// reached with Space once the one before has ended, ends on the stage's picture of it.
TEST_F(SampleDocument, ThePublishedSwfEndsEveryMainLineSceneAsTheStageShowsIt) {
    const VQPresentationAspect& aspect = doc->GetPresentation()->GetAspect();
    const int32_t width = aspect.GetWidth() / 20, height = aspect.GetHeight() / 20;
    const std::string path = folder + "Sample.swf";
    VQPublishFailure failure;
    ASSERT_TRUE(doc->WriteFlashMovie(path, &failure)) << failure.reason.ToUtf8();
    std::vector<VQPresentationPlaybackPoint*> mainLine;
    for (VQPresentationPlaybackPoint* p = doc->GetPresentation()->GetHeadPoint(); p; p = p->GetNext())
        mainLine.push_back(p);
    ASSERT_GE(mainLine.size(), 3u);
    // Each scene gets 100 frames (the sample's longest takes 2.4 s); Space starts the next.
    std::string input = "[";
    for (size_t i = 0; i < mainLine.size(); ++i) {
        if (i > 0)
            input += "{ \"type\": \"KeyDown\", \"key\": \"Space\" }, { \"type\": \"KeyUp\", \"key\": \"Space\" }, ";
        for (int frame = 0; frame < 100; ++frame) input += "{ \"type\": \"Wait\" }, ";
    }
    input += "{ \"type\": \"Wait\" }]\n";
    std::ofstream(folder + "input.json") << input;
    VQHeadlessPlayer player;
    std::string error;
    ASSERT_TRUE(player.Load(path, error)) << error;
    ASSERT_TRUE(player.LoadInput(folder + "input.json", error)) << error;
    for (size_t i = 0; i < mainLine.size(); ++i) {
        player.PlayFrames(100);
        player.Render(1.0, 4);
        const stage_picture::ScenePicture stage = stage_picture::DrawStageScene(*doc, mainLine[i], width, height);
        // The movie's frame ends a twip short of the stage: its last column and row are
        // the stage's but for that twip.
        const std::vector<uint8_t>& rgba = player.GetRGBA();
        std::vector<uint8_t> shown(stage.rgb);
        for (int32_t y = 0; y < std::min(height, player.GetPixelHeight()); ++y)
            for (int32_t x = 0; x < std::min(width, player.GetPixelWidth()); ++x)
                for (int c = 0; c < 3; ++c)
                    shown[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] =
                        rgba[(size_t(y) * size_t(player.GetPixelWidth()) + size_t(x)) * 4 + size_t(c)];
        // The movie's texts are set run by run through the player's text formats, and
        // their glyphs' edges shade up to 64 levels away from the stage's (about a
        // thousand pixels a scene); a missing or misplaced actor, text or picture differs
        // by far more than that in thousands.
        EXPECT_LE(DifferingPixels(shown, stage, 64), kDifferingPixels) << "scene " << i;
    }
}
