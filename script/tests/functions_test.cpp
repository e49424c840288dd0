// Assembled programs: both function kinds, registers and preloads, closures, with, and
// where new variables go.

#include "script/tests/script_test_support.h"

#include <functional>

#include "script/builtins/VQRenderActionFunction.h"
#include "script/exec/VQActionBodyScan.h"
#include "script/exec/VQActionEngine.h"

class FunctionsTest : public ScriptTest {};

TEST_F(FunctionsTest, DefineFunctionParametersAndArguments) {
    A body;
    body.Push("a").GetVariable().Trace();
    body.Push("b").GetVariable().Trace();
    body.Push("arguments").GetVariable().Push("length").GetMember().Trace();
    body.Push("arguments").GetVariable().Push(2).GetMember().Trace();
    body.Push("arguments").GetVariable().Push("callee").GetMember().Push("f").GetVariable().StrictEquals().Trace();
    A a;
    a.DefineFunction("f", {"a", "b"}, body);
    a.Push(3.0).Push(2.0).Push(1.0);
    CallF(a, "f", 3).Pop();
    a.Push(1.0);
    CallF(a, "f", 1).Pop();
    a.Push("f").GetVariable().TypeOf().Trace();
    EXPECT_EQ(Run(a), "1\n2\n3\n3\ntrue\n1\nundefined\n1\nundefined\ntrue\nfunction\n");
}

TEST_F(FunctionsTest, ReturnValuesAndAnonymousFunctions) {
    A body;
    body.Push("x").GetVariable().Push("x").GetVariable().Multiply().Return();
    A a;
    a.Push("square");
    a.DefineFunction("", {"x"}, body);
    a.SetVariable();
    a.Push(7.0);
    CallF(a, "square", 1).Trace();
    // A function that returns nothing gives undefined; a frame script may return too.
    A nothing;
    a.DefineFunction("nothing", {}, nothing);
    CallF(a, "nothing", 0).Trace();
    a.Push("before return").Trace().Push(1.0).Return();
    a.Push("after return").Trace();
    EXPECT_EQ(Run(a), "49\nundefined\nbefore return\n");
}

TEST_F(FunctionsTest, DefineFunction2RegistersAndPreloads) {
    // this in r1, super in r2 with flags this|super; super alone is r1.
    A both, superOnly, all;
    both.Push(A::Register{1}).Push("name").GetMember().Trace();
    both.Push(A::Register{2}).TypeOf().Trace();
    both.Push(A::Register{3}).Trace();  // the first parameter
    superOnly.Push(A::Register{1}).TypeOf().Trace();
    // this, arguments, super, _root, _parent, _global in that order.
    all.Push(A::Register{1}).Push("name").GetMember().Trace();
    all.Push(A::Register{2}).Push("length").GetMember().Trace();
    all.Push(A::Register{4}).Push(A::Register{4}).Push("_root").GetVariable().StrictEquals().Trace();
    all.Push(A::Register{6}).Push("_global").GetVariable().StrictEquals().Trace();
    A a;
    a.Push("o").Push("name").Push("obj").Push(1).InitObject().SetVariable();
    a.DefineFunction2("both", 4, kPreloadThis | kPreloadSuper, {{3, "p"}}, both);
    a.DefineFunction2("superOnly", 2, kPreloadSuper, {}, superOnly);
    a.DefineFunction2("all", 7, 0x1D5, {}, all);
    a.Push("o").GetVariable().Push("m").Push("both").GetVariable().SetMember();
    a.Push("o").GetVariable().Push("s").Push("superOnly").GetVariable().SetMember();
    a.Push("o").GetVariable().Push("a").Push("all").GetVariable().SetMember();
    a.Push("param");
    CallM(a, "o", "m", 1).Pop();
    CallM(a, "o", "s", 0).Pop();
    a.Push(2.0).Push(1.0);
    CallM(a, "o", "a", 2).Pop();
    EXPECT_EQ(Run(a), "obj\nfunction\nparam\nfunction\nobj\n2\ntrue\ntrue\n");
}

TEST_F(FunctionsTest, RegistersOutsideTheArrayAreNotWritten) {
    A body;
    body.Push(A::Register{0}).Trace().Push(A::Register{200}).Trace();
    body.Push(5.0).StoreRegister(250).Pop();
    A a;
    // A parameter register beyond the count and preloads beyond it: nothing written.
    a.DefineFunction2("f", 1, kPreloadThis | kPreloadArguments | kPreloadGlobal, {{9, "p"}}, body);
    a.Push("x");
    CallF(a, "f", 1).Pop();
    a.Push("ok").Trace();
    EXPECT_EQ(Run(a), "undefined\nundefined\nok\n");
}

