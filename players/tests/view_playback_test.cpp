// The playback view without a window: ticks from the frame timer on a manual clock, the
// full-screen and pointer rules, keys, painting only what changed, and the start-up
// decisions of the two programs.
#include <gtest/gtest.h>

#include <time.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "player/headless/VQEngineSession.h"
#include "player/core/VQPlayerFrameClock.h"
#include "players/tests/view_test_support.h"
#include "players/view/VQAboutMovie.h"
#include "players/view/VQPlaybackView.h"
#include "players/view/VQPlayerEngine.h"
#include "players/view/VQPlayerStartup.h"
#include "players/viewer/VQViewerDocument.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/live/VQLivePacket.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "script/builtins/VQDateTime.h"
#include "script/builtins/VQRenderActionStage.h"
#include "script/exec/VQActionCalls.h"
#include "script/exec/VQActionEngine.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/players/VQPlayerResources.h"

namespace {

constexpr int kEscape = 27;  // the toolkit's key code of Escape

class PlaybackViewTest : public ::testing::Test {
protected:
    void Open(uint32_t options) {
        std::string error;
        const std::string path = folder.path + "/show.vqcv";
        ASSERT_TRUE(view_test::WriteSampleViewerFile(path, 0x336699FF, options, error)) << error;
        ASSERT_TRUE(document.OpenDocument(path)) << document.GetError();
        host.view = &view;
        ASSERT_TRUE(view.Play(document.GetContent(), "0.1.001"));
    }
    void AdvanceMs(int64_t ms) {
        host.clock.AdvanceMilliseconds(ms);
        host.timer.Poll();
    }

    view_test::TestFolder folder;
    view_test::RecordingHost host;
    VQViewerDocument document{VQPlayerProgram::viewer};
    VQPlaybackView view{host, host.clock};
};

}  // namespace

TEST_F(PlaybackViewTest, TicksThatFallDueWhileOneIsPendingRunAsOneFrameAtTheLatestTime) {
    Open(0);
    const uint32_t period = host.timer.GetPeriodMs();
    ASSERT_GE(period, 1u);
    // Five periods pass while the loop is busy: the timer thread polls each time.
    for (int i = 0; i < 5; ++i) AdvanceMs(period);
    EXPECT_EQ(host.posted, 1);
    EXPECT_EQ(host.timer.GetCoalescedCount(), 4u);
    ASSERT_TRUE(host.RunPendingTick());
    EXPECT_FALSE(host.RunPendingTick());
    EXPECT_EQ(view.GetTickCount(), 1u);
    // The one frame ran at the clock's time: five periods after the show started.
    EXPECT_EQ(view.GetPlayer()->GetStoredTime(), int64_t(5 * period));
}

TEST_F(PlaybackViewTest, TheWindowTakesTheStageSizeAndOnlyTheChangedRectangleIsRepainted) {
    Open(0);
    EXPECT_EQ(host.fits, 1);
    EXPECT_EQ(host.clientWidth, 800);
    EXPECT_EQ(host.clientHeight, 600);
    EXPECT_FALSE(host.fullScreen);
    // The first tick draws; a tick with nothing new repaints nothing.
    host.repaints.clear();
    AdvanceMs(host.timer.GetPeriodMs());
    host.RunPendingTick();
    for (int i = 0; i < 40 && host.repaints.empty(); ++i) {
        AdvanceMs(host.timer.GetPeriodMs());
        host.RunPendingTick();
    }
    host.repaints.clear();
    AdvanceMs(host.timer.GetPeriodMs());
    host.RunPendingTick();
    EXPECT_TRUE(host.repaints.empty());
    EXPECT_TRUE(view.GetLastPainted().IsEmpty());
    // The stage shows the presentation's background colour.
    const std::vector<uint8_t> picture = view_test::ViewPicture(view, 800, 600);
    EXPECT_EQ(picture[(300 * 800 + 10) * 3 + 0], 0x33);
    EXPECT_EQ(picture[(300 * 800 + 10) * 3 + 1], 0x66);
    EXPECT_EQ(picture[(300 * 800 + 10) * 3 + 2], 0x99);
}

