/*
 * Assembles small ActionScript programs that each repeat one kind of work, and pairs each with
 * JavaScript text for the same work. A builder supplies the actions of one pass and, where state
 * is needed, a setup; CountedLoop wraps them in a function that the program defines and calls.
 * Register 1 is the loop counter throughout, and register 2, where used, holds the value worked
 * on. The finished table is handed out by reference.
 */
#include "bench/script/script_loops.h"

namespace {
using A = VQActionAssembler;

// for (i = 0; i < passes; i++) { body }  with i in register 1 of a DefineFunction2
// body, as compilers emit it, called once.
A CountedLoop(const A& body, const A& setup = A()) {
    // Setup comes ahead of the counter's reset, so it runs once per call of run(), inside the
    // function and with the body's registers. The body must leave the stack as it found it and
    // must not write register 1.
    A loop = setup;
    loop.Push(0.0).StoreRegister(1).Pop();
    // Less2 then Not gives the exit test: at i = 19999 the result is false and the body runs, at i
    // = 20000 it is true and control jumps to done.
    loop.Label("top").Push(A::Register{1}).Push(double(kScriptLoopPasses)).Less2().Not().If("done");
    loop.Raw(body.Body());
    loop.Push(A::Register{1}).Increment().StoreRegister(1).Pop().Jump("top");
    loop.Label("done");
    A program;
    program.DefineFunction2("run", 4, 0, {}, loop);
    program.Push(0).Push("run").CallFunction().Pop();
    return program;
}

// The cost of the loop control alone, which the other loops carry as well.
A EmptyLoop() { return CountedLoop(A()); }

A Arithmetic() {
    A setup;
    setup.Push(0.0).StoreRegister(2).Pop();
    A body;
    // StoreRegister leaves the value on the stack, hence the Pop. After the passes for i = 0, 1
    // and 2, register 2 holds 0, 3 and 9.
    body.Push(A::Register{2}).Push(A::Register{1}).Push(3.0).Multiply().Add2().StoreRegister(2).Pop();
    return CountedLoop(body, setup);
}

A PropertyAccess() {
    // o.count = o.count + 1 on an object with a few other members.
    A setup;
    setup.Push("a").Push(1.0).Push("b").Push(2.0).Push("count").Push(0.0).Push(3).InitObject().StoreRegister(2).Pop();
    A body;
    // The first object and name wait on the stack for SetMember, while GetMember uses up the
    // second pair.
    body.Push(A::Register{2}).Push("count").Push(A::Register{2}).Push("count").GetMember().Increment().SetMember();
    return CountedLoop(body, setup);
}

A VariableAccess() {
    // total = total + i through the scope chain (a timeline variable).
    A setup;
    setup.Push("total").Push(0.0).SetVariable();
    A body;
    body.Push("total").Push("total").GetVariable().Push(A::Register{1}).Add2().SetVariable();
    return CountedLoop(body, setup);
}

A FunctionCalls() {
    // r2 = add(r1, 1) with add a DefineFunction2 function.
    A add;
    add.Push(A::Register{1}).Push(A::Register{2}).Add2().Return();
    A setup;
    setup.DefineFunction2("add", 3, 0, {{1, "a"}, {2, "b"}}, add);
    A body;
    // Arguments are pushed last first: 1 becomes b, i becomes a. The function has registers of its
    // own, so its use of 1 and 2 leaves the loop counter alone.
    body.Push(1.0).Push(A::Register{1}).Push(2).Push("add").CallFunction().StoreRegister(2).Pop();
    return CountedLoop(body, setup);
}

A MethodCalls() {
    // o.inc() where inc is found on the object's class prototype.
    A inc;
    inc.Push("this").GetVariable().Push("n").Push("this").GetVariable().Push("n").GetMember().Increment().SetMember();
    A setup;
    setup.Push("Counter").DefineFunction("", {}, A()).SetVariable();
    setup.Push("Counter").GetVariable().Push("prototype").GetMember().Push("inc").DefineFunction("", {}, inc).SetMember();
    setup.Push(0).Push("Counter").NewObject().StoreRegister(2).Pop();
    A body;
    body.Push(0).Push(A::Register{2}).Push("inc").CallMethod().Pop();
    return CountedLoop(body, setup);
}

A StringBuilding() {
    // s = s + "x", starting again every 256 characters.
    A setup;
    setup.Push("").StoreRegister(2).Pop();
    A body;
    // StringLength uses up the copy that StoreRegister left. The jump to keep is taken up to
    // length 255; at 256 the reset runs.
    body.Push(A::Register{2}).Push("x").Add2().StoreRegister(2).StringLength().Push(256.0).Less2().If("keep");
    body.Push("").StoreRegister(2).Pop();
    body.Label("keep");
    return CountedLoop(body, setup);
}

A ArrayPush() {
    A setup;
    setup.Push(0).InitArray().StoreRegister(2).Pop();
    A body;
    // The Pop drops the new length that push returns. The array is made in setup, so it grows to
    // 20000 elements within one run.
    body.Push(A::Register{1}).Push(1).Push(A::Register{2}).Push("push").CallMethod().Pop();
    return CountedLoop(body, setup);
}

A ObjectCreation() {
    A body;
    body.Push("x").Push(A::Register{1}).Push(1).InitObject().StoreRegister(2).Pop();
    return CountedLoop(body);
}

}  // namespace

// The pass count as JavaScript text.
#define VQ_PASSES "20000"
// The preprocessor cannot turn a constexpr into text, so the number is written twice; this stops
// the build if only one of them is changed.
static_assert(kScriptLoopPasses == 20000, "the JavaScript loops count to the same number");

const std::vector<VQScriptLoop>& VQScriptLoops() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<VQScriptLoop> loops = {
        {"EmptyLoop", EmptyLoop(), "function run() { for (var i = 0; i < " VQ_PASSES "; i++) {} }"},
        {"Arithmetic", Arithmetic(),
         "function run() { var r = 0; for (var i = 0; i < " VQ_PASSES "; i++) { r = r + i * 3; } }"},
        {"PropertyAccess", PropertyAccess(),
         "function run() { var o = {a: 1, b: 2, count: 0};"
         " for (var i = 0; i < " VQ_PASSES "; i++) { o.count = o.count + 1; } }"},
        {"VariableAccess", VariableAccess(),
         "var total; function run() { total = 0;"
         " for (var i = 0; i < " VQ_PASSES "; i++) { total = total + i; } }"},
        {"FunctionCalls", FunctionCalls(),
         "function run() { function add(a, b) { return a + b; } var r;"
         " for (var i = 0; i < " VQ_PASSES "; i++) { r = add(i, 1); } }"},
        {"MethodCalls", MethodCalls(),
         "var Counter; function run() { Counter = function () {};"
         " Counter.prototype.inc = function () { this.n = this.n + 1; }; var o = new Counter();"
         " for (var i = 0; i < " VQ_PASSES "; i++) { o.inc(); } }"},
        {"StringBuilding", StringBuilding(),
         "function run() { var s = '';"
         " for (var i = 0; i < " VQ_PASSES "; i++) { s = s + 'x'; if (!(s.length < 256)) { s = ''; } } }"},
        {"ArrayPush", ArrayPush(),
         "function run() { var a = []; for (var i = 0; i < " VQ_PASSES "; i++) { a.push(i); } }"},
        {"ObjectCreation", ObjectCreation(),
         "function run() { var r; for (var i = 0; i < " VQ_PASSES "; i++) { r = {x: i}; } }"},
    };
    return loops;
}