// A function that preloads its arguments object makes it before its parameters: a
// parameter named "arguments" (a local) takes the name, and the register still gets the
// object, which holds every argument.
TEST_F(FunctionsTest, PreloadedArgumentsComeBeforeAParameterOfThatName) {
    A body;
    body.Push(A::Register{1}).TypeOf().Trace();
    body.Push("arguments").GetVariable().Trace();
    body.Push(A::Register{1}).Push("length").GetMember().Trace();
    A a;
    a.DefineFunction2("f", 2, kPreloadArguments, {{0, "arguments"}}, body);
    a.Push("q").Push("p");
    CallF(a, "f", 2).Pop();
    EXPECT_EQ(Run(a), "object\np\n2\n");
}

// A DefineFunction2 that asks for no registers has none: its stores and preloads never
// reach the four registers that frame code shares.
TEST_F(FunctionsTest, AFunctionWithNoRegistersLeavesTheSharedOnesAlone) {
    A body;
    body.Push("inside").StoreRegister(1).Pop();
    body.Push(A::Register{1}).TypeOf().Trace();
    A a;
    a.Push("frame").StoreRegister(1).Pop();
    a.Push("frame").StoreRegister(2).Pop();
    a.DefineFunction2("f", 0, kPreloadThis | kPreloadGlobal, {}, body);
    CallF(a, "f", 0).Pop();
    a.Push(A::Register{1}).Trace();
    a.Push(A::Register{2}).Trace();
    EXPECT_EQ(Run(a), "undefined\nframe\nframe\n");
}

TEST_F(FunctionsTest, Closures) {
    // function make() { var n = 0; return function() { n = n + 1; return n; } }
    A inner;
    inner.Push("n").Push("n").GetVariable().Increment().SetVariable();
    inner.Push("n").GetVariable().Return();
    A make;
    make.Push("n").Push(0.0).DefineLocal();
    make.DefineFunction("", {}, inner).Return();
    A a;
    a.DefineFunction("make", {}, make);
    a.Push("c1");
    CallF(a, "make", 0).SetVariable();
    a.Push("c2");
    CallF(a, "make", 0).SetVariable();
    CallF(a, "c1", 0).Trace();
    CallF(a, "c1", 0).Trace();
    CallF(a, "c2", 0).Trace();
    a.Push("n").GetVariable().Trace();  // n never reached the timeline
    EXPECT_EQ(Run(a), "1\n2\n1\nundefined\n");
    // The closures outlive the frame script that made them.
    A later;
    CallF(later, "c1", 0).Trace();
    EXPECT_EQ(Run(later), "3\n");
}

TEST_F(FunctionsTest, ClosuresKeepTheTimelineTargetAcrossCollections) {
    // A call's scope uses the timeline of the scope it was defined in: a closure made in
    // the call keeps that scope, and with it the timeline, after the call and after a
    // collection; new variables still land on the timeline.
    A inner;
    inner.Push("hits").Push("hits").GetVariable().Increment().SetVariable();
    inner.Push("hits").GetVariable().Return();
    A make;
    make.DefineFunction("", {}, inner).Return();
    A a;
    a.Push("hits").Push(0.0).SetVariable();
    a.DefineFunction("make", {}, make);
    a.Push("c");
    CallF(a, "make", 0).SetVariable();
    a.Push("make").Push(A::Undefined{}).SetVariable();
    CallF(a, "c", 0).Trace();
    EXPECT_EQ(Run(a), "1\n");
    VQActionEngine::Get().GetHeap().Collect();
    A later;
    CallF(later, "c", 0).Trace();
    later.Push("hits").GetVariable().Trace();
    EXPECT_EQ(Run(later), "2\n2\n");
    VQActionEngine::Get().GetHeap().Collect();
    A last;
    last.Push("c").Push(A::Undefined{}).SetVariable();
    EXPECT_EQ(Run(last), "");
    VQActionEngine::Get().GetHeap().Collect();
}

TEST_F(FunctionsTest, NewVariablesGoToTheTimeline) {
    A body;
    body.Push("x").Push(1.0).SetVariable();            // no x anywhere: the timeline gets it
    body.Push("local").Push(2.0).DefineLocal();
    body.Push("g").Push(3.0).SetVariable();            // _global.g exists: still the timeline
    body.Push("local").Push(4.0).SetVariable();        // an existing local is written
    body.Push("local").GetVariable().Trace();
    A a;
    a.Push("_global").GetVariable().Push("g").Push(0.0).SetMember();
    a.DefineFunction("f", {}, body);
    CallF(a, "f", 0).Pop();
    a.Push("x").GetVariable().Trace();
    a.Push("local").GetVariable().Trace();
    a.Push("_global").GetVariable().Push("g").GetMember().Trace();
    a.Push("g").GetVariable().Trace();
    EXPECT_EQ(Run(a), "4\n1\nundefined\n0\n3\n");
}

