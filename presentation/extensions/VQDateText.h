#pragma once
// Date names and date texts of the presentation's script extensions, always in the C
// locale ("Monday", "Mon", "January", "Jan", "AM"), whatever the process locale, written
// with the foundation's own formatting.

#include "foundation/text/VQString.h"
#include "script/builtins/VQDateTime.h"

namespace VQDateText {
// The weekday's name (0 = Sunday); empty outside 0..6.
VQString WeekdayName(int weekday, bool full);
// The month's name (0 = January); empty outside 0..11.
VQString MonthName(int month0, bool full);
// The broken-down time through a pattern of strftime conversions: %A %a %B %b (names),
// %d (day, two digits), %Y (year), %I (hour 01-12), %H (hour 00-23), %M, %S (two
// digits), %p (AM or PM) and %% (a percent sign). A conversion not listed stays as it
// is written.
VQString Format(const VQDateParts& parts, const char16_t* pattern);
// The number of days of a month (1 to 12) of a year.
int DaysInMonth(int64_t year, int month);
}  // namespace VQDateText
