// Take-away mode in the real programs: a take-away executable made by the writer (the
// launcher, the Projector packed in, and a record made from the layout template with
// three snapshots), run as its audience runs it in a virtual X server. The Projector
// starts from memory on the take-away, shows the take-away window; a click on the
// window's End button and notes typed into its notes area are kept: closing writes the
// record back into the executable (through a new file renamed over it), and the
// take-away run again holds them. No file appears in the temporary folder or beside the
// take-away.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "player/headless/VQEngineSession.h"
#include "player/text/VQRenderActionTextField.h"
#include "players/takeaway/VQTakeAwayExecutable.h"
#include "platform/network/VQUdpSocket.h"
#include "platform/settings/VQSettingsStore.h"
#include "players/live/VQLiveListener.h"
#include "players/takeawaywindow/VQTakeAwaySession.h"
#include "players/view/VQPlayerStartup.h"
#include "players/tests/gui_support.h"
#include "players/tests/takeaway_test_support.h"
#include "players/tests/takeaway_window_support.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "resources/VQBuiltinMovies.h"

namespace {

constexpr int kWait = 20000;  // ms: generous for the sanitizer build on a loaded machine
// The Projector's view is 640 x 480; the template's stage is 1200 x 900.
constexpr int kViewWidth = 640;
constexpr int kViewHeight = 480;
int ViewX(int stageX) { return stageX * kViewWidth / 1200; }
int ViewY(int stageY) { return stageY * kViewHeight / 900; }
// Where the template (root.as) puts the End button and the notes area, in stage pixels.
constexpr int kEndButtonX = 600 + 2 * 100;
constexpr int kButtonRowY = 2 * 20 + (900 - 4 * 20 - 36 - 150) + 18;
constexpr int kNotesY = 900 - 20 - 60;

TEST(GuiTakeAway, ARunTakeAwayKeepsTheNotesTypedIntoItAndRunsAgainWithThem) {
    takeaway_test::ScratchFolder scratch;
    const std::string folder = scratch / "talks";
    const std::string temporary = scratch / "tmp";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(temporary.c_str(), 0755), 0);
    const std::string takeAway = folder + "/My Talk - Take Away";
    ASSERT_TRUE(VQWriteTakeAwayExecutable(VQ_LAUNCHER_PATH, takeaway_test::ReadFileBytes(VQ_PROJECTOR_PATH),
                                          takeaway_window_test::MakeTakeAwayRecord(4, 3), takeAway));

    gui_test::Display display(1024, 768, scratch.path);
    ASSERT_TRUE(display.Ready()) << display.Error();
    std::vector<std::string> environment = display.Environment();
    environment.push_back("TMPDIR=" + temporary);
    // The take-away listens for its presenter on a free port of the loopback address, so
    // that tests and programs running beside it never meet it.
    uint16_t port = 0, presenterPort = 0;
    {
        VQLiveListener probe, presenterProbe;
        ASSERT_TRUE(probe.Open(0));
        ASSERT_TRUE(presenterProbe.Open(0));
        port = probe.GetPort();
        presenterPort = presenterProbe.GetPort();
    }
    {
        VQSettingsStore settings(scratch.path + "/home/.config/velquar/corvantide-settings");
        const VQString section = VQPlayerSettingsSection(VQPlayerProgram::projector, VQCurrentPlayerVersion());
        settings.SetNumber(section, u"Live Audience Port", port);
        settings.SetNumber(section, u"Live Presenter Port", presenterPort);
        settings.SetNumber(section, u"Live Destination", VQUdpAddress::kLoopback);
        ASSERT_TRUE(settings.Save());
    }

    {
        gui_test::Process run({takeAway}, environment, scratch / "first.log");
        const unsigned long window = display.WaitForWindow("^My Talk - Take Away - Corvantide Projector$", kWait);
        ASSERT_NE(window, 0u) << run.Log();
        int x = 0, y = 0, width = 0, height = 0;
        ASSERT_TRUE(display.Geometry(window, x, y, width, height));
        // The view fills the window from its top (the menu bar lies outside what xdotool measures).
        const int viewTop = y;
        (void)width;
        (void)height;
        std::string output;
        gui_test::Pause(1000);  // the movie lays itself out on its first frame
        // End, then a click into the notes area and the notes.
        ASSERT_TRUE(display.Run({"xdotool", "mousemove", std::to_string(x + ViewX(kEndButtonX)),
                                 std::to_string(viewTop + ViewY(kButtonRowY)), "click", "1"},
                                output));
        gui_test::Pause(500);
        ASSERT_TRUE(display.Run({"xdotool", "mousemove", std::to_string(x + ViewX(600)),
                                 std::to_string(viewTop + ViewY(kNotesY)), "click", "1"},
                                output));
        gui_test::Pause(300);
        ASSERT_TRUE(display.Type(window, "Costs 42"));
        gui_test::Pause(300);
        // Closed by the window manager, as the user closes it.
        ASSERT_TRUE(display.Key(window, "alt+F4"));
        EXPECT_EQ(run.Wait(kWait), 0) << run.Log();
    }
    EXPECT_TRUE(takeaway_test::FolderEntries(temporary).empty());
    EXPECT_EQ(takeaway_test::FolderEntries(folder), std::vector<std::string>{"My Talk - Take Away"});
    struct stat st {};
    ASSERT_EQ(::stat(takeAway.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);

    // The record now holds the notes at the last snapshot.
    {
        VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                               VQBuiltinMovies::kType, 1);
        takeaway_window_test::TestHost host;
        VQTakeAwayWindowModel model{host};
        VQTakeAwaySession session{model};
        ASSERT_TRUE(session.Open(takeAway));
        ASSERT_NE(model.GetBasePoint(), nullptr);
        VQPresentationPlaybackPoint* last = model.GetBasePoint();
        int count = 1;
        for (; last->GetNext(); last = last->GetNext()) ++count;
        EXPECT_EQ(count, 3);
        EXPECT_EQ(takeaway_window_test::NotesText(last), VQString(u"Costs 42"));
    }

    // Run again: it opens with what was kept. A second copy run beside it is told that
    // the first one already listens for the presenter; both close cleanly (from the File
    // menu).
    gui_test::Process again({takeAway}, environment, scratch / "second.log");
    const unsigned long window = display.WaitForWindow("^My Talk - Take Away - Corvantide Projector$", kWait);
    ASSERT_NE(window, 0u) << again.Log();
    gui_test::Process beside({takeAway}, environment, scratch / "beside.log");
    const unsigned long told = display.WaitForWindow("^My Talk - Take Away$", kWait);
    ASSERT_NE(told, 0u) << beside.Log();
    ASSERT_TRUE(display.Key(told, "Return"));
    ASSERT_TRUE(display.WaitForNoWindow("^My Talk - Take Away$", kWait));
    gui_test::Pause(500);
    std::string windows;
    display.Run({"xdotool", "search", "--onlyvisible", "--name", "^My Talk - Take Away - Corvantide Projector$"},
                windows);
    std::istringstream ids(windows);
    int closed = 0;
    for (unsigned long id = 0; ids >> id; ++closed) {
        ASSERT_TRUE(display.Key(id, "alt+f"));
        ASSERT_TRUE(display.Key(id, "x"));
    }
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(again.Wait(kWait), 0) << again.Log();
    EXPECT_EQ(beside.Wait(kWait), 0) << beside.Log();
    EXPECT_TRUE(takeaway_test::FolderEntries(temporary).empty());
    EXPECT_EQ(takeaway_test::FolderEntries(folder), std::vector<std::string>{"My Talk - Take Away"});
}

}  // namespace
