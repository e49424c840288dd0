// The language as it runs: each source is compiled, played on the stand-in player and
// its trace compared. These catch code that is well formed but does the wrong thing
// (a value left on the stack, a branch to the wrong place, a register read too early).

#include "tests/As2cTestSupport.h"

namespace {
struct RunCase {
    const char* name;
    const char* source;
    const char* trace;
    int version = 8;
};

const RunCase kStatements[] = {
    {"IfElse", "var x = 3; if (x > 2) trace('big'); else trace('small'); if (x < 2) trace('no');", "big\n"},
    {"WhileAndDoWhile", "var i = 0; while (i < 3) { trace(i); i++; } do { trace('d' + i); i--; } while (i > 1);",
     "0\n1\n2\nd3\nd2\n"},
    {"ForWithBreakAndContinue",
     "for (var i = 0; i < 10; i++) { if (i == 1) continue; if (i == 4) break; trace(i); }", "0\n2\n3\n"},
    // A break out of for..in must drop the names not yet visited, or the values below them
    // are lost (the trace after the loop would print a stray name).
    {"ForInBreakLeavesACleanStack",
     "var o = {a: 1, b: 2, c: 3}; var n = 0; for (var k in o) { n++; if (n == 2) break; } trace('after ' + n);",
     "after 2\n"},
    {"ForInOverMemberTarget",
     "var o = {p: 1}; var t = {}; for (t.k in o) trace(t.k);", "p\n"},
    {"ReturnInsideForInGivesTheValue",
     "function first(o) { for (var k in o) return k; return 'none'; } trace(first({only: 1})); trace(first({}));",
     "only\nnone\n"},
    // Fall-through, default in the middle and break: the switch value must be off the stack
    // in every body.
    {"SwitchFallThroughAndDefault",
     "function s(v) { switch (v) { case 1: trace('one'); case 2: trace('two'); break; default: trace('other'); "
     "case 3: trace('three'); } } s(1); s(2); s(3); s(9);",
     "one\ntwo\ntwo\nthree\nother\nthree\n"},
    {"SwitchComparesStrictly", "switch ('1') { case 1: trace('number'); break; case '1': trace('text'); }", "text\n"},
    {"SwitchInsideLoopContinues",
     "for (var i = 0; i < 3; i++) { switch (i) { case 1: continue; } trace(i); }", "0\n2\n"},
    {"TryCatchFinally",
     "try { trace('a'); throw 'x'; trace('b'); } catch (e) { trace('caught ' + e); } finally { trace('f'); }",
     "a\ncaught x\nf\n"},
    // A try body that ends without a jump goes on into the catch code.
    {"AQuietTryPassesOverTheCatch",
     "try { trace('a'); } catch (e) { trace('caught'); } finally { trace('f'); } "
     "try { trace('b'); } catch (e) { trace('caught'); } trace('end');",
     "a\nf\nb\nend\n"},
    {"FinallyRunsOnBreak",
     "for (var i = 0; i < 3; i++) { try { if (i == 1) break; } finally { trace('f' + i); } } trace('end');",
     "f0\nf1\nend\n"},
    {"ThrowFromFunctionCaughtByCaller",
     "function f() { throw {message: 'm'}; } try { f(); } catch (e) { trace(e.message); }", "m\n"},
    {"WithFindsMembersFirst", "var o = {v: 'member'}; var v = 'timeline'; with (o) { trace(v); }", "member\n"},
    {"LabelsOfNestedLoops",
     "for (var i = 0; i < 2; i++) for (var j = 0; j < 2; j++) trace(i + '' + j);", "00\n01\n10\n11\n"},
};

const RunCase kExpressions[] = {
    {"Precedence", "trace(1 + 2 * 3 - 4 / 2); trace((1 + 2) * 3); trace(2 + 3 + 'x'); trace('x' + 2 + 3);",
     "5\n9\n5x\nx23\n"},
    {"Comparisons", "trace(1 < 2); trace(2 <= 2); trace(3 > 4); trace(3 >= 4); trace(1 == '1'); trace(1 === '1');",
     "true\ntrue\nfalse\nfalse\ntrue\nfalse\n"},
    {"LogicalValues", "trace(0 || 'b'); trace('a' && 'b'); trace(null && x()); var n = 0; false && n++; trace(n);",
     "b\nb\nnull\n0\n"},
    {"Ternary", "var a = 5; trace(a > 3 ? 'yes' : 'no'); trace(a < 3 ? 'yes' : a == 5 ? 'five' : 'no');",
     "yes\nfive\n"},
    {"BitOperators", "trace(6 & 3); trace(6 | 3); trace(6 ^ 3); trace(~5); trace(1 << 4); trace(-16 >> 2);",
     "2\n7\n5\n-6\n16\n-4\n"},
    {"PostfixAndPrefixValues",
     "var i = 5; trace(i++); trace(i); trace(++i); trace(i--); trace(--i); var o = {n: 1}; trace(o.n++); trace(o.n); "
     "trace(++o['n']);",
     "5\n6\n7\n7\n5\n1\n2\n3\n"},
    {"PostfixInFunctionRegisters", "function f() { var i = 1; var j = i++; trace(j + ',' + i); } f();", "1,2\n"},
    {"CompoundAssignment",
     "var s = 'a'; s += 'b'; trace(s); var n = 10; n -= 3; n *= 2; n %= 5; trace(n); var o = {v: 2}; o.v <<= 3; "
     "trace(o.v);",
     "ab\n4\n16\n"},
    // The object and key of a compound assignment are evaluated once: f() runs once.
    {"CompoundAssignmentEvaluatesTargetOnce",
     "var a = [10, 20]; var calls = 0; function f() { calls++; return 1; } a[f()] += 5; trace(a); trace(calls);",
     "10,25\n1\n"},
    // Before SWF 7 there are no spare registers: the object and key stay on the stack.
    {"CompoundTargetsEvaluatedOnceBeforeSwf7",
     "var a = [10, 20]; var o = {n: 1}; var calls = 0; function f() { calls++; return 1; } "
     "function g() { calls++; return a; } function h() { calls++; return o; } "
     "a[f()] += 5; g()[f()]++; g()[0] -= 1; h().n += 2; trace(++g()[0]); trace(a + ' ' + o.n); trace(calls);",
     "10\n10,26 3\n6\n", 6},
    {"AssignmentAsValue", "var a; var b; a = b = 7; trace(a + b); var o = {}; trace(o.x = 'v');", "14\nv\n"},
    {"ArrayAndObjectLiterals", "var a = [1, [2, 3], 'x']; trace(a.length); trace(a[1][0]); var o = {k: 'v', 2: 't'}; "
                               "trace(o.k + o['2']);",
     "3\n2\nvt\n"},
    {"TypeofDeleteVoid", "var o = {p: 1}; trace(typeof o); trace(delete o.p); trace(o.p); trace(void 0);",
     "object\ntrue\nundefined\nundefined\n"},
    {"StringWordOperators", "trace('a' eq 'a'); trace('a' ne 'b'); trace('a' lt 'b'); trace('a' add 1); "
                            "trace(1 and 0); trace(not true); trace(1 <> 2);",
     "true\ntrue\ntrue\na1\n0\nfalse\ntrue\n"},
    {"ConversionActions", "trace(Number('12') + 1); trace(String(5) + 1); trace(int(4.7)); trace(chr(65) + ord('B'));",
     "13\n51\n4\nA66\n"},
    {"CommaOperator", "var i, j; for (i = 0, j = 10; i < 2; i++, j--) trace(i + j);", "10\n10\n"},
    {"NewWithPathAndArguments",
     "var lib = {}; lib.P = function(x, y) { this.x = x + y; }; var p = new lib.P(4, 1); trace(p.x); "
     "var Q = lib.P; trace(new Q(1, 1).x);",
     "5\n2\n"},
    {"EscapesInStrings", "trace('a\\tb' + \"\\x41\\u0042\" + 'it\\'s');", "a\tbABit's\n"},
    // A NUL inside a pooled text would end it early and shift every later pool entry.
    {"NulInAStringKeepsTheOtherStrings",
     "trace('a\\x00b'); trace('c'); trace('a\\u0000b' == 'a\\x00b');", "a\xEF\xBF\xBD" "b\nc\ntrue\n"},
    {"NumericObjectKeysAreTheirNumbersText",
     "var o = {0x10: 'a', 1.50: 'b', 1e3: 'c', 7: 'd'}; trace(o['16'] + o['1.5'] + o['1000'] + o['7']);", "abcd\n"},
    {"PointBeforeAnExponent", "trace(1.e5); trace(2.E-1 + 1);", "100000\n1.2\n"},
    {"NegativeLiteralsAndDoubles", "trace(-5 + 0.25); trace(1e3); trace(0x10);", "-4.75\n1000\n16\n"},
    {"Newline", "trace('a' + newline + 'b');", "a\nb\n"},
};

const RunCase kFunctions[] = {
    {"HoistedDeclarations", "trace(f(2)); function f(x) { return x * 3; }", "6\n"},
    {"ArgumentsAndThis",
     "function f() { trace(arguments.length); trace(this.tag); } var o = {tag: 'T', m: f}; o.m(1, 2);", "2\nT\n"},
    // A local used by a nested function lives by name, so the closure still sees it.
    {"ClosureSeesCapturedLocal",
     "function make() { var n = 1; var g = function() { return n; }; n = 5; return g; } trace(make()());", "5\n"},
    {"ClosureCounter",
     "function counter() { var c = 0; return function() { c++; return c; }; } var k = counter(); k(); trace(k());",
     "2\n"},
    {"MissingArgumentsAreUndefined", "function f(a, b) { trace(b); } f(1);", "undefined\n"},
    {"RecursiveFunction", "function fact(n) { return n <= 1 ? 1 : n * fact(n - 1); } trace(fact(6));", "720\n"},
    {"EvalReadsLocalsByName", "function f() { var secret = 'found'; return eval('secret'); } trace(f());",
     "found\n"},
    {"RootAndGlobalInFunctions",
     "_global.g = 'G'; var t = 'root'; function f() { return _global.g + _root.t; } trace(f());", "Groot\n"},
    {"FunctionsBeforeSwf7UseDefineFunction", "function f(a) { var b = a + 1; return b; } trace(f(1));", "2\n", 6},
};

const RunCase kActionScript1[] = {
    {"SlashPaths", "/:x = 5; trace(/:x); trace(_root.x);", "5\n5\n"},
    {"TellTarget", "var c = {v: 'in c'}; tellTarget ('c') { trace(v); } tellTarget (c) { trace(v); } trace(c.v);",
     "in c\nin c\nin c\n"},
    {"GlobalFunctions", "trace(length('abc')); trace(substring('hello', 2, 3)); trace(typeof getTimer()); "
                        "set('dyn', 9); trace(dyn); trace(eval('dyn'));",
     "3\nell\nnumber\n9\n9\n"},
    // After the head of if or while a statement starts: "/" there begins a path.
    {"SlashPathAfterAStatementHead",
     "var n = 2; if (n > 1) /:big = 'yes'; while (n-- > 0) /:count = n; trace(/:big + ' ' + /:count);", "yes 0\n"},
    {"IfFrameLoadedRunsItsBody", "ifFrameLoaded(1) { trace('loaded'); trace('twice'); } trace('after');",
     "loaded\ntwice\nafter\n"},
};

class As2cRun : public As2cTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(As2cRun, TracesAsExpected) {
    const RunCase& c = GetParam();
    EXPECT_EQ(Run(c.source, c.version), c.trace) << c.source;
}

std::string CaseName(const ::testing::TestParamInfo<RunCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Statements, As2cRun, ::testing::ValuesIn(kStatements), CaseName);
INSTANTIATE_TEST_SUITE_P(Expressions, As2cRun, ::testing::ValuesIn(kExpressions), CaseName);
INSTANTIATE_TEST_SUITE_P(Functions, As2cRun, ::testing::ValuesIn(kFunctions), CaseName);
INSTANTIATE_TEST_SUITE_P(ActionScript1, As2cRun, ::testing::ValuesIn(kActionScript1), CaseName);

TEST_F(As2cTest, IncludeInsertsTheFileWhereItStands) {
    Write("parts/lib.as", "function twice(x) { return x * 2; }\n#include \"more.as\"\n");
    Write("parts/more.as", "var fromMore = 'more';\n");
    EXPECT_EQ(Run("#include \"parts/lib.as\"\ntrace(twice(4)); trace(fromMore);"), "8\nmore\n");
}

TEST_F(As2cTest, IncludeOfItselfIsRefused) {
    Write("self.as", "#include \"self.as\"\n");
    EXPECT_NE(Error("#include \"self.as\"").find("includes itself"), std::string::npos);
}
}  // namespace

