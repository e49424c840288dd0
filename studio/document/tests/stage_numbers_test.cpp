/*
 * Checks how typed numbers, durations and counts are read, and how seconds are written back, under
 * three sets of locale separators. The tables pair each text with the verdict and result expected
 * of the parser, which reports success by its return value and hands the number back through a
 * reference. Much of the weight is on refusals: misplaced group separators, exponents, hex, and
 * values too large for the integer they would become.
 */
#include "studio/document/stage/VQStageNumbers.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The decimal separator comes first and the group separator second; swapping them would make "1.5"
// read as a grouped number and be refused.
const VQNumberSeparators kEnglish{u'.', u','};
const VQNumberSeparators kGerman{u',', u'.'};
const VQNumberSeparators kFrench{u',', u'\u202F'};

TEST(StageNumbers, ReadsNumbersAsTheLocaleWritesThem) {
    struct Case {
        const char16_t* text;
        VQNumberSeparators separators;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {u"1.5", kEnglish, true, 1.5},
        {u" 2 ", kEnglish, true, 2},
        {u"1,500", kEnglish, true, 1500},
        {u"1,500.25", kEnglish, true, 1500.25},
        {u"12,345,678", kEnglish, true, 12345678},
        {u"-0.25", kEnglish, true, -0.25},
        {u".5", kEnglish, true, 0.5},
        {u"3.", kEnglish, true, 3},
        {u"1,5", kGerman, true, 1.5},
        {u"1.500,5", kGerman, true, 1500.5},
        {u"1\u202F500,5", kFrench, true, 1500.5},
        // Regression: a decimal comma read as a thousands separator turned 1,5 s into 15 s.
        {u"1,5", kEnglish, false, 0},
        {u"1,50", kEnglish, false, 0},
        {u"1.5", kGerman, false, 0},
        {u"1,5000", kEnglish, false, 0},
        {u",500", kEnglish, false, 0},
        {u"", kEnglish, false, 0},
        {u".", kEnglish, false, 0},
        {u"-", kEnglish, false, 0},
        {u"1e3", kEnglish, false, 0},
        {u"0x10", kEnglish, false, 0},
        {u"1.2.3", kEnglish, false, 0},
        {u"five", kEnglish, false, 0},
    };
    for (const Case& c : cases) {
        // Starts at a value that no accepted case expects, so a parser that returns true without
        // storing a result fails.
        double value = -1;
        EXPECT_EQ(VQParseLocaleNumber(VQString(c.text), c.separators, value), c.ok) << VQString(c.text).ToUtf8();
        // The output is compared for accepted texts only; what a refused text leaves in it is not
        // pinned here.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << VQString(c.text).ToUtf8();
        }
    }
}

// Regression: a huge number of seconds overflowed the millisecond count it was
// converted to before any check.
TEST(StageNumbers, DurationsAreRangeCheckedBeforeConversion) {
    // The largest duration accepted, in milliseconds and inclusive: 2147483.647 s gives exactly
    // this count, and one millisecond more is refused.
    const int64_t max32 = INT32_MAX;
    struct Case {
        const char16_t* text;
        VQNumberSeparators separators;
        bool ok;
        int64_t milliseconds;
    };
    // Fractions of a millisecond are dropped, not rounded: 0.0015 s is 1.5 ms and gives 1. Zero
    // and negative durations are refused.
    const Case cases[] = {
        {u"1,5", kGerman, true, 1500},
        {u"2.25", kEnglish, true, 2250},
        {u"0.0015", kEnglish, true, 1},
        {u"2147483.647", kEnglish, true, 2147483647},
        {u"2147483.648", kEnglish, false, 0},
        {u"99999999999999999999999", kEnglish, false, 0},
        {u"9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         u"9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         u"9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         u"9999999999999999999999999999999999999999",
         kEnglish, false, 0},
        {u"0", kEnglish, false, 0},
        {u"-1", kEnglish, false, 0},
        {u"1,5", kEnglish, false, 0},
    };
    for (const Case& c : cases) {
        double seconds = 0;
        int64_t ms = -1;
        EXPECT_EQ(VQParseDurationSeconds(VQString(c.text), c.separators, max32, seconds, ms), c.ok)
            << VQString(c.text).ToUtf8();
        // Checked for refused texts too: since ms starts at -1, the parser must itself store 0
        // when it fails.
        EXPECT_EQ(ms, c.milliseconds) << VQString(c.text).ToUtf8();
    }
}

TEST(StageNumbers, CountsAreWholeAndInRange) {
    int64_t count = -1;
    EXPECT_TRUE(VQParseCount(VQString(u"12"), kEnglish, 1, 1000, count));
    EXPECT_EQ(count, 12);
    EXPECT_TRUE(VQParseCount(VQString(u"1,000"), kEnglish, 1, 1000, count));
    // The upper bound is inclusive, and grouping is accepted in counts as well.
    EXPECT_EQ(count, 1000);
    EXPECT_FALSE(VQParseCount(VQString(u"1001"), kEnglish, 1, 1000, count));
    EXPECT_FALSE(VQParseCount(VQString(u"0"), kEnglish, 1, 1000, count));
    EXPECT_FALSE(VQParseCount(VQString(u"2.5"), kEnglish, 1, 1000, count));
    EXPECT_FALSE(VQParseCount(VQString(u"1e30"), kEnglish, 1, 1000, count));
    // Twenty digits exceed what int64_t holds, so the range has to be tested before the value is
    // converted.
    EXPECT_FALSE(VQParseCount(VQString(u"99999999999999999999"), kEnglish, 1, 1000, count));
}

TEST(StageNumbers, SecondsAreShownWithTheLocalesSeparator) {
    EXPECT_EQ(VQFormatSeconds(1.5, kEnglish), VQString(u"1.50"));
    // This text reads back only with the German separators; the English ones refuse "1,50".
    EXPECT_EQ(VQFormatSeconds(1.5, kGerman), VQString(u"1,50"));
}

}  // namespace
