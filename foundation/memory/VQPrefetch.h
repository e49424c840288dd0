#pragma once
// VQPrefetch: asking for a cache line before it is read. Walks over thousands of objects
// (a frame's walk over the display list, the pass over the timers) miss the cache on
// most lines they read; asking a few objects ahead lets those misses overlap the work on
// the objects before. A prefetch is a hint: it changes when memory arrives, never what
// the code computes, and it never faults, whatever the address.
//
// Every prefetch of the project goes through here, so that one switch turns them all
// off. The build option VQ_PREFETCH (on by default) compiles them out when off. When they
// are built in, the environment variable VQ_PREFETCH=0, read once as the process starts,
// turns them off at run time: the tests run the same programs both ways. A look-ahead that
// reads the objects ahead to find what to ask for asks IsOn() first and skips those reads
// too.

#ifndef VQ_PREFETCH
#define VQ_PREFETCH 1
#endif

namespace VQPrefetch {
#if VQ_PREFETCH
// Set from the environment before main (false until then: no prefetch).
extern const bool g_on;
inline bool IsOn() { return g_on; }
#else
constexpr bool IsOn() { return false; }
#endif

// The line holding address, to be read soon: into every cache level.
inline void Read(const void* address) {
    if (IsOn()) __builtin_prefetch(address, 0, 3);
}
// The line holding address, to be read a while later: into the outer levels only, so that
// it does not push out the first level's lines that the work before it reads.
inline void ReadLater(const void* address) {
    if (IsOn()) __builtin_prefetch(address, 0, 2);
}
// The line holding address, to be written soon.
inline void Write(const void* address) {
    if (IsOn()) __builtin_prefetch(address, 1, 3);
}
}  // namespace VQPrefetch
