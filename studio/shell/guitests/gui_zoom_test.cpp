// The status bar's stage panes as a user meets them: the real Studio in a virtual X
// server, its zoom slider moved with the pointer over the stage and over the act map, and
// the pane beside the slider saying the zoom in percent each time (the stage's zoom, then
// the act map's scale); the scene and act panes following the scene clicked in the scene
// strip and its undo, which also zooms the stage back to its full size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "gui_sequence_support.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/section/VQPresentationSection.h"

namespace gui_sequence {

class GuiZoomTest : public StudioWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StudioWindowTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(SaveDocument("Zoom.vqcs"));
    }
    // A click on the slider at a share of its length (the slider jumps there).
    void ClickSlider(double share) {
        const std::vector<int> slider = Numbers(State()["zoom-slider"]), place = Numbers(State()["place"]);
        ASSERT_EQ(slider.size(), 5u) << StateText();
        ASSERT_GT(slider[2], 0) << "the slider is not shown";
        Click({place.at(0) + slider[0] + int(slider[2] * share), place.at(1) + slider[1] + slider[3] / 2});
    }
    // Waits until the slider stands somewhere else than from and the pane says where.
    bool WaitForZoomAway(int from) {
        return WaitForStates([&](std::map<std::string, std::string>& state) {
            const std::vector<int> slider = Numbers(state["zoom-slider"]);
            return slider.size() == 5 && slider[4] != from && state["zoom-pane"] == std::to_string(slider[4]) + "%";
        });
    }
    int SliderPosition() { return Numbers(State()["zoom-slider"]).at(4); }
    // The stage's current scene once the Studio has shown it (its index in the act).
    int StageScene() {
        EXPECT_TRUE(WaitForState("stage-scene", [](const std::string& v) { return !v.empty() && v != "-1"; }))
            << StateText();
        return std::atoi(State()["stage-scene"].c_str());
    }
    // A click on another scene of the current act in the scene strip, once it is the
    // stage's scene and an undo step.
    void ClickScene(int scene) {
        const size_t steps = UndoCount();
        Click(Middle(State()["scenes-item-" + std::to_string(scene)]));
        ASSERT_TRUE(WaitForState("stage-scene", std::to_string(scene))) << StateText();
        ASSERT_EQ(WaitForUndoCount(steps + 1), "Change Scene");
    }
};

// What the scene pane says of a scene of the strip: its name as the strip shows it, or
// "Scene: " and its number.
static std::string SceneText(std::map<std::string, std::string> state, int index) {
    const std::string name = NameOf(state["scenes-item-" + std::to_string(index)]);
    return name.empty() ? "Scene: " + std::to_string(index + 1) : name;
}

TEST_F(GuiZoomTest, TheZoomPaneFollowsTheSliderOnTheStageAndOnTheActMap) {
    auto studio = StartOn("Zoom.vqcs");
    ASSERT_NE(display->WaitForWindow(" - Zoom\\.vqcs$", kWait), 0u) << studio->Log();
    WaitForPanes();
    ASSERT_TRUE(WaitForState("stage-mode", "11")) << studio->Log();
    ASSERT_TRUE(WaitForState("stagepanes", "1")) << StateText();
    // The stage at its full size.
    ASSERT_TRUE(WaitForState("zoom-pane", "100%")) << StateText();
    ASSERT_EQ(SliderPosition(), 100);

    // The slider zooms the stage out; the pane says how far.
    ClickSlider(0.3);
    ASSERT_TRUE(WaitForZoomAway(100)) << StateText();
    const int stageZoom = SliderPosition();
    EXPECT_LT(stageZoom, 100);

    // Over the act map the pane shows the map's scale, and follows its slider.
    ASSERT_TRUE(WaitForState("stage-tool-33644", [](const std::string& v) { return !v.empty(); }));
    const std::vector<int> tool = Numbers(State()["stage-tool-33644"]);
    Click(Screen("stage-place", tool.at(0), tool.at(1)));
    ASSERT_TRUE(WaitForState("actmap-shown", "1")) << studio->Log();
    const int scale = int(std::lround(Presentation()->GetPreviewScale() * 100));
    ASSERT_NE(scale, stageZoom) << "the test's presentation must tell the two apart";
    ASSERT_TRUE(WaitForState("zoom-pane", std::to_string(scale) + "%")) << StateText();
    EXPECT_EQ(SliderPosition(), scale);
    ClickSlider(0.8);
    ASSERT_TRUE(WaitForZoomAway(scale)) << StateText();
    EXPECT_GT(SliderPosition(), scale);
}

}  // namespace gui_sequence

