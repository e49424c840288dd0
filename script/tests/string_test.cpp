// String methods through script, on string values and on String objects.

#include "script/tests/script_test_support.h"

#include "script/builtins/VQRenderActionString.h"

namespace {
struct MethodCase {
    const char* text;
    const char* method;
    std::vector<A::Item> arguments;
    const char* want;
};

// text.method(arguments) traced; an Array result is traced joined by "|" with its length.
A MethodCall(const MethodCase& c, bool arrayResult) {
    A a;
    for (auto it = c.arguments.rbegin(); it != c.arguments.rend(); ++it) a.Push({*it});
    a.Push(int32_t(c.arguments.size())).Push(c.text).Push(c.method).CallMethod();
    if (!arrayResult) return a.Trace();
    a.StoreRegister(0).Pop();
    a.Push("|").Push(1).Push(A::Register{0}).Push("join").CallMethod().Trace();
    return a.Push(A::Register{0}).Push("length").GetMember().Trace();
}
}  // namespace

class StringTest : public ScriptTest {};

TEST_F(StringTest, Methods) {
    const MethodCase cases[] = {
        {"abc", "charAt", {3.0}, ""},
        {"abc", "charAt", {-1.0}, ""},
        {"abc", "charAt", {1.9}, "b"},
        {"abc", "charAt", {}, "undefined"},
        {"abc", "charCodeAt", {5.0}, "NaN"},
        {"abc", "charCodeAt", {0.0}, "97"},
        {"abc", "charCodeAt", {}, "NaN"},
        {"Ab", "concat", {1.0, true}, "Ab1true"},
        {"Ab", "concat", {}, "Ab"},
        {"abc", "indexOf", {"c", 10.0}, "-1"},
        {"abc", "indexOf", {"", 1.0}, "1"},
        {"abc", "indexOf", {"a", -4.0}, "0"},
        {"abc", "indexOf", {}, "-1"},
        {"abcabc", "indexOf", {"bc", 2.0}, "4"},
        {"aaa", "indexOf", {"aa", 1.0}, "1"},
        {"abcabc", "lastIndexOf", {"bc"}, "4"},
        {"abcabc", "lastIndexOf", {"x"}, "-1"},
        {"abcabc", "lastIndexOf", {"a", 4.0}, "3"},  // the last one at or before the start
        {"abcabc", "lastIndexOf", {"bc", 4.0}, "4"},
        {"abcabc", "lastIndexOf", {"bc", 3.0}, "1"},
        {"abcabc", "lastIndexOf", {"a", 0.0}, "0"},
        {"abcabc", "lastIndexOf", {"b", -1.0}, "-1"},
        {"abcabc", "lastIndexOf", {"a", -1.0}, "0"},
        {"abcabc", "lastIndexOf", {"a", 100.0}, "3"},
        {"abcabc", "lastIndexOf", {"c", nullptr}, "-1"},
        {"abc", "lastIndexOf", {"", 1.0}, "1"},
        {"abc", "lastIndexOf", {""}, "3"},
        {"abc", "lastIndexOf", {}, "-1"},
        {"abcdef", "slice", {-3.0, 5.0}, "de"},
        {"abc", "slice", {2.0, 1.0}, ""},
        {"abc", "slice", {-5.0}, "abc"},
        {"abc", "slice", {}, "abc"},
        {"abcdef", "substr", {-2.0}, "ef"},
        {"abc", "substr", {1.0, 0.0}, ""},
        {"abcdef", "substr", {2.0, 100.0}, "cdef"},
        {"abc", "substr", {10.0}, ""},
        {"abcdef", "substring", {4.0, 1.0}, "bcd"},
        {"abc", "substring", {-2.0, 2.0}, "ab"},
        {"abc", "substring", {1.0}, "bc"},
        {"aBc", "toUpperCase", {}, "ABC"},
        {"ÀBc", "toLowerCase", {}, "Àbc"},  // the C runtime's casing maps ASCII letters
        {"x", "fromCharCode", {72.0, 105.0}, "Hi"},
        {"x", "fromCharCode", {72.0, 0.0, 105.0}, "H"},
        {"x", "fromCharCode", {65.0 + 65536.0}, "A"},
        {"x", "fromCharCode", {65536.0, 66.0}, ""},
        {"abc", "toString", {}, "abc"},
    };
    for (const MethodCase& c : cases)
        EXPECT_EQ(Run(MethodCall(c, false)), std::string(c.want) + "\n") << c.text << "." << c.method;
}

