// Members, prototypes, flags, accessors, watchers and the Object methods.

#include "script/tests/script_test_support.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <random>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "script/value/VQActionNames.h"
#include "script/value/VQRenderActionVariable.h"

namespace {
using V = VQRenderActionObject;

// o = {}; with the given statements after it, as assembled actions.
A NewObjectNamed(const char* name) {
    A a;
    a.Push(name).Push(0.0).InitObject().SetVariable();
    return a;
}
}  // namespace

class MembersTest : public ScriptTest {};

TEST_F(MembersTest, NamesIgnoreCase) {
    A a = NewObjectNamed("o");
    a.Push("o").GetVariable().Push("X").Push(1.0).SetMember();
    a.Push("o").GetVariable().Push("x").GetMember().Trace();
    a.Push("O").GetVariable().Push("x").GetMember().Trace();
    EXPECT_EQ(Run(a), "1\n1\n");
}

TEST_F(MembersTest, WritingAnInheritedMemberShadowsIt) {
    V* proto = V::NewObject(&player);
    V protoRef(proto);
    proto->SetMember(u"p", V(1.0));
    V* object = V::NewObject(&player);
    V objectRef(object);
    object->SetMember(VQActionName::Proto(), protoRef, kMemberHidden);
    V value;
    ASSERT_TRUE(object->GetMember(u"p", value));
    EXPECT_EQ(value.ToNumber(), 1);
    object->SetMember(u"p", V(2.0));
    ASSERT_TRUE(proto->GetMember(u"p", value));
    EXPECT_EQ(value.ToNumber(), 1);  // the prototype is unchanged
    ASSERT_NE(object->FindOwnMember(u"p"), nullptr);
    // Deleting an inherited member removes it from the prototype.
    object->RemoveMember(V(u"p"));
    EXPECT_TRUE(object->DeleteMember(V(u"p")));
    EXPECT_EQ(proto->FindOwnMember(u"p"), nullptr);
    EXPECT_FALSE(object->DeleteMember(V(u"p")));
}

TEST_F(MembersTest, APrototypeChainThatLoopsEndsTheWalk) {
    V* a = V::NewObject(&player);
    V* b = V::NewObject(&player);
    V refA(a), refB(b);
    a->SetMember(VQActionName::Proto(), refB, kMemberHidden);
    b->SetMember(VQActionName::Proto(), refA, kMemberHidden);
    V value;
    EXPECT_FALSE(a->GetMember(u"missing", value));
    a->SetMember(u"missing", V(1.0));  // the write walks the chain looking for a setter
    EXPECT_TRUE(a->GetMember(u"missing", value));
}

TEST_F(MembersTest, ProtoOfAnObjectWithoutOwnLinkIsItsTypePrototype) {
    V number(5.0);
    V proto;
    // The running player is none here; a heap value has its owner.
    V* boxed = V::NewHeapValue(&player, number);
    V ref(boxed);
    ASSERT_TRUE(boxed->GetMember(V(u"__proto__"), proto));
    EXPECT_EQ(proto.GetTarget(), player.GetTypePrototype(kActionDouble));
    // Only the exact spelling gives the prototype itself.
    EXPECT_FALSE(boxed->GetMember(V(u"__PROTO__"), proto));
}

TEST_F(MembersTest, FlagsHideAndProtectUntilAnOrdinaryWrite) {
    V* object = V::NewObject(&player);
    V ref(object);
    object->SetMember(u"x", V(1.0));
    EXPECT_TRUE(object->SetMemberFlags(V(u"x"), kMemberHidden | kMemberReadOnly));
    object->SetMember(u"x", V(2.0));  // read-only: ignored
    V value;
    object->GetMember(u"x", value);
    EXPECT_EQ(value.ToNumber(), 1);
    object->SetMember(u"x", V(3.0), kMemberOverrideReadOnly);
    object->GetMember(u"x", value);
    EXPECT_EQ(value.ToNumber(), 3);
    // That write set the flags exactly: hidden is gone.
    EXPECT_EQ(object->FindOwnMember(u"x")->m_flags, kMemberOverrideReadOnly);
    EXPECT_FALSE(object->SetMemberFlags(V(u"nothing"), 1));
}

