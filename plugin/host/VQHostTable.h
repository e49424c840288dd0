#pragma once
// VQHostTable: the plug-in's copy of the host's slot table and the value conversions
// made through it. Every conversion tests its slot first: without the slot a text comes
// out empty, a number or flag counts as not converted and nothing is written back.

#include <cstdint>
#include <vector>

#include "foundation/text/VQString.h"
#include "plugin/interface/VQPluginInterface.h"

class VQHostTable {
public:
    static constexpr int kSlotCount = VQ_HOST_SLOT_COUNT;

    // Copies whole slots while fewer than 18 are filled and the next one lies inside
    // tableSize bytes; the rest stay null.
    void Fill(const VQHostSlot* table, uint32_t tableSize);
    VQHostSlot GetSlot(int index) const { return index >= 0 && index < kSlotCount ? m_slots[index] : nullptr; }

    // Registers a function through slot 1; false without the slot.
    bool Define(const char16_t* name, VQHostFunction function, uint32_t argumentCount) const;

    VQString ToString(void* context, VQHostValue value) const;
    // The value's bytes; false without slot 3 or when the host gives no bytes.
    bool ToBytes(void* context, VQHostValue value, const uint8_t*& bytes, uint32_t& length) const;
    bool ToInteger(void* context, VQHostValue value, int32_t& out) const;
    bool ToBoolean(void* context, VQHostValue value, bool& out) const;
    void FromString(void* context, const VQString& text, VQHostValue* result) const;
    void FromBytes(void* context, const uint8_t* bytes, uint32_t length, VQHostValue* result) const;

    static VQHostValue Boolean(bool value) { return value ? VQ_HOST_TRUE : VQ_HOST_FALSE; }
    static VQHostValue Integer(int32_t value) { return VQ_HOST_INTEGER(value); }

private:
    template <typename Function>
    Function SlotAs(int index) const {
        return reinterpret_cast<Function>(m_slots[index]);
    }

    VQHostSlot m_slots[kSlotCount] = {};
};
