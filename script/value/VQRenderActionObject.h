#pragma once
// VQRenderActionObject: every datum of the script engine. A tagged value (type code and
// an eight-byte payload) with an optional list of named members. Primitives (undefined,
// null, strings, booleans, numbers) are copied by value; objects live on the heap
// (counted) and are handled through references (type 21). The built-in classes and the
// display objects derive from it.
//
// Layout (40 bytes on 64-bit): the vtable pointer, the 32-bit count, the flag bits, the
// 16-bit type code, the owning player (heap objects only), the payload, and a pointer to
// the member list, allocated when the first member is added.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "foundation/memory/VQPrefetch.h"
#include "foundation/text/VQCharType.h"
#include "foundation/text/VQString.h"
#include "script/value/VQActionSmallBlocks.h"
#include "script/value/VQActionTypes.h"
#include "script/value/VQDynamicObject.h"

class VQArchive;
class VQRenderActionVariable;
class VQRenderActionContext;

// The getter and setter of an accessor value (types 31 and 32), owned by the value.
struct VQActionAccessor;

// An index of the records of a long member list by name (VQRenderActionObjectMembers.cpp).
struct VQActionMemberIndex;

// The members of an object, in insertion order, and the table of its watchers.
//
// A lookup on a clip or a plain object mostly fails (a handler the object does not
// define) or wants "__proto__": the list answers both from its first sixteen bytes,
// without reading a record or a name. The allocator gives blocks on sixteen-byte
// boundaries, so those bytes lie in one cache line.
struct VQActionMemberList {
    // Two bits for each text name a record has had (NameBits), all bits once a record
    // has a name of another type. Removing a record clears nothing
    // (until none is left): a clear bit means no record has the name, a set one only that
    // some record may. Read by the lookups of text names.
    uint64_t names = 0;
    // The first record in list order whose name matches "__proto__" (in any case), or
    // null; a record's name never changes once it is linked.
    VQRenderActionVariable* proto = nullptr;
    // Made once the list grows long, so that a lookup by a text or number name does not
    // walk the list; owned by the list (dropped with it).
    VQActionMemberIndex* index = nullptr;
    VQRenderActionVariable* first = nullptr;
    VQRenderActionVariable* last = nullptr;
    VQRenderActionObject* watchers = nullptr;  // counted heap object, or null
    uint32_t count = 0;
    // The position the next record takes (VQRenderActionVariable::m_order).
    uint32_t nextOrder = 0;
    // Set when an accessor value is stored, never cleared: lookups skip the list for
    // accessors while it is unset.
    bool mayHaveAccessor = false;
    // Set on a list whose records a lookup cache keeps: removing a record from it (or
    // dropping the list) moves the engine's member removal epoch on, which tells every
    // such cache to forget.
    bool watched = false;
    // The bits of names for a text: chosen by its length and its first two characters
    // with bit 5 set (a coarser folding than the ASCII one of names), which every text
    // that matches it shares. (Texts match up to a first NUL only: the second character
    // counts when the first is none.)
    static uint64_t NameBits(const VQString& text) {
        const int length = text.GetLength();
        uint64_t key = uint64_t(uint32_t(length)) << 32;
        if (length > 0) {
            const char16_t* chars = text.c_str();
            key ^= chars[0] | 0x20u;
            if (length > 1 && chars[0]) key ^= uint64_t(chars[1] | 0x20u) << 16;
        }
        const uint64_t mixed = key * 0x9E3779B97F4A7C15ull;
        return (uint64_t(1) << (mixed >> 58)) | (uint64_t(1) << ((mixed >> 52) & 63u));
    }
    // False when no record has that text name.
    bool MayHaveName(const VQString& text) const {
        const uint64_t bits = NameBits(text);
        return (names & bits) == bits;
    }
    static void* operator new(std::size_t size) { return VQActionSmallBlocks::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { VQActionSmallBlocks::Free(block, size); }
};
static_assert(offsetof(VQActionMemberList, proto) + sizeof(void*) <= VQActionSmallBlocks::kGranule,
              "what a failed lookup and the \"__proto__\" lookup read lies in the list's first granule");

class VQRenderActionObject : public VQDynamicObject {
public:
    // The engine's NaN: a finite double (bits 0xFFC0000000000000) that compares equal to
    // itself. Every IEEE NaN that enters a value is turned into it.
    static constexpr double kNaN = std::bit_cast<double>(uint64_t(0xFFC0000000000000ull));
    static bool IsNaNValue(double d) { return d == kNaN || d != d; }
    static double Normalize(double d) { return d != d ? kNaN : d; }

