#include "script/exec/VQActionValueList.h"

#include <memory>
#include <new>
#include <utility>

#include "script/exec/VQRenderActionContext.h"
#include "script/value/VQActionErrors.h"

namespace {
// The smallest shift whose block holds at least n slots.
int ShiftFor(int n) {
    int shift = 0;
    while ((1 << shift) < n && shift < 16) ++shift;
    return shift;
}
}  // namespace

VQActionValueList::VQActionValueList(int nodesPerBlock)
    : m_shift(ShiftFor(nodesPerBlock > 0 ? nodesPerBlock : 64)), m_mask((1 << m_shift) - 1) {}

VQActionValueList::~VQActionValueList() { RemoveAll(); }

void VQActionValueList::AddBlock() {
    if (m_capacity >= kMaxValues)
        throw VQActionFault(VQActionFault::kStackLimit, "a script pushed more values than the operand stack holds");
    int perBlock = 1 << m_shift;
    auto* block = static_cast<VQRenderActionObject*>(::operator new(sizeof(VQRenderActionObject) * size_t(perBlock)));
    for (int i = 0; i < perBlock; ++i) {
        ::new (static_cast<void*>(block + i)) VQRenderActionObject();
        block[i].m_flags |= kActionFlagTemporary;
    }
    m_blocks.push_back(block);
    m_capacity += perBlock;
}

void VQActionValueList::ScrubSlow(VQRenderActionObject* slot) {
    slot->FreeValue();
    slot->RemoveAllMembers();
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
    if (GetCount() < 2) return;
    VQRenderActionObject a, b;
    a = std::move(*Slot(m_count - 1));
    b = std::move(*Slot(m_count - 2));
    *Slot(m_count - 1) = std::move(b);
    *Slot(m_count - 2) = std::move(a);
}

void VQActionValueList::Truncate(int count) {
    if (count < 0) count = 0;
    while (m_count > count) Scrub(Slot(--m_count));
}

void VQActionValueList::ClearFreeNodes() {
    for (int i = m_count; i < m_dirty; ++i) Scrub(Slot(i));
    m_dirty = m_count;
}

void VQActionValueList::RemoveAll() {
    Truncate(0);
    m_floor = 0;
    int perBlock = 1 << m_shift;
    for (VQRenderActionObject* block : m_blocks) {
        for (int i = 0; i < perBlock; ++i) std::destroy_at(block + i);
        ::operator delete(block);
    }
    m_blocks.clear();
    m_capacity = 0;
    m_dirty = 0;
}

int VQActionValueList::SetFloor(int floor) {
    int old = m_floor;
    if (floor < 0) floor = 0;
    if (floor > m_count) floor = m_count;
    m_floor = floor;
    return old;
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
