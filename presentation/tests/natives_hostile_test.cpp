// Hostile scripts against the transform and sound tweens: nothing crashes under the
// sanitizers, records stay in the clips' own tables, and what is kept stays bounded.

#include <gtest/gtest.h>

#include <chrono>

#include "natives_movie_support.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "script/exec/VQActionEngine.h"

// Hostile scripts take seconds under the sanitizers on a loaded machine: the engine's
// time limit must not cut them short here, where what is checked is the bounds.
class NativesHostile : public ::testing::Test {
protected:
    void SetUp() override { VQActionEngine::Get().SetTimeLimit(std::chrono::minutes(5)); }
    void TearDown() override { VQActionEngine::Get().SetTimeLimit(m_savedLimit); }

private:
    std::chrono::milliseconds m_savedLimit = VQActionEngine::Get().GetTimeLimit();
};

TEST_F(NativesHostile, TweensSurviveHostileScriptsWithinBounds) {
    NativesTestRenderer player;
    std::string error;
    ASSERT_TRUE(player.LoadTestMovie("natives_hostile", error)) << error;
    player.TickAt(0);
    // At most the player's interval cap is kept; the tweens beyond it ended at once.
    EXPECT_LE(player.GetIntervals().size(), VQActionPlayer::kMaxIntervals);
    player.TickAt(500);
    player.TickAt(1100);
    player.TickAt(1200);
    EXPECT_EQ(NativesTraceText(player.collector.traces),
              "names like members\n"
              "  0 function object  undefined m\n"
              "forged records and foreign names\n"
              "  object y=0\n"
              "removed clips\n"
              "  stopping x=100 again x=103\n"
              "10,000 at once\n"
              "  ended at once 11 10000\n"
              "end of the first frame\n"
              "  ended later 10001 10000\n");
    // The player's interval timers ran out (the other tweens hold 11 and the clip's
    // transforms the rest): the tweens that found none ended at once, and the player
    // said so once.
    ASSERT_EQ(player.collector.reports.size(), 1u);
    EXPECT_NE(player.collector.reports[0].find("too many interval timers"), std::string::npos);
    VQRenderActionObject many;
    ASSERT_TRUE(player.GetLevelInstance(0)->GetMember(u"many", many));
    auto* clip = VQRenderActionMovieClipEx::From(&many);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetTransformCount(), 0u);
    EXPECT_TRUE(player.GetIntervals().empty());
}

// Every native with every kind of this and hostile arguments (NaN, infinities, huge
// numbers, wrong objects, missing and extra arguments); then the steps of whatever they
// started.
TEST_F(NativesHostile, EveryNativeWithHostileThisAndArguments) {
    NativesTestRenderer player;
    player.playing = false;
    std::string error;
    ASSERT_TRUE(player.LoadTestMovie("natives_hostile_calls", error)) << error;
    for (int64_t time : {0, 100, 200, 2000, 2100}) player.TickAt(time);
    EXPECT_EQ(NativesTraceText(player.collector.traces), "missing 0\ncalls 7125\nend\n");
    EXPECT_TRUE(player.collector.reports.empty()) << player.collector.reports.front();
}
