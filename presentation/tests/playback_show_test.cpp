// Shows played headless on the sample theme: the order of the scenes, their auto-advance
// times, the live datagrams on a loopback socket, the mute state and the theme's calls.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"

#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/renderer/VQThemeProtocol.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/testing/VQPresentationHarness.h"
#include "swf/core/VQRenderServices.h"

namespace {

VQHarnessAction ShowAdd(int32_t actor, double seconds = 0.2, int32_t start = 0) {
    VQHarnessAction action;
    action.actorId = actor;
    action.seconds = seconds;
    action.startTime = start;
    action.x = 100 * actor;
    action.y = 100;
    action.depth = actor;
    return action;
}

VQHarnessScene ShowScene(int32_t delay, std::vector<VQHarnessAction> actions = {}) {
    VQHarnessScene scene;
    scene.delay = delay;
    scene.actions = std::move(actions);
    return scene;
}

// Runs the show frame by frame for at most ms and records when each scene became current.
std::vector<std::pair<std::string, int64_t>> ShowTimeline(VQPresentationHarness& h, int64_t ms) {
    std::vector<std::pair<std::string, int64_t>> seen{{h.CurrentName(), 0}};
    const int64_t start = h.Now();
    while (h.Now() - start < ms) {
        h.Run(VQPresentationHarness::kFrameMs);
        if (h.CurrentName() != seen.back().first) seen.emplace_back(h.CurrentName(), h.Now() - start);
    }
    return seen;
}

class PlaybackShowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(h.OpenTheme(VQPresentationHarness::ThemePath("plain"))); }
    VQPresentationHarness h;
};

}  // namespace

TEST_F(PlaybackShowTest, ScenesFollowEachOtherAfterTheirActionsAndDelays) {
    // S1 moves on as soon as its fade ends; S2 has no actions and waits its 3 s; S3 waits
    // for the presenter.
    ASSERT_TRUE(h.Load({ShowScene(0, {ShowAdd(1, 0.5)}), ShowScene(3000), ShowScene(-1, {ShowAdd(2)})}));
    h.Play();
    EXPECT_EQ(h.CurrentName(), "S1");
    const auto timeline = ShowTimeline(h, 6000);
    ASSERT_EQ(timeline.size(), 3u);
    EXPECT_EQ(timeline[1].first, "S2");
    EXPECT_GE(timeline[1].second, 500);
    EXPECT_LE(timeline[1].second, 500 + 3 * VQPresentationHarness::kFrameMs);
    EXPECT_EQ(timeline[2].first, "S3");
    // The scene without actions waits its whole delay from the moment it was reached.
    EXPECT_GT(timeline[2].second - timeline[1].second, 3000);
    EXPECT_LE(timeline[2].second - timeline[1].second, 3000 + 3 * VQPresentationHarness::kFrameMs);
    // Both actors entered through the theme and reported.
    const std::vector<std::string>& trace = h.Trace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "constructed VQA1"), trace.end());
    EXPECT_NE(std::find(trace.begin(), trace.end(), "done VQA2 2"), trace.end());
}

TEST_F(PlaybackShowTest, EachSceneReachedSendsOneDatagramFirst100Then101) {
    ASSERT_TRUE(h.EnableLive());
    ASSERT_TRUE(h.Load({ShowScene(0, {ShowAdd(1)}), ShowScene(0), ShowScene(-1, {ShowAdd(2)})}));
    h.Play();
    h.Run(2000);
    EXPECT_EQ(h.CurrentName(), "S3");
    const std::vector<VQLivePacket>& received = h.Received();
    // Play re-applies the stage before the show runs (no datagram); then one per scene done.
    ASSERT_EQ(received.size(), 3u);
    const char* names[] = {"S1", "S2", "S3"};
    for (size_t i = 0; i < received.size(); ++i) {
        ASSERT_TRUE(received[i].IsValid()) << i;
        EXPECT_EQ(received[i].GetCode(), i == 0 ? VQLiveCode::kFirstPoint : VQLiveCode::kPoint) << i;
        EXPECT_EQ(VQPresentationHarness::NameOf(received[i].GetPointID()), names[i]) << i;
        EXPECT_EQ(received[i].GetPresentationID(), h.Presentation()->GetUniqueID());
        EXPECT_EQ(received[i].GetValue(), 0u);
        // The byte table: version 1, the code, and zero padding after the ids.
        const uint8_t* bytes = received[i].GetBytes();
        EXPECT_EQ(bytes[0], 1);
        EXPECT_EQ(bytes[1], 0);
        for (size_t k = 38; k < 46; ++k) EXPECT_EQ(bytes[k], 0) << k;
        for (size_t k = 70; k < 100; ++k) EXPECT_EQ(bytes[k], 0) << k;
    }
    // Stopping re-applies the stage outside the show: nothing more is sent, and a new
    // show of the same presentation goes on with 101.
    h.Stop();
    EXPECT_EQ(h.Received().size(), 3u);
    h.Play(true);
    h.Run(500);
    ASSERT_GE(h.Received().size(), 4u);
    EXPECT_EQ(h.Received()[3].GetCode(), VQLiveCode::kPoint);
    EXPECT_EQ(h.Presentation()->GetLastLiveCode(), VQLiveCode::kPoint);
}

