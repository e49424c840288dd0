#include <gtest/gtest.h>

#include <time.h>

#include <cstdlib>
#include <string>

#include "platform/timer/VQSystemTimeZone.h"

namespace {

// Sets TZ for one test and puts the old value back.
class ZoneVariable {
public:
    explicit ZoneVariable(const char* zone) {
        if (const char* old = getenv("TZ")) m_old = old, m_had = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneVariable() {
        if (m_had) setenv("TZ", m_old.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::string m_old;
    bool m_had = false;
};

struct ZoneCase {
    const char* zone;
    int32_t bias, daylightBias;
    VQTimeZoneTransition daylightDate, standardDate;
};

void ExpectTransition(const VQTimeZoneTransition& got, const VQTimeZoneTransition& want, const char* what) {
    EXPECT_EQ(got.month, want.month) << what;
    EXPECT_EQ(got.weekDay, want.weekDay) << what;
    EXPECT_EQ(got.week, want.week) << what;
    EXPECT_EQ(got.hour, want.hour) << what;
    EXPECT_EQ(got.minute, want.minute) << what;
}

}  // namespace

// The zones of the system's database read as the yearly rules of a time-zone record:
// the start in standard time, the end in daylight time, the last week as week 5.
TEST(SystemTimeZoneTest, ZonesReadAsTheirYearlyRules) {
    const ZoneCase cases[] = {
        // Second Sunday of March 2:00 to first Sunday of November 2:00.
        {"America/New_York", 300, -60, {3, 0, 2, 2, 0}, {11, 0, 1, 2, 0}},
        // Last Sundays of March (2:00 standard) and October (3:00 daylight); October 27
        // of 2024 lies in the fourth week but is the month's last Sunday.
        {"Europe/Paris", -60, -60, {3, 0, 5, 2, 0}, {10, 0, 5, 3, 0}},
        // The southern summer: daylight saving starts in October and ends in April.
        {"Australia/Sydney", -600, -60, {10, 0, 1, 2, 0}, {4, 0, 1, 3, 0}},
        // Half an hour of daylight saving.
        {"Australia/Lord_Howe", -630, -30, {10, 0, 1, 2, 0}, {4, 0, 1, 2, 0}},
        // The zone that names its winter time daylight saving: the summer is daylight time here.
        {"Europe/Dublin", 0, -60, {3, 0, 5, 1, 0}, {10, 0, 5, 2, 0}},
        {"Asia/Tokyo", -540, 0, {}, {}},
        {"Asia/Kolkata", -330, 0, {}, {}},
        {"UTC", 0, 0, {}, {}},
    };
    for (const ZoneCase& c : cases) {
        ZoneVariable variable(c.zone);
        const VQSystemTimeZone zone = VQReadSystemTimeZone(2024);
        EXPECT_EQ(zone.bias, c.bias) << c.zone;
        EXPECT_EQ(zone.standardBias, 0) << c.zone;
        EXPECT_EQ(zone.daylightBias, c.daylightBias) << c.zone;
        ExpectTransition(zone.daylightDate, c.daylightDate, c.zone);
        ExpectTransition(zone.standardDate, c.standardDate, c.zone);
    }
}

// A zone that moved to another standard time within the year keeps the offset it ended
// the year with, without daylight saving.
TEST(SystemTimeZoneTest, AZoneThatChangedItsStandardTimeKeepsTheOffsetOfTheYearsEnd) {
    ZoneVariable variable("Europe/Volgograd");  // UTC+4 to UTC+3 on 2020-12-27
    const VQSystemTimeZone zone = VQReadSystemTimeZone(2020);
    EXPECT_EQ(zone.bias, -180);
    EXPECT_EQ(zone.daylightBias, 0);
    EXPECT_EQ(zone.daylightDate.month, 0);
}
