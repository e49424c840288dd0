/*
 * Runs the studio's built-in movies without a real window: a recording host takes the window's
 * place and a manual clock the place of time. A test loads a movie, advances the clock, calls
 * OnTimer or OnMouse itself, and then reads the host's fields to see what the window asked for.
 * The splash picture and the workspace title are rendered into memory and checked by size and
 * pixels.
 */
#include <gtest/gtest.h>

#include "player/core/VQRenderer.h"
#include "player/headless/VQEngineSession.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/shell/frame/VQWorkspaceTitle.h"
#include "studio/shell/renderer/VQRendererWindow.h"
#include "studio/shell/splash/VQSplashPicture.h"

namespace {

class RecordingHost : public VQRendererWindowHost {
public:
    void Repaint(const VQRect& pixels) override { repaints.push_back(pixels); }
    // Notes the request and nothing more; no tick comes from here, so a test must call OnTimer
    // itself.
    void StartTimer(uint32_t periodMs) override {
        timerRunning = true;
        period = periodMs;
    }
    void StopTimer() override { timerRunning = false; }
    void SetCursorShape(VQCursorShape shape) override { cursor = shape; }
    void GetClientSize(int32_t& width, int32_t& height) const override {
        width = clientWidth;
        height = clientHeight;
    }
    std::vector<VQRect> repaints;
    bool timerRunning = false;
    uint32_t period = 0;
    VQCursorShape cursor = VQCursorShape::arrow;
    // The same size as the About movie, 480 by 284, so view pixels and movie pixels agree.
    int32_t clientWidth = 480, clientHeight = 284;
};

class RendererWindowTest : public ::testing::Test {
protected:
    // The movies are registered before the session is made, because the session is given ids of
    // built-in movies.
    void SetUp() override {
        VQBuiltinMovies::Register();
        VQStudioResources::Register();
        engine = std::make_unique<VQEngineSession>(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                                                   VQBuiltinMovies::kType);
    }
    std::unique_ptr<VQEngineSession> engine;
    RecordingHost host;
    VQManualTimerClock clock;
};

// The centres of the About movie's buttons (28 pixels square, placed at 380,236 and
// 420,236), in view pixels: the movie is shown at its own size.
constexpr VQPoint kPlayButtonCentre(394, 250);
// Left edge 420 plus half of 28 gives 434; top edge 236 plus 14 gives 250.
constexpr VQPoint kPauseButtonCentre(434, 250);

}  // namespace

TEST_F(RendererWindowTest, ANewWindowShowsAPausedWhiteMovieWithoutATimer) {
    VQRendererWindow window(host, clock, "WIN 0.1.001");
    window.CreateEmptyMovie();
    EXPECT_FALSE(window.IsPlaying());
    EXPECT_FALSE(host.timerRunning);
    uint8_t rgb[3] = {};
    // The rectangle is one pixel wide and high, so three bytes hold the whole result.
    ASSERT_TRUE(window.CopyPixels(VQRect(5, 5, 6, 6), rgb, 3));
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 255);
    EXPECT_EQ(rgb[2], 255);
}

TEST_F(RendererWindowTest, TheAboutMoviePlaysAndAClickOnItsPauseButtonStopsTheClock) {
    VQRendererWindow window(host, clock, "WIN 0.1.001");
    ASSERT_TRUE(window.LoadMovieResource(VQStudioResources::kAboutMovie, VQStudioResources::kMovieType));
    EXPECT_EQ(window.GetNominalWidth(), 480);
    EXPECT_EQ(window.GetNominalHeight(), 284);
    EXPECT_TRUE(window.IsPlaying());
    EXPECT_TRUE(host.timerRunning);
    EXPECT_EQ(host.period, uint32_t(window.GetPlayer()->GetHostTimerPeriod()));
    window.SetRootFieldText(u"mMajorVersion", "Version 0");
    EXPECT_EQ(window.GetRootFieldText(u"mMajorVersion"), "Version 0");

    // Playing: the runner moves, and only its changed rectangle is repainted.
    host.repaints.clear();
    for (int i = 0; i < 10; ++i) {
        // The clock moves first, so each tick finds 50 ms passed; ten of them make half a second.
        clock.AdvanceMilliseconds(50);
        window.OnTimer();
    }
    // Asserted, because with no repaints the loop below would pass without checking anything.
    ASSERT_FALSE(host.repaints.empty());
    // A quarter of the 480 by 284 view is 34080 pixels; a repaint of the whole view, 136320, would
    // fail.
    for (const VQRect& r : host.repaints) EXPECT_LT((r.right - r.left) * (r.bottom - r.top), 480 * 284 / 4);

    const VQPoint pause = kPauseButtonCentre;
    window.OnMouse(pause.x, pause.y, VQPlaybackView::kMouseMove, false);
    window.OnMouse(pause.x, pause.y, VQPlaybackView::kMouseDown, true);
    window.OnMouse(pause.x, pause.y, VQPlaybackView::kMouseUp, false);
    EXPECT_FALSE(window.IsPlaying());
    EXPECT_FALSE(host.timerRunning);
    const int64_t stopped = window.GetPlayer()->GetTime();
    // A whole second passes on the clock, and the paused player must not take it up.
    clock.AdvanceMilliseconds(1000);
    EXPECT_EQ(window.GetPlayer()->GetTime(), stopped);

    // A second click on pause while paused does nothing; play starts it again.
    window.OnMouse(pause.x, pause.y, VQPlaybackView::kMouseDown, true);
    window.OnMouse(pause.x, pause.y, VQPlaybackView::kMouseUp, false);
    EXPECT_FALSE(window.IsPlaying());
    const VQPoint play = kPlayButtonCentre;
    window.OnMouse(play.x, play.y, VQPlaybackView::kMouseDown, true);
    window.OnMouse(play.x, play.y, VQPlaybackView::kMouseUp, false);
    EXPECT_TRUE(window.IsPlaying());
    EXPECT_TRUE(host.timerRunning);
}

