#pragma once
// VQDateTime: the engine's time value, a signed count of milliseconds since midnight
// at the start of day 0 of the Julian-day count (day 2440588 is 1970-01-01), with the
// proleptic Gregorian calendar, the process-wide time zone and the C runtime's time
// formatting. Used by the script Date and directly by the presentation and the Studio.
//
// A value is valid within 8.64e15 ms (100 million days) of 1970-01-01 either way; a
// time that cannot be represented (from NaN, an infinity or a calendar sum outside that
// range) is the invalid value, which breaks down to nothing and prints "Invalid Date".

#include <cstdint>

#include "foundation/text/VQString.h"

// Broken-down time.
struct VQDateParts {
    int32_t year = 0;
    int32_t yearDay = 0;  // 0 = January 1
    int32_t month = 1;    // 1 to 12
    int32_t weekDay = 0;  // 0 = Sunday
    int32_t day = 1;      // 1 to 31
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    int32_t milliseconds = 0;
    bool daylight = false;  // set by the local break-down when daylight saving applies
};

// A transition rule of the time zone, as the system's time-zone record gives it: a
// yearly rule (year 0) falls on a week day of a week of the month (week 5 = the last);
// otherwise the rule is the absolute date month/day. Month 0: the zone has no such rule.
struct VQDaylightRule {
    int32_t year = 0;
    int32_t reserved1 = 0;
    int32_t month = 0;
    int32_t weekDay = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t milliseconds = 0;
    int32_t reserved9 = 0;
};

// The system's broken-down time record (UTC).
struct VQSystemTime {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t dayOfWeek = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};

// The process-wide time zone (kept by the script engine, which tests can reset). Until
// the application feeds it, local time is UTC.
struct VQDateZone {
    VQDaylightRule daylightRule;  // start of daylight saving
    VQDaylightRule standardRule;  // end of daylight saving
    int64_t zoneOffset = 0;       // ms subtracted from UTC to get local standard time
    int64_t standardBias = 0;     // ms
    int64_t daylightDelta = 0;    // ms added to the offset during daylight saving
    bool daylightInUse = false;
    bool zoneSet = false;
};

struct VQDateTimeFields;

class VQDateTime {
public:
    // 2440588 days: the Julian day of 1970-01-01.
    static constexpr int64_t kUnixOffset = 210866803200000;
    static constexpr int64_t kMsPerDay = 86400000;
    // The furthest a valid time lies from 1970-01-01, in ms.
    static constexpr int64_t kMaxUnixMilliseconds = 8640000000000000;
    static constexpr int64_t kInvalid = INT64_MIN;

    // The Unix epoch.
    VQDateTime() = default;
    // A stored value (ms since Julian day 0); one outside the valid range is invalid.
    static VQDateTime FromValue(int64_t value);

    int64_t GetValue() const { return m_value; }
    bool IsValid() const { return m_value != kInvalid; }

    void FromUnixMilliseconds(int64_t milliseconds);
    // From a script number: NaN, the infinities and values out of range give the
    // invalid value; a fraction is cut off toward zero.
    void FromUnixMillisecondsNumber(double milliseconds);
    int64_t ToUnixMilliseconds() const { return m_value - kUnixOffset; }  // valid values only
    // The system clock.
    void Now();

    // False (parts untouched) for the invalid value.
    bool BreakDown(VQDateParts& parts) const;
    bool BreakDownUTC(VQDateParts& parts) const;

    // Local components with a 0-based month; the flag is stored and not used.
    void FromComponents(int32_t year, int32_t month0, int32_t day, int32_t hours, int32_t minutes, int32_t seconds,
                        int32_t milliseconds, bool daylight = false);
    void FromUTCComponents(int32_t year, int32_t month0, int32_t day, int32_t hours, int32_t minutes,
                           int32_t seconds, int32_t milliseconds);
    // Fields out of their ranges carry over through the day count (month 13 is January
    // of the next year, day 32 of January is February 1).
    void FromLocalParts(const VQDateParts& parts);
    void FromUTCParts(const VQDateParts& parts);
    void FromSystemTime(const VQSystemTime& time);    // the fields as UTC; the week day is ignored
    void ToSystemTime(VQSystemTime& time) const;      // the week day is not written

    // Minutes west of UTC at this time (daylight saving included); 0 for the invalid value.
    int32_t TimezoneOffsetMinutes() const;
    // Local time through the C runtime's strftime in the C locale ("%#d" is the day
    // without a leading zero); at most 127 characters, else (or on failure, or for the
    // invalid value) the empty string.
    VQString Format(const char16_t* pattern) const;
    // "Mon Jan 3 14:05:09 GMT-0500 2000".
    VQString ToText() const;

private:
    explicit VQDateTime(int64_t value) : m_value(value) {}
    void SetChecked(int64_t value);
    void SetFromLocalFields(const VQDateTimeFields& fields);

    int64_t m_value = kUnixOffset;
};

bool IsLeapYear(int64_t year);

// The zone feed, once at start-up: the two rules of the system's time-zone record and
// its biases in minutes (UTC = local + bias).
void SetDateTimeZone(const VQDaylightRule& standardRule, const VQDaylightRule& daylightRule, int32_t standardBias,
                     int32_t daylightBias, int32_t bias);

// The day number (Julian day at midnight) of a date of the proleptic Gregorian
// calendar; month and day may lie outside their ranges.
int64_t VQDateDayNumber(int64_t year, int64_t month, int64_t day);
// The date of a day number.
void VQDateFromDayNumber(int64_t dayNumber, int64_t& year, int32_t& month, int32_t& day);
