// The operand stack and the native calling convention.

#include "script/tests/script_test_support.h"

#include "script/exec/VQActionCalls.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/exec/VQVariableScope.h"
#include "script/value/VQActionNames.h"

namespace {
using V = VQRenderActionObject;

int g_seen = 0;
std::vector<std::string> g_arguments;

// Pops nothing and pushes nothing.
void Silent(VQRenderActionContext&, int count) { g_seen = count; }

// Uses two arguments and ignores the rest.
void TakesTwo(VQRenderActionContext& context, int count) {
    VQActionArguments arguments(context, count);
    V a, b;
    arguments.Next(a);
    arguments.Next(b);
    g_arguments = {a.ToText().ToUtf8(), b.ToText().ToUtf8()};
    context.SetResult(V(u"two"));
}

// Calls back into script: a getter that pushes many values while its caller still holds
// operands.
void Noisy(VQRenderActionContext& context, int count) {
    DropActionArguments(context, count);
    for (int i = 0; i < 100; ++i) context.GetStack().PushDouble(i);
    context.SetResult(V(1.0));
}
}  // namespace

class CallsTest : public ScriptTest {};

TEST_F(CallsTest, ANativeThatPushesNothingLeavesUndefined) {
    VQRenderActionContext& context = player.GetContext();
    VQActionValueList& stack = context.GetStack();
    int before = stack.GetTotalCount();
    stack.PushDouble(1);
    stack.PushDouble(2);
    InvokeNativeFunction(context, V(&Silent), nullptr, 2);
    EXPECT_EQ(g_seen, 2);
    ASSERT_EQ(stack.GetTotalCount(), before + 1);
    V result;
    stack.PopInto(result);
    EXPECT_TRUE(result.IsUndefined());
}

TEST_F(CallsTest, ExtraArgumentsAreDroppedFirstArgumentFirst) {
    VQRenderActionContext& context = player.GetContext();
    VQActionValueList& stack = context.GetStack();
    int before = stack.GetTotalCount();
    for (double d : {5.0, 4.0, 3.0, 2.0, 1.0}) stack.PushDouble(d);  // the first argument on top
    InvokeNativeFunction(context, V(&TakesTwo), nullptr, 5);
    EXPECT_EQ(g_arguments, (std::vector<std::string>{"1", "2"}));
    ASSERT_EQ(stack.GetTotalCount(), before + 1);
    EXPECT_EQ(stack.GetHeadValue()->ToText().ToUtf8(), "two");
    stack.Truncate(before);
}

TEST_F(CallsTest, PushValueCopiesPrimitivesAndRefersToObjects) {
    VQActionValueList& stack = player.GetContext().GetStack();
    int before = stack.GetTotalCount();
    V number(3.0);
    V* pushed = stack.PushValue(number);
    number.SetDouble(4.0);
    EXPECT_EQ(pushed->ToNumber(), 3);
    EXPECT_TRUE(pushed->IsTemporary());
    V* object = V::NewObject(&player);
    V* reference = stack.PushValue(*object);
    EXPECT_EQ(reference->GetTarget(), object);
    // A stack temporary is copied, never referred to.
    V* copy = stack.PushReference(pushed);
    EXPECT_EQ(copy->GetType(), kActionDouble);
    stack.Truncate(before);
}

TEST_F(CallsTest, CallingAMissingMethodAnswersFalseAndLeavesTheArguments) {
    VQRenderActionContext& context = player.GetContext();
    VQActionValueList& stack = context.GetStack();
    int before = stack.GetTotalCount();
    stack.PushDouble(1);
    stack.PushDouble(2);
    V* object = V::NewObject(&player);
    V ref(object);
    EXPECT_FALSE(CallMethodByName(context, VQString(u"nothing"), object, 2));
    EXPECT_EQ(stack.GetTotalCount(), before + 2);
    // A value that is no function: the arguments go and one undefined takes their place.
    CallFunctionValue(context, V(), nullptr, 2);
    ASSERT_EQ(stack.GetTotalCount(), before + 1);
    EXPECT_TRUE(stack.GetHeadValue()->IsUndefined());
    stack.Truncate(before);
}

TEST_F(CallsTest, CallsFromNativeCodeRunOnTheObjectsPlayer) {
    A body;
    body.Push("this").GetVariable().Push("n").GetMember().Push("a").GetVariable().Add2().Return();
    A define;
    define.DefineFunction("f", {"a"}, body);
    Run(define);
    V function;
    ASSERT_TRUE(player.GetRoot()->GetMember(u"f", function));
    V* object = V::NewObject(&player);
    V ref(object);
    object->SetMember(u"n", V(10.0));
    object->SetMember(u"m", function);
    player.GetContext().GetStack().PushDouble(5);
    V result;
    ASSERT_TRUE(CallMethodByNameWithResult(VQString(u"m"), object, 1, &result));
    EXPECT_EQ(result.ToNumber(), 15);
    EXPECT_FALSE(CallMethodByNameWithResult(VQString(u"none"), object, 0, &result));
}

