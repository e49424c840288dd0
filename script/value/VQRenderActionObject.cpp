/*
 * Holds, converts, compares and adds script values, each a type code with a payload that the code
 * selects, plus an optional member list. Assigning from a counted heap object makes a reference
 * that holds a count on it, while other values are copied. The Get readers look at the payload as
 * it stands, and the To conversions step through references first and then use them. Where the new
 * contents may depend on the old ones, they are built or counted before the old payload is freed.
 * The equality, ordering, name matching and addition functions rest on these conversions, and the
 * two makers at the end hand new values to the action heap with a count of zero.
 */
#include "script/value/VQRenderActionObject.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/text/VQCharType.h"
#include "foundation/text/VQNumberText.h"
#include "script/value/VQActionErrors.h"
#include "script/value/VQActionHeap.h"
#include "script/value/VQRenderActionVariable.h"


namespace {
// Reference chains are short (a value, an array element, the object); anything longer
// is a chain that loops.
constexpr int kMaxReferenceChain = 64;

// One undefined value stands in for the target of every null reference. DereferenceChain hands it
// out without const, so a write through such a result would show up in all later reads of null
// references.
const VQRenderActionObject& SharedUndefined() {
    static VQRenderActionObject undefined;
    return undefined;
}
}  // namespace

// A length equal to the limit passes. The parameter is long long so that a caller can add two int
// lengths without overflow before the test.
void VQActionCheckStringLength(long long length) {
    if (length > kActionMaxStringLength)
        throw VQActionFault(VQActionFault::kMemoryLimit, "a script built a text longer than the engine allows");
}

// --- Construction -----------------------------------------------------------------

VQRenderActionObject::VQRenderActionObject(const VQString& text) {
    m_type = kActionString;
    // No string lives in the payload yet, so it has to be constructed in place; assigning to it
    // would treat raw bytes as an existing string.
    std::construct_at(&m_payload.str, text);
}

VQRenderActionObject::VQRenderActionObject(const char16_t* text) {
    m_type = kActionString;
    std::construct_at(&m_payload.str, text);
}

VQRenderActionObject::VQRenderActionObject(VQRenderActionObject* target) { SetReference(target); }

VQRenderActionObject VQRenderActionObject::FromByte(uint8_t value) {
    VQRenderActionObject v;
    v.SetByte(value);
    return v;
}

VQRenderActionObject VQRenderActionObject::FromInt64(int64_t value) {
    VQRenderActionObject v;
    v.SetInt64(value);
    return v;
}

VQRenderActionObject& VQRenderActionObject::MoveAssignSlow(VQRenderActionObject& other) {
    if (this == &other) return *this;
    // A counted heap object is not emptied by a move, because other references may point to it;
    // this value becomes one more reference to it instead.
    if (other.IsCounted()) {
        SetReference(&other);
        return *this;
    }
    // Take the source apart first: it may live inside what this value frees.
    VQRenderActionObject taken;
    taken.TakeContents(other);
    FreeValue();
    RemoveAllMembers();
    TakeContents(taken);
    return *this;
}

void VQRenderActionObject::DestroyContents() {
    FreeValue();
    RemoveAllMembers();
}

// Leaves an undefined value without members, but does not end the object itself. The heap relies
// on this at shutdown, where an object that something still holds stays on as an empty value.
void VQRenderActionObject::Clear() {
    FreeValue();
    RemoveAllMembers();
}

// The collector weighs these reports against the counts, so each counted reference must be
// reported exactly once. A missed one makes the target look held from outside and keeps it alive;
// an extra one could make a live object look like garbage.
void VQRenderActionObject::VisitReferences(VQActionReferenceVisitor& visitor) {
    // A reference without the flag never added to its target's count, so it is left out.
    if (m_type == kActionReference && (m_flags & kActionFlagHoldsCount)) visitor.Visit(m_payload.ref);
    if (m_type == kActionScriptAccessor && m_payload.accessor) {
        // The getter and setter lie inside the accessor record and are not heap objects of their
        // own, so the walk goes through them to the references they hold. The names and values of
        // the members are handled the same way.
        m_payload.accessor->getter.VisitReferences(visitor);
        m_payload.accessor->setter.VisitReferences(visitor);
    }
    if (!m_members) return;
    for (VQRenderActionVariable* m = m_members->first; m; m = m->m_next) {
        m->m_name.VisitReferences(visitor);
        m->m_value.VisitReferences(visitor);
    }
    if (m_members->watchers) visitor.Visit(m_members->watchers);
}

