// Assembled programs: constructors, extends, super, instanceof, implements, enumeration
// and the built-in classes made by new. (Names ignore case: a variable "leaf" would
// replace a class "Leaf", so the variables here are named apart from the classes.)

#include "script/tests/script_test_support.h"

#include <functional>

#include "script/builtins/VQRenderActionFunction.h"

namespace {
// function Name() { trace("Name()"); super(); } or without the super call.
A Constructor(const char* name, bool callsSuper) {
    A body;
    body.Push(std::string(name) + "()").Trace();
    if (callsSuper) body.Push(0).Push("super").GetVariable().Push(A::Undefined{}).CallMethod().Pop();
    A a;
    a.DefineFunction(name, {}, body);
    return a;
}

// Name.prototype.method = function() { trace("Name.method"); super.method(); }
A Method(const char* className, const char* method, bool callsSuper) {
    A body;
    body.Push(std::string(className) + "." + method).Trace();
    if (callsSuper) body.Push(0).Push("super").GetVariable().Push(method).CallMethod().Pop();
    A a;
    a.Push(className).GetVariable().Push("prototype").GetMember().Push(method);
    a.DefineFunction("", {}, body);
    a.SetMember();
    return a;
}

A Extends(const char* sub, const char* super) {
    A a;
    a.Push(sub).GetVariable().Push(super).GetVariable().Extends();
    return a;
}

A New(const char* variable, const char* className) {
    A a;
    a.Push(variable).Push(0).Push(className).NewObject().SetVariable();
    return a;
}

A InstanceOf(const char* variable, const char* className) {
    A a;
    a.Push(variable).GetVariable().Push(className).GetVariable().InstanceOf().Trace();
    return a;
}

std::vector<uint8_t> Join(std::initializer_list<A> parts) {
    std::vector<uint8_t> bytes;
    for (const A& part : parts) {
        std::vector<uint8_t> body = part.Body();
        bytes.insert(bytes.end(), body.begin(), body.end());
    }
    return bytes;
}
}  // namespace

class ClassesTest : public ScriptTest {};

TEST_F(ClassesTest, SuperInAMiddleClassRunsTheBaseOnce) {
    // Base <- Middle <- Leaf, each f() calls super.f(); constructors call super().
    std::vector<uint8_t> program =
        Join({Constructor("Base", false), Constructor("Middle", true), Constructor("Leaf", true),
              Extends("Middle", "Base"), Extends("Leaf", "Middle"), Method("Base", "f", false),
              Method("Middle", "f", true), Method("Leaf", "f", true), New("o", "Leaf")});
    A call;
    CallM(call, "o", "f", 0).Pop();
    std::vector<uint8_t> tail = call.Bytes();
    program.insert(program.end(), tail.begin(), tail.end());
    EXPECT_EQ(RunBytes(program), "Leaf()\nMiddle()\nBase()\nLeaf.f\nMiddle.f\nBase.f\n");
}

TEST_F(ClassesTest, SuperFromAnInheritedMethodCalledOnThis) {
    // Middle.g() calls this.h(), which only Base has, and Middle.h does not exist;
    // Base.h calls nothing. Leaf.f calls this.g(); Middle.g calls super.g() once.
    A leafF, middleG, baseG;
    leafF.Push("Leaf.f").Trace();
    CallM(leafF, "this", "g", 0).Pop();
    middleG.Push("Middle.g").Trace().Push(0).Push("super").GetVariable().Push("g").CallMethod().Pop();
    baseG.Push("Base.g").Trace();
    A methods;
    methods.Push("Leaf").GetVariable().Push("prototype").GetMember().Push("f").DefineFunction("", {}, leafF).SetMember();
    methods.Push("Middle").GetVariable().Push("prototype").GetMember().Push("g").DefineFunction("", {}, middleG).SetMember();
    methods.Push("Base").GetVariable().Push("prototype").GetMember().Push("g").DefineFunction("", {}, baseG).SetMember();
    std::vector<uint8_t> program =
        Join({Constructor("Base", false), Constructor("Middle", false), Constructor("Leaf", false),
              Extends("Middle", "Base"), Extends("Leaf", "Middle"), methods, New("o", "Leaf")});
    A call;
    CallM(call, "o", "f", 0).Pop();
    std::vector<uint8_t> tail = call.Bytes();
    program.insert(program.end(), tail.begin(), tail.end());
    EXPECT_EQ(RunBytes(program), "Leaf()\nLeaf.f\nMiddle.g\nBase.g\n");
}

