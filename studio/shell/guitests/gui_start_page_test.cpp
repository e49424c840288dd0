// The start page in the running Studio (Xvfb, driven with xdotool): the recent documents
// written by the theme document, opening one from its button, saving and closing it, and
// a damaged copy on the list that shows its error and leaves the list usable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "foundation/image/VQMemoryDIB.h"
#include "platform/settings/VQSettingsStore.h"
#include "player/headless/VQEngineSession.h"
#include "players/tests/gui_support.h"
#include "resources/VQBuiltinMovies.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/shell/app/VQStudioVersion.h"
#include "studio/shell/startpage/VQRecentFileEntry.h"
#include "studio/shell/startpage/VQStartPageView.h"
#include "studio/shell/tests/shell_test_folder.h"

namespace {

constexpr int kWait = 90000;  // ms: a bound for a failure only

class GuiStartPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_unique<gui_test::Display>(1280, 800, folder.Path());
        ASSERT_TRUE(display->Ready()) << display->Error();
        VQBuiltinMovies::Register();
    }
    // The Studio with these arguments, started in workingFolder (empty: the test's own).
    std::unique_ptr<gui_test::Process> Start(const std::vector<std::string>& args = {},
                                             const std::string& workingFolder = {}) {
        std::vector<std::string> environment = display->Environment();
        environment.push_back("VQ_TEST_STUDIO_STATE_FILE=" + folder / "state");
        environment.push_back("VQ_STUDIO_PROGRAM_FOLDER=" + folder / "program");
        std::vector<std::string> argv{VQ_STUDIO_PATH, "--no-splash"};
        argv.insert(argv.end(), args.begin(), args.end());
        auto process = std::make_unique<gui_test::Process>(argv, environment, folder / "program.log", workingFolder);
        EXPECT_TRUE(process->Started());
        return process;
    }
    void MakePresentation(const std::string& path) {
        const std::string theme = folder / "program/Themes/sample.vqct";
        std::filesystem::create_directories(folder / "program/Themes");
        if (!std::filesystem::exists(theme))
            std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", theme);
        VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                               VQBuiltinMovies::kType, 1);
        VQDocumentHost host;
        VQAppThemeDoc document(host);
        ASSERT_TRUE(document.LoadThemeFile(VQString::FromUtf8(theme), true, true));
        const VQString target = VQString::FromUtf8(path);
        ASSERT_TRUE(document.DoSave(&target, true)) << document.GetLastError().ToUtf8();
    }
    // The recent documents' list in the settings the program reads.
    void WriteRecentFiles(const std::vector<std::string>& paths) {
        VQSettingsStore store(folder / "home/.config/velquar/corvantide-settings");
        std::vector<VQString> files;
        for (const std::string& path : paths) files.push_back(VQString::FromUtf8(path));
        const VQString key = VQString::FromUtf8("Software\\Velquar\\Corvantide\\" +
                                                VQCurrentStudioVersion().ProductMajorText() +
                                                "\\Studio\\Recent File List");
        ASSERT_TRUE(store.SetRecentFiles(key, files, 8));
        ASSERT_TRUE(store.Save());
    }
    std::map<std::string, std::string> State() const { return gui_test::ReadStateFile(folder / "state"); }
    bool WaitForState(const std::string& key, const std::string& value) {
        for (int i = 0; i < kWait / 100; ++i) {
            if (State()[key] == value) return true;
            gui_test::Pause(100);
        }
        return false;
    }
    // The entries the page shows: x, y, width, height in the view, "ok" or "error", path.
    struct Entry {
        int x = 0, y = 0, width = 0, height = 0;
        std::string status, path;
    };
    std::vector<Entry> Entries() const {
        std::vector<Entry> entries;
        std::ifstream in(folder / "state");
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("recent-entry ", 0) != 0) continue;
            Entry entry;
            std::istringstream fields(line.substr(13));
            fields >> entry.x >> entry.y >> entry.width >> entry.height >> entry.status;
            std::getline(fields >> std::ws, entry.path);
            entries.push_back(entry);
        }
        return entries;
    }
    bool Click(int x, int y) {
        std::string output;
        return display->Run({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"},
                            output);
    }
    void ViewPlace(int& x, int& y) { std::istringstream(State()["place"]) >> x >> y; }

    ShellTestFolder folder;
    std::unique_ptr<gui_test::Display> display;
};

}  // namespace