    VQRenderActionObject() noexcept {}
    explicit VQRenderActionObject(std::nullptr_t) noexcept { m_type = kActionNull; }
    explicit VQRenderActionObject(bool b) noexcept {
        m_type = kActionBoolean;
        m_payload.u8 = b ? 1 : 0;
    }
    explicit VQRenderActionObject(double d) noexcept {
        m_type = kActionDouble;
        m_payload.d = Normalize(d);
    }
    explicit VQRenderActionObject(int32_t n) noexcept {
        m_type = kActionInt32;
        m_payload.i32 = n;
    }
    explicit VQRenderActionObject(const VQString& text);
    explicit VQRenderActionObject(const char16_t* text);
    // A reference to target (counted when the target is).
    explicit VQRenderActionObject(VQRenderActionObject* target);
    explicit VQRenderActionObject(VQActionNative native) noexcept {
        m_type = kActionNativeFunction;
        m_payload.native = native;
    }
    static VQRenderActionObject FromByte(uint8_t value);
    static VQRenderActionObject FromInt64(int64_t value);

    // Copies type, payload and members (CopyFrom with members).
    VQRenderActionObject(const VQRenderActionObject& other) : VQDynamicObject() {
        if (other.IsPlainCopy()) TakePlain(other);
        else CopyFromSlow(other, true);
    }
    VQRenderActionObject& operator=(const VQRenderActionObject& other) {
        if (this != &other) CopyFrom(other, true);
        return *this;
    }
    // Moves type, payload and members; the source becomes undefined.
    VQRenderActionObject(VQRenderActionObject&& other) noexcept : VQDynamicObject() {
        if (other.IsCounted()) SetReference(&other);
        else TakeContents(other);
    }
    VQRenderActionObject& operator=(VQRenderActionObject&& other) noexcept {
        if (OwnsNothing() && !other.IsCounted() && this != &other) {
            TakeContents(other);
            return *this;
        }
        return MoveAssignSlow(other);
    }
    // Texts and counted references, the payloads freed most (member records, stack
    // temporaries), are freed inline.
    ~VQRenderActionObject() override {
        if (m_members) {
            DestroyContents();
        } else if (TypeOwnsPayload(m_type)) {
            if (m_type == kActionString) {
                std::destroy_at(&m_payload.str);
            } else if (m_type == kActionReference && (m_flags & kActionFlagHoldsCount)) {
                m_flags &= uint16_t(~kActionFlagHoldsCount);
                m_payload.ref->DropCount();
            } else {
                FreeOwnedPayload();
            }
        }
    }

    // Copying, overwriting and freeing look no further than the type and payload of a
    // value that owns nothing: no string buffer, no reference, no accessor and no
    // member list. Numbers, booleans, undefined and null are such values.
    static constexpr uint64_t kOwningTypes = (uint64_t(1) << kActionString) | (uint64_t(1) << kActionReference) |
                                             (uint64_t(1) << kActionScriptAccessor) |
                                             (uint64_t(1) << kActionNativeAccessor);
    static constexpr bool TypeOwnsPayload(int type) { return ((kOwningTypes >> (unsigned(type) & 63u)) & 1u) != 0; }
    bool OwnsNothing() const { return !m_members && !TypeOwnsPayload(m_type); }
    // A value that a copy duplicates by type and payload alone (a heap object is
    // copied as a reference to it).
    bool IsPlainCopy() const { return !IsCounted() && OwnsNothing(); }

    // VQDynamicObject.
    void Clear() override;
    void VisitReferences(VQActionReferenceVisitor& visitor) override;

