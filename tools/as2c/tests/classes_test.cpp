// ActionScript 2 classes as they run, and the checks the compiler makes on them.

#include "tests/As2cTestSupport.h"

namespace {

// Gives the tests below a small package to compile: a base class, a subclass that overrides part
// of it, an interface that extends another, and a subclass with an empty body. The expected traces
// count on the exact initial values and texts in these sources, so a change to one of them shifts
// the results of several tests.
class As2cClasses : public As2cTest {
protected:
    void SetUp() override {
        // The constructor tests n against undefined so that a call without an argument keeps the
        // initial name 'shape'. It is also the one place that raises count, which makes count the
        // number of constructor runs, those for subclasses included. describe() calls area() by
        // its bare name, and a subclass's area() must answer there.
        Write("shapes/Shape.as",
              "class shapes.Shape {\n"
              "  var name:String = 'shape';\n"
              "  static var count:Number = 0;\n"
              "  private var secret:Number = 7;\n"
              "  function Shape(n:String) { if (n != undefined) name = n; count++; }\n"
              "  function area():Number { return 0; }\n"
              "  function describe():String { return name + ' ' + area(); }\n"
              "  static function total():Number { return count; }\n"
              "  function get label():String { return '<' + name + '>'; }\n"
              "  function set label(v:String) { name = v; }\n"
              "  function reveal():Number { return secret; }\n"
              "}\n");
        // Square overrides area(), describe() and only the getting half of label, and reaches the
        // overridden parts through super. Sided is named by its full path because the import
        // covers Shape alone.
        Write("shapes/Square.as",
              "import shapes.Shape;\n"
              "class shapes.Square extends Shape implements shapes.Sided {\n"
              "  var side:Number;\n"
              "  function Square(s:Number) { super('square'); side = s; }\n"
              "  function area():Number { return side * side; }\n"
              "  function sides():Number { return 4; }\n"
              "  function describe():String { return 'a ' + super.describe(); }\n"
              "  function get label():String { return 'sq' + super.label; }\n"
              "}\n");
        Write("shapes/Sided.as", "interface shapes.Sided extends shapes.Named { function sides():Number; }\n");
        // Square names only Sided, so it counts as a Named solely through the interface's own
        // extends.
        Write("shapes/Named.as", "interface shapes.Named { }\n");
        Write("Plain.as", "class Plain extends shapes.Shape { }\n");
    }
};

TEST_F(As2cClasses, ConstructorsMethodsAndStatics) {
    // Shape's area() gives 0, hence 'disc 0'. For the Square, super.describe() runs Shape's code
    // but must still call Square's area(), 3 * 3 = 9. Both constructions passed through Shape's
    // constructor, so total() is 2, and the inherited reveal() may read the private 7 because it
    // belongs to Shape itself.
    EXPECT_EQ(Run("import shapes.*;\n"
                  "var s:Shape = new Shape('disc');\n"
                  "trace(s.describe());\n"
                  "var q:Square = new Square(3);\n"
                  "trace(q.describe());\n"
                  "trace(Shape.total());\n"
                  "trace(q.reveal());"),
              "disc 0\na square 9\n2\n7\n");
}

// A method called by its bare name gives its return type, not Function: a typed return
// of its result was refused as a mismatch.
TEST_F(As2cClasses, BareMethodCallsHaveTheMethodsReturnType) {
    Write("Calc.as", "class Calc {\n  function half(x:Number):Number { return x / 2; }\n"
                     "  function quarter(x:Number):Number { return half(half(x)); }\n}\n");
    // The inner call gives half(8) = 4 and the outer one half(4) = 2. Both the argument and the
    // returned value are typed Number, so the type of the bare call is checked twice.
    EXPECT_EQ(Run("trace(new Calc().quarter(8));"), "2\n");
}

// A class longer than one branch can pass over is guarded in groups; one If over the
// whole definition failed with "a branch spans more than 32 KB".
TEST_F(As2cClasses, LongClassesAreGuardedInGroups) {
    std::string text = "class Long {\n";
    // A branch offset in the movie's actions is a signed 16-bit number of bytes. At 22 bytes a
    // method, 1500 methods already make 33000, past the 32767 that one branch can skip. Fewer
    // methods could fit under one branch and the test would no longer reach the grouping.
    for (int i = 0; i < 1500; ++i)
        text += "  function m" + std::to_string(i) + "(a) { var s = 'method number " + std::to_string(i) +
                "'; return s + a; }\n";
    text += "}\n";
    Write("Long.as", text);
    // The first and the last method are called so that both ends of the definition are known to
    // have run. Adding a number to a string appends it: 'method number 1499' and 2 give 'method
    // number 14992'.
    EXPECT_EQ(Run("var l = new Long(); trace(l.m0(1)); trace(l.m1499(2));"), "method number 01\nmethod number 14992\n");
    EXPECT_NE(Listing(ClassActions("new Long();", "Long")).find("StoreRegister r:3"), std::string::npos);
}

TEST_F(As2cClasses, GettersAndSettersIncludingThroughSuper) {
    // The assignment to label must run the setter, which is seen by name having become 'b'. In
    // q.label the superclass's getter has to run on q itself: it finds the name 'square', gives
    // '<square>', and Square's getter puts 'sq' in front.
    EXPECT_EQ(Run("import shapes.*;\n"
                  "var s = new Shape('a');\n"
                  "trace(s.label);\n"
                  "s.label = 'b';\n"
                  "trace(s.name);\n"
                  "var q = new Square(1);\n"
                  "trace(q.label);"),
              "<a>\nb\nsq<square>\n");
}

// Without a constructor of its own, a subclass still runs its superclass's constructor.
TEST_F(As2cClasses, ImplicitSuperCall) {
    // The name alone could come from the field's initial value; count rises only in Shape's
    // constructor, so the 1 shows that it ran, and ran once.
    EXPECT_EQ(Run("var p = new Plain(); trace(p.name); trace(shapes.Shape.count);"), "shape\n1\n");
}

TEST_F(As2cClasses, InstanceofAndInterfaces) {
    // Square gets Sided from its implements clause and Named from Sided's extends. The last line
    // is the counter-check: Shape implements nothing, so its instance must give false.
    EXPECT_EQ(Run("import shapes.*;\n"
                  "var q = new Square(2);\n"
                  "trace(q instanceof Square); trace(q instanceof Shape);\n"
                  "trace(q instanceof Sided); trace(q instanceof Named);\n"
                  "trace(new Shape() instanceof Sided);"),
              "true\ntrue\ntrue\ntrue\nfalse\n");
}

TEST_F(As2cClasses, CastsGiveNullForOtherClasses) {
    // A cast that succeeds hands back the same object, which == confirms by identity. Every Square
    // is a Shape but not the reverse, so casting the plain Shape gives null.
    EXPECT_EQ(Run("import shapes.*;\n"
                  "var s = new Shape(); var q = new Square(1);\n"
                  "trace(Square(q) == q); trace(Square(s));"),
              "true\nnull\n");
}

TEST_F(As2cClasses, PrototypeMembersAreHiddenFromForIn) {
    // The constructor was given 'x' and so assigns name on the instance, where for-in finds it.
    // The private field secret has a value too, but nothing assigns it on the instance, so it must
    // stay out of the list along with the methods and label.
    EXPECT_EQ(Run("var s = new shapes.Shape('x'); var keys = ''; for (var k in s) keys += k + ';'; trace(keys);"),
              "name;\n");
}

TEST_F(As2cClasses, TypedCatchTakesOnlyItsClass) {
    // The clauses are tried in order, and a Square is also a Shape: with the Shape clause first,
    // the first call would print 'shape square'. The number 3 is an instance of neither class and
    // falls through to the untyped clause.
    EXPECT_EQ(Run("import shapes.*;\n"
                  "function f(v) {\n"
                  "  try { throw v; }\n"
                  "  catch (sq:Square) { trace('square ' + sq.side); }\n"
                  "  catch (sh:Shape) { trace('shape ' + sh.name); }\n"
                  "  catch (other) { trace('other ' + other); }\n"
                  "}\n"
                  "f(new Square(5)); f(new Shape('z')); f(3);"),
              "square 5\nshape z\nother 3\n");
}

TEST_F(As2cClasses, TypedCatchWithoutCatchAllRethrows) {
    // The inner try has no clause for a string, so the value must travel on to the outer catch. If
    // it were swallowed, nothing would be traced; if the type were ignored, 'wrong' would be.
    EXPECT_EQ(Run("try { try { throw 'text'; } catch (s:shapes.Shape) { trace('wrong'); } }\n"
                  "catch (e) { trace('outer ' + e); }"),
              "outer text\n");
}

TEST_F(As2cClasses, ClassesBeforeSwf7UseThePrototypeChain) {
    // The last argument is the movie version. The Extends action came with version 7, so in
    // version 6 the link to the superclass has to be made in another way, and super.describe() and
    // instanceof must both still work over it.
    EXPECT_EQ(Run("var q = new shapes.Square(2); trace(q.describe()); trace(q instanceof shapes.Shape);", 6),
              "a square 4\ntrue\n");
}

// A class whose field starts from another class's static comes after that class; in
// first-use order it read the other class before it was defined.
TEST_F(As2cClasses, FieldValuesOrderTheClassesTheyName) {
    Write("Late.as", "class Late { static var copy:Number = Early.base + 1; }\n");
    Write("Early.as", "class Early { static var base:Number = 41; }\n");
    // The script names Late first, yet Early has to be defined before it: copy is worked out once,
    // when Late is defined, as 41 + 1 = 42.
    EXPECT_EQ(Run("trace(Late.copy); trace(Early.base);"), "42\n41\n");
}

TEST_F(As2cClasses, DynamicClassesTakeNewMembers) {
    Write("Bag.as", "dynamic class Bag { }\n");
    // The variable is typed Bag, so the compiler checks its members; only the word dynamic lets
    // the undeclared name through. The same assignment on a class without it is the error case
    // MissingPropertyOfClosedClass below.
    EXPECT_EQ(Run("var b:Bag = new Bag(); b.anything = 3; trace(b.anything);"), "3\n");
}

TEST_F(As2cClasses, IntrinsicClassesAreDeclarationsOnly) {
    Write("Native.as", "intrinsic class Native { function ping():Number; }\n");
    std::vector<uint8_t> movie = Movie("var n:Native; trace('ok');");
    // The string is built from both iterators so that zero bytes in the movie do not cut it short
    // before the search.
    std::string text(movie.begin(), movie.end());
    EXPECT_EQ(text.find("__Packages.Native"), std::string::npos);
}

// A class extending one of the player's classes reaches that class's members by their
// bare names, as this.name (they were looked up as variables, and assignments made
// timeline variables).
TEST_F(As2cTest, BareMembersOfExtendedPlayerClassesAreMembersOfThis) {
    Write("Failure.as", "class Failure extends Error {\n"
                        "  function Failure(m:String) { message = m; name = 'Failure'; }\n"
                        "  function describe():String { return name + ': ' + message; }\n"
                        "}\n");
    Write("Pile.as", "class Pile extends Array {\n"
                     "  function put(x):Number { push(x); return length; }\n"
                     "  function top() { return this[length - 1]; }\n"
                     "}\n");
    // Object's members are every class's.
    Write("Answer.as", "dynamic class Answer {\n"
                       "  function Answer() { addProperty('value', function () { return 42; }, null); }\n"
                       "}\n");
    // The constructor assigns message and name, which Failure does not declare: they are Error's.
    // describe() reads both back from the object. The last trace asks the timeline for message and
    // must find nothing; an assignment that had made a timeline variable would print 'bad'.
    for (int version : {7, 8})
        EXPECT_EQ(Run("var f = new Failure('bad'); trace(f.describe()); trace(message);", version),
                  "Failure: bad\nundefined\n")
            << version;
    // The second put() returns the new length 2, and top() then reads this[2 - 1], the 'b'. The
    // value 42 comes from the getter that the bare addProperty call installs on the new object;
    // null in the setter's place leaves the property read-only.
    for (int version : {6, 8})
        EXPECT_EQ(Run("var p = new Pile(); p.put('a'); trace(p.put('b') + ' ' + p.top()); trace(new Answer().value);",
                      version),
                  "2 b\n42\n")
            << version;
}

struct ErrorCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    const char* classFile;  // "path|text", or empty
    const char* script;
    const char* error;      // the whole message with its place
};