TEST_F(MembersTest, EnumerationSkipsHiddenMembers) {
    A a = NewObjectNamed("o");
    a.Push("o").GetVariable().Push("a").Push(1.0).SetMember();
    a.Push("o").GetVariable().Push("b").Push(2.0).SetMember();
    a.Push("o").GetVariable().Push("c").Push(3.0).SetMember();
    EXPECT_EQ(Run(a), "");
    V* object = nullptr;
    {
        V o;
        ASSERT_TRUE(player.GetRoot()->GetMember(u"o", o));
        object = o.Dereference();
        object->SetMemberFlags(V(u"b"), kMemberHidden);
    }
    A e;
    e.Push("o").GetVariable().Enumerate2();
    e.Label("loop").StoreRegister(0).Push(nullptr).Equals2().If("done");
    e.Push(A::Register{0}).Trace().Jump("loop");
    e.Label("done");
    // The last member is enumerated first.
    EXPECT_EQ(Run(e), "c\na\n");
}

TEST_F(MembersTest, AccessorsFromAddProperty) {
    // getter returns 10 + this.base; setter stores into this.base; a read-only one too.
    A getter, setter, readonly;
    getter.Push(10.0).Push("this").GetVariable().Push("base").GetMember().Add2().Return();
    setter.Push("this").GetVariable().Push("base").Push("v").GetVariable().SetMember();
    readonly.Push("ro").Return();
    A a = NewObjectNamed("o");
    a.Push("o").GetVariable().Push("base").Push(1.0).SetMember();
    a.DefineFunction("g", {}, getter).DefineFunction("s", {"v"}, setter).DefineFunction("r", {}, readonly);
    a.Push("s").GetVariable().Push("g").GetVariable().Push("x").Push(3).Push("o").GetVariable().Push("addProperty").CallMethod().Trace();
    a.Push(nullptr).Push("r").GetVariable().Push("y").Push(3).Push("o").GetVariable().Push("addProperty").CallMethod().Trace();
    a.Push("o").GetVariable().Push("x").GetMember().Trace();
    a.Push("o").GetVariable().Push("x").Push(5.0).SetMember();
    a.Push("o").GetVariable().Push("x").GetMember().Trace();
    a.Push("o").GetVariable().Push("y").Push(5.0).SetMember();
    a.Push("o").GetVariable().Push("y").GetMember().Trace();
    // An inherited accessor's setter runs with this = the instance.
    a.Push("p").Push(0.0).InitObject().SetVariable();
    a.Push("p").GetVariable().Push("__proto__").Push("o").GetVariable().SetMember();
    a.Push("p").GetVariable().Push("x").Push(7.0).SetMember();
    a.Push("p").GetVariable().Push("base").GetMember().Trace();
    a.Push("o").GetVariable().Push("base").GetMember().Trace();
    // Too few arguments: false.
    a.Push("x").Push(1).Push("o").GetVariable().Push("addProperty").CallMethod().Trace();
    EXPECT_EQ(Run(a), "true\ntrue\n11\n15\nro\n7\n5\nfalse\n");
}

TEST_F(MembersTest, AnAccessorThatReplacesAPlainMemberRunsForInstances) {
    // The prototype's member starts as a plain value, and the accessor takes its record.
    A getter, setter;
    getter.Push("got").Return();
    setter.Push("this").GetVariable().Push("seen").Push("v").GetVariable().SetMember();
    A a = NewObjectNamed("o");
    a.Push("o").GetVariable().Push("x").Push(1.0).SetMember();
    a.DefineFunction("g", {}, getter).DefineFunction("s", {"v"}, setter);
    a.Push("s").GetVariable().Push("g").GetVariable().Push("x").Push(3).Push("o").GetVariable().Push("addProperty").CallMethod().Pop();
    a.Push("p").Push(0.0).InitObject().SetVariable();
    a.Push("p").GetVariable().Push("__proto__").Push("o").GetVariable().SetMember();
    a.Push("p").GetVariable().Push("x").Push(7.0).SetMember();
    a.Push("p").GetVariable().Push("seen").GetMember().Trace();
    EXPECT_EQ(Run(a), "7\n");
}

TEST_F(MembersTest, APrototypeLinkNamedInAnyCaseIsFollowed) {
    V* proto = V::NewObject(&player);
    V protoRef(proto);
    proto->SetMember(u"p", V(1.0));
    V* object = V::NewObject(&player);
    V objectRef(object);
    object->SetMember(u"a", V(0.0));
    V value;
    EXPECT_FALSE(object->GetMember(u"p", value));
    object->SetMember(u"__PROTO__", protoRef);
    ASSERT_TRUE(object->GetMember(u"p", value));
    EXPECT_EQ(value.ToNumber(), 1);
    // A copy of the members keeps the link.
    V* copy = V::NewObject(&player);
    V copyRef(copy);
    copy->CopyMembersFrom(*object);
    ASSERT_TRUE(copy->GetMember(u"p", value));
    EXPECT_EQ(value.ToNumber(), 1);
}