    // Member access (lookup rules in VQRenderActionObjectMembers.cpp). Both step from a
    // reference to its final target first. GetMember copies the found value (or the
    // getter's result) into out.
    virtual bool GetMember(const VQRenderActionObject& name, VQRenderActionObject& out);
    virtual bool SetMember(const VQRenderActionObject& name, const VQRenderActionObject& value,
                           uint32_t flags = 0);
    // Whether objects of that type read and write an own member (one that FindOwnMember
    // finds) as these base forms do; the interpreter's member shortcuts rely on it. An
    // Array answers its length and its elements itself. A class that overrides GetMember
    // or SetMember must keep own members first or be excluded here.
    static bool KeepsOwnMembersFirst(int type) { return type != kActionArray; }

    // Conversions; each steps from a reference to its target first.
    virtual void ValueOf(VQRenderActionObject& out) const;
    virtual bool ToBoolean() const;
    virtual double ToNumber() const;
    virtual void ToString(VQString& out) const;
    virtual void ToPrimitive(VQRenderActionObject& out) const;
    virtual const char16_t* TypeOf() const;
    // The stored form (version 1).
    virtual void Serialize(VQArchive& archive);

    VQString ToText() const {
        VQString text;
        ToString(text);
        return text;
    }

    // Type and payload.
    int GetType() const { return m_type; }
    bool IsUndefined() const { return m_type == kActionUndefined; }
    bool IsNull() const { return m_type == kActionNull; }
    bool IsString() const { return m_type == kActionString; }
    bool IsReference() const { return m_type == kActionReference; }
    bool IsNumber() const { return VQIsNumericType(m_type); }
    bool IsNaN() const { return m_type == kActionDouble && IsNaNValue(m_payload.d); }
    bool IsAccessor() const { return m_type == kActionScriptAccessor || m_type == kActionNativeAccessor; }
    bool IsInteger() const;
    bool IsNumericString() const;
    bool IsFunction() const { return m_type == kActionFunction || m_type == kActionNativeFunction; }
    bool IsTemporary() const { return (m_flags & kActionFlagTemporary) != 0; }
    bool HasMembers() const { return m_members && m_members->first; }
    bool HasMemberList() const { return m_members != nullptr; }

    // The text of a string value, else the empty string.
    const VQString& GetString() const { return m_type == kActionString ? m_payload.str : VQGetEmptyString(); }
    VQRenderActionObject* GetTarget() const { return m_type == kActionReference ? m_payload.ref : nullptr; }
    // The target of a reference that holds a count, is no heap object itself, has no
    // members and does not point at another reference: what copies take as it stands.
    VQRenderActionObject* GetCountedTarget() const {
        if (m_type != kActionReference || (m_flags & (kActionFlagHoldsCount | kActionFlagCounted)) != kActionFlagHoldsCount ||
            m_members || m_payload.ref->m_type == kActionReference)
            return nullptr;
        return m_payload.ref;
    }
    VQActionNative GetNative() const { return m_type == kActionNativeFunction ? m_payload.native : nullptr; }
    VQActionAccessor* GetAccessor() const { return IsAccessor() ? m_payload.accessor : nullptr; }
    double GetDoublePayload() const { return m_payload.d; }
    int32_t GetInt32Payload() const { return m_payload.i32; }
    // A double or 32-bit number read without conversion; false for any other value.
    bool GetFastNumber(double& out) const {
        if (m_type == kActionDouble) {
            out = m_payload.d;
            return true;
        }
        if (m_type == kActionInt32) {
            out = m_payload.i32;
            return true;
        }
        return false;
    }

    // Readers by the base rules of the value's own type (references not followed).
    bool GetBoolean() const;
    double GetNumber() const;
    int32_t GetInteger() const { return m_type == kActionInt32 ? m_payload.i32 : GetIntegerSlow(); }
    uint8_t GetByte() const { return uint8_t(GetInteger()); }
    uint16_t GetUInt16() const { return uint16_t(GetInteger()); }
    int64_t GetInt64() const;
    void FormatString(VQString& out, int radix = 10) const;

    // Follows references until a value that is not one; a chain that loops or runs
    // too deep gives a shared undefined value.
    VQRenderActionObject* Dereference() {
        if (m_type != kActionReference) return this;
        VQRenderActionObject* target = m_payload.ref;
        return target && target->m_type != kActionReference ? target : DereferenceChain();
    }
    const VQRenderActionObject* Dereference() const { return const_cast<VQRenderActionObject*>(this)->Dereference(); }

