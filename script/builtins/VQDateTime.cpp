/*
 * Converts between one signed millisecond count and calendar fields, in UTC or in the process-wide
 * zone, and prints the result as text. Fields become a value through VQDateDayNumber and
 * FromFields, and SetChecked then turns an out-of-range sum into kInvalid; BreakDownValue goes the
 * other way. The local conversions wrap these two with the zone offset and a daylight saving test
 * made on standard time. That zone lives in the script engine and is filled by SetDateTimeZone, so
 * local results depend on the feed having run first, while the UTC ones never read it.
 */
#include "script/builtins/VQDateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <locale.h>
#include <string>

#include "script/exec/VQActionEngine.h"

// Calendar fields in 64 bits: a 0-based month plus one may pass the 32-bit range.
struct VQDateTimeFields {
    int64_t year, month, day, hours, minutes, seconds, milliseconds;
};

namespace {
constexpr int64_t kUnixEpochDay = 2440588;
// A calendar sum whose day lies further than this from 1970 cannot come back into the
// valid range through the other fields (32-bit hours reach 90 million days at most).
// Days of 32-bit years, months and days stay far inside 64 bits (below 10^12).
constexpr int64_t kMaxDayDistance = 300000000;

// Rounds toward minus infinity, where C++ division rounds toward zero, so that times before day 0
// and months below 1 land in the period before. FloorDiv(-1, 7) is -1, not 0, and FloorMod(-1, 7)
// is then 6. The divisor must not be zero.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if (a % b != 0 && (a < 0) != (b < 0)) --q;
    return q;
}

int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

VQDateZone& Zone() { return VQActionEngine::Get().m_dateZone; }

