// The calendar arithmetic of VQDateTime, the time zone with daylight saving, and the
// script Date class.

#include "script/tests/script_test_support.h"

#include <cmath>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "script/builtins/VQDateTime.h"
#include "script/builtins/VQRenderActionDate.h"
#include "script/exec/VQActionEngine.h"
#include "script/value/VQActionHeap.h"

namespace {
// Keeps the process-wide zone of one test from reaching the next.
class ZoneGuard {
public:
    ZoneGuard() : m_saved(VQActionEngine::Get().m_dateZone) {}
    ~ZoneGuard() { VQActionEngine::Get().m_dateZone = m_saved; }

private:
    VQDateZone m_saved;
};

VQDaylightRule YearlyRule(int month, int week, int weekDay, int hour) {
    VQDaylightRule rule;
    rule.month = month;
    rule.day = week;
    rule.weekDay = weekDay;
    rule.hour = hour;
    return rule;
}

// Eastern time with the rules in force since 2007: daylight saving from the second
// Sunday of March, 2:00, to the first Sunday of November, 2:00.
void FeedEasternZone() {
    SetDateTimeZone(YearlyRule(11, 1, 0, 2), YearlyRule(3, 2, 0, 2), 0, -60, 300);
}

std::string Fields(const VQDateParts& p) {
    char text[96];
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d.%03d wd%d yd%d%s", p.year, p.month, p.day, p.hours,
                  p.minutes, p.seconds, p.milliseconds, p.weekDay, p.yearDay, p.daylight ? " dst" : "");
    return text;
}

std::string UTCFields(int64_t unixMilliseconds) {
    VQDateTime time;
    time.FromUnixMilliseconds(unixMilliseconds);
    VQDateParts parts;
    EXPECT_TRUE(time.BreakDownUTC(parts));
    return Fields(parts);
}

std::string LocalFields(int64_t unixMilliseconds) {
    VQDateTime time;
    time.FromUnixMilliseconds(unixMilliseconds);
    VQDateParts parts;
    EXPECT_TRUE(time.BreakDown(parts));
    return Fields(parts);
}

// The day count of the julday routine with the Gregorian correction, which holds for
// years after 0 and months 1 to 14.
int64_t ReferenceDayNumber(int64_t m, int64_t d, int64_t y) {
    int64_t k = int64_t(std::floor(30.6001 * double(m < 3 ? m + 13 : m + 1)));
    int64_t e = m < 3 ? y - 1 : y;
    int64_t c = int64_t(double(e) * 0.01);
    return int64_t(std::floor(365.25 * double(e)) + double(k + d + 1720995)) - int64_t(double(c) * -0.25) - c + 2;
}
}  // namespace

TEST(DateTime, UTCBreakDown) {
    struct Case {
        int64_t unixMilliseconds;
        const char* want;
    } cases[] = {
        {0, "1970-01-01 00:00:00.000 wd4 yd0"},
        {-1, "1969-12-31 23:59:59.999 wd3 yd364"},
        {951782400000, "2000-02-29 00:00:00.000 wd2 yd59"},
        {946684799999, "1999-12-31 23:59:59.999 wd5 yd364"},
        {4107542400000, "2100-03-01 00:00:00.000 wd1 yd59"},  // 2100 has no leap day
        {-62135596800000, "1-01-01 00:00:00.000 wd1 yd0"},
        {-62198755200000, "-1-01-01 00:00:00.000 wd5 yd0"},    // year 0 lies between, a leap year
        {8640000000000000, "275760-09-13 00:00:00.000 wd6 yd256"},
    };
    for (const Case& c : cases) EXPECT_EQ(UTCFields(c.unixMilliseconds), c.want) << c.unixMilliseconds;
}

TEST(DateTime, DayNumbersAgreeWithTheJuldayRoutine) {
    for (int64_t year = 1; year <= 3000; year += 7)
        for (int64_t month = 1; month <= 14; ++month)
            for (int64_t day : {1, 15, 28, 31})
                ASSERT_EQ(VQDateDayNumber(year, month, day), ReferenceDayNumber(month, day, year))
                    << year << "-" << month << "-" << day;
    EXPECT_EQ(VQDateDayNumber(1970, 1, 1), 2440588);
}