TEST_F(FunctionsTest, WithScopesAndTheirLimit) {
    A body;
    body.Push("x").GetVariable().Trace();
    body.Push("x").Push(9.0).SetVariable();  // o has x: o gets the write
    body.Push("y").Push(1.0).SetVariable();  // o has no y: the timeline gets it
    A a;
    a.Push("o").Push("x").Push(5.0).Push(1).InitObject().SetVariable();
    a.Push("o").GetVariable().With(body);
    a.Push("o").GetVariable().Push("x").GetMember().Trace();
    a.Push("y").GetVariable().Trace();
    a.Push("x").GetVariable().Trace();  // the with range has ended
    EXPECT_EQ(Run(a), "5\n9\n1\nundefined\n");

    // Nine nested with statements: the ninth body is skipped.
    A innermost;
    innermost.Push("ninth").Trace();
    A level = innermost;
    for (int i = 0; i < 9; ++i) {
        A outer;
        if (i == 8) outer.Push("first").Trace();
        outer.Push("o").GetVariable().With(level);
        level = outer;
    }
    EXPECT_EQ(Run(level), "first\n");
    // A with on nothing skips its body.
    A none;
    A skipped;
    skipped.Push("skipped").Trace();
    none.With(skipped).Push("after").Trace();
    EXPECT_EQ(Run(none), "after\n");
}

// A function sees the with objects it was defined under, not those its defining
// timeline holds when it is called: called inside with (o), it reads and writes the
// timeline's x, not o's.
TEST_F(FunctionsTest, AFunctionDoesNotSeeTheWithObjectsOfItsCaller) {
    A body;
    body.Push("x").GetVariable().Trace();
    body.Push("x").Push("written").SetVariable();
    A inWith;
    inWith.Push(0).Push("f").CallFunction().Pop();
    A a;
    a.Push("x").Push("timeline").SetVariable();
    a.Push("o").Push("x").Push("o's").Push(1).InitObject().SetVariable();
    a.DefineFunction("f", {}, body);
    a.Push("o").GetVariable().With(inWith);
    a.Push("x").GetVariable().Trace();
    a.Push("o").GetVariable().Push("x").GetMember().Trace();
    // Defined inside the with, it keeps seeing o.
    A defineInWith;
    defineInWith.DefineFunction("g", {}, body);
    defineInWith.Push(0).Push("g").CallFunction().Pop();
    a.Push("o").GetVariable().With(defineInWith);
    a.Push("o").GetVariable().Push("x").GetMember().Trace();
    EXPECT_EQ(Run(a), "timeline\nwritten\no's\no's\nwritten\n");
}

TEST_F(FunctionsTest, AWithRangeKeepsItsObjectAlive) {
    // The with object is dropped by every variable while the body runs.
    A body;
    body.Push("o").Push(A::Undefined{}).SetVariable();
    body.Push("keep").Push(0.0).InitObject().SetVariable();  // allocate while o is held only by with
    body.Push("x").GetVariable().Trace();
    A a;
    a.Push("o").Push("x").Push("alive").Push(1).InitObject().SetVariable();
    a.Push("o").GetVariable().With(body);
    EXPECT_EQ(Run(a), "alive\n");
}

TEST_F(FunctionsTest, ApplyAndCall) {
    A body;
    body.Push("this").GetVariable().Push("n").GetMember().Push("a").GetVariable().Add2().Push("b").GetVariable().Add2().Return();
    A a;
    a.DefineFunction("f", {"a", "b"}, body);
    a.Push("o").Push("n").Push(100.0).Push(1).InitObject().SetVariable();
    a.Push(2.0).Push(1.0).Push(2).InitArray().Push("o").GetVariable();
    a.Push(2).Push("f").GetVariable().Push("apply").CallMethod().Trace();
    a.Push(20.0).Push(10.0).Push("o").GetVariable();
    a.Push(3).Push("f").GetVariable().Push("call").CallMethod().Trace();
    a.Push("x").Push("o").GetVariable();  // a second argument that is no array: no arguments
    a.Push(2).Push("f").GetVariable().Push("apply").CallMethod().Trace();
    EXPECT_EQ(Run(a), "103\n130\n100\n");
}

TEST_F(FunctionsTest, ArgumentsObjectOutlivesItsCall) {
    A body;
    body.Push("kept").Push("arguments").GetVariable().SetVariable();
    A a;
    a.DefineFunction("f", {}, body);
    a.Push("b").Push("a");
    CallF(a, "f", 2).Pop();
    a.Push("kept").GetVariable().Push(1).GetMember().Trace();
    EXPECT_EQ(Run(a), "b\n");
    A later;
    later.Push("kept").GetVariable().Push(0).GetMember().Trace();
    EXPECT_EQ(Run(later), "a\n");
}

