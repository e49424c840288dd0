// The sample as a new author meets it: the real program in a virtual X server with a
// window manager, driven by xdotool, opened on the installed sample theme file as
// scripts/run-studio.sh opens it. The gallery offers the theme's analysed actors and its
// pictures, the sample's actors know their theme assets, and each drag from the gallery
// onto the stage is one undo step that names what the author dragged or dropped on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assets/core/VQCAsset.h"
#include "assets/design/VQCAssetDesignElement.h"
#include "assets/theme/VQCAssetTheme.h"
#include "players/tests/gui_support.h"
#include "presentation/section/VQPresentationAspect.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/shell/guitests/gui_studio_fixture.h"

namespace gui_sample {

using namespace gui_studio;

// The sample's scene of pictures (the act's fourth entry) and where its landscape stands,
// in stage pixels.
constexpr int kPicturesScene = 3;
constexpr int kLandscapeX = 220, kLandscapeY = 330;

class GuiSampleTest : public StudioWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StudioWindowTest::SetUp());
        // Room for whole cells in the gallery.
        ASSERT_NO_FATAL_FAILURE(OpenDisplay(kTallScreenHeight));
        // The test's own copy of the installed theme tells the names the gallery shows.
        ASSERT_NO_FATAL_FAILURE(LoadOwnDocument());
        VQCAssetTheme* theme = document->GetTheme();
        title = theme->FindBySymbolName(VQString(u"PlainTitle"));
        picture = theme->FindBySymbolName(VQString(u"_VQImageActor"));
        chart = theme->FindBySymbolName(VQString(u"SampleChart"));
        ASSERT_TRUE(title && picture && chart) << "the sample theme's actors or pictures are missing";
        ASSERT_NE(title->GetParent(), nullptr);
        Presentation()->GetAspect().GetSizeInPixels(stageWidth, stageHeight);
        ASSERT_GT(stageWidth, 0);
    }
    // The Studio on the installed sample theme, as the README's first command starts it,
    // at the sample's scene of pictures.
    void Start() {
        studio = StartStudio({"--no-splash", folder / "program/Themes/sample.vqct"});
        window = display->WaitForWindow(" - Untitled$", kWait);
        ASSERT_NE(window, 0u) << studio->Log();
        ASSERT_TRUE(WaitForState("stage-mode", "11")) << studio->Log();
        ASSERT_NO_FATAL_FAILURE(FillScreen(window));
        ASSERT_NO_FATAL_FAILURE(WaitForPanes());
        const std::string item = "scenes-item-" + std::to_string(kPicturesScene);
        ASSERT_TRUE(WaitForState(item, [](const std::string& v) { return Numbers(v).size() >= 4; })) << StateText();
        Click(Middle(State()[item]));
        ASSERT_TRUE(WaitForState("stage-scene", std::to_string(kPicturesScene))) << StateText();
    }
    // Shows the gallery's palette (0 the actors, 1 the theme's media).
    void ShowPalette(int palette) {
        Click(Middle(State()["gallery-button-" + std::to_string(palette)]));
        ASSERT_TRUE(WaitForState("gallery-palette", std::to_string(palette))) << StateText();
    }
    // The gallery's cell of the named asset on the tab of that name, once the page shows
    // it; empty when it never does.
    std::string CellOf(const std::string& tabName, const std::string& name) {
        int tab = -1;
        WaitForState("gallery-tabs", [&](const std::string&) { return (tab = TabNamed(tabName)) >= 0; });
        if (tab < 0) return {};
        Click(Middle(State()["gallery-tab-" + std::to_string(tab)]));
        std::string cell;
        WaitForState("gallery-cells", [&](const std::string& v) {
            auto state = State();
            for (int i = 0; i < std::atoi(v.c_str()); ++i)
                if (NameOf(state["gallery-cell-" + std::to_string(i)]) == name)
                    cell = state["gallery-cell-" + std::to_string(i)];
            return !cell.empty();
        });
        return cell;
    }
    // A point of the stage (in stage pixels) on the screen.
    std::pair<int, int> OnScreen(int x, int y) {
        const std::vector<int> r = Numbers(State()["stage-rect"]);
        return Screen(r.at(0) + x * (r.at(2) - r.at(0)) / stageWidth, r.at(1) + y * (r.at(3) - r.at(1)) / stageHeight);
    }
    // Pressed on a gallery cell and carried onto the stage by the toolkit's drag and drop,
    // the button held over the target until the caller lets go.
    void DragOnto(std::pair<int, int> from, std::pair<int, int> to) {
        DragMotion motion;
        motion.steps = 16;
        motion.dragAndDrop = true;
        motion.letGo = false;
        Drag(from, to, motion);
    }
    void LetGo() { Xdotool({"mouseup", "1"}); }

    std::unique_ptr<gui_test::Process> studio;
    unsigned long window = 0;
    VQCAsset* title = nullptr;
    VQCAsset* picture = nullptr;
    VQCAsset* chart = nullptr;
    int32_t stageWidth = 0, stageHeight = 0;
};

}  // namespace gui_sample

using namespace gui_sample;

TEST_F(GuiSampleTest, APictureAndADesignElementDraggedOntoTheSampleAreOneNamedStepEach) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const size_t start = UndoCount();

    // The theme's own chart, from its Theme Media, let go on the sample's landscape: the
    // landscape's container takes it, named by the actor the author sees.
    ASSERT_NO_FATAL_FAILURE(ShowPalette(1));
    const std::string chartCell = CellOf("Pictures", chart->GetName().ToUtf8());
    ASSERT_FALSE(chartCell.empty()) << "the Theme Media show no " << chart->GetName().ToUtf8() << "\n" << StateText();
    DragOnto(Middle(chartCell), OnScreen(kLandscapeX, kLandscapeY));
    EXPECT_TRUE(WaitForState("stage-drop-target", [](const std::string& v) {
        const std::vector<int> r = Numbers(v);
        return r.size() == 4 && r[2] > r[0] && r[3] > r[1];
    })) << StateText();
    LetGo();
    EXPECT_EQ(WaitForUndoCount(start + 1), "Replace Content: " + picture->GetName().ToUtf8()) << studio->Log();

    // The first of the theme's actors in the Actors palette (the category the title slide
    // is in), let go at the top of the stage: a new actor of the scene.
    ASSERT_NO_FATAL_FAILURE(ShowPalette(0));
    const std::string category = title->GetParent()->GetName().ToUtf8();
    ASSERT_FALSE(CellOf(category, title->GetName().ToUtf8()).empty())
        << "the Actors palette shows no " << title->GetName().ToUtf8() << "\n"
        << StateText();
    const std::string actorCell = State()["gallery-cell-0"];
    const std::string actorName = NameOf(actorCell);
    EXPECT_NE(dynamic_cast<VQCAssetDesignElement*>(document->GetTheme()->FindByName(VQString::FromUtf8(actorName))),
              nullptr)
        << actorName << " is no analysed actor";
    const size_t actors = Numbers(State()["stage-depths"]).size();
    DragOnto(Middle(actorCell), OnScreen(stageWidth / 2, stageHeight / 4));
    LetGo();
    EXPECT_EQ(WaitForUndoCount(start + 2), "Add Actor: " + actorName) << studio->Log();
    EXPECT_TRUE(WaitForState("stage-depths", [&](const std::string& v) { return Numbers(v).size() == actors + 1; }))
        << State()["stage-depths"];
    // The new presentation is left unsaved: the program goes with the test.
}
