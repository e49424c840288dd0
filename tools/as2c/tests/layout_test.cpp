// Register allocation and class layout, pinned on small sources whose actions are
// written out by hand from the SWF format: DefineFunction2 preloads registers from 1 in
// the order this, arguments, super, _root, _parent, _global (each only when used) and
// sets the suppress flags (0x2, 0x8, 0x20) of what it does not use; parameters and
// locals follow. A class is the init actions of its "__Packages." sprite.

#include <algorithm>

#include "script/testing/VQActionAssembler.h"
#include "swf/action/VQRenderDoInitAction.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/timeline/VQRenderSpriteDef.h"
#include "tests/As2cTestSupport.h"

namespace {
using A = VQActionAssembler;
using R = VQActionAssembler::Register;
using P = VQActionAssembler::Pool;
using U = VQActionAssembler::Undefined;

void ExpectActions(const std::vector<uint8_t>& actual, const A& expected) {
    std::vector<uint8_t> bytes = expected.Bytes();
    EXPECT_EQ(As2cTest::Listing(actual), As2cTest::Listing(bytes));
    EXPECT_EQ(actual, bytes);
}

TEST_F(As2cTest, ParametersAndLocalsTakeRegistersAfterThePreloads) {
    A body;
    body.Push({R{1}, R{2}}).Add2().StoreRegister(3).Pop().Push({R{3}}).Return();
    A expected;
    expected.DefineFunction2("f", 4, 0x2A, {{1, "a"}, {2, "b"}}, body);
    ExpectActions(Script("function f(a, b) { var c = a + b; return c; }"), expected);
}

TEST_F(As2cTest, PreloadsOnlyWhatTheFunctionUses) {
    // this 1, arguments 2, _root 3, _global 4; super and _parent unused.
    A body;
    body.Push({R{1}}).Trace();
    body.Push({R{2}, P{0}}).GetMember().Trace();
    body.Push({R{3}, P{1}, R{4}, P{2}}).GetMember().SetMember();
    A expected;
    expected.ConstantPool({"length", "x", "y"});
    expected.DefineFunction2("g", 5, 0x01 | 0x04 | 0x20 | 0x40 | 0x100, {}, body);
    ExpectActions(Script("function g() { trace(this); trace(arguments.length); _root.x = _global.y; }"), expected);
}

TEST_F(As2cTest, SuperFollowsThisOrStandsFirst) {
    A withThis;
    withThis.Push({R{1}, P{0}, R{2}, P{1}}).GetMember().SetMember();
    A alone;
    alone.Push({int32_t(0), R{1}, P{2}}).CallMethod().Return();
    A expected;
    expected.ConstantPool({"a", "b", "m"});
    expected.DefineFunction2("h", 3, 0x01 | 0x08 | 0x10, {}, withThis);
    expected.DefineFunction2("k", 2, 0x02 | 0x08 | 0x10, {}, alone);
    ExpectActions(Script("function h() { this.a = super.b; } function k() { return super.m(); }"), expected);
}

// A local that a nested function reads is kept by name: the nested function finds it
// through the scope chain, which registers are not part of.
TEST_F(As2cTest, LocalsOfNestedFunctionsStayByName) {
    A inner;
    inner.Push({P{0}}).GetVariable().Return();
    A outer;
    outer.Push({P{0}, int32_t(1)}).DefineLocal();
    outer.DefineFunction2("", 1, 0x2A, {}, inner).StoreRegister(2).Pop();
    outer.Push({R{1}, int32_t(0), R{2}, U{}}).CallMethod().Add2().Return();
    A expected;
    expected.ConstantPool({"b"});
    expected.DefineFunction2("outer", 3, 0x2A, {{1, "a"}}, outer);
    ExpectActions(Script("function outer(a) { var b = 1; var inner = function() { return b; }; return a + inner(); }"),
                  expected);
}

TEST_F(As2cTest, EvalKeepsEveryLocalByName) {
    A body;
    body.Push({P{0}, P{1}}).GetVariable().DefineLocal();
    body.Push({P{0}}).GetVariable().Return();
    A expected;
    expected.ConstantPool({"q", "p"});
    expected.DefineFunction2("e", 1, 0x2A, {{0, "p"}}, body);
    ExpectActions(Script("function e(p) { var q = p; return eval('q'); }"), expected);
}

TEST_F(As2cTest, FrameScriptVariablesLiveOnTheTimeline) {
    A expected;
    expected.ConstantPool({"x", "y"});
    expected.Push({P{0}, int32_t(1)}).DefineLocal();
    expected.Push({P{0}, P{0}}).GetVariable().Increment().SetVariable();
    expected.Push({P{1}, P{0}}).GetVariable().SetVariable();
    ExpectActions(Script("var x = 1; x++; y = x;"), expected);
}

TEST_F(As2cTest, FunctionsBeforeSwf7AreDefineFunction) {
    A body;
    body.Push({P{0}}).GetVariable().Return();
    A expected;
    expected.ConstantPool({"a"});
    expected.DefineFunction("f", {"a"}, body);
    ExpectActions(Script("function f(a) { return a; }", 6), expected);
}

// A bare clip property is a property of the current clip, read and written alike.
TEST_F(As2cTest, BareClipPropertiesAreGetAndSetProperty) {
    A expected;
    expected.ConstantPool({""});
    expected.Push({P{0}, int32_t(0), int32_t(5)}).SetProperty();
    expected.Push({P{0}, int32_t(0), P{0}, int32_t(0)}).GetProperty().Push({int32_t(1)}).Add2().SetProperty();
    expected.Push({P{0}, int32_t(13)}).GetProperty().Trace();
    ExpectActions(Script("_x = 5; _x += 1; trace(_name);"), expected);
}

// Pool entries are UTF-8 texts ending at their NUL: escaped surrogate pairs are one
// character, a lone surrogate and a NUL are U+FFFD.
TEST_F(As2cTest, EscapesMakeWellFormedPoolEntries) {
    A expected;
    expected.ConstantPool({"\xF0\x9F\x98\x80", "\xEF\xBF\xBD", "x\xEF\xBF\xBDy"});
    expected.Push({P{0}}).Trace().Push({P{1}}).Trace().Push({P{2}}).Trace();
    ExpectActions(Script("trace('\\uD83D\\uDE00'); trace('\\uDC00'); trace('x\\x00y');"), expected);
    // A NUL byte in the source is taken the same way.
    const char withNul[] = "trace('\\uD83D\\uDE00'); trace('\\uDC00'); trace('x\0y');";
    ExpectActions(Script(std::string(withNul, sizeof withNul - 1)), expected);
}

// The register count of DefineFunction2 is a byte: 254 locals take registers 1 to 254
// (the count 255) and the rest live by name; a count of 256 was written as 0.
TEST_F(As2cTest, LocalsBeyondTheRegistersLiveByName) {
    std::string body;
    for (int i = 0; i < 300; ++i) body += "var v" + std::to_string(i) + " = " + std::to_string(i) + "; ";
    std::string script = "var calls = 0; function idx() { calls++; return 1; }\n"
                         "function big() { " + body + "var a = [5, 6]; a[idx()] += 10; "
                         "return v0 + v1 + v253 + v254 + v299 + ',' + a; }\ntrace(big()); trace(calls);";
    std::string listing = Listing(Script(script));
    EXPECT_NE(listing.find("DefineFunction2 big() regs 255 "), std::string::npos) << listing.substr(0, 400);
    // No register left for the compound target: it is still evaluated once.
    EXPECT_EQ(Run(script), "807,5,16\n1\n");
}

TEST_F(As2cTest, ClassLayout) {
    Write("Base.as", "class Base { }\n");
    Write("Foo.as",
          "class Foo extends Base {\n"
          "  var n:Number = 5;\n"
          "  function Foo() { }\n"
          "  function m() { return n; }\n"
          "  static function s() { }\n"
          "  function get p() { return 1; }\n"
          "}\n");
    A constructor;  // the superclass's constructor first
    constructor.Push({int32_t(0), R{1}, U{}}).CallMethod().Pop();
    A m;
    m.Push({R{1}, P{0}}).GetMember().Return();
    A empty;
    A getter;
    getter.Push({int32_t(1)}).Return();

    A e;
    e.ConstantPool({"n"});
    e.Push({"_global"}).GetVariable().Push({"Foo"}).GetMember().Not().Not().If("end");
    e.Push({"_global"}).GetVariable().Push({"Foo"});
    e.DefineFunction2("", 2, 0x02 | 0x08 | 0x10, {}, constructor).StoreRegister(1).SetMember();
    e.Push({R{1}, "Base"}).GetVariable().Extends();
    e.Push({R{1}, "prototype"}).GetMember().StoreRegister(2).Pop();
    e.Push({R{2}, "m"}).DefineFunction2("", 2, 0x01 | 0x08 | 0x20, {}, m).SetMember();
    e.Push({R{1}, "s"}).DefineFunction2("", 1, 0x2A, {}, empty).SetMember();
    e.Push({R{2}, "__get__p"}).DefineFunction2("", 1, 0x2A, {}, getter).SetMember();
    e.Push({R{2}, "n", int32_t(5)}).SetMember();
    e.Push({nullptr, R{2}, "__get__p"}).GetMember();
    e.Push({"p", int32_t(3), R{2}, "addProperty"}).CallMethod().Pop();
    e.Push({int32_t(1), nullptr, "Foo"}).GetVariable().Push({"prototype"}).GetMember();
    e.Push({int32_t(3), "ASSetPropFlags"}).CallFunction().Pop();
    e.Label("end");
    ExpectActions(ClassActions("new Foo();", "Foo"), e);
}

TEST_F(As2cTest, PackageObjectsAreMadeOnce) {
    Write("a/b/C.as", "class a.b.C { }\n");
    A empty;
    A e;
    e.Push({"_global"}).GetVariable().Push({"a"}).GetMember().Not().Not().If("a");
    e.Push({"_global"}).GetVariable().Push({"a", int32_t(0), "Object"}).NewObject().SetMember();
    e.Label("a");
    e.Push({"_global"}).GetVariable().Push({"a"}).GetMember().Push({"b"}).GetMember().Not().Not().If("b");
    e.Push({"_global"}).GetVariable().Push({"a"}).GetMember();
    e.Push({"b", int32_t(0), "Object"}).NewObject().SetMember();
    e.Label("b");
    e.Push({"_global"}).GetVariable().Push({"a"}).GetMember().Push({"b"}).GetMember().Push({"C"}).GetMember();
    e.Not().Not().If("end");
    e.Push({"_global"}).GetVariable().Push({"a"}).GetMember().Push({"b"}).GetMember().Push({"C"});
    e.DefineFunction2("", 1, 0x2A, {}, empty).StoreRegister(1).SetMember();
    e.Push({R{1}, "prototype"}).GetMember().StoreRegister(2).Pop();
    e.Push({int32_t(1), nullptr, "a"}).GetVariable().Push({"b"}).GetMember().Push({"C"}).GetMember();
    e.Push({"prototype"}).GetMember().Push({int32_t(3), "ASSetPropFlags"}).CallFunction().Pop();
    e.Label("end");
    ExpectActions(ClassActions("new a.b.C();", "a.b.C"), e);
}

TEST_F(As2cTest, InterfacesAreFunctionsThatClassesImplement) {
    Write("I.as", "interface I { }\n");
    Write("J.as", "interface J extends I { }\n");
    Write("K.as", "class K implements J { }\n");
    A empty;
    A iface;
    iface.Push({"_global"}).GetVariable().Push({"J"}).GetMember().Not().Not().If("end");
    iface.Push({"_global"}).GetVariable().Push({"J"}).DefineFunction2("", 1, 0x2A, {}, empty).SetMember();
    iface.Label("end");
    ExpectActions(ClassActions("new K();", "J"), iface);
    // Every interface, with those it extends: ImplementsOp(K, [J, I]).
    std::string listing = Listing(ClassActions("new K();", "K"));
    EXPECT_NE(listing.find("Push \"J\"\n"), std::string::npos) << listing;
    A implements;
    implements.Push({"J"}).GetVariable().Push({"I"}).GetVariable().Push({int32_t(2), R{1}}).ImplementsOp();
    std::vector<uint8_t> actual = ClassActions("new K();", "K");
    std::vector<uint8_t> wanted = implements.Body();
    EXPECT_NE(std::search(actual.begin(), actual.end(), wanted.begin(), wanted.end()), actual.end()) << listing;
}

// The movie holds each class in an exported sprite whose init actions come before the
// frame's script, a superclass before its subclasses.
TEST_F(As2cTest, MovieCarriesClassPackagesInDefinitionOrder) {
    Write("Base.as", "class Base { }\n");
    Write("Sub.as", "class Sub extends Base { }\n");
    std::vector<uint8_t> movie = Movie("new Sub();");
    VQTestPlayer player;
    ASSERT_TRUE(player.LoadMovie(movie.data(), movie.size()));
    VQRenderDictionary* dictionary = player.GetDictionary();
    int32_t base = dictionary->LookupName(VQString::FromUtf8("__Packages.Base"));
    int32_t sub = dictionary->LookupName(VQString::FromUtf8("__Packages.Sub"));
    ASSERT_GT(base, 0);
    ASSERT_GT(sub, 0);
    std::vector<int32_t> order;
    const VQRenderFrame* frame = dictionary->GetRootSprite()->PeekFrame(0);
    ASSERT_NE(frame, nullptr);
    bool scriptSeen = false;
    for (VQRenderControlTag* tag : frame->GetTags()) {
        if (auto* init = VQDynamicCast<VQRenderDoInitAction>(tag)) {
            EXPECT_FALSE(scriptSeen) << "init actions after the frame script";
            order.push_back(init->GetTargetId());
        } else if (VQDynamicCast<VQRenderDoAction>(tag)) {
            scriptSeen = true;
        }
    }
    EXPECT_EQ(order, (std::vector<int32_t>{base, sub}));
    EXPECT_TRUE(scriptSeen);
}
}  // namespace
