// The Studio as a user meets it: the real program in a virtual X server with a window
// manager, driven by xdotool, its screen read with xwd and compared with what the
// Studio's drawing code gives without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "foundation/undo/VQUndoManager.h"
#include "player/headless/VQEngineSession.h"
#include "players/tests/gui_support.h"
#include "presentation/studio/VQCPresentation.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/shell/app/VQStudioVersion.h"
#include "studio/shell/frame/VQStatusBar.h"
#include "studio/shell/frame/VQStudioFrameView.h"
#include "studio/shell/guitests/gui_studio_fixture.h"
#include "studio/shell/guitests/headless_movie_picture.h"
#include "studio/shell/looks/VQLookPictureResource.h"
#include "studio/shell/tests/look_table.h"

namespace {

using namespace gui_studio;

// A movie on the screen against the headless player's picture: channels within the
// levels count as the same, and the share of pixels that may differ beyond them (the
// two players' anti-aliasing of an edge; a movie drawn a pixel off differs along its
// text and edges).
constexpr int kMovieLevels = 24;
constexpr double kMovieShare = 0.01;

gui_test::Picture FromRgb(int32_t width, int32_t height, const std::vector<uint8_t>& rgb) {
    gui_test::Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgb = rgb;
    return picture;
}

gui_test::Picture FromSurface(const VQLookSurface& surface) {
    std::vector<uint8_t> rgb(size_t(surface.Width()) * size_t(surface.Height()) * 3);
    surface.CopyRgb(VQRect(0, 0, surface.Width(), surface.Height()), rgb.data(), size_t(surface.Width()) * 3);
    return FromRgb(surface.Width(), surface.Height(), rgb);
}

class GuiStudioTest : public StudioWindowTest {
protected:
    std::unique_ptr<gui_test::Process> Start(const std::vector<std::string>& args,
                                             const std::vector<std::string>& extraEnvironment = {}) {
        // The web workspaces' browser engine in a virtual X server: no GPU compositing;
        // the tests run as any user.
        std::vector<std::string> environment{"WEBKIT_DISABLE_COMPOSITING_MODE=1",
                                             "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1"};
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        return StartStudio(args, environment);
    }
    std::string StateFile() const { return studioState.Path(); }
    // A presentation on the sample theme saved at path, in that operating mode (0: as the
    // theme leaves it).
    void MakePresentation(const std::string& path, int32_t operatingMode = 0) {
        MakeSamplePresentation(path, [&](VQCPresentation& presentation) {
            if (!operatingMode) return;
            VQUndoTransaction step(u"mode");
            ASSERT_TRUE(presentation.SetOperatingMode(operatingMode));
        });
    }
    // How often a window's picture of a rectangle changed while it was looked at again
    // and again for durationMs.
    int CountPictureChanges(unsigned long window, int x, int y, int width, int height, int durationMs) {
        auto content = [&] {
            gui_test::Picture picture;
            std::string error;
            EXPECT_TRUE(display->Screenshot(picture, error, window)) << error;
            return picture.Crop(x, y, width, height);
        };
        gui_test::Picture last = content();
        int changes = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(durationMs);
        while (std::chrono::steady_clock::now() < end) {
            gui_test::Pause(100);
            gui_test::Picture now = content();
            if (gui_test::Compare(now, last, 0).differingPixels != 0) ++changes;
            last = now;
        }
        return changes;
    }
    // Waits until a window's picture of a rectangle changes (a movie plays); false when it
    // stayed the same up to the bound.
    bool WaitForPictureChange(unsigned long window, int x, int y, int width, int height) {
        auto content = [&] {
            gui_test::Picture picture;
            std::string error;
            EXPECT_TRUE(display->Screenshot(picture, error, window)) << error;
            return picture.Crop(x, y, width, height);
        };
        const gui_test::Picture first = content();
        return gui_test::WaitUntil([&] { return gui_test::Compare(content(), first, 0).differingPixels != 0; }, kWait);
    }
    // Waits until a window's picture of a rectangle has stayed the same for quietMs (the
    // program has done what it was asked); false when it still changes after the bound.
    bool WaitForStillPicture(unsigned long window, int x, int y, int width, int height, int quietMs) {
        auto content = [&] {
            gui_test::Picture picture;
            std::string error;
            EXPECT_TRUE(display->Screenshot(picture, error, window)) << error;
            return picture.Crop(x, y, width, height);
        };
        gui_test::Picture last = content();
        auto stillSince = std::chrono::steady_clock::now();
        const auto end = stillSince + std::chrono::milliseconds(kWait);
        while (std::chrono::steady_clock::now() < end) {
            gui_test::Pause(100);
            gui_test::Picture now = content();
            if (gui_test::Compare(now, last, 0).differingPixels != 0) stillSince = std::chrono::steady_clock::now();
            else if (std::chrono::steady_clock::now() - stillSince >= std::chrono::milliseconds(quietMs)) return true;
            last = now;
        }
        return false;
    }
    gui_test::Picture Screen() {
        gui_test::Picture picture;
        std::string error;
        EXPECT_TRUE(display->Screenshot(picture, error)) << error;
        return picture;
    }
    // Expects the screen to show a movie's picture from the headless player at x, y
    // (waiting for it to settle).
    void ExpectScreenShowsMovie(const gui_test::Picture& expected, int x, int y, const std::string& what) {
        gui_test::Difference difference;
        gui_test::WaitUntil(
            [&] {
                difference = gui_test::Compare(Screen().Crop(x, y, expected.width, expected.height), expected,
                                               kMovieLevels);
                return difference.differingShare < kMovieShare;
            },
            kWait);
        ExpectSettled(difference, expected, what, kMovieShare);
    }
    // The verdict on the last comparison; for a look at what differed, both pictures are
    // written as PPM files when VQ_GUI_TEST_PICTURES names a folder.
    void ExpectSettled(const gui_test::Difference& difference, const gui_test::Picture& expected,
                       const std::string& what, double share = 0.01) {
        EXPECT_LT(difference.differingShare, share) << what << ": mean difference " << difference.meanDifference;
        if (difference.differingShare >= share && getenv("VQ_GUI_TEST_PICTURES")) {
            const std::string base = std::string(getenv("VQ_GUI_TEST_PICTURES")) + "/" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name();
            gui_test::WritePpm(base + "-expected.ppm", expected);
            gui_test::WritePpm(base + "-screen.ppm", Screen());
        }
    }
    // The status bar as the view draws it for a look, on the screen where the view is.
    // The frame may still be placed or sized by the window manager after the look is
    // set, so the bar is drawn again from the program's latest state at each attempt.
    void ExpectStatusBarOfLook(int32_t lookId, const std::string& what) {
        ASSERT_TRUE(WaitForState("look", std::to_string(lookId))) << what;
        gui_test::Difference difference;
        gui_test::Picture expected;
        for (int attempt = 0; attempt < kWait / 250; ++attempt) {
            auto state = State();
            int32_t width = 0, height = 0, top = 0, bottom = 0, x = 0, y = 0, freeLeft = 0, freeRight = 0;
            std::istringstream(state["view"]) >> width >> height;
            std::istringstream(state["status"]) >> top >> bottom;
            std::istringstream(state["place"]) >> x >> y;
            std::istringstream(state["statusfree"]) >> freeLeft >> freeRight;
            VQLookState lookState;
            lookState.stainless = state["stainless"] == "1";
            lookState.picture = std::make_shared<VQLookPicture>(
                VQLookPictureFromResource(VQStudioResources::kStainlessPicture, VQStudioResources::kPictureType));
            auto look = VQVisualManager::Create(lookId, lookState);
            lookState.stainless = state["stainless"] == "1";  // the look set it as the program's did
            const VQLookSurface bar =
                VQStudioFrameView::DrawBar(*look, VQVisualManager::Bar::status, VQRect(0, top, width, bottom));
            // Where no element lies, the bar on the screen is the bar drawn here.
            expected = FromSurface(bar).Crop(freeLeft, 0, freeRight - freeLeft, bottom - top);
            difference =
                gui_test::Compare(Screen().Crop(x + freeLeft, y + top, expected.width, expected.height), expected, 2);
            if (difference.differingShare < 0.01) break;
            gui_test::Pause(250);
        }
        ExpectSettled(difference, expected, what);
    }
};

}  // namespace

