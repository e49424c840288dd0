// The gallery's Presentation Media page as a user meets it: the real program in a virtual
// X server with a window manager, driven by xdotool, on a presentation of the sample
// theme made by the test. A sound and a movie dropped from the desktop are imported into
// the category shown, and a folder is added, renamed (a sibling's name is refused with a
// message) and removed from the tabs' menu, each change one undo step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/undo/VQUndoManager.h"
#include "player/headless/VQEngineSession.h"
#include "players/tests/gui_support.h"
#include "presentation/studio/VQCPresentation.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/document/VQDocumentHost.h"
#include "studio/shell/tests/shell_test_folder.h"

namespace gallery_window_test {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;
constexpr int kWait = 90000;  // ms: a bound for a failure only

std::vector<int> Numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<int> numbers;
    for (int n = 0; in >> n;) numbers.push_back(n);
    return numbers;
}

// The name after the four numbers of a place line ("x y width height name").
std::string NameOf(const std::string& line) {
    std::istringstream in(line);
    int skipped = 0;
    for (int i = 0; i < 4; ++i) in >> skipped;
    std::string name;
    std::getline(in >> std::ws, name);
    return name;
}

std::pair<int, int> Middle(const std::string& line) {
    const std::vector<int> n = Numbers(line);
    return {n.at(0) + n.at(2) / 2, n.at(1) + n.at(3) / 2};
}

// A quarter second of a 440 Hz tone as 16-bit mono PCM.
bool WriteTone(const std::string& path) {
    constexpr uint32_t kRate = 22050, kSamples = kRate / 4, kBytes = kSamples * 2;
    std::string wave;
    auto put = [&wave](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) wave.push_back(char((value >> (8 * i)) & 0xff));
    };
    wave += "RIFF";
    put(36 + kBytes, 4);
    wave += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(kRate, 4);
    put(kRate * 2, 4);
    put(2, 2);
    put(16, 2);
    wave += "data";
    put(kBytes, 4);
    for (uint32_t i = 0; i < kSamples; ++i)
        put(uint32_t(int16_t(8000 * std::sin(2 * 3.14159265358979 * 440 * double(i) / kRate))), 2);
    std::ofstream out(path, std::ios::binary);
    out << wave;
    return bool(out);
}

class GuiGalleryTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_unique<gui_test::Display>(kScreenWidth, kScreenHeight, folder.Path());
        ASSERT_TRUE(display->Ready()) << display->Error();
        VQBuiltinMovies::Register();
        VQStudioResources::Register();
        engine = std::make_unique<VQEngineSession>(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                                                   VQBuiltinMovies::kType, 1);
        std::filesystem::create_directories(folder / "program/Themes");
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct",
                                   folder / "program/Themes/sample.vqct");
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder / "own.vqct");
        document = std::make_unique<VQAppThemeDoc>(documentHost);
        ASSERT_TRUE(document->LoadThemeFile(VQString::FromUtf8(folder / "own.vqct"), true, true));
        {
            VQUndoTransaction step(u"mode");
            ASSERT_TRUE(document->GetPresentation()->SetOperatingMode(VQCPresentation::kModePresentation));
        }
        const VQString target = VQString::FromUtf8(talk());
        ASSERT_TRUE(document->DoSave(&target, true)) << document->GetLastError().ToUtf8();
    }
    void TearDown() override {
        document.reset();
        engine.reset();
    }
    std::string talk() const { return folder / "Gallery.vqcs"; }
    std::unique_ptr<gui_test::Process> Start() {
        std::vector<std::string> environment = display->Environment();
        environment.push_back("VQ_TEST_STUDIO_STATE_FILE=" + (folder / "state"));
        environment.push_back("VQ_STUDIO_PROGRAM_FOLDER=" + folder / "program");
        auto process = std::make_unique<gui_test::Process>(
            std::vector<std::string>{VQ_STUDIO_PATH, "--no-splash", talk()}, environment, folder / "program.log");
        EXPECT_TRUE(process->Started());
        return process;
    }
    std::map<std::string, std::string> State() const { return gui_test::ReadStateFile(folder / "state"); }
    std::string StateText() const {
        std::string text;
        for (const auto& [key, value] : State()) text.append(key).append(" ").append(value).append("\n");
        return text;
    }
    bool WaitForState(const std::string& key, const std::function<bool(const std::string&)>& holds) {
        for (int i = 0; i < kWait / 100; ++i) {
            if (holds(State()[key])) return true;
            gui_test::Pause(100);
        }
        return false;
    }
    bool WaitForState(const std::string& key, const std::string& value) {
        return WaitForState(key, [&](const std::string& v) { return v == value; });
    }
    size_t UndoCount() { return size_t(Numbers(State()["stage-undo"]).at(0)); }
    // The name of the last step once the history holds the count of steps.
    std::string WaitForUndoCount(size_t count) {
        std::string name;
        WaitForState("stage-undo", [&](const std::string& v) {
            std::istringstream in(v);
            size_t n = 0;
            in >> n;
            std::getline(in >> std::ws, name);
            return n == count;
        });
        return name;
    }
    void Xdotool(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::string output;
        ASSERT_TRUE(display->Run(argv, output)) << output;
    }
    void Click(std::pair<int, int> at, const std::string& button = "1") {
        Xdotool({"mousemove", std::to_string(at.first), std::to_string(at.second), "sleep", "0.2", "click", button});
    }
    void WaitForPanes() {
        ASSERT_TRUE(WaitForState("stage-rect", [](const std::string& v) {
            const std::vector<int> r = Numbers(v);
            return r.size() == 4 && r[2] > r[0] && r[3] > r[1];
        })) << StateText();
    }
    // The tab of the gallery whose category has the name, or -1.
    int TabNamed(const std::string& name) {
        auto state = State();
        const int tabs = std::atoi(state["gallery-tabs"].c_str());
        for (int i = 0; i < tabs; ++i)
            if (NameOf(state["gallery-tab-" + std::to_string(i)]) == name) return i;
        return -1;
    }
    bool WaitForTab(const std::string& name, bool shown) {
        return gui_test::WaitUntil([&] { return (TabNamed(name) >= 0) == shown; }, kWait);
    }
    void ShowTab(const std::string& name) {
        const int tab = TabNamed(name);
        ASSERT_GE(tab, 0) << StateText();
        Click(Middle(State()["gallery-tab-" + std::to_string(tab)]));
        ASSERT_TRUE(WaitForState("gallery-active", std::to_string(tab))) << StateText();
    }
    // A right click on the tab opens the category menu (one more window on the screen);
    // the keys then pick its item.
    void ChooseFromTabMenu(const std::string& tabName, const std::vector<std::string>& keys) {
        const int tab = TabNamed(tabName);
        ASSERT_GE(tab, 0) << StateText();
        const size_t without = display->CountVisibleWindows();
        Click(Middle(State()["gallery-tab-" + std::to_string(tab)]), "3");
        ASSERT_TRUE(gui_test::WaitUntil([&] { return display->CountVisibleWindows() > without; }, kWait))
            << "no menu opened";
        std::vector<std::string> arguments;
        for (const std::string& key : keys) arguments.insert(arguments.end(), {"key", key, "sleep", "0.1"});
        arguments.insert(arguments.end(), {"key", "Return"});
        Xdotool(arguments);
    }
    // A right click on the page's cell opens the thumbnail's menu; the keys pick its item.
    void ChooseFromCellMenu(int cell, const std::vector<std::string>& keys) {
        const std::string key = "gallery-cell-" + std::to_string(cell);
        ASSERT_FALSE(State()[key].empty()) << StateText();
        const size_t without = display->CountVisibleWindows();
        // At once, before the cell's tooltip can pop up and be taken for the menu.
        const std::pair<int, int> at = Middle(State()[key]);
        Xdotool({"mousemove", std::to_string(at.first), std::to_string(at.second), "click", "3"});
        ASSERT_TRUE(gui_test::WaitUntil([&] { return display->CountVisibleWindows() > without; }, kWait))
            << "no menu opened";
        std::vector<std::string> arguments;
        for (const std::string& name : keys) arguments.insert(arguments.end(), {"key", name, "sleep", "0.1"});
        arguments.insert(arguments.end(), {"key", "Return"});
        Xdotool(arguments);
    }
    // Renames the category through the menu's dialog: the dialog opens with the old name
    // selected, so what is typed replaces it.
    void Rename(const std::string& from, const std::string& to) {
        ChooseFromTabMenu(from, {"Down", "Down", "Down"});
        const unsigned long dialog = display->WaitForWindow("^Rename Category$", kWait);
        ASSERT_NE(dialog, 0u) << studio->Log();
        ASSERT_TRUE(display->Type(dialog, to));
        ASSERT_TRUE(display->Key(dialog, "Return"));
    }
    // Drops the file on the gallery's page, as a file manager would, and waits until the
    // page has taken it.
    void Drop(const std::string& file) {
        const std::vector<int> page = Numbers(State()["gallery-page"]);
        ASSERT_GE(page.size(), 2u) << StateText();
        gui_test::Process drop({VQ_XDNDDROP_PATH, std::to_string(page[0] + 60), std::to_string(page[1] + 60), file},
                               display->Environment(), folder / "drop.log");
        ASSERT_TRUE(drop.Started());
        ASSERT_EQ(drop.Wait(kWait), 0) << drop.Log() << studio->Log();
    }
    // Opens the presentation and shows the Presentation Media palette.
    void OpenPresentationMedia() {
        studio = Start();
        ASSERT_NE(display->WaitForWindow(" - Gallery\\.vqcs$", kWait), 0u) << studio->Log();
        WaitForPanes();
        Click(Middle(State()["gallery-button-2"]));
        ASSERT_TRUE(WaitForState("gallery-palette", "2")) << StateText();
        // The page shows the empty categories too.
        ASSERT_TRUE(WaitForState("gallery-tabs", [](const std::string& v) { return std::atoi(v.c_str()) >= 2; }));
    }

    ShellTestFolder folder;
    std::unique_ptr<gui_test::Display> display;
    std::unique_ptr<VQEngineSession> engine;
    VQDocumentHost documentHost;
    std::unique_ptr<VQAppThemeDoc> document;
    std::unique_ptr<gui_test::Process> studio;
};