    // Exchanges type, payload, members and the count a reference holds with other
    // (neither may be a heap object).
    void SwapContents(VQRenderActionObject& other) {
        std::swap(m_type, other.m_type);
        std::swap(m_payload.i64, other.m_payload.i64);  // bitwise: a string's buffer changes hands
        std::swap(m_members, other.m_members);
        uint16_t mine = m_flags & kActionFlagHoldsCount;
        m_flags = uint16_t((m_flags & ~kActionFlagHoldsCount) | (other.m_flags & kActionFlagHoldsCount));
        other.m_flags = uint16_t((other.m_flags & ~kActionFlagHoldsCount) | mine);
    }

    // Makes the value undefined without members (what Clear does, without the virtual call).
    // A counted reference without members (a register that held an object) is let go
    // inline, as the destructor does.
    void Reset() {
        if (OwnsNothing()) {
            m_type = kActionUndefined;
            m_payload.i64 = 0;
        } else if (m_type == kActionReference && !m_members && (m_flags & kActionFlagHoldsCount)) {
            m_flags &= uint16_t(~kActionFlagHoldsCount);
            VQRenderActionObject* target = m_payload.ref;
            m_type = kActionUndefined;
            m_payload.i64 = 0;
            target->DropCount();
        } else {
            DestroyContents();
        }
    }

    // Setters: each frees the old payload first.
    void FreeValue() {
        if (TypeOwnsPayload(m_type)) FreeOwnedPayload();
        m_type = kActionUndefined;
        m_payload.i64 = 0;
    }
    void SetUndefined() { FreeValue(); }
    void SetNull() {
        FreeValue();
        m_type = kActionNull;
    }
    void SetBoolean(bool b) {
        FreeValue();
        m_type = kActionBoolean;
        m_payload.u8 = b ? 1 : 0;
    }
    void SetDouble(double d) {
        FreeValue();
        m_type = kActionDouble;
        m_payload.d = Normalize(d);
    }
    // SetDouble of a value known to own nothing (a number read from it a moment ago):
    // nothing to free first.
    void ReplaceNumber(double d) {
        m_type = kActionDouble;
        m_payload.d = Normalize(d);
    }
    void SetInt16(int16_t n) {
        FreeValue();
        m_type = kActionInt16;
        m_payload.i16 = n;
    }
    void SetInteger(int32_t n) {
        FreeValue();
        m_type = kActionInt32;
        m_payload.i32 = n;
    }
    void SetInt64(int64_t n) {
        FreeValue();
        m_type = kActionInt64;
        m_payload.i64 = n;
    }
    void SetByte(uint8_t n) {
        FreeValue();
        m_type = kActionInt8;
        m_payload.u8 = n;
    }
    void SetString(const VQString& text);
    void SetStringA(const char* utf8);
    void SetReference(VQRenderActionObject* target) {
        if (target) target->AddCount();  // before freeing: the target may be held only by this value
        FreeValue();
        if (!target) return;
        m_type = kActionReference;
        m_payload.ref = target;
        if (target->IsCounted()) m_flags |= kActionFlagHoldsCount;
    }
    void SetNative(VQActionNative native);
    void SetScriptAccessor(const VQRenderActionObject& getter, const VQRenderActionObject& setter);
    void SetNativeAccessor(VQActionNativeGetter getter, VQActionNativeSetter setter);
    void SetPlainObject();
    void SetOwner(VQActionPlayer* owner) { m_owner = owner; }
    // Sets the owner of this value, of what it refers to and of its members, recursively.
    void SetOwnerRenderer(VQActionPlayer* owner);

    // The assignment rule: a reference to a primitive without members stores the
    // primitive; a heap object itself stores a reference to it; else CopyFrom.
    void Assign(const VQRenderActionObject& source) {
        if (!TryCopyFast(source, true)) AssignSlow(source);
    }
    // Assign into a value known to own nothing (an empty register of a new call),
    // inline: a plain source is taken as it stands.
    void AssignToEmpty(const VQRenderActionObject& source) {
        if (source.IsPlainCopy()) TakePlain(source);
        else Assign(source);
    }
    void CopyFrom(const VQRenderActionObject& source, bool withMembers) {
        if (!TryCopyFast(source, false)) CopyFromSlow(source, withMembers);
    }
    // Type and payload (and members) of source even when it is a heap object: the value
    // of an array element, a boxed primitive. An object's class type becomes a plain object.
    void CopyContents(const VQRenderActionObject& source, bool withMembers);

