#pragma once
// VQPlayerFrameClock: one clock per frame rate in use. Clips of that rate and intervals
// bound to frames hold it; the player marks it ready in every tick in which a frame of
// that rate is due, and frees it when the last holder lets it go.

#include <cstdint>

#include "script/player/VQActionInterval.h"

class VQRenderer;

class VQPlayerFrameClock final : public VQFrameClock {
public:
    // The period of a rate of 0: the standard player plays such a movie as fast as its
    // timer allows. Other rates give 256000 / rate ms, never below 1 ms.
    static constexpr int32_t kUnratedPeriod = 10;
    static int32_t PeriodOf(int32_t rate) {
        if (rate <= 0) return kUnratedPeriod;
        const int32_t period = 256000 / rate;
        return period < 1 ? 1 : period;
    }

    VQPlayerFrameClock(VQRenderer* player, int32_t rate, int64_t due)
        : m_player(player), m_rate(rate), m_period(PeriodOf(rate)), m_due(due) {}

    void AddRef() override { ++m_references; }
    // The last release hands the clock back to the player, which frees it.
    void Release() override;
    int32_t GetPeriod() const override { return m_period; }

    int32_t GetRate() const { return m_rate; }
    int32_t GetReferences() const { return m_references; }
    int64_t GetDue() const { return m_due; }
    void SetDue(int64_t due) { m_due = due; }
    bool IsReady() const { return m_ready; }
    void SetReady(bool ready) { m_ready = ready; }

private:
    VQRenderer* m_player;
    int32_t m_rate;
    int32_t m_references = 0;
    int32_t m_period;
    int64_t m_due;
    bool m_ready = false;
};
