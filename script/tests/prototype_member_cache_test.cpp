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
        std::string c = "K" + std::to_string(i);
        a.Push(c.c_str()).DefineFunction("", {}, A()).SetVariable();
        for (const char* name : {"f", "g", "h", "k", "m", "n", "p", "q"}) {
            std::string text = c + "." + name;
            TracingMethod(a, c + ".prototype", name, text.c_str());
        }
        a.Push(("i" + c).c_str()).Push(0).Push(c.c_str()).NewObject().SetVariable();
    }
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 40; ++i) {
            std::string instance = "iK" + std::to_string(i);
            for (const char* name : {"f", "g", "h", "k", "m", "n", "p", "q"}) {
                CallM(a, instance.c_str(), name);
                expected += "K" + std::to_string(i) + "." + name + "\n";
            }
        }
    }
    EXPECT_EQ(Run(a), expected);
}
// More names of one prototype than places in the cache: each answer is the member
// that a search of the list gives.
TEST_F(PrototypeMemberCacheTest, AnswersAsTheListSearchForManyNamesOfOnePrototype) {
    VQRenderActionObject* prototype = VQRenderActionObject::NewObject(&player);
    VQRenderActionObject held(prototype);
    std::vector<VQRenderActionObject> names;
    for (int i = 0; i < 600; ++i) {
        names.emplace_back(VQString::FromUtf8("n" + std::to_string(i)));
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