#ifdef VQ_XDNDDROP_PATH
TEST_F(GuiGalleryTest, ASoundAndAMovieDroppedOnThePresentationMediaAreImportedAsCells) {
    OpenPresentationMedia();
    const std::string tone = folder / "tone.wav", movie = folder / "clip.swf";
    ASSERT_TRUE(WriteTone(tone));
    std::filesystem::copy_file(std::string(VQ_CORPUS_DIR) + "/visual/blend_modes/multiply/test.swf", movie);

    ShowTab("Sounds");
    ASSERT_EQ(State()["gallery-cells"], "0");
    size_t start = UndoCount();
    Drop(tone);
    ASSERT_TRUE(WaitForState("gallery-cells", "1")) << studio->Log() << StateText();
    EXPECT_EQ(NameOf(State()["gallery-cell-0"]).rfind("tone", 0), 0u) << State()["gallery-cell-0"];
    EXPECT_EQ(WaitForUndoCount(start + 1), "Import 1 Dropped Theme Asset Files.");

    ShowTab("Pictures");
    ASSERT_EQ(State()["gallery-cells"], "0");
    start = UndoCount();
    Drop(movie);
    ASSERT_TRUE(WaitForState("gallery-cells", "1")) << studio->Log() << StateText();
    EXPECT_EQ(NameOf(State()["gallery-cell-0"]).rfind("clip", 0), 0u) << State()["gallery-cell-0"];
    EXPECT_EQ(WaitForUndoCount(start + 1), "Import 1 Dropped Theme Asset Files.");

    // The sound stayed where it was dropped.
    ShowTab("Sounds");
    EXPECT_TRUE(WaitForState("gallery-cells", "1"));
}
#endif

