// The Designer's asset list as a user meets it (Xvfb, driven with xdotool): two actors of
// an imported movie, selected together with Ctrl+click, are dragged from their category
// onto a category of the author's and move there in one undo step; Undo puts both back.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "assets/core/VQCAsset.h"
#include "assets/theme/VQCAssetTheme.h"
#include "designer/assets/VQThemeAssetListModel.h"
#include "designer/document/VQDesignerDoc.h"
#include "player/headless/VQEngineSession.h"
#include "players/tests/gui_support.h"
#include "resources/VQBuiltinMovies.h"
#include "studio/shell/tests/shell_test_folder.h"

namespace {

constexpr int kWait = 30000;  // ms: a bound for a failure only

class GuiDesignerAssetDragTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_unique<gui_test::Display>(1280, 800, folder.Path());
        ASSERT_TRUE(display->Ready()) << display->Error();
        VQBuiltinMovies::Register();
        std::filesystem::create_directories(folder / "program/Themes");
    }
    // A new design with an empty actor category "Extras" of the author's (above
    // "Miscellaneous", so a drag up to it passes no closed row that would open under it),
    // saved at path.
    void MakeDesign(const std::string& path) {
        VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                               VQBuiltinMovies::kType, 1);
        VQDocumentHost host;
        VQDesignerDoc design(host);
        ASSERT_TRUE(design.OnNewDocument());
        VQThemeAssetListModel list;
        list.SetTheme(design.GetTheme());
        VQCAsset* extras = list.AddCategory(design.GetTheme()->GetFolder(VQCAssetBase::kActorsSlot));
        ASSERT_NE(extras, nullptr);
        ASSERT_TRUE(list.Rename(extras, VQString(u"Extras")));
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
    bool WaitForState(const std::string& key, const std::string& value) {
        return gui_test::WaitUntil([&] { return State()[key] == value; }, kWait);
    }
    // The place ("x y") the state gives for key, once it gives one.
    bool PlaceOf(const std::string& key, int& x, int& y) {
        return gui_test::WaitUntil(
            [&] {
                x = y = 0;
                std::istringstream(State()[key]) >> x >> y;
                return x > 0 && y > 0;
            },
            kWait);
    }
    bool Xdotool(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::string output;
        return display->Run(argv, output);
    }
    // Clicks the row the state places at key (with modifier held, when given) and waits
    // for the selection to read selection; a click that landed while the list still laid
    // itself out (the row has moved since) is given again at the row's new place.
    bool SelectRow(const std::string& key, const std::string& modifier, const std::string& selection) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            int x = 0, y = 0;
            if (!PlaceOf(key, x, y)) return false;
            std::vector<std::string> click{"mousemove", std::to_string(x), std::to_string(y)};
            if (!modifier.empty()) click.insert(click.end(), {"keydown", modifier});
            click.insert(click.end(), {"click", "1"});
            if (!modifier.empty()) click.insert(click.end(), {"keyup", modifier});
            if (!Xdotool(click)) return false;
            const std::string clicked = std::to_string(x) + " " + std::to_string(y);
            bool moved = false;
            gui_test::WaitUntil(
                [&] {
                    auto state = State();
                    moved = state[key] != clicked;
                    return state["asset-selection"] == selection || moved;
                },
                kWait);
            if (State()["asset-selection"] == selection) return true;
            if (!moved) return false;
        }
        return false;
    }
    // A press, moves in small steps (the toolkit starts a drag past its threshold and
    // follows the pointer) and a release over the target.
    bool Drag(int fromX, int fromY, int toX, int toY) {
        std::vector<std::string> a{"mousemove", std::to_string(fromX), std::to_string(fromY), "mousedown", "1"};
        for (int i = 1; i <= 20; ++i)
            a.insert(a.end(), {"mousemove", std::to_string(fromX + (toX - fromX) * i / 20),
                               std::to_string(fromY + (toY - fromY) * i / 20), "sleep", "0.05"});
        a.insert(a.end(), {"sleep", "0.3", "mouseup", "1"});
        return Xdotool(a);
    }

    ShellTestFolder folder;
    std::unique_ptr<gui_test::Display> display;
};

}  // namespace