// For each month 1 to 13, the 0-based year day of the month's first day minus one.
const int32_t kMonthStart[2][14] = {
    {0, -1, 30, 58, 89, 119, 150, 180, 211, 242, 272, 303, 333, 364},
    {0, -1, 30, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
};

// Day number 0 is a Monday, hence the plus one for a week that starts at Sunday = 0. Day 2440588
// gives 2440589 mod 7 = 4, a Thursday.
int64_t WeekDayOf(int64_t dayNumber) { return FloorMod(dayNumber + 1, 7); }

// The year day and the time of day (ms) of a transition rule in a year; false when the
// rule names no month.
bool TransitionIn(const VQDaylightRule& rule, int64_t year, int64_t& day, int64_t& time) {
    if (rule.month < 1 || rule.month > 12) return false;
    const int32_t* table = kMonthStart[IsLeapYear(year) ? 1 : 0];
    // A yearly rule: first is the week day of the month's first day, and a rule week day before it
    // falls in the following week. Second Sunday of March 2024: March 1 is a Friday (5), so the
    // day is 59 + 14 + 0 - 5 + 1 = 69, which is March 10.
    if (rule.year == 0) {
        int64_t first = WeekDayOf(VQDateDayNumber(year, rule.month, 1));
        int64_t weekDay = rule.weekDay, week = rule.day;
        day = weekDay >= first ? table[rule.month] + 7 * week + weekDay - first - 6
                               : table[rule.month] + 7 * week + weekDay - first + 1;
        // Week 5 means the last one, but many months have only four of a given week day. The entry
        // of the next month is this month's last day, which is why the table reaches month 13.
        // Last Sunday of November 2024: 335 is past 334, so it becomes 328, November 24.
        if (week == 5 && day > table[rule.month + 1]) day -= 7;
    } else {
        day = table[rule.month] + int64_t(rule.day);
    }
    time = ((int64_t(rule.hour) * 60 + rule.minute) * 60 + rule.second) * 1000 + rule.milliseconds;
    return true;
}

// Whether daylight saving applies to broken-down local standard time.
bool InDaylightSaving(const VQDateParts& parts) {
    const VQDateZone& zone = Zone();
    if (!zone.daylightInUse) return false;
    int64_t start, startTime, end, endTime;
    if (!TransitionIn(zone.daylightRule, parts.year, start, startTime) ||
        !TransitionIn(zone.standardRule, parts.year, end, endTime))
        return false;
    // The end is given in daylight time.
    endTime += zone.daylightDelta;
    // The shift to standard time can cross midnight. With a delta of minus one hour, an end at
    // 00:00 becomes 23:00 of the day before; an end at 02:00 simply becomes 01:00.
    end += FloorDiv(endTime, VQDateTime::kMsPerDay);
    endTime = FloorMod(endTime, VQDateTime::kMsPerDay);
    int64_t d = parts.yearDay;
    if (start < end) {
        if (d < start || d > end) return false;
        if (d > start && d < end) return true;
    } else {
        // Daylight saving that starts late in the year and ends early in the next, as in the
        // southern hemisphere, covers both ends of the year. In both branches only the two
        // transition days themselves go on to the time comparison.
        if (d < end || d > start) return true;
        if (d > end && d < start) return false;
    }
    int64_t t = ((int64_t(parts.hours) * 60 + parts.minutes) * 60 + parts.seconds) * 1000;
    if (d == start) return t >= startTime;
    // The end is exclusive: with an end at 01:00 standard time, 00:59:59 is still daylight time
    // and 01:00:00 is not.
    return t < endTime;
}

using Fields = VQDateTimeFields;

// The week day, year day and daylight flag are left out, so changing them in the parts has no
// effect on the resulting value.
Fields FieldsOf(const VQDateParts& p) {
    return {p.year, p.month, p.day, p.hours, p.minutes, p.seconds, p.milliseconds};
}

// Milliseconds since Julian day 0 of calendar fields, or kInvalid when the day lies far
// outside the valid range.
int64_t FromFields(const Fields& f) {
    int64_t dayNumber = VQDateDayNumber(f.year, f.month, f.day);
    // Tested before the multiplication below, which could overflow for a far-off day.
    if (dayNumber - kUnixEpochDay > kMaxDayDistance || kUnixEpochDay - dayNumber > kMaxDayDistance)
        return VQDateTime::kInvalid;
    return dayNumber * VQDateTime::kMsPerDay + f.hours * 3600000 + f.minutes * 60000 + f.seconds * 1000 +
           f.milliseconds;
}

// The floored day keeps the rest between 0 and kMsPerDay - 1 even for negative values: -1 is
// 23:59:59.999 of day -1. The daylight flag is not written here; the callers decide it.
void BreakDownValue(int64_t value, VQDateParts& parts) {
    int64_t dayNumber = FloorDiv(value, VQDateTime::kMsPerDay);
    int64_t rest = value - dayNumber * VQDateTime::kMsPerDay;
    int64_t year;
    VQDateFromDayNumber(dayNumber, year, parts.month, parts.day);
    parts.year = int32_t(year);
    parts.weekDay = int32_t(WeekDayOf(dayNumber));
    parts.yearDay = int32_t(dayNumber - VQDateDayNumber(year, 1, 1));
    parts.hours = int32_t(rest / 3600000);
    parts.minutes = int32_t(rest / 60000 % 60);
    parts.seconds = int32_t(rest / 1000 % 60);
    parts.milliseconds = int32_t(rest % 1000);
}

bool ValidUnix(int64_t unixMilliseconds) {
    return unixMilliseconds >= -VQDateTime::kMaxUnixMilliseconds &&
           unixMilliseconds <= VQDateTime::kMaxUnixMilliseconds;
}

// The Windows runtime's "#" flag (no leading zero) is glibc's "-"; on the other
// conversions it changes nothing here.
std::string TranslatePattern(const std::string& pattern) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        out += pattern[i];
        if (pattern[i] != '%' || i + 1 >= pattern.size()) continue;
        // An escaped percent sign is copied as a pair, so that the second one does not start a
        // conversion: "%%#d" stays as it is, while "%#d" becomes "%-d".
        if (pattern[i + 1] == '%') {
            out += pattern[++i];
            continue;
        }
        if (pattern[i + 1] != '#') continue;
        ++i;
        if (i + 1 < pattern.size() && std::string("dHIjmMSUwWyY").find(pattern[i + 1]) != std::string::npos) out += '-';
    }
    return out;
}

// Created on the first call and kept for the life of the process. Passing it explicitly keeps day
// and month names in English whatever locale the process has set.
locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}
}  // namespace

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int64_t VQDateDayNumber(int64_t year, int64_t month, int64_t day) {
    // Months outside 1 to 12 move the year; days outside the month count on from its first.
    year += FloorDiv(month - 1, 12);
    // The year has to be moved first, since this overwrites the month it is derived from. Month 13
    // of 1999 becomes month 1 of 2000, and month 0 becomes month 12 of the year before.
    month = FloorMod(month - 1, 12) + 1;
    // Years counted from March, so that the leap day ends a year.
    int64_t y = month <= 2 ? year - 1 : year;
    // The calendar repeats every 400 years, or 146097 days. For 1970-01-01, y is 1969, era 4 and
    // yearOfEra 369; dayOfYear is 306 and dayOfEra 135080, which gives 584388 + 135080 + 1721120 =
    // 2440588.
    int64_t era = FloorDiv(y, 400);
    int64_t yearOfEra = y - era * 400;
    int64_t dayOfYear = (153 * ((month + 9) % 12) + 2) / 5;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // Day 0 of that count (March 1 of year 0) is Julian day 1721120.
    return era * 146097 + dayOfEra + 1721120 + (day - 1);
}