TEST_F(MembersTest, WatchersMayVetoAChange) {
    // The callback gets (name, old, new, data); returning the new value lets it happen.
    A allow, veto;
    allow.Push("prop").GetVariable().Push(":").Add2().Push("oldVal").GetVariable().Add2().Push("->").Add2()
        .Push("newVal").GetVariable().Add2().Push("/").Add2().Push("data").GetVariable().Add2().Trace();
    allow.Push("newVal").GetVariable().Return();
    veto.Push("nope").Return();
    A a = NewObjectNamed("o");
    a.Push("o").GetVariable().Push("x").Push(1.0).SetMember();
    a.DefineFunction("allow", {"prop", "oldVal", "newVal", "data"}, allow);
    a.DefineFunction("veto", {}, veto);
    a.Push("extra").Push("allow").GetVariable().Push("x").Push(3).Push("o").GetVariable().Push("watch").CallMethod().Trace();
    a.Push("o").GetVariable().Push("x").Push(2.0).SetMember();
    a.Push("o").GetVariable().Push("x").GetMember().Trace();
    a.Push("veto").GetVariable().Push("x").Push(2).Push("o").GetVariable().Push("watch").CallMethod().Pop();
    a.Push("o").GetVariable().Push("x").Push(3.0).SetMember();
    a.Push("o").GetVariable().Push("x").GetMember().Trace();
    a.Push("x").Push(1).Push("o").GetVariable().Push("unwatch").CallMethod().Trace();
    a.Push("o").GetVariable().Push("x").Push(4.0).SetMember();
    a.Push("o").GetVariable().Push("x").GetMember().Trace();
    // Without a watcher table unwatch answers false.
    a.Push("x").Push(1).Push("o").GetVariable().Push("unwatch").CallMethod().Trace();
    EXPECT_EQ(Run(a), "true\nx:1->2/extra\n2\n2\ntrue\n4\nfalse\n");
}

// Answers were compared within 1e-5: a small change was vetoed and a slightly different
// answer let the change through.
TEST_F(MembersTest, AWatcherAnswerIsComparedExactly) {
    A allow, nudge;
    allow.Push("newVal").GetVariable().Return();
    nudge.Push("newVal").GetVariable().Push(0.000001).Add().Return();
    A a = NewObjectNamed("o");
    a.Push("o").GetVariable().Push("x").Push(1.0).SetMember();
    a.DefineFunction("allow", {"prop", "oldVal", "newVal"}, allow);
    a.DefineFunction("nudge", {"prop", "oldVal", "newVal"}, nudge);
    a.Push("allow").GetVariable().Push("x").Push(2).Push("o").GetVariable().Push("watch").CallMethod().Pop();
    a.Push("o").GetVariable().Push("x").Push(1.000001).SetMember();
    a.Push("o").GetVariable().Push("x").GetMember().Trace();
    a.Push("nudge").GetVariable().Push("x").Push(2).Push("o").GetVariable().Push("watch").CallMethod().Pop();
    a.Push("o").GetVariable().Push("x").Push(5.0).SetMember();
    a.Push("o").GetVariable().Push("x").GetMember().Trace();
    EXPECT_EQ(Run(a), "1.000001\n1.000001\n");
}

TEST_F(MembersTest, AWatcherThatRemovesTheMemberLeavesNoDanglingRecord) {
    A remove;
    remove.Push("o").GetVariable().Push("x").Delete().Pop();
    remove.Push("newVal").GetVariable().Return();
    A a = NewObjectNamed("o");
    a.Push("o").GetVariable().Push("x").Push(1.0).SetMember();
    a.DefineFunction("remove", {"prop", "oldVal", "newVal"}, remove);
    a.Push("remove").GetVariable().Push("x").Push(2).Push("o").GetVariable().Push("watch").CallMethod().Pop();
    a.Push("o").GetVariable().Push("x").Push(9.0).SetMember();
    a.Push("o").GetVariable().Push("x").GetMember().Trace();
    EXPECT_EQ(Run(a), "9\n");
}

TEST_F(MembersTest, ObjectMethods) {
    A a;
    a.Push(16).Push(1).Push(255.0).Push("toString").CallMethod().Trace();
    a.Push(0).Push(255.0).Push("toString").CallMethod().Trace();
    a.Push(0).Push(0.0).InitObject().Push("toString").CallMethod().Trace();
    a.Push(0).Push(true).Push("valueOf").CallMethod().Trace();
    a.Push(0).Push(0.0).InitObject().Push("valueOf").CallMethod().TypeOf().Trace();
    EXPECT_EQ(Run(a), "ff\n255\n[object Object]\ntrue\nobject\n");
}

