// Shows played headless on the sample theme: the order of the scenes, their auto-advance
// times, the live datagrams on a loopback socket, the mute state and the theme's calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/renderer/VQThemeProtocol.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/testing/VQPresentationHarness.h"
#include "swf/core/VQRenderServices.h"

namespace {

VQHarnessAction ShowAdd(int32_t actor, double seconds = 0.2, int32_t start = 0) {
    VQHarnessAction action;
    action.actorId = actor;
    action.seconds = seconds;
    action.startTime = start;
    action.x = 100 * actor;
    action.y = 100;
    action.depth = actor;
    return action;
}

VQHarnessScene ShowScene(int32_t delay, std::vector<VQHarnessAction> actions = {}) {
    VQHarnessScene scene;
    scene.delay = delay;
    scene.actions = std::move(actions);
    return scene;
}

// Runs the show frame by frame for at most ms and records when each scene became current.
std::vector<std::pair<std::string, int64_t>> ShowTimeline(VQPresentationHarness& h, int64_t ms) {
    std::vector<std::pair<std::string, int64_t>> seen{{h.CurrentName(), 0}};
    const int64_t start = h.Now();
    while (h.Now() - start < ms) {
        h.Run(VQPresentationHarness::kFrameMs);
        if (h.CurrentName() != seen.back().first) seen.emplace_back(h.CurrentName(), h.Now() - start);
    }
    return seen;
}

class PlaybackShowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(h.OpenTheme(VQPresentationHarness::ThemePath("plain"))); }
    VQPresentationHarness h;
};

}  // namespace

TEST_F(PlaybackShowTest, ScenesFollowEachOtherAfterTheirActionsAndDelays) {
    // S1 moves on as soon as its fade ends; S2 has no actions and waits its 3 s; S3 waits
    // for the presenter.
    ASSERT_TRUE(h.Load({ShowScene(0, {ShowAdd(1, 0.5)}), ShowScene(3000), ShowScene(-1, {ShowAdd(2)})}));
    h.Play();
    EXPECT_EQ(h.CurrentName(), "S1");
    const auto timeline = ShowTimeline(h, 6000);
    ASSERT_EQ(timeline.size(), 3u);
    EXPECT_EQ(timeline[1].first, "S2");
    EXPECT_GE(timeline[1].second, 500);
    EXPECT_LE(timeline[1].second, 500 + 3 * VQPresentationHarness::kFrameMs);
    EXPECT_EQ(timeline[2].first, "S3");
    // The scene without actions waits its whole delay from the moment it was reached.
    EXPECT_GT(timeline[2].second - timeline[1].second, 3000);
    EXPECT_LE(timeline[2].second - timeline[1].second, 3000 + 3 * VQPresentationHarness::kFrameMs);
    // Both actors entered through the theme and reported.
    const std::vector<std::string>& trace = h.Trace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "constructed VQA1"), trace.end());
    EXPECT_NE(std::find(trace.begin(), trace.end(), "done VQA2 2"), trace.end());
}