TEST_F(ClassesTest, InstanceOfFollowsThePrototypeChain) {
    A checks;
    for (const char* cls : {"Base", "Middle", "Leaf", "Other", "Object"}) {
        checks.Push("aLeaf").GetVariable().Push(cls).GetVariable().InstanceOf().Trace();
    }
    for (const char* cls : {"Base", "Middle", "Leaf", "Other"}) {
        checks.Push("aMiddle").GetVariable().Push(cls).GetVariable().InstanceOf().Trace();
    }
    checks.Push("anOther").GetVariable().Push("Middle").GetVariable().InstanceOf().Trace();
    checks.Push(5.0).Push("Object").GetVariable().InstanceOf().Trace();
    checks.Push("Middle").GetVariable().Push("aLeaf").GetVariable().CastOp().TypeOf().Trace();
    checks.Push("Leaf").GetVariable().Push("anOther").GetVariable().CastOp().Trace();
    std::vector<uint8_t> program =
        Join({Constructor("Base", false), Constructor("Middle", false), Constructor("Leaf", false),
              Constructor("Other", false), Extends("Middle", "Base"), Extends("Leaf", "Middle"),
              Extends("Other", "Base"), New("aLeaf", "Leaf"), New("aMiddle", "Middle"), New("anOther", "Other"), checks});
    program.push_back(0);
    std::string out = RunBytes(program);
    EXPECT_EQ(out,
              "Leaf()\nMiddle()\nOther()\n"
              "true\ntrue\ntrue\nfalse\ntrue\n"   // a leaf is a Leaf, Middle, Base and Object
              "true\ntrue\nfalse\nfalse\n"        // a middle is no Leaf: a superclass instance
              "false\n"                           // a sibling is no Middle
              "false\n"                           // a primitive is an instance of nothing
              "object\nnull\n");
}

TEST_F(ClassesTest, ImplementsMakesInstancesOfTheInterface) {
    A implement;
    implement.Push("Face").GetVariable().Push(1).Push("Thing").GetVariable().ImplementsOp();
    std::vector<uint8_t> program = Join({Constructor("Face", false), Constructor("Thing", false),
                                         Constructor("Sub", false), Extends("Sub", "Thing"), implement,
                                         New("t", "Thing"), New("s", "Sub"), InstanceOf("t", "Face"),
                                         InstanceOf("s", "Face")});
    program.push_back(0);
    EXPECT_EQ(RunBytes(program), "Thing()\nSub()\ntrue\ntrue\n");
}

// interface Pink extends Red; class Thing implements Pink: a thing is a Red too, and
// a class that implements nothing is neither.
TEST_F(ClassesTest, AnInterfaceExtendingAnotherMakesInstancesOfBoth) {
    A implement;
    implement.Push("Pink").GetVariable().Push(1).Push("Thing").GetVariable().ImplementsOp();
    std::vector<uint8_t> program =
        Join({Constructor("Red", false), Constructor("Pink", false), Constructor("Thing", false),
              Constructor("Plain", false), Extends("Pink", "Red"), implement, New("t", "Thing"), New("p", "Plain"),
              InstanceOf("t", "Pink"), InstanceOf("t", "Red"), InstanceOf("p", "Red")});
    program.push_back(0);
    EXPECT_EQ(RunBytes(program), "Thing()\nPlain()\ntrue\ntrue\nfalse\n");
}

// An object is an instance of an interface when a class whose prototype lies on its
// "__proto__" chain implements it; the class of a link is named by the "constructor" of
// the link or of the object below it, and counts only when its "prototype" is that link.
// Without the mend the object's own "constructor" was asked first, whatever its chain: an
// object naming a class it was not made by, or one whose "__proto__" was moved away,
// counted as implementing that class's interfaces.
TEST_F(ClassesTest, InstanceOfAnInterfaceFollowsThePrototypeChain) {
    auto setMember = [](A& a, const char* object, const char* name, std::function<void(A&)> value) {
        a.Push(object).GetVariable().Push(name);
        value(a);
        a.SetMember();
    };
    auto variable = [](const char* name) { return [name](A& a) { a.Push(name).GetVariable(); }; };
    auto prototypeOf = [](const char* name) { return [name](A& a) { a.Push(name).GetVariable().Push("prototype").GetMember(); }; };
    A implement;
    implement.Push("Face").GetVariable().Push(1).Push("Kid").GetVariable().ImplementsOp();
    implement.Push("Face").GetVariable().Push(1).Push("Thing").GetVariable().ImplementsOp();
    A setUp;
    setMember(setUp, "liar", "constructor", variable("Thing"));
    setMember(setUp, "moved", "__proto__", prototypeOf("Base"));
    setMember(setUp, "lent", "__proto__", prototypeOf("Thing"));
    setMember(setUp, "link", "constructor", variable("Thing"));
    setMember(setUp, "named", "__proto__", variable("link"));
    std::vector<uint8_t> program =
        Join({Constructor("Face", false), Constructor("Base", false), Constructor("Kid", false),
              Constructor("Grand", false), Constructor("Thing", false), Extends("Kid", "Base"), Extends("Grand", "Kid"),
              implement, New("k", "Kid"), New("g", "Grand"), New("liar", "Object"), New("moved", "Kid"),
              New("lent", "Object"), New("link", "Object"), New("named", "Object"), setUp, InstanceOf("k", "Face"),
              InstanceOf("g", "Face"), InstanceOf("lent", "Face"), InstanceOf("liar", "Face"), InstanceOf("moved", "Face"),
              InstanceOf("named", "Face"), InstanceOf("moved", "Base")});
    program.push_back(0);
    EXPECT_EQ(RunBytes(program),
              "Kid()\nGrand()\nKid()\n"
              "true\ntrue\ntrue\n"         // made by Kid, by a subclass of Kid, lent Thing's prototype
              "false\nfalse\nfalse\n"      // a false constructor, a moved chain, a link naming Thing
              "true\n");                   // the moved one is still a Base
}

