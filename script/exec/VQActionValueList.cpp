#include "script/exec/VQActionValueList.h"

#include <memory>
#include <new>
#include <utility>

#include "script/exec/VQRenderActionContext.h"
#include "script/value/VQActionErrors.h"

VQActionValueList::VQActionValueList(int nodesPerBlock, int maxValues)
    : m_perBlock(nodesPerBlock > 0 ? nodesPerBlock : 64), m_max(maxValues > 0 ? maxValues : 1) {}

VQActionValueList::~VQActionValueList() { RemoveAll(); }

void VQActionValueList::MakeSlots() {
    if (m_made >= m_max)
        throw VQActionFault(VQActionFault::kStackLimit, "a script pushed more values than the operand stack holds");
    // The whole array is reserved at once (untouched pages cost no memory), so that the
    // slots never move; they are made as the stack grows into them.
    if (!m_slots) {
        m_reserved = VQReservedMemory(sizeof(VQRenderActionObject) * size_t(m_max));
        m_slots = static_cast<VQRenderActionObject*>(m_reserved.GetData());
    }
    int made = m_made + m_perBlock < m_max ? m_made + m_perBlock : m_max;
    for (int i = m_made; i < made; ++i) {
        ::new (static_cast<void*>(m_slots + i)) VQRenderActionObject();
        m_slots[i].m_flags |= kActionFlagTemporary;
    }
    m_made = made;
}

void VQActionValueList::ScrubSlow(VQRenderActionObject* slot) {
    slot->FreeValue();
    if (slot->HasMemberList()) slot->RemoveAllMembers();
}

VQRenderActionObject* VQActionValueList::PushString(const VQString& text) {
    VQString held(text);  // text may live in the slot that the push reuses
    VQRenderActionObject* slot = NextSlot();
    Scrub(slot);
    std::construct_at(&slot->m_payload.str, std::move(held));
    slot->m_type = kActionString;
    return slot;
}

VQRenderActionObject* VQActionValueList::PushStringA(const char* utf8) {
    return PushString(VQString::FromUtf8(utf8 ? utf8 : ""));
}

VQRenderActionObject* VQActionValueList::PushReference(VQRenderActionObject* object) {
    if (!object) return PushUndefined();
    return PushValue(*object);
}

VQRenderActionObject* VQActionValueList::PushValueSlow(const VQRenderActionObject& value) {
    // Copy first: value may be a free slot that the push reuses.
    VQRenderActionObject copy;
    if (value.IsCounted()) {
        copy.SetReference(const_cast<VQRenderActionObject*>(&value));
    } else if (value.HasMembers()) {
        // A value with members that is not a heap object is copied to the heap once so
        // that the stack can refer to it.
        VQRenderActionObject* boxed = VQRenderActionObject::NewHeapValue(value.GetEffectiveOwner(), value);
        boxed->CopyMembersFrom(value);
        copy.SetReference(boxed);
    } else {
        copy.CopyFrom(value, false);
    }
    VQRenderActionObject* slot = NextSlot();
    *slot = std::move(copy);
    return slot;
}

VQRenderActionObject* VQActionValueList::PushMove(VQRenderActionObject&& value) {
    if (value.IsCounted()) return PushValue(value);
    VQRenderActionObject* slot = NextSlot();
    *slot = std::move(value);
    return slot;
}

void VQActionValueList::SwapTop() {
    // A missing value pops as undefined and is pushed back in its place: x alone is the
    // lower of the two afterwards, with undefined on top.
    if (GetCount() < 2) {
        while (GetCount() < 2) PushUndefined();
        return;
    }
    VQRenderActionObject a, b;
    a = std::move(*Slot(m_count - 1));
    b = std::move(*Slot(m_count - 2));
    *Slot(m_count - 1) = std::move(b);
    *Slot(m_count - 2) = std::move(a);
}

void VQActionValueList::ClearFreeNodes() {
    for (int i = m_count; i < m_dirty; ++i) Scrub(Slot(i));
    m_dirty = m_count;
}

void VQActionValueList::RemoveAll() {
    Truncate(0);
    m_floor = 0;
    for (int i = 0; i < m_made; ++i) std::destroy_at(m_slots + i);
    m_reserved.Release();
    m_slots = nullptr;
    m_made = 0;
    m_dirty = 0;
}

VQRenderActionObject* DropActionArguments(VQRenderActionContext& context, int n) {
    VQRenderActionObject* last = nullptr;
    for (; n > 0; --n) {
        VQRenderActionObject* value = context.GetStack().Pop();
        if (!value) break;
        last = value;
    }
    return last;
}
