// The global constants and functions, setInterval's timer records, and ASBroadcaster.

#include "script/tests/script_test_support.h"

#include "script/builtins/VQRenderActionArray.h"
#include "script/builtins/VQRenderActionGlobal.h"
#include "script/player/VQActionInterval.h"

namespace {
// Pushes the values last to first, so the first argument ends on top of the stack where a call
// looks for it: {"x", 1.0} pushes 1.0, then "x". The argument count is not pushed here. A caller
// may therefore push one more value in front, which then becomes the first argument, before it
// pushes the count itself.
A& PushArguments(A& a, const std::vector<A::Item>& arguments) {
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) a.Push({*it});
    return a;
}
}  // namespace

class GlobalsTest : public ScriptTest {};

TEST_F(GlobalsTest, Functions) {
    // A named undefined value, so that the clearInterval row can pass undefined as a real
    // argument. That is a different case from the rows with an empty list, which pass no argument
    // at all.
    A::Undefined u;
    struct Case {
        const char* function;
        std::vector<A::Item> arguments;
        const char* want;
    } cases[] = {
        {"parseInt", {"0x1F"}, "31"},  // read as 0 without a radix
        {"parseInt", {" -0X1f"}, "-31"},
        {"parseInt", {"010"}, "10"},   // a leading 0 alone stays decimal
        {"parseInt", {"0x1F", 16.0}, "31"},
        {"parseInt", {"1F", 16.0}, "31"},
        {"parseInt", {"z"}, "NaN"},
        {"parseInt", {12.9}, "12"},
        {"parseInt", {"  -42abc"}, "-42"},
        {"parseInt", {"017", 0.0}, "15"},
        {"parseInt", {"0x10", 0.0}, "16"},
        {"parseInt", {"99999999999"}, "2147483647"},
        {"parseInt", {"-99999999999"}, "-2147483648"},
        {"parseInt", {true}, "NaN"},
        {"parseInt", {}, "NaN"},
        {"parseFloat", {"  3.5abc"}, "3.5"},
        {"parseFloat", {"abc"}, "NaN"},
        {"parseFloat", {true}, "NaN"},
        {"parseFloat", {"-1e3x"}, "-1000"},
        {"parseFloat", {int32_t(7)}, "7"},
        {"parseFloat", {}, "NaN"},
        {"isNaN", {"abc"}, "true"},
        {"isNaN", {5.0}, "false"},
        {"isNaN", {}, "false"},
        {"isfinite", {5.0}, "true"},
        {"isfinite", {"abc"}, "false"},
        {"isfinite", {}, "false"},
        {"Boolean", {"x"}, "true"},
        {"Boolean", {0.0}, "false"},
        {"Boolean", {}, "undefined"},
        {"fscommand", {"quit", "x"}, "undefined"},
        {"getVersion", {}, "WIN 8,00,00,00"},
        {"updateAfterEvent", {}, "undefined"},
        {"clearInterval", {u}, "undefined"},
    };
    // Each row runs in a program of its own. The count comes from the row's list, so an empty list
    // calls the function with zero arguments.
    for (const Case& c : cases) {
        A a;
        CallF(PushArguments(a, c.arguments), c.function, int(c.arguments.size())).Trace();
        EXPECT_EQ(Run(a), std::string(c.want) + "\n") << c.function;
    }
    // The constants; isfinite sees the infinities.
    A constants;
    // "-Infinity" is looked up as a variable with that whole name; no negation takes place.
    for (const char* name : {"NaN", "Infinity", "-Infinity"}) constants.Push(name).GetVariable().Trace();
    // The value that GetVariable leaves on the stack serves as the argument, so CallF only needs
    // the count 1.
    CallF(constants.Push("Infinity").GetVariable(), "isfinite", 1).Trace();
    CallF(constants.Push("-Infinity").GetVariable(), "isfinite", 1).Trace();
    CallF(constants.Push("NaN").GetVariable(), "isNaN", 1).Trace();
    // Date as a plain function: the current time as text.
    CallF(constants.Push(1.0), "Date", 1).TypeOf().Trace();
    // The global toString gives the empty text.
    constants.Push(1.0).Push(1).Push("_global").GetVariable().Push("toString").CallMethod().Trace();
    EXPECT_EQ(Run(constants), "NaN\nInfinity\n-Infinity\nfalse\nfalse\ntrue\nstring\n\n");
}

