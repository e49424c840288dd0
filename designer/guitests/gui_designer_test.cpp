// The Designer as a user meets it (Xvfb, driven with xdotool): a design opened from the
// command line shows in the theme-design frame with its "Output" pane; a movie of actors
// dropped on the frame is imported, listed in the "Theme Assets" pane beside the support
// elements, and its actor's trace shows on "Movie Trace" and its unsupported tag on
// "Errors and Warnings" as the product words it; "Publish for Studio" from the
// ribbon's "Theme" category installs the theme where the Studio finds it; a category
// added in the asset list and named there is one undo step for the name; the two
// operating modes show the theme settings and the stage with the gallery's two filters;
// the theme's name, version and designer are edited on the settings page with undo.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "designer/document/VQDesignerDoc.h"
#include "player/headless/VQEngineSession.h"
#include "players/tests/gui_support.h"
#include "resources/VQBuiltinMovies.h"
#include "studio/shell/tests/shell_test_folder.h"

namespace {

constexpr int kWait = 30000;  // ms: a bound for a failure only

class GuiDesignerTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_unique<gui_test::Display>(1280, 800, folder.Path());
        ASSERT_TRUE(display->Ready()) << display->Error();
        VQBuiltinMovies::Register();
        std::filesystem::create_directories(folder / "program/Themes");
    }
    // A new design saved at path.
    void MakeDesign(const std::string& path) {
        VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                               VQBuiltinMovies::kType, 1);
        VQDocumentHost host;
        VQDesignerDoc design(host);
        ASSERT_TRUE(design.OnNewDocument());
        const VQString target = VQString::FromUtf8(path);
        ASSERT_TRUE(design.DoSave(&target, true)) << design.GetLastError().ToUtf8();
    }
    std::unique_ptr<gui_test::Process> Start(const std::vector<std::string>& arguments) {
        std::vector<std::string> environment = display->Environment();
        environment.push_back("VQ_TEST_STUDIO_STATE_FILE=" + folder / "state");
        environment.push_back("VQ_STUDIO_PROGRAM_FOLDER=" + folder / "program");
        environment.push_back("VQ_DESIGNER_PROGRAM_FOLDER=" + folder / "program");
        std::vector<std::string> argv{VQ_DESIGNER_PATH, "--no-splash"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        auto process = std::make_unique<gui_test::Process>(argv, environment, folder / "program.log");
        EXPECT_TRUE(process->Started());
        return process;
    }
    std::map<std::string, std::string> State() const { return gui_test::ReadStateFile(folder / "state"); }
    // The traced actor's movie with a FileAttributes tag (69, four bytes of flags) put
    // before its first tag, as later authoring tools write it; answers its path.
    std::string TaggedActorMovie() {
        std::ifstream in(VQ_TRACED_ACTOR_SWF, std::ios::binary);
        std::vector<uint8_t> movie{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // An uncompressed movie: "FWS", version, length, the frame rectangle (5 bits of
        // field width, then four fields), the rate and the frame count.
        EXPECT_TRUE(movie.size() > 21 && movie[0] == 'F' && movie[1] == 'W' && movie[2] == 'S');
        if (movie.size() <= 21) return {};
        const size_t bits = 5 + 4 * size_t(movie[8] >> 3);
        const size_t firstTag = 8 + (bits + 7) / 8 + 4;
        const uint8_t tag[] = {0x44, 0x11, 0, 0, 0, 0};  // code 69 << 6 | length 4
        movie.insert(movie.begin() + std::ptrdiff_t(firstTag), std::begin(tag), std::end(tag));
        const uint32_t length = uint32_t(movie.size());
        for (size_t i = 0; i < 4; ++i) movie[4 + i] = uint8_t(length >> (8 * i));
        std::filesystem::create_directories(folder / "tagged");
        std::string path = folder / "tagged/traced_actor.swf";
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(movie.data()), std::streamsize(movie.size()));
        return path;
    }
    // Clicks a place the state names ("x y") with the mouse button.
    bool ClickAt(const std::string& place, int button = 1) {
        int32_t x = 0, y = 0;
        std::istringstream(place) >> x >> y;
        std::string output;
        return (x > 0 || y > 0) && display->Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "sleep",
                                                 "0.2", "click", std::to_string(button)},
                                                output);
    }
    bool WaitForState(const std::string& key, const std::string& value) {
        return gui_test::WaitUntil([&] { return State()[key] == value; }, kWait);
    }
    // Drops the files on the middle of the frame's status bar (xdnddrop plays the file
    // manager): the frame's own surface, where no edit of the page below takes the drop.
    std::unique_ptr<gui_test::Process> Drop(const std::vector<std::string>& paths) {
        int32_t x = 0, y = 0, width = 0, height = 0, top = 0, bottom = 0;
        gui_test::WaitUntil(
            [&] {
                auto state = State();
                std::istringstream(state["place"]) >> x >> y;
                std::istringstream(state["view"]) >> width >> height;
                std::istringstream(state["status"]) >> top >> bottom;
                return width >= 100 && bottom > top && (x != 0 || y != 0);
            },
            kWait);
        std::vector<std::string> argv{VQ_XDNDDROP_PATH, std::to_string(x + width / 2),
                                      std::to_string(y + (top + bottom) / 2)};
        argv.insert(argv.end(), paths.begin(), paths.end());
        auto drop = std::make_unique<gui_test::Process>(argv, display->Environment(), folder / "drop.log");
        EXPECT_TRUE(drop->Started());
        return drop;
    }

    ShellTestFolder folder;
    std::unique_ptr<gui_test::Display> display;
};

}  // namespace