// delete removed a function's prototype (and a built-in class's), leaving the class
// without one; an ordinary member named "prototype" stays deletable, and assigning a
// new prototype keeps it undeletable.
TEST_F(MembersTest, DeleteLeavesAFunctionsPrototype) {
    A a;
    a.DefineFunction("F", {}, A());
    a.Push("F").GetVariable().Push("prototype").Delete().Trace();
    a.Push("F").GetVariable().Push("prototype").GetMember().TypeOf().Trace();
    a.Push("Object").GetVariable().Push("prototype").Delete().Trace();
    a.Push("Object").GetVariable().Push("prototype").GetMember().TypeOf().Trace();
    a.Push("F").GetVariable().Push("prototype").Push(0).Push(0.0).InitObject().SetMember();
    a.Push("F").GetVariable().Push("prototype").Delete().Trace();
    a.Push("o").Push("prototype").Push(1.0).Push(1).InitObject().SetVariable();
    a.Push("o").GetVariable().Push("prototype").Delete().Trace();
    a.Push("o").GetVariable().Push("prototype").GetMember().TypeOf().Trace();
    EXPECT_EQ(Run(a), "false\nobject\nfalse\nobject\nfalse\ntrue\nundefined\n");
}

// A number and its text name the same member wherever a name is looked up: reads and
// writes of objects and arrays, CallMethod, Delete, Delete2 and enumeration.
TEST_F(MembersTest, ANumberAndItsTextNameTheSameMember) {
    struct Case {
        const char* what;
        A program;
        const char* traces;
    };
    std::vector<Case> cases;
    {  // o[2] = "two"; o["2"]; o["3"] = "three"; o[3]; o[1.5] = "half"; o["1.5"]
        A a = NewObjectNamed("o");
        a.Push("o").GetVariable().PushInt(2).Push("two").SetMember();
        a.Push("o").GetVariable().Push("2").GetMember().Trace();
        a.Push("o").GetVariable().Push("3").Push("three").SetMember();
        a.Push("o").GetVariable().PushInt(3).GetMember().Trace();
        a.Push("o").GetVariable().Push(3.0).GetMember().Trace();
        a.Push("o").GetVariable().Push(1.5).Push("half").SetMember();
        a.Push("o").GetVariable().Push("1.5").GetMember().Trace();
        // A text that prints no number stays a name of its own.
        a.Push("o").GetVariable().Push("02").GetMember().Trace();
        cases.push_back({"object reads and writes", a, "two\nthree\nthree\nhalf\nundefined\n"});
    }
    {  // var fs = [function () { return "c"; }]; fs[0](); o["0"] = f; o[0]()
        A body;
        body.Push("c").Return();
        A a;
        a.Push("fs").DefineFunction("", {}, body).PushInt(1).InitArray().SetVariable();
        a.Push(0).Push("fs").GetVariable().PushInt(0).CallMethod().Trace();
        a.Push(0).Push("fs").GetVariable().Push(0.0).CallMethod().Trace();
        a.Push("o").Push(0.0).InitObject().SetVariable();
        a.Push("o").GetVariable().Push("7").DefineFunction("", {}, body).SetMember();
        a.Push(0).Push("o").GetVariable().PushInt(7).CallMethod().Trace();
        cases.push_back({"CallMethod", a, "c\nc\nc\n"});
    }
    {  // var a = [1, 2, 3]; delete a[1]; a[1]; a.length; o[5] = 1; delete o["5"]; o[5]
        A a;
        a.Push("a").PushInt(3).PushInt(2).PushInt(1).PushInt(3).InitArray().SetVariable();
        a.Push("a").GetVariable().PushInt(1).Delete().Trace();
        a.Push("a").GetVariable().PushInt(1).GetMember().TypeOf().Trace();
        a.Push("a").GetVariable().Push("length").GetMember().Trace();
        a.Push("a").GetVariable().Push("2").Delete().Trace();
        a.Push("a").GetVariable().PushInt(2).GetMember().TypeOf().Trace();
        a.Push("o").Push(0.0).InitObject().SetVariable();
        a.Push("o").GetVariable().PushInt(5).PushInt(1).SetMember();
        a.Push("o").GetVariable().Push("5").Delete().Trace();
        a.Push("o").GetVariable().PushInt(5).GetMember().TypeOf().Trace();
        cases.push_back({"Delete", a, "true\nundefined\n3\ntrue\nundefined\ntrue\nundefined\n"});
    }
    {  // this[4] = "x"; delete "4" through Delete2 (on this, the clip)
        A a;
        a.Push("this").GetVariable().PushInt(4).Push("x").SetMember();
        a.Push("4").Delete2().Trace();
        a.Push("this").GetVariable().PushInt(4).GetMember().TypeOf().Trace();
        cases.push_back({"Delete2", a, "true\nundefined\n"});
    }
    {  // o = {}; o[6] = 1; for (k in o) trace(typeof k + " " + k)
        A a;
        a.Push("o").Push(0.0).InitObject().SetVariable();
        a.Push("o").GetVariable().PushInt(6).PushInt(1).SetMember();
        a.Push("o").GetVariable().Enumerate2();
        a.Label("next").StoreRegister(0).Push(nullptr).Equals2().If("done");
        a.Push(A::Register{0}).TypeOf().Push(" ").Add2().Push(A::Register{0}).Add2().Trace().Jump("next");
        a.Label("done");
        cases.push_back({"enumeration", a, "string 6\n"});
    }
    for (const Case& c : cases) EXPECT_EQ(Run(c.program), c.traces) << c.what;
}

