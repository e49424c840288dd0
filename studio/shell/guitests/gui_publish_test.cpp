// Publishing from the Studio as a user does it: the Publish menu's commands in the real
// program under a virtual X server, driven by xdotool, a path typed into the save dialog;
// the viewer file then played by the Viewer and its picture compared with the picture the
// document's own stage draws of the same scene without a window.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/undo/VQUndoManager.h"
#include "platform/settings/VQSettingsStore.h"
#include "player/headless/VQEngineSession.h"
#include "players/takeawaywindow/VQTakeAwayMoviePlayer.h"
#include "players/tests/gui_support.h"
#include "players/tests/gui_takeaway_support.h"
#include "players/tests/takeaway_window_support.h"
#include "presentation/studio/VQCPresentation.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/players/VQPlayerResources.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/publish/VQPublishDictionary.h"
#include "studio/document/publish/VQPublishPreview.h"
#include "studio/document/publish/sharing/tests/fake_sharing_service.h"
#include "studio/document/tests/stage_scene_picture.h"
#include "studio/shell/app/VQStudioSettings.h"
#include "studio/shell/app/VQStudioVersion.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/guitests/gui_studio_fixture.h"

namespace {

using namespace gui_studio;

constexpr int kLevels = 4;
constexpr size_t kPixels = 16;

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class GuiPublishTest : public StudioWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StudioWindowTest::SetUp());
        VQPlayerResources::Register();
    }
    std::unique_ptr<gui_test::Process> StartProgram(const std::vector<std::string>& argv, const std::string& log) {
        return StartInTestFolder(argv,
                                 {"VQ_TEST_VIEW_PLACE_FILE=" + folder / "view-place",
                                  "VQ_TEST_VIEW_PICTURE_FILE=" + folder / "view-picture.ppm",
                                  // The sharing page's browser engine in a virtual X server.
                                  "WEBKIT_DISABLE_COMPOSITING_MODE=1", "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1"},
                                 log);
    }
    // The sample presentation of the sample theme, saved at path, the theme installed in
    // the program's Themes folder; mode: the operating mode it opens in (0: as the theme
    // leaves it).
    // sharing: the title and description it keeps for sharing.
    void MakePresentation(const std::string& path, int32_t mode = 0,
                          const std::pair<std::u16string, std::u16string>& sharing = {}) {
        MakeSamplePresentation(path, [&](VQCPresentation& presentation) {
            if (mode) presentation.SetOperatingMode(mode);
            if (!sharing.first.empty()) presentation.SetTextB(VQString(sharing.first.c_str()));
            if (!sharing.second.empty()) presentation.SetTextC(VQString(sharing.second.c_str()));
        });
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
    // What the first scene is to look like: the document's own stage at that scene (the
    // sample's, as MakePresentation saved it), drawn without a window and without the
    // editor's overlays at the size the Viewer shows the stage; and where the stage shows
    // its sound actors, which a playing show hides.
    struct StageReference {
        gui_test::Picture picture;
        std::vector<VQRect> leftOut;
    };
    StageReference Reference(int32_t& width, int32_t& height) {
        VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                               VQBuiltinMovies::kType, 1);
        VQDocumentHost host;
        VQAppThemeDoc document(host);
        EXPECT_TRUE(document.LoadThemeFile(VQString::FromUtf8(folder / "program/Themes/sample.vqct"), true, true));
        StageReference reference;
        VQCPresentation* presentation = document.GetPresentation();
        if (!presentation) return reference;
        const VQPresentationAspect& aspect = presentation->GetAspect();
        const bool fullScreen = presentation->GetOptions() & VQPresentation::kOptionFullScreen;
        width = fullScreen ? kScreenWidth : aspect.GetWidth() / 20;
        height = fullScreen ? kScreenHeight : aspect.GetHeight() / 20;
        const stage_picture::ScenePicture stage =
            stage_picture::DrawStageScene(document, presentation->GetHeadPoint(), width, height);
        reference.picture.width = stage.width;
        reference.picture.height = stage.height;
        reference.picture.rgb = stage.rgb;
        reference.leftOut = stage.soundActors;
        return reference;
    }
    // The Viewer's own picture of its view, once it has settled on the reference.
    bool ViewerShows(const StageReference& reference, size_t& differing) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
        while (std::chrono::steady_clock::now() < deadline) {
            int x = 0, y = 0, w = 0, h = 0;
            std::ifstream place(folder / "view-place");
            gui_test::Picture program;
            if (place >> x >> y >> w >> h && gui_test::ReadPpm(folder / "view-picture.ppm", program) &&
                program.width == w && program.height == h) {
                // What the stage shows and the show hides does not count.
                gui_test::Picture expected = reference.picture;
                if (expected.width == program.width && expected.height == program.height)
                    for (const VQRect& r : reference.leftOut)
                        for (int32_t row = std::max(0, r.top); row <= std::min(r.bottom, program.height - 1); ++row)
                            for (int32_t column = std::max(0, r.left); column <= std::min(r.right, program.width - 1);
                                 ++column)
                                std::copy_n(program.At(column, row), 3,
                                            expected.rgb.data() + (size_t(row) * size_t(w) + size_t(column)) * 3);
                differing = gui_test::Compare(program, expected, kLevels).differingPixels;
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
    std::vector<int> Numbers(const std::string& key) const {
        std::vector<int> numbers;
        std::istringstream in(State()[key]);
        for (int number = 0; in >> number;) numbers.push_back(number);
        return numbers;
    }
    // Once the presentation is on its stage, the View menu's Publish step selects the
    // Publish category, and then the frame is made the whole screen wide (the Publish panel
    // shows its buttons rather than a collapsed panel). The step comes first: the frame
    // takes the step's workspace, its size among it.
    void GoToPublishCategory(unsigned long window, gui_test::Process& studio) {
        ASSERT_TRUE(gui_test::WaitUntil([&] { return State()["edit-mode"] == "11"; }, kWait)) << studio.Log();
        ASSERT_TRUE(display->Key(window, "alt+v b"));
        ASSERT_TRUE(gui_test::WaitUntil([&] { return State()["active"] == "Publish"; }, kWait))
            << State()["active"] << " " << State()["edit-mode"] << " " << State()["command"];
        // The frame places itself once it is on the screen: a size given before that is
        // given again.
        bool wide = false;
        for (int attempt = 0; attempt < 4 && !wide; ++attempt) {
            std::string output;
            ASSERT_TRUE(
                display->Run({"xdotool", "windowmove", std::to_string(window), "0", "0", "windowsize",
                              std::to_string(window), std::to_string(kScreenWidth), std::to_string(kScreenHeight - 40)},
                             output))
                << output;
            wide = gui_test::WaitUntil(
                [&] {
                    const std::vector<int> band = Numbers("band");
                    return band.size() == 4 && band[2] > kScreenWidth - 40;
                },
                kWait / 6);
        }
        ASSERT_TRUE(wide) << State()["band"];
    }
    // The theme's sample presentation's default take-away as a take-away window of this
    // size draws it without a display, once its movie has settled.
    gui_test::Picture PreviewReference(int32_t width, int32_t height) {
        VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                               VQBuiltinMovies::kType, 1);
        VQDocumentHost host;
        VQAppThemeDoc document(host);
        EXPECT_TRUE(document.LoadThemeFile(VQString::FromUtf8(folder / "program/Themes/sample.vqct"), true, true));
        takeaway_window_test::TestHost window;
        window.client = VQRect(0, 0, width, height);
        VQTakeAwayWindowModel model(window);
        VQString problem;
        EXPECT_TRUE(VQPublishPreview::LoadDefaultTakeAway(document.GetPublishContext(), model, &problem))
            << problem.ToUtf8();
        model.OnSize();
        for (int i = 0; i < 300; ++i) {
            window.now += 10;
            window.RunPosted(model);
            model.UpdateCommandUI();
            model.OnTimer();
        }
        gui_test::Picture picture;
        picture.width = width;
        picture.height = height;
        picture.rgb.resize(size_t(width) * size_t(height) * 3);
        const VQTakeAwayMoviePlayer* player = model.HasRendered() ? model.GetPlayer() : nullptr;
        EXPECT_NE(player, nullptr);
        VQCopyViewPixels(player ? &player->GetMainRasterizer() : nullptr, VQRect(0, 0, width, height),
                         picture.rgb.data(), size_t(width) * 3);
        model.Reset();
        return picture;
    }
};

}  // namespace