TEST_F(GlobalsTest, GlobalMembersAreHiddenAndReadOnly) {
    A a;
    // SetMember takes object, name and value in the order they are pushed. The assignment must
    // have no effect: the next read still gives NaN and not 5.
    a.Push("_global").GetVariable().Push("NaN").Push(5.0).SetMember();
    a.Push("_global").GetVariable().Push("NaN").GetMember().Trace();
    // Boolean and Date are the global functions and carry the classes' prototypes.
    a.Push("Date").GetVariable().Push("prototype").GetMember().Push("getTime").GetMember().TypeOf().Trace();
    a.Push("Boolean").GetVariable().Push("prototype").GetMember().TypeOf().Trace();
    // Enumerate2 leaves a null below the names, and that null ends the loop. StoreRegister copies
    // the top value without removing it, since Equals2 then uses up the value on the stack and the
    // name is needed again for Trace.
    a.Push("_global").GetVariable().Enumerate2();
    a.Label("loop").StoreRegister(0).Push(nullptr).Equals2().If("done");
    a.Push(A::Register{0}).Trace().Jump("loop");
    a.Label("done");
    std::string traced = Run(a);
    // The three fixed lines take 4 + 9 + 7 = 20 characters. What follows them are the enumerated
    // names, whose number and order are left open.
    EXPECT_EQ(traced.substr(0, 20), "NaN\nfunction\nobject\n");
    for (const char* name : {"NaN", "Infinity", "ASSetPropFlags", "Boolean", "clearInterval", "Date", "fscommand",
                             "getVersion", "isfinite", "isNaN", "parseFloat", "parseInt", "setInterval", "toString",
                             "updateAfterEvent"}) {
        // The line breaks on both sides make this a match of a whole line, so "NaN" is not found
        // inside "isNaN".
        std::string line = std::string(1, '\n').append(name).append(1, '\n');
        // The search starts at 19, the line break that ends "object", because the first enumerated
        // name needs it as its leading break. Starting at 20 would overlook that name.
        EXPECT_EQ(traced.find(line, 19), std::string::npos) << name << " is enumerated";
    }
}

TEST_F(GlobalsTest, ASSetPropFlags) {
    A a;
    a.Push("o").Push("x").Push(1.0).Push("y").Push(2.0).Push(2).InitObject().SetVariable();
    // Holds the last two arguments. The object is pushed after them and so becomes the first of
    // the three.
    PushArguments(a, {"x", 1.0});
    a.Push("o").GetVariable().Push(3);  // ASSetPropFlags(o, "x", 1)
    a.Push("ASSetPropFlags").CallFunction().Trace();
    // Flag 1 hides x, so the loop traces only y. The member itself stays: reading x afterwards
    // still gives 1.
    a.Push("o").GetVariable().Enumerate2();
    a.Label("loop").StoreRegister(0).Push(nullptr).Equals2().If("done");
    a.Push(A::Register{0}).Trace().Jump("loop");
    a.Label("done");
    a.Push("o").GetVariable().Push("x").GetMember().Trace();
    // Flag 2, read-only, keeps the value from being replaced.
    PushArguments(a, {"y", 2.0});
    a.Push("o").GetVariable().Push(3);
    a.Push("ASSetPropFlags").CallFunction().Pop();
    // This write of 9 has to be dropped, so the last traced line is y's old value 2.
    a.Push("o").GetVariable().Push("y").Push(9.0).SetMember();
    a.Push("o").GetVariable().Push("y").GetMember().Trace();
    EXPECT_EQ(Run(a), "undefined\ny\n1\n2\n");
}