void VQDateFromDayNumber(int64_t dayNumber, int64_t& year, int32_t& month, int32_t& day) {
    int64_t z = dayNumber - 1721120;
    int64_t era = FloorDiv(z, 146097);
    int64_t dayOfEra = z - era * 146097;
    // The inverse of the sum above: it takes out the leap days before dividing by 365. The last
    // term matters only on the final day of an era: 146096 - 100 + 4 - 1 = 145999 gives year 399,
    // where 146000 would give 400.
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    day = int32_t(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    month = int32_t(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    // January and February close the March-based year and so belong to the next calendar year.
    // This reads the month assigned just before.
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// --- VQDateTime -------------------------------------------------------------------------

VQDateTime VQDateTime::FromValue(int64_t value) {
    VQDateTime time;
    time.SetChecked(value);
    return time;
}

void VQDateTime::SetChecked(int64_t value) {
    if (value == kInvalid || value < kUnixOffset - kMaxUnixMilliseconds || value > kUnixOffset + kMaxUnixMilliseconds)
        m_value = kInvalid;
    else
        m_value = value;
}

void VQDateTime::FromUnixMilliseconds(int64_t milliseconds) {
    m_value = ValidUnix(milliseconds) ? milliseconds + kUnixOffset : kInvalid;
}

void VQDateTime::FromUnixMillisecondsNumber(double milliseconds) {
    // The engine's NaN is a large negative finite number: it falls outside the range.
    if (!(milliseconds >= -double(kMaxUnixMilliseconds) && milliseconds <= double(kMaxUnixMilliseconds))) {
        // The negated test also brings an IEEE NaN here, because every comparison with one is
        // false.
        m_value = kInvalid;
        return;
    }
    // Converting a double outside the 64-bit range is undefined, so this must stay behind the
    // range test.
    FromUnixMilliseconds(int64_t(milliseconds));
}

void VQDateTime::Now() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    FromUnixMilliseconds(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

bool VQDateTime::BreakDownUTC(VQDateParts& parts) const {
    if (!IsValid()) return false;
    bool daylight = parts.daylight;
    BreakDownValue(m_value, parts);
    parts.daylight = daylight;
    return true;
}

bool VQDateTime::BreakDown(VQDateParts& parts) const {
    if (!IsValid()) return false;
    const VQDateZone& zone = Zone();
    // Two passes: the transition rules are compared in standard time, so that is broken down first
    // and redone with the delta if daylight saving applies. With an offset of 5 hours and a delta
    // of -1 hour, 18:00 UTC in summer is first 13:00, then 14:00.
    BreakDownValue(m_value - zone.zoneOffset, parts);
    parts.daylight = false;
    if (InDaylightSaving(parts)) {
        BreakDownValue(m_value - zone.zoneOffset - zone.daylightDelta, parts);
        parts.daylight = true;
    }
    return true;
}

void VQDateTime::FromUTCParts(const VQDateParts& parts) { SetChecked(FromFields(FieldsOf(parts))); }

void VQDateTime::FromLocalParts(const VQDateParts& parts) { SetFromLocalFields(FieldsOf(parts)); }

void VQDateTime::SetFromLocalFields(const VQDateTimeFields& fields) {
    int64_t value = FromFields(fields);
    // Must be caught before the offset is added: a negative offset (east of UTC) would overflow
    // kInvalid.
    if (value == kInvalid) {
        m_value = kInvalid;
        return;
    }
    const VQDateZone& zone = Zone();
    // The fields are first taken as standard time, and the delta is applied only if that moment
    // proves to be in daylight saving. With a 5 hour offset and a -1 hour delta, noon in July is
    // 17:00 UTC, then 16:00. A time in the hour repeated at the end of daylight saving is
    // therefore read as standard time.
    SetChecked(value + zone.zoneOffset);
    if (!IsValid()) return;
    VQDateParts local;
    BreakDown(local);
    if (local.daylight) SetChecked(m_value + zone.daylightDelta);
}

void VQDateTime::FromComponents(int32_t year, int32_t month0, int32_t day, int32_t hours, int32_t minutes,
                                int32_t seconds, int32_t milliseconds, bool) {
    SetFromLocalFields({year, int64_t(month0) + 1, day, hours, minutes, seconds, milliseconds});
}

void VQDateTime::FromUTCComponents(int32_t year, int32_t month0, int32_t day, int32_t hours, int32_t minutes,
                                   int32_t seconds, int32_t milliseconds) {
    SetChecked(FromFields({year, int64_t(month0) + 1, day, hours, minutes, seconds, milliseconds}));
}

void VQDateTime::FromSystemTime(const VQSystemTime& time) {
    FromUTCComponents(time.year, int32_t(time.month) - 1, time.day, time.hour, time.minute, time.second,
                      time.milliseconds);
}

void VQDateTime::ToSystemTime(VQSystemTime& time) const {
    VQDateParts parts;
    // For the invalid value the caller's record stays as it was.
    if (!BreakDownUTC(parts)) return;
    time.year = uint16_t(parts.year);
    time.month = uint16_t(parts.month);
    time.day = uint16_t(parts.day);
    time.hour = uint16_t(parts.hours);
    time.minute = uint16_t(parts.minutes);
    time.second = uint16_t(parts.seconds);
    time.milliseconds = uint16_t(parts.milliseconds);
}

int32_t VQDateTime::TimezoneOffsetMinutes() const {
    VQDateParts parts;
    if (!BreakDown(parts)) return 0;
    const VQDateZone& zone = Zone();
    int64_t offset = zone.zoneOffset + (parts.daylight ? zone.daylightDelta : 0);
    return int32_t(offset / 60000);
}

VQString VQDateTime::Format(const char16_t* pattern) const {
    VQDateParts parts;
    if (!pattern || !BreakDown(parts)) return VQString();
    std::tm tm{};
    tm.tm_year = parts.year - 1900;
    tm.tm_mon = parts.month - 1;
    tm.tm_mday = parts.day;
    tm.tm_hour = parts.hours;
    tm.tm_min = parts.minutes;
    tm.tm_sec = parts.seconds;
    tm.tm_wday = parts.weekDay;
    tm.tm_yday = parts.yearDay;
    std::string narrow = TranslatePattern(VQString(pattern).ToUtf8());
    if (narrow.empty()) return VQString();
    char buffer[128];
    size_t n = strftime_l(buffer, sizeof buffer, narrow.c_str(), &tm, CLocale());
    if (n == 0) return VQString();
    return VQString::FromUtf8(std::string_view(buffer, n));
}

VQString VQDateTime::ToText() const {
    if (!IsValid()) return VQString(u"Invalid Date");
    VQDateParts parts;
    BreakDown(parts);
    VQString text = Format(u"%a %b %#d %H:%M:%S ");
    // West of UTC (and UTC itself) is "GMT-hhmm", east "GMT+hhmm".
    int32_t offset = TimezoneOffsetMinutes();
    // The sign is printed separately, so the hours and minutes come from the magnitude: an offset
    // of -330 prints as GMT+0530.
    int32_t magnitude = offset < 0 ? -offset : offset;
    text += VQString::Formatted(u"GMT%c%02d%02d %d", offset < 0 ? u'+' : u'-', magnitude / 60, magnitude % 60,
                                parts.year);
    return text;
}

// --- Zone feed --------------------------------------------------------------------------

void SetDateTimeZone(const VQDaylightRule& standardRule, const VQDaylightRule& daylightRule, int32_t standardBias,
                     int32_t daylightBias, int32_t bias) {
    VQDateZone& zone = Zone();
    zone.daylightRule = daylightRule;
    zone.standardRule = standardRule;
    zone.standardBias = int64_t(standardBias) * 60000;
    zone.zoneOffset = int64_t(bias) * 60000;
    // The standard bias counts only in a zone that has a standard rule. A bias of 300 with a
    // standard bias of 0 gives an offset of 18000000 ms.
    if (standardRule.month != 0) zone.zoneOffset += zone.standardBias;
    // Each feed decides daylight saving by its own biases.
    int64_t delta = (int64_t(daylightBias) - standardBias) * 60000;
    // Equal biases switch daylight saving off even when a rule names a month. Biases of -60 and 0
    // give a delta of -3600000 ms, negative because daylight time lies closer to UTC on the west
    // side.
    zone.daylightInUse = daylightRule.month != 0 && delta != 0;
    zone.daylightDelta = zone.daylightInUse ? delta : 0;
    zone.zoneSet = true;
}