TEST_F(PlaybackViewTest, APresentationAskingForFullScreenEntersItOnceAndIsNeverResizedThere) {
    Open(VQPresentation::kOptionFullScreen);
    EXPECT_TRUE(host.fullScreen);
    EXPECT_EQ(host.fullScreenChanges, 1);
    const int fits = host.fits;
    // A second level-0 load fits again: full screen stays, the window keeps its size.
    view.RestartFrameTimer(true);
    view.EnterFullScreen();
    EXPECT_TRUE(host.fullScreen);
    EXPECT_EQ(host.fullScreenChanges, 1);
    EXPECT_EQ(host.fits, fits);
}

TEST_F(PlaybackViewTest, EscapeLeavesFullScreenUnlessTheScenePickerIsOpen) {
    Open(VQPresentation::kOptionFullScreen);
    ASSERT_TRUE(host.fullScreen);
    VQPresentation* presentation = view.GetPresentation();
    presentation->SetRunFlags(presentation->GetRunFlags() | VQPresentation::kRunPickerShown);
    view.OnKey(kEscape, 27, true);
    EXPECT_TRUE(host.fullScreen);
    presentation->SetRunFlags(presentation->GetRunFlags() & ~VQPresentation::kRunPickerShown);
    view.OnKey(kEscape, 27, true);
    EXPECT_FALSE(host.fullScreen);
    // Without a presentation Escape does nothing.
    view.Close();
    host.fullScreen = true;
    view.OnKey(kEscape, 27, true);
    EXPECT_TRUE(host.fullScreen);
}

// In full screen the pointer hides 2000 ms after it last moved and shows again only
// after a move of more than 3 pixels from where it hid.
TEST_F(PlaybackViewTest, ThePointerHidesAfterTwoSecondsStillAndShowsAfterAMoveOfFourPixels) {
    Open(VQPresentation::kOptionFullScreen);
    host.pointer = VQPoint(100, 100);
    view.OnMouse(100, 100, VQPlaybackView::kMouseMove, false, false);
    host.clock.AdvanceMilliseconds(2000);
    view.OnTick();
    EXPECT_TRUE(view.IsCursorVisible());
    host.clock.AdvanceMilliseconds(1);
    view.OnTick();
    ASSERT_FALSE(view.IsCursorVisible());
    EXPECT_EQ(host.cursors.back(), VQCursorShape::none);

    struct Move {
        int32_t x, y;
        bool shows;
    };
    const Move moves[] = {{103, 100, false}, {97, 103, false}, {100, 97, false}, {104, 100, true}};
    for (const Move& move : moves) {
        view.OnMouse(move.x, move.y, VQPlaybackView::kMouseMove, false, false);
        EXPECT_EQ(view.IsCursorVisible(), move.shows) << move.x << "," << move.y;
    }
    EXPECT_NE(host.cursors.back(), VQCursorShape::none);
    // Moving keeps it: the delay counts from the last move.
    host.clock.AdvanceMilliseconds(1500);
    view.OnMouse(110, 100, VQPlaybackView::kMouseMove, false, false);
    host.clock.AdvanceMilliseconds(1500);
    view.OnTick();
    EXPECT_TRUE(view.IsCursorVisible());
    // Out of full screen the pointer never hides.
    view.OnKey(kEscape, 27, true);
    host.clock.AdvanceMilliseconds(5000);
    view.OnTick();
    EXPECT_TRUE(view.IsCursorVisible());
}

TEST_F(PlaybackViewTest, TheMoviesOwnCursorRequestHidesAndRestoresThePointer) {
    Open(0);
    EXPECT_TRUE(view.ShowMovieCursor(false));
    EXPECT_EQ(host.cursors.back(), VQCursorShape::none);
    EXPECT_FALSE(view.ShowMovieCursor(true));
    EXPECT_EQ(host.cursors.back(), VQCursorShape::arrow);
}

TEST_F(PlaybackViewTest, CursorKindsOfThePlayerMapToThePointerShapes) {
    EXPECT_EQ(VQCursorShapeOfKind(1), VQCursorShape::hand);
    EXPECT_EQ(VQCursorShapeOfKind(2), VQCursorShape::grab);
    EXPECT_EQ(VQCursorShapeOfKind(3), VQCursorShape::text);
    EXPECT_EQ(VQCursorShapeOfKind(0), VQCursorShape::arrow);
    EXPECT_EQ(VQCursorShapeOfKind(7), VQCursorShape::arrow);
}

