#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <string>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "foundation/text/VQCodePage.h"
#include "foundation/text/VQNumberText.h"
#include "foundation/text/VQPath.h"
#include "foundation/text/VQString.h"
#include "foundation/text/VQStringTable.h"
#include "foundation/text/VQTime.h"

TEST(VQString, CopiesShareUntilChanged) {
    VQString a(u"hello");
    VQString b = a;
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_EQ(a.GetRefCount(), 2);
    b.SetAt(0, u'j');
    EXPECT_EQ(a, u"hello");
    EXPECT_EQ(b, u"jello");
    EXPECT_EQ(a.GetRefCount(), 1);
}

TEST(VQString, EmptyStringsShareTheStaticBuffer) {
    VQString a, b;
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_EQ(a.GetRefCount(), -1);
    VQString c(u"x", 0);
    EXPECT_EQ(c.c_str(), a.c_str());
    EXPECT_EQ(VQString(u'z', -3).GetLength(), 0);
}

TEST(VQString, SubstringBounds) {
    VQString s(u"abcdef");
    EXPECT_EQ(s.Mid(5, 3), u"f");
    EXPECT_EQ(s.Mid(7), u"");
    EXPECT_EQ(s.Left(-2), u"");
    EXPECT_EQ(s.Right(2), u"ef");
    EXPECT_EQ(s.Right(10), u"abcdef");
    EXPECT_EQ(s.Mid(-3, 2), u"ab");
    // The whole string shares the buffer.
    EXPECT_EQ(s.Mid(0).c_str(), s.c_str());
}

TEST(VQString, FindAndReplaceOnBanana) {
    VQString s(u"banana");
    EXPECT_EQ(s.Find(u'a', 3), 3);
    EXPECT_EQ(s.Find(u'a', 6), -1);
    EXPECT_EQ(s.Find(u"na", 6), -1);
    EXPECT_EQ(s.Find(u"", 6), 6);
    EXPECT_EQ(s.Find(u"", 7), -1);
    EXPECT_EQ(s.FindLast(u"na", 0), 4);
    EXPECT_EQ(s.ReverseFind(u'b'), 0);
    EXPECT_EQ(s.FindOneOf(u"xn"), 2);
    VQString t = s;
    EXPECT_EQ(t.Replace(u"a", u""), 3);
    EXPECT_EQ(t, u"bnn");
    EXPECT_EQ(s, u"banana");
    EXPECT_EQ(s.Replace(u'a', u'a'), 0);
    EXPECT_EQ(s.Replace(u"an", u"ANAN"), 2);
    EXPECT_EQ(s, u"bANANANANa");
    EXPECT_EQ(s.Remove(u'A'), 4);
    EXPECT_EQ(s, u"bNNNNa");
}

TEST(VQString, ReplaceWithTextFromItself) {
    VQString s(u"abab");
    VQString copy = s;
    EXPECT_EQ(s.Replace(u"b", s.c_str()), 2);
    EXPECT_EQ(s, u"aababaabab");
    EXPECT_EQ(copy, u"abab");
}

TEST(VQString, AppendAndSelfAppend) {
    VQString s(u"ab");
    s += s;
    EXPECT_EQ(s, u"abab");
    s += u'c';
    s += static_cast<const char16_t*>(nullptr);
    EXPECT_EQ(s, u"ababc");
    EXPECT_EQ(u"x" + s + u"y", u"xababcy");
}

TEST(VQString, BufferAccess) {
    VQString s;
    char16_t* p = s.GetBuffer(10);
    p[0] = u'h';
    p[1] = u'i';
    p[2] = 0;
    s.ReleaseBuffer();
    EXPECT_EQ(s, u"hi");
    VQString shared = s;
    s.GetBufferSetLength(1);
    EXPECT_EQ(s, u"h");
    EXPECT_EQ(shared, u"hi");
}

