// The sample presentation: the viewer file made at build time reads back in the players'
// reader with its acts, scenes, branch, actions and media; its actors come to life in the
// presentation player from the theme's symbols; and a projector made of it runs and finds
// its presentation.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "VQSamplePresentation.h"
#include "foundation/image/VQMemoryDIB.h"
#include "media/sound/VQRenderOfflineSoundMixer.h"
#include "media/sound/VQRenderSoundChannel.h"
#include "player/display/VQPlayerMovieClip.h"
#include "players/viewer/VQViewerDocument.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/data/VQActionGeneralData.h"
#include "presentation/data/VQActionSoundData.h"
#include "presentation/data/VQActionTextFieldData.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/extensions/VQRenderActionExtendedObjects.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/state/VQPresentationState.h"
#include "player/text/VQRenderActionTextField.h"
#include "render/bitmap/VQRenderBitmapDef.h"
#include "render/raster/VQRasterWorkers.h"
#include "script/exec/VQActionCalls.h"
#include "script/exec/VQActionEngine.h"
#include "script/testing/VQTestPlayer.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/sound/VQRenderSoundDef.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {

// The point's actions, oldest first, as "name:symbol" words.
std::string SampleActionsOf(VQPresentationPlaybackPoint* point) {
    std::string text;
    VQPresentationPointActionList* list = point->GetActions();
    for (VQPosition pos = list->GetTailPosition(); pos;) {
        auto* action = static_cast<VQPresentationPointAction*>(list->GetPrev(pos));
        if (!text.empty()) text += ' ';
        text += action->GetActionName().ToUtf8() + ":" + action->GetSymbolName().ToUtf8();
    }
    return text;
}

// Every action of the point, oldest first.
std::vector<VQPresentationPointAction*> SampleActionList(VQPresentationPlaybackPoint* point) {
    std::vector<VQPresentationPointAction*> actions;
    VQPresentationPointActionList* list = point->GetActions();
    for (VQPosition pos = list->GetTailPosition(); pos;)
        actions.push_back(static_cast<VQPresentationPointAction*>(list->GetPrev(pos)));
    return actions;
}

std::vector<VQPresentationPlaybackPoint*> SampleLine(VQPresentationPlaybackPoint* head) {
    std::vector<VQPresentationPlaybackPoint*> line;
    for (VQPresentationPlaybackPoint* p = head; p; p = p->GetNext()) line.push_back(p);
    return line;
}

// How many actors the point's state holds: those on the stage once its actions have run,
// and those that leave at the point (until their leaving ends).
int SampleActorsOnStage(VQPresentationPlaybackPoint* point) { return int(point->GetState().mElements.GetCount()); }

struct SampleFileTest : ::testing::Test {
    VQViewerDocument document{VQPlayerProgram::viewer};
    VQPresentation* presentation = nullptr;
    VQRenderDictionary* dictionary = nullptr;
    void SetUp() override {
        ASSERT_TRUE(document.OpenDocument(VQ_SAMPLE_FILE)) << document.GetError()
                                                           << " (made by the sample_presentation target)";
        presentation = document.GetContent().GetPresentation();
        dictionary = document.GetContent().GetDictionary();
    }
};

}  // namespace

