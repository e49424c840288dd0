// Action records, the loop, the operators, and what hostile or broken blocks do.

#include "script/tests/script_test_support.h"

#include <chrono>

#include "script/exec/VQActionEngine.h"

class InterpreterTest : public ScriptTest {
protected:
    void TearDown() override {
        VQActionEngine::Get().SetTimeLimit(std::chrono::milliseconds(15000));
        VQActionEngine::Get().SetRecursionLimit(256);
        VQActionEngine::Get().SetObjectLimitPerRun(kActionMaxObjectsPerRun);
    }
};

TEST_F(InterpreterTest, EmptyBlocksAndBlocksWithoutEnd) {
    EXPECT_EQ(RunBytes({}), "");
    A a;
    a.Push("no end").Trace();
    EXPECT_EQ(RunBytes(a.Body()), "no end\n");
}

TEST_F(InterpreterTest, CodesWithoutHandlerAreSkippedWhole) {
    A a;
    a.Op(0x16);                           // short, no handler
    a.Record(0x8F + 1, {0x96, 0x00});     // long without handler: its payload looks like a Push
    a.Record(0xA5, {0x26, 0x26, 0x26});   // long, no handler
    a.Push("after").Trace();
    EXPECT_EQ(Run(a), "after\n");
}

TEST_F(InterpreterTest, PushEntries) {
    A a;
    // 1.5 stored high half first: 00 00 F8 3F 00 00 00 00.
    a.Record(0x96, {6, 0x00, 0x00, 0xF8, 0x3F, 0x00, 0x00, 0x00, 0x00}).Trace();
    a.Record(0x96, {1, 0x00, 0x00, 0x20, 0x40}).Trace();  // float 2.5
    a.Record(0x96, {7, 0xFE, 0xFF, 0xFF, 0xFF}).Trace();  // integer -2
    a.Record(0x96, {5, 7}).Trace();                       // boolean
    a.Record(0x96, {2, 3}).Trace().Trace();               // null, undefined
    a.Record(0x96, {200, 0, 'x', 0}).Trace();             // an unknown entry pushes nothing
    a.Record(0x96, {0, 'c', 'u', 't'}).Push("end").Trace();  // a text without NUL ends the record
    EXPECT_EQ(Run(a), "1.5\n2.5\n-2\ntrue\nundefined\nnull\nx\nend\n");
}

TEST_F(InterpreterTest, ConstantPool) {
    A a;
    a.ConstantPool({"zero", "one", "two"});
    a.Push(A::Pool{1}).Trace();
    a.Push(A::Pool{7}).Trace();  // beyond the pool
    a.ConstantPool({"other"});   // a second pool does not replace the first
    a.Push(A::Pool{0}).Trace();
    EXPECT_EQ(Run(a), "one\nundefined\nzero\n");
    A none;
    none.Push(A::Pool{0}).Trace();  // no pool loaded
    EXPECT_EQ(Run(none), "undefined\n");
}

TEST_F(InterpreterTest, Arithmetic) {
    struct Case {
        A program;
        const char* text;
    };
    auto binary = [](auto b, auto a, uint8_t op) {
        A p;
        p.Push(b).Push(a).Op(op).Trace();
        return p;
    };
    Case cases[] = {
        {binary("5", 3.0, 0x0A), "8\n"},          // Add
        {binary("5", 3.0, 0x47), "53\n"},         // Add2
        {binary(7.0, 0.0, 0x3F), "NaN\n"},        // Modulo by 0
        {binary(-7.0, 3.0, 0x3F), "-1\n"},
        {binary(1.0, 0.0, 0x0D), "Infinity\n"},   // Divide
        {binary(0.0, 0.0, 0x0D), "NaN\n"},
        {binary(-1, 0, 0x65), "-1\n"},            // BitURShift by 0 reads as signed
        {binary(1, 33, 0x63), "2\n"},             // BitLShift by 33 mod 32
        {binary(-8, 1, 0x64), "-4\n"},
        {binary(12, 10, 0x60), "8\n"},
        {binary("abc", 1.0, 0x48), "undefined\n"},  // Less2 with NaN
        {binary("a", "b", 0x48), "true\n"},
        {binary(2.0, 1.0, 0x67), "true\n"},         // Greater
        {binary("ABC", "abc", 0x49), "true\n"},     // Equals2
        {binary("ABC", "abc", 0x66), "false\n"},    // StrictEquals
        {binary("b", "a", 0x68), "true\n"},         // StringGreater
    };
    for (Case& c : cases) EXPECT_EQ(Run(c.program), c.text);
}

