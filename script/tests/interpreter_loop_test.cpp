// The interpreter loop against its plain form: random blocks (branches into the middle
// of records, cut-off records, registers, numbers of every kind, calls, try bodies) run
// the same way whether the loop steps through decoded records or hands every record of
// the bytes to its handler.

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "script/exec/VQActionEngine.h"
#include "script/testing/VQActionAssembler.h"
#include "script/testing/VQTestPlayer.h"

namespace {
using A = VQActionAssembler;

// Makes blocks of records by drawing from one seeded generator. Each block uses up draws, so its
// content depends on the blocks made before it; adding or removing a single draw anywhere changes
// what follows, and block 7 of a failure message is then another block. The standard does not fix
// how uniform_int_distribution maps its draws, so another standard library may give other blocks
// from the same seed.
class RandomBlocks {
public:
    explicit RandomBlocks(uint32_t seed) : m_random(seed) {}

    // Defines f(n) = n + 1 with n in register 1 and loads a pool of three texts ahead of the
    // random records, so that later calls of "f" and pool entries have something to meet. The
    // records then follow with no regard for what the stack holds, so operators also run with too
    // few operands.
    std::vector<uint8_t> Make() {
        A a;
        A f;
        f.Push(A::Register{1}).Increment().Return();
        a.DefineFunction2("f", 3, 0, {{1, "n"}}, f);
        a.ConstantPool({"a", "5", "f"});
        int records = Pick(5, 40);
        for (int i = 0; i < records; ++i) AddRecord(a, 1);
        return a.Bytes();
    }

private:
    // Both ends are included, so the upper bound for an array is its size minus one.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    // Draws one operand for a push. Cases 7 and 8 both land in the default, so a text comes up
    // twice as often as any other kind. The bounds of the two table picks are written out as 10
    // and 5 and have to follow the tables when these grow.
    A::Item Entry() {
        // The three bit patterns are -2^1021, a quiet NaN and positive infinity. The first is an
        // ordinary finite double by its bits, yet the number cases below expect the engine to
        // treat a result of -2^1021 as NaN, so it belongs among the values worth mixing in.
        static const double kNumbers[] = {0.0, -0.0, 1.0, -1.0, 2.5, 1e300, -1e300, 3e-320,
                                          std::bit_cast<double>(uint64_t(0xFFC0000000000000ull)),
                                          std::bit_cast<double>(uint64_t(0x7FF8000000000000ull)),
                                          std::bit_cast<double>(uint64_t(0x7FF0000000000000ull))};
        static const char* const kTexts[] = {"", "5", "abc", "f", "1e3", " 7"};
        switch (Pick(0, 8)) {
        case 0: return A::Register{Pick(0, 5)};
        case 1: return kNumbers[Pick(0, 10)];
        case 2: return int32_t(Pick(-3, 3));
        case 3: return Pick(0, 1) == 1;
        case 4: return nullptr;
        case 5: return A::Undefined{};
        // The pool holds three texts, so indexes 3 and 4 point past its end and exercise the
        // answer for a missing entry.
        case 6: return A::Pool{Pick(0, 4)};
        default: return kTexts[Pick(0, 5)];
        }
    }

    // Appends one random record or a short group, chosen by weight: 3 draws in 16 give a push, 3 a
    // short op, 2 a branch, 2 a compiled run. At depth 2 the try case appends nothing, so a call
    // may leave the block as it was.
    void AddRecord(A& a, int depth) {
        static const uint8_t kShort[] = {0x17, 0x12, 0x50, 0x51, 0x0A, 0x47, 0x0B, 0x0C, 0x0D, 0x48, 0x67,
                                         0x49, 0x66, 0x3F, 0x21, 0x26, 0x4C, 0x4D, 0x0E, 0x0F, 0x14, 0x18};
        switch (Pick(0, 15)) {
        case 0:
        case 1:
        case 2:
            if (Pick(0, 2) == 0) a.Push({Entry(), Entry(), Entry()});
            else a.Push({Entry()});
            break;
        case 3:
        case 4:
        case 5:
            // The table's elements are single bytes, so sizeof is also their count, and the pick
            // follows the table when an op is added.
            a.Op(kShort[Pick(0, int(sizeof kShort) - 1)]);
            break;
        case 6:
            a.StoreRegister(Pick(0, 5));
            break;
        case 7:
        case 8: {
            // A branch anywhere near, into the middle of records too; a short payload now and then.
            int offset = Pick(-24, 24);
            if (Pick(0, 9) == 0) a.Record(Pick(0, 1) ? 0x99 : 0x9D, {uint8_t(offset)});
            else a.Record(Pick(0, 1) ? 0x99 : 0x9D, {uint8_t(offset & 0xFF), uint8_t((offset >> 8) & 0xFF)});
            break;
        }
        case 9:
            // f takes one argument, the random entry; the 1.0 pushed before it stays on the stack
            // under the result, which Trace then takes. The records after the call so meet a stack
            // that is not empty.
            a.Push({1.0, Entry()}).Push(1).Push("f").CallFunction().Trace();
            break;
        case 10:
            // Writes and reads back one variable shared by the whole block, and leaves the value
            // read on the stack for the records that follow.
            a.Push("v").Push({Entry()}).SetVariable().Push("v").GetVariable();
            break;
        case 11:
            // A lone byte may be the start of a record that carries a length. The bytes of the
            // next records are then read as that length and payload, and both loops have to find
            // the same record borders after it.
            a.Raw({uint8_t(Pick(0, 255))});
            break;
        case 12:
            // Make starts at depth 1 and the bodies are filled at depth 2, so try blocks do not
            // nest and the recursion ends after one level.
            if (depth < 2) {
                A body, handler, final;
                // The count is drawn in the initializer, once per loop. Drawn in the condition it
                // would change on each pass.
                for (int i = Pick(0, 4); i > 0; --i) AddRecord(body, depth + 1);
                for (int i = Pick(0, 3); i > 0; --i) AddRecord(handler, depth + 1);
                for (int i = Pick(0, 2); i > 0; --i) AddRecord(final, depth + 1);
                if (Pick(0, 1)) body.Push("thrown").Throw();
                // With 2 as the last argument the caught value goes to register 2, which the
                // random pushes also read, so a catch can change what later records see.
                a.Try(body, true, "e", handler, Pick(0, 1) == 1, final, Pick(0, 1) ? 2 : -1);
            }
            break;
        case 13:
        case 14:
            AddCompiledRun(a);
            break;
        default:
            a.Trace();
            break;
        }
    }

    // The runs of records that compilers emit for loops and sums, which the loop does
    // in one step while their operands are numbers: two operands (registers hold
    // anything, "super" may take one), an operator, then a Not and an If, or a store.
    void AddCompiledRun(A& a) {
        // Seven operators, matched by the Pick(0, 6) of the two cases that use them.
        static const uint8_t kOperators[] = {0x0A, 0x47, 0x0B, 0x0C, 0x0D, 0x48, 0x67};
        switch (Pick(0, 3)) {
        case 0:
            a.Push({Entry(), Entry()}).Op(kOperators[Pick(0, 6)]);
            if (Pick(0, 1)) a.Not();
            {
                int offset = Pick(-24, 24);
                // The branch has the same form as the ones in AddRecord: a distance of up to 24
                // bytes either way, low byte first, which may land inside this very run. The loop
                // then has to start in the middle of records it would otherwise do in one step.
                a.Record(0x9D, {uint8_t(offset & 0xFF), uint8_t((offset >> 8) & 0xFF)});
            }
            break;
        case 1:
            // The shape of a counter step, r = r + 1 or r - 1, except that the register read and
            // the one stored to are drawn apart and are often different.
            a.Push({A::Register{Pick(0, 5)}}).Op(Pick(0, 1) ? 0x50 : 0x51).StoreRegister(Pick(0, 5)).Pop();
            break;
        case 2:
            // The two operands come in two push records here, while the first case puts both into
            // one.
            a.Push({Entry()}).Push({Entry()}).Op(kOperators[Pick(0, 6)]).Trace();
            break;
        default:
            // Stores a value, drops it from the stack and reads a register back, the same one in
            // about one draw of six. With another register the trace shows that the store left it
            // alone.
            a.Push({Entry()}).StoreRegister(Pick(0, 5)).Pop().Push({A::Register{Pick(0, 5)}}).Trace();
            break;
        }
    }

    std::mt19937 m_random;
};

// The bytes of a failing block, for the failure message.
std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    char b[8];
    for (size_t i = 0; i < bytes.size(); ++i) {
        snprintf(b, sizeof b, "%s%02X", i % 16 ? " " : "\n", bytes[i]);
        out += b;
    }
    return out;
}