// Null and "a,b" named no member, so for..in listed every method of a compiled class.
TEST_F(GlobalsTest, ASSetPropFlagsTakesNullAsEveryMemberAndAListAsSeveral) {
    struct Case {
        A::Item names;
        const char* enumerated;
    } cases[] = {
        {nullptr, ""},
        {"x,z", "y\n"},
        {"z,,nothing,x", "y\n"},
        {"x", "y\nz\n"},
        {"x,y,z", ""},
    };
    for (const Case& c : cases) {
        // Adds the row's index to a failure message. The subtraction works only because c is a
        // reference into the array; a copy would have an unrelated address.
        SCOPED_TRACE(&c - cases);
        A a;
        a.Push("o").Push("x").Push(1.0).Push("y").Push(2.0).Push("z").Push(3.0).Push(3).InitObject().SetVariable();
        PushArguments(a, {c.names, 1.0});
        a.Push("o").GetVariable().Push(3).Push("ASSetPropFlags").CallFunction().Pop();
        a.Push("o").GetVariable().Enumerate2();
        a.Label("loop").StoreRegister(0).Push(nullptr).Equals2().If("done");
        a.Push(A::Register{0}).Trace().Jump("loop");
        a.Label("done");
        EXPECT_EQ(Run(a), c.enumerated);
    }
}

// Registers timers from script, then inspects the records in the player. The callback's "tick" is
// absent from the expected text, since setInterval only stores the function and these programs
// never let a timer fall due.
TEST_F(GlobalsTest, SetIntervalFillsATimerRecord) {
    A body;
    body.Push("tick").Trace();
    A a;
    a.DefineFunction("f", {}, body);
    // id = setInterval(f, 100, "a", 2)
    a.Push("id1").Push(2.0).Push("a").Push(100.0).Push("f").GetVariable().Push(4).Push("setInterval").CallFunction().SetVariable();
    // setInterval(o, "tick", 50) with o.tick a function
    a.Push("o").Push("tick").Push("f").GetVariable().Push(1).InitObject().SetVariable();
    // The form with an object: object, method name, period. Here the period is the third argument,
    // where the form with a function has it second.
    a.Push("id2").Push(50.0).Push("tick").Push("o").GetVariable().Push(3).Push("setInterval").CallFunction().SetVariable();
    // setInterval(o, "missing", 50) answers -1 and leaves no record
    a.Push(50.0).Push("missing").Push("o").GetVariable().Push(3).Push("setInterval").CallFunction().Trace();
    // too few arguments: no result
    a.Push("f").GetVariable().Push(1).Push("setInterval").CallFunction().Trace();
    a.Push("id1").GetVariable().Trace();
    a.Push("id2").GetVariable().Trace();
    a.Push("id1").GetVariable().Push(1).Push("clearInterval").CallFunction().Pop();
    // Ids are never reused: the record that answered -1 took id 3 and is gone.
    a.Push(10.0).Push("f").GetVariable().Push(2).Push("setInterval").CallFunction().Trace();
    EXPECT_EQ(Run(a), "-1\nundefined\n1\n2\n4\n");

    const auto& intervals = player.GetIntervals();
    // Three records remain: 1, 2 and 4. Number 1 is still among them although it was cleared,
    // because clearInterval only marks a record and PurgeClearedIntervals removes it later.
    ASSERT_EQ(intervals.size(), 3u);
    VQActionInterval* first = player.FindInterval(1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->m_cleared);
    EXPECT_EQ(first->m_period, 100);
    EXPECT_TRUE(first->m_function.Dereference()->IsFunction());
    // Only an upper bound is checked, as the due time may lie at most one period of 100 after the
    // player's present time.
    EXPECT_EQ(first->m_dueTime - player.GetTime() <= 100, true);
    // The arguments after the period are kept as a script array in their call order: "a" at 0 and
    // 2 at 1.
    VQRenderActionArray* arguments = VQRenderActionArray::From(&first->m_arguments);
    ASSERT_NE(arguments, nullptr);
    ASSERT_EQ(arguments->GetCount(), 2);
    EXPECT_EQ(arguments->GetValueAt(0).ToText().ToUtf8(), "a");
    EXPECT_EQ(arguments->GetValueAt(1).ToNumber(), 2);
    EXPECT_NE(first->m_clip.Dereference(), nullptr);
    EXPECT_TRUE(first->m_clip.IsReference());  // the timeline the function was defined in

    VQActionInterval* second = player.FindInterval(2);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->m_cleared);
    EXPECT_EQ(second->m_period, 50);
    // The object form records o as well, so that the method can be called on it.
    EXPECT_TRUE(second->m_object.IsReference());
    EXPECT_EQ(player.FindInterval(3), nullptr);
    player.PurgeClearedIntervals();
    EXPECT_EQ(player.FindInterval(1), nullptr);
    // The reference taken above shows the live list, which now holds the records 2 and 4.
    EXPECT_EQ(intervals.size(), 2u);
}