// A "__proto__" chain is walked at most 256 links deep: a lookup through a chain that
// loops (or runs longer) stops the running script with a report, as the standard player
// stops it, and the next run goes on.
TEST_F(MembersTest, ALookupThroughALoopingPrototypeChainStopsTheScript) {
    A a = NewObjectNamed("a");
    a.Push("b").Push(0.0).InitObject().SetVariable();
    a.Push("a").GetVariable().Push("__proto__").Push("b").GetVariable().SetMember();
    a.Push("b").GetVariable().Push("__proto__").Push("a").GetVariable().SetMember();
    a.Push("before").Trace();
    a.Push("a").GetVariable().Push("foo").GetMember().Trace();
    a.Push("not shown").Trace();
    EXPECT_EQ(Run(a), "before\n");
    ASSERT_EQ(Reports().size(), 1u);
    A next;
    next.Push("next").Trace();
    EXPECT_EQ(Run(next), "next\n");
}

// A write walks the chain for a setter as a read walks it for the member: through more
// than 256 links it stops the script too (without the mend the write went on and added
// the member).
TEST_F(MembersTest, AWriteThroughAPrototypeChainTooDeepStopsTheScript) {
    struct Case {
        int links;
        const char* traces;
    };
    for (const Case& c : {Case{200, "before\n1\n"}, Case{300, "before\n"}}) {
        // r1 = {}; repeat: r3 = {}; r3.__proto__ = r1; r1 = r3
        A a;
        a.Push(0).InitObject().StoreRegister(1).Pop();
        a.Push(c.links).StoreRegister(2).Pop();
        a.Label("link").Push(0).InitObject().StoreRegister(3).Pop();
        a.Push(A::Register{3}).Push("__proto__").Push(A::Register{1}).SetMember();
        a.Push(A::Register{3}).StoreRegister(1).Pop();
        a.Push(A::Register{2}).Decrement().StoreRegister(2).Push(0).Greater().If("link");
        a.Push("before").Trace();
        a.Push(A::Register{1}).Push("x").Push(1).SetMember();
        a.Push(A::Register{1}).Push("x").GetMember().Trace();
        EXPECT_EQ(Run(a), c.traces) << c.links;
        EXPECT_EQ(Reports().size(), c.links > 256 ? 1u : 0u) << c.links;
        player.GetTraces().reports.clear();
    }
}

namespace {
// The first own record whose name matches, by walking the list: the plain form that a
// long list's index must agree with.
VQRenderActionVariable* WalkForMember(const V& object, const V& name) {
    for (VQRenderActionVariable* m = object.GetFirstMember(); m; m = m->m_next)
        if (NameMatches(m->m_name, name)) return m;
    return nullptr;
}

// Names that match in uneven ways: texts in other cases, a number and its print (but not
// the print in other cases), numbers within 0.00001, NaN, infinities, texts with a NUL
// (compared up to it), and names of other types.
std::vector<V> AwkwardNames() {
    std::vector<V> names = {
        V(u"a"), V(u"A"), V(u"ab"), V(u"aB"), V(u"NaN"), V(u"nan"), V(u"Infinity"), V(u"INFINITY"),
        V(u"-Infinity"), V(u"1e+21"), V(u"1E+21"), V(u"0"), V(u"-0"), V(u"1"), V(u"01"), V(u"1.5"), V(u"2"),
        V(u"-1"), V(u""), V(VQString(u"x\0y", 3)), V(VQString(u"X\0z", 3)), V(VQString(u"x\0", 2)), V(u"x"),
        V(u"__proto__"), V(u"__PROTO__"), V(u"true"), V(u"null"), V(0.0), V(-0.0), V(1.0), V(int32_t(1)),
        V(int32_t(2)), V(1.000001), V(1.00002), V(0.999995), V(0.99999), V(1.5), V(2.0), V(-1.0), V(-0.000003),
        V(0.000004), V(1e21), V(1e15), V(1e15 + 0.125), V(1e15 - 0.125), V(999999999999999.9), V(V::kNaN),
        V(std::numeric_limits<double>::infinity()), V(-std::numeric_limits<double>::infinity()),
        V(int32_t(-2147483647 - 1)), V(true), V(nullptr), V()};
    for (int i = 0; i < 24; ++i) names.emplace_back(VQString::Formatted(u"m%d", i));
    return names;
}
}  // namespace