// What one run leaves to compare: the traced text as one string, and the engine's reports one by
// one.
struct Outcome {
    std::string traces;
    std::vector<std::string> reports;
    bool stopped = false;  // by the time limit: how far it got depends on the clock
};

// Runs the bytes on a player of its own, so variables of one run do not reach the next, and from
// the same random state, so that records drawing random numbers give the same ones in both loops.
// The plain-loop switch lives in the shared engine and is turned off again after the run;
// otherwise later runs would test the plain loop against itself.
Outcome Play(const std::vector<uint8_t>& bytes, bool plain) {
    VQActionEngine& engine = VQActionEngine::Get();
    engine.m_plainLoop = plain;
    engine.SetRandomState(1);
    VQTestPlayer player;
    player.Run(bytes);
    engine.m_plainLoop = false;
    Outcome outcome;
    outcome.traces = player.GetTraces().Text();
    outcome.reports = player.GetTraces().reports;
    // A stop by the clock is known by the wording of its report alone. If the engine's message
    // changes, this text has to change with it, or runs cut off at different points would be
    // compared as if they had ended.
    for (const std::string& report : outcome.reports)
        if (report.find(" ms and was stopped") != std::string::npos) outcome.stopped = true;
    return outcome;
}
}  // namespace

TEST(InterpreterLoop, DecodedRecordsRunAsThePlainLoopRunsTheBytes) {
    VQActionEngine& engine = VQActionEngine::Get();
    // The random branches make endless loops now and then, and such a block runs until the limit
    // in both loops. 20 ms keeps 300 blocks quick.
    engine.SetTimeLimit(std::chrono::milliseconds(20));
    // Play sets the engine's random state to 1 on each run, so the state from before the test is
    // kept here and put back at the end.
    uint32_t savedRandom = engine.GetRandomState();
    RandomBlocks blocks(20240611);
    int compared = 0;
    for (int i = 0; i < 300; ++i) {
        std::vector<uint8_t> bytes = blocks.Make();
        Outcome fast = Play(bytes, false);
        Outcome plain = Play(bytes, true);
        if (fast.stopped || plain.stopped) continue;
        ++compared;
        // Comparing the two loops needs no expected text: the plain loop's result is the measure.
        // The message carries the block's number and bytes, from which the failing block can be
        // run alone.
        ASSERT_EQ(fast.traces, plain.traces) << "block " << i << ":" << Hex(bytes);
        ASSERT_EQ(fast.reports, plain.reports) << "block " << i << ":" << Hex(bytes);
    }
    engine.SetTimeLimit(std::chrono::milliseconds(15000));
    engine.SetRandomState(savedRandom);
    // Blocks stopped by the time limit are not compared; most blocks end by themselves.
    EXPECT_GT(compared, 200);
}

namespace {
// o = {a: 1, x: 0} in the variable o.
A ObjectNamedO() {
    A a;
    a.Push("o").Push("a").Push(1.0).Push("x").Push(0.0).Push(2).InitObject().SetVariable();
    return a;
}

// o.x = o.x + 1, then o.x traced.
void StepAndTraceX(A& a) {
    a.Push("o").GetVariable().Push("x").Push("o").GetVariable().Push("x").GetMember().Increment().SetMember();
    a.Push("o").GetVariable().Push("x").GetMember().Trace();
}

// make is a plain function pointer, so the lambdas in the tables must not capture anything.
// expected holds the traces of the whole block, each ended by a newline.
struct MemberCase {
    const char* name;
    A (*make)();
    const char* expected;
};

// Each case run by the loop and by the plain loop: both give the expected traces, and
// the same reports.
template <size_t N>
void ExpectBothLoopsGive(const MemberCase (&cases)[N]) {
    for (const MemberCase& c : cases) {
        std::vector<uint8_t> bytes = c.make().Bytes();
        Outcome fast = Play(bytes, false);
        Outcome plain = Play(bytes, true);
        EXPECT_EQ(fast.traces, c.expected) << c.name;
        EXPECT_EQ(plain.traces, c.expected) << c.name;
        EXPECT_EQ(fast.reports, plain.reports) << c.name;
    }
}

const MemberCase kMemberCases[] = {
    {"an own plain member, its name in another case",
     [] {
         A a = ObjectNamedO();
         StepAndTraceX(a);
         StepAndTraceX(a);
         // Member names are matched without regard to case: "X" reads the x that the two steps
         // brought to 2, and writing "A" changes the a read back below as "text".
         a.Push("o").GetVariable().Push("X").GetMember().Trace();
         a.Push("o").GetVariable().Push("A").Push("text").SetMember();
         a.Push("o").GetVariable().Push("a").GetMember().Trace();
         return a;
     },
     "1\n2\n2\ntext\n"},
    {"a read-only member keeps its value",
     [] {
         A a = ObjectNamedO();
         a.Push(2).Push("x").Push("o").GetVariable().Push(3).Push("ASSetPropFlags").CallFunction().Pop();
         StepAndTraceX(a);
         return a;
     },
     "0\n"},
    {"a watcher sees and changes the write",
     [] {
         A twice;
         twice.Push("newVal").GetVariable().Push(2.0).Multiply().Return();
         A a = ObjectNamedO();
         a.DefineFunction("twice", {"prop", "oldVal", "newVal"}, twice);
         a.Push("twice").GetVariable().Push("x").Push(2).Push("o").GetVariable().Push("watch").CallMethod().Pop();
         StepAndTraceX(a);
         return a;
     },
     "0\n"},
    {"an accessor member runs its getter and setter",
     [] {
         A get, set;
         get.Push(41.0).Return();
         set.Push("v").GetVariable().Trace();
         A a = ObjectNamedO();
         a.DefineFunction("g", {}, get);
         a.DefineFunction("s", {"v"}, set);
         // Arguments are pushed last first, so this is o.addProperty("p", g, s): the setter goes
         // down first, then the getter, the name, the count 3, and at last the object and the
         // method name.
         a.Push("s").GetVariable().Push("g").GetVariable().Push("p").Push(3).Push("o").GetVariable()
             .Push("addProperty").CallMethod().Pop();
         // The getter gives 41, Increment makes 42, and the setter receives it as v and traces it.
         // That is the sole trace of the case, so 42 shows that both functions ran.
         a.Push("o").GetVariable().Push("p").Push("o").GetVariable().Push("p").GetMember().Increment().SetMember();
         return a;
     },
     "42\n"},
    {"an Array answers its length and elements itself",
     [] {
         A a;
         // InitArray takes the element on top as the first, so pushing 3, 2, 1 makes [1, 2, 3].
         // Cutting the length to 1 afterwards leaves element 0, which is 1.
         a.Push("r").Push(3.0).Push(2.0).Push(1.0).Push(3).InitArray().SetVariable();
         a.Push("r").GetVariable().Push("length").GetMember().Trace();
         a.Push("r").GetVariable().Push("length").Push(1.0).SetMember();
         a.Push("r").GetVariable().Push("length").GetMember().Trace();
         a.Push("r").GetVariable().Push(0.0).GetMember().Trace();
         return a;
     },
     "3\n1\n1\n"},
    {"an inherited member is read from the prototype and written as an own one",
     [] {
         A a;
         a.Push("C").DefineFunction("", {}, A()).SetVariable();
         a.Push("C").GetVariable().Push("prototype").GetMember().Push("x").Push(5.0).SetMember();
         a.Push("o").Push(0).Push("C").NewObject().SetVariable();
         // The read finds 5 on the prototype, the write puts 6 on o itself. The trace after it
         // shows the prototype still at 5; a write that followed the read to where it found x
         // would give 6 twice.
         StepAndTraceX(a);
         a.Push("C").GetVariable().Push("prototype").GetMember().Push("x").GetMember().Trace();
         return a;
     },
     "6\n5\n"},
    {"primitives answer through their type and keep nothing",
     [] {
         A a;
         a.Push("abc").Push("length").GetMember().Trace();
         // The write to a text's length has nothing to trace; what counts is that the block goes
         // on after it and that both loops report the same.
         a.Push("abc").Push("length").Push(9.0).SetMember();
         a.Push(1.0).Push("x").GetMember().Trace();
         return a;
     },
     "3\nundefined\n"},
    {"a member that refers to its own object",
     [] {
         A a = ObjectNamedO();
         // o.self is o, so self can be followed any number of times and x is still 0. Replacing
         // self by 1 then overwrites a reference to the very object being written to.
         a.Push("o").GetVariable().Push("self").Push("o").GetVariable().SetMember();
         a.Push("o").GetVariable().Push("self").GetMember().Push("self").GetMember().Push("x").GetMember().Trace();
         a.Push("o").GetVariable().Push("self").Push(1.0).SetMember();
         a.Push("o").GetVariable().Push("self").GetMember().Trace();
         return a;
     },
     "0\n1\n"},
    {"a member read straight from a register: own, other case, inherited, accessor, primitive, Array, with",
     [] {
         A get;
         get.Push(41.0).Return();
         A inside;
         inside.Push(A::Register{1}).Push("x").GetMember().Trace();
         A show;
         show.Push(A::Register{1}).Push("x").GetMember().Trace();
         show.Push(A::Register{1}).Push("X").GetMember().Trace();
         show.Push(A::Register{1}).Push("length").GetMember().Trace();
         // The local x = 7 and the with object are there to mislead: a member read from register 1
         // has to ask the register's value and not the scope, so 7 must not turn up in the traces.
         show.Push("x").Push(7.0).DefineLocal().Push(A::Register{1}).With(inside);
         A a = ObjectNamedO();
         a.DefineFunction2("show", 2, 0, {{1, "value"}}, show);
         a.DefineFunction("g", {}, get);
         a.Push("C").DefineFunction("", {}, A()).SetVariable();
         a.Push("C").GetVariable().Push("prototype").GetMember().Push("x").Push(5.0).SetMember();
         // Each call of show traces four lines: x, X, length, and x again inside the with body.
         // The 20 expected lines are five such groups, for o, a new C, "abc", the array [1, 2] and
         // o once more.
         a.Push("o").GetVariable().Push(1).Push("show").CallFunction().Pop();
         a.Push(0).Push("C").NewObject().Push(1).Push("show").CallFunction().Pop();
         a.Push("abc").Push(1).Push("show").CallFunction().Pop();
         a.Push(2.0).Push(1.0).Push(2).InitArray().Push(1).Push("show").CallFunction().Pop();
         // Turns the plain x of o into an accessor, so that the same reads in show, which took 0
         // from o before, now have to run the getter and give 41. g stands in for the setter too,
         // as show does not write to the member.
         a.Push("g").GetVariable().Push("g").GetVariable().Push("x").Push(3).Push("o").GetVariable()
             .Push("addProperty").CallMethod().Pop();
         a.Push("o").GetVariable().Push(1).Push("show").CallFunction().Pop();
         return a;
     },
     "0\n0\nundefined\n0\n5\n5\nundefined\n5\nundefined\nundefined\n3\nundefined\n"
     "undefined\nundefined\n2\nundefined\n41\n41\nundefined\n41\n"},
};
}  // namespace