TEST_F(SampleFileTest, TheBuiltSampleReadsBackWithItsScenesBranchAndActions) {
    EXPECT_EQ(document.GetTitle(), VQString(u"sample.vqcv"));
    EXPECT_EQ(document.GetContent().GetFrameRate(), 24 << 8);
    EXPECT_EQ(document.GetContent().GetBackgroundColor(), 0xFFFFFFFFu);
    EXPECT_EQ(presentation->GetName(), VQString(u"Corvantide sample"));
    EXPECT_EQ(presentation->GetAspect().GetWidth(), 16000);
    EXPECT_EQ(presentation->GetAspect().GetHeight(), 12000);
    EXPECT_EQ(presentation->GetCurrentPlaybackPoint(), presentation->GetHeadPoint());

    // The main line: Welcome, What it is for, How it plays, Pictures, Closing; the branch
    // Aside (two scenes) starts at How it plays.
    const std::vector<VQPresentationPlaybackPoint*> line = SampleLine(presentation->GetHeadPoint());
    ASSERT_EQ(line.size(), 5u);
    for (size_t i = 0; i < line.size(); ++i) EXPECT_EQ(line[i]->GetBranchCount(), i == 2 ? 1 : 0) << i;
    const std::vector<VQPresentationPlaybackPoint*> branch = SampleLine(line[2]->GetFirstBranch());
    ASSERT_EQ(branch.size(), 2u);
    EXPECT_EQ(branch[0]->GetPrevious(), line[2]);
    // Every scene waits for the presenter (an act's first point would move on by itself).
    for (const auto* part : {&line, &branch})
        for (VQPresentationPlaybackPoint* point : *part) EXPECT_EQ(point->GetAutoPlayDelay(), -1);

    struct Expected {
        VQPresentationPlaybackPoint* point;
        const char* actions;
        int actorsOnStage;
    };
    const Expected expected[] = {
        {line[0], "VQAddActor:PlainTitle VQAddSound:SampleChime", 2},
        {line[1], "VQRemoveActor:PlainTitle VQRemoveSound:SampleChime VQAddActor:PlainBulletSlide", 3},
        {line[2], "VQRemoveActor:PlainBulletSlide VQAddActor:PlainBulletSlide VQHighlightHeading:PlainBulletSlide", 2},
        {line[3],
         "VQRemoveActor:PlainBulletSlide VQAddActor:PlainBulletSlide VQAddActor:_VQImageActor "
         "VQAddActor:_VQImageActor",
         4},
        {line[4],
         "VQRemoveActor:PlainBulletSlide VQRemoveActor:_VQImageActor VQRemoveActor:_VQImageActor "
         "VQAddActor:PlainTitle",
         4},
        {branch[0], "VQRemoveActor:PlainBulletSlide VQAddActor:PlainBulletSlide", 2},
        {branch[1], "VQRemoveContent:PlainBulletSlide VQAddContent:PlainBulletSlide", 1},
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(SampleActionsOf(e.point), e.actions);
        EXPECT_EQ(SampleActorsOnStage(e.point), e.actorsOnStage) << e.actions;
        // Every actor the point adds is a symbol of the published library, and what a
        // point removes stood on the stage before it.
        for (VQPresentationPointAction* action : SampleActionList(e.point)) {
            if (action->GetActionName() == VQString(u"VQAddActor")) {
                EXPECT_NE(dictionary->FindByName(action->GetSymbolName()), nullptr) << action->GetSymbolName().ToUtf8();
            }
            if (action->GetActionName().Find(u"Remove") >= 0) {
                ASSERT_NE(e.point->GetPrevious(), nullptr);
                EXPECT_TRUE(e.point->GetPrevious()->GetState().HoldsActor(action->GetActorId())) << e.actions;
            }
            // A slide leaves in 0.6 s: the action's duration, and the seconds its actor reads.
            if (action->GetActionName() == VQString(u"VQRemoveActor")) {
                EXPECT_EQ(action->GetDuration(), 600) << e.actions;
                VQRenderActionObject seconds;
                ASSERT_TRUE(action->GetVariables().GetMember(u"VQTransformDuration", seconds)) << e.actions;
                EXPECT_DOUBLE_EQ(seconds.ToNumber(), 0.6);
            }
        }
    }

    // The actions carry their texts, pictures and sound.
    const std::vector<VQPresentationPointAction*> first = SampleActionList(line[0]);
    auto* title = VQDynamicCast<VQActionTextFieldData>(first[0]->FindActionData(u"mTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetName(), VQString(u"mTitleText"));
    EXPECT_EQ(title->GetTextFormat().text, VQString(u"Corvantide"));
    auto* subtitle = VQDynamicCast<VQActionTextFieldData>(first[0]->FindActionData(u"mSubtitle"));
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->GetName(), VQString(u"mSubtitleText"));
    EXPECT_EQ(subtitle->GetTextFormat().text, VQString(u"A sample presentation\rmade of the sample theme's actors"));
    EXPECT_EQ(subtitle->GetTextFormat().blocks.size(), 2u);
    auto* chime = VQDynamicCast<VQActionSoundData>(first[1]->FindActionData(u"Sound"));
    ASSERT_NE(chime, nullptr);
    EXPECT_EQ(chime->GetSoundName(), VQString(VQSample::kChimeName));
    EXPECT_FALSE(chime->GetLoopFlag());
    const std::vector<VQPresentationPointAction*> pictures = SampleActionList(line[3]);
    const char16_t* names[] = {VQSample::kPictureName, VQSample::kChartName};
    for (int i = 0; i < 2; ++i) {
        auto* picture = VQDynamicCast<VQActionGeneralData>(pictures[size_t(2 + i)]->FindActionData(u"mSlot"));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetName(), VQString(u"mImage"));
        EXPECT_EQ(picture->GetMedia(), VQString(names[i]));
    }
}

