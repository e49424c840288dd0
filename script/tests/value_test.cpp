// Script values: conversions, typeof, equality, ordering, addition, name matching,
// assignment and the stored form.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "script/builtins/VQRenderActionArray.h"
#include "script/exec/VQActionEngine.h"
#include "script/value/VQActionHeap.h"
#include "script/value/VQRenderActionObject.h"
#include "script/value/VQRenderActionVariable.h"

namespace {
using V = VQRenderActionObject;
constexpr double kNaN = V::kNaN;
const double kInf = std::numeric_limits<double>::infinity();

// Lends its address to the function values below. Two values made from &NoOp hold the same
// function, which is why the "one native" row is equal both ways.
void NoOp(VQRenderActionContext&, int) {}

// The reference value counts its object, so an object made inside the call stays alive as long as
// the returned value does.
V Ref(VQRenderActionObject* object) { return V(object); }

std::string Text(const V& v) { return v.ToText().ToUtf8(); }
}  // namespace

TEST(ScriptValue, IsFortyBytesWithTheNaNSentinel) {
    EXPECT_EQ(sizeof(V), 40u);
    EXPECT_EQ(std::bit_cast<uint64_t>(kNaN), 0xFFC0000000000000ull);
    EXPECT_TRUE(std::isfinite(kNaN));
}

struct ConversionCase {
    V value;
    double number;  // kNaN for NaN
    const char* text;
    bool boolean;
    const char16_t* type;
};

// A text is read up to the first character that cannot continue the number: "12abc" gives 12, and
// "-3.5e2x" gives -3.5 * 100 = -350. Undefined reads as 0 but has an empty text. The 64-bit
// integer converts like a number, yet its typeof is "object".
TEST(ScriptValue, ConversionsAndTypeOf) {
    V object = Ref(V::NewObject(nullptr));
    const ConversionCase cases[] = {
        {V(u"12abc"), 12, "12abc", true, u"string"},
        {V(u"abc"), kNaN, "abc", true, u"string"},
        {V(u""), kNaN, "", false, u"string"},
        {V(u" 5"), kNaN, " 5", true, u"string"},  // a leading space is not numeric
        {V(u".5"), 0.5, ".5", true, u"string"},
        {V(u"-3.5e2x"), -350, "-3.5e2x", true, u"string"},
        {V(u"Infinity"), kNaN, "Infinity", true, u"string"},
        // A sign or a point without digits read as 0.
        {V(u"-Infinity"), kNaN, "-Infinity", true, u"string"},
        {V(u"-abc"), kNaN, "-abc", true, u"string"},
        {V(u"+"), kNaN, "+", true, u"string"},
        {V(u"."), kNaN, ".", true, u"string"},
        {V(u"-0"), 0, "-0", true, u"string"},
        {V(u"1e999"), kNaN, "1e999", true, u"string"},  // overflow reads as NaN
        {V(), 0, "", false, u"undefined"},
        {V(nullptr), 0, "null", false, u"null"},
        {V(true), 1, "true", true, u"boolean"},
        {V(false), 0, "false", false, u"boolean"},
        {V(5.0), 5, "5", true, u"number"},
        {V(0.5), 0.5, "0.5", true, u"number"},
        {V(-0.0), 0, "0", false, u"number"},
        {V(1e21), 1e21, "1e+21", true, u"number"},
        {V(1.0 / 3), 1.0 / 3, "0.333333333333333", true, u"number"},
        {V(kNaN), kNaN, "NaN", false, u"number"},
        {V(-kInf), -kInf, "-Infinity", true, u"number"},
        {V(int32_t(-7)), -7, "-7", true, u"number"},
        {V::FromInt64(int64_t(1) << 40), 1099511627776.0, "1099511627776", true, u"object"},
        {V(&NoOp), 0, "[type Function]", true, u"function"},
        {object, kNaN, "[object Object]", true, u"object"},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.text);
        double n = c.value.ToNumber();
        if (V::IsNaNValue(c.number)) EXPECT_TRUE(V::IsNaNValue(n));
        else EXPECT_EQ(n, c.number);
        EXPECT_EQ(Text(c.value), c.text);
        EXPECT_EQ(c.value.ToBoolean(), c.boolean);
        // Views make the comparison go by characters; two char16_t pointers would be compared by
        // address.
        EXPECT_EQ(std::u16string_view(c.value.TypeOf()), std::u16string_view(c.type));
    }
}