TEST_F(InterpreterTest, StringsAndConversions) {
    A a;
    a.Push("hello").Push(2.0).Push(3.0).StringExtract().Trace();
    a.Push("hello").Push("abc").Push(3.0).StringExtract().Trace();  // a NaN index: empty
    a.Push(321.0).AsciiToChar().Trace();
    a.Push("Abc").CharToAscii().Trace();
    a.Push("").CharToAscii().Trace();
    a.Push("h\xc3\xa9").StringLength().Trace();
    a.Push(-3.7).ToInteger().Trace();
    a.Push("abc").ToInteger().Trace();
    a.Push(3e9).ToInteger().Trace();
    a.Push("5").Increment().Trace();
    a.Push(A::Undefined{}).TypeOf().Trace();
    a.Not().Trace();  // an empty stack gives true
    EXPECT_EQ(Run(a), "ell\n\nA\n65\n0\n2\n-3\nNaN\n-2147483648\n6\nundefined\ntrue\n");
}

// The multibyte forms popped and pushed nothing, so every later operand was off by one.
TEST_F(InterpreterTest, MultibyteStringOperators) {
    const char* emoji = "\xF0\x9F\x98\x8B";  // one surrogate pair
    A a;
    a.Push(std::string(emoji) + "ab").MBStringLength().Trace();
    a.Push("hello").Push(2.0).Push(3.0).MBStringExtract().Trace();
    a.Push(std::string(emoji) + "ab").Push(1.0).Push(2.0).MBStringExtract().Trace();
    a.Push("hello").Push(-5.0).Push(-100.0).MBStringExtract().Trace();  // from the start, to the end
    a.Push("hello").Push(4294967298.0).Push(-4294967294.0).MBStringExtract().Trace();  // 2 and 2
    a.Push("\xE6\x84\x9B").MBCharToAscii().Trace();  // U+611B
    a.Push(emoji).MBCharToAscii().Trace();
    a.Push("").MBCharToAscii().Trace();
    a.Push(12345.0).MBAsciiToChar().CharToAscii().Trace();
    a.Push(65616.0).MBAsciiToChar().Trace();            // the low 16 bits
    a.Push(-65456.0).MBAsciiToChar().Trace();
    a.Push(2880154539.0).MBAsciiToChar().CharToAscii().Trace();  // wraps to 32 bits first
    a.Push(nullptr).MBAsciiToChar().StringLength().Trace();       // code 0: the empty text
    a.MBStringLength().Trace();                                   // undefined, the empty text
    EXPECT_EQ(Run(a), "4\nell\n" + std::string(emoji) + "\nhello\nel\n24859\n65533\n0\n12345\nP\nP\n43947\n0\n0\n");
    EXPECT_EQ(player.GetContext().GetStack().GetTotalCount(), 0);
}

// An empty stack pops undefined, which the operators take as any other operand.
TEST_F(InterpreterTest, AnEmptyStackPopsUndefined) {
    A a;
    a.Add2().Trace();                      // undefined + undefined
    a.Push(1.0).Subtract().Trace();        // undefined - 1
    a.GetMember().Trace();                 // undefined[undefined]
    a.Push(A::Undefined{}).Equals2().Trace();  // undefined == undefined
    a.Pop().Pop();
    a.Push("still").Trace();
    EXPECT_EQ(Run(a), "0\n-1\nundefined\ntrue\nstill\n");
    EXPECT_EQ(player.GetContext().GetStack().GetTotalCount(), 0);
    // Literals whose counts run past the stack: the rest are undefined, and a count of
    // 2^31 - 1 makes nothing for what is not there.
    A literals;
    literals.Push("b").Push("a").PushInt(4).InitArray().StoreRegister(1).Push("length").GetMember().Trace();
    literals.Push(A::Register{1}).PushInt(1).GetMember().Trace();
    literals.Push(A::Register{1}).PushInt(3).GetMember().Trace();
    literals.Push("lost").Push("k").Push("v").PushInt(2).InitObject().Push("k").GetMember().Trace();
    literals.PushInt(2147483647).InitObject().Pop();
    literals.Push("kept").Push(4294967297.0).InitArray().TypeOf().Trace().Trace();  // no such array
    literals.DefineFunction("f", {}, A()).PushInt(2147483647).Push("f").GetVariable().ImplementsOp();
    literals.Push("end").Trace();
    EXPECT_EQ(Run(literals), "4\nb\nundefined\nv\nundefined\nkept\nend\n");
    EXPECT_EQ(player.GetContext().GetStack().GetTotalCount(), 0);
}