TEST(DateTime, DayNumbersRoundTrip) {
    for (int64_t n = 1000000; n < 3000000; n += 997) {
        int64_t year;
        int32_t month, day;
        VQDateFromDayNumber(n, year, month, day);
        ASSERT_EQ(VQDateDayNumber(year, month, day), n);
        ASSERT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31);
    }
}

TEST(DateTime, FieldsOutOfRangeCarryOver) {
    struct Case {
        int32_t year, month0, day, hours, minutes;
        const char* want;
    } cases[] = {
        {2000, 13, 1, 0, 0, "2001-02-01 00:00:00.000 wd4 yd31"},
        {2000, 0, 32, 0, 0, "2000-02-01 00:00:00.000 wd2 yd31"},
        {2000, 14, 1, 0, 0, "2001-03-01 00:00:00.000 wd4 yd59"},
        {2000, -1, 1, 0, 0, "1999-12-01 00:00:00.000 wd3 yd334"},
        {2000, -13, 1, 0, 0, "1998-12-01 00:00:00.000 wd2 yd334"},
        {2000, 0, 0, 0, 0, "1999-12-31 00:00:00.000 wd5 yd364"},
        {2000, 0, 1, 25, 0, "2000-01-02 01:00:00.000 wd0 yd1"},
        {2000, 0, 1, 0, -1, "1999-12-31 23:59:00.000 wd5 yd364"},
    };
    for (const Case& c : cases) {
        VQDateTime time;
        time.FromUTCComponents(c.year, c.month0, c.day, c.hours, c.minutes, 0, 0);
        VQDateParts parts;
        ASSERT_TRUE(time.BreakDownUTC(parts));
        EXPECT_EQ(Fields(parts), c.want);
    }
}

TEST(DateTime, TimesBeyondTheRangeAreInvalid) {
    VQDateTime time;
    time.FromUTCComponents(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX);
    EXPECT_FALSE(time.IsValid());
    time.FromUnixMillisecondsNumber(std::nan(""));
    EXPECT_FALSE(time.IsValid());
    time.FromUnixMillisecondsNumber(1e300);
    EXPECT_FALSE(time.IsValid());
    VQDateParts parts;
    EXPECT_FALSE(time.BreakDown(parts));
    EXPECT_EQ(time.ToText().ToUtf8(), "Invalid Date");
    EXPECT_EQ(time.Format(u"%Y").ToUtf8(), "");
    time.FromUnixMillisecondsNumber(-1.9);
    EXPECT_EQ(time.ToUnixMilliseconds(), -1);
}

TEST(DateTime, LeapYears) {
    for (int year : {2000, 2400, -4, 0, 1996}) EXPECT_TRUE(IsLeapYear(year)) << year;
    for (int year : {1900, 2100, 1999, -1}) EXPECT_FALSE(IsLeapYear(year)) << year;
}

TEST(DateTime, SystemTimeIsUTC) {
    ZoneGuard guard;
    FeedEasternZone();
    VQSystemTime in;
    in.year = 2000;
    in.month = 7;
    in.day = 1;
    in.hour = 12;
    in.dayOfWeek = 3;  // ignored
    VQDateTime time;
    time.FromSystemTime(in);
    EXPECT_EQ(time.ToUnixMilliseconds(), 962452800000);
    VQSystemTime out;
    out.dayOfWeek = 9;
    time.ToSystemTime(out);
    EXPECT_EQ(out.year, 2000);
    EXPECT_EQ(out.month, 7);
    EXPECT_EQ(out.hour, 12);
    EXPECT_EQ(out.dayOfWeek, 9);  // not written
}

