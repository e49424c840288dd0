// The Viewer and the Projector as a user runs them: in a virtual X server with a window
// manager, driven by xdotool, their screen read with xwd and compared with the pictures
// the playback view draws without a window for the same show.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/VQDesktopIntegration.h"
#include "platform/resources/VQAppendedResources.h"
#include "player/headless/VQEngineSession.h"
#include "players/tests/gui_support.h"
#include "players/tests/view_test_support.h"
#include "players/view/VQAboutMovie.h"
#include "players/view/VQPlayerStartup.h"
#include "players/viewer/VQViewerDocument.h"
#include "presentation/document/VQPresentation.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/players/VQPlayerResources.h"

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr uint32_t kBackground = 0x336699FF;
constexpr int kWait = 90000;  // ms: a bound for a failure only; a loaded machine can take a minute to show a window
// Two players of the same show settle on the same picture: within a few levels a channel
// on a handful of pixels.
constexpr int kLevels = 4;
constexpr size_t kPixels = 16;

class GuiPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_unique<gui_test::Display>(kScreenWidth, kScreenHeight, folder.path);
        ASSERT_TRUE(display->Ready()) << display->Error();
        VQBuiltinMovies::Register();
        VQPlayerResources::Register();
    }
    std::string Sample(const std::string& name, uint32_t options, uint32_t background = kBackground) {
        const std::string path = folder.path + "/" + name;
        std::string error;
        EXPECT_TRUE(view_test::WriteSampleViewerFile(path, background, options, error)) << error;
        return path;
    }
    // Opens a file of the test's folder through the Open dialog: its name typed into the
    // location field, once the dialog has the focus. The Viewer runs in that folder, where
    // the dialog opens, so the field completes the name there alone: a full path made it
    // read every folder on the way (the system's temporary folder can hold thousands),
    // which on a loaded machine held the keys up past any retry.
    bool OpenThroughDialog(unsigned long dialog, const std::string& path) {
        EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(folder.path));
        if (!display->Activate(dialog, kWait)) return false;
        if (!display->Key(dialog, "ctrl+l") || !display->Type(dialog, std::filesystem::path(path).filename().string()))
            return false;
        // The keys are queued for the dialog: a slow one takes them all in the end.
        return display->Key(dialog, "Return") && display->WaitForNoWindow("^Open$", kWait);
    }
    std::unique_ptr<gui_test::Process> Start(const std::string& program, const std::vector<std::string>& args) {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> environment = display->Environment();
        environment.push_back("VQ_TEST_VIEW_PLACE_FILE=" + ViewPlaceFile());
        environment.push_back("VQ_TEST_VIEW_PICTURE_FILE=" + ViewPictureFile());
        auto process =
            std::make_unique<gui_test::Process>(argv, environment, folder.path + "/program.log", folder.path);
        EXPECT_TRUE(process->Started());
        return process;
    }
    // The pictures the playback view draws without a window for the show at path, in a
    // view of the given size, once the show has settled at its start and after each key.
    // keys: toolkit key codes pressed one after the other, the show settling after each.
    std::vector<gui_test::Picture> References(const std::string& path, int32_t width, int32_t height,
                                              const std::vector<int>& keys) {
        VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                               VQBuiltinMovies::kType, 1);
        VQViewerDocument document(VQPlayerProgram::viewer);
        EXPECT_TRUE(document.OpenDocument(path)) << document.GetError();
        view_test::RecordingHost host(width, height);
        VQPlaybackView view(host, host.clock);
        host.view = &view;
        EXPECT_TRUE(view.Play(document.GetContent(), VQCurrentPlayerVersion().productVersion));
        host.clientWidth = width;
        host.clientHeight = height;
        view.OnSize(width, height);
        std::vector<gui_test::Picture> pictures;
        auto settle = [&] {
            for (int i = 0; i < 300; ++i) {
                host.clock.AdvanceMilliseconds(10);
                view.OnTick();
            }
            gui_test::Picture picture;
            picture.width = width;
            picture.height = height;
            picture.rgb = view_test::ViewPicture(view, width, height);
            pictures.push_back(std::move(picture));
        };
        settle();
        for (int key : keys) {
            view.OnKey(key, key < 128 ? uint32_t(key) : 0, true);
            view.OnKey(key, key < 128 ? uint32_t(key) : 0, false);
            settle();
        }
        return pictures;
    }
    // The last of them: the scene the keys lead to.
    gui_test::Picture Reference(const std::string& path, int32_t width, int32_t height,
                                const std::vector<int>& keys = {}) {
        return References(path, width, height, keys).back();
    }
    gui_test::Picture Screen(unsigned long window = 0) {
        gui_test::Picture picture;
        std::string error;
        EXPECT_TRUE(display->Screenshot(picture, error, window)) << error;
        return picture;
    }
    // The program's own picture of its whole view and where the view lies on the screen,
    // as it last wrote them (see VQ_TEST_VIEW_PICTURE_FILE and VQ_TEST_VIEW_PLACE_FILE).
    bool ProgramView(gui_test::Picture& picture, int& x, int& y) {
        int w = 0, h = 0;
        std::ifstream place(ViewPlaceFile());
        return place >> x >> y >> w >> h && gui_test::ReadPpm(ViewPictureFile(), picture) && picture.width == w &&
               picture.height == h;
    }
    // For a look at what differed: both pictures as PPM files.
    static void KeepPictures(const char* what, const gui_test::Picture& expected, const gui_test::Picture& seen) {
        if (!getenv("VQ_GUI_TEST_PICTURES")) return;
        std::string base = std::string(getenv("VQ_GUI_TEST_PICTURES")) + "/" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + what;
        std::replace(base.begin() + long(base.rfind('/')), base.end(), ' ', '-');
        gui_test::WritePpm(base + "-expected.ppm", expected);
        gui_test::WritePpm(base + "-seen.ppm", seen);
    }
    // The show the program plays has settled on the scene the reference shows (the
    // program's own picture within a few levels on a handful of pixels of the view drawn
    // without a window), and the window shows exactly that picture: every pixel of the
    // view on the screen is the pixel the program's player drew.
    void ExpectShows(const gui_test::Picture& reference, const char* what) {
        gui_test::Picture program;
        gui_test::Difference scene;
        int x = 0, y = 0;
        bool settled = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
        while (!settled && std::chrono::steady_clock::now() < deadline) {
            if (ProgramView(program, x, y)) {
                scene = gui_test::Compare(program, reference, kLevels);
                settled = scene.differingPixels <= kPixels;
            }
            if (!settled) gui_test::Pause(250);
        }
        EXPECT_TRUE(settled) << what << ": the program's picture is not the scene (" << scene.differingPixels
                             << " pixels differ)";
        if (!settled) {
            KeepPictures(what, reference, program);
            return;
        }
        ExpectScreenIsTheProgramsPicture(what);
    }
    // Every pixel of the view on the screen is the pixel of the program's own picture of
    // the same moment (a picture that stands still: the comparison is repeated while the
    // screen catches up).
    void ExpectScreenIsTheProgramsPicture(const char* what) {
        gui_test::Picture program, seen, shown;
        gui_test::Difference difference;
        // Each attempt reads the whole screen: the wait is bounded in time, not attempts.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
        while (std::chrono::steady_clock::now() < deadline) {
            int x = 0, y = 0;
            if (ProgramView(program, x, y)) {
                shown = OnScreen(program, x, y);
                seen = Screen().Crop(x, y, shown.width, shown.height);
                difference = gui_test::Compare(seen, shown, 0);
                if (difference.differingPixels == 0) return;
            }
            gui_test::Pause(250);
        }
        EXPECT_EQ(difference.differingPixels, 0u)
            << what << ": the window differs from the program's picture in " << difference.differingPixels << " of "
            << size_t(shown.width) * size_t(shown.height) << " pixels";
        KeepPictures(what, shown, seen);
    }

    // A key the user presses (xdotool's name) and the toolkit's key code of it.
    using Step = std::pair<const char*, int>;
    // The view's pictures without a window at the show's start and after each step,
    // the show settling after each.
    std::vector<gui_test::Picture> StepReferences(const std::string& path, const std::vector<Step>& steps) {
        std::vector<int> keys;
        for (const Step& step : steps) keys.push_back(step.second);
        return References(path, kScreenWidth, kScreenHeight, keys);
    }
    // Plays the show in the Viewer (its window named by the pattern), presses the keys one
    // after the other, each once the show settled on the scene before, and expects each
    // scene on screen (ExpectShows).
    void ExpectViewerSteps(const std::string& path, const std::string& windowPattern, const std::vector<Step>& steps,
                           const std::vector<gui_test::Picture>& expected) {
        auto viewer = Start(VQ_VIEWER_PATH, {path});
        const unsigned long window = display->WaitForWindow(windowPattern, kWait);
        ASSERT_NE(window, 0u) << viewer->Log();
        ExpectShows(expected[0], "the first scene");
        // The scenes after a step that went wrong tell nothing more.
        for (size_t i = 0; i < steps.size() && !HasFailure(); ++i) {
            ASSERT_TRUE(display->Key(window, steps[i].first));
            const std::string what = "after key " + std::to_string(i + 1) + " (" + steps[i].first + ")";
            ExpectShows(expected[i + 1], what.c_str());
        }
        EXPECT_TRUE(viewer->Running());
    }
    // Waits until the program's view (as the program writes its place: see
    // VQ_TEST_VIEW_PLACE_FILE) has the size given.
    void ExpectViewSize(int32_t width, int32_t height) {
        int x = 0, y = 0, w = 0, h = 0;
        for (int attempt = 0; attempt < kWait / 100; ++attempt) {
            std::ifstream place(ViewPlaceFile());
            if (place >> x >> y >> w >> h && w == width && h == height) return;
            gui_test::Pause(100);
        }
        ADD_FAILURE() << "the view is not " << width << " x " << height << " on the screen (last: " << x << "," << y
                      << " " << w << " x " << h << ")";
    }
    std::string ViewPlaceFile() const { return folder.path + "/view-place"; }
    std::string ViewPictureFile() const { return folder.path + "/view-picture.ppm"; }
    // The part of a picture placed at x, y that lies on the screen.
    static gui_test::Picture OnScreen(const gui_test::Picture& picture, int x, int y) {
        return picture.Crop(0, 0, std::min(picture.width, kScreenWidth - x), std::min(picture.height, kScreenHeight - y));
    }

    view_test::TestFolder folder;
    std::unique_ptr<gui_test::Display> display;
};

}  // namespace

