#include "script/player/VQActionInterval.h"

#include <cstddef>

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