TEST_F(GuiStudioTest, TheSplashThenTheMainFrameWithItsStatusBarAndWorkspaces) {
    // The splash: the movie's first frames with the version and build, as the headless
    // player draws them, the screen's width / 3.85 wide (the movie's aspect kept) in the
    // middle of the screen.
    gui_test::Picture splash;
    int32_t splashHeight = 0;
    {
        VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                               VQBuiltinMovies::kType, 1);
        const VQStudioVersion version = VQCurrentStudioVersion();
        splash = gui_headless::HeadlessMoviePicture(
            VQStudioResources::kSplashMovie, VQStudioResources::kMovieType, folder.Path(),
            [&](double stageWidth, double stageHeight) {
                const double width = kScreenWidth / 3.85;
                splashHeight = int32_t(width / (stageWidth / stageHeight));
                return std::pair{int32_t(width), splashHeight};
            },
            {{u"mMajorVersion", "Version " + version.ProductMajorText()}, {u"mBuild", "Build " + version.BuildText()}});
    }
    ASSERT_EQ(splash.width, int32_t(kScreenWidth / 3.85));
    // The program holds the splash 15 s after its first paint, so a loaded machine still
    // finds it there.
    auto studio = Start({}, {"VQ_TEST_SPLASH_HOLD_MS=15000"});
    ASSERT_TRUE(WaitForState("splash", "shown")) << studio->Log();
    // Where the splash lies is exact: the screen's lit pixels around the middle (the
    // screen is black beside the splash) are the splash's rectangle.
    const int32_t splashX = (kScreenWidth - splash.width) / 2, splashY = (kScreenHeight - splashHeight) / 2;
    std::string lit;
    EXPECT_TRUE(gui_test::WaitUntil(
        [&] {
            const gui_test::Picture screen = Screen();
            int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
            for (int32_t y = splashY - 40; y < splashY + splashHeight + 40; ++y)
                for (int32_t x = splashX - 40; x < splashX + splash.width + 40; ++x) {
                    const uint8_t* p = screen.At(x, y);
                    if (p[0] + p[1] + p[2] == 0) continue;
                    left = std::min(left, x), top = std::min(top, y);
                    right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
                }
            lit = std::to_string(left) + "," + std::to_string(top) + " to " + std::to_string(right) + "," +
                  std::to_string(bottom);
            return left == splashX && top == splashY && right == splashX + splash.width &&
                   bottom == splashY + splashHeight;
        },
        kWait))
        << "the splash lies at " << lit << ", not " << splashX << "," << splashY << " to "
        << splashX + splash.width << "," << splashY + splashHeight;
    ExpectScreenShowsMovie(splash, splashX, splashY, "the splash");

    // Then the frame, titled with the product's major version, in the Presentations workspace.
    const std::string title = "^Corvantide Studio " + VQCurrentStudioVersion().ProductMajorText() + "$";
    const unsigned long window = display->WaitForWindow(title, kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("workspace", "0"));
    EXPECT_EQ(State()["frame"], "startPage");
    ExpectStatusBarOfLook(9113, "the Aqua status bar");

    // The workspace commands switch the workspaces; the client shows the web frame's page.
    ASSERT_TRUE(display->Key(window, "alt+v r"));
    ASSERT_TRUE(WaitForState("workspace", "3")) << studio->Log();
    EXPECT_EQ(State()["frame"], "webResources");
    // The resources workspace opens on the customer site, behind the terms of use.
    const unsigned long terms = display->WaitForWindow("^Terms of Use$", 3 * kWait);
    ASSERT_NE(terms, 0u) << studio->Log();
    ASSERT_TRUE(display->Key(terms, "Escape"));
    ASSERT_TRUE(display->Key(window, "alt+v u"));
    ASSERT_TRUE(WaitForState("workspace", "2"));
    EXPECT_EQ(State()["frame"], "webResources");  // Publish activates no frame
    ASSERT_TRUE(display->Key(window, "alt+v h"));
    ASSERT_TRUE(WaitForState("frame", "webHelp"));
    ASSERT_TRUE(display->Key(window, "alt+v p"));
    ASSERT_TRUE(WaitForState("frame", "startPage"));

    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
}