// undefined.foo() ran the timeline's foo with the caller's this, and new undefined.Maker()
// constructed the timeline's Maker.
TEST_F(FunctionsTest, MethodsOfAMissingObjectAreMissing) {
    A foo, fooClass;
    foo.Push("timeline foo ran").Trace().Push("ran").Return();
    fooClass.Push("timeline Maker ran").Trace();
    A a;
    a.DefineFunction("foo", {}, foo);
    a.DefineFunction("Maker", {}, fooClass);
    for (A::Item missing : {A::Item(A::Undefined{}), A::Item(nullptr)}) {
        a.Push(2.0).Push(1.0).Push(2).Push({missing}).Push("foo").CallMethod().Trace();
        a.Push(2.0).Push(1.0).Push(2).Push({missing}).Push("").CallMethod().Trace();
        a.Push(2.0).Push(1.0).Push(2).Push({missing}).Push("Maker").NewMethod().Trace();
    }
    // A variable that was never set is missing too.
    a.Push(0).Push("unset").GetVariable().Push("foo").CallMethod().Trace();
    std::string expected;
    for (int i = 0; i < 7; ++i) expected += "undefined\n";
    EXPECT_EQ(Run(a), expected);
    EXPECT_EQ(player.GetContext().GetStack().GetTotalCount(), 0);
}

TEST_F(FunctionsTest, TheArgumentsObjectIsMadeWhenNamed) {
    // Broke when naming "arguments" after a local was defined replaced the locals.
    A local;
    local.Push("i").Push(7.0).DefineLocal();
    local.Push("arguments").GetVariable().Push(0).GetMember().Trace();
    local.Push("i").GetVariable().Trace();
    // DefineFunction2 without the preload flag: extra arguments count, but are not kept.
    A extras;
    extras.Push("arguments").GetVariable().Push("length").GetMember().Trace();
    extras.Push("arguments").GetVariable().Push(1).GetMember().Trace();
    // A parameter named "arguments" stands in its place.
    A shadow;
    shadow.Push("arguments").GetVariable().Trace();
    // The caller is the calling function.
    A inner;
    inner.Push("arguments").GetVariable().Push("caller").GetMember().Push("outer").GetVariable().StrictEquals().Trace();
    A outer;
    CallF(outer, "inner", 0).Pop();
    A a;
    a.DefineFunction("local", {}, local);
    a.DefineFunction2("extras", 2, 0, {{1, "p"}}, extras);
    a.DefineFunction("shadow", {"arguments"}, shadow);
    a.DefineFunction("inner", {}, inner);
    a.DefineFunction("outer", {}, outer);
    a.Push("first");
    CallF(a, "local", 1).Pop();
    a.Push("second").Push("first");
    CallF(a, "extras", 2).Pop();
    a.Push("mine");
    CallF(a, "shadow", 1).Pop();
    CallF(a, "outer", 0).Pop();
    EXPECT_EQ(Run(a), "first\n7\n2\nundefined\nmine\ntrue\n");
}

TEST_F(FunctionsTest, ParametersWithRegistersAreNotLocals) {
    // A parameter with a register lives in the register alone: its name finds the outer variable.
    A body;
    body.Push(A::Register{1}).Trace();
    body.Push("p").GetVariable().Trace();
    A a;
    a.Push("p").Push("outer").SetVariable();
    a.DefineFunction2("f", 2, 0, {{1, "p"}}, body);
    a.Push("argument");
    CallF(a, "f", 1).Pop();
    EXPECT_EQ(Run(a), "argument\nouter\n");
}

// Call scopes are reused: the registers of one call never show in the next, whatever
// the register counts of the two functions.
TEST_F(FunctionsTest, RegistersStartUndefinedInEveryCall) {
    A writes, reads;
    writes.Push(99.0).StoreRegister(1).Pop().Push("kept").StoreRegister(3).Pop();
    reads.Push(A::Register{1}).Trace().Push(A::Register{3}).Trace();
    A a;
    a.DefineFunction2("writes", 4, 0, {}, writes);
    a.DefineFunction2("readsFew", 2, 0, {}, reads);
    a.DefineFunction2("readsMany", 8, 0, {}, reads);
    const char* order[] = {"writes", "readsFew", "writes", "readsMany", "readsMany"};
    for (const char* name : order) CallF(a, name, 0).Pop();
    EXPECT_EQ(Run(a), "undefined\nundefined\nundefined\nundefined\nundefined\nundefined\n");
}

