#pragma once
// The stage's input while an actor's text is edited in place: the stage editor offers
// pointer events, keys and double clicks here first, and skips its own handling of what
// this takes (returns true). Before a command changes the model the stage commits the
// edit through CommitPendingEdit.

#include <cstdint>

#include "foundation/geometry/VQPoint.h"

class VQStageTextInput {
public:
    virtual ~VQStageTextInput() = default;
    virtual bool OnDoubleClick(uint32_t keyFlags, VQPoint point) = 0;
    virtual bool OnMouseMove(uint32_t keyFlags, VQPoint point) = 0;
    virtual bool OnLButtonDown(uint32_t keyFlags, VQPoint point) = 0;
    virtual bool OnLButtonUp(uint32_t keyFlags, VQPoint point) = 0;
    virtual bool OnKeyDown(uint16_t keyCode, uint16_t character, uint32_t keyFlags) = 0;
    virtual bool OnKeyUp(uint16_t keyCode, uint16_t character) = 0;
    // Whether an edit is open (CommitPendingEdit would store it).
    virtual bool HasPendingEdit() const = 0;
    virtual void CommitPendingEdit() = 0;
};
