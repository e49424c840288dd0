// A pass over the interval timers: the due timers run in id order, each checked when the
// walk reaches it, and what a running timer does to the others (clearing, deleting,
// adding, resetting the clocks) leaves the rest of the pass as it was chosen.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "player/core/VQPlayerFrameClock.h"
#include "player/tests/PlayerTestSupport.h"
#include "script/exec/VQRenderActionContext.h"

namespace {
// The timers' log and what each timer does when it runs (by the number it passes).
std::string g_log;
std::map<int, std::function<void()>> g_actions;

void LoggingNative(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject argument;
    arguments.Next(argument);
    arguments.DropRest();
    const int number = argument.GetInteger();
    g_log += std::to_string(number);
    g_log += ' ';
    if (auto action = g_actions.find(number); action != g_actions.end()) {
        const std::function<void()> run = std::move(action->second);
        g_actions.erase(action);
        run();  // once
    }
}

// A timer bound to the frames of the player's 12 fps clock (time-driven with a period when
// period is above 0), that logs number.
VQActionInterval* StartTimer(VQRenderer& player, int number, int period = 0) {
    VQActionInterval* interval = player.CreateInterval(false);
    interval->m_function.SetNative(&LoggingNative);
    interval->m_argument = VQRenderActionObject(int32_t(number));
    if (period > 0) {
        interval->m_period = period;
        interval->m_dueTime = player.GetTime() + period;
    } else {
        interval->m_period = 1;
        interval->SetFrameClock(player.GetFrameClock(12 << 8));
    }
    return interval;
}

struct TimerStage {
    TracingPlayer player;
    VQPlayerMovieClip* level = nullptr;
    int64_t time = 0;

    TimerStage() {
        g_log.clear();
        g_actions.clear();
        player.CreateEmptyLevel(0, 12 << 8, nullptr, nullptr, &level);
        player.Tick(0, false);
    }
    ~TimerStage() { g_actions.clear(); }
    // The next frame's tick; what the timers logged in it.
    std::string Frame() {
        g_log.clear();
        time += VQPlayerFrameClock::PeriodOf(12 << 8);
        player.Tick(time, false);
        return g_log;
    }
};
}  // namespace

TEST(IntervalPass, WhatARunningTimerDoesToTheOthers) {
    struct Case {
        const char* what;
        std::function<void(TimerStage&)> firstRuns;  // what timer 1 does on its first run
        const char* first;                           // the log of that frame
        const char* second;                          // and of the next one
    } cases[] = {
        {"nothing", [](TimerStage&) {}, "1 2 3 4 5 ", "1 2 3 4 5 "},
        {"clears the next and a later one",
         [](TimerStage& s) {
             s.player.ClearInterval(2);
             s.player.ClearInterval(4);
         },
         "1 3 5 ", "1 3 5 "},
        {"deletes itself", [](TimerStage& s) { s.player.DeleteInterval(1); }, "1 2 3 4 5 ", "2 3 4 5 "},
        {"deletes the next two", [](TimerStage& s) {
             s.player.DeleteInterval(2);
             s.player.DeleteInterval(3);
         },
         "1 4 5 ", "1 4 5 "},
        {"adds timers, which wait for the next frame", [](TimerStage& s) {
             StartTimer(s.player, 6);
             StartTimer(s.player, 7);
         },
         "1 2 3 4 5 ", "1 2 3 4 5 6 7 "},
        {"resets the clocks: the timers due as the pass began still run",
         [](TimerStage& s) { s.player.ResetClock(s.player.GetTime()); }, "1 2 3 4 5 ", nullptr},
    };
    for (const Case& c : cases) {
        TimerStage stage;
        ASSERT_NE(stage.level, nullptr);
        for (int number = 1; number <= 5; ++number) StartTimer(stage.player, number);
        g_actions[1] = [&stage, &c] { c.firstRuns(stage); };
        EXPECT_EQ(stage.Frame(), c.first) << c.what;
        if (c.second) {
            EXPECT_EQ(stage.Frame(), c.second) << c.what;
        }
    }
}

// A timer that deletes one before it (the table moves under the walk) and one that runs
// from a later timer's deletion of an earlier one: each due timer runs once, in id order.
TEST(IntervalPass, DeletingEarlierTimersMovesNoTimerInOrOut) {
    TimerStage stage;
    ASSERT_NE(stage.level, nullptr);
    for (int number = 1; number <= 6; ++number) StartTimer(stage.player, number);
    g_actions[3] = [&stage] {
        stage.player.DeleteInterval(1);
        stage.player.DeleteInterval(2);
    };
    g_actions[5] = [&stage] { stage.player.DeleteInterval(4); };
    EXPECT_EQ(stage.Frame(), "1 2 3 4 5 6 ");
    EXPECT_EQ(stage.Frame(), "3 5 6 ");
}

// Time-driven timers among frame timers run in the same id order, and one cleared by an
// earlier timer in the pass does not run; the purge deletes it after the tick.
TEST(IntervalPass, TimeDrivenTimersShareTheOrderAndTheClearing) {
    TimerStage stage;
    ASSERT_NE(stage.level, nullptr);
    StartTimer(stage.player, 1);
    StartTimer(stage.player, 2, 50);
    StartTimer(stage.player, 3);
    StartTimer(stage.player, 4, 50);
    g_actions[1] = [&stage] { stage.player.ClearInterval(4); };
    EXPECT_EQ(stage.Frame(), "1 2 3 ");
    EXPECT_EQ(stage.player.FindInterval(4), nullptr);
    EXPECT_EQ(stage.player.GetIntervals().size(), 3u);
    EXPECT_EQ(stage.Frame(), "1 2 3 ");
}
