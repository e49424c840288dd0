// The presentation's frame in the running Studio (Xvfb, driven with xdotool): a new
// presentation on the installed sample theme shows in the Authoring workspace with its
// title, its mode's panes around the stage, the stage as the headless renderer draws
// it; the steps switch the panes' arrangements, each kept per mode, through a save, a
// close, an open from the start page and a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "assets/theme/VQCAssetTheme.h"
#include "platform/settings/VQSettingsStore.h"
#include "player/headless/VQEngineSession.h"
#include "players/tests/gui_support.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/studio/VQCPresentation.h"
#include "render/raster/VQRasterizer.h"
#include "resources/VQBuiltinMovies.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/stage/VQStageEditor.h"
#include "studio/document/stage/VQStageHost.h"
#include "studio/document/theme/VQThemeFile.h"
#include "studio/shell/app/VQStudioSettings.h"
#include "studio/shell/app/VQStudioVersion.h"
#include "studio/shell/frame/VQEditModeWorkspaces.h"
#include "studio/shell/guitests/gui_studio_fixture.h"
#include "studio/shell/tests/shell_test_folder.h"
#include "studio/shell/themes/VQThemeIndex.h"
#include "studio/shell/themes/VQThemeTileLayout.h"

namespace {

using gui_studio::Numbers;

constexpr int kWait = 90000;  // ms: a bound for a failure only

class GuiThemeFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_unique<gui_test::Display>(1280, 800, folder.Path());
        ASSERT_TRUE(display->Ready()) << display->Error();
        VQBuiltinMovies::Register();
        std::filesystem::create_directories(folder / "program/Themes");
        std::filesystem::create_directories(folder / "home/Documents");
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct",
                                   folder / "program/Themes/sample.vqct");
    }
    // document: a file the Studio is handed on its command line (none when empty).
    // extraEnvironment: the tests' switches ("NAME=value").
    std::unique_ptr<gui_test::Process> Start(const std::string& document = std::string(),
                                             const std::vector<std::string>& extraEnvironment = {}) {
        std::vector<std::string> environment = display->Environment();
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        environment.push_back("VQ_TEST_STUDIO_STATE_FILE=" + folder / "state");
        environment.push_back("VQ_STUDIO_PROGRAM_FOLDER=" + folder / "program");
        std::vector<std::string> command{VQ_STUDIO_PATH, "--no-splash"};
        if (!document.empty()) command.push_back(document);
        auto process = std::make_unique<gui_test::Process>(command, environment, folder / "program.log");
        EXPECT_TRUE(process->Started());
        return process;
    }
    std::map<std::string, std::string> State() const { return gui_test::ReadStateFile(folder / "state"); }
    bool WaitFor(const std::function<bool(std::map<std::string, std::string>&)>& done) {
        for (int i = 0; i < kWait / 100; ++i) {
            std::map<std::string, std::string> state = State();
            if (done(state)) return true;
            gui_test::Pause(100);
        }
        return false;
    }
    bool WaitForState(const std::string& key, const std::string& value) {
        return WaitFor([&](std::map<std::string, std::string>& state) { return state[key] == value; });
    }
    // Which of the four panes show: "gallery currentAct acts sequencer" as 0 and 1.
    static std::string Panes(std::map<std::string, std::string>& state) {
        std::string shown;
        for (const char* pane : {"gallery", "currentAct", "acts", "sequencer"}) {
            int visible = 0, x = 0, y = 0, width = 0, height = 0;
            std::istringstream(state[std::string("pane-") + pane]) >> visible >> x >> y >> width >> height;
            // A pane counts as shown once it has a place on the screen.
            shown += visible && width > 0 && height > 0 ? '1' : '0';
        }
        return shown;
    }
    bool WaitForPanes(const std::string& workspace, const std::string& panes) {
        return WaitFor([&](std::map<std::string, std::string>& state) {
            return state["edit-workspace"] == workspace && Panes(state) == panes;
        });
    }
    bool Click(int x, int y) {
        std::string output;
        // Away first: a move with --sync to where the pointer is already waits for ever.
        return display->Run({"xdotool", "mousemove", "0", "0", "mousemove", "--sync", std::to_string(x),
                             std::to_string(y), "click", "1"},
                            output);
    }
    // A second installed theme: the sample's content under its own theme id and name.
    void InstallSecondTheme(const std::string& path, const std::string& name) {
        VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                               VQBuiltinMovies::kType, 1);
        VQDocumentContents contents;
        VQThemeFile::Read(VQString::FromUtf8(folder / "program/Themes/sample.vqct"), true, contents);
        ASSERT_TRUE(contents.theme);
        uint8_t id[VQUniqueID::kSize];
        contents.theme->GetThemeId().GetBytes(id, VQUniqueID::kSize);
        id[0] ^= 0x5A;
        contents.theme->SetThemeId(id, VQUniqueID::kSize);
        contents.theme->SetName(VQString::FromUtf8(name).c_str());
        ASSERT_TRUE(
            VQThemeFile::Write(VQString::FromUtf8(path), *contents.theme, contents.library, contents.presentation));
        ThemeInfoRecord written, sample;
        ASSERT_TRUE(VQThemeIndex::ReadThemeInfo(path, written));
        ASSERT_TRUE(VQThemeIndex::ReadThemeInfo(folder / "program/Themes/sample.vqct", sample));
        ASSERT_FALSE(written.themeId == sample.themeId);
    }
    // The installed themes' tiles: x, y, width, height in the page, "current" or "other", path.
    struct Tile {
        int x = 0, y = 0, width = 0, height = 0;
        std::string status, path;
    };
    std::vector<Tile> Tiles() const {
        std::vector<Tile> tiles;
        std::ifstream in(folder / "state");
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("theme-tile ", 0) != 0) continue;
            Tile tile;
            std::istringstream fields(line.substr(11));
            fields >> tile.x >> tile.y >> tile.width >> tile.height >> tile.status;
            std::getline(fields >> std::ws, tile.path);
            tiles.push_back(tile);
        }
        return tiles;
    }
    // Clicks a tile's Apply Theme button.
    // Clicks a tile's Apply Theme button, in the middle of the part of it in view (the
    // docked panes leave the list less than two tiles' height).
    bool ClickApply(const Tile& tile) {
        std::map<std::string, std::string> state = State();
        int placeX = 0, placeY = 0, centreX = 0, centreY = 0, centreWidth = 0, centreHeight = 0;
        std::istringstream(state["place"]) >> placeX >> placeY;
        std::istringstream(state["frame-centre"]) >> centreX >> centreY >> centreWidth >> centreHeight;
        const VQLayoutRect apply = VQThemeTileLayout::ApplyButtonRect(tile.width, tile.height);
        const int top = tile.y + apply.y, bottom = std::min(tile.y + apply.y + apply.height, centreHeight);
        return Click(placeX + centreX + tile.x + apply.x + apply.width / 2, placeY + centreY + (top + bottom) / 2);
    }
    // Enough of a tile's Apply Theme button is in view to be clicked.
    static bool ApplyInView(const Tile& tile, int centreHeight) {
        const VQLayoutRect apply = VQThemeTileLayout::ApplyButtonRect(tile.width, tile.height);
        return tile.y + apply.y >= 0 && tile.y + apply.y + 12 <= centreHeight;
    }
    void CloseSavingChanges(std::unique_ptr<gui_test::Process>& studio) {
        const unsigned long window = display->WaitForWindow(TitlePattern(" - Choosing\\.vqcs"), kWait);
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(display->Key(window, "alt+f x"));
        const unsigned long ask = display->WaitForWindow("^Corvantide Studio$", kWait);
        ASSERT_NE(ask, 0u) << studio->Log();
        ASSERT_TRUE(display->Key(ask, "Return"));
        EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
        EXPECT_EQ(studio->Log().find("Sanitizer"), std::string::npos) << studio->Log();
    }
    std::vector<Tile> StartOnTheThemeSelection(const std::string& second, std::unique_ptr<gui_test::Process>& studio);
    // A presentation of the installed sample theme saved at path in an operating mode.
    void SaveSamplePresentation(const std::string& path, int32_t mode) {
        VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                               VQBuiltinMovies::kType, 1);
        VQDocumentHost host;
        VQAppThemeDoc document(host);
        ASSERT_TRUE(document.LoadThemeFile(VQString::FromUtf8(folder / "program/Themes/sample.vqct"), true, true));
        if (mode != document.GetPresentation()->GetOperatingMode()) {
            ASSERT_TRUE(document.GetPresentation()->SetOperatingMode(mode));
        }
        const VQString target = VQString::FromUtf8(path);
        ASSERT_TRUE(document.DoSave(&target, true)) << document.GetLastError().ToUtf8();
    }
    std::string Title() const { return "Corvantide Studio " + VQCurrentStudioVersion().ProductMajorText(); }
    // The frame's window name as a pattern: the title and what follows it, to the end.
    std::string TitlePattern(const std::string& after = {}) const {
        std::string pattern = "^";
        pattern += Title();
        pattern += after;
        pattern += '$';
        return pattern;
    }

    ShellTestFolder folder;
    std::unique_ptr<gui_test::Display> display;
};

