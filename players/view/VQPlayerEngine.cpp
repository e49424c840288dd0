/*
 * Starts the engine session, then feeds the system's time zone to the script engine as two
 * daylight rules and their biases.
 */
#include "players/view/VQPlayerEngine.h"

#include "player/headless/VQEngineSession.h"
#include "script/builtins/VQDateTime.h"

VQPlayerEngine::VQPlayerEngine(uint32_t fontsId, uint32_t supportId, const char16_t* type, int workers)
    : m_session(std::make_unique<VQEngineSession>(fontsId, supportId, type, workers)) {
    VQFeedEngineTimeZone(VQReadSystemTimeZone());
}

// Defaulted here because the header only forward-declares VQEngineSession, and the unique_ptr
// needs the complete type to delete it.
VQPlayerEngine::~VQPlayerEngine() = default;

bool VQPlayerEngine::IsComplete() const { return m_session->IsComplete(); }

void VQFeedEngineTimeZone(const VQSystemTimeZone& zone) {
    auto rule = [](const VQTimeZoneTransition& transition) {
        VQDaylightRule out;  // year 0: a yearly rule
        out.month = transition.month;
        out.weekDay = transition.weekDay;
        // With no year set, day carries the transition's week within the month, not a date.
        out.day = transition.week;
        out.hour = transition.hour;
        out.minute = transition.minute;
        return out;
    };
    SetDateTimeZone(rule(zone.standardDate), rule(zone.daylightDate), zone.standardBias, zone.daylightBias, zone.bias);
}