TEST(VQString, CaseAndTrim) {
    VQString s(u"  \tMixed Ünïcode \r\n");
    s.TrimLeft();
    s.TrimRight();
    EXPECT_EQ(s, u"Mixed Ünïcode");
    s.MakeUpper();
    // Only ASCII letters change case.
    EXPECT_EQ(s, u"MIXED ÜNïCODE");
    EXPECT_EQ(s.CompareNoCase(u"mixed Ünïcode"), 0);
    EXPECT_NE(s.CompareNoCase(u"mixed ünïcode"), 0);
}

TEST(VQString, HashKey) {
    EXPECT_EQ(VQHashKey(u"ab"), 97u * 33 + 98);
    EXPECT_EQ(VQHashKey(u""), 0u);
    EXPECT_EQ(VQHashKey(nullptr), 0u);
}

TEST(VQString, Formatting) {
    VQString s;
    s.Format(u"%s=%d (%hs) %5.2f|%-4s|%c%%", u"x", -42, "narrow\xe9", 3.14159, u"ab", u'Z');
    EXPECT_EQ(s, u"x=-42 (narrowé)  3.14|ab  |Z%");
    s.Format(u"%08X %lld %ls %S %.2s", 0xBEEFu, -1234567890123LL, u"wide", "nar", u"trunc");
    EXPECT_EQ(s, u"0000BEEF -1234567890123 wide nar tr");
    s.Format(u"%*d|%s", 4, 7, static_cast<const char16_t*>(nullptr));
    EXPECT_EQ(s, u"   7|(null)");
}

