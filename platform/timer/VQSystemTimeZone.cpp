#include "platform/timer/VQSystemTimeZone.h"

#include <time.h>

#include <vector>

namespace {

long TimeZoneOffsetAt(time_t instant) {
    tm local{};
    localtime_r(&instant, &local);
    return local.tm_gmtoff;
}

time_t TimeZoneUtcDate(int32_t year, int32_t month, int32_t day) {
    tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    return timegm(&date);
}

int32_t TimeZoneDaysInMonth(int32_t year, int32_t month) {
    static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

struct TimeZoneChange {
    time_t instant;     // the first second of the new offset
    long offsetBefore;  // seconds east of UTC
    long offsetAfter;
};

// The changes of offset within the year, each to the second.
std::vector<TimeZoneChange> TimeZoneChangesIn(int32_t year) {
    std::vector<TimeZoneChange> changes;
    const time_t end = TimeZoneUtcDate(year + 1, 1, 1);
    constexpr time_t kStep = 6 * 3600;
    time_t at = TimeZoneUtcDate(year, 1, 1);
    long offset = TimeZoneOffsetAt(at);
    while (at < end) {
        const time_t next = at + kStep;
        const long nextOffset = TimeZoneOffsetAt(next);
        if (nextOffset != offset) {
            // The change lies in (at, next]: halve down to the second.
            time_t low = at, high = next;
            while (high - low > 1) {
                const time_t middle = low + (high - low) / 2;
                if (TimeZoneOffsetAt(middle) == offset) low = middle;
                else high = middle;
            }
            changes.push_back({high, offset, TimeZoneOffsetAt(high)});
            offset = nextOffset;
        }
        at = next;
    }
    return changes;
}

// The wall clock just before the change, as a rule of its month; a change in the last
// seven days of its month is read as "the last" when it is so in the year after too.
VQTimeZoneTransition TimeZoneTransitionOf(const TimeZoneChange& change, const TimeZoneChange* nextYear) {
    auto wallClock = [](const TimeZoneChange& c) {
        const time_t local = c.instant + c.offsetBefore;
        tm wall{};
        gmtime_r(&local, &wall);
        return wall;
    };
    auto isLast = [](const tm& wall) {
        return wall.tm_mday + 7 > TimeZoneDaysInMonth(wall.tm_year + 1900, wall.tm_mon + 1);
    };
    const tm wall = wallClock(change);
    VQTimeZoneTransition out;
    out.month = wall.tm_mon + 1;
    out.weekDay = wall.tm_wday;
    out.week = (wall.tm_mday - 1) / 7 + 1;
    out.hour = wall.tm_hour;
    out.minute = wall.tm_min;
    if (isLast(wall) && (!nextYear || isLast(wallClock(*nextYear)))) out.week = 5;
    return out;
}

}  // namespace

VQSystemTimeZone VQReadSystemTimeZone(int32_t year) {
    tzset();
    if (year == 0) {
        const time_t now = time(nullptr);
        tm local{};
        localtime_r(&now, &local);
        year = local.tm_year + 1900;
    }
    VQSystemTimeZone zone;
    const std::vector<TimeZoneChange> changes = TimeZoneChangesIn(year);
    // Daylight saving is a change there and back between two offsets; the larger is
    // daylight time (some zones name the smaller one daylight saving: it is not).
    if (changes.size() != 2 || changes[0].offsetBefore != changes[1].offsetAfter ||
        changes[0].offsetAfter != changes[1].offsetBefore) {
        zone.bias = int32_t(-TimeZoneOffsetAt(TimeZoneUtcDate(year + 1, 1, 1) - 1) / 60);
        return zone;
    }
    const bool firstStarts = changes[0].offsetAfter > changes[0].offsetBefore;
    const TimeZoneChange& start = firstStarts ? changes[0] : changes[1];
    const TimeZoneChange& end = firstStarts ? changes[1] : changes[0];
    zone.bias = int32_t(-start.offsetBefore / 60);
    zone.daylightBias = int32_t(-(start.offsetAfter - start.offsetBefore) / 60);
    const std::vector<TimeZoneChange> following = TimeZoneChangesIn(year + 1);
    const TimeZoneChange* nextStart = nullptr;
    const TimeZoneChange* nextEnd = nullptr;
    for (const TimeZoneChange& change : following)
        (change.offsetAfter > change.offsetBefore ? nextStart : nextEnd) = &change;
    zone.daylightDate = TimeZoneTransitionOf(start, nextStart);
    zone.standardDate = TimeZoneTransitionOf(end, nextEnd);
    return zone;
}