// The loop reads and writes own plain members itself; every case it leaves to the
// handlers (read-only, watched, accessor, Array, inherited, primitive) gives what the
// plain loop gives.
TEST(InterpreterLoop, MemberShortcutsGiveWhatThePlainLoopGives) {
    ExpectBothLoopsGive(kMemberCases);
}

namespace {
// this.n = this.n + 1, then this.n traced.
void StepAndTraceThisN(A& a) {
    a.Push("this").GetVariable().Push("n").Push("this").GetVariable().Push("n").GetMember().Increment().SetMember();
    a.Push("this").GetVariable().Push("n").GetMember().Trace();
}

// C = function () {}, C.prototype.n = 5, C.prototype.m = method, o = new C().
A ClassWithMethod(const A& method) {
    A a;
    a.Push("C").DefineFunction("", {}, A()).SetVariable();
    a.Push("C").GetVariable().Push("prototype").GetMember().Push("n").Push(5.0).SetMember();
    a.Push("C").GetVariable().Push("prototype").GetMember().Push("m").DefineFunction("", {}, method).SetMember();
    a.Push("o").Push(0).Push("C").NewObject().SetVariable();
    return a;
}

// o.m()
void CallMethodM(A& a, const char* object = "o") { a.Push(0).Push(object).GetVariable().Push("m").CallMethod().Pop(); }

const MemberCase kThisCases[] = {
    {"this.n of a method: inherited, then own, in another case, missing; this itself",
     [] {
         A method;
         StepAndTraceThisN(method);
         method.Push("this").GetVariable().Push("N").GetMember().Trace();
         method.Push("this").GetVariable().Push("q").GetMember().Trace();
         method.Push("this").GetVariable().Push("o").GetVariable().StrictEquals().Trace();
         A a = ClassWithMethod(method);
         // The first call finds n on the prototype and writes 6 to o; the second finds o's own n
         // and makes it 7. The same records thus meet an inherited and then an own member.
         CallMethodM(a);
         CallMethodM(a);
         a.Push("o").GetVariable().Push("n").GetMember().Trace();
         return a;
     },
     "6\n6\nundefined\ntrue\n7\n7\nundefined\ntrue\n7\n"},
    {"a with object and a local named this leave this the method's",
     [] {
         A inside;
         StepAndTraceThisN(inside);
         A method;
         // A local with the name "this" must not replace the object of the call: the step after it
         // still reads the inherited 5 and traces 6.
         method.Push("this").Push(3.0).DefineLocal();
         StepAndTraceThisN(method);
         method.Push("p").GetVariable().With(inside);
         method.Push("p").GetVariable().Push("n").GetMember().Trace();
         A a = ClassWithMethod(method);
         // p has an n of its own, 100, for a lookup that went astray in the with body to find. The
         // step there gives 7 from the method's object, and p.n is still 100 at the end.
         a.Push("p").Push("n").Push(100.0).Push(1).InitObject().SetVariable();
         CallMethodM(a);
         return a;
     },
     "6\n7\n100\n"},
    {"read-only, watched and accessor members of this",
     [] {
         A twice;
         twice.Push("newVal").GetVariable().Push(2.0).Multiply().Return();
         A get, set;
         get.Push(41.0).Return();
         set.Push("v").GetVariable().Trace();
         A method;
         StepAndTraceThisN(method);
         A a = ClassWithMethod(method);
         a.DefineFunction("twice", {"prop", "oldVal", "newVal"}, twice);
         a.DefineFunction("g", {}, get);
         a.DefineFunction("s", {"v"}, set);
         a.Push("o").GetVariable().Push("n").Push(1.0).SetMember();
         a.Push(2).Push("n").Push("o").GetVariable().Push(3).Push("ASSetPropFlags").CallFunction().Pop();
         CallMethodM(a);
         a.Push("w").Push(0).Push("C").NewObject().SetVariable();
         a.Push("w").GetVariable().Push("n").Push(3.0).SetMember();
         a.Push("twice").GetVariable().Push("n").Push(2).Push("w").GetVariable().Push("watch").CallMethod().Pop();
         CallMethodM(a, "w");
         a.Push("x").Push(0).Push("C").NewObject().SetVariable();
         a.Push("s").GetVariable().Push("g").GetVariable().Push("n").Push(3).Push("x").GetVariable()
             .Push("addProperty").CallMethod().Pop();
         // The step in the method reads 41 from the getter and hands 42 to the setter, which
         // traces it; the read that follows runs the getter again and traces 41.
         CallMethodM(a, "x");
         return a;
     },
     "1\n3\n42\n41\n"},
    {"this of a plain call, of the timeline and of an Array",
     [] {
         A method;
         StepAndTraceThisN(method);
         method.Push("this").GetVariable().Push("length").GetMember().Trace();
         A a = ClassWithMethod(method);
         // In a plain call this is the timeline, so the function counts this n from 1 to 2, and
         // the same step at frame level takes it on to 3.
         a.Push("n").Push(1.0).SetVariable();
         a.Push("f").Push("C").GetVariable().Push("prototype").GetMember().Push("m").GetMember().SetVariable();
         a.Push(0).Push("f").CallFunction().Pop();
         StepAndTraceThisN(a);
         a.Push("r").Push(2.0).Push(1.0).Push(2).InitArray().SetVariable();
         a.Push("r").GetVariable().Push("m").Push("f").GetVariable().SetMember();
         // The array has no n, neither its own nor inherited, so Increment makes 1 of the
         // undefined it reads, and the write adds n to the array. Its length, traced next, stays
         // 2.
         CallMethodM(a, "r");
         return a;
     },
     "2\nundefined\n3\n1\n2\n"},
};
}  // namespace