namespace gui_sequence {

TEST_F(GuiZoomTest, TheSceneAndActPanesFollowTheSceneChosenAndItsUndo) {
    auto studio = StartOn("Zoom.vqcs");
    const unsigned long window = display->WaitForWindow(" - Zoom\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    WaitForPanes();
    ASSERT_TRUE(WaitForState("stagepanes", "1")) << StateText();
    const VQPresentationLayout* act = Presentation()->GetCurrentLayout();
    ASSERT_NE(act, nullptr);
    ASSERT_GE(act->GetPointCount(), 2);
    const std::string actName = act->GetSection()->GetName().ToUtf8();
    ASSERT_FALSE(actName.empty());
    ASSERT_TRUE(WaitForState("scenes-count", std::to_string(act->GetPointCount()))) << StateText();
    const int first = StageScene();
    const int other = first == 1 ? 0 : 1;
    const std::map<std::string, std::string> strip = State();
    const std::string firstText = SceneText(strip, first), otherText = SceneText(strip, other);
    ASSERT_NE(firstText, otherText) << "the test needs two scenes told apart";

    // Opened: the act and its scene.
    EXPECT_TRUE(WaitForState("scene-pane", firstText)) << StateText();
    EXPECT_TRUE(WaitForState("act-pane", "Act: " + actName)) << StateText();
    // Another scene of the act.
    ASSERT_NO_FATAL_FAILURE(ClickScene(other));
    EXPECT_TRUE(WaitForState("scene-pane", otherText)) << StateText();
    EXPECT_EQ(State()["act-pane"], "Act: " + actName);
    // Its undo takes the pane back.
    ASSERT_TRUE(display->Key(window, "ctrl+z"));
    EXPECT_TRUE(WaitForStates([&](std::map<std::string, std::string>& state) {
        return state["stage-scene"] == std::to_string(first) && state["scene-pane"] == firstText;
    })) << StateText();
    EXPECT_EQ(State()["act-pane"], "Act: " + actName);
}

TEST_F(GuiZoomTest, UndoingASceneChangeZoomsTheStageBackToItsFullSize) {
    auto studio = StartOn("Zoom.vqcs");
    const unsigned long window = display->WaitForWindow(" - Zoom\\.vqcs$", kWait);
    ASSERT_NE(window, 0u) << studio->Log();
    WaitForPanes();
    ASSERT_TRUE(WaitForState("stagepanes", "1")) << StateText();
    ASSERT_TRUE(WaitForState("zoom-pane", "100%")) << StateText();
    const VQPresentationLayout* act = Presentation()->GetCurrentLayout();
    ASSERT_NE(act, nullptr);
    ASSERT_TRUE(WaitForState("scenes-count", std::to_string(act->GetPointCount()))) << StateText();
    const int first = StageScene();
    ASSERT_NO_FATAL_FAILURE(ClickScene(first == 1 ? 0 : 1));

    // Zoomed out on the new scene; no undo step of its own.
    ClickSlider(0.3);
    ASSERT_TRUE(WaitForZoomAway(100)) << StateText();
    // The undo goes back to the first scene, which the stage shows at its full size
    // again, the slider and the pane with it.
    ASSERT_TRUE(display->Key(window, "ctrl+z"));
    EXPECT_TRUE(WaitForStates([&](std::map<std::string, std::string>& state) {
        const std::vector<int> slider = Numbers(state["zoom-slider"]);
        return state["stage-scene"] == std::to_string(first) && state["zoom-pane"] == "100%" && slider.size() == 5 &&
               slider[4] == 100;
    })) << StateText();
}

}  // namespace gui_sequence
