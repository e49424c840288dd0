#pragma once
// VQActionObjectLiteralClass: what an object literal needs of the global "Object" (the
// class itself, its "prototype" and that prototype's allocator), found once and read
// again through the member records while they stay valid.
//
// A literal makes its object as new Object() does when those three are found as plain
// own members, the allocator is Object's own and the prototype has no accessor and no
// "__proto__" (so no setter runs when the new object's members are written). Then
// MakeObject gives the same object, with the same members in the same order, as the
// general path; otherwise it answers null and the general path runs.

#include <cstdint>

#include "script/value/VQRenderActionObject.h"

class VQRenderActionVariable;

class VQActionObjectLiteralClass {
public:
    // removalEpoch: the engine's member removal epoch (see VQActionPrototypeMemberCache).
    explicit VQActionObjectLiteralClass(const uint64_t& removalEpoch) : m_removalEpoch(removalEpoch) {}
    VQActionObjectLiteralClass(const VQActionObjectLiteralClass&) = delete;
    VQActionObjectLiteralClass& operator=(const VQActionObjectLiteralClass&) = delete;

    // A new plain object with "__proto__" and "constructor" set as an Object literal
    // sets them, owned by the context's player; null when the fast form does not apply.
    VQRenderActionObject* MakeObject(VQRenderActionContext& context);
    // Forgets what was found.
    void Clear() { m_epoch = UINT64_MAX; }

private:
    bool IsCurrent(VQRenderActionObject* global) const;
    bool Find(VQRenderActionObject* global);

    const uint64_t& m_removalEpoch;
    uint64_t m_epoch = UINT64_MAX;
    VQRenderActionObject* m_global = nullptr;
    VQRenderActionVariable* m_classRecord = nullptr;      // "Object" on the global object
    VQRenderActionObject* m_class = nullptr;
    VQRenderActionVariable* m_prototypeRecord = nullptr;  // "prototype" on the class
    VQRenderActionObject* m_prototype = nullptr;
    VQRenderActionVariable* m_allocatorRecord = nullptr;  // the allocator on the prototype
};
