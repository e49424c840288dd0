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

#include <algorithm>
#include <csignal>

#include <filesystem>
#include <sstream>

#include "player/headless/VQEngineSession.h"
#include "player/text/VQRenderActionTextField.h"
#include "platform/resources/VQAppendedResources.h"
#include "players/launcher/VQLauncher.h"
#include "players/launcher/VQTakeAwayResources.h"
#include "players/takeaway/VQTakeAwayExecutable.h"
#include "players/takeawaywindow/VQTakeAwaySession.h"
#include "players/tests/gui_support.h"
#include "players/tests/gui_takeaway_support.h"
#include "players/tests/takeaway_test_support.h"
#include "players/tests/takeaway_window_support.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "resources/VQBuiltinMovies.h"

namespace {

constexpr int kWait = 90000;  // ms: a bound for a failure only; a loaded machine can take a minute to show a window
// The Projector's view is 640 x 480; the template's stage is 1200 x 900.
constexpr int kViewWidth = 640;
constexpr int kViewHeight = 480;
int ViewX(int stageX) { return stageX * kViewWidth / 1200; }
int ViewY(int stageY) { return stageY * kViewHeight / 900; }
// Where the template (root.as) puts the End button, in stage pixels.
constexpr int kEndButtonX = 600 + 2 * 100;
constexpr int kButtonRowY = 2 * 20 + (900 - 4 * 20 - 36 - 150) + 18;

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
    const std::string pictureFile = scratch / "view.ppm";
    environment.push_back(gui_test::ViewPictureEnvironment(pictureFile));
    // The take-away listens for its presenter on a free port of the loopback address, so
    // that tests and programs running beside it never meet it.
    ASSERT_NE(gui_test::UseLoopbackLivePorts(scratch.path + "/home"), 0);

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
        // The movie lays itself out on its first frame: its first settled picture.
        const std::string first = gui_test::WaitForNewViewPicture(pictureFile, "", kWait);
        ASSERT_FALSE(first.empty()) << run.Log();
        // End (the last snapshot shows), then a click into the notes area and the notes.
        ASSERT_TRUE(display.Run({"xdotool", "mousemove", std::to_string(x + ViewX(kEndButtonX)),
                                 std::to_string(viewTop + ViewY(kButtonRowY)), "click", "1"},
                                output));
        ASSERT_FALSE(gui_test::WaitForNewViewPicture(pictureFile, first, kWait).empty()) << run.Log();
        ASSERT_TRUE(gui_test::TypeTakeAwayNotes(display, window, "Costs 42"));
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
    const gui_test::KeptSnapshots kept = gui_test::ReadKeptSnapshots(takeAway);
    ASSERT_EQ(kept.notes.size(), 3u);
    EXPECT_EQ(kept.notes.back(), VQString(u"Costs 42"));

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
    // Told, the second copy shows its window beside the first.
    std::string windows;
    gui_test::WaitUntil(
        [&] {
            display.Run({"xdotool", "search", "--onlyvisible", "--name", "^My Talk - Take Away - Corvantide Projector$"},
                        windows);
            std::istringstream found(windows);
            int count = 0;
            for (unsigned long id = 0; found >> id;) ++count;
            return count == 2;
        },
        kWait);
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

// SIGTERM (a session ending, kill) closes the take-away as its close box does: without the
// mend the Projector died where it stood and the notes typed were lost.
TEST(GuiTakeAway, SigtermClosesTheTakeAwayAndKeepsItsNotes) {
    takeaway_test::ScratchFolder scratch;
    const std::string takeAway = scratch / "Talk - Take Away";
    ASSERT_TRUE(VQWriteTakeAwayExecutable(VQ_LAUNCHER_PATH, takeaway_test::ReadFileBytes(VQ_PROJECTOR_PATH),
                                          takeaway_window_test::MakeTakeAwayRecord(4, 3), takeAway));
    gui_test::Display display(1024, 768, scratch.path);
    ASSERT_TRUE(display.Ready()) << display.Error();
    std::vector<std::string> environment = display.Environment();
    const std::string pictureFile = scratch / "view.ppm";
    environment.push_back(gui_test::ViewPictureEnvironment(pictureFile));
    ASSERT_NE(gui_test::UseLoopbackLivePorts(scratch.path + "/home"), 0);

    gui_test::Process run({takeAway}, environment, scratch / "run.log");
    const unsigned long window = display.WaitForWindow("^Talk - Take Away - Corvantide Projector$", kWait);
    ASSERT_NE(window, 0u) << run.Log();
    ASSERT_FALSE(gui_test::WaitForNewViewPicture(pictureFile, "", kWait).empty()) << run.Log();
    ASSERT_TRUE(gui_test::TypeTakeAwayNotes(display, window, "Said at the end"));
    // The signal does not queue behind the keys.
    ASSERT_TRUE(gui_test::WaitForKeysTaken(display, window, kWait));
    ASSERT_TRUE(run.Signal(SIGTERM));
    EXPECT_EQ(run.Wait(kWait), 0) << run.Log();
    const gui_test::KeptSnapshots kept = gui_test::ReadKeptSnapshots(takeAway);
    EXPECT_NE(std::find(kept.notes.begin(), kept.notes.end(), VQString(u"Said at the end")), kept.notes.end())
        << kept.notes.size() << " snapshots";
}

// Without the mend a take-away whose record could not be read opened as an empty grey
// window and said why only on standard error.
TEST(GuiTakeAway, ADamagedTakeAwaySaysWhyInAMessageBox) {
    takeaway_test::ScratchFolder scratch;
    const std::string takeAway = scratch / "Damaged Talk";
    ASSERT_TRUE(VQWriteTakeAwayExecutable(VQ_LAUNCHER_PATH, takeaway_test::ReadFileBytes(VQ_PROJECTOR_PATH),
                                          takeaway_window_test::MakeTakeAwayRecord(4, 3), takeAway));
    // The record's first bytes are lost.
    ASSERT_TRUE(VQAppendedResources::Update(
        takeAway, takeAway,
        {VQAppendedResources::Put(VQTakeAwayResources::kType, VQTakeAwayResources::kRecordName,
                                  takeaway_test::Bytes(8, 0))}));
    const takeaway_test::Bytes before = takeaway_test::ReadFileBytes(takeAway);
    gui_test::Display display(1024, 768, scratch.path);
    ASSERT_TRUE(display.Ready()) << display.Error();
    ASSERT_NE(gui_test::UseLoopbackLivePorts(scratch.path + "/home"), 0);

    gui_test::Process run({takeAway}, display.Environment(), scratch / "run.log");
    const unsigned long message = display.WaitForWindow("^Damaged Talk$", kWait);
    ASSERT_NE(message, 0u) << run.Log();
    EXPECT_NE(run.Log().find("The take-away \"Damaged Talk\" is damaged"), std::string::npos) << run.Log();
    ASSERT_TRUE(display.Key(message, "Return"));
    ASSERT_TRUE(display.WaitForNoWindow("^Damaged Talk$", kWait));
    const unsigned long window = display.WaitForWindow("^Damaged Talk - Corvantide Projector$", kWait);
    ASSERT_NE(window, 0u) << run.Log();
    ASSERT_TRUE(display.Key(window, "alt+F4"));
    EXPECT_EQ(run.Wait(kWait), 0) << run.Log();
    // Nothing was written over the damaged take-away.
    EXPECT_EQ(takeaway_test::ReadFileBytes(takeAway), before);
}

// A record file kept after a take-away could not be updated is a take-away of its own.
// Without the mend the Projector refused to open it, and opened in take-away mode it was
// never written back, so the notes typed into it were lost.
TEST(GuiTakeAway, AKeptRecordFileOpensInTheProjectorAndKeepsTheNotesTypedIntoIt) {
    takeaway_test::ScratchFolder scratch;
    const std::string kept = scratch / "Kept Talk.vqce";
    ASSERT_TRUE(VQTakeAwayDocument::SaveRecordFile(kept, takeaway_window_test::MakeTakeAwayRecord(4, 3)));
    gui_test::Display display(1024, 768, scratch.path);
    ASSERT_TRUE(display.Ready()) << display.Error();
    ASSERT_NE(gui_test::UseLoopbackLivePorts(scratch.path + "/home"), 0);

    std::vector<std::string> environment = display.Environment();
    const std::string pictureFile = scratch / "view.ppm";
    environment.push_back(gui_test::ViewPictureEnvironment(pictureFile));
    gui_test::Process run({VQ_PROJECTOR_PATH, kept}, environment, scratch / "run.log");
    const unsigned long window = display.WaitForWindow("^Kept Talk - Corvantide Projector$", kWait);
    ASSERT_NE(window, 0u) << run.Log();
    // The movie lays itself out on its first frame: its first settled picture.
    ASSERT_FALSE(gui_test::WaitForNewViewPicture(pictureFile, "", kWait).empty()) << run.Log();
    ASSERT_TRUE(gui_test::TypeTakeAwayNotes(display, window, "Kept 7"));
    ASSERT_TRUE(display.Key(window, "alt+F4"));
    EXPECT_EQ(run.Wait(kWait), 0) << run.Log();
    const gui_test::KeptSnapshots snapshots = gui_test::ReadKeptSnapshots(kept);
    ASSERT_FALSE(snapshots.notes.empty());
    EXPECT_EQ(snapshots.notes.front(), VQString(u"Kept 7"));
}

// Without the mend a launcher that could not start its player said why only on standard
// error: started from a file manager, nothing at all appeared. On an X display without
// the desktop dialog tools it uses the X utilities' message window.
TEST(GuiTakeAway, ALauncherThatCannotStartSaysWhyOnTheScreen) {
    takeaway_test::ScratchFolder scratch;
    gui_test::Display display(1024, 768, scratch.path);
    ASSERT_TRUE(display.Ready()) << display.Error();
    std::vector<std::string> environment = display.Environment();
    environment.push_back("PATH=/usr/bin:/bin");
    // The launcher alone carries no player.
    gui_test::Process run({VQ_LAUNCHER_PATH}, environment, scratch / "run.log");
    const unsigned long message = display.WaitForWindow("^Corvantide Take-Away$", kWait);
    ASSERT_NE(message, 0u) << run.Log();
    EXPECT_EQ(run.Wait(500), -1);  // it waits for the user to read
    ASSERT_TRUE(display.Key(message, "Return"));
    EXPECT_EQ(run.Wait(kWait), 10 + int(VQLauncher::Status::noProgram)) << run.Log();
}

}  // namespace
