// Method calls that find their method on a prototype, again and again, while the
// prototype, the instance and the classes change between the calls.

#include <string>
#include <vector>

#include "script/exec/VQActionEngine.h"
#include "script/tests/script_steps.h"
#include "script/value/VQRenderActionVariable.h"

namespace {
using namespace steps;

class PrototypeMemberCacheTest : public ScriptTest {};

// "K7": the prefix with the number appended (GCC 12 at -O2 takes the number's string
// with the prefix inserted before it for an overlapping copy).
std::string Numbered(const char* prefix, int number) {
    std::string text = prefix;
    text += std::to_string(number);
    return text;
}

// holder.name = function () { trace(text) }
A& TracingMethod(A& a, const std::string& holder, const char* name, const char* text) {
    A body;
    body.Push(text).Trace();
    Get(a, holder).Push(name).DefineFunction("", {}, body).SetMember();
    return a;
}

// A class C with C.prototype.m tracing "C.m", and an instance o.
A& ClassWithMethod(A& a, const char* className, const char* instance) {
    a.Push(className).DefineFunction("", {}, A()).SetVariable();
    TracingMethod(a, std::string(className) + ".prototype", "m", (std::string(className) + ".m").c_str());
    return a.Push(instance).Push(0).Push(className).NewObject().SetVariable();
}

A& CallM(A& a, const char* instance, const char* method = "m") {
    return a.Push(0).Push(instance).GetVariable().Push(method).CallMethod().Pop();
}

struct CacheCase {
    const char* name;
    void (*change)(A& a);  // between two calls of o.m()
    const char* expected;
};

const CacheCase kCacheCases[] = {
    {"unchanged", [](A&) {}, "C.m\nC.m\n"},
    {"MethodReplaced", [](A& a) { TracingMethod(a, "C.prototype", "m", "new m"); }, "C.m\nnew m\n"},
    // Deleted, then the name is looked up further (Object's prototype has no m).
    {"MethodDeleted", [](A& a) { Get(a, "C.prototype").Push("m").Delete().Pop(); }, "C.m\n"},
    {"MethodDeletedAndAddedAgain",
     [](A& a) {
         Get(a, "C.prototype").Push("m").Delete().Pop();
         CallM(a, "o");
         TracingMethod(a, "C.prototype", "M", "again");
     },
     "C.m\nagain\n"},
    // A member added before the method's record cannot come first: it comes last.
    {"SameNameInOtherCaseAdded", [](A& a) { TracingMethod(a, "C.prototype", "M", "upper"); }, "C.m\nupper\n"},
    {"OwnMemberShadows", [](A& a) { TracingMethod(a, "o", "m", "own"); }, "C.m\nown\n"},
    {"PrototypeSwapped",
     [](A& a) {
         ClassWithMethod(a, "D", "unused");
         Set(a, "o.__proto__", "$D.prototype");
     },
     "C.m\nD.m\n"},
    // The class and its prototype go; a new one takes their place (often their memory).
    {"ClassReplaced",
     [](A& a) {
         a.Push("C").Push(A::Undefined{}).SetVariable();
         a.Push("o").Push(A::Undefined{}).SetVariable();
         ClassWithMethod(a, "C", "o");
     },
     "C.m\nC.m\n"},
};

TEST_F(PrototypeMemberCacheTest, ACallFindsTheMethodThePrototypeHoldsNow) {
    for (const CacheCase& c : kCacheCases) {
        VQTestPlayer fresh;
        A a;
        ClassWithMethod(a, "C", "o");
        CallM(a, "o");
        c.change(a);
        CallM(a, "o");
        fresh.GetTraces().traces.clear();
        fresh.Run(a.Bytes());
        EXPECT_EQ(fresh.GetTraces().Text(), c.expected) << c.name;
        EXPECT_TRUE(fresh.GetTraces().reports.empty()) << c.name;
    }
}

TEST_F(PrototypeMemberCacheTest, ManyClassesAndNamesInTurn) {
    // More class and name pairs than places in the cache, called in turn twice.
    A a;
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        std::string c = Numbered("K", i);
        a.Push(c.c_str()).DefineFunction("", {}, A()).SetVariable();
        for (const char* name : {"f", "g", "h", "k", "m", "n", "p", "q"}) {
            std::string text = c + "." + name;
            TracingMethod(a, c + ".prototype", name, text.c_str());
        }
        a.Push(("i" + c).c_str()).Push(0).Push(c.c_str()).NewObject().SetVariable();
    }
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 40; ++i) {
            std::string instance = Numbered("iK", i);
            for (const char* name : {"f", "g", "h", "k", "m", "n", "p", "q"}) {
                CallM(a, instance.c_str(), name);
                expected += Numbered("K", i) + "." + name + "\n";
            }
        }
    }
    EXPECT_EQ(Run(a), expected);
}
// A function value tracing text.
A& PushTracingFunction(A& a, const char* text) {
    A body;
    body.Push(text).Trace();
    return a.DefineFunction("", {}, body);
}

