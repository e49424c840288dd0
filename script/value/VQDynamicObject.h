#pragma once
// VQDynamicObject: the base of script values and scopes. It carries the reference
// count, the flag bits, the type code of values and the owning player.
//
// Lifetime. A heap object (allocated with new and adopted by the action heap) is
// counted: every reference that points to it holds one count. When the count drops to
// zero the object is not destroyed on the spot but waits in the heap's zero-count list
// until the engine reaches a safe point (no script running). So an object never
// disappears under a handler or a native that still uses it, whatever a getter, a
// setter or a watcher does in between. Cycles (a function and the scope it was
// defined in, an object that refers to itself) are found by the heap's cycle collector
// at the same safe points.

#include <cstddef>
#include <cstdint>

#include "script/value/VQActionTypes.h"

class VQActionPlayer;
class VQDynamicObject;

// What the cycle collector asks of an object: every counted reference it holds.
class VQActionReferenceVisitor {
public:
    virtual void Visit(VQDynamicObject* target) = 0;

protected:
    ~VQActionReferenceVisitor() = default;
};

// A count held on an object for as long as the holder lives (none on null).
class VQActionHold {
public:
    explicit VQActionHold(VQDynamicObject* object = nullptr);
    ~VQActionHold();
    VQActionHold(const VQActionHold&) = delete;
    VQActionHold& operator=(const VQActionHold&) = delete;
    VQDynamicObject* Get() const { return m_object; }

private:
    VQDynamicObject* m_object;
};

class VQDynamicObject {
public:
    VQDynamicObject() = default;
    // Copies never copy the count, the heap bookkeeping or the owner.
    VQDynamicObject(const VQDynamicObject&) {}
    VQDynamicObject& operator=(const VQDynamicObject&) { return *this; }

    virtual void AddRef();
    virtual void Clear();
    virtual void Release();
    virtual ~VQDynamicObject() {
        if (m_flags & kActionFlagCounted) LeaveHeap();
    }

    // What AddRef and Release do (no class changes that), without the virtual call, for
    // the engine's own hot paths.
    void AddCount() {
        if (m_flags & kActionFlagCounted) ++m_count;
    }
    void DropCount() {
        if ((m_flags & kActionFlagCounted) && m_count != 0 && --m_count == 0) OnCountZero();
    }

    // Reports every counted reference this object holds; nothing more.
    virtual void VisitReferences(VQActionReferenceVisitor& visitor);

    bool IsCounted() const { return (m_flags & kActionFlagCounted) != 0; }
    uint32_t GetRefCount() const { return m_count; }
    uint16_t GetFlags() const { return m_flags; }
    VQActionPlayer* GetOwner() const { return m_owner; }

    // Heap objects carry a small header in front of them for the heap's list.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;
    // The same for an object that starts at a cache line, the header right before it: for
    // a class whose fields are grouped by the lines a walk reads (its operator new and
    // delete call these).
    static constexpr std::size_t kCacheLine = 64;
    static void* AllocateLineAligned(std::size_t size);
    static void FreeLineAligned(void* object, std::size_t size) noexcept;
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}

protected:
    // The slow ends of the above: the heap's zero-count list and its object list.
    void OnCountZero();
    void LeaveHeap();

    uint32_t m_count = 0;
    uint16_t m_flags = 0;
    int16_t m_type = kActionUndefined;  // the value's type code (values only)
    VQActionPlayer* m_owner = nullptr;

    friend class VQActionHeap;
    friend struct VQActionHeapAccess;
};

inline VQActionHold::VQActionHold(VQDynamicObject* object) : m_object(object) {
    if (m_object) m_object->AddCount();
}
inline VQActionHold::~VQActionHold() {
    if (m_object) m_object->DropCount();
}