TEST_F(PlaybackViewTest, ClosingStopsTheTicksAndTheViewShowsGrey) {
    Open(0);
    view.Close();
    EXPECT_FALSE(host.timer.IsRunning());
    EXPECT_FALSE(view.IsPlaying());
    const std::vector<uint8_t> picture = view_test::ViewPicture(view, 4, 4);
    for (uint8_t value : picture) EXPECT_EQ(value, 0xC0);
    // Events without a show are harmless.
    view.OnTick();
    view.OnMouse(1, 1, VQPlaybackView::kMouseDown, true, false);
    view.OnKey(' ', ' ', true);
    view.OnSize(10, 10);
}

namespace {

// Runs the view's ticks as the program's loop would, the clock moving a millisecond at a
// time and the timer polled at each.
void RunLoop(view_test::RecordingHost& host, int64_t ms) {
    for (int64_t t = 0; t < ms; ++t) {
        host.clock.AdvanceMilliseconds(1);
        host.timer.Poll();
        host.RunPendingTick();
    }
}

}  // namespace

// An idle show (at the end of its line, nothing moving) wakes the program once a frame,
// not at every eighth of a frame (the host's period) as it did.
TEST_F(PlaybackViewTest, AnIdleShowAsksForATickOnlyForEachFrame) {
    Open(0);
    RunLoop(host, 1600);
    for (int i = 0; i < 3; ++i) {
        view.OnKey(316, 0, true);  // Right: the next scene, put up at once
        view.OnKey(316, 0, false);
        RunLoop(host, 100);
    }
    RunLoop(host, 2000);
    ASSERT_FALSE(view.GetPresentation()->GetRunFlags() & VQPresentation::kRunPointInProgress);
    const int64_t frame = VQPlayerFrameClock::PeriodOf(view.GetPlayer()->GetFrameRate());
    ASSERT_GT(frame, 4 * int64_t(host.timer.GetPeriodMs()));
    const uint64_t before = view.GetTickCount();
    RunLoop(host, 10000);
    const uint64_t ticks = view.GetTickCount() - before;
    EXPECT_LE(ticks, uint64_t(10000 / frame + 2));
    EXPECT_GE(ticks, uint64_t(10000 / frame - 2));
}

// A done scene that moves on by itself does so when its delay is over, not at the next
// frame after; a scene in progress ticks at the host's period.
TEST_F(PlaybackViewTest, ADoneSceneMovesOnWhenItsDelayIsOver) {
    Open(0);
    RunLoop(host, 1600);
    VQPresentation* presentation = view.GetPresentation();
    ASSERT_FALSE(presentation->GetRunFlags() & VQPresentation::kRunPointInProgress);
    VQPresentationPlaybackPoint* first = presentation->GetCurrentPlaybackPoint();
    first->SetAutoPlayDelay(700);
    const int64_t base = view.GetPlayer()->GetTimeBase();
    const int64_t due = base + presentation->GetPointDoneTime() + 700;
    while (presentation->GetCurrentPlaybackPoint() == first && view.NowMs() < due + 1000) RunLoop(host, 1);
    ASSERT_NE(presentation->GetCurrentPlaybackPoint(), first);
    EXPECT_GE(view.NowMs(), due);
    EXPECT_LE(view.NowMs(), due + int64_t(host.timer.GetPeriodMs()) + 1);
    // The next scene plays its actions: ticks at the host's period meanwhile.
    ASSERT_TRUE(presentation->GetRunFlags() & VQPresentation::kRunPointInProgress);
    const uint64_t start = view.GetTickCount();
    RunLoop(host, 100);
    EXPECT_GE(view.GetTickCount() - start, uint64_t(100 / host.timer.GetPeriodMs() - 1));
}

// The presentation's stage scale mode reaches the Stage object (without it every show
// played showAll).
TEST_F(PlaybackViewTest, TheStageTakesThePresentationsScaleMode) {
    Open(0);
    const char* const names[] = {"showAll", "exactFit", "noBorder", "noScale"};
    VQPresentation* presentation = document.GetContent().GetPresentation();
    for (int mode : {3, 1, 2, 0}) {
        presentation->SetAuxWord(mode);
        ASSERT_TRUE(view.Play(document.GetContent(), "0.1.001"));
        EXPECT_EQ(view.GetPlayer()->GetStageObject()->GetScaleMode().ToUtf8(), names[mode]) << mode;
    }
}

