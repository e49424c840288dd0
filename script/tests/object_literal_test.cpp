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
    // The same one step further up the chain (which ends at up: a chain that loops
    // back to Object.prototype would stop the script at the first write through it).
    {"ConstructorSetterAboveThePrototype",
     [](A& a) {
         a.Push("up").Push(0).InitObject().SetVariable();
         AddTracingSetter(a, "up", "constructor");
         a.Push("up").GetVariable().Push("__proto__").Push(A::Undefined{}).SetMember();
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
// The members a literal leaves: its pairs are written last pair first (the members come
// in that order), each by the rule of a member write, so a repeated name (in any case)
// keeps the first pair's value, a "constructor" or "__proto__" pair overwrites the hidden
// member and shows it, and a name that is no text or number is passed over. A number
// name stays a number (the text "2" does not find it).
struct LiteralMembersCase {
    const char* name;
    std::vector<Arg> pairs;  // name, value, name, value ... in the order pushed
    const char* reads;       // dotted reads of o traced after the enumeration, "|" apart
    const char* expected;
};

const LiteralMembersCase kLiteralMemberCases[] = {
    {"plain", {"x", 1}, "x", "x=1;\n1\n"},
    {"kinds", {"a", 1.5, "b", "s", "c", true, "d", nullptr, "e", A::Undefined{}}, "b|e",
     "e=;d=null;c=true;b=s;a=1.5;\ns\nundefined\n"},
    {"repeated", {"x", 1, "x", 2}, "x", "x=1;\n1\n"},
    {"repeatedInOtherCase", {"X", 1, "x", 2}, "x|X", "x=1;\n1\n1\n"},
    {"constructorPair", {"constructor", 5, "y", 6}, "constructor", "constructor=5;y=6;\n5\n"},
    {"protoPair", {"__proto__", "$p", "y", 6}, "q|y", "__proto__=[object Object];y=6;\n3\n6\n"},
    {"numberNames", {"1", "a", 2.0, "b"}, "1|2", "2=b;1=a;\na\nb\n"},
    {"objectValue", {"k", "$p", "n", 0}, "k.q", "n=0;k=[object Object];\n3\n"},
    {"objectName", {"$p", 1, "y", 2}, "y", "y=2;\n2\n"},
    {"manyPairs",
     {"a", 1, "b", 2, "c", 3, "d", 4, "e", 5, "f", 6, "g", 7, "h", 8, "i", 9, "j", 10, "a", 11},
     "a|j",
     "a=1;j=10;i=9;h=8;g=7;f=6;e=5;d=4;c=3;b=2;\n1\n10\n"},
};

TEST_F(ObjectLiteralTest, ALiteralWritesItsPairsByTheMemberRule) {
    for (const LiteralMembersCase& c : kLiteralMemberCases) {
        A a;
        a.Push("p").Push("q").Push(3).Push(1).InitObject().SetVariable();
        a.Push("o");
        for (const Arg& item : c.pairs) PushArg(a, item);
        a.Push(int32_t(c.pairs.size() / 2)).InitObject().SetVariable();
        // The visible own members as "name=value;", in the order they were made.
        a.Push("o").GetVariable().Enumerate2();
        a.Push("list").Push("").SetVariable();
        a.Label("loop").StoreRegister(0).Push(nullptr).Equals2().If("done");
        a.Push("list").Push(A::Register{0}).Push("=").Add2();
        a.Push("o").GetVariable().Push(A::Register{0}).GetMember().Add2();
        a.Push(";").Add2().Push("list").GetVariable().Add2().SetVariable().Jump("loop");
        a.Label("done").Push("list").GetVariable().Trace();
        std::string reads = c.reads;
        for (size_t start = 0; start <= reads.size();) {
            size_t bar = reads.find('|', start);
            if (bar == std::string::npos) bar = reads.size();
            Get(a, "o." + reads.substr(start, bar - start)).Trace();
            start = bar + 1;
        }
        std::string traced = Run(a);
        EXPECT_EQ(traced, c.expected) << c.name;
        EXPECT_TRUE(Reports().empty()) << c.name;
    }
}
// A literal that names more pairs than the stack holds, up to the largest count: it
// takes what is there and the script runs on.
TEST_F(ObjectLiteralTest, ALiteralCountBeyondTheStackTakesWhatIsThere) {
    for (double count : {3.0, 1073741824.0, 2147483647.0, 1e10}) {
        A a;
        a.Push("x").Push(1).Push(count).InitObject().Pop();
        a.Push("after").Trace();
        EXPECT_EQ(Run(a), "after\n") << count;
    }
}
}  // namespace