// The same program runs twice and only m_eventState differs. At 0 the call changes nothing. At 1
// it adds the bit 2, and 1 + 2 gives 3.
TEST_F(GlobalsTest, UpdateAfterEventAsksForARedrawOnlyInsideAnEvent) {
    A a;
    CallF(a, "updateAfterEvent", 0).Pop();
    Run(a);
    EXPECT_EQ(player.m_eventState, 0u);
    player.m_eventState = 1;
    Run(a);
    EXPECT_EQ(player.m_eventState, 3u);
    player.m_eventState = 0;
}

// Of the root's variables, those that hold an object or an array are removed, while numbers and
// strings stay. The first program has to run before the native call, so that the variables exist
// by then; a second program reads them back.
TEST_F(GlobalsTest, RemoveHeapReferenceMembers) {
    A a;
    a.Push("keep").Push(1.0).SetVariable();
    a.Push("first").Push(0).InitObject().SetVariable();
    a.Push("text").Push("t").SetVariable();
    a.Push("last").Push(0).InitArray().SetVariable();
    Run(a);
    VQRenderActionGlobal::RemoveHeapReferenceMembers(player.GetRoot());
    A b;
    for (const char* name : {"keep", "first", "text", "last"}) b.Push(name).GetVariable().Trace();
    EXPECT_EQ(Run(b), "1\nundefined\nt\nundefined\n");
}

// The helpers append steps to a program and run nothing. Programs built on Listeners() share the
// names b, l1 and l2, on which the other helpers rely.
class BroadcasterTest : public ScriptTest {
protected:
    // b = {}; ASBroadcaster.initialize(b); listeners l1 and l2 with onEvent(x) that trace
    // their name and x.
    A Listeners() {
        A a;
        a.Push("b").Push(0).InitObject().SetVariable();
        a.Push("b").GetVariable().Push(1).Push("ASBroadcaster").GetVariable().Push("initialize").CallMethod().Pop();
        for (const char* name : {"l1", "l2"}) {
            A body;
            // Joins the listener's name and x as text, so l1 called with "!" traces "l1!" and l2
            // called with 7 traces "l27".
            body.Push(name).Push("x").GetVariable().Add2().Trace();
            // Traces true when the handler runs with the listener itself as this, so each call of
            // a listener gives two lines.
            body.Push("this").GetVariable().Push(name).GetVariable().StrictEquals().Trace();
            a.Push(name).Push("onEvent").DefineFunction("", {"x"}, body).Push(1).InitObject().SetVariable();
        }
        return a;
    }
    static A& Broadcaster(A& a, const char* method, std::vector<A::Item> arguments) {
        PushArguments(a, arguments);
        return CallM(a, "b", method, int(arguments.size()));
    }
    // Leaves the result of addListener on the stack. The caller has to trace or pop it.
    static A& AddListener(A& a, const char* name) {
        a.Push(name).GetVariable();
        return CallM(a, "b", "addListener", 1);
    }
};