// --- Payload ------------------------------------------------------------------------

void VQRenderActionObject::FreeOwnedPayload() {
    switch (m_type) {
    case kActionString:
        std::destroy_at(&m_payload.str);
        break;
    case kActionReference:
        if (m_flags & kActionFlagHoldsCount) {
            // The value is made undefined before the count is dropped. DropCount can enter the
            // heap when the count reaches zero, and by then nothing here may still look like a
            // counted reference, or the same count could be dropped twice.
            m_flags &= uint16_t(~kActionFlagHoldsCount);
            VQRenderActionObject* target = m_payload.ref;
            m_payload.ref = nullptr;
            m_type = kActionUndefined;
            target->DropCount();
        }
        break;
    case kActionScriptAccessor:
    case kActionNativeAccessor: {
        VQActionAccessor* accessor = m_payload.accessor;
        // Detached before the delete for the same reason: destroying the record's getter and
        // setter can drop counts on other objects.
        m_payload.accessor = nullptr;
        m_type = kActionUndefined;
        delete accessor;
        break;
    }
    default:
        break;
    }
    m_type = kActionUndefined;
    m_payload.i64 = 0;
}

void VQRenderActionObject::SetString(const VQString& text) {
    // An existing string is assigned in place, which spares the teardown and also covers a text
    // that is this value's own string.
    if (m_type == kActionString) {
        m_payload.str = text;
        return;
    }
    FreeValue();
    std::construct_at(&m_payload.str, text);
    // Set only after the string stands, so that a throw while copying cannot leave a value that
    // claims a string it does not have.
    m_type = kActionString;
}

void VQRenderActionObject::SetStringA(const char* utf8) { SetString(VQString::FromUtf8(utf8 ? utf8 : "")); }


void VQRenderActionObject::SetNative(VQActionNative native) {
    FreeValue();
    m_type = kActionNativeFunction;
    m_payload.native = native;
}

void VQRenderActionObject::SetScriptAccessor(const VQRenderActionObject& getter, const VQRenderActionObject& setter) {
    // The record is filled before FreeValue because the getter or setter passed in may live in, or
    // be kept alive by, the payload being replaced. The value owns the record and FreeOwnedPayload
    // deletes it.
    auto* accessor = new VQActionAccessor;
    accessor->getter = getter;
    accessor->setter = setter;
    FreeValue();
    m_type = kActionScriptAccessor;
    m_payload.accessor = accessor;
}

void VQRenderActionObject::SetNativeAccessor(VQActionNativeGetter getter, VQActionNativeSetter setter) {
    auto* accessor = new VQActionAccessor;
    accessor->nativeGetter = getter;
    accessor->nativeSetter = setter;
    FreeValue();
    m_type = kActionNativeAccessor;
    m_payload.accessor = accessor;
}

// Only the payload changes; members already on the value stay.
void VQRenderActionObject::SetPlainObject() {
    FreeValue();
    m_type = kActionObject;
}

// --- Assignment ------------------------------------------------------------------------

void VQRenderActionObject::AssignSlow(const VQRenderActionObject& source) {
    if (&source == this) return;
    // A reference to an object over a value without members (a register or a member
    // that held another object): the new count first, then the old payload goes.
    if (!m_members && !IsCounted()) {
        // Only targets past kActionDouble take this short way. Simple values go on to the code
        // below, where they are copied instead of shared.
        VQRenderActionObject* target = source.GetCountedTarget();
        if (target && target != this && target->m_type > kActionDouble) {
            // If this value already holds the target's only count, the count goes 1, 2, 1. Freeing
            // first would take it to 0 and put a live object on the zero-count list.
            target->AddCount();
            FreeValue();
            TakeCountedReference(target);
            return;
        }
    }
    if (source.m_type == kActionReference) {
        const VQRenderActionObject* target = source.Dereference();
        // A reference to a simple value without members gives the value itself: assigning from a
        // reference to the number 5 stores 5, not a link that would follow later changes. A null
        // reference ends at the shared undefined value and so assigns undefined.
        if (target->m_type <= kActionDouble && !target->HasMembers()) {
            CopyContents(*target, true);
            return;
        }
    }
    CopyFrom(source, true);
}