TEST_F(GuiStudioTest, EachOwnLookChangesTheBarsAndIsRemembered) {
    auto studio = Start({"--no-splash"});
    const unsigned long window = display->WaitForWindow("^Corvantide Studio ", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("workspace", "0"));
    std::vector<gui_test::Picture> bars;
    for (int i = 0; i < 6; ++i) {
        // The Style menu lists the six own looks first.
        std::string keys = "alt+s";
        for (int down = 0; down < i; ++down) keys += " Down";
        keys += " Return";
        ASSERT_TRUE(display->Key(window, keys));
        ExpectStatusBarOfLook(9109 + i, "look " + std::to_string(9109 + i));
        auto state = State();
        int32_t top = 0, bottom = 0, x = 0, y = 0;
        std::istringstream(state["status"]) >> top >> bottom;
        std::istringstream(state["place"]) >> x >> y;
        bars.push_back(Screen().Crop(x, y, 600, bottom));
    }
    // Every look draws the ribbon and status bars differently from the others.
    for (size_t a = 0; a < bars.size(); ++a)
        for (size_t b = a + 1; b < bars.size(); ++b)
            EXPECT_GT(gui_test::Compare(bars[a], bars[b], 2).differingShare, 0.05) << a << " and " << b;
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
    // The last look is what the next start shows.
    std::ifstream settings(folder / "home/.config/velquar/corvantide-settings");
    const std::string text((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("9114"), std::string::npos) << text;
}

// The screen against the colours worked out by hand, not against the drawing code: the
// status bar where its elements leave it bare, and the ribbon right of the workspace
// title, where nothing but the bar is drawn.
TEST_F(GuiStudioTest, EachOwnLooksBarsShowTheColoursWorkedOutByHand) {
    VQLookSurface picture;
    ASSERT_TRUE(
        VQLookPictureFromResource(VQStudioResources::kStainlessPicture, VQStudioResources::kPictureType)(picture));
    // The ribbon's caption strip, its top 21 rows, lays black over the bar at 20 %.
    constexpr int32_t kCaptionRows = 21;
    constexpr int32_t kRibbonColumns[] = {500, 700, 900};
    auto studio = Start({"--no-splash"});
    const unsigned long window = display->WaitForWindow("^Corvantide Studio ", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("workspace", "0"));
    for (int i = 0; i < 6; ++i) {
        const int32_t lookId = 9109 + i;
        std::string keys = "alt+s";
        for (int down = 0; down < i; ++down) keys += " Down";
        keys += " Return";
        ASSERT_TRUE(display->Key(window, keys));
        ASSERT_TRUE(WaitForState("look", std::to_string(lookId)));
        // The frame may still be placed after the look is set: the places are read again
        // until the screen shows the table or the bound runs out.
        std::vector<std::string> wrong;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
        while (std::chrono::steady_clock::now() < end) {
            auto state = State();
            int32_t statusTop = 0, statusBottom = 0, x = 0, y = 0, freeLeft = 0, freeRight = 0;
            int32_t bandX = 0, bandY = 0, bandWidth = 0, bandHeight = 0;
            std::istringstream(state["status"]) >> statusTop >> statusBottom;
            std::istringstream(state["place"]) >> x >> y;
            std::istringstream(state["statusfree"]) >> freeLeft >> freeRight;
            std::istringstream(state["band"]) >> bandX >> bandY >> bandWidth >> bandHeight;
            const gui_test::Picture screen = Screen();
            wrong.clear();
            for (const look_table::Point& point : look_table::Points()) {
                if (point.look != lookId) continue;
                const bool status = point.bar == look_table::Bar::status;
                const int32_t height = status ? statusBottom - statusTop : bandHeight;
                if (height != point.height) {
                    wrong.push_back((status ? "status bar " : "ribbon ") + std::to_string(height) + " rows high");
                    continue;
                }
                const std::vector<int32_t> columns =
                    status ? std::vector<int32_t>{freeLeft + 2, (freeLeft + freeRight) / 2, freeRight - 3}
                           : std::vector<int32_t>(std::begin(kRibbonColumns), std::end(kRibbonColumns));
                for (int32_t column : columns) {
                    // The picture lies where the bar's painter places it: the status bar
                    // at its place in the view, the ribbon at its own origin.
                    const int32_t bufferRow = status ? statusTop + point.row : point.row;
                    const uint32_t under = picture.Rgb(column, look_table::PictureRow(bufferRow));
                    uint32_t expected = look_table::Expected(point, under);
                    if (!status && point.row < kCaptionRows) expected = look_table::Highlight(expected, 20, 0x000000);
                    const int32_t sx = status ? x + column : bandX + column;
                    const int32_t sy = status ? y + statusTop + point.row : bandY + point.row;
                    if (sx < 0 || sy < 0 || sx >= screen.width || sy >= screen.height) {
                        wrong.push_back("off the screen");
                        continue;
                    }
                    const uint8_t* shown = screen.At(sx, sy);
                    const uint32_t rgb = uint32_t(shown[0]) << 16 | uint32_t(shown[1]) << 8 | shown[2];
                    if (rgb != expected) {
                        char text[120];
                        snprintf(text, sizeof text, "%s row %d column %d: %06X, not %06X", status ? "status" : "ribbon",
                                 point.row, column, rgb, expected);
                        wrong.push_back(text);
                    }
                }
            }
            if (wrong.empty()) break;
            gui_test::Pause(250);
        }
        for (const std::string& text : wrong) ADD_FAILURE() << "look " << lookId << ": " << text;
    }
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
}

TEST_F(GuiStudioTest, TheAboutBoxPlaysTheStudiosMovieWithItsVersionAndBuildUntilPaused) {
    auto studio = Start({"--no-splash"});
    const unsigned long window = display->WaitForWindow("^Corvantide Studio ", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("workspace", "0"));
    ASSERT_TRUE(display->Key(window, "alt+h a"));
    const VQStudioVersion version = VQCurrentStudioVersion();
    const unsigned long about = display->WaitForWindow("^About Corvantide " + version.ProductMajorText() + "$", kWait);
    ASSERT_NE(about, 0u) << studio->Log();

    // The movie as the headless player draws it, with the same texts.
    gui_test::Picture expected;
    {
        VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                               VQBuiltinMovies::kType, 1);
        expected = gui_headless::HeadlessMoviePicture(
            VQStudioResources::kAboutMovie, VQStudioResources::kMovieType, folder.Path(),
            [](double, double) { return std::pair{int32_t(480), int32_t(284)}; },
            {{u"mMajorVersion", "Version " + version.ProductMajorText()}, {u"mBuild", "Build " + version.BuildText()}});
    }
    ASSERT_EQ(expected.width, 480);
    ASSERT_EQ(expected.height, 284);
    // The box's picture sits at the top left of its window.
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(display->Geometry(about, x, y, width, height));
    gui_test::Difference difference;
    gui_test::WaitUntil(
        [&] {
            gui_test::Picture content;
            std::string error;
            if (!display->Screenshot(content, error, about)) return false;
            difference = gui_test::Compare(content.Crop(0, 0, 480, 284), expected, kMovieLevels);
            return difference.differingShare < kMovieShare;
        },
        kWait);
    EXPECT_LT(difference.differingShare, kMovieShare) << "mean difference " << difference.meanDifference;

    // The dot runs along its band while the movie plays (it moves three times a second).
    EXPECT_TRUE(WaitForPictureChange(about, 0, 88, 480, 28)) << "the About movie does not play";
    // A click on the movie's pause button (at 420, 236, 28 pixels square) stops the clock.
    std::string output;
    ASSERT_TRUE(display->Run({"xdotool", "mousemove", "--window", std::to_string(about), "434", "250", "click", "1"},
                             output));
    // The dot moves three times a second: a second without a move is a stopped clock.
    EXPECT_TRUE(WaitForStillPicture(about, 0, 88, 480, 28, 1000)) << "the About movie still plays";
    EXPECT_EQ(CountPictureChanges(about, 0, 88, 480, 28, 1500), 0) << "the About movie still plays";
    // The movie takes every key once it has the focus: the box closes with its OK button.
    ASSERT_TRUE(
        display->Run({"xdotool", "mousemove", "--window", std::to_string(about), "240", "300", "click", "1"}, output));
    EXPECT_TRUE(display->WaitForNoWindow("^About Corvantide", kWait));
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
}

