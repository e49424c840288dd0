// Try, Catch, Finally and Throw.

#include "script/tests/script_test_support.h"

namespace {
A Trace(const char* text) {
    A a;
    a.Push(text).Trace();
    return a;
}

A Throw(const char* value) {
    A a;
    a.Push(value).Throw();
    return a;
}
}  // namespace

class ExceptionsTest : public ScriptTest {};

TEST_F(ExceptionsTest, CatchAndFinally) {
    A tryBody = Trace("try");
    tryBody.Push("oops").Throw().Push("not reached").Trace();
    A catchBody;
    catchBody.Push("caught ").Push("e").GetVariable().Add2().Trace();
    A a;
    a.Try(tryBody, true, "e", catchBody, true, Trace("finally"));
    a.Push("after").Trace();
    EXPECT_EQ(Run(a), "try\ncaught oops\nfinally\nafter\n");
    // Without a throw the catch body is skipped; the finally body still runs.
    A quiet;
    quiet.Try(Trace("try"), true, "e", Trace("catch"), true, Trace("finally")).Push("after").Trace();
    EXPECT_EQ(Run(quiet), "try\nfinally\nafter\n");
}

TEST_F(ExceptionsTest, ThrowsLeaveFunctionsAndCatchIntoARegister) {
    A thrower;
    thrower.Push("in f").Trace().Push(42.0).Throw();
    A tryBody;
    tryBody.DefineFunction("f", {}, thrower);
    CallF(tryBody, "f", 0).Pop();
    A catchBody;
    catchBody.Push(A::Register{0}).Trace();
    A a;
    a.Try(tryBody, true, "", catchBody, false, A(), 0);
    a.Push("stack clean").Trace();
    EXPECT_EQ(Run(a), "in f\n42\nstack clean\n");
    EXPECT_EQ(player.GetContext().GetStack().GetTotalCount(), 0);
}

// A call made in a finally block after a Return keeps the value the function returns.
TEST_F(ExceptionsTest, ACallInAFinallyBlockKeepsTheReturnedValue) {
    // function g() { return "g" }  function f() { try { return "r" } finally { trace(g()) } }
    A g;
    g.Push("g").Return();
    A fTry;
    fTry.Push("r").Return();
    A fFinally;
    CallF(fFinally, "g", 0).Trace();
    A f;
    f.Try(fTry, false, "", A(), true, fFinally);
    A a;
    a.DefineFunction("g", {}, g);
    a.DefineFunction("f", {}, f);
    CallF(a, "f", 0).Trace();
    EXPECT_EQ(Run(a), "g\nr\n");
}

TEST_F(ExceptionsTest, FinallyRunsOnReturnAndRethrows) {
    // function f() { try { return "r" } finally { trace("f finally") } }
    A fTry;
    fTry.Push("r").Return();
    A f;
    f.Try(fTry, false, "", A(), true, Trace("f finally"));
    f.Push("after try in f").Trace();
    // try { try { throw "inner" } finally { trace("inner finally") } } catch (e) { trace(e) }
    A innerTry;
    innerTry.Try(Throw("inner"), false, "", A(), true, Trace("inner finally"));
    A outerCatch;
    outerCatch.Push("e").GetVariable().Trace();
    A a;
    a.DefineFunction("f", {}, f);
    CallF(a, "f", 0).Trace();
    a.Try(innerTry, true, "e", outerCatch, false, A());
    // A throw from a catch body reaches the outer try.
    A rethrow;
    rethrow.Push("again").Throw();
    A middle;
    middle.Try(Throw("first"), true, "e", rethrow, true, Trace("middle finally"));
    a.Try(middle, true, "e", outerCatch, false, A());
    EXPECT_EQ(Run(a), "f finally\nr\ninner finally\ninner\nmiddle finally\nagain\n");
}