// The viewer file and the SWF with its page, each published through the menu and the save
// dialog; the viewer file then plays its first scene in the Viewer as the document's
// stage draws it.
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
    const StageReference reference = Reference(width, height);
    auto viewer = StartProgram({VQ_VIEWER_PATH, viewerFile}, "viewer.log");
    ASSERT_NE(display->WaitForWindow("^Talk show\\.vqcv - Corvantide Viewer$", kWait), 0u) << viewer->Log();
    size_t differing = 0;
    EXPECT_TRUE(ViewerShows(reference, differing)) << differing << " pixels differ";

    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
    EXPECT_EQ(studio->Log().find("Sanitizer"), std::string::npos) << studio->Log();
}

// The projector and the take-away published through the menu: the projector plays its
// own presentation's first scene as the document's stage draws it, and the take-away
// opens in the Projector's take-away window.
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
    const StageReference reference = Reference(width, height);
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

// "Preview and Publish eWayfold™" shows the theme view's publish page: a take-away window
// filling the page with the presentation's default take-away, as a take-away window draws
// it without a display; "Done" goes back to the stage. The caption's buttons are off while
// this step and the Print Options step are shown.
TEST_F(GuiPublishTest, ThePublishPreviewShowsTheDefaultTakeAwayAndDoneGoesBack) {
    const std::string talk = folder / "Talk.vqcs";
    MakePresentation(talk, 11);
    auto studio = StartProgram({VQ_STUDIO_PATH, "--no-splash", talk}, "studio.log");
    const unsigned long window = display->WaitForWindow("^" + Title() + " - Talk\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_NO_FATAL_FAILURE(GoToPublishCategory(window, *studio));
    std::string output;
    ASSERT_TRUE(ClickRibbon(VQPublishCommands::kWayfold));
    std::vector<int> place;
    ASSERT_TRUE(gui_test::WaitUntil(
        [&] {
            place = Numbers("publish-preview");
            return State()["theme-view-page"] == "2" && place.size() == 5 && place[4] == 1;
        },
        kWait))
        << State()["theme-view-page"] << " | " << State()["publish-preview"] << " | " << State()["command"];
    // The workspaces wait until the step is done.
    EXPECT_EQ(State()["caption-buttons-disabled"], "1");
    // The pointer off the window: no tooltip of the ribbon over the page.
    ASSERT_TRUE(display->Run(
        {"xdotool", "mousemove", std::to_string(kScreenWidth - 1), std::to_string(kScreenHeight - 1)}, output));
    const int x = place[0], y = place[1], width = place[2], height = place[3];
    ASSERT_GT(width, 100);
    ASSERT_GT(height, 100);
    const gui_test::Picture reference = PreviewReference(width, height);
    const gui_test::Picture expected =
        reference.Crop(0, 0, std::min(width, kScreenWidth - x), std::min(height, kScreenHeight - y));
    // The scene pictures are JPEG in the take-away: the Studio's stage renderer and a fresh
    // one here give edges that differ by a few levels, which their compression spreads.
    // A wrong page, layout, place or scene differs in tens of thousands of pixels.
    constexpr int kJpegLevels = 64;
    const size_t allowed = size_t(expected.width) * size_t(expected.height) / 1000;
    size_t differing = 0;
    const bool matches = gui_test::WaitUntil(
        [&] {
            gui_test::Picture screen;
            std::string error;
            if (!display->Screenshot(screen, error)) return false;
            differing = gui_test::Compare(screen.Crop(x, y, expected.width, expected.height), expected, kJpegLevels)
                            .differingPixels;
            return differing <= allowed;
        },
        kWait);
    EXPECT_TRUE(matches) << differing << " pixels differ";
    if (!matches && getenv("VQ_GUI_TEST_PICTURES")) {
        gui_test::Picture screen;
        std::string error;
        display->Screenshot(screen, error);
        const std::string base = std::string(getenv("VQ_GUI_TEST_PICTURES")) + "/publish-preview";
        gui_test::WritePpm(base + "-expected.ppm", expected);
        gui_test::WritePpm(base + "-screen.ppm", screen.Crop(x, y, expected.width, expected.height));
    }

    // Done: the stage again, the layout category gone.
    ASSERT_TRUE(gui_test::WaitUntil([&] { return State()["active"] == "eWayfold\u2122 Options@198"; }, kWait))
        << State()["active"];
    ASSERT_TRUE(ClickRibbon(VQPublishCommands::kWayfoldDone));
    EXPECT_TRUE(gui_test::WaitUntil(
        [&] { return State()["theme-view-page"] == "0" && State()["caption-buttons-disabled"] == "0"; }, kWait))
        << State()["theme-view-page"] << " " << State()["caption-buttons-disabled"];
    EXPECT_EQ(Numbers("publish-preview").at(4), 0);

    // Print Options likewise: the workspaces are off until its Done.
    ASSERT_TRUE(gui_test::WaitUntil([&] { return State()["active"] == "Publish"; }, kWait)) << State()["active"];
    ASSERT_TRUE(ClickRibbon(VQPublishCommands::kPrintOptions));
    ASSERT_TRUE(gui_test::WaitUntil(
        [&] { return State()["active"] == "Print Options@197" && State()["caption-buttons-disabled"] == "1"; }, kWait))
        << State()["active"] << " " << State()["caption-buttons-disabled"];
    ASSERT_TRUE(ClickRibbon(VQPublishCommands::kPrintOptionsDone));
    EXPECT_TRUE(gui_test::WaitUntil(
        [&] { return State()["active"] == "Publish" && State()["caption-buttons-disabled"] == "0"; }, kWait))
        << State()["active"] << " " << State()["caption-buttons-disabled"];

    ASSERT_TRUE(display->Key(window, "alt+f x"));
    // The step to Publish changed the presentation: it is saved.
    const unsigned long ask = display->WaitForWindow("^Corvantide Studio$", kWait);
    ASSERT_NE(ask, 0u) << studio->Log();
    ASSERT_TRUE(display->Key(ask, "Return"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
    EXPECT_EQ(studio->Log().find("Sanitizer"), std::string::npos) << studio->Log();
}

// Sharing from the Studio against a fake service on loopback (an HTTPS server and an FTPS
// server with a certificate made for the test, named in the Studio's settings): "Publish
// For Social Media" shows the sharing page with the caption's buttons off, Upload asks the
// terms of use, sends the SWF and its snapshot with progress and says the outcome, and
// "Done" goes back.
TEST_F(GuiPublishTest, ASharedPresentationGoesToTheServiceWithProgressAndDoneGoesBack) {
    sharing_test::FakeSharingService service({"--explicit", "--data-delay", "0.05"});
    ASSERT_TRUE(service.IsReady());
    const VQSharingService where = service.Service();
    {
        VQSettingsStore store(folder / "home/.config/velquar/corvantide-settings");
        VQStudioSettings studioSettings(store, VQCurrentStudioVersion());
        const VQString key = studioSettings.GetProfileKey() + u"\\Sharing";
        ASSERT_TRUE(store.SetText(key, u"ServiceUrl", VQString::FromUtf8(where.serviceUrl)));
        ASSERT_TRUE(store.SetText(key, u"UploadHosts", VQString(u"localhost")));
        ASSERT_TRUE(store.SetText(key, u"CAFile", VQString::FromUtf8(where.caFile)));
        ASSERT_TRUE(store.Save());
        VQSharingAccount account;
        account.uploadId = VQString(u"up-id");
        account.finishId = VQString(u"fin-id");
        account.cancelId = VQString(u"can-id");
        ASSERT_TRUE(account.Save(folder / "home/.config/velquar/corvantide-sharing-account"));
    }
    const std::string talk = folder / "Talk.vqcs";
    MakePresentation(talk, 11, {u"Our talk", u"What we said"});
    std::vector<std::string> argv = {VQ_STUDIO_PATH, "--no-splash", talk};
    auto studio = StartProgram(argv, "studio.log");
    const unsigned long window = display->WaitForWindow("^" + Title() + " - Talk\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_NO_FATAL_FAILURE(GoToPublishCategory(window, *studio));

    ASSERT_TRUE(ClickRibbon(VQPublishCommands::kSocialMedia))
        << gui_test::ReadFileText(folder / "state") << studio->Log();
    ASSERT_TRUE(gui_test::WaitUntil(
        [&] {
            std::map<std::string, std::string> state = State();
            return state["theme-view-page"] == "3" && state["active"] == "Social Media Sharing@201" &&
                   state["caption-buttons-disabled"] == "1";
        },
        kWait))
        << State()["theme-view-page"] << " " << State()["active"] << " " << studio->Log();
    EXPECT_EQ(State()["sharing-page"], where.serviceUrl + "/Customer/Manager.aspx");
    EXPECT_EQ(State()["sharing"], "1 0 -1");

    // Upload: the terms first (Yes), then the transfer.
    ASSERT_TRUE(ClickRibbon(VQPublishCommands::kSharingUpload));
    const unsigned long terms = display->WaitForWindow("^Terms of Use$", kWait);
    ASSERT_NE(terms, 0u) << studio->Log();
    for (int attempt = 0; attempt < 4 && display->WaitForWindow("^Terms of Use$", 1); ++attempt) {
        display->Key(terms, "Return");  // Yes, the dialog's default
        display->WaitForNoWindow("^Terms of Use$", kWait / 4);
    }
    ASSERT_TRUE(display->WaitForNoWindow("^Terms of Use$", 1)) << studio->Log();
    // The outcome is told; the step's commands are on again and the progress went to its end.
    const unsigned long told = display->WaitForWindow("^Corvantide Studio$", kWait);
    ASSERT_NE(told, 0u) << studio->Log();
    EXPECT_NE(studio->Log().find("uploaded for sharing"), std::string::npos) << studio->Log();
    EXPECT_EQ(State()["sharing"], "1 0 100");
    ASSERT_TRUE(display->Key(told, "Return"));
    EXPECT_TRUE(service.HasEventStarting("stor share-0001.swf")) << service.Events().size();
    EXPECT_TRUE(service.HasEventStarting("stor share-0001.png"));
    EXPECT_TRUE(service.HasEventStarting("request fin-id:"));
    const std::vector<uint8_t> swf = service.Stored("share-0001.swf");
    ASSERT_GT(swf.size(), 8u);
    EXPECT_EQ(std::string(swf.begin(), swf.begin() + 3), "CWS");

    // Done: the stage again, the caption's buttons on.
    ASSERT_TRUE(ClickRibbon(VQPublishCommands::kSharingDone));
    EXPECT_TRUE(gui_test::WaitUntil(
        [&] { return State()["theme-view-page"] == "0" && State()["caption-buttons-disabled"] == "0"; }, kWait))
        << State()["theme-view-page"];
    EXPECT_EQ(State()["sharing"], "0 0 100");

    ASSERT_TRUE(display->Key(window, "alt+f x"));
    const unsigned long ask = display->WaitForWindow("^Corvantide Studio$", kWait);
    ASSERT_NE(ask, 0u) << studio->Log();
    ASSERT_TRUE(display->Key(ask, "Return"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
    EXPECT_EQ(studio->Log().find("Sanitizer"), std::string::npos) << studio->Log();
}