#ifdef VQ_XDNDDROP_PATH
// The thumbnail's menu: Update Asset is disabled while the file is unchanged, so the
// first item the keys reach is Remove Asset, then Add Asset Category.
TEST_F(GuiGalleryTest, AThumbnailsMenuAddsACategoryBesideItsOwnAndRemovesItsAsset) {
    OpenPresentationMedia();
    const std::string movie = folder / "clip.swf";
    std::filesystem::copy_file(std::string(VQ_CORPUS_DIR) + "/visual/blend_modes/multiply/test.swf", movie);
    ShowTab("Pictures");
    ASSERT_EQ(State()["gallery-cells"], "0");
    size_t start = UndoCount();
    Drop(movie);
    ASSERT_TRUE(WaitForState("gallery-cells", "1")) << studio->Log() << StateText();
    ASSERT_EQ(WaitForUndoCount(start + 1), "Import 1 Dropped Theme Asset Files.");
    ASSERT_TRUE(WaitForState("gallery-cell-loaded-0", "1")) << StateText();
    const int tabs = std::atoi(State()["gallery-tabs"].c_str());

    ChooseFromCellMenu(0, {"Down", "Down"});
    EXPECT_EQ(WaitForUndoCount(start + 2), "Add New Asset Folder");
    ASSERT_TRUE(WaitForTab("New Asset Folder", true)) << StateText();
    EXPECT_EQ(State()["gallery-tabs"], std::to_string(tabs + 1));
    // The asset's category stays the active one (a click on its tab is not needed: at
    // this screen size the scene strip's bars reach under the tabs).
    ASSERT_TRUE(WaitForState("gallery-active", std::to_string(TabNamed("Pictures")))) << StateText();
    ASSERT_EQ(State()["gallery-cells"], "1");

    ChooseFromCellMenu(0, {"Down"});
    ASSERT_TRUE(WaitForState("gallery-cells", "0")) << studio->Log() << StateText();

    EXPECT_EQ(WaitForUndoCount(start + 3), "Remove Asset Source: clip.swf") << StateText();
}
#endif

TEST_F(GuiGalleryTest, AFolderIsAddedRenamedAndRemovedEachAsOneStepAndASiblingsNameIsRefused) {
    OpenPresentationMedia();
    ShowTab("Sounds");
    const int tabs = std::atoi(State()["gallery-tabs"].c_str());
    const size_t start = UndoCount();

    // "Add Asset Category" follows "Import Asset" and a separator.
    ChooseFromTabMenu("Sounds", {"Down", "Down"});
    EXPECT_EQ(WaitForUndoCount(start + 1), "Add New Asset Folder");
    ASSERT_TRUE(WaitForTab("New Asset Folder", true)) << StateText();
    EXPECT_EQ(State()["gallery-tabs"], std::to_string(tabs + 1));

    // "Rename Category" is the third.
    Rename("New Asset Folder", "Logos");
    EXPECT_EQ(WaitForUndoCount(start + 2), "Change Name From \"New Asset Folder\" to \"Logos\"");
    ASSERT_TRUE(WaitForTab("Logos", true)) << StateText();
    EXPECT_EQ(TabNamed("New Asset Folder"), -1);

    // A sibling's name is refused with a message; the folder keeps its name.
    Rename("Logos", "Sounds");
    const unsigned long refused = display->WaitForWindow("^Corvantide Studio$", kWait);
    ASSERT_NE(refused, 0u) << studio->Log();
    EXPECT_NE(studio->Log().find("An asset category named \"Sounds\" already exists here."), std::string::npos)
        << studio->Log();
    ASSERT_TRUE(display->Key(refused, "Return"));
    ASSERT_TRUE(display->WaitForNoWindow("^Corvantide Studio$", kWait));
    EXPECT_EQ(UndoCount(), start + 2);
    EXPECT_GE(TabNamed("Logos"), 0);
    EXPECT_EQ(State()["gallery-tabs"], std::to_string(tabs + 1));

    // An empty folder's menu ends with "Remove Asset Category".
    ChooseFromTabMenu("Logos", {"Up"});
    EXPECT_EQ(WaitForUndoCount(start + 3), "Delete Asset Folder");
    ASSERT_TRUE(WaitForTab("Logos", false)) << StateText();
    EXPECT_EQ(State()["gallery-tabs"], std::to_string(tabs));
    EXPECT_GE(TabNamed("Sounds"), 0);
}

}  // namespace gallery_window_test