namespace {
// o.m = method, a DefineFunction2 function that keeps this in register 1 (as compilers
// emit methods), then o.m().
void SetAndCallM(A& a, const A& method) {
    a.Push("o").GetVariable().Push("m").DefineFunction2("", 3, 0x29, {}, method).SetMember();
    CallMethodM(a);
}

const MemberCase kThisRegisterCases[] = {
    {"members of this through its register, the register itself, then a store to it",
     [] {
         A method;
         // One push record holds both pairs of object and name: the lower pair is the target of
         // the write, the upper one is read. The second GetMember form below has just one pair in
         // its record.
         method.Push({A::Register{1}, "n", A::Register{1}, "n"}).GetMember().Push(1.0).Add2().SetMember();
         method.Push({A::Register{1}, "n"}).GetMember().Trace();
         method.Push(A::Register{1}).Push("o").GetVariable().StrictEquals().Trace();
         method.Push({A::Register{1}, "q"}).GetMember().Trace();
         // From here on register 1 holds the number 2, and reading it must give that number and
         // not the object of the call. The member n of a number is undefined.
         method.Push(2.0).StoreRegister(1).Pop().Push(A::Register{1}).Trace();
         method.Push({A::Register{1}, "n"}).GetMember().Trace();
         A a = ClassWithMethod(A());
         SetAndCallM(a, method);
         // The second call starts with this in register 1 again, whatever the first one stored
         // there: it traces 7 and then true.
         CallMethodM(a);
         a.Push("o").GetVariable().Push("n").GetMember().Trace();
         return a;
     },
     "6\ntrue\nundefined\n2\nundefined\n7\ntrue\nundefined\n2\nundefined\n7\n"},
    {"stores to the register of this by a number run, a catch, a step and a member read",
     [] {
         A a = ClassWithMethod(A());
         A run;
         // Puts 3 in register 2 and 3 * 4 = 12 in register 1, by arithmetic that the loop can run
         // on plain doubles. The trace has to see 12 there and not this.
         run.Push(3.0).StoreRegister(2).Pop().Push(A::Register{2}).Push(4.0).Multiply().StoreRegister(1).Pop();
         run.Push(A::Register{1}).Trace();
         SetAndCallM(a, run);
         A thrower;
         thrower.Push("x").Throw();
         A caught;
         caught.Push(A::Register{1}).Trace();
         A tried;
         // The last argument 1 makes the catch put the thrown "x" into register 1, over this. It
         // is traced once in the handler and once after the try, where the register must still
         // hold it.
         tried.Try(thrower, true, "", caught, false, A(), 1);
         tried.Push(A::Register{1}).Trace();
         SetAndCallM(a, tried);
         A step;
         // An object has no number value here, so stepping this stores NaN in its register.
         step.Push(A::Register{1}).Increment().StoreRegister(1).Pop().Push(A::Register{1}).Trace();
         SetAndCallM(a, step);
         A member;
         // Reads n, 5 on the prototype, adds 1 and stores the sum over the very object it was read
         // from, so the trace gives 6.
         member.Push({A::Register{1}, "n"}).GetMember().Push(1.0).Add2().StoreRegister(1).Pop().Push(A::Register{1}).Trace();
         SetAndCallM(a, member);
         return a;
     },
     "12\nx\nx\nNaN\n6\n"},
    {"this of a text, of a plain call and of a timeline",
     [] {
         A method;
         method.Push(A::Register{1}).Trace();
         method.Push({A::Register{1}, "length"}).GetMember().Trace();
         A a = ClassWithMethod(A());
         // Texts find their methods on String.prototype, so "abc".m() runs with the text as this:
         // the register traces as abc and its length as 3. The same body called plainly as f has
         // the timeline there, which traces as _level0 and has no length.
         a.Push("String").GetVariable().Push("prototype").GetMember().Push("m")
             .DefineFunction2("", 3, 0x29, {}, method).SetMember();
         a.Push(0).Push("abc").Push("m").CallMethod().Pop();
         a.Push("f").DefineFunction2("", 3, 0x29, {}, method).SetVariable();
         a.Push(0).Push("f").CallFunction().Pop();
         return a;
     },
     "abc\n3\n_level0\nundefined\n"},
};
}  // namespace

// A method that keeps this in a register reads this through it, and stores to that
// register, this of a text and of a plain call give what the plain loop gives.
TEST(InterpreterLoop, ThisRegisterGivesWhatThePlainLoopGives) {
    ExpectBothLoopsGive(kThisRegisterCases);
}

// The loop reads this.name and pushes this itself while the running call has a this
// object; a with object, a local named "this", a plain call, and members it leaves to
// the handlers give what the plain loop gives.
TEST(InterpreterLoop, ThisShortcutsGiveWhatThePlainLoopGives) {
    ExpectBothLoopsGive(kThisCases);
}

namespace {
// names = [items...] (the last item first in the array literal's order of pushes).
void NameArray(A& a, const std::vector<const char*>& items) {
    a.Push("names");
    // Counts down so that the first item ends on top of the stack, where InitArray takes element
    // 0. The test comes before the decrement, so the unsigned i passes through 0 without wrapping
    // in the body.
    for (size_t i = items.size(); i-- > 0;) a.Push(items[i]);
    a.Push(int32_t(items.size())).InitArray().SetVariable();
}

// for (i = 0; i < names.length; i++) body, with names[i] pushed before body.
void EachName(A& a, const A& body) {
    a.Push("i").Push(0.0).SetVariable();
    a.Label("top").Push("i").GetVariable().Push("names").GetVariable().Push("length").GetMember().Less2().Not().If("done");
    a.Push("names").GetVariable().Push("i").GetVariable().GetMember();
    a.Raw(body.Body());
    a.Push("i").Push("i").GetVariable().Increment().SetVariable().Jump("top").Label("done");
}

// v = 0, o = {v: 10}.
A VariableV() {
    A a;
    a.Push("v").Push(0.0).SetVariable();
    a.Push("o").Push("v").Push(10.0).Push(1).InitObject().SetVariable();
    return a;
}

// v = v + 1, then v traced.
void StepAndTraceV(A& a) { a.Push("v").Push("v").GetVariable().Push(1.0).Add2().SetVariable().TraceVariable("v"); }

const MemberCase kVariableCases[] = {
    {"one GetVariable reads plain names, a name in another case, paths and special names",
     [] {
         A a = VariableV();
         // v comes back after the path and again at the end, so the record must read a plain name
         // correctly after it has met names of other kinds.
         NameArray(a, {"v", "V", "o.v", "v", "this", "_global", "nothing", "o:v", "v"});
         A body;
         body.GetVariable().Trace();
         EachName(a, body);
         return a;
     },
     "0\n0\n10\n0\n_level0\n[type Object]\nundefined\n10\n0\n"},
    {"one SetVariable writes plain names, a name in another case, a path and a new name",
     [] {
         A a = VariableV();
         NameArray(a, {"v", "V", "o.v", "w", "v"});
         A body;
         // Writes the loop counter under each name: v gets 0, "V" writes 1 to the same variable,
         // o.v gets 2, the new w gets 3, and v at the end 4.
         body.Push("i").GetVariable().SetVariable();
         EachName(a, body);
         a.TraceVariable("v").TraceVariable("o.v").TraceVariable("w");
         return a;
     },
     "4\n2\n3\n"},
    {"a read-only variable keeps its value",
     [] {
         A a = VariableV();
         a.Push(2).Push("v").Push("this").GetVariable().Push(3).Push("ASSetPropFlags").CallFunction().Pop();
         StepAndTraceV(a);
         return a;
     },
     "0\n"},
    {"a watcher sees and changes the write",
     [] {
         A twice;
         twice.Push("newVal").GetVariable().Push(2.0).Multiply().Return();
         A a = VariableV();
         a.Push("v").Push(3.0).SetVariable();
         a.DefineFunction("twice", {"prop", "oldVal", "newVal"}, twice);
         a.Push("twice").GetVariable().Push("v").Push(2).Push("this").GetVariable().Push("watch").CallMethod().Pop();
         StepAndTraceV(a);
         return a;
     },
     "3\n"},
    {"a with object stands before the timeline",
     [] {
         A inside;
         StepAndTraceV(inside);
         A a = VariableV();
         // In the with body v is found on o, which goes from 10 to 11. The timeline's v is traced
         // afterwards as 0, so neither the read nor the write went past the with object.
         a.Push("o").GetVariable().With(inside);
         a.TraceVariable("v").TraceVariable("o.v");
         return a;
     },
     "11\n0\n11\n"},
    {"an accessor variable runs its getter and setter",
     [] {
         A get, set;
         get.Push(41.0).Return();
         set.Push("x").GetVariable().Trace();
         A a = VariableV();
         a.DefineFunction("g", {}, get);
         a.DefineFunction("s", {"x"}, set);
         a.Push("s").GetVariable().Push("g").GetVariable().Push("p").Push(3).Push("this").GetVariable()
             .Push("addProperty").CallMethod().Pop();
         // The variable p is a property of the timeline with a getter and a setter, so this reads
         // 41 and the setter traces 42.
         a.Push("p").Push("p").GetVariable().Increment().SetVariable();
         return a;
     },
     "42\n"},
    {"a function's local hides the timeline variable, which the function reaches past its own",
     [] {
         A local;
         local.Push("v").Push(5.0).DefineLocal();
         StepAndTraceV(local);
         A outer;
         // Gives the function a local of another name, so its own scope is not empty and the
         // search for v has to pass it to reach the timeline, where it makes 1 of 0.
         outer.Push("n").Push(1.0).DefineLocal();
         StepAndTraceV(outer);
         A a = VariableV();
         a.DefineFunction("local", {}, local);
         a.DefineFunction("outer", {}, outer);
         a.Push(0).Push("local").CallFunction().Pop();
         a.Push(0).Push("outer").CallFunction().Pop();
         a.TraceVariable("v");
         return a;
     },
     "6\n1\n1\n"},
    {"\"this\" of a method, of a plain call and of the timeline",
     [] {
         A method;
         method.Push("this").GetVariable().Push("v").GetMember().Trace();
         method.Push("this").GetVariable().TypeOf().Trace();
         A a = VariableV();
         a.Push("m").DefineFunction("", {}, method).SetVariable();
         a.Push("o").GetVariable().Push("m").Push("m").GetVariable().SetMember();
         // Called on o, the function sees v = 10 and the type object; called plainly right after,
         // the timeline's 0 and the type movieclip. The two calls run the same records with
         // another this.
         a.Push(0).Push("o").GetVariable().Push("m").CallMethod().Pop();
         a.Push(0).Push("m").CallFunction().Pop();
         a.Push("this").GetVariable().Push("v").GetMember().Trace();
         return a;
     },
     "10\nobject\n0\nmovieclip\n0\n"},
    {"a target that is not found answers nothing and takes nothing",
     [] {
         A a = VariableV();
         a.SetTarget("nowhere");
         // With the target not found, v reads as undefined even after the write. The v traced at
         // the end of the block is still 0, so the write did not reach the timeline either.
         StepAndTraceV(a);
         a.SetTarget("");
         a.TraceVariable("v");
         return a;
     },
     "undefined\n0\n"},
};
}  // namespace