TEST(ScriptValue, IntegerReadings) {
    // Unlike ToNumber, which gives NaN for " 5", this reading skips the leading space. It stops at
    // the first letter, and fractions are cut toward zero, so -3.99 gives -3 and not -4.
    EXPECT_EQ(V(u" 42abc").GetInteger(), 42);
    EXPECT_EQ(V(3.99).GetInteger(), 3);
    EXPECT_EQ(V(-3.99).GetInteger(), -3);
    EXPECT_EQ(V(3e9).GetInteger(), INT32_MIN);  // outside the range
    EXPECT_EQ(V(kNaN).GetInteger(), INT32_MIN);
    // 321 is 256 + 65, and the low eight bits, 65, are what remains.
    EXPECT_EQ(V(321.0).GetByte(), 65);
    EXPECT_EQ(V::FromInt64(0x100000005ll).GetInteger(), 5);  // the low 32 bits
    EXPECT_TRUE(V(4.0).IsInteger());
    EXPECT_FALSE(V(4.5).IsInteger());
    EXPECT_FALSE(V(kNaN).IsInteger());
}

TEST(ScriptValue, IEEENaNBecomesTheEngineNaN) {
    // 0/0 and Infinity - Infinity give the IEEE NaN: a value never holds it.
    V produced(kInf - kInf);
    EXPECT_TRUE(produced.IsNaN());
    // The bit patterns are compared because == is false as soon as one operand is an IEEE NaN, so
    // it could not show which encoding was stored.
    EXPECT_EQ(std::bit_cast<uint64_t>(produced.GetDoublePayload()), std::bit_cast<uint64_t>(kNaN));
    EXPECT_EQ(Text(produced), "NaN");
    EXPECT_TRUE(ActionValuesEqual(produced, V(kNaN)));
}

// Here strict is the result expected from ActionValuesEqual and loose the one from LooseEquals.
struct EqualityCase {
    V a, b;
    bool strict, loose;
    const char* what;
};

// Numbers are compared with a tolerance: 0.1 + 0.2 misses 0.3 by about 6e-17 and counts as equal,
// while a gap of 0.00002 does not. Loose equality does not simply widen the strict one: NaN
// against NaN is strictly equal and loosely unequal.
TEST(ScriptValue, StrictAndLooseEquality) {
    V o1 = Ref(V::NewObject(nullptr));
    V o2 = Ref(V::NewObject(nullptr));
    const EqualityCase cases[] = {
        {V(u"ABC"), V(u"abc"), false, true, "texts ignoring case (loose only)"},
        {V(5.0), V(u"5"), false, true, "number and text"},
        {V(true), V(1.0), false, true, "boolean and number"},
        {V(), V(nullptr), false, true, "undefined and null"},
        {V(0.1 + 0.2), V(0.3), true, true, "close numbers"},
        {V(1.0), V(1.00002), false, false, "numbers apart"},
        {V(int32_t(7)), V(7.0), true, true, "integer and double"},
        {o1, o2, false, false, "two objects"},
        {o1, o1, true, true, "one object"},
        {V(kNaN), V(kNaN), true, false, "NaN"},
        {V(kInf), V(kInf), true, true, "Infinity equals itself"},
        {V(-kInf), V(kInf), false, false, "infinities of both signs"},
        {V(u"abc"), V(kNaN), false, true, "a non-numeric text equals NaN"},
        {V(0.0), V(-0.0), true, true, "both zeros"},
        {V(&NoOp), V(&NoOp), true, true, "one native"},
    };
    for (const EqualityCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Dereferencing hands over the objects themselves, so the object rows test the identity of
        // the targets and not two reference values.
        EXPECT_EQ(ActionValuesEqual(*c.a.Dereference(), *c.b.Dereference()), c.strict);
        EXPECT_EQ(LooseEquals(*c.a.Dereference(), *c.b.Dereference()), c.loose);
    }
}

