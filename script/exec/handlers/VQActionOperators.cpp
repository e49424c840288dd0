// Arithmetic, comparison, logic, strings, bitwise operations, conversions and trace.

#include <cmath>

#include "script/exec/VQActionEngine.h"
#include "script/exec/VQActionHandlers.h"
#include "script/player/VQActionPlayer.h"
#include "script/value/VQActionErrors.h"

namespace {
using namespace VQActionOps;
// Implements the operator actions of the interpreter as functions that take operands from the
// value stack and, Trace aside, leave a result there. In the binary handlers b is the left operand
// and a the right, so every operation reads as b op a. Templates hold the shared sequence of
// popping, converting and pushing, while small lambdas supply the operation itself. Where a
// handler tries FastNumber first, the general conversion runs only for values that are not plain
// numbers. The registration function at the end ties each handler to its opcode.
constexpr double kNaN = VQRenderActionObject::kNaN;

bool IsNaN(double d) { return VQRenderActionObject::IsNaNValue(d); }

// Binary arithmetic on numbers: B op A with NaN passed through.
template <typename Op>
void Arithmetic(VQRenderActionContext& context, Op op) {
    VQRenderActionObject a, b;
    if (!PopTwo(context, a, b)) return;
    double x, y;
    // The left operand is converted before the right one, and ToNumber runs only when the fast
    // reading fails.
    if (!FastNumber(b, x)) x = b.ToNumber();
    if (!FastNumber(a, y)) y = a.ToNumber();
    // A NaN operand gives kNaN without calling op. The operation can still produce a NaN of its
    // own, as Infinity minus Infinity does.
    context.GetStack().PushDouble(IsNaN(x) || IsNaN(y) ? kNaN : op(x, y));
}

void Add(VQRenderActionContext& c) { Arithmetic(c, [](double x, double y) { return x + y; }); }
void Subtract(VQRenderActionContext& c) { Arithmetic(c, [](double x, double y) { return x - y; }); }
void Multiply(VQRenderActionContext& c) { Arithmetic(c, [](double x, double y) { return x * y; }); }
// A zero divisor follows floating point rules: 1 / 0 is Infinity and 0 / 0 is NaN.
void Divide(VQRenderActionContext& c) { Arithmetic(c, [](double x, double y) { return x / y; }); }
void Modulo(VQRenderActionContext& c) {
    // std::fmod keeps fractions and takes the sign of the left operand: 5.5 and 2 give 1.5, -7 and
    // 3 give -1.
    Arithmetic(c, [](double x, double y) { return y == 0 ? kNaN : std::fmod(x, y); });
}

void Add2(VQRenderActionContext& context) {
    VQRenderActionObject a, b;
    if (!PopTwo(context, a, b)) return;
    double x, y;
    // Both operands must be plain numbers for the direct sum. Otherwise ActionAdd gets the
    // original values, left one first, and decides what adding them means.
    if (FastNumber(a, y) && FastNumber(b, x)) {
        context.GetStack().PushDouble(IsNaN(x) || IsNaN(y) ? kNaN : x + y);
        return;
    }
    context.GetStack().PushMove(ActionAdd(b, a));
}

// Shared body of Increment and Decrement. The sum is pushed as a double, so 2147483647 plus 1
// becomes 2147483648 and does not wrap.
void Step(VQRenderActionContext& context, double delta) {
    VQRenderActionObject a;
    if (!PopOne(context, a)) return;
    double x;
    if (!FastNumber(a, x)) x = a.ToNumber();
    context.GetStack().PushDouble(IsNaN(x) ? kNaN : x + delta);
}
void Increment(VQRenderActionContext& c) { Step(c, 1); }
void Decrement(VQRenderActionContext& c) { Step(c, -1); }

// Drops the fraction toward zero, so -3.7 becomes -3. NaN has no integer form and stays a NaN
// double.
void ToInteger(VQRenderActionContext& context) {
    VQRenderActionObject a;
    if (!PopOne(context, a)) return;
    double x = a.ToNumber();
    if (IsNaN(x)) {
        context.GetStack().PushDouble(kNaN);
        return;
    }
    double t = std::trunc(x);
    // The range is tested before the cast because converting an out of range double to int32_t is
    // undefined. Values beyond either end, the infinities included, become INT32_MIN: 3000000000
    // gives -2147483648, while 2147483647.9 was already truncated and fits.
    context.GetStack().PushInteger(t >= -2147483648.0 && t < 2147483648.0 ? int32_t(t) : INT32_MIN);
}

void RandomNumber(VQRenderActionContext& context) {
    VQRenderActionObject a;
    if (!PopOne(context, a)) return;
    int32_t n = Value(a)->GetInteger();
    // The test for n < 1 also keeps the remainder from dividing by zero, and the generator is not
    // advanced in that case. A limit of 6 gives at most 5, never 6 itself.
    context.GetStack().PushInteger(n < 1 ? 0 : VQActionEngine::Get().NextRandom() % n);
}

// Comparison and logic.
template <typename Op>
void NumberCompare(VQRenderActionContext& context, Op op) {
    // Unlike Arithmetic there is no NaN check here, so each lambda settles what NaN means for its
    // own operation.
    VQRenderActionObject a, b;
    if (!PopTwo(context, a, b)) return;
    context.GetStack().PushBoolean(op(b.ToNumber(), a.ToNumber()));
}

void Equals(VQRenderActionContext& c) {
    // Two NaN operands count as equal, which a bare == would deny.
    NumberCompare(c, [](double x, double y) { return (IsNaN(x) && IsNaN(y)) || x == y; });
}
void Less(VQRenderActionContext& c) {
    // Any NaN operand makes this false.
    NumberCompare(c, [](double x, double y) { return x < y; });
}
void And(VQRenderActionContext& c) {
    // NaN differs from 0, so it counts as true here and in Or. Both operands are already popped
    // and converted, so nothing is short-circuited.
    NumberCompare(c, [](double x, double y) { return x != 0 && y != 0; });
}
void Or(VQRenderActionContext& c) {
    NumberCompare(c, [](double x, double y) { return x != 0 || y != 0; });
}

void Not(VQRenderActionContext& context) {
    VQRenderActionObject a;
    // A failed Pop answers true, the same result as negating a false value.
    if (!Pop(context, a)) {
        context.GetStack().PushBoolean(true);
        return;
    }
    context.GetStack().PushBoolean(!a.ToBoolean());
}

void Less2(VQRenderActionContext& context) {
    VQRenderActionObject a, b;
    if (!PopTwo(context, a, b)) return;
    double x, y;
    // NaN is kept off the fast path, which would push a plain false. ActionLessThan chooses the
    // value pushed for it.
    if (FastNumber(b, x) && FastNumber(a, y) && !IsNaN(x) && !IsNaN(y)) {
        context.GetStack().PushBoolean(x < y);
        return;
    }
    context.GetStack().PushMove(ActionLessThan(b, a));
}

void Greater(VQRenderActionContext& context) {
    VQRenderActionObject a, b;
    if (!PopTwo(context, a, b)) return;
    context.GetStack().PushMove(ActionGreaterThan(b, a));
}

void Equals2(VQRenderActionContext& context) {
    VQRenderActionObject a, b;
    if (!PopTwo(context, a, b)) return;
    context.GetStack().PushBoolean(LooseEquals(*Value(a), *Value(b)));
}

void StrictEquals(VQRenderActionContext& context) {
    VQRenderActionObject a, b;
    if (!PopTwo(context, a, b)) return;
    context.GetStack().PushBoolean(ActionValuesEqual(*Value(a), *Value(b)));
}

// Strings.
template <typename Op>
void StringCompare(VQRenderActionContext& context, Op op) {
    VQRenderActionObject a, b;
    if (!PopTwo(context, a, b)) return;
    VQString x = b.ToText(), y = a.ToText();
    // compare returns a negative, zero or positive number that op turns into the answer. The order
    // is by code unit, not by number or alphabet: "10" is less than "9", and "Z" is less than "a".
    context.GetStack().PushBoolean(op(x.View().compare(y.View())));
}
void StringEquals(VQRenderActionContext& c) { StringCompare(c, [](int r) { return r == 0; }); }
void StringLess(VQRenderActionContext& c) { StringCompare(c, [](int r) { return r < 0; }); }
void StringGreater(VQRenderActionContext& c) { StringCompare(c, [](int r) { return r > 0; }); }

void StringLength(VQRenderActionContext& context) {
    VQRenderActionObject a;
    if (!PopOne(context, a)) return;
    context.GetStack().PushInteger(a.ToText().GetLength());
}

void StringAdd(VQRenderActionContext& context) {
    VQRenderActionObject a, b;
    if (!PopTwo(context, a, b)) return;
    VQString x = b.ToText(), y = a.ToText();
    // The sum is widened to long long so two large lengths cannot overflow int before the check,
    // and the check comes before x grows.
    VQActionCheckStringLength(static_cast<long long>(x.GetLength()) + y.GetLength());
    x += y;
    context.GetStack().PushString(x);
}

void StringExtract(VQRenderActionContext& context) {
    VQRenderActionObject a, b, c;
    // The stack holds the count on top, then the index, then the text, so they must be popped in
    // this order.
    if (!Pop(context, a) || !Pop(context, b) || !Pop(context, c)) {
        context.GetStack().PushUndefined();
        return;
    }
    double count = a.ToNumber(), index = b.ToNumber();
    // NaN in either number gives an empty string here, whereas MBStringExtract reads NaN as 0.
    if (IsNaN(count) || IsNaN(index)) {
        context.GetStack().PushString(VQString());
        return;
    }
    // Limits the value before the cast, which would be undefined out of range. The lower limit is
    // -2147483647 rather than INT_MIN so that the subtraction of 1 below cannot overflow.
    auto clamp = [](double d) { return d < -2147483647.0 ? -2147483647 : d > 2147483647.0 ? 2147483647 : int(d); };
    // The script's index counts from 1: index 2 with count 3 calls Mid(1, 3). An index below 1
    // gives a negative start, which goes to Mid as it is.
    int start = clamp(index) - 1;
    context.GetStack().PushString(c.ToText().Mid(start, clamp(count)));
}

void CharToAscii(VQRenderActionContext& context) {
    VQRenderActionObject a;
    if (!PopOne(context, a)) return;
    VQString text = a.ToText();
    // Returns the first code unit unchanged, so a character stored as a surrogate pair gives its
    // first half, such as 0xD83D. An empty text gives 0 without touching text[0].
    context.GetStack().PushInteger(text.IsEmpty() ? 0 : text[0]);
}

void AsciiToChar(VQRenderActionContext& context) {
    VQRenderActionObject a;
    if (!PopOne(context, a)) return;
    // Code 0 has no special case here and still asks for a text of length 1, unlike MBAsciiToChar.
    char16_t ch = Value(a)->GetByte();
    context.GetStack().PushString(VQString(&ch, 1));
}

// The multibyte forms. Texts are UTF-16 whatever the movie's version, so lengths and
// positions count code units as the plain forms do (the standard player counts a surrogate
// pair as two there too); character codes are 16-bit, not bytes. MBStringLength is
// StringLength itself.

// A number wrapped to 32 bits as the standard player reads positions and codes (NaN and
// the infinities read as 0).
int32_t WrapToInt32(double d) {
    // The remainder by 2^32 brings the value into a range int64_t can hold, and the unsigned cast
    // then wraps it. Thus 4294967297 reads as 1, 3000000000 as -1294967296 and -1.5 as -1. The
    // finite test comes first because casting NaN or an infinity is undefined.
    return std::isfinite(d) ? int32_t(uint32_t(int64_t(std::fmod(std::trunc(d), 4294967296.0)))) : 0;
}

// substring(text, index, count): the index counts from 1 (below 1 reads as 1) and a
// negative count takes the rest of the text.
void MBStringExtract(VQRenderActionContext& context) {
    VQRenderActionObject a, b, c;
    if (!Pop(context, a) || !Pop(context, b) || !Pop(context, c)) {
        context.GetStack().PushUndefined();
        return;
    }
    int32_t count = WrapToInt32(a.ToNumber()), index = WrapToInt32(b.ToNumber());
    VQString text = c.ToText();
    // Testing before subtracting means the most negative index cannot overflow. Index 3 starts at
    // 2, and index -5 starts at 0.
    int start = index < 1 ? 0 : index - 1;
    // Only a negative count takes the rest; 0 is passed on as a count. Because of the wrapping,
    // 4294967295 reads as -1 and also takes the rest.
    context.GetStack().PushString(count < 0 ? text.Mid(start) : text.Mid(start, count));
}

void MBCharToAscii(VQRenderActionContext& context) {
    VQRenderActionObject a;
    if (!PopOne(context, a)) return;
    VQString text = a.ToText();
    char16_t first = text.IsEmpty() ? 0 : text[0];
    // Half of a surrogate pair is no character: the standard player answers the replacement.
    context.GetStack().PushInteger(first >= 0xD800 && first <= 0xDFFF ? 0xFFFD : first);
}

// 65601 is 0x10041, so it keeps 0x41 and gives "A", while 65536 keeps 0 and gives the empty text.
void MBAsciiToChar(VQRenderActionContext& context) {
    VQRenderActionObject a;
    if (!PopOne(context, a)) return;
    // The low 16 bits are the code; code 0 is no character.
    char16_t ch = char16_t(WrapToInt32(a.ToNumber()) & 0xFFFF);
    context.GetStack().PushString(ch ? VQString(&ch, 1) : VQString());
}

// Bitwise operations through the integer reading.
template <typename Op>
void Bitwise(VQRenderActionContext& context, Op op) {
    VQRenderActionObject a, b;
    if (!PopTwo(context, a, b)) return;
    context.GetStack().PushInteger(op(Value(b)->GetInteger(), Value(a)->GetInteger()));
}
void BitAnd(VQRenderActionContext& c) { Bitwise(c, [](int32_t x, int32_t y) { return x & y; }); }
void BitOr(VQRenderActionContext& c) { Bitwise(c, [](int32_t x, int32_t y) { return x | y; }); }
void BitXor(VQRenderActionContext& c) { Bitwise(c, [](int32_t x, int32_t y) { return x ^ y; }); }
void BitLShift(VQRenderActionContext& c) {
    // Masking with 31 keeps the shift defined, so a count of 33 shifts by 1. Shifting as unsigned
    // lets bits reach the sign position: 1 shifted by 31 gives -2147483648.
    Bitwise(c, [](int32_t x, int32_t y) { return int32_t(uint32_t(x) << (y & 31)); });
}
void BitRShift(VQRenderActionContext& c) {
    // The signed shift copies the sign bit: -8 shifted by 1 is -4.
    Bitwise(c, [](int32_t x, int32_t y) { return x >> (y & 31); });
}
void BitURShift(VQRenderActionContext& c) {
    // The unsigned shift fills with zeros, so -8 shifted by 1 is 2147483644. The result is signed
    // again, so -1 shifted by 0 stays -1 and does not become 4294967295.
    Bitwise(c, [](int32_t x, int32_t y) { return int32_t(uint32_t(x) >> (y & 31)); });
}

// Conversions and inspection.
void ToNumber(VQRenderActionContext& context) {
    VQRenderActionObject a;
    if (!PopOne(context, a)) return;
    context.GetStack().PushDouble(a.ToNumber());
}

void ToString(VQRenderActionContext& context) {
    VQRenderActionObject a;
    if (!PopOne(context, a)) return;
    context.GetStack().PushString(a.ToText());
}

void TypeOf(VQRenderActionContext& context) {
    VQRenderActionObject a;
    if (!PopOne(context, a)) return;
    context.GetStack().PushString(VQString(a.TypeOf()));
}

void Trace(VQRenderActionContext& context) {
    VQRenderActionObject a;
    // With nothing to pop, the sink is not called, so no line is printed.
    if (!Pop(context, a)) return;
    // The trace sink prints undefined by name, as the standard player's output does.
    VQString text = Value(a)->IsUndefined() && !Value(a)->IsCounted() ? VQString(u"undefined") : a.ToText();
    VQActionEngine::Get().Trace(text);
}

void GetTime(VQRenderActionContext& context) {
    VQRenderActionObject* self = context.GetThis();
    VQActionPlayer* player = self ? self->GetEffectiveOwner() : nullptr;
    if (!self) return;
    // The player owning this takes precedence; the context's player is used only when this has no
    // owner. With neither, the time is 0.
    if (!player) player = context.GetPlayer();
    context.GetStack().PushDouble(player ? double(player->GetTime()) : 0.0);
}

// Touches neither operands nor stack, so its opcode runs as a no-op.
void Nothing(VQRenderActionContext&) {}
}  // namespace