TEST_F(ClassesTest, NewOfScriptAndBuiltInClasses) {
    A a;
    a.Push("Point").DefineFunction("", {"x"}, A().Push("this").GetVariable().Push("x").Push("x").GetVariable().SetMember()).SetVariable();
    a.Push("p").Push(4.0).Push(1).Push("Point").NewObject().SetVariable();
    a.Push("p").GetVariable().Push("x").GetMember().Trace();
    a.Push("p").GetVariable().Push("__proto__").GetMember().Push("Point").GetVariable().Push("prototype").GetMember().StrictEquals().Trace();
    a.Push("n").Push(5.0).Push(1).Push("Number").NewObject().SetVariable();
    a.Push("n").GetVariable().TypeOf().Trace();
    a.Push("n").GetVariable().Trace();
    a.Push("b").Push("x").Push(1).Push("Boolean").NewObject().SetVariable();
    a.Push("b").GetVariable().Trace();
    a.Push("b0").Push(0).Push("Boolean").NewObject().SetVariable();
    a.Push("b0").GetVariable().Not().Trace();  // a Boolean object holding false is false
    a.Push("arr").Push(3.0).Push(1).Push("Array").NewObject().SetVariable();
    a.Push("arr").GetVariable().Push("length").GetMember().Trace();  // new Array(3) has one element
    a.Push("arr").GetVariable().Push(0).GetMember().Trace();
    a.Push("Nothing").Push(0).Push("Missing").NewObject().TypeOf().Trace();
    EXPECT_EQ(Run(a), "4\ntrue\nobject\n5\ntrue\ntrue\n1\n3\nundefined\n");
}

// Number(x) and String(x) called as functions gave undefined instead of converting.
TEST_F(ClassesTest, NumberAndStringCalledAsFunctionsConvert) {
    struct Case {
        const char* function;
        std::vector<A::Item> arguments;
        const char* want;
    } cases[] = {
        {"Number", {"12.5"}, "12.5 number"},
        {"Number", {true}, "1 number"},
        {"Number", {"abc"}, "NaN number"},
        {"Number", {}, "0 number"},
        {"String", {5.0}, "5 string"},
        {"String", {true, "ignored"}, "true string"},
        {"String", {}, " string"},
    };
    for (const Case& c : cases) {
        A a;
        for (auto it = c.arguments.rbegin(); it != c.arguments.rend(); ++it) a.Push({*it});
        a.Push(int32_t(c.arguments.size())).Push(c.function).CallFunction().StoreRegister(0);
        a.Push(" ").Add2().Push(A::Register{0}).TypeOf().Add2().Trace();
        EXPECT_EQ(Run(a), std::string(c.want) + "\n") << c.function;
        EXPECT_EQ(player.GetContext().GetStack().GetTotalCount(), 0);
    }
    // With new they still make objects.
    A a;
    a.Push("12").Push(1).Push("Number").NewObject().TypeOf().Trace();
    a.Push("x").Push(1).Push("String").NewObject().TypeOf().Trace();
    EXPECT_EQ(Run(a), "object\nobject\n");
}

TEST_F(ClassesTest, EnumerationOrderWithArrays) {
    A a;
    a.Push("arr").Push(0).Push("Array").NewObject().SetVariable();
    a.Push("arr").GetVariable().Push(0).Push("e0").SetMember();
    a.Push("arr").GetVariable().Push(2).Push("e2").SetMember();
    a.Push("arr").GetVariable().Push("name").Push("n").SetMember();
    a.Push("arr").GetVariable().Enumerate2();
    a.Label("loop").StoreRegister(0).Push(nullptr).Equals2().If("done");
    a.Push(A::Register{0}).Trace().Jump("loop");
    a.Label("done");
    // Pushed: name, then "0" and "2"; popped last first.
    EXPECT_EQ(Run(a), "2\n0\nname\n");
    // An empty stack pops undefined, which lists nothing: only the end marker.
    A empty;
    empty.Enumerate2().TypeOf().Trace();
    EXPECT_EQ(Run(empty), "null\n");
}