TEST(DateTimeZone, DaylightSavingByYearlyRules) {
    ZoneGuard guard;
    FeedEasternZone();
    struct Case {
        int64_t unixMilliseconds;
        const char* local;
        int offset;
    } cases[] = {
        {946684800000, "1999-12-31 19:00:00.000 wd5 yd364", 300},           // 2000-01-01 00:00Z
        {962409600000, "2000-06-30 20:00:00.000 wd5 yd181 dst", 240},       // 2000-07-01 00:00Z
        // 2007-03-11: the clock goes from 01:59:59 standard time to 03:00 daylight time.
        {1173596399000, "2007-03-11 01:59:59.000 wd0 yd69", 300},
        {1173596400000, "2007-03-11 03:00:00.000 wd0 yd69 dst", 240},
        // 2007-11-04: from 01:59:59 daylight time back to 01:00 standard time.
        {1194155999000, "2007-11-04 01:59:59.000 wd0 yd307 dst", 240},
        {1194156000000, "2007-11-04 01:00:00.000 wd0 yd307", 300},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocalFields(c.unixMilliseconds), c.local) << c.unixMilliseconds;
        VQDateTime time;
        time.FromUnixMilliseconds(c.unixMilliseconds);
        EXPECT_EQ(time.TimezoneOffsetMinutes(), c.offset) << c.unixMilliseconds;
    }
    // Local components go back to the same instants.
    VQDateTime time;
    time.FromComponents(2000, 6, 1, 0, 0, 0, 0);
    EXPECT_EQ(time.ToUnixMilliseconds(), 962424000000);  // 04:00Z
    time.FromComponents(2000, 0, 1, 0, 0, 0, 0);
    EXPECT_EQ(time.ToUnixMilliseconds(), 946702800000);  // 05:00Z
}

TEST(DateTimeZone, TheFeed) {
    ZoneGuard guard;
    VQDateZone& zone = VQActionEngine::Get().m_dateZone;
    // A zone without daylight saving: its offset is the bias alone.
    SetDateTimeZone(VQDaylightRule(), VQDaylightRule(), 0, 0, -60);
    EXPECT_EQ(zone.zoneOffset, -3600000);
    EXPECT_FALSE(zone.daylightInUse);
    EXPECT_TRUE(zone.zoneSet);
    // The standard bias joins the offset only when the zone has a standard rule.
    SetDateTimeZone(YearlyRule(10, 5, 0, 3), YearlyRule(3, 5, 0, 2), 30, -30, -60);
    EXPECT_EQ(zone.zoneOffset, -1800000);
    EXPECT_TRUE(zone.daylightInUse);
    EXPECT_EQ(zone.daylightDelta, -3600000);
    // A daylight bias equal to the standard one means no daylight saving.
    SetDateTimeZone(YearlyRule(10, 5, 0, 3), YearlyRule(3, 5, 0, 2), 0, 0, 0);
    EXPECT_FALSE(zone.daylightInUse);
    EXPECT_EQ(zone.daylightDelta, 0);
}

TEST(DateTimeZone, AbsoluteRules) {
    ZoneGuard guard;
    VQDaylightRule start, end;
    start.year = 2001;
    start.month = 4;
    start.day = 1;
    start.hour = 0;
    end.year = 2001;
    end.month = 10;
    end.day = 1;
    end.hour = 0;
    SetDateTimeZone(end, start, 0, -60, 0);
    EXPECT_EQ(LocalFields(986083200000 - 1000), "2001-03-31 23:59:59.000 wd6 yd89");        // 2001-04-01 00:00Z
    EXPECT_EQ(LocalFields(986083200000), "2001-04-01 01:00:00.000 wd0 yd90 dst");
}