TEST_F(GuiPlayerTest, TheViewerPlaysAFileFullScreenAsTheViewDrawsItAndEscapeLeavesFullScreen) {
    const std::string path = Sample("Talk.vqcv", VQPresentation::kOptionFullScreen);
    auto viewer = Start(VQ_VIEWER_PATH, {path});
    const unsigned long window = display->WaitForWindow("^Talk\\.vqcv - Corvantide Viewer$", kWait);
    ASSERT_NE(window, 0u) << viewer->Log();
    // Full screen: the view covers the screen, the show scaled to it.
    int x = 0, y = 0, width = 0, height = 0;
    for (int i = 0; i < kWait / 100 && !(width == kScreenWidth && height == kScreenHeight); ++i) {
        display->Geometry(window, x, y, width, height);
        gui_test::Pause(100);
    }
    EXPECT_EQ(width, kScreenWidth);
    EXPECT_EQ(height, kScreenHeight);
    ExpectShows(Reference(path, kScreenWidth, kScreenHeight), "full screen");

    // Escape: back to a window the stage's size, with its menu bar and title bar.
    ASSERT_TRUE(display->Key(window, "Escape"));
    for (int i = 0; i < kWait / 100 && width != 800; ++i) {
        gui_test::Pause(100);
        display->Geometry(window, x, y, width, height);
    }
    EXPECT_EQ(width, 800);
    EXPECT_GT(height, 600);
    // The view is the stage's size again and shows the show there.
    ExpectViewSize(800, 600);
    ExpectShows(Reference(path, 800, 600), "back in a window");
    EXPECT_TRUE(viewer->Running());
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(viewer->Wait(kWait), 0) << viewer->Log();
}

