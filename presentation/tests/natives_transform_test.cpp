// The transform tween of extended clips as theme scripts drive it: movies compiled from
// tests/fixtures/natives call the natives, and the test steps them on its own clock.

#include <gtest/gtest.h>

#include "natives_movie_support.h"

TEST(NativesTransform, StepsFollowTheClockAndTheStopAppliesTheEndValues) {
    NativesTestRenderer player;
    std::string error;
    ASSERT_TRUE(player.LoadTestMovie("natives_transform", error)) << error;
    // The steps run with the clip's frames: at 1001 no frame is due yet, at 1100 one is.
    for (int64_t time : {0, 250, 500, 1000, 1001, 1100, 2000}) player.TickAt(time);
    EXPECT_EQ(NativesTraceText(player.collector.traces),
              "start 0 x=10 y=0 xs=100 a=100 r=0\n"
              "member undefined\n"
              "step 250 x=35 y=0 xs=100 a=75 r=0\n"
              "step 500 x=60 y=0 xs=100 a=50 r=0\n"
              "step 1000 x=110 y=0 xs=100 a=0 r=0\n"
              "stop 1100 x=110 y=0 xs=100 a=0 r=0\n");
    EXPECT_TRUE(player.collector.reports.empty());
}