void VQRenderActionObject::CopyFromSlow(const VQRenderActionObject& source, bool withMembers) {
    if (&source == this) return;
    if (source.IsCounted()) {
        // A heap object is never duplicated by assignment: the copy refers to it.
        SetReference(const_cast<VQRenderActionObject*>(&source));
        // Done after the reference is set, since the source may be reachable only through one of
        // the members being removed.
        if (withMembers) RemoveAllMembers();
        return;
    }
    CopyContents(source, withMembers);
}

namespace {
// Type codes that only objects of their own class carry (an Array, a clip ...): a copy
// of such a value's contents into a plain value becomes a plain object.
bool IsClassType(int type) {
    // Covers codes 9 to 18 and 22 to 28. A Date (12) or a Function (14) is therefore copied as
    // kActionObject (20), while a native function (19), a reference (21) and the accessors (31,
    // 32) keep their own codes.
    return (type >= kActionArray && type <= kActionMovieClip) || (type >= kActionSelection && type <= kActionVideoStream);
}
}  // namespace

void VQRenderActionObject::CopyContents(const VQRenderActionObject& source, bool withMembers) {
    if (&source == this) return;
    // Build the new payload before freeing the old one: the source may be held only
    // through this value.
    int16_t type = IsClassType(source.m_type) ? int16_t(kActionObject) : source.m_type;
    // Built on the side and moved into place at the end. No path here destroys this local, so
    // whatever it comes to own must reach m_payload.
    Payload payload;
    bool holds = false;
    switch (type) {
    case kActionString:
        std::construct_at(&payload.str, source.m_payload.str);
        break;
    case kActionReference: {
        VQRenderActionObject* target = source.m_payload.ref;
        // Never let a reference chain come back to this value.
        for (const VQRenderActionObject* p = target; p && p->m_type == kActionReference; p = p->m_payload.ref) {
            if (p == this) {
                target = nullptr;
                break;
            }
        }
        // The walk above looks only at values that are references, so it misses a target that is
        // this very value while it holds something else. Example: a refers to b, b holds a number,
        // and a is copied into b; b would refer to itself, so it becomes undefined instead.
        if (target == this) target = nullptr;
        if (!target) {
            type = kActionUndefined;
            break;
        }
        payload.ref = target;
        if (target->IsCounted()) {
            // Counted before FreeValue runs below, so that replacing a reference with another to
            // the same object never passes through zero.
            target->AddCount();
            holds = true;
        }
        break;
    }
    case kActionScriptAccessor:
    case kActionNativeAccessor: {
        // Each value gets a record of its own. FreeOwnedPayload deletes the record, so two values
        // sharing one pointer would delete it twice.
        auto* accessor = new VQActionAccessor;
        if (source.m_payload.accessor) {
            accessor->getter = source.m_payload.accessor->getter;
            accessor->setter = source.m_payload.accessor->setter;
            accessor->nativeGetter = source.m_payload.accessor->nativeGetter;
            accessor->nativeSetter = source.m_payload.accessor->nativeSetter;
        }
        payload.accessor = accessor;
        break;
    }
    default:
        payload.i64 = source.m_payload.i64;
        break;
    }
    VQActionMemberList* copied = nullptr;
    if (withMembers && source.HasMembers()) {
        // The source may itself be a member of this value, so its members are copied into a
        // temporary before the old list goes. Clearing the temporary's pointer passes the list on;
        // otherwise its destructor would free what this value is about to use.
        VQRenderActionObject holder;
        holder.CopyMembersFrom(source);
        copied = holder.m_members;
        holder.m_members = nullptr;
    }
    FreeValue();
    m_type = type;
    // Hands over the string, pointer or number as raw bytes. Ownership moves with them, since the
    // local payload is never destroyed.
    std::memcpy(static_cast<void*>(&m_payload), &payload, sizeof payload);
    // Set only now, because freeing the old payload reads and clears this same bit to decide
    // whether a count must be dropped.
    if (holds) m_flags |= kActionFlagHoldsCount;
    if (withMembers) {
        RemoveAllMembers();
        m_members = copied;
    }
}

