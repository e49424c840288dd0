#pragma once
// How many replies a presenter may send. Every request names its requester, and any
// program of the network (or one that forges its source) can send thousands a second,
// while each reply is a broadcast that every machine of the network receives. The
// budget allows a steady rate with a short burst for each requesting address, and a
// larger one for all of them together: what the audiences of a room ask for (a count
// every two seconds while they wait, then their history item by item) fits well
// within it, and a flood costs the network a bounded trickle.

#include <cstddef>
#include <cstdint>
#include <unordered_map>

// A token bucket: `burst` replies at once, refilled at `perSecond`.
class VQLiveTokenBucket {
public:
    VQLiveTokenBucket(int perSecond, int burst);
    // Takes one token when there is one.
    bool Take(int64_t nowNanoseconds);

private:
    int64_t m_nanosPerToken;
    int64_t m_capacity;  // in nanoseconds of refill
    int64_t m_credit;    // likewise
    int64_t m_last = INT64_MIN;
};

class VQLiveReplyBudget {
public:
    static constexpr int kPerSecond = 200;
    static constexpr int kBurst = 200;
    static constexpr int kPerSourcePerSecond = 50;
    static constexpr int kSourceBurst = 50;
    // The addresses remembered at once; past it the table starts again, so forged
    // sources cannot grow it (the budget of all of them still holds).
    static constexpr size_t kMaxSources = 256;

    // Whether a reply to a request from the address may go out now; counts it when so.
    bool Allow(uint32_t sourceIpv4, int64_t nowNanoseconds);

private:
    VQLiveTokenBucket m_all{kPerSecond, kBurst};
    std::unordered_map<uint32_t, VQLiveTokenBucket> m_sources;
};