TEST_F(GuiPlayerTest, FileOpenReplacesTheShowAndADamagedFileIsNamedInAMessage) {
    const std::string first = Sample("First.vqcv", 0);
    const std::string second = Sample("Second.vqcv", 0, 0x804020FF);
    const std::string damaged = folder.path + "/Damaged.vqcv";
    {
        std::ifstream in(second, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes.resize(bytes.size() / 2);
        std::ofstream(damaged, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    auto viewer = Start(VQ_VIEWER_PATH, {first});
    unsigned long window = display->WaitForWindow("^First\\.vqcv - Corvantide Viewer$", kWait);
    ASSERT_NE(window, 0u) << viewer->Log();

    // File > Open with the keyboard: the dialog takes a typed path.
    ASSERT_TRUE(display->Key(window, "ctrl+o"));
    unsigned long dialog = display->WaitForWindow("^Open$", kWait);
    ASSERT_NE(dialog, 0u) << viewer->Log();
    ASSERT_TRUE(OpenThroughDialog(dialog, second));
    window = display->WaitForWindow("^Second\\.vqcv - Corvantide Viewer$", kWait);
    ASSERT_NE(window, 0u) << viewer->Log();
    ExpectViewSize(800, 600);
    const gui_test::Picture reference = Reference(second, 800, 600);
    ExpectShows(reference, "the second show");

    // A damaged file: one message that names it; the show that plays stays.
    ASSERT_TRUE(display->Key(window, "ctrl+o"));
    dialog = display->WaitForWindow("^Open$", kWait);
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(OpenThroughDialog(dialog, damaged));
    const unsigned long message = display->WaitForWindow("^Corvantide Viewer$", kWait);
    ASSERT_NE(message, 0u) << viewer->Log();
    EXPECT_NE(viewer->Log().find("Damaged.vqcv"), std::string::npos) << viewer->Log();
    ASSERT_TRUE(display->Key(message, "Return"));
    EXPECT_TRUE(display->WaitForNoWindow("^Corvantide Viewer$", kWait));
    window = display->WaitForWindow("^Second\\.vqcv - Corvantide Viewer$", 2000);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(viewer->Running());
    // The file opened leads the recent-file list kept in the settings.
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(viewer->Wait(kWait), 0) << viewer->Log();
    std::ifstream settings(folder.path + "/home/.config/velquar/corvantide-settings");
    const std::string text((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Second.vqcv"), std::string::npos) << text;
    EXPECT_EQ(text.find("Damaged.vqcv"), std::string::npos) << text;
}

TEST_F(GuiPlayerTest, ADamagedFileGivenAtStartIsNamedInAMessageAndTheViewerEnds) {
    const std::string damaged = folder.path + "/Broken.vqcv";
    std::ofstream(damaged, std::ios::binary) << "not a viewer file at all";
    auto viewer = Start(VQ_VIEWER_PATH, {damaged});
    const unsigned long message = display->WaitForWindow("^Corvantide Viewer$", kWait);
    ASSERT_NE(message, 0u) << viewer->Log();
    EXPECT_NE(viewer->Log().find("Broken.vqcv"), std::string::npos) << viewer->Log();
    ASSERT_TRUE(display->Key(message, "Return"));
    EXPECT_EQ(viewer->Wait(kWait), 1) << viewer->Log();
}

// One bad line of the settings file the programs share cost every setting without a
// word, and settings that could not be written went without one too: each is told once.
TEST_F(GuiPlayerTest, SettingsLostOrUnsavedAreToldOnceEach) {
    const std::string config = folder.path + "/home/.config/velquar";
    std::filesystem::create_directories(config);
    std::ofstream(config + "/corvantide-settings") << "VQSETTINGS 1\n[Other\\\\Program]\nn\tKept\t7\n"
                                                      "n\tBroken\tnot a number\nVQSETTINGS END\n";
    const std::string path = Sample("Told.vqcv", 0);
    auto viewer = Start(VQ_VIEWER_PATH, {path});
    unsigned long window = display->WaitForWindow("^Told\\.vqcv - Corvantide Viewer$", kWait);
    ASSERT_NE(window, 0u) << viewer->Log();
    unsigned long message = display->WaitForWindow("^Corvantide Viewer$", kWait);
    ASSERT_NE(message, 0u) << viewer->Log();
    EXPECT_NE(viewer->Log().find("were left out (line 4)"), std::string::npos) << viewer->Log();
    ASSERT_TRUE(display->Key(message, "Return"));
    EXPECT_TRUE(display->WaitForNoWindow("^Corvantide Viewer$", kWait));
    EXPECT_TRUE(std::filesystem::exists(config + "/corvantide-settings.damaged"));

    // The settings' folder is lost while the Viewer runs: the save of the recent-file list
    // fails and says so, once; the save at exit fails again without a word.
    std::filesystem::rename(config, config + "-away");
    std::ofstream(config) << "a file where the folder was";
    const std::string second = Sample("Second.vqcv", 0);
    ASSERT_TRUE(display->Key(window, "ctrl+o"));
    const unsigned long dialog = display->WaitForWindow("^Open$", kWait);
    ASSERT_NE(dialog, 0u) << viewer->Log();
    ASSERT_TRUE(OpenThroughDialog(dialog, second));
    window = display->WaitForWindow("^Second\\.vqcv - Corvantide Viewer$", kWait);
    ASSERT_NE(window, 0u) << viewer->Log();
    message = display->WaitForWindow("^Corvantide Viewer$", kWait);
    ASSERT_NE(message, 0u) << viewer->Log();
    ASSERT_TRUE(display->Key(message, "Return"));
    EXPECT_TRUE(display->WaitForNoWindow("^Corvantide Viewer$", kWait));
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(viewer->Wait(kWait), 0) << viewer->Log();
    const std::string log = viewer->Log();
    const size_t told = log.find("Settings could not be saved");
    ASSERT_NE(told, std::string::npos) << log;
    EXPECT_EQ(log.find("Settings could not be saved", told + 1), std::string::npos) << log;

    // Started again on the mended file, with its value kept: nothing to tell.
    std::filesystem::remove(config);
    std::filesystem::rename(config + "-away", config);
    std::ifstream mended(config + "/corvantide-settings");
    const std::string text((std::istreambuf_iterator<char>(mended)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Kept\t7"), std::string::npos) << text;
    const size_t earlier = log.size();  // the log goes on from the first run
    viewer = Start(VQ_VIEWER_PATH, {path});
    window = display->WaitForWindow("^Told\\.vqcv - Corvantide Viewer$", kWait);
    ASSERT_NE(window, 0u) << viewer->Log();
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(viewer->Wait(kWait), 0) << viewer->Log();
    EXPECT_EQ(viewer->Log().find("ettings", earlier), std::string::npos) << viewer->Log();
}

TEST_F(GuiPlayerTest, TheAboutBoxShowsTheVersionAndTheBuild) {
    const std::string path = Sample("About.vqcv", 0);
    auto viewer = Start(VQ_VIEWER_PATH, {path});
    const unsigned long window = display->WaitForWindow("^About\\.vqcv - Corvantide Viewer$", kWait);
    ASSERT_NE(window, 0u) << viewer->Log();
    ASSERT_TRUE(display->Key(window, "alt+h a"));
    const unsigned long box = display->WaitForWindow("^About Corvantide Viewer$", kWait);
    ASSERT_NE(box, 0u) << viewer->Log();
    VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId, VQBuiltinMovies::kType,
                           1);
    VQAboutMovie movie;
    ASSERT_TRUE(movie.Load(VQCurrentPlayerVersion()));
    ASSERT_EQ(movie.GetFieldText(u"mBuild").ToUtf8(), "Build " + VQCurrentPlayerVersion().BuildText());
    gui_test::Picture expected;
    expected.width = movie.GetWidth();
    expected.height = movie.GetHeight();
    expected.rgb.resize(size_t(expected.width) * size_t(expected.height) * 3);
    movie.CopyPixels(VQRect(0, 0, expected.width, expected.height), expected.rgb.data(), size_t(expected.width) * 3);
    // The movie fills the box's top left, above the OK button, as the movie draws it.
    gui_test::Picture seen;
    gui_test::Difference difference;
    for (int attempt = 0; attempt < kWait / 250; ++attempt) {
        seen = Screen(box).Crop(0, 0, expected.width, expected.height);
        difference = gui_test::Compare(seen, expected, kLevels);
        if (difference.differingPixels <= kPixels) break;
        gui_test::Pause(250);
    }
    EXPECT_LE(difference.differingPixels, kPixels) << "the About box";
    if (difference.differingPixels > kPixels) KeepPictures("the About box", expected, seen);
    ASSERT_TRUE(display->Key(box, "Return"));
    EXPECT_TRUE(display->WaitForNoWindow("^About Corvantide Viewer$", kWait));
}

TEST_F(GuiPlayerTest, AProjectorExecutableMadeByTheWriterPlaysItsOwnPresentation) {
    const std::string path = Sample("Show.vqcv", 0, 0x208040FF);
    // The publishing writer appends the presentation to a copy of the Projector program.
    const std::string executable = folder.path + "/Show";
    std::string error;
    ASSERT_TRUE(view_test::WriteSampleProjector(VQ_PROJECTOR_PATH, executable, 0x208040FF, 0, error)) << error;
    // A take-away start names a file: the Projector plays its own show and, at exit,
    // runs nothing (the file would leave a mark if it ran).
    const std::string mark = folder.path + "/ran";
    const std::string script = folder.path + "/launcher.sh";
    std::ofstream(script) << "#!/bin/sh\ntouch '" << mark << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    auto projector = Start(executable, {script, "execute:stub"});
    const unsigned long window = display->WaitForWindow("^Show - Corvantide Projector$", kWait);
    ASSERT_NE(window, 0u) << projector->Log();
    ExpectViewSize(800, 600);
    const gui_test::Picture first = Reference(path, 800, 600);
    ExpectShows(first, "the projector's show");
    // File New (Ctrl+N) starts its own show again.
    ASSERT_TRUE(display->Key(window, "Right"));
    ExpectShows(Reference(path, 800, 600, {316}), "the second scene");
    ASSERT_TRUE(display->Key(window, "ctrl+n"));
    ExpectShows(first, "the show started again");
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(projector->Wait(kWait), 0) << projector->Log();
    EXPECT_FALSE(std::filesystem::exists(mark));
    // The Projector keeps where its window was.
    std::ifstream settings(folder.path + "/home/.config/velquar/corvantide-settings");
    const std::string text((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Window Placement"), std::string::npos) << text;
}

TEST_F(GuiPlayerTest, TheArrowsAndSpaceMoveThroughTheScenesAsInTheViewWithoutAWindow) {
    constexpr int kSpace = 32, kRight = 316, kLeft = 314;  // the toolkit's key codes
    // A file without an extension in a folder with a dot is read as a viewer file.
    std::filesystem::create_directories(folder.path + "/my.shows");
    const std::string path = Sample("my.shows/Scenes", VQPresentation::kOptionFullScreen);
    const std::vector<gui_test::Picture> scenes =
        References(path, kScreenWidth, kScreenHeight, {kRight, kRight, kLeft, kSpace});
    const gui_test::Picture &first = scenes[0], &second = scenes[1], &third = scenes[2], &back = scenes[3],
                            &spaced = scenes[4];
    // The scenes differ, so the comparisons below tell them apart.
    ASSERT_GT(gui_test::Compare(first, second, 8).differingShare, 0.01);
    ASSERT_GT(gui_test::Compare(second, third, 8).differingShare, 0.01);
    ASSERT_GT(gui_test::Compare(back, spaced, 8).differingShare, 0.01);
    auto viewer = Start(VQ_VIEWER_PATH, {path});
    const unsigned long window = display->WaitForWindow("^Scenes - Corvantide Viewer$", kWait);
    ASSERT_NE(window, 0u) << viewer->Log();
    ExpectShows(first, "the first scene");
    ASSERT_TRUE(display->Key(window, "Right"));
    ExpectShows(second, "the second scene");
    ASSERT_TRUE(display->Key(window, "Right"));
    ExpectShows(third, "the third scene");
    ASSERT_TRUE(display->Key(window, "Left"));
    ExpectShows(back, "back at the second scene");
    ASSERT_TRUE(display->Key(window, "space"));
    ExpectShows(spaced, "after Space");
    EXPECT_TRUE(viewer->Running());
}

// Stepping back past a scene that added an actor takes the actor off the screen, not
// only off the player's picture: every key's change reaches the window whole.
// (The window kept the second scene's panel after Left from the second scene while the
// player's own picture was right: the rectangles a step back reported missed it.)
TEST_F(GuiPlayerTest, SteppingBackTakesTheActorsOfTheScenesLeftOffTheScreen) {
    constexpr int kSpace = 32, kLeft = 314;  // the toolkit's key codes
    const std::string path = Sample("Back.vqcv", VQPresentation::kOptionFullScreen);
    const std::vector<Step> steps{
        {"space", kSpace}, {"space", kSpace}, {"space", kSpace}, {"Left", kLeft}, {"Left", kLeft}};
    const std::vector<gui_test::Picture> expected = StepReferences(path, steps);
    // Back at the first scene the second scene's panel is gone again.
    ASSERT_GT(gui_test::Compare(expected[2], expected[5], kLevels).differingPixels, kPixels);
    ASSERT_LE(gui_test::Compare(expected[0], expected[5], kLevels).differingPixels, kPixels);
    ExpectViewerSteps(path, "^Back\\.vqcv - Corvantide Viewer$", steps, expected);
}

// The scene picker: it opens over the stage ("b"), its choice (Home: the first scene)
// is put up on Enter, and the window shows each exactly as the player drew it, the
// actors of the scene left included.
TEST_F(GuiPlayerTest, TheScenePickerOpensAndPutsTheChosenSceneUpWhole) {
    constexpr int kSpace = 32, kB = 'B', kHome = 313, kReturn = 13;  // the toolkit's key codes
    const std::string path = Sample("Picker.vqcv", VQPresentation::kOptionFullScreen);
    const std::vector<Step> steps{{"space", kSpace}, {"space", kSpace}, {"b", kB}, {"Home", kHome}, {"Return", kReturn}};
    const std::vector<gui_test::Picture> expected = StepReferences(path, steps);
    // The picker opens over the third scene, Home moves its choice, Enter leaves the third scene.
    ASSERT_GT(gui_test::Compare(expected[2], expected[3], kLevels).differingPixels, kPixels);
    ASSERT_GT(gui_test::Compare(expected[3], expected[4], kLevels).differingPixels, kPixels);
    ASSERT_GT(gui_test::Compare(expected[2], expected[5], kLevels).differingPixels, kPixels);
    ExpectViewerSteps(path, "^Picker\\.vqcv - Corvantide Viewer$", steps, expected);
}

// The Projector comes back where its window was left: moved, closed and started again,
// its window is where it was moved to. (It saved the place as 0, 0 whatever it was.)
TEST_F(GuiPlayerTest, TheProjectorComesBackWhereItsWindowWasLeft) {
    const std::string executable = folder.path + "/Placed";
    std::string error;
    ASSERT_TRUE(view_test::WriteSampleProjector(VQ_PROJECTOR_PATH, executable, kBackground, 0, error)) << error;
    int movedX = 0, movedY = 0, width = 0, height = 0;
    {
        auto projector = Start(executable, {});
        const unsigned long window = display->WaitForWindow("^Placed - Corvantide Projector$", kWait);
        ASSERT_NE(window, 0u) << projector->Log();
        ExpectViewSize(800, 600);
        const std::string placed = gui_test::ReadFileText(ViewPlaceFile());
        ASSERT_TRUE(display->Move(window, 170, 90));
        // Where the window manager put it (the frame's top left at 170, 90).
        for (int i = 0; i < kWait / 100; ++i) {
            ASSERT_TRUE(display->Geometry(window, movedX, movedY, width, height));
            if (movedX >= 170 && movedY >= 90) break;
            gui_test::Pause(100);
        }
        ASSERT_GE(movedX, 170);
        ASSERT_GE(movedY, 90);
        // The program has seen the move once its view's place says so (what it keeps at exit).
        EXPECT_TRUE(gui_test::WaitUntil(
            [&] {
                int x = 0, y = 0, w = 0, h = 0;
                const std::string text = gui_test::ReadFileText(ViewPlaceFile());
                std::istringstream place(text);
                // (The frame's corner went to 170, 90: the view lies right of and below it.)
                return text != placed && place >> x >> y >> w >> h && x >= 170 && y >= 90;
            },
            kWait))
            << gui_test::ReadFileText(ViewPlaceFile());
        ASSERT_TRUE(display->Key(window, "alt+f x"));
        EXPECT_EQ(projector->Wait(kWait), 0) << projector->Log();
    }
    auto projector = Start(executable, {});
    const unsigned long window = display->WaitForWindow("^Placed - Corvantide Projector$", kWait);
    ASSERT_NE(window, 0u) << projector->Log();
    ExpectViewSize(800, 600);
    // The window manager places the new window first; the Projector moves it once it is on screen.
    int x = 0, y = 0;
    for (int i = 0; i < kWait / 100 && !(x == movedX && y == movedY); ++i) {
        ASSERT_TRUE(display->Geometry(window, x, y, width, height));
        gui_test::Pause(100);
    }
    EXPECT_EQ(x, movedX);
    EXPECT_EQ(y, movedY);
    ExpectViewSize(800, 600);
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(projector->Wait(kWait), 0) << projector->Log();
}

#ifdef VQ_SAMPLE_FILE
// The sample presentation, as the README's first command plays it: its first scenes, in
// full screen when it asks for it, as the view draws them without a window.
TEST_F(GuiPlayerTest, TheViewerPlaysTheSamplePresentationThroughItsFirstScenes) {
    constexpr int kSpace = 32, kRight = 316;  // the toolkit's key codes
    const std::string path = VQ_SAMPLE_FILE;
    VQViewerDocument document(VQPlayerProgram::viewer);
    ASSERT_TRUE(document.OpenDocument(path)) << document.GetError();
    const bool fullScreen = document.GetContent().GetPresentation()->GetOptions() & VQPresentation::kOptionFullScreen;
    const VQPresentationAspect& aspect = document.GetContent().GetPresentation()->GetAspect();
    const int32_t width = fullScreen ? kScreenWidth : aspect.GetWidth() / 20;
    const int32_t height = fullScreen ? kScreenHeight : aspect.GetHeight() / 20;
    const std::vector<gui_test::Picture> expected = References(path, width, height, {kSpace, kRight});
    ASSERT_GT(gui_test::Compare(expected[0], expected[1], 8).differingShare, 0.001);

    auto viewer = Start(VQ_VIEWER_PATH, {path});
    const unsigned long window = display->WaitForWindow("^sample\\.vqcv - Corvantide Viewer$", kWait);
    ASSERT_NE(window, 0u) << viewer->Log();
    ExpectViewSize(width, height);
    ExpectShows(expected[0], "the sample's first scene");
    ASSERT_TRUE(display->Key(window, "space"));
    ExpectShows(expected[1], "the sample's second scene");
    ASSERT_TRUE(display->Key(window, "Right"));
    ExpectShows(expected[2], "the sample's third scene");
    EXPECT_TRUE(viewer->Running());
}

// The sample stepped forward three times and back twice, each step on screen exactly as
// the player drew it (the window kept parts of the scenes left behind).
TEST_F(GuiPlayerTest, TheSampleStepsBackWholeAfterThreeStepsForward) {
    constexpr int kSpace = 32, kLeft = 314;  // the toolkit's key codes
    const std::string path = VQ_SAMPLE_FILE;
    VQViewerDocument document(VQPlayerProgram::viewer);
    ASSERT_TRUE(document.OpenDocument(path)) << document.GetError();
    ASSERT_TRUE(document.GetContent().GetPresentation()->GetOptions() & VQPresentation::kOptionFullScreen);
    const std::vector<Step> steps{
        {"space", kSpace}, {"space", kSpace}, {"space", kSpace}, {"Left", kLeft}, {"Left", kLeft}};
    const std::vector<gui_test::Picture> expected = StepReferences(path, steps);
    ExpectViewerSteps(path, "^sample\\.vqcv - Corvantide Viewer$", steps, expected);
}
#endif

// The register switch needs no display: the desktop entry and the file type go into the
// user's data folder and the program ends, asking nothing.
TEST(GuiPlayerRegister, TheViewerRegistersItselfInTheUsersDataFolderAndEnds) {
    view_test::TestFolder folder;
    const std::string data = folder.path + "/data";
    gui_test::Process viewer({VQ_VIEWER_PATH, "--register"},
                             {"XDG_DATA_HOME=" + data, "DISPLAY=", "ASAN_OPTIONS=detect_leaks=0"},
                             folder.path + "/register.log");
    ASSERT_EQ(viewer.Wait(kWait), 0) << viewer.Log();
    const VQDesktopProgram entry = VQViewerDesktopProgram(VQ_VIEWER_PATH);
    EXPECT_TRUE(std::filesystem::exists(VQDesktopEntryPath(entry, data))) << viewer.Log();
    EXPECT_TRUE(std::filesystem::exists(VQMimeTypePath(entry, data))) << viewer.Log();
}