TEST_F(PlaybackShowTest, NoPortNoDatagram) {
    ASSERT_TRUE(h.EnableLive());
    ASSERT_TRUE(h.Load({ShowScene(0), ShowScene(-1)}));
    VQLiveSettings silent;  // an authoring program: both ports 0
    VQLiveUdpTransport transport(silent);
    VQLiveSender sender(silent, transport);
    h.Presentation()->SetLiveSender(&sender);
    h.Play();
    h.Run(500);
    EXPECT_EQ(h.CurrentName(), "S2");
    EXPECT_TRUE(h.Received().empty());
    h.Presentation()->SetLiveSender(nullptr);
}

TEST_F(PlaybackShowTest, TheSavedMuteStateComesBackWhenTheSceneEndsByAnyPath) {
    VQRenderSoundMixerServices* mixer = h.InstallMuteMixer();
    // A scene without actions ends inside the update; one with an actor ends through the
    // theme's report. Either way the mute state saved before comes back.
    for (bool withActions : {false, true}) {
        SCOPED_TRACE(withActions);
        ASSERT_TRUE(h.Load({withActions ? ShowScene(-1, {ShowAdd(1)}) : ShowScene(-1), ShowScene(-1)}));
        h.Play();
        EXPECT_FALSE(mixer->IsMuted());
        h.Run(200);
        VQPresentation* p = h.Presentation();
        // Arm the current scene again the way the stage refresh does: mute saved, then on.
        mixer->SetMuted(false);
        p->SaveMuteAndMute(&h.Renderer());
        EXPECT_TRUE(mixer->IsMuted());
        p->ResetPointActions(&h.Renderer(), p->GetCurrentPlaybackPoint(), false);
        p->SetRunFlags(p->GetRunFlags() | VQPresentation::kRunPointInProgress);
        h.Run(1500);
        EXPECT_FALSE(p->GetRunFlags() & VQPresentation::kRunPointInProgress);
        EXPECT_FALSE(mixer->IsMuted());
        EXPECT_FALSE(p->GetRunFlags() & VQPresentation::kRunMuteSaved);
        h.Stop();
    }
}

TEST_F(PlaybackShowTest, ARefreshedSceneCutShortGivesItsSavedMuteStateBack) {
    // A live refresh of the stage saves the mute state and mutes; the scene rebuilt again or
    // the show stopped before it ends must give that state back, so that no finish later
    // puts a stale one back.
    VQRenderSoundMixerServices* mixer = h.InstallMuteMixer();
    ASSERT_TRUE(h.Load({ShowScene(-1, {ShowAdd(1)}), ShowScene(-1)}));
    VQPresentation* p = h.Presentation();
    h.Play();
    h.Run(200);
    ASSERT_FALSE(mixer->IsMuted());
    p->RefreshStage(&h.Renderer(), false, false);
    EXPECT_TRUE(mixer->IsMuted());
    // The stage rebuilt at the scene: the scene's run ends, its saved state comes back.
    p->ApplyCurrentPoint(&h.Renderer(), true, nullptr);
    EXPECT_FALSE(mixer->IsMuted());
    EXPECT_FALSE(p->GetRunFlags() & VQPresentation::kRunMuteSaved);
    // A live refresh while the scene runs mutes it and gives the sound back when it ends.
    p->RefreshStage(&h.Renderer(), false, false);
    p->RefreshStage(&h.Renderer(), false, false);
    EXPECT_TRUE(mixer->IsMuted());
    h.Run(1500);
    EXPECT_FALSE(p->GetRunFlags() & VQPresentation::kRunPointInProgress);
    EXPECT_FALSE(mixer->IsMuted());
    // Stopped while a refreshed scene runs: the authoring stage stays silent, also after a
    // later refresh has run to its end.
    p->RefreshStage(&h.Renderer(), false, false);
    h.Stop();
    EXPECT_TRUE(mixer->IsMuted());
    EXPECT_FALSE(p->GetRunFlags() & VQPresentation::kRunMuteSaved);
    p->RefreshStage(&h.Renderer(), false, false);
    h.Run(1500);
    EXPECT_FALSE(p->GetRunFlags() & VQPresentation::kRunPointInProgress);
    EXPECT_TRUE(mixer->IsMuted());
}