TEST(VQString, CodePages) {
    // Windows-1252 is fixed, whatever the process locale.
    EXPECT_EQ(VQString::FromAnsi("\x80\x93\x94\xe9"), u"€“”é");
    EXPECT_EQ(VQString(u"€é\u4e2d").ToAnsi(), "\x80\xe9?");
    EXPECT_EQ(VQString::FromUtf8("h\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80").View(), u"hé€\U0001F600");
    EXPECT_EQ(VQString(u"hé€\U0001F600").ToUtf8(), "h\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
    // Malformed UTF-8 becomes U+FFFD, never a crash.
    EXPECT_EQ(VQUtf8ToUtf16("a\xc3"), u"a\uFFFD");
    EXPECT_EQ(VQUtf8ToUtf16("\xed\xa0\x80"), u"\uFFFD");
}

struct NumberCase {
    double value;
    const char16_t* text;
};

TEST(VQNumberText, PrintsLikeThePlayer) {
    const NumberCase cases[] = {
        {0.1, u"0.1"},
        {-22222222222222222.0, u"-2.22222222222222e+16"},
        {-22222222.222222222, u"-22222222.2222222"},
        {5e-25, u"5e-25"},
        {1e-98, u"1e-98"},
        {-1.23234e+68, u"-1.23234e+68"},
        {2e19, u"2e+19"},
        {1e15, u"1e+15"},
        {123456789012345.0, u"123456789012345"},
        {0.0001, u"0.0001"},
        // Plain down to an exponent of -5, as the standard player prints (without the
        // mend these switched to exponent form below 1e-4).
        {0.00001, u"0.00001"},
        {0.00006103515625, u"0.00006103515625"},
        {-0.0000123456789012345, u"-0.0000123456789012345"},
        {0.0000099999999999999995, u"0.00001"},  // rounds up into the plain range
        {0.000009, u"9e-6"},
        {0.000001, u"1e-6"},
        {12345.6789, u"12345.6789"},
        {4.94065645841247e-324, u"4.94065645841247e-324"},
        {-0.0, u"0"},
        {1.0 / 0.0, u"Infinity"},
        {-1.0 / 0.0, u"-Infinity"},
        {0.0 / 0.0, u"NaN"},
        // Exactly halfway at the 15th digit: away from zero, where the C runtime rounds
        // to even; just below halfway: down.
        {1000000000000005.0, u"1.00000000000001e+15"},
        {-1000000000000005.0, u"-1.00000000000001e+15"},
        {123456789012344.5, u"123456789012345"},
        {1.5, u"1.5"},
        {0.0000125, u"0.0000125"},
        {0.00000125, u"1.25e-6"},
        {123456789012344.48, u"123456789012344"},
    };
    for (const auto& c : cases) EXPECT_EQ(VQFormatNumber(c.value), c.text) << c.value;
}

TEST(VQNumberText, ParsesInTheCLocale) {
    const char16_t* end = nullptr;
    EXPECT_DOUBLE_EQ(VQParseDouble(u"  012345.67890xyz", &end), 12345.6789);
    EXPECT_EQ(*end, u'x');
    EXPECT_DOUBLE_EQ(VQParseDouble(u"-123.234E+66"), -1.23234e+68);
    EXPECT_DOUBLE_EQ(VQParseDouble(u"10e", &end), 10);
    EXPECT_EQ(*end, u'e');
    EXPECT_DOUBLE_EQ(VQParseDouble(u".2E20E1"), 2e19);
    EXPECT_EQ(VQParseDouble(u"e10", &end), 0);
    EXPECT_TRUE(std::isinf(VQParseDouble(u"9e99999")));
    EXPECT_EQ(VQParseDouble(u"1e-99999999999"), 0);
    EXPECT_EQ(VQParseLong(u" -42abc"), -42);
    EXPECT_EQ(VQParseLong(u"0x1F", nullptr, 16), 31);
    EXPECT_EQ(VQParseLong(u"0x1F", nullptr, 0), 31);
    EXPECT_EQ(VQParseLong(u"017", nullptr, 0), 15);
    EXPECT_EQ(VQParseLong(u"99999999999"), INT32_MAX);
    EXPECT_EQ(VQParseLong(u"-99999999999"), INT32_MIN);
}

TEST(VQPath, RelativeAndAbsolute) {
    EXPECT_EQ(VQMakeRelativePath(VQString(u"c:\\lib\\"), VQString(u"c:\\lib\\a.png")), u".\\a.png");
    EXPECT_EQ(VQMakeRelativePath(VQString(u"c:\\lib\\theme"), VQString(u"c:\\lib\\media\\a.png")),
              u"..\\media\\a.png");
    EXPECT_EQ(VQMakeRelativePath(VQString(u"c:\\lib"), VQString(u"c:\\lib\\A.png")), u".\\\\A.png");
    EXPECT_EQ(VQMakeRelativePath(VQString(u"c:\\lib\\a\\b\\"), VQString(u"c:\\lib\\x.png")), u"..\\..\\x.png");
    // Another drive: the path as it is (without the mend, lower-cased).
    EXPECT_EQ(VQMakeRelativePath(VQString(u"d:\\lib"), VQString(u"C:\\Lib\\x.png")), u"C:\\Lib\\x.png");
    // Names compare exactly: "Me" and "me" are two folders (without the mend the path
    // was taken to lie inside the folder); a drive letter's case does not matter.
    EXPECT_EQ(VQMakeRelativePath(VQString(u"Z:\\home\\Me\\lib"), VQString(u"Z:\\home\\me\\lib\\a.png")),
              u"..\\..\\me\\lib\\a.png");
    EXPECT_EQ(VQMakeRelativePath(VQString(u"z:\\lib\\"), VQString(u"Z:\\lib\\a.png")), u".\\a.png");
    EXPECT_EQ(VQMakeRelativePath(VQString(), VQString(u"x")), u"x");
    EXPECT_EQ(VQMakeRelativePath(VQString(u"c:"), VQString()), u"");
    EXPECT_EQ(VQMakeAbsolutePath(VQString(u"c:\\lib\\theme"), VQString(u"..\\media\\a.png")),
              u"c:\\lib\\media\\a.png");
    EXPECT_EQ(VQMakeAbsolutePath(VQString(u"c:"), VQString(u"..\\a.png")), u"");
    EXPECT_EQ(VQMakeAbsolutePath(VQString(u"c:\\lib\\"), VQString(u".\\a.png")), u"c:\\lib\\a.png");
    EXPECT_EQ(VQMakeAbsolutePath(VQString(u"c:\\lib"), VQString(u"d:\\x")), u"d:\\x");
    EXPECT_EQ(VQMakeAbsolutePath(VQString(u"c:\\lib"), VQString(u"\\x")), u"\\x");
    EXPECT_EQ(VQPathToNative(VQString(u"\\home\\me\\a b.png")), "/home/me/a b.png");
    EXPECT_EQ(VQPathFromNative("/tmp/x/y.vqcs"), u"Z:\\tmp\\x\\y.vqcs");
    EXPECT_EQ(VQPathFolder(VQString(u"c:\\a\\b.txt")), u"c:\\a\\");
}

TEST(VQTime, SpanFormat) {
    EXPECT_EQ(VQTimeSpan(90061).Format(u"%D:%H:%M:%S"), u"1:01:01:01");
    EXPECT_EQ(VQTimeSpan(59).Format(u"%M%%%x"), u"00%x");
    EXPECT_GT(VQGetSystemTime64(true), 13000000000000ull);
}

// ---- Formatting with the Windows meaning of the size prefixes ----

TEST(VQString, FormatUsesTheWindowsSizes) {
    VQString s;
    // A Windows long is 32 bits: %ld and %lu take a 32-bit argument.
    s.Format(u"%ld|%lu|%lx|%5ld", int32_t(-5), uint32_t(0xFFFFFFFFu), uint32_t(0xABCDu), int32_t(42));
    EXPECT_EQ(s, u"-5|4294967295|abcd|   42");
    s.Format(u"%I64d|%lld|%I64u", int64_t(-1) << 40, int64_t(7), uint64_t(1) << 63);
    EXPECT_EQ(s, u"-1099511627776|7|9223372036854775808");
    s.Format(u"%hd|%hu", 70000, 70000);
    EXPECT_EQ(s, u"4464|4464");
    // %c and %lc a UTF-16 character, %C and %hc a narrow one, %lC a wide one again.
    s.Format(u"%c%lc%C%hc%lC%hC", u'\u4e2d', u'\u00e9', 0x80, 0x93, u'\u20ac', 0xe9);
    EXPECT_EQ(s, u"\u4e2d\u00e9\u20ac\u201c\u20ac\u00e9");
    // %s and %ls wide, %S and %hs narrow Windows-1252, %lS wide, %hS narrow.
    s.Format(u"%s|%ls|%S|%hs|%lS|%hS", u"\u4e2d", u"w", "\x80", "\x93", u"\u00e9", "\xe9");
    EXPECT_EQ(s, u"\u4e2d|w|\u20ac|\u201c|\u00e9|\u00e9");
    // Numbers in the C locale, never the process locale; unknown types print nothing.
    s.Format(u"%.3f|%e|%g|%G|%y|%%", 2.5, 1.5, 0.0001, 1e-20);
    EXPECT_EQ(s, u"2.500|1.500000e+00|0.0001|1E-20||%");
    s.Format(u"%-6s|%6.2s|%*s|%-*d|", u"ab", u"xyz", -3, u"z", 3, 7);
    EXPECT_EQ(s, u"ab    |    xy|z  |7  |");
    s.Format(u"%+d % d %05d %#x %#o", 5, 5, -42, 255, 8);
    EXPECT_EQ(s, u"+5  5 -0042 0xff 010");
}

// ---- Case mapping and comparisons fold ASCII letters only ----

TEST(VQString, CaseFoldingIsAsciiOnly) {
    for (char16_t c = 1; c < 0xFFFF; ++c) {
        char16_t lower = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
        char16_t upper = (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
        VQString s(c, 1);
        VQString l = s, u = s;
        l.MakeLower();
        u.MakeUpper();
        ASSERT_EQ(l[0], lower) << int(c);
        ASSERT_EQ(u[0], upper) << int(c);
    }
    EXPECT_EQ(VQString(u"ABC[").CompareNoCase(u"abc{"), int(u'[') - int(u'{'));
    EXPECT_EQ(VQString(u"\u00c4").CompareNoCase(u"\u00e4") != 0, true);
    EXPECT_EQ(VQString(u"\u0130").CompareNoCase(u"i") != 0, true);
    EXPECT_EQ(VQString(u"Stra\u00dfe").CompareNoCase(u"STRASSE") != 0, true);
    EXPECT_LT(VQString(u"a").CompareNoCase(u"B"), 0);
    EXPECT_GT(VQString(u"b").CompareNoCase(u"A"), 0);
}

// ---- Windows-1252, the "ANSI" code page, whatever the process locale ----

TEST(VQString, Windows1252BothWays) {
    const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                               0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(char(b));
    VQString wide = VQString::FromAnsi(all);
    ASSERT_EQ(wide.GetLength(), 255);
    for (int b = 1; b < 256; ++b) {
        char16_t expected = (b >= 0x80 && b < 0xA0) ? high[b - 0x80] : char16_t(b);
        EXPECT_EQ(wide[b - 1], expected) << b;
    }
    // Every byte comes back as itself.
    EXPECT_EQ(wide.ToAnsi(), all);
    VQString assigned;
    assigned.AssignAnsi("caf\xe9 \x80");
    EXPECT_EQ(assigned, u"caf\u00e9 \u20ac");
    assigned.AssignAnsi(nullptr);
    EXPECT_TRUE(assigned.IsEmpty());
    // Characters outside the code page become '?'.
    EXPECT_EQ(VQString(u"\u0100\u4e2dx").ToAnsi(), "??x");
    EXPECT_EQ(VQUtf16CharToAnsi(u'\u2122'), 0x99);
    EXPECT_EQ(VQUtf16CharToAnsi(u'\u0100'), -1);
    EXPECT_EQ(VQMacRomanToUtf16("\x80\xa5\xdb"), u"\u00c4\u2022\u20ac");
}

// ---- Number printing: the corpus's reference outputs ----

TEST(VQNumberText, PrintsTheCorpusParseFloatResults) {
    // parse_float's reference output alternates "// parseFloat(...)" lines with the
    // printed result; every numeric result parsed and printed again must come out as
    // the player printed it.
    std::ifstream in(std::string(VQ_CORPUS_DIR) + "/avm1/parse_float/expected.txt");
    if (!in) GTEST_SKIP() << "corpus not present";
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line.rfind("//", 0) == 0) continue;
        if (line == "undefined" || line == "true" || line == "false") continue;
        VQString text = VQString::FromUtf8(line);
        double value = line == "NaN"         ? std::nan("")
                       : line == "Infinity"  ? HUGE_VAL
                       : line == "-Infinity" ? -HUGE_VAL
                                             : VQParseDouble(text.c_str());
        EXPECT_EQ(VQFormatNumber(value), text) << line;
        ++checked;
    }
    EXPECT_GE(checked, 25);
    // The cases of the brief, from the literal values.
    EXPECT_EQ(VQFormatNumber(0.1), u"0.1");
    EXPECT_EQ(VQFormatNumber(-22222222222222222.0), u"-2.22222222222222e+16");
    EXPECT_EQ(VQFormatNumber(12345.67890), u"12345.6789");
    EXPECT_EQ(VQFormatNumber(99999.99999), u"99999.99999");
    EXPECT_EQ(VQFormatNumber(.0000000000000000000000005), u"5e-25");
    EXPECT_EQ(VQFormatNumber(10101010e+100), u"1.010101e+107");
    EXPECT_EQ(VQFormatNumber(10101010e-20), u"1.010101e-13");
    EXPECT_EQ(VQFormatNumber(-2.123123123219e20), u"-2.123123123219e+20");
    EXPECT_EQ(VQFormatNumber(0.1 + 0.2), u"0.3");
    EXPECT_EQ(VQFormatNumber(1.0 / 3.0), u"0.333333333333333");
    EXPECT_EQ(VQFormatNumber(999999999999999.0), u"999999999999999");
    EXPECT_EQ(VQFormatNumber(9999999999999999.0), u"1e+16");
    EXPECT_EQ(VQFormatNumber(1.7976931348623157e308), u"1.79769313486232e+308");
    EXPECT_EQ(VQFormatNumber(-1e-7), u"-1e-7");
    EXPECT_EQ(VQFormatNumber(123e-1), u"12.3");
}

