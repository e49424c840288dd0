// The Viewer and the Projector as a user runs them: in a virtual X server with a window
// manager, driven by xdotool, their screen read with xwd and compared with the pictures
// the playback view draws without a window for the same show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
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
constexpr int kWait = 20000;  // ms: generous for the sanitizer build on a loaded machine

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
    std::unique_ptr<gui_test::Process> Start(const std::string& program, const std::vector<std::string>& args) {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> environment = display->Environment();
        environment.push_back("VQ_TEST_VIEW_PLACE_FILE=" + ViewPlaceFile());
        auto process = std::make_unique<gui_test::Process>(argv, environment, folder.path + "/program.log");
        EXPECT_TRUE(process->Started());
        return process;
    }
    // The picture the playback view draws without a window for the show at path, in a
    // view of the given size, after the show has settled.
    // keys: toolkit key codes pressed one after the other, the show settling after each.
    gui_test::Picture Reference(const std::string& path, int32_t width, int32_t height,
                                const std::vector<int>& keys = {}) {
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
        auto settle = [&] {
            for (int i = 0; i < 300; ++i) {
                host.clock.AdvanceMilliseconds(10);
                view.OnTick();
            }
        };
        settle();
        for (int key : keys) {
            view.OnKey(key, key < 128 ? uint32_t(key) : 0, true);
            view.OnKey(key, key < 128 ? uint32_t(key) : 0, false);
            settle();
        }
        gui_test::Picture picture;
        picture.width = width;
        picture.height = height;
        picture.rgb = view_test::ViewPicture(view, width, height);
        return picture;
    }
    gui_test::Picture Screen(unsigned long window = 0) {
        gui_test::Picture picture;
        std::string error;
        EXPECT_TRUE(display->Screenshot(picture, error, window)) << error;
        return picture;
    }
    // Waits until the screen (or the window) matches the picture in the rectangle,
    // within the tolerance.
    void ExpectScreenShows(const gui_test::Picture& expected, int32_t x, int32_t y, const char* what,
                           unsigned long window = 0) {
        gui_test::Difference difference;
        for (int attempt = 0; attempt < kWait / 250; ++attempt) {
            difference = gui_test::Compare(Screen(window).Crop(x, y, expected.width, expected.height), expected, 8);
            if (difference.differingShare < 0.01) break;
            gui_test::Pause(250);
        }
        EXPECT_LT(difference.differingShare, 0.01) << what << ": mean difference " << difference.meanDifference;
        if (difference.differingShare >= 0.01 && getenv("VQ_GUI_TEST_PICTURES")) {
            // For a look at what differed: both pictures as PPM files.
            const std::string base = std::string(getenv("VQ_GUI_TEST_PICTURES")) + "/" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name();
            gui_test::WritePpm(base + "-expected.ppm", expected);
            gui_test::WritePpm(base + "-screen.ppm", Screen(window).Crop(x, y, expected.width, expected.height));
        }
    }

    // Where the program's view is on the screen, as the program writes it (see
    // VQ_TEST_VIEW_PLACE_FILE), once the view has the size given. Waits for it.
    void LocateView(int32_t width, int32_t height, int& viewX, int& viewY) {
        viewX = viewY = -1;
        int x = 0, y = 0, w = 0, h = 0;
        for (int attempt = 0; attempt < kWait / 100; ++attempt) {
            std::ifstream place(ViewPlaceFile());
            if (place >> x >> y >> w >> h && w == width && h == height) {
                viewX = x;
                viewY = y;
                return;
            }
            gui_test::Pause(100);
        }
        FAIL() << "the view is not " << width << " x " << height << " on the screen (last: " << x << "," << y << " "
               << w << " x " << h << ")";
    }
    std::string ViewPlaceFile() const { return folder.path + "/view-place"; }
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
    ExpectScreenShows(Reference(path, kScreenWidth, kScreenHeight), 0, 0, "full screen");

    // Escape: back to a window the stage's size, with its menu bar and title bar.
    ASSERT_TRUE(display->Key(window, "Escape"));
    for (int i = 0; i < kWait / 100 && width != 800; ++i) {
        gui_test::Pause(100);
        display->Geometry(window, x, y, width, height);
    }
    EXPECT_EQ(width, 800);
    EXPECT_GT(height, 600);
    // The view is the stage's size again and shows the show there.
    int viewX = 0, viewY = 0;
    LocateView(800, 600, viewX, viewY);
    ExpectScreenShows(OnScreen(Reference(path, 800, 600), viewX, viewY), viewX, viewY, "back in a window");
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
    ASSERT_TRUE(display->Key(dialog, "ctrl+l"));
    ASSERT_TRUE(display->Type(dialog, second));
    ASSERT_TRUE(display->Key(dialog, "Return"));
    window = display->WaitForWindow("^Second\\.vqcv - Corvantide Viewer$", kWait);
    ASSERT_NE(window, 0u) << viewer->Log();
    int viewX = 0, viewY = 0;
    LocateView(800, 600, viewX, viewY);
    const gui_test::Picture reference = Reference(second, 800, 600);
    ExpectScreenShows(OnScreen(reference, viewX, viewY), viewX, viewY, "the second show");

    // A damaged file: one message that names it; the show that plays stays.
    ASSERT_TRUE(display->Key(window, "ctrl+o"));
    dialog = display->WaitForWindow("^Open$", kWait);
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(display->Key(dialog, "ctrl+l"));
    ASSERT_TRUE(display->Type(dialog, damaged));
    ASSERT_TRUE(display->Key(dialog, "Return"));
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
    // The movie fills the box's top left, above the OK button.
    ExpectScreenShows(expected, 0, 0, "the About box", box);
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
    int viewX = 0, viewY = 0;
    LocateView(800, 600, viewX, viewY);
    const gui_test::Picture first = OnScreen(Reference(path, 800, 600), viewX, viewY);
    ExpectScreenShows(first, viewX, viewY, "the projector's show");
    // File New (Ctrl+N) starts its own show again.
    ASSERT_TRUE(display->Key(window, "Right"));
    ExpectScreenShows(OnScreen(Reference(path, 800, 600, {316}), viewX, viewY), viewX, viewY, "the second scene");
    ASSERT_TRUE(display->Key(window, "ctrl+n"));
    ExpectScreenShows(first, viewX, viewY, "the show started again");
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
    const gui_test::Picture first = Reference(path, kScreenWidth, kScreenHeight);
    const gui_test::Picture second = Reference(path, kScreenWidth, kScreenHeight, {kRight});
    const gui_test::Picture third = Reference(path, kScreenWidth, kScreenHeight, {kRight, kRight});
    const gui_test::Picture back = Reference(path, kScreenWidth, kScreenHeight, {kRight, kRight, kLeft});
    const gui_test::Picture spaced = Reference(path, kScreenWidth, kScreenHeight, {kRight, kRight, kLeft, kSpace});
    // The scenes differ, so the comparisons below tell them apart.
    ASSERT_GT(gui_test::Compare(first, second, 8).differingShare, 0.01);
    ASSERT_GT(gui_test::Compare(second, third, 8).differingShare, 0.01);
    ASSERT_GT(gui_test::Compare(back, spaced, 8).differingShare, 0.01);
    auto viewer = Start(VQ_VIEWER_PATH, {path});
    const unsigned long window = display->WaitForWindow("^Scenes - Corvantide Viewer$", kWait);
    ASSERT_NE(window, 0u) << viewer->Log();
    ExpectScreenShows(first, 0, 0, "the first scene");
    ASSERT_TRUE(display->Key(window, "Right"));
    ExpectScreenShows(second, 0, 0, "the second scene");
    ASSERT_TRUE(display->Key(window, "Right"));
    ExpectScreenShows(third, 0, 0, "the third scene");
    ASSERT_TRUE(display->Key(window, "Left"));
    ExpectScreenShows(back, 0, 0, "back at the second scene");
    ASSERT_TRUE(display->Key(window, "space"));
    ExpectScreenShows(spaced, 0, 0, "after Space");
    EXPECT_TRUE(viewer->Running());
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
    const std::vector<std::vector<int>> steps{{}, {kSpace}, {kSpace, kRight}};
    std::vector<gui_test::Picture> expected;
    for (const std::vector<int>& keys : steps) expected.push_back(Reference(path, width, height, keys));
    ASSERT_GT(gui_test::Compare(expected[0], expected[1], 8).differingShare, 0.001);

    auto viewer = Start(VQ_VIEWER_PATH, {path});
    const unsigned long window = display->WaitForWindow("^sample\\.vqcv - Corvantide Viewer$", kWait);
    ASSERT_NE(window, 0u) << viewer->Log();
    int viewX = 0, viewY = 0;
    if (!fullScreen) LocateView(width, height, viewX, viewY);
    ExpectScreenShows(OnScreen(expected[0], viewX, viewY), viewX, viewY, "the sample's first scene");
    ASSERT_TRUE(display->Key(window, "space"));
    ExpectScreenShows(OnScreen(expected[1], viewX, viewY), viewX, viewY, "the sample's second scene");
    ASSERT_TRUE(display->Key(window, "Right"));
    ExpectScreenShows(OnScreen(expected[2], viewX, viewY), viewX, viewY, "the sample's third scene");
    EXPECT_TRUE(viewer->Running());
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