TEST_F(GuiDesignerTest, ADesignOpensTracesAnImportAndPublishesForTheStudio) {
    const std::string design = folder / "Harbour.vqcd";
    MakeDesign(design);
    auto designer = Start({design});
    const unsigned long window = display->WaitForWindow("^Corvantide Designer .*Harbour", kWait);
    ASSERT_NE(window, 0u) << designer->Log();
    ASSERT_TRUE(WaitForState("design", "1")) << designer->Log();
    ASSERT_TRUE(WaitForState("output-shown", "1")) << designer->Log();
    EXPECT_EQ(State()["assets-shown"], "1");
    EXPECT_EQ(State()["frame"], "authoring");
    // A new design manages its assets: the "Theme" category in front, workspace 213.
    EXPECT_TRUE(WaitForState("active", "Theme")) << designer->Log();
    EXPECT_EQ(State()["design-workspace"], "213");

    auto drop = Drop({TaggedActorMovie()});
    EXPECT_EQ(drop->Wait(kWait), 0) << drop->Log();
    EXPECT_TRUE(WaitForState("output-last-0", "TracedActor made")) << designer->Log();
    // The tag no class takes is a warning on "Errors and Warnings", which does not come
    // to the front for a warning.
    EXPECT_TRUE(WaitForState(
        "output-last-1",
        "*** WARNING: Unsupported Tag Found:   Tag ID = 69   Tag Length = 4   Tag Name = tagFileAttributes "))
        << State()["output-lines-1"] << " lines, the last: " << State()["output-last-1"];
    EXPECT_EQ(State()["output-tab"], "0");
    // The imported actor is listed in the asset list, in the folder of imported actors.
    EXPECT_TRUE(WaitForState("asset-actor-TracedActor", "Miscellaneous")) << designer->Log();
    // The support elements every new design starts with are there too.
    EXPECT_EQ(State()["asset-actor-VQPlaceholderActor"], "Actors - Internal");

    // "Publish for Studio" in the ribbon's Theme category.
    ASSERT_TRUE(gui_test::WaitUntil([&] { return !State()["designer-element-33714"].empty(); }, kWait))
        << gui_test::ReadFileText(folder / "state");
    ASSERT_TRUE(ClickAt(State()["designer-element-33714"]));
    const std::string published = folder / "program/Themes/Harbour.vqct";
    ASSERT_TRUE(gui_test::WaitUntil([&] { return std::filesystem::exists(published); }, kWait))
        << "last command " << State()["command"] << ", published " << State()["published"] << "\n"
        << designer->Log();
    EXPECT_TRUE(WaitForState("published", published));
    EXPECT_GT(std::filesystem::file_size(published), 0u);
    // The message box that says so goes with Return.
    ASSERT_TRUE(display->Key(window, "Return"));

    // "Actors" > "Add Asset Category" asks for the new category's name at once; the name
    // given is one more undo step.
    ASSERT_TRUE(gui_test::WaitUntil([&] { return !State()["asset-row-Actors"].empty(); }, kWait)) << designer->Log();
    const size_t windowsBefore = display->CountVisibleWindows();
    ASSERT_TRUE(ClickAt(State()["asset-row-Actors"], 3));
    ASSERT_TRUE(gui_test::WaitUntil([&] { return display->CountVisibleWindows() > windowsBefore; }, kWait));
    // The enabled items: "Update All Obsolete Assets", "Update All Assets", "Add Asset Category".
    std::string output;
    ASSERT_TRUE(display->Run({"xdotool", "key", "--delay", "200", "Down", "Down", "Down", "Return"}, output)) << output;
    const unsigned long rename = display->WaitForWindow("^Rename Asset$", kWait);
    ASSERT_NE(rename, 0u) << designer->Log();
    EXPECT_EQ(State()["undo-last"], "Add New Asset Folder");
    const int stepsBefore = std::stoi(State()["undo-steps"]);
    ASSERT_TRUE(display->Run({"xdotool", "key", "End", "key", "--repeat", "20", "BackSpace", "type", "Props"}, output))
        << output;
    ASSERT_TRUE(display->Run({"xdotool", "key", "Return"}, output)) << output;
    EXPECT_TRUE(WaitForState("undo-last", "Change Name From \"New Asset Folder\" to \"Props\"")) << designer->Log();
    EXPECT_EQ(std::stoi(State()["undo-steps"]), stepsBefore + 1);

    // Theme > Asset Management shows the theme settings; Sample Presentation the stage.
    ASSERT_TRUE(display->Key(window, "alt+t m"));
    EXPECT_TRUE(WaitForState("design-mode", "0")) << designer->Log();
    EXPECT_TRUE(WaitForState("theme-view-page", "1"));

    // The theme's name, version and designer edited on the settings page, each one undo
    // step under its own text; the ribbon's Undo takes them back one by one and the form
    // shows the old values again.
    const std::string oldName = State()["theme-name"], oldVersion = State()["settings-version"],
                      oldDesigner = State()["settings-designer"];
    ASSERT_EQ(oldVersion, "1.0.1");
    const auto typeInto = [&](int32_t field, const std::string& text) {
        const std::string key = "settings-field-" + std::to_string(field);
        EXPECT_TRUE(gui_test::WaitUntil([&] { return !State()[key].empty(); }, kWait)) << key;
        EXPECT_TRUE(ClickAt(State()[key]));
        std::string out;
        EXPECT_TRUE(display->Run({"xdotool", "key", "ctrl+a", "type", "--delay", "30", text}, out)) << out;
        EXPECT_TRUE(display->Run({"xdotool", "key", "Return"}, out)) << out;
    };
    const int stepsBeforeSettings = std::stoi(State()["undo-steps"]);
    typeInto(1031, "Harbour Lights");
    EXPECT_TRUE(WaitForState("theme-name", "Harbour Lights")) << designer->Log();
    EXPECT_EQ(State()["undo-last"], "Change Name From \"" + oldName + "\" to \"Harbour Lights\"");
    typeInto(1012, "7");
    EXPECT_TRUE(WaitForState("undo-last", "Change Theme Version")) << designer->Log();
    EXPECT_EQ(State()["settings-version"], "1.7.1");
    typeInto(1032, "Grace");
    EXPECT_TRUE(WaitForState("undo-last", "Change Theme Designer Name")) << designer->Log();
    EXPECT_EQ(State()["settings-designer"], "Grace");
    EXPECT_EQ(std::stoi(State()["undo-steps"]), stepsBeforeSettings + 3);
    ASSERT_TRUE(gui_test::WaitUntil([&] { return !State()["designer-element-57643"].empty(); }, kWait));
    ASSERT_TRUE(ClickAt(State()["designer-element-57643"]));
    EXPECT_TRUE(WaitForState("settings-designer", oldDesigner)) << designer->Log();
    EXPECT_EQ(State()["settings-version"], "1.7.1");
    ASSERT_TRUE(ClickAt(State()["designer-element-57643"]));
    EXPECT_TRUE(WaitForState("settings-version", oldVersion)) << designer->Log();
    ASSERT_TRUE(ClickAt(State()["designer-element-57643"]));
    EXPECT_TRUE(WaitForState("theme-name", oldName)) << designer->Log();
    EXPECT_EQ(std::stoi(State()["undo-steps"]), stepsBeforeSettings);
    ASSERT_TRUE(display->Key(window, "alt+t p"));
    EXPECT_TRUE(WaitForState("design-mode", "1")) << designer->Log();
    EXPECT_TRUE(WaitForState("theme-view-page", "0"));
    // The sample presentation's workspace and category, and the Studio's gallery in it
    // with the Designer's two filters.
    EXPECT_TRUE(WaitForState("active", "Presentation")) << designer->Log();
    EXPECT_EQ(State()["design-workspace"], "214");
    EXPECT_TRUE(gui_test::WaitUntil([&] { return !State()["gallery-button-1"].empty(); }, kWait)) << designer->Log();
    EXPECT_EQ(State().count("gallery-button-2"), 0u);

    // Undoing the mode (the Presentation category's Undo) brings back the asset
    // management's page, workspace and category.
    ASSERT_EQ(State()["undo-last"], "Operating Mode");
    // Both undo buttons, the Theme category's and the Presentation category's, list the
    // design's steps, newest first.
    const std::string steps = State()["undo-steps"];
    for (const char* category : {"Theme", "Presentation"})
        EXPECT_TRUE(gui_test::WaitUntil(
            [&] {
                return State()[std::string("undo-list-57643-") + category].rfind(steps + " Operating Mode|", 0) == 0;
            },
            kWait))
            << category << ": " << State()[std::string("undo-list-57643-") + category];
    ASSERT_TRUE(gui_test::WaitUntil([&] { return !State()["designer-element-57643"].empty(); }, kWait));
    ASSERT_TRUE(ClickAt(State()["designer-element-57643"]));
    EXPECT_TRUE(WaitForState("design-mode", "0")) << designer->Log();
    EXPECT_TRUE(WaitForState("design-workspace", "213"));
    EXPECT_TRUE(WaitForState("theme-view-page", "1"));
    EXPECT_TRUE(WaitForState("active", "Theme"));
}