TEST_F(ExceptionsTest, JumpsOutOfATryRunTheFinallyBody) {
    // while (true) { try { trace("in try"); break } finally { trace("cleanup") } }
    // Built by hand: the break jumps past the end of the try statement.
    A inside;
    inside.Push("in try").Trace();
    A finallyBody = Trace("cleanup");
    std::vector<uint8_t> tryBytes = inside.Body();
    std::vector<uint8_t> finallyBytes = finallyBody.Body();
    // The jump skips the rest of the try body and the finally body and the jump back.
    int skip = int(finallyBytes.size()) + 5;
    tryBytes.insert(tryBytes.end(), {0x99, 2, 0, uint8_t(skip), uint8_t(skip >> 8)});
    std::vector<uint8_t> record = {0x8F, 0, 0, 2, uint8_t(tryBytes.size()), uint8_t(tryBytes.size() >> 8), 0, 0,
                                   uint8_t(finallyBytes.size()), uint8_t(finallyBytes.size() >> 8), 0};
    record[1] = uint8_t(record.size() - 3);
    std::vector<uint8_t> program;
    program.reserve(record.size() + tryBytes.size() + finallyBytes.size() + 5);
    for (const std::vector<uint8_t>* part : {&record, &tryBytes, &finallyBytes})
        program.insert(program.end(), part->begin(), part->end());
    int back = -int(program.size() + 5);
    program.insert(program.end(), {0x99, 2, 0, uint8_t(back & 0xFF), uint8_t((back >> 8) & 0xFF)});
    A end;
    end.Push("out").Trace();
    std::vector<uint8_t> tail = end.Bytes();
    program.insert(program.end(), tail.begin(), tail.end());
    EXPECT_EQ(RunBytes(program), "in try\ncleanup\nout\n");
}

TEST_F(ExceptionsTest, AnUncaughtThrowIsReportedAndThePlayerGoesOn) {
    A a;
    a.Push("before").Trace().Push("Oh no!").Throw().Push("after").Trace();
    EXPECT_EQ(Run(a), "before\n");
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0], "Uncaught exception: Oh no!");
    A next;
    next.Push("next").Trace();
    EXPECT_EQ(Run(next), "next\n");
}

TEST_F(ExceptionsTest, AThrowInsideASortComparisonLosesNoElement) {
    A compare;
    compare.Push("stop").Throw();
    A a;
    a.Push("arr").Push(3.0).Push(1.0).Push(2.0).Push(3).InitArray().SetVariable();
    A sortCall;
    sortCall.Push("cmp").GetVariable();
    CallM(sortCall, "arr", "sort", 1).Pop();
    A report;
    report.Push("e").GetVariable().Trace();
    a.DefineFunction("cmp", {}, compare);
    a.Try(sortCall, true, "e", report, false, A());
    a.Push("arr").GetVariable().Trace();
    EXPECT_EQ(Run(a), "stop\n2,1,3\n");
}

// Inside functions: the thrown value lands in the catch register of a DefineFunction2
// or in a local of the function, and the finally body runs when the catch body returns.
TEST_F(ExceptionsTest, CatchBindsInFunctionsAndFinallyRunsOnReturnFromCatch) {
    // function f() { try { throw "x" } catch (r:2) { trace(r) } finally { trace("fin") } return r }
    A catchRegister;
    catchRegister.Push(A::Register{2}).Trace();
    A f;
    f.Try(Throw("x"), true, "", catchRegister, true, Trace("fin"), 2);
    f.Push(A::Register{2}).Return();
    // function g() { try { throw "y" } catch (e) { return e } finally { trace("fin2") } }
    A returnCaught;
    returnCaught.Push("e").GetVariable().Return();
    A g;
    g.Try(Throw("y"), true, "e", returnCaught, true, Trace("fin2"));
    g.Push("not reached").Trace();
    A a;
    a.DefineFunction2("f", 3, 0, {}, f);
    a.DefineFunction("g", {}, g);
    CallF(a, "f", 0).Trace();
    CallF(a, "g", 0).Trace();
    a.Push("e").GetVariable().TypeOf().Trace();  // the catch variable stayed in g
    EXPECT_EQ(Run(a), "x\nfin\nx\nfin2\ny\nundefined\n");
    EXPECT_EQ(player.GetContext().GetStack().GetTotalCount(), 0);
}

