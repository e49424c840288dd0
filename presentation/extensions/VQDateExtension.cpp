// The Date extension: inclusive differences between two dates, comparison, the leap-year
// test, weekday and month names, the next week, day, hour, minute and second as texts,
// the length of the month and the day of the year. All work in local time (the engine's
// time zone); names and texts are in the C locale.

#include <cmath>

#include "presentation/extensions/VQDateText.h"
#include "presentation/extensions/VQScriptExtensions_p.h"
#include "script/builtins/VQRenderActionDate.h"

namespace {
using namespace VQScriptExtensionArgs;

// The valid time of a Date this, or false.
bool DateThis(VQRenderActionContext& context, VQDateTime& out) {
    VQRenderActionDate* date = VQRenderActionDate::From(context.GetThis());
    if (!date) return false;
    out = date->GetDateTime();
    return out.IsValid();
}

// The valid time of the next argument when it is a Date, or false.
bool NextDate(VQActionArguments& arguments, VQDateTime& out) {
    VQRenderActionObject value;
    if (!arguments.Next(value)) return false;
    VQRenderActionDate* date = VQRenderActionDate::From(&value);
    if (!date) return false;
    out = date->GetDateTime();
    return out.IsValid();
}

// This date and the other one, both broken down into local time too; false (nothing to
// give) when either is missing or not a valid Date.
struct DatePair {
    VQDateTime self, other;
    VQDateParts selfParts, otherParts;
};
bool ReadDatePair(VQRenderActionContext& context, VQActionArguments& arguments, DatePair& pair) {
    bool ok = DateThis(context, pair.self) && NextDate(arguments, pair.other);
    arguments.DropRest();
    return ok && pair.self.BreakDown(pair.selfParts) && pair.other.BreakDown(pair.otherParts);
}

// The difference counted inclusively in whole units: milliseconds (level 0), seconds (1),
// minutes (2), hours (3), days (4) or weeks (5); each level rounds the one below it up.
double InclusiveDifference(const DatePair& pair, int level) {
    double value = double(pair.self.ToUnixMilliseconds() - pair.other.ToUnixMilliseconds()) + 1000;
    if (level == 0) return value;
    static const double kDivisors[] = {1000, 60, 60, 24, 7};
    for (int i = 0; i < level; ++i) value = std::ceil(value / kDivisors[i]);
    return value;
}

template <int Level>
void DateDifference(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    DatePair pair;
    if (ReadDatePair(context, arguments, pair)) context.SetResult(VQRenderActionObject(InclusiveDifference(pair, Level)));
}

void VQMonthDiff(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    DatePair pair;
    if (!ReadDatePair(context, arguments, pair)) return;
    double months = (double(pair.selfParts.year) - pair.otherParts.year) * 12 + pair.selfParts.month -
                    pair.otherParts.month + 1;
    context.SetResult(VQRenderActionObject(months));
}

void VQYearDiff(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    DatePair pair;
    if (!ReadDatePair(context, arguments, pair)) return;
    context.SetResult(VQRenderActionObject(double(pair.selfParts.year) - pair.otherParts.year + 1));
}

void VQCompare(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    DatePair pair;
    if (!ReadDatePair(context, arguments, pair) || pair.self.GetValue() == pair.other.GetValue()) return;
    context.SetResult(VQRenderActionObject(int32_t(pair.self.GetValue() > pair.other.GetValue() ? 1 : 0)));
}

void VQLeapTest(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQDateTime self;
    double year = 0;
    if (!DateThis(context, self) || !NextNumber(arguments, year) || !IsFiniteNumber(year)) return;
    arguments.DropRest();
    int64_t whole = int64_t(std::trunc(std::fmax(-1e15, std::fmin(1e15, year))));
    if (whole == 0) {
        VQDateParts parts;
        if (!self.BreakDown(parts)) return;
        whole = parts.year;
    }
    context.SetResult(VQRenderActionObject(IsLeapYear(whole)));
}

// A name of this date's weekday or month, or of the one the argument gives (0..6 or
// 0..11; any other argument gives nothing).
template <bool Month, bool Full>
void DateName(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQDateTime self;
    if (!DateThis(context, self)) return;
    int32_t index = 0;
    if (arguments.Remaining() > 0) {
        if (!NextIndexInRange(arguments, 0, Month ? 11 : 6, index)) return;
    } else {
        VQDateParts parts;
        if (!self.BreakDown(parts)) return;
        index = Month ? parts.month - 1 : parts.weekDay;
    }
    arguments.DropRest();
    context.SetResult(VQRenderActionObject(Month ? VQDateText::MonthName(index, Full)
                                                 : VQDateText::WeekdayName(index, Full)));
}

// This date moved on by a number of milliseconds, as a text of the pattern.
VQString FormatLaterDate(const VQDateTime& self, int64_t milliseconds, const char16_t* pattern) {
    VQDateTime later = VQDateTime::FromValue(self.GetValue() + milliseconds);
    VQDateParts parts;
    if (!later.BreakDown(parts)) return VQString();
    return VQDateText::Format(parts, pattern);
}

template <int64_t Milliseconds>
void LaterDateText(VQRenderActionContext& context, int argumentCount, const char16_t* pattern) {
    DropActionArguments(context, argumentCount);
    VQDateTime self;
    if (DateThis(context, self)) context.SetResult(VQRenderActionObject(FormatLaterDate(self, Milliseconds, pattern)));
}

void VQGetNextWeek(VQRenderActionContext& context, int argumentCount) {
    LaterDateText<604800000>(context, argumentCount, u"%B %d, %Y");
}
void VQGetNextDay(VQRenderActionContext& context, int argumentCount) {
    LaterDateText<86400000>(context, argumentCount, u"%A %B %d, %Y");
}
void VQGetNextHour(VQRenderActionContext& context, int argumentCount) {
    LaterDateText<3600000>(context, argumentCount, u"%I:%M %p");
}
void VQGetNextMinute(VQRenderActionContext& context, int argumentCount) {
    LaterDateText<60000>(context, argumentCount, u"%I:%M:%S %p");
}

// The next second with this date's milliseconds after the seconds ("%u" of the pattern).
void VQGetNextSecond(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    VQDateTime self;
    VQDateParts parts;
    if (!DateThis(context, self) || !self.BreakDown(parts)) return;
    VQString text = FormatLaterDate(self, 1000, u"%I:%M:%S.%%u %p");
    text.Replace(u"%u", VQString::Formatted(u"%d", parts.milliseconds).c_str());
    context.SetResult(VQRenderActionObject(text));
}

void VQGetTotalDays(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    VQDateTime self;
    VQDateParts parts;
    if (!DateThis(context, self) || !self.BreakDown(parts)) return;
    context.SetResult(VQRenderActionObject(int32_t(VQDateText::DaysInMonth(parts.year, parts.month))));
}

void VQGetYearDay(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    VQDateTime self;
    VQDateParts parts;
    if (!DateThis(context, self) || !self.BreakDown(parts)) return;
    context.SetResult(VQRenderActionObject(parts.yearDay));
}
}  // namespace

