/*
 * Turns broken-down times into English text from constant name tables and gives the length of a
 * month. Format walks its pattern once, from left to right, and takes names from WeekdayName and
 * MonthName, which check the index before they read a table. Nothing is kept between calls, so a
 * result depends only on the arguments.
 */
#include "presentation/extensions/VQDateText.h"

namespace {
const char16_t* const kWeekdayNames[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                          u"Thursday", u"Friday", u"Saturday"};
const char16_t* const kWeekdayAbbreviations[7] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
const char16_t* const kMonthNames[12] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                         u"July",    u"August",   u"September", u"October", u"November", u"December"};
const char16_t* const kMonthAbbreviations[12] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                 u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
}  // namespace

namespace VQDateText {
VQString WeekdayName(int weekday, bool full) {
    if (weekday < 0 || weekday > 6) return VQString();
    return VQString(full ? kWeekdayNames[weekday] : kWeekdayAbbreviations[weekday]);
}

VQString MonthName(int month0, bool full) {
    if (month0 < 0 || month0 > 11) return VQString();
    return VQString(full ? kMonthNames[month0] : kMonthAbbreviations[month0]);
}

VQString Format(const VQDateParts& parts, const char16_t* pattern) {
    VQString out;
    if (!pattern) return out;
    for (const char16_t* p = pattern; *p; ++p) {
        // A percent sign that ends the pattern is copied as text. Without the p[1] test, the step
        // below would land on the terminator and the loop would run past it.
        if (*p != u'%' || !p[1]) {
            out += *p;
            continue;
        }
        ++p;
        switch (*p) {
        case u'A': out += WeekdayName(parts.weekDay, true); break;
        case u'a': out += WeekdayName(parts.weekDay, false); break;
        // The parts count months from 1 and the table from 0, so month 3 reads index 2, "March".
        case u'B': out += MonthName(parts.month - 1, true); break;
        case u'b': out += MonthName(parts.month - 1, false); break;
        case u'd': out += VQString::Formatted(u"%02d", parts.day); break;
        case u'Y': out += VQString::Formatted(u"%d", parts.year); break;
        // Hours 0 and 12 both leave remainder 0 and are written as 12; hour 15 becomes 03.
        case u'I': out += VQString::Formatted(u"%02d", parts.hours % 12 == 0 ? 12 : parts.hours % 12); break;
        case u'H': out += VQString::Formatted(u"%02d", parts.hours); break;
        case u'M': out += VQString::Formatted(u"%02d", parts.minutes); break;
        case u'S': out += VQString::Formatted(u"%02d", parts.seconds); break;
        case u'p': out += parts.hours < 12 ? u"AM" : u"PM"; break;
        // The pair is consumed here, so "%%u" comes out as "%u", which VQGetNextSecond then
        // replaces with the milliseconds.
        case u'%': out += u'%'; break;
        default:
            out += u'%';
            out += *p;
            break;
        }
    }
    return out;
}

int DaysInMonth(int64_t year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    // Only February depends on the year: 29 for 2024, 28 for 2023.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}
}  // namespace VQDateText