TEST_F(PlaybackShowTest, SavingTheMuteStateTwiceKeepsTheFirst) {
    VQRenderSoundMixerServices* mixer = h.InstallMuteMixer();
    ASSERT_TRUE(h.Load({ShowScene(-1)}));
    VQPresentation* p = h.Presentation();
    mixer->SetMuted(false);
    p->SaveMuteAndMute(&h.Renderer());
    p->SaveMuteAndMute(&h.Renderer());  // the stage refreshed again while the point ran
    EXPECT_TRUE(mixer->IsMuted());
    p->RestoreSavedMute(&h.Renderer());
    EXPECT_FALSE(mixer->IsMuted());
}

TEST_F(PlaybackShowTest, SoundOffMutesTheShow) {
    VQRenderSoundMixerServices* mixer = h.InstallMuteMixer();
    ASSERT_TRUE(h.Load({ShowScene(-1), ShowScene(-1)}, VQPresentation::kOptionSoundOff));
    h.Play();
    EXPECT_TRUE(mixer->IsMuted());
    h.Presentation()->UnmuteSound(&h.Renderer());
    EXPECT_FALSE(mixer->IsMuted());
    h.Presentation()->MuteSound(&h.Renderer());
    EXPECT_TRUE(mixer->IsMuted());
}

TEST_F(PlaybackShowTest, AnEmptyChainStartsNothingAndTakesNoKeys) {
    ASSERT_TRUE(h.Load({}));
    VQPresentation* p = h.Presentation();
    ASSERT_EQ(p->GetHeadPoint(), nullptr);
    h.Play();
    p->StartPlayback(&h.Renderer(), true);
    EXPECT_EQ(p->GetRunFlags() & (VQPresentation::kRunShowRunning | VQPresentation::kRunPlaying), 0u);
    for (uint16_t key : {39, 37, 40, 45, 46, 13, 27}) EXPECT_FALSE(p->OnKey(&h.Renderer(), key, 0, 6, nullptr)) << key;
    EXPECT_FALSE(p->OnKey(&h.Renderer(), 66, u'b', 6, nullptr));
    EXPECT_FALSE(p->GoToNextPoint());
    EXPECT_FALSE(p->GoToLastPoint());
    EXPECT_FALSE(p->GoToFirstPoint());
    EXPECT_FALSE(p->AdvanceToNext(&h.Renderer()));
    // A show flag forced on still finds nothing to do.
    p->SetRunFlags(VQPresentation::kRunShowRunning | VQPresentation::kRunPickerShown);
    EXPECT_FALSE(p->OnKey(&h.Renderer(), 13, 0, 6, nullptr));
    h.Run(200);
    p->SetRunFlags(0);
}

TEST_F(PlaybackShowTest, AnIgnoredClickSwallowsOnlyTheNextMouseUpAndStillReachesThePlayer) {
    ASSERT_TRUE(h.Load({ShowScene(-1), ShowScene(-1), ShowScene(-1)},
                       VQPresentation::kOptionClickToAdvance));
    h.Play();
    h.Run(200);
    ASSERT_EQ(h.CurrentName(), "S1");
    VQPresentation* p = h.Presentation();
    // The theme asks to ignore the next click (its button was pressed).
    h.Renderer().IgnoreNextMouseClick();
    ASSERT_TRUE(p->GetRunFlags() & VQPresentation::kRunSwallowMouse);
    // Moves and downs do not use it up; the up goes to the player, not to the show.
    EXPECT_FALSE(p->OnMouse(&h.Renderer(), VQPoint(10, 10), 3, false, false));
    EXPECT_FALSE(p->OnMouse(&h.Renderer(), VQPoint(10, 10), 4, true, false));
    EXPECT_TRUE(p->GetRunFlags() & VQPresentation::kRunSwallowMouse);
    EXPECT_FALSE(p->OnMouse(&h.Renderer(), VQPoint(10, 10), 5, false, false));
    EXPECT_FALSE(p->GetRunFlags() & VQPresentation::kRunSwallowMouse);
    h.Run(100);
    EXPECT_EQ(h.CurrentName(), "S1");
    // The next click advances.
    h.Click(10, 10);
    h.Run(100);
    EXPECT_EQ(h.CurrentName(), "S2");
}