TEST_F(GuiStudioTest, ADamagedDocumentOnTheCommandLineGivesOneMessageAndTheFrameStillComesUp) {
    const std::string damaged = folder / "Broken.vqcs";
    std::ofstream(damaged) << "this is no presentation";
    auto studio = Start({"--no-splash", damaged});
    const unsigned long message = display->WaitForWindow("^Corvantide Studio$", kWait);
    ASSERT_NE(message, 0u) << studio->Log();
    // Escape gives the box's negative answer and closes it.
    ASSERT_TRUE(display->Key(message, "Escape"));
    EXPECT_TRUE(display->WaitForNoWindow("^Corvantide Studio$", kWait));
    const unsigned long window = display->WaitForWindow("^Corvantide Studio ", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("workspace", "0"));
    EXPECT_EQ(State()["frame"], "startPage");
    EXPECT_EQ(display->WaitForWindow("^Corvantide Studio$", 500), 0u);  // one message only
    EXPECT_NE(studio->Log().find("Broken.vqcs"), std::string::npos) << studio->Log();
    EXPECT_EQ(State()["title"], "Corvantide Studio " + VQCurrentStudioVersion().ProductMajorText());
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
}

// The notice of a damaged settings file asks for the warning icon: the box shows it at its
// top left, a picture in colour beside the black text (the toolkit's own dialog showed no
// icon at all).
TEST_F(GuiStudioTest, TheDamagedSettingsNoticeShowsTheWarningIcon) {
    const std::string config = folder / "home/.config/velquar";
    std::filesystem::create_directories(config);
    std::ofstream(config + "/corvantide-settings") << "VQSETTINGS 1\n[Other\\\\Program]\nn\tKept\t7\n"
                                                      "n\tBroken\tnot a number\nVQSETTINGS END\n";
    auto studio = Start({"--no-splash"});
    const unsigned long message = display->WaitForWindow("^Corvantide Studio$", kWait);
    ASSERT_NE(message, 0u) << studio->Log();
    EXPECT_NE(studio->Log().find("were left out (line 4)"), std::string::npos) << studio->Log();
    // Strongly coloured pixels where the icon goes (text and face are grey).
    const auto colouredPixels = [&] {
        gui_test::Picture box;
        std::string error;
        if (!display->Screenshot(box, error, message) || box.width < 64 || box.height < 64) return 0;
        int coloured = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint8_t* p = box.At(x, y);
                if (std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 80) ++coloured;
            }
        return coloured;
    };
    int coloured = 0;
    EXPECT_TRUE(gui_test::WaitUntil([&] { return (coloured = colouredPixels()) >= 100; }, 30000)) << coloured;
    ASSERT_TRUE(display->Key(message, "Return"));
    EXPECT_TRUE(display->WaitForNoWindow("^Corvantide Studio$", kWait));
    const unsigned long window = display->WaitForWindow("^Corvantide Studio ", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
}