TEST_F(CallsTest, PushesInsideAGetterDoNotTouchTheCallersOperands) {
    // o.x is a native accessor whose getter pushes a hundred values; the handler that
    // reads it still has its own operands intact.
    V* object = V::NewObject(&player);
    V ref(object);
    V accessor;
    accessor.SetNativeAccessor(
        [](VQRenderActionContext& context, VQRenderActionObject*, VQRenderActionObject& out) {
            for (int i = 0; i < 100; ++i) context.GetStack().PushDouble(i);
            context.GetStack().Drop(100);
            out.SetDouble(2);
        },
        nullptr);
    object->SetMember(u"x", accessor);
    object->SetMember(u"noisy", V(&Noisy));
    player.GetRoot()->SetMember(u"o", ref);
    A a;
    a.Push("left").Push("o").GetVariable().Push("x").GetMember().Add2().Trace();
    a.Push("o").GetVariable().Push("x").GetMember();
    a.Push(5.0).Push(1).Push("o").GetVariable().Push("noisy").CallMethod().Add2().Trace();
    EXPECT_EQ(Run(a), "left2\n3\n");
}

TEST_F(CallsTest, TheStackHasALimit) {
    A a;
    a.Label("top").Push(1.0).Jump("top");
    EXPECT_EQ(Run(a), "");
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_NE(Reports()[0].find("operand stack"), std::string::npos);
    EXPECT_EQ(player.GetContext().GetStack().GetTotalCount(), 0);
}

// A method is found among the object's own members, else through its "__proto__" link
// (wherever it stands among the members, named in any case); a method found nowhere
// gives undefined.
TEST_F(CallsTest, MethodsAreFoundOnTheObjectOrThroughItsPrototypeLink) {
    A protoMethod, ownMethod;
    protoMethod.Push("proto").Return();
    ownMethod.Push("own").Return();
    A a;
    a.Push("p").Push(0.0).InitObject().SetVariable();
    a.Push("p").GetVariable().Push("m").DefineFunction("", {}, protoMethod).SetMember();
    struct Case {
        const char* object;
        const char* link;     // the name the link is stored under
        bool membersAround;   // members before and after the link
        bool own;             // an own m as well
    };
    const Case cases[] = {
        {"o1", "__proto__", false, false},
        {"o2", "__proto__", true, false},
        {"o3", "__PROTO__", true, false},
        {"o4", "__proto__", true, true},
    };
    std::string expected;
    for (const Case& c : cases) {
        a.Push(c.object).Push(0.0).InitObject().SetVariable();
        if (c.membersAround) a.Push(c.object).GetVariable().Push("a").Push(1.0).SetMember();
        a.Push(c.object).GetVariable().Push(c.link).Push("p").GetVariable().SetMember();
        if (c.membersAround) a.Push(c.object).GetVariable().Push("b").Push(2.0).SetMember();
        if (c.own) a.Push(c.object).GetVariable().Push("m").DefineFunction("", {}, ownMethod).SetMember();
        CallM(a, c.object, "m", 0).Trace();
        CallM(a, c.object, "none", 0).Trace();
        expected += std::string(c.own ? "own" : "proto") + "\nundefined\n";
    }
    EXPECT_EQ(Run(a), expected);
}

namespace {
VQTestMovieClip* g_clearedClip = nullptr;
VQVariableScope* g_scopeBeforeClear = nullptr;
VQVariableScope* g_scopeAfterClear = nullptr;

// Clears the clip it runs on before it asks for its scope.
void ClearsItsClip(VQRenderActionContext& context, int count) {
    DropActionArguments(context, count);
    g_scopeBeforeClear = g_clearedClip->GetTimelineScope();
    g_clearedClip->Clear();
    g_scopeAfterClear = context.GetScope();
}
}  // namespace

// A native that native code calls on a clip runs in the scope the clip had when the call
// began, also when the clip lets go of that scope before the native asks for it; the
// caller's scope comes back after.
TEST_F(CallsTest, ANativeOnAClipKeepsTheClipsScopeWhenTheClipLetsGoOfIt) {
    VQTestMovieClip* clip = player.GetRoot()->AddChildClip(VQString(u"kid"), 1);
    V held(clip);
    g_clearedClip = clip;
    VQVariableScope* before = player.GetContext().GetScope();
    ASSERT_TRUE(CallNativeFunctionWithResult(V(&ClearsItsClip), clip, 0, nullptr));
    ASSERT_NE(g_scopeBeforeClear, nullptr);
    EXPECT_EQ(g_scopeAfterClear, g_scopeBeforeClear);
    EXPECT_EQ(g_scopeAfterClear->GetTarget(), clip);
    EXPECT_EQ(player.GetContext().GetScope(), before);
    g_clearedClip = nullptr;
}