TEST(DateTimeZone, DateText) {
    ZoneGuard guard;
    struct Case {
        int bias;
        const char* want;
    } cases[] = {
        {300, "Mon Jan 3 14:05:09 GMT-0500 2000"},
        {0, "Mon Jan 3 14:05:09 GMT-0000 2000"},
        {210, "Mon Jan 3 14:05:09 GMT-0330 2000"},
        {-60, "Mon Jan 3 14:05:09 GMT+0100 2000"},
        {-330, "Mon Jan 3 14:05:09 GMT+0530 2000"},
    };
    for (const Case& c : cases) {
        SetDateTimeZone(VQDaylightRule(), VQDaylightRule(), 0, 0, c.bias);
        VQDateTime time;
        time.FromComponents(2000, 0, 3, 14, 5, 9, 0);
        EXPECT_EQ(time.ToText().ToUtf8(), c.want);
    }
    VQDateTime early;
    early.FromComponents(5, 0, 3, 0, 0, 0, 0);
    EXPECT_EQ(early.Format(u"%#d/%#m %H %%").ToUtf8(), "3/1 00 %");
    std::u16string longPattern(200, u'x');
    EXPECT_EQ(early.Format(longPattern.c_str()).ToUtf8(), "");  // longer than the buffer
}

class DateTest : public ScriptTest {
protected:
    ZoneGuard m_guard;
};

namespace {
// d.method(arguments) traced.
A& Call(A& a, const char* method, std::vector<A::Item> arguments = {}) {
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) a.Push({*it});
    return CallM(a, "d", method, int(arguments.size())).Trace();
}

// d = new Date(arguments).
A& New(A& a, std::vector<A::Item> arguments) {
    a.Push("d");
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) a.Push({*it});
    return a.Push(int32_t(arguments.size())).Push("Date").NewObject().SetVariable();
}
}  // namespace

TEST_F(DateTest, ConstructorsAndGetters) {
    A a;
    New(a, {0.0});
    Call(a, "getUTCFullYear");
    Call(a, "getTime");
    New(a, {2000.0, 0.0, 1.0});
    Call(a, "getDay");
    Call(a, "getYear");
    New(a, {2000.0, 13.0, 1.0});
    Call(a, "getFullYear");
    Call(a, "getMonth");
    Call(a, "getDate");
    New(a, {2000.0, 0.0, 32.0});
    Call(a, "getMonth");
    New(a, {99.0, 0.0});  // two-digit years stay as they are
    Call(a, "getFullYear");
    Call(a, "getDate");
    New(a, {"2000-01-01"});  // the leading number of the text
    Call(a, "getTime");
    New(a, {2001.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0});
    Call(a, "getUTCMonth");
    Call(a, "getHours");
    Call(a, "getMinutes");
    Call(a, "getSeconds");
    Call(a, "getMilliseconds");
    Call(a, "getTimezoneOffset");
    Call(a, "toString");
    a.Push("d").GetVariable().TypeOf().Trace();
    a.Push("d").GetVariable().Push(1.0).Add2().Trace();
    EXPECT_EQ(Run(a), "1970\n0\n6\n100\n2001\n1\n1\n1\n99\n1\n2000\n1\n3\n4\n5\n6\n0\n"
                      "Fri Feb 2 03:04:05 GMT-0000 2001\nobject\n981083045007\n");
}

TEST_F(DateTest, Setters) {
    A a;
    New(a, {2000.0, 0.0, 31.0});
    Call(a, "setDate", {32.0});  // January 32nd is February 1st
    Call(a, "getMonth");
    Call(a, "setHours", {25.0});
    Call(a, "getDate");
    Call(a, "getHours");
    Call(a, "setDate");  // no argument: nothing
    Call(a, "getDate");
    Call(a, "setYear", {99.0});
    Call(a, "getFullYear");
    Call(a, "setYear", {100.0});
    Call(a, "getFullYear");
    Call(a, "setFullYear", {2001.0, 1.0});  // keeps the day
    Call(a, "getDate");
    Call(a, "getMonth");
    Call(a, "setFullYear", {2004.0});  // keeps month and day
    Call(a, "getMonth");
    Call(a, "setFullYear", {2005.0, -1.0, 10.0});  // a negative month is not set
    Call(a, "getMonth");
    Call(a, "getDate");
    Call(a, "setMonth", {12.0});
    Call(a, "getFullYear");
    Call(a, "setUTCHours", {-1.0});
    Call(a, "getUTCDate");
    Call(a, "setMinutes", {61.0});
    Call(a, "setSeconds", {5.5});
    Call(a, "setMilliseconds", {1001.0});
    Call(a, "toString");
    Call(a, "setTime", {86400000.0});
    Call(a, "getUTCDate");
    EXPECT_EQ(Run(a), "949363200000\n1\n949453200000\n2\n1\nundefined\n2\n917917200000\n1999\n-59008690800000\n100\n"
                      "981075600000\n2\n1\n1075683600000\n1\n1107997200000\n1\n10\n1136854800000\n2006\n1136847600000\n"
                      "9\n1136851260000\n1136851265000\n1136851266001\nTue Jan 10 00:01:06 GMT-0000 2006\n86400000\n2\n");
}

