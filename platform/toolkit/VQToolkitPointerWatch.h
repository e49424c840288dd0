#pragma once
// The pointer events the program takes, for the window tests: a test that drags
// sends the next step only once the program has taken the last one, so a busy program
// never sees moves merged or a press before the pointer arrived.

#include <cstdint>
#include <functional>

struct VQToolkitPointerEvent {
    enum Kind : char { kPress = 'd', kMove = 'm', kRelease = 'u' };
    uint64_t count = 0;  // pointer events taken so far, this one included
    Kind kind = kMove;
    int32_t screenX = 0, screenY = 0;  // where the event says the pointer was
};

// Calls the watcher with each left-button press, move (an arrival in a window or a
// departure from one too) and left-button release as the program takes it, before its
// handler runs (an empty function: none). The program takes the next event only after
// that handler, or in a loop the handler runs.
void VQToolkitWatchPointerEvents(std::function<void(const VQToolkitPointerEvent&)> watcher);