// StackSwap pops two and pushes them back crosswise; a missing one pops as undefined
// (without the mend one value stayed alone on the stack, and a Trace after took it).
TEST_F(InterpreterTest, StackSwapOfOneValuePutsUndefinedOnTop) {
    A a;
    a.Push("b").Push("a").StackSwap().Trace().Trace();
    a.Push("x").StackSwap().TypeOf().Trace().Trace();
    a.StackSwap().TypeOf().Trace().TypeOf().Trace();
    EXPECT_EQ(Run(a), "b\na\nundefined\nx\nundefined\nundefined\n");
    EXPECT_EQ(player.GetContext().GetStack().GetTotalCount(), 0);
}

// Values left on the stack are popped until undefined: the loop ends at the bottom,
// where StoreRegister keeps the undefined it finds.
TEST_F(InterpreterTest, ALoopThatPopsUntilUndefinedEnds) {
    VQActionEngine::Get().SetTimeLimit(std::chrono::milliseconds(1000));
    A a;
    a.Push({1.0, 2.0, 3.0});
    a.Label("next").StoreRegister(1).Pop();
    a.Push(A::Register{1}).Push(A::Undefined{}).StrictEquals().If("done");
    a.Push(A::Register{1}).Trace().Jump("next");
    a.Label("done").Push("done").Trace();
    EXPECT_EQ(Run(a), "3\n2\n1\ndone\n");
    EXPECT_TRUE(Reports().empty());
}

TEST_F(InterpreterTest, BranchesAndBadTargets) {
    A a;
    a.Push("i").Push(0.0).SetVariable();
    a.Label("loop").Push("i").GetVariable().Push(3.0).Less2().Not().If("done");
    a.Push("i").GetVariable().Trace();
    a.Push("i").Push("i").GetVariable().Increment().SetVariable().Jump("loop");
    a.Label("done").Push("done").Trace();
    EXPECT_EQ(Run(a), "0\n1\n2\ndone\n");

    // A branch before the start or past the end of the block ends the block.
    for (int16_t offset : {int16_t(-100), int16_t(30000)}) {
        A b;
        b.Push("before").Trace();
        b.Record(0x99, {uint8_t(offset & 0xFF), uint8_t(uint16_t(offset) >> 8)});
        b.Push("after").Trace();
        EXPECT_EQ(Run(b), "before\n");
    }
}

TEST_F(InterpreterTest, TruncatedRecordsEndTheBlock) {
    A a;
    a.Push("first").Trace();
    std::vector<uint8_t> bytes = a.Body();
    // A record whose length runs past the end, and a header cut in half.
    std::vector<uint8_t> longer = bytes;
    longer.insert(longer.end(), {0x96, 0x40, 0x00, 0x00, 'x'});
    EXPECT_EQ(RunBytes(longer), "first\n");
    std::vector<uint8_t> cut = bytes;
    cut.insert(cut.end(), {0x96, 0x05});
    EXPECT_EQ(RunBytes(cut), "first\n");
    // A function whose body size runs past the block is cut at the block's end.
    A body;
    body.Push("in body").Trace();
    A f;
    f.DefineFunction("f", {}, body);
    std::vector<uint8_t> fn = f.Body();
    fn.resize(fn.size() - 2);
    EXPECT_EQ(RunBytes(fn), "");
}

TEST_F(InterpreterTest, DeepRecursionStopsWithAReport) {
    A body;
    body.Push(0).Push("f").CallFunction().Return();
    A a;
    a.DefineFunction("f", {}, body);
    a.Push(0).Push("f").CallFunction().Pop();
    a.Push("not reached").Trace();
    EXPECT_EQ(Run(a), "");
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_NE(Reports()[0].find("256 levels of recursion"), std::string::npos);
    // The player goes on.
    A next;
    next.Push("next").Trace();
    EXPECT_EQ(Run(next), "next\n");
    EXPECT_EQ(player.GetContext().GetStack().GetTotalCount(), 0);
    EXPECT_EQ(VQActionEngine::Get().GetDepth(), 0);
}