// trace(instance.method()) with one argument, 7.
A& TraceCallResult(A& a, const char* instance, const char* method) {
    a.Push(7).Push(1).Push(instance).GetVariable().Push(method).CallMethod();
    return a.Trace();
}

struct MethodLookupCase {
    const char* name;
    void (*setup)(A& a);   // makes the instance "o" (and what it needs)
    const char* method;    // called on o before and after change
    void (*change)(A& a);
    const char* expected;  // the traces of both calls and their results
};

const MethodLookupCase kMethodCases[] = {
    {"ArrayPushAsBuiltIn", [](A& a) { a.Push("o").Push(0).InitArray().SetVariable(); }, "push", [](A&) {},
     "1\n2\n"},
    // The built-in methods are read-only to a plain write.
    {"ArrayPushWrittenOnThePrototype", [](A& a) { a.Push("o").Push(0).InitArray().SetVariable(); }, "push",
     [](A& a) {
         Get(a, "Array.prototype").Push("push");
         PushTracingFunction(a, "replaced push").SetMember();
     },
     "1\n2\n"},
    {"ArrayMethodReplacedOnThePrototype",
     [](A& a) {
         a.Push("o").Push(0).InitArray().SetVariable();
         Get(a, "Array.prototype").Push("tally");
         PushTracingFunction(a, "first tally").SetMember();
     },
     "tally",
     [](A& a) {
         Get(a, "Array.prototype").Push("tally");
         PushTracingFunction(a, "second tally").SetMember();
     },
     "first tally\nundefined\nsecond tally\nundefined\n"},
    {"ArrayPushAddedOnTheInstance", [](A& a) { a.Push("o").Push(0).InitArray().SetVariable(); }, "push",
     [](A& a) {
         a.Push("o").GetVariable().Push("push");
         PushTracingFunction(a, "own push").SetMember();
     },
     "1\nown push\nundefined\n"},
    // An element name reads the element, not a prototype member of that name.
    {"ArrayElementNameReadsTheElement",
     [](A& a) {
         PushTracingFunction(a, "element");
         a.Push(1).InitArray().Push("o").StackSwap().SetVariable();
         Get(a, "Array.prototype").Push("0");
         PushTracingFunction(a, "prototype member").SetMember();
     },
     "0", [](A&) {}, "element\nundefined\nelement\nundefined\n"},
    {"ArrayPrototypeChangedThroughProto",
     [](A& a) {
         a.Push("o").Push(0).InitArray().SetVariable();
         a.Push("P").Push(0).InitObject().SetVariable();
         Get(a, "P").Push("push");
         PushTracingFunction(a, "P.push").SetMember();
     },
     "push", [](A& a) { Set(a, "o.__proto__", "$P"); }, "1\nP.push\nundefined\n"},
    // A getter on the prototype gives the method: it runs for each call.
    {"MethodFromAGetter",
     [](A& a) {
         ClassWithMethod(a, "C", "o");
         Get(a, "C.prototype").Push("m").Delete().Pop();
         A getter;
         getter.Push("getter").Trace();
         PushTracingFunction(getter, "got").Return();
         a.Push(nullptr);
         a.DefineFunction("", {}, getter);
         a.Push("m").Push(3);
         Get(a, "C.prototype").Push("addProperty").CallMethod().Pop();
     },
     "m", [](A&) {}, "getter\ngot\nundefined\ngetter\ngot\nundefined\n"},
    // A watcher on the prototype that lets the write of the method happen.
    {"MethodWrittenUnderAWatcher", [](A& a) { ClassWithMethod(a, "C", "o"); }, "m",
     [](A& a) {
         A watcher;
         watcher.Push("watched").Trace().Push("after").GetVariable().Return();
         a.DefineFunction("", {"name", "before", "after"}, watcher);
         a.Push("m").Push(2);
         Get(a, "C.prototype").Push("watch").CallMethod().Pop();
         TracingMethod(a, "C.prototype", "m", "written");
     },
     "C.m\nundefined\nwatched\nwritten\nundefined\n"},
    // An own member that is no function hides the method and calls nothing.
    {"OwnValueThatIsNoFunction", [](A& a) { ClassWithMethod(a, "C", "o"); }, "m",
     [](A& a) { Set(a, "o.m", 5); }, "C.m\nundefined\nundefined\n"},
    {"OwnMethodDeleted",
     [](A& a) {
         ClassWithMethod(a, "C", "o");
         a.Push("o").GetVariable().Push("m");
         PushTracingFunction(a, "own").SetMember();
     },
     "m", [](A& a) { a.Push("o").GetVariable().Push("m").Delete().Pop(); },
     "own\nundefined\nC.m\nundefined\n"},
    // Two steps up the chain, then the middle prototype's link changes.
    {"ChainChangedInTheMiddle",
     [](A& a) {
         ClassWithMethod(a, "D", "unusedD");
         ClassWithMethod(a, "E", "unusedE");
         a.Push("C").DefineFunction("", {}, A()).SetVariable();
         Set(a, "C.prototype.__proto__", "$D.prototype");
         a.Push("o").Push(0).Push("C").NewObject().SetVariable();
     },
     "m", [](A& a) { Set(a, "C.prototype.__proto__", "$E.prototype"); },
     "D.m\nundefined\nE.m\nundefined\n"},
};

