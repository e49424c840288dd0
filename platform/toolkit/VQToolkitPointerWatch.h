#pragma once
// The pointer events the program has handled, for the window tests: a test that drags
// sends the next step only once the program has taken the last one, so a busy program
// never sees moves merged or a press before the pointer arrived.

#include <cstdint>
#include <functional>

struct VQToolkitPointerEvent {
    enum Kind : char { kPress = 'd', kMove = 'm', kRelease = 'u' };
    uint64_t count = 0;  // pointer events handled so far, this one included
    Kind kind = kMove;
    int32_t screenX = 0, screenY = 0;  // where the event says the pointer was
};

// Calls the watcher with each left-button press, move (an arrival in a window or a
// departure from one too) and left-button release, once the program has handled it (an
// empty function: none).
void VQToolkitWatchPointerEvents(std::function<void(const VQToolkitPointerEvent&)> watcher);