// Lists long enough to be indexed find, add and drop records as a walk of the list does,
// over random additions (of names already there too), writes, deletions and copies, and
// keep the records in the order they were added, linked the same both ways.
TEST_F(MembersTest, ALongMemberListFindsWhatAWalkFinds) {
    const std::vector<V> names = AwkwardNames();
    std::mt19937 random(20261215);
    auto pick = [&]() -> const V& { return names[random() % names.size()]; };
    V* object = V::NewObject(&player);
    V objectRef(object);
    for (int i = 0; i < 40; ++i) object->AddMember(V(VQString::Formatted(u"filler%d", i)), V(1.0));
    auto agrees = [&](const V& name) {
        VQRenderActionVariable* walked = WalkForMember(*object, name);
        VQRenderActionVariable* link = nullptr;
        VQRenderActionVariable* found = object->FindOwnMemberOrProto(name, link);
        if (object->FindOwnMember(name) != walked || found != walked) return false;
        return found || link == WalkForMember(*object, VQActionName::Proto());
    };
    // The records in insertion order, linked the same both ways.
    auto linkedInOrder = [&]() {
        std::vector<VQRenderActionVariable*> forward, backward;
        VQRenderActionVariable* last = nullptr;
        for (VQRenderActionVariable* m = object->GetFirstMember(); m; m = m->m_next) {
            if (m->m_previous != last || (last && m->m_order <= last->m_order)) return false;
            forward.push_back(last = m);
        }
        for (VQRenderActionVariable* m = last; m; m = m->m_previous) backward.push_back(m);
        return std::equal(forward.begin(), forward.end(), backward.rbegin(), backward.rend());
    };
    for (int step = 0; step < 6000; ++step) {
        switch (random() % 6) {
        case 0:
            object->AddMember(pick(), V(double(step)));
            break;
        case 1:
            object->SetMember(pick(), V(double(step)));
            break;
        case 2:
            object->RemoveMember(pick());
            break;
        case 3: {
            const V& name = pick();
            object->RemoveMemberRecord(WalkForMember(*object, name));
            break;
        }
        default:
            break;
        }
        for (int i = 0; i < 4; ++i) {
            const V& name = pick();
            ASSERT_TRUE(agrees(name)) << "step " << step << ": " << name.ToText().ToUtf8();
        }
        ASSERT_TRUE(linkedInOrder()) << "step " << step;
        ASSERT_EQ(object->FindOwnProtoMember(), WalkForMember(*object, VQActionName::Proto())) << "step " << step;
        if (step % 500 == 0) {
            for (const V& name : names) ASSERT_TRUE(agrees(name)) << "step " << step << ": " << name.ToText().ToUtf8();
            V copy;
            copy.CopyMembersFrom(*object);
            for (const V& name : names) {
                VQRenderActionVariable* inCopy = copy.FindOwnMember(name);
                VQRenderActionVariable* walked = WalkForMember(copy, name);
                ASSERT_EQ(inCopy, walked);
            }
        }
    }
}