// ---- start-up decisions ----
TEST(PlayerStartup, TakeAwayModeNeedsExecuteStubAsAnArgumentOfItsOwnInTheProjector) {
    struct Case {
        std::vector<std::string> args;
        VQPlayerProgram program;
        bool takeAway;
        std::string file;
    };
    const Case cases[] = {
        {{"/tmp/Talk.exe", "execute:stub"}, VQPlayerProgram::projector, true, "/tmp/Talk.exe"},
        {{"execute:stub"}, VQPlayerProgram::projector, true, ""},
        {{"/tmp/execute:stub.vqcv"}, VQPlayerProgram::projector, false, "/tmp/execute:stub.vqcv"},
        {{"/tmp/a.vqcv", "xexecute:stub"}, VQPlayerProgram::projector, false, "/tmp/a.vqcv"},
        {{"/tmp/a.vqcv", "execute:stubx"}, VQPlayerProgram::projector, false, "/tmp/a.vqcv"},
        {{"/tmp/a.vqcv", "execute:stub"}, VQPlayerProgram::viewer, false, "/tmp/a.vqcv"},
    };
    for (const Case& c : cases) {
        const VQPlayerCommandLine line = VQParsePlayerCommandLine(c.args, c.program);
        EXPECT_EQ(line.takeAway, c.takeAway) << c.args[0];
        EXPECT_EQ(line.file, c.file) << c.args[0];
    }
    EXPECT_TRUE(VQParsePlayerCommandLine({"--register"}, VQPlayerProgram::viewer).registerOnly);
    EXPECT_EQ(VQParsePlayerCommandLine({"--frobnicate", "x.vqcv"}, VQPlayerProgram::viewer).unknown.size(), 1u);
}

TEST(PlayerStartup, VersionTextsSettingsKeysAndTheWindowRecord) {
    const VQPlayerVersion version{"2011.00.272", "2011.00.272"};
    EXPECT_EQ(version.BuildText(), "272");
    EXPECT_EQ(version.ProductMajorText(), "2011");
    EXPECT_EQ(version.HostVersionText(), "WIN 2011.00.272");
    EXPECT_EQ(VQPlayerSettingsSection(VQPlayerProgram::projector, version).ToUtf8(),
              "Software\\Velquar\\Corvantide\\2011\\Projector\\Settings");
    EXPECT_EQ(VQPlayerRecentFilesKey(VQPlayerProgram::viewer, version).ToUtf8(),
              "Software\\Velquar\\Corvantide\\2011\\Viewer\\Recent File List");

    VQPlayerWindowPlacement placement;
    placement.left = 10;
    placement.top = 20;
    placement.right = 810;
    placement.bottom = 640;
    std::vector<uint8_t> data = VQWritePlayerWindowPlacement(placement);
    ASSERT_EQ(data.size(), 44u);
    VQPlayerWindowPlacement read;
    ASSERT_TRUE(VQReadPlayerWindowPlacement(data, read));
    EXPECT_EQ(read.left, 10);
    EXPECT_EQ(read.bottom, 640);
    // A record of another size is ignored.
    data.resize(40);
    EXPECT_FALSE(VQReadPlayerWindowPlacement(data, read));
}

TEST(PlayerStartup, TheRecentFileListPutsTheNewestFirstWithoutRepeatsAndKeepsEight) {
    std::vector<VQString> files;
    for (int i = 0; i < 10; ++i) files = VQPlayerAddRecentFile(files, VQString::FromUtf8("/f" + std::to_string(i)));
    ASSERT_EQ(files.size(), 8u);
    EXPECT_EQ(files[0].ToUtf8(), "/f9");
    files = VQPlayerAddRecentFile(files, VQString::FromUtf8("/f5"));
    EXPECT_EQ(files[0].ToUtf8(), "/f5");
    EXPECT_EQ(files[1].ToUtf8(), "/f9");
    EXPECT_EQ(files.size(), 8u);
}