// The index is the opcode, and the table needs room for at least 0x69 entries. Slots not named
// here keep what they held.
void VQRegisterOperatorHandlers(VQActionHandler* table) {
    table[0x0A] = &Add;
    table[0x0B] = &Subtract;
    table[0x0C] = &Multiply;
    table[0x0D] = &Divide;
    table[0x3F] = &Modulo;
    table[0x47] = &Add2;
    table[0x50] = &Increment;
    table[0x51] = &Decrement;
    table[0x18] = &ToInteger;
    table[0x30] = &RandomNumber;
    table[0x0E] = &Equals;
    table[0x0F] = &Less;
    table[0x10] = &And;
    table[0x11] = &Or;
    table[0x12] = &Not;
    table[0x48] = &Less2;
    table[0x67] = &Greater;
    table[0x49] = &Equals2;
    table[0x66] = &StrictEquals;
    table[0x13] = &StringEquals;
    table[0x29] = &StringLess;
    table[0x68] = &StringGreater;
    table[0x14] = &StringLength;
    table[0x21] = &StringAdd;
    table[0x15] = &StringExtract;
    table[0x32] = &CharToAscii;
    table[0x33] = &AsciiToChar;
    table[0x31] = &StringLength;
    table[0x35] = &MBStringExtract;
    table[0x36] = &MBCharToAscii;
    table[0x37] = &MBAsciiToChar;
    table[0x60] = &BitAnd;
    table[0x61] = &BitOr;
    table[0x62] = &BitXor;
    table[0x63] = &BitLShift;
    table[0x64] = &BitRShift;
    table[0x65] = &BitURShift;
    table[0x4A] = &ToNumber;
    table[0x4B] = &ToString;
    table[0x44] = &TypeOf;
    table[0x26] = &Trace;
    table[0x34] = &GetTime;
    table[0x08] = &Nothing;
}
