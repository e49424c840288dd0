// Natives declared as leaves run without a call frame of their own: what scripts see of
// this, results and the recursion limit stays as the general native call gives it.

#include <string>
#include <utility>

#include "script/builtins/VQActionLeafNatives.h"
#include "script/tests/script_steps.h"

namespace {
using namespace steps;

class LeafNativesTest : public ScriptTest {};

// Distinct bodies, so that no two of them share an address.
volatile int g_lastTestNative = -1;
template <int N>
void TestNative(VQRenderActionContext&, int) {
    g_lastTestNative = N;
}

template <int... N>
bool DeclareTestNatives(std::integer_sequence<int, N...>) {
    return VQActionLeafNatives::Declare({&TestNative<N>...});
}

template <int Offset, int... N>
int CountLeaves(std::integer_sequence<int, N...>) {
    return (0 + ... + int(VQActionLeafNatives::IsLeaf(&TestNative<N + Offset>)));
}

TEST(LeafNatives, DeclaredNativesAndOnlyThoseAreLeaves) {
    EXPECT_TRUE(DeclareTestNatives(std::make_integer_sequence<int, 40>()));
    EXPECT_EQ(CountLeaves<0>(std::make_integer_sequence<int, 40>()), 40);
    EXPECT_EQ(CountLeaves<40>(std::make_integer_sequence<int, 40>()), 0);
    EXPECT_FALSE(VQActionLeafNatives::IsLeaf(nullptr));
}

// a = [] in a timeline variable.
A& NewArray(A& a, const char* name) { return a.Push(name).Push(0).InitArray().SetVariable(); }

TEST_F(LeafNativesTest, ThisComesBackAfterALeafCall) {
    // Without putting this back, the method would go on with the array as this.
    A a;
    NewArray(a, "list");
    a.Push("o").Push("name").Push("o").Push(1).InitObject().SetVariable();
    A method;
    steps::Call(method, "list.push", {1.0}).Pop();
    method.Push("this").GetVariable().Push("name").GetMember().Trace();
    steps::Call(method, "list.pop").Trace();
    method.Push("this").GetVariable().Push("name").GetMember().Trace();
    a.Push("o").GetVariable().Push("f").DefineFunction("", {}, method).SetMember();
    steps::Call(a, "o.f").Pop();
    EXPECT_EQ(Run(a), "o\n1\no\n");
}

TEST_F(LeafNativesTest, ArrayMethodsOnAnObjectThatIsNoArray) {
    A a;
    a.Push("o").Push(0).InitObject().SetVariable();
    Set(a, "o.push", "$Array.prototype.push");
    a.Push("proto").Push("Array").GetVariable().Push("prototype").GetMember().SetVariable();
    for (const char* name : {"push", "pop", "shift", "unshift", "reverse"}) {
        a.Push("o").GetVariable().Push(name).Push("proto").GetVariable().Push(name).GetMember().SetMember();
        steps::Call(a, std::string("o.") + name, {5.0}).TypeOf().Trace();
    }
    EXPECT_EQ(Run(a), "number\nundefined\nundefined\nnumber\nundefined\n");
}

TEST_F(LeafNativesTest, ResultsAndArgumentsOfTheLeafMethods) {
    A a;
    NewArray(a, "list");
    steps::Call(a, "list.push", {1.0, 2.0}).Trace();
    steps::Call(a, "list.unshift", {0.0}).Trace();
    steps::Call(a, "list.push", {3.0}).Trace();
    steps::Call(a, "list.reverse").TypeOf().Trace();
    steps::Call(a, "list.shift").Trace();
    steps::Call(a, "list.pop").Trace();
    Get(a, "list").Trace();
    // Results that are no plain numbers.
    steps::Call(a, "list.push", {"text"}).Pop();
    steps::Call(a, "list.pop").Trace();
    a.Push(0).InitArray().Push(1).Push("list").GetVariable().Push("push").CallMethod().Pop();
    steps::Call(a, "list.pop").Push("length").GetMember().Trace();
    // Too few values on the stack: the call takes what there is.
    a.Push(3).Push("list").GetVariable().Push("push").CallMethod().Trace();
    EXPECT_EQ(Run(a), "2\n3\n4\nundefined\n3\n0\n2,1\ntext\n0\n2\n");
}

// f(n) { call; f(n + 1) } until the recursion limit stops the run; how many calls ran.
std::string LevelsBeforeTheLimit(ScriptTest& test, VQTestPlayer& player, bool leaf) {
    A body;
    if (leaf) {
        steps::Call(body, "list.push", {"$n"}).Pop();
    } else {
        steps::Call(body, "Math.abs", {"$n"}).Pop();
        Get(body, "list").Push("list").GetVariable().Push("length").GetMember().Push("n").GetVariable().SetMember();
    }
    body.Push("n").GetVariable().Increment().Push(1).Push("f").CallFunction().Pop();
    A a;
    NewArray(a, "list");
    a.DefineFunction("f", {"n"}, body);
    a.Push(0.0).Push(1).Push("f").CallFunction().Pop();
    player.Run(a.Bytes());
    A count;
    Get(count, "list.length").Trace();
    player.GetTraces().traces.clear();
    player.Run(count.Bytes());
    (void)test;
    return player.GetTraces().Text();
}

TEST_F(LeafNativesTest, ALeafCallCountsAsALevelOfRecursion) {
    // Without the level, the deepest call would push one value more than a general
    // native call lets it store.
    std::string general = LevelsBeforeTheLimit(*this, player, false);
    std::string leaf = LevelsBeforeTheLimit(*this, player, true);
    EXPECT_EQ(leaf, general);
    EXPECT_NE(general, "0\n");
    ASSERT_FALSE(Reports().empty());
}
}  // namespace
