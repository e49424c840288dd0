#include "script/value/VQDynamicObject.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// The block is taken kLineSlack bytes larger, the object placed at the first line boundary
// at least 8 bytes into it, and the header moved to stand right before the object again
// (nothing links it before the object is adopted); the 8 bytes before the header keep how
// far the object moved.
namespace {
constexpr std::size_t kLineSlack = VQDynamicObject::kCacheLine + sizeof(uint64_t);
constexpr std::size_t kHeader = sizeof(VQActionHeap::Node);
}  // namespace

void* VQDynamicObject::AllocateLineAligned(std::size_t size) {
    auto* block = static_cast<char*>(operator new(size + kLineSlack));
    const auto address = reinterpret_cast<std::uintptr_t>(block) + sizeof(uint64_t);
    const std::size_t shift = sizeof(uint64_t) + (kCacheLine - address % kCacheLine) % kCacheLine;
    char* object = block + shift;
    std::memmove(object - kHeader, block - kHeader, kHeader);
    const uint64_t stored = shift;
    std::memcpy(object - kHeader - sizeof(uint64_t), &stored, sizeof(stored));
    return object;
}

void VQDynamicObject::FreeLineAligned(void* object, std::size_t size) noexcept {
    if (!object) return;
    uint64_t shift = 0;
    std::memcpy(&shift, static_cast<char*>(object) - kHeader - sizeof(uint64_t), sizeof(shift));
    operator delete(static_cast<char*>(object) - shift, size + kLineSlack);
}