TEST_F(SampleFileTest, ThePicturesAndTheChimeAreInTheLibrary) {
    ASSERT_NE(VQDynamicCast<VQRenderSpriteDef>(dictionary->FindByName(VQSample::kPictureName)), nullptr);
    ASSERT_NE(VQDynamicCast<VQRenderSpriteDef>(dictionary->FindByName(VQSample::kChartName)), nullptr);
    // The landscape: the bitmap of the picture's size made first (the lowest id) after the
    // theme's own.
    VQRenderBitmapDef* bitmap = nullptr;
    dictionary->ForEachDefinition([&](int32_t id, VQRenderDefinition* d) {
        auto* b = VQDynamicCast<VQRenderBitmapDef>(d);
        if (!b || (bitmap && bitmap->GetId() < id)) return;
        b->Lock();
        const VQRenderBitmap* pixels = b->GetBitmap();
        if (pixels && pixels->GetWidth() == VQSample::kPictureWidth) bitmap = b;
        b->Unlock();
    });
    ASSERT_NE(bitmap, nullptr);
    bitmap->Lock();
    const VQRenderBitmap* pixels = bitmap->GetBitmap();
    ASSERT_TRUE(pixels && !pixels->IsEmpty());
    EXPECT_EQ(pixels->GetWidth(), VQSample::kPictureWidth);
    EXPECT_EQ(pixels->GetHeight(), VQSample::kPictureHeight);
    // Sky above, green hills at the lower left (after the JPEG's round trip).
    const auto& sky = pixels->GetRow(4)[20];
    EXPECT_GT(sky.b, sky.r + 40);
    const auto& hill = pixels->GetRow(VQSample::kPictureHeight - 6)[10];
    EXPECT_GT(hill.g, hill.r + 20);
    EXPECT_GT(hill.g, hill.b + 20);
    EXPECT_FALSE(pixels->HasTransparency());
    bitmap->Unlock();

    auto* sound = VQDynamicCast<VQRenderSoundDef>(dictionary->FindByName(VQSample::kChimeName));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetFormat(), VQSample::kChimeFormat);
    const std::vector<int16_t> samples = VQSample::MakeChime();
    EXPECT_EQ(sound->GetSampleCount(), samples.size());
    EXPECT_EQ(sound->GetSoundData().size(), samples.size() * 2);
}

TEST(SampleChime, IsAShortSoundThatStartsAndEndsInSilenceWithoutClipping) {
    const std::vector<int16_t> samples = VQSample::MakeChime();
    ASSERT_GT(samples.size(), size_t(VQSample::kChimeRate / 2));
    EXPECT_LT(samples.size(), size_t(VQSample::kChimeRate * 3));
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 8000);
    EXPECT_LT(peak, 32767);
    EXPECT_LT(std::abs(int(samples.front())), 200);
    EXPECT_LT(std::abs(int(samples.back())), 200);
}