// The stage of a saved presentation as the document's renderer draws it without a display,
// in a stage of width x height pixels: B, G, R, A rows.
struct StagePicture {
    int width = 0, height = 0;
    std::vector<uint8_t> bgra;
};
StagePicture DrawStage(const std::string& path, int width, int height) {
    VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId, VQBuiltinMovies::kType,
                           1);
    VQDocumentHost host;
    VQAppThemeDoc document(host);
    StagePicture picture;
    if (!document.LoadThemeFile(VQString::FromUtf8(path), true, true) || !document.GetRenderer()) return picture;
    // A new presentation is edited at once.
    document.GetPresentation()->SetOperatingMode(11);
    // The stage editor puts the current scene on the stage, as the Studio's does.
    VQStageHost stageHost;
    VQStageEditor editor(document, stageHost);
    editor.RefreshStage(false);
    VQPresentationRenderer& renderer = *document.GetRenderer();
    renderer.SetViewRect(VQRect(0, 0, width, height), true);
    const VQRasterizer& raster = renderer.GetMainRasterizer();
    picture.width = width;
    picture.height = height;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = raster.GetTargetRow(y);
        picture.bgra.insert(picture.bgra.end(), row, row + size_t(width) * 4);
    }
    return picture;
}

}  // namespace

TEST_F(GuiThemeFrameTest, ANewPresentationShowsItsModesPanesAndTheirArrangementsComeBack) {
    auto studio = Start();
    const unsigned long window = display->WaitForWindow(TitlePattern(), kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("frame", "startPage")) << studio->Log();

    // New Presentation on the one installed theme: Authoring, titled, in the presentation
    // mode with the gallery, the current act and the sequencer.
    ASSERT_TRUE(display->Key(window, "alt+f n"));
    ASSERT_NE(display->WaitForWindow(TitlePattern(" - Untitled"), kWait), 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("workspace", "1")) << studio->Log();
    ASSERT_TRUE(WaitForState("edit-mode", "11")) << studio->Log();
    ASSERT_TRUE(WaitForPanes("216", "1101")) << State()["pane-gallery"] << studio->Log();

    // The stage editor in the view's stage page shows the presentation as the renderer
    // draws it without a display, once the docking frame has placed its panes.
    int differing = 49;
    for (int attempt = 0; attempt < kWait / 250 && differing > 3; ++attempt) {
        if (attempt > 0) gui_test::Pause(250);
        std::map<std::string, std::string> state = State();
        int viewX = 0, viewY = 0, paneX = 0, paneY = 0, stageX = 0, stageY = 0, stageRight = 0, stageBottom = 0;
        if (state["stage-place"].empty()) continue;
        std::istringstream(state["place"]) >> viewX >> viewY;
        std::istringstream(state["stage-place"]) >> paneX >> paneY;
        std::istringstream(state["stage-rect"]) >> stageX >> stageY >> stageRight >> stageBottom;
        const int stageWidth = stageRight - stageX, stageHeight = stageBottom - stageY;
        if (stageWidth <= 100 || stageHeight <= 100) continue;
        const StagePicture expected = DrawStage(folder / "program/Themes/sample.vqct", stageWidth, stageHeight);
        ASSERT_EQ(expected.width, stageWidth);
        gui_test::Picture screen;
        std::string error;
        ASSERT_TRUE(display->Screenshot(screen, error)) << error;
        differing = 0;
        for (int gy = 1; gy < 8; ++gy)
            for (int gx = 1; gx < 8; ++gx) {
                const int x = stageWidth * gx / 8, y = stageHeight * gy / 8;
                const uint8_t* want = expected.bgra.data() + (size_t(y) * size_t(stageWidth) + size_t(x)) * 4;
                const uint8_t* got = screen.At(viewX + paneX + stageX + x, viewY + paneY + stageY + y);
                if (std::abs(got[0] - want[2]) > 3 || std::abs(got[1] - want[1]) > 3 || std::abs(got[2] - want[0]) > 3)
                    ++differing;
            }
    }
    EXPECT_LE(differing, 3) << "of 49 sampled stage pixels";

    // Publishing shows no pane; the switch is one undo step, and undoing it brings the
    // presentation mode back with its panes.
    ASSERT_TRUE(display->Key(window, "alt+v b"));
    ASSERT_TRUE(WaitForPanes("217", "0000")) << studio->Log();
    ASSERT_TRUE(WaitFor([](std::map<std::string, std::string>& s) {
        return s["stage-undo"].find(" Operating Mode") != std::string::npos;
    })) << State()["stage-undo"];
    ASSERT_TRUE(display->Key(window, "alt+e u"));
    ASSERT_TRUE(WaitForPanes("216", "1101")) << studio->Log();
    ASSERT_TRUE(WaitForState("edit-mode", "11")) << studio->Log();
    // The acts shown in the presentation mode stay with that mode's arrangement.
    ASSERT_TRUE(display->Key(window, "alt+v s"));
    ASSERT_TRUE(WaitForPanes("216", "1111")) << studio->Log();
    ASSERT_TRUE(display->Key(window, "alt+v b"));
    ASSERT_TRUE(WaitForPanes("217", "0000")) << studio->Log();
    ASSERT_TRUE(display->Key(window, "alt+v o"));
    ASSERT_TRUE(WaitForPanes("216", "1111")) << studio->Log();

    // Saved and closed, it is first on the start page and opens from there as it was.
    ASSERT_TRUE(display->Key(window, "alt+f a"));
    const unsigned long dialog = display->WaitForWindow("^Save As$", kWait);
    ASSERT_NE(dialog, 0u) << studio->Log();
    ASSERT_TRUE(display->Key(dialog, "Return"));
    ASSERT_NE(display->WaitForWindow(TitlePattern(" - Untitled\\.vqcs"), kWait), 0u) << studio->Log();
    ASSERT_TRUE(display->Key(window, "alt+f c"));
    ASSERT_TRUE(WaitForState("document", "none")) << studio->Log();
    ASSERT_TRUE(WaitForState("frame", "startPage"));
    const std::string saved = folder / "home/Documents/Untitled.vqcs";
    ASSERT_TRUE(WaitFor([&](std::map<std::string, std::string>& s) {
        return s["recent"] == "1" && s["recent-entry"].find(" ok " + saved) != std::string::npos;
    })) << State()["recent-entry"];
    // The page is laid out again when the ribbon's band comes: its buttons are clicked
    // once they have their full height.
    const auto openFirst = [&] {
        EXPECT_TRUE(WaitFor([](std::map<std::string, std::string>& s) {
            int x = 0, y = 0, width = 0, height = 0;
            std::istringstream(s["recent-entry"]) >> x >> y >> width >> height;
            return height == 200;
        })) << State()["recent-entry"];
        std::map<std::string, std::string> s = State();
        int x = 0, y = 0, width = 0, height = 0, placeX = 0, placeY = 0;
        std::istringstream(s["recent-entry"]) >> x >> y >> width >> height;
        std::istringstream(s["place"]) >> placeX >> placeY;
        return Click(placeX + x + width - 20, placeY + y + 20);
    };
    ASSERT_TRUE(openFirst());
    ASSERT_TRUE(WaitForState("document", "Untitled.vqcs")) << studio->Log();
    ASSERT_TRUE(WaitForPanes("216", "1111")) << studio->Log();
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    ASSERT_EQ(studio->Wait(kWait), 0) << studio->Log();

    // After a restart the arrangement is the one left.
    std::filesystem::remove(folder / "state");
    studio = Start();
    ASSERT_NE(display->WaitForWindow(TitlePattern(), kWait), 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("frame", "startPage")) << studio->Log();
    ASSERT_TRUE(WaitForState("recent", "1")) << studio->Log();
    ASSERT_TRUE(openFirst()) << State()["recent-entry"] << " at " << State()["place"];
    ASSERT_TRUE(WaitForState("document", "Untitled.vqcs")) << studio->Log();
    ASSERT_TRUE(WaitForPanes("216", "1111")) << studio->Log();
    const unsigned long again = display->WaitForWindow(TitlePattern(" - Untitled\\.vqcs"), kWait);
    ASSERT_NE(again, 0u);
    ASSERT_TRUE(display->Key(again, "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
    EXPECT_EQ(studio->Log().find("Sanitizer"), std::string::npos) << studio->Log();
}

// A presentation saved on the theme selection step, opened with a second theme installed
// beside the sample: the theme selection page shows both tiles, the sample's as the
// current one. Gives the tiles once the second one's Apply button is in the frame's
// middle (the page is laid out again when the ribbon's band comes).
std::vector<GuiThemeFrameTest::Tile> GuiThemeFrameTest::StartOnTheThemeSelection(
    const std::string& second, std::unique_ptr<gui_test::Process>& studio) {
    InstallSecondTheme(second, "Second");
    SaveSamplePresentation(folder / "home/Documents/Choosing.vqcs", VQCPresentation::kModeSelectTheme);
    studio = Start(folder / "home/Documents/Choosing.vqcs");
    std::vector<Tile> tiles;
    if (!display->WaitForWindow(TitlePattern(" - Choosing\\.vqcs"), kWait)) return tiles;
    const bool shown = WaitFor([&](std::map<std::string, std::string>& s) {
        int x = 0, y = 0, width = 0, height = 0;
        std::istringstream(s["frame-centre"]) >> x >> y >> width >> height;
        tiles = Tiles();
        return s["theme-view-page"] == "1" && tiles.size() == 2 && tiles[1].path == second &&
               ApplyInView(tiles[1], height);
    });
    EXPECT_TRUE(shown) << "frame-centre " << State()["frame-centre"] << ", page " << State()["theme-view-page"]
                       << ", tiles " << tiles.size();
    return tiles;
}

TEST_F(GuiThemeFrameTest, TheSequencerDocksAQuarterOfTheFramesHeightAtMost300) {
    auto studio = Start();
    const unsigned long window = display->WaitForWindow(TitlePattern(), kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForState("frame", "startPage")) << studio->Log();
    ASSERT_TRUE(display->Key(window, "alt+f n"));
    ASSERT_TRUE(WaitForPanes("216", "1101")) << State()["pane-sequencer"] << studio->Log();
    // The sequencer across the bottom: min(height / 4, 300) high for the room the panes
    // were first laid out in, the whole width.
    std::map<std::string, std::string> state;
    const bool laidOut = WaitFor([&](std::map<std::string, std::string>& now) {
        int visible = 0, x = 0, y = 0, width = 0, height = 0, firstWidth = 0, firstHeight = 0;
        std::istringstream(now["pane-sequencer"]) >> visible >> x >> y >> width >> height;
        std::istringstream(now["frame-first-layout"]) >> firstWidth >> firstHeight;
        state = now;
        return visible && firstHeight > 100 && std::abs(height - std::min(firstHeight / 4, 300)) <= 4;
    });
    EXPECT_TRUE(laidOut) << "sequencer " << state["pane-sequencer"] << " first layout " << state["frame-first-layout"]
                         << " dock " << state["frame-dock"] << studio->Log();
}

// A fresh start (no settings) on a presentation named on the command line: its frame is
// made before the window has its size, and lays its panes out again once it has. The
// sequencer then docks a quarter of the settled room's height (at most 300) across it,
// the gallery a third of its width (at most 410); before, it kept the 40 pixels of the
// start-up guess, and saved them as each workspace's default.
TEST_F(GuiThemeFrameTest, AFreshStartOnAPresentationLaysThePanesOutForTheSettledFrame) {
    const std::string talk = folder / "home/Documents/Talk.vqcs";
    ASSERT_NO_FATAL_FAILURE(SaveSamplePresentation(talk, VQCPresentation::kModePresentation));
    auto studio = Start(talk);
    ASSERT_NE(display->WaitForWindow("^" + Title() + " - Talk\\.vqcs$", kWait), 0u) << studio->Log();
    std::map<std::string, std::string> state;
    const bool laidOut = WaitFor([&](std::map<std::string, std::string>& now) {
        state = now;
        return now["layout-final"] == "1" && now["edit-workspace"] == "216" && Panes(now) == "1101";
    });
    ASSERT_TRUE(laidOut) << state["layout-final"] << " " << state["edit-workspace"] << " " << Panes(state)
                         << studio->Log();
    const std::vector<int> first = Numbers(state["frame-first-layout"]), dock = Numbers(state["frame-dock"]);
    const std::vector<int> sequencer = Numbers(state["pane-sequencer"]), gallery = Numbers(state["pane-gallery"]);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(sequencer.size(), 5u);
    ASSERT_EQ(gallery.size(), 5u);
    // Laid out for the room the frame keeps (a 1,000 x 700 window).
    EXPECT_EQ(first, dock) << "the panes were laid out for another room than the frame's";
    EXPECT_GE(first[1], 400);
    EXPECT_GE(sequencer[4], 120) << state["pane-sequencer"];
    EXPECT_LE(std::abs(sequencer[4] - std::min(first[1] / 4, 300)), 4) << state["pane-sequencer"];
    // Across the frame; the gallery's dock (its window after the gripper) a third of it.
    EXPECT_GE(sequencer[1] + sequencer[3], first[0] - 4) << state["pane-sequencer"];
    EXPECT_LE(std::abs(gallery[1] + gallery[3] - std::min(first[0] / 3, 410)), 4) << state["pane-gallery"];

    // The defaults saved for the next start are those of the settled room.
    const unsigned long window = display->WaitForWindow("^" + Title() + " - Talk\\.vqcs$", kWait);
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    ASSERT_EQ(studio->Wait(kWait), 0) << studio->Log();
    EXPECT_EQ(studio->Log().find("Sanitizer"), std::string::npos) << studio->Log();
    std::filesystem::remove(folder / "state");
    studio = Start(talk);
    ASSERT_TRUE(WaitFor([&](std::map<std::string, std::string>& now) {
        state = now;
        return now["layout-final"] == "1" && Panes(now) == "1101";
    })) << studio->Log();
    EXPECT_EQ(Numbers(state["pane-sequencer"]).at(4), sequencer[4]) << state["pane-sequencer"];
    ASSERT_TRUE(display->Key(display->WaitForWindow("^" + Title() + " - Talk\\.vqcs$", kWait), "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
}

// An arrangement the author left (here the acts shown and the sequencer 60 pixels taller
// than its default) comes back as it was saved, even though the frame that loads it is
// made before the window has its size and lays its panes out again when it has.
TEST_F(GuiThemeFrameTest, AnArrangementFromTheSettingsIsKeptWhenTheFrameSettles) {
    const std::string talk = folder / "home/Documents/Talk.vqcs";
    ASSERT_NO_FATAL_FAILURE(SaveSamplePresentation(talk, VQCPresentation::kModePresentation));
    auto studio = Start(talk);
    const unsigned long window = display->WaitForWindow("^" + Title() + " - Talk\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitFor([](std::map<std::string, std::string>& now) {
        return now["layout-final"] == "1" && Panes(now) == "1101";
    })) << studio->Log();
    ASSERT_TRUE(display->Key(window, "alt+v s"));
    ASSERT_TRUE(WaitForPanes("216", "1111")) << studio->Log();
    const int sequencerHeight = Numbers(State()["pane-sequencer"]).at(4);
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    ASSERT_EQ(studio->Wait(kWait), 0) << studio->Log();

    // The author's sequencer: its dock 60 pixels taller in the saved arrangement.
    {
        VQSettingsStore store(folder / "home/.config/velquar/corvantide-settings");
        ASSERT_EQ(store.Load(), VQSettingsStore::LoadResult::loaded);
        VQStudioSettings studioSettings(store, VQCurrentStudioVersion());
        VQEditModeWorkspaces workspaces(store, studioSettings.GetProfileKey());
        std::optional<std::string> layout = workspaces.LoadLayout(VQEditModeWorkspaces::kPresentation);
        ASSERT_TRUE(layout);
        // The bottom dock (direction 3) of the docking manager's text.
        const std::string entry = "dock_size(3,0,0)=";
        const size_t at = layout->find(entry);
        ASSERT_NE(at, std::string::npos) << *layout;
        const size_t end = layout->find('|', at);
        const int size = std::stoi(layout->substr(at + entry.size(), end - at - entry.size()));
        layout->replace(at, end - at, entry + std::to_string(size + 60));
        workspaces.SaveLayout(VQEditModeWorkspaces::kPresentation, *layout);
        ASSERT_TRUE(store.Save());
    }
    std::filesystem::remove(folder / "state");
    studio = Start(talk);
    std::map<std::string, std::string> state;
    const bool laidOut = WaitFor([&](std::map<std::string, std::string>& now) {
        state = now;
        return now["layout-final"] == "1" && Panes(now) == "1111";
    });
    ASSERT_TRUE(laidOut) << Panes(state) << studio->Log();
    EXPECT_EQ(Numbers(state["pane-sequencer"]).at(4), sequencerHeight + 60) << state["pane-sequencer"];
    ASSERT_TRUE(display->Key(display->WaitForWindow("^" + Title() + " - Talk\\.vqcs$", kWait), "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
    EXPECT_EQ(studio->Log().find("Sanitizer"), std::string::npos) << studio->Log();
}

// The acts' pane shown before the window had its lasting size (a document named on the
// command line opens first, its panes laid out for a guess of the room): once the view
// settles the frame lays its panes out again for the lasting room, and the acts stay
// shown, as wide as the gallery they dock with. Before, the new layout hid them again,
// and a pane shown in the guessed room had a third of the guess's width.
TEST_F(GuiThemeFrameTest, APaneShownBeforeTheFrameSettlesStaysShownAtTheSettledWidth) {
    const std::string talk = folder / "home/Documents/Talk.vqcs";
    ASSERT_NO_FATAL_FAILURE(SaveSamplePresentation(talk, VQCPresentation::kModePresentation));
    // The test says when the view has settled.
    const std::string gate = folder / "settle-gate";
    auto studio = Start(talk, {"VQ_TEST_SETTLE_GATE=" + gate});
    const unsigned long window = display->WaitForWindow("^" + Title() + " - Talk\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    ASSERT_TRUE(WaitForPanes("216", "1101")) << studio->Log();
    ASSERT_TRUE(display->Key(window, "alt+v s"));
    std::map<std::string, std::string> state;
    ASSERT_TRUE(WaitFor([&](std::map<std::string, std::string>& now) {
        state = now;
        return Panes(now) == "1111";
    })) << Panes(state)
        << studio->Log();
    ASSERT_EQ(state["layout-final"], "0");

    std::ofstream(gate) << "settled\n";
    const bool laidOut = WaitFor([&](std::map<std::string, std::string>& now) {
        state = now;
        return now["layout-final"] == "1" && Panes(now) == "1111";
    });
    EXPECT_TRUE(laidOut) << state["layout-final"] << " " << Panes(state) << studio->Log();
    const std::vector<int> first = Numbers(state["frame-first-layout"]), dock = Numbers(state["frame-dock"]);
    const std::vector<int> gallery = Numbers(state["pane-gallery"]), acts = Numbers(state["pane-acts"]);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(gallery.size(), 5u);
    ASSERT_EQ(acts.size(), 5u);
    EXPECT_EQ(first, dock) << "the panes were laid out for another room than the frame's";
    EXPECT_LE(std::abs(gallery[1] + gallery[3] - std::min(first[0] / 3, 410)), 4) << state["pane-gallery"];
    EXPECT_EQ(acts[1], gallery[1]) << state["pane-acts"];
    EXPECT_EQ(acts[3], gallery[3]) << state["pane-acts"];
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
    EXPECT_EQ(studio->Log().find("Sanitizer"), std::string::npos) << studio->Log();
}

// The start page's New Presentation button is where the state says once the window has
// its size (its place is written again whenever the view's size changes): a click there
// makes the presentation, whose panes are laid out for the settled frame at once.
TEST_F(GuiThemeFrameTest, TheNewPresentationButtonIsWhereTheSettledPageShowsIt) {
    auto studio = Start();
    ASSERT_NE(display->WaitForWindow("^" + Title() + "$", kWait), 0u) << studio->Log();
    std::map<std::string, std::string> state;
    ASSERT_TRUE(WaitFor([&](std::map<std::string, std::string>& now) {
        state = now;
        return now["frame"] == "startPage" && now["layout-final"] == "1";
    })) << studio->Log();
    // The button's place is the page's bottom strip of the view as it is now.
    const std::vector<int> button = Numbers(state["new-button"]), view = Numbers(state["view"]);
    const std::vector<int> status = Numbers(state["status"]), place = Numbers(state["place"]);
    ASSERT_EQ(button.size(), 2u);
    ASSERT_EQ(view.size(), 2u);
    EXPECT_EQ(button[1] + 60, status.at(0)) << "new-button " << state["new-button"] << ", status " << state["status"];
    ASSERT_TRUE(Click(place.at(0) + button[0] + 30, place.at(1) + button[1] + 30));
    const bool made = WaitFor([&](std::map<std::string, std::string>& now) {
        state = now;
        return now["document"] == "Untitled" && now["layout-final"] == "1" && Panes(now) == "1101";
    });
    ASSERT_TRUE(made) << state["document"] << " " << Panes(state) << studio->Log();
    const std::vector<int> first = Numbers(state["frame-first-layout"]);
    EXPECT_EQ(first, Numbers(state["frame-dock"]));
    EXPECT_LE(std::abs(Numbers(state["pane-sequencer"]).at(4) - std::min(first.at(1) / 4, 300)), 4)
        << state["pane-sequencer"];
}

// A presentation on the theme selection page takes another installed theme from its
// tile: it is edited on that theme in the presentation mode, still the same document.
TEST_F(GuiThemeFrameTest, ApplyThemeOnASecondInstalledThemeBindsThePresentationToIt) {
    const std::string second = folder / "program/Themes/second.vqct";
    std::unique_ptr<gui_test::Process> studio;
    std::vector<Tile> tiles = StartOnTheThemeSelection(second, studio);
    ASSERT_EQ(tiles.size(), 2u) << studio->Log();
    ASSERT_EQ(tiles[0].status, "current");
    ASSERT_EQ(tiles[1].status, "other");
    const std::string categories = State()["theme-categories"];
    EXPECT_EQ(State()["tutorials-notices"], "0");
    ASSERT_TRUE(ClickApply(tiles[1]));
    // Once the presentation shows on the theme: the one-time notice of the video
    // tutorials; Escape declines them.
    const unsigned long notice = display->WaitForWindow("^Information$", kWait);
    ASSERT_NE(notice, 0u) << studio->Log();
    ASSERT_TRUE(display->Key(notice, "Escape"));
    ASSERT_TRUE(WaitForState("tutorials-notices", "1")) << studio->Log();
    ASSERT_TRUE(WaitForState("edit-mode", "11")) << studio->Log();
    ASSERT_TRUE(WaitForPanes("216", "1101")) << studio->Log();
    tiles = Tiles();
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].status, "other");
    EXPECT_EQ(tiles[1].status, "current");
    std::map<std::string, std::string> state = State();
    EXPECT_EQ(state["title"], Title() + " - Choosing.vqcs");
    EXPECT_EQ(state["document"], "Choosing.vqcs");
    // The second theme is the sample's content: its ribbon categories are the same.
    EXPECT_EQ(state["theme-categories"], categories);
    // Leaving asks to save the change; "Yes" is the default.
    CloseSavingChanges(studio);
}

// A theme file damaged after the Studio listed it: Apply Theme says why and the
// presentation stays on its theme, on the theme selection page.
TEST_F(GuiThemeFrameTest, ApplyThemeOfADamagedThemeFileSaysWhyAndTheDocumentStays) {
    const std::string second = folder / "program/Themes/second.vqct";
    std::unique_ptr<gui_test::Process> studio;
    std::vector<Tile> tiles = StartOnTheThemeSelection(second, studio);
    ASSERT_EQ(tiles.size(), 2u) << studio->Log();
    ASSERT_EQ(tiles[1].status, "other");
    std::filesystem::resize_file(second, std::filesystem::file_size(second) / 2);
    ASSERT_TRUE(ClickApply(tiles[1]));
    const unsigned long message = display->WaitForWindow("^Corvantide Studio$", kWait);
    ASSERT_NE(message, 0u) << studio->Log();
    ASSERT_TRUE(display->Key(message, "Return"));
    ASSERT_TRUE(display->WaitForNoWindow("^Corvantide Studio$", kWait));
    std::map<std::string, std::string> state = State();
    EXPECT_EQ(state["edit-mode"], "10");
    EXPECT_EQ(state["document"], "Choosing.vqcs");
    tiles = Tiles();
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].status, "current");
    EXPECT_EQ(tiles[1].status, "other");
    // Nothing changed: the Studio closes without asking.
    const unsigned long window = display->WaitForWindow(TitlePattern(" - Choosing\\.vqcs"), kWait);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
    EXPECT_EQ(studio->Log().find("Sanitizer"), std::string::npos) << studio->Log();
}