// The loop reads and writes variables of plain names itself; every case it leaves to
// the handlers (paths, special names, read-only, watched, accessor, with, override,
// new variables) gives what the plain loop gives.
TEST(InterpreterLoop, VariableShortcutsGiveWhatThePlainLoopGives) {
    ExpectBothLoopsGive(kVariableCases);
}

namespace {
using R = A::Register;

// body run in a function with registers 1 to 3, r1 and r2 set first from the pushes of
// setup.
A InRegisters(const A& setup, const A& body) {
    A inner = setup;
    inner.Raw(body.Body());
    A a;
    a.DefineFunction2("f", 4, 0, {}, inner);
    a.Push(0).Push("f").CallFunction().Pop();
    return a;
}

// r1 = first, r2 = second.
A Registers(A first, A second) {
    A a = std::move(first);
    a.StoreRegister(1).Pop();
    a.Raw(second.Body());
    a.StoreRegister(2).Pop();
    return a;
}

// Push gives back a reference to the temporary, so the move builds the returned A out of it before
// the temporary ends.
A Value(double d) { return std::move(A().Push(d)); }

const MemberCase kNumberRunCases[] = {
    {"r2 = r2 + r1 * 3, three times",
     [] {
         A body;
         for (int i = 0; i < 3; ++i) {
             // With r1 = 1, 2, 3 the sum in r2 goes 3, 9, 18. The C++ loop writes the records out
             // three times; the block itself has no branch.
             body.Push(R{2}).Push(R{1}).Push(3.0).Multiply().Add2().StoreRegister(2).Pop();
             body.Push(R{1}).Increment().StoreRegister(1).Pop();
         }
         body.Push(R{2}).Trace();
         return InRegisters(Registers(Value(1), Value(0)), body);
     },
     "18\n"},
    {"a NaN register, a step that gives the NaN value, Infinity - Infinity, a NaN constant",
     [] {
         A body;
         body.Push(R{1}).Push(3.0).Multiply().Push(1.0).Add2().Trace();
         // -2^1020 * 2 is -2^1021, a finite number to the processor, which times 0 would give a
         // zero. The expected NaN shows that the engine takes this result for its NaN, so a run on
         // plain doubles has to look at the result of each step and not just at the last.
         body.Push(R{2}).Push(2.0).Multiply().Push(0.0).Multiply().Trace();
         body.Push(1.0).Push(0.0).Divide().PushDuplicate().Subtract().Trace();
         body.Push(R{2}).Push(std::numeric_limits<double>::quiet_NaN()).Add2().Trace();
         // Infinity is no reason to give NaN: a negative number times 1/0 has to come out as
         // -Infinity.
         body.Push(R{2}).Push(1.0).Push(0.0).Divide().Multiply().Trace();
         A setup = Registers(std::move(A().Push(0.0).Push(0.0).Divide()), Value(-std::ldexp(1.0, 1020)));
         return InRegisters(setup, body);
     },
     "NaN\nNaN\nNaN\nNaN\n-Infinity\n"},
    {"registers that hold a text, a boolean, an integer constant",
     [] {
         A body;
         body.Push(R{1}).Push(2.0).Multiply().Trace();
         // Add2 joins when one side is a text, so "5" and 1 give 51, while Multiply above turns
         // the same "5" into a number and gives 10. The boolean counts as 1 in the line below: 1 +
         // 1, then one more, is 3.
         body.Push(R{1}).Push(1.0).Add2().Trace();
         body.Push(R{2}).PushInt(1).Add2().Increment().Trace();
         A first, second;
         first.Push("5");
         second.Push(true);
         return InRegisters(Registers(first, second), body);
     },
     "10\n51\n3\n"},
    {"the shapes of one and two steps, operands in their order, Increment and Decrement in them",
     [] {
         A body;
         // With r1 = 6 and r2 = 4 this is 6 - 4 / 2 = 4, where the line above is (6 - 4) / 4 =
         // 0.5. Subtraction and division tell swapped operands apart, which addition could not.
         body.Push(R{1}).Push(R{2}).Subtract().Push(4.0).Divide().Trace();
         body.Push(R{1}).Push(R{2}).Push(2.0).Divide().Subtract().Trace();
         body.Push(R{1}).Push(2.0).Multiply().Increment().Trace();
         body.Push(R{1}).Decrement().Push(R{2}).Multiply().Trace();
         body.Push(1.0).Push(R{1}).Subtract().Trace();
         // The inner step gives 6 - 6 = 0, and 4 / 0 has to be Infinity as in the handlers, not an
         // error.
         body.Push(R{2}).Push(R{1}).Push(6.0).Subtract().Divide().Trace();
         body.Push(R{1}).Push(R{2}).Push(1.0).Subtract().Divide().Trace();
         body.Push(R{1}).Push(R{2}).Add2().Decrement().Trace();
         body.Push(R{1}).Increment().Trace();
         return InRegisters(Registers(Value(6), Value(4)), body);
     },
     "0.5\n4\n13\n20\n-5\nInfinity\n2\n9\n7\n"},
    {"an inner step of either shape that gives the NaN value, which the outer step hides",
     [] {
         A body;
         // The product that counts as NaN is the right operand of the outer step here and the left
         // one in the next line. The outer result alone would be a zero with nothing odd about it,
         // so the inner one has to be checked.
         body.Push(0.0).Push(R{2}).Push(2.0).Multiply().Multiply().Trace();
         body.Push(R{2}).Push(2.0).Multiply().Push(0.0).Multiply().Trace();
         body.Push(R{2}).Push(R{2}).Add2().Push(0.0).Multiply().StoreRegister(3).Pop();
         body.Push(R{3}).Trace();
         return InRegisters(Registers(Value(1), Value(-std::ldexp(1.0, 1020))), body);
     },
     "NaN\nNaN\nNaN\n"},
    {"a store that keeps its value pushed, a store to a missing register",
     [] {
         A body;
         body.Push(R{1}).Push(2.0).Add2().Increment().StoreRegister(3).Trace();
         body.Push(R{3}).Trace();
         // A store leaves its value on the stack, so Trace still gets 4 - 1 = 3 although register
         // 200 does not exist.
         body.Push(R{1}).Push(1.0).Subtract().StoreRegister(200).Trace();
         return InRegisters(Registers(Value(4), Value(0)), body);
     },
     "7\n7\n3\n"},
    {"a constant added to or taken from a value on top: numbers, a text, undefined, NaN, infinities",
     [] {
         // v + 1, v - 2.5, v + Infinity and v + 1 by the number-only Add, with v read
         // from a variable (so the constant goes onto the top); v + NaN as the control.
         A body;
         body.Push("v").GetVariable().Push(1.0).Add2().Trace();
         body.Push("v").GetVariable().Push(2.5).Subtract().Trace();
         body.Push("v").GetVariable().Push(std::numeric_limits<double>::infinity()).Add2().Trace();
         // Add works on numbers alone, so the text "4" gives 5 here and 41 with Add2 above.
         body.Push("v").GetVariable().PushInt(1).Add().Trace();
         body.Push("v").GetVariable().Push(std::numeric_limits<double>::quiet_NaN()).Add2().Trace();
         A a;
         a.DefineFunction2("f", 1, 0, {}, body);
         // One function body is called with v of each kind in turn, so the same records meet
         // numbers, a text, undefined and an infinity. Each call traces five lines, one row of the
         // expected text.
         for (A::Item v : {A::Item(7.0), A::Item(int32_t(3)), A::Item("4"), A::Item(A::Undefined{}),
                           A::Item(-std::numeric_limits<double>::infinity())}) {
             a.Push("v").Push({v}).SetVariable();
             a.Push(0).Push("f").CallFunction().Pop();
         }
         // The NaN is worked out by the block itself, as 0 / 0, and so is a value the engine has
         // made and not one read from a push.
         a.Push("v").Push(0.0).Push(0.0).Divide().SetVariable();
         a.Push(0).Push("f").CallFunction().Pop();
         return a;
     },
     "8\n4.5\nInfinity\n8\nNaN\n"
     "4\n0.5\nInfinity\n4\nNaN\n"
     "41\n1.5\n4Infinity\n5\n4NaN\n"
     "1\n-2.5\nInfinity\n1\nNaN\n"
     "-Infinity\n-Infinity\nNaN\n-Infinity\nNaN\n"
     "NaN\nNaN\nNaN\nNaN\nNaN\n"},
};
}  // namespace