// A long list finds a member by the characters its name holds now: a text whose buffer is
// rewritten in place between two lookups (same buffer, same length) finds the other
// member, and names too long to keep a key for are found as well.
TEST_F(MembersTest, ALongMemberListFindsANameRewrittenInPlace) {
    V* object = V::NewObject(&player);
    V objectRef(object);
    for (int i = 0; i < 40; ++i) object->AddMember(V(VQString::Formatted(u"filler%d", i)), V(1.0));
    const VQString longName(u"aMemberNameLongerThanAnyKeptNameIs");
    object->SetMember(u"alpha", V(1.0));
    object->SetMember(u"alphb", V(2.0));
    object->SetMember(V(longName), V(3.0));
    ASSERT_TRUE(object->HasMemberIndex());

    VQString text(u"alpha");
    const char16_t* buffer = text.c_str();
    V value;
    ASSERT_TRUE(object->GetMember(V(text), value));
    EXPECT_EQ(value.GetNumber(), 1.0);
    text.SetAt(4, u'b');
    ASSERT_EQ(text.c_str(), buffer);  // rewritten where it was
    ASSERT_TRUE(object->GetMember(V(text), value));
    EXPECT_EQ(value.GetNumber(), 2.0);
    text.SetAt(4, u'c');
    EXPECT_FALSE(object->GetMember(V(text), value));
    text.SetAt(4, u'A');
    ASSERT_TRUE(object->GetMember(V(text), value));
    EXPECT_EQ(value.GetNumber(), 1.0);

    VQString upper = longName;
    upper.MakeUpper();
    ASSERT_TRUE(object->GetMember(V(upper), value));
    EXPECT_EQ(value.GetNumber(), 3.0);
    EXPECT_FALSE(object->GetMember(V(VQString(u"aMemberNameLongerThanAnyKeptNameIt")), value));
}

