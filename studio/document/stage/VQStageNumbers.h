#pragma once
// Numbers the author types into the ribbon's boxes (durations in seconds, loop counts),
// read as the author's locale writes them: its decimal separator and its grouping
// separator, which the caller takes from the locale (tests give them directly).
//
// Grouping separators count only where they group whole thousands ("1,500" is 1500 with
// ","); anywhere else the text is no number, so a decimal comma typed in a locale that
// groups with commas ("1,5") is refused rather than read as 15.

#include <cstdint>

#include "foundation/text/VQString.h"

struct VQNumberSeparators {
    char16_t decimal = u'.';
    char16_t grouping = u',';
};

// Leading and trailing spaces, an optional sign, digits (grouped or not), an optional
// decimal separator and digits. False for anything else (an exponent, letters, an empty
// text, digits on neither side of the separator).
bool VQParseLocaleNumber(const VQString& text, const VQNumberSeparators& separators, double& value);

// A duration typed in seconds, as whole milliseconds (truncated toward zero). The number
// is range-checked before it is converted: false when the text is no number, or when it is
// not above 0 or its milliseconds exceed maxMilliseconds. seconds receives the number
// read (0 when none).
bool VQParseDurationSeconds(const VQString& text, const VQNumberSeparators& separators, int64_t maxMilliseconds,
                            double& seconds, int64_t& milliseconds);

// A whole count (no decimal part), range-checked: false when the text is no number or
// the count lies outside minimum..maximum. count receives the number read when it is
// whole and within 32 bits.
bool VQParseCount(const VQString& text, const VQNumberSeparators& separators, int32_t minimum, int32_t maximum,
                  int64_t& count);

// "%.2f" of a number of seconds, with the locale's decimal separator.
VQString VQFormatSeconds(double seconds, const VQNumberSeparators& separators);