TEST_F(RendererWindowTest, ATickThatChangesNothingRepaintsNothing) {
    VQRendererWindow window(host, clock, "WIN 0.1.001");
    ASSERT_TRUE(window.LoadMovieResource(VQStudioResources::kAboutMovie, VQStudioResources::kMovieType));
    window.Pause();
    // Drops what loading and pausing may have asked for, so that the list holds repaints from the
    // two ticks alone.
    host.repaints.clear();
    window.OnTimer();
    window.OnTimer();
    EXPECT_TRUE(host.repaints.empty());
}

TEST_F(RendererWindowTest, TheSplashIsAThirdOfTheScreenWideWithTheVersionTexts) {
    int32_t width = 0, height = 0;
    // The height follows the movie's proportions: 498 * 360 / 640 is 280.1, which gives 280.
    VQSplashPictureSize(1920, 640, 360, width, height);
    EXPECT_EQ(width, 498);
    EXPECT_EQ(height, 280);
    // A movie height of 0 leaves no proportion to scale by, and the movie's own size comes back.
    VQSplashPictureSize(1920, 640, 0, width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 0);
    VQSplashPicture picture;
    ASSERT_TRUE(VQRenderSplashPicture(VQStudioResources::kSplashMovie, VQStudioResources::kMovieType, 1920,
                                      VQStudioVersion{"2011.00.272", "2011.00.272"}, picture));
    EXPECT_EQ(picture.width, 498);
    // Three bytes a pixel without padding: a row is 1494 bytes, and rows rounded up to a multiple
    // of four would make the buffer larger.
    EXPECT_EQ(picture.rgb.size(), size_t(498) * 280 * 3);
    EXPECT_FALSE(VQRenderSplashPicture(9999, VQStudioResources::kMovieType, 1920, VQStudioVersion{}, picture));
}

TEST_F(RendererWindowTest, TheWorkspaceTitleMovieTakesTheTitleAndDrawsOverTheStrip) {
    VQWorkspaceTitle title;
    ASSERT_TRUE(title.Load(VQStudioResources::kTitleMovie, VQStudioResources::kMovieType, "WIN 0.1.001"));
    ASSERT_TRUE(title.SetTitle("Recent Presentations"));
    EXPECT_EQ(title.GetTitle(), "Recent Presentations");
    // The strip leaves 8 pixels left and right of the title and 4 above and below, so the pixel at
    // 2,2 read further down lies outside the title.
    VQLookSurface strip(title.GetWidth() + 16, title.GetHeight() + 8, 0x102030);
    title.DrawOnto(strip, 8, 4);
    // The text shows; the transparent rest leaves the strip as it was.
    int changed = 0;
    for (int32_t y = 0; y < strip.Height(); ++y)
        for (int32_t x = 0; x < strip.Width(); ++x) changed += strip.Rgb(x, y) != 0x102030u;
    EXPECT_GT(changed, 50);
    // The upper bound catches a title drawn with an opaque background, which would change far more
    // pixels than its letters do.
    EXPECT_LT(changed, strip.Width() * strip.Height() / 3);
    EXPECT_EQ(strip.Rgb(2, 2), 0x102030u);
    VQWorkspaceTitle missing;
    EXPECT_FALSE(missing.Load(9999, VQStudioResources::kMovieType, ""));
    EXPECT_FALSE(missing.SetTitle("x"));
}