// ---- Stored paths keep the Windows form; conversion happens at the file edge ----

TEST(VQPath, LinuxPathsThroughTheStoredForm) {
    EXPECT_EQ(VQPathFromNative("/home/me/lib/a.png"), u"Z:\\home\\me\\lib\\a.png");
    EXPECT_EQ(VQPathFromNative("media/a.png"), u"media\\a.png");
    EXPECT_EQ(VQPathToNative(VQString(u"Z:\\home\\me\\lib\\a.png")), "/home/me/lib/a.png");
    EXPECT_EQ(VQPathToNative(VQString(u"z:\\tmp")), "/tmp");
    EXPECT_EQ(VQPathToNative(VQString(u"Z:")), "/");
    EXPECT_EQ(VQPathToNative(VQString(u"..\\media\\a b.png")), "../media/a b.png");
    EXPECT_EQ(VQPathToNative(VQString(u"/already/linux")), "/already/linux");
    EXPECT_EQ(VQPathToNative(VQString::FromUtf8("Z:\\caf\xc3\xa9\\\xe4\xb8\xad.png")), "/caf\xc3\xa9/\xe4\xb8\xad.png");

    // The relative-path helper takes the first three characters for a drive prefix;
    // with the Z: drive two Linux folders that differ in their first name are told
    // apart, and the stored relative path leads back to the same file.
    struct Case {
        const char* folder;
        const char* file;
        const char16_t* relative;
    };
    const Case cases[] = {
        {"/ab/lib/", "/cd/lib/x.png", u"..\\..\\cd\\lib\\x.png"},
        {"/home/me/lib", "/home/me/lib/a.png", u".\\\\a.png"},
        {"/home/me/lib/", "/home/me/lib/sub/a.png", u".\\sub\\a.png"},
        {"/home/me/lib/theme", "/home/me/lib/media/a.png", u"..\\media\\a.png"},
        {"/home/me/Lib/Theme", "/home/me/Lib/Media/A.png", u"..\\Media\\A.png"},
        {"/h/lib", "/x/lib/a.png", u"..\\..\\x\\lib\\a.png"},
    };
    for (const Case& c : cases) {
        VQString folder = VQPathFromNative(c.folder);
        VQString file = VQPathFromNative(c.file);
        VQString relative = VQMakeRelativePath(folder, file);
        EXPECT_EQ(relative, c.relative) << c.folder << " " << c.file;
        VQString absolute = VQMakeAbsolutePath(folder, relative);
        std::string back = VQPathToNative(absolute);
        // A folder given without a trailing separator leaves a doubled one.
        std::string normal;
        for (char ch : back)
            if (!(ch == '/' && !normal.empty() && normal.back() == '/')) normal.push_back(ch);
        EXPECT_EQ(normal, c.file) << c.folder;
    }
    // Folders in the drive-less form (a Linux path with its separators turned, as the
    // archive keeps its folder) are compared from their second character on.
    EXPECT_EQ(VQMakeRelativePath(VQString(u"\\ab\\lib\\"), VQString(u"\\cd\\lib\\x.png")),
              u"..\\..\\cd\\lib\\x.png");
    EXPECT_EQ(VQMakeRelativePath(VQString(u"\\tmp\\doc\\"), VQString(u"\\tmp\\doc\\a.png")), u".\\a.png");
    EXPECT_EQ(VQMakeRelativePath(VQString(u"\\tmp\\doc"), VQString(u"\\tmx\\doc\\a.png")),
              u"..\\..\\tmx\\doc\\a.png");
    // Relative stored paths made by the Windows programs resolve against a Linux folder.
    VQString folder = VQPathFromNative("/srv/themes/blue");
    EXPECT_EQ(VQPathToNative(VQMakeAbsolutePath(folder, VQString(u"..\\media\\a.png"))), "/srv/themes/media/a.png");
    EXPECT_EQ(VQPathToNative(VQMakeAbsolutePath(folder, VQString(u".\\b.png"))), "/srv/themes/blue/b.png");
    EXPECT_EQ(VQMakeAbsolutePath(folder, VQString(u"..\\..\\..\\..\\x")), u"");
}

