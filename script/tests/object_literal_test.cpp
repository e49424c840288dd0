// Object literals and the kept class of the global Object: a literal made after the
// class, its prototype or the global object changed gives what the general path gives.

#include <string>

#include "script/tests/script_steps.h"

namespace {
using namespace steps;

// variable = {x: 1}
A& Literal(A& a, const char* variable) { return a.Push(variable).Push("x").Push(1).Push(1).InitObject().SetVariable(); }

// Traces o.x, whether o's __proto__ is Object.prototype and whether its constructor is Object.
A& TraceLiteral(A& a) {
    Get(a, "o.x").Trace();
    Get(a, "o.__proto__");
    Get(a, "Object.prototype");
    a.Op(0x66).Trace();
    Get(a, "o.constructor");
    Get(a, "Object");
    return a.Op(0x66).Trace();
}

// Object.prototype.addProperty(name, getter, setter) with a setter that traces "set " + v.
A& AddTracingSetter(A& a, const char* holder, const char* name) {
    A setter, getter;
    setter.Push("set ").Push("v").GetVariable().Add2().Trace();
    getter.Push("got").Return();
    a.DefineFunction("", {"v"}, setter);
    a.DefineFunction("", {}, getter);
    a.Push(name).Push(3);
    Get(a, holder);
    return a.Push("addProperty").CallMethod().Pop();
}

class ObjectLiteralTest : public ScriptTest {};

struct LiteralCase {
    const char* name;
    void (*change)(A& a);  // run between a first literal and the one traced
    const char* expected;
};

const LiteralCase kCases[] = {
    {"unchanged", [](A&) {}, "1\ntrue\ntrue\n"},
    // A new class in place of Object: its prototype and itself as the constructor.
    {"ObjectReplaced",
     [](A& a) {
         a.Push("G").DefineFunction("", {}, A()).SetVariable();
         Set(a, "G.prototype.p", 7.0);
         a.Push("_global").GetVariable().Push("Object").Push("G").GetVariable().SetMember();
         a.Push("o").Push(0).InitObject().SetVariable();
         Get(a, "o.p").Trace();
     },
     "7\n1\ntrue\ntrue\n"},
    {"PrototypeReplaced",
     [](A& a) {
         a.Push("q").Push("q").Push(3).Push(1).InitObject().SetVariable();
         Set(a, "Object.prototype", "$q");
         a.Push("o").Push(0).InitObject().SetVariable();
         Get(a, "o.q").Trace();
     },
     "3\n1\ntrue\ntrue\n"},
    // The setter of an accessor named "constructor" runs for the literal's own constructor.
    // (o.constructor then reads the getter.)
    {"ConstructorSetterOnPrototype", [](A& a) { AddTracingSetter(a, "Object.prototype", "constructor"); },
     "set [type Function]\n1\ntrue\nfalse\n"},
    // The same one step further up the chain.
    {"ConstructorSetterAboveThePrototype",
     [](A& a) {
         a.Push("up").Push(0).InitObject().SetVariable();
         AddTracingSetter(a, "up", "constructor");
         Set(a, "Object.prototype.__proto__", "$up");
     },
     "set [type Function]\n1\ntrue\ntrue\n"},
    // Deleted: no literal at all; put back under a new record: literals again.
    // Deleted and put back under a new record: the first record is gone.
    {"ObjectDeletedAndPutBack",
     [](A& a) {
         a.Push("O").Push("Object").GetVariable().SetVariable();
         a.Push("_global").GetVariable().Push("Object").Delete().Pop();
         a.Push("_global").GetVariable().Push("Object").Push("O").GetVariable().SetMember();
     },
     "1\ntrue\ntrue\n"},
};

TEST_F(ObjectLiteralTest, ALiteralFollowsChangesToTheObjectClass) {
    for (const LiteralCase& c : kCases) {
        VQTestPlayer fresh;
        A a;
        Literal(a, "first");
        c.change(a);
        Literal(a, "o");
        TraceLiteral(a);
        fresh.GetTraces().traces.clear();
        fresh.Run(a.Bytes());
        EXPECT_EQ(fresh.GetTraces().Text(), c.expected) << c.name;
        EXPECT_TRUE(fresh.GetTraces().reports.empty()) << c.name;
    }
}

// Each player has its own global object and its own Object.
TEST_F(ObjectLiteralTest, LiteralsOfTwoPlayersTakeTheirOwnObjectClass) {
    VQTestPlayer other;  // receives the traces of both from now on
    A a;
    Literal(a, "o");
    TraceLiteral(a);
    for (int round = 0; round < 2; ++round) {
        for (VQTestPlayer* p : {&player, &other}) {
            other.GetTraces().traces.clear();
            p->Run(a.Bytes());
            EXPECT_EQ(other.GetTraces().Text(), "1\ntrue\ntrue\n") << round;
        }
    }
}
}  // namespace
