/*
 * Runs a periodic timer that its owner drives by polling. Poll compares the clock with the next
 * due time and posts a callback when a tick becomes pending; TakeTick consumes that tick. While
 * one is pending, further due periods are counted instead of posted. A mutex guards the shared
 * state.
 */
#include "platform/timer/VQFrameTimer.h"

#include <time.h>

int64_t VQMonotonicTimerClock::NowNanoseconds() const {
    timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

VQFrameTimer::VQFrameTimer(const VQTimerClock& clock, std::function<void()> post)
    : m_clock(clock), m_post(std::move(post)) {}

void VQFrameTimer::Start(uint32_t periodMs) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A period of 0 becomes 1 ms, which also keeps the divisions in Poll away from zero.
    m_periodNs = int64_t(periodMs < 1 ? 1 : periodMs) * 1000000;
    m_nextDue = m_clock.NowNanoseconds() + m_periodNs;
    m_running = true;
    m_coalesced = 0;
}

void VQFrameTimer::SetNextDue(int64_t nanoseconds) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running) m_nextDue = nanoseconds;
}

void VQFrameTimer::Stop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = false;
    m_nextDue = -1;
}

bool VQFrameTimer::IsRunning() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

uint32_t VQFrameTimer::GetPeriodMs() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return uint32_t(m_periodNs / 1000000);
}

// Returns the next due time on the clock's own scale, not a remaining delay, or -1 when stopped.
int64_t VQFrameTimer::Poll() {
    bool post = false;
    int64_t next;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running) return -1;
        const int64_t now = m_clock.NowNanoseconds();
        if (now >= m_nextDue) {
            if (m_pending) {
                ++m_coalesced;
            } else {
                m_pending = true;
                post = true;
            }
            // Keep the rhythm; periods that passed unseen are folded in too.
            const int64_t late = now - m_nextDue;
            m_coalesced += uint64_t(late / m_periodNs);
            // With a 16 ms period, due at 100 and polled at 135, late is 35: two more periods are
            // counted and the next due time is 100 + 3 * 16 = 148.
            m_nextDue += (late / m_periodNs + 1) * m_periodNs;
        }
        next = m_nextDue;
    }
    // Called after the lock is released, so the callback may call back into the timer without
    // deadlock.
    if (post && m_post) m_post();
    return next;
}

bool VQFrameTimer::TakeTick() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pending) return false;
    m_pending = false;
    // A tick still pending when the timer was stopped is cleared but reported as false.
    return m_running;
}

bool VQFrameTimer::IsTickPending() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pending;
}

uint64_t VQFrameTimer::GetCoalescedCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_coalesced;
}

int64_t VQFrameTimer::GetNextDue() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running ? m_nextDue : -1;
}
