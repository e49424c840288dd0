#pragma once
// Number parsing and printing in the C locale, whatever the process locale.

#include <cstdint>

#include "foundation/text/VQString.h"

// The form the standard player prints a number in: at most 15 significant digits,
// trailing zeros dropped, exponent form ("1e-6", "-2.22222222222222e+16") when the
// decimal exponent (of the number rounded to those digits) is below -5 or 15 and above,
// else plain ("0.00001"); "NaN", "Infinity", "-Infinity"; both zeros print "0".
VQString VQFormatNumber(double value);

// Decimal floating-point parsing as the wide runtime does it: leading white space,
// an optional sign, digits with an optional point and fraction, an optional exponent.
// *end (when given) receives the first character not used; with no digits at all the
// result is 0 and *end is text.
double VQParseDouble(const char16_t* text, const char16_t** end = nullptr);

// Integer parsing as the wide runtime does it for a 32-bit long: leading white space,
// optional sign, base 2..36 (0: by prefix, "0x" hexadecimal, "0" octal); results
// beyond the 32-bit range are clamped.
int32_t VQParseLong(const char16_t* text, const char16_t** end = nullptr, int base = 10);