TEST(VQString, CompareNoCaseFoldsToLowerCase) {
    // '_' lies between the upper- and lower-case letters: folding to lower case puts
    // it before every letter (the runtime's case-insensitive comparison does so).
    EXPECT_LT(VQString(u"_").CompareNoCase(u"A"), 0);
    EXPECT_LT(VQString(u"_").CompareNoCase(u"a"), 0);
    EXPECT_GT(VQString(u"Z").CompareNoCase(u"_"), 0);
    EXPECT_LT(VQString(u"ab").CompareNoCase(u"ABC"), 0);
    EXPECT_EQ(VQString().CompareNoCase(nullptr), 0);
}

TEST(VQStringTable, ModulesInOrderThenTheMainModule) {
    static const std::u16string longText(600, u'L');
    static const std::u16string edgeText(254, u'E');
    static const VQStringTableEntry first[] = {{9101, u"first"}, {9103, u""}};
    static const VQStringTableEntry second[] = {{9101, u"second"}, {9102, u"only in second"}};
    static const VQStringTableEntry main[] = {{9101, u"main"}, {9104, u"main only"}, {9105, longText.c_str()},
                                              {9106, edgeText.c_str()}};
    static const VQResourceModule firstModule = {"first", first, 2};
    static const VQResourceModule secondModule = {"second", second, 2};
    static const VQResourceModule mainModule = {"main", main, 4};
    const VQResourceModule* previous = VQGetInstanceHandle();
    VQSetInstanceHandle(&mainModule);
    VQAddResourceModule(&firstModule);
    VQAddResourceModule(&secondModule);
    VQString s;
    EXPECT_TRUE(s.LoadString(9101));
    EXPECT_EQ(s, u"first");
    EXPECT_TRUE(s.LoadString(9102));
    EXPECT_EQ(s, u"only in second");
    EXPECT_FALSE(s.LoadString(9103));  // an empty text counts as none
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(s.LoadString(9104));
    EXPECT_EQ(s, u"main only");
    // Texts of 254 characters and more take the growing path.
    EXPECT_TRUE(s.LoadString(9105));
    EXPECT_EQ(s.GetLength(), 600);
    EXPECT_EQ(s.View(), longText);
    EXPECT_TRUE(s.LoadString(9106));
    EXPECT_EQ(s.View(), edgeText);
    EXPECT_FALSE(s.LoadString(9199));
    EXPECT_TRUE(s.IsEmpty());
    char16_t small[4];
    EXPECT_EQ(VQLoadString(9102, small, 4), 3);
    EXPECT_EQ(std::u16string(small), u"onl");
    EXPECT_EQ(VQLoadString(9199, small, 4), 0);
    EXPECT_EQ(small[0], 0);
    VQRemoveResourceModule(&firstModule);
    VQRemoveResourceModule(&secondModule);
    VQSetInstanceHandle(previous);
}