// Print Preview is off without a document (it was on and then did nothing): the File
// menu's item cannot be chosen, so the next command the program runs is the one after.
TEST_F(GuiStudioTest, PrintPreviewIsOffWithoutADocument) {
    auto studio = Start({"--no-splash"});
    const unsigned long window = display->WaitForWindow("^Corvantide Studio ", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("workspace", "0"));
    ASSERT_EQ(State()["document"], "none");
    const int before = std::atoi(State()["commands"].c_str());
    // v is Print Preview's key in the File menu; Escape closes the menu it leaves open.
    ASSERT_TRUE(display->Key(window, "alt+f v Escape"));
    // The first look of the Style menu is the command after it.
    ASSERT_TRUE(display->Key(window, "alt+s Return"));
    ASSERT_TRUE(WaitForState("command", "9109")) << StateText();
    EXPECT_EQ(std::atoi(State()["commands"].c_str()), before + 1) << StateText();
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
}

// A message during start-up comes up in the middle of the screen, in place of the splash
// that would cover it (it used to appear at the screen's corner beside the splash).
TEST_F(GuiStudioTest, AStartUpMessageComesUpInTheMiddleOfTheScreenInPlaceOfTheSplash) {
    const std::string damaged = folder / "Broken.vqcs";
    std::ofstream(damaged) << "this is no presentation";
    auto studio = Start({damaged});
    const unsigned long message = display->WaitForWindow("^Corvantide Studio$", kWait);
    ASSERT_NE(message, 0u) << studio->Log();
    EXPECT_EQ(State()["splash"], "none");
    int x = 0, y = 0, width = 0, height = 0;
    const auto centred = [&] {
        return display->Geometry(message, x, y, width, height) && std::abs(x + width / 2 - kScreenWidth / 2) <= 40 &&
               std::abs(y + height / 2 - kScreenHeight / 2) <= 40;
    };
    bool inTheMiddle = false;
    for (int i = 0; i < kWait / 100 && !inTheMiddle; ++i) {
        if (i) gui_test::Pause(100);
        inTheMiddle = centred();
    }
    EXPECT_TRUE(inTheMiddle) << x << "," << y << " " << width << "x" << height;
    ASSERT_TRUE(display->Key(message, "Escape"));
    const unsigned long window = display->WaitForWindow("^Corvantide Studio ", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("workspace", "0"));
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
}