// The show's actors come to life in the presentation player from the published library:
// each actor the show adds is made from its theme symbol and shown with its action's
// content, the sound actor plays the chime, and the stage then plays for three seconds
// of show without a script error.
TEST_F(SampleFileTest, TheActorsOfEveryScenePlayInThePresentationPlayer) {
    InitRasterWorkers(1);
    VQTraceCollector collector;
    // The engine's trace sink is the collector's while this test runs, whatever way it ends.
    struct SinkGuard {
        VQActionTraceSink* saved = VQActionEngine::Get().GetTraceSink();
        ~SinkGuard() { VQActionEngine::Get().SetTraceSink(saved); }
    } guard;
    VQActionEngine::Get().SetTraceSink(&collector);
    {
        VQPresentationRenderer player;
        player.SetAntialiasFactor(1);
        player.SetSoundMixer(std::make_unique<VQRenderOfflineSoundMixer>());
        player.SetBackgroundColor(document.GetContent().GetBackgroundColor(), true);
        player.SetMovieBounds(VQRect(0, 0, 16000 - 1, 12000 - 1));
        player.SetViewRect(VQRect(0, 0, 800, 600), false);
        ASSERT_NE(player.OpenMovie(dictionary, document.GetContent().GetFrameRate()), nullptr);
        player.SetPresentation(presentation);

        std::vector<VQPresentationPlaybackPoint*> points = SampleLine(presentation->GetHeadPoint());
        for (VQPresentationPlaybackPoint* p : SampleLine(points[2]->GetFirstBranch())) points.push_back(p);
        int actors = 0;
        // Calls the actor's theme function with the action's arguments and the flag.
        auto call = [&](VQPlayerMovieClip* clip, VQPresentationPointAction* action, const char16_t* name,
                        bool preview) {
            action->PrepareArguments(&player, preview);
            VQActionValueList& stack = player.GetContext().GetStack();
            stack.PushValue(VQRenderActionObject(preview));
            stack.PushValue(action->GetArguments());
            VQRenderActionObject result;
            const bool called = CallMethodByNameWithResult(VQString(name), clip, 2, &result);
            if (!called) stack.Drop(2);
            return called;
        };
        for (VQPresentationPlaybackPoint* point : points) {
            for (VQPresentationPointAction* action : SampleActionList(point)) {
                if (action->GetActionName() == VQString(u"VQAddSound")) {
                    // The theme's sound actor plays the sound the action names.
                    VQPlayerMovieClip* clip =
                        player.CreateActorInstance(u"VQSoundActor", action->GetActorId(), nullptr, nullptr, false, true);
                    ASSERT_NE(clip, nullptr);
                    EXPECT_TRUE(call(clip, action, u"VQAddSound", false));
                    VQRenderActionObject value;
                    ASSERT_TRUE(clip->GetMember(u"mSound", value));
                    auto* sound = dynamic_cast<VQRenderActionSoundEx*>(value.Dereference());
                    ASSERT_NE(sound, nullptr);
                    auto* channel = dynamic_cast<VQRenderSoundChannel*>(sound->GetChannel());
                    ASSERT_NE(channel, nullptr) << "the chime does not play";
                    EXPECT_EQ(channel->GetSoundDef(), dictionary->FindByName(VQSample::kChimeName));
                }
                if (action->GetActionName() != VQString(u"VQAddActor")) continue;
                const VQPoint at(action->GetPlacement().GetMatrix().tx / 20, action->GetPlacement().GetMatrix().ty / 20);
                VQPlayerMovieClip* clip =
                    player.CreateActorInstance(action->GetSymbolName(), action->GetActorId(), &at, nullptr, false, true);
                ASSERT_NE(clip, nullptr) << action->GetSymbolName().ToUtf8();
                // Where the scene places it (the stage is shown 1:1).
                EXPECT_NEAR(clip->GetX(), at.x, 2);
                EXPECT_NEAR(clip->GetY(), at.y, 2);
                ++actors;
                // The action's content, shown at once as the theme shows it on a change.
                EXPECT_TRUE(call(clip, action, u"VQExchange", true)) << action->GetSymbolName().ToUtf8();
                if (action->GetSymbolName() == VQString(u"_VQImageActor")) {
                    // The picture is attached in the actor's media slot.
                    VQRenderActionObject slot, image, media;
                    ASSERT_TRUE(clip->GetMember(u"mSlot", slot));
                    ASSERT_TRUE(slot.Dereference()->GetMember(u"mImage", image));
                    ASSERT_TRUE(image.Dereference()->GetMember(u"mMedia", media));
                    auto* shown = VQRenderActionMovieClipEx::From(&media);
                    ASSERT_NE(shown, nullptr);
                    const VQRect bounds = shown->GetBounds();
                    EXPECT_EQ(bounds.right - bounds.left, 20 * VQSample::kPictureWidth);
                }
            }
        }
        EXPECT_EQ(actors, 8);
        for (int tick = 1; tick <= 72; ++tick) player.Tick(tick * 1000 / 24, true);
    }
    EXPECT_TRUE(collector.reports.empty()) << collector.reports.front();
}