// Arithmetic on registers and number constants runs on plain doubles; every case it
// leaves to the ops (NaN, texts, booleans, missing registers) gives what the plain
// loop gives.
TEST(InterpreterLoop, NumberRunsGiveWhatThePlainLoopGives) {
    ExpectBothLoopsGive(kNumberRunCases);
}

namespace {
// for (r = start; r < 3; r++) { trace(r); inside }, with the counter in register reg
// (the start pushed by setup); labels named by tag.
A CountedLoop(A setup, int reg, const std::string& tag, const A& inside = A()) {
    A a = std::move(setup);
    a.StoreRegister(reg).Pop();
    a.Label(tag).Push(R{reg}).Push(3.0).Less2().Not().If(tag + "done");
    a.Push(R{reg}).Trace();
    a.Raw(inside.Body());
    a.Push(R{reg}).Increment().StoreRegister(reg).Pop().Jump(tag);
    a.Label(tag + "done");
    return a;
}

const MemberCase kLoopStepCases[] = {
    {"loops counting up and down",
     [] {
         A body = CountedLoop(Value(0), 1, "up");
         body.Push(3.0).StoreRegister(2).Pop();
         body.Label("down").Push(R{2}).Push(0.0).Greater().Not().If("end");
         body.Push(R{2}).Trace();
         // The step down and the jump back stand next to each other, the form the loop can run as
         // one step. Starting at 3 it traces 3, 2, 1 and leaves at 0.
         body.Push(R{2}).Decrement().StoreRegister(2).Pop().Jump("down");
         body.Label("end");
         return InRegisters(A(), body);
     },
     "0\n1\n2\n3\n2\n1\n"},
    {"counters that start as a text and as a boolean",
     [] {
         // The first pass traces the start value as it is, "1" or true; Increment then makes it
         // the number 2, and 3 ends the loop. The closing step thus meets a text or a boolean once
         // and a number after that.
         A body = CountedLoop(std::move(A().Push("1")), 1, "text");
         body.Raw(CountedLoop(std::move(A().Push(true)), 2, "truth").Body());
         return InRegisters(A(), body);
     },
     "1\n2\ntrue\n2\n"},
    {"a closing step that stores to a missing register",
     [] {
         A body;
         body.Push(0.0).StoreRegister(1).Pop();
         body.Label("top").Push(R{1}).Push(3.0).Less2().Not().If("done");
         body.Push(R{1}).Trace();
         body.Push(R{1}).Increment().StoreRegister(1).Pop();
         // This closing step reads register 1 but stores to a register that does not exist, so it
         // must change nothing. The step before it does the counting; if this one also wrote to
         // register 1, the loop would trace 0 and 2.
         body.Push(R{1}).Increment().StoreRegister(200).Pop().Jump("top");
         body.Label("done");
         return InRegisters(A(), body);
     },
     "0\n1\n2\n"},
    {"loops in a with body and in a try body",
     [] {
         A body;
         body.Push("o").Push(0).InitObject().With(CountedLoop(Value(0), 1, "with"));
         body.Try(CountedLoop(Value(1), 2, "try"), false, "", A(), false, A());
         // The with body uses the registers of the function around it, so the counter is still
         // there afterwards, at the 3 that ended its loop.
         body.Push(R{1}).Trace();
         return InRegisters(A(), body);
     },
     "0\n1\n2\n1\n2\n3\n"},
    {"a counter that holds the NaN value, a test of it",
     [] {
         A body;
         body.Push(0.0).Push(0.0).Divide().StoreRegister(1).Pop().Push(0.0).StoreRegister(2).Pop();
         body.Label("top").Push(R{2}).Push(3.0).Less2().Not().If("done");
         body.Push(R{1}).Trace();
         // No comparison with NaN is true, so the branch is not taken and "not below" is traced on
         // each of the three passes. Register 2 does the counting, as stepping the NaN in register
         // 1 would not end the loop.
         body.Push(R{1}).Push(5.0).Less2().If("skip").Push("not below").Trace().Label("skip");
         body.Push(R{2}).Increment().StoreRegister(2).Pop();
         body.Push(R{1}).Decrement().StoreRegister(1).Pop().Jump("top");
         body.Label("done");
         return InRegisters(A(), body);
     },
     "NaN\nnot below\nNaN\nnot below\nNaN\nnot below\n"},
    {"a loop whose body calls a function with registers of its own",
     [] {
         A inner;
         inner.Push(5.0).StoreRegister(1).Pop();
         A call;
         // g stores 5 in its own register 1. If that reached the caller's counter, the loop would
         // end after tracing 0.
         call.Push(0).Push("g").CallFunction().Pop();
         A body;
         body.DefineFunction2("g", 2, 0, {}, inner);
         body.Raw(CountedLoop(Value(0), 1, "call", call).Body());
         return InRegisters(A(), body);
     },
     "0\n1\n2\n"},
};
}  // namespace

// A loop's closing step and its jump back to the test run as one step while the counter
// is a number in a register of its own; every other case gives what the plain loop gives.
TEST(InterpreterLoop, LoopStepsGiveWhatThePlainLoopGives) {
    ExpectBothLoopsGive(kLoopStepCases);
}

// A loop stepping the register of "super" gives what the plain loop gives.
TEST(InterpreterLoop, LoopStepOnTheSuperRegisterGivesWhatThePlainLoopGives) {
    A loop;
    loop.Push(0.0).StoreRegister(2).Pop();
    loop.Label("top").Push(R{2}).Push(3.0).Less2().Not().If("done");
    loop.Push(R{1}).Trace();
    loop.Push(R{2}).Increment().StoreRegister(2).Pop();
    // The closing step works on the super register, while the number in register 2 decides when
    // the loop ends, so it makes three passes whatever the step makes of super.
    loop.Push(R{1}).Increment().StoreRegister(1).Pop().Jump("top");
    loop.Label("done");
    A a;
    a.DefineFunction2("f", 3, 0x10, {}, loop);  // "super" preloaded into register 1
    a.Push(0).Push("f").CallFunction().Pop();
    std::vector<uint8_t> bytes = a.Bytes();
    Outcome fast = Play(bytes, false);
    Outcome plain = Play(bytes, true);
    // No text is written down for this case; the plain loop's output is the measure.
    EXPECT_EQ(fast.traces, plain.traces);
    EXPECT_EQ(fast.reports, plain.reports);
}

