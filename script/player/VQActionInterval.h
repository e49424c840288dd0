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

// One setInterval timer, four cache lines. What a timer bound to frames reads when the
// player checks and runs it lies in the two middle lines: of each value (function, object,
// argument) all but its first twelve bytes, which nothing there reads, then the clock and
// the cleared mark. The first line holds what only a time-driven timer or a walk over the
// timers for a clip reads, the last the argument array (read only when the timer has one).
class alignas(64) VQActionInterval {
public:
    explicit VQActionInterval(int32_t id) : m_id(id) {}
    ~VQActionInterval();
    VQActionInterval(const VQActionInterval&) = delete;
    VQActionInterval& operator=(const VQActionInterval&) = delete;

    int32_t GetId() const { return m_id; }
    VQFrameClock* GetFrameClock() const { return m_frameClock; }
    // Remembers the clock (counted); null forgets it.
    void SetFrameClock(VQFrameClock* clock);

    VQRenderActionObject m_clip;  // reference to the timeline the timer belongs to, or undefined

private:
    int32_t m_id;

public:
    int32_t m_period = 0;              // milliseconds
    int64_t m_dueTime = 0;             // player time of the next call, in milliseconds
    VQRenderActionObject m_function;   // the script or native function to call
    VQRenderActionObject m_object;     // the object whose method is called (object form)
    // A timer made without an argument array may pass one argument: this value (unless
    // undefined) is the call's argument.
    VQRenderActionObject m_argument;

private:
    VQFrameClock* m_frameClock = nullptr;

public:
    // Set by clearInterval (VQActionPlayer::ClearInterval or MarkCleared, which let the
    // player know that there is something to delete); the player deletes it later.
    bool m_cleared = false;
    // Whether the timer was made with an argument array (m_arguments holds it).
    bool m_hasArgumentArray = false;
    VQRenderActionObject m_arguments;  // reference to an Array of the call's arguments

private:
    static void CheckLayout();
};