    // Whether the assignment rule stores this value as it stands: a value that owns
    // nothing, a text without members, a heap object (stored as a reference to it) or a
    // counted reference to an object. A move then does what Assign does.
    bool IsStoredAsIs() const {
        if (IsPlainCopy() || IsCounted()) return true;
        if (m_members) return false;
        if (m_type == kActionString) return true;
        VQRenderActionObject* target = GetCountedTarget();
        return target && target->m_type > kActionDouble;
    }

    // Members (VQRenderActionObjectMembers.cpp). These work on the object itself; the
    // lookups (GetMember, SetMember, DeleteMember ...) step from a reference first.
    VQRenderActionVariable* GetFirstMember() const { return m_members ? m_members->first : nullptr; }
    // Adds a record at the end without looking for one of that name (the caller knows
    // there is none), taking name and value over by the assignment rule; they may be
    // left undefined. No reference is followed: this must be the object itself.
    VQRenderActionVariable* AppendMember(VQRenderActionObject&& name, VQRenderActionObject&& value, uint32_t flags);
    // The same with a counted reference to target (a heap object that is no reference)
    // as the value, name stored by the assignment rule.
    VQRenderActionVariable* AppendReferenceMember(const VQRenderActionObject& name, VQRenderActionObject* target,
                                                  uint32_t flags);
    VQRenderActionVariable* AddMember(const VQRenderActionObject& name, const VQRenderActionObject& value,
                                      uint32_t flags = 0);
    VQRenderActionVariable* AddMember(const char16_t* name, const VQRenderActionObject& value, uint32_t flags = 0);
    VQRenderActionVariable* FindOwnMember(const VQRenderActionObject& name) const;
    VQRenderActionVariable* FindOwnMember(const char16_t* name) const;
    // FindOwnMember(name); when none matches, protoLink is the own "__proto__" member
    // (FindOwnProtoMember), else null.
    VQRenderActionVariable* FindOwnMemberOrProto(const VQRenderActionObject& name,
                                                 VQRenderActionVariable*& protoLink) const;
    // Whether the member list has an index (a list too short for one is walked).
    bool HasMemberIndex() const { return m_members && m_members->index; }
    // Whether some own member may hold an accessor (false only when none does).
    bool MayHaveAccessorMember() const { return m_members && m_members->mayHaveAccessor; }
    // Lets a cache keep pointers to this object's member records: they stay valid while
    // the engine's member removal epoch (VQActionEngine::GetMemberRemovalEpoch) keeps its
    // value.
    void WatchMembers() {
        if (m_members) m_members->watched = true;
    }
    // The own "__proto__" member (the first, when names in other cases make several), or
    // null.
    VQRenderActionVariable* FindOwnProtoMember() const { return m_members ? m_members->proto : nullptr; }
    // Ask for the member list's first line, and (once it has come) for the own
    // "__proto__" record: a walk over many objects asks a few objects ahead for what
    // their handler and home lookups read.
    void PrefetchMemberList() const {
        if (m_members) VQPrefetch::Read(m_members);
    }
    void PrefetchProtoMember() const {
        if (m_members && m_members->proto) VQPrefetch::Read(m_members->proto);
    }
    // Called by code that writes an own member's value through its record.
    void NoteMemberValue(const VQRenderActionObject& value) {
        if (value.IsAccessor() && m_members) m_members->mayHaveAccessor = true;
    }
    VQRenderActionVariable* FindMember(const VQRenderActionObject& name);
    bool RemoveMember(const VQRenderActionObject& name);
    // Unlinks and destroys that member record, which must be one of this object's own
    // (found on it); false for null.
    bool RemoveMemberRecord(VQRenderActionVariable* record);
    // Deletes an own or inherited member (an Array also an element); true when deleted.
    virtual bool DeleteMember(const VQRenderActionObject& name);
    bool PutMember(const VQRenderActionObject& name, const VQRenderActionObject& value);
    bool SetMemberFlags(const VQRenderActionObject& name, uint32_t flags);
    void MergeMembersFrom(const VQRenderActionObject& source, bool all);
    void CopyMembersFrom(const VQRenderActionObject& source);
    // Drops every member and the list (inline for a value without one, the most cleared).
    void RemoveAllMembers() {
        if (m_members) RemoveMemberList();
    }
    bool CallWatcher(VQRenderActionVariable* member, const VQRenderActionObject& name,
                     const VQRenderActionObject& newValue);
    VQRenderActionObject* GetWatcherTable() const { return m_members ? m_members->watchers : nullptr; }
    void SetWatcherTable(VQRenderActionObject* table);
    // The first own member whose value is a reference to object.
    VQRenderActionVariable* FindMemberReferencing(const VQRenderActionObject* object);
    // Convenience lookups by a fixed name.
    bool GetMember(const char16_t* name, VQRenderActionObject& out);
    bool SetMember(const char16_t* name, const VQRenderActionObject& value, uint32_t flags = 0);