// --- Readers -------------------------------------------------------------------------

VQRenderActionObject* VQRenderActionObject::DereferenceChain() {
    // Follows at most kMaxReferenceChain links. A null link gives the shared undefined value; a
    // chain that loops gives back a value whose type is still kActionReference, so a caller cannot
    // assume the result is never a reference.
    VQRenderActionObject* p = this;
    for (int i = 0; i < kMaxReferenceChain && p->m_type == kActionReference; ++i) {
        if (!p->m_payload.ref) return const_cast<VQRenderActionObject*>(&SharedUndefined());
        p = p->m_payload.ref;
    }
    return p;
}

bool VQRenderActionObject::IsInteger() const {
    switch (m_type) {
    case kActionInt8:
    case kActionInt16:
    case kActionInt32:
        return true;
    case kActionDouble:
        // Infinity equals its own truncation, so it has to be ruled out separately. 3.0 counts as
        // an integer, 3.5 does not.
        return !IsNaNValue(m_payload.d) && std::isfinite(m_payload.d) && m_payload.d == std::trunc(m_payload.d);
    default:
        return false;
    }
}

// Looks at the first character only: "12px" and "-" pass, while the empty text and " 5" fail.
// GetNumber uses it as a first filter and leaves the rest to the parser.
bool VQRenderActionObject::IsNumericString() const {
    if (m_type != kActionString) return false;
    char16_t c = m_payload.str.GetLength() ? m_payload.str[0] : 0;
    return VQIsDigit(c) || c == u'+' || c == u'-' || c == u'.';
}

bool VQRenderActionObject::GetBoolean() const {
    switch (m_type) {
    case kActionString:
        // Only the length counts, so "0" and "false" are both true.
        return !m_payload.str.IsEmpty();
    case kActionBoolean:
    case kActionInt8:
        return m_payload.u8 != 0;
    case kActionInt16:
        return m_payload.i16 != 0;
    case kActionInt32:
        return m_payload.i32 != 0;
    case kActionInt64:
        return m_payload.i64 != 0;
    case kActionDouble:
        return !IsNaNValue(m_payload.d) && m_payload.d != 0;
    case kActionNativeFunction:
        return m_payload.native != nullptr;
    case kActionObject:
        return true;
    default:
        // A reference ends up here as false; ToBoolean steps to the target first.
        return false;
    }
}

double VQRenderActionObject::GetNumber() const {
    switch (m_type) {
    case kActionString: {
        if (!IsNumericString()) return kNaN;
        const char16_t* end = nullptr;
        double d = VQParseDouble(m_payload.str.c_str(), &end);
        // A sign or point with no number after it ("-", "-Infinity") is no number either.
        if (end == m_payload.str.c_str()) return kNaN;
        // A text that parses to infinity is treated as no number.
        return std::isinf(d) ? kNaN : d;
    }
    case kActionBoolean:
    case kActionInt8:
        return m_payload.u8;
    case kActionInt16:
        return m_payload.i16;
    case kActionInt32:
        return m_payload.i32;
    case kActionInt64:
        return double(m_payload.i64);
    case kActionDouble:
        return m_payload.d;
    case kActionObject:
        return kNaN;
    default:
        // Undefined and null read as 0, whereas a plain object reads as NaN. That is why undefined
        // + 1 gives 1 in ActionAdd.
        return 0;
    }
}

namespace {
int32_t DoubleToInt32(double d) {
    // The range is tested first because converting a double that does not fit is undefined
    // behaviour in C++. NaN and out-of-range numbers give INT32_MIN; the others lose their
    // fraction towards zero, so -3.7 gives -3.
    if (VQRenderActionObject::IsNaNValue(d) || !(d >= -2147483648.0 && d < 2147483648.0)) return INT32_MIN;
    return int32_t(d);
}
}  // namespace

