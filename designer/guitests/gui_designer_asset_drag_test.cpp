// The Designer's asset list as a user meets it (Xvfb, driven with xdotool): two actors of
// an imported movie, selected together with Ctrl+click, are dragged from their category
// onto a category of the author's and move there in one undo step; Undo puts both back.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "assets/core/VQCAsset.h"
#include "assets/theme/VQCAssetTheme.h"
#include "designer/assets/VQThemeAssetListModel.h"
#include "designer/document/VQDesignerDoc.h"
#include "designer/guitests/gui_designer_fixture.h"
#include "players/tests/gui_support.h"

namespace {

using namespace gui_designer;

class GuiDesignerAssetDragTest : public DesignerWindowTest {
protected:
    // A new design with an empty actor category "Extras" of the author's (above
    // "Miscellaneous", so a drag up to it passes no closed row that would open under it),
    // saved at path.
    void MakeDesignWithExtras(const std::string& path) {
        MakeDesign(path, [](VQDesignerDoc& design) {
            VQThemeAssetListModel list;
            list.SetTheme(design.GetTheme());
            VQCAsset* extras = list.AddCategory(design.GetTheme()->GetFolder(VQCAssetBase::kActorsSlot));
            ASSERT_NE(extras, nullptr);
            ASSERT_TRUE(list.Rename(extras, VQString(u"Extras")));
        });
    }
    // Clicks the row the state places at key (with modifier held, when given) and waits
    // for the selection to read selection; a click that landed while the list still laid
    // itself out (the row has moved since) is given again at the row's new place.
    bool SelectRow(const std::string& key, const std::string& modifier, const std::string& selection) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            std::pair<int, int> at;
            if (!PlaceOf(key, at)) return false;
            std::vector<std::string> click{"mousemove", std::to_string(at.first), std::to_string(at.second)};
            if (!modifier.empty()) click.insert(click.end(), {"keydown", modifier});
            click.insert(click.end(), {"click", "1"});
            if (!modifier.empty()) click.insert(click.end(), {"keyup", modifier});
            Xdotool(click);
            if (HasFatalFailure()) return false;
            const std::string clicked = std::to_string(at.first) + " " + std::to_string(at.second);
            bool moved = false;
            WaitForStates([&](std::map<std::string, std::string>& state) {
                moved = state[key] != clicked;
                return state["asset-selection"] == selection || moved;
            });
            if (State()["asset-selection"] == selection) return true;
            if (!moved) return false;
        }
        return false;
    }
};

}  // namespace

TEST_F(GuiDesignerAssetDragTest, ActorsSelectedTogetherMoveToAnotherCategoryInOneUndoStep) {
    const std::string design = folder / "Harbour.vqcd";
    ASSERT_NO_FATAL_FAILURE(MakeDesignWithExtras(design));
    ASSERT_NO_FATAL_FAILURE(StartDesigner(design));
    ASSERT_TRUE(WaitForState("design", "1")) << designer->Log();

    // The movie's two actors are imported into the imported actors' category.
    ASSERT_NO_FATAL_FAILURE(DropFiles({VQ_TWO_ACTORS_SWF}));
    ASSERT_TRUE(WaitForState("asset-actor-TracedActor", "Miscellaneous")) << designer->Log();
    ASSERT_TRUE(WaitForState("asset-actor-PropActor", "Miscellaneous")) << designer->Log();
    const int stepsBefore = std::stoi(State()["undo-steps"]);

    // Ctrl+click adds the second actor to the first.
    ASSERT_TRUE(SelectRow("asset-actor-row-PropActor", "", "PropActor")) << StateText();
    ASSERT_TRUE(SelectRow("asset-actor-row-TracedActor", "ctrl", "PropActor TracedActor")) << StateText();

    // Both dragged by the first one (the last click was on the other) up onto the
    // category "Extras": in small steps (the toolkit starts a drag past its threshold and
    // follows the pointer), with a rest over the target before the release.
    std::pair<int, int> from, to;
    ASSERT_TRUE(PlaceOf("asset-actor-row-PropActor", from));
    ASSERT_TRUE(PlaceOf("asset-row-Extras", to)) << StateText();
    gui_studio::DragMotion motion;
    motion.steps = 20;
    motion.stepPause = "0.05";
    motion.restBeforeRelease = "0.3";
    ASSERT_NO_FATAL_FAILURE(Drag(from, to, motion));
    EXPECT_TRUE(WaitForState("asset-actor-TracedActor", "Extras")) << StateText() << designer->Log();
    EXPECT_EQ(State()["asset-actor-PropActor"], "Extras");
    EXPECT_EQ(State()["undo-last"], "Change Category From \"Miscellaneous\" to \"Extras\"");
    EXPECT_EQ(std::stoi(State()["undo-steps"]), stepsBefore + 1);

    // Undo (the ribbon's) puts both back.
    ASSERT_TRUE(ClickPlace("designer-element-57643"));
    EXPECT_TRUE(WaitForState("asset-actor-TracedActor", "Miscellaneous")) << designer->Log();
    EXPECT_TRUE(WaitForState("asset-actor-PropActor", "Miscellaneous"));
    EXPECT_EQ(std::stoi(State()["undo-steps"]), stepsBefore);
}
