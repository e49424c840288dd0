#include "script/value/VQDynamicObject.h"

#include <cstdlib>
#include <new>

#include "script/value/VQActionHeap.h"
#include "script/value/VQActionSmallBlocks.h"

void VQDynamicObject::AddRef() { AddCount(); }

void VQDynamicObject::Release() { DropCount(); }

void VQDynamicObject::OnCountZero() { VQGetActionHeap().OnZeroCount(this); }

void VQDynamicObject::LeaveHeap() { VQGetActionHeap().Unlink(this); }

void VQDynamicObject::Clear() {}

void VQDynamicObject::VisitReferences(VQActionReferenceVisitor&) {}

void* VQDynamicObject::operator new(std::size_t size) {
    void* block = VQActionSmallBlocks::Allocate(sizeof(VQActionHeap::Node) + size);
    auto* node = static_cast<VQActionHeap::Node*>(block);
    node->prev = node->next = nullptr;
    node->scratch = 0;
    node->zeroIndex = -1;
    node->serial = 0;
    return node + 1;
}

void VQDynamicObject::operator delete(void* block, std::size_t size) noexcept {
    if (block) VQActionSmallBlocks::Free(static_cast<VQActionHeap::Node*>(block) - 1, sizeof(VQActionHeap::Node) + size);
}