namespace {
using P = A::Pool;

// The pool that the compiled-code cases name their texts from.
enum PoolText { kPoolThis, kPoolN, kPoolLength, kPoolArguments, kPoolString, kPoolAdd, kPoolS };
A PoolProgram() {
    A a;
    a.ConstantPool({"this", "n", "length", "arguments", "String", "add", "s"});
    return a;
}

// Each case's block runs twice, on a fresh player each time (as a movie's script runs
// for one clip and then another), by the loop and by the plain loop: the second run
// goes through the records decoded again once the pool was loaded.
void ExpectBothLoopsGiveTwice(const MemberCase& c) {
    std::vector<uint8_t> bytes = c.make().Bytes();
    for (bool plain : {false, true}) {
        VQActionEngine& engine = VQActionEngine::Get();
        // One block object serves both runs, which lets the second start from what the first left
        // in it. Each loop gets a block of its own, so neither starts from the other's.
        auto block = std::make_shared<VQActionBlock>(bytes);
        for (int run = 0; run < 2; ++run) {
            engine.m_plainLoop = plain;
            VQTestPlayer player;
            player.Run(block);
            engine.m_plainLoop = false;
            EXPECT_EQ(player.GetTraces().Text(), c.expected) << c.name << (plain ? ", plain loop" : "") << ", run " << run;
            // Stricter than the other cases, where reports need only match: here there must be
            // none at all, also for the call of a function that does not exist.
            EXPECT_TRUE(player.GetTraces().reports.empty()) << c.name;
        }
    }
}

const MemberCase kPoolCases[] = {
    {"this.n of a method whose names come from the pool (this in a register and looked up)",
     [] {
         A method;  // r1 = this: r1.n = r1.n + 1; this.n traced
         method.Push({A::Register{1}, P{kPoolN}, A::Register{1}, P{kPoolN}}).GetMember().Push(1).Add2().SetMember();
         method.Push({P{kPoolThis}}).GetVariable().Push({P{kPoolN}}).GetMember().Trace();
         A a = PoolProgram();
         // The class is pasted in after the pool record, so the pool is loaded before the method
         // that names n by its index runs.
         a.Raw(ClassWithMethod(A()).Body());
         a.Push("C").GetVariable().Push("prototype").GetMember().Push("m")
             .DefineFunction2("", 2, 0x29, {}, method).SetMember();
         CallMethodM(a);
         CallMethodM(a);
         return a;
     },
     "6\n7\n"},
    {"s.length by a pool name: a text in a register and on the stack, a String object, a name in another "
     "case, a number",
     [] {
         A body;  // r1 = s
         body.Push({A::Register{1}, P{kPoolLength}}).GetMember().Trace();
         body.Push({P{kPoolS}}).GetVariable().Push({P{kPoolLength}}).GetMember().Trace();
         body.Push({A::Register{1}}).Push("LENGTH").GetMember().Trace();
         A a = PoolProgram();
         a.DefineFunction2("f", 2, 0x2A, {{1, "s"}}, body);
         a.Push({P{kPoolS}}).Push("abc").SetVariable();
         a.Push("abc").Push(1).Push({P{kPoolAdd}}).CallFunction().Pop();  // no such function
         a.Push("abc").Push(1).Push("f").CallFunction().Pop();
         // A number has no length, so the first and third trace are undefined, while the middle
         // one reads the variable s, still "abc", and gives 3.
         a.Push(12.5).Push(1).Push("f").CallFunction().Pop();
         // Replaces s by a String object made from "xy". Passed to f as well, it has to answer all
         // three reads with 2, as a plain text would.
         a.Push({P{kPoolS}}).Push("xy").Push(1).Push({P{kPoolString}}).NewObject().SetVariable();
         a.Push({P{kPoolS}}).GetVariable().Push(1).Push("f").CallFunction().Pop();
         return a;
     },
     "3\n3\n3\nundefined\n3\nundefined\n2\n2\n2\n"},
    {"a number pushed onto the top: texts, NaN, undefined, and comparisons through Nots into If",
     [] {
         A body;  // r1 = x
         body.Push({A::Register{1}}).Push(1).Add2().Trace();
         body.Push({A::Register{1}}).Push(2.0).Multiply().Trace();
         body.Push({A::Register{1}}).Push(std::nan("")).Subtract().Trace();
         body.Push({A::Register{1}}).Push(5.0).Less2().Trace();
         // Two Nots cancel out, so the branch is taken just when x is greater than 5: 7 goes to
         // "big", while 3, "4" and undefined fall through to "small".
         body.Push({A::Register{1}}).Push(5.0).Greater().Not().Not().If("big");
         body.Push("small").Trace().Jump("end");
         body.Label("big").Push("big").Trace();
         body.Label("end");
         A a = PoolProgram();
         a.DefineFunction2("f", 2, 0x2A, {{1, "x"}}, body);
         for (A::Item x : {A::Item(7.0), A::Item(int32_t(3)), A::Item("4"), A::Item(A::Undefined{})})
             a.Push({x}).Push(1).Push("f").CallFunction().Pop();
         return a;
     },
     "8\n14\nNaN\nfalse\nbig\n4\n6\nNaN\ntrue\nsmall\n41\n8\nNaN\ntrue\nsmall\n1\n0\nNaN\ntrue\nsmall\n"},
    {"a frame loop that counts through pool names, and arguments named from the pool",
     [] {
         A body;  // arguments.length, by a pool name: the call keeps its arguments
         body.Push({P{kPoolArguments}}).GetVariable().Push({P{kPoolLength}}).GetMember().Return();
         A a = PoolProgram();
         a.DefineFunction2("g", 1, 0x2A, {}, body);
         a.Push({P{kPoolN}}).Push(0.0).SetVariable();
         a.Label("top").Push({P{kPoolN}}).GetVariable().Push(3.0).Less2().Not().If("done");
         // The same pool entry names the variable for the read and for the write. Both go to the
         // timeline's n, which ends at 3 when the test fails.
         a.Push({P{kPoolN}}).Push({P{kPoolN}}).GetVariable().Increment().SetVariable();
         a.Jump("top");
         a.Label("done").Push({P{kPoolN}}).GetVariable().Trace();
         // g declares no parameters but is called with two arguments, so the 2 can come only from
         // the arguments object.
         a.Push(8.0).Push(9.0).Push(2).Push("g").CallFunction().Trace();
         return a;
     },
     "3\n2\n"},
};
}  // namespace

// Compiled code names everything from the constant pool: the pool's texts become
// constants of the decoded records (and of a frame script once its pool is loaded), and
// the shortcuts that texts take (this, members, lengths, numbers onto the top) give what
// the plain loop gives, run after run.
TEST(InterpreterLoop, PoolNamedRecordsGiveWhatThePlainLoopGives) {
    for (const MemberCase& c : kPoolCases) ExpectBothLoopsGiveTwice(c);
}

