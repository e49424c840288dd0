// Publishing from the Studio as a user does it: the Publish menu's commands in the real
// program under a virtual X server, driven by xdotool, a path typed into the save dialog;
// the viewer file then played by the Viewer and its picture compared with the picture the
// playback view draws of the same file without a window.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/undo/VQUndoManager.h"
#include "player/headless/VQEngineSession.h"
#include "players/tests/gui_support.h"
#include "players/tests/gui_takeaway_support.h"
#include "players/tests/view_test_support.h"
#include "players/view/VQPlayerStartup.h"
#include "players/viewer/VQViewerDocument.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/players/VQPlayerResources.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/shell/app/VQStudioVersion.h"
#include "studio/shell/tests/shell_test_folder.h"

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;
constexpr int kWait = 90000;  // ms: a bound for a failure only
constexpr int kLevels = 4;
constexpr size_t kPixels = 16;

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class GuiPublishTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_unique<gui_test::Display>(kScreenWidth, kScreenHeight, folder.Path());
        ASSERT_TRUE(display->Ready()) << display->Error();
        VQBuiltinMovies::Register();
        VQStudioResources::Register();
        VQPlayerResources::Register();
    }
    std::unique_ptr<gui_test::Process> StartProgram(const std::vector<std::string>& argv, const std::string& log) {
        std::vector<std::string> environment = display->Environment();
        environment.push_back("VQ_TEST_STUDIO_STATE_FILE=" + folder / "state");
        environment.push_back("VQ_STUDIO_PROGRAM_FOLDER=" + folder / "program");
        environment.push_back("VQ_TEST_VIEW_PLACE_FILE=" + folder / "view-place");
        environment.push_back("VQ_TEST_VIEW_PICTURE_FILE=" + folder / "view-picture.ppm");
        auto process = std::make_unique<gui_test::Process>(argv, environment, folder / log);
        EXPECT_TRUE(process->Started());
        return process;
    }
    // The sample presentation of the sample theme, saved at path, the theme installed in
    // the program's Themes folder.
    void MakePresentation(const std::string& path) {
        const std::string theme = folder / "program/Themes/sample.vqct";
        std::filesystem::create_directories(folder / "program/Themes");
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", theme);
        VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                               VQBuiltinMovies::kType, 1);
        VQDocumentHost host;
        VQAppThemeDoc document(host);
        ASSERT_TRUE(document.LoadThemeFile(VQString::FromUtf8(theme), true, true));
        const VQString target = VQString::FromUtf8(path);
        ASSERT_TRUE(document.DoSave(&target, true)) << document.GetLastError().ToUtf8();
    }
    // The Publish menu's item at index (0 viewer file, 1 projector, 2 Flash, 3 take-away),
    // then the path typed into the save dialog.
    // replacing: the file is there, and the dialog's question whether to replace it is
    // answered with its Replace button (Alt+R).
    bool PublishThroughMenu(unsigned long window, int index, const std::string& path, bool replacing = false) {
        std::string keys = "alt+p";
        for (int i = 0; i < index; ++i) keys += " Down";
        keys += " Return";
        if (!display->Key(window, keys)) return false;
        const unsigned long dialog = display->WaitForWindow("^Save As$", kWait);
        if (!dialog) return false;
        for (int attempt = 0; attempt < 3; ++attempt) {
            display->Key(dialog, "ctrl+a");
            if (!display->Type(dialog, path) || !display->Key(dialog, "Return")) continue;
            if (replacing) {
                // The question comes up over the dialog, which stays until it is answered.
                std::string output;
                for (int i = 0; i < kWait / 500 && display->WaitForWindow("^Save As$", 1) != 0; ++i) {
                    display->Run({"xdotool", "key", "--clearmodifiers", "alt+r"}, output);
                    if (display->WaitForNoWindow("^Save As$", 500)) return true;
                }
            }
            if (display->WaitForNoWindow("^Save As$", kWait / 3)) return true;
        }
        return false;
    }
    bool WaitForFile(const std::string& path) {
        for (int i = 0; i < kWait / 100; ++i) {
            std::error_code error;
            if (std::filesystem::file_size(path, error) > 0 && !error) return true;
            gui_test::Pause(100);
        }
        return false;
    }
    // The playback view's picture without a window of the file's first scene.
    gui_test::Picture Reference(const std::string& path, int32_t& width, int32_t& height) {
        VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                               VQBuiltinMovies::kType, 1);
        VQViewerDocument document(VQPlayerProgram::viewer);
        EXPECT_TRUE(document.OpenDocument(path)) << document.GetError();
        const VQPresentationAspect& aspect = document.GetContent().GetPresentation()->GetAspect();
        const bool fullScreen =
            document.GetContent().GetPresentation()->GetOptions() & VQPresentation::kOptionFullScreen;
        width = fullScreen ? kScreenWidth : aspect.GetWidth() / 20;
        height = fullScreen ? kScreenHeight : aspect.GetHeight() / 20;
        view_test::RecordingHost host(width, height);
        VQPlaybackView view(host, host.clock);
        host.view = &view;
        EXPECT_TRUE(view.Play(document.GetContent(), VQCurrentPlayerVersion().productVersion));
        host.clientWidth = width;
        host.clientHeight = height;
        view.OnSize(width, height);
        for (int i = 0; i < 300; ++i) {
            host.clock.AdvanceMilliseconds(10);
            view.OnTick();
        }
        gui_test::Picture picture;
        picture.width = width;
        picture.height = height;
        picture.rgb = view_test::ViewPicture(view, width, height);
        return picture;
    }
    // The Viewer's own picture of its view, once it has settled on the reference.
    bool ViewerShows(const gui_test::Picture& reference, size_t& differing) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
        while (std::chrono::steady_clock::now() < deadline) {
            int x = 0, y = 0, w = 0, h = 0;
            std::ifstream place(folder / "view-place");
            gui_test::Picture program;
            if (place >> x >> y >> w >> h && gui_test::ReadPpm(folder / "view-picture.ppm", program) &&
                program.width == w && program.height == h) {
                differing = gui_test::Compare(program, reference, kLevels).differingPixels;
                if (differing <= kPixels) {
                    // And the screen shows that picture where the view lies.
                    gui_test::Picture screen;
                    std::string error;
                    if (display->Screenshot(screen, error)) {
                        const gui_test::Picture shown = program.Crop(
                            0, 0, std::min(program.width, kScreenWidth - x), std::min(program.height, kScreenHeight - y));
                        if (gui_test::Compare(screen.Crop(x, y, shown.width, shown.height), shown, 0).differingPixels ==
                            0)
                            return true;
                    }
                }
            }
            gui_test::Pause(250);
        }
        return false;
    }
    std::string Title() const { return "Corvantide Studio " + VQCurrentStudioVersion().ProductMajorText(); }

    ShellTestFolder folder;
    std::unique_ptr<gui_test::Display> display;
};

}  // namespace