TEST_F(InterpreterTest, NativesCallingNativesCountAsRecursion) {
    // Function.prototype.call.call(call, call, call, ...) nests natives only.
    A a;
    for (int i = 0; i < 2000; ++i) a.Push("Function").GetVariable().Push("prototype").GetMember().Push("call").GetMember();
    a.Push(1999).Push("Function").GetVariable().Push("prototype").GetMember().Push("call").GetMember();
    a.Push("call").CallMethod().Pop();
    a.Push("after").Trace();
    EXPECT_EQ(Run(a), "");
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_NE(Reports()[0].find("recursion"), std::string::npos);
}

TEST_F(InterpreterTest, EndlessLoopsStopAtTheTimeLimit) {
    VQActionEngine::Get().SetTimeLimit(std::chrono::milliseconds(50));
    A a;
    a.Label("top").Push("x").Push(1.0).SetVariable().Jump("top");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(a), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_NE(Reports()[0].find("longer than 50 ms"), std::string::npos);
    // An endless getter loop is caught too, however deep it runs.
    A getter;
    getter.Label("spin").Jump("spin");
    A b;
    b.DefineFunction("g", {}, getter);
    b.Push("o").Push(0.0).InitObject().SetVariable();
    b.Push(nullptr).Push("g").GetVariable().Push("p").Push(3).Push("o").GetVariable().Push("addProperty").CallMethod().Pop();
    b.Push("o").GetVariable().Push("p").GetMember().Trace();
    EXPECT_EQ(Run(b), "");
    EXPECT_EQ(Reports().size(), 2u);
}

// Broke when the limit check at a function's entry came before the entry was counted:
// the engine's depth never came down, and later faults escaped every report.
TEST_F(InterpreterTest, TimeLimitStopsInCallLoopsLeaveTheEngineBalanced) {
    VQActionEngine::Get().SetTimeLimit(std::chrono::milliseconds(2));
    A body;
    body.Push(0.0).Pop();
    A a;
    a.DefineFunction("f", {}, body);
    a.Label("top").Push(0).Push("f").CallFunction().Pop().Jump("top");
    // The check falls on a different action each time: the call, the entry, the jump.
    for (int i = 0; i < 30; ++i) {
        player.GetTraces().reports.clear();
        Run(a);
        ASSERT_EQ(Reports().size(), 1u);
        ASSERT_EQ(VQActionEngine::Get().GetDepth(), 0);
    }
}

TEST_F(InterpreterTest, TextsThatGrowWithoutBoundStop) {
    A a;
    a.Push("s").Push("xxxxxxxxxxxxxxxx").SetVariable();
    a.Label("top").Push("s").Push("s").GetVariable().Push("s").GetVariable().Add2().SetVariable().Jump("top");
    EXPECT_EQ(Run(a), "");
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_NE(Reports()[0].find("longer than the engine allows"), std::string::npos);
}

TEST_F(InterpreterTest, ObjectsThatPileUpStopTheRun) {
    VQActionEngine::Get().SetObjectLimitPerRun(1000);
    A a;
    a.Push("list").Push(0).InitArray().SetVariable();
    a.Label("top").Push(0.0).InitObject().Push(1).Push("list").GetVariable().Push("push").CallMethod().Pop().Jump("top");
    EXPECT_EQ(Run(a), "");
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_NE(Reports()[0].find("more objects"), std::string::npos);
    A next;
    next.Push("list").GetVariable().Push("length").GetMember().Push(100.0).Greater().Trace();
    EXPECT_EQ(Run(next), "true\n");
}

TEST_F(InterpreterTest, RandomNumbersComeFromTheSharedGenerator) {
    VQActionEngine& engine = VQActionEngine::Get();
    uint32_t saved = engine.GetRandomState();
    engine.SetRandomState(1);
    EXPECT_EQ(engine.NextRandom(), 1812445598);
    EXPECT_EQ(engine.NextRandom(), 2092169615);
    engine.SetRandomState(1);
    A a;
    a.Push(100.0).RandomNumber().Trace();
    a.Push(0.0).RandomNumber().Trace();
    EXPECT_EQ(Run(a), "98\n0\n");  // 1812445598 mod 100
    engine.SetRandomState(saved);
}

TEST_F(InterpreterTest, TraceSinkGetsEveryLine) {
    A a;
    a.Push("a\rb").Trace().Push(A::Undefined{}).Trace().Push(nullptr).Trace();
    EXPECT_EQ(Run(a), "a\rb\nundefined\nnull\n");
}