    // The player whose per-type prototypes apply: the owner of a heap object, else the
    // player whose script is running.
    VQActionPlayer* GetEffectiveOwner() const { return IsCounted() ? m_owner : GetRunningPlayer(); }

    // A new counted plain object (type 20) owned by the player.
    static VQRenderActionObject* NewObject(VQActionPlayer* owner);
    // A new counted value of the given contents owned by the player (no members).
    static VQRenderActionObject* NewHeapValue(VQActionPlayer* owner, const VQRenderActionObject& contents);

    // Registers the class that reading a stored reference to an object of that type
    // creates (Array, Date, Color, TextFormat).
    using StoredFactory = VQRenderActionObject* (*)();
    static void RegisterStoredClass(int type, StoredFactory factory);

protected:
    // For subclasses that are objects of their own type (Array, Function ...).
    explicit VQRenderActionObject(VQActionValueType type, int) noexcept { m_type = type; }
    void SetTypeCode(int type) { m_type = int16_t(type); }

    // The stored form of the base: type, payload and members. Subclasses write their
    // own version first and then call it.
    void SerializeBase(VQArchive& archive);
    // Reading a subclass's own type: the eight payload bytes read for it (a Date's time).
    virtual void TakeStoredPayload(uint64_t) {}

    union Payload {
        Payload() noexcept : i64(0) {}
        ~Payload() {}
        double d;
        int32_t i32;
        int64_t i64;
        int16_t i16;
        uint8_t u8;
        VQString str;
        VQRenderActionObject* ref;
        VQActionNative native;
        VQActionAccessor* accessor;
    } m_payload;
    VQActionMemberList* m_members = nullptr;

private:
    // The copies that need no more than type and payload (and a count on a reference's
    // target): a value that owns nothing takes a plain value, or a counted reference to
    // an object that is not itself a reference. For assignment (objectsOnly) a
    // reference's target must be an object, since a reference to a primitive stores the
    // primitive. False leaves the work to the slow forms.
    bool TryCopyFast(const VQRenderActionObject& source, bool objectsOnly) {
        if (!OwnsNothing()) return false;
        if (source.IsPlainCopy()) {
            TakePlain(source);
            return true;
        }
        if (source.m_type == kActionString && !source.m_members && !source.IsCounted()) {
            std::construct_at(&m_payload.str, source.m_payload.str);  // shares the buffer
            m_type = kActionString;
            return true;
        }
        VQRenderActionObject* target = source.GetCountedTarget();
        if (!target || target == this) return false;
        if (objectsOnly && target->m_type <= kActionDouble) return false;
        target->AddCount();
        TakeCountedReference(target);
        return true;
    }
    // Becomes a reference to target, taking over a count the caller holds on it. This
    // value must own nothing.
    void TakeCountedReference(VQRenderActionObject* target) {
        m_type = kActionReference;
        m_payload.ref = target;
        m_flags |= kActionFlagHoldsCount;
    }
    void TakePlain(const VQRenderActionObject& source) {
        m_type = source.m_type;
        m_payload.i64 = source.m_payload.i64;
    }
    // Takes type, payload, members and the count a reference holds; the source becomes
    // undefined. This value must own nothing.
    void TakeContents(VQRenderActionObject& other) {
        m_type = other.m_type;
        m_payload.i64 = other.m_payload.i64;  // bitwise: a string's buffer changes hands
        m_flags = uint16_t((m_flags & ~kActionFlagHoldsCount) | (other.m_flags & kActionFlagHoldsCount));
        m_members = other.m_members;
        other.m_type = kActionUndefined;
        other.m_flags &= uint16_t(~kActionFlagHoldsCount);
        other.m_payload.i64 = 0;
        other.m_members = nullptr;
    }
    void FreeOwnedPayload();
    void DestroyContents();
    VQRenderActionObject* DereferenceChain();
    int32_t GetIntegerSlow() const;
    static VQActionPlayer* GetRunningPlayer();
    VQRenderActionObject& MoveAssignSlow(VQRenderActionObject& other);
    void AssignSlow(const VQRenderActionObject& source);
    void CopyFromSlow(const VQRenderActionObject& source, bool withMembers);

