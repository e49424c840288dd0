#pragma once
// The engine as the two players start it, before any player exists: the default fonts
// and the support movie from the program's resources, the rasterizer's workers, and the
// local time zone handed to the script engine, so that a show's Date reads local time
// (without it the engine keeps UTC). It shuts the engine down when it goes.

#include <cstdint>
#include <memory>

#include "platform/timer/VQSystemTimeZone.h"

class VQEngineSession;

class VQPlayerEngine {
public:
    // The two movies' resource ids and type; workers as VQEngineSession takes them.
    VQPlayerEngine(uint32_t fontsId, uint32_t supportId, const char16_t* type, int workers = 0);
    ~VQPlayerEngine();
    VQPlayerEngine(const VQPlayerEngine&) = delete;
    VQPlayerEngine& operator=(const VQPlayerEngine&) = delete;

    // Whether both movies were found and read.
    bool IsComplete() const;

private:
    std::unique_ptr<VQEngineSession> m_session;
};

// Gives the zone to the script engine as the system's time-zone record would.
void VQFeedEngineTimeZone(const VQSystemTimeZone& zone);
