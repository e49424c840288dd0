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

// One setInterval timer.
class VQActionInterval {
public:
    explicit VQActionInterval(int32_t id) : m_id(id) {}
    ~VQActionInterval();
    VQActionInterval(const VQActionInterval&) = delete;
    VQActionInterval& operator=(const VQActionInterval&) = delete;

    int32_t GetId() const { return m_id; }
    VQFrameClock* GetFrameClock() const { return m_frameClock; }
    // Remembers the clock (counted); null forgets it.
    void SetFrameClock(VQFrameClock* clock);

    VQRenderActionObject m_clip;       // reference to the timeline the timer belongs to, or undefined
    int32_t m_period = 0;              // milliseconds
    VQRenderActionObject m_function;   // the script or native function to call
    int64_t m_dueTime = 0;             // player time of the next call, in milliseconds
    VQRenderActionObject m_arguments;  // reference to an Array of the call's arguments
    VQRenderActionObject m_object;     // the object whose method is called (object form)
    bool m_cleared = false;            // set by clearInterval; the player deletes it later

private:
    int32_t m_id;
    VQFrameClock* m_frameClock = nullptr;
};