    VQActionMemberList& Members();
    void RemoveMemberList();
    // Puts a new record at the end of the list and notes what it may be.
    VQRenderActionVariable* LinkMember(VQRenderActionVariable* member);
    static void NoteMember(VQActionMemberList& list, VQRenderActionVariable* member);
    // Appends a record to a list: links it, numbers it, notes it and indexes it.
    static void AppendRecord(VQActionMemberList& list, VQRenderActionVariable* member);
    // Frees a list that no value holds any more, with its index (not its records).
    static void FreeMemberList(VQActionMemberList* list);
    void SerializeDepth(VQArchive& archive, int depth);
    friend class VQRenderActionVariable;
    friend class VQActionValueList;
    friend class VQActionArchiveReader;
};

struct VQActionAccessor {
    VQRenderActionObject getter;  // script accessor: the getter function (or undefined)
    VQRenderActionObject setter;  // script accessor: the setter function (or undefined)
    VQActionNativeGetter nativeGetter = nullptr;
    VQActionNativeSetter nativeSetter = nullptr;
};

// While one lives on a thread, reading a stored value there refuses (archive cause 11)
// every type that was a pointer in memory (functions, accessors, display objects and
// the other native objects) instead of reading it as undefined. Readers of documents
// that must never hold such values (the presentation's action variables) open one.
class VQActionStrictStoredValues {
public:
    VQActionStrictStoredValues();
    ~VQActionStrictStoredValues();
    VQActionStrictStoredValues(const VQActionStrictStoredValues&) = delete;
    VQActionStrictStoredValues& operator=(const VQActionStrictStoredValues&) = delete;
    static bool IsActive();
};

// Equality and ordering by the rules of the language.
bool ActionValuesEqual(const VQRenderActionObject& a, const VQRenderActionObject& b);  // strict
inline bool ActionValuesDiffer(const VQRenderActionObject& a, const VQRenderActionObject& b) {
    return !ActionValuesEqual(a, b);
}
bool LooseEquals(const VQRenderActionObject& a, const VQRenderActionObject& b);
// Member-name matching: texts ignoring case, numbers by value. Names made from the same
// text share its buffer and match at once.
bool NameMatchesSlow(const VQRenderActionObject& a, const VQRenderActionObject& b);
inline bool NameMatches(const VQRenderActionObject& a, const VQRenderActionObject& b) {
    if (a.IsString() && b.IsString()) {
        const VQString& x = a.GetString();
        const VQString& y = b.GetString();
        if (x.c_str() == y.c_str()) return true;
        int length = x.GetLength();
        if (length != y.GetLength()) return false;
        // Names fold ASCII letters only: a first letter that differs decides at once.
        if (length > 0 && VQToLowerAscii(x.c_str()[0]) != VQToLowerAscii(y.c_str()[0])) return false;
    }
    return NameMatchesSlow(a, b);
}
// A boolean value, or undefined when a NaN takes part.
VQRenderActionObject ActionLessThan(const VQRenderActionObject& a, const VQRenderActionObject& b);
VQRenderActionObject ActionGreaterThan(const VQRenderActionObject& a, const VQRenderActionObject& b);
// The addition operator of Add2: concatenation when either side is a string.
VQRenderActionObject ActionAdd(const VQRenderActionObject& a, const VQRenderActionObject& b);

static_assert(sizeof(VQRenderActionObject) == 40, "a script value is 40 bytes");