TEST_F(GuiStartPageTest, RecentDocumentsOpenFromThePageAndASavedOneComesFirst) {
    const std::string talk = folder / "Talk.vqcs", other = folder / "Other.vqcs", broken = folder / "Broken.vqcs";
    MakePresentation(talk);
    MakePresentation(other);
    // A damaged copy: the first half of a presentation.
    std::filesystem::copy_file(talk, broken);
    std::filesystem::resize_file(broken, std::filesystem::file_size(talk) / 2);
    WriteRecentFiles({other, broken, talk});

    auto studio = Start();
    const std::string title = "Corvantide Studio " + VQCurrentStudioVersion().ProductMajorText();
    const unsigned long window = display->WaitForWindow("^" + title + "$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("recent", "3")) << studio->Log();
    ASSERT_TRUE(WaitForState("frame", "startPage"));
    std::vector<Entry> entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].path, other);
    EXPECT_EQ(entries[1].status, "error");
    EXPECT_EQ(entries[2].status, "ok");

    // The snapshot on the screen is the document's own, as read without a display. The
    // frame is laid out again when the ribbon's band comes, so the page is looked at
    // until it shows what the latest state says.
    const VQRecentFileEntry expected = VQReadRecentFileEntry(talk);
    ASSERT_TRUE(expected.snapshot);
    const uint8_t* centre = expected.snapshot->GetRow(100) + 4 * 177;
    int viewX = 0, viewY = 0;
    bool shown = false;
    for (int attempt = 0; attempt < kWait / 250 && !shown; ++attempt) {
        if (attempt) gui_test::Pause(250);
        entries = Entries();
        ViewPlace(viewX, viewY);
        gui_test::Picture screen;
        std::string error;
        ASSERT_TRUE(display->Screenshot(screen, error)) << error;
        if (entries.size() != 3) continue;
        const VQLayoutRect snapshot =
            VQStartPageView::SnapshotRect({entries[2].x, entries[2].y, entries[2].width, entries[2].height});
        const int sx = viewX + snapshot.x + snapshot.width / 2, sy = viewY + snapshot.y + snapshot.height / 2;
        if (sx >= screen.width || sy >= screen.height) continue;
        const uint8_t* pixel = screen.At(sx, sy);
        // The face beside the snapshot, and the snapshot's own colour.
        const uint8_t* face = screen.At(viewX + entries[2].x + entries[2].width - 10, viewY + entries[2].y + 10);
        shown = std::abs(pixel[0] - centre[2]) <= 2 && std::abs(pixel[1] - centre[1]) <= 2 &&
                std::abs(pixel[2] - centre[0]) <= 2 && face[0] == 0xF4 && face[1] == 0xF4 && face[2] == 0xF4;
    }
    ASSERT_TRUE(shown) << studio->Log();

    // A click on a snapshot plays that document's preview there; one on another snapshot
    // plays that one instead, and a click on the playing one stops it.
    const auto clickSnapshot = [&](const Entry& entry) {
        const VQLayoutRect snapshot = VQStartPageView::SnapshotRect({entry.x, entry.y, entry.width, entry.height});
        std::string output;
        // Away first: a move with --sync to where the pointer is already waits for ever.
        return display->Run({"xdotool", "mousemove", "0", "0", "mousemove", "--sync",
                             std::to_string(viewX + snapshot.x + snapshot.width / 2),
                             std::to_string(viewY + snapshot.y + snapshot.height / 2), "click", "1"},
                            output);
    };
    EXPECT_EQ(State()["preview"], "-1");
    ASSERT_TRUE(clickSnapshot(entries[2]));
    ASSERT_TRUE(WaitForState("preview", "2")) << studio->Log();
    ASSERT_TRUE(clickSnapshot(entries[0]));
    ASSERT_TRUE(WaitForState("preview", "0")) << studio->Log();
    ASSERT_TRUE(clickSnapshot(entries[0]));
    ASSERT_TRUE(WaitForState("preview", "-1")) << studio->Log();
    EXPECT_EQ(State()["document"], "none");

    // The damaged copy says why, and the list stays usable.
    ASSERT_TRUE(Click(viewX + entries[1].x + entries[1].width - 20, viewY + entries[1].y + 20));
    const unsigned long message = display->WaitForWindow("^Corvantide Studio$", kWait);
    ASSERT_NE(message, 0u) << studio->Log();
    ASSERT_TRUE(display->Key(message, "Return"));
    ASSERT_TRUE(display->WaitForNoWindow("^Corvantide Studio$", kWait));
    ASSERT_TRUE(WaitForState("recent", "3")) << studio->Log();  // damaged, not gone: it stays

    // Talk opens from its button, is saved and closed: it comes first.
    ASSERT_TRUE(Click(viewX + entries[2].x + entries[2].width - 20, viewY + entries[2].y + 20));
    ASSERT_TRUE(WaitForState("document", "Talk.vqcs")) << studio->Log();
    // The document is told first; the workspace follows once the frame is laid out.
    ASSERT_TRUE(WaitForState("workspace", "1")) << studio->Log();
    ASSERT_TRUE(display->Key(window, "ctrl+s"));
    ASSERT_TRUE(WaitForState("command", "57603")) << studio->Log();
    ASSERT_TRUE(display->Key(window, "alt+f c"));
    ASSERT_TRUE(WaitForState("document", "none")) << studio->Log();
    ASSERT_TRUE(WaitForState("workspace", "0"));
    entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].path, talk);
    EXPECT_EQ(entries[0].status, "ok");

    // And opens again from the list.
    ASSERT_TRUE(Click(viewX + entries[0].x + entries[0].width - 20, viewY + entries[0].y + 20));
    ASSERT_TRUE(WaitForState("document", "Talk.vqcs")) << studio->Log();
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
    EXPECT_EQ(studio->Log().find("Sanitizer"), std::string::npos) << studio->Log();
}