TEST_F(ClassesTest, APrototypeLoopEndsEnumeration) {
    A a;
    a.Push("a").Push(0.0).InitObject().SetVariable();
    a.Push("b").Push(0.0).InitObject().SetVariable();
    a.Push("a").GetVariable().Push("prototype").Push("b").GetVariable().SetMember();
    a.Push("b").GetVariable().Push("prototype").Push("a").GetVariable().SetMember();
    a.Push("a").GetVariable().Push("k").Push(1.0).SetMember();
    a.Push("a").GetVariable().Enumerate2();
    a.Push("count").Push(0.0).SetVariable();
    a.Label("loop").Push(nullptr).Equals2().If("done");
    a.Push("count").Push("count").GetVariable().Increment().SetVariable().Jump("loop");
    a.Label("done").Push("count").GetVariable().Trace();
    EXPECT_EQ(Run(a), "3\n");  // k, prototype (of a), prototype (of b)
}

// Prototypes linked to their superclass by hand, as older code does it: super() and
// super.f() reach the superclass, never the class itself.
TEST_F(ClassesTest, SuperOfPrototypesLinkedByHand) {
    auto prototypeOf = [](A& a, const char* className) {
        a.Push(className).GetVariable().Push("prototype").GetMember();
    };
    A protoLink, hiddenConstructor, newPrototype;
    for (auto [sub, super] : {std::pair{"Middle", "Base"}, std::pair{"Leaf", "Middle"}}) {
        // Sub.prototype.__proto__ = Super.prototype
        prototypeOf(protoLink, sub);
        protoLink.Push("__proto__");
        prototypeOf(protoLink, super);
        protoLink.SetMember();
        // ... and Sub.prototype.__constructor__ = Super
        prototypeOf(hiddenConstructor, sub);
        hiddenConstructor.Push("__proto__");
        prototypeOf(hiddenConstructor, super);
        hiddenConstructor.SetMember();
        prototypeOf(hiddenConstructor, sub);
        hiddenConstructor.Push("__constructor__").Push(super).GetVariable().SetMember();
        // Sub.prototype = new Super()
        newPrototype.Push(sub).GetVariable().Push("prototype").Push(0).Push(super).NewObject().SetMember();
    }
    struct Case {
        const char* what;
        const A* link;
        const char* before;  // what making the links traces
    };
    const Case cases[] = {
        {"__proto__", &protoLink, ""},
        {"__proto__ and __constructor__", &hiddenConstructor, ""},
        {"a prototype made by new", &newPrototype, "Base()\nMiddle()\nBase()\n"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> program =
            Join({Constructor("Base", false), Constructor("Middle", true), Constructor("Leaf", true), *c.link,
                  Method("Base", "f", false), Method("Middle", "f", true), Method("Leaf", "f", true), New("o", "Leaf")});
        A call;
        CallM(call, "o", "f", 0).Pop();
        std::vector<uint8_t> tail = call.Bytes();
        program.insert(program.end(), tail.begin(), tail.end());
        EXPECT_EQ(RunBytes(program), std::string(c.before) + "Leaf()\nMiddle()\nBase()\nLeaf.f\nMiddle.f\nBase.f\n")
            << c.what;
    }
}

// In a class whose prototype was never linked to a superclass, super() calls Object (which
// does nothing) in each way a body names super (without the mend the preloaded super was
// the class itself, and super() called it again until the recursion stop).
TEST_F(ClassesTest, SuperOfAClassNeverLinkedIsObject) {
    struct Case {
        const char* what;
        std::function<void(A&)> pushSuper;
        bool preloaded;
    };
    const Case cases[] = {
        {"preloaded into a register", [](A& b) { b.Push(A::Register{1}); }, true},
        {"by name", [](A& b) { b.Push("super").GetVariable(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // function Lone() { trace("Lone()"); trace(super == Object); super(); }  new Lone();
        A body;
        body.Push("Lone()").Trace();
        if (c.preloaded) {
            c.pushSuper(body);
            body.Push("Object").GetVariable().Equals2().Trace();
        }
        body.Push(0);
        c.pushSuper(body);
        body.Push(A::Undefined{}).CallMethod().Pop();
        A a;
        if (c.preloaded) a.DefineFunction2("Lone", 2, kPreloadSuper, {}, body);
        else a.DefineFunction("Lone", {}, body);
        a.Push("o").Push(0).Push("Lone").NewObject().SetVariable();
        a.Push("o").GetVariable().Push("Lone").GetVariable().InstanceOf().Trace();
        EXPECT_EQ(Run(a), c.preloaded ? "Lone()\ntrue\ntrue\n" : "Lone()\ntrue\n");
        EXPECT_TRUE(Reports().empty());
    }
}
