#pragma once
// VQActionValueList: the operand stack. Values live in one array of slots reserved at
// its full size and made 64 at a time as the stack first grows into them; slots never
// move, so a pointer to a slot stays valid, and a popped slot keeps its value until the
// next push reuses it. Handlers and natives take their operands out with PopInto (a move), so a
// push made by a getter, a setter or a watcher they call cannot overwrite an operand
// they still use.
//
// A floor separates the operands of the running call from those of its callers: pops
// below the floor find the stack empty.
//
// Pushing and popping numbers, booleans, undefined and null touch only the slot's type
// and payload; the slow forms (stale strings, references and members of a reused slot,
// a new block) are out of line.

#include <cstdint>
#include <memory>

#include "foundation/memory/VQReservedMemory.h"
#include "foundation/text/VQString.h"
#include "script/value/VQRenderActionObject.h"

class VQActionValueList {
public:
    // At most maxValues values (a push beyond them stops the run), made nodesPerBlock at
    // a time.
    explicit VQActionValueList(int nodesPerBlock = 64, int maxValues = kMaxValues);
    ~VQActionValueList();
    VQActionValueList(const VQActionValueList&) = delete;
    VQActionValueList& operator=(const VQActionValueList&) = delete;

    // Values above the floor.
    int GetCount() const { return m_count - m_floor; }
    int GetTotalCount() const { return m_count; }
    bool IsEmpty() const { return m_count <= m_floor; }

    // The top value, or null when empty; nothing removed.
    VQRenderActionObject* GetHeadValue() { return IsEmpty() ? nullptr : Slot(m_count - 1); }
    // The value n places below the top (0 = top), or null.
    VQRenderActionObject* Peek(int n) { return n < 0 || n >= GetCount() ? nullptr : Slot(m_count - 1 - n); }

    // The value at index (of the total count, not relative to the floor), or null.
    VQRenderActionObject* SlotAt(int index) { return index >= 0 && index < m_count ? Slot(index) : nullptr; }
    // For the interpreter's own cases: whether n values are above the floor, the value
    // n places below the top (which must exist), and dropping a top that owns nothing.
    bool Has(int n) const { return m_count - m_floor >= n; }
    // Whether n more values fit.
    bool HasRoom(int n) const { return m_count + n <= m_max; }
    VQRenderActionObject* Top(int n) { return Slot(m_count - 1 - n); }
    void DropPlainTop() { --m_count; }

    // Removes the top and returns it as stored (valid until the next push); null when empty.
    VQRenderActionObject* Pop() { return IsEmpty() ? nullptr : Slot(--m_count); }
    // Pop, then the final target of a reference.
    VQRenderActionObject* PopValue() {
        VQRenderActionObject* value = Pop();
        return value ? value->Dereference() : nullptr;
    }
    // Moves the top into out (as stored); false (out undefined) when empty.
    bool PopInto(VQRenderActionObject& out) {
        if (IsEmpty()) {
            out.SetUndefined();
            return false;
        }
        out = std::move(*Slot(--m_count));
        return true;
    }
    // Pops and drops n values (stopping when empty).
    void Drop(int n) {
        for (; n > 0 && !IsEmpty(); --n) ScrubDropped(Slot(--m_count));
    }

    VQRenderActionObject* PushUndefined() { return PushPlain(kActionUndefined, 0); }
    VQRenderActionObject* PushNull() { return PushPlain(kActionNull, 0); }
    VQRenderActionObject* PushBoolean(bool b) {
        VQRenderActionObject* slot = PushPlain(kActionBoolean, 0);
        slot->m_payload.u8 = b ? 1 : 0;
        return slot;
    }
    VQRenderActionObject* PushDouble(double d) {
        VQRenderActionObject* slot = PushPlain(kActionDouble, 0);
        slot->m_payload.d = VQRenderActionObject::Normalize(d);
        return slot;
    }
    VQRenderActionObject* PushInt16(int16_t n) {
        VQRenderActionObject* slot = PushPlain(kActionInt16, 0);
        slot->m_payload.i16 = n;
        return slot;
    }
    VQRenderActionObject* PushInteger(int32_t n) {
        VQRenderActionObject* slot = PushPlain(kActionInt32, 0);
        slot->m_payload.i32 = n;
        return slot;
    }
    VQRenderActionObject* PushString(const VQString& text);
    // Pushes a text that no slot holds and that outlives the push (a constant of the
    // running code): shared as it stands, without the copy that PushString makes first.
    VQRenderActionObject* PushLastingString(const VQString& text) {
        VQRenderActionObject* slot = NextSlot();
        Scrub(slot);
        std::construct_at(&slot->m_payload.str, text);
        slot->m_type = kActionString;
        return slot;
    }
    VQRenderActionObject* PushStringA(const char* utf8);
    // Pushes a reference to target as SetReference makes one (holding a count when
    // target is counted).
    VQRenderActionObject* PushReferenceTo(VQRenderActionObject* target) {
        target->AddCount();  // first: the reused slot may hold the only count
        VQRenderActionObject* slot = NextSlot();
        Scrub(slot);
        slot->m_type = kActionReference;
        slot->m_payload.ref = target;
        if (target->IsCounted()) slot->m_flags |= kActionFlagHoldsCount;
        return slot;
    }
    // What PushValue pushes for a value whose GetCountedTarget is target (an object in a
    // register, mostly), inline.
    [[gnu::always_inline]] VQRenderActionObject* PushCountedReference(VQRenderActionObject* target) {
        target->AddCount();  // first: the reused slot may hold the only count
        VQRenderActionObject* slot = NextSlot();
        Scrub(slot);
        slot->TakeCountedReference(target);
        return slot;
    }
    // A heap object is pushed as a reference; a stack temporary (or any value that is
    // not a heap object) is pushed as a copy.
    VQRenderActionObject* PushReference(VQRenderActionObject* object);
    // A heap object or a value with members is pushed as a reference, anything else as
    // a copy without members.
    VQRenderActionObject* PushValue(const VQRenderActionObject& value) {
        if (value.IsPlainCopy()) return PushPlainCopy(value);
        return PushValueNotPlain(value);
    }
    // PushValue of a value that is not IsPlainCopy.
    VQRenderActionObject* PushValueNotPlain(const VQRenderActionObject& value) {
        if (value.IsString() && !value.HasMemberList() && !value.IsCounted()) return PushString(value.GetString());
        if (VQRenderActionObject* target = value.GetCountedTarget()) {
            target->AddCount();  // first: value may be the reused slot holding the only count
            VQRenderActionObject* slot = NextSlot();
            Scrub(slot);
            slot->TakeCountedReference(target);
            return slot;
        }
        return PushValueSlow(value);
    }
    // Moves value onto the stack.
    VQRenderActionObject* PushMove(VQRenderActionObject&& value);
    // Drops every value from index base (total count) and pushes value, which owns
    // nothing and is no heap object (IsPlainCopy), in their place: a call's result.
    void ReplaceWithPlain(int base, const VQRenderActionObject& value) {
        if (m_count <= base) {
            Truncate(base);
            PushPlainCopy(value);
            return;
        }
        Truncate(base + 1);
        VQRenderActionObject* slot = Slot(base);
        Scrub(slot);
        slot->TakePlain(value);
    }
    // PushValue of a value that owns nothing and is no heap object (IsPlainCopy), inline.
    [[gnu::always_inline]] VQRenderActionObject* PushPlainCopy(const VQRenderActionObject& value) {
        VQRenderActionObject* slot = NextSlot();
        Scrub(slot);  // value may be this very slot: a plain one, which scrubbing keeps
        slot->TakePlain(value);
        return slot;
    }

