#pragma once
// The players' frame timer: ticks on the monotonic clock, posted to the program's event
// loop with at most one tick pending. When the loop is slow, the ticks that fall due
// while one is still pending are coalesced into it, so ticks never pile up behind a slow
// frame. Ticks come every period unless the program puts the next one off (to the next
// frame of an idle show, say), so a program wakes only when it has something to do. The
// clock is injected, so the logic runs in tests without sleeping; in the programs the
// toolkit's loop polls it when its own timeout, set to the next due tick, runs out.

#include <cstdint>
#include <functional>
#include <mutex>

// Monotonic time in nanoseconds.
class VQTimerClock {
public:
    virtual ~VQTimerClock() = default;
    virtual int64_t NowNanoseconds() const = 0;
};

// CLOCK_MONOTONIC.
class VQMonotonicTimerClock : public VQTimerClock {
public:
    int64_t NowNanoseconds() const override;
};

// A clock that moves only when told to.
class VQManualTimerClock : public VQTimerClock {
public:
    int64_t NowNanoseconds() const override { return m_now; }
    void Set(int64_t nanoseconds) { m_now = nanoseconds; }
    void AdvanceMilliseconds(int64_t ms) { m_now += ms * 1000000; }

private:
    int64_t m_now = 0;
};

class VQFrameTimer {
public:
    // post: called (on the thread that calls Poll, without the timer's lock held) to
    // hand one tick to the event loop; the loop answers with TakeTick.
    VQFrameTimer(const VQTimerClock& clock, std::function<void()> post);

    // Starts or restarts the ticks: the first falls due one period from now. The period
    // is at least 1 ms. A tick already pending stays pending.
    void Start(uint32_t periodMs);
    // While running: the next tick falls due at this time of the clock instead (earlier
    // or later), and the period's rhythm goes on from there.
    void SetNextDue(int64_t nanoseconds);
    // No further ticks; a tick already posted is refused by TakeTick.
    void Stop();
    bool IsRunning() const;
    uint32_t GetPeriodMs() const;

    // The loop's step once the next due time came: when a tick is due, posts it, or
    // coalesces it into the one still pending. The next tick keeps the period's rhythm;
    // ticks missed by a late call are not made up. Returns the monotonic time of the next
    // due tick, or -1 when stopped.
    int64_t Poll();
    // The loop's side, when it handles a posted tick: true when the frame should run
    // (the timer is running: a tick posted before Stop is refused). The next tick may be
    // posted from then on.
    bool TakeTick();

    bool IsTickPending() const;
    // How many due ticks were folded into a pending one since Start.
    uint64_t GetCoalescedCount() const;
    int64_t GetNextDue() const;

private:
    const VQTimerClock& m_clock;
    std::function<void()> m_post;
    mutable std::mutex m_mutex;
    bool m_running = false;
    bool m_pending = false;
    int64_t m_periodNs = 0;
    int64_t m_nextDue = -1;
    uint64_t m_coalesced = 0;
};