// The sample plays as a show: the title waits for the presenter, Space moves on, Enter
// enters the branch, the left arrow goes back, and the picture and the closing scene are
// reached, without a script error.
TEST_F(SampleFileTest, TheSamplePlaysAsAShowThroughItsScenesAndItsBranch) {
    InitRasterWorkers(1);
    VQTraceCollector collector;
    struct SinkGuard {
        VQActionTraceSink* saved = VQActionEngine::Get().GetTraceSink();
        ~SinkGuard() { VQActionEngine::Get().SetTraceSink(saved); }
    } guard;
    VQActionEngine::Get().SetTraceSink(&collector);
    const std::vector<VQPresentationPlaybackPoint*> line = SampleLine(presentation->GetHeadPoint());
    ASSERT_EQ(line.size(), 5u);
    const std::vector<VQPresentationPlaybackPoint*> branch = SampleLine(line[2]->GetFirstBranch());
    ASSERT_EQ(branch.size(), 2u);
    {
        VQPresentationRenderer player;
        int64_t now = 1000;
        player.m_host.time = [&now] { return now; };
        player.SetAntialiasFactor(1);
        player.SetSoundMixer(std::make_unique<VQRenderOfflineSoundMixer>());
        player.SetBackgroundColor(document.GetContent().GetBackgroundColor(), true);
        player.SetMovieBounds(VQRect(0, 0, 16000 - 1, 12000 - 1));
        player.SetViewRect(VQRect(0, 0, 800, 600), false);
        ASSERT_NE(player.OpenMovie(dictionary, document.GetContent().GetFrameRate()), nullptr);
        player.SetPresentation(presentation);
        presentation->Play(&player, nullptr, true);
        // Four seconds of show a frame at a time: every fade of a scene ends.
        auto run = [&] {
            for (int frame = 0; frame < 96; ++frame) player.Tick(now += 1000 / 24, true);
        };
        auto key = [&](uint16_t code, uint16_t character) {
            VQRect dirty;
            const bool taken = player.OnKey(code, character, 6, &dirty);
            player.OnKey(code, character, 7, &dirty);
            run();
            return taken;
        };
        auto shows = [&](int32_t actorId) { return player.FindActorClip(actorId) != nullptr; };
        const auto firstAdded = [](VQPresentationPlaybackPoint* point) {
            for (VQPresentationPointAction* action : SampleActionList(point))
                if (action->GetActionName() == VQString(u"VQAddActor")) return action->GetActorId();
            return int32_t(-1);
        };

        run();
        EXPECT_EQ(presentation->GetCurrentPlaybackPoint(), line[0]) << "the title waits for the presenter";
        EXPECT_TRUE(shows(firstAdded(line[0])));
        struct Step {
            uint16_t code, character;
            VQPresentationPlaybackPoint* reached;
        };
        const Step steps[] = {{32, 32, line[1]}, {32, 32, line[2]}, {13, 13, branch[0]},
                              {32, 32, branch[1]}, {37, 0, branch[0]}, {37, 0, line[2]},
                              {32, 32, line[3]}, {32, 32, line[4]}};
        for (const Step& step : steps) {
            EXPECT_TRUE(key(step.code, step.character)) << step.code;
            ASSERT_EQ(presentation->GetCurrentPlaybackPoint(), step.reached) << step.code;
            // The scene's new actor is on the stage, and what it removes is gone.
            if (firstAdded(step.reached) >= 0) {
                EXPECT_TRUE(shows(firstAdded(step.reached))) << step.code;
            }
            for (VQPresentationPointAction* action : SampleActionList(step.reached)) {
                if (action->GetActionName() == VQString(u"VQRemoveActor")) {
                    EXPECT_FALSE(shows(action->GetActorId())) << step.code;
                }
            }
        }
        presentation->StopPlayback(&player, nullptr, false);
        player.SetPresentation(nullptr);
    }
    EXPECT_TRUE(collector.reports.empty()) << collector.reports.front();
}