const ErrorCase kErrors[] = {
    {"UnknownType", "", "var x:Nowhere;", "main.as:1:7: The class or interface 'Nowhere' could not be loaded."},
    {"AssignmentTypeMismatch", "", "var n:Number = 'text';",
     "main.as:1:16: Type mismatch in assignment statement: found String where Number is required."},
    {"MissingPropertyOfClosedClass", "Box.as|class Box { var w:Number; }", "var b:Box = new Box(); b.h = 1;",
     "main.as:1:26: There is no property with the name 'h'."},
    {"MissingMethod", "Box.as|class Box { var w:Number; }", "var b:Box = new Box(); b.grow();",
     "main.as:1:26: There is no method with the name 'grow'."},
    {"PrivateMember", "Box.as|class Box { private var w:Number; }", "var b:Box = new Box(); trace(b.w);",
     "main.as:1:32: The member is private and cannot be accessed."},
    {"StaticThroughInstance", "Box.as|class Box { static var n:Number; }", "var b:Box = new Box(); trace(b.n);",
     "main.as:1:32: Static members can only be accessed directly through classes."},
    {"InstanceMemberInStaticFunction",
     "Box.as|class Box {\n  var w:Number;\n  static function f() { return w; }\n}", "Box.f();",
     "Box.as:3:32: Instance variables cannot be accessed in static functions."},
    {"VoidFunctionReturnsValue", "Box.as|class Box {\n  function f():Void { return 1; }\n}", "new Box();",
     "Box.as:2:23: A function with return type Void may not return a value."},
    {"MissingReturn", "Box.as|class Box {\n  function f():Number { trace(1); }\n}", "new Box();",
     "Box.as:2:35: A return statement is required in this function."},
    {"ReturnTypeMismatch", "Box.as|class Box {\n  function f():Number { return 'x'; }\n}", "new Box();",
     "Box.as:2:25: The expression returned must match the function's return type."},
    {"ClassInTheWrongFile", "Box.as|class Crate { }", "new Box();",
     "Box.as:1:1: The class 'Crate' needs to be defined in a file whose relative path is 'Crate.as'."},
    {"MissingInterfaceMethod", "Box.as|class Box implements I { }", "new Box();",
     "Box.as:1:1: The class must implement method 'm' from interface 'I'."},
    {"CircularInheritance", "Box.as|class Box extends Box { }", "new Box();",
     "Box.as:1:19: A class may not extend itself, directly or through other classes."},
    {"InterfaceCannotBeInstantiated", "", "new I();", "main.as:1:1: The interface 'I' cannot be instantiated."},
    {"ClassInFrameScript", "", "class Inline { }",
     "main.as:1:1: Classes may only be defined in external ActionScript 2.0 class scripts."},
    {"SyntaxErrorPlace", "", "var a = 1;\nif (a > ) trace(a);", "main.as:2:9: Unexpected ')' encountered."},
    {"UnclosedString", "", "trace('abc);", "main.as:1:7: String literal was not properly terminated."},
    {"UnclosedBlock", "", "if (true) {\n trace(1);", "main.as:2:11: '}' expected: the block is not closed."},
    {"BadAssignmentTarget", "", "f() = 3;", "main.as:1:5: Left side of assignment operator must be variable or property."},
    {"BreakOutsideLoop", "", "break;", "main.as:1:1: break must be inside a loop or a switch statement."},
    {"WrongParameterCount", "", "trace(1, 2);", "main.as:1:1: Wrong number of parameters; trace requires exactly 1."},
    {"VariableDeclaredTwice", "Box.as|class Box {\n  var w:Number;\n  private var w:String;\n}", "new Box();",
     "Box.as:3:15: The member 'w' is declared twice."},
    {"MethodDeclaredTwice", "Box.as|class Box {\n  function f() {}\n  function f(x) {}\n}", "new Box();",
     "Box.as:3:3: The member 'f' is declared twice."},
    {"VariableAndMethodOfOneName", "Box.as|class Box {\n  static var f;\n  static function f() {}\n}", "new Box();",
     "Box.as:3:3: The member 'f' is declared twice."},
    {"TwoGettersOfOneProperty",
     "Box.as|class Box {\n  function get p() { return 1; }\n  function set p(v) {}\n  function get p() { return 2; }\n}",
     "new Box();", "Box.as:4:3: The member 'p' is declared twice."},
    {"Scenes", "", "gotoAndPlay('Scene 2', 1);",
     "main.as:1:1: Scenes are not supported: gotoAndPlay takes a frame only."},
};

