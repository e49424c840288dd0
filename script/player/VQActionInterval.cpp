#include "script/player/VQActionInterval.h"

#include <atomic>
#include <cstddef>
#include <mutex>

// The layout the player's walk over the timers relies on (see the class); offsetof of a
// class with a virtual member is what both compilers give in declaration order.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
void VQActionInterval::CheckLayout() {
    static_assert(sizeof(VQActionInterval) == 256);
    static_assert(offsetof(VQActionInterval, m_function) + 12 >= 64 &&
                      offsetof(VQActionInterval, m_frameClock) < 192 && offsetof(VQActionInterval, m_cleared) < 192 &&
                      offsetof(VQActionInterval, m_hasArgumentArray) < 192,
                  "what a frame timer's check and call read lies in the two middle lines");
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

VQActionInterval::~VQActionInterval() { SetFrameClock(nullptr); }

void VQActionInterval::SetFrameClock(VQFrameClock* clock) {
    if (clock) clock->AddRef();
    if (m_frameClock) m_frameClock->Release();
    m_frameClock = clock;
}

namespace {
// Read without a lock by every player's walk: a slot's function is set before its native.
constexpr int kPrefetchSlots = 4;
std::atomic<VQActionNative> s_prefetchNatives[kPrefetchSlots];
std::atomic<VQIntervalPrefetch> s_prefetches[kPrefetchSlots];
std::mutex s_prefetchLock;
}  // namespace

void VQIntervalPrefetches::Register(VQActionNative native, VQIntervalPrefetch prefetch) {
    if (!native) return;
    std::lock_guard<std::mutex> lock(s_prefetchLock);
    for (int i = 0; i < kPrefetchSlots; ++i) {
        const VQActionNative known = s_prefetchNatives[i].load(std::memory_order_relaxed);
        if (known == native || !known) {
            s_prefetches[i].store(prefetch, std::memory_order_relaxed);
            s_prefetchNatives[i].store(native, std::memory_order_release);
            return;
        }
    }
}

VQIntervalPrefetch VQIntervalPrefetches::Find(VQActionNative native) {
    if (!native) return nullptr;
    for (int i = 0; i < kPrefetchSlots; ++i) {
        const VQActionNative known = s_prefetchNatives[i].load(std::memory_order_acquire);
        if (known == native) return s_prefetches[i].load(std::memory_order_relaxed);
        if (!known) break;
    }
    return nullptr;
}