// The engine starts with the local time zone (without it a show's Date read UTC).
TEST(PlayerStartup, TheEngineStartsWithTheLocalTimeZone) {
    const char* old = getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "America/New_York", 1);
    VQBuiltinMovies::Register();
    {
        VQPlayerEngine engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                              VQBuiltinMovies::kType, 1);
        VQDateTime summer, winter;
        summer.FromUTCComponents(2024, 6, 1, 12, 0, 0, 0);
        winter.FromUTCComponents(2024, 0, 1, 12, 0, 0, 0);
        EXPECT_EQ(summer.TimezoneOffsetMinutes(), 240);
        EXPECT_EQ(winter.TimezoneOffsetMinutes(), 300);
        // Daylight saving starts at 2:00 on the second Sunday of March.
        VQDateTime before, after;
        before.FromUTCComponents(2024, 2, 10, 6, 59, 0, 0);
        after.FromUTCComponents(2024, 2, 10, 7, 0, 0, 0);
        EXPECT_EQ(before.TimezoneOffsetMinutes(), 300);
        EXPECT_EQ(after.TimezoneOffsetMinutes(), 240);
    }
    VQActionEngine::Get().m_dateZone = VQDateZone();
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST(PlayerAboutMovie, TheBoxShowsTheMajorVersionAndTheBuild) {
    VQBuiltinMovies::Register();
    VQPlayerResources::Register();
    VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId, VQBuiltinMovies::kType,
                           1);
    VQAboutMovie movie;
    ASSERT_TRUE(movie.Load(VQPlayerVersion{"2011.00.272", "2011.00.272"}));
    EXPECT_EQ(movie.GetFieldText(u"mMajorVersion").ToUtf8(), "Version 2011");
    EXPECT_EQ(movie.GetFieldText(u"mBuild").ToUtf8(), "Build 272");
    EXPECT_EQ(movie.GetWidth(), 360);
    EXPECT_EQ(movie.GetHeight(), 150);
    // The texts are drawn: the picture differs from that of another build.
    std::vector<uint8_t> first(size_t(360) * 150 * 3), second(first.size());
    movie.CopyPixels(VQRect(0, 0, 360, 150), first.data(), 360 * 3);
    VQAboutMovie other;
    ASSERT_TRUE(other.Load(VQPlayerVersion{"2011.00.273", "2011.00.273"}));
    other.CopyPixels(VQRect(0, 0, 360, 150), second.data(), 360 * 3);
    EXPECT_NE(first, second);
}

TEST_F(PlaybackViewTest, TheArrowsMoveThroughTheScenesAndSpaceAdvancesADoneScene) {
    Open(0);
    VQPresentation* presentation = view.GetPresentation();
    auto settle = [&] {
        for (int i = 0; i < 300; ++i) {
            host.clock.AdvanceMilliseconds(10);
            view.OnTick();
        }
    };
    auto press = [&](int key, uint32_t character) {
        view.OnKey(key, character, true);
        view.OnKey(key, character, false);
        settle();
    };
    settle();
    ASSERT_TRUE(presentation->GetRunFlags() & VQPresentation::kRunShowRunning);
    VQPresentationPlaybackPoint* first = presentation->GetCurrentPlaybackPoint();
    ASSERT_NE(first, nullptr);
    press(316, 0);  // the toolkit's Right arrow
    VQPresentationPlaybackPoint* second = presentation->GetCurrentPlaybackPoint();
    EXPECT_NE(second, first);
    press(314, 0);  // Left
    EXPECT_EQ(presentation->GetCurrentPlaybackPoint(), first);
    // Space moves on from a scene whose actions are done.
    ASSERT_FALSE(presentation->GetRunFlags() & VQPresentation::kRunPointInProgress);
    press(' ', ' ');
    EXPECT_EQ(presentation->GetCurrentPlaybackPoint(), second);
}

// A script call of "OnTestEnd" on the presentation clip ends the program through its
// exit command.
TEST_F(PlaybackViewTest, TheShowsOnTestEndAsksForTheExitCommand) {
    Open(0);
    VQRenderActionMovieClipEx* clip = view.GetPlayer()->GetPresentationClip();
    ASSERT_NE(clip, nullptr);
    VQRenderActionObject result;
    ASSERT_TRUE(CallMethodByNameWithResult(VQString(u"OnTestEnd"), clip, 0, &result));
    EXPECT_EQ(host.exits, 1);
}

// Key.isDown and the toggled state of scripts come from the keys the view saw.
TEST_F(PlaybackViewTest, ThePlayersKeyStateFollowsTheKeysTheViewSaw) {
    Open(0);
    bool down = false, toggled = false;
    view.OnKey('A', 'a', true);
    EXPECT_TRUE(view.GetPlayer()->GetHostKeyState('A', down, toggled));
    EXPECT_TRUE(down);
    EXPECT_TRUE(toggled);
    view.OnKey('A', 'a', true);  // the key repeats: still one press
    view.OnKey('A', 'a', false);
    view.GetPlayer()->GetHostKeyState('A', down, toggled);
    EXPECT_FALSE(down);
    EXPECT_TRUE(toggled);
    view.OnKey('A', 'a', true);
    view.OnKey('A', 'a', false);
    view.GetPlayer()->GetHostKeyState('A', down, toggled);
    EXPECT_FALSE(toggled);
}