// The parameter comes in through WithParamInterface because As2cTest is already a test fixture;
// TestWithParam would add a second ::testing::Test base.
class As2cErrors : public As2cTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(As2cErrors, ReportsPlaceAndMessage) {
    const ErrorCase& c = GetParam();
    std::string classFile = c.classFile;
    if (!classFile.empty()) {
        // Only the first bar separates, so the class text may hold further ones. A row that is not
        // empty must have a bar: without one, bar + 1 wraps round to 0 and the whole string would
        // serve as both path and text.
        size_t bar = classFile.find('|');
        Write(classFile.substr(0, bar), classFile.substr(bar + 1));
    }
    Write("I.as", "interface I { function m():Void; }\n");
    EXPECT_EQ(Error(c.script), c.error) << c.script;
}

INSTANTIATE_TEST_SUITE_P(Checks, As2cErrors, ::testing::ValuesIn(kErrors),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// What as2c does not take is refused with a message naming it.
TEST_F(As2cTest, SourcesOfOtherToolsAreRefusedByName) {
    const std::pair<const char*, const char*> cases[] = {
        {"@PCode {\n Push 1\n}", "Inline action blocks (@PCode) of another tool are not supported."},
        {"__bytecode__('960100');", "__bytecode__ (inline action bytes of another compiler) is not supported."},
        {"asm { push 1 }", "Inline action blocks (asm) are not supported."},
        {"#initclip\ntrace(1);", "#initclip is not supported."},
        {"on (release) { trace(1); }",
         "The on handler is not supported in a frame script; it belongs to a button or a clip."},
        {"for each (var x in o) {}", "'for each' is not supported in ActionScript 2."},
    };
    // Only a part of the message is looked for, so the place in front of it is left open here,
    // unlike in the table above.
    for (const auto& [source, message] : cases) EXPECT_NE(Error(source).find(message), std::string::npos) << source;
}
}  // namespace