TEST_F(StringTest, Split) {
    A::Undefined u;
    const MethodCase cases[] = {
        {"a,b,c", "split", {",", 2.0}, "a|b\n2"},
        {"a,b,", "split", {","}, "a|b|\n3"},
        {",,", "split", {","}, "|\n2"},  // the limit is the text's length
        {"", "split", {","}, "\n0"},
        {"abc", "split", {""}, "a|b|c\n3"},
        {"abc", "split", {"", 2.0}, "a|b\n2"},
        {"abc", "split", {"", -1.0}, "\n0"},
        {"abc", "split", {}, "abc\n1"},
        {"abc", "split", {u}, "abc\n1"},
        {"a--b--c", "split", {"--"}, "a|b|c\n3"},
        {"a1b", "split", {1.0}, "a|b\n2"},
    };
    for (const MethodCase& c : cases)
        EXPECT_EQ(Run(MethodCall(c, true)), std::string(c.want) + "\n") << c.text << ".split";
}

TEST_F(StringTest, LengthOfValuesAndObjects) {
    A a;
    a.Push("héllo").Push("length").GetMember().Trace();
    a.Push("s").Push("abc").Push(1).Push("String").NewObject().SetVariable();
    a.Push("s").GetVariable().Push("length").GetMember().Trace();
    a.Push("s").GetVariable().TypeOf().Trace();
    a.Push("s").GetVariable().Trace();
    a.Push("B");
    CallM(a, "s", "concat", 1).Trace();
    a.Push("e").Push(0).Push("String").NewObject().SetVariable();
    a.Push("e").GetVariable().Push("length").GetMember().Trace();
    EXPECT_EQ(Run(a), "5\n3\nobject\nabc\nabcB\n0\n");
}

TEST_F(StringTest, MethodsOnAnotherThisGiveUndefined) {
    A a;
    // o.charAt = String.prototype.charAt; o.charAt(0)
    a.Push("o").Push(0).InitObject().SetVariable();
    a.Push("o").GetVariable().Push("charAt");
    a.Push("String").GetVariable().Push("prototype").GetMember().Push("charAt").GetMember().SetMember();
    CallM(a.Push(0.0), "o", "charAt", 1).Trace();
    // The length of the prototype itself, which is not a string.
    a.Push("String").GetVariable().Push("prototype").GetMember().Push("length").GetMember().Trace();
    EXPECT_EQ(Run(a), "undefined\n0\n");
}

TEST_F(StringTest, MembersAreHiddenAndSliceIsWritable) {
    A a;
    // for (k in String.prototype) trace(k) lists nothing.
    a.Push("String").GetVariable().Push("prototype").GetMember().Enumerate2();
    a.Label("loop").StoreRegister(0).Push(nullptr).Equals2().If("done");
    a.Push(A::Register{0}).Trace().Jump("loop");
    a.Label("done");
    a.Push("String").GetVariable().Push("prototype").GetMember().Push("slice").Push(1.0).SetMember();
    a.Push("String").GetVariable().Push("prototype").GetMember().Push("split").Push(1.0).SetMember();
    a.Push("abc").Push("slice").GetMember().Trace();
    a.Push("abc").Push("split").GetMember().TypeOf().Trace();
    EXPECT_EQ(Run(a), "1\nfunction\n");
}

TEST(StringSearch, FindsLikeTheStringClass) {
    struct Case {
        std::u16string text, pattern;
        int start, first, last;
    } cases[] = {
        {u"abcabc", u"bc", 0, 1, 4}, {u"abcabc", u"bc", 2, 4, 4}, {u"abcabc", u"bc", 5, -1, -1},
        {u"aaaa", u"aa", 0, 0, 2},   {u"abc", u"", 1, 1, 3},      {u"abc", u"", 4, -1, -1},
        {u"abc", u"x", -3, -1, -1},  {u"ab", u"abc", 0, -1, -1}, {u"abab", u"ab", -1, 0, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VQFindText(c.text, c.pattern, c.start), c.first);
        EXPECT_EQ(VQFindLastText(c.text, c.pattern, c.start), c.last);
        VQString text(c.text.c_str());
        EXPECT_EQ(VQFindText(c.text, c.pattern, c.start), text.Find(c.pattern.c_str(), c.start));
        EXPECT_EQ(VQFindLastText(c.text, c.pattern, c.start), text.FindLast(c.pattern.c_str(), c.start));
    }
}

TEST(StringSearch, LongRepetitiveTextsStayLinear) {
    // A search that backs up at every position would take minutes here.
    std::u16string text(2000000, u'a');
    std::u16string pattern(100000, u'a');
    pattern += u'b';
    EXPECT_EQ(VQFindText(text, pattern, 0), -1);
    EXPECT_EQ(VQFindLastText(text, pattern.substr(0, 1000), 0), int(text.size()) - 1000);
}
