#pragma once
// The interval timers that setInterval asks the player for. The player keeps them in its
// interval map and decides when they run; the engine only fills the records.

#include <cstdint>

#include "script/value/VQRenderActionObject.h"

// A clock that runs a timeline's frames (owned by the player, counted).
class VQFrameClock {
public:
    virtual ~VQFrameClock() = default;
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    // The time between frames, in milliseconds.
    virtual int32_t GetPeriod() const = 0;
};

// One setInterval timer. What the player's walk over the timers and a call read comes
// first, side by side, from the start of a cache line: a firing reads three lines of it
// (one more, half the time, when the record starts anywhere in a line).
class alignas(64) VQActionInterval {
    int32_t m_id;
    VQFrameClock* m_frameClock = nullptr;

public:
    explicit VQActionInterval(int32_t id) : m_id(id) {}
    ~VQActionInterval();
    VQActionInterval(const VQActionInterval&) = delete;
    VQActionInterval& operator=(const VQActionInterval&) = delete;

    int32_t GetId() const { return m_id; }
    VQFrameClock* GetFrameClock() const { return m_frameClock; }
    // Remembers the clock (counted); null forgets it.
    void SetFrameClock(VQFrameClock* clock);

    bool m_cleared = false;            // set by clearInterval; the player deletes it later
    int32_t m_period = 0;              // milliseconds
    int64_t m_dueTime = 0;             // player time of the next call, in milliseconds
    VQRenderActionObject m_function;   // the script or native function to call
    VQRenderActionObject m_object;     // the object whose method is called (object form)
    // A timer the engine starts for itself may pass one argument without an array: when
    // m_arguments holds no array, this value (unless undefined) is the call's argument.
    VQRenderActionObject m_argument;
    VQRenderActionObject m_arguments;  // reference to an Array of the call's arguments
    VQRenderActionObject m_clip;       // reference to the timeline the timer belongs to, or undefined
};
