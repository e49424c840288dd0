#pragma once
// What the act map asks of the window around it. Each has a default that does nothing,
// so tests override only what they watch.

#include <cstdint>

#include "foundation/text/VQString.h"

class VQActMapHost {
public:
    virtual ~VQActMapHost() = default;
    // Whether the one-time notice of that "Warning Flags" bit is still shown.
    virtual bool IsNoticeShown(uint32_t flagBit) const { return flagBit != 0; }
    // Shows the notice (the host clears and saves the bit when the box is ticked).
    virtual void ShowOneTimeNotice(uint32_t stringId, uint32_t flagBit, const VQString& text, const VQString& caption) {
        (void)stringId, (void)flagBit, (void)text, (void)caption;
    }
    virtual void Beep() {}
    // The act map is left for the stage (a theme asset dragged onto a scene).
    virtual void LeaveActMap() {}
};