TEST_F(GuiStudioTest, ClosingAtOnceWhileFontsAreStillListedEndsPromptlyAndCleanly) {
    auto studio = Start({"--no-splash"});
    const unsigned long window = display->WaitForWindow("^Corvantide Studio ", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
    EXPECT_EQ(studio->Log().find("Sanitizer"), std::string::npos) << studio->Log();
}

TEST_F(GuiStudioTest, APresentationOnTheCommandLineOpensInAuthoringAndTheTitleNamesIt) {
    const std::string talk = folder / "Talk.vqcs";
    MakePresentation(talk);
    // The help page goes to the desktop's opener: here one that writes down its argument.
    std::filesystem::create_directories(folder / "bin");
    const std::string opened = folder / "opened";
    std::ofstream(folder / "bin/xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened << ".tmp'\nmv '"
                                           << opened << ".tmp' '" << opened << "'\n";
    std::filesystem::permissions(folder / "bin/xdg-open", std::filesystem::perms::owner_all);
    const std::string path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
    auto studio = Start({"--no-splash", talk}, {"PATH=" + folder / "bin" + ":" + path});
    const std::string title = "Corvantide Studio " + VQCurrentStudioVersion().ProductMajorText();
    const unsigned long window = display->WaitForWindow("^" + title + " - Talk\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("workspace", "1")) << studio->Log();
    EXPECT_EQ(State()["frame"], "authoring");
    EXPECT_EQ(State()["document"], "Talk.vqcs");
    // No message came up: the theme was found among the installed themes.
    EXPECT_EQ(display->WaitForWindow("^Corvantide Studio$", 500), 0u) << studio->Log();
    // The status bar: Cancel hidden; the stage's panes hidden outside the presentation mode.
    EXPECT_EQ(State()["cancel"], "0");
    EXPECT_EQ(State()["stagepanes"], "0");

    // Help opens the page of the open presentation's mode, as one argument, without a shell.
    ASSERT_TRUE(display->Key(window, "alt+h h"));
    std::string address;
    for (int i = 0; i < kWait / 100 && address.empty(); ++i) {
        gui_test::Pause(100);
        std::ifstream in(opened);
        std::getline(in, address);
    }
    EXPECT_EQ(address, "file://" + folder / "program/Help/Studio/default.htm?starting_a_new_presentation.htm");

    // Closing the file goes back to the start page, and the title loses the name.
    ASSERT_TRUE(display->Key(window, "alt+f c"));
    ASSERT_TRUE(WaitForState("document", "none")) << studio->Log();
    EXPECT_EQ(State()["workspace"], "0");
    EXPECT_EQ(State()["title"], title);
    EXPECT_NE(display->WaitForWindow("^" + title + "$", kWait), 0u);
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
    EXPECT_EQ(studio->Log().find("Sanitizer"), std::string::npos) << studio->Log();
}

// A presentation in the presentation mode shows the stage's panes in the status bar: the
// zoom slider is a control of its own over the bar, where the rest of the bar is the bar
// drawn without a display.
TEST_F(GuiStudioTest, APresentationInThePresentationModeShowsTheZoomSliderInTheStatusBar) {
    const std::string talk = folder / "Stage.vqcs";
    MakePresentation(talk, VQCPresentation::kModePresentation);
    auto studio = Start({"--no-splash", talk});
    ASSERT_NE(display->WaitForWindow(" - Stage\\.vqcs$", kWait), 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("stagepanes", "1")) << studio->Log();
    EXPECT_EQ(State()["workspace"], "1");
    EXPECT_EQ(State()["cancel"], "0");
    ExpectStatusBarOfLook(9113, "the Aqua status bar beside the stage's panes");

    // Where the view lays the slider out for the frame's size, the screen shows more than
    // the bar.
    VQLookState lookState;
    lookState.picture = std::make_shared<VQLookPicture>(
        VQLookPictureFromResource(VQStudioResources::kStainlessPicture, VQStudioResources::kPictureType));
    auto look = VQVisualManager::Create(9113, lookState);
    gui_test::Difference difference;
    for (int attempt = 0; attempt < kWait / 250; ++attempt) {
        auto state = State();
        int32_t width = 0, height = 0, top = 0, bottom = 0, x = 0, y = 0;
        std::istringstream(state["view"]) >> width >> height;
        std::istringstream(state["status"]) >> top >> bottom;
        std::istringstream(state["place"]) >> x >> y;
        VQStatusBar bar;
        bar.ShowStageStatusPanes(true);
        VQStudioFrameView view;
        view.SetRibbonHeight(0);
        view.SetStatusBar(&bar);
        view.Resize(width, height);
        const VQRect slider = view.GetStatusElementRect(VQStatusBar::kZoomSliderId);
        ASSERT_GT(slider.right - slider.left, 50);
        const gui_test::Picture plain =
            FromSurface(VQStudioFrameView::DrawBar(*look, VQVisualManager::Bar::status, VQRect(0, top, width, bottom)))
                .Crop(slider.left, slider.top - top, slider.right - slider.left, slider.bottom - slider.top);
        difference = gui_test::Compare(
            Screen().Crop(x + slider.left, y + slider.top, plain.width, plain.height), plain, 8);
        if (difference.differingPixels > 100) break;
        gui_test::Pause(250);
    }
    EXPECT_GT(difference.differingPixels, 100u) << "no slider over the bar";
    ASSERT_TRUE(display->Key(display->WaitForWindow(" - Stage\\.vqcs$", kWait), "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
}

// Save As asks where with the save dialog, proposing the user's documents folder (an
// installed program's own folder is no place to write), and the frame then names the new
// file. It used to propose the program's Documents folder.
TEST_F(GuiStudioTest, SaveAsProposesTheUsersDocumentsFolderAndTheFrameNamesTheNewFile) {
    std::filesystem::create_directories(folder / "home/Documents");
    const std::string design = folder / "Design.vqct";
    std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", design);
    auto studio = Start({"--no-splash", design});
    const std::string title = "Corvantide Studio " + VQCurrentStudioVersion().ProductMajorText();
    const unsigned long window = display->WaitForWindow("^" + title + " - Untitled$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("workspace", "1")) << studio->Log();
    ASSERT_TRUE(display->Key(window, "alt+f a"));
    const unsigned long dialog = display->WaitForWindow("^Save As$", kWait);
    ASSERT_NE(dialog, 0u) << studio->Log();
    ASSERT_TRUE(display->Key(dialog, "Return"));  // the name proposed
    ASSERT_NE(display->WaitForWindow("^" + title + " - Untitled\\.vqcs$", kWait), 0u) << studio->Log();
    EXPECT_TRUE(std::filesystem::exists(folder / "home/Documents/Untitled.vqcs"));
    EXPECT_FALSE(std::filesystem::exists(folder / "program/Documents/Untitled.vqcs"));
    // Saved: leaving asks nothing.
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
    EXPECT_EQ(studio->Log().find("Save changes"), std::string::npos) << studio->Log();
}

// Registering writes the desktop entry and the presentation file type into the user's
// data folder and ends without a window.
TEST_F(GuiStudioTest, RegisteringWritesTheDesktopEntryAndShowsNoWindow) {
    auto studio = Start({"--register"});
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
    EXPECT_NE(studio->Log().find("registered corvantide-studio"), std::string::npos) << studio->Log();
    std::ifstream entry(folder / "home/.local/share/applications/corvantide-studio.desktop");
    const std::string text((std::istreambuf_iterator<char>(entry)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Exec=\"" + std::string(VQ_STUDIO_PATH) + "\" %f"), std::string::npos) << text;
    EXPECT_NE(text.find("MimeType=application/x-corvantide-studio-document;"), std::string::npos) << text;
    EXPECT_TRUE(std::filesystem::exists(folder / "home/.local/share/mime/packages/corvantide-studio.xml"));
    EXPECT_EQ(display->WaitForWindow("^Corvantide Studio", 300), 0u);
    EXPECT_FALSE(std::filesystem::exists(StateFile()));
}

#ifdef VQ_XDNDDROP_PATH
// Files dropped on the frame from another program, through the X drag-and-drop protocol
// (xdnddrop plays the file manager's part).
class GuiStudioDropTest : public GuiStudioTest {
protected:
    // Drops the files on the middle of the frame's view once its layout is final
    // (StartDrop); the drop tool runs on its own, since the frame may answer with a modal
    // box before it finishes the drop. On: "view" (the frame's client) or "band" (the
    // ribbon above it).
    std::unique_ptr<gui_test::Process> Drop(const std::vector<std::string>& paths, const std::string& on = "view") {
        std::unique_ptr<gui_test::Process> drop;
        StartDrop(
            [&on](std::map<std::string, std::string>& state, std::pair<int, int>& at) {
                const std::vector<int> place = Numbers(state["place"]);
                std::vector<int> rect = Numbers(state["band"]);
                if (on != "band") {
                    const std::vector<int> view = Numbers(state["view"]);
                    if (place.size() != 2 || view.size() != 2) return false;
                    rect = {place[0], place[1], view[0], view[1]};
                }
                if (rect.size() != 4 || rect[2] < 100 || rect[3] < 20 ||
                    (place.size() == 2 && place[0] == 0 && place[1] == 0))
                    return false;
                at = {rect[0] + rect[2] / 2, rect[1] + rect[3] / 2};
                return true;
            },
            paths, drop);
        return drop;
    }
    unsigned long StartAndWaitForFrame() {
        studio = Start({"--no-splash"});
        const unsigned long window = display->WaitForWindow(TitlePattern(), kWait);
        EXPECT_NE(window, 0u) << studio->Log();
        EXPECT_TRUE(WaitForState("workspace", "0"));
        return window;
    }
    // The frame's window name as a pattern: the title and what follows it, to the end.
    static std::string TitlePattern(const std::string& after = {}) {
        std::string pattern = "^Corvantide Studio ";
        pattern += VQCurrentStudioVersion().ProductMajorText();
        pattern += after;
        pattern += '$';
        return pattern;
    }
    std::string Picture() {
        const std::string picture = folder / "picture.png";
        std::filesystem::copy_file(std::string(VQ_CORPUS_DIR) + "/visual/blend_modes/multiply/expected.png", picture);
        return picture;
    }

    std::unique_ptr<gui_test::Process> studio;
};

// One drop of a presentation and a picture, with no document open: the presentation
// opens in Authoring and the picture after it goes into it (closing asks to save it).
TEST_F(GuiStudioDropTest, APresentationAndAPictureDroppedTogetherOpenAndImportInDropOrder) {
    const std::string talk = folder / "Talk.vqcs";
    MakePresentation(talk);
    const auto savedSize = std::filesystem::file_size(talk);
    const std::string picture = Picture();
    const unsigned long window = StartAndWaitForFrame();
    ASSERT_NE(window, 0u);

    auto drop = Drop({talk, picture});
    EXPECT_EQ(drop->Wait(kWait), 0) << drop->Log();
    ASSERT_NE(display->WaitForWindow(TitlePattern(" - Talk\\.vqcs"), kWait), 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("workspace", "1")) << studio->Log();
    EXPECT_EQ(State()["frame"], "authoring");
    EXPECT_EQ(studio->Log().find("could not be opened"), std::string::npos) << studio->Log();
    EXPECT_EQ(display->WaitForWindow("^Corvantide Studio$", 500), 0u) << studio->Log();

    // The presentation dropped again is the one open: it is shown, not read again (which
    // would first ask to save the picture's change).
    ASSERT_TRUE(display->Key(window, "alt+v p"));
    ASSERT_TRUE(WaitForState("workspace", "0"));
    drop = Drop({talk});
    EXPECT_EQ(drop->Wait(kWait), 0) << drop->Log();
    ASSERT_TRUE(WaitForState("workspace", "1")) << studio->Log();
    EXPECT_EQ(display->WaitForWindow("^Corvantide Studio$", 1000), 0u) << studio->Log();

    // The picture changed the presentation: leaving asks to save it, and "Yes" (the
    // default button) writes it with the picture in it.
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    const unsigned long question = display->WaitForWindow("^Corvantide Studio$", kWait);
    ASSERT_NE(question, 0u) << studio->Log();
    EXPECT_NE(studio->Log().find("Save changes to Talk.vqcs?"), std::string::npos) << studio->Log();
    ASSERT_TRUE(display->Key(question, "Return"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
    EXPECT_GT(std::filesystem::file_size(talk), savedSize);
    EXPECT_EQ(studio->Log().find("Sanitizer"), std::string::npos) << studio->Log();
}

// A picture dropped with no document open is handed to the opening of documents, which
// says it cannot open it; a theme file in capitals dropped on the ribbon starts a new
// presentation.
TEST_F(GuiStudioDropTest, APictureWithoutADocumentIsOpenedAndFailsAndAThemeFileStartsAPresentation) {
    const std::string picture = Picture();
    std::filesystem::create_directories(folder / "program/Themes");
    const std::string design = folder / "Design.VQCT";
    std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", design);
    const unsigned long window = StartAndWaitForFrame();
    ASSERT_NE(window, 0u);

    auto drop = Drop({picture});
    const unsigned long message = display->WaitForWindow("^Corvantide Studio$", kWait);
    ASSERT_NE(message, 0u) << studio->Log();
    ASSERT_TRUE(display->Key(message, "Escape"));
    EXPECT_EQ(drop->Wait(kWait), 0) << drop->Log();
    EXPECT_NE(studio->Log().find(picture + " could not be opened"), std::string::npos) << studio->Log();
    EXPECT_EQ(State()["document"], "none");
    EXPECT_EQ(State()["workspace"], "0");

    // The ribbon takes drops as the rest of the frame does.
    drop = Drop({design}, "band");
    EXPECT_EQ(drop->Wait(kWait), 0) << drop->Log();
    ASSERT_NE(display->WaitForWindow(TitlePattern(" - Untitled"), kWait), 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("workspace", "1")) << studio->Log();
    EXPECT_EQ(State()["document"], "Untitled");

    // Not saved: leaving asks, and "No" (after "Yes") lets it go.
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    const unsigned long question = display->WaitForWindow("^Corvantide Studio$", kWait);
    ASSERT_NE(question, 0u) << studio->Log();
    ASSERT_TRUE(display->Key(question, "Tab Return"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
    EXPECT_EQ(studio->Log().find("Sanitizer"), std::string::npos) << studio->Log();
}
// Save writes the open presentation to its file (it used to be drawn enabled and do
// nothing); undo takes the dropped picture's import back and redo brings it again, back to
// the state saved, so leaving asks nothing.
TEST_F(GuiStudioDropTest, SaveWritesThePresentationAndUndoAndRedoComeBackToTheSavedState) {
    const std::string talk = folder / "Talk.vqcs";
    MakePresentation(talk);
    const auto madeSize = std::filesystem::file_size(talk);
    const std::string picture = Picture();
    studio = Start({"--no-splash", talk});
    const unsigned long window = display->WaitForWindow(TitlePattern(" - Talk\\.vqcs"), kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("workspace", "1")) << studio->Log();
    auto drop = Drop({picture});
    EXPECT_EQ(drop->Wait(kWait), 0) << drop->Log();

    // Ctrl+S (File > Save) writes the picture into the file.
    ASSERT_TRUE(display->Key(window, "ctrl+s"));
    ASSERT_TRUE(WaitForState("command", "57603")) << studio->Log();
    std::error_code error;
    bool grown = false;
    for (int i = 0; i < kWait / 100 && !grown; ++i) {
        if (i) gui_test::Pause(100);
        grown = std::filesystem::file_size(talk, error) > madeSize && !error;
    }
    EXPECT_TRUE(grown) << studio->Log();

    // Undo is on now that a step is there; redo only once a step was undone.
    ASSERT_TRUE(display->Key(window, "alt+e u"));
    ASSERT_TRUE(WaitForState("command", "57643")) << studio->Log();
    ASSERT_TRUE(display->Key(window, "alt+e r"));
    ASSERT_TRUE(WaitForState("command", "57644")) << studio->Log();
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
    EXPECT_EQ(studio->Log().find("Save changes"), std::string::npos) << studio->Log();
    EXPECT_EQ(studio->Log().find("Sanitizer"), std::string::npos) << studio->Log();
}
#endif  // VQ_XDNDDROP_PATH