// Each method call finds what the general member lookup finds at the time of the call.
TEST_F(PrototypeMemberCacheTest, MethodCallsFindWhatTheLookupFindsNow) {
    for (const MethodLookupCase& c : kMethodCases) {
        VQTestPlayer fresh;
        A a;
        c.setup(a);
        TraceCallResult(a, "o", c.method);
        c.change(a);
        TraceCallResult(a, "o", c.method);
        fresh.GetTraces().traces.clear();
        fresh.Run(a.Bytes());
        EXPECT_EQ(fresh.GetTraces().Text(), c.expected) << c.name;
        EXPECT_TRUE(fresh.GetTraces().reports.empty()) << c.name;
    }
}

// More names of one prototype than places in the cache: each answer is the member
// that a search of the list gives.
TEST_F(PrototypeMemberCacheTest, AnswersAsTheListSearchForManyNamesOfOnePrototype) {
    VQRenderActionObject* prototype = VQRenderActionObject::NewObject(&player);
    VQRenderActionObject held(prototype);
    std::vector<VQRenderActionObject> names;
    for (int i = 0; i < 600; ++i) {
        names.emplace_back(VQString::FromUtf8(Numbered("n", i)));
        prototype->SetMember(names.back(), VQRenderActionObject(int32_t(i)));
    }
    for (int round = 0; round < 3; ++round) {
        for (const VQRenderActionObject& name : names) {
            VQRenderActionVariable* found = VQActionEngine::Get().m_prototypeMembers.Find(prototype, name);
            ASSERT_EQ(found, prototype->FindOwnMember(name)) << name.ToText().ToUtf8();
        }
    }
    // A name not there, and a number.
    EXPECT_EQ(VQActionEngine::Get().m_prototypeMembers.Find(prototype, VQRenderActionObject(u"absent")), nullptr);
    EXPECT_EQ(VQActionEngine::Get().m_prototypeMembers.Find(prototype, VQRenderActionObject(int32_t(3))), nullptr);
}
}  // namespace