// A return in a finally body ends the function and drops the pending throw, also when
// the finally body is the last thing in the function (without the mend the throw went on
// past the return, which then looked like the body's end).
TEST_F(ExceptionsTest, AReturnInAFinallyBodyCancelsThePendingThrow) {
    // function f() { try { throw "lost" } finally { return "kept" } }
    A keep;
    keep.Push("kept").Return();
    A f;
    f.Try(Throw("lost"), false, "", A(), true, keep);
    // function g() { try { return "try" } finally { return "finally" } }
    A tryReturn;
    tryReturn.Push("try").Return();
    A finallyReturn;
    finallyReturn.Push("finally").Return();
    A g;
    g.Try(tryReturn, false, "", A(), true, finallyReturn);
    A a;
    a.DefineFunction("f", {}, f);
    a.DefineFunction("g", {}, g);
    CallF(a, "f", 0).Trace();
    CallF(a, "g", 0).Trace();
    EXPECT_EQ(Run(a), "kept\nfinally\n");
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(player.GetContext().GetStack().GetTotalCount(), 0);
}

namespace {
// A Try record and its bodies as bytes, the bodies as given (no jump added).
std::vector<uint8_t> TryRecord(uint8_t flags, const std::vector<uint8_t>& tryCode, const std::vector<uint8_t>& catchCode,
                               const std::vector<uint8_t>& finallyCode) {
    auto u16 = [](std::vector<uint8_t>& out, size_t n) {
        out.push_back(uint8_t(n));
        out.push_back(uint8_t(n >> 8));
    };
    std::vector<uint8_t> out = {0x8F, 9, 0, flags};
    u16(out, tryCode.size());
    u16(out, catchCode.size());
    u16(out, finallyCode.size());
    out.push_back('e');
    out.push_back(0);
    for (const std::vector<uint8_t>* code : {&tryCode, &catchCode, &finallyCode})
        out.insert(out.end(), code->begin(), code->end());
    return out;
}

std::vector<uint8_t> Code(const A& a) { return a.Body(); }
std::vector<uint8_t> JumpOver(const std::vector<uint8_t>& code) {
    return {0x99, 2, 0, uint8_t(code.size()), uint8_t(code.size() >> 8)};
}
std::vector<uint8_t> Then(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
}  // namespace

// The statement's code is one stretch: a try body that ends without a jump goes on into
// the catch code, one that jumps to the finally body runs it once, and only the catch bit
// lets a throw into the catch body (a clear bit passes it on after the finally body).
// Without the mends the catch code was passed over, the finally body ran twice after a
// jump to it, and a catch body caught throws whatever the bit said.
TEST_F(ExceptionsTest, TheTryStatementRunsAsOneStretch) {
    const std::vector<uint8_t> tryCode = Code(Trace("try")), catchCode = Code(Trace("catch")),
                               finallyCode = Code(Trace("finally")), throwing = Then(tryCode, Code(Throw("x")));
    struct Case {
        const char* what;
        std::vector<uint8_t> record;
        const char* text;
        bool uncaught;
    } cases[] = {
        {"a try body without a jump", TryRecord(1, tryCode, catchCode, {}), "try\ncatch\nafter\n", false},
        {"without a jump, with a finally body", TryRecord(3, tryCode, catchCode, finallyCode),
         "try\ncatch\nfinally\nafter\n", false},
        {"a jump over the catch code", TryRecord(3, Then(tryCode, JumpOver(catchCode)), catchCode, finallyCode),
         "try\nfinally\nafter\n", false},
        {"no catch code", TryRecord(2, tryCode, {}, finallyCode), "try\nfinally\nafter\n", false},
        {"a throw caught", TryRecord(3, throwing, catchCode, finallyCode), "try\ncatch\nfinally\nafter\n", false},
        {"a throw, catch bit clear", TryRecord(2, throwing, catchCode, finallyCode), "try\nfinally\n", true},
        {"a throw, no bits", TryRecord(0, throwing, catchCode, {}), "try\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player.GetTraces().reports.clear();
        EXPECT_EQ(RunBytes(Then(c.record, Code(Trace("after")))), c.text);
        EXPECT_EQ(Reports().size(), c.uncaught ? 1u : 0u);
    }
}
