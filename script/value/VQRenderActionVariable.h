#pragma once
// VQRenderActionVariable: one member of a script object: its name (a string or a
// number), its value and its flags. Members form a list in insertion
// order that belongs to the object, linked both ways so that a record leaves it at once.

#include <cstddef>
#include <cstdint>

#include "script/value/VQActionSmallBlocks.h"
#include "script/value/VQRenderActionObject.h"

class VQRenderActionVariable {
public:
    // Name and value are assigned by the assignment rule, so a reference to a
    // primitive is stored as the primitive.
    VQRenderActionVariable(const VQRenderActionObject& name, const VQRenderActionObject& value, uint32_t flags);
    // The same rule, taking over each of name and value that it stores as it stands
    // (those are left undefined).
    VQRenderActionVariable(VQRenderActionObject&& name, VQRenderActionObject&& value, uint32_t flags) : m_flags(flags) {
        TakeOrAssign(m_name, name);
        TakeOrAssign(m_value, value);
    }
    // A record of that name whose value is still undefined.
    VQRenderActionVariable(const VQRenderActionObject& name, uint32_t flags) : m_flags(flags) { m_name.Assign(name); }
    VQRenderActionVariable(const VQRenderActionVariable&) = delete;
    VQRenderActionVariable& operator=(const VQRenderActionVariable&) = delete;
    static void* operator new(std::size_t size) { return VQActionSmallBlocks::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { VQActionSmallBlocks::Free(block, size); }

    VQRenderActionObject m_name;
    VQRenderActionVariable* m_next = nullptr;
    VQRenderActionVariable* m_previous = nullptr;
    VQRenderActionObject m_value;
    uint32_t m_flags = 0;
    // The record's place in its list: records added later have greater numbers (what
    // picks the first of several records of one name in the list's index).
    uint32_t m_order = 0;

    static void TakeOrAssign(VQRenderActionObject& slot, VQRenderActionObject& source) {
        if (source.IsStoredAsIs() && !source.IsCounted()) slot.TakeContents(source);
        else slot.Assign(source);
    }

    bool IsHidden() const { return (m_flags & kMemberHidden) != 0; }
    bool IsReadOnly() const { return (m_flags & kMemberReadOnly) != 0; }
};
