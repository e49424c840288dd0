// The status bar's zoom as a user meets it: the real Studio in a virtual X server, its
// zoom slider moved with the pointer over the stage and over the act map, and the pane
// beside the slider saying the zoom in percent each time (the stage's zoom, then the act
// map's scale).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "gui_sequence_support.h"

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
};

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