namespace {
// function add(a, b) { return a + b } with a and b in registers 1 and 2: a body that
// only computes on the stack and its registers.
A Add() {
    A add;
    add.Push(R{1}).Push(R{2}).Add2().Return();
    return add;
}

// Calls of functions whose body only computes, made by a constant name from the loop
// (in a function, where the callee is a local, and at frame level, where it is a
// timeline variable), against the general calls of the plain loop.
const MemberCase kComputingCallCases[] = {
    {"arguments fewer and more than the parameters",
     [] {
         A body;
         body.DefineFunction2("add", 3, 0, {{1, "a"}, {2, "b"}}, Add());
         body.Push(2.0).Push(1.0).Push(2).Push("add").CallFunction().Trace();
         body.Push(1.0).Push(1).Push("add").CallFunction().Trace();
         // Missing arguments are undefined, and Add2 counts undefined as 0: add(1) gives 1 and
         // add() gives 0. A third argument, as in the next call, is left out of the sum.
         body.Push(0).Push("add").CallFunction().Trace();
         body.Push(9.0).Push(3.0).Push(2.0).Push(3).Push("add").CallFunction().Trace();
         // Joined texts show the order: "a" is pushed last and is the first parameter, so the
         // result is ab.
         body.Push("b").Push("a").Push(2).Push("add").CallFunction().Trace();
         // A count beyond what the stack holds takes what there is.
         body.Push(4.0).Push(40).Push("add").CallFunction().Trace();
         return InRegisters(A(), body);
     },
     "3\n1\n0\n5\nab\n4\n"},
    {"a register read before a store is empty in every call",
     [] {
         // function keep(a) { if (a) r3 = a; return r3 }
         A keep;
         // Without an argument the body skips the store and returns register 3 untouched. If
         // registers were carried over between calls, the second call would give back "first".
         keep.Push(R{1}).Not().If("read").Push(R{1}).StoreRegister(3).Pop();
         keep.Label("read").Push(R{3}).Return();
         A body;
         body.DefineFunction2("keep", 4, 0, {{1, "a"}}, keep);
         body.Push("first").Push(1).Push("keep").CallFunction().Trace();
         body.Push(0).Push("keep").CallFunction().TypeOf().Trace();
         return InRegisters(A(), body);
     },
     "first\nundefined\n"},
    {"a loop in the body, and no return",
     [] {
         // function sum(n) { var s = 0; for (var i = 1; i <= n; i++) s += i; return s }
         A sum;
         sum.Push(0.0).StoreRegister(2).Pop().Push(1.0).StoreRegister(3).Pop();
         // The test stands at the top and leaves once i exceeds n, so n itself is still added: 1
         // to 100 makes 5050.
         sum.Label("top").Push(R{3}).Push(R{1}).Greater().If("done");
         sum.Push(R{2}).Push(R{3}).Add2().StoreRegister(2).Pop();
         sum.Push(R{3}).Increment().StoreRegister(3).Pop().Jump("top");
         sum.Label("done").Push(R{2}).Return();
         A nothing;
         nothing.Push(1.0).Pop();
         A body;
         body.DefineFunction2("sum", 4, 0, {{1, "n"}}, sum);
         body.DefineFunction2("nothing", 1, 0, {}, nothing);
         body.Push(100.0).Push(1).Push("sum").CallFunction().Trace();
         body.Push(0).Push("nothing").CallFunction().TypeOf().Trace();
         return InRegisters(A(), body);
     },
     "5050\nundefined\n"},
    {"objects pass through and come back",
     [] {
         A same;
         same.Push(R{1}).Return();
         A body;
         body.DefineFunction2("same", 2, 0, {{1, "o"}}, same);
         body.Push("x").Push(7.0).Push(1).InitObject().StoreRegister(1).Pop();
         body.Push(R{1}).Push(1).Push("same").CallFunction().Push("x").GetMember().Trace();
         // StrictEquals is true for the same object alone, so the argument and the result have to
         // be the object and not a copy of it.
         body.Push(R{1}).Push(1).Push("same").CallFunction().Push(R{1}).StrictEquals().Trace();
         return InRegisters(A(), body);
     },
     "7\ntrue\n"},
    {"the local replaced by another function, then by a number",
     [] {
         A times;
         times.Push(R{1}).Push(R{2}).Multiply().Return();
         A body;
         body.DefineFunction2("op", 3, 0, {{1, "a"}, {2, "b"}}, Add());
         body.Push(0.0).StoreRegister(3).Pop();
         // One call record meets three values of op: the sum gives 7, the product 12, and the
         // number 5, which cannot be called, undefined. A callee remembered from an earlier pass
         // would repeat its result.
         body.Label("call").Push(3.0).Push(4.0).Push(2).Push("op").CallFunction().Trace();
         body.Push(R{3}).Increment().StoreRegister(3).Pop();
         // Register 3 counts the calls. At 1 op becomes the product, at 2 the number 5, and at 3
         // neither test holds and the block ends.
         body.Push(R{3}).Push(1.0).Equals2().Not().If("second");
         body.Push("op").DefineFunction2("", 3, 0, {{1, "a"}, {2, "b"}}, times).DefineLocal().Jump("call");
         body.Label("second").Push(R{3}).Push(2.0).Equals2().Not().If("done");
         body.Push("op").Push(5.0).DefineLocal().Jump("call");
         body.Label("done");
         return InRegisters(A(), body);
     },
     "7\n12\nundefined\n"},
    {"a with object in front of the local",
     [] {
         A body;
         body.DefineFunction2("add", 3, 0, {{1, "a"}, {2, "b"}}, Add());
         A inside;
         inside.Push(1.0).Push(2.0).Push(2).Push("add").CallFunction().Trace();
         // An object whose own add returns "with". Inside the with body it stands before the local
         // add, so the call there must not go to the sum; the same call after the body gives 3
         // again.
         body.Push("add").DefineFunction("", {}, A().Push("with").Return()).Push(1).InitObject();
         body.With(inside);
         body.Push(1.0).Push(2.0).Push(2).Push("add").CallFunction().Trace();
         return InRegisters(A(), body);
     },
     "with\n3\n"},
    {"at frame level, and as a method, a comparison of sort and through call",
     [] {
         A compare;
         compare.Push(R{1}).Push(R{2}).Subtract().Return();
         A a;
         a.DefineFunction2("add", 3, 0, {{1, "a"}, {2, "b"}}, Add());
         a.DefineFunction2("compare", 3, 0, {{1, "a"}, {2, "b"}}, compare);
         a.Push(5.0).Push(6.0).Push(2).Push("add").CallFunction().Trace();
         a.Push("o").Push("m").Push("add").GetVariable().Push(1).InitObject().SetVariable();
         a.Push(1.0).Push(2.0).Push(2).Push("o").GetVariable().Push("m").CallMethod().Trace();
         // Makes [2, 1, 3], in no order either way. compare returns a - b, so sort brings it to
         // 1,2,3, with the engine and not a call record calling the function.
         a.Push("list").Push(3.0).Push(1.0).Push(2.0).Push(3).InitArray().SetVariable();
         a.Push("compare").GetVariable().Push(1).Push("list").GetVariable().Push("sort").CallMethod().Pop();
         a.Push("list").GetVariable().Trace();
         // The undefined on top is the this value for call; 2 and 3 follow as a and b.
         a.Push(3.0).Push(2.0).Push(A::Undefined{}).Push(3).Push("add").GetVariable().Push("call").CallMethod().Trace();
         return a;
     },
     "11\n3\n1,2,3\n5\n"},
};
}  // namespace

TEST(InterpreterLoop, ComputingCallsGiveWhatThePlainLoopGives) {
    ExpectBothLoopsGive(kComputingCallCases);
}

// A call stopped inside a body that only computes (by the time limit) leaves the
// registers its function keeps for its calls empty: the next call reads nothing there.
TEST(InterpreterLoop, AComputingCallStoppedByALimitLeavesItsRegistersEmpty) {
    VQActionEngine& engine = VQActionEngine::Get();
    engine.SetTimeLimit(std::chrono::milliseconds(50));
    // function spin(a) { if (a == undefined) return r3; r3 = a; while (true) {} }
    A spin;
    // Called without an argument, spin returns register 3; called with one, it stores it there and
    // never leaves on its own. The stop so comes at a moment when the register is filled.
    spin.Push(R{1}).Push(A::Undefined{}).Equals2().Not().If("store").Push(R{3}).Return();
    spin.Label("store").Push(R{1}).StoreRegister(3).Pop();
    spin.Label("forever").Jump("forever");
    A define;
    define.DefineFunction2("spin", 4, 0, {{1, "a"}}, spin);
    A first;
    first.Push("kept").Push(1).Push("spin").CallFunction().Trace();
    A second;
    second.Push(0).Push("spin").CallFunction().TypeOf().Trace();
    // One player for the three runs, so the function defined by the first is the one that the
    // second is stopped in and the third calls again.
    VQTestPlayer player;
    player.Run(define.Bytes());
    player.Run(first.Bytes());
    // The trace after the stopped call did not run, and the single report shows that the limit
    // ended it. Without these two checks the last one could pass with the call never having filled
    // the register.
    EXPECT_EQ(player.GetTraces().Text(), "");
    EXPECT_EQ(player.GetTraces().reports.size(), 1u);
    player.Run(second.Bytes());
    EXPECT_EQ(player.GetTraces().Text(), "undefined\n");
    engine.SetTimeLimit(std::chrono::milliseconds(15000));
}

// An action limit stops an endless loop after that many actions whatever the clock says,
// each run getting the whole limit again; without a limit the run would wait out the time.
TEST(InterpreterLoop, AnActionLimitStopsEachRunAfterItsActions) {
    VQActionEngine& engine = VQActionEngine::Get();
    engine.SetActionLimitPerRun(100000);
    A forever;
    forever.Label("again").Jump("again");
    A counted;
    // Each pass takes about nine records, so 1000 passes stay near 9000 actions, far below the
    // limit of 100000.
    counted.Push(0.0).StoreRegister(1).Pop();
    counted.Label("loop").Push(R{1}).Push(1).Add2().StoreRegister(1).Pop();
    counted.Push(R{1}).Push(1000).Less2().If("loop").Push(R{1}).Trace();
    VQTestPlayer player;
    for (int run = 0; run < 2; ++run) {
        const auto started = std::chrono::steady_clock::now();
        player.Run(forever.Bytes());
        // The time limit that the tests put back is 15 seconds. Ending in under 10 shows that the
        // count of actions stopped the run and not the clock.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << run;
        // The player keeps its reports from run to run, so there is one more after each.
        ASSERT_EQ(player.GetTraces().reports.size(), size_t(run + 1));
        EXPECT_NE(player.GetTraces().reports.back().find("100000 actions and was stopped"), std::string::npos)
            << player.GetTraces().reports.back();
    }
    // A run well within the limit is untouched by the runs stopped before it.
    player.Run(counted.Bytes());
    EXPECT_EQ(player.GetTraces().Text(), "1000\n");
    // A limit this high is not reached in practice, so tests that follow in the same process are
    // bound by the time limit alone.
    engine.SetActionLimitPerRun(INT64_MAX);
}