TEST(VQString, ElementHelpers) {
    alignas(VQString) unsigned char raw[3 * sizeof(VQString)];
    auto* slots = reinterpret_cast<VQString*>(raw);
    VQString::ConstructElements(slots, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(slots[i].c_str(), VQGetEmptyString().c_str());
    slots[0] = u"one";
    slots[2] = u"three";
    VQMemoryFile file(64);
    {
        VQArchive ar(&file, VQArchive::store);
        VQString::SerializeElements(ar, slots, 3);
    }
    // u32 3, then the strings in the archive's string form.
    VQMemoryFile expected(64);
    {
        VQArchive ar(&expected, VQArchive::store);
        ar.WriteU32(3);
        ar << VQString(u"one") << VQString() << VQString(u"three");
    }
    ASSERT_EQ(file.GetLength(), expected.GetLength());
    EXPECT_EQ(std::memcmp(file.GetData(), expected.GetData(), size_t(file.GetLength())), 0);
    VQString loaded[3];
    file.Seek(0, 0);
    {
        VQArchive ar(&file, VQArchive::load);
        VQString::SerializeElements(ar, loaded, 3);
    }
    EXPECT_EQ(loaded[0], u"one");
    EXPECT_TRUE(loaded[1].IsEmpty());
    EXPECT_EQ(loaded[2], u"three");
    // A stored count above what the array holds is refused.
    file.Seek(0, 0);
    VQString two[2];
    VQArchive ar(&file, VQArchive::load);
    try {
        VQString::SerializeElements(ar, two, 2);
        FAIL() << "read three strings into two slots";
    } catch (const VQArchiveException& e) {
        EXPECT_EQ(e.m_cause, VQArchiveException::badFormat);
    }
    VQString::DestructElements(slots, 3);
}

// ---- Numbers in the C locale, whatever the process locale ----

TEST(VQNumberText, TheProcessLocaleChangesNothing) {
    // A locale whose decimal point is a comma, as the toolkit may set it; generated into
    // a temporary folder when the system has none prepared.
    std::string previous = setlocale(LC_ALL, nullptr);
    std::string madeFolder;
    if (!setlocale(LC_ALL, "de_DE.UTF-8")) {
        char pattern[] = "/tmp/vqlocaleXXXXXX";
        if (mkdtemp(pattern)) {
            madeFolder = pattern;
            std::string command = "localedef -i de_DE -f UTF-8 " + madeFolder + "/de_DE.UTF-8 >/dev/null 2>&1";
            if (std::system(command.c_str()) == 0) {
                setenv("LOCPATH", madeFolder.c_str(), 1);
                setlocale(LC_ALL, "de_DE.UTF-8");
            }
        }
    }
    char check[16];
    std::snprintf(check, sizeof check, "%.1f", 1.5);
    bool commaLocale = std::string(check) == "1,5";
    if (commaLocale) {
        EXPECT_EQ(VQFormatNumber(0.1), u"0.1");
        EXPECT_EQ(VQFormatNumber(-22222222222222222.0), u"-2.22222222222222e+16");
        EXPECT_EQ(VQParseDouble(u"1.5"), 1.5);
        EXPECT_EQ(VQParseDouble(u"-2.5e3"), -2500.0);
        EXPECT_EQ(VQString::Formatted(u"%.2f|%g|%e|%d", 3.5, 0.25, 1e10, 1234567), u"3.50|0.25|1.000000e+10|1234567");
        // The toolkit's locale stays in force for everything else.
        std::snprintf(check, sizeof check, "%.1f", 2.5);
        EXPECT_STREQ(check, "2,5");
    }
    setlocale(LC_ALL, previous.c_str());
    if (!madeFolder.empty()) {
        unsetenv("LOCPATH");
        std::filesystem::remove_all(madeFolder);
    }
    if (!commaLocale) GTEST_SKIP() << "no locale with a decimal comma could be made";
}