// A call clears at its end only the registers that it could have stored to; every way
// of storing to a register counts, also those that no StoreRegister of the body names
// and bytes reached inside another record. Each writer stores 42 (or an object) to
// register 3; the reader that runs next on the same reused scope must find it empty.
TEST_F(FunctionsTest, EveryWayOfStoringToARegisterIsClearedForTheNextCall) {
    // A Push of one number whose eight bytes are the records StoreRegister 3, Trace, End:
    // reached four bytes in (past the record's header and the entry's type).
    const std::vector<uint8_t> hiddenStore = {0x96, 0x09, 0x00, 0x06, 0x87, 0x01, 0x00, 0x03, 0x26, 0x00, 0x00, 0x00};
    auto traceRegister3 = [](A& b) { b.Push(A::Register{3}).TypeOf().Trace(); };
    struct Case {
        const char* what;
        int flags;
        std::vector<A::Parameter> parameters;
        std::function<void(A&)> body;
        const char* writerTraces;
    };
    const std::vector<Case> cases = {
        {"StoreRegister", 0, {}, [&](A& b) { traceRegister3(b.Push(42.0).StoreRegister(3).Pop()); }, "number"},
        {"a branch into a Push", 0, {}, [&](A& b) { b.Push(42.0).Record(0x99, {0x04, 0x00}).Raw(hiddenStore); }, "42"},
        {"the end of a skipped With inside a Push", 0, {},
         [&](A& b) { b.Push(42.0).Push(A::Undefined{}).Record(0x94, {0x04, 0x00}).Raw(hiddenStore); }, "42"},
        {"a catch register", 0, {},
         [&](A& b) {
             A tryBody, none;
             tryBody.Push(42.0).Throw();
             traceRegister3(b.Try(tryBody, true, "", none, false, none, 3));
         },
         "number"},
        {"a parameter", 0, {{3, "p"}}, traceRegister3, "number"},
        {"preloads", kPreloadThis | kPreloadArguments | kPreloadGlobal, {}, traceRegister3, "object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        A writes, reads;
        c.body(writes);
        reads.Push(A::Register{1}).TypeOf().Trace().Push(A::Register{2}).TypeOf().Trace();
        reads.Push(A::Register{3}).TypeOf().Trace();
        A a;
        a.DefineFunction2("writes", 4, uint16_t(c.flags), c.parameters, writes);
        a.DefineFunction2("reads", 4, 0, {}, reads);
        a.Push(42.0);
        CallF(a, "writes", 1).Pop();
        CallF(a, "reads", 0).Pop();
        EXPECT_EQ(Run(a), std::string(c.writerTraces) + "\nundefined\nundefined\nundefined\n");
    }
}

// The scan behind that: which registers a body can store to. A function defined in the
// body (whose closure keeps the call's scope from being reused) and a landing that the
// calls above cannot reach are checked on the scan itself.
TEST_F(FunctionsTest, RegisterStoreLimitCoversEveryRecordTheBodyCanReach) {
    const std::vector<uint8_t> hiddenStore = {0x96, 0x09, 0x00, 0x06, 0x87, 0x01, 0x00, 0x05, 0x26, 0x00, 0x00, 0x00};
    // DefineFunction2 "g" (no parameters, registers or flags) of a body of size bytes.
    auto defineG = [](A& b, uint8_t size) -> A& {
        return b.Record(0x8E, {'g', 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, size, 0x00});
    };
    struct Case {
        const char* what;
        std::function<void(A&)> body;
        int limit;
    };
    const std::vector<Case> cases = {
        {"nothing stored", [](A& b) { b.Push(A::Register{7}).Trace(); }, 0},
        {"the highest register named", [](A& b) { b.Push(1.0).StoreRegister(7).StoreRegister(0).Pop(); }, 8},
        {"a loop back to a record", [](A& b) { b.Label("top").Push(1.0).StoreRegister(2).If("top"); }, 3},
        {"a branch out of the body", [](A& b) { b.Push(1.0).StoreRegister(1).Record(0x99, {0x00, 0x40}); }, 2},
        {"a branch into a Push", [&](A& b) { b.Record(0x99, {0x04, 0x00}).Raw(hiddenStore); }, kAnyRegister},
        {"a With that skips into a Push", [&](A& b) { b.Push(A::Undefined{}).Record(0x94, {0x04, 0x00}).Raw(hiddenStore); },
         kAnyRegister},
        {"a function body that ends inside a Push", [&](A& b) { defineG(b, 4).Raw(hiddenStore); }, kAnyRegister},
        // The nested body's stores count too (a little more than needed, never less).
        {"a function body that ends at a record", [&](A& b) { defineG(b, 5).Raw({0x87, 0x01, 0x00, 0x09, 0x17}).Push(1.0).StoreRegister(2); }, 10},
        {"a Try", [](A& b) {
             A body, none;
             b.Try(body, true, "", none, false, none, 1);
         },
         kAnyRegister},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        A body;
        c.body(body);
        std::vector<uint8_t> bytes = body.Bytes();
        EXPECT_EQ(VQActionBodyRegisterStoreLimit(bytes.data(), int(bytes.size())), c.limit);
    }
}

namespace {
A Says(const std::string& text) {
    A body;
    body.TraceValue(text);
    return body;
}
}  // namespace

// A called name found among the caller's locals is kept from one call to the next: each
// case calls a name, changes something that bears on what the name means, and calls it
// again; the second call must see the change.
TEST_F(FunctionsTest, CallsByLocalNameSeeWhatChangesBetweenCalls) {
    struct Case {
        const char* what;
        const char* name;
        std::function<void(A&)> change;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"a with object that holds the name comes in front", "f",
         [](A& a) {
             A body;
             CallF(body, "f", 0).Pop();
             a.Push("o").GetVariable().With(body);
         },
         "local\nlocal\no.f\n"},
        {"the local is given another function", "f",
         [](A& a) {
             a.Push("f").DefineFunction("", {}, Says("other")).SetVariable();
             CallF(a, "f", 0).Pop();
         },
         "local\nlocal\nother\n"},
        {"the local is deleted and made again", "f",
         [](A& a) {
             a.Push("f").Delete2().Pop();
             a.DefineFunction("f", {}, Says("again"));
             CallF(a, "f", 0).Pop();
         },
         "local\nlocal\nagain\n"},
        {"a delete leaves the local", "f",
         [](A& a) {
             a.Push("f").Delete2().Pop();
             CallF(a, "f", 0).Pop();
         },
         "local\nlocal\nlocal\n"},
        {"a name written in another case", "F", [](A& a) { CallF(a, "F", 0).Pop(); }, "local\nlocal\nlocal\n"},
        {"a local named this is no function to call", "this", [](A&) {}, "undefined\nundefined\n"},
        {"a local named as a path: the path is followed", "o.f", [](A&) {}, "o.f\no.f\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        A run;
        run.Push(c.name).DefineFunction("", {}, Says("local")).DefineLocal();
        for (int i = 0; i < 2; ++i) {
            CallF(run, c.name, 0);
            if (std::string(c.name) == "this") run.Trace();
            else run.Pop();
        }
        c.change(run);
        A a;
        a.Push("o").Push(0).Push("Object").NewObject().SetVariable();
        a.Push("o").GetVariable().Push("f").DefineFunction("", {}, Says("o.f")).SetMember();
        a.DefineFunction("f", {}, Says("outer"));
        a.DefineFunction2("run", 4, 0, {}, run);
        CallF(a, "run", 0).Pop();
        EXPECT_EQ(Run(a), c.expected);
    }
}

// One call site, its name computed: a plain name is looked for among the locals, any
// other name the general way, whatever the site called before.
TEST_F(FunctionsTest, OneCallSiteTellsPlainNamesFromOthersForEachName) {
    A call;
    call.Push("f").DefineFunction("", {}, Says("local f")).DefineLocal();
    call.Push("o.f").DefineFunction("", {}, Says("local o.f")).DefineLocal();
    call.Push("_global").DefineFunction("", {}, Says("local _global")).DefineLocal();
    call.Push(0).Push("n").GetVariable().CallFunction().Pop();
    A a;
    a.Push("o").Push(0).Push("Object").NewObject().SetVariable();
    a.Push("o").GetVariable().Push("f").DefineFunction("", {}, Says("o.f")).SetMember();
    a.DefineFunction("call", {"n"}, call);
    for (const char* name : {"f", "o.f", "f", "f", "_global", "o.f", "f"}) {
        a.Push(name);
        CallF(a, "call", 1).Pop();
    }
    // _global is the global object, no function: nothing is called.
    EXPECT_EQ(Run(a), "local f\no.f\nlocal f\nlocal f\no.f\nlocal f\n");
}

// One call site in a loop, its computed name going between two locals of the same
// scope: each call finds the local of the name it has now, not the one found before.
TEST_F(FunctionsTest, OneCallSiteFindsTheLocalOfEachName) {
    A f;
    f.Push("f").Trace().Push("n").Push("g").SetVariable();
    A g;
    g.Push("g").Trace().Push("n").Push("f").SetVariable();
    A run;
    run.Push("f").DefineFunction("", {}, f).DefineLocal();
    run.Push("g").DefineFunction("", {}, g).DefineLocal();
    run.Push("n").Push("f").DefineLocal();
    run.Push(0).StoreRegister(1).Pop();
    run.Label("loop").Push(0).Push("n").GetVariable().CallFunction().Pop();
    run.Push(A::Register{1}).Increment().StoreRegister(1).Push(5).Less2().If("loop");
    A a;
    a.DefineFunction2("run", 4, 0, {}, run);
    CallF(a, "run", 0).Pop();
    EXPECT_EQ(Run(a), "f\ng\nf\ng\nf\n");
}

// A call by a local's name, whatever the local holds, and a function that drops or
// replaces the local that held it while it runs.
TEST_F(FunctionsTest, CallsByLocalNameOfEveryKindOfValue) {
    struct Case {
        const char* what;
        std::function<void(A&)> defineF;  // makes the local f
        const char* expected;
    };
    auto selfDropping = [](bool deletes) {
        A body;
        if (deletes) body.Push("f").Delete2().Pop();
        else body.Push("f").Push("replaced").SetVariable();
        body.Push("n").GetVariable().Push(1).Add2().Return();
        return body;
    };
    const std::vector<Case> cases = {
        {"a script function", [](A& a) { a.DefineFunction("f", {"n"}, Says("called")); }, "called\nundefined\n[type Function]\n"},
        {"a function that deletes its local", [&](A& a) { a.DefineFunction("f", {"n"}, selfDropping(true)); },
         "-1\nundefined\n"},
        {"a function that replaces its local", [&](A& a) { a.DefineFunction("f", {"n"}, selfDropping(false)); },
         "-1\nreplaced\n"},
        {"a native function",
         [](A& a) { a.Push("f").Push("Math").GetVariable().Push("abs").GetMember().DefineLocal(); },
         "2\n[type Function]\n"},
        {"a number", [](A& a) { a.Push("f").Push(4.0).DefineLocal(); }, "undefined\n4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        A run;
        c.defineF(run);
        run.Push(-2.0);
        CallF(run, "f", 1).Trace();
        run.Push("f").GetVariable().Trace();
        A a;
        a.DefineFunction2("run", 4, 0, {}, run);
        CallF(a, "run", 0).Pop();
        EXPECT_EQ(Run(a), c.expected);
    }
}

// A recursion deeper than the call scopes kept for reuse, whose calls end in every way a
// call scope can: held by a closure with locals of its own, held by a closure without
// any, or nothing holding it. Every closure sees its own call's local (or the outer one),
// and every call's registers start undefined.
TEST_F(FunctionsTest, RecursionEndsCallScopesThatLiveOnAndOnesThatGo) {
    A closure;
    closure.Push("v").GetVariable().Return();
    auto keepClosure = [&](A& body) {
        body.DefineFunction("", {}, closure).Push(1).Push("kept").GetVariable().Push("push").CallMethod().Pop();
    };
    A rec;  // rec(n), n in r1
    rec.Push(A::Register{2}).TypeOf().Push("undefined").Equals2().If("fresh");
    rec.Push("register kept").Trace();
    rec.Label("fresh");
    rec.Push(1.0).StoreRegister(2).Pop();
    rec.Push(A::Register{1}).Push(3).Modulo().Push(0).Equals2().Not().If("not0");
    rec.Push("v").Push(A::Register{1}).DefineLocal();
    keepClosure(rec);
    rec.Label("not0");
    rec.Push(A::Register{1}).Push(3).Modulo().Push(1).Equals2().Not().If("not1");
    keepClosure(rec);
    rec.Label("not1");
    rec.Push(0).Push(A::Register{1}).Less2().Not().If("end");
    rec.Push(A::Register{1}).Decrement();
    CallF(rec, "rec", 1).Pop();
    rec.Label("end");
    A a;
    a.Push("v").Push("outer").SetVariable();
    a.Push("kept").Push(0).Push("Array").NewObject().SetVariable();
    a.DefineFunction2("rec", 3, 0, {{1, "n"}}, rec);
    a.Push(99.0);
    CallF(a, "rec", 1).Pop();
    a.Push(0).StoreRegister(1).Pop();
    a.Label("loop");
    a.Push(A::Register{1}).Push("kept").GetVariable().Push("length").GetMember().Less2().Not().If("done");
    a.Push(0).Push("kept").GetVariable().Push(A::Register{1}).GetMember().Push("").CallMethod().Trace();
    a.Push(A::Register{1}).Increment().StoreRegister(1).Pop();
    a.Jump("loop");
    a.Label("done");
    std::string expected;
    for (int n = 99; n >= 0; --n) {
        if (n % 3 == 0) expected += std::to_string(n) + "\n";
        if (n % 3 == 1) expected += "outer\n";
    }
    EXPECT_EQ(Run(a), expected);
}

// A body that looks no name up runs its calls without "super" and "arguments"; every
// way a body can still name them must keep them. Each body is called as a method of an
// instance of C, with the arguments "super" and "arguments": super is then C, and the
// arguments object has two entries.
TEST_F(FunctionsTest, BodiesThatMayNameSuperOrArgumentsKeepThem) {
    struct Case {
        const char* what;
        std::function<void(A&)> body;  // leaves one value on the stack
        const char* expected;
    };
    auto superLength = [](A& b) { b.Push("length").GetMember(); };
    const std::vector<Case> cases = {
        {"super by its text", [](A& b) { b.Push("super").GetVariable().TypeOf(); }, "function"},
        {"arguments by its text", [&](A& b) { b.Push("arguments").GetVariable(); superLength(b); }, "2"},
        {"super by a computed text", [](A& b) { b.Push("sup").Push("er").StringAdd().GetVariable().TypeOf(); },
         "function"},
        {"super by a parameter's text", [](A& b) { b.Push(A::Register{1}).GetVariable().TypeOf(); }, "function"},
        {"arguments by a parameter's text", [&](A& b) { b.Push(A::Register{2}).GetVariable(); superLength(b); }, "2"},
        {"super from the constant pool",
         [](A& b) { b.ConstantPool({"super"}).Push(A::Pool{0}).GetVariable().TypeOf(); }, "function"},
        {"super by a branch onto the lookup",
         [](A& b) {
             b.Push("super").Jump("lookup").Push("plain").Label("lookup").GetVariable().TypeOf();
         },
         "function"},
        {"a call of a function named by a computed text",
         [](A& b) { b.Push(0).Push("sup").Push("er").StringAdd().CallFunction(); }, "C\nundefined"},
        {"a plain name and this: neither is needed",
         [](A& b) { b.Push("this").GetVariable().Push("tag").GetMember(); }, "instance"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        A body;
        c.body(body);
        body.Return();
        A a;
        a.Push("C").DefineFunction("", {}, Says("C")).SetVariable();
        a.Push("o").Push(0).Push("C").NewObject().SetVariable();
        a.Push("o").GetVariable().Push("tag").Push("instance").SetMember();
        a.Push("o").GetVariable().Push("m").DefineFunction2("", 3, 0, {{1, "first"}, {2, "second"}}, body).SetMember();
        a.Push("arguments").Push("super").Push(2).Push("o").GetVariable().Push("m").CallMethod().Trace();
        EXPECT_EQ(Run(a), std::string("C\n") + c.expected + "\n");
    }
}

// A recursive function whose body looks no name up but its own by a constant text.
TEST_F(FunctionsTest, RecursionOfABodyThatLooksNoNameUp) {
    A fib;  // fib(n), n in r1
    fib.Push(A::Register{1}).Push(2).Less2().Not().If("recurse");
    fib.Push(A::Register{1}).Return();
    fib.Label("recurse");
    fib.Push(A::Register{1}).Push(1).Subtract();
    CallF(fib, "fib", 1);
    fib.Push(A::Register{1}).Push(2).Subtract();
    CallF(fib, "fib", 1);
    fib.Add2().Return();
    A a;
    a.DefineFunction2("fib", 2, 0, {{1, "n"}}, fib);
    a.Push(15.0);
    CallF(a, "fib", 1).Trace();
    EXPECT_EQ(Run(a), "610\n");
}

// Every call has locals of its own (whose memory the next call may reuse): a function
// kept from the last call's locals is not the one this call holds.
TEST_F(FunctionsTest, CallsByLocalNameTakeEachCallsOwnLocals) {
    A g;
    g.Push("f").Push("h").GetVariable().DefineLocal();
    CallF(g, "f", 0).Pop();
    A a;
    a.DefineFunction("g", {"h"}, g);
    for (const char* text : {"one", "two", "three"}) {
        a.DefineFunction("", {}, Says(text));
        CallF(a, "g", 1).Pop();
    }
    EXPECT_EQ(Run(a), "one\ntwo\nthree\n");
}

// A function whose name was its only holder lets go of it while it runs, makes garbage
// and calls on: the running call keeps it, its constants and its parameters until it ends.
TEST_F(FunctionsTest, AFunctionThatDropsItsOwnNameRunsToItsEnd) {
    A body;  // f(n): f = null; new Object(); trace(g(n)); return n + " done"
    body.Push("f").Push(nullptr).SetVariable();
    body.Push(0).Push("Object").NewObject().Pop();
    body.Push("n").GetVariable();
    CallF(body, "g", 1).Trace();
    body.Push("n").GetVariable().Push(" done").Add2().Return();
    A times;
    times.Push(A::Register{1}).Push(10.0).Multiply().Return();
    A a;
    a.DefineFunction2("g", 2, 0, {{1, "m"}}, times);
    a.DefineFunction("f", {"n"}, body);
    a.Push(2.0);
    CallF(a, "f", 1).Trace();
    a.Push("f").GetVariable().Trace();
    EXPECT_EQ(Run(a), "20\n2 done\nnull\n");
}