TEST_F(DateTest, UTCAndInvalidTimes) {
    A a;
    a.Push(2000.0).Push(1).Push("Date").GetVariable().Push("prototype").GetMember().Push("UTC").CallMethod().Trace();
    for (double v : {12.0, 1.0, 0.0, 2000.0}) a.Push(v);
    a.Push(4).Push("Date").GetVariable().Push("prototype").GetMember().Push("UTC").CallMethod().Trace();
    New(a, {0.0});
    Call(a, "setTime", {"x"});  // NaN: the time becomes invalid
    Call(a, "getTime");
    Call(a, "getFullYear");
    Call(a, "toString");
    Call(a, "setDate", {1.0});
    EXPECT_EQ(Run(a), "946684800000\n946728000000\nNaN\nNaN\nNaN\nInvalid Date\nNaN\n");
}

TEST_F(DateTest, MethodsNeedADate) {
    A a;
    a.Push("o").Push(0).InitObject().SetVariable();
    a.Push("o").GetVariable().Push("f");
    a.Push("Date").GetVariable().Push("prototype").GetMember().Push("getFullYear").GetMember().SetMember();
    CallM(a, "o", "f", 0).Trace();
    EXPECT_EQ(Run(a), "undefined\n");
}

TEST_F(DateTest, LocalTimeOfTheFedZone) {
    FeedEasternZone();
    A a;
    New(a, {2000.0, 6.0, 1.0});
    Call(a, "getTimezoneOffset");
    Call(a, "getTime");
    Call(a, "getUTCHours");
    Call(a, "toString");
    New(a, {2000.0, 0.0, 1.0});
    Call(a, "getTimezoneOffset");
    Call(a, "toString");
    EXPECT_EQ(Run(a), "240\n962424000000\n4\nSat Jul 1 00:00:00 GMT-0400 2000\n300\nSat Jan 1 00:00:00 GMT-0500 2000\n");
}

TEST(DateArchive, RoundTripAndVersion) {
    VQDateTime time;
    time.FromUnixMilliseconds(981083045007);
    VQRenderActionDate* date = VQGetActionHeap().Adopt(new VQRenderActionDate, nullptr);
    date->SetDateTime(time);
    VQRenderActionObject reference(date);
    VQMemoryFile file(64);
    {
        VQArchive archive(&file, VQArchive::store);
        reference.Serialize(archive);
        archive.Flush();
    }
    std::vector<uint8_t> bytes(file.GetData(), file.GetData() + file.GetLength());
    {
        VQMemoryFile in(bytes.data(), uint32_t(bytes.size()), false);
        VQArchive archive(&in, VQArchive::load);
        VQRenderActionObject back;
        back.Serialize(archive);
        VQRenderActionDate* loaded = VQRenderActionDate::From(&back);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetUnixTime(), 981083045007.0);
    }
    // The value form: its version, the reference type, the target type 12, then the
    // Date's own version.
    ASSERT_GT(bytes.size(), 16u);
    EXPECT_EQ(bytes[12], 1);
    bytes[12] = 2;
    VQMemoryFile in(bytes.data(), uint32_t(bytes.size()), false);
    VQArchive archive(&in, VQArchive::load);
    VQRenderActionObject back;
    try {
        back.Serialize(archive);
        ADD_FAILURE() << "a Date of version 2 was read";
    } catch (const VQArchiveException& e) {
        EXPECT_EQ(e.m_cause, VQArchiveException::badSchema);
    }
}