    // Exchanges the two top values, missing ones reading as undefined (as popped): a
    // single value gets undefined on top of it.
    void SwapTop();
    // Drops every value down to count (total count, not relative to the floor).
    void Truncate(int count) {
        if (count < 0) count = 0;
        while (m_count > count) Scrub(Slot(--m_count));
    }
    // Moves every value above the floor to the free slots.
    void RemoveAllNodes() { Truncate(m_floor); }
    // Clears the values held by free slots (so they hold no counts).
    void ClearFreeNodes();
    // Empties the list and frees all blocks.
    void RemoveAll();

    int GetFloor() const { return m_floor; }
    // Sets the floor (never above the count); returns the old one.
    int SetFloor(int floor) {
        int old = m_floor;
        m_floor = floor < 0 ? 0 : floor > m_count ? m_count : floor;
        return old;
    }

    // The most values the operand stack may hold.
    static constexpr int kMaxValues = 1 << 20;

private:
    VQRenderActionObject* Slot(int index) { return m_slots + index; }
    [[gnu::always_inline]] VQRenderActionObject* NextSlot() {
        if (m_count >= m_made) MakeSlots();
        VQRenderActionObject* slot = Slot(m_count++);
        if (m_count > m_dirty) m_dirty = m_count;
        return slot;
    }
    // Always inline: the interpreter loop's cases push through it, and a loop that big
    // stops the compiler inlining it by itself.
    [[gnu::always_inline]] VQRenderActionObject* PushPlain(int16_t type, int64_t payload) {
        VQRenderActionObject* slot = NextSlot();
        Scrub(slot);
        slot->m_type = type;
        slot->m_payload.i64 = payload;
        return slot;
    }
    // Frees what a reused slot still holds.
    static void Scrub(VQRenderActionObject* slot) {
        if (!slot->OwnsNothing()) ScrubSlow(slot);
    }
    static void ScrubSlow(VQRenderActionObject* slot);
    // Scrub for a dropped value: a text or a counted reference without members, which
    // the operands of member access and calls mostly are, is freed inline.
    static void ScrubDropped(VQRenderActionObject* slot) {
        if (slot->OwnsNothing()) return;
        if (!slot->m_members && slot->m_type == kActionString) {
            std::destroy_at(&slot->m_payload.str);
            slot->m_type = kActionUndefined;
            slot->m_payload.i64 = 0;
            return;
        }
        if (!slot->m_members && slot->m_type == kActionReference && (slot->m_flags & kActionFlagHoldsCount)) {
            VQRenderActionObject* target = slot->m_payload.ref;
            slot->m_flags &= uint16_t(~kActionFlagHoldsCount);
            slot->m_type = kActionUndefined;  // before the count goes: freeing the target may reach the stack
            slot->m_payload.i64 = 0;
            target->DropCount();
            return;
        }
        ScrubSlow(slot);
    }
    void MakeSlots();
    VQRenderActionObject* PushValueSlow(const VQRenderActionObject& value);

    VQReservedMemory m_reserved;              // room for m_max slots
    VQRenderActionObject* m_slots = nullptr;  // the reserved room, m_made slots of it made
    int m_perBlock;
    int m_max;
    int m_made = 0;
    int m_count = 0;
    int m_floor = 0;
    int m_dirty = 0;  // slots below this index may hold stale values
};

// Pops n values and returns the last one popped (as stored); null when n is 0 or the
// stack runs empty.
class VQRenderActionContext;
VQRenderActionObject* DropActionArguments(VQRenderActionContext& context, int n);