// A slide leaves in the 0.6 s its author set, and the next one enters only once it has
// gone, in its own 0.8 s: at no frame are both on show. (A leaving that took the theme's
// default second, beside an entrance that started with it, showed the two texts one
// over the other.)
TEST_F(SampleFileTest, SlidesLeaveAndEnterInTheAuthorsSecondsWithoutOverlapping) {
    InitRasterWorkers(1);
    const std::vector<VQPresentationPlaybackPoint*> line = SampleLine(presentation->GetHeadPoint());
    ASSERT_GE(line.size(), 2u);
    const std::vector<VQPresentationPointAction*> actions = SampleActionList(line[1]);
    ASSERT_EQ(actions.size(), 3u);
    const int32_t leaving = actions[0]->GetActorId(), entering = actions[2]->GetActorId();
    VQPresentationRenderer player;
    int64_t now = 1000;
    player.m_host.time = [&now] { return now; };
    player.SetAntialiasFactor(1);
    player.SetSoundMixer(std::make_unique<VQRenderOfflineSoundMixer>());
    player.SetMovieBounds(VQRect(0, 0, 16000 - 1, 12000 - 1));
    player.SetViewRect(VQRect(0, 0, 800, 600), false);
    ASSERT_NE(player.OpenMovie(dictionary, document.GetContent().GetFrameRate()), nullptr);
    player.SetPresentation(presentation);
    presentation->Play(&player, nullptr, true);
    constexpr int64_t kFrame = 1000 / 24;
    for (int frame = 0; frame < 72; ++frame) player.Tick(now += kFrame, true);
    ASSERT_NE(player.FindActorClip(leaving), nullptr);
    VQRect dirty;
    ASSERT_TRUE(player.OnKey(32, 32, 6, &dirty));
    player.OnKey(32, 32, 7, &dirty);
    const int64_t pressed = now;
    int64_t gone = -1, fullyIn = -1;
    for (int frame = 0; frame < 72; ++frame) {
        player.Tick(now += kFrame, true);
        VQPlayerMovieClip* old = player.FindActorClip(leaving);
        VQPlayerMovieClip* next = player.FindActorClip(entering);
        const bool oldShows = old && old->GetAlpha() > 0, nextShows = next && next->GetAlpha() > 0;
        EXPECT_FALSE(oldShows && nextShows) << "both slides show " << now - pressed << " ms after the key";
        if (!old && gone < 0) gone = now - pressed;
        if (next && next->GetAlpha() >= 100 && fullyIn < 0) fullyIn = now - pressed;
    }
    // The leaving ends at the first frame after its 0.6 s (a frame more for the report to
    // take it off); the entrance, which starts then, ends 0.8 s later.
    EXPECT_GE(gone, 600);
    EXPECT_LE(gone, 600 + 3 * kFrame);
    EXPECT_GE(fullyIn, 600 + 800);
    EXPECT_LE(fullyIn, 600 + 800 + 4 * kFrame);
    presentation->StopPlayback(&player, nullptr, false);
    player.SetPresentation(nullptr);
}