namespace {
std::string Repeat(const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

// Parsing, analysis and code generation recurse on the tree: sources nested deeper than
// the compiler takes are refused with a message instead of running out of stack.
TEST_F(As2cTest, DeepSourcesCompileUpToTheLimitAndAreRefusedBeyond) {
    EXPECT_EQ(Run("trace(" + Repeat("(", 150) + "1" + Repeat(")", 150) + ");"), "1\n");
    for (const std::string& deep : {"trace(" + Repeat("(", 400) + "1" + Repeat(")", 400) + ");",
                                    "x = a" + Repeat(".b", 5000) + ";", Repeat("{", 5000), Repeat("!", 5000) + "x;",
                                    Repeat("[", 5000), "x = " + Repeat("y = ", 5000) + "1;"})
        EXPECT_NE(Error(deep).find("nested too deeply"), std::string::npos) << deep.substr(0, 40);
}

// Operator chains and else-if chains grow the tree on one side only; they are walked
// without recursion, so their length has no limit.
TEST_F(As2cTest, LongChainsCompileAndRun) {
    std::string elseIfs = "var v = 1999; if (v == 0) trace(0);";
    for (int i = 1; i < 2000; ++i)
        elseIfs += " else if (v == " + std::to_string(i) + ") trace(" + std::to_string(i) + ");";
    elseIfs += " else trace('none');";
    EXPECT_EQ(Run(elseIfs), "1999\n");
    EXPECT_EQ(Run("var x = 0; trace(x" + Repeat(" + 1", 2000) + ");"), "2000\n");
    EXPECT_EQ(Run("var t = true; trace(" + Repeat("t && ", 2000) + "'all');"), "all\n");
    EXPECT_EQ(Run("var f = false; trace(" + Repeat("f || ", 2000) + "'last');"), "last\n");
    EXPECT_EQ(Run("var n = 2; trace(n * 3" + Repeat(" - 1 + n * 2 % 3", 1000) + " > 5 && 'x' add 'y');"), "xy\n");
    // A frame script of the fuzzer's largest size.
    EXPECT_FALSE(Script("x = 1" + Repeat("+1", 30000) + ";").empty());
}

// Includes that include others several times multiply: the expansion is bounded, so
// nine small files each including the next ten times fail at once.
TEST_F(As2cTest, IncludeExpansionIsBounded) {
    for (int i = 1; i <= 9; ++i)
        Write(std::string("f").append(std::to_string(i)).append(".as"),
              i == 9 ? std::string("n++;\n")
                     : Repeat(std::string("#include \"f").append(std::to_string(i + 1)).append(".as\"\n"), 10));
    EXPECT_NE(Error("var n = 0;\n#include \"f1.as\"\n").find("#include brings in more than"), std::string::npos);
    // Two levels (a hundred copies) are fine.
    Write("g1.as", Repeat("#include \"f7.as\"\n", 1));
    EXPECT_EQ(Run("var n = 0;\n#include \"g1.as\"\ntrace(n);"), "100\n");
}
}  // namespace