int32_t VQRenderActionObject::GetIntegerSlow() const {
    switch (m_type) {
    case kActionString:
        return VQParseLong(m_payload.str.c_str(), nullptr, 10);
    case kActionBoolean:
    case kActionInt8:
        return m_payload.u8;
    case kActionInt16:
        return m_payload.i16;
    case kActionInt32:
        return m_payload.i32;
    case kActionInt64:
        // Keeps the low 32 bits: 4294967297 gives 1. A double of the same size gives INT32_MIN
        // instead.
        return int32_t(uint32_t(uint64_t(m_payload.i64)));
    case kActionDouble:
        return DoubleToInt32(m_payload.d);
    default:
        return 0;
    }
}

int64_t VQRenderActionObject::GetInt64() const {
    switch (m_type) {
    case kActionInt64:
        return m_payload.i64;
    case kActionDouble: {
        double d = m_payload.d;
        // The upper bound is exclusive because 2^63 is exact as a double but one more than the
        // largest int64_t.
        if (IsNaNValue(d) || !(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
        return int64_t(d);
    }
    default:
        // Other types go through the 32-bit reader, so their results stay within the range of
        // int32_t.
        return GetInteger();
    }
}

namespace {
VQString IntegerInRadix(int64_t value, int radix, bool asUnsigned = false) {
    if (radix < 2 || radix > 36) radix = 10;
    // Room for the longest result, 64 binary digits and a sign. The digits are written from the
    // end backwards, because division yields the lowest one first: -255 in radix 16 writes f, f,
    // then the sign, giving "-ff".
    char16_t buffer[80];
    int pos = 80;
    bool negative = !asUnsigned && value < 0;
    // Negated as unsigned, since the magnitude of INT64_MIN does not fit in int64_t.
    uint64_t magnitude = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    // The body runs at least once, so that zero prints as "0".
    do {
        int digit = int(magnitude % unsigned(radix));
        buffer[--pos] = char16_t(digit < 10 ? u'0' + digit : u'a' + digit - 10);
        magnitude /= unsigned(radix);
    } while (magnitude);
    if (negative) buffer[--pos] = u'-';
    return VQString(buffer + pos, 80 - pos);
}
}  // namespace

void VQRenderActionObject::FormatString(VQString& out, int radix) const {
    switch (m_type) {
    case kActionUndefined:
        // Undefined prints as nothing, so joining it to "a" with ActionAdd gives "a".
        out.Empty();
        break;
    case kActionNull:
        out = u"null";
        break;
    case kActionString:
        out = m_payload.str;
        break;
    case kActionBoolean:
        out = m_payload.u8 ? u"true" : u"false";
        break;
    case kActionInt8:
        out = IntegerInRadix(m_payload.u8, radix);
        break;
    case kActionInt16:
        // The cast prints the 16 bits as unsigned: a stored -1 appears as 65535, although
        // GetNumber reads it as -1.
        out = IntegerInRadix(uint16_t(m_payload.i16), radix);
        break;
    case kActionInt32:
        out = IntegerInRadix(m_payload.i32, radix);
        break;
    case kActionInt64:
        out = IntegerInRadix(m_payload.i64, radix);
        break;
    case kActionDouble:
        // In a radix other than 10 a finite double goes through a 32-bit integer and loses its
        // fraction: 255.9 in radix 16 prints "ff". An invalid radix falls back to the decimal
        // form.
        if (radix != 10 && radix >= 2 && radix <= 36 && !IsNaNValue(m_payload.d) && std::isfinite(m_payload.d))
            out = IntegerInRadix(DoubleToInt32(m_payload.d), radix);
        else
            out = VQFormatNumber(IsNaNValue(m_payload.d) ? std::nan("") : m_payload.d);
        break;
    case kActionFunction:
    case kActionNativeFunction:
        out = u"[type Function]";
        break;
    case kActionMovieClip:
        out = u"[type MovieClip]";
        break;
    default:
        out = u"[object Object]";
        break;
    }
}

// --- Conversions -------------------------------------------------------------------------

void VQRenderActionObject::ValueOf(VQRenderActionObject& out) const {
    const VQRenderActionObject* self = Dereference();
    if (self != this) {
        self->ValueOf(out);
        return;
    }
    if (m_type > kActionDouble) {
        // A counted object is passed on by reference, so out still names the same object; an
        // uncounted one can only be copied, here without its members.
        if (IsCounted()) out.SetReference(const_cast<VQRenderActionObject*>(this));
        else out.CopyFrom(*this, false);
        return;
    }
    out.CopyFrom(*this, false);
}

bool VQRenderActionObject::ToBoolean() const {
    const VQRenderActionObject* self = Dereference();
    return self != this ? self->ToBoolean() : GetBoolean();
}

double VQRenderActionObject::ToNumber() const {
    const VQRenderActionObject* self = Dereference();
    return self != this ? self->ToNumber() : GetNumber();
}

void VQRenderActionObject::ToString(VQString& out) const {
    const VQRenderActionObject* self = Dereference();
    if (self != this) self->ToString(out);
    else FormatString(out, 10);
}

void VQRenderActionObject::ToPrimitive(VQRenderActionObject& out) const {
    const VQRenderActionObject* self = Dereference();
    if (self != this) {
        self->ToPrimitive(out);
        return;
    }
    // Past the simple types the primitive is always a text, never a number. LooseEquals depends on
    // this when it compares an object with a string or number.
    if (m_type > kActionDouble) {
        VQString text;
        ToString(text);
        out.SetString(text);
        return;
    }
    out.CopyFrom(*this, false);
}

const char16_t* VQRenderActionObject::TypeOf() const {
    switch (m_type) {
    case kActionUndefined:
        return u"undefined";
    case kActionNull:
        return u"null";
    case kActionString:
        return u"string";
    case kActionBoolean:
        return u"boolean";
    case kActionInt8:
    case kActionInt16:
    case kActionInt32:
    case kActionDouble:
        return u"number";
    case kActionFunction:
    case kActionNativeFunction:
        return u"function";
    case kActionMovieClip:
        return u"movieclip";
    case kActionReference: {
        const VQRenderActionObject* target = Dereference();
        // The two are equal when a value refers to itself; without this test TypeOf would call
        // itself without end.
        return target == this ? u"undefined" : target->TypeOf();
    }
    default:
        return u"object";
    }
}

// --- Equality and ordering ---------------------------------------------------------------

namespace {
bool SameKind(const VQRenderActionObject& a, const VQRenderActionObject& b) {
    // Numbers of different widths count as one kind, so an Int32 2 and a Double 2.0 are compared
    // by value.
    if (a.IsNumber() && b.IsNumber()) return true;
    return a.GetType() == b.GetType();
}

// The equality test must come first: the difference of two equal infinities is NaN, which is below
// no tolerance.
bool NumbersClose(double x, double y, double tolerance) {
    if (x == y) return true;  // also infinities of one sign
    return std::fabs(x - y) < tolerance;
}
}  // namespace

// The strict comparison: text must match in case, NaN equals NaN, and numbers may differ by less
// than 0.00001. So 1 and 1.000001 are equal here but not in LooseEquals, whose tolerance is 1e-10.
bool ActionValuesEqual(const VQRenderActionObject& a, const VQRenderActionObject& b) {
    if (&a == &b) return true;
    if (!SameKind(a, b)) return false;
    switch (a.GetType()) {
    case kActionUndefined:
    case kActionNull:
        return true;
    case kActionString:
        return a.GetString() == b.GetString();
    case kActionBoolean:
        return a.GetBoolean() == b.GetBoolean();
    case kActionInt8:
    case kActionInt16:
    case kActionInt32:
    case kActionInt64:
    case kActionDouble: {
        double x = a.GetNumber(), y = b.GetNumber();
        bool nx = VQRenderActionObject::IsNaNValue(x), ny = VQRenderActionObject::IsNaNValue(y);
        if (nx || ny) return nx && ny;
        return NumbersClose(x, y, 0.00001);
    }
    case kActionNativeFunction:
        return a.GetNative() == b.GetNative();
    case kActionReference:
        return a.Dereference() == b.Dereference();
    default:
        // Two distinct objects held directly are never equal; the same object was already answered
        // by the address test at the top.
        return false;
    }
}

// Values of one kind are compared first, with text ignoring case and NaN unequal to everything.
// Values of different kinds then go through the conversions below, and a pair that none of them
// covers is unequal, such as null and 0.
bool LooseEquals(const VQRenderActionObject& a, const VQRenderActionObject& b) {
    int ta = a.GetType(), tb = b.GetType();
    if (SameKind(a, b)) {
        switch (ta) {
        case kActionUndefined:
        case kActionNull:
            return true;
        case kActionString:
            return a.GetString().CompareNoCase(b.GetString().c_str()) == 0;
        case kActionBoolean:
            return a.GetBoolean() == b.GetBoolean();
        case kActionInt8:
        case kActionInt16:
        case kActionInt32:
        case kActionInt64:
        case kActionDouble: {
            double x = a.GetNumber(), y = b.GetNumber();
            if (VQRenderActionObject::IsNaNValue(x) || VQRenderActionObject::IsNaNValue(y)) return false;
            return NumbersClose(x, y, 1e-10);
        }
        case kActionNativeFunction:
            return a.GetNative() == b.GetNative();
        case kActionReference:
            return a.Dereference() == b.Dereference();
        case kActionScriptAccessor:
        case kActionNativeAccessor: {
            const VQActionAccessor* x = a.GetAccessor();
            const VQActionAccessor* y = b.GetAccessor();
            if (!x || !y) return x == y;
            return ActionValuesEqual(x->getter, y->getter) && ActionValuesEqual(x->setter, y->setter) &&
                   x->nativeGetter == y->nativeGetter && x->nativeSetter == y->nativeSetter;
        }
        default:
            return &a == &b;
        }
    }
    auto isNull = [](int t) { return t == kActionUndefined || t == kActionNull; };
    if (isNull(ta) && isNull(tb)) return true;
    bool na = a.IsNumber(), nb = b.IsNumber();
    bool sa = ta == kActionString, sb = tb == kActionString;
    bool ba = ta == kActionBoolean, bb = tb == kActionBoolean;
    // Strings, numbers and booleans of different kinds meet as numbers, compared without
    // tolerance: true equals "1". The empty text converts to NaN and so differs from 0. Two NaN
    // results count as equal here, unlike in the case of two numbers above.
    if ((na && sb) || (sa && nb) || (ba && nb) || (na && bb) || (ba && sb) || (sa && bb)) {
        double x = a.ToNumber(), y = b.ToNumber();
        bool nx = VQRenderActionObject::IsNaNValue(x), ny = VQRenderActionObject::IsNaNValue(y);
        if (nx || ny) return nx && ny;
        return x == y;
    }
    if ((sa || na) && tb == kActionObject) {
        VQRenderActionObject primitive;
        b.ToPrimitive(primitive);
        // The object has become a text, so a number on the other side is of another kind and the
        // answer is false; only a string can match.
        return ActionValuesEqual(a, primitive);
    }
    if ((sb || nb) && ta == kActionObject) {
        VQRenderActionObject primitive;
        a.ToPrimitive(primitive);
        return ActionValuesEqual(primitive, b);
    }
    return false;
}

bool NameMatchesSlow(const VQRenderActionObject& a, const VQRenderActionObject& b) {
    int ta = a.GetType(), tb = b.GetType();
    if (ta == kActionString && tb == kActionString) {
        const VQString& x = a.GetString();
        const VQString& y = b.GetString();
        // Strings that share a buffer need no comparison.
        if (x.c_str() == y.c_str()) return true;
        int length = x.GetLength();
        // Also keeps the comparison below within both buffers, as it reads the same number of
        // characters from each.
        if (length != y.GetLength()) return false;
        // The same text in another buffer (a name of the movie against a built-in
        // member's) is the common match: an exact comparison answers it first.
        if (std::char_traits<char16_t>::compare(x.c_str(), y.c_str(), size_t(length)) == 0) return true;
        return x.CompareNoCase(y.c_str()) == 0;
    }
    if (ta == kActionString || tb == kActionString) {
        // A number and its text name the same member ("2" and 2): the number is printed
        // only when the text can be a number's print.
        const VQRenderActionObject& text = ta == kActionString ? a : b;
        const VQRenderActionObject& number = ta == kActionString ? b : a;
        if (!number.IsNumber()) return false;
        const VQString& name = text.GetString();
        if (name.IsEmpty()) return false;
        char16_t first = name[0];
        if (!(first >= u'0' && first <= u'9') && first != u'-' && first != u'N' && first != u'I') return false;
        VQString printed;
        number.ToString(printed);
        // The match is with the exact print, so "02" does not name the member 2.
        return printed == name;
    }
    return ActionValuesEqual(a, b);
}

namespace {
// Both sides stepped from references; 1 less, 0 not less, -1 undefined.
int CompareLess(const VQRenderActionObject& a, const VQRenderActionObject& b) {
    const VQRenderActionObject* x = a.Dereference();
    const VQRenderActionObject* y = b.Dereference();
    if (x->GetType() == kActionString && y->GetType() == kActionString) {
        std::u16string_view l = x->GetString().View(), r = y->GetString().View();
        // Two texts are ordered by character code, so "10" is less than "9". If either side is a
        // number, both are compared as numbers and 10 is not less than 9.
        return l < r ? 1 : 0;
    }
    double dx = x->ToNumber(), dy = y->ToNumber();
    if (VQRenderActionObject::IsNaNValue(dx) || VQRenderActionObject::IsNaNValue(dy)) return -1;
    return dx < dy ? 1 : 0;
}
}  // namespace

VQRenderActionObject ActionLessThan(const VQRenderActionObject& a, const VQRenderActionObject& b) {
    int r = CompareLess(a, b);
    // When either side is not a number the answer is undefined, not false.
    return r < 0 ? VQRenderActionObject() : VQRenderActionObject(r == 1);
}

VQRenderActionObject ActionGreaterThan(const VQRenderActionObject& a, const VQRenderActionObject& b) {
    // Asks whether b is less than a. Negating a less than b instead would answer true for equal
    // values.
    int r = CompareLess(b, a);
    return r < 0 ? VQRenderActionObject() : VQRenderActionObject(r == 1);
}

VQRenderActionObject ActionAdd(const VQRenderActionObject& a, const VQRenderActionObject& b) {
    const VQRenderActionObject* x = a.Dereference();
    const VQRenderActionObject* y = b.Dereference();
    // One string is enough to make this a joining of texts: 1 and "2" give "12".
    if (x->GetType() == kActionString || y->GetType() == kActionString) {
        VQString left, right;
        x->ToString(left);
        y->ToString(right);
        // Checked before joining, so that an overlong text is refused before memory is taken for
        // it.
        VQActionCheckStringLength(static_cast<long long>(left.GetLength()) + right.GetLength());
        left += right;
        return VQRenderActionObject(left);
    }
    if (x->GetType() == kActionObject || y->GetType() == kActionObject) return VQRenderActionObject(VQRenderActionObject::kNaN);
    double dx = x->ToNumber(), dy = y->ToNumber();
    if (VQRenderActionObject::IsNaNValue(dx) || VQRenderActionObject::IsNaNValue(dy))
        return VQRenderActionObject(VQRenderActionObject::kNaN);
    return VQRenderActionObject(dx + dy);
}

// --- Heap values ---------------------------------------------------------------------

VQRenderActionObject* VQRenderActionObject::NewObject(VQActionPlayer* owner) {
    auto* object = new VQRenderActionObject;
    object->m_type = kActionObject;
    // The new object has a count of zero and already waits in the zero-count list. The caller must
    // make something refer to it before the heap next processes that list, or it is destroyed.
    return VQGetActionHeap().Adopt(object, owner);
}

VQRenderActionObject* VQRenderActionObject::NewHeapValue(VQActionPlayer* owner, const VQRenderActionObject& contents) {
    auto* object = new VQRenderActionObject;
    // Copies what the chain ends at, without members, even when that is a counted object; CopyFrom
    // would only make a reference to it. It happens before adoption, while the new object is still
    // uncounted.
    object->CopyContents(*contents.Dereference(), false);
    return VQGetActionHeap().Adopt(object, owner);
}
