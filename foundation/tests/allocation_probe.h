#pragma once
// The largest single allocation made while an action runs, so a test can show that
// hostile input costs no more memory than its own size. It watches through the
// address sanitizer's allocation hooks, so it works only in sanitizer builds (CI);
// elsewhere Available() is false and tests skip the check.

#include <atomic>
#include <cstddef>
#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#define VQ_ALLOCATION_PROBE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VQ_ALLOCATION_PROBE 1
#endif
#endif

#ifdef VQ_ALLOCATION_PROBE
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace allocation_probe {

inline std::atomic<bool>& Watching() {
    static std::atomic<bool> watching{false};
    return watching;
}

inline std::atomic<size_t>& Largest() {
    static std::atomic<size_t> largest{0};
    return largest;
}

inline bool Available() {
#ifdef VQ_ALLOCATION_PROBE
    // Hooks cannot be removed, so they are installed once and switched by a flag.
    static const bool installed = [] {
        auto onMalloc = [](const volatile void*, size_t size) {
            if (!Watching().load(std::memory_order_relaxed)) return;
            size_t seen = Largest().load(std::memory_order_relaxed);
            while (size > seen && !Largest().compare_exchange_weak(seen, size)) {
            }
        };
        auto onFree = [](const volatile void*) {};
        return __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    }();
    return installed;
#else
    return false;
#endif
}

// Runs the action and returns the largest block it allocated (0 without the probe).
inline size_t LargestDuring(const std::function<void()>& action) {
    if (!Available()) {
        action();
        return 0;
    }
    Largest().store(0);
    Watching().store(true);
    struct Stop {
        ~Stop() { Watching().store(false); }
    } stop;
    action();
    return Largest().load();
}

}  // namespace allocation_probe