// Every text of the sample, shown in the field its actor fills, has its lines of one
// style spaced alike, and its runs cover every character, line breaks too (breaks left
// outside the runs kept the field's default size, and the lines they ended stood further
// apart than the last); each item of a list shows its bullet (the device font had none).
TEST_F(SampleFileTest, EveryTextShowsEvenLinesAndTheBulletsOfItsList) {
    InitRasterWorkers(1);
    VQPresentationRenderer player;
    player.SetAntialiasFactor(1);
    player.SetMovieBounds(VQRect(0, 0, 16000 - 1, 12000 - 1));
    player.SetViewRect(VQRect(0, 0, 800, 600), false);
    ASSERT_NE(player.OpenMovie(dictionary, document.GetContent().GetFrameRate()), nullptr);
    std::vector<VQPresentationPlaybackPoint*> points = SampleLine(presentation->GetHeadPoint());
    for (VQPresentationPlaybackPoint* p : SampleLine(points[2]->GetFirstBranch())) points.push_back(p);
    int texts = 0, multiLine = 0, bullets = 0;
    for (VQPresentationPlaybackPoint* point : points) {
        for (VQPresentationPointAction* action : SampleActionList(point)) {
            for (VQUndoObject* element : action->GetActionDataList()) {
                auto* data = VQDynamicCast<VQActionTextFieldData>(element);
                if (!data) continue;
                const VQRenderActionTextFormatBlockList& runs = data->GetTextFormat();
                const std::string what = runs.text.ToUtf8();
                ++texts;
                // The runs cover the text from its start to its end, one after another.
                int32_t covered = 0;
                for (const VQRenderActionTextFormatBlock& block : runs.blocks) {
                    EXPECT_EQ(block.begin, covered) << what;
                    covered = block.end;
                }
                EXPECT_EQ(covered, runs.text.GetLength()) << what;

                // The text in a fresh field of the theme's slot, as the actor shows it.
                VQPlayerMovieClip* clip =
                    player.CreateActorInstance(action->GetSymbolName(), 1000 + texts, nullptr, nullptr, false, true);
                ASSERT_NE(clip, nullptr);
                VQRenderActionObject slot, field;
                ASSERT_TRUE(clip->GetMember(VQRenderActionObject(data->GetContentName()), slot)) << what;
                ASSERT_TRUE(slot.Dereference()->GetMember(VQRenderActionObject(data->GetName()), field)) << what;
                auto* text = dynamic_cast<VQRenderActionTextField*>(field.Dereference());
                ASSERT_NE(text, nullptr);
                // A field whose default size is larger than the text's, as a theme may have:
                // a character outside every run would take that size and stretch its line.
                VQRenderActionTextFormat* large = VQRenderActionTextFormat::Create(&player);
                const VQRenderActionObject holdLarge(large);
                large->SetProperty(VQRenderActionTextFormat::kSize, VQRenderActionObject(int32_t(72)));
                text->SetNewTextFormatFromScript(large);
                text->ImportTextData(&runs);
                const int32_t lines = text->GetLineCount();
                EXPECT_EQ(lines, int32_t(runs.blocks.size())) << what;
                // Lines of one run style: the same height, the same step from one to the next.
                std::vector<int32_t> steps;
                for (int32_t i = 0; i + 1 < lines; ++i) {
                    const VQRect a = text->GetLineRect(i), b = text->GetLineRect(i + 1);
                    const auto sizeOf = [&](int32_t run) {
                        auto block = runs.blocks.begin();
                        std::advance(block, run);
                        return block->format.GetProperty(VQRenderActionTextFormat::kSize).ToNumber();
                    };
                    if (sizeOf(i) != sizeOf(i + 1)) continue;
                    EXPECT_EQ(a.bottom - a.top, b.bottom - b.top) << what << " line " << i;
                    steps.push_back(b.top - a.top);
                }
                if (lines >= 3) ++multiLine;
                size_t line = 0;
                for (const VQRenderActionTextFormatBlock& block : runs.blocks) {
                    if (line >= text->GetLines().size()) break;
                    const auto& bullet = text->GetLines()[line++].bullet;
                    if (!block.format.GetProperty(VQRenderActionTextFormat::kBullet).ToBoolean()) continue;
                    ++bullets;
                    EXPECT_TRUE(bullet && bullet->HasGlyph()) << what << " line " << line;
                }
                for (int32_t step : steps) EXPECT_EQ(step, steps.front()) << what;
            }
        }
    }
    EXPECT_EQ(texts, 12);
    EXPECT_GE(multiLine, 4);
    EXPECT_EQ(bullets, 13);
}

// A projector made of the sample by the writer runs, and at start finds its presentation
// in its own executable.
TEST(SampleProjector, AProjectorMadeOfTheSampleRunsAndFindsItsPresentation) {
    const std::string folder = ::testing::TempDir() + "sample_projector_" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(folder);
    const std::string out = folder + "sample.vqcv", projector = folder + "Sample Show";
    std::string error;
    ASSERT_TRUE(VQSample::WriteSample(VQ_SAMPLE_THEME, out, VQ_PROJECTOR_STAND_IN, projector, error)) << error;
    ASSERT_TRUE(std::filesystem::exists(out));

    auto run = [](const std::string& program, int& status) {
        std::string output;
        FILE* pipe = popen(("'" + program + "' 2>&1").c_str(), "r");
        if (!pipe) return output;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        status = pclose(pipe);
        return output;
    };
    int status = -1;
    EXPECT_EQ(run(projector, status), "title=Sample Show\nframeRate=6144\nscenes=5\n");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The program it was made of carries no presentation.
    EXPECT_EQ(run(VQ_PROJECTOR_STAND_IN, status), "no presentation\n");
    EXPECT_EQ(WEXITSTATUS(status), 3);
    std::filesystem::remove_all(folder);
}
