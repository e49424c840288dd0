/*
 * Meters replies in time instead of counted tokens: elapsed nanoseconds become credit up to a cap,
 * and a reply costs the nanoseconds one token takes to refill.
 */
#include "players/live/VQLiveReplyBudget.h"

#include <algorithm>

namespace {

constexpr int64_t kLiveNanosPerSecond = 1000000000;

}  // namespace

// At 50 per second with a burst of 50, a token costs 20,000,000 ns and a full bucket holds
// 1,000,000,000.
VQLiveTokenBucket::VQLiveTokenBucket(int perSecond, int burst)
    : m_nanosPerToken(kLiveNanosPerSecond / std::max(perSecond, 1)),
      m_capacity(m_nanosPerToken * std::max(burst, 1)),
      m_credit(m_capacity) {}

bool VQLiveTokenBucket::Take(int64_t nowNanoseconds) {
    // The first call has no earlier time to measure from, and a clock that steps back adds no
    // credit.
    if (m_last != INT64_MIN && nowNanoseconds > m_last)
        m_credit = std::min(m_capacity, m_credit + (nowNanoseconds - m_last));
    m_last = std::max(m_last, nowNanoseconds);
    if (m_credit < m_nanosPerToken) return false;
    m_credit -= m_nanosPerToken;
    return true;
}

bool VQLiveReplyBudget::Allow(uint32_t sourceIpv4, int64_t nowNanoseconds) {
    auto found = m_sources.find(sourceIpv4);
    if (found == m_sources.end()) {
        if (m_sources.size() >= kMaxSources) m_sources.clear();
        found = m_sources.emplace(sourceIpv4, VQLiveTokenBucket(kPerSourcePerSecond, kSourceBurst)).first;
    }
    // The address's own budget first, so that one flooding address does not spend
    // the budget of the others.
    return found->second.Take(nowNanoseconds) && m_all.Take(nowNanoseconds);
}
