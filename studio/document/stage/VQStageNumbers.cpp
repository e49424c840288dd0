#include "studio/document/stage/VQStageNumbers.h"

#include <cmath>

#include "foundation/text/VQNumberText.h"

namespace {

bool IsNumberSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u00A0' || c == u'\u202F'; }
bool IsNumberDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

bool VQParseLocaleNumber(const VQString& text, const VQNumberSeparators& separators, double& value) {
    value = 0;
    const char16_t* p = text.c_str();
    const char16_t* end = p + text.GetLength();
    while (p < end && IsNumberSpace(*p)) ++p;
    while (end > p && IsNumberSpace(end[-1])) --end;
    // The plain form the C-locale parser reads: sign, digits, ".", digits.
    std::u16string plain;
    if (p < end && (*p == u'+' || *p == u'-')) plain += *p++;
    // A separator that is also the decimal one is the decimal one.
    const bool grouped = separators.grouping != 0 && separators.grouping != separators.decimal;
    int groupDigits = 0;     // digits since the last grouping separator (or the start)
    bool sawGrouping = false;
    int integerDigits = 0;
    for (; p < end && *p != separators.decimal; ++p) {
        if (IsNumberDigit(*p)) {
            plain += *p;
            ++groupDigits;
            ++integerDigits;
        } else if (grouped && *p == separators.grouping) {
            // Every group after a separator has three digits; the first one one to three.
            if (groupDigits == 0 || groupDigits > 3 || (sawGrouping && groupDigits != 3)) return false;
            sawGrouping = true;
            groupDigits = 0;
        } else {
            return false;
        }
    }
    if (sawGrouping && groupDigits != 3) return false;
    int fractionDigits = 0;
    if (p < end) {
        plain += u'.';
        for (++p; p < end; ++p) {
            if (!IsNumberDigit(*p)) return false;
            plain += *p;
            ++fractionDigits;
        }
    }
    if (integerDigits + fractionDigits == 0) return false;
    value = VQParseDouble(plain.c_str());
    return std::isfinite(value);
}

bool VQParseDurationSeconds(const VQString& text, const VQNumberSeparators& separators, int64_t maxMilliseconds,
                            double& seconds, int64_t& milliseconds) {
    milliseconds = 0;
    if (!VQParseLocaleNumber(text, separators, seconds)) {
        seconds = 0;
        return false;
    }
    if (!(seconds > 0)) return false;
    // Checked as a double first: the conversion of a number beyond the integer's range
    // is undefined.
    const double ms = std::trunc(seconds * 1000.0);
    if (!(ms <= double(maxMilliseconds))) return false;
    milliseconds = int64_t(ms);
    return true;
}

bool VQParseCount(const VQString& text, const VQNumberSeparators& separators, int32_t minimum, int32_t maximum,
                  int64_t& count) {
    count = 0;
    double value = 0;
    if (!VQParseLocaleNumber(text, separators, value) || value != std::trunc(value)) return false;
    if (!(value >= double(INT32_MIN) && value <= double(INT32_MAX))) return false;
    count = int64_t(value);
    return count >= minimum && count <= maximum;
}

VQString VQFormatSeconds(double seconds, const VQNumberSeparators& separators) {
    VQString text = VQString::Formatted(u"%.2f", seconds);
    if (separators.decimal != u'.') {
        const int dot = text.Find(u'.');
        if (dot >= 0) text.SetAt(dot, separators.decimal);
    }
    return text;
}