namespace {

// The opacity (_alpha) of an actor of the show, -1 while it is not on the stage.
double ActorAlpha(const VQPlaybackView& view, int32_t actorId) {
    VQPlayerMovieClip* actor = view.GetPlayer()->FindActorClip(actorId);
    VQRenderActionObject alpha;
    if (!actor || !actor->GetProperty(6, alpha)) return -1;
    return alpha.ToNumber();
}

struct FadeSeen {
    int intermediate = 0;     // samples strictly between 0 and 100
    int64_t firstMs = -1;     // the first of them, after the run started
    int64_t lastMs = -1;      // the last
};

}  // namespace

// The theme's actors fade in when a scene adds them and out when it takes them away,
// over the theme's second, in a show the view runs on its frame timer.
TEST_F(PlaybackViewTest, ActorsFadeInAndOutOverTheThemesSecond) {
    Open(0);
    const auto run = [this](int32_t actorId, int64_t ms) {
        FadeSeen seen;
        const int64_t start = view.NowMs();
        while (view.NowMs() - start < ms) {
            AdvanceMs(host.timer.GetPeriodMs());
            host.RunPendingTick();
            const double alpha = ActorAlpha(view, actorId);
            if (alpha > 0 && alpha < 100) {
                ++seen.intermediate;
                if (seen.firstMs < 0) seen.firstMs = view.NowMs() - start;
                seen.lastMs = view.NowMs() - start;
            }
        }
        return seen;
    };
    // The first scene adds actor 1.
    const FadeSeen in = run(1, 1600);
    EXPECT_GT(in.intermediate, 10);
    EXPECT_GE(in.lastMs - in.firstMs, 800);
    EXPECT_EQ(ActorAlpha(view, 1), 100);
    // Space twice: the third scene takes actor 1 away, fading it out.
    for (int i = 0; i < 2; ++i) {
        view.OnKey(' ', ' ', true);
        view.OnKey(' ', ' ', false);
        run(1, i == 0 ? 1600 : 0);
    }
    const FadeSeen out = run(1, 1600);
    EXPECT_GT(out.intermediate, 10);
    EXPECT_GE(out.lastMs - out.firstMs, 800);
    EXPECT_LE(ActorAlpha(view, 1), 0);
}

// A show the view plays presents live: each scene reached is sent to the audience's port
// (100 first, then 101) once the scene is done, and nothing once the show is closed.
TEST_F(PlaybackViewTest, EachSceneReachedIsSentToTheLiveAudience) {
    VQUdpSocket audience;
    ASSERT_TRUE(audience.Open() && audience.Bind(0));
    VQLiveSettings live;
    live.destination = VQUdpAddress::kLoopback;
    live.peerPort = audience.GetLocalPort();
    live.ownPort = 0;
    view.SetLiveSettings(live);
    Open(0);
    const auto received = [&audience] {
        std::vector<uint16_t> codes;
        uint8_t buffer[VQLivePacket::kSize];
        for (int guard = 0; guard < 100; ++guard) {
            const VQUdpSocket::Receive got = audience.ReceiveExact(buffer, sizeof buffer);
            if (got != VQUdpSocket::Receive::datagram) break;
            VQLivePacket packet{VQUniqueID()};
            packet.Parse(buffer, sizeof buffer);
            codes.push_back(packet.GetCode());
        }
        return codes;
    };
    const auto run = [this](int64_t ms) {
        for (int64_t t = 0; t < ms; t += host.timer.GetPeriodMs()) {
            AdvanceMs(host.timer.GetPeriodMs());
            host.RunPendingTick();
        }
    };
    // The act's opening point (no actions) and then its first scene, once its fade ended.
    run(1600);
    EXPECT_EQ(received(), (std::vector<uint16_t>{VQLiveCode::kFirstPoint, VQLiveCode::kPoint}));
    view.OnKey(' ', ' ', true);
    view.OnKey(' ', ' ', false);
    run(1600);
    EXPECT_EQ(received(), std::vector<uint16_t>{VQLiveCode::kPoint});
    view.Close();
    EXPECT_TRUE(received().empty());
}