TEST_F(GuiDesignerAssetDragTest, ActorsSelectedTogetherMoveToAnotherCategoryInOneUndoStep) {
    const std::string design = folder / "Harbour.vqcd";
    MakeDesign(design);
    const std::string movie = VQ_TWO_ACTORS_SWF;
    auto designer = Start({design});
    const unsigned long window = display->WaitForWindow("^Corvantide Designer .*Harbour", kWait);
    ASSERT_NE(window, 0u) << designer->Log();
    ASSERT_TRUE(WaitForState("design", "1")) << designer->Log();

    // The movie's two actors are imported into the imported actors' category: dropped on
    // the frame's status bar, its own surface.
    int x = 0, y = 0, width = 0, height = 0, top = 0, bottom = 0;
    ASSERT_TRUE(gui_test::WaitUntil(
        [&] {
            auto state = State();
            std::istringstream(state["place"]) >> x >> y;
            std::istringstream(state["view"]) >> width >> height;
            std::istringstream(state["status"]) >> top >> bottom;
            return width >= 100 && bottom > top && (x != 0 || y != 0);
        },
        kWait));
    gui_test::Process drop(
        {VQ_XDNDDROP_PATH, std::to_string(x + width / 2), std::to_string(y + (top + bottom) / 2), movie},
        display->Environment(), folder / "drop.log");
    ASSERT_TRUE(drop.Started());
    EXPECT_EQ(drop.Wait(kWait), 0) << drop.Log();
    ASSERT_TRUE(WaitForState("asset-actor-TracedActor", "Miscellaneous")) << designer->Log();
    ASSERT_TRUE(WaitForState("asset-actor-PropActor", "Miscellaneous")) << designer->Log();
    const int stepsBefore = std::stoi(State()["undo-steps"]);

    // Ctrl+click adds the second actor to the first.
    ASSERT_TRUE(SelectRow("asset-actor-row-PropActor", "", "PropActor")) << gui_test::ReadFileText(folder / "state");
    ASSERT_TRUE(SelectRow("asset-actor-row-TracedActor", "ctrl", "PropActor TracedActor"))
        << gui_test::ReadFileText(folder / "state");

    // Both dragged by the first one (the last click was on the other) up onto the
    // category "Extras".
    int fromX = 0, fromY = 0, toX = 0, toY = 0;
    ASSERT_TRUE(PlaceOf("asset-actor-row-PropActor", fromX, fromY));
    ASSERT_TRUE(PlaceOf("asset-row-Extras", toX, toY)) << gui_test::ReadFileText(folder / "state");
    ASSERT_TRUE(Drag(fromX, fromY, toX, toY));
    EXPECT_TRUE(WaitForState("asset-actor-TracedActor", "Extras"))
        << gui_test::ReadFileText(folder / "state") << designer->Log();
    EXPECT_EQ(State()["asset-actor-PropActor"], "Extras");
    EXPECT_EQ(State()["undo-last"], "Change Category From \"Miscellaneous\" to \"Extras\"");
    EXPECT_EQ(std::stoi(State()["undo-steps"]), stepsBefore + 1);

    // Undo (the ribbon's) puts both back.
    ASSERT_TRUE(gui_test::WaitUntil([&] { return !State()["designer-element-57643"].empty(); }, kWait));
    ASSERT_TRUE(PlaceOf("designer-element-57643", x, y));
    ASSERT_TRUE(Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}));
    EXPECT_TRUE(WaitForState("asset-actor-TracedActor", "Miscellaneous")) << designer->Log();
    EXPECT_TRUE(WaitForState("asset-actor-PropActor", "Miscellaneous"));
    EXPECT_EQ(std::stoi(State()["undo-steps"]), stepsBefore);
}
