// Array, Math, Number and Boolean through script.

#include "script/tests/script_test_support.h"

#include "script/builtins/VQRenderActionArray.h"
#include "script/exec/VQActionEngine.h"

namespace {
// Pushes an array literal of the items (in order).
A& PushArray(A& a, std::initializer_list<A::Item> items) {
    std::vector<A::Item> list(items);
    for (auto it = list.rbegin(); it != list.rend(); ++it) a.Push({*it});
    return a.Push(int32_t(list.size())).InitArray();
}

// arr = [items]; then arr.method(arguments) traced, then arr traced.
std::string ArrayCall(ScriptTest* test, std::initializer_list<A::Item> items, const char* method,
                      std::initializer_list<A::Item> arguments, bool traceResult = true);
}  // namespace

class BuiltinsTest : public ScriptTest {
public:
    std::string RunProgram(const A& a) { return Run(a); }
};

namespace {
std::string ArrayCall(ScriptTest* test, std::initializer_list<A::Item> items, const char* method,
                      std::initializer_list<A::Item> arguments, bool traceResult) {
    A a;
    a.Push("arr");
    PushArray(a, items).SetVariable();
    std::vector<A::Item> args(arguments);
    for (auto it = args.rbegin(); it != args.rend(); ++it) a.Push({*it});
    CallM(a, "arr", method, int(args.size()));
    if (traceResult) a.Trace();
    else a.Pop();
    a.Push("arr").GetVariable().Trace();
    return static_cast<BuiltinsTest*>(test)->RunProgram(a);
}
}  // namespace

