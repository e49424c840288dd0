#pragma once
// The local time zone in the form the players hand to the script engine at start-up: a
// bias from UTC in minutes and, when the zone keeps daylight saving, the two yearly
// transitions as rules ("the second Sunday of March at 2:00"). The rules are found by
// walking a year of the C library's local time (the TZ variable, else /etc/localtime).

#include <cstdint>

// A yearly transition: the week day (0 Sunday) of a week of the month (1 to 4, 5 the
// last), at a local time. Month 0: the zone has no such transition.
struct VQTimeZoneTransition {
    int32_t month = 0;
    int32_t weekDay = 0;
    int32_t week = 0;
    int32_t hour = 0;
    int32_t minute = 0;
};

struct VQSystemTimeZone {
    // Minutes: UTC = local standard time + bias (300 in New York, -60 in Paris).
    int32_t bias = 0;
    int32_t standardBias = 0;
    // Minutes added to the bias while daylight saving applies (-60 in most zones).
    int32_t daylightBias = 0;
    // Daylight saving ends here, given in local daylight time.
    VQTimeZoneTransition standardDate;
    // Daylight saving starts here, given in local standard time.
    VQTimeZoneTransition daylightDate;
};

// The zone the C library's local time follows, taken from the given year's transitions
// (the year the clock reads when 0). A zone that changes its offset once in the year
// without returning (a zone moving to another standard time) is read as the offset at
// the year's end, without daylight saving.
VQSystemTimeZone VQReadSystemTimeZone(int32_t year = 0);