// The seeds of the presentation_play fuzz target: 8 event bytes, then a stored show.
TEST(PlaybackFuzzSeeds, WritesSeedsWhenAsked) {
    const char* folder = std::getenv("VQ_WRITE_PLAY_SEEDS");
    if (!folder) GTEST_SKIP() << "VQ_WRITE_PLAY_SEEDS not set";
    VQHarnessScene waiting = ShowScene(-1, {ShowAdd(1, 0.1)});
    VQHarnessScene passing = ShowScene(0, {ShowAdd(2, 0.1)});
    VQHarnessScene branching = ShowScene(-1);
    branching.branches = {{waiting, passing}};
    VQHarnessAction remove = ShowAdd(1);
    remove.name = u"VQRemoveActor";
    remove.predecessorIndex = 0;
    VQHarnessScene leaving = ShowScene(2000, {ShowAdd(3), remove});
    struct Seed {
        const char* name;
        std::vector<VQHarnessScene> scenes;
        std::vector<uint8_t> events;
    } seeds[] = {
        {"arrows", {waiting, passing, leaving}, {0x00, 0x00, 0x01, 0x02, 0x10, 0x00, 0x01, 0x00}},
        {"picker", {waiting, branching, waiting}, {0x05, 0x0A, 0x04, 0x06, 0x02, 0x04, 0x08, 0x07}},
        {"space_and_clicks", {passing, waiting, leaving, waiting}, {0x83, 0x0E, 0x03, 0x04, 0xF3, 0x0E, 0x0F, 0x03}},
    };
    for (const Seed& seed : seeds) {
        std::unique_ptr<VQPresentationPlaybackPoint> head(VQPresentationHarness::BuildChain(seed.scenes));
        VQMemoryFile file(4096);
        {
            VQPresentation source;
            source.SetOptions(VQPresentation::kOptionClickToAdvance);
            VQArchive archive(&file, VQArchive::store);
            source.SerializePlayback(archive, false, head.get());
            archive.Close();
        }
        VQPresentationHarness check;
        ASSERT_TRUE(check.LoadBytes(file.GetData(), file.GetLength())) << seed.name;
        ASSERT_NE(check.Presentation()->GetHeadPoint(), nullptr) << seed.name;
        const std::string path = std::string(folder) + "/" + seed.name;
        FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr) << path;
        std::fwrite(seed.events.data(), 1, seed.events.size(), out);
        std::fwrite(file.GetData(), 1, file.GetLength(), out);
        std::fclose(out);
    }
}

TEST_F(PlaybackShowTest, TheThemesCallsComeInTheProtocolsOrder) {
    VQHarnessScene scene = ShowScene(-1, {ShowAdd(1, 0.2)});
    VQHarnessAction remove = ShowAdd(1, 0.2, 0);
    remove.name = u"VQRemoveActor";
    remove.targetPath = u"VQA1";
    ASSERT_TRUE(h.Load({scene, ShowScene(-1, {remove})}));
    h.Play();
    h.Trace().clear();  // what rendering the previews called
    h.Run(600);
    h.Key(32, 32);
    h.Run(600);
    // The actor announces itself, the interval hands it its entrance, the theme reports
    // the action by its arguments object (which reads as the action id); then the exit.
    EXPECT_EQ(h.Trace(), (std::vector<std::string>{"constructed VQA1", "interval VQA1 1 false", "done VQA1 1",
                                                   "done VQA1 2"}));
    EXPECT_EQ(h.CurrentName(), "S2");
    EXPECT_FALSE(h.Presentation()->GetRunFlags() & VQPresentation::kRunPointInProgress);
}
