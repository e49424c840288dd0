#include <gtest/gtest.h>

#include "platform/timer/VQFrameTimer.h"

namespace {

constexpr int64_t kMs = 1000000;

// The event loop's side: counts posted ticks and runs them when told.
struct FrameLoop {
    int posted = 0;
    int ran = 0;
    void Run(VQFrameTimer& timer) {
        if (timer.TakeTick()) ++ran;
    }
};

// Polls every millisecond up to `until`, as a timer thread waking on time would.
void PollEachMillisecond(VQManualTimerClock& clock, VQFrameTimer& timer, int64_t untilMs) {
    while (clock.NowNanoseconds() < untilMs * kMs) {
        clock.AdvanceMilliseconds(1);
        timer.Poll();
    }
}

TEST(FrameTimerTest, TicksArriveOncePerPeriodWhileTheLoopKeepsUp) {
    VQManualTimerClock clock;
    FrameLoop loop;
    VQFrameTimer timer(clock, [&] { ++loop.posted; });
    timer.Start(40);
    EXPECT_EQ(timer.GetNextDue(), 40 * kMs);
    for (int ms = 1; ms <= 400; ++ms) {
        clock.AdvanceMilliseconds(1);
        timer.Poll();
        loop.Run(timer);
    }
    EXPECT_EQ(loop.posted, 10);
    EXPECT_EQ(loop.ran, 10);
    EXPECT_EQ(timer.GetCoalescedCount(), 0u);
}

TEST(FrameTimerTest, TicksFallingDueWhileOneIsPendingAreCoalesced) {
    VQManualTimerClock clock;
    FrameLoop loop;
    VQFrameTimer timer(clock, [&] { ++loop.posted; });
    timer.Start(10);
    PollEachMillisecond(clock, timer, 55);  // a slow frame: the loop does not answer
    EXPECT_EQ(loop.posted, 1);
    EXPECT_TRUE(timer.IsTickPending());
    EXPECT_EQ(timer.GetCoalescedCount(), 4u);
    loop.Run(timer);
    EXPECT_EQ(loop.ran, 1);
    loop.Run(timer);  // the one tick runs once
    EXPECT_EQ(loop.ran, 1);
    // The rhythm is kept: the next tick is at 60, not 55 + 10.
    PollEachMillisecond(clock, timer, 60);
    EXPECT_EQ(loop.posted, 2);
}

TEST(FrameTimerTest, ALatePollPostsOneTickAndKeepsTheRhythm) {
    VQManualTimerClock clock;
    int posted = 0;
    VQFrameTimer timer(clock, [&] { ++posted; });
    timer.Start(10);
    clock.Set(35 * kMs);  // the timer thread was held up for three and a half periods
    EXPECT_EQ(timer.Poll(), 40 * kMs);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(timer.GetCoalescedCount(), 2u);  // the ticks of 20 and 30 were folded in
    EXPECT_TRUE(timer.TakeTick());
    clock.Set(39 * kMs);
    timer.Poll();
    EXPECT_EQ(posted, 1);
    clock.Set(40 * kMs);
    timer.Poll();
    EXPECT_EQ(posted, 2);
}

TEST(FrameTimerTest, APeriodChangeStartsAfreshFromNow) {
    VQManualTimerClock clock;
    int posted = 0;
    VQFrameTimer timer(clock, [&] { ++posted; });
    timer.Start(10);
    clock.Set(5 * kMs);
    timer.Start(40);  // a new movie with a slower rate
    EXPECT_EQ(timer.GetPeriodMs(), 40u);
    PollEachMillisecond(clock, timer, 44);
    EXPECT_EQ(posted, 0);
    PollEachMillisecond(clock, timer, 45);
    EXPECT_EQ(posted, 1);
    // A period of 0 ms would spin: it runs at 1 ms.
    timer.TakeTick();
    timer.Start(0);
    EXPECT_EQ(timer.GetPeriodMs(), 1u);
    EXPECT_EQ(timer.GetNextDue(), 46 * kMs);
}

TEST(FrameTimerTest, StoppingRefusesThePendingTickAndPostsNoMore) {
    VQManualTimerClock clock;
    int posted = 0;
    VQFrameTimer timer(clock, [&] { ++posted; });
    timer.Start(10);
    PollEachMillisecond(clock, timer, 10);
    ASSERT_EQ(posted, 1);
    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_FALSE(timer.TakeTick());  // posted before the stop: the frame does not run
    EXPECT_FALSE(timer.IsTickPending());
    clock.AdvanceMilliseconds(100);
    EXPECT_EQ(timer.Poll(), -1);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(timer.GetNextDue(), -1);
}

// A program puts the next tick off (an idle show sleeps until its next frame) or brings
// it forward (an event left work to do); the rhythm goes on from the tick that came.
TEST(FrameTimerTest, TheNextTickCanBePutOffOrBroughtForward) {
    VQManualTimerClock clock;
    int posted = 0;
    VQFrameTimer timer(clock, [&] { ++posted; });
    timer.Start(5);
    timer.SetNextDue(40 * kMs);
    EXPECT_EQ(timer.GetNextDue(), 40 * kMs);
    PollEachMillisecond(clock, timer, 39);
    EXPECT_EQ(posted, 0);
    PollEachMillisecond(clock, timer, 40);
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(timer.TakeTick());
    EXPECT_EQ(timer.GetNextDue(), 45 * kMs);
    timer.SetNextDue(41 * kMs);
    PollEachMillisecond(clock, timer, 41);
    EXPECT_EQ(posted, 2);
    EXPECT_TRUE(timer.TakeTick());
    // A stopped timer keeps no due time.
    timer.Stop();
    timer.SetNextDue(50 * kMs);
    EXPECT_EQ(timer.GetNextDue(), -1);
}

}  // namespace