namespace VQScriptExtensionInstall {
void DateNatives(VQRenderActionObject* prototype) {
    if (!prototype) return;
    struct Entry {
        const char16_t* name;
        VQActionNative native;
    };
    static const Entry entries[] = {
        {u"VQMilliDiff", &DateDifference<0>},
        {u"VQSecondDiff", &DateDifference<1>},
        {u"VQMinuteDiff", &DateDifference<2>},
        {u"VQHourDiff", &DateDifference<3>},
        {u"VQDayDiff", &DateDifference<4>},
        {u"VQMilitaryDiff", &DateDifference<4>},
        {u"VQWeekDiff", &DateDifference<5>},
        {u"VQMonthDiff", &VQMonthDiff},
        {u"VQYearDiff", &VQYearDiff},
        {u"VQCompare", &VQCompare},
        {u"VQLeapTest", &VQLeapTest},
        {u"VQGetFullDay", &DateName<false, true>},
        {u"VQGetAbrevDay", &DateName<false, false>},
        {u"VQGetFullMonth", &DateName<true, true>},
        {u"VQGetAbrevMonth", &DateName<true, false>},
        {u"VQGetNextWeek", &VQGetNextWeek},
        {u"VQGetNextDay", &VQGetNextDay},
        {u"VQGetTotalDays", &VQGetTotalDays},
        {u"VQGetNextHour", &VQGetNextHour},
        {u"VQGetNextMinute", &VQGetNextMinute},
        {u"VQGetNextSecond", &VQGetNextSecond},
        {u"VQGetYearDay", &VQGetYearDay},
    };
    for (const Entry& entry : entries)
        prototype->SetMember(entry.name, VQRenderActionObject(entry.native), kNativeFlags);
}
}  // namespace VQScriptExtensionInstall