namespace {
// Every way to look a name up on the object agrees with a walk of its records: the own
// member, the "__proto__" record, the link FindOwnMemberOrProto hands back, and the
// member read through the link.
::testing::AssertionResult LookupsAgreeWithAWalk(V& object, const std::vector<V>& names) {
    VQRenderActionVariable* proto = WalkForMember(object, VQActionName::Proto());
    if (object.FindOwnProtoMember() != proto) return ::testing::AssertionFailure() << "the __proto__ record";
    for (const V& name : names) {
        VQRenderActionVariable* walked = WalkForMember(object, name);
        VQRenderActionVariable* link = nullptr;
        VQRenderActionVariable* found = object.FindOwnMemberOrProto(name, link);
        if (object.FindOwnMember(name) != walked || found != walked || link != (walked ? nullptr : proto))
            return ::testing::AssertionFailure() << "the name " << name.ToText().ToUtf8();
    }
    // "p" is never an own member: it is read from the prototype the first link names.
    V expected, read;
    if (proto)
        if (VQRenderActionVariable* p = proto->m_value.Dereference()->FindOwnMember(u"p")) expected = p->m_value;
    const bool got = object.GetMember(u"p", read);
    if (got != !expected.IsUndefined() || (got && read.ToNumber() != expected.ToNumber()))
        return ::testing::AssertionFailure() << "the inherited member";
    return ::testing::AssertionSuccess();
}

std::vector<uint8_t> StoreValue(V& value) {
    VQMemoryFile file(256);
    {
        VQArchive archive(&file, VQArchive::store);
        value.Serialize(archive);
        archive.Flush();
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}
}  // namespace

// A list answers a lookup of a name no record has, and finds its "__proto__" record,
// without walking: what it keeps for that must follow every way records come and go,
// names in any case, and a list short enough to be walked as well as an indexed one.
TEST_F(MembersTest, LookupsAgreeWithAWalkAfterEveryChangeOfTheList) {
    std::vector<V> names = AwkwardNames();
    for (const char16_t* text : {u"onEnterFrame", u"ONENTERFRAME", u"OnEnterFrame", u"onEnterFrame_", u"__Proto__",
                                 u"__proto_", u"p", u"x", u"X", u"y", u"filler3"})
        names.emplace_back(text);
    names.emplace_back(VQString(u"\0a", 2));
    names.emplace_back(VQString(u"\0B", 2));
    V* protoA = V::NewObject(&player);
    V* protoB = V::NewObject(&player);
    V refA(protoA), refB(protoB);
    protoA->SetMember(u"p", V(1.0));
    protoB->SetMember(u"p", V(2.0));
    V accessor;
    accessor.SetNativeAccessor(nullptr, nullptr);

    // A list of one record finds it by every name that matches it.
    const std::vector<std::pair<V, V>> matching = {
        {V(u"onEnterFrame"), V(u"ONENTERFRAME")}, {V(u"__PROTO__"), V(u"__proto__")},
        {V(VQString(u"\0c", 2)), V(VQString(u"\0a", 2))}, {V(VQString(u"x\0y", 3)), V(VQString(u"X\0z", 3))},
        {V(2.0), V(u"2")},      {V(true), V(true)},
        {V(u""), V(u"")},
    };
    for (const auto& [stored, looked] : matching) {
        V holder;
        VQRenderActionVariable* record = holder.AddMember(stored, V(1.0));
        EXPECT_EQ(holder.FindOwnMember(looked), record) << looked.ToText().ToUtf8();
        EXPECT_TRUE(LookupsAgreeWithAWalk(holder, names)) << looked.ToText().ToUtf8();
    }

    for (int filler : {0, 40}) {
        V* object = V::NewObject(&player);
        V objectRef(object);
        V* table = V::NewObject(&player);
        V tableRef(table);
        struct Step {
            const char* what;
            std::function<void()> run;
        };
        const std::vector<Step> steps = {
            {"a watcher table on an empty list", [&] { object->SetWatcherTable(table); }},
            {"the filler",
             [&] {
                 for (int i = 0; i < filler; ++i) object->AddMember(V(VQString::Formatted(u"filler%d", i)), V(1.0));
             }},
            {"set __proto__", [&] { object->SetMember(VQActionName::Proto(), refA, kMemberHidden); }},
            {"set onEnterFrame", [&] { object->SetMember(u"onEnterFrame", V(1.0)); }},
            {"delete __PROTO__", [&] { EXPECT_TRUE(object->DeleteMember(V(u"__PROTO__"))); }},
            {"set __Proto__ again", [&] { object->SetMember(V(u"__Proto__"), refB); }},
            {"append a second __proto__", [&] { object->AddMember(VQActionName::Proto(), refA); }},
            {"remove the first __proto__ record",
             [&] { EXPECT_TRUE(object->RemoveMemberRecord(object->FindOwnProtoMember())); }},
            {"remove the last __proto__ record",
             [&] { EXPECT_TRUE(object->RemoveMemberRecord(object->FindOwnProtoMember())); }},
            {"set __proto__ once more", [&] { object->SetMember(VQActionName::Proto(), refA); }},
            {"delete ONENTERFRAME", [&] { EXPECT_TRUE(object->RemoveMember(V(u"ONENTERFRAME"))); }},
            {"an accessor", [&] { object->AddMember(V(u"x"), accessor); }},
            {"a number name", [&] { object->AddMember(V(2.0), V(3.0)); }},
            {"names that agree up to a NUL", [&] { object->AddMember(V(VQString(u"\0c", 2)), V(4.0)); }},
            {"a name of another type", [&] { object->AddMember(V(true), V(4.0)); }},
            {"remove every record one by one",
             [&] {
                 while (VQRenderActionVariable* first = object->GetFirstMember()) object->RemoveMemberRecord(first);
             }},
            {"set OnEnterFrame on the emptied list", [&] { object->SetMember(u"OnEnterFrame", V(5.0)); }},
            {"copy in a list with __PROTO__",
             [&] {
                 V source;
                 source.AddMember(V(u"y"), V(6.0));
                 source.AddMember(V(u"__PROTO__"), refB);
                 object->CopyMembersFrom(source);
             }},
            {"merge in a list with __proto__",
             [&] {
                 V source;
                 source.AddMember(VQActionName::Proto(), refA);
                 source.AddMember(V(u"onEnterFrame"), V(7.0));
                 object->MergeMembersFrom(source, true);
             }},
            {"drop every member", [&] { object->RemoveAllMembers(); }},
            {"the filler again",
             [&] {
                 for (int i = 0; i < filler; ++i) object->AddMember(V(VQString::Formatted(u"filler%d", i)), V(1.0));
             }},
            {"set __proto__ after the drop", [&] { object->SetMember(V(u"__proto__"), refB); }},
        };
        for (const Step& step : steps) {
            step.run();
            ASSERT_TRUE(LookupsAgreeWithAWalk(*object, names)) << step.what << ", " << filler << " filler";
        }
        EXPECT_EQ(object->HasMemberIndex(), filler > 0);

        // A copy of the value, and the value read back from its stored form, make their
        // lists record by record.
        V copy;
        copy.CopyContents(*object, true);
        copy.AddMember(V(u"x"), V(8.0));
        ASSERT_TRUE(LookupsAgreeWithAWalk(copy, names)) << "a copy, " << filler << " filler";
        V stored;
        for (VQRenderActionVariable* m = copy.GetFirstMember(); m; m = m->m_next)
            if (!m->m_value.IsReference()) stored.AddMember(m->m_name, m->m_value);
        std::vector<uint8_t> bytes = StoreValue(stored);
        VQMemoryFile file(bytes.data(), uint32_t(bytes.size()), false);
        VQArchive archive(&file, VQArchive::load);
        V loaded;
        loaded.Serialize(archive);
        ASSERT_NE(loaded.FindOwnMember(u"X"), nullptr);
        ASSERT_TRUE(LookupsAgreeWithAWalk(loaded, names)) << "the stored form, " << filler << " filler";
    }
}