TEST_F(BuiltinsTest, ArrayMethods) {
    A::Undefined u;
    struct Case {
        std::string got;
        const char* want;
    } cases[] = {
        {ArrayCall(this, {1.0, u, 3.0}, "join", {}), "1,,3\n1,,3\n"},
        {ArrayCall(this, {"a", "b"}, "join", {u}), "ab\na,b\n"},
        {ArrayCall(this, {"a", "b"}, "join", {" - "}), "a - b\na,b\n"},
        {ArrayCall(this, {}, "pop", {}), "undefined\n\n"},
        {ArrayCall(this, {1.0, 2.0}, "shift", {}), "1\n2\n"},
        {ArrayCall(this, {}, "push", {1.0, 2.0}), "2\n1,2\n"},
        {ArrayCall(this, {3.0}, "unshift", {1.0, 2.0}), "3\n1,2,3\n"},
        {ArrayCall(this, {1.0, 2.0, 3.0}, "reverse", {}), "undefined\n3,2,1\n"},
        {ArrayCall(this, {1.0, 2.0, 3.0, 4.0, 5.0}, "slice", {-2.0}), "4,5\n1,2,3,4,5\n"},
        {ArrayCall(this, {1.0, 2.0, 3.0, 4.0, 5.0}, "slice", {-3.0, -1.0}), "3,4\n1,2,3,4,5\n"},
        {ArrayCall(this, {1.0, 2.0, 3.0, 4.0, 5.0}, "slice", {1.0, -1.0}), "\n1,2,3,4,5\n"},
        {ArrayCall(this, {1.0, 2.0, 3.0, 4.0, 5.0}, "slice", {7.0, 10.0}), "\n1,2,3,4,5\n"},
        {ArrayCall(this, {1.0, 2.0, 3.0, 4.0, 5.0}, "splice", {1.0, 100.0}), "undefined\n\n"},  // empties it all
        {ArrayCall(this, {1.0, 2.0, 3.0}, "splice", {1.0}), "undefined\n1\n"},
        {ArrayCall(this, {1.0, 2.0, 3.0}, "splice", {1.0, -1.0}), "undefined\n1,2,3\n"},
        {ArrayCall(this, {1.0, 2.0, 3.0}, "splice", {10.0, 0.0, "x"}), "undefined\n1,2,3,x\n"},
        {ArrayCall(this, {1.0, 2.0, 3.0}, "splice", {-2.0, 1.0, "a", "b"}), "undefined\n1,a,b,3\n"},
        {ArrayCall(this, {3.0, 1.0, 2.0}, "sort", {}), "undefined\n1,2,3\n"},
        {ArrayCall(this, {"b", "a", "B"}, "sort", {}), "undefined\nB,a,b\n"},
        {ArrayCall(this, {1.0, 2.0}, "concat", {3.0}), "1,2,3\n1,2\n"},
        {ArrayCall(this, {1.0, 2.0}, "toString", {}), "1,2\n1,2\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST_F(BuiltinsTest, ArrayHolesAndElementNames) {
    A a;
    a.Push("arr").Push(0).Push("Array").NewObject().SetVariable();
    a.Push("arr").GetVariable().Push(2).Push("two").SetMember();
    a.Push("arr").GetVariable().Push("4").Push("four").SetMember();    // a numeric text is an index
    a.Push("arr").GetVariable().Push(-1).Push("neg").SetMember();      // an ordinary member
    a.Push("arr").GetVariable().Push("-1").Push("nothing").SetMember();  // stores nothing
    a.Push("arr").GetVariable().Trace();
    a.Push("arr").GetVariable().Push("length").GetMember().Trace();
    a.Push("arr").GetVariable().Push(-1).GetMember().Trace();
    a.Push("arr").GetVariable().Push("length").Push(2).SetMember();
    a.Push("arr").GetVariable().Trace();
    a.Push("arr").GetVariable().Push("length").Push(4).SetMember();
    a.Push("arr").GetVariable().Trace();
    a.Push("arr").GetVariable().Push("length").Push("odd").SetMember();  // a non-integer length
    a.Push("arr").GetVariable().Push("length").GetMember().Trace();
    a.Push("arr").GetVariable().Trace();
    EXPECT_EQ(Run(a), "undefined,undefined,two,undefined,four\n5\nneg\nundefined,undefined\n"
                      "undefined,undefined,undefined,undefined\nodd\nundefined,undefined,undefined,undefined\n");
}

TEST_F(BuiltinsTest, SortWithAComparisonAndSortOn) {
    A byDescending;
    byDescending.Push("b").GetVariable().Push("a").GetVariable().Subtract().Return();
    A half;
    half.Push(0.5).Return();
    A a;
    a.DefineFunction("desc", {"a", "b"}, byDescending).DefineFunction("half", {}, half);
    a.Push("arr");
    PushArray(a, {1.0, 3.0, 2.0}).SetVariable();
    a.Push("desc").GetVariable();
    CallM(a, "arr", "sort", 1).Pop();
    a.Push("arr").GetVariable().Trace();
    a.Push("half").GetVariable();  // 0.5 counts as equal: the order stays
    CallM(a, "arr", "sort", 1).Pop();
    a.Push("arr").GetVariable().Trace();
    // sortOn by a member name; holes first.
    a.Push("people");
    PushArray(a, {});
    a.SetVariable();
    for (auto [index, age] : {std::pair{0, 30.0}, {1, 20.0}, {3, 25.0}}) {
        a.Push("people").GetVariable().Push(index).Push("age").Push(age).Push(1).InitObject().SetMember();
    }
    a.Push("age");
    CallM(a, "people", "sortOn", 1).Pop();
    a.Push("people").GetVariable().Push(0).GetMember().Trace();
    a.Push("people").GetVariable().Push(1).GetMember().Push("age").GetMember().Trace();
    a.Push("people").GetVariable().Push(3).GetMember().Push("age").GetMember().Trace();
    EXPECT_EQ(Run(a), "3,2,1\n3,2,1\nundefined\n20\n30\n");
}

TEST_F(BuiltinsTest, AnArrayThatContainsItselfPrints) {
    A a;
    a.Push("arr");
    PushArray(a, {1.0}).SetVariable();
    a.Push("arr").GetVariable().Push(1).Push("arr").GetVariable().SetMember();
    a.Push("arr").GetVariable().Trace();
    EXPECT_EQ(Run(a), "1,\n");
}

TEST_F(BuiltinsTest, DeeplyNestedArraysPrint) {
    // a = [a] ten thousand times, then printed: the nesting must not exhaust the stack.
    A a;
    a.Push("a").Push("end").Push(1).InitArray().SetVariable();
    a.Push("i").Push(0.0).SetVariable();
    a.Label("top").Push("i").GetVariable().Push(10000.0).Less2().Not().If("done");
    a.Push("a").Push("a").GetVariable().Push(1).InitArray().SetVariable();
    a.Push("i").Push("i").GetVariable().Increment().SetVariable().Jump("top");
    a.Label("done").Push("a").GetVariable().ToString().StringLength().Trace();
    EXPECT_EQ(Run(a), "0\n");
}

TEST_F(BuiltinsTest, ArraysRefuseToGrowWithoutBound) {
    A a;
    a.Push("arr");
    PushArray(a, {}).SetVariable();
    a.Push("arr").GetVariable().Push(1e9).Push("far").SetMember();  // kept as an ordinary member
    a.Push("arr").GetVariable().Push("length").GetMember().Trace();
    a.Push("arr").GetVariable().Push("length").Push(1e9).SetMember();
    a.Push("not reached").Trace();
    EXPECT_EQ(Run(a), "0\n");
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_NE(Reports()[0].find("array longer"), std::string::npos);
}

TEST_F(BuiltinsTest, MathFunctions) {
    struct Case {
        const char* function;
        std::vector<A::Item> arguments;
        const char* want;
    } cases[] = {
        {"max", {3.0}, "NaN"},
        {"min", {}, "NaN"},
        {"max", {1.0, 2.0}, "2"},
        {"min", {2.0, 1.0}, "1"},
        {"round", {2.5}, "3"},
        {"round", {-2.5}, "-3"},
        {"round", {-0.4}, "0"},
        {"round", {3e9}, "-2147483648"},
        {"sqrt", {-1.0}, "NaN"},
        {"sqrt", {"9"}, "3"},
        {"pow", {2.0, -2.0}, "0.25"},
        {"atan2", {1.0, 0.0}, "1.5707963267949"},
        {"abs", {"x"}, "NaN"},
        {"floor", {-1.5}, "-2"},
        {"ceil", {1.2}, "2"},
        {"log", {0.0}, "-Infinity"},
        {"acos", {2.0}, "NaN"},
    };
    for (const Case& c : cases) {
        A a;
        for (auto it = c.arguments.rbegin(); it != c.arguments.rend(); ++it) a.Push({*it});
        CallM(a, "Math", c.function, int(c.arguments.size())).Trace();
        EXPECT_EQ(Run(a), std::string(c.want) + "\n") << c.function;
    }
    A constants;
    for (const char* name : {"E", "PI", "SQRT2", "LN10"}) constants.Push("Math").GetVariable().Push(name).GetMember().Trace();
    CallM(constants, "Math", "round", 0).TypeOf().Trace();
    EXPECT_EQ(Run(constants), "2.71828182845905\n3.14159265358979\n1.4142135623731\n2.30258509299405\nnumber\n");
}

TEST_F(BuiltinsTest, MathRandomStartsTheSameEveryTime) {
    VQActionEngine& engine = VQActionEngine::Get();
    uint32_t saved = engine.GetRandomState();
    engine.SetRandomState(1);
    A a;
    CallM(a, "Math", "random", 0).Push(1000000.0).Multiply().ToInteger().Trace();
    EXPECT_EQ(Run(a), "843985\n");  // 1812445598 / 2147483647
    engine.SetRandomState(saved);
}

TEST_F(BuiltinsTest, NumberAndBoolean) {
    A a;
    a.Push("Number").GetVariable().Push("prototype").GetMember().Push("MAX_VALUE").GetMember().Trace();
    a.Push(5.0).Push("MIN_VALUE").GetMember().Trace();  // reached through the type's prototype
    a.Push(5.0).Push("POSITIVE_INFINITY").GetMember().Trace();
    a.Push(5).Push("NaN").GetMember().Trace();  // an integer type keeps Object's prototype
    a.Push("n").Push("12").Push(1).Push("Number").NewObject().SetVariable();
    a.Push("n").GetVariable().Trace();
    a.Push("n").GetVariable().Push(1.0).Add2().Trace();
    a.Push("b").Push(0).Push("Boolean").NewObject().SetVariable();
    a.Push("b").GetVariable().Trace();
    a.Push("b").GetVariable().TypeOf().Trace();
    a.Push("b2").Push("x").Push(1).Push("Boolean").NewObject().SetVariable();
    a.Push("b2").GetVariable().Push(1.0).Add2().Trace();
    EXPECT_EQ(Run(a), "1.79769313486232e+308\n4.94065645841247e-324\nInfinity\nundefined\n12\n13\nfalse\nobject\n2\n");
}

// The constants were only on the prototype, so Number.MAX_VALUE read undefined.
TEST_F(BuiltinsTest, NumberConstantsAreOnTheClass) {
    A a;
    for (const char* name : {"MAX_VALUE", "MIN_VALUE", "NaN", "NEGATIVE_INFINITY", "POSITIVE_INFINITY"})
        a.Push("Number").GetVariable().Push(name).GetMember().Trace();
    a.Push("Number").GetVariable().Push("MAX_VALUE").Push(1.0).SetMember();
    a.Push("Number").GetVariable().Push("MAX_VALUE").GetMember().Trace();
    a.Push("Number").GetVariable().Enumerate2();  // hidden: only "prototype" is listed
    a.Label("loop").StoreRegister(0).Push(nullptr).Equals2().If("done");
    a.Push(A::Register{0}).Trace().Jump("loop");
    a.Label("done");
    EXPECT_EQ(Run(a), "1.79769313486232e+308\n4.94065645841247e-324\nNaN\n-Infinity\nInfinity\n1.79769313486232e+308\nprototype\n");
}