// The viewer file and the SWF with its page, each published through the menu and the save
// dialog; the viewer file then plays in the Viewer as the playback view draws it.
TEST_F(GuiPublishTest, TheSamplePublishedAsAViewerFileAndASwfPlaysInTheViewer) {
    const std::string talk = folder / "Talk.vqcs";
    MakePresentation(talk);
    std::filesystem::create_directories(folder / "out");
    auto studio = StartProgram({VQ_STUDIO_PATH, "--no-splash", talk}, "studio.log");
    const unsigned long window = display->WaitForWindow("^" + Title() + " - Talk\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();

    const std::string viewerFile = folder / "out/Talk show.vqcv";
    ASSERT_TRUE(PublishThroughMenu(window, 0, viewerFile)) << studio->Log();
    ASSERT_TRUE(WaitForFile(viewerFile)) << studio->Log();
    const std::string swf = folder / "out/Talk.swf";
    ASSERT_TRUE(PublishThroughMenu(window, 2, swf)) << studio->Log();
    ASSERT_TRUE(WaitForFile(folder / "out/Talk.html")) << studio->Log();
    const std::vector<uint8_t> movie = ReadAll(swf);
    ASSERT_GT(movie.size(), 8u);
    EXPECT_EQ(std::string(movie.begin(), movie.begin() + 3), "CWS");
    const std::vector<uint8_t> page = ReadAll(folder / "out/Talk.html");
    EXPECT_NE(std::string(page.begin(), page.end()).find("Talk.swf"), std::string::npos);
    // Nothing was left beside the outputs, and no message came up.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "out")) (void)entry, ++files;
    EXPECT_EQ(files, 3u);
    EXPECT_EQ(studio->Log().find("could not publish"), std::string::npos) << studio->Log();

    int32_t width = 0, height = 0;
    const gui_test::Picture reference = Reference(viewerFile, width, height);
    auto viewer = StartProgram({VQ_VIEWER_PATH, viewerFile}, "viewer.log");
    ASSERT_NE(display->WaitForWindow("^Talk show\\.vqcv - Corvantide Viewer$", kWait), 0u) << viewer->Log();
    size_t differing = 0;
    EXPECT_TRUE(ViewerShows(reference, differing)) << differing << " pixels differ";

    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
    EXPECT_EQ(studio->Log().find("Sanitizer"), std::string::npos) << studio->Log();
}

// The projector and the take-away published through the menu: the projector plays its
// own presentation as the playback view draws the viewer file of the same presentation,
// and the take-away opens in the Projector's take-away window.
TEST_F(GuiPublishTest, TheSamplePublishedAsAProjectorAndATakeAwayRunsByItself) {
    const std::string talk = folder / "Talk.vqcs";
    MakePresentation(talk);
    std::filesystem::create_directories(folder / "out");
    auto studio = StartProgram({VQ_STUDIO_PATH, "--no-splash", talk}, "studio.log");
    const unsigned long window = display->WaitForWindow("^" + Title() + " - Talk\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    const std::string viewerFile = folder / "out/Talk.vqcv";
    const std::string projector = folder / "out/Talk.exe";
    const std::string takeAway = folder / "out/Talk - Take Away.exe";
    ASSERT_TRUE(PublishThroughMenu(window, 0, viewerFile)) << studio->Log();
    ASSERT_TRUE(WaitForFile(viewerFile)) << studio->Log();
    ASSERT_TRUE(PublishThroughMenu(window, 1, projector)) << studio->Log();
    ASSERT_TRUE(WaitForFile(projector)) << studio->Log();
    ASSERT_TRUE(PublishThroughMenu(window, 3, takeAway)) << studio->Log();
    ASSERT_TRUE(WaitForFile(takeAway)) << studio->Log();
    EXPECT_EQ(studio->Log().find("could not publish"), std::string::npos) << studio->Log();
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();

    int32_t width = 0, height = 0;
    const gui_test::Picture reference = Reference(viewerFile, width, height);
    auto played = StartProgram({projector}, "projector.log");
    const unsigned long shown = display->WaitForWindow("^Talk - Corvantide Projector$", kWait);
    ASSERT_NE(shown, 0u) << played->Log();
    size_t differing = 0;
    EXPECT_TRUE(ViewerShows(reference, differing)) << differing << " pixels differ";
    EXPECT_TRUE(played->Running()) << played->Log();
    // The show fills the screen: the menus, off the window then, still answer their keys.
    ASSERT_TRUE(display->Key(shown, "alt+f x"));
    EXPECT_EQ(played->Wait(kWait), 0) << played->Log();

    // The take-away listens for its presenter: on free loopback ports of its own.
    ASSERT_NE(gui_test::UseLoopbackLivePorts(folder / "home"), 0);
    auto taken = StartProgram({takeAway}, "takeaway.log");
    const unsigned long takeAwayWindow =
        display->WaitForWindow("^Talk - Take Away - Corvantide Projector$", kWait);
    EXPECT_NE(takeAwayWindow, 0u) << taken->Log();
    if (takeAwayWindow) display->Key(takeAwayWindow, "alt+f x");
    EXPECT_EQ(taken->Wait(kWait), 0) << taken->Log();
}

// A publish into a read-only folder tells why in a message and leaves the earlier file
// there whole. The superuser writes into any folder, so the Studio runs in a mount
// namespace of its own where the folder is a read-only bind mount of itself.
TEST_F(GuiPublishTest, APublishIntoAReadOnlyFolderSaysWhyAndKeepsTheEarlierFile) {
    const std::string talk = folder / "Talk.vqcs";
    MakePresentation(talk);
    const std::string locked = folder / "locked";
    std::filesystem::create_directories(locked);
    const std::string earlier = locked + "/Talk.vqcv";
    std::ofstream(earlier, std::ios::binary) << "the earlier viewer file";
    const std::vector<uint8_t> before = ReadAll(earlier);
    std::string output;
    if (!display->Run({"unshare", "-m", "--propagation", "private", "true"}, output))
        GTEST_SKIP() << "no mount namespace can be made here";
    const std::string script = "mount --bind \"$1\" \"$1\" && mount -o remount,ro,bind \"$1\" \"$1\" && shift && "
                               "exec \"$@\"";
    auto studio = StartProgram(
        {"unshare", "-m", "--propagation", "private", "sh", "-c", script, "sh", locked, VQ_STUDIO_PATH, "--no-splash",
         talk},
        "studio.log");
    const unsigned long window = display->WaitForWindow("^" + Title() + " - Talk\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();

    ASSERT_TRUE(PublishThroughMenu(window, 0, earlier, true)) << studio->Log();
    const unsigned long message = display->WaitForWindow("^Corvantide Studio$", kWait);
    ASSERT_NE(message, 0u) << studio->Log();
    const std::string log = studio->Log();
    EXPECT_NE(log.find("could not publish the viewer file"), std::string::npos) << log;
    EXPECT_NE(log.find(earlier), std::string::npos) << log;
    ASSERT_TRUE(display->Key(message, "Return"));
    EXPECT_EQ(ReadAll(earlier), before);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(locked)) (void)entry, ++files;
    EXPECT_EQ(files, 1u);
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
}