// The object's primitive is the text "[object Object]". It equals that same text, and since it
// reads as NaN it does not equal 1.
TEST(ScriptValue, LooseEqualityOfAPlainObjectUsesItsPrimitive) {
    V object = Ref(V::NewObject(nullptr));
    EXPECT_TRUE(LooseEquals(V(u"[object Object]"), *object.Dereference()));
    EXPECT_FALSE(LooseEquals(V(1.0), *object.Dereference()));
}

// Two texts compare by code unit, so "10" comes before "9" because '1' is below '9', and "B"
// (0x42) comes before "a" (0x61). With a number on one side the text is converted, and 10 < 9 is
// false. An operand that reads as NaN makes the result undefined.
TEST(ScriptValue, Ordering) {
    struct Case {
        V a, b;
        int less;  // 1 true, 0 false, -1 undefined
        const char* what;
    } cases[] = {
        {V(5.0), V(kInf), 1, "below Infinity"},
        {V(-kInf), V(-1e308), 1, "-Infinity below all"},
        {V(kNaN), V(1.0), -1, "NaN"},
        {V(u"a"), V(u"b"), 1, "texts"},
        {V(u"B"), V(u"a"), 1, "code units"},
        {V(u"abc"), V(u"abcd"), 1, "a prefix first"},
        {V(u"10"), V(u"9"), 1, "two texts compare as texts"},
        {V(10.0), V(u"9"), 0, "a number and a text compare as numbers"},
        {V(-0.0), V(0.0), 0, "both zeros"},
        {V(u"x"), V(1.0), -1, "a text that is no number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        V less = ActionLessThan(c.a, c.b);
        // Undefined is tested by its own check, since a boolean reading alone would not tell "no
        // order" from "not less".
        if (c.less < 0) EXPECT_TRUE(less.IsUndefined());
        else EXPECT_EQ(less.GetBoolean(), c.less == 1);
    }
    EXPECT_TRUE(ActionGreaterThan(V(kInf), V(5.0)).GetBoolean());
}

// One text operand is enough to join both as texts; otherwise both are read as numbers. That is
// why undefined adds 0 to 1 but an empty text to "x", and why a plain object plus 1 gives NaN
// although the object has a text of its own.
TEST(ScriptValue, Addition) {
    V object = Ref(V::NewObject(nullptr));
    struct Case {
        V a, b;
        const char* text;
        int type;
    } cases[] = {
        {V(u"1"), V(2.0), "12", kActionString},
        {V(1.0), V(u"2"), "12", kActionString},
        {object, V(1.0), "NaN", kActionDouble},
        {V(1.0), V(), "1", kActionDouble},
        {V(), V(u"x"), "x", kActionString},
        {V(1.5), V(2.0), "3.5", kActionDouble},
        {V(kInf), V(-kInf), "NaN", kActionDouble},
        {V(true), V(true), "2", kActionDouble},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        V sum = ActionAdd(c.a, c.b);
        // The type is checked beside the text because a joined "12" and a numeric 12 print alike.
        EXPECT_EQ(sum.GetType(), c.type);
        EXPECT_EQ(Text(sum), c.text);
    }
}

TEST(ScriptValue, NameMatching) {
    EXPECT_TRUE(NameMatches(V(u"x"), V(u"X")));
    EXPECT_TRUE(NameMatches(V(u"__PROTO__"), V(u"__proto__")));
    EXPECT_TRUE(NameMatches(V(int32_t(1)), V(1.0)));
    // Numeric names match with a tolerance as well: a difference of 0.000001 still means the same
    // member.
    EXPECT_TRUE(NameMatches(V(1.0), V(1.000001)));
    // A number matches its text (and only that text).
    EXPECT_TRUE(NameMatches(V(1.0), V(u"1")));
    EXPECT_TRUE(NameMatches(V(u"-2.5"), V(-2.5)));
    EXPECT_TRUE(NameMatches(V(int32_t(12)), V(u"12")));
    // The number is turned into its own text, "1", and that is compared; the text is not parsed,
    // or "1.0" would match too.
    EXPECT_FALSE(NameMatches(V(1.0), V(u"1.0")));
    EXPECT_FALSE(NameMatches(V(1.0), V(u"x")));
    // Name matching does not convert booleans, although LooseEquals takes true and 1 as equal.
    EXPECT_FALSE(NameMatches(V(true), V(1.0)));
    // Only ASCII letters fold.
    EXPECT_FALSE(NameMatches(V(u"\u00e9"), V(u"\u00c9")));
}

TEST(ScriptValue, AssigningAReferenceToAPlainNumberStoresTheNumber) {
    // Adopt enters the value in the heap with a count of zero. The reference made next raises the
    // count and keeps the value from being destroyed by the next zero-list pass.
    V* number = VQGetActionHeap().Adopt(new V(7.0), nullptr);
    V reference(number);
    V target;
    target.Assign(reference);
    EXPECT_EQ(target.GetType(), kActionDouble);
    V object = Ref(V::NewObject(nullptr));
    target.Assign(object);
    EXPECT_EQ(target.GetType(), kActionReference);
}

// A member record made by taking name and value over stores what one made by the
// assignment rule stores, for every kind of value (a move only where the rule keeps
// the value as it stands).
TEST(ScriptValue, ARecordTakingItsValueOverStoresWhatAssignmentStores) {
    V* number = VQGetActionHeap().Adopt(new V(7.0), nullptr);
    V* object = V::NewObject(nullptr);
    // A text that carries a member of its own: both ways of building a record have to treat the
    // member alike, which the HasMembers check below compares.
    V withMembers(u"boxed");
    withMembers.AddMember(u"k", V(1.0));
    std::vector<V> values;
    values.emplace_back(2.5);
    values.emplace_back(u"text");
    values.emplace_back(nullptr);
    values.emplace_back(number);  // a reference to a plain number: the number is stored
    values.emplace_back(object);
    values.push_back(withMembers);
    for (size_t i = 0; i < values.size(); ++i) {
        VQRenderActionVariable copied(V(u"n"), values[i], 0);
        V name(u"n");
        // The record takes its value over by move, so it is given a copy; values[i] has to stay
        // intact for the rest of the test.
        V value(values[i]);
        VQRenderActionVariable taken(std::move(name), std::move(value), 0);
        EXPECT_EQ(taken.m_value.GetType(), copied.m_value.GetType()) << i;
        EXPECT_TRUE(ActionValuesEqual(taken.m_value, copied.m_value)) << i;
        EXPECT_EQ(taken.m_value.HasMembers(), copied.m_value.HasMembers()) << i;
        EXPECT_EQ(taken.m_value.GetTarget(), copied.m_value.GetTarget()) << i;
        EXPECT_TRUE(NameMatches(taken.m_name, copied.m_name)) << i;
    }
    // The one count left belongs to the reference inside values, which is still alive here; the
    // records and the local copies ended with their loop pass.
    EXPECT_EQ(object->GetRefCount(), 1u);  // the records gave back what they took
}

TEST(ScriptValue, CountsAreWide) {
    // More than 65535 references to one object: the count does not wrap.
    V object = Ref(V::NewObject(nullptr));
    // The 70000 copies and the original make 70001. A 16-bit count would have wrapped to 70001 -
    // 65536 = 4465.
    std::vector<V> references(70000, object);
    EXPECT_EQ(object.GetTarget()->GetRefCount(), 70001u);
    references.clear();
    EXPECT_EQ(object.GetTarget()->GetRefCount(), 1u);
}

// --- Stored form --------------------------------------------------------------------

namespace {
// Takes a non-const reference because Serialize serves both directions: it reads the value when
// storing and fills it when loading.
std::vector<uint8_t> Store(V& value) {
    VQMemoryFile file(256);
    {
        VQArchive archive(&file, VQArchive::store);
        value.Serialize(archive);
        // Flush moves what the archive still buffers into the file. The archive also ends before
        // the bytes are copied out, so the returned vector holds the complete form.
        archive.Flush();
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

// The bytes come by value, so the file reads from a buffer that lasts for the whole call and the
// caller's form stays as it was. An archive exception passes through to the caller.
V Load(std::vector<uint8_t> bytes) {
    VQMemoryFile file(bytes.data(), uint32_t(bytes.size()), false);
    VQArchive archive(&file, VQArchive::load);
    V value;
    value.Serialize(archive);
    return value;
}

// Writes the low byte first, as the archive reads it: 0xDEADBEEF becomes EF BE AD DE.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
}  // namespace

TEST(ScriptValueArchive, PrimitivesRoundTrip) {
    std::vector<V> values;
    values.emplace_back();
    values.emplace_back(nullptr);
    values.emplace_back(true);
    values.emplace_back(-2.5);
    values.emplace_back(int32_t(-9));
    values.emplace_back(u"h\u00e9llo");
    values.push_back(V::FromByte(200));
    values.push_back(V::FromInt64(-5000000000ll));
    for (V& v : values) {
        V back = Load(Store(v));
        // Equality alone would miss a changed type, because an integer and a double of the same
        // value compare as equal.
        EXPECT_EQ(back.GetType(), v.GetType());
        EXPECT_TRUE(ActionValuesEqual(back, v)) << Text(v);
    }
}

// Members flagged hidden or read-only are left out of the stored form, while nested objects and
// arrays are written with their contents and come back as separate objects.
TEST(ScriptValueArchive, ObjectsRoundTripWithoutHiddenOrReadOnlyMembers) {
    V* object = V::NewObject(nullptr);
    V ref(object);
    object->SetMember(u"a", V(1.0));
    object->SetMember(u"b", V(u"text"));
    object->SetMember(u"hidden", V(2.0), kMemberHidden);
    object->SetMember(u"fixed", V(3.0), kMemberReadOnly);
    V* inner = V::NewObject(nullptr);
    inner->SetMember(u"deep", V(true));
    object->SetMember(u"inner", V(inner));
    VQRenderActionArray* array = VQRenderActionArray::Create(nullptr);
    array->AppendValue(V(10.0));
    // The hole takes up index 1 without a value, so the count is 3 and "z" has to come back at
    // index 2, not 1.
    array->AppendHole();
    array->AppendValue(V(u"z"));
    object->SetMember(u"list", V(array));

    V back = Load(Store(ref));
    ASSERT_EQ(back.GetType(), kActionReference);
    V* loaded = back.Dereference();
    V value;
    EXPECT_TRUE(loaded->GetMember(u"a", value));
    EXPECT_EQ(value.ToNumber(), 1);
    EXPECT_TRUE(loaded->GetMember(u"b", value));
    EXPECT_EQ(Text(value), "text");
    EXPECT_FALSE(loaded->FindOwnMember(u"hidden"));
    EXPECT_FALSE(loaded->FindOwnMember(u"fixed"));
    ASSERT_TRUE(loaded->GetMember(u"inner", value));
    V deep;
    EXPECT_TRUE(value.Dereference()->GetMember(u"deep", deep));
    EXPECT_TRUE(deep.GetBoolean());
    ASSERT_TRUE(loaded->GetMember(u"list", value));
    VQRenderActionArray* list = VQRenderActionArray::From(&value);
    // This check ends the test on failure, because the lines after it call through the pointer.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetAt(1), nullptr);  // the hole stays a hole
    EXPECT_EQ(Text(list->GetValueAt(2)), "z");
}

TEST(ScriptValueArchive, AnObjectThatRefersToItselfIsWrittenOnce) {
    V* object = V::NewObject(nullptr);
    V ref(object);
    // The object now counts itself, so storing has to stop at an object already written instead of
    // descending forever. Dropping ref does not bring the count to zero either; such a cycle is
    // left to VQActionHeap::Collect.
    object->SetMember(u"self", ref);
    object->SetMember(u"n", V(4.0));
    V back = Load(Store(ref));
    V self;
    // Asks just that the member exists after loading; what it holds is not checked.
    ASSERT_TRUE(back.Dereference()->GetMember(u"self", self));
    V n;
    EXPECT_TRUE(back.Dereference()->GetMember(u"n", n));
    EXPECT_EQ(n.ToNumber(), 4);
}

TEST(ScriptValueArchive, PointersNeverCrossTheFile) {
    // A native function value is stored with a zero payload and reads as undefined.
    V native(&NoOp);
    std::vector<uint8_t> bytes = Store(native);
    // Version, type, payload and member count, 20 bytes in all. The payload is bytes 8 to 15, the
    // range the loop below expects to be zero.
    ASSERT_EQ(bytes.size(), 4u + 4u + 8u + 4u);
    for (size_t i = 8; i < 16; ++i) EXPECT_EQ(bytes[i], 0);
    EXPECT_TRUE(Load(bytes).IsUndefined());

    // Stored pointer-typed values of any kind read as undefined, never as pointers.
    for (int type : std::initializer_list<int>{kActionNativeFunction, kActionScriptAccessor, kActionNativeAccessor, kActionFunction,
                     kActionMovieClip, kActionArray, 99, -5}) {
        std::vector<uint8_t> forged;
        PutU32(forged, 1);
        PutU32(forged, uint32_t(type));
        // The two halves, low one first, form the payload 0x00007FFFDEADBEEF, which must not come
        // back as a pointer.
        PutU32(forged, 0xDEADBEEF);
        PutU32(forged, 0x7FFF);
        PutU32(forged, 0);
        V value = Load(forged);
        EXPECT_TRUE(value.IsUndefined()) << type;
    }
}

TEST(ScriptValueArchive, AReferenceToAClassItCannotMakeIsConsumed) {
    // A stored reference to a function: its nested form is read and dropped.
    std::vector<uint8_t> bytes;
    PutU32(bytes, 1);
    PutU32(bytes, kActionReference);
    // In a reference the class of the target follows the type, in the place where other values
    // have their payload; the target's own stored form comes next.
    PutU32(bytes, kActionFunction);
    PutU32(bytes, 1);  // the nested form: version, type, payload, no members
    PutU32(bytes, kActionFunction);
    PutU32(bytes, 0x12345678);
    PutU32(bytes, 0x9ABC);
    PutU32(bytes, 0);
    // This count is found only if the nested form was consumed to its last byte. A reader that
    // skipped too little would take leftover nested bytes for the count.
    PutU32(bytes, 1);  // the outer value's one member
    V name(u"k"), member(2.0);
    // A member is stored as two complete values, name then value, each with its own version, so
    // the output of Store can be appended as it is.
    std::vector<uint8_t> n = Store(name), m = Store(member);
    bytes.insert(bytes.end(), n.begin(), n.end());
    bytes.insert(bytes.end(), m.begin(), m.end());
    V value = Load(bytes);
    EXPECT_TRUE(value.IsUndefined());
    V k;
    EXPECT_TRUE(value.GetMember(u"k", k) || value.FindOwnMember(u"k"));
}

TEST(ScriptValueArchive, BadFormsRaiseTheArchiveException) {
    // Gives the cause of the archive exception, or -1 when the load raised none. The cast is
    // needed because both returns of the lambda must deduce the same type.
    auto cause = [](const std::vector<uint8_t>& bytes) {
        try {
            Load(bytes);
        } catch (const VQArchiveException& e) {
            return e.m_cause;
        }
        return int32_t(-1);
    };
    std::vector<uint8_t> version2;
    PutU32(version2, 2);
    PutU32(version2, 0);
    EXPECT_EQ(cause(version2), VQArchiveException::badSchema);

    // The form ends after the type, so reading the double's payload runs out of data.
    std::vector<uint8_t> truncated;
    PutU32(truncated, 1);
    PutU32(truncated, kActionDouble);
    EXPECT_EQ(cause(truncated), VQArchiveException::endOfFile);

    std::vector<uint8_t> negative;
    PutU32(negative, 1);
    PutU32(negative, 0);
    PutU32(negative, 0);
    PutU32(negative, 0);
    // Written as 0xFFFFFFFF, the member count has to be refused as a bad format before members are
    // read; otherwise the load would fail with endOfFile instead.
    PutU32(negative, uint32_t(-1));
    EXPECT_EQ(cause(negative), VQArchiveException::badFormat);

    // References nested deeper than the reader allows.
    std::vector<uint8_t> deep;
    // Each level adds 12 bytes and opens another reference. The expected cause is badFormat, so
    // the depth limit has to stop the reader before it reaches the end of the 2400 bytes.
    for (int i = 0; i < 200; ++i) {
        PutU32(deep, 1);
        PutU32(deep, kActionReference);
        PutU32(deep, kActionObject);
    }
    EXPECT_EQ(cause(deep), VQArchiveException::badFormat);

    std::vector<uint8_t> array;
    PutU32(array, 1);
    PutU32(array, kActionReference);
    PutU32(array, kActionArray);
    // An array carries a version of its own after the class, checked apart from the value's
    // version, which is a valid 1 here.
    PutU32(array, 7);  // an array version nobody knows
    EXPECT_EQ(cause(array), VQArchiveException::badSchema);
}