// A document named relative to the folder the Studio starts in, then by another spelling
// of its path from another folder, is one entry of the start page under its absolute
// path, which opens from anywhere (it was listed twice, and the relative entry was taken
// for deleted once the Studio ran from elsewhere).
TEST_F(GuiStartPageTest, ADocumentNamedByARelativePathIsOneEntryUnderItsAbsolutePath) {
    std::filesystem::create_directories(folder / "docs");
    std::filesystem::create_directories(folder / "elsewhere");
    const std::string docs = std::filesystem::canonical(folder / "docs").string();
    const std::string talk = docs + "/Talk.vqcs";
    MakePresentation(talk);
    const std::string title = "Corvantide Studio " + VQCurrentStudioVersion().ProductMajorText();
    // Each run writes its state afresh.
    const auto openAndExit = [&](const std::string& named, const std::string& from) {
        std::filesystem::remove(folder / "state");
        auto studio = Start({named}, from);
        ASSERT_TRUE(WaitForState("document", "Talk.vqcs")) << studio->Log();
        const unsigned long window = display->WaitForWindow(" - Talk\\.vqcs$", kWait);
        ASSERT_NE(window, 0u) << studio->Log();
        ASSERT_TRUE(display->Key(window, "alt+f x"));
        ASSERT_EQ(studio->Wait(kWait), 0) << studio->Log();
    };
    ASSERT_NO_FATAL_FAILURE(openAndExit("Talk.vqcs", docs));
    ASSERT_NO_FATAL_FAILURE(openAndExit(docs + "/../docs/./Talk.vqcs", folder / "elsewhere"));

    std::filesystem::remove(folder / "state");
    auto studio = Start({}, folder / "elsewhere");
    const unsigned long window = display->WaitForWindow("^" + title + "$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("frame", "startPage"));
    ASSERT_TRUE(WaitForState("recent", "1")) << studio->Log();
    std::vector<Entry> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, talk);
    EXPECT_EQ(entries[0].status, "ok");
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
}