// Adding l1 again answers true but neither lengthens the list nor moves l1: the length stays 2 and
// l2 is still called first. If l1 were moved to the end, it would be called before l2.
TEST_F(BroadcasterTest, ListenersAreCalledLastAddedFirst) {
    A a = Listeners();
    AddListener(a, "l1").Trace();
    AddListener(a, "l2").Trace();
    AddListener(a, "l1").Trace();  // already listed
    a.Push("b").GetVariable().Push("_listeners").GetMember().Push("length").GetMember().Trace();
    // The first argument names the handler and the rest are passed to it. The broadcast itself
    // gives undefined, whether or not a listener has such a handler.
    Broadcaster(a, "broadcastMessage", {"onEvent", "!"}).Trace();
    Broadcaster(a, "broadcastMessage", {"missing"}).Trace();
    a.Push("l1").GetVariable();
    CallM(a, "b", "removeListener", 1).Trace();
    a.Push("l1").GetVariable();
    CallM(a, "b", "removeListener", 1).Trace();
    Broadcaster(a, "broadcastMessage", {"onEvent", 7.0}).Pop();
    EXPECT_EQ(Run(a), "true\ntrue\ntrue\n2\nl2!\ntrue\nl1!\ntrue\nundefined\nundefined\ntrue\nfalse\nl27\ntrue\n");
}

TEST_F(BroadcasterTest, WithoutAListenerList) {
    A a = Listeners();
    // The methods copied to an object that was not initialised.
    a.Push("o").Push(0).InitObject().SetVariable();
    // Only the method is copied, so o has no _listeners and addListener answers false. The call on
    // b without an argument is false for another reason: the list exists, but there is nothing to
    // add.
    a.Push("o").GetVariable().Push("add").Push("b").GetVariable().Push("addListener").GetMember().SetMember();
    a.Push("l1").GetVariable();
    CallM(a, "o", "add", 1).Trace();
    CallM(a, "b", "addListener", 0).Trace();
    // The list is hidden from enumeration, the three methods are not (the last set comes first).
    a.Push("b").GetVariable().Enumerate2();
    a.Label("loop").StoreRegister(0).Push(nullptr).Equals2().If("done");
    a.Push(A::Register{0}).Trace().Jump("loop");
    a.Label("done");
    EXPECT_EQ(Run(a), "false\nfalse\nbroadcastMessage\nremoveListener\naddListener\n");
}

// The last added is called first, so l2 runs while l1 is still waiting. The removal takes effect
// at once, as the length of 1 shows, yet the running broadcast still reaches l1 and calls it once.
TEST_F(BroadcasterTest, AListenerRemovedDuringABroadcastIsStillCalledOnce) {
    A a = Listeners();
    AddListener(a, "l1").Pop();
    AddListener(a, "l2").Pop();
    // l2.onEvent removes l1 and then traces.
    A body;
    body.Push("l1").GetVariable();
    CallM(body, "b", "removeListener", 1).Pop();
    body.Push("l2 removed l1").Trace();
    // Replaces the handler that Listeners() gave l2; l1 keeps its own and traces "l1?" and true.
    a.Push("l2").GetVariable().Push("onEvent").DefineFunction("", {"x"}, body).SetMember();
    Broadcaster(a, "broadcastMessage", {"onEvent", "?"}).Pop();
    a.Push("b").GetVariable().Push("_listeners").GetMember().Push("length").GetMember().Trace();
    EXPECT_EQ(Run(a), "l2 removed l1\nl1?\ntrue\n1\n");
}
