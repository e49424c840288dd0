#include "foundation/text/VQNumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/text/VQCLocale_p.h"
#include "foundation/text/VQCharType.h"

namespace {
// A value exactly halfway between two numbers of 15 significant digits (its exact
// decimal expansion has 16 significant digits, the last a 5) is rounded away from zero,
// as the player rounds it; the C runtime rounds such a tie to even. Returns the value
// to print (the tie moved past its halfway point), or the value itself.
double RoundTieAwayFromZero(double value) {
    // A cheap look at the 16th significant digit first: only a 5 there can be a tie.
    double magnitude = std::fabs(value);
    int exponent = int(std::floor(std::log10(magnitude)));
    long double scaled = static_cast<long double>(magnitude) * std::pow(10.0L, 15 - exponent);
    long double last = scaled - std::floor(scaled / 10) * 10;
    if (std::fabs(last - 5) > 0.01L) return value;
    char digits[80];
    // 1 + 60 digits: every double whose expansion has 16 significant digits shows them all.
    std::snprintf(digits, sizeof digits, "%.60e", std::fabs(value));
    // "d.ddd...e+XX": the 16th significant digit is at index 16 (after "d.").
    if (digits[16] != '5') return value;
    for (int i = 17; i < 62; ++i)
        if (digits[i] != '0') return value;
    // Exactly halfway: the next double away from zero lies beyond the halfway point
    // and rounds the same way at 15 digits.
    return std::nextafter(value, value > 0 ? HUGE_VAL : -HUGE_VAL);
}
}  // namespace

VQString VQFormatNumber(double value) {
    if (std::isnan(value)) return VQString(u"NaN");
    if (std::isinf(value)) return VQString(value > 0 ? u"Infinity" : u"-Infinity");
    if (value == 0) return VQString(u"0");
    // The 15 significant digits and the decimal exponent after rounding, from the
    // runtime's exponent form: "-d.dddddddddddddde-XX".
    char buffer[64];
    {
        VQCLocaleScope cLocale;
        std::snprintf(buffer, sizeof buffer, "%.14e", RoundTieAwayFromZero(value));
    }
    const char* p = buffer;
    std::u16string out;
    if (*p == '-') {
        out.push_back(u'-');
        ++p;
    }
    char digits[15];
    int count = 0;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits[count++] = *p;
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (count > 1 && digits[count - 1] == '0') --count;  // trailing zeros dropped
    auto put = [&out](char c) { out.push_back(static_cast<unsigned char>(c)); };
    if (exponent < -5 || exponent >= 15) {
        // Exponent form, the exponent without the runtime's padding: "1.25e-6", "2e+19".
        put(digits[0]);
        if (count > 1) put('.');
        for (int i = 1; i < count; ++i) put(digits[i]);
        char text[16];
        std::snprintf(text, sizeof text, "e%c%d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
        for (const char* t = text; *t; ++t) put(*t);
    } else if (exponent < 0) {
        // "0.0000d...": the player writes down to 1e-5 this way.
        put('0');
        put('.');
        for (int i = -1; i > exponent; --i) put('0');
        for (int i = 0; i < count; ++i) put(digits[i]);
    } else {
        for (int i = 0; i <= exponent; ++i) put(i < count ? digits[i] : '0');
        if (count > exponent + 1) put('.');
        for (int i = exponent + 1; i < count; ++i) put(digits[i]);
    }
    return VQString(std::u16string_view(out));
}

double VQParseDouble(const char16_t* text, const char16_t** end) {
    if (end) *end = text;
    if (!text) return 0;
    const char16_t* p = text;
    while (VQIsSpace(*p)) ++p;
    std::string ascii;
    if (*p == u'+' || *p == u'-') ascii.push_back(char(*p++));
    int digits = 0;
    while (VQIsDigit(*p)) {
        ascii.push_back(char(*p++));
        ++digits;
    }
    if (*p == u'.') {
        ascii.push_back('.');
        ++p;
        while (VQIsDigit(*p)) {
            ascii.push_back(char(*p++));
            ++digits;
        }
    }
    if (digits == 0) return 0;
    if (*p == u'e' || *p == u'E') {
        const char16_t* q = p + 1;
        std::string exponent = "e";
        if (*q == u'+' || *q == u'-') exponent.push_back(char(*q++));
        if (VQIsDigit(*q)) {
            // Exponents too long for strtod saturate; the value is 0 or infinite then.
            std::string expDigits;
            for (; VQIsDigit(*q); ++q)
                if (!(expDigits.empty() && *q == u'0')) expDigits.push_back(char(*q));
            if (expDigits.size() > 6) expDigits = "999999";
            ascii += exponent + (expDigits.empty() ? "0" : expDigits);
            p = q;
        }
    }
    if (end) *end = p;
    locale_t c = VQCLocale();
    return c ? strtod_l(ascii.c_str(), nullptr, c) : std::strtod(ascii.c_str(), nullptr);
}

int32_t VQParseLong(const char16_t* text, const char16_t** end, int base) {
    if (end) *end = text;
    if (!text || base < 0 || base == 1 || base > 36) return 0;
    const char16_t* p = text;
    while (VQIsSpace(*p)) ++p;
    bool negative = false;
    if (*p == u'+' || *p == u'-') negative = (*p++ == u'-');
    if ((base == 0 || base == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && VQIsHexDigit(p[2])) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = (p[0] == u'0') ? 8 : 10;
    }
    int64_t value = 0;
    bool any = false;
    for (;; ++p) {
        int digit;
        char16_t c = *p;
        if (VQIsDigit(c)) digit = c - u'0';
        else if (c >= u'a' && c <= u'z') digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'Z') digit = c - u'A' + 10;
        else break;
        if (digit >= base) break;
        any = true;
        if (value <= 0x100000000LL) value = value * base + digit;
    }
    if (!any) return 0;
    if (end) *end = p;
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}
